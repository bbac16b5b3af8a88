// The drawing document the workbook model keeps for every sheet: the DrawingML tree of the
// sheet's drawing part (xdr:wsDr with its anchors, pictures, shapes and chart frames), which the
// package reader loads and the package writer saves, and which the drawing interface edits.
#pragma once

#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

namespace xls {

class TXc12DataWorksheet;
class TXc12GraphicManager;

class TXLSSheetDrawingDoc : public TXc12SheetDrawing, public xdr::TVRKDocXLSXDrawing {
public:
    explicit TXLSSheetDrawingDoc(TXc12GraphicManager* AGrManager)
        : xdr::TVRKDocXLSXDrawing(AGrManager) {}
    void ClearWsDr() override { GetWsDr().Clear(); }
};

// The sheet's drawing document; nullptr when the class factory made a drawing without one (the
// drawing part then stays with the package keeper as read).
inline TXLSSheetDrawingDoc* SheetDrawingDoc(TXc12SheetDrawing& ADrawing) {
    return dynamic_cast<TXLSSheetDrawingDoc*>(&ADrawing);
}

} // namespace xls
