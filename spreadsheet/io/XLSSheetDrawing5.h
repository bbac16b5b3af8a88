// The drawing document the workbook model keeps for every sheet: the DrawingML tree of the
// sheet's drawing part (xdr:wsDr with its anchors, pictures, shapes and chart frames), which the
// package reader loads and the package writer saves, and which the drawing interface edits.
#pragma once

#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <map>
#include <string>

namespace xls {

class TXc12DataWorksheet;
class TXc12GraphicManager;

class TXLSSheetDrawingDoc : public TXc12SheetDrawing, public xdr::TVRKDocXLSXDrawing {
public:
    explicit TXLSSheetDrawingDoc(TXc12GraphicManager* AGrManager)
        : xdr::TVRKDocXLSXDrawing(AGrManager) {}
    void ClearWsDr() override {
        GetWsDr().Clear();
        FLinks.clear();
    }

    // The click and hover hyperlinks of the drawing's objects name relationships of the drawing
    // part: relationship id -> target, as the tree's ids name them (read with the part, made
    // anew with every write).
    std::map<std::string, std::string> FLinks;
};

// The sheet's drawing document; nullptr when the class factory made a drawing without one (the
// drawing part then stays with the package keeper as read).
inline TXLSSheetDrawingDoc* SheetDrawingDoc(TXc12SheetDrawing& ADrawing) {
    return dynamic_cast<TXLSSheetDrawingDoc*>(&ADrawing);
}

} // namespace xls
