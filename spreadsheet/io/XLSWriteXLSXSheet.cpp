// The package writer's worksheets: the part with its columns, rows and cells streamed from
// the cell store through the row and cell write events, merged areas and hyperlinks.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <cmath>

namespace xls {

namespace {

// The text of a formula cell: decoded tokens, or the text it was stored with.
std::string FormulaText(TXLSCellMMU& ACells, const TXLSCellItem& AItem, TXLSFormulaHandler* AF,
                        int32_t ASheet) {
    if (ACells.IsFormulaCompiled(AItem)) {
        if (!AF) return {};
        const std::uint8_t* ptgs = nullptr;
        int32_t n = ACells.GetFormulaPtgs(AItem, ptgs);
        return AF->DecodeFormula(&ACells, ASheet, ptgs, n, true);
    }
    return ACells.GetFormula(AItem);
}

// One cell of the store into the reused cell element.
void PutCell(TXLSCellMMU& C, int32_t ACol, int32_t ARow, const TXLSCellItem& AItem,
             TXLSFormulaHandler* AF, int32_t ASheet, sml::TCT_Cell& E) {
    E.FR = ColRowToRefStr(ACol, ARow);
    E.FS = static_cast<uint32_t>(C.GetStyle(AItem));
    TXLSCellType t = C.CellType(AItem);
    if (t >= xctFloatFormula) {
        TXLSCellFormulaType ft = C.FormulaType(AItem);
        bool child = ft == xcftArrayChild || ft == xcftDataTableChild || ft == xcftArrayChild97;
        if (!child) {
            E.FF.FContent = FormulaText(C, AItem, AF, ASheet);
            E.FF.FWasRead = true;
            TXLSFormulaArea a;
            if ((ft == xcftArray || ft == xcftDataTable) && C.GetFormulaTargetArea(AItem, a)) {
                E.FF.FT = ft == xcftArray ? sml::stcftArray : sml::stcftDataTable;
                E.FF.FRef = AreaToRefStr(a.Col1, a.Row1, a.Col2, a.Row2);
            }
        }
    }
    switch (t) {
    case xctBoolean:
        E.FT = sml::stctB;
        E.FV = C.GetBoolean(AItem) ? "1" : "0";
        break;
    case xctError:
        E.FT = sml::stctE;
        E.FV = CellErrorToErrorText(C.GetError(AItem));
        break;
    case xctString:
        E.FT = sml::stctS;
        E.FV = std::to_string(C.GetStringSST(AItem));
        break;
    case xctFloat:
        E.FV = XLSNumberText(C.GetFloat(AItem));
        break;
    case xctFloatFormula:
        E.FV = XLSNumberText(C.GetFormulaValFloat(AItem));
        break;
    case xctBooleanFormula:
        E.FT = sml::stctB;
        E.FV = C.GetFormulaValBoolean(AItem) ? "1" : "0";
        break;
    case xctErrorFormula:
        E.FT = sml::stctE;
        E.FV = CellErrorToErrorText(C.GetFormulaValError(AItem));
        break;
    case xctStringFormula:
        E.FT = sml::stctStr;
        E.FV = C.GetFormulaValString(AItem);
        break;
    default: // a blank keeps its style only
        break;
    }
    if (!E.FV.empty() || t == xctStringFormula) E.FRd.set(6);
}

} // namespace

void TXLSWriteXLSX::WriteSheet(int32_t AIndex, int32_t AFileIndex) {
    TXc12DataWorksheet& sheet = FManager.Worksheets().GetItems(AIndex);
    TXc12FileData& files = FManager.FileData();
    TOPC_XLSX& opc = files.OPC();
    TOPCItem* part = opc.CreateSheet(AFileIndex);
    sheet.RId = part->GetId();
    files.WriteUnusedDataSheet(AIndex, part);

    sml::TVRKDocXLSX doc;
    sml::TCT_Worksheet& ws = doc.Worksheet();
    TXLSCellMMU& cells = sheet.Cells();
    cells.CalcDimensions();
    const TXLSCellArea& d = cells.Dimension();
    ws.FDimension.FRef = d.Col1 == d.Col2 && d.Row1 == d.Row2
                             ? ColRowToRefStr(d.Col1, d.Row1)
                             : AreaToRefStr(d.Col1, d.Row1, d.Col2, d.Row2);

    // Columns, in the order they stand.
    TXc12Columns& columns = sheet.Columns();
    int32_t nextCol = 0;
    // One cols element, filled by the event below, when the sheet has column records.
    for (int32_t i = 0; i < columns.Count(); ++i)
        if (columns.GetItems(i)) {
            ws.FColsVrkList.Add();
            break;
        }
    doc.FOnWriteWorksheetColsCol = [&](void* ASender, bool& AWrite) {
        while (nextCol < columns.Count() && !columns.GetItems(nextCol))
            ++nextCol;
        if (nextCol >= columns.Count()) return;
        const TXc12Column& c = *columns.GetItems(nextCol++);
        auto* e = static_cast<sml::TCT_Col*>(ASender);
        e->FMin = static_cast<uint32_t>(c.Min + 1);
        e->FMax = static_cast<uint32_t>(c.Max + 1);
        e->FWidth = c.Width;
        e->FRd.set(2);
        e->FStyle = c.Style ? static_cast<uint32_t>(c.Style->Index()) : 0;
        e->FHidden = c.Options & (1u << xcoHidden);
        e->FBestFit = c.Options & (1u << xcoBestFit);
        e->FCustomWidth = c.Options & (1u << xcoCustomWidth);
        e->FPhonetic = c.Options & (1u << xcoPhonetic);
        e->FCollapsed = c.Options & (1u << xcoCollapsed);
        e->FOutlineLevel = static_cast<uint32_t>(c.OutlineLevel);
        AWrite = true;
    };

    // Rows and cells straight from the store.
    bool started = false;
    ws.FSheetData.FOnWriteRow = [&](void* ASender, bool& AWrite) {
        bool more = started ? cells.IterateNextRow() : cells.BeginIterate(0);
        started = true;
        if (!more) return;
        auto* r = static_cast<sml::TCT_Row*>(ASender);
        r->Clear();
        TXLSMMURowHeader h = TXLSMMURowHeader::Read(cells.IterRow());
        r->FR = static_cast<uint32_t>(cells.IterCellRow() + 1);
        r->FS = h.Style;
        r->FCustomFormat = h.Style != 0;
        if (h.Height != 0xFFFF && (h.Options & (1u << xroCustomHeight))) r->FHt = h.Height / 20.0;
        r->FHidden = h.Options & (1u << xroHidden);
        r->FCustomHeight = h.Options & (1u << xroCustomHeight);
        r->FCollapsed = h.Options & (1u << xroCollapsed);
        r->FThickTop = h.Options & (1u << xroThickTop);
        r->FThickBot = h.Options & (1u << xroThickBottom);
        r->FPh = h.Options & (1u << xroPhonetic);
        r->FOutlineLevel = h.OutlineLevel;
        AWrite = true;
    };
    ws.FSheetData.FRow.FOnWriteC = [&](void* ASender, bool& AWrite) {
        if (!cells.IterateNextCol()) return;
        auto* c = static_cast<sml::TCT_Cell*>(ASender);
        c->Clear();
        PutCell(cells, cells.IterCellCol(), cells.IterCellRow(), cells.IterCell(), FFormulas,
                AIndex, *c);
        AWrite = true;
    };

    TXc12MergedCells& merged = sheet.MergedCells();
    int32_t nextMerge = 0;
    ws.FMergeCells.FOnWriteMergeCell = [&](void* ASender, bool& AWrite) {
        if (nextMerge >= merged.Count()) return;
        const TXc12MergedCell& a = merged.GetItems(nextMerge++);
        static_cast<sml::TCT_MergeCell*>(ASender)->FRef =
            AreaToRefStr(a.Col1(), a.Row1(), a.Col2(), a.Row2());
        AWrite = true;
    };

    // Links within the workbook are written as a location, others as an external
    // relationship of the sheet part.
    TXc12Hyperlinks& links = sheet.Hyperlinks();
    int32_t nextLink = 0;
    ws.FHyperlinks.FOnWriteHyperlink = [&](void* ASender, bool& AWrite) {
        if (nextLink >= links.Count()) return;
        const TXc12Hyperlink& l = links.GetItems(nextLink++);
        auto* e = static_cast<sml::TCT_Hyperlink*>(ASender);
        e->FRef = AreaToRefStr(l.Col1(), l.Row1(), l.Col2(), l.Row2());
        e->FLocation = l.Location;
        e->FDisplay = l.Display;
        e->FTooltip = l.Tooltip;
        if (!l.Address().empty() && l.Address() != l.Location)
            e->FR_Id = opc.CreateHyperlink(part, l.Address())->GetId();
        AWrite = true;
    };

    std::unique_ptr<rtl::TMemoryStream> out = opc.ItemCreateStream(part);
    doc.SaveToStream(*out, &ws);
    opc.ItemCloseStream(part, std::move(out));
    opc.ItemClose(part);
    opc.CloseSheet();
}

} // namespace xls
