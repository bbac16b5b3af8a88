#pragma once
// The walk base shared by the document painter and the hit tester: the drawing surface, the
// current coordinate rectangle (base of percentage values and view-box fitting), the stacks of
// inherited strokes, view boxes and coordinate rectangles, and transform lists applied to a
// surface matrix.
#include "graphics/foundation/QvGDIGeometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TQVGDIPlus;
class TQvGDICoordObject;
class TQvGDIFont;
class TQvGDIGroupObject;
class TQvGDIMatrixAbs;
class TQvGDICtrlSpinKeyboardObject;
class TQvGDIObject;
class TQvGDIStroke;
class TQvGDITextBaseObject;
class TQvGDITextObject;
class TQvGDITransforms;
class TQvGDIUseObject;
class TQvGDIValue;
class TQvGDIViewBoxObject;

class TQvGDIManager;

// Lets the host replace the text of a text object, found by its id.
using TQvGDIGetTextEvent =
    std::function<void(void* ASender, const std::string& AId, std::string& AText)>;

class TQvGDIPaintCoords {
public:
    // AGDI is not owned and must outlive the walk.
    explicit TQvGDIPaintCoords(TQVGDIPlus* AGDI) : FGDI(AGDI) {}
    virtual ~TQvGDIPaintCoords() = default;
    TQvGDIPaintCoords(const TQvGDIPaintCoords&) = delete;
    TQvGDIPaintCoords& operator=(const TQvGDIPaintCoords&) = delete;

    TQVGDIPlus* GDI() const { return FGDI; }
    double Scale() const { return FScale; }
    // Clamped to 0 .. 10000.
    void SetScale(double AValue);
    const TQvGDIRectF& Coords() const { return FCoords; }
    void SetCoords(const TQvGDIRectF& ACoords) { FCoords = ACoords; }

    // A percentage (stored as a fraction) of the current rectangle's width or height; any
    // other value its number.
    double GetX(const TQvGDIValue* AValue) const;
    double GetY(const TQvGDIValue* AValue) const;
    double GetWidth(const TQvGDIValue* AValue) const { return GetX(AValue); }
    double GetHeight(const TQvGDIValue* AValue) const { return GetY(AValue); }
    // The object's points through the percentage rules.
    TQvGDIPointList MakeCoordPtsList(const TQvGDICoordObject* AObject) const;
    // Composes the list onto AMatrix like an SVG transform list (first to last, each acting in
    // the system the earlier ones set up); values read as plain numbers.
    static void ApplyTransforms(TQvGDIMatrixAbs* AMatrix, const TQvGDITransforms* ATransforms);

    // Replaces texts before they are measured and drawn.
    TQvGDIGetTextEvent OnGetText;

protected:
    virtual void DoObjStroke(TQvGDIObject* AObject) = 0;
    virtual void DoFont(const TQvGDIFont* AFont) = 0;
    // Pushes the group's stroke when assigned and its font; a view-box object also saves the matrix
    // and the coordinate rectangle and fits its view box into its viewport. False when the object
    // has a zero-size viewport or view box: it draws nothing, and nothing was pushed.
    virtual bool DoGroupBegin(TQvGDIGroupObject* AGroup);
    // Undoes what a successful DoGroupBegin did, in reverse.
    virtual void DoGroupEnd(TQvGDIGroupObject* AGroup);
    virtual void DoGroup(TQvGDIGroupObject* AGroup) = 0;
    virtual void DoObject(TQvGDIObject* AObject, bool AApplyTransforms) = 0;

    // The drawing matrix saved and restored; the depth lets a failed walk unwind.
    void PushMatrix();
    void PopMatrix();
    // Pops what a walk that stopped by an exception left on the matrix and the stacks.
    void UnwindWalk();

    // The rectangle a view-box object's view box is fitted into, in the current user space.
    TQvGDIRectF Viewport(TQvGDIViewBoxObject* AObject) const;
    // ABox from the content of a view-box object to where DoGroupBegin places it; false when
    // the object draws nothing.
    bool PlaceViewBox(TQvGDIViewBoxObject* AObject, TQvGDIRectF& ABox) const;
    // The width and height AUse gives the svg or symbol ARef it shows, for the next view-box
    // group to take.
    void SetUseViewport(const TQvGDIUseObject* AUse, const TQvGDIObject* ARef);
    // Called with the viewport of a nested document or symbol in the coordinates it is placed
    // in, before its view box is fitted; the painter clips to it. Undone by ViewportEnd.
    virtual void ViewportBegin(const TQvGDIRectF& AViewport) { (void)AViewport; }
    virtual void ViewportEnd() {}
    // Where AViewBox lands when fitted into AViewport as an SVG preserveAspectRatio value says
    // ("xMidYMid meet" when empty).
    static TQvGDIRectF AspectFit(const TQvGDIRectF& AViewBox, const TQvGDIRectF& AViewport,
                                 std::string_view AAlign);
    // Maps AViewBox into AViewport (xMidYMid meet) on the drawing matrix.
    void FitViewBox(const TQvGDIRectF& AViewBox, const TQvGDIRectF& AViewport, bool AFlip,
                    std::string_view AAlign = {});

    // ---- Text measure, shared by the painter and the layout step (QvGDIPaintCoords.cpp) ----
    // Sets the surface font an object draws with: the defaults, then what each enclosing group
    // (FFontStack) and AFont give.
    void ComposeFont(const TQvGDIFont* AFont);
    // Applies the font's values that were given over the surface font (a span's or text
    // path's font continues its parent's).
    void DoSpanFont(const TQvGDIFont* AFont);
    // The text after the host's OnGetText.
    std::string GetText(const TQvGDIObject* AObject, const std::string& AText) const;
    // The width of AObject's own text (AText, as the host gave it) and of its spans that
    // continue the run (those without their own x), each in its own font; the surface font is
    // kept.
    double RunWidth(const TQvGDITextBaseObject* AObject, const std::string& AText);
    // A span (or the text's point) gives its own x.
    static bool HasOwnX(const TQvGDITextBaseObject* AObject);
    // The box of a text drawn in the surface font: its run's width and its line height.
    void MeasureText(const TQvGDITextObject* AObject, double& AWidth, double& AHeight);

    // The strip an on-screen keyboard shows its keys in (under its edit object, across the
    // drawing, or its own box without one), the caret's x in it and how many keys after the
    // first one shown fit. Leaves the surface font at the keys' font: the edit object's, else
    // the default.
    struct TKeyStrip {
        double X = 0, Y = 0, W = 0, H = 0, CaretX = 0;
        int32_t Fit = 0;
        bool Shown = false; // false: a font without width or size shows no keys
    };
    TKeyStrip KeyboardStrip(const TQvGDICtrlSpinKeyboardObject* AObject);
    // The first key shown: the one shown before, moved just so far that the selected key shows.
    static int32_t KeyboardFirst(const TQvGDICtrlSpinKeyboardObject* AObject, int32_t AFit);

    TQVGDIPlus* FGDI;
    std::vector<const TQvGDIStroke*> FStrokeStack; // entries not owned
    std::vector<const TQvGDIFont*> FFontStack;     // fonts of the enclosing groups, not owned
    std::vector<TQvGDIViewBoxObject*> FViewStack;  // entries not owned
    std::vector<TQvGDIRectF> FCoordStack;
    TQvGDIRectF FCoords;
    double FScale = 1.0;
    // The width and height a use gives the symbol or svg it shows (NaN: not given); set by the
    // use, taken by the next view-box group.
    bool FHasUseViewport = false;
    TQvGDIRectF FUseViewport;
    // The root whose viewport is the whole coordinate rectangle.
    const TQvGDIViewBoxObject* FRoot = nullptr;
    int FMatrixDepth = 0;
};
