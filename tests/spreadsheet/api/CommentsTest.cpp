// The worksheet's notes: the author heading and its fonts, replacing, finding and deleting by
// cell and area, authors matched exactly, and a note added in code read by openpyxl.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataComments5.h"
#include "spreadsheet/model/Xc12StyleItems5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSComments& N() { return C.Items(0)->Comments(); }
    TTabulon5 C;
};

const TXc12Font& RunFont(const TXLSComment& AComment, int32_t AIndex) {
    return *AComment.Xc12Comment()->GetItems(AIndex).Font;
}

// Runs a Python check with the file as its argument; its exit code (0: the check held).
int RunPython(const fs::path& ADir, const std::string& ACode, const std::string& AFile) {
    const std::string script = (ADir / "check.py").string();
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return -1;
    std::fputs(ACode.c_str(), f);
    std::fclose(f);
    return std::system(("/usr/bin/python3 '" + script + "' '" + AFile + "'").c_str());
}

} // namespace

// With an author: "Kim:" CR and the text, a bold heading run at 0 and a regular body run at
// the CR; without one the text alone in one regular run. The author stays for later notes.
TEST(Comments, AddHeadsTheTextWithTheAuthor) {
    Book b;
    TXLSComment* c = b.N().Add(2, 3, "Kim", "x");
    EXPECT_EQ(c->PlainText(), "Kim:\rx");
    EXPECT_EQ(c->PlainTextNoAuthor(), "\rx");
    EXPECT_EQ(c->Author(), "Kim");
    ASSERT_EQ(c->Xc12Comment()->Count(), 2);
    EXPECT_EQ(c->Xc12Comment()->GetItems(1).Index, 4);
    EXPECT_TRUE(RunFont(*c, 0).Has(xfsBold));
    EXPECT_FALSE(RunFont(*c, 1).Has(xfsBold));
    EXPECT_EQ(RunFont(*c, 1).Name, "Tahoma");
    EXPECT_TRUE(c->Visible());

    TXLSComment* later = b.N().Add(0, 0, "y");
    EXPECT_EQ(later->Author(), "Kim");

    Book plain;
    TXLSComment* p = plain.N().Add(1, 1, "y");
    EXPECT_EQ(p->PlainText(), "y");
    ASSERT_EQ(p->Xc12Comment()->Count(), 1);
    EXPECT_EQ(p->Xc12Comment()->GetItems(0).Index, 0);
    EXPECT_FALSE(RunFont(*p, 0).Has(xfsBold));
}

// Fonts asked for heading and body are used until cleared.
TEST(Comments, HeadingAndBodyFonts) {
    Book b;
    b.N().HeadingFont("Arial", 12, false, true);
    b.N().Font("Verdana", 9, true, false);
    TXLSComment* c = b.N().Add(0, 0, "Ann", "t");
    EXPECT_EQ(RunFont(*c, 0).Name, "Arial");
    EXPECT_TRUE(RunFont(*c, 0).Has(xfsItalic));
    EXPECT_EQ(RunFont(*c, 1).Name, "Verdana");
    EXPECT_TRUE(RunFont(*c, 1).Has(xfsBold));
    b.N().ClearFont();
    b.N().ClearHeadingFont();
    c = b.N().Add(1, 0, "t");
    EXPECT_EQ(RunFont(*c, 0).Name, "Tahoma");
    EXPECT_TRUE(RunFont(*c, 0).Has(xfsBold));
}

// Replacing keeps the count; the two lists stay in step through every delete.
TEST(Comments, ReplaceFindAndDelete) {
    Book b;
    TXLSComments& n = b.N();
    const int cells[][2] = {{1, 1}, {3, 3}, {2, 1}, {4, 2}, {0, 5}};
    for (const auto& c : cells)
        n.Add(c[0], c[1], "t");
    n.Add(3, 3, "again");
    EXPECT_EQ(n.Count(), 5);
    EXPECT_EQ(n.GetAsPlainText(3, 3), "again");
    EXPECT_EQ(n.FindIndex(4, 2), 2); // the replaced note went to the end
    EXPECT_EQ(n.Find(9, 9), nullptr);

    n.Delete(1, 1, 3, 3);
    ASSERT_EQ(n.Count(), 2);
    EXPECT_NE(n.Find(4, 2), nullptr);
    EXPECT_NE(n.Find(0, 5), nullptr);
    EXPECT_EQ(n.Xc12Comments().Count(), 2);
    EXPECT_EQ(n.Items(1).Xc12Comment(), &n.Xc12Comments().GetItems(1));
    n.Delete(0, 5);
    EXPECT_EQ(n.Count(), 1);
    EXPECT_THROW(n.Delete(7), std::exception);
    EXPECT_THROW(n.Items(-1), std::exception);
    n.Clear();
    EXPECT_EQ(n.Xc12Comments().Count(), 0);
    EXPECT_EQ(n.Xc12Comments().Authors().Count(), 0);
}

// "anna" and "Anna" are two authors; setting a name already listed reuses it.
TEST(Comments, AuthorsMatchExactly) {
    Book b;
    TXLSComment* a = b.N().Add(0, 0, "Anna", "x");
    TXLSComment* c = b.N().Add(0, 1, "anna", "y");
    EXPECT_EQ(a->Author(), "Anna");
    EXPECT_EQ(c->Author(), "anna");
    c->SetAuthor("Anna");
    EXPECT_EQ(c->Xc12Comment()->Author(), a->Xc12Comment()->Author());
    EXPECT_EQ(b.N().Xc12Comments().Authors().Count(), 2);
    c->SetPlainText("z");
    EXPECT_EQ(c->Xc12Comment()->Count(), 0);
}

// A note added in code and saved reads back in openpyxl with its author and text at C4.
TEST(Comments, OpenpyxlReadsANoteAddedInCode) {
    const fs::path dir = fs::temp_directory_path() / ("zv_notes_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "kim.xlsx").string();
    {
        Book b;
        b.N().Add(2, 3, "Kim", "x");
        b.C.SaveToFile(file);
    }
    {
        Book again;
        again.C.LoadFromFile(file);
        ASSERT_EQ(again.N().Count(), 1);
        EXPECT_EQ(again.N().Items(0).Author(), "Kim");
        EXPECT_EQ(again.N().Items(0).Row(), 3);
    }
    const std::string check =
        "import openpyxl,sys\n"
        "c=openpyxl.load_workbook(sys.argv[1]).active['C4'].comment\n"
        "sys.exit(0 if c is not None and c.author=='Kim' and c.text=='Kim:\\rx' else 1)\n";
    EXPECT_EQ(RunPython(dir, check, file), 0);
    fs::remove_all(dir);
}

// A note from simple tags: the author heading in bold, the tags as runs (0 bold, 5 regular, 6
// bold); it replaces a note at the cell and reads back as the tags that give its runs. Saved,
// openpyxl reads its author and text and the comments part holds the runs with their bold.
TEST(Comments, SimpleTagsGiveTheRunsAndReadBack) {
    Book b;
    b.N().Add(2, 3, "Kim", "old");
    TXLSComment* c = b.N().AddSimpleTags(2, 3, "a<b>b</b>");
    ASSERT_EQ(b.N().Count(), 1);
    EXPECT_EQ(c->PlainText(), "Kim:\rab");
    EXPECT_EQ(c->Author(), "Kim");
    ASSERT_EQ(c->Xc12Comment()->Count(), 3);
    const int32_t at[] = {0, 5, 6};
    const bool bold[] = {true, false, true};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c->Xc12Comment()->GetItems(i).Index, at[i]);
        EXPECT_EQ(RunFont(*c, i).Has(xfsBold), bold[i]);
    }
    EXPECT_EQ(b.N().GetAsSimpleTags(2, 3), "<b>Kim:\r</b>a<b>b");
    EXPECT_EQ(b.N().GetAsSimpleTags(0, 0), "");
    // A note added plainly reads back with the tags of its note fonts.
    b.N().Add(1, 1, "Kim", "x");
    EXPECT_EQ(b.N().GetAsSimpleTags(1, 1), "<b><c:000000><f:Tahoma><s:8>Kim:</b>\rx");
    // Without an author the text alone; SetAsSimpleTags is AddSimpleTags.
    TTabulon5 other(rtl::TFormatSettings::Invariant());
    TXLSComments& n = other.Items(0)->Comments();
    n.SetAsSimpleTags(0, 0, "<i>it</i>");
    EXPECT_EQ(n.GetAsPlainText(0, 0), "it");
    EXPECT_EQ(n.GetAsSimpleTags(0, 0), "<i>it");

    const fs::path dir = fs::temp_directory_path() / ("zv_tagnotes_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "tags.xlsx").string();
    b.C.SaveToFile(file);
    const std::string check =
        "import openpyxl,sys,zipfile,re\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "c=ws['C4'].comment\n"
        "ok=c is not None and c.author=='Kim' and c.text=='Kim:\\rab'\n"
        "import xml.etree.ElementTree as ET\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "n=[n for n in z.namelist() if re.match(r'xl/comments\\d*\\.xml$',n)][0]\n"
        "m='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "c4=[e for e in ET.fromstring(z.read(n)).iter(m+'comment') if e.get('ref')=='C4'][0]\n"
        "got=[(r.find(m+'rPr/'+m+'b') is not None,\n"
        "      r.find(m+'t').text.replace('_x000D_','\\r')) for r in c4.iter(m+'r')]\n"
        "ok=ok and got==[(True,'Kim:\\r'),(False,'a'),(True,'b')]\n"
        "print(got)\n"
        "sys.exit(0 if ok else 1)\n";
    EXPECT_EQ(RunPython(dir, check, file), 0);
    fs::remove_all(dir);
}
