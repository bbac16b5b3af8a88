// The CSS tables, the CSS reader and the style sheet.
#include "graphics/css/QvGDICSSParse.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace fs = std::filesystem;

namespace {

// A compact picture of values: "[shorthand>]property=value; ...".
std::string Describe(const TQvCSSProperties& AProps) {
    std::string out;
    for (int i = 0; i < AProps.Count(); ++i) {
        const TQvCSSPropValue& v = AProps[i];
        if (!out.empty()) out += "; ";
        // MultiId tells that the value came out of a shorthand, so "margin: 10px" shows its top
        // side as margin>margin-top.
        if (v.MultiId != qvcpNONE) out += std::string(CSSPropertyNames[v.MultiId]) + ">";
        out += std::string(CSSPropertyNames[v.PropId]) + "=";
        switch (v.ValType) {
        case qcvtInteger:
            // ValUnit decides how the integer is read: as a colour, as a plain number, or not at
            // all when the unit itself is the keyword. Six digits is a minimum, so -1 prints as
            // FFFFFFFF.
            out += v.ValUnit == qvcvCOLOR        ? "#" + rtl::IntToHex(uint32_t(v.ValInt), 6)
                   : v.ValUnit == qvcvDEFAULTVAL ? std::to_string(v.ValInt)
                                                 : std::string(CSSValueNames[v.ValUnit]);
            break;
        case qcvtFloat:
            out += rtl::FloatToStr(v.ValFloat);
            if (v.ValUnit == qvcvPERCENT) out += "%";
            // The unit is printed as its number, which the expected texts depend on: 10px gives
            // 10u9, 10pt gives 10u7 and 2.5mm gives 2.5u4. Reordering the units would change these
            // texts.
            if (v.ValUnit == qvcvLENGTH) out += "u" + std::to_string(int(v.SubUnit));
            break;
        case qcvtBoolean:
            out += v.ValBool ? "true" : "false";
            break;
        case qcvtString:
            out += "\"" + v.ValStr + "\"";
            break;
        case qcvtStrings:
            // Brackets keep a list of strings apart from a single string, which is printed in
            // quotes.
            out += "[" + v.ValStr + "]";
            break;
        }
    }
    return out;
}

// Parses a text and keeps the sheet for the checks. The parser is gone when the constructor ends,
// so what the tests read lives in CSS. The error list and the import folder have to be set before
// Parse, which uses them.
struct TSheet {
    TQvCSS CSS;
    std::vector<std::string> Errors;
    explicit TSheet(std::string_view AText, const std::string& AImportDir = {}) {
        TQvCSSParser p(CSS);
        p.ErrorList = &Errors;
        p.ImportDir = AImportDir;
        p.Parse(AText);
    }
    std::string Values(const std::string& ASelector) const {
        // This shows the first rule for a selector, not those linked behind it. A missing selector
        // gives "(none)", while a rule that stored nothing gives an empty text.
        const TQvCSSSelector* s = CSS.GetSelector(ASelector);
        return s ? Describe(s->Props()) : "(none)";
    }
};

} // namespace

TEST(CssTables, LookupsAndGrammar) {
    const TQvCSSPropNames& n = G_CSSPropNames();
    EXPECT_EQ(n.Find("FONT-SIZE"), qvcpFONT_SIZE);
    EXPECT_EQ(n.Find("nosuch"), qvcpUNDEFINED);
    EXPECT_EQ(n.Find(""), qvcpUNDEFINED);
    // This table matches exact letters, unlike the property names above. "font-weight: BOLD" works
    // elsewhere in these tests, so the reader has to lower the text before looking it up.
    EXPECT_EQ(G_CSSValNames().count("Bold"), 0u);
    EXPECT_EQ(G_CSSValNames().at("defaultva"), qvcvDEFAULTVAL);
    EXPECT_EQ(G_CSSValNames().size(), 167u);
    EXPECT_TRUE(n.WantThis(qvcpWIDTH, qvcvZERO));
    // z-index does not take the zero keyword, which is why "z-index: 0" is reported as an unknown
    // value while "z-index: 3" is stored.
    EXPECT_FALSE(n.WantThis(qvcpZ_INDEX, qvcvZERO));
    EXPECT_TRUE(n.WantThis(qvcpWIDTH, qvcvLENGTH));
    EXPECT_EQ(n.ValCount(qvcpFONT_WEIGHT), 1);
    EXPECT_EQ(n.ValCount(qvcpMARGIN), 4);
    EXPECT_EQ(n.MultiValType(qvcpBORDER_TOP, 1), qvcpBORDER_TOP_STYLE);
    EXPECT_EQ(n.ValType(qvcpTEXT_SHADOW), qvcptUNUSED);
    EXPECT_EQ(n.ValType(qvcpFONT), qvcptCOMPLEX);
    EXPECT_EQ(n.ValType(qvcpMSO_WRAP_STYLE), qvcptSIMPLE); // the parser builds with Office on
    InitCSS(false);                                        // a second build changes nothing
    EXPECT_EQ(G_CSSPropNames().ValType(qvcpMSO_WRAP_STYLE), qvcptSIMPLE);
    EXPECT_EQ(CSSGetPropName(qvcpWEBKIT_COLUMN_COUNT), "-moz-column-count");

    // A private table is used so that the values added here do not reach the shared one.
    TQvCSSPropNames fresh;
    fresh.AddValuesV(qvcpCOLOR, qvcptSIMPLE, {qvcvCOLOR});
    try {
        // Values may be added to a property once, and a second time throws. The message is
        // compared letter by letter, so its spelling is part of what is tested.
        fresh.AddValuesV(qvcpCOLOR, qvcptSIMPLE, {qvcvCOLOR});
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "CSS Prop 45 allready has values");
    }
}

// Each declaration is put into a rule for p, and both the stored values and the errors are
// compared. A shorthand first stores an entry for itself and then one for each part it recognises,
// so "border: 1px 2px" keeps the width and reports 2px. Some inputs are dropped without a message,
// and their rows have both texts empty.
TEST(CssParse, DeclarationValues) {
    struct Case {
        const char* decl;
        const char* values;
        const char* error; // "" when none
    } cases[] = {
        {"margin: 10px 5%", "margin>margin=0; margin>margin-top=10u9; margin>margin-right=5%", ""},
        {"border: 1px solid red",
         "border>border=0; border>[border-ALL-width_1]=1u9; border>[border-ALL-style_1]=solid; "
         "border>[border-ALL-color_1]=#FF0000",
         ""},
        {"border: 1px 2px", "border>border=0; border>[border-ALL-width_1]=1u9",
         "Multi prop border has missmatch value 2px"},
        {"color: #f00", "color=#FF0000", ""},
        {"color: #00ff7F", "color=#00FF7F", ""},
        {"color: rgb(255,0,0)", "color=#FF0000", ""},
        {"color: rgb(255, 128, 1)", "color=#FF8001", ""},
        {"color: rgb(100%,0%,0%)", "color=#FF0000", ""},
        {"color: rgb(50%,0%,0%)", "color=#800000", ""}, // 127.5 rounds to even
        {"color: transparent", "color=#FFFFFF", ""},
        {"color: AliceBlue", "color=#F0F8FF", ""},
        {"color: #zzz", "color=#FFFFFFFF", ""}, // an unreadable colour keeps the class, -1
        {"color: RGB(1,2,3)", "", "Unknown value RGB(1,2,3) for property color"},
        {"color: 12", "", "Unknown value 12 for property color"},
        {"width: 0", "width=0", ""},
        {"width: 2.5mm", "width=2.5u4", ""},
        {"width: length", "width=0u0", ""}, // class names are keywords too
        {"fill: none", "fill=#FF000000", ""},
        {"stroke: NONE", "stroke=#FF000000", ""},
        {"display: none", "display=none", ""},
        {"z-index: 0", "", "Unknown value 0 for property z-index"},
        {"z-index: 3", "z-index=3", ""},
        {"opacity: .5", "opacity=0.5", ""},
        {"font-weight: 700", "", "Unknown value 700 for property font-weight"},
        {"font-weight: BOLD", "font-weight=bold", ""},
        {"font: italic bold 12px/14px Arial, Helvetica",
         "font>font=0; font>font-style=italic; font>font-weight=bold; font>font-size=12u9; "
         "font>font-family=[Arial,Helvetica]",
         ""},
        {"font: 700 10pt x",
         "font>font=0; font>font-weight=bold; font>font-size=10u7; font>font-family=\"x\"", ""},
        {"font-family: 'Times New Roman'", "font-family=\"Times New Roman\"", ""},
        {"background: red url(x.png)", "background-color=#FF0000; background=\"red url(x.png)\"",
         ""},
        {"background-image: url(a.png)", "background-image=\"a.png\"", ""},
        {"clip: rect(1px,2px,3px,4px)", "", ""}, // shapes are accepted and not stored
        {"color: red !IMPORTANT", "color=#FF0000", ""},
        {"COLOR: red", "color=#FF0000", ""},
        {"_color: red; -moz-column-count: 2; nosuch: 1; quotes: 'a'", "", ""},
        {"content: \"a;b\"", "content=\"a;b\"", ""},
        {"color:; :red; color", "", ""},
        {"list-style: square inside",
         "list-style>list-style=0; list-style>list-style-type=square; "
         "list-style>list-style-position=inside",
         ""},
        {"background-position: left 10%",
         "background-position>background-position=0; "
         "background-position>_xdata_bkgpos_a=left; "
         "background-position>_xdata_bkgpos_b=10%",
         ""},
    };
    for (const Case& c : cases) {
        TSheet s(std::string("p {") + c.decl + "}");
        EXPECT_EQ(s.Values("p"), c.values) << c.decl;
        std::string errors;
        // The messages are joined without a separator, so a case that gives one error too many
        // also fails.
        for (const std::string& e : s.Errors)
            errors += e;
        EXPECT_EQ(errors, c.error) << c.decl;
    }
}

// A repeated selector is not merged: the second p rule is linked behind the first and keeps its
// own properties. Selectors listed with commas share one set of properties instead.
TEST(CssParse, SelectorsRulesAndSharing) {
    TSheet s("p { fill: red } p { stroke: blue } h1, h2 { color: red }");
    const TQvCSSSelector* p = s.CSS.GetSelector("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Describe(p->Props()), "fill=#FF0000");
    ASSERT_NE(p->Linked(), nullptr);
    EXPECT_EQ(Describe(p->Linked()->Props()), "stroke=#0000FF");
    EXPECT_EQ(p->Linked()->Linked(), nullptr);
    const TQvCSSSelector* h1 = s.CSS.GetSelector("h1");
    const TQvCSSSelector* h2 = s.CSS.GetSelector("h2");
    ASSERT_TRUE(h1 && h2);
    // The addresses are compared, not the contents, so a change made through h1 would also show in
    // h2.
    EXPECT_EQ(&h1->Props(), &h2->Props());
    EXPECT_EQ(h1->Props().Count(), 1);
    // The three are p, h1 and h2. The second p hangs on the first and is not counted.
    EXPECT_EQ(s.CSS.Selectors().Count(), 3);
    EXPECT_TRUE(s.Errors.empty());
}

// A selector that cannot be used is dropped alone. The others in its comma list keep the
// declarations, as h1 does beside "q:unknown" and em beside "input[type]".
TEST(CssParse, PseudoClassesAndAttributeSelectors) {
    TSheet s("a:hover { color: red } li:nth-child(2) {} p:unknown { color: red } "
             "h1, div q:unknown { color: blue } input[type], em { color: green } #Id.A{}");
    const TQvCSSSelector* a = s.CSS.GetSelector("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Pseudo, qcptHover);
    EXPECT_EQ(s.CSS.GetSelector("li")->Pseudo, qcptNthChild);
    EXPECT_EQ(s.CSS.GetSelector("li")->Argument, "2");
    EXPECT_EQ(s.CSS.GetSelector("p"), nullptr);
    EXPECT_EQ(s.CSS.GetSelector("q"), nullptr);
    EXPECT_EQ(s.Values("h1"), "color=#0000FF");
    // The dropped selector had "div" before it, and this step must not be left hanging on h1.
    EXPECT_EQ(s.CSS.GetSelector("h1")->Combinator(), nullptr);
    EXPECT_EQ(s.CSS.GetSelector("input"), nullptr);
    EXPECT_EQ(s.Values("em"), "color=#008000");
    EXPECT_NE(s.CSS.GetSelector("#id.a"), nullptr); // selector texts are lower-cased
    std::string arg;
    // "none" is no pseudo-class and gives qcptNone. The second parameter receives the text between
    // the parentheses, and names match in any letter case.
    EXPECT_EQ(GetPseudoType("none", arg), qcptNone);
    EXPECT_EQ(GetPseudoType("LANG(sv)", arg), qcptLang);
    EXPECT_EQ(arg, "sv");
}

// The selector stands for the rightmost part of the text. Its combinator describes the step just
// left of it, and Parent() goes on leftwards until it is null.
TEST(CssParse, Combinators) {
    TSheet s("div p { color: red } div > b {} ul li.x+span#y~i {}");
    const TQvCSSCombinator* c = s.CSS.GetSelector("p")->Combinator();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Type_(), qcctDescendant);
    EXPECT_EQ(c->Tag, heDIV);
    EXPECT_EQ(c->TagName(), "div");
    EXPECT_EQ(c->Name, "");
    EXPECT_EQ(c->Parent(), nullptr);

    const TQvCSSCombinator* b = s.CSS.GetSelector("b")->Combinator();
    ASSERT_TRUE(b && b->Parent() && b->Parent()->Parent());
    EXPECT_EQ(b->Type_(), qcctDescendant); // the blank after ">"
    EXPECT_EQ(b->Parent()->Type_(), qcctChild);
    EXPECT_EQ(b->Parent()->Parent()->Tag, heDIV);
    EXPECT_EQ(b->TagName(), "");
    EXPECT_EQ(s.Errors, (std::vector<std::string>{"Unknown Element: ", "Unknown Element: "}));

    // Seen from i, the steps are span#y, then li.x, then ul. Each type says how that step relates
    // to the part on its right, so "~" belongs to span#y and "+" to li.x.
    const TQvCSSCombinator* i = s.CSS.GetSelector("i")->Combinator();
    ASSERT_TRUE(i && i->Parent() && i->Parent()->Parent());
    EXPECT_EQ(i->Type_(), qcctSibling);
    EXPECT_EQ(i->SelType, qcstElementId);
    EXPECT_EQ(i->Name, "span#y");
    EXPECT_EQ(i->Tag, heSPAN);
    EXPECT_EQ(i->Parent()->Type_(), qcctAdjSibling);
    EXPECT_EQ(i->Parent()->SelType, qcstElementClass);
    EXPECT_EQ(i->Parent()->Parent()->Tag, heUL);
}

TEST(CssParse, CommentsAndRuleBoundaries) {
    TSheet s("/* head */ p { /* inner */ fill: red } q { fill: blue ");
    EXPECT_EQ(s.Values("p"), "fill=#FF0000");
    EXPECT_EQ(s.CSS.GetSelector("q"), nullptr); // a rule without "}" is not parsed
    // The text after the last rule has no braces, so it adds no selector and leaves the rule
    // before it in place.
    TSheet t("p { fill: red } trailing text");
    EXPECT_EQ(t.CSS.Selectors().Count(), 1);
    // A comment that is never closed takes the rest of the sheet with it, so q is not found.
    TSheet u("p { fill: red } /* unterminated q { fill: blue }");
    EXPECT_EQ(u.CSS.Selectors().Count(), 1);
}

TEST(CssParse, SizesAndGetters) {
    TSheet s("a { width: 50% } b { width: auto } c { margin-left: 3mm; z-index: 2.5 } "
             "d { height: 0 } e { margin: 1in 2cm }");
    EXPECT_EQ(s.CSS.GetSelector("a")->Props().Width().Unit_, qvcuPercent);
    EXPECT_DOUBLE_EQ(s.CSS.GetSelector("a")->Props().Width().Value, 50);
    EXPECT_EQ(s.CSS.GetSelector("b")->Props().Width().Unit_, qvcuNone);
    // A keyword such as auto has no length, so it reads as 0 with no unit. Callers have to look at
    // the unit to tell it from a size.
    EXPECT_DOUBLE_EQ(s.CSS.GetSelector("b")->Props().Width().Value, 0);
    const TQvCSSProperties& c = s.CSS.GetSelector("c")->Props();
    EXPECT_EQ(c.MarginLeft().Unit_, qvcuMM);
    EXPECT_DOUBLE_EQ(c.MarginLeft().Value, 3);
    EXPECT_EQ(c.ZIndex(), 2); // halves to even
    EXPECT_EQ(c.GetSize(qvcpZ_INDEX).Unit_, qvcuNone);
    EXPECT_EQ(s.CSS.GetSelector("d")->Props().Height().Unit_, qvcuNone);
    const TQvCSSProperties& e = s.CSS.GetSelector("e")->Props();
    EXPECT_EQ(e.MarginTop().Unit_, qvcuIN);
    EXPECT_EQ(e.MarginRight().Unit_, qvcuCM);
    // Two values set the top and the right side. The bottom was not written and reads as having no
    // unit.
    EXPECT_EQ(e.MarginBottom().Unit_, qvcuNone);
    // A property that the rule does not hold reads as qvcvNONE, while an index past the end
    // throws.
    EXPECT_EQ(e.GetValue(qvcpPOSITION), qvcvNONE);
    EXPECT_THROW(e.GetItems(9), rtl::Exception);

    TQvCSS css;
    TQvCSSParser p(css);
    // Inline declarations have no selector text. The result is reached through the parser and is
    // not entered in the sheet, so the sheet's selector count stays 0.
    p.ParseInline("fill: red; mso-left-percent: 12500; position: absolute");
    ASSERT_NE(p.InlineSelector(), nullptr);
    EXPECT_EQ(css.Selectors().Count(), 0);
    // The text gives thousandths of a percent, so 12500 is read as 12.5.
    EXPECT_DOUBLE_EQ(p.InlineSelector()->Props().MsoLeftPercent(), 12.5);
    EXPECT_EQ(p.InlineSelector()->Props().Position(), qvcvABSOLUTE);
}

// Selector and declaration counts of plain sheets, checked against python3-tinycss2 when the
// table was written (rules' preludes split at commas, declarations that are not at-rules).
TEST(CssParse, CountsOfPlainSheets) {
    // Declarations count once for each rule, however many selectors share it:
    // "a,b,c,d{color:red;fill:blue}" gives 4 and 2. The row with a quoted font name checks that a
    // semicolon or brace inside quotes ends nothing.
    struct Case {
        const char* sheet;
        int selectors, declarations;
    } cases[] = {
        {"p{fill:red}", 1, 1},
        {"p{fill:red;stroke:blue}\nh1,h2{color:red}", 3, 3},
        {".a{opacity:0.5} #b{stroke-width:2} rect.c{fill:#fff;stroke:none}", 3, 4},
        {"/* c */ g{visibility:hidden;display:none;opacity:1}\n\n text { font-size : 12pt }", 2, 4},
        {"a,b,c,d{color:red;fill:blue}", 4, 2},
        {"p{fill:red}p{fill:blue}p{fill:green}", 3, 3},
        {"p{font-family:\"a;b}c\";fill:red}", 1, 2},
        {"p { fill : red !important ; stroke:blue; }\n.a,\n.b { opacity: 1 }", 3, 3},
    };
    for (const Case& c : cases) {
        TSheet s(c.sheet);
        int selectors = 0, declarations = 0;
        std::vector<const TQvCSSProperties*> seen;
        // Selectors are found by name, so each one used in the table must be listed here. A new
        // row with another name would otherwise be counted too low.
        for (const char* name :
             {"p", "h1", "h2", ".a", ".b", "#b", "rect.c", "g", "text", "a", "b", "c", "d"}) {
            // Following the links brings in repeated rules, so the sheet with three p rules counts
            // 3 selectors and 3 declarations.
            for (const TQvCSSSelector* sel = s.CSS.GetSelector(name); sel; sel = sel->Linked()) {
                ++selectors;
                // Selectors of one rule return the same properties object, so comparing addresses
                // keeps a shared rule from being counted twice.
                if (std::find(seen.begin(), seen.end(), &sel->Props()) == seen.end()) {
                    seen.push_back(&sel->Props());
                    declarations += sel->Props().Count();
                }
            }
        }
        EXPECT_EQ(selectors, c.selectors) << c.sheet;
        EXPECT_EQ(declarations, c.declarations) << c.sheet;
        EXPECT_TRUE(s.Errors.empty()) << c.sheet;
    }
}

namespace {

// The parser's steps for a sheet of N and of 2N repetitions of a hostile pattern: linear work
// doubles, a walk that rescans what it has read grows by four or more.
void ExpectLinear(const char* AName, const std::function<std::string(int)>& AMake, int AN) {
    std::size_t steps[2];
    for (int k = 0; k < 2; ++k) {
        TQvCSS css;
        TQvCSSParser p(css);
        // The shift gives AN on the first round and twice AN on the second.
        p.Parse(AMake(AN << k));
        steps[k] = p.Steps();
    }
    EXPECT_GT(steps[0], 0u) << AName;
    // The limit of 3 lies between the factor 2 of linear work and the factor 4 of quadratic work,
    // which leaves room for fixed costs.
    EXPECT_LT(steps[1], 3 * steps[0]) << AName << ": " << steps[0] << " then " << steps[1];
}

} // namespace

// Hostile sheets cost work in proportion to their length (counted in the parser's steps, not
// timed), and still give their one rule.
TEST(CssParse, HostileInputCostsLinearWork) {
    // A stray comment end before the rule and an unclosed comment after it must leave the rule
    // itself readable.
    TSheet s("*/ p{fill:red} /*");
    EXPECT_EQ(s.Values("p"), "fill=#FF0000");

    ExpectLinear(
        "noise",
        [](int n) {
            // The fixed seed gives the same noise in every run, and the longer text begins with
            // the shorter one.
            std::mt19937 rng(7);
            std::string noise(std::size_t(n), ' ');
            for (char& c : noise)
                c = char(rng());
            return noise;
        },
        1 << 20);
    ExpectLinear(
        "one long chain of linked selectors",
        [](int n) {
            // Every rule goes to the end of the same chain. Walking there from the first rule each
            // time would make the work grow with the square of the count.
            std::string same;
            for (int i = 0; i < n; ++i)
                same += "p{fill:red}";
            return same;
        },
        100000);
    ExpectLinear(
        "one long chain of combinator steps",
        [](int n) {
            // Each "a " adds one more step to the left of p, so the whole text is one selector
            // with a very long chain.
            std::string steps;
            for (int i = 0; i < n; ++i)
                steps += "a ";
            return steps + "p{fill:red}";
        },
        500000);

    // A chain of a million steps has to be built and freed as well as read. Code that called
    // itself once for each step could run out of stack here.
    std::string steps;
    for (int i = 0; i < 1000000; ++i)
        steps += "a ";
    TSheet deep(steps + "p{fill:red}");
    EXPECT_EQ(deep.Values("p"), "fill=#FF0000");
}

TEST(CssImport, OnlyFilesInsideTheImportingFolder) {
    // The process id in the name keeps test runs at the same time apart, and the folder is emptied
    // first in case an earlier run left files behind.
    fs::path dir = fs::temp_directory_path() / ("zv_css_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / "other");
    auto write = [](const fs::path& f, const std::string& text) { std::ofstream(f) << text; };
    write(dir / "a.css", "a { fill: red }");
    write(dir / "sub" / "b.css", "@import url(c.css); b { fill: blue }");
    write(dir / "sub" / "c.css", "c { fill: green }");
    write(dir / "loop.css", "@import \"loop.css\"; l { fill: red }");
    write(dir / "other" / "x.css", "x { fill: red }");
    // The link lies inside the importing folder but its target does not, so the check has to
    // follow the link and not just compare the path's text.
    fs::create_symlink(dir / "other" / "x.css", dir / "sub" / "link.css");
    std::string base = (dir / "sub").string();

    // A file that does not exist is passed over without a message, unlike a path that leads out of
    // the folder, and the rule after it is still read.
    TSheet ok("@import url(\"b.css\");\n@import 'missing.css'; p { fill: red }", base);
    EXPECT_NE(ok.CSS.GetSelector("b"), nullptr);
    EXPECT_NE(ok.CSS.GetSelector("c"), nullptr); // nested, against b.css's own folder
    EXPECT_NE(ok.CSS.GetSelector("p"), nullptr);
    EXPECT_TRUE(ok.Errors.empty());

    // The paths climb out directly, climb out through a folder name, are absolute, carry a scheme,
    // or go through the link. The files a.css and x.css do exist, so finding neither selector
    // shows that they were not read.
    for (std::string bad :
         std::vector<std::string>{"../a.css", "/etc/passwd", (dir / "a.css").string(),
                                  "x/../../a.css", "file:a.css", "link.css"}) {
        TSheet s("@import url(" + bad + "); p { fill: red }", base);
        EXPECT_EQ(s.CSS.GetSelector("a"), nullptr) << bad;
        EXPECT_EQ(s.CSS.GetSelector("x"), nullptr) << bad;
        EXPECT_NE(s.CSS.GetSelector("p"), nullptr) << bad;
        // The message repeats the path as it was written in the sheet, not the path it resolves
        // to.
        EXPECT_EQ(s.Errors, std::vector<std::string>{"CSS import refused: " + bad}) << bad;
    }
    // Without an import folder there is nothing to resolve against, so even a plain file name is
    // refused.
    TSheet noDir("@import url(a.css);");
    EXPECT_EQ(noDir.Errors, std::vector<std::string>{"CSS import refused: a.css"});

    TQvCSS css;
    TQvCSSParser loop(css);
    std::vector<std::string> errors;
    loop.ErrorList = &errors;
    loop.LoadFromFile((dir / "loop.css").string());
    EXPECT_TRUE(errors.empty()); // a sheet importing itself is read once, not 8 levels deep
    // EXPECT checks do not end the test, so the folder is also removed after one of them has
    // failed.
    fs::remove_all(dir);
}
