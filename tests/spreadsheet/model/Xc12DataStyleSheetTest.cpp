// The style sheet: defaults, style items, cell formats, the cell-format editor with its
// compaction, and the mended rules that keep parts alive while formats point at them.
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>
#include <random>

using namespace xls;

namespace {

// GoogleTest builds a fresh fixture for each TEST_F, so no test sees another's formats. E refers
// to the editor inside S, so S must stay declared before it.
struct StyleSheet : ::testing::Test {
    TXc12DataStyleSheet S;
    TXc12XFEditor& E = S.XFEditor();

    // Runs one whole edit. The result may be a format that already exists, and no use is counted
    // for it: a caller that needs it to outlive a compaction must call UseStyle itself. A null
    // from starts at format 0.
    TXc12XF* WithFontSize(TXc12XF* from, double size) {
        E.BeginEdit(from);
        E.SetFontSize(size);
        return E.EndEdit();
    }
};

} // namespace

TEST_F(StyleSheet, DefaultsAreTheBuiltIns) {
    EXPECT_EQ(S.Fonts().Count(), 1);
    EXPECT_EQ(S.Fills().Count(), 2);
    EXPECT_EQ(S.Borders().Count(), 1);
    EXPECT_EQ(S.NumFmts().Count(), 50);
    // A default count equal to Count means that every entry of the fresh list is a built-in one.
    EXPECT_EQ(S.NumFmts().DefaultCount(), 50);
    EXPECT_EQ(S.Fonts().DefaultCount(), 1);
    EXPECT_EQ(S.Fills().DefaultCount(), 2);
    EXPECT_EQ(S.Fills()[1]->PatternType, efpGray125);
    EXPECT_EQ(S.Fonts()[0]->Name, "Calibri");
    EXPECT_EQ(S.Fonts()[0]->Color.Theme, cscDk1);
    EXPECT_EQ(S.NumFmts()[15]->Value, "d-mmm-y");
    EXPECT_EQ(S.NumFmts()[21]->Value, "h:mm:SS");
    EXPECT_EQ(S.NumFmts()[13]->Value, "# ?\?/?\?");
    EXPECT_EQ(S.NumFmts()[48]->Value, "# #0.0E+0");
    EXPECT_EQ(S.XFs().Count(), 1);
    // This compares pointers: format 0 must share the listed font object, not hold an equal copy.
    EXPECT_EQ(S.XFs()[0]->Font(), S.Fonts()[0]);
    EXPECT_EQ(S.Styles()[0]->Name, "Normal");
    int32_t x, y;
    S.PixelsPerInchXY(x, y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 96);
}

TEST_F(StyleSheet, NumberFormatsById) {
    TXc12NumberFormats& nf = S.NumFmts();
    // The slot for id 14 exists from the start, but counts as assigned only once a format is added
    // under that id.
    EXPECT_FALSE(nf[14]->Assigned());
    nf.Add("d/m/yy", 14);
    EXPECT_TRUE(nf[14]->Assigned());
    EXPECT_TRUE(nf[14]->StdRedefined);
    EXPECT_FALSE(nf[0]->Assigned());
    nf.Add("0.000", 164);
    nf.Add("0.0000", 166);
    // Count is the highest id plus one, not the number of formats: 166 gives 167. The skipped id
    // 165 reads as null, so loops over the list must test for it.
    EXPECT_EQ(nf.Count(), 167);
    EXPECT_EQ(nf[165], nullptr);
    nf.Add("x", 2000000000); // one format, not two billion
    EXPECT_EQ(nf.Count(), 2000000001);
    EXPECT_EQ(nf[2000000000]->Value, "x");
    EXPECT_THROW(nf.Add("y", -1), rtl::Exception);
    // Only the text is set in the probe, so Find has to match by Value and return the listed
    // entry, whose index is its id.
    TXc12NumberFormat probe;
    probe.Value = "0.0000";
    EXPECT_EQ(nf.Find(probe)->Index(), 166);
    nf[3]->Assign(probe); // a built-in keeps its text
    EXPECT_EQ(nf[3]->Value, "#,##0");
    // Without an id, Add takes the one after the highest in use, here 2000000000 + 1.
    TXc12NumberFormat* added = nf.Add();
    added->Assign(probe);
    EXPECT_EQ(added->Value, "0.0000");
    EXPECT_EQ(added->Index(), 2000000001);
    EXPECT_TRUE(nf[14]->IsDateTime());
    EXPECT_FALSE(nf[164]->IsDateTime());
}

TEST_F(StyleSheet, ItemsEqualityAndCopies) {
    TXc12Font a, b;
    a.Name = "Arial";
    // Font names compare without regard to case, while sizes compare exactly: a difference of
    // 0.0000001 already makes two fonts.
    b.Name = "ARIAL";
    a.Size = b.Size = 11;
    EXPECT_TRUE(a.Equal(b));
    b.Size = 11.0000001;
    EXPECT_FALSE(a.Equal(b));

    TXc12Fill grad, pattern;
    grad.SetIsGradientFill(true);
    grad.GradientFill()->Stops.push_back({RGBColorToXc12(0xFF0000), 0});
    grad.GradientFill()->Stops.push_back({RGBColorToXc12(0x0000FF), 1});
    pattern.PatternType = efpSolid;
    TXc12Fill f;
    f.Assign(grad);
    EXPECT_EQ(f.GradientFill()->Stops.size(), 2u);
    EXPECT_TRUE(f.GradientFill()->Corners[gfcTop]);
    EXPECT_TRUE(f.Equal(grad));
    // Assigning a pattern fill over a gradient must also drop the gradient, or f would still
    // report itself as one.
    f.Assign(pattern);
    EXPECT_FALSE(f.IsGradientFill());

    // A second call with the same argument hands back the same font. It is marked by its lock and
    // has no counted use.
    TXc12Font* c1 = S.Fonts().MakeCommentFont(true);
    EXPECT_EQ(S.Fonts().MakeCommentFont(true), c1);
    EXPECT_TRUE(c1->Locked());
    EXPECT_EQ(c1->RefCount(), 0);

    TXc12Fonts fonts;
    fonts.Add()->SetLocked(true);
    fonts.Add();
    EXPECT_EQ(fonts.DefaultCount(), 2);
    // The default count follows the lock of the first font: clearing it drops the count from 2 to
    // 0 although both fonts stay in the list.
    fonts[0]->SetLocked(false);
    EXPECT_EQ(fonts.DefaultCount(), 0);
    // The count has no floor at zero, so one DecRef too many shows as a negative number.
    EXPECT_EQ(fonts[1]->DecRef(), -1);
}

TEST_F(StyleSheet, DifferentialFormatsAndTableStylesCompareFieldByField) {
    TXc12DXF a, b;
    EXPECT_TRUE(a.Equal(b));
    // A part that exists on one side only makes the formats unequal. Assign then copies the part,
    // which makes them equal again.
    a.AddFont()->Size = 12;
    EXPECT_FALSE(a.Equal(b));
    b.Assign(a);
    EXPECT_TRUE(a.Equal(b));
    b.AddFill()->PatternType = efpSolid;
    EXPECT_FALSE(a.Equal(b));
    TXc12TableStyle t1, t2;
    t1.Name = t2.Name = "Mine";
    // The element stores the address of a, a local object, so a has to outlive both table styles.
    t1.AddElement()->DXF = &a;
    EXPECT_FALSE(t1.Equal(t2));
    t2.Assign(t1);
    EXPECT_TRUE(t1.Equal(t2));
    S.DXFs().Add()->Assign(a);
    EXPECT_EQ(S.DXFs().Find(a), S.DXFs()[0]); // no "TODO" on a non-empty list
}

TEST_F(StyleSheet, CellFormatsEqualityAndFreeSlots) {
    TXc12XF* one = WithFontSize(nullptr, 12);
    TXc12XF copy;
    copy.Assign(*one);
    copy.SetApply(0);
    EXPECT_TRUE(copy.Equal(*one)); // apply flags are not compared
    // A format cannot be its own parent: the self-reference is refused and the link stays null.
    copy.SetXF(&copy);
    EXPECT_EQ(copy.XF(), nullptr);
    TXc12CellAlignment al;
    // foWrapText is a bit position, hence the shift. Rotated text does not wrap even with the bit
    // set, whereas justified text wraps without it.
    al.Options = 1 << foWrapText;
    al.Rotation = 90;
    EXPECT_FALSE(al.IsWrapText());
    al.Rotation = 0;
    al.Options = 0;
    al.HorizAlignment = chaJustify;
    EXPECT_TRUE(al.IsWrapText());

    // AddOrGetFree hands out an unused slot before it adds one, so each result must be counted at
    // once to get five different slots, 1 to 5.
    for (int i = 0; i < 5; ++i)
        E.UseStyle(S.XFs().AddOrGetFree());
    EXPECT_EQ(S.XFs().Count(), 6);
    S.XFs()[1]->IncRef();
    EXPECT_EQ(S.XFs().AddOrGetFree()->Index(), 6);
    // Slot 3 had a single use, so freeing it by index makes it available. It is preferred to slot
    // 6, which was handed out above but never counted.
    E.FreeStyle(3);
    EXPECT_EQ(S.XFs().AddOrGetFree()->Index(), 3);

    EXPECT_EQ(S.Styles().Find("normal"), S.Styles()[0]);
    // Style names fold ASCII letters only: "normal" finds "Normal", but the lower-case å does not
    // find Å.
    S.Styles().AddOrGet("\xC3\x85r"); // År
    EXPECT_EQ(S.Styles().Find("\xC3\xA5r"), nullptr);
}

TEST_F(StyleSheet, EditorReturnsExistingOrNewFormats) {
    TXc12XF* one = WithFontSize(nullptr, 12);
    EXPECT_EQ(one->Index(), 1);
    EXPECT_EQ(one->Font()->Index(), 1);
    EXPECT_EQ(one->Font()->Name, "Calibri");
    EXPECT_EQ(one->Apply(), ApplyBit(eafFont));
    // The edit works on a copy, so format 0 keeps its size of 11.
    EXPECT_EQ(S.XFs()[0]->Font()->Size, 11);
    E.UseStyle(one);
    EXPECT_EQ(WithFontSize(nullptr, 12), one);
    EXPECT_EQ(S.Fonts().Count(), 2);
    // Undoing the change leads back to format 0 itself, not to a third format with the same
    // content.
    EXPECT_EQ(WithFontSize(one, 11), S.XFs()[0]);

    E.BeginEdit(nullptr);
    // Setting a colour alone turns the pattern solid, since it would not show otherwise. A pattern
    // chosen before the colour is kept, as the next edit shows.
    E.SetFillColorRGB(0xFF0000);
    TXc12XF* red = E.EndEdit();
    EXPECT_EQ(red->Fill()->PatternType, efpSolid);
    E.UseStyle(red);
    E.BeginEdit(nullptr);
    E.SetFillPattern(efpGray125);
    E.SetFillColorRGB(0x00FF00);
    EXPECT_EQ(E.EndEdit()->Fill()->PatternType, efpGray125);

    E.BeginEdit(nullptr);
    // A blank number format counts as no change, so the edit ends at format 0. Any other text
    // keeps its outer spaces and takes the first index after the built-ins 0 to 49.
    E.SetNumberFormat("   ");
    EXPECT_EQ(E.EndEdit(), S.XFs()[0]);
    E.BeginEdit(nullptr);
    E.SetNumberFormat(" 0.0 ");
    TXc12XF* nf = E.EndEdit();
    EXPECT_EQ(nf->NumFmt()->Value, " 0.0 ");
    EXPECT_EQ(nf->NumFmt()->Index(), 50);
}

TEST_F(StyleSheet, CompactionRunsEveryTwentyFifthEditAndKeepsUsedParts) {
    TXc12XF* a = WithFontSize(nullptr, 12); // font 1
    E.UseStyle(a);
    TXc12XF* b = WithFontSize(nullptr, 13); // font 2 (last)
    E.UseStyle(b);
    E.FreeStyle(a); // no cell uses a any more
    EXPECT_EQ(S.Fonts().Count(), 3);
    for (int i = 0; i < 23; ++i)
        E.BeginEdit(b);   // counted
    E.BeginEdit(nullptr); // not counted
    EXPECT_EQ(S.XFs().Count(), 3);
    // Only the 23 edits that began from b count. Those that began from null, including the two in
    // WithFontSize, do not.
    EXPECT_EQ(E.CompactCount(), 23);
    E.BeginEdit(b); // 24
    E.BeginEdit(b); // 25: compacts
    EXPECT_EQ(E.CompactCount(), 0);
    // Formats keep their indexes, so a freed one in the middle leaves a null slot. Fonts close up
    // instead: the font of b moves from index 2 to 1, so a font index must not be kept across a
    // compaction.
    EXPECT_EQ(S.XFs()[1], nullptr);  // format a became an empty slot
    EXPECT_EQ(S.Fonts().Count(), 2); // its font in the middle went
    EXPECT_EQ(b->Font()->Size, 13);
    EXPECT_EQ(b->Font()->Index(), 1);
    EXPECT_EQ(S.XFs().AddOrGetFree()->Index(), 1); // the empty slot is reused first
}

TEST_F(StyleSheet, NoPartIsFreedWhileAFormatPointsAtIt) {
    TXc12XF* a = WithFontSize(nullptr, 12);
    TXc12Font* f = a->Font();
    f->IncRef();   // a rich-text run's use
    E.FreeFont(f); // count 0, but format a (uncompacted) still points at it
    // An ASSERT, because the lines below would use a freed font if this failed.
    ASSERT_TRUE(S.Fonts().Contains(f));
    EXPECT_EQ(WithFontSize(nullptr, 12), a); // compares live memory
    // A cell-style format's parts survive compaction although nothing counts them.
    TXc12XF* style = S.StyleXFs().Add();
    S.SetXFDefaultValues(*style);
    TXc12Font* sf = S.Fonts().Add();
    sf->Name = "Style font";
    style->SetFont(sf);
    S.Fonts().Add()->Name = "last";
    // BeforeWrite compacts at once, whatever the edit count. Afterwards f serves only as an
    // address to look up.
    S.BeforeWrite();
    EXPECT_TRUE(S.Fonts().Contains(sf));
    EXPECT_FALSE(S.Fonts().Contains(f)); // format a went, then its font
    // An unused format at the end of the list is removed outright and leaves no null slot.
    EXPECT_EQ(S.XFs().Count(), 1);
    // FreeFont deletes an unused font no format points at, and renumbers.
    TXc12Font* lone = S.Fonts().Add();
    lone->IncRef();
    TXc12Font* behind = S.Fonts().Add();
    E.FreeFont(lone);
    EXPECT_FALSE(S.Fonts().Contains(lone));
    EXPECT_EQ(behind->Index(), S.Fonts().Count() - 1);
    TXc12Font other;
    other.Name = "Nowhere";
    int32_t before = S.Fonts()[0]->RefCount();
    // A font that is not in the list yields font 0 as a fallback, with no use counted, so the
    // caller must not release one for it.
    EXPECT_EQ(E.UseRequiredFont(other), S.Fonts()[0]);
    EXPECT_EQ(S.Fonts()[0]->RefCount(), before);
}

// One property changed for 100,000 cell uses of one format, each use moved with UseStyle of
// the new format and FreeStyle of the old, as the cell store does it.
TEST_F(StyleSheet, EditingOnePropertyForManyUses) {
    const int uses = 100000;
    TXc12XF* base = WithFontSize(nullptr, 14);
    for (int i = 0; i < uses; ++i)
        E.UseStyle(base);
    for (int i = 0; i < uses; ++i) {
        E.BeginEdit(base);
        E.SetAlignHoriz(chaCenter);
        TXc12XF* moved = E.EndEdit();
        // The new format is counted before the old one is released. BeginEdit compacts every 25th
        // time in this loop, and an uncounted result could vanish there.
        E.UseStyle(moved);
        E.FreeStyle(base);
    }
    S.BeforeWrite();
    int live = 0;
    TXc12XF* result = nullptr;
    // Null slots are skipped and format 0 is left out of result, which ends as the last live
    // format.
    for (int32_t i = 0; i < S.XFs().Count(); ++i)
        if (S.XFs()[i]) ++live, result = i ? S.XFs()[i] : result;
    EXPECT_EQ(live, 2); // format 0 and the centred one
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->RefCount(), uses);
    EXPECT_EQ(result->Alignment().HorizAlignment, chaCenter);
    EXPECT_EQ(result->Font()->Size, 14); // the look of every use is kept
    EXPECT_EQ(result->Font()->RefCount(), uses);
    EXPECT_EQ(result->Font()->Index(), 1);
}

// The content index of the cell formats answers as a linear scan of Equal would.
TEST_F(StyleSheet, FormatLookupAgreesWithEqual) {
    // The fixed seed makes each run repeat the same edits. The small value ranges below, such as
    // sizes 10 to 13, make equal formats turn up often.
    std::mt19937 rnd(7);
    std::vector<TXc12XF*> made;
    for (int i = 0; i < 400; ++i) {
        E.BeginEdit(made.empty() ? nullptr : made[rnd() % made.size()]);
        if (rnd() % 2) E.SetFontSize(10 + rnd() % 4);
        if (rnd() % 2) E.SetAlignHoriz(static_cast<TXc12HorizAlignment>(rnd() % 4));
        if (rnd() % 3 == 0) E.SetFillColorRGB(rnd() % 3);
        if (rnd() % 4 == 0) E.SetNumberFormat(rnd() % 2 ? "0.0" : "0.00");
        if (rnd() % 5 == 0) E.SetProtectionHidden(rnd() % 2);
        TXc12XF* r = E.EndEdit();
        // Every result is counted so that compaction cannot free a format that made still points
        // at and a later round may edit.
        E.UseStyle(r);
        made.push_back(r);
    }
    for (int32_t i = 0; i < S.XFs().Count(); ++i) {
        TXc12XF* x = S.XFs()[i];
        if (!x) continue;
        // The scan stops at the first equal format. If that is x itself, no earlier slot holds a
        // duplicate.
        TXc12XF* linear = nullptr;
        for (int32_t j = 0; j < S.XFs().Count() && !linear; ++j)
            if (S.XFs()[j] && S.XFs()[j]->Equal(*x)) linear = S.XFs()[j];
        EXPECT_EQ(S.XFs().Find(*x), linear);
        EXPECT_EQ(linear, x); // the editor made no duplicate
    }
}

TEST_F(StyleSheet, CopiesFromAnotherStyleSheet) {
    TXc12DataStyleSheet other;
    // CopyAndAdd adds a slot even though format 0 is equal, but it matches the parts against this
    // sheet, so no font, fill or number format is added.
    EXPECT_EQ(S.XFs().CopyAndAdd(*other.XFs()[0])->Index(), 1);
    EXPECT_EQ(S.Fonts().Count(), 1);
    EXPECT_EQ(S.Fills().Count(), 2);
    EXPECT_EQ(S.NumFmts().Count(), 50);
    other.XFEditor().BeginEdit(nullptr);
    other.XFEditor().SetFontName("Arial");
    TXc12XF* arial = other.XFEditor().EndEdit();
    TXc12XF* ext = S.XFs().AddExtern(*arial);
    EXPECT_EQ(ext->Font()->Name, "Arial");
    EXPECT_EQ(S.XFs().AddExtern(*arial)->Font(), ext->Font()); // found, not copied again
}

TEST_F(StyleSheet, ColoursCssAndPalettes) {
    // CSS is written with '.' decimals; nothing process-wide is changed for it.
    TXc12Font* f = S.Fonts()[0];
    // The number in the class name is the index plus one: font 0 is Font1, and format 1 below is
    // xf2.
    EXPECT_EQ(f->AsCSS(true), "Font1 {font-family:Calibri;font-size:11.0pt;color:#000000;}");
    E.BeginEdit(nullptr);
    E.SetFontSize(10.5);
    E.SetFontColorRGB(0xAB12CD);
    E.SetBorderTopStyle(cbsMedium);
    E.SetAlignHoriz(chaCenter);
    TXc12XF* x = E.EndEdit();
    EXPECT_EQ(x->AsCSS(), "xf2 {font-family:Calibri;font-size:10.5pt;color:#ab12cd;"
                          "border-top:1pt solid windowtext; text-align:center;}");

    // The colour is set before the palette entry changes, so AfterRead has to work out its ARGB
    // value again from the new palette.
    S.Fonts()[0]->Color = IndexColorToXc12(10);
    S.Colors().SetIndexColor(10, 0x123456);
    TXc12Font* bad = S.Fonts().Add();
    bad->Color.ColorType = exctIndexed;
    // Index 70 cannot be resolved. AfterRead returns the number of such colours and, with these
    // two switches set, the error manager lists each one.
    bad->Color.Indexed = static_cast<TXc12IndexColor>(70);
    TXLSErrorManager errors;
    errors.IgnoreXMLWarnings = false;
    errors.SaveToList = true;
    EXPECT_EQ(S.AfterRead(&errors), 1);
    EXPECT_EQ(S.Fonts()[0]->Color.ARGB, 0x123456u);
    EXPECT_EQ(errors.ErrorList().size(), 1u);
    TXc12DataStyleSheet second; // another workbook keeps the standard palette
    EXPECT_EQ(second.Colors().IndexRGB[10], 0xFF0000u);
}
