// The painter's grid (table) objects: the box, each cell's content clipped to its cell, and the
// lines between the cells and rows.
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

namespace {

// A row height or cell width: a percentage of the table's size, otherwise its number.
double Extent(const TQvGDIValue* AValue, double ABase) {
    return AValue->GetValPercent() ? AValue->GetAsFloat() * ABase : AValue->GetAsFloat();
}

// The cell's text follows the cell's alignment: its anchor and its x in the cell (left edge,
// middle or right edge). Only values that differ are stored.
void AlignCellText(TQvGDICellObject* ACell, double AWidth) {
    TQvGDITextObject* text = ACell->Text();
    if (!text) return;
    const TQvGDIAlign align = ACell->HAlign()->ValueEnum();
    if (text->HAlign()->ValueEnum() != align) text->HAlign()->SetValueEnum(align);
    const double x = align == qgaLeading    ? 0
                     : align == qgaCenter   ? AWidth / 2
                     : align == qgaTrailing ? AWidth
                                            : text->X(0);
    if (text->X(0) != x) text->GetCoordX(0)->SetAsFloat(x);
}

} // namespace

// The cell texts' alignment is stored while painting, inside an update bracket that is
// cancelled and with the drawing's changed flag kept: painting neither asks for another paint
// nor marks the drawing changed.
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
            const double cw = autoSize ? w / row->Count() : Extent(cell->Width(), w);
            DoCell(cell, cx, ry, cw, rh);
            DoObjStroke(AGrid);
            FGDI->Line(cx, ry, cx, ry + rh);
            cx += cw;
        }
        FGDI->Line(x, ry, x + w, ry);
        ry += rh;
    }
}

void TQvGDIPaintObjects::DoCell(TQvGDICellObject* ACell, double AX, double AY, double AWidth,
                                double AHeight) {
    TQvGDIManager* manager = ACell->Manager();
    const bool dirty = manager && manager->Dirty();
    if (manager) manager->BeginUpdate();
    auto end = [&] {
        if (!manager) return;
        manager->SetDirty(dirty);
        manager->CancelUpdate();
    };
    try {
        AlignCellText(ACell, AWidth);
    } catch (...) {
        end();
        throw;
    }
    end();
    FGDI->BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    PushMatrix();
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) m->Translate(AX, AY);
    try {
        DoGroup(ACell);
    } catch (...) {
        PopMatrix();
        FGDI->EndClipRect();
        throw;
    }
    PopMatrix();
    FGDI->EndClipRect();
}
