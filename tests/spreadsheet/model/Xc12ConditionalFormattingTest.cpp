// Merged cells, hyperlinks, conditional formats with their rules and data validations.
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"

#include "TestClassFactory.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using namespace xls;
using xls::test::TTestClassFactory;
using xls::test::TTestHyperlink;

namespace {

using Book = xls::test::TTestBook;

// Checks the message as well as the type. FAIL leaves just this helper, so the calling test goes
// on with its next check.
void ExpectIndexError(const std::function<void()>& f) {
    try {
        f();
        FAIL() << "no error";
    } catch (const EXLSError& e) {
        EXPECT_STREQ("Index out of range", e.what());
    }
}

} // namespace

TEST(MergedCells, AddKeepsTheAreaInAFactoryMember) {
    TTestClassFactory f;
    TXc12MergedCells m(&f);
    // The corners are column, row, column, row, counted from 0: column 1 and row 2 make B3, column
    // 3 and row 4 make D5.
    TXc12MergedCell* c = m.Add(SetCellArea(1, 2, 3, 4));
    EXPECT_EQ(SetCellArea(1, 2, 3, 4), c->Ref);
    EXPECT_EQ(1, f.Made[xcftMergedCellsMember]);
    EXPECT_EQ("B3:D5", m.DelimitedText());
    // The solid list's own operations work on the member's corners.
    m.Move(1, 0);
    EXPECT_EQ(2, m.GetItems(0).Ref.Col1);
}

TEST(Hyperlinks, ClearKeepsFrameAndTipAndCopiesKeepTheirOwner) {
    TTestClassFactory f;
    TXc12Hyperlinks list(&f);
    TXc12Hyperlink* h = list.Add();
    // The cast holds because the test factory makes the list's members. Each link must know the
    // list that it belongs to.
    EXPECT_EQ(&list, static_cast<TTestHyperlink*>(h)->Owner);
    h->SetRawAddress("https://example.org/");
    EXPECT_EQ(1, static_cast<TTestHyperlink*>(h)->ParseCount);
    h->Display = "Example";
    h->TargetFrame = "_blank";
    h->ScreenTip = "tip";
    h->HyperlinkType = xhltURL;
    h->SetSize(1, 1);

    TXc12Hyperlinks copy(&f);
    // An old entry to be replaced: after Assign the list holds one link, not two, and that link's
    // owner is the copy, not the source list.
    copy.Add()->Display = "old";
    copy.Assign(list);
    ASSERT_EQ(1, copy.Count());
    EXPECT_EQ("https://example.org/", copy.GetItems(0).Address());
    EXPECT_EQ("B2", copy.GetItems(0).AsString());
    EXPECT_EQ(&copy, static_cast<TTestHyperlink&>(copy.GetItems(0)).Owner);

    // Done after the checks on the copy, since it empties the source. The type, texts, address and
    // area go; the frame and the tip stay.
    h->Clear();
    EXPECT_EQ(xhltUnknown, h->HyperlinkType);
    EXPECT_EQ("", h->Display);
    EXPECT_EQ("", h->Address());
    EXPECT_FALSE(CellAreaAssigned(h->Ref));
    EXPECT_EQ("_blank", h->TargetFrame);
    EXPECT_EQ("tip", h->ScreenTip);
}

TEST(CfRule, NewRuleDefaultsAndIndexChecks) {
    TXc12CfRule r;
    // 255 stands for "not set" in these three fields.
    EXPECT_EQ(255, r.Type_);
    EXPECT_EQ(255, r.Operator);
    EXPECT_EQ(255, r.TimePeriod);
    EXPECT_TRUE(r.AboveAverage);
    EXPECT_EQ(nullptr, r.DXF);
    EXPECT_EQ(x12ist3TrafficLights1, r.IconSet.IconSet);
    EXPECT_TRUE(r.IconSet.ShowValue);
    EXPECT_TRUE(r.IconSet.Percent);
    EXPECT_EQ(10, r.DataBar.MinLength);
    EXPECT_EQ(90, r.DataBar.MaxLength);
    EXPECT_EQ(exctUnassigned, r.DataBar.Color.ColorType);
    EXPECT_EQ(3, TXc12CfRule::FormulaMaxCount());

    // A rule has three formula slots, 0 to 2. Texts, tokens and token sizes share that range, so 3
    // and -1 are refused alike.
    ExpectIndexError([&] { r.GetFormulas(3); });
    ExpectIndexError([&] { r.SetPtgs(-1, nullptr); });
    ExpectIndexError([&] { r.GetPtgs(3); });
    ExpectIndexError([&] { r.GetPtgsSz(-1); });
    ExpectIndexError([&] { r.SetPtgsSz(3, 1); });
    ExpectIndexError([&] { r.SetFormulas(3, "A1"); });

    // The rule takes over the token buffer, and its length is set in a separate call.
    auto tokens = std::make_unique<std::uint8_t[]>(3);
    r.SetPtgs(0, std::move(tokens));
    r.SetPtgsSz(0, 3);
    EXPECT_NE(nullptr, r.GetPtgs(0));
    // Setting a formula text drops the slot's tokens and their size, because they belonged to the
    // previous text.
    r.SetFormulas(0, "A1>2");
    EXPECT_EQ(nullptr, r.GetPtgs(0));
    EXPECT_EQ(0, r.GetPtgsSz(0));
    EXPECT_EQ("A1>2", r.GetFormulas(0));

    // The count makes room first, then the values are set by index. SortValues puts them in
    // ascending order.
    r.SetValuesCount(3);
    r.SetValues(0, 3);
    r.SetValues(1, 1);
    r.SetValues(2, 2);
    r.SortValues();
    EXPECT_EQ(1, r.GetValues(0));
    EXPECT_EQ(3, r.GetValues(2));
}

TEST(CfRule, CopyTakesTokensAndLeavesWorkingValues) {
    TXc12CfRule a;
    // The text has to be set before the tokens, since setting it afterwards would discard them.
    a.SetFormulas(1, "B1");
    auto t = std::make_unique<std::uint8_t[]>(2);
    t[0] = 0x44;
    t[1] = 0x01;
    a.SetPtgs(1, std::move(t));
    a.SetPtgsSz(1, 2);
    a.Type_ = x12ctColorScale;
    a.Priority = 4;
    a.ColorScale.Cfvos.Add(x12ctMin, "", true);
    a.ColorScale.Colors.Add(0xFF0000u);
    a.SetValuesCount(5);
    TXc12CfRule b;
    b.Assign(a);
    EXPECT_EQ("B1", b.GetFormulas(1));
    // The tokens are copied into a buffer of their own: a different address with the same bytes,
    // so each rule can free or replace its tokens without touching the other.
    ASSERT_NE(a.GetPtgs(1), b.GetPtgs(1));
    EXPECT_EQ(0x44, b.GetPtgs(1)[0]);
    EXPECT_EQ(2, b.GetPtgsSz(1));
    EXPECT_EQ(4, b.Priority);
    EXPECT_EQ(1, b.ColorScale.Cfvos.Count());
    EXPECT_EQ(0xFF0000u, Xc12ColorToRGB(b.ColorScale.Colors.GetItems(0), 0));
    // The five working values of the source are not part of the rule's definition, so the copy
    // starts with none.
    EXPECT_EQ(0, b.GetValuesCount());
    EXPECT_THROW(b.ColorScale.Colors.GetItems(1), rtl::Exception);
}

TEST(Cfvo, NumbersReadWithAPointWhateverTheLocale) {
    TXc12Cfvo v;
    EXPECT_EQ(x12ctNum, v.Type);
    EXPECT_TRUE(v.Gte);
    // When this locale is not installed the call changes nothing and the checks still hold. The
    // setting applies to the whole process, so it is put back to "C" below.
    std::setlocale(LC_NUMERIC, "sv_SE.UTF-8"); // a comma locale when installed
    v.Val = "12.5";
    EXPECT_DOUBLE_EQ(12.5, v.GetAsFloat());
    EXPECT_DOUBLE_EQ(0.125, v.GetAsPercent());
    v.SetAsFloat(0.1);
    EXPECT_EQ("0.1", v.Val);
    std::setlocale(LC_NUMERIC, "C");
    // A text that is not wholly a number reads as 0 without an exception: "12,5" does not become
    // 12 and "1 2" does not become 1.
    for (const char* bad : {"abc", "", "12,5", "1 2"}) {
        v.Val = bad;
        EXPECT_EQ(0, v.GetAsFloat()) << bad;
    }
}

// Copying a rule's differential format: shared within a style sheet, found or added in another.
TEST(CfRule, DifferentialFormatCopiesStayInTheirOwnStyleSheet) {
    TXc12DataStyleSheet s1, s2;
    TXc12DXF* red = s1.DXFs().Add();
    red->AddFill()->PatternType = efpSolid;
    TXc12CfRule src;
    src.DXF = red;

    TXc12CfRule same;
    // The second argument is the format list of the target's style sheet. Here it already holds
    // the format, so the rule points to the same object and the list does not grow.
    same.Assign(src, &s1.DXFs());
    EXPECT_EQ(red, same.DXF);
    EXPECT_EQ(1, s1.DXFs().Count());

    TXc12CfRule other;
    // The format belongs to another style sheet, so an equal one is added to the target's list and
    // the rule points there, not into the source's sheet.
    other.Assign(src, &s2.DXFs());
    ASSERT_NE(nullptr, other.DXF);
    EXPECT_TRUE(s2.DXFs().Contains(other.DXF));
    EXPECT_TRUE(other.DXF->Equal(*red));
    EXPECT_EQ(1, s2.DXFs().Count());
    TXc12CfRule again;
    again.Assign(src, &s2.DXFs());
    EXPECT_EQ(other.DXF, again.DXF) << "an equal format is found, not added twice";
    EXPECT_EQ(1, s1.DXFs().Count()) << "nothing lands in the source's list";
}

TEST(ConditionalFormats, CopyBetweenWorkbooksThroughTheSheets) {
    Book a, b;
    TXc12DataWorksheet& sa = *a.Sheets.Add();
    TXc12DataWorksheet& sb = *b.Sheets.Add();
    TXc12ConditionalFormatting* cf = sa.ConditionalFormatting().AddCF();
    cf->SQRef.Add("B2:C5");
    cf->Pivot = true;
    TXc12CfRule* r = cf->CfRules.Add();
    r->DXF = a.Styles.DXFs().Add();
    r->DXF->AddFont()->Name = "Arial";
    r->Type_ = x12ctCellIs;

    // An entry that Assign must replace, so the count below is 1 and not 2.
    sb.ConditionalFormatting().AddCF();
    // No format list is passed here. The target collection has to reach its own workbook's list by
    // itself, so that the copied rule's format ends up in b and a's list stays at one.
    sb.ConditionalFormatting().Assign(sa.ConditionalFormatting());
    ASSERT_EQ(1, sb.ConditionalFormatting().Count());
    TXc12ConditionalFormatting& c = sb.ConditionalFormatting().GetItems(0);
    EXPECT_TRUE(c.Pivot);
    EXPECT_EQ("B2:C5", c.SQRef.DelimitedText());
    ASSERT_EQ(1, c.CfRules.Count());
    EXPECT_TRUE(b.Styles.DXFs().Contains(c.CfRules[0].DXF));
    EXPECT_EQ(1, a.Styles.DXFs().Count());

    // The interface's area operations reach the item's own areas.
    sb.ConditionalFormatting().MoveLocal(0, 0, 10, 10, 1, 0);
    // The area columns 0 to 10, rows 0 to 10 was moved one column to the right, which takes B2:C5
    // to C2:D5.
    EXPECT_EQ("C2:D5", c.SQRef.DelimitedText());
    // Column 3, row 3 counted from 0 is D4, which lies inside the moved area.
    EXPECT_TRUE(c.Intersect(3, 3, 3, 3));
}

TEST(DataValidations, DefaultsClearAndCopy) {
    TTestClassFactory f;
    TXc12DataValidations list(&f);
    list.DisablePrompts = true;
    list.XWindow = 4;
    TXc12DataValidation* v = list.AddDV();
    EXPECT_EQ(x12dvtNone, v->Type_);
    EXPECT_EQ(x12dvoBetween, v->Operator_);
    EXPECT_FALSE(v->AllowBlank);
    v->Type_ = x12dvtList;
    // The inner quotes are part of the formula text: a list written out in place is a string
    // constant.
    v->Formula1 = "\"a,b\"";
    v->Sqref.Add("A1:A9");
    v->Prompt = "Pick";

    TXc12DataValidations copy(&f);
    // Copies the validations with their areas and prompts; the two settings of the list stay at
    // the target's defaults.
    copy.Assign(list);
    EXPECT_FALSE(copy.DisablePrompts) << "the list's own fields are not copied";
    EXPECT_EQ(0, copy.XWindow);
    ASSERT_EQ(1, copy.Count());
    EXPECT_EQ(x12dvtList, copy.GetItems(0).Type_);
    EXPECT_EQ("A1:A9", copy.GetItems(0).Sqref.DelimitedText());
    EXPECT_EQ("Pick", copy.GetItems(0).Prompt);

    // Clear goes further than Assign: besides removing the items it resets the list's own fields.
    list.Clear();
    EXPECT_EQ(0, list.Count());
    EXPECT_FALSE(list.DisablePrompts);
    EXPECT_EQ(0, list.XWindow);
}
