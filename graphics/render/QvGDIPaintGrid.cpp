// The painter's grid (table) objects: the box, each cell's content clipped to its cell, and the
// lines between the cells and rows.
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintLayout.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

namespace {

// A row height: a percentage of the table's height, otherwise its number.
double Extent(const TQvGDIValue* AValue, double ABase) {
    return AValue->GetValPercent() ? AValue->GetAsFloat() * ABase : AValue->GetAsFloat();
}

} // namespace

void TQvGDIPaintObjects::DoGrid(TQvGDIGridObject* AGrid) {
    const double x = GetX(AGrid->GetCoordX(0)), y = GetY(AGrid->GetCoordY(0));
    const double w = GetWidth(AGrid->Width()), h = GetHeight(AGrid->Height());
    // A table without a fill of its own or its group's shows what lies under it (the brush
    // would otherwise be whatever the object before left).
    if (!AGrid->Fill()->Assigned() && FFillStack.empty()) FGDI->ClearBrush();
    FGDI->FillRectangle(x, y, x + w, y + h);
    const bool autoSize = AGrid->AutoSize()->GetAsBoolean();
    double ry = y;
    for (int i = 0; i < AGrid->Count(); ++i) {
        TQvGDIRowObject* row = AGrid->GetRows(i);
        const double rh = autoSize ? h / AGrid->Count() : Extent(row->Height(), h);
        double cx = x;
        for (int j = 0; j < row->Count(); ++j) {
            TQvGDICellObject* cell = row->GetCells(j);
            const double cw = QvGDICellWidth(AGrid, row, cell, w);
            DoCell(cell, cx, ry, cw, rh);
            DoObjStroke(AGrid);
            FGDI->Line(cx, ry, cx, ry + rh);
            cx += cw;
        }
        FGDI->Line(x, ry, x + w, ry);
        ry += rh;
    }
}

// The cell's text follows the cell's alignment: its anchor, and its x at the cell's left edge,
// middle or right edge (another alignment keeps the text's own x). The painter takes both from
// its scratch, whatever the layout step stored in the text.
void TQvGDIPaintObjects::DoCell(TQvGDICellObject* ACell, double AX, double AY, double AWidth,
                                double AHeight) {
    const TCellText outer = FCellText;
    if (const TQvGDITextObject* text = ACell->Text()) {
        const TQvGDIAlign align = ACell->HAlign()->ValueEnum();
        const double x = align == qgaLeading    ? 0
                         : align == qgaCenter   ? AWidth / 2
                         : align == qgaTrailing ? AWidth
                                                : text->X(0);
        FCellText = {text, align, x};
    }
    FGDI->BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    PushMatrix();
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) m->Translate(AX, AY);
    try {
        DoGroup(ACell);
    } catch (...) {
        FCellText = outer;
        PopMatrix();
        FGDI->EndClipRect();
        throw;
    }
    FCellText = outer;
    PopMatrix();
    FGDI->EndClipRect();
}
