#pragma once
// The transforms of an object or gradient: an ordered list of the SVG transform functions
// (translate, scale, rotate, skewX, skewY, matrix), each parameter a Float value, composed into
// one matrix as SVG composes a transform list.
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/model/QvGDIValues.h"

#include <memory>
#include <string>
#include <vector>

class TQvGDIAnimateTransform;

// One transform function; its parameters are the values of its bag, marked not animatable.
// Made on the heap or in its drawing's arena (TQvGDIArenaObject), like its values.
class TQvGDITransform : public TQvGDIArenaObject, public TQvGDIValues {
public:
    explicit TQvGDITransform(TQvGDIValueOwner* AOwner);
    ~TQvGDITransform() override;

    // "animate" and "animate.<name>" go to the animation object, when there is one.
    TQvGDIValue* FindValue(const std::string& AName) override;
    virtual TQvGDIMatrixType Type() const = 0;
    // The matrix of this function alone, under the row-vector convention.
    virtual TQvGDIMatrix Matrix() const = 0;

    TQvGDIAnimateTransform* AddAnimate();
    void RemoveAnimate();
    TQvGDIAnimateTransform* Animate() const { return FAnimate.get(); }

    // The kind's name ("translate", "skewX", ...).
    std::string DisplayName() const { return QvGDIMatrixTypeNames[Type()]; }
    // Parameters from numbers: see the kinds. An empty list changes nothing.
    virtual void SetValues(const std::vector<double>& AValues) = 0;
    // The text read as a number list.
    void SetValues(const std::string& AText);

    TQvGDIValueOwner* Owner() const { return FOwner; }
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t ATag) { FTag = ATag; }

protected:
    // A parameter value appended to the bag: start value through the setter, not animatable.
    TQvGDIValue* AddParam(double ADefault);

    TQvGDIValueOwner* FOwner;
    int32_t FTag = 0;
    std::unique_ptr<TQvGDIAnimateTransform> FAnimate;
};

class TQvGDITransformTranslate : public TQvGDITransform {
public:
    explicit TQvGDITransformTranslate(TQvGDIValueOwner* AOwner);
    TQvGDIMatrixType Type() const override { return qgmtTranslate; }
    TQvGDIMatrix Matrix() const override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDITransformTranslate> PropertyTable[];
    std::string AsText() const override;
    // x := first, y := second or, with one number, the first.
    void SetValues(const std::vector<double>& AValues) override;
    using TQvGDITransform::SetValues;

    TQvGDIValue* X() const { return FX; }
    TQvGDIValue* Y() const { return FY; }

private:
    TQvGDIValue* FX;
    TQvGDIValue* FY;
};

class TQvGDITransformScale : public TQvGDITransform {
public:
    explicit TQvGDITransformScale(TQvGDIValueOwner* AOwner);
    TQvGDIMatrixType Type() const override { return qgmtScale; }
    TQvGDIMatrix Matrix() const override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDITransformScale> PropertyTable[];
    std::string AsText() const override;
    void SetValues(const std::vector<double>& AValues) override;
    using TQvGDITransform::SetValues;

    TQvGDIValue* ScaleX() const { return FScaleX; }
    TQvGDIValue* ScaleY() const { return FScaleY; }

private:
    TQvGDIValue* FScaleX;
    TQvGDIValue* FScaleY;
};

class TQvGDITransformRotate : public TQvGDITransform {
public:
    explicit TQvGDITransformRotate(TQvGDIValueOwner* AOwner);
    TQvGDIMatrixType Type() const override { return qgmtRotate; }
    // translation(-pivot) x rotation x translation(pivot)
    TQvGDIMatrix Matrix() const override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDITransformRotate> PropertyTable[];
    std::string AsText() const override;
    // angle := first; pivot x and y := second; pivot y := third.
    void SetValues(const std::vector<double>& AValues) override;
    using TQvGDITransform::SetValues;

    TQvGDIValue* Angle() const { return FAngle; }
    TQvGDIValue* PivX() const { return FPivX; }
    TQvGDIValue* PivY() const { return FPivY; }

private:
    TQvGDIValue* FAngle;
    TQvGDIValue* FPivX;
    TQvGDIValue* FPivY;
};

// skewX and skewY: one angle in degrees.
class TQvGDITransformSkew : public TQvGDITransform {
public:
    TQvGDITransformSkew(TQvGDIValueOwner* AOwner, bool AIsY);
    TQvGDIMatrixType Type() const override { return FIsY ? qgmtSkewY : qgmtSkewX; }
    TQvGDIMatrix Matrix() const override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDITransformSkew> PropertyTable[];
    std::string AsText() const override;
    void SetValues(const std::vector<double>& AValues) override;
    using TQvGDITransform::SetValues;

    TQvGDIValue* Angle() const { return FAngle; }

private:
    bool FIsY;
    TQvGDIValue* FAngle;
};

class TQvGDITransformSkewX : public TQvGDITransformSkew {
public:
    explicit TQvGDITransformSkewX(TQvGDIValueOwner* AOwner) : TQvGDITransformSkew(AOwner, false) {}
};

class TQvGDITransformSkewY : public TQvGDITransformSkew {
public:
    explicit TQvGDITransformSkewY(TQvGDIValueOwner* AOwner) : TQvGDITransformSkew(AOwner, true) {}
};

class TQvGDITransformMatrix : public TQvGDITransform {
public:
    explicit TQvGDITransformMatrix(TQvGDIValueOwner* AOwner);
    TQvGDIMatrixType Type() const override { return qgmtMatrix; }
    TQvGDIMatrix Matrix() const override { return AsMatrix(); }
    std::string AsText() const override;
    // With six or more numbers the six parameters; fewer change nothing.
    void SetValues(const std::vector<double>& AValues) override;
    using TQvGDITransform::SetValues;
    TQvGDIMatrix AsMatrix() const;

    TQvGDIValue* m11() const { return Fm[0]; }
    TQvGDIValue* m12() const { return Fm[1]; }
    TQvGDIValue* m21() const { return Fm[2]; }
    TQvGDIValue* m22() const { return Fm[3]; }
    TQvGDIValue* m31() const { return Fm[4]; }
    TQvGDIValue* m32() const { return Fm[5]; }

private:
    TQvGDIValue* Fm[6];
};

// A new transform of the kind (matrix makes a matrix transform).
std::unique_ptr<TQvGDITransform> QvGDICreateTransform(TQvGDIMatrixType AType,
                                                      TQvGDIValueOwner* AOwner);

class TQvGDITransforms : public TQvGDIArenaObject, public TQvGDIObjectList<TQvGDITransform> {
public:
    explicit TQvGDITransforms(TQvGDIValueOwner* AOwner);

    TQvGDITransformTranslate* AddTranslate();
    TQvGDITransformScale* AddScale();
    TQvGDITransformRotate* AddRotate();
    TQvGDITransformSkewX* AddSkewX();
    TQvGDITransformSkewY* AddSkewY();
    TQvGDITransformMatrix* AddMatrix();
    // Translate and matrix both give a translation.
    TQvGDITransform* Add(TQvGDIMatrixType AType);
    // One SVG transform function with its numbers; unknown names and wrong counts are reported
    // through the drawing's errors and give nullptr.
    TQvGDITransform* Add(const std::string& AName, const std::vector<double>& AVals);
    TQvGDITransform* AddOrGet(TQvGDIMatrixType AType);
    TQvGDITransform* Find(TQvGDIMatrixType AType, int32_t ATag) const;
    static TQvGDIMatrixType GetTransformType(TQvGDIMatrixType AType) {
        return AType == qgmtMatrix ? qgmtTranslate : AType;
    }
    void Remove(TQvGDIMatrixType AType, int32_t ATag);
    void Remove(TQvGDITransform* ATrans);
    // Empties the list, then appends a copy of each of ATransforms' transforms.
    void Assign(const TQvGDITransforms& ATransforms);
    void Append(const TQvGDITransforms& ATransforms);
    // "rotate.angle": the first transform of that kind name answers the rest.
    TQvGDIValue* FindValue(const std::string& AName) const;
    std::string FindValueName(const TQvGDIValue* AValue) const;
    std::vector<std::string> Unused() const { return {}; }
    TQvGDITransform* AddObj() override { return nullptr; }

    double GetRotate() const;
    TQvGDITransformRotate* Rotate(double AAngle) { return Rotate(AAngle, 0, 0, 0); }
    TQvGDITransformRotate* Rotate(double AAngle, double APivX, double APivY, int32_t ATag);
    void SkewX(double AAngle);
    void SkewY(double AAngle);
    void Scale(double AScaleX, double AScaleY);
    void Translate(double AX, double AY);
    // The first matrix transform gets the six numbers; without one nothing changes.
    void Matrix(double Am11, double Am12, double Am21, double Am22, double Am31, double Am32);
    // Composes the list into AMatrix as SVG does: the last function applies to a point first,
    // and the list as a whole applies before what AMatrix already held
    // (AMatrix := Kn x ... x K1 x AMatrix under row vectors).
    void Apply(TQvGDIMatrix& AMatrix) const;
    // The list's own matrix.
    TQvGDIMatrix AsMatrix() const;

    TQvGDIValueOwner* Owner() const { return FOwner; }

private:
    template <class T> T* AddKind();
    TQvGDIValueOwner* FOwner;
};
