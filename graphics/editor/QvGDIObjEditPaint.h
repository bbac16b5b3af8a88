#pragma once
// The editor's overlay: what the editor shows on top of the drawing that is not part of it —
// selection frames, the rubber band, grips with their numbers, the pivot icon, dimension lines
// of the object being drawn or edited and of the running command's steps, and the previews of
// the three-point circle, rotate, mirror and the two arrays. Painting only reads: it never
// changes the drawing.
//
// Coordinates: a drawing point (x, y) is drawn at (x × scale, y × scale) after the surface's
// matrix was translated by minus the view offset; marks (grip circles, text offsets, the extra
// radius of angle dimensions) keep their size in pixels whatever the zoom.
#include <cstdint>
#include <functional>
#include <memory>

class TQVGDIPlus;
class TQvGDIBitmap;
class TQvGDICommand;
class TQvGDICommandStep;
class TQvGDIGrips;
class TQvGDIManager;
class TQvGDIMatrixAbs;
class TQvGDIObject;
class TQvGDISelections;

enum TQvGDIObjEditPaintState : uint8_t {
    qgoepsIdle,
    qgoepsCommand,
    qgoepsSelect,
    qgoepsEditObject
};

class TQvGDIObjEditPaint {
public:
    // The three stay the caller's and must outlive the painter (the manager may be swapped with
    // SetManager when the view loads another drawing).
    TQvGDIObjEditPaint(TQvGDIManager* AManager, TQvGDISelections* ASelections, TQvGDIGrips* AGrips);
    ~TQvGDIObjEditPaint();
    TQvGDIObjEditPaint(const TQvGDIObjEditPaint&) = delete;
    TQvGDIObjEditPaint& operator=(const TQvGDIObjEditPaint&) = delete;

    void SetManager(TQvGDIManager* AManager) { FManager = AManager; }
    // The pivot icon (a 100 × 100 image drawn at 24 × 24); without one a green disc is drawn.
    void SetPivotBitmap(std::shared_ptr<TQvGDIBitmap> ABitmap) { FBMPPivot = std::move(ABitmap); }

    // Each Begin replaces the current state; each End acts only in its own state.
    void BeginCommand(TQvGDICommand* ACommand);
    void EndCommand();
    void BeginSelect(double AX, double AY);
    // Records the end corner; true when a rubber band was open.
    bool EndSelect(double AX, double AY);
    void BeginEditObject(TQvGDIObject* AObject);
    void EndEditObject();
    void SetCursor(double AX, double AY);
    // Forgets the object if it is the one being edited (it is about to be freed).
    void ForgetObject(const TQvGDIObject* AObject);

    // Paints the overlay on the surface between its BeginPaint and EndPaint; the surface's
    // drawing matrix is restored afterwards.
    void Paint(TQVGDIPlus* AGDI, double AXOffs, double AYOffs, double AScale);

    TQvGDIObjEditPaintState State() const { return FState; }
    TQvGDICommand* Command() const { return FCommand; }
    double SelStartX() const { return FSelStartX; }
    double SelStartY() const { return FSelStartY; }
    double SelX() const { return FCursorX; }
    double SelY() const { return FCursorY; }

    // Colours (0x00RRGGBB).
    static constexpr uint32_t KSelectColor = 0x0000FF;
    static constexpr uint32_t KGroupColor = 0x17A805;
    static constexpr uint32_t KGripLineColor = 0xFF0000;
    static constexpr uint32_t KGuideColor = 0x808080;
    static constexpr uint32_t KAreaColor = 0xE0E0E0;

private:
    void DoPaintSelections();
    void DoPaintSelect();
    void DoPaintGrips();
    // The marks and the number of one path command (its first grip at AIndex); answers how many
    // following grips it stands for.
    int DoPaintPathGrip(int AIndex, int ANumber);
    void DoPaintObject(TQvGDIObject* AObject);
    void DoPaintBoxDims(double AX, double AY, double AW, double AH);
    void DoPaintArcDims(TQvGDIObject* AObject);
    void DoPaintPivot(double AX, double AY);
    void DoPaintCommand();
    void DoPaintStep(TQvGDICommandStep* AStep);
    double StepRadius() const;
    // Previews (QvGDIObjEditPreviews.cpp).
    void DoPaintAddCircle3Pt();
    void DoPaintCommandRotate();
    void DoPaintCommandMirror();
    void DoPaintCommandRectArray();
    void DoPaintCommandPolarArray();
    // Paints the object through a painter at the overlay's scale under a matrix change made in
    // drawing units by ATransform (called with the surface's drawing matrix).
    void PaintGhost(TQvGDIObject* AObject,
                    const std::function<void(TQvGDIMatrixAbs* AMatrix)>& ATransform);
    void SetGuideStroke();
    void SetFill(uint32_t AColor);

    double S(double AValue) const { return AValue * FScale; }

    TQvGDIObjEditPaintState FState = qgoepsIdle;
    TQvGDIManager* FManager;
    TQvGDISelections* FSelections;
    TQvGDIGrips* FGrips;
    TQvGDICommand* FCommand = nullptr;
    TQvGDIObject* FObject = nullptr;
    double FSelStartX = 0, FSelStartY = 0; // drawing units
    double FScale = 1;
    double FCursorX = 0, FCursorY = 0; // drawing units
    std::shared_ptr<TQvGDIBitmap> FBMPPivot;
    TQVGDIPlus* FGDI = nullptr; // the surface of the running Paint
};
