#pragma once
// Container and definition kinds: clip rectangles and clip paths, area groups (layouts and
// bitmap groups), patterns, the view-box family (view box, symbol, marker definition and the
// SVG root) and the placeholder of a fill-in field.
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIShapes.h"

#include <memory>
#include <string>

class TQvGDIBitmap;

class TQvGDIClipRectObject : public TQvGDIGroupObject {
public:
    TQvGDIClipRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    static const TQvGDIProperty<TQvGDIClipRectObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
};

// A group with an area of its own (corner point, width, height).
class TQvGDIAreaGroupObject : public TQvGDIGroupObject {
public:
    TQvGDIAreaGroupObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                          TQvGDIObjectType AKind = qgotGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIAreaGroupObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    void Move(double ADx, double ADy) override;
    void MoveAbs(double AX, double AY) override;
    // The area, ordered; the children are not looked at.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    double GetX2() const { return X(0) + FWidth->GetAsFloat(); }
    double GetY2() const { return Y(0) + FHeight->GetAsFloat(); }
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }

private:
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
};

class TQvGDILayoutObject : public TQvGDIAreaGroupObject {
public:
    TQvGDILayoutObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
        : TQvGDIAreaGroupObject(AManager, AGroup, qgotLayout) {}
    // None, rectangle, rounded rectangle or ellipse; other kinds raise
    // "Can not paint a Layout Object as <type name>".
    void SetPaintAs(TQvGDIObjectType AKind);
    TQvGDIObjectType PaintAs() const { return FPaintAs; }

private:
    TQvGDIObjectType FPaintAs = qgotNone;
};

class TQvGDIBitmapGroupObject : public TQvGDIAreaGroupObject {
public:
    TQvGDIBitmapGroupObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
        : TQvGDIAreaGroupObject(AManager, AGroup, qgotBitmapGroup) {}
    // Passes the change up and marks the cached rendering stale.
    void ChildChanged(TQvGDIValue* AValue) override;
    // The rendering of the children a paint keeps for the next ones: a cache, not part of the
    // drawing, so a paint that only reads the drawing fills it.
    bool Changed() const { return FChanged; }
    void SetChanged(bool AValue) { FChanged = AValue; }
    TQvGDIBitmap* Bitmap() const { return FBitmap.get(); }
    // Keeps ABitmap (may be nullptr: nothing to show) as the current rendering.
    void KeepRendering(std::shared_ptr<TQvGDIBitmap> ABitmap) const {
        FBitmap = std::move(ABitmap);
        FChanged = false;
    }

private:
    mutable std::shared_ptr<TQvGDIBitmap> FBitmap;
    mutable bool FChanged = true;
};

class TQvGDIClipPathObject : public TQvGDIGroupObject {
public:
    TQvGDIClipPathObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, bool AOwnedByObject);
    // Clamps every child's geometry into [AMin, AMax]; an unsupported kind raises "__TODO__".
    void Clamp(double AMin, double AMax);
    bool OwnedByObject() const { return FOwnedByObject; }
    TQvGDIValueEnumGeometryBox* GeometryBox() const { return FGeometryBox; }
    TQvGDIValue* AlternateFill() const { return FAlternateFill; }
    std::string FRef;

private:
    bool FOwnedByObject;
    TQvGDIValueEnumGeometryBox* FGeometryBox;
    TQvGDIValue* FAlternateFill;
};

class TQvGDIPatternObject : public TQvGDIGroupObject {
public:
    TQvGDIPatternObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    // Value updates of a pattern are not passed on.
    bool UpdateValue(TQvGDIValue*, const TQvGDIValue*) override { return false; }
    // True when the width and height in force (its own, else through its href) are > 0.
    bool Valid() const;
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }
    TQvGDIValueRect* ViewBox() const { return FViewBox.get(); }
    // The corner of the first tile; the tiles repeat from there. The tile's transform (SVG's
    // patternTransform) is the pattern's own transform list.
    TQvGDIValue* X() const { return FX; }
    TQvGDIValue* Y() const { return FY; }
    // True (the default): corner and size are fractions of the filled object's bounding box;
    // false: user units.
    TQvGDIValue* BoundingBoxUnits() const { return FBoundingBoxUnits; }
    // True: the tile's content is drawn in fractions of the filled object's bounding box;
    // false (the default): in user units. A view box overrides both.
    TQvGDIValue* ContentBoundingBoxUnits() const { return FContentBoundingBoxUnits; }
    // How the view box fits the tile, as read ("xMidYMid meet" when empty).
    std::string PreserveAspectRatio;
    // The pattern this one takes from what it does not give itself (SVG's href): the
    // attributes it leaves out and, when it has no children, the content. HRef is the id as
    // written; HRefPattern the pattern found under it once the drawing is read (not owned).
    std::string HRef;
    TQvGDIPatternObject* HRefPattern = nullptr;
    // The pattern along the href chain (this one first) that gives what AGives asks for; this
    // one when none does. The chain is followed at most 16 steps (a loop ends there).
    const TQvGDIPatternObject* Giving(bool (*AGives)(const TQvGDIPatternObject&)) const;

private:
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
    std::unique_ptr<TQvGDIValueRect> FViewBox;
    TQvGDIValue* FX;
    TQvGDIValue* FY;
    TQvGDIValue* FBoundingBoxUnits;
    TQvGDIValue* FContentBoundingBoxUnits;
};

// A group with an optional view box and an optional own rectangle, both made on demand.
class TQvGDIViewBoxObject : public TQvGDIGroupObject {
public:
    TQvGDIViewBoxObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                        TQvGDIObjectType AKind = qgotGroup);
    void Assign(const TQvGDIValues* AValues) override;
    // "x", "y", "width", "height" of the own rectangle (made when missing).
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue*) const override { return {}; }
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    bool CanPaint() override;

    TQvGDIValueRect* AddViewBox();
    // Made with width and height 100.
    TQvGDIValueRect* AddCoords();
    TQvGDIValueRect* ViewBox() const { return FViewBox.get(); }
    TQvGDIValueRect* Coords() const { return FCoordsRect.get(); }
    // Clears the children and drops both rectangles (their values leave the list).
    void ClearAll();
    // Disabled when a rectangle has an assigned width or height <= 0; sets the visibility.
    bool CheckDisabled();
    // The accumulated transform of AObject with the view box offset; the box of a rectangle.
    bool ApplyTransforms(const TQvGDIObject* AObject, double& AX1, double& AY1, double& AX2,
                         double& AY2);
    using TQvGDIGroupObject::ApplyTransforms;

private:
    void DropRect(std::unique_ptr<TQvGDIValueRect>& ARect);
    std::unique_ptr<TQvGDIValueRect> FViewBox;
    std::unique_ptr<TQvGDIValueRect> FCoordsRect;
};

class TQvGDIReferenceObject : public TQvGDIViewBoxObject {
public:
    TQvGDIReferenceObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                          TQvGDIObjectType AKind = qgotGroup);
    TQvGDIValue* RefX() const { return FRefX; }
    TQvGDIValue* RefY() const { return FRefY; }

private:
    TQvGDIValue* FRefX;
    TQvGDIValue* FRefY;
};

class TQvGDISymbolObject : public TQvGDIReferenceObject {
public:
    TQvGDISymbolObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
        : TQvGDIReferenceObject(AManager, AGroup, qgotSymbol) {}
};

class TQvGDIMarkerDefObject : public TQvGDIReferenceObject {
public:
    TQvGDIMarkerDefObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    // The size of the own rectangle (made on demand, 100 x 100).
    double GetMarkerWidth() { return AddCoords()->Width()->GetAsFloat(); }
    double GetMarkerHeight() { return AddCoords()->Height()->GetAsFloat(); }
    TQvGDIOrient GetOrient() const { return static_cast<TQvGDIOrient>(FOrient->Value()); }
    void SetOrient(TQvGDIOrient AOrient) { FOrient->SetValue(AOrient); }
    TQvGDIValue* Angle() const { return FAngle; }
    TQvGDIValue* StrokeScale() const { return FStrokeScale; }

private:
    TQvGDIValue* FAngle;
    TQvGDIValueInteger* FOrient;
    TQvGDIValue* FStrokeScale;
};

// The root of a drawing (and a nested svg element).
class TQvGDISvgObject : public TQvGDIViewBoxObject {
public:
    TQvGDISvgObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    std::string Version;
    std::string InkscapeVersion;
    std::string PreserveAspectRatio; // as read ("xMidYMid meet" when empty)
    // As read; "visible" and "auto" let a nested svg draw beyond its viewport, which otherwise
    // clips its content.
    std::string Overflow;
    // The absolute unit both sides were given in ("mm", "cm", "in", "pt", "pc"); the sizes are
    // held in pixels. Empty for pixels.
    std::string SizeUnit;
    double OrigWidth = 100;
    double OrigHeight = 100;
    TQvGDIValue* FontSize() const { return FFontSize; }

private:
    TQvGDIValue* FFontSize;
};

// A group with an action of its own; the drawing keeps a list of them (never filled here).
class TQvGDIObjCommand : public TQvGDIGroupObject {
public:
    using TQvGDIGroupObject::TQvGDIGroupObject;
    virtual void Execute() = 0;
};

// The place of a fill-in field that the document view replaces by a GUI control.
class TQvGDIControlObject : public TQvGDIRectObject {
public:
    TQvGDIControlObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    void Assign(const TQvGDIValues* AValues) override;
    // "control", "controlvalue"; the font values are not found by name.
    TQvGDIValue* FindValue(const std::string& AName) override;
    static const TQvGDIProperty<TQvGDIControlObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;

    TQvGDIFontColor* Font() const { return FFont.get(); }
    TQvGDIValueString* Control() const { return FControl; }
    TQvGDIValueString* CtrlValue() const { return FCtrlValue; }
    int32_t TabOrder = 0;
    void* Resource = nullptr; // the GUI control the view made; not owned

private:
    TQvGDIValueString* FControl;
    TQvGDIValueString* FCtrlValue;
    std::unique_ptr<TQvGDIFontColor> FFont;
};
