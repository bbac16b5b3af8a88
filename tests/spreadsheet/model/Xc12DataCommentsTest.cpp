// Notes and authors: defaults, font uses of the runs, copies across workbooks, the default
// shape and keeping the shape in line with the note's cell.
#include "spreadsheet/model/Xc12DataComments5.h"

#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace xls;

namespace {

// Adds an anchor to the note's shape, as if it had been read from a file. SetDefault must have run
// first, since the x:ClientData node it looks up belongs to the shape.
TVrkDOMNode* Anchor(TXc12Comment& c, const std::string& text) {
    TVrkDOMNode* data = c.VML()->Find("x:ClientData");
    TVrkDOMNode* a = data->AddChild("x:Anchor", text);
    return a;
}

// The font comes back with no uses. The caller gives it one through Use or a font run; once a font
// has had uses, losing the last one removes it from the style sheet.
TXc12Font* NewFont(TXc12DataStyleSheet& s, const char* name) {
    TXc12Font* f = s.Fonts().Add();
    f->Name = name;
    f->Size = 9;
    return f;
}

} // namespace

// The ids count across the process, so this runs in a process of its own whatever ran before:
// the threadsafe death-test style runs the statement in a fresh run of this program.
TEST(Comments, AProcesssSecondNoteGetsShapeIdEndingIn2) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process must both exit with 0 and print the expected id. The id is printed before
    // the comparison, so a failure shows which one was generated.
    EXPECT_EXIT(
        {
            TXc12DataStyleSheet styles;
            TXc12Comments list(&styles);
            list.Add()->SetDefault();
            TXc12Comment* second = list.Add();
            second->SetDefault();
            const std::string id = second->VML()->Attributes().FindValue("id");
            std::fprintf(stderr, "second id %s\n", id.c_str());
            std::exit(id == "vodka_2" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "second id vodka_2");
}

TEST(Comments, NewNoteAndRememberedFirstCell) {
    TXc12DataStyleSheet styles;
    TXc12Comments list(&styles);
    TXc12Comment* c = list.Add();
    EXPECT_EQ(0xFFFFE1u, c->Color);
    EXPECT_EQ(nullptr, c->VML());
    EXPECT_EQ(0, c->Count());
    EXPECT_EQ(-1, c->OrigCol());
    EXPECT_EQ(-1, c->OrigRow());
    // The first SetCol also fixes OrigCol, which is -1 until then; the second moves only Col.
    // UpdateVML depends on this pair to know how far a note has moved.
    c->SetCol(5);
    c->SetCol(7);
    c->SetRow(2);
    EXPECT_EQ(7, c->Col());
    EXPECT_EQ(5, c->OrigCol());
    // The area's fields run row, row, column, column, while Find below takes the column first.
    EXPECT_EQ((TXLSCellArea{2, 2, 7, 7}), c->Ref());
    EXPECT_EQ(c, list.Find(7, 2));
    EXPECT_EQ(nullptr, list.Find(5, 2));
}

TEST(Comments, UpdateVMLMovesAReadAnchorWithTheNote) {
    TXc12DataStyleSheet styles;
    TXc12Comments list(&styles);
    struct Case {
        int32_t DCol, DRow;
        const char* Anchor;
        const char* After;
    };
    // An anchor has eight values, with columns at positions 0 and 4, rows at 2 and 6, and offsets
    // between them that stay. Moving one row down turns rows 0 and 3 into 1 and 4. In the last
    // case "x" and "3.5" count as 0, so each becomes 1 after a move by one. A rewritten anchor
    // loses its spaces, which tells it from an untouched one.
    const Case cases[] = {
        {0, 1, "1, 15, 0, 2, 3, 15, 3, 16", "1,15,1,2,3,15,4,16"},
        {2, 0, "1, 15, 0, 2, 3, 15, 3, 16", "3,15,0,2,5,15,3,16"},
        {0, 1, "1, 15, 0, 2, 3, 15, 3", "1, 15, 0, 2, 3, 15, 3"},         // seven values stay
        {0, 0, "1, 15, 0, 2, 3, 15, 3, 16", "1, 15, 0, 2, 3, 15, 3, 16"}, // not moved
        {1, 1, "x, 15, 0, 2, 3, 15, 3.5, 16", "1,15,1,2,4,15,1,16"},      // not whole: 0
    };
    for (const Case& k : cases) {
        TXc12Comment* c = list.Add();
        // These first calls set the original cell to column 1, row 0, from which the move is
        // measured. SetDefault has to come before the anchor is added, because it creates the
        // shape.
        c->SetCol(1);
        c->SetRow(0);
        c->SetDefault();
        TVrkDOMNode* a = Anchor(*c, k.Anchor);
        c->SetCol(1 + k.DCol);
        c->SetRow(0 + k.DRow);
        c->UpdateVML();
        EXPECT_EQ(k.After, a->Content()) << k.Anchor;
        // The column and row nodes must match the note's cell in every case, even where the anchor
        // has too few values and is left alone.
        EXPECT_EQ(std::to_string(c->Col()), c->VML()->Find("x:ClientData/x:Column")->Content());
        EXPECT_EQ(std::to_string(c->Row()), c->VML()->Find("x:ClientData/x:Row")->Content());
    }
    TXc12Comment* none = list.Add();
    none->UpdateVML(); // no shape: nothing happens
    EXPECT_EQ(nullptr, none->VML());
}

TEST(Comments, DefaultShapesCountAcrossWorkbooksAndPassXmllint) {
    TXc12DataStyleSheet s1, s2;
    TXc12Comments a(&s1), b(&s2);
    TXc12Comment* n1 = a.Add();
    n1->SetDefault();
    // The counter is shared by the whole process, so the test compares with the value found here
    // and doesn't rely on a fixed id. The note in the other workbook takes first + 1, and the
    // replaced shape first + 2.
    const int32_t first = Xc12LastNoteId();
    b.Add()->SetDefault();
    EXPECT_EQ(first + 1, Xc12LastNoteId());
    n1->SetDefault(); // a replaced shape still takes a new id
    EXPECT_EQ("vodka_" + std::to_string(first + 2), n1->VML()->Attributes().FindValue("id"));
    EXPECT_EQ("Note", n1->VML()->Find("x:ClientData")->Attributes().FindValue("ObjectType"));

    // The shape inside a VML document declaring v, o and x is well-formed XML.
    TVrkSimpleDOM doc;
    TVrkDOMNode* xml = doc.Root()->AddChild("xml");
    xml->AddAttribute("xmlns:v", "urn:schemas-microsoft-com:vml");
    xml->AddAttribute("xmlns:o", "urn:schemas-microsoft-com:office:office");
    xml->AddAttribute("xmlns:x", "urn:schemas-microsoft-com:office:excel");
    // A clone goes into the document, so the note keeps its own shape.
    xml->Insert(n1->VML()->Clone());
    const std::string path = ::testing::TempDir() + "note_shape.vml";
    doc.SaveToFile(path);
    // The shell's lookup returns non-zero where xmllint isn't installed; only the well-formedness
    // check is then skipped, as the id checks have already run.
    if (std::system("command -v xmllint > /dev/null") != 0) GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(0, std::system(("xmllint --noout " + path).c_str()));
}

TEST(Comments, AuthorsAreSharedByNameWithLettersFolded) {
    TXc12DataStyleSheet styles;
    TXc12Comments list(&styles);
    // Add does not look for an existing name, so two equal authors can stand side by side and Find
    // returns the first. FindOrAdd is the call that shares. Folding covers letter case beyond
    // ASCII but keeps the ring: "åSA" matches, "Asa" does not.
    TXc12Author* a = list.Authors().Add("Åsa");
    TXc12Author* b = list.Authors().Add("Åsa");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, list.Authors().Find("åSA"));
    EXPECT_EQ(nullptr, list.Authors().Find("Asa"));
    EXPECT_TRUE(a->Equal(*b));
    EXPECT_EQ(a, list.Authors().FindOrAdd("ÅSA"));
    EXPECT_EQ(2, list.Authors().Count());
    list.Add()->SetAuthor(a);
    list.Clear();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.Authors().Count());
}

// Every way of setting, copying and freeing runs leaves one use per run.
TEST(Comments, EachRunHoldsExactlyOneUseOfItsFont) {
    TXc12DataStyleSheet styles;
    TXc12Comments list(&styles);
    TXc12Font* f = NewFont(styles, "Tahoma");
    TXc12Font* g = NewFont(styles, "Verdana");
    TXc12Comment* c = list.Add();
    c->AddFontRun(0, f);
    c->AddFontRun(3, g);
    EXPECT_EQ(1, f->RefCount());
    // f is in both the old and the new runs, with a single use before the call. The new uses have
    // to be taken before the old ones are released, or f would drop to 0 and leave the style sheet
    // as g does.
    c->AssignFontRuns({{0, f}, {2, f}});
    EXPECT_EQ(2, f->RefCount());
    EXPECT_FALSE(styles.Fonts().Contains(g)) << "g lost its last use and went";
    // The argument is the note's own run list, so clearing that list before reading it would lose
    // the runs.
    c->AssignFontRuns(c->FontRuns()); // onto itself
    EXPECT_EQ(2, f->RefCount());
    EXPECT_EQ(2, c->Count());

    TXc12Comment* copy = list.Add();
    copy->Assign(*c);
    EXPECT_EQ(4, f->RefCount());
    copy->ClearFontRuns();
    EXPECT_EQ(2, f->RefCount());
    copy->Assign(*c);
    list.Delete(list.Count() - 1);
    EXPECT_EQ(2, f->RefCount());
    list.Clear();
    EXPECT_FALSE(styles.Fonts().Contains(f));
}

TEST(Comments, CopyIntoAnotherWorkbookFindsFontsAndAuthorThere) {
    // Held by pointer so that the source sheet can be destroyed before the target, while the copy
    // is still in use.
    TXc12DataStyleSheet s1, s2;
    auto source = std::make_unique<TXc12Comments>(&s1);
    TXc12Comments target(&s2);
    TXc12Font* f = NewFont(s1, "Tahoma");
    TXc12Font* same = NewFont(s2, "Tahoma");
    same->Use(); // a cell's use in the target
    TXc12Font* odd = NewFont(s1, "Odd");

    TXc12Comment* n = source->Add();
    n->Text = "Hej";
    n->SetAuthor(source->Authors().Add("Åsa"));
    n->AddFontRun(0, f);
    n->AddFontRun(1, odd);
    n->PhoneticRuns.push_back({0, 1, "ha"});
    n->SetDefault();

    target.Authors().Add("Bo");
    TXc12Comment* c = target.Add();
    // Tahoma exists in the target's style sheet and goes from 1 use to 2. Odd does not, so it is
    // added there with one use, while the source's own font keeps its count of 1.
    c->Assign(*n);
    const int32_t fonts = s2.Fonts().Count();
    EXPECT_EQ(same, c->GetItems(0).Font);
    EXPECT_EQ(2, same->RefCount());
    ASSERT_TRUE(s2.Fonts().Contains(c->GetItems(1).Font));
    EXPECT_EQ("Odd", c->GetItems(1).Font->Name);
    EXPECT_EQ(1, c->GetItems(1).Font->RefCount());
    EXPECT_EQ(1, odd->RefCount());
    EXPECT_EQ(target.Authors().Find("åsa"), c->Author());
    EXPECT_EQ("ha", c->PhoneticRuns[0].Text);
    EXPECT_NE(n->VML(), c->VML());
    EXPECT_EQ("Hej", c->Text);

    source.reset(); // the source sheet goes; the copy keeps what it points at
    EXPECT_EQ("Åsa", c->Author()->Name);
    EXPECT_EQ(fonts, s2.Fonts().Count());
    target.Clear();
    EXPECT_EQ(1, same->RefCount());
}

// A replay of 10,000 note operations over two workbooks (data/make_note_replay.py): adding
// notes with runs, copying within a sheet, clearing runs, copying into the other workbook and
// freeing sheets. After every 1,000 steps each font's use count equals its model's count (its
// format uses and the runs naming it), a font at 0 is gone, and every note's author belongs to
// its own list.
TEST(Comments, ReplayKeepsFontUsesExact) {
    std::ifstream in(SsModelDataDir() + "note_replay.txt");
    ASSERT_TRUE(in) << "missing note_replay.txt";
    const char* authorNames[] = {"Åsa", "åsa", "Bo"};
    // Styles is declared before Sheets so that the sheets are destroyed first; their notes still
    // release font uses in the style sheet at that point.
    struct Workbook {
        TXc12DataStyleSheet Styles;
        std::vector<std::unique_ptr<TXc12Comments>> Sheets;
    };
    Workbook books[2];
    auto fontName = [](const std::string& f) { return "Replay" + f.substr(1); };
    // Fonts are looked up by name for each operation, because a font that loses its last use is
    // removed and a remembered pointer would dangle.
    auto findFont = [&](Workbook& w, const std::string& name) -> TXc12Font* {
        for (int32_t i = 0; i < w.Styles.Fonts().Count(); ++i)
            if (w.Styles.Fonts()[i]->Name == name) return w.Styles.Fonts()[i];
        return nullptr;
    };
    for (Workbook& w : books) {
        for (int s = 0; s < 3; ++s)
            w.Sheets.push_back(std::make_unique<TXc12Comments>(&w.Styles));
        // Only fonts 0 and 1 get a lasting use. Fonts 2 to 4 are made when a note first needs
        // them, can disappear, and may be made again.
        for (int f = 0; f < 2; ++f)
            NewFont(w.Styles, ("Replay" + std::to_string(f)).c_str())->Use(); // a format's use
    }
    int checks = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string op;
        int w = 0, sh = 0;
        s >> op >> w >> sh;
        Workbook& book = books[w];
        if (op == "A") {
            std::string author;
            s >> author;
            TXc12Comment* c = book.Sheets[sh]->Add();
            c->SetAuthor(book.Sheets[sh]->Authors().FindOrAdd(authorNames[author[1] - '0']));
            int32_t pos = 0;
            // The rest of the line lists the fonts, one run for each, at positions 0, 2, 4 and so
            // on.
            for (std::string f; s >> f; pos += 2) {
                TXc12Font* font = findFont(book, fontName(f));
                if (!font) font = NewFont(book.Styles, fontName(f).c_str());
                c->AddFontRun(pos, font);
            }
        } else if (op == "S") {
            int i = 0, j = 0;
            s >> i >> j;
            book.Sheets[sh]->GetItems(j).Assign(book.Sheets[sh]->GetItems(i));
        } else if (op == "C") {
            int i = 0;
            s >> i;
            book.Sheets[sh]->GetItems(i).ClearFontRuns();
        } else if (op == "X") {
            int i = 0, w2 = 0, s2 = 0;
            s >> i >> w2 >> s2;
            books[w2].Sheets[s2]->Add()->Assign(book.Sheets[sh]->GetItems(i));
        } else if (op == "D") {
            // Replacing the list destroys the old one, which has to release the font uses of all
            // its notes.
            book.Sheets[sh] = std::make_unique<TXc12Comments>(&book.Styles);
        } else if (op == "K") {
            ++checks;
            // A check line has no sheet number, so the value already read into sh is the first
            // font's count. The other four follow on the line.
            std::vector<int> expected = {sh};
            for (int n = 0; s >> n;)
                expected.push_back(n);
            ASSERT_EQ(5u, expected.size()) << line;
            for (int f = 0; f < 5; ++f) {
                TXc12Font* font = findFont(book, "Replay" + std::to_string(f));
                if (expected[f] == 0) {
                    EXPECT_EQ(nullptr, font) << line << ": F" << f << " unused but kept";
                    continue;
                }
                ASSERT_NE(nullptr, font) << line << ": F" << f << " gone while used";
                EXPECT_EQ(expected[f], font->RefCount()) << line << ": F" << f;
            }
            for (const auto& sheet : book.Sheets) {
                for (const auto& note : *sheet) {
                    if (note->Author()) {
                        ASSERT_TRUE(sheet->Authors().Contains(note->Author())) << line;
                    }
                }
            }
        }
    }
    // Ten checkpoints for each of the two workbooks. This also fails if the replay file is empty
    // or cut short, when the loop alone would pass.
    EXPECT_EQ(20, checks);
}
