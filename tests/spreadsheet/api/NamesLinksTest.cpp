// Defined names (adding rules, classification, texts, hits, sheets inserted and deleted,
// definitions that do not compile) and hyperlinks (address classification and encoding,
// addresses read from files kept as read).
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSHyperlinks5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// Three sheets, the errors recorded instead of raised.
struct TNamesBook {
    TTabulon5 C{rtl::TFormatSettings::Invariant()};
    TXLSNames_Int& N;
    TNamesBook() : N(Init(C)) {}
    static TXLSNames_Int& Init(TTabulon5& AC) {
        AC.Clear(3);
        AC.Items(2)->Xc12Sheet()->Name = "My sheet";
        AC.Errors().SaveToList = true;
        return *AC.NamesInt();
    }
    int32_t Last() { return C.Errors().LastError(); }
};

std::string Shell(const std::string& ACommand) {
    std::string out;
    if (FILE* p = ::popen(ACommand.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

TEST(Names, AddRules) {
    TNamesBook b;
    ASSERT_NE(b.N.Add("Total", "Sheet1!$A$1", -1), nullptr);
    EXPECT_EQ(b.N.Add("TOTAL", "Sheet1!$A$2", -1), nullptr);
    EXPECT_EQ(b.Last(), 4032);
    EXPECT_EQ(b.N.Add("Total", "Sheet1!$A$2", 1), nullptr) << "a local name may not hide a global";
    ASSERT_NE(b.N.Add("Local", "Sheet1!$A$2", 1), nullptr);
    EXPECT_NE(b.N.Add("Local", "Sheet1!$A$2", 2), nullptr) << "another sheet's local name";
    EXPECT_NE(b.N.Add("Local", "Sheet1!$A$3", -1), nullptr) << "a global beside local ones";
    EXPECT_EQ(b.N.Add("Local", "Sheet1!$A$3", 1), nullptr);
    EXPECT_EQ(b.N.Add(" \t ", "Sheet1!$A$3", -1), nullptr);
    EXPECT_EQ(b.Last(), 4031);
    EXPECT_EQ(b.N.Add("X", "Nowhere", 0, 0), nullptr);
    EXPECT_EQ(b.Last(), 4016);
    EXPECT_EQ(b.N.Add("X", "A1", std::string_view("Nowhere")), nullptr);
    EXPECT_EQ(b.Last(), 4016);
    EXPECT_EQ(b.N.Find("total"), b.N.Items(0));
    b.N.Items(1)->SetNameText("total");
    EXPECT_EQ(b.Last(), 4032);
    EXPECT_EQ(b.N.Items(1)->Name(), "Local");
    // A built-in name keeps an empty text.
    TXLSName* p = b.N.Add("_xlnm.Print_Area", "Sheet1!$A$1:$B$2", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BuiltIn, bnPrintArea);
    EXPECT_EQ(p->Name(), "");
}

TEST(Names, DefinitionsAreClassified) {
    TNamesBook b;
    struct TCase {
        TXLSName* Name;
        TXc12SimpleNameType Kind;
        const char* Definition;
    } cases[] = {
        {b.N.Add("Cell", "Sheet1", 2, 4), xsntRef, "Sheet1!$C$5"},
        {b.N.Add("Blank", "My sheet", 2, 4), xsntRef, "'My sheet'!$C$5"},
        {b.N.Add("Area", "Sheet2", 1, 1, 3, 4), xsntArea, "Sheet2!$B$2:$D$5"},
        {b.N.Add("Mixed", "'My sheet'!B$3", -1), xsntRef, "'My sheet'!B$3"},
        {b.N.Add("Calc", "Sheet1!A1+1", -1), xsntNone, "Sheet1!A1+1"},
    };
    for (const TCase& k : cases) {
        ASSERT_NE(k.Name, nullptr);
        SCOPED_TRACE(k.Name->Name());
        EXPECT_EQ(k.Name->SimpleName, k.Kind);
        EXPECT_EQ(k.Name->GetDefinition(), k.Definition);
        EXPECT_EQ(k.Name->GetContent(), k.Definition);
        EXPECT_EQ(k.Name->Area() == nullptr, k.Kind == xsntNone);
    }
    const TXLS3dCellArea* a = cases[0].Name->Area();
    EXPECT_EQ(a->SheetIndex, 0);
    EXPECT_EQ(a->Col1, 2 | 0x8000);
    EXPECT_EQ(a->Row1 & 0x7FFFFFFF, 4);
    // Hits: an area's corners and inside, never another sheet or a formula.
    for (auto [col, row, hit] : {std::tuple{1, 1, true},
                                 {3, 4, true},
                                 {2, 3, true},
                                 {0, 1, false},
                                 {4, 4, false},
                                 {1, 5, false}})
        EXPECT_EQ(cases[2].Name->Hit(1, col, row), hit) << col << "," << row;
    EXPECT_FALSE(cases[2].Name->Hit(0, 1, 1));
    EXPECT_FALSE(cases[4].Name->Hit(0, 0, 0));
    EXPECT_EQ(b.N.Hit(1, 2, 2), cases[2].Name);
    EXPECT_EQ(b.N.Hit(0, 0, 0), nullptr);

    rtl::TStringList dump;
    b.N.Add("Here", "Sheet1!$A$1", 2);
    b.N.DumpNames(dump);
    ASSERT_EQ(dump.Count(), 6);
    EXPECT_EQ(dump[0], "\"Cell\",\"Sheet1!$C$5\",\"Workbook\"");
    EXPECT_EQ(dump[5], "\"Here\",\"Sheet1!$A$1\",\"My sheet\"");
}

// Sheets inserted and deleted: simple names and local names follow; a deleted sheet's local
// names go, and names into it read #REF!; the written file agrees (read back).
TEST(Names, SheetsInsertedAndDeleted) {
    TNamesBook b;
    b.N.Add("Area", "Sheet2", 0, 0, 0, 9);
    b.N.Add("Loc", "Sheet3!A1", std::string_view("Sheet2"));
    b.N.Add("Calc", "SUM(Sheet2!A1:A3)", -1);
    b.C.Insert(0, 1);
    EXPECT_EQ(b.N.Items(0)->SheetIndex(), 2);
    EXPECT_EQ(b.N.Items(1)->LocalSheetId, 2);
    EXPECT_EQ(b.N.Items(0)->GetDefinition(), "Sheet2!$A$1:$A$10");
    b.C.Delete(2, 1); // Sheet2
    EXPECT_EQ(b.N.Items(0)->SimpleName, xsntError);
    EXPECT_EQ(b.N.Items(0)->GetDefinition(), "#REF!");
    EXPECT_EQ(b.N.Items(0)->Area()->SheetIndex, -1);
    EXPECT_TRUE(b.N.Items(1)->Deleted);
    rtl::TStringList list;
    b.N.ToStrings(1, list, true);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "Area");
    EXPECT_EQ(list[1], "Calc");
    EXPECT_EQ(b.N.Items(2)->GetContent(), "SUM(#REF!)");

    fs::path f = fs::temp_directory_path() / ("zv_names_" + std::to_string(::getpid()) + ".xlsx");
    b.C.SaveToFile(f.string());
    TTabulon5 r(rtl::TFormatSettings::Invariant());
    r.LoadFromFile(f.string());
    fs::remove(f);
    ASSERT_EQ(r.NamesInt()->Count(), 2) << "the local name of the deleted sheet is not written";
    EXPECT_EQ(r.NamesInt()->Items(0)->OrigContent(), "#REF!");
}

// A definition the engine cannot compile keeps its text and is written back as read.
TEST(Names, UncompiledDefinitionsKeepTheirText) {
    TNamesBook b;
    TXLSName* n = b.N.Add("Odd", "NOSUCHFUNCTION(Sheet1!A1,", -1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(b.Last(), 4011);
    EXPECT_EQ(n->SimpleName, xsntNone);
    EXPECT_EQ(n->GetContent(), "NOSUCHFUNCTION(Sheet1!A1,");
    EXPECT_FALSE(n->Hit(0, 0, 0));
    b.C.Items(0)->InsertRows(0, 5);
    fs::path f = fs::temp_directory_path() / ("zv_odd_" + std::to_string(::getpid()) + ".xlsx");
    b.C.SaveToFile(f.string());
    TTabulon5 r(rtl::TFormatSettings::Invariant());
    r.LoadFromFile(f.string());
    fs::remove(f);
    ASSERT_EQ(r.NamesInt()->Count(), 1);
    EXPECT_EQ(r.NamesInt()->Items(0)->GetContent(), "NOSUCHFUNCTION(Sheet1!A1,");
}

TEST(Hyperlinks, AddressesAreClassifiedAndEncoded) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    auto& links = static_cast<TXLSHyperlinks&>(c.Items(0)->Hyperlinks());
    struct TCase {
        const char* Text;
        TXLSHyperlinkType Kind;
        const char* Stored;
        const char* Tooltip;
    } cases[] = {
        {"HTTP://Example.com/a b", xhltURL, "HTTP://Example.com/a%20b", ""},
        {"www.example.com/a b", xhltURL, "www.example.com/a%20b", ""},
        {"http://x/p?q=a b&t=c&d", xhltURL, "http://x/p?q=a%20b&t=c&d", ""},
        {"http://x/a b?c?q=1 2&", xhltURL, "http://x/a b?c?q=1%202", ""},
        {"http://x/p?q=a+b", xhltURL, "http://x/p?q=a%2Bb", ""},
        // The fragment stays as given; an escape already present is not encoded again.
        {"http://x/p#top", xhltURL, "http://x/p#top", ""},
        {"http://x/p?q=a%20b#s 1", xhltURL, "http://x/p?q=a%20b#s 1", ""},
        {"\\\\server\\my dir\\f.xlsx", xhltUNC, "file:///\\\\server\\my%20dir\\f.xlsx", ""},
        {"file:///home/a b.txt", xhltFile, "file:///home/a b.txt", ""},
        {"mailto:a@b.se?subject=x y", xhltURL, "mailto:a@b.se?subject=x y", ""},
        {"Sheet2!B3", xhltWorkbook, "Sheet2!B3", "#Sheet2!B3"},
        {"42", xhltWorkbook, "42", "#42"},
        {"my file.xlsx", xhltFile, "my%20file.xlsx", ""},
        {"report 100%.pdf", xhltFile, "report%20100%25.pdf", ""},
        {"http:x y", xhltFile, "http:x%20y", ""},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Text);
        TXLSHyperlink* h = links.AddLink();
        h->SetAddress(k.Text);
        EXPECT_EQ(h->HyperlinkType, k.Kind);
        EXPECT_EQ(h->Address(), k.Stored);
        EXPECT_EQ(h->ToolTip(), k.Tooltip);
    }
    EXPECT_EQ(EncodeFileHLink("#$&+,;=@[]^`{}~\x7F%4G%a"),
              "%23%24%26%2B%2C%3B%3D%40%5B%5D%5E%60%7B%7D%7E%7F%254G%a");
    int32_t col = -1, row = -1;
    EXPECT_TRUE(links.Items(10).GetWorkbookTarget(col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(links.Items(11).GetWorkbookTarget(col, row));
    EXPECT_FALSE(links.Items(0).GetWorkbookTarget(col, row));
    links.Items(0).SetSize(1, 1, 2, 3);
    EXPECT_EQ(links.Find(2, 2), &links.Items(0));
    EXPECT_EQ(links.Find(3, 3), nullptr);
}

// A link read from a file is written back with the target it was read with; a link to a place
// in the workbook is written as a location.
TEST(Hyperlinks, ReadAddressesAreKept) {
    fs::path dir = fs::temp_directory_path() / ("zv_links_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string target = "https://example.com/a?q=a+b#top";
    {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        TXc12Hyperlink* h = c.Items(0)->Hyperlinks().Add();
        h->SetSize(0, 0);
        h->SetRawAddress(target);
        EXPECT_EQ(h->HyperlinkType, xhltURL);
        auto* w = static_cast<TXLSHyperlinks&>(c.Items(0)->Hyperlinks()).AddLink();
        w->SetSize(1, 0);
        w->SetAddress("Sheet1!C3");
        c.SaveToFile((dir / "a.xlsx").string());
    }
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.LoadFromFile((dir / "a.xlsx").string());
    ASSERT_EQ(c.Items(0)->Hyperlinks().Count(), 2);
    EXPECT_EQ(c.Items(0)->Hyperlinks().GetItems(0).Address(), target);
    EXPECT_EQ(c.Items(0)->Hyperlinks().GetItems(1).HyperlinkType, xhltWorkbook);
    c.SaveToFile((dir / "b.xlsx").string());
    std::string rels = Shell("unzip -p '" + (dir / "b.xlsx").string() +
                             "' xl/worksheets/_rels/sheet1.xml.rels | xmllint --xpath "
                             "'string(//*[local-name()=\"Relationship\"]/@Target)' - 2>/dev/null");
    std::string loc = Shell("unzip -p '" + (dir / "b.xlsx").string() +
                            "' xl/worksheets/sheet1.xml | xmllint --xpath "
                            "'string(//*[local-name()=\"hyperlink\"][2]/@location)' - 2>/dev/null");
    fs::remove_all(dir);
    if (rels.empty() && !std::getenv("CI")) GTEST_SKIP() << "unzip or xmllint is missing";
    EXPECT_EQ(rels, target);
    EXPECT_EQ(loc, "Sheet1!C3");
}

// A built-in name (a sheet's print area) is written under its own text and read back as the
// same built-in name of that sheet.
TEST(Names, BuiltInNamesAreWritten) {
    TNamesBook b;
    ASSERT_NE(b.N.Add("_xlnm.Print_Area", "Sheet2!$A$1:$C$4", 1), nullptr);
    fs::path f = fs::temp_directory_path() / ("zv_print_" + std::to_string(::getpid()) + ".xlsx");
    b.C.SaveToFile(f.string());
    TTabulon5 r(rtl::TFormatSettings::Invariant());
    r.LoadFromFile(f.string());
    fs::remove(f);
    ASSERT_EQ(r.NamesInt()->Count(), 1);
    TXLSName* n = r.NamesInt()->Items(0);
    EXPECT_EQ(n->BuiltIn, bnPrintArea);
    EXPECT_EQ(n->LocalSheetId, 1);
    EXPECT_EQ(n->GetDefinition(), "Sheet2!$A$1:$C$4");
}

// A cell or area name on a sheet past index 255 (beyond the compiled form's one-byte sheet)
// keeps its area: it reads, hits, follows rows, columns and sheets, and is written and read
// back; a formula naming such a sheet keeps its text.
TEST(Names, SheetsPast255) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(255); // what a new workbook takes at most; more are added
    c.Insert(255, 45);
    ASSERT_EQ(c.Items(299)->Name(), "Sheet300");
    c.Errors().SaveToList = true;
    TXLSNames_Int& n = *c.NamesInt();
    TXLSName* far = n.Add("Far", "Sheet300!$A$1:$B$10", -1);
    TXLSName* edge = n.Add("Edge", "Sheet256!$C$2", -1);
    TXLSName* near = n.Add("Near", "Sheet255!$C$2", -1); // index 254: tokens while they can
    TXLSName* calc = n.Add("Calc", "SUM(Sheet300!A1:A3)", -1);
    ASSERT_TRUE(far && edge && near && calc);
    EXPECT_EQ(far->SimpleName, xsntArea);
    EXPECT_EQ(edge->SimpleName, xsntRef);
    EXPECT_EQ(far->GetDefinition(), "Sheet300!$A$1:$B$10");
    EXPECT_TRUE(far->Hit(299, 1, 9));
    EXPECT_FALSE(far->Hit(299 - 256, 1, 9)) << "no wrap-around";
    EXPECT_EQ(n.Hit(255, 2, 1), edge);
    EXPECT_EQ(calc->SimpleName, xsntNone);
    EXPECT_EQ(calc->GetContent(), "SUM(Sheet300!A1:A3)");

    c.Items(299)->InsertRows(0, 2);
    c.Items(299)->DeleteColumns(0, 0);
    EXPECT_EQ(far->GetDefinition(), "Sheet300!$A$3:$A$12") << "moves as the engine moves areas";
    c.Insert(0, 2); // Near moves to index 256, Edge to 257
    EXPECT_EQ(near->SheetIndex(), 256);
    c.Items(256)->InsertRows(0, 1);
    EXPECT_EQ(near->GetDefinition(), "Sheet255!$C$3");
    EXPECT_EQ(edge->GetDefinition(), "Sheet256!$C$2");
    EXPECT_EQ(n.Hit(257, 2, 1), edge);
    c.Items(301)->DeleteRows(0, 20);
    EXPECT_EQ(far->GetDefinition(), "#REF!");

    fs::path f = fs::temp_directory_path() / ("zv_far_" + std::to_string(::getpid()) + ".xlsx");
    c.SaveToFile(f.string());
    TTabulon5 r(rtl::TFormatSettings::Invariant());
    r.LoadFromFile(f.string());
    fs::remove(f);
    std::string got;
    for (int32_t i = 0; i < r.NamesInt()->Count(); ++i)
        got += r.NamesInt()->Items(i)->Name() + "=" + r.NamesInt()->Items(i)->GetDefinition() + " ";
    EXPECT_EQ(got, "Far=#REF! Edge=Sheet256!$C$2 Near=Sheet255!$C$3 Calc=SUM(Sheet300!A1:A3) ");
    EXPECT_EQ(r.NamesInt()->Items(1)->SheetIndex(), 257);
}

// Names on sheets past 255 hold their area alone; formulas reach them by name, directly and
// through INDIRECT.
TEST(Names, EvaluatedPast255) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(255);
    c.Insert(255, 45);
    for (int32_t r = 0; r < 3; ++r)
        c.Items(299)->SetAsFloat(0, r, r + 1); // Sheet300!A1:A3 = 1, 2, 3
    c.Items(255)->SetAsFloat(2, 1, 7);         // Sheet256!C2
    TXLSNames_Int& n = *c.NamesInt();
    ASSERT_TRUE(n.Add("Far", "Sheet300!$A$1:$A$3", -1));
    ASSERT_TRUE(n.Add("Edge", "Sheet256!$C$2", -1));
    TXLSWorksheet& s = *c.Items(0);
    s.SetAsFormula(0, 0, "SUM(Far)");
    s.SetAsFormula(1, 0, "Edge*2");
    s.SetAsFormula(2, 0, "SUM(INDIRECT(\"Far\"))");
    s.SetAsFormula(3, 0, "INDIRECT(\"Edge\")+1");
    c.Calculate();
    EXPECT_EQ(s.GetAsString(0, 0), "6");
    EXPECT_EQ(s.GetAsString(1, 0), "14");
    EXPECT_EQ(s.GetAsString(2, 0), "6");
    EXPECT_EQ(s.GetAsString(3, 0), "8");
    c.Items(299)->SetAsFloat(0, 1, 20); // a change on the far sheet reaches the formulas
    c.Calculate();
    EXPECT_EQ(s.GetAsString(0, 0), "24");
}

// A cell reference keeps its sheet in one byte: inserting sheets that would push a sheet a
// formula names past index 255 is refused before anything changes.
TEST(Names, SheetInsertsBeyondTokenReachRefused) {
    struct TCase {
        const char* Formula; // in Sheet1!A1 (or a name's definition when AName)
        bool AName;
        int32_t At, Count; // the insertion, on a workbook of 255 sheets
        bool Refused;
    } cases[] = {
        {"Sheet255!A1", false, 0, 1, false},
        {"Sheet255!A1", false, 0, 2, true},
        {"Sheet255!A1:B2", false, 3, 2, true},
        {"SUM(Sheet250:Sheet255!A1)", false, 1, 2, true},
        {"SUM(Sheet250:Sheet254!A1)", false, 1, 2, false},
        {"Sheet255!A1", false, 255, 20, false}, // after it: nothing moves
        {"SUM(Sheet255!A1:A3)+1", true, 0, 2, true},
        {"Sheet255!$A$1", true, 0, 2, false}, // a cell name goes on as its area
    };
    for (const TCase& k : cases) {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        c.Clear(255);
        TXLSWorksheet& s = *c.Items(0);
        if (k.AName)
            ASSERT_TRUE(c.NamesInt()->Add("Calc", k.Formula, -1)) << k.Formula;
        else
            s.SetAsFormula(0, 0, k.Formula);
        const std::string before =
            k.AName ? c.NamesInt()->Items(0)->GetDefinition() : s.GetAsFormula(0, 0);
        if (k.Refused) {
            EXPECT_THROW(c.Insert(k.At, k.Count), EXLSError) << k.Formula;
            EXPECT_EQ(c.Count(), 255) << k.Formula;
        } else {
            EXPECT_NO_THROW(c.Insert(k.At, k.Count)) << k.Formula;
            EXPECT_EQ(c.Count(), 255 + k.Count) << k.Formula;
        }
        TXLSWorksheet& t = *c.Items(k.Refused || k.At > 0 ? 0 : k.Count);
        EXPECT_EQ(k.AName ? c.NamesInt()->Items(0)->GetDefinition() : t.GetAsFormula(0, 0), before)
            << k.Formula << ": names the same sheet";
    }
}
