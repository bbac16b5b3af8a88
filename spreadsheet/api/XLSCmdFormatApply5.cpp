// Applying a formatting command to cells, areas, whole columns, whole rows and the sheet.
#include "spreadsheet/api/XLSCmdFormat5.h"

#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cstring>

namespace xls {

namespace {
// Zero-based last column and row: 0x3FFF is 16383 (16384 columns) and 0xFFFFF is 1048575 (1048576
// rows).
constexpr int32_t kMaxCol = 0x3FFF;
constexpr int32_t kMaxRow = 0xFFFFF;

// The side set of a position of the area C1..C2, R1..R2.
TCmdBorderSides Sides(int32_t C, int32_t R, int32_t C1, int32_t R1, int32_t C2, int32_t R2) {
    // The first and last tests are independent, so a single cell gets all four outer sides (15).
    // In a 2 by 2 area the top left cell gets Top, Left and both inside sides, 1 + 2 + 16 + 32 =
    // 51, and the bottom right cell gets only 4 + 8 = 12.
    TCmdBorderSides s = 0;
    if (R == R1) s |= SideBit(cbsTop);
    if (R == R2) s |= SideBit(cbsBottom);
    if (C == C1) s |= SideBit(cbsLeft);
    if (C == C2) s |= SideBit(cbsRight);
    if (R < R2) s |= SideBit(cbsInsideHoriz);
    if (C < C2) s |= SideBit(cbsInsideVert);
    return s;
}
} // namespace

void TXLSCmdFormat::CheckSheet() const {
    if (!FSheet || !FCells) throw EXLSError("No worksheet defined fo Apply");
}

// Recorded commands become property changes, once.
void TXLSCmdFormat::ProcessCommands() {
    CheckSheet();
    // The parts may have changed since the previous apply, so results remembered from it no longer
    // hold.
    FMade.clear();
    for (int32_t i = 0; i < FCommands.Count(); ++i) {
        const TXLSCmdFormatValue& v = *FCommands.Items(i);
        switch (v.Command()) {
        case xcfcCellColor:
            FFill.BackgroundColor().SetRGB(static_cast<uint32_t>(v.GetAsInteger()));
            break;
        case xcfcBorderBottomColor:
            // SetSide takes the style and colour current at the time of the call, so both are set
            // before it. They stay in the border part afterwards.
            FBorder.SetStyle(cbsMedium);
            FBorder.Color().SetRGB(static_cast<uint32_t>(v.GetAsInteger()));
            FBorder.SetSide(cbsBottom, true);
            break;
        case xcfcFontSize:
            FFont.SetSize(v.GetAsFloat());
            break;
        case xcfcFontBold:
            FFont.SetBold(true);
            break;
        case xcfcFontItalic:
            FFont.SetItalic(true);
            break;
        case xcfcIndent:
            FAlignment.SetIndent(v.GetAsInteger());
            break;
        }
    }
    // Emptying the list makes a second call harmless, which matters because Apply can hand over to
    // ApplyCols or ApplyRows and they call this again. The parts keep the properties set here.
    FCommands.Clear();
}

TXc12XF* TXLSCmdFormat::PositionDefault(int32_t ACol, int32_t ARow) const {
    // A column whose format is number 0 counts as unformatted, so the row's format decides
    // instead.
    if (FColumns)
        if (const TXc12Column* c = FColumns->FindRecord(ACol);
            c && c->Style && c->Style->Index() != 0)
            return c->Style;
    return FStyles->XFs().Items(FCells->GetRowStyle(ARow));
}

// The cell keeps its text in a shared string of its own whose run fonts carry the font
// changes; other cells showing the old string keep theirs.
void TXLSCmdFormat::ApplyRich(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell,
                              int32_t AStyle) {
    TXc12DynFontRunArray runs;
    std::string text = FCells->GetString(ACell, runs);
    TXc12DynFontRunArray merged(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TXc12FontRun& run = runs[i];
        TXc12Font f;
        f.Assign(*run.Font);
        MergeFont(f);
        TXc12Font* found = FStyles->Fonts().Find(f);
        if (!found) {
            auto copy = std::make_unique<TXc12Font>();
            copy->Assign(f);
            found = FStyles->Fonts().Add(std::move(copy));
        }
        // Each run takes its own use of the font, also when several runs end up with the same one.
        found->IncRef();
        merged[i] = {run.Index, found};
    }
    int32_t sst = FSheet->SST()->AddFormattedString(text, merged);
    // The text and runs were copied out above, since ACell must not be read once its cell is
    // deleted.
    FCells->DeleteCell(ACol, ARow);
    FCells->StoreString(ACol, ARow, AStyle, sst);
}

// Without a stored cell the position is left alone, or gets a blank cell when blanks are added. A
// stored cell keeps its value and only its format changes, starting from its own format in merge
// mode and from the default format in replace mode.
void TXLSCmdFormat::ApplyCell(int32_t ACol, int32_t ARow, TCmdBorderSides ASides, bool AAddBlank) {
    TXLSCellItem c;
    if (!FCells->FindCell(ACol, ARow, c)) {
        if (!AAddBlank) return;
        TXc12XF* d =
            FMode == xcfmReplace ? FStyles->XFs().DefaultXF() : PositionDefault(ACol, ARow);
        FCells->StoreBlank(ACol, ARow, CachedXF(d, ASides)->Index());
        return;
    }
    TXc12XF* from = FMode == xcfmReplace ? FStyles->XFs().DefaultXF()
                                         : FStyles->XFs().Items(FCells->GetStyle(c));
    int32_t style = CachedXF(from, ASides)->Index();
    // Run fonts need rewriting only when the font part takes part in the command; a string without
    // runs is restyled like any other cell.
    if (FAssigneds[cfoFont] && FCells->CellType(c) == xctString) {
        TXc12DynFontRunArray runs;
        FCells->GetString(c, runs);
        if (!runs.empty()) return ApplyRich(ACol, ARow, c, style);
    }
    FCells->SetStyle(ACol, ARow, c, style);
}

void TXLSCmdFormat::ApplyArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                              bool AAddBlank, bool ADiagonals) {
    // Replace mode draws no diagonals by position; merge mode adds the diagonals set to True.
    TCmdBorderSides diag =
        ADiagonals && FMode == xcfmMerge
            ? static_cast<TCmdBorderSides>(FBorder.TrueSides() &
                                           (SideBit(cbsDiagLeft) | SideBit(cbsDiagRight)))
            : 0;
    // With DiagLeft set to True, a cell away from the last row and column and from the first ones
    // gets 16 + 32 + 64 = 112.
    auto sides = [&](int32_t c, int32_t r) {
        return static_cast<TCmdBorderSides>(Sides(c, r, ACol1, ARow1, ACol2, ARow2) | diag);
    };
    if (AAddBlank) {
        for (int32_t r = ARow1; r <= ARow2; ++r)
            for (int32_t c = ACol1; c <= ACol2; ++c)
                ApplyCell(c, r, sides(c, r), true);
        return;
    }
    // Stored cells only: row by row through the rows that hold a vector.
    std::vector<int32_t> cols;
    // Starts one row early because IterateNextRow moves on before the row is read; for row 0 this
    // passes -1.
    FCells->BeginIterateRow(ARow1 - 1);
    while (FCells->IterateNextRow()) {
        int32_t r = FCells->IterCellRow();
        if (r > ARow2) break;
        // The columns are gathered before any cell is changed, because ApplyRich deletes and
        // stores cells again, which must not happen while the row's cells are being iterated.
        cols.clear();
        FCells->BeginIterateCol();
        while (FCells->IterateNextCol()) {
            int32_t c = FCells->IterCellCol();
            if (c > ACol2) break;
            if (c >= ACol1) cols.push_back(c);
        }
        for (int32_t c : cols)
            ApplyCell(c, r, sides(c, r), false);
    }
}

void TXLSCmdFormat::GrowRows(int32_t ARow1, int32_t ARow2) {
    // Rows grow only on request and only when a font size has been applied.
    if (!FRows || !FSetRowHeight || FMaxFontSize <= 0) return;
    // A 20 point font asks for a height of 24. Rows already that high and rows with a custom
    // height stay as they are, so nothing shrinks.
    double want = FMaxFontSize + 4;
    for (int32_t r = ARow1; r <= ARow2; ++r) {
        TXLSRow& row = FRows->Items(r);
        if (!row.CustomHeight() && row.HeightPt() < want) FRows->Items(r).SetHeightPt(want);
    }
}

void TXLSCmdFormat::Apply(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    ProcessCommands();
    // Ordering comes before cutting to the sheet: columns 5 to -2 become -2 to 5, then 0 to 5. An
    // area wholly outside ends up reversed, such as 20000 to 16383, and is dropped below.
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    ACol1 = std::max(ACol1, 0);
    ARow1 = std::max(ARow1, 0);
    ACol2 = std::min(ACol2, kMaxCol);
    ARow2 = std::min(ARow2, kMaxRow);
    if (ACol1 > ACol2 || ARow1 > ARow2) return;
    // Tested before the columns, so an area covering the whole sheet goes to ApplyCols. Both
    // shortcuts leave out GrowRows and the adding of blanks.
    if (ARow1 == 0 && ARow2 == kMaxRow) return ApplyCols(ACol1, ACol2);
    if (ACol1 == 0 && ACol2 == kMaxCol) return ApplyRows(ARow1, ARow2);
    ApplyArea(ACol1, ARow1, ACol2, ARow2, FAddBlank, true);
    GrowRows(ARow1, ARow2);
}

void TXLSCmdFormat::Apply() {
    CheckSheet();
    if (!FAreas) return;
    // Each area is applied by itself, so outline sides follow the edges of each one.
    for (int32_t i = 0; i < FAreas->Count(); ++i) {
        const TCellArea& a = FAreas->Items(i);
        Apply(a.GetCol1(), a.GetRow1(), a.GetCol2(), a.GetRow2());
    }
}

void TXLSCmdFormat::ApplyCols(int32_t ACol1, int32_t ACol2) {
    ProcessCommands();
    ACol1 = std::clamp(ACol1, 0, kMaxCol);
    ACol2 = std::clamp(ACol2, 0, kMaxCol);
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    // A column format has no position within an area, so it takes the sides set to True as they
    // are.
    TCmdBorderSides s = FBorder.TrueSides();
    TXc12XFEditor& editor = FStyles->XFEditor();
    if (FColumns) {
        TXc12XF* f = CachedXF(FStyles->XFs().DefaultXF(), s);
        TXLSColumnPieces pieces;
        if (FColumns->BeginSetStyle(ACol1, ACol2, f, pieces)) {
            for (TXc12Column& p : pieces) {
                TXc12XF* old = p.Style ? p.Style : FStyles->XFs().DefaultXF();
                TXc12XF* nf = FMode == xcfmReplace ? f : CachedXF(old, s);
                // The new format is taken into use before the old one is released; when both are
                // the same format, the reverse order could drop its last use.
                editor.UseStyle(nf);
                editor.FreeStyle(old);
                p.Style = nf;
            }
            FColumns->EndSetStyle(pieces);
        }
    }
    // Stored cells carry formats of their own, so they are restyled as well, with sides by their
    // position in the area.
    ApplyArea(ACol1, 0, ACol2, kMaxRow, false, false);
}

void TXLSCmdFormat::ApplyRows(int32_t ARow1, int32_t ARow2) {
    ProcessCommands();
    ARow1 = std::clamp(ARow1, 0, kMaxRow);
    ARow2 = std::clamp(ARow2, 0, kMaxRow);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    TCmdBorderSides s = FBorder.TrueSides();
    for (int32_t r = ARow1; r <= ARow2; ++r) {
        TXc12XF* from = FMode == xcfmReplace ? FStyles->XFs().DefaultXF()
                                             : FStyles->XFs().Items(FCells->GetRowStyle(r));
        // The row's format serves positions without a cell; the cells already stored are handled
        // by the ApplyArea call below.
        FCells->SetRowStyle(r, CachedXF(from, s)->Index());
    }
    ApplyArea(0, ARow1, kMaxCol, ARow2, false, false);
}

void TXLSCmdFormat::ApplySheet() {
    // These versions have 256 columns, so the last one is 255. Going through the columns covers
    // the sheet without visiting empty positions.
    TExcelVersion v = FManager->Version();
    ApplyCols(0, v >= xvExcel21 && v <= xvExcel97 ? 255 : kMaxCol);
}

} // namespace xls
