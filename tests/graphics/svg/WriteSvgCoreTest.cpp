// The drawing writer's primitives: number and colour text, escaping, the attribute adders,
// lines, gradients, transforms and the paint and font attribute groups.
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Attrs = TQvGDIWriteSVGAttributeArray;

// Puts one blank between attributes and none at the ends. AsString supplies name="value" with the
// value escaped, so the expected strings contain entities.
std::string Joined(const Attrs& AAttrs) {
    std::string r;
    for (const auto& a : AAttrs)
        r += (r.empty() ? "" : " ") + a.AsString();
    return r;
}

TEST(WriteSvgNumbers, AsManyDigitsAsNeededUpToFifteen) {
    TQvGDIWriteSVG w(nullptr);
    // The sum 0.1 + 0.2 is stored as 0.30000000000000004, and fifteen significant digits reduce it
    // to "0.3"; a third stops after fifteen threes. Negative zero loses its sign, and the exponent
    // form has no plus sign.
    const std::pair<double, const char*> cases[] = {
        {1.005, "1.005"},     {0.125, "0.125"},
        {0.03567, "0.03567"}, {2.675, "2.675"},
        {-0.004, "-0.004"},   {1234.5, "1234.5"},
        {12, "12"},           {0.5, "0.5"},
        {-3.25, "-3.25"},     {1e20, "1E20"},
        {-0.0, "0"},          {595.5, "595.5"},
        {0.1 + 0.2, "0.3"},   {1.0 / 3, "0.333333333333333"}};
    for (auto [v, text] : cases)
        EXPECT_EQ(w.NiceNumber(v), text) << v;
}

// The writer's own number text must be the general form files are written in, for every kind
// of double: integers, short decimals, values with more than 15 digits, tiny and huge ones.
TEST(WriteSvgNumbers, SameTextAsTheGeneralForm) {
    TQvGDIWriteSVG w(nullptr);
    // Hand-picked edges that random values would hardly hit: both sides of 1e-4 and of 1e15, the
    // smallest subnormal and the largest finite double, the infinities and NaN.
    std::vector<double> values = {1e-4,     9.99999999999999e-5,
                                  1e15,     999999999999999.0,
                                  1e-5,     123456789012345.6,
                                  5e-324,   1.7976931348623157e308,
                                  0.1,      1e14,
                                  1e16,     -2.5e-7,
                                  INFINITY, -INFINITY,
                                  NAN,      0.30000000000000004};
    // A fixed seed makes every run test the same values, so a failure can be repeated. The state
    // must not start at zero, because shifts and xors would keep it there.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        const uint64_t r = next();
        double v;
        // Copying the bits is the defined way to reinterpret them, and it also yields subnormals,
        // infinities and NaNs.
        std::memcpy(&v, &r, sizeof v); // any bit pattern
        values.push_back(v);
        // The numerator runs from -1000000 to 1000000 and the top four bits choose a divisor from
        // 1 to 32768, so the results are exact in binary, such as 3 / 8 = 0.375.
        values.push_back(double(int64_t(r % 2000001) - 1000000) /
                         double(1 << (r >> 60))); // binary fractions
        // The top three bits give zero to seven decimals, as in 12345 / 10^3 = 12.345, mostly
        // values that binary can only approximate.
        values.push_back(double(int64_t(r % 200000001) - 100000000) /
                         std::pow(10, double(r >> 61))); // decimals
        // The top byte less 128, divided by 4, gives exponents from -32 to 31.75 in quarter steps,
        // so the digits vary along with the scale.
        values.push_back(double(r % 1000) *
                         std::pow(10, double(int(r >> 56) - 128) / 4)); // all scales
    }
    for (double v : values) {
        // Skips both zeros, since -0.0 == 0 holds; their text is checked in the test above. NaN
        // compares unequal and stays in.
        if (v == 0) continue;
        // The assertion stops at the first mismatch instead of printing up to several hundred
        // thousand, and the hexadecimal form shows the exact double.
        ASSERT_EQ(w.NiceNumber(v), rtl::FloatToStr(v)) << std::hexfloat << v;
    }
}

TEST(WriteSvgColors, KeywordsHexAndNone) {
    // Red sits in the high byte of the three: 0xFF0000 is "red" and 0x00FFFF is "cyan". A keyword
    // is preferred to the hex form where one fits.
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0xFF0000), "red");
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0x000000), "black");
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0x00FFFF), "cyan");
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0x123456), "#123456");
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0x00ABCDEF), "#abcdef");
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0x000102), "#000102");     // leading zeros kept
    EXPECT_EQ(TQvGDIWriteSVG::ColorText(0x1ABCDEF0), "#1abcdef0"); // bits above the colour
    Attrs a;
    // Unlike ColorText, the adder may write nothing at all, as it does for this value.
    TQvGDIWriteSVG::AddAttrColor(a, "fill", 0xFF000000);
    EXPECT_TRUE(a.empty());
}

TEST(WriteSvgEscapes, AttributesAndTextContent) {
    // An apostrophe stays as it is in attribute values, which are delimited by double quotes, but
    // becomes an entity in text content.
    EXPECT_EQ(TQvGDIWriteSVG::EscapeAttribute("a\"b&c<d>e'f"), "a&quot;b&amp;c&lt;d&gt;e'f");
    EXPECT_EQ(TQvGDIWriteSVG::EscapeText("R&D 'x'"), "R&amp;D &apos;x&apos;");
    // Line breaks in attributes survive the attribute-value normalisation of XML readers.
    EXPECT_EQ(TQvGDIWriteSVG::EscapeAttribute("a\r\nb\tc"), "a&#13;&#10;b&#9;c");
    // UTF-8 passes unchanged: "Åsa" keeps the bytes C3 85.
    EXPECT_EQ(TQvGDIWriteSVG::EscapeAttribute("\xC3\x85sa"), "\xC3\x85sa");
}

TEST(WriteSvgAdders, GenericAdderRules) {
    TQvGDIWriteSVG w(nullptr);
    // The value bf is never assigned, and the expected string has no "bf".
    TQvGDIValue tiny(nullptr, qgvtFloat), f(nullptr, qgvtFloat), bt(nullptr, qgvtBoolean),
        bf(nullptr, qgvtBoolean), fm(nullptr, qgvtFloat), s(nullptr, qgvtString);
    tiny.SetAsFloat(1e-6);
    f.SetAsFloat(2.675);
    bt.SetAsBoolean(true);
    // An expression is written in place of a number, marked by a leading equals sign.
    fm.SetExpression("box.width + 5");
    Attrs a;
    w.AddAttr(a, "tiny", &tiny);
    w.AddAttr(a, "f", &f);
    w.AddAttr(a, "bt", &bt);
    w.AddAttr(a, "bf", &bf);
    w.AddAttr(a, "fm", &fm);
    EXPECT_EQ(Joined(a), R"(tiny="1E-6" f="2.675" bt="true" fm="=box.width + 5")");
    TQvGDIValueString str(nullptr, "x");
    // The cast selects the overload for the base type, which refuses a string value with an
    // exception. String values have an overload of their own, used in the next test.
    EXPECT_THROW(w.AddAttr(a, "s", static_cast<TQvGDIValue*>(&str)), QvGDIException);
}

TEST(WriteSvgAdders, DefaultAndIntegerForms) {
    TQvGDIWriteSVG w(nullptr);
    TQvGDIValue one(nullptr, 1.0, qgvtFloat), zero(nullptr, qgvtFloat);
    TQvGDIValueInteger i100(nullptr, 100), i5(nullptr, 5);
    TQvGDIValueString empty(nullptr, ""), text(nullptr, "\xC3\x85sa & co");
    Attrs a;
    // With a default given, the comparison decides: 1 equals it and is left out, while the
    // unassigned zero differs from 1 and is written as "0".
    w.AddAttr(a, "one", &one, 1.0);
    w.AddAttr(a, "zero", &zero, 1.0);
    TQvGDIWriteSVG::AddAttr(a, "i100", &i100, 100);
    TQvGDIWriteSVG::AddAttr(a, "i5", &i5, 100);
    // An empty string value writes nothing, whereas the overload taking a plain std::string, used
    // in the array test below, writes empty="".
    TQvGDIWriteSVG::AddAttr(a, "empty", &empty);
    TQvGDIWriteSVG::AddAttr(a, "text", &text);
    EXPECT_EQ(Joined(a), "zero=\"0\" i5=\"5\" text=\"\xC3\x85sa &amp; co\"");
}

TEST(WriteSvgLines, TagsIndentAndCarriageReturns) {
    TQvGDIWriteSVG w(nullptr);
    rtl::TMemoryStream out;
    // The stream has to be set before the first line is written.
    w.SetStream(&out);
    w.DoHeader();
    Attrs a{{"id", "a\"1"}, {"x", "2"}};
    w.WBeginElement(1, "g", {});
    w.WElement(2, "rect", a);
    w.WElement(2, "text", {}, "x & y");
    // This call leaves the element open after its text, so the output has no closing tag for
    // "Head"; WElement closes its own.
    w.WBeginElementUTF8(2, "text", {}, "Head");
    w.WEndElement(1, "g");
    // The level argument gives two blanks each, so level 2 is indented by four. Lines end in a
    // single carriage return without a line feed.
    EXPECT_EQ(out.DataString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r"
                                "  <g>\r"
                                "    <rect id=\"a&quot;1\" x=\"2\"/>\r"
                                "    <text>x &amp; y</text>\r"
                                "    <text>Head\r"
                                "  </g>\r");
}

// The array keeps its attributes as the tag writes them; reading one back gives the name and the
// value as added, also past the array's own room and in a copy.
TEST(WriteSvgLines, AttributeArrayKeepsOrderValuesAndEscapes) {
    // Over a thousand characters, so the array has to grow, with each character that is escaped in
    // attributes plus the apostrophe, which is not.
    const std::string longValue = "M0 0" + std::string(1000, 'L') + "&<>\"'\r\n\t end";
    Attrs a;
    // Indexes 0, 7, 14, 21, 28 and 35 get the long value, so long and short entries alternate and
    // a wrong offset after a long one shows up.
    for (int i = 0; i < 40; ++i)
        TQvGDIWriteSVG::AddAttr(a, "n" + std::to_string(i), i % 7 ? std::to_string(i) : longValue);
    TQvGDIWriteSVG::AddAttr(a, "empty", std::string());
    Attrs copy(a);
    Attrs assigned;
    // The target holds an attribute beforehand; the size of 41 then proves that assignment
    // replaces the old content instead of appending.
    TQvGDIWriteSVG::AddAttr(assigned, "x", "1");
    assigned = a;
    for (const Attrs* array : {&a, &copy, &assigned}) {
        ASSERT_EQ(array->size(), 41u);
        for (size_t i = 0; i < 40; ++i) {
            EXPECT_EQ((*array)[i].Name, "n" + std::to_string(i));
            // Reading back undoes the escaping, while Text() further down still holds the
            // entities.
            EXPECT_EQ((*array)[i].Value, i % 7 ? std::to_string(i) : longValue);
        }
        EXPECT_EQ((*array)[40].AsString(), "empty=\"\"");
    }
    // Text() puts a blank before every attribute, the first included, so it can follow the tag
    // name directly.
    EXPECT_EQ(std::string(a.Text().substr(0, 12)), " n0=\"M0 0LLL");
    EXPECT_NE(a.Text().find("L&amp;&lt;&gt;&quot;'&#13;&#10;&#9; end\" n1=\"1\""),
              std::string::npos);
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.Text(), "");
}

// Names and plain values of every short length are copied whole, next to each other.
TEST(WriteSvgLines, AttributeArrayCopiesEveryLength) {
    Attrs a;
    std::string expected;
    // The name has n characters and the value n - 1, so the first value is empty. For n = 2 the
    // entry is cd="4": letters start at 'a' + 2 and digits at 14 % 10.
    for (size_t n = 1; n <= 40; ++n) {
        std::string name, value;
        for (size_t i = 0; i < n; ++i)
            name += char('a' + (n + i) % 26), value += char('0' + (n * 7 + i) % 10);
        // The values are digits only, so the expected text can be built without escaping.
        a.AddPlain(name, value.substr(0, n - 1));
        expected += " " + name + "=\"" + value.substr(0, n - 1) + "\"";
    }
    EXPECT_EQ(std::string(a.Text()), expected);
}

TEST(WriteSvgGroups, TransformsInListOrder) {
    TQvGDIWriteSVG w(nullptr);
    TQvGDITransforms t(nullptr);
    t.Translate(10, 20.5);
    // A rotation without a centre is still written with one, as "rotate(45 0 0)".
    t.Rotate(45);
    t.Add("matrix", {1, 0, 0, 1, 3, 4});
    t.Add("skewY", {30});
    Attrs a;
    w.DoTransform(a, &t);
    // A null list adds nothing, which the size of 1 below confirms.
    w.DoTransform(a, nullptr);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].Value, "translate(10 20.5) rotate(45 0 0) matrix(1 0 0 1 3 4) skewY(30)");
    TQvGDITransforms empty(nullptr);
    Attrs b;
    w.DoTransform(b, &empty);
    EXPECT_EQ(Joined(b), "" /* an empty list writes no attribute */);
}

TEST(WriteSvgGroups, StrokeFillAndFont) {
    TQvGDIWriteSVG w(nullptr);
    // Declared ahead of the brushes and the font that are built with it, so it is destroyed after
    // them.
    TQvGDIValues bag;
    TQvGDIStroke unset(nullptr);
    Attrs a;
    w.DoStroke(a, unset);
    EXPECT_TRUE(a.empty()); // the colour is not assigned

    TQvGDIStroke s(nullptr);
    s.Color()->SetValue(0x0000FF);
    // An assigned width of 0 is written, in contrast to the dash offset of 0.
    s.Width()->SetAsFloat(0);
    // The dashes are set before the join but come after it in the output: the writer's order
    // counts, not the order of the calls.
    s.AddDashes({4, 2});
    s.Line()->Join()->SetValue(2);
    w.DoStroke(a, s);
    EXPECT_EQ(Joined(a), R"(stroke="blue" stroke-width="0" )"
                         R"(stroke-linejoin="round" stroke-dasharray="4 2")")
        << "the offset 0 is not written";

    TQvGDIStroke noStroke(nullptr);
    // No colour is a value like any other here: it gives stroke="none" and the width still
    // follows, whereas an unassigned colour suppresses the whole group.
    noStroke.Color()->SetValue(QvGDIColorNone);
    noStroke.Width()->SetAsFloat(3);
    Attrs n;
    w.DoStroke(n, noStroke);
    EXPECT_EQ(Joined(n), R"(stroke="none" stroke-width="3")");

    TQvGDIBrush none(bag, nullptr), red(bag, nullptr);
    none.Color()->SetValue(QvGDIColorNone);
    red.Color()->SetValue(0xFF0000);
    red.Opacity()->SetAsFloat(0.5);
    Attrs f;
    w.DoFill(f, none);
    // The adders append and do not replace, so the same array ends up with both fills.
    w.DoFill(f, red);
    EXPECT_EQ(Joined(f), R"(fill="none" fill="red" fill-opacity="0.5")");

    TQvGDIFontColor font(bag, nullptr);
    font.Name()->SetValue("Arial");
    font.Size()->SetAsFloat(10);
    font.Bold()->SetAsBoolean(true);
    font.Color()->SetValue(0x123456);
    Attrs t;
    w.DoFont(t, font);
    // DoFont leaves the colour out even though the font carries one; it is added separately under
    // a name the caller chooses.
    TQvGDIWriteSVG::DoFontColor(t, font.Color(), "qv:fontColor");
    EXPECT_EQ(Joined(t), R"(font-family="Arial" font-size="10" font-weight="bold" )"
                         R"(qv:fontColor="#123456")");
}

TEST(WriteSvgDefs, GradientsNumberedWithStopsAndTransform) {
    TQvGDIWriteSVG w(nullptr);
    rtl::TMemoryStream out;
    w.SetStream(&out);
    TQvGDILinearGradient lin(nullptr);
    lin.AddStops(0xFF0000);
    lin.Y1()->SetAsFloat(0); // differs from the reader's start value 0.5
    lin.X2()->SetAsFloat(0);
    lin.Y2()->SetAsFloat(1);
    lin.BoundingBoxUnits()->SetAsBoolean(false);
    lin.Spread()->SetValue(1);
    TQvGDIRadialGradient rad(nullptr);
    rad.AddTransform()->Scale(2, 1);
    // The stop gets an opacity but no colour, and is written as white.
    rad.Stops().Add()->Opacity()->SetAsFloat(0.25);
    TQvGDIRadialGradient focus(nullptr);
    // Only fx is assigned, yet the expected tag carries fy="0.5" as well.
    focus.FX()->SetAsFloat(0.25);
    // Numbers follow the order of these calls and are shared by linear and radial gradients.
    w.DoGradient(lin);
    w.DoGradient(rad);
    w.DoGradient(focus);
    EXPECT_EQ(w.DefId(&lin), "Gradient1");
    EXPECT_EQ(w.DefId(&rad), "Gradient2");
    // An object can be registered only once; a second attempt throws instead of giving it another
    // number.
    EXPECT_THROW(w.AddDef("Gradient", &lin), QvGDIException);
    const std::string& s = out.DataString();
    EXPECT_NE(s.find("    <linearGradient id=\"Gradient1\" gradientUnits=\"userSpaceOnUse\" "
                     "spreadMethod=\"reflect\" y1=\"0\" x2=\"0\" y2=\"1\">\r"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("      <stop stop-color=\"red\"/>\r"), std::string::npos) << s;
    // The transform text of a gradient ends in a blank, unlike the one DoTransform writes, and the
    // search string has to include it.
    EXPECT_NE(s.find("<radialGradient id=\"Gradient2\" gradientTransform=\"scale(2 1) \">"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("<radialGradient id=\"Gradient3\" fx=\"0.25\" fy=\"0.5\">"),
              std::string::npos);
    EXPECT_NE(s.find("<stop stop-color=\"white\" stop-opacity=\"0.25\"/>"), std::string::npos);
}

TEST(WriteSvgGroups, MouseEventsInOrder) {
    TQvGDIMouseEvents ev(nullptr);
    // Leave is set first but written last, as onmouseout, so the output order is independent of
    // the order of assignment.
    ev.Leave()->SetValue("out()");
    ev.Down()->SetValue("down()");
    Attrs a;
    TQvGDIWriteSVG::DoMouseEvents(a, &ev);
    // The raw string needs its own delimiter because the text contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    EXPECT_EQ(Joined(a), R"x(onmousedown="down()" onmouseout="out()")x");
}

} // namespace
