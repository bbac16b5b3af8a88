// The rich-text document: structure, plain text, styles, resolved font and paragraph data.
#include "platform/rtl/Exception.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xls;

TEST(QVRLogDoc, ANewDocumentIsEmpty) {
    TQVRLogDocEditor doc;
    EXPECT_EQ(doc.FParas->Count(), 0);
    EXPECT_EQ(doc.GetPLainText(), "");
    EXPECT_EQ(doc.GetMasterCHP()->Count(), 0);
    EXPECT_EQ(doc.FSEP->FPageWidth, 0);
    // Last answers null on an empty list, while GetItems raises for an index past the end, as the
    // next test shows.
    EXPECT_EQ(doc.FParas->Last(), nullptr);
}

TEST(QVRLogDoc, PlainTextJoinsRunsInDocumentOrderDescendingIntoTables) {
    TQVRLogDocEditor doc;
    TQVRLogPara* p = doc.FParas->AppendPara();
    p->FRuns.Add()->FText = "a";
    // Neither the tab nor the line break puts a character into the plain text, which is why "a"
    // and "b" end up side by side.
    p->FRuns.AddTab();
    p->FRuns.AddBreak(qcrbtLineBreak);
    p->FRuns.Add()->FText = "b";
    TQVRTable* t = doc.FParas->AddTable();
    TQVRTableRow* row = t->Add();
    // A table may exist for a while with rows that have no cells, so callers must be ready for
    // null here.
    EXPECT_EQ(t->LastPara(), nullptr) << "a row without cells";
    for (const char* text : {"c", "d"})
        row->Add()->FParas->AppendPara()->FRuns.Add()->FText = text;
    EXPECT_EQ(doc.GetPLainText(), "abcd");
    // The last item is the table, and Last goes down into its last cell to find the paragraph
    // there.
    EXPECT_EQ(doc.FParas->Last()->GetPlainText(), "d");
    EXPECT_EQ(row->Table(), t);
    EXPECT_EQ(t->LastCell(), row->Last());
    // Paragraphs and tables share one numbering: the paragraph is item 0 and the table item 1.
    // Asking for an item as the wrong kind raises, as checked next.
    EXPECT_EQ(doc.FParas->GetPara(0), p);
    EXPECT_EQ(doc.FParas->GetTable(1), t);
    try {
        doc.FParas->GetPara(1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Item is not para");
    }
    try {
        doc.FParas->GetTable(0);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Item is not table");
    }
    // The list has two items, so 2 is the first index past its end.
    EXPECT_THROW(doc.FParas->GetItems(2), rtl::Exception);
    // A cell starts without properties, and AddProps makes them on request.
    EXPECT_EQ(row->GetCells(0)->FProps, nullptr);
    TQVRTableCellProps* props = row->GetCells(0)->AddProps();
    EXPECT_FALSE(props->HasBorders());
    EXPECT_FALSE(props->HasMargs());
    EXPECT_EQ(props->FFillColor, QVR_NO_COLOR);
    // Bags made in the tree have their kind's master.
    EXPECT_EQ(p->AddPAPX()->FMaster, doc.GetMasterPAP());
    EXPECT_EQ(p->FRuns.GetItems(0)->AddCHPX()->FMaster, doc.GetMasterCHP());
    // The table carries its properties by value, and they are linked to the document's master
    // without any Add call.
    EXPECT_EQ(t->FTAPX.FMaster, &doc.FRootData->FMasterTAP);
}

// Run texts live one after another in their paragraph's buffer: a change to one run's text must
// leave every other run's text as it was, wherever the run stands.
TEST(QVRLogDoc, ChangingARunsTextKeepsTheOtherRunsTexts) {
    using Edit = void (*)(std::vector<TQVRCharRun*>&);
    struct Case {
        const char* Name;
        // The lambdas capture nothing, so each converts to this plain function pointer.
        Edit Apply;
        std::vector<std::string> Texts; // of the runs afterwards
    };
    const Case cases[] = {
        {"first longer", [](auto& r) { r[0]->FText = "alpha"; }, {"alpha", "", "bc", "\t", "d"}},
        {"middle shorter", [](auto& r) { r[2]->FText = "B"; }, {"a", "", "B", "\t", "d"}},
        {"middle emptied", [](auto& r) { r[2]->FText = ""; }, {"a", "", "", "\t", "d"}},
        {"empty run filled", [](auto& r) { r[1]->FText = "xyz"; }, {"a", "xyz", "bc", "\t", "d"}},
        {"appended to first", [](auto& r) { r[0]->FText += "+"; }, {"a+", "", "bc", "\t", "d"}},
        {"appended to last",
         [](auto& r) { r[4]->FText.push_back('!'); },
         {"a", "", "bc", "\t", "d!"}},
        {"given itself", [](auto& r) { r[2]->FText = r[2]->FText; }, {"a", "", "bc", "\t", "d"}},
        {"appended itself",
         [](auto& r) { r[2]->FText += r[2]->FText; },
         {"a", "", "bcbc", "\t", "d"}},
        {"given a later run's",
         [](auto& r) { r[0]->FText = r[4]->FText; },
         {"d", "", "bc", "\t", "d"}},
        {"given an earlier run's",
         [](auto& r) { r[4]->FText = r[2]->FText; },
         {"a", "", "bc", "\t", "bc"}},
    };
    for (const Case& c : cases) {
        // Each case changes the texts, so each starts from a new document holding "a", "", "bc", a
        // tab and "d".
        TQVRLogDocEditor doc;
        TQVRLogPara* p = doc.FParas->AppendPara();
        std::vector<TQVRCharRun*> runs;
        runs.push_back(p->FRuns.Add());
        runs.push_back(p->FRuns.AddBreak(qcrbtPageBreak)); // a run without text
        runs.push_back(p->FRuns.Add());
        runs.push_back(p->FRuns.AddTab());
        runs.push_back(p->FRuns.Add());
        runs[0]->FText = "a";
        runs[2]->FText = "b";
        // A run made by AddTab has no text by itself, so the character is set here to give the
        // buffer something in this place.
        runs[3]->FText = "\t";
        runs[4]->FText = "d";
        // Appends to a middle run after the later runs have their texts, so the setup itself
        // already has to move the tab and the "d".
        runs[2]->FText += "c";
        // With "alpha" in the first run, for example, four characters more stand before "bc", the
        // tab and "d", and all three must still read the same. The cases that use a run as its own
        // source check that the text is not lost while it is being moved.
        c.Apply(runs);
        std::string all;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i]->FText, c.Texts[i]) << c.Name << ", run " << i;
            EXPECT_EQ(runs[i]->FText.size(), c.Texts[i].size()) << c.Name << ", run " << i;
            all += c.Texts[i];
        }
        // The paragraph's text must be the runs' texts in order, with nothing left over from a
        // text that became shorter.
        EXPECT_EQ(p->GetPlainText(), all) << c.Name;
        EXPECT_EQ(runs[4]->Parent(), &p->FRuns) << c.Name;
    }
}

TEST(QVRLogDoc, StyleIdentifiersAreMadeUniqueAndNamesFoundIgnoringCase) {
    TQVRLogDocEditor doc;
    TQVRStyles& styles = *doc.FStyles;
    TQVRStyle* a = styles.AddChar("Strong");
    TQVRStyle* b = styles.AddChar("Strong");
    TQVRStyle* c = styles.AddChar("Strong");
    EXPECT_EQ(a->FId, "Strong");
    EXPECT_EQ(b->FId, "Strong1");
    // A number is added to the identifier tried last, not to the name: "Strong" is taken, then
    // "Strong1" is taken, and adding 2 to that gives "Strong12". The visible name is not changed.
    EXPECT_EQ(c->FId, "Strong12");
    EXPECT_EQ(c->FName, "Strong");
    // Of several styles with the same name the first one is returned. The kind must match as well,
    // so the next search finds nothing.
    EXPECT_EQ(styles.FindByName("STRONG", qstCharRun), a);
    EXPECT_EQ(styles.FindByName("Strong", qstPara), nullptr);
    EXPECT_EQ(styles.GetAllStyles().size(), 3u);
    // Equal names make the identifiers collide more and more often. The attempts are limited, so
    // within 1100 styles the adding must raise instead of searching on. If it does not, error
    // stays empty and the comparison fails.
    TQVRLogDocEditor many;
    std::string error;
    try {
        for (int i = 0; i < 1100; ++i)
            many.FStyles->AddPara("P");
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Can not create style id");
}

TEST(QVRLogDoc, FontAndParagraphDataFromBags) {
    TQVRCHP chp;
    chp.SetSize(10);
    chp.SetSubSuperscript(qvcssSuperscript);
    TQVRFontDataDoc font;
    font.Apply(chp);
    // Superscript makes the font smaller and shifts it: 10 points become 6.5, with an offset of
    // -3.5.
    EXPECT_DOUBLE_EQ(font.FSize, 6.5);
    EXPECT_DOUBLE_EQ(font.FSubSuperOffs, -3.5);

    TQVRPAP pap;
    pap.SetIndentLeft(36);
    TQVRParaData data;
    data.Apply(pap);
    EXPECT_EQ(data.FIndentLeft, 36);
    // Properties the paragraph does not set come out as 0, the colour included.
    EXPECT_EQ(data.FLineSpacing, 0);
    EXPECT_EQ(data.FColor, 0u);
    TQVRPAP none;
    none.SetColor(QVR_NO_COLOR);
    data.Apply(none);
    // An explicit "no colour" becomes white, unlike a colour that was never set, which gave 0
    // above.
    EXPECT_EQ(data.FColor, 0xFFFFFFu);
    TQVRDocPropBorder* top = pap.AddBorderTop();
    data.Apply(pap);
    // The data refers to the border object that pap made, so it may be used only as long as that
    // object exists.
    EXPECT_EQ(data.FBorders.FTop, top) << "the paragraph's own border, not a copy";
}

TEST(QVRLogDoc, TableBorderPropsAssignKeepsSidesTheSourceLacks) {
    TQVRTableCellProps target, source;
    target.AddBorderLeft()->SetVals(1, 0, stbDouble, 0);
    source.AddBorderTop()->SetVals(2, 0xFF, stbSingle, 0);
    source.FFillColor = 0x00FF00;
    // Assign merges borders side by side: the top comes from the source, while the left, which the
    // source lacks, keeps the target's double line. The fill colour is taken over too.
    target.Assign(source);
    ASSERT_NE(target.FBorders.FLeft, nullptr);
    EXPECT_EQ(target.FBorders.FLeft->FStyle, stbDouble);
    ASSERT_NE(target.FBorders.FTop, nullptr);
    EXPECT_EQ(target.FBorders.FTop->FWidth, 2);
    EXPECT_EQ(target.FFillColor, 0x00FF00u);
    EXPECT_TRUE(target.HasBorders());
}
