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

    // A hyperlink relationship as read: its target, and whether it was external (a link to a
    // place in the workbook, "#Sheet2!A1", usually is not).
    struct TLink {
        std::string Target;
        bool External = true;
    };
    // The hyperlinks of the drawing part (of objects, of text runs, inside kept content):
    // relationship id -> link, as read; every write relates them again under the same ids and
    // target modes.
    std::map<std::string, TLink> FLinks;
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
