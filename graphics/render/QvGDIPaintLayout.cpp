// The layout step before a paint: grid cell texts aligned as their cells say.
#include "graphics/render/QvGDIPaintLayout.h"

#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"

double QvGDICellWidth(const TQvGDIGridObject* AGrid, const TQvGDIRowObject* ARow,
                      const TQvGDICellObject* ACell, double AGridWidth) {
    if (AGrid->AutoSize()->GetAsBoolean()) return AGridWidth / ARow->Count();
    const TQvGDIValue* width = ACell->Width();
    return width->GetValPercent() ? width->GetAsFloat() * AGridWidth : width->GetAsFloat();
}

void TQvGDIPaintLayout::Layout(TQvGDIObject* AObject, const TQvGDIRectF& ACoords,
                               const TQvGDIViewBoxObject* ARoot) {
    FCoords = ACoords;
    FRoot = ARoot;
    TQvGDIManager* manager = AObject->Manager();
    const bool dirty = manager && manager->Dirty();
    if (manager) manager->BeginUpdate();
    auto end = [&] {
        if (!manager) return;
        manager->SetDirty(dirty);
        manager->CancelUpdate();
    };
    try {
        DoObject(AObject, true);
    } catch (...) {
        UnwindWalk();
        end();
        throw;
    }
    end();
}

void TQvGDIPaintLayout::DoGroup(TQvGDIGroupObject* AGroup) {
    if (!AGroup->CanPaint() || !DoGroupBegin(AGroup)) return;
    for (int i = 0; i < AGroup->Count(); ++i) {
        TQvGDIObject* child = AGroup->GetItems(i);
        if (child->Visible()->GetAsBoolean()) DoObject(child, true);
    }
    DoGroupEnd(AGroup);
}

// Transforms move no coordinate rectangle: only groups and grids matter here.
void TQvGDIPaintLayout::DoObject(TQvGDIObject* AObject, bool) {
    if (AObject->Type() == qgotGrid)
        DoGrid(static_cast<TQvGDIGridObject*>(AObject));
    else if (QvGDIIsGroupKind(AObject->Type()))
        DoGroup(static_cast<TQvGDIGroupObject*>(AObject));
}

// Only values that differ are stored.
void TQvGDIPaintLayout::DoGrid(TQvGDIGridObject* AGrid) {
    const double w = GetWidth(AGrid->Width());
    for (int i = 0; i < AGrid->Count(); ++i) {
        TQvGDIRowObject* row = AGrid->GetRows(i);
        for (int j = 0; j < row->Count(); ++j) {
            TQvGDICellObject* cell = row->GetCells(j);
            if (TQvGDITextObject* text = cell->Text()) {
                const double cw = QvGDICellWidth(AGrid, row, cell, w);
                const TQvGDIAlign align = cell->HAlign()->ValueEnum();
                if (text->HAlign()->ValueEnum() != align) text->HAlign()->SetValueEnum(align);
                const double x = align == qgaLeading    ? 0
                                 : align == qgaCenter   ? cw / 2
                                 : align == qgaTrailing ? cw
                                                        : text->X(0);
                if (text->X(0) != x) text->GetCoordX(0)->SetAsFloat(x);
            }
            DoGroup(cell);
        }
    }
}
