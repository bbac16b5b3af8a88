#pragma once
// The typed value of the graphic object model: one property of an object, gradient, transform
// or paint. It holds its content, may carry an expression of the formula language, carries a
// few flags, and reports every change to its drawing and owner (or, outside a drawing, to its
// own change event). This header has the base class, the formula kind and the animation mode.
#include "graphics/model/QvGDIFormulaIntf.h"
#include "graphics/model/QvGDIValueArena.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TQvGDIManagerIntf;
class TQvGDIObject;
class TQvGDIValueOwner;

// The kind of a value (one byte).
enum TQvGDIValueType : uint8_t {
    qgvtBoolean,
    qgvtInteger,
    qgvtFloat,
    qgvtFloatArray,
    qgvtString,
    qgvtZString,
    qgvtColor,
    qgvtAnimate,
    qgvtTransform,
    qgvtPath,
    qgvtFormula,
    qgvtObject,
    qgvtStringList
};

// Flag bits of a value (one byte).
enum TQvGDIValueFlag : uint8_t {
    qgvoAssigned,      // the value was set; conditional copies take only flagged values
    qgvoHidden,        // carried and copied only
    qgvoDisabled,      // carried and copied only
    qgvoCanNotAnimate, // CanAnimate is its inverse
    qgvoValPercent     // the number was written as a percentage (reader sets, painter reads)
};
using TQvGDIValueFlags = uint8_t;

// The 8-byte store of a base value. Its reading depends on the value's kind: a Boolean in the
// first byte (rest 0), a 32-bit integer sign-extended to 64 bits, a double, or a 64-bit colour
// number. Two stores are equal when all 8 bytes are.
struct TQvGDIValueUnion {
    uint64_t Bits = 0;

    static TQvGDIValueUnion FromBool(bool b) { return {b ? 1u : 0u}; }
    static TQvGDIValueUnion FromInt(int32_t i) { return {static_cast<uint64_t>(int64_t(i))}; }
    static TQvGDIValueUnion FromFloat(double x);
    static TQvGDIValueUnion FromColor(uint64_t c) { return {c}; }

    bool vBool() const { return (Bits & 0xFF) != 0; }
    int32_t vInt() const { return static_cast<int32_t>(static_cast<uint32_t>(Bits)); }
    int64_t vInt64() const { return static_cast<int64_t>(Bits); }
    double vFloat() const;
    uint64_t vColor() const { return Bits; }
    bool operator==(const TQvGDIValueUnion&) const = default;
};

// A reference to the code that writes a value's new content, taken by the change cycle: it
// costs no allocation and no copy of the callable, which outlives the call.
class TQvGDIValueStore {
public:
    template <class F>
    TQvGDIValueStore(const F& AStore) // NOLINT: made from a lambda where it is passed
        : FCallable(&AStore),
          FCall([](const void* ACallable) { (*static_cast<const F*>(ACallable))(); }) {}
    void operator()() const { FCall(FCallable); }

private:
    const void* FCallable;
    void (*FCall)(const void*);
};

class TQvGDIValue;
// A method taking a value: the manager's begin/end value-change hooks and a value's OnChange.
using TQvGDIValueEvent = std::function<void(TQvGDIValue* AValue)>;

// Made on the heap or in its drawing's arena (TQvGDIArenaObject).
class TQvGDIValue : public TQvGDIArenaObject {
public:
    explicit TQvGDIValue(TQvGDIValueOwner* AOwner);
    TQvGDIValue(TQvGDIValueOwner* AOwner, TQvGDIValueType AVType);
    // The start value goes through SetStartValue: anything but false/0 is flagged and, unless
    // the drawing is building the owner, notifies.
    TQvGDIValue(TQvGDIValueOwner* AOwner, bool ADefault, TQvGDIValueType AVType);
    TQvGDIValue(TQvGDIValueOwner* AOwner, double ADefault, TQvGDIValueType AVType);
    TQvGDIValue(const TQvGDIValue&) = delete;
    TQvGDIValue& operator=(const TQvGDIValue&) = delete;
    // Frees the formula and leaves the drawing's compile list.
    virtual ~TQvGDIValue();

    // Accessors by kind (the subclasses replace them).
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool AValue);
    virtual std::string GetAsString() const;
    virtual void SetAsString(const std::string& AText);
    virtual int32_t GetAsInteger() const;
    virtual void SetAsInteger(int32_t AValue);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double AValue);
    virtual void SetExpression(const std::string& AText);
    virtual TQvGDIValueType Type() const { return FVType; }
    // Removes the assigned flag; the store stays (subclasses empty their content).
    virtual void Clear();
    // Copies formula, flags and store without notification (subclasses add their content).
    virtual void Assign(const TQvGDIValue* AValue);
    // Assign, only when AValue is flagged assigned.
    void AssignConditional(const TQvGDIValue* AValue) {
        if (AValue->GetAssigned()) Assign(AValue);
    }
    // The display text; empty for the base class.
    virtual std::string AsText() const { return {}; }

    bool AsBoolean() const { return GetAsBoolean(); }
    std::string AsString() const { return GetAsString(); }
    int32_t AsInteger() const { return GetAsInteger(); }
    double AsFloat() const { return GetAsFloat(); }

    TQvGDIValueOwner* Owner() const { return FOwner; }
    TQvGDIValueType VType() const { return FVType; }
    const TQvGDIFormula* Formula() const {
        return FHasExtra ? FindExtra()->Formula.get() : nullptr;
    }
    TQvGDIFormula* Formula() { return FHasExtra ? FindExtra()->Formula.get() : nullptr; }
    std::string GetExpression() const {
        const TQvGDIFormula* f = Formula();
        return f ? f->FExpr : std::string();
    }
    std::string Expression() const { return GetExpression(); }
    TQvGDIValueFlags Flags() const { return FFlags; }
    const TQvGDIValueUnion& Store() const { return FVValue; }

    // The change of the store with notification (see the class comment).
    void SetValue(TQvGDIValueUnion AValue);
    // A start value: stored and flagged like SetValue; the change cycle is left out while the
    // drawing builds the owner (TQvGDIManagerIntf::BuildingObject), when nothing observes it.
    void SetStartValue(TQvGDIValueUnion AValue);
    // The store a Boolean or a number takes in a value of kind AVType (as SetAsBoolean and
    // SetAsFloat convert it).
    static TQvGDIValueUnion StoreOf(bool AValue, TQvGDIValueType AVType);
    static TQvGDIValueUnion StoreOf(double AValue, TQvGDIValueType AVType);
    // Writes the double straight into the store: no test, no notification, no flag.
    void SetRawAsFloat(double AValue) { FVValue = TQvGDIValueUnion::FromFloat(AValue); }
    // A copy of this value owned by the caller, with AOwner as owner.
    std::unique_ptr<TQvGDIValue> Clone(TQvGDIValueOwner* AOwner) const;
    // Asks the owner's drawing for a repaint.
    void Invalidate();
    void AddFormula();
    void RemoveFormula();

    bool GetAssigned() const { return HasFlag(qgvoAssigned); }
    void SetAssigned(bool AValue) { SetFlag(qgvoAssigned, AValue); }
    bool Assigned() const { return GetAssigned(); }
    bool GetCanAnimate() const { return !HasFlag(qgvoCanNotAnimate); }
    void SetCanAnimate(bool AValue) { SetFlag(qgvoCanNotAnimate, !AValue); }
    bool GetValPercent() const { return HasFlag(qgvoValPercent); }
    void SetValPercent(bool AValue) { SetFlag(qgvoValPercent, AValue); }
    bool HasFlag(TQvGDIValueFlag AFlag) const { return (FFlags >> AFlag) & 1; }
    void SetFlag(TQvGDIValueFlag AFlag, bool AOn) {
        if (AOn)
            FFlags |= uint8_t(1u << AFlag);
        else
            FFlags &= uint8_t(~(1u << AFlag));
    }

    const TQvGDIValueEvent& OnChange() const;
    void SetOnChange(TQvGDIValueEvent AEvent);

    // The drawing this value belongs to now: its owner's manager, or nullptr.
    TQvGDIManagerIntf* Drawing() const;
    // Called by the drawing when it drops this value from its compile list by itself.
    void CompileListLeft() {
        if (TExtra* extra = FindExtra()) extra->CompileIn = nullptr;
    }
    // Called by the drawing when a formula binds this value: freeing it then tells the drawing.
    void BoundIn(TQvGDIManagerIntf* ADrawing) { Extra().CompileIn = ADrawing; }

protected:
    // The notifying store of every kind: AStore writes the new content. Inside a drawing:
    // undo begin, store, undo end, SetDirty(true), the owner's ValueChanged and, when
    // ANotifyGroup, the group's ChildChanged; outside: store and OnChange.
    void NotifyChange(TQvGDIValueStore AStore, bool ANotifyGroup);
    // The kind's own "__TODO__" for conversions it does not support.
    [[noreturn]] static void RaiseTodo();
    // After a change outside a drawing: calls the OnChange event, when one is set. A kind
    // that reacts to its own change overrides it.
    virtual void FireOnChange() {
        if (TExtra* extra = FindExtra(); extra && extra->OnChange) extra->OnChange(this);
    }

    TQvGDIValueOwner* FOwner = nullptr;
    TQvGDIValueUnion FVValue;

public:
    // What few values carry, kept apart so that a value holding a plain number stays small (a
    // drawing has tens of thousands): made on first use, kept until the value is freed, in a
    // table of all values' extras (any thread may use it) found by the value's address.
    struct TExtra {
        std::unique_ptr<TQvGDIFormula> Formula;
        TQvGDIValueEvent OnChange;
        // The drawing whose compile list holds this value or whose formulas bind it, so that
        // freeing it takes it off the list and drops the byte code that binds it.
        TQvGDIManagerIntf* CompileIn = nullptr;
    };

protected:
    TExtra& Extra();
    // The extra made for this value, or nullptr.
    TExtra* FindExtra() const { return FHasExtra ? FindExtraInTable() : nullptr; }

    TQvGDIValueType FVType = qgvtBoolean;
    TQvGDIValueFlags FFlags = 0;

private:
    TExtra* FindExtraInTable() const;

    bool FHasExtra = false; // an extra is in the table for this value
};

// A value that only carries an expression (the plotted functions): it compiles as soon as it is
// set, with its own name resolver, and calculates on demand.
class TQvGDIValueFormula : public TQvGDIValue {
public:
    TQvGDIValueFormula(TQvGDIValueOwner* AOwner, TQvGDIObjectNameProc AObjNameProc);

    bool GetAsBoolean() const override { return false; }
    void SetAsBoolean(bool) override {}
    std::string GetAsString() const override { return GetExpression(); }
    void SetAsString(const std::string& AText) override { SetExpression(AText); }
    int32_t GetAsInteger() const override { return 0; }
    void SetAsInteger(int32_t) override {}
    double GetAsFloat() const override { return 0; }
    void SetAsFloat(double) override {}
    // Drops the compiled code, stores the text and compiles it in the owner's drawing. Outside
    // a drawing (or without a formula library) the text is kept and stays uncompiled.
    void SetExpression(const std::string& AText) override;
    TQvGDIValueType Type() const override { return qgvtFormula; }

    // The number the expression gives now; 0 when uncompiled, not a number, or on any error.
    double Calculate();

private:
    TQvGDIObjectNameProc FObjNameProc;
};

enum TQvGDIValueAnimateType : uint8_t { qgvatNone, qgvatInline };

// The animation mode of an animation definition.
class TQvGDIValueAnimate : public TQvGDIValue {
public:
    explicit TQvGDIValueAnimate(TQvGDIValueOwner* AOwner) : TQvGDIValue(AOwner) {}

    std::string GetAsString() const override { return std::to_string(int(FValue)); }
    void SetAsString(const std::string& AText) override;
    int32_t GetAsInteger() const override { return FValue; }
    void SetAsInteger(int32_t AValue) override;
    double GetAsFloat() const override { return FValue; }
    void SetAsFloat(double AValue) override;
    void Assign(const TQvGDIValue* AValue) override;
    TQvGDIValueType Type() const override { return qgvtAnimate; }

    TQvGDIValueAnimateType Value() const { return FValue; }
    // Writes the field directly, without notification.
    void SetRawValue(TQvGDIValueAnimateType AValue) { FValue = AValue; }
    // The notifying setter.
    void SetValue(TQvGDIValueAnimateType AValue);

private:
    TQvGDIValueAnimateType FValue = qgvatNone;
};

// Rounds to the nearest integer, halves to the even neighbour. Values beyond the result's range
// give its nearest end, NaN gives 0 (a double beyond an integer's range has no integer value).
int64_t QvGDIRoundEven(double AValue);
int32_t QvGDIRoundEvenInt32(double AValue);
// The number text of a value: the user's number form written, either form read back.
std::string QvGDIValueFloatToStr(double AValue);
bool QvGDIValueTryStrToFloat(const std::string& AText, double& AValue);
