#pragma once
// The layout step the painter runs before it draws: what a drawing derives from its
// coordinates and keeps for the editor and the writer is stored here, outside the paint, so
// that the paint itself only reads the drawing. Today that is the cell texts of grid (table)
// objects, which take their cell's alignment: the anchor, and an x at the cell's left edge,
// middle or right edge.
#include "graphics/render/QvGDIPaintCoords.h"

class TQvGDICellObject;
class TQvGDIGridObject;
class TQvGDIRowObject;

// A cell's width in user units: an equal share of the grid's width AGridWidth when the grid
// sizes its cells itself, else the cell's own width (a percentage of AGridWidth, or a number).
double QvGDICellWidth(const TQvGDIGridObject* AGrid, const TQvGDIRowObject* ARow,
                      const TQvGDICellObject* ACell, double AGridWidth);

class TQvGDIPaintLayout : public TQvGDIPaintCoords {
public:
    // AGDI (not owned) holds the drawing matrix the view boxes are fitted on; the walk leaves
    // it as it found it.
    using TQvGDIPaintCoords::TQvGDIPaintCoords;

    // Lays out what AObject shows (a group and what it holds, or a grid), in the coordinate
    // rectangle ACoords (the base of percentages) under the root AROOT. The changes ask for no
    // repaint and leave the drawing's changed flag as it was.
    void Layout(TQvGDIObject* AObject, const TQvGDIRectF& ACoords,
                const TQvGDIViewBoxObject* ARoot);

protected:
    void DoObjStroke(TQvGDIObject*) override {}
    void DoFont(const TQvGDIFont*) override {}
    void DoGroup(TQvGDIGroupObject* AGroup) override;
    void DoObject(TQvGDIObject* AObject, bool AApplyTransforms) override;

private:
    void DoGrid(TQvGDIGridObject* AGrid);
};
