// Shapes and text boxes of a worksheet drawing: the editors through which a caller changes a
// shape's fill and line or a text box's text. Inserting, and the shape and text-box objects,
// are members of the drawing (XLSDrawing5.h); they are defined in XLSDrawingShapes5.cpp.
#pragma once

#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/api/drawing/XLSDrwProps5.h"
#include "spreadsheet/api/drawing/XLSDrwText5.h"

#include <memory>

namespace dml {
class TCT_TextBody;
}

namespace xls {

// A shape's properties (its spPr, made when missing) as fill and line.
class TXLSDrawingEditorShape : public TXLSDrawingEditor {
public:
    TXLSDrawingEditorShape(xdr::TCT_TwoCellAnchor* AAnchor, const TXc12ColorTables* ATheme);
    TXLSDrwShapeProperies& ShapeProperies() { return *FShapeProperies; }

private:
    xdr::TCT_TwoCellAnchor* FAnchor;
    std::unique_ptr<TXLSDrwShapeProperies> FShapeProperies;
};

// A text box's text body as paragraphs and runs.
class TXLSDrawingEditorTextBox : public TXLSDrawingEditor {
public:
    explicit TXLSDrawingEditorTextBox(dml::TCT_TextBody* ABody);
    TXLSDrwTextBody& Body() { return *FBody; }

private:
    dml::TCT_TextBody* FEx12Body;
    std::unique_ptr<TXLSDrwTextBody> FBody;
};

} // namespace xls
