// The style sheet and the cell-format editor.
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"

namespace xls {

namespace {
// CompactStyles counts its calls and compacts on the 25th, because a compaction walks all cell
// formats, fonts, fills and borders and would be slow on each edit.
constexpr int32_t kCompactEvery = 25;

// A locked item is kept even with no uses, so locking is how an item is held through a compaction
// without counting a use.
bool Unused(const TXLSStyleObject& AItem) {
    return !AItem.Locked() && AItem.RefCount() <= 0;
}
} // namespace

// ---- Style sheet ----------------------------------------------------------------------------

TXc12DataStyleSheet::TXc12DataStyleSheet()
    : FXFs(std::make_unique<TXc12XFs>(this)), FDXFs(std::make_unique<TXc12DXFs>(this)),
      FStyleXFs(std::make_unique<TXc12XFs>(this)), FNumFmts(std::make_unique<TXc12NumberFormats>()),
      FFonts(std::make_unique<TXc12Fonts>()), FFills(std::make_unique<TXc12Fills>()),
      FBorders(std::make_unique<TXc12Borders>()), FStyles(std::make_unique<TXc12CellStyles>()),
      FTableStyles(std::make_unique<TXc12TableStyles>()),
      FMruColors(std::make_unique<TXc12ColorObjs>()),
      FInxColors(std::make_unique<TXc12IndexColorObjs>()),
      FXFEditor(std::make_unique<TXc12XFEditor>(this)) {
    // Runs after the initializer list, since Clear touches the lists built there.
    Clear();
}

TXc12DataStyleSheet::~TXc12DataStyleSheet() = default;

void TXc12DataStyleSheet::Clear() {
    FNumFmts->Clear();
    FFonts->Clear();
    FFills->Clear();
    FBorders->Clear();
    FStyles->Clear();
    FTableStyles->Clear();
    FMruColors->Clear();
    FInxColors->Clear();
    FXFs->Clear();
    FStyleXFs->Clear();
    FDXFs->Clear();
    FColors = TXc12ColorTables::Defaults();
    Extensions.clear();
}

// Points the format at the default part of each list. The uses of those parts are counted
// separately, in UseStyle.
void TXc12DataStyleSheet::SetXFDefaultValues(TXc12XF& AXF) const {
    AXF.SetBorder(FBorders->DefaultBorder());
    AXF.SetFill(FFills->DefaultFill());
    AXF.SetFont(FFonts->DefaultFont());
    AXF.SetNumFmt(FNumFmts->DefaultNumFmt());
    AXF.SetXF(nullptr);
}

void TXc12DataStyleSheet::PixelsPerInchXY(int32_t& APPIX, int32_t& APPIY) const {
    // Both values are set before the handler is asked, so they hold 96 when there is no handler.
    APPIX = APPIY = 96;
    if (OnPixelsPerInch) OnPixelsPerInch(APPIX, APPIY);
}

int TXc12DataStyleSheet::AfterRead(TXLSErrorManager* AErrors) {
    // The three counts are added up, so a file with many bad indexes gives one warning instead of
    // one per colour. The sum is returned even when AErrors is null.
    int bad = FFills->FixupColors(FColors) + FMruColors->FixupColors(FColors) +
              FFonts->FixupColors(FColors);
    if (bad && AErrors)
        AErrors->Warning(std::to_string(bad) + " palette index(es) beyond the palette", 2001);
    return bad;
}

void TXc12DataStyleSheet::BeforeWrite() {
    // With the counter at 24, the CompactStyles call below raises it to 25 and compacts at once,
    // however few edits came before. Compaction must come before the Enumerate calls, because it
    // deletes items and would change lists already enumerated.
    FXFEditor->FCompactCount = kCompactEvery - 1;
    FXFEditor->CompactStyles();
    FFonts->Enumerate();
    FFills->Enumerate();
    FBorders->Enumerate();
    FStyles->Enumerate();
    FTableStyles->Enumerate();
    FMruColors->Enumerate();
    FInxColors->Enumerate();
    FXFs->Enumerate();
    FStyleXFs->Enumerate();
    FDXFs->Enumerate();
}

// Looks at the pointers held by cell formats and cell-style formats, not at use counts. A font
// used just by text runs is not found here; its own count keeps it.
bool TXc12DataStyleSheet::PartInUse(const void* APart) const {
    return FXFs->UsesPart(APart) || FStyleXFs->UsesPart(APart);
}

// ---- Editor: uses ---------------------------------------------------------------------------

TXc12XFEditor::TXc12XFEditor(TXc12DataStyleSheet* AStyles)
    : FStyles(AStyles), FXF(std::make_unique<TXc12XF>()),
      FNumFmt(std::make_unique<TXc12NumberFormat>()), FFont(std::make_unique<TXc12Font>()),
      FFill(std::make_unique<TXc12Fill>()), FBorder(std::make_unique<TXc12Border>()) {
    // The working format points at the editor's own four parts, so a setter that changes FFont or
    // FFill changes what FXF stands for, and EndEdit can look up the whole format through FXF.
    FXF->SetNumFmt(FNumFmt.get());
    FXF->SetFont(FFont.get());
    FXF->SetFill(FFill.get());
    FXF->SetBorder(FBorder.get());
}

TXc12XFEditor::~TXc12XFEditor() = default;

void TXc12XFEditor::UseStyle(int32_t AIndex) {
    UseStyle(FStyles->XFs().Items(AIndex));
}

// One use of a format is also one use of each of its four parts. A font shared by two formats used
// 3 and 2 times thus has 5 uses from them. Every call needs a matching FreeStyle, or the counts
// never come back to zero.
void TXc12XFEditor::UseStyle(TXc12XF* AXF) {
    AXF->IncRef();
    AXF->NumFmt()->IncRef();
    AXF->Font()->IncRef();
    AXF->Fill()->IncRef();
    AXF->Border()->IncRef();
}

// The index counts in the list of cell-style formats, not in the cell formats that UseStyle takes.
void TXc12XFEditor::UseStyleStyle(int32_t AIndex) {
    UseStyle(FStyles->StyleXFs().Items(AIndex));
}

// The mirror of UseStyle. It deletes nothing itself: a format whose count reaches zero stays in
// its list, where EndEdit can still find it, until Compact removes it.
void TXc12XFEditor::FreeStyle(TXc12XF* AXF) {
    AXF->NumFmt()->DecRef();
    AXF->Font()->DecRef();
    AXF->Fill()->DecRef();
    AXF->Border()->DecRef();
    AXF->DecRef();
}

void TXc12XFEditor::FreeStyle(int32_t AIndex) {
    FreeStyle(FStyles->XFs().Items(AIndex));
}

// Takes one use per run, so a font named by three runs gets three. Each run must have a font.
void TXc12XFEditor::UseFonts(const TXc12DynFontRunArray& AFonts) {
    for (const auto& r : AFonts)
        r.Font->IncRef();
}

// Looks for an equal font and never adds one. When none is found, the default font is returned and
// no use is taken.
TXc12Font* TXc12XFEditor::UseRequiredFont(const TXc12Font& AFont) {
    TXc12Font* f = FStyles->Fonts().Find(AFont);
    if (!f) return FStyles->Fonts().DefaultFont();
    f->IncRef();
    return f;
}

void TXc12XFEditor::FreeFont(TXc12Font* AFont) {
    // Goes on just when this call brings the count to exactly zero. A locked font stays in the
    // list with a count of zero.
    if (AFont->DecRef() != 0 || AFont->Locked()) return;
    TXc12Fonts& fonts = FStyles->Fonts();
    // A font a cell format or cell-style format still points at stays until compaction.
    if (fonts.Contains(AFont) && !FStyles->PartInUse(AFont)) fonts.Delete(AFont->Index());
}

// Runs without a font are skipped. Two runs sharing a font hold two uses, so the first call leaves
// the font in place and the second may delete it.
void TXc12XFEditor::FreeFonts(const TXc12DynFontRunArray& AFonts) {
    for (const auto& r : AFonts)
        if (r.Font) FreeFont(r.Font);
}

// Unlike the overload for the run array, this one needs a font in each run.
void TXc12XFEditor::FreeFonts(const TXc12FontRun* AFonts, int32_t ACount) {
    for (int32_t i = 0; i < ACount; ++i)
        FreeFont(AFonts[i].Font);
}

// Locks the parts present now, so neither Compact nor FreeFont deletes them. Parts added later are
// not locked, and the cell formats themselves are left as they are.
void TXc12XFEditor::LockAll() {
    FStyles->NumFmts().ForEach([](TXc12NumberFormat& f) { f.SetLocked(true); });
    for (int32_t i = 0; i < FStyles->Fonts().Count(); ++i)
        FStyles->Fonts()[i]->SetLocked(true);
    for (int32_t i = 0; i < FStyles->Fills().Count(); ++i)
        FStyles->Fills()[i]->SetLocked(true);
    for (int32_t i = 0; i < FStyles->Borders().Count(); ++i)
        FStyles->Borders()[i]->SetLocked(true);
}

// ---- Editor: compaction ---------------------------------------------------------------------

void TXc12XFEditor::CompactStyles() {
    if (++FCompactCount < kCompactEvery) return;
    FCompactCount = 0;
    Compact();
}

namespace {
// Deletes unused items that no cell format points at; the last item is never examined.
template <class L> void CompactParts(L& AList, const TXc12DataStyleSheet& S) {
    // After a deletion i stays, since the next item has moved into its place. With 5 items,
    // deleting item 1 leaves 4; i = 1 then tests the former item 2, and the loop ends at i = 3.
    for (int32_t i = 0; i < AList.Count() - 1;) {
        auto* item = AList[i];
        // Both tests are needed: a format that no cell uses still points at its parts while their
        // counts are zero.
        if (Unused(*item) && !S.PartInUse(item))
            AList.Delete(i);
        else
            ++i;
    }
}
} // namespace

// Unused cell formats go first (trailing ones deleted, others leaving an empty slot so the
// positions cells hold stay), so parts they alone used can go after them; a part any
// remaining format points at is never freed.
void TXc12XFEditor::Compact() {
    TXc12XFs& xfs = FStyles->XFs();
    // The null test guards Unused from an empty slot. With formats 0 to 5 where 2, 4 and 5 are
    // unused, 5 and 4 are deleted here, and the next loop empties slot 2, so format 3 keeps its
    // position.
    while (xfs.Count() > 0 && xfs[xfs.Count() - 1] && Unused(*xfs[xfs.Count() - 1]))
        xfs.DeleteLast();
    for (int32_t i = 0; i < xfs.Count(); ++i)
        if (xfs[i] && Unused(*xfs[i])) xfs.FreeAndNil(xfs[i]);
    CompactParts(FStyles->Fonts(), *FStyles);
    CompactParts(FStyles->Fills(), *FStyles);
    CompactParts(FStyles->Borders(), *FStyles);
}

// ---- Editor: editing ------------------------------------------------------------------------

void TXc12XFEditor::BeginEdit(TXc12XF* AXF) {
    if (!AXF) {
        AXF = FStyles->XFs().DefaultXF();
    } else {
        // The format to edit may have no uses yet, and compaction would then free it before it is
        // read below. It is locked for that call, and the lock is taken off again only if it was
        // set here.
        bool lock = !AXF->Locked();
        if (lock) AXF->SetLocked(true);
        CompactStyles();
        if (lock) AXF->SetLocked(false);
    }
    // EndEdit reads this format again, so it must still exist then; no compaction may free it
    // between the two calls.
    FOrigXF = AXF;
    FXF->AssignProps(*AXF);
    // The parts are copied by value, so the setters never alter a stored part that other formats
    // share.
    FNumFmt->Value = AXF->NumFmt()->Value;
    FFont->Assign(*AXF->Font());
    FFill->Assign(*AXF->Fill());
    FBorder->Assign(*AXF->Border());
    FProtectChanged = FAlignChanged = FNumFmtChanged = false;
    FFontChanged = FFillChanged = FBorderChanged = false;
}

// Returns an equal existing format or builds a new one. It takes no use of the result; UseStyle
// does that.
TXc12XF* TXc12XFEditor::EndEdit() {
    TXc12XFs& xfs = FStyles->XFs();
    // A group whose writes all equalled its values keeps the starting format's part, so the
    // look-up compares exactly what the result would hold.
    if (!FNumFmtChanged) FNumFmt->Value = FOrigXF->NumFmt()->Value;
    // For example, SetFontName("ARIAL") on "Arial" stores the new spelling but sets no flag; here
    // the copy gets "Arial" back.
    if (!FFontChanged) FFont->Assign(*FOrigXF->Font());
    if (!FFillChanged) FFill->Assign(*FOrigXF->Fill());
    if (!FBorderChanged) FBorder->Assign(*FOrigXF->Border());
    if (TXc12XF* found = xfs.Find(*FXF)) return found;
    // May reuse a slot that Compact emptied.
    TXc12XF* r = xfs.AddOrGetFree();
    r->AssignProps(*FXF);
    // The bits already set are kept; a changed group adds its own bit.
    TXc12ApplyFormats apply = r->Apply();
    auto flag = [&](bool changed, TXc12ApplyFormat f) {
        if (changed) apply |= ApplyBit(f);
    };
    flag(FProtectChanged, eafProtection);
    flag(FAlignChanged, eafAlignment);
    if (FNumFmtChanged) {
        TXc12NumberFormat* nf = FStyles->NumFmts().Find(*FNumFmt);
        if (!nf) (nf = FStyles->NumFmts().Add())->Value = FNumFmt->Value;
        r->SetNumFmt(nf);
    } else {
        r->SetNumFmt(FOrigXF->NumFmt());
    }
    flag(FNumFmtChanged, eafNumberFormat);
    // An unchanged part is the starting format's own, and an equal part in the list is shared.
    // Otherwise the list gets a copy, never the editor's object, which the next BeginEdit
    // overwrites.
    auto part = [&](auto& list, auto* edited, auto* orig, bool changed) {
        if (!changed) return orig;
        if (auto* found = list.Find(*edited)) return found;
        auto copy = std::make_unique<std::remove_pointer_t<decltype(edited)>>();
        copy->Assign(*edited);
        return list.Add(std::move(copy));
    };
    r->SetFont(part(FStyles->Fonts(), FFont.get(), FOrigXF->Font(), FFontChanged));
    r->SetFill(part(FStyles->Fills(), FFill.get(), FOrigXF->Fill(), FFillChanged));
    r->SetBorder(part(FStyles->Borders(), FBorder.get(), FOrigXF->Border(), FBorderChanged));
    flag(FFontChanged, eafFont);
    flag(FFillChanged, eafFill);
    flag(FBorderChanged, eafBorder);
    r->SetApply(apply);
    r->SetXF(nullptr);
    return r;
}

// ---- Editor: setters ------------------------------------------------------------------------

namespace {
// Folds a to z only. Other bytes, such as those of UTF-8 letters, must match exactly.
bool AsciiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
} // namespace

void TXc12XFEditor::SetFontName(const std::string& A) {
    // Compared before the new value is stored. The flag is never taken back: a size set from 10 to
    // 12 and back to 10 still counts as changed, and EndEdit then finds the equal font in the
    // list.
    FFontChanged |= !AsciiSameText(FFont->Name, A);
    FFont->Name = A;
}
void TXc12XFEditor::SetFontCharset(std::uint8_t A) {
    FFontChanged |= FFont->Charset != A;
    FFont->Charset = A;
}
void TXc12XFEditor::SetFontFamily(int32_t A) {
    FFontChanged |= FFont->Family != A;
    FFont->Family = A;
}
void TXc12XFEditor::SetFontColorRGB(uint32_t A) {
    FFontChanged |= !Xc12ColorEqual(FFont->Color, A);
    FFont->Color = RGBColorToXc12(A);
}
void TXc12XFEditor::SetFontColor(const TXc12Color& A) {
    FFontChanged |= !Xc12ColorEqual(FFont->Color, A);
    FFont->Color = A;
}
void TXc12XFEditor::SetFontSize(double A) {
    FFontChanged |= FFont->Size != A;
    FFont->Size = A;
}
void TXc12XFEditor::SetFontStyle(TXc12FontStyles A) {
    FFontChanged |= FFont->Style != A;
    FFont->Style = A;
}
void TXc12XFEditor::SetFontSubSuperScript(TXc12SubSuperscript A) {
    FFontChanged |= FFont->SubSuperscript != A;
    FFont->SubSuperscript = A;
}
void TXc12XFEditor::SetFontUnderline(TXc12Underline A) {
    FFontChanged |= FFont->Underline != A;
    FFont->Underline = A;
}

// The first change of the fill group makes the fill solid, before the new value is stored.
void TXc12XFEditor::FillChanging(bool differs) {
    // Acts once per edit, so a pattern set after the colours stays, while a first colour change
    // replaces the starting pattern with solid. To keep a pattern, set it last.
    if (FFillChanged || !differs) return;
    FFillChanged = true;
    FFill->PatternType = efpSolid;
}
void TXc12XFEditor::SetFillColor(const TXc12Color& A) {
    FillChanging(!Xc12ColorEqual(FFill->FgColor, A));
    FFill->FgColor = A;
}
void TXc12XFEditor::SetFillBgColor(const TXc12Color& A) {
    FillChanging(!Xc12ColorEqual(FFill->BgColor, A));
    FFill->BgColor = A;
}
void TXc12XFEditor::SetFillColorRGB(uint32_t A) {
    // Compared as resolved RGB, so a palette colour that shows the same RGB is no change, and
    // EndEdit restores it.
    FillChanging(Xc12ColorToRGB(FFill->FgColor, 0, FStyles->Colors()) != A);
    FFill->FgColor = RGBColorToXc12(A);
}
void TXc12XFEditor::SetFillBgColorRGB(uint32_t A) {
    FillChanging(Xc12ColorToRGB(FFill->BgColor, 0, FStyles->Colors()) != A);
    FFill->BgColor = RGBColorToXc12(A);
}
void TXc12XFEditor::SetFillPattern(TXc12FillPattern A) {
    FillChanging(FFill->PatternType != A);
    FFill->PatternType = A;
}

void TXc12XFEditor::SetNumberFormat(const std::string& A) {
    // Blank text leaves the number format as it is; other text is stored untrimmed.
    if (rtl::TrimView(A).empty()) return;
    FNumFmtChanged |= FNumFmt->Value != A;
    FNumFmt->Value = A;
}

void TXc12XFEditor::SetBorderColor(TXc12Border::TLine L, const TXc12Color& A) {
    // One flag covers all lines of the border.
    FBorderChanged |= !Xc12ColorEqual(FBorder->Lines[L].Color, A);
    FBorder->Lines[L].Color = A;
}
void TXc12XFEditor::SetBorderColorRGB(TXc12Border::TLine L, uint32_t A) {
    FBorderChanged |= FBorder->Lines[L].ColorRGB(FStyles->Colors()) != A;
    FBorder->Lines[L].SetColorRGB(A);
}
void TXc12XFEditor::SetBorderStyle(TXc12Border::TLine L, TXc12CellBorderStyle A) {
    FBorderChanged |= FBorder->Lines[L].Style != A;
    FBorder->Lines[L].Style = A;
}

void TXc12XFEditor::SetProtection(TXc12CellProtection P, bool A) {
    // Changes one bit and leaves the others. If p is binary 01 and the bit of P is 10, setting
    // gives 11, and clearing gives 01, which is no change.
    TXc12CellProtections p = FXF->Protection();
    TXc12CellProtections n = A ? (p | CellProtectionBit(P)) : (p & ~CellProtectionBit(P));
    FProtectChanged |= n != p;
    FXF->SetProtection(n);
}

// Alignment lies in FXF itself. The comparison is exact, so without a change it still equals the
// starting format and EndEdit has nothing to restore.
template <class V> void TXc12XFEditor::Align(V TXc12CellAlignment::*M, V A) {
    FAlignChanged |= FXF->Alignment().*M != A;
    FXF->AlignmentW().*M = A;
}
void TXc12XFEditor::SetAlignHoriz(TXc12HorizAlignment A) {
    Align(&TXc12CellAlignment::HorizAlignment, A);
}
void TXc12XFEditor::SetAlignVert(TXc12VertAlignment A) {
    Align(&TXc12CellAlignment::VertAlignment, A);
}
void TXc12XFEditor::SetAlignRotation(int32_t A) {
    Align(&TXc12CellAlignment::Rotation, A);
}
// Replaces the whole option set; options to be kept must be included in A.
void TXc12XFEditor::SetAlignOptions(TXc12AlignmentOptions A) {
    Align(&TXc12CellAlignment::Options, A);
}
void TXc12XFEditor::SetAlignIndent(int32_t A) {
    Align(&TXc12CellAlignment::Indent, A);
}
void TXc12XFEditor::SetAlignRelIndent(int32_t A) {
    Align(&TXc12CellAlignment::RelativeIndent, A);
}
void TXc12XFEditor::SetAlignReadingOrder(TXc12ReadOrder A) {
    Align(&TXc12CellAlignment::ReadingOrder, A);
}

} // namespace xls
