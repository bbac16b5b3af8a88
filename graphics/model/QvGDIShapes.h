#pragma once
// The simple shapes: line, rectangle, rounded rectangle, ellipse (and its debug twin), circle,
// polyline, polygon, and the arcs described by centre, radius and angles.
#include "graphics/model/QvGDICoordObject.h"

// The fill rules by their value (a polygon's or path's AlternateFill) as the drawing files name
// them.
inline constexpr const char* QvGDIFillRuleNames[] = {"nonzero", "evenodd"};

class TQvGDILineObject : public TQvGDIMarkerObject {
public:
    TQvGDILineObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    static const TQvGDIProperty<TQvGDILineObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // The ends widened by the whole stroke width on each side.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
};

class TQvGDIRectObject : public TQvGDIFillObject {
public:
    TQvGDIRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                     TQvGDIObjectType AKind = qgotRect);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIRectObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // Width and height scaled; the corner stays.
    void Scale(double AScaleX, double AScaleY) override;
    void Matrix(const TQvGDIMatrix& AMatrix) override;
    // (x, y, x + width, y + height), ordered.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    void CentreOffset(double& AX, double& AY) override;

    double GetX2() const { return X(0) + FWidth->GetAsFloat(); }
    void SetX2(double AValue) { FWidth->SetAsFloat(AValue - X(0)); }
    double GetY2() const { return Y(0) + FHeight->GetAsFloat(); }
    void SetY2(double AValue) { FHeight->SetAsFloat(AValue - Y(0)); }
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }

protected:
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
};

class TQvGDIRoundRectObject : public TQvGDIRectObject {
public:
    TQvGDIRoundRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIRoundRectObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValue* RX() const { return FRX; }
    TQvGDIValue* RY() const { return FRY; }

private:
    TQvGDIValue* FRX;
    TQvGDIValue* FRY;
};

// Two points: opposite corners of the bounding box, kept in the order given.
class TQvGDIEllipseObject : public TQvGDIFillObject {
public:
    TQvGDIEllipseObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                        TQvGDIObjectType AKind = qgotEllipse);
    // About the centre.
    void Scale(double AScaleX, double AScaleY) override;
    // The two points as stored, not ordered.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    double Width() const { return X(1) - X(0); }
    double Height() const { return Y(1) - Y(0); }
    double CX() const { return X(0) + Width() / 2; }
    double CY() const { return Y(0) + Height() / 2; }
};

class TQvGDITestDebugObject : public TQvGDIEllipseObject {
public:
    TQvGDITestDebugObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
        : TQvGDIEllipseObject(AManager, AGroup, qgotTestDebug) {}
};

class TQvGDICircleObject : public TQvGDIFillObject {
public:
    TQvGDICircleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDICircleObject> PropertyTable[];
    QVGDI_PROPERTY_SPAN_DECL(TQvGDICircleObject);
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // The radius times the x factor.
    void Scale(double AScaleX, double AScaleY) override;
    void Matrix(const TQvGDIMatrix& AMatrix) override;
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    TQvGDIValue* R() const { return FR; }

private:
    TQvGDIValue* FR;
};

class TQvGDIPolylineObject : public TQvGDIMarkerObject {
public:
    TQvGDIPolylineObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, int ACount,
                         TQvGDIObjectType AKind = qgotPolyline);
};

class TQvGDIPolygonObject : public TQvGDIMarkerObject {
public:
    TQvGDIPolygonObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, int ACount);
    // Even-odd fill rule instead of the default one.
    TQvGDIValue* AlternateFill() const { return FAlternateFill; }
    static const TQvGDIProperty<TQvGDIPolygonObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;

private:
    TQvGDIValue* FAlternateFill;
};

// A circular arc by centre (point 0), radius and angles in degrees (clockwise on screen).
class TQvGDIArcObject : public TQvGDIFillObject {
public:
    TQvGDIArcObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                    TQvGDIObjectType AKind = qgotArc);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIArcObject> PropertyTable[];
    QVGDI_PROPERTY_SPAN_DECL(TQvGDIArcObject);
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // The box of the arc on the stroke's outer edge.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;

    void GetStartAngleCoords(double& AX, double& AY) const;
    void GetSweepAngleCoords(double& AX, double& AY) const;
    void GetRadiusCoords(double& AX, double& AY) const;
    TQvGDIValue* R() const { return FR; }
    TQvGDIValue* StartAngle() const { return FStartAngle; }
    TQvGDIValue* SweepAngle() const { return FSweepAngle; }

protected:
    TQvGDIValue* FR;
    TQvGDIValue* FStartAngle;
    TQvGDIValue* FSweepAngle;
};

// An arc band between two radii.
class TQvGDIArcR2Object : public TQvGDIArcObject {
public:
    TQvGDIArcR2Object(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIArcR2Object> PropertyTable[];
    QVGDI_PROPERTY_SPAN_DECL(TQvGDIArcR2Object);
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    void GetRadius2Coords(double& AX, double& AY) const;
    TQvGDIValue* R2() const { return FR2; }

private:
    TQvGDIValue* FR2;
};
