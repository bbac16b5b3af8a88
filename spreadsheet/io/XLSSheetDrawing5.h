// The drawing document the workbook model keeps for every sheet: the DrawingML tree of the
// sheet's drawing part (xdr:wsDr with its anchors, pictures, shapes and chart frames), which the
// package reader loads and the package writer saves, and which the drawing interface edits.
#pragma once

#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12FileData5.h"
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
        FDiagrams.Clear();
    }

    // The hyperlinks of the drawing part (of objects, of text runs, inside kept content):
    // relationship id -> target, as read; every write relates them again under the same ids.
    std::map<std::string, std::string> FLinks;
    // The diagram parts (data, layout, quick style, colours, drawing) the part relates to, with
    // the parts below them, kept as read under the drawing's relationship ids, which the kept
    // graphic frames and the diagram data cite.
    TXLSSavedFileDataList FDiagrams;
};

// The sheet's drawing document; nullptr when the class factory made a drawing without one (the
// drawing part then stays with the package keeper as read).
inline TXLSSheetDrawingDoc* SheetDrawingDoc(TXc12SheetDrawing& ADrawing) {
    return dynamic_cast<TXLSSheetDrawingDoc*>(&ADrawing);
}

} // namespace xls
