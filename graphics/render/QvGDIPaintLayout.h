#pragma once
// The layout step the painter and the hit tester run before they walk a drawing: what a drawing
// derives from its coordinates and the surface and keeps for the paint, the hit tester, the
// editor and the writer is stored here, so that the paint itself only reads the drawing:
// - the cell texts of grid (table) objects take their cell's alignment: the anchor, and an x at
//   the cell's left edge, middle or right edge;
// - every text gets its bounds, measured in the surface font it is drawn in, before any paint
//   (an object-bounding-box clip, gradient or pattern on a text needs them);
// - an on-screen keyboard scrolls so that its selected key shows;
// - a fit-to-width paint gives a root without a size the size it is painted at (FitRoot).
#include "graphics/render/QvGDIPaintCoords.h"

class TQvGDICellObject;
class TQvGDIGridObject;
class TQvGDIRowObject;
class TQvGDISvgObject;
class TQvGDIUseObject;

// A cell's width in user units: an equal share of the grid's width AGridWidth when the grid
// sizes its cells itself, else the cell's own width (a percentage of AGridWidth, or a number).
double QvGDICellWidth(const TQvGDIGridObject* AGrid, const TQvGDIRowObject* ARow,
                      const TQvGDICellObject* ACell, double AGridWidth);

class TQvGDIPaintLayout : public TQvGDIPaintCoords {
public:
    // AGDI (not owned) holds the drawing matrix the view boxes are fitted on and the fonts texts
    // are measured in; the walk leaves its matrix and font as it found them.
    using TQvGDIPaintCoords::TQvGDIPaintCoords;

    // Lays out what AObject shows (a group and what it holds, what its uses show, or a grid),
    // in the coordinate rectangle ACoords (the base of percentages) under the root AROOT. The
    // changes ask for no repaint and leave the drawing's changed flag as it was.
    void Layout(TQvGDIObject* AObject, const TQvGDIRectF& ACoords,
                const TQvGDIViewBoxObject* ARoot);
    // The size a fit-to-width paint into ACoords gives a root: a root without a coordinate
    // rectangle gets one; its width and height, unless percentages, become ACoords' (a drawing
    // without a size takes the size of its first fitted paint).
    static void FitRoot(TQvGDISvgObject* ARoot, const TQvGDIRectF& ACoords);

protected:
    void DoObjStroke(TQvGDIObject*) override {}
    void DoFont(const TQvGDIFont* AFont) override { ComposeFont(AFont); }
    void DoGroup(TQvGDIGroupObject* AGroup) override;
    void DoObject(TQvGDIObject* AObject, bool AApplyTransforms) override;

private:
    void Walk(TQvGDIObject* AObject);
    void DoGrid(TQvGDIGridObject* AGrid);
    void DoUse(TQvGDIUseObject* AUse);

    // Uses being walked, so that one showing itself is walked once.
    std::vector<const TQvGDIUseObject*> FActiveUses;
};
