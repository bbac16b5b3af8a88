#pragma once
// The chain between the object root and the concrete shapes: a list of coordinate points, a
// stroke, a fill and a font, with the geometric operations every shape inherits; and the view
// and brush objects of this chain.
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDIPaint.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

class TQvGDIMarkerDefObject;

// The property rows of a kind placed by a box: "x" and "y" (point 0), "width" and "height"
// (its FWidth and FHeight); AAlongX the value kind of "x" and "width", AAlongY of the others,
// ADefault what the files leave out (NAN: every value is written).
// clang-format off
#define QVGDI_BOX_PROPERTIES(AKind, AAlongX, AAlongY, ADefault) \
    {"x", QvGDICoordX<0>, qpuBoth, AAlongX, ADefault}, \
    {"y", QvGDICoordY<0>, qpuBoth, AAlongY, ADefault}, \
    {"width", QvGDIGet<&AKind::FWidth>, qpuBoth, AAlongX, ADefault}, \
    {"height", QvGDIGet<&AKind::FHeight>, qpuBoth, AAlongY, ADefault}
// clang-format on

// An SVG view element: a view box whose four values are in the object's list.
class TQvGDIViewObject : public TQvGDIObject {
public:
    TQvGDIViewObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                     TQvGDIObjectType AKind = qgotView);
    void CentreOffset(double& AX, double& AY) override;
    TQvGDIValueRect* ViewBox() const { return FViewBox.get(); }

private:
    std::unique_ptr<TQvGDIValueRect> FViewBox;
};

// Coordinate points (their values are not in the value list; found as "coords[i].x").
class TQvGDICoordObject : public TQvGDIObject {
public:
    using TQvGDIObject::TQvGDIObject;
    ~TQvGDICoordObject() override;

    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) override;
    void Move(double ADx, double ADy) override;
    void MoveAbs(double AX, double AY) override;
    void Rotate(double AAngle, double ACx, double ACy) override;
    // About point 0; with fewer than two points nothing happens.
    void Scale(double AScaleX, double AScaleY) override;
    void Mirror(double AX1, double AY1, double AX2, double AY2) override;
    void Matrix(const TQvGDIMatrix& AMatrix) override;
    // DBL_MAX flips within the object's own bounds.
    void FlipX(double AX) override;
    void FlipY(double AY) override;
    void Position(double& AX, double& AY) override;
    // Min and max of the points; true even without points (then the start values).
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    void CentreOffset(double& AX, double& AY) override;

    int Count() const { return static_cast<int>(FCoords.size()); }
    void ClearCoords() { FCoords.clear(); }
    // n fresh points at (0, 0); earlier points are dropped.
    void SetCoordSize(int n);
    void SetCoords(const std::vector<double>& AValues);
    void SetCoords(int AIndex, double AX, double AY);
    void AddPoint(double AX, double AY);
    void DeleteLast() { FCoords.pop_back(); }
    TQvGDIValuePoint* LastCoord() const { return FCoords.back().get(); }
    TQvGDIValuePoint* GetCoords(int AIndex) const { return FCoords.at(AIndex).get(); }
    TQvGDIValue* GetCoordX(int AIndex) const { return GetCoords(AIndex)->X(); }
    TQvGDIValue* GetCoordY(int AIndex) const { return GetCoords(AIndex)->Y(); }
    double X(int AIndex) const { return GetCoordX(AIndex)->GetAsFloat(); }
    double Y(int AIndex) const { return GetCoordY(AIndex)->GetAsFloat(); }
    // A star of n tips (2n points, tip and notch alternating); n < 3 changes nothing.
    void AddStar(double ACx, double ACy, double AR1, double AR2, int n);
    // A regular polygon of n corners; n < 3 changes nothing.
    void AddNSides(double ACx, double ACy, double AR, int n);
    void MakeRegular(double ACx, double ACy, double AR);

protected:
    void SetPoint(int AIndex, double AX, double AY);
    // The point at radius AR and angle AAngle (degrees) about point 0.
    void PointAt(double AR, double AAngle, double& AX, double& AY) const;
    using TPointList = std::vector<std::unique_ptr<TQvGDIValuePoint>,
                                   TQvGDIArenaAllocator<std::unique_ptr<TQvGDIValuePoint>>>;
    TPointList FCoords{TPointList::allocator_type(ValueArena())};
};

// A stroke (colour, width, opacity, optional line style) outside the value list.
class TQvGDIStrokeObject : public TQvGDICoordObject {
public:
    TQvGDIStrokeObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIObjectType AKind);
    ~TQvGDIStrokeObject() override;

    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIStrokeObject> PropertyTable[];
    void AssignNonGeometry(const TQvGDIObject* AObject) override;
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) override;
    // The points, then the stroke width scaled by |(m11 + m21 + m12 + m22)| / 2.
    void Matrix(const TQvGDIMatrix& AMatrix) override;

    TQvGDIStroke* Stroke() const { return &FStroke; }

protected:
    // Held in place: most objects have one, and it lives as long as they do.
    mutable TQvGDIStroke FStroke;
};

// A fill (colour and opacity in the value list, optional gradient and pattern).
class TQvGDIFillObject : public TQvGDIStrokeObject {
public:
    TQvGDIFillObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIObjectType AKind);
    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIFillObject> PropertyTable[];
    void AssignNonGeometry(const TQvGDIObject* AObject) override;
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) override;

    TQvGDIBrush* Fill() const { return &FFill; }

protected:
    mutable TQvGDIBrush FFill;
};

// A named fill paint.
class TQvGDIBrushObject : public TQvGDIFillObject {
public:
    TQvGDIBrushObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
        : TQvGDIFillObject(AManager, AGroup, qgotBrush) {}
};

// A font (family, size, bold, italic in the value list).
class TQvGDIFontObject : public TQvGDIFillObject {
public:
    TQvGDIFontObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIObjectType AKind);
    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    void AssignNonGeometry(const TQvGDIObject* AObject) override;
    // The stroke object's matrix, then the font size scaled by (m11 + m21 + m12 + m22) / 2.
    void Matrix(const TQvGDIMatrix& AMatrix) override;

    TQvGDIFont* Font() const { return &FFont; }

protected:
    mutable TQvGDIFont FFont;
};

// Start, mid and end marker references (set by the SVG reader).
class TQvGDIMarkerObject : public TQvGDIFillObject {
public:
    using TQvGDIFillObject::TQvGDIFillObject;
    bool HasMarker() const { return FMarkerStart || FMarkerMid || FMarkerEnd; }

    TQvGDIMarkerDefObject* FMarkerStart = nullptr;
    TQvGDIMarkerDefObject* FMarkerMid = nullptr;
    TQvGDIMarkerDefObject* FMarkerEnd = nullptr;
};
