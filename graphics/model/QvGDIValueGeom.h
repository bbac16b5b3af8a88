#pragma once
// The value kinds and holders that carry geometry: a value holding one transform, a value
// holding a path, and the holders that group number values into points, a rectangle or a
// matrix.
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/model/QvGDIProperties.h"
#include "graphics/model/QvGDIValue.h"

#include <memory>
#include <string>
#include <vector>

class TQvGDIPath;
class TQvGDITransform;
class TQvGDIValues;

// The common base of the transform and path values: no number of their own.
class TQvGDIValueComplex : public TQvGDIValue {
public:
    using TQvGDIValue::TQvGDIValue;
    int32_t GetAsInteger() const override { return 0; }
    void SetAsInteger(int32_t) override {}
    double GetAsFloat() const override { return 0; }
    void SetAsFloat(double) override {}
};

class TQvGDIValueTransform : public TQvGDIValueComplex {
public:
    // Holds no transform and owns none.
    explicit TQvGDIValueTransform(TQvGDIValueOwner* AOwner);
    // Holds and owns a new transform of the kind, with AOwner as its owner.
    TQvGDIValueTransform(TQvGDIValueOwner* AOwner, TQvGDIMatrixType ATransformType);
    ~TQvGDIValueTransform() override;

    std::string GetAsString() const override { return {}; }
    void SetAsString(const std::string&) override {}
    std::string AsText() const override;
    // From a list of numbers: the transform's SetValues; from a transform: its parameters;
    // any other kind raises "Invalid Assign".
    void Assign(const TQvGDIValue* AValue) override;
    // Resets the held transform's parameters to their start values.
    void Clear() override;
    TQvGDIValueType Type() const override { return qgvtTransform; }

    TQvGDITransform* Transform() const { return FTransform.get(); }
    // Frees the held transform and holds ATransform (may be null) in its place.
    void SetTransform(std::unique_ptr<TQvGDITransform> ATransform);

private:
    std::unique_ptr<TQvGDITransform> FTransform; // null until made with a kind or set
};

// A value holding its own path. Every change of the path
// notifies through the path's before/after-change events; the assigned flag is never set.
class TQvGDIValuePath : public TQvGDIValueComplex {
public:
    explicit TQvGDIValuePath(TQvGDIValueOwner* AOwner);
    ~TQvGDIValuePath() override;

    // SVG path data.
    std::string GetAsString() const override;
    // Appends the commands of the path data.
    void SetAsString(const std::string& AText) override;
    std::string AsText() const override { return {}; }
    // From a path value: the path copied; any other kind raises "Invalid Assign".
    void Assign(const TQvGDIValue* AValue) override;
    void Clear() override;
    TQvGDIValueType Type() const override { return qgvtPath; }

    TQvGDIPath* Path() const { return FPath.get(); }

private:
    void BeforeChanged();
    void AfterChanged();

    std::unique_ptr<TQvGDIPath> FPath; // never null
};

// Two Float values owned by the point (not in any bag).
// Made in its object's arena where the object has one (TQvGDIArenaObject).
class TQvGDIValuePoint : public TQvGDIArenaObject {
public:
    explicit TQvGDIValuePoint(TQvGDIValueOwner* AOwner);
    void Assign(const TQvGDIValuePoint& APoint);
    // Each of the two only when flagged assigned in APoint.
    void AssignConditional(const TQvGDIValuePoint& APoint);

    TQvGDIValue* X() const { return &FX; }
    TQvGDIValue* Y() const { return &FY; }

private:
    // Held in place: a shape has many points, each one allocation instead of three.
    mutable TQvGDIValue FX;
    mutable TQvGDIValue FY;
};

class TQvGDIValuePoints {
public:
    explicit TQvGDIValuePoints(TQvGDIValueOwner* AOwner) : FOwner(AOwner) {}
    TQvGDIValuePoint* Add();
    // Raises "Index out or range" outside the list.
    TQvGDIValuePoint* Items(int AIndex) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    void Assign(const TQvGDIValuePoints& APLine);

private:
    TQvGDIValueOwner* FOwner;
    std::vector<std::unique_ptr<TQvGDIValuePoint>> FItems;
};

// Two Float values added to a bag (the bag frees them); found as "x" and "y".
class TQvGDIValue2dPoint {
public:
    TQvGDIValue2dPoint(TQvGDIValue* AX, TQvGDIValue* AY) : FX(AX), FY(AY) {}
    virtual ~TQvGDIValue2dPoint() = default;
    TQvGDIValue* FindValue(const std::string& AName) const;
    virtual std::string FindValueName(const TQvGDIValue* AValue) const;
    static const TQvGDIProperty<TQvGDIValue2dPoint> PropertyTable[];

    TQvGDIValue* X() const { return FX; }
    TQvGDIValue* Y() const { return FY; }

protected:
    TQvGDIValue* FX;
    TQvGDIValue* FY;
};

// The pivot of an object: named "pivotX" and "pivotY", found as "x" and "y".
class TQvGDIValuePivotPoint : public TQvGDIValue2dPoint {
public:
    using TQvGDIValue2dPoint::TQvGDIValue2dPoint;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
};

class TQvGDIValue3dPoint {
public:
    TQvGDIValue3dPoint(TQvGDIValue* AX, TQvGDIValue* AY, TQvGDIValue* AZ)
        : FX(AX), FY(AY), FZ(AZ) {}
    TQvGDIValue* X() const { return FX; }
    TQvGDIValue* Y() const { return FY; }
    TQvGDIValue* Z() const { return FZ; }

private:
    TQvGDIValue* FX;
    TQvGDIValue* FY;
    TQvGDIValue* FZ;
};

// x, y, width and height as Float values added to a bag.
class TQvGDIValueRect {
public:
    // The four values appended to ABag with AOwner as owner (nullptr: no owner).
    TQvGDIValueRect(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner);
    // Width and height both become the smaller number.
    void KeepAspect(double AWidth, double AHeight);
    TQvGDIRectF AsRectF() const;

    TQvGDIValue* X() const { return FX; }
    TQvGDIValue* Y() const { return FY; }
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }
    bool Flip() const { return FFlip; }
    void SetFlip(bool AFlip) { FFlip = AFlip; }

private:
    TQvGDIValue* FX;
    TQvGDIValue* FY;
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
    bool FFlip = false;
};

// Rows of Float values added to a bag row by row.
class TQvGDIValueMatrix {
public:
    TQvGDIValueMatrix(TQvGDIValueOwner* AOwner, TQvGDIValues& AParent, int ARows, int AColumns);
    int Rows() const { return static_cast<int>(FValues.size()); }
    int Columns() const { return FValues.empty() ? 0 : static_cast<int>(FValues[0].size()); }
    TQvGDIValue* Values(int ARow, int ACol) const { return FValues.at(ARow).at(ACol); }

private:
    std::vector<std::vector<TQvGDIValue*>> FValues;
};
