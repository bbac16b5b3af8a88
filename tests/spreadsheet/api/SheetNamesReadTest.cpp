// Sheet names read from a package that other programs refuse, renamed while reading.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace xls;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Escaped(const std::string& AText) {
    std::string s;
    for (char c : AText)
        s += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return s;
}

// A package of the sheets named, each holding its number in A1; the first one's column B
// holds the formulas given, one a row, and the name "N" refers to the second sheet's A1.
std::string Package(const std::vector<std::string>& ANames,
                    const std::vector<std::string>& AFormulas) {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    auto rel = [](int AId, const std::string& AType, const std::string& ATarget) {
        return "<Relationship Id=\"rId" + std::to_string(AId) + "\" Type=\"" + kRel + "/" + AType +
               "\" Target=\"" + ATarget + "\"/>";
    };
    const std::string relsOpen = "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                 "package/2006/relationships\">";
    w.Add("_rels/.rels",
          relsOpen + rel(1, "officeDocument", "xl/workbook.xml") + "</Relationships>");
    std::string book = "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
    std::string rels = relsOpen;
    for (std::size_t i = 0; i < ANames.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        book += "<sheet name=\"" + Escaped(ANames[i]) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n +
                "\"/>";
        rels += rel(static_cast<int>(i + 1), "worksheet", "worksheets/sheet" + n + ".xml");
        std::string data = "<row r=\"1\"><c r=\"A1\"><v>" + n + "</v></c></row>";
        if (i == 0) {
            data.clear();
            for (std::size_t r = 0; r < AFormulas.size(); ++r)
                data += "<row r=\"" + std::to_string(r + 1) + "\">" +
                        (r == 0 ? "<c r=\"A1\"><v>1</v></c>" : "") + "<c r=\"B" +
                        std::to_string(r + 1) + "\"><f>" + Escaped(AFormulas[r]) + "</f></c></row>";
        }
        w.Add("xl/worksheets/sheet" + n + ".xml",
              "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + data + "</sheetData></worksheet>");
    }
    book += "</sheets><definedNames><definedName name=\"N\">'" + Escaped(ANames[1]) +
            "'!$A$1</definedName></definedNames></workbook>";
    w.Add("xl/workbook.xml", book);
    w.Add("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    return w.Finish();
}

} // namespace

// Each refused name becomes a valid, unique one through the rename path: the warning gives
// old and new name, and formulas and the defined name that referred to the sheet follow it.
TEST(SheetNamesRead, InvalidNamesAreRenamedWithTheirReferences) {
    const std::string long32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    struct Case {
        std::string name;     // as read
        std::string renamed;  // as the sheet is named after reading
        std::string formula;  // on the first sheet, referring to this one ("" none)
        std::string followed; // that formula after reading
    } cases[] = {
        {"Main", "Main", "", ""},
        {"a/b", "a_b", "'a/b'!A1+0", "a_b!A1+0"},
        {long32, long32.substr(0, 31), "'" + long32 + "'!A1", long32.substr(0, 31) + "!A1"},
        {"", "Sheet4", "", ""},
        {"main", "main (2)", "", ""},
        {"x:y", "x_y (2)", "", ""},
        {"x_y", "x_y", "x_y!A1", "x_y!A1"},
        {"'q'", "_q_", "'''q'''!A1", "_q_!A1"},
    };
    std::vector<std::string> names, formulas;
    for (const Case& k : cases) {
        names.push_back(k.name);
        if (!k.formula.empty()) formulas.push_back(k.formula);
    }
    rtl::TMemoryStream package(Package(names, formulas));
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Errors().IgnoreXMLWarnings = false;
    c.Errors().SaveToList = true;
    c.LoadFromStream(package);

    std::vector<std::string> warnings;
    for (const auto& e : c.Errors().ErrorList())
        warnings.push_back(e.Text);
    ASSERT_EQ(c.Count(), static_cast<int32_t>(std::size(cases)));
    int32_t row = 0;
    for (int32_t i = 0; i < c.Count(); ++i) {
        const Case& k = cases[i];
        EXPECT_EQ(c.Items(i)->Name(), k.renamed) << i;
        const std::string warning = TXLSErrorManager::GetErrorText(
            "Invalid sheet name \"" + k.name + "\" renamed \"" + k.renamed + "\"", 2001);
        const bool warned =
            std::find(warnings.begin(), warnings.end(), "W" + warning) != warnings.end();
        EXPECT_EQ(warned, k.name != k.renamed) << i << " " << warning;
        if (k.formula.empty()) continue;
        EXPECT_EQ(c.Items(0)->GetAsFormula(1, row), k.followed) << i;
        ++row;
    }
    EXPECT_EQ(warnings.size(), 6u);
    c.Calculate();
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 0), 2); // 'a/b'!A1 after the rename
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 2), 7); // x_y!A1, not the renamed x:y
    EXPECT_EQ(c.GetNameAsFloat("N"), 2);
}

// Quoted sheet names read back as written and follow a rename: a colon (only a file can give
// one; the sheet is renamed while reading), an apostrophe, blanks and a leading digit. Sheets
// "p" and "q" keep a real sheet range working beside them.
TEST(SheetNamesRead, QuotedNamesRoundTripAndFollowARename) {
    struct Case {
        std::string name;    // as read
        std::string formula; // on the first sheet, as read from the file
        std::string read;    // that formula once read
        std::string rename;  // the sheet's next name
        std::string renamed; // the formula after that rename
    } cases[] = {
        {"Main", "SUM(p:q!A1)", "SUM(p:q!A1)", "Main", "SUM(p:q!A1)"},
        {"x:y", "'x:y'!A1*10", "x_y!A1*10", "x y", "'x y'!A1*10"},
        {"O'Hara", "'O''Hara'!A1+0", "'O''Hara'!A1+0", "D'Arcy", "'D''Arcy'!A1+0"},
        {"Q1 2026", "'Q1 2026'!A1", "'Q1 2026'!A1", "Q2", "'Q2'!A1"},
        {"2024", "'2024'!$A$1", "'2024'!$A$1", "2025 plan", "'2025 plan'!$A$1"},
        {"a:", "'a:'!A1", "a_!A1", "A1", "'A1'!A1"},
        {"p", "", "", "p", ""},
        {"q", "", "", "q", ""},
    };
    std::vector<std::string> names, formulas;
    for (const Case& k : cases) {
        names.push_back(k.name);
        if (!k.formula.empty()) formulas.push_back(k.formula);
    }
    rtl::TMemoryStream package(Package(names, formulas));
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Errors().SaveToList = true;
    c.LoadFromStream(package);
    ASSERT_EQ(c.Count(), static_cast<int32_t>(std::size(cases)));
    auto rowOf = [&](std::size_t ACase) { // the formulas stand one a row in column B
        int32_t row = 0;
        for (std::size_t i = 0; i < ACase; ++i)
            row += cases[i].formula.empty() ? 0 : 1;
        return row;
    };
    auto formulaOf = [&](std::size_t ACase) { return c.Items(0)->GetAsFormula(1, rowOf(ACase)); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].formula.empty()) continue;
        EXPECT_EQ(formulaOf(i), cases[i].read) << i;
    }
    c.Calculate();
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 0), 7 + 8); // p:q!A1
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 1), 20);    // the sheet once named x:y, not a range
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 5), 6);

    for (std::size_t i = 1; i < std::size(cases); ++i)
        c.Items(static_cast<int32_t>(i))->SetName(cases[i].rename);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].formula.empty()) continue;
        const std::string text = formulaOf(i);
        EXPECT_EQ(text, cases[i].renamed) << i;
        // Written back, the text compiles to the same reference.
        c.Items(0)->SetAsFormula(1, rowOf(i), text);
        EXPECT_EQ(formulaOf(i), text) << i;
    }
    c.Calculate();
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 1), 20);
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 2), 3);
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 3), 4);
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 4), 5);
    EXPECT_EQ(c.Items(0)->GetAsFloat(1, 5), 6);
}

// 20,000 sheets of one name: each after the first is renamed with the next free number, by
// hashed look-ups, not by comparing every pair of names.
TEST(SheetNamesRead, ManySheetsOfOneNameAreCheckedInLinearTime) {
    constexpr int32_t kSheets = 20000;
    const std::vector<std::string> names(kSheets, "Dup");
    rtl::TMemoryStream package(Package(names, {}));
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Errors().IgnoreXMLWarnings = false;
    c.Errors().SaveToList = true;
    const std::uint64_t before = TXLSWorkbook::NameComparisons();
    c.LoadFromStream(package);
    EXPECT_LT(TXLSWorkbook::NameComparisons() - before, 4u * kSheets);
    ASSERT_EQ(c.Count(), kSheets);
    EXPECT_EQ(c.Items(0)->Name(), "Dup");
    EXPECT_EQ(c.Items(1)->Name(), "Dup (2)");
    EXPECT_EQ(c.Items(kSheets - 1)->Name(), "Dup (20000)");
    EXPECT_EQ(c.Errors().ErrorList().size(), static_cast<std::size_t>(kSheets - 1));
}
