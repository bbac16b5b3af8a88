#pragma once
// Gradient paints: colour stops, the linear and radial kinds with their geometry, the spread
// method, the unit system and an optional gradient transform; and the common base of the fill
// and stroke paints, which hold at most one gradient.
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValues.h"

#include <memory>
#include <string>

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

class TQvGDIGradient {
public:
    explicit TQvGDIGradient(TQvGDIValueOwner* AOwner);
    TQvGDIGradient(const TQvGDIGradient&) = delete;
    TQvGDIGradient& operator=(const TQvGDIGradient&) = delete;
    virtual ~TQvGDIGradient();

    virtual TQvGDIGradientType Type() const = 0;
    virtual TQvGDIValue* FindValue(const std::string& AName);
    // Stops, spread, units and (when the source has one) the transform list; not the id.
    virtual void Assign(const TQvGDIGradient& AGradient);
    // Stops only when the source has some; spread and units only when flagged assigned.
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
    std::unique_ptr<TQvGDIValue> MakeFloat(double ADefault) const;

    TQvGDIValueOwner* FOwner;
    std::string FId;
    TQvGDIGradientStops FStops;
    std::unique_ptr<TQvGDIValueInteger> FSpread;    // 0 pad, 1 reflect, 2 repeat
    std::unique_ptr<TQvGDIValue> FBoundingBoxUnits; // true: fractions of the bounding box
    std::unique_ptr<TQvGDITransforms> FTransform;
};

class TQvGDILinearGradient : public TQvGDIGradient {
public:
    explicit TQvGDILinearGradient(TQvGDIValueOwner* AOwner);
    TQvGDIGradientType Type() const override { return qggtLinear; }
    TQvGDIValue* FindValue(const std::string& AName) override;
    void Assign(const TQvGDIGradient& AGradient) override;
    void AssignConditional(const TQvGDIGradient& AGradient) override;

    TQvGDIValue* X1() const { return FX1.get(); }
    TQvGDIValue* Y1() const { return FY1.get(); }
    TQvGDIValue* X2() const { return FX2.get(); }
    TQvGDIValue* Y2() const { return FY2.get(); }

private:
    std::unique_ptr<TQvGDIValue> FX1, FY1, FX2, FY2;
};

class TQvGDIRadialGradient : public TQvGDIGradient {
public:
    explicit TQvGDIRadialGradient(TQvGDIValueOwner* AOwner);
    TQvGDIGradientType Type() const override { return qggtRadial; }
    TQvGDIValue* FindValue(const std::string& AName) override;
    void Assign(const TQvGDIGradient& AGradient) override;
    void AssignConditional(const TQvGDIGradient& AGradient) override;

    TQvGDIValue* CX() const { return FCX.get(); }
    TQvGDIValue* CY() const { return FCY.get(); }
    TQvGDIValue* R() const { return FR_.get(); }
    TQvGDIValue* FX() const { return FFX.get(); }
    TQvGDIValue* FY() const { return FFY.get(); }
    TQvGDIValue* FR() const { return FFR.get(); }

private:
    std::unique_ptr<TQvGDIValue> FCX, FCY, FR_, FFX, FFY, FFR;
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
