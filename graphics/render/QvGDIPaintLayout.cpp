// The layout step before a paint or a hit test: grid cell texts aligned as their cells say,
// text bounds, keyboard scrolling, and the size a fit-to-width paint gives a root.
#include "graphics/render/QvGDIPaintLayout.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>

// With automatic sizing a 300 wide grid gives each of 4 cells 75; otherwise a percentage is held
// as a fraction, so 0.25 of 300 is also 75, and a plain number is used as it is. Painter and
// layout both call this, which keeps text positions and cell clipping in step. The row must have
// at least one cell.
double QvGDICellWidth(const TQvGDIGridObject* AGrid, const TQvGDIRowObject* ARow,
                      const TQvGDICellObject* ACell, double AGridWidth) {
    if (AGrid->AutoSize()->GetAsBoolean()) return AGridWidth / ARow->Count();
    const TQvGDIValue* width = ACell->Width();
    return width->GetValPercent() ? width->GetAsFloat() * AGridWidth : width->GetAsFloat();
}

// Width and height are decided separately: a percentage stays, a plain number is replaced by the
// target's size.
void TQvGDIPaintLayout::FitRoot(TQvGDISvgObject* ARoot, const TQvGDIRectF& ACoords) {
    TQvGDIValueRect* r = ARoot->AddCoords();
    if (!r->Width()->GetValPercent()) r->Width()->SetRawAsFloat(ACoords.Width);
    if (!r->Height()->GetValPercent()) r->Height()->SetRawAsFloat(ACoords.Height);
}

void TQvGDIPaintLayout::Layout(TQvGDIObject* AObject, const TQvGDIRectF& ACoords,
                               const TQvGDIViewBoxObject* ARoot) {
    FCoords = ACoords;
    FRoot = ARoot;
    TQvGDIManager* manager = AObject->Manager();
    // The walk writes alignments, positions and bounds into the drawing. The flag is remembered
    // here and put back at the end, so a layout alone does not leave the drawing marked as
    // changed.
    const bool dirty = manager && manager->Dirty();
    if (manager) manager->BeginUpdate();
    // Composing the font of each text alters the surface's font, so a copy is kept and restored on
    // both ways out.
    TQvGDIFontAbs font;
    font.Assign(*FGDI->Font());
    auto end = [&] {
        FGDI->Font()->Assign(font);
        FGDI->SetFont();
        if (!manager) return;
        manager->SetDirty(dirty);
        manager->CancelUpdate();
    };
    try {
        Walk(AObject);
    } catch (...) {
        UnwindWalk();
        // An exception skips the pop in DoUse, and a use left here would be passed over by the
        // next layout.
        FActiveUses.clear();
        end();
        throw;
    }
    end();
}

void TQvGDIPaintLayout::DoGroup(TQvGDIGroupObject* AGroup) {
    // Objects in a group that cannot be painted, like invisible children, keep the values of their
    // last layout.
    if (!AGroup->CanPaint() || !DoGroupBegin(AGroup)) return;
    for (int i = 0; i < AGroup->Count(); ++i) {
        TQvGDIObject* child = AGroup->GetItems(i);
        if (child->Visible()->GetAsBoolean()) Walk(child);
    }
    DoGroupEnd(AGroup);
}

// Transforms move no coordinate rectangle and change no font: they are not applied.
void TQvGDIPaintLayout::DoObject(TQvGDIObject* AObject, bool) {
    Walk(AObject);
}

void TQvGDIPaintLayout::Walk(TQvGDIObject* AObject) {
    switch (AObject->Type()) {
    case qgotGrid:
        DoGrid(static_cast<TQvGDIGridObject*>(AObject));
        break;
    case qgotUse:
        DoUse(static_cast<TQvGDIUseObject*>(AObject));
        break;
    case qgotText: {
        auto* text = static_cast<TQvGDITextObject*>(AObject);
        // The font has to be composed first, because the text is measured with it.
        ComposeFont(text->Font());
        double w = 0, h = 0;
        MeasureText(text, w, h);
        text->SetBounds(w, h);
        break;
    }
    case qgotCtrlSpinKeyboard: {
        auto* keyboard = static_cast<TQvGDICtrlSpinKeyboardObject*>(AObject);
        // The first character is adjusted only while the strip is shown, from the number that
        // fits.
        if (const TKeyStrip k = KeyboardStrip(keyboard); k.Shown)
            keyboard->SetLeftChar(KeyboardFirst(keyboard, k.Fit));
        break;
    }
    default:
        if (QvGDIIsGroupKind(AObject->Type())) DoGroup(static_cast<TQvGDIGroupObject*>(AObject));
        break;
    }
}

// What a use shows is laid out in the use's place, as the painter draws it there.
void TQvGDIPaintLayout::DoUse(TQvGDIUseObject* AUse) {
    TQvGDIObject* ref = AUse->InstObj() ? AUse->InstObj() : AUse->RefObj();
    // A use met again inside its own content ends the recursion here.
    if (!ref || std::find(FActiveUses.begin(), FActiveUses.end(), AUse) != FActiveUses.end())
        return;
    SetUseViewport(AUse, ref);
    FActiveUses.push_back(AUse);
    Walk(ref);
    FActiveUses.pop_back();
    // The viewport applies to this use's content only; left set, it would affect objects laid out
    // afterwards.
    FHasUseViewport = false;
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
                // The x counts from the cell's left edge, since DoCell moves the origin there: in
                // a cell 80 wide it is 0, 40 or 80. Another alignment keeps the text's own x.
                const double x = align == qgaLeading    ? 0
                                 : align == qgaCenter   ? cw / 2
                                 : align == qgaTrailing ? cw
                                                        : text->X(0);
                if (text->X(0) != x) text->GetCoordX(0)->SetAsFloat(x);
            }
            // Follows the alignment so that the walk meets the text with its final anchor and x;
            // cells without a text are walked too, for their other content.
            DoGroup(cell);
        }
    }
}
