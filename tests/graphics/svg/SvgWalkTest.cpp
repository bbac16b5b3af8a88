// The dialect's vocabulary and the element walk of the drawing reader.
#include "graphics/svg/vrkSVG.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the handler calls, with the values asked in the begin handler.
class TRecorder : public TVRKDocSVG {
public:
    // One log for sheets, begins and ends, so a test compares the order across all three handlers
    // with a single vector.
    std::vector<std::string> Calls;
    std::vector<TSVGAttributeType> Ask; // kinds whose values a begin call records

protected:
    // Values are listed in the order of Ask, not of the document: with fill, stroke and x asked,
    // an element that writes x first still gives "fill=blue x=1".
    void HandleBeginObject(TQvXmlNode* ANode, TSVGObject* AObject) override {
        std::string s = "begin " + ANode->Name;
        for (TSVGAttributeType a : Ask) {
            // A kind without a value leaves no trace in the line. This also covers x='', which the
            // tests expect to count as absent.
            if (!AObject->HasAttribute(a)) continue;
            s += ' ';
            s += SVGAttributeTypeNames[a];
            s += '=';
            s += AObject->AttributeValue(a);
        }
        // Raw and final text stand side by side, so "[  Hi  |Hi]" shows what trimming removed.
        // Elements with no text after trimming get no bracket.
        if (!AObject->Text().empty())
            s += " [" + std::string(AObject->RawText()) + "|" + std::string(AObject->Text()) + "]";
        Calls.push_back(s);
    }
    // Adds " still value" for an asked kind that still has a value at the end call. The expected
    // lines are a bare "end rect", so a slot that is not emptied in time fails the comparison.
    void HandleEndObject(TQvXmlNode* ANode, TSVGObject* AObject) override {
        std::string s = "end " + ANode->Name;
        for (TSVGAttributeType a : Ask) {
            if (AObject->HasAttribute(a)) s += " still " + std::string(AObject->AttributeValue(a));
        }
        Calls.push_back(s);
    }
    void HandleCSS(const std::string& AText) override { Calls.push_back("css " + AText); }
};

// Runs one document through a fresh recorder, so no calls carry over between cases. Ask has to be
// filled before loading, because the handlers run during LoadFromBytes.
std::vector<std::string> Walk(const std::string& ASvg, std::vector<TSVGAttributeType> AAsk = {}) {
    TRecorder r;
    r.Ask = std::move(AAsk);
    r.LoadFromBytes(ASvg);
    // Each object pushed at a begin must be popped again, also when content was skipped or nothing
    // was reported.
    EXPECT_TRUE(r.ObjStack().empty());
    return r.Calls;
}

using Calls = std::vector<std::string>;

} // namespace

TEST(SvgVocabulary, NameTables) {
    // Only entries with a non-empty name are counted, so the totals can be lower than the kind
    // counts checked below.
    int elements = 0, attributes = 0;
    for (const char* n : SVGObjectTypeNames)
        elements += *n != 0;
    for (const char* n : SVGAttributeTypeNames)
        attributes += *n != 0;
    EXPECT_EQ(elements, 94);
    EXPECT_EQ(attributes + 1, 200); // "specularConstant" shares satConstant; "qv:autoSize" of grids
    EXPECT_EQ(kSVGObjectTypeCount, 97);
    EXPECT_EQ(kSVGAttributeTypeCount, 203);
    // Fixed ordinals catch a kind inserted or removed earlier in the enumeration, which would
    // shift the numbers after it.
    EXPECT_EQ(int(satColor), 120);
    EXPECT_EQ(int(sotQvArc), 63);
    struct Case {
        const char* name;
        int kind; // -1: unknown
    } cases[] = {{"diffuseConstant", satConstant},
                 {"specularConstant", satConstant},
                 {"xlink:href", 113},
                 {"href", 43},
                 {"xml:space", -1},
                 {"style", -1},
                 {"alignmentBaseline", 2},
                 {"keySplines", 148},
                 {"inkscape:groupmode", 164},
                 {"qv:enabled", 197}};
    for (const Case& c : cases) {
        TSVGAttributeType t;
        bool found = TVRKDocSVG::FindAttribute(c.name, t);
        // The kind is read only after a successful lookup, since t has no initial value; -1 takes
        // its place otherwise.
        EXPECT_EQ(found ? int(t) : -1, c.kind) << c.name;
    }
    TSVGObjectType e;
    EXPECT_TRUE(TVRKDocSVG::FindElement("qv:ClipRect", e));
    EXPECT_EQ(e, sotQvClipRect);
    // Lookup is case sensitive: "qv:ClipRect" is known, while "qv:clipRect" and "Rect" are not.
    EXPECT_FALSE(TVRKDocSVG::FindElement("qv:clipRect", e));
    EXPECT_FALSE(TVRKDocSVG::FindElement("Rect", e));
    EXPECT_TRUE(TVRKDocSVG::FindElement("feBlend", e));
    EXPECT_EQ(e, setFeBlend);
}

// Style sheets are read before the walk, wherever they stand.
TEST(SvgWalk, OrderOfHandlers) {
    // The sheet stands last in the document but is reported first, and the style element gets no
    // begin or end of its own.
    EXPECT_EQ(
        Walk("<svg><g><rect/></g><style>p{}</style></svg>"),
        (Calls{"css p{}", "begin svg", "begin g", "begin rect", "end rect", "end g", "end svg"}));
}

TEST(SvgWalk, UnknownElementsAreSkippedWithTheirContent) {
    const char* svg = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n"
                      "<svg xmlns:x=\"http://q\"><metadata><rect/><g/></metadata>"
                      "<foreignObject><g><rect/></g></foreignObject><Rect><rect/></Rect>"
                      "<x:control/><!-- c --><g>text<rect/><?rect a?></g>"
                      "<style><![CDATA[rect{fill:red}]]></style></svg>";
    // The rects inside metadata, foreignObject and the misspelt Rect are absent along with their
    // parents. The declaration, comment and processing instruction give no call, and the CDATA
    // sheet arrives as bare text.
    EXPECT_EQ(Walk(svg), (Calls{"css rect{fill:red}", "begin svg", "begin g [text|text]",
                                "begin rect", "end rect", "end g", "end svg"}));
}

TEST(SvgWalk, AttributeSlotsAndStyleSplit) {
    std::vector<TSVGAttributeType> ask{satFill, satStroke, satX};
    EXPECT_EQ(Walk("<rect fill='red' style='fill:blue'/>", ask),
              (Calls{"begin rect fill=blue", "end rect"}));
    // The style attribute wins over a presentation attribute wherever it stands.
    EXPECT_EQ(Walk("<rect style='fill:blue' fill='red'/>", ask),
              (Calls{"begin rect fill=blue", "end rect"}));
    // The empty declaration between the two semicolons is passed over, blanks around name and
    // value are dropped, and the empty x is not reported.
    EXPECT_EQ(Walk("<rect style='fill:blue;;stroke : red ;' x=''/>", ask),
              (Calls{"begin rect fill=blue stroke=red", "end rect"}));
    // An unknown property, or below a declaration without a colon, leaves the presentation
    // attribute in force.
    EXPECT_EQ(Walk("<rect fill='red' style='foo:1'/>", ask),
              (Calls{"begin rect fill=red", "end rect"}));
    EXPECT_EQ(Walk("<rect fill='red' style='fill'/>", ask),
              (Calls{"begin rect fill=red", "end rect"}));
    // A child's begin sees only its own values; the parent's slots are empty by then.
    EXPECT_EQ(Walk("<g fill='red'><rect x='1'/></g>", ask),
              (Calls{"begin g fill=red", "begin rect x=1", "end rect", "end g"}));
    // Geometry is no style property: declarations and sheets leave it to the attributes.
    EXPECT_EQ(Walk("<rect x='1' style='x:5;fill:blue'/>", ask),
              (Calls{"begin rect fill=blue x=1", "end rect"}));
    // The sheet reaches the handler with its x rule unchanged, yet the rect's begin shows no x.
    EXPECT_EQ(Walk("<svg><style>rect{x:5}</style><rect/></svg>", ask),
              (Calls{"css rect{x:5}", "begin svg", "begin rect", "end rect", "end svg"}));
}

// Elements in the SVG namespace under a prefix are the drawing's; elements of another default
// namespace are skipped with their content, unreported.
TEST(SvgWalk, Namespaces) {
    const char* svgNs = "http://www.w3.org/2000/svg";
    struct Case {
        std::string svg;
        Calls calls;
    } cases[] = {
        {std::string("<s:svg xmlns:s='") + svgNs + "'><s:rect/><s:style>p{}</s:style></s:svg>",
         {"css p{}", "begin s:svg", "begin s:rect", "end s:rect", "end s:svg"}},
        {std::string("<svg xmlns='") + svgNs + "'><s:g xmlns='http://x' xmlns:s='" + svgNs +
             "'><s:rect/><rect/></s:g><rect/></svg>",
         {"begin svg", "begin s:g", "begin s:rect", "end s:rect", "end s:g", "begin rect",
          "end rect", "end svg"}},
        {"<svg xmlns='http://x'><rect/></svg>", {}},
        // Without declarations, and with prefixes of other namespaces, names stand as written.
        {"<svg xmlns:qv='http://q'><rect/><qv:control/><svg:rect/></svg>",
         {"begin svg", "begin rect", "end rect", "begin qv:control", "end qv:control", "end svg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.svg), c.calls) << c.svg;
}

// A sheet is read where the walk would meet its element: not inside unknown or foreign
// elements, and only under a prefix bound to the SVG namespace.
TEST(SvgWalk, SheetsOnlyWhereTheWalkGoes) {
    const std::string svgNs = "http://www.w3.org/2000/svg";
    // In the first case only c{} is reached, through two nested groups; the content of metadata,
    // Rect and switch is not read. In the second, mystyle shows that the whole name must match,
    // not just its ending. The third shows that sheets come in document order.
    struct Case {
        std::string svg;
        Calls css;
    } cases[] = {
        {"<svg><metadata><style>a{}</style></metadata><Rect><style>b{}</style></Rect>"
         "<g><g><style>c{}</style></g></g><switch><style>d{}</style></switch></svg>",
         {"css c{}"}},
        {"<svg xmlns='" + svgNs + "'><x:style xmlns:x='" + svgNs +
             "'>a{}</x:style>"
             "<y:style xmlns:y='http://y'>b{}</y:style><g xmlns='http://x'><style>c{}</style></g>"
             "<mystyle>d{}</mystyle><style>e{}</style></svg>",
         {"css a{}", "css e{}"}},
        {"<svg><style>a{}</style><g><style><![CDATA[b{}]]></style></g></svg>",
         {"css a{}", "css b{}"}},
    };
    for (const Case& c : cases) {
        Calls css;
        // Begin and end calls are filtered out, so the cases need to list only the sheets.
        for (const std::string& call : Walk(c.svg))
            if (call.starts_with("css ")) css.push_back(call);
        EXPECT_EQ(css, c.css) << c.svg;
    }
}

TEST(SvgWalk, AttributeKindsInDocumentOrderThenStyle) {
    class TKinds : public TVRKDocSVG {
    public:
        // Overwritten at each begin call, so the test document has a single element.
        std::vector<TSVGAttributeType> Kinds;

    protected:
        void HandleBeginObject(TQvXmlNode*, TSVGObject* AObject) override {
            Kinds = AObject->Attributes();
        }
    } k;
    k.LoadFromBytes("<rect fill='red' style='fill:blue; stroke:red' foo='1'/>");
    // The list has one entry per attribute and declaration, not per slot: fill, style and foo give
    // satFill and two satUnknown, then the two declarations follow. The overridden fill stays in,
    // so satFill appears twice.
    EXPECT_EQ(k.Kinds, (std::vector<TSVGAttributeType>{satFill, satUnknown, satUnknown, satFill,
                                                       satStroke}));
}

TEST(SvgWalk, ElementText) {
    EXPECT_EQ(Walk("<text>  Hi  </text>"), (Calls{"begin text [  Hi  |Hi]", "end text"}));
    // Walk builds its own recorder, and whitespace handling must be set before loading, so this
    // case drives one directly.
    TRecorder r;
    r.XML().SetPreserveWhitespace(true);
    r.LoadFromBytes("<text>  Hi  </text>");
    EXPECT_EQ(r.Calls, (Calls{"begin text [  Hi  |  Hi  ]", "end text"}));
}
