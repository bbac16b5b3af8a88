// Drawings from other programs survive read and write: one row per fault seen on real files.
// Each row reads a small drawing, writes it, and checks what the written file must and must not
// hold and what the load reported; every row's rewrite must also give the same bytes when
// written once more.
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sends small drawings through the reader into a manager and back out through the writer, then
// searches the written text. Rewrite is that round trip, Svg wraps a fragment in a root element,
// and the table in Cases feeds the main test. Two further tests need more than a table row: one
// changes the language setting around the round trip, the other deletes an object between reading
// and writing. In all three the written text goes through Rewrite again and must come out
// unchanged, so the reader also has to understand the writer's own output.
struct TRewrite {
    // The whole written file. Checks search it as plain text, so the writer's attribute order,
    // quoting and number format are part of what the rows pin down.
    std::string Text;
    // Filled in order of arrival by the callback in Rewrite, which stays set during the save, so a
    // report made while writing would land here too.
    std::vector<std::string> Errors;
};

// One round trip with nothing carried over: the manager, reader and stream end with the call, and
// only the text and the reports leave it. That isolation matters to rows that expect generated ids
// such as line7, group7 or textspan8, which could shift if objects of an earlier drawing were
// still in the manager.
TRewrite Rewrite(const std::string& ASvg) {
    TQvGDIManager m;
    TRewrite r;
    // Set before the load, since what the reader cannot take is reported while it reads. The
    // callback writes into r by reference, so it must not be used after this function returns; the
    // manager holding it ends here too.
    m.ErrorSink()->SetOnError([&](const std::string& AText) { r.Errors.push_back(AText); });
    TQvGDIReadSVG reader(&m);
    reader.LoadFromBytes(ASvg);
    rtl::TMemoryStream out;
    // The writer is a temporary bound to the same manager and is gone at the end of this
    // statement; the text is taken from the stream only afterwards.
    TQvGDIWriteSVG(&m).SaveToStream(out);
    r.Text = out.DataString();
    return r;
}

// Builds a complete document around a fragment. The default root is 100 by 100 and has no view
// box. A caller that passes ARoot replaces that text as a whole, so a row giving only a view box
// has a root with neither width nor height; the rows about the root's size get their input this
// way.
std::string Svg(const std::string& ABody,
                const std::string& ARoot = "width=\"100\" height=\"100\"") {
    // Both parts are pasted in as they stand, without escaping, so they must be markup with their
    // quotes already in place. The xlink prefix is declared here because several rows use
    // xlink:href; the rows with an inkscape attribute declare that prefix in ARoot.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
           ARoot + ">" + ABody + "</svg>";
}

// One drawing with what is expected of it. The defaults let a row stop after the last list it
// needs, and an empty pair of braces skips a list in between. An omitted Errors list is still a
// demand: such a drawing must load without a single report.
struct TCase {
    // Printed with each failed check, as the way back from a failure to its row.
    const char* Name;
    // A whole document, usually built by the function of the same name; inside this struct the
    // name means the field, in the table below the function. The row with entities writes its
    // document out by hand, since a DOCTYPE has to come before the root element.
    std::string Svg;
    // Each text is searched for on its own, so neither their order nor their number is checked.
    // Attributes that belong to one element have to stand in one text: id="b" and stroke="blue" as
    // separate entries could be met by two different elements.
    std::vector<std::string> Has = {};    // texts the written file holds
    // Searched in the whole file, not in one element. A short text forbids a lot: end rules out
    // the text-anchor value but would also match marker-end, so the drawing of such a row must not
    // contain it for another reason.
    std::vector<std::string> HasNot = {}; // texts it must not hold
    // Compared as a complete list, so an extra report fails the row as much as a missing one. Two
    // mask elements and a foreignObject give two entries, because a kind is reported once; the
    // namedview and metadata of the same drawing give none.
    std::vector<std::string> Errors = {}; // what the load reports, in order
};

// Rows do not depend on each other. Those on sizes show how relative lengths are settled on
// reading. With a view box of 50 by 30, a root of 100% by 50% becomes 50 by 15. A lone height of
// 50 with a view box of 200 by 100 gives a width of 50 * 200 / 100 = 100. Under a font size of 20,
// 1em is 20 and 1ex is 10, and a font size of 150% inside it makes 1em 30. A nested svg with x at
// 10% in a root 300 wide lies at 30.
const std::vector<TCase>& Cases() {
    // Built once, on the first call, and kept until the program ends, so the reference handed out
    // stays good. The opacity rows tell two cases apart. The alpha of a group's fill belongs to
    // the colour: with rgba(0,0,0,.5) a plain rect gets fill-opacity 0.5, a rect with its own red
    // gets none, and one with its own fill-opacity 0.5 gets 0.5 * 0.5 = 0.25. A group's
    // fill-opacity property is only inherited: a shape's own 0.25 replaces the group's 0.5 and is
    // not multiplied with it.
    static const std::vector<TCase> cases = {
        {"packed path numbers",
         Svg("<path d=\"M7.676.869L1-2\"/>"),
         {"d=\"M 7.676 0.869 L 1 -2\""}},
        {"transform without separators",
         Svg("<g transform=\"translate(0-1036.36)scale(.5)\"/>"),
         {"translate(0 -1036.36) scale(0.5 0.5)"}},
        {"currentColor from the color property",
         Svg("<g color=\"#3daee9\"><rect width=\"5\" height=\"5\" fill=\"currentColor\"/></g>"),
         {"fill=\"#3daee9\""}},
        {"transparent is no paint",
         Svg("<rect width=\"5\" height=\"5\" fill=\"transparent\"/>"),
         {"fill=\"none\""}},
        {"root size from the view box",
         Svg("<rect width=\"5\" height=\"5\"/>", "viewBox=\"0 0 50 30\""),
         {"width=\"50\" height=\"30\" viewBox=\"0 0 50 30\""}},
        {"percentage root size against the view box",
         Svg("", "width=\"100%\" height=\"50%\" viewBox=\"0 0 50 30\""),
         {"width=\"50\" height=\"15\""}},
        {"preserveAspectRatio kept",
         Svg("", "width=\"100\" height=\"50\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\""),
         {"preserveAspectRatio=\"none\""}},
        {"gradient defined after its use",
         Svg("<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/><linearGradient id=\"g\">"
             "<stop offset=\"0\" stop-color=\"teal\"/></linearGradient>"),
         {"fill=\"url(#Gradient", "stop-color=\"teal\""}},
        {"clip path, marker and filter defined after their use",
         Svg("<path d=\"M0 0L9 9\" clip-path=\"url(#c)\" marker-end=\"url(#m)\" "
             "filter=\"url(#f)\"/>"
             "<clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath>"
             "<marker id=\"m\"><rect width=\"1\" height=\"1\"/></marker>"
             "<filter id=\"f\"><feGaussianBlur stdDeviation=\"2\"/></filter>"),
         {"clip-path=\"url(#c)\"", "marker-end=\"url(#m)\"", "filter=\"url(#"}},
        {"a reference to nothing falls back to its colour",
         Svg("<rect width=\"5\" height=\"5\" fill=\"url(#none) teal\"/>"),
         {"fill=\"teal\""}},
        {"entities of the internal subset in attributes and content",
         "<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\"><!ENTITY c \"teal\">"
         "<!ENTITY R \"<rect id='r1' width='5' height='5'/>\">]>"
         "<svg xmlns=\"&ns;\" width=\"100\" height=\"100\"><g fill=\"&c;\">&R;</g></svg>",
         {"fill=\"teal\"", "<rect id=\"r1\""},
         {"&"}},
        {"text after a span",
         Svg("<text x=\"1\" y=\"9\">a <tspan>b</tspan> c</text>"),
         {">a <tspan", ">b</tspan>", " c</"}},
        {"a span inherits its font",
         Svg("<text y=\"9\" font-size=\"16\" font-family=\"Serif\">a<tspan>b</tspan></text>"),
         {"font-size=\"16\""},
         {"font-size=\"12\"", "Arial"}},
        {"polygons inherit their paint",
         Svg("<g fill=\"teal\"><polygon points=\"0,0 9,0 9,9\"/></g>"),
         {"<polygon"},
         {"fill=\"blue\"", "stroke=\"black\""}},
        {"fill-rule inherited",
         Svg("<g fill-rule=\"evenodd\"><path d=\"M0 0L9 9\"/></g>"),
         {"fill-rule=\"evenodd\""}},
        {"the nearest fill-rule named wins; one that is no rule leaves the group's",
         Svg("<g fill-rule=\"evenodd\"><g fill-rule=\"nonzero\"><path d=\"M0 0L9 9\"/></g>"
             "<polygon points=\"0,0 9,0 9,9\" fill-rule=\"even\"/>"
             "<g style=\"fill-rule: nonzero\"><path d=\"M0 0L5 5\" fill-rule=\"inherit\"/></g>"
             "</g>"),
         {"9,9 \" fill-rule=\"evenodd\""},
         {"L 9 9\" fill-rule", "L 5 5\" fill-rule", "fill-rule=\"even\"", "nonzero"}},
        {"a stop without a colour is black",
         Svg("<linearGradient id=\"g\"><stop offset=\"1\"/></linearGradient>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>"),
         {"stop-color=\"black\""}},
        {"a text of an Inkscape drawing folding in a span without a position keeps its own",
         Svg("<text x=\"5\" y=\"20\"><tspan id=\"s\" fill=\"red\">2</tspan></text>",
             "width=\"60\" height=\"60\" inkscape:version=\"0.38.1\" "
             "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""),
         {"x=\"5\" y=\"20\"", "fill=\"red\""}},
        {"dashes, caps, join and opacity of a stroke whose colour is inherited",
         Svg("<g stroke=\"black\" stroke-width=\"10\"><line x2=\"50\" stroke-dasharray=\"20,10\" "
             "stroke-dashoffset=\"5\" stroke-linecap=\"square\" stroke-linejoin=\"round\" "
             "stroke-opacity=\"0.5\"/></g>"),
         {"<line id=\"line7\" x2=\"50\" stroke-opacity=\"0.5\" stroke-dashoffset=\"5\" "
          "stroke-linecap=\"square\" stroke-linejoin=\"round\" stroke-dasharray=\"20 10\"/>"}},
        {"the font shorthand",
         Svg("<style>.c{font:italic 12px/14px 'DejaVu Sans', sans-serif}</style>"
             "<text style=\"font: bold 24px serif\">a</text><text class=\"c\">b</text>"
             "<text style=\"font: bold\">c</text><text style=\"font: 10px / 12px  mono "
             "\">d</text>"),
         {"font-family=\"serif\" font-size=\"24\" font-weight=\"bold\" font-style=\"normal\">a<",
          "font-family=\"'DejaVu Sans', sans-serif\" font-size=\"12\" font-weight=\"normal\" "
          "font-style=\"italic\">b<",
          "baseline\">c<",
          "font-family=\"mono\" font-size=\"10\" font-weight=\"normal\" font-style=\"normal\">d<"}},
        {"a gradient vector with one end at the middle height keeps it",
         Svg("<linearGradient id=\"g\" x1=\"0\" y1=\"0.5\" x2=\"1\" y2=\"0.25\">"
             "<stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>"),
         {"y1=\"0.5\" y2=\"0.25\""}},
        {"a stroke join or cap given as the default still overrides an inherited one",
         Svg("<g stroke-linejoin=\"round\" stroke-linecap=\"round\"><path d=\"M0 0L9 9\" "
             "stroke=\"red\" stroke-linejoin=\"miter\" stroke-linecap=\"butt\"/></g>"),
         {"stroke-linecap=\"butt\" stroke-linejoin=\"miter\""}},
        {"a stop coloured none is black",
         Svg("<linearGradient id=\"g\"><stop offset=\"1\" style=\"stop-color:none\"/>"
             "</linearGradient><rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>"),
         {"stop-color=\"black\""}},
        {"unsupported elements reported once per kind",
         Svg("<mask id=\"a\"/><mask id=\"b\"/><foreignObject/><sodipodi:namedview/><metadata/>"),
         {},
         {},
         {"Unsupported element: mask", "Unsupported element: foreignObject"}},
        {"style sheet selectors and !important",
         Svg("<style>#r{fill:teal} circle{fill:orange} .a.b{stroke:red} g rect{stroke-width:3}"
             " .i{fill:lime!important}</style>"
             "<g><rect id=\"r\" class=\"a b\" width=\"5\" height=\"5\"/></g><circle r=\"2\"/>"
             "<rect class=\"i\" style=\"fill:red\" width=\"5\" height=\"5\"/>"),
         {"fill=\"teal\"", "fill=\"orange\"", "stroke=\"red\"", "stroke-width=\"3\"",
          "fill=\"lime\""}},
        {"numbers keep their digits",
         Svg("<g transform=\"scale(0.03567)\"><rect x=\"1.23456\"/></g>"),
         {"scale(0.03567 0.03567)", "x=\"1.23456\""}},
        {"fill-opacity stays fill-opacity, percentages are fractions",
         Svg("<rect width=\"5\" height=\"5\" fill=\"red\" style=\"fill-opacity:50%\" "
             "stroke=\"blue\"/>"),
         {"fill-opacity=\"0.5\""},
         {" opacity="}},
        {"opacity not multiplied into the stops",
         Svg("<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#g)\" fill-opacity=\"0.5\"/>"),
         {"fill-opacity=\"0.5\""},
         {"stop-opacity"}},
        {"radial gradient without a focus",
         Svg("<radialGradient id=\"g\" cx=\"50\" cy=\"50\" r=\"40\" "
             "gradientUnits=\"userSpaceOnUse\">"
             "<stop offset=\"0\"/></radialGradient><rect width=\"5\" height=\"5\" "
             "fill=\"url(#g)\"/>"),
         {"cx=\"50\""},
         {"fx=", "fy="}},
        {"colour texts with blanks, upper case and percentages",
         Svg("<rect width=\"5\" height=\"5\" fill=\" RGB( 0%, 50%, 0% ) \"/>"
             "<rect width=\"5\" height=\"5\" stroke=\"rgb( 0 , 0 , 255 )\"/>"),
         {"fill=\"green\"", "stroke=\"blue\""}},
        {"mixed rgb channels and a fallback that is no colour are invalid",
         Svg("<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
             "<rect width=\"5\" height=\"5\" fill=\"rgba(0, 50%, 0, 0.5)\"/>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#g) green icc-color(x, 1)\"/>"),
         {},
         {"fill=", "fill-opacity"}},
        {"a gradient without stops gives way to the fallback",
         Svg("<linearGradient id=\"g\"/><rect width=\"5\" height=\"5\" "
             "fill=\"url(#g) teal\"/>"),
         {"fill=\"teal\""},
         {"url(#"}},
        {"an opacity with a unit is invalid",
         Svg("<rect width=\"5\" height=\"5\" opacity=\"0.1mm\" fill-opacity=\"0.5\"/>"),
         {"fill-opacity=\"0.5\""}},
        {"font-relative and percentage lengths",
         Svg("<g font-size=\"20\"><rect x=\"1em\" y=\"1ex\" width=\"50%\" height=\"10%\"/>"
             "<g font-size=\"150%\"><circle r=\"1em\"/></g></g>",
             "viewBox=\"0 0 200 100\""),
         {"x=\"20\" y=\"10\" width=\"100\" height=\"10\"", "r=\"30\""}},
        {"dash lengths with units, a miter limit without",
         Svg("<rect width=\"5\" height=\"5\" stroke=\"red\" stroke-dasharray=\"1mm 2em\" "
             "stroke-miterlimit=\"5mm\"/>"),
         {"stroke-dasharray=\"3.779527559055"},
         {"stroke-miterlimit=\"5"}},
        {"an ellipse without ry, a rect's children not drawn",
         Svg("<ellipse rx=\"7\"/><rect width=\"5\" height=\"5\"><rect id=\"in\"/></rect>"),
         {"rx=\"7\" ry=\"7\""},
         {"id=\"in\""}},
        {"a group's fill-opacity is inherited, not the group's opacity",
         Svg("<g fill-opacity=\"0.5\"><rect width=\"5\" height=\"5\" fill=\"red\"/>"
             "<rect width=\"5\" height=\"5\" fill=\"red\" fill-opacity=\"0.25\"/></g>"),
         {"fill=\"red\" fill-opacity=\"0.5\"", "fill=\"red\" fill-opacity=\"0.25\""},
         {"<g opacity", "<g fill-opacity"}},
        {"no empty lists",
         Svg("<rect width=\"5\" height=\"5\" stroke=\"red\" transform=\"\"/>"),
         {},
         {"stroke-dasharray=\"\"", "transform=\"\""}},
        {"a text and a group get no font of their own when they inherit it",
         Svg("<text x=\"1\" y=\"2\">a</text><g font-family=\"DejaVu Sans\">"
             "<text x=\"1\" y=\"2\" font-size=\"20\">b</text></g>"),
         {"<g id=\"group7\" font-family=\"DejaVu Sans\">", "font-size=\"20\">b</text>"},
         {"Arial", "font-size=\"12\""}},
        {"a group's text-anchor reaches its texts",
         Svg("<g text-anchor=\"middle\"><text x=\"50\" y=\"50\">m</text></g>"),
         {"text-anchor=\"middle\""}},
        {"spans placed by dy keep no y of the line",
         Svg("<text x=\"10\" y=\"30\"><tspan x=\"10\" dy=\"0\">a</tspan>"
             "<tspan x=\"10\" dy=\"20\">b</tspan>c</text>"),
         {"<tspan id=\"textspan8\" x=\"10\" dy=\"20\">b</tspan>c</text>"},
         {"y=\"30\" dy", "y=\"30\">"}},
        {"per-character positions",
         Svg("<text x=\"10 30 50\" y=\"50\" dy=\"0 5\">ABCD</text>"),
         {">A<tspan id=", "x=\"30\" dy=\"5\">B</tspan><tspan id=", "x=\"50\">CD</tspan></text>"}},
        {"xml:space preserve keeps blanks, the default folds them",
         Svg("<text xml:space=\"preserve\"> a  b</text><text>c   d</text>"),
         {"xml:space=\"preserve\"> a  b</text>", ">c d</text>"}},
        {"text on a path keeps its path, offset and spans",
         Svg("<path id=\"p\" d=\"M10 80Q50 10 90 80\"/><text font-size=\"12\">"
             "<textPath xlink:href=\"#p\" startOffset=\"25%\">längs <tspan fill=\"red\">en"
             "</tspan> kurva</textPath> slut</text>"
             "<text><textPath path=\"M0 0L50 0\" startOffset=\"1em\">egen</textPath></text>"),
         {"<text id=\"text7\" vertical-align=\"baseline\" font-size=\"12\"><textPath",
          "href=\"#p\" startOffset=\"25%\">längs <tspan",
          "fill=\"red\">en</tspan> kurva"
          "</textPath> slut</text>",
          "path=\"M 0 0 L 50 0\" startOffset=\"16\">egen</textPath>"}},
        {"the anchor of a text on a path goes to its text when the path is all it holds",
         Svg("<path id=\"p\" d=\"M10 80Q50 10 90 80\"/><text id=\"a\"><textPath href=\"#p\" "
             "startOffset=\"50%\" text-anchor=\"middle\">mitt</textPath></text>"
             "<text id=\"b\">före <textPath href=\"#p\" style=\"text-anchor:end\">x</textPath>"
             "</text>"),
         {"<text id=\"a\" text-anchor=\"middle\" vertical-align=\"baseline\"><textPath",
          "<text id=\"b\" vertical-align=\"baseline\">före <textPath"},
         {"end"}},
        {"letter spacing and text decoration, from attributes and styles",
         Svg("<text x=\"5\" y=\"9\" letter-spacing=\"4\" text-decoration=\"underline\">a</text>"
             "<text font-size=\"10\" style=\"letter-spacing:0.5em;text-decoration:line-through "
             "overline\">b</text><text letter-spacing=\"2\" text-decoration=\"underline\">c<tspan>"
             "d</tspan><tspan letter-spacing=\"normal\" text-decoration=\"none\">e</tspan>"
             "</text><text letter-spacing=\"1%\" text-decoration=\"blink\">f</text>"),
         {"letter-spacing=\"4\" text-decoration=\"underline\">a</text>",
          "letter-spacing=\"5\" text-decoration=\"overline line-through\">b</text>",
          "<tspan id=\"textspan9\">d</tspan>",
          "letter-spacing=\"0\" text-decoration=\"none\">e</tspan>", "\">f</text>"},
         {"letter-spacing=\"1", "blink"}},
        {"a switch shows its first child whose conditions hold",
         Svg("<switch fill=\"teal\"><foreignObject width=\"9\" height=\"9\"><p>x</p>"
             "</foreignObject><rect id=\"ext\" requiredExtensions=\"http://example.org/x\"/>"
             "<rect id=\"lang\" systemLanguage=\"zz\"/><rect id=\"feat\" "
             "requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Extensibility\"/>"
             "<desc>note</desc><rect id=\"shown\" requiredFeatures=\""
             "http://www.w3.org/TR/SVG11/feature#Shape\" width=\"5\" height=\"5\"/>"
             "<rect id=\"after\"/></switch><switch><rect id=\"empty\" systemLanguage=\"\"/>"
             "</switch>"),
         {"fill=\"teal\">", "<rect id=\"shown\""},
         // The chosen child is written without its conditions: the others are gone, so they
         // could only hide it where another language or renderer reads the file.
         {"\"ext\"", "\"lang\"", "\"feat\"", "\"after\"", "\"empty\"", "<p", "required",
          "systemLanguage"}},
        {"a switch inside a clip path adds nothing to it (a clip path takes shapes only)",
         Svg("<clipPath id=\"c\"><switch><rect id=\"inclip\" width=\"5\" height=\"5\"/>"
             "</switch></clipPath><rect id=\"clipped\" clip-path=\"url(#c)\"/>"),
         {"id=\"clipped\""},
         {"\"inclip\""}},
        {"a root size in millimetres stays in millimetres",
         Svg("", "width=\"30mm\" height=\"20mm\" viewBox=\"0 0 30 20\""),
         {"width=\"30mm\" height=\"20mm\""}},
        {"a root with one side takes the other from the view box's proportions",
         Svg("", "height=\"50\" viewBox=\"0 0 200 100\""),
         {"width=\"100\" height=\"50\""}},
        {"a root with only a width",
         Svg("", "width=\"40\" viewBox=\"0 0 200 100\""),
         {"width=\"40\" height=\"20\""}},
        {"a group's font equal to the default is still its own",
         Svg("<g font-family=\"Arial\" font-size=\"12\" font-weight=\"normal\">"
             "<text>a</text></g>"),
         {"font-family=\"Arial\" font-size=\"12\" font-weight=\"normal\""}},
        {"a pattern keeps its tile's corner, units and transform",
         Svg("<pattern id=\"p\" x=\"2\" y=\"3\" width=\"10\" height=\"10\" "
             "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
             "<rect width=\"5\" height=\"5\"/></pattern>"
             "<pattern id=\"q\" width=\"25%\" height=\"0.5\" "
             "patternContentUnits=\"objectBoundingBox\"><rect width=\".1\" height=\".1\"/>"
             "</pattern><rect width=\"50\" height=\"50\" fill=\"url(#p)\"/>"
             "<rect width=\"50\" height=\"50\" fill=\"url(#q)\"/>"),
         {"<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" x=\"2\" y=\"3\" width=\"10\" "
          "height=\"10\" patternTransform=\"rotate(45",
          "<pattern id=\"q\" patternContentUnits=\"objectBoundingBox\" width=\"0.25\" "
          "height=\"0.5\">",
          "fill=\"url(#p)\"", "fill=\"url(#q)\""},
         {"transform=\"rotate"}},
        {"a pattern keeps its fit and the pattern it takes from",
         Svg("<pattern id=\"base\" patternUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\" "
             "viewBox=\"0 0 5 5\" preserveAspectRatio=\"xMinYMin slice\">"
             "<rect width=\"5\" height=\"5\"/></pattern>"
             "<pattern id=\"d\" xlink:href=\"#base\" x=\"0\" patternUnits=\"objectBoundingBox\"/>"
             "<rect width=\"50\" height=\"50\" fill=\"url(#d)\"/>"),
         {"viewBox=\"0 0 5 5\" preserveAspectRatio=\"xMinYMin slice\"",
          "<pattern id=\"d\" patternUnits=\"objectBoundingBox\" x=\"0\" href=\"#base\"",
          "fill=\"url(#d)\""}},
        {"an image whose file is missing keeps its reference and its fit",
         Svg("<image x=\"1\" width=\"8\" height=\"8\" preserveAspectRatio=\"xMinYMin slice\" "
             "xlink:href=\"pictures/missing.png\"/><image width=\"8\" height=\"8\" "
             "href=\"gone.png\"/>"),
         {"href=\"pictures/missing.png\" preserveAspectRatio=\"xMinYMin slice\"",
          "href=\"gone.png\"/>"}},
        {"a pattern with a fallback colour is one fill, on shapes, texts and spans",
         Svg("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"4\">"
             "<rect width=\"2\" height=\"2\"/></pattern>"
             "<rect id=\"r\" width=\"5\" height=\"5\" fill=\"url(#p) green\"/>"
             "<text id=\"t\" y=\"9\" fill=\"url(#p)\">a<tspan id=\"s\" fill=\"url(#p) none\">"
             "b</tspan></text>"),
         {"<rect id=\"r\" width=\"5\" height=\"5\" fill=\"url(#p)\"/>",
          "baseline\" fill=\"url(#p)\">a<", "<tspan id=\"s\" fill=\"url(#p)\">b<"},
         {"green", "none"}},
        {"a stroke holds no pattern: its fallback colour or no stroke, and the load says so",
         Svg("<pattern id=\"p\" width=\"1\" height=\"1\"><rect width=\"1\" height=\"1\"/>"
             "</pattern><g stroke=\"red\"><rect id=\"a\" width=\"5\" height=\"5\" "
             "stroke=\"url(#p)\"/><rect id=\"b\" width=\"5\" height=\"5\" "
             "stroke=\"url(#p) blue\"/><text id=\"c\" stroke=\"url(#p)\">c</text></g>"),
         {"id=\"a\" width=\"5\" height=\"5\" stroke=\"none\"",
          "id=\"b\" width=\"5\" height=\"5\" stroke=\"blue\"", "stroke=\"none\">c<"},
         {"stroke=\"url"},
         {"Unsupported stroke paint: pattern"}},
        {"a filter keeps its region, its inputs and its merge",
         Svg("<filter id=\"f\" x=\"-20%\" y=\"-20%\" width=\"150%\" height=\"150%\" "
             "filterUnits=\"objectBoundingBox\" primitiveUnits=\"userSpaceOnUse\">"
             "<feOffset in=\"SourceAlpha\" dx=\"5\" dy=\"5\" result=\"o\"/>"
             "<feGaussianBlur in=\"o\" stdDeviation=\"2\" result=\"b\"/>"
             "<feComposite in=\"SourceGraphic\" in2=\"b\" operator=\"in\" result=\"c\"/>"
             "<feMerge result=\"m\"><feMergeNode in=\"b\"/><feMergeNode/>"
             "<feMergeNode in=\"SourceGraphic\"/></feMerge></filter>"
             "<rect width=\"50\" height=\"50\" filter=\"url(#f)\"/>"),
         {"filterUnits=\"objectBoundingBox\" primitiveUnits=\"userSpaceOnUse\" x=\"-20%\" "
          "y=\"-20%\" width=\"150%\" height=\"150%\">",
          "in=\"SourceAlpha\" result=\"o\"", "in=\"o\" result=\"b\"",
          "in=\"SourceGraphic\" in2=\"b\" result=\"c\"", "<feMerge result=\"m\">",
          "<feMergeNode in=\"b\"/>", "<feMergeNode/>", "<feMergeNode in=\"SourceGraphic\"/>",
          "</feMerge>"}},
        {"a group's fill colour with an alpha fades the shapes that take it, not the group",
         Svg("<g fill=\"rgba(0,0,0,.5)\"><rect id=\"a\" width=\"5\" height=\"5\"/>"
             "<rect id=\"b\" width=\"5\" height=\"5\" fill=\"red\"/><g><rect id=\"c\" "
             "width=\"5\" height=\"5\" fill-opacity=\"0.5\"/></g></g>"),
         {"fill=\"black\">", "id=\"a\" width=\"5\" height=\"5\" fill-opacity=\"0.5\"/>",
          "id=\"b\" width=\"5\" height=\"5\" fill=\"red\"/>",
          "id=\"c\" width=\"5\" height=\"5\" fill-opacity=\"0.25\"/>"},
         {"opacity=\"0.5\">"}},
        {"the root's font reaches its texts",
         Svg("<text>a</text>",
             "width=\"100\" height=\"100\" font-family=\"serif\" font-size=\"48\" "
             "font-weight=\"bold\""),
         {"font-family=\"serif\" font-size=\"48\" font-weight=\"bold\">"}},
        {"a radial gradient without a focus takes its own centre through an href",
         Svg("<linearGradient id=\"s\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
             "<radialGradient id=\"r\" xlink:href=\"#s\" cx=\"0.3\" cy=\"0.2\" r=\"0.7\"/>"
             "<radialGradient id=\"q\" xlink:href=\"#t\" cx=\"0.6\"/>"
             "<radialGradient id=\"t\" xlink:href=\"#s\" fx=\"0.1\" cy=\"0.4\"/>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#r)\"/>"
             "<rect width=\"5\" height=\"5\" fill=\"url(#q)\"/>"),
         {"cx=\"0.3\" cy=\"0.2\" r=\"0.7\">", "cx=\"0.6\" cy=\"0.4\" fx=\"0.1\" fy=\"0.4\">"},
         {"fx=\"0.5\"", "fy=\"0.5\""}},
        {"currentColor in any letter case",
         Svg("<g color=\"teal\"><rect width=\"5\" height=\"5\" fill=\"currentcolor\"/></g>"),
         {"fill=\"teal\""}},
        {"a clip path's shapes keep their clip-rule",
         Svg("<clipPath id=\"c\"><path clip-rule=\"evenodd\" d=\"M0 0H9V9z\"/><polygon "
             "clip-rule=\"evenodd\" points=\"0,0 9,0 9,9\"/></clipPath>"
             "<rect width=\"5\" height=\"5\" clip-path=\"url(#c)\"/>"),
         {"d=\"M 0 0 L 9 0 L 9 9 Z\" clip-rule=\"evenodd\"", "9,9 \" clip-rule=\"evenodd\""},
         {"fill-rule"}},
        {"a morphology without an operator erodes",
         Svg("<filter id=\"f\"><feMorphology radius=\"1\"/><feMorphology operator=\"dilate\" "
             "radius=\"2\"/></filter><rect width=\"5\" height=\"5\" filter=\"url(#f)\"/>"),
         {"operator=\"erode\" radius=\"1\"", "operator=\"dilate\" radius=\"2\""}},
        {"a use's fill opacity fades the one unstroked shape it shows",
         Svg("<path id=\"p\" d=\"M0 0H9V9z\"/><path id=\"o\" d=\"M0 0H9V9z\" fill-opacity=\"0.25\"/>"
             "<use id=\"u\" fill=\"#000\" fill-opacity=\".5\" xlink:href=\"#p\"/>"
             "<g fill-opacity=\"0.5\"><use id=\"v\" xlink:href=\"#o\"/></g>"
             "<path id=\"e\" d=\"M0 0H9V9z\" fill-opacity=\"1\"/>"
             "<use id=\"w\" fill-opacity=\"0\" xlink:href=\"#e\"/>"),
         {"<use id=\"u\" href=\"#p\" fill=\"black\" opacity=\"0.5\"/>",
          "<use id=\"v\" href=\"#o\"/>", "<use id=\"w\" href=\"#e\"/>"}},
        {"blanks around the only span of an Inkscape text leave it folded in",
         Svg("<text x=\"5\" y=\"20\">\n  <tspan x=\"5\" y=\"20\">Enviar</tspan>\n</text>",
             "width=\"60\" height=\"60\" inkscape:version=\"0.39\" "
             "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""),
         {"x=\"5\" y=\"20\" vertical-align=\"baseline\">Enviar</text>"},
         {"<tspan"}},
        {"a nested svg's percentages and missing side are of the viewport it lies in",
         Svg("<svg id=\"n\" x=\"10%\" width=\"50%\" height=\"40%\"/><svg id=\"m\" width=\"100\"/>",
             "width=\"300\" height=\"200\""),
         {"id=\"n\" x=\"30\" width=\"150\" height=\"80\"",
          "id=\"m\" width=\"100\" height=\"200\""}},
        {"a rounded rectangle keeps both radii, a missing one is the other",
         Svg("<rect width=\"80\" height=\"60\" rx=\"50\" ry=\"10\"/>"
             "<rect width=\"80\" height=\"60\" ry=\"20\"/>"
             "<rect width=\"80\" height=\"60\" rx=\"5\" ry=\"0\"/>"),
         {"rx=\"50\" ry=\"10\"", "rx=\"20\" ry=\"20\"", "rx=\"5\" ry=\"0\""}},
        {"a use lending its colour to content that takes currentColor is written as its copy",
         Svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
             "</linearGradient><path id=\"p\" d=\"M0 0H9\" stroke=\"currentColor\" "
             "fill=\"url(#g)\"/></defs><use id=\"u\" xlink:href=\"#p\" x=\"5\" color=\"teal\"/>"
             "<use id=\"v\" xlink:href=\"#p\"/>"),
         {"<g id=\"u\" transform=\"translate(5 0)\">", "<path id=\"u-path",
          "d=\"M 0 0 L 9 0\" stroke=\"teal\" fill=\"url(#Gradient", "<use id=\"v\" href=\"#p\"/>"}},
        {"colours in the newer CSS form",
         Svg("<rect id=\"a\" width=\"5\" height=\"5\" fill=\"rgb(255 0 0 / 50%)\"/>"
             "<rect id=\"b\" width=\"5\" height=\"5\" fill=\"hsl(120deg 100% 25%)\"/>"
             "<rect id=\"c\" width=\"5\" height=\"5\" fill=\"rgb(0 0 255 / 0.25)\"/>"
             "<rect id=\"d\" width=\"5\" height=\"5\" fill=\"RebeccaPurple\"/>"),
         {"id=\"a\" width=\"5\" height=\"5\" fill=\"red\" fill-opacity=\"0.5\"",
          "id=\"b\" width=\"5\" height=\"5\" fill=\"green\"",
          "id=\"c\" width=\"5\" height=\"5\" fill=\"blue\" fill-opacity=\"0.25\"",
          "id=\"d\" width=\"5\" height=\"5\" fill=\"#663399\""}},
        {"a transform from a style with CSS units",
         Svg("<rect width=\"5\" height=\"5\" style=\"transform: translate(10px, 20px) "
             "rotate(20deg)\"/>"),
         {"transform=\"translate(10 20) rotate(20"}},
        {"a filter the drawing cannot write whole leaves its object unfiltered, not hidden",
         Svg("<filter id=\"t\"><feTurbulence baseFrequency=\"0.05\"/><feDisplacementMap "
             "in=\"SourceGraphic\" scale=\"10\"/></filter><filter id=\"b\"><feGaussianBlur "
             "stdDeviation=\"2\"/></filter><rect id=\"r\" width=\"5\" height=\"5\" "
             "filter=\"url(#t)\"/><rect id=\"s\" width=\"5\" height=\"5\" filter=\"url(#b)\"/>"),
         {"<rect id=\"r\" width=\"5\" height=\"5\"/>", "<rect id=\"s\" filter=\"url(#Filter"},
         {"feDisplacementMap", "<filter id=\"Filter2\""}},
        {"a link that places, paints or fades what it holds still does",
         Svg("<a xlink:href=\"#x\" fill=\"red\" transform=\"translate(5 5)\" opacity=\"0.5\">"
             "<rect id=\"r\" width=\"5\" height=\"5\"/></a><a href=\"#y\"><rect id=\"s\" "
             "width=\"5\" height=\"5\"/></a>"),
         {"transform=\"translate(5 5)\" fill=\"red\" opacity=\"0.5\">",
          "<rect id=\"r\" width=\"5\" height=\"5\"/>",
          "<rect id=\"s\" width=\"5\" height=\"5\"/>"}},
        {"a blank between two spans separates their words",
         Svg("<text x=\"1\" y=\"9\"><tspan>a</tspan> <tspan>b</tspan>\n  <tspan>c</tspan> "
             "</text><text x=\"1\" y=\"9\">\n  Hi\n</text><text x=\"1\" y=\"9\">one\n  two</text>"),
         {">a</tspan> <tspan", ">b</tspan> <tspan", ">c</tspan></text>", ">Hi</text>",
          "\">one two</text>"},
         {"xml:space"}},
    };
    // Rows on text show where positions go. With x="10 30 50" and dy="0 5" on ABCD, A stays in the
    // text, B gets a span at 30 moved by 5, and C one at 50; D has no position of its own and
    // follows C in the same span. Lengths in em become numbers: a letter spacing of 0.5em at font
    // size 10 is 5, and a path offset of 1em with no font size given is 16. An offset of 25% stays
    // a percentage.
    return cases;
}

} // namespace

// Runs the table row by row. The checks are EXPECT, so a failing row does not end the test and one
// run shows the state of the whole table. A failed search prints the complete written file,
// because a missing text alone would not tell what was written instead.
TEST(SvgFidelity, EachMendSurvivesReadAndWrite) {
    for (const TCase& c : Cases()) {
        // The checks on texts and reports below look at this one result. For the packed path,
        // M7.676.869L1-2 must come out as M 7.676 0.869 L 1 -2: a second decimal point or a sign
        // starts a new number.
        TRewrite first = Rewrite(c.Svg);
        // Being found anywhere is enough. Some texts stop in mid-value, such as
        // fill="url(#Gradient or rotate(45, which leaves the generated number or the remaining
        // arguments open.
        for (const std::string& s : c.Has)
            EXPECT_NE(first.Text.find(s), std::string::npos) << c.Name << ": " << s << "\n"
                                                             << first.Text;
        // Absence carries the rule where a default could be written over an inherited value: a
        // span in a text of font size 16 must not get font-size="12" or Arial, and a polygon in a
        // teal group must not get a blue fill of its own.
        for (const std::string& s : c.HasNot)
            EXPECT_EQ(first.Text.find(s), std::string::npos) << c.Name << ": " << s << "\n"
                                                             << first.Text;
        // Order counts as well. A pattern named as stroke by two rects and a text is reported
        // once; the first rect and the text end up with no stroke, the second rect with its
        // fallback blue, and none of them with the group's red.
        EXPECT_EQ(first.Errors, c.Errors) << c.Name;
        // The writer's output becomes the input. What the first pass filled in, such as generated
        // ids, a missing radius or a computed root size, now stands in the file and has to be read
        // back as the same thing.
        TRewrite second = Rewrite(first.Text);
        // Whole texts are compared, so a number losing a digit, an attribute changing place or an
        // id being counted anew shows up even where the row does not list it.
        EXPECT_EQ(second.Text, first.Text) << c.Name << ": the second write differs";
    }
}

// The user's language comes from the locale settings; a language of the list or its dialect
// matches, as does a dialect of the user's language.
TEST(SvgFidelity, SwitchFollowsTheUserLanguage) {
    // Null when the variable is not set, which has to be told apart from set but empty when it is
    // put back at the end.
    const char* old = std::getenv("LANGUAGE");
    // Copied at once: the pointer from getenv may no longer be good after the setenv calls in the
    // loop.
    const std::string saved = old ? old : "";
    // Hides the file's TCase within this test. With sv_SE.UTF-8 the user's dialect matches the sv
    // in "da, sv"; with de:en nothing fits de, and en matches en-GB; with fr neither list fits,
    // and the rect without a condition is left.
    struct TCase {
        // A value as the LANGUAGE variable holds it: one locale name, or several in order of
        // preference with colons between them.
        const char* Language;
        const char* Chosen;
    } cases[] = {{"sv_SE.UTF-8", "sv"}, {"de:en", "en"}, {"fr", "fallback"}};
    // The environment belongs to the whole process, so each row must set its language first; the
    // second and third would otherwise start with the da left by the row before.
    for (const TCase& c : cases) {
        // The last argument makes setenv replace a value that is already there; with 0, a language
        // from the user's settings or from the row before would stay.
        setenv("LANGUAGE", c.Language, 1);
        // The choice is made during the round trip, so the language has to be set before it. The
        // first child whose conditions hold is taken, so the last rect, which has none, is reached
        // only when the two before it do not match.
        const std::string text =
            Rewrite(Svg("<switch><rect id=\"sv\" systemLanguage=\"da, sv\"/>"
                        "<rect id=\"en\" systemLanguage=\"en-GB\"/><rect id=\"fallback\"/>"
                        "</switch>"))
                .Text;
        // Compares two truths for each id: whether it is in the text and whether it is the chosen
        // one. So the chosen rect must be there and the other two must be gone. Wrapping id in
        // std::string makes == compare characters and not pointers.
        for (const char* id : {"sv", "en", "fallback"})
            EXPECT_EQ(text.find(std::string("id=\"") + id + "\"") != std::string::npos,
                      std::string(id) == c.Chosen)
                << c.Language << ": " << id;
        // What was chosen stays chosen wherever the written file is read.
        setenv("LANGUAGE", "da", 1);
        // With da set, the drawing above would show its first rect. The en and fallback rows would
        // therefore come out differently here if the written file still held the switch's other
        // children with their conditions; only the chosen rect, free of its condition, reads the
        // same under another language.
        EXPECT_EQ(Rewrite(text).Text, text) << c.Language;
    }
    // The loop uses EXPECT only, so a failed check still gets here and later tests find the
    // environment as it was. The pointer is just tested for null; the value comes from the copy. A
    // variable that was not set is removed, since an empty one is a different state.
    if (old)
        setenv("LANGUAGE", saved.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

// A text on a path whose path object was deleted writes the path it followed as its own, where
// the object's transforms had put it.
TEST(SvgFidelity, TextOnAPathKeepsItsPlaceWhenItsPathIsGone) {
    // The steps of Rewrite are written out here, because the path has to be deleted after the load
    // and before the save.
    TQvGDIManager m;
    TQvGDIReadSVG reader(&m);
    // ASSERT and not EXPECT: the next step looks up p, which is there only if the drawing was
    // read.
    ASSERT_TRUE(reader.LoadFromBytes(
        Svg("<path id=\"p\" d=\"M0 0L100 0\" transform=\"translate(20 30) scale(2 1)\"/>"
            "<text><textPath href=\"#p\">a</textPath></text>")));
    // From here on the text's reference has no object behind it. An href to #p would lead nowhere
    // in the written file, so the writer has to put the outline itself into the textPath.
    m.Delete(m.Find("p"));
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&m).SaveToStream(out);
    const std::string text = out.DataString();
    // Transforms apply from right to left: scale(2 1) takes the end 100,0 to 200,0, and
    // translate(20 30) moves it to 220,30; the start 0,0 goes to 20,30. The placement has to be in
    // the coordinates now, since the element that carried the transform is gone.
    EXPECT_NE(text.find("path=\"M 20 30 L 220 30\""), std::string::npos) << text;
    // On the next load there is no p to refer to, only the path attribute. Its coordinates already
    // include the transforms, so they must come through as they are and not be moved or scaled a
    // second time.
    EXPECT_EQ(Rewrite(text).Text, text) << "the second write differs";
}
