#pragma once
// Gradient paints: colour stops, the linear and radial kinds with their geometry, the spread
// method, the unit system and an optional gradient transform; and the common base of the fill
// and stroke paints, which hold at most one gradient.
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValues.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

enum TQvGDIGradientType : uint8_t { qggtRadial, qggtLinear };

// One colour stop; its three values belong to the stop list's owner and are owned by the stop.
class TQvGDIGradientStop {
public:
    explicit TQvGDIGradientStop(TQvGDIValueOwner* AOwner);
    void Assign(const TQvGDIGradientStop& AStop);

    TQvGDIValueColor* Color() const { return FColor.get(); }
    TQvGDIValue* Opacity() const { return FOpacity.get(); }
    TQvGDIValue* Offset() const { return FOffset.get(); }

private:
    std::unique_ptr<TQvGDIValueColor> FColor;
    std::unique_ptr<TQvGDIValue> FOpacity;
    std::unique_ptr<TQvGDIValue> FOffset;
};

class TQvGDIGradientStops : public TQvGDIObjectList<TQvGDIGradientStop> {
public:
    explicit TQvGDIGradientStops(TQvGDIValueOwner* AOwner);
    TQvGDIGradientStop* Add();
    TQvGDIGradientStop* AddObj() override { return Add(); }
    // Empties the list, then appends a copy of each of AStops' stops.
    void Assign(const TQvGDIGradientStops& AStops);
    TQvGDIValueOwner* Owner() const { return FOwner; }

private:
    TQvGDIValueOwner* FOwner;
};

// One geometry value of a gradient kind: the attribute name it is found by and its start value.
struct TQvGDIGradientParam {
    const char* Name;
    double Default;
};

class TQvGDIGradient {
public:
    // AParams (static) lists the kind's geometry values, each made a Float value from its
    // default.
    TQvGDIGradient(TQvGDIValueOwner* AOwner, std::span<const TQvGDIGradientParam> AParams);
    TQvGDIGradient(const TQvGDIGradient&) = delete;
    TQvGDIGradient& operator=(const TQvGDIGradient&) = delete;
    virtual ~TQvGDIGradient();

    virtual TQvGDIGradientType Type() const = 0;
    // A geometry value by its attribute name, or nullptr.
    virtual TQvGDIValue* FindValue(const std::string& AName);
    // Stops, spread, units and (when the source has one) the transform list; not the id. The
    // geometry too when the source is of the same kind.
    virtual void Assign(const TQvGDIGradient& AGradient);
    // Stops only when the source has some; spread, units and (same kind) geometry values only
    // when flagged assigned.
    virtual void AssignConditional(const TQvGDIGradient& AGradient);

    // Two stops from one colour: it at offset 0, its highlight colour at 1 (linear) or 0.5.
    void AddStops(uint32_t AColor);
    TQvGDITransforms* AddTransform();
    // Every stop's opacity multiplied by AOpacity.
    void MultOpapcity(double AOpacity);

    TQvGDIValueOwner* Owner() const { return FOwner; }
    const std::string& Id() const { return FId; }
    void SetId(std::string AId) { FId = std::move(AId); }
    TQvGDIGradientStops& Stops() { return FStops; }
    const TQvGDIGradientStops& Stops() const { return FStops; }
    TQvGDIValueInteger* Spread() const { return FSpread.get(); }
    TQvGDIValue* BoundingBoxUnits() const { return FBoundingBoxUnits.get(); }
    TQvGDITransforms* Transform() const { return FTransform.get(); }

protected:
    TQvGDIValue* Param(size_t AIndex) const { return FParams[AIndex].get(); }

    TQvGDIValueOwner* FOwner;
    std::string FId;
    TQvGDIGradientStops FStops;
    std::unique_ptr<TQvGDIValueInteger> FSpread;    // 0 pad, 1 reflect, 2 repeat
    std::unique_ptr<TQvGDIValue> FBoundingBoxUnits; // true: fractions of the bounding box
    std::unique_ptr<TQvGDITransforms> FTransform;
    std::span<const TQvGDIGradientParam> FParamTable;
    std::vector<std::unique_ptr<TQvGDIValue>> FParams; // one per table entry, same order
};

class TQvGDILinearGradient : public TQvGDIGradient {
public:
    explicit TQvGDILinearGradient(TQvGDIValueOwner* AOwner);
    TQvGDIGradientType Type() const override { return qggtLinear; }

    TQvGDIValue* X1() const { return Param(0); }
    TQvGDIValue* Y1() const { return Param(1); }
    TQvGDIValue* X2() const { return Param(2); }
    TQvGDIValue* Y2() const { return Param(3); }
};

class TQvGDIRadialGradient : public TQvGDIGradient {
public:
    explicit TQvGDIRadialGradient(TQvGDIValueOwner* AOwner);
    TQvGDIGradientType Type() const override { return qggtRadial; }

    TQvGDIValue* CX() const { return Param(0); }
    TQvGDIValue* CY() const { return Param(1); }
    TQvGDIValue* R() const { return Param(2); }
    TQvGDIValue* FX() const { return Param(3); }
    TQvGDIValue* FY() const { return Param(4); }
    TQvGDIValue* FR() const { return Param(5); }
};

// The base of the fill and stroke paints: an owner and at most one gradient.
class TQvGDIGradientItem {
public:
    explicit TQvGDIGradientItem(TQvGDIValueOwner* AOwner) : FOwner(AOwner) {}
    TQvGDIGradientItem(const TQvGDIGradientItem&) = delete;
    TQvGDIGradientItem& operator=(const TQvGDIGradientItem&) = delete;
    virtual ~TQvGDIGradientItem() = default;

    TQvGDILinearGradient* AddLinearGradient();
    TQvGDIRadialGradient* AddRadialGradient();
    void RemoveGradient() { FGradient.reset(); }
    // A copy of AItem's gradient; without one this item keeps its own.
    void Assign(const TQvGDIGradientItem& AItem);

    TQvGDIValueOwner* Owner() const { return FOwner; }
    TQvGDIGradient* Gradient() const { return FGradient.get(); }

protected:
    TQvGDIValueOwner* FOwner;
    std::unique_ptr<TQvGDIGradient> FGradient;
};
