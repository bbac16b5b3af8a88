#pragma once
// Two fill objects whose geometry comes from elsewhere: the function plot (x and y formulas of
// a running variable "_inc" from 0 to 1) and the use object (a copy of another object).
#include "graphics/model/QvGDICoordObject.h"

#include <memory>

class TQvGDIFunctionObject : public TQvGDIFillObject {
public:
    TQvGDIFunctionObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDIFunctionObject() override;
    static const TQvGDIProperty<TQvGDIFunctionObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;

    // "_inc" is the running variable; other names go to the drawing.
    TQvGDIValue* HandleFormulaName(const std::string& AName);
    // Rebuilds the points from 0 to 1 in steps; a step not above 0 keeps the old points.
    void Calculate();
    // Drops the byte code of both formulas (it may bind values of an object being freed); true
    // when there was some. Rebind compiles what Unbind dropped again.
    bool Unbind();
    void Rebind();

    TQvGDIValueFormula* XFunction() const { return FXFunction; }
    TQvGDIValueFormula* YFunction() const { return FYFunction; }
    TQvGDIValue* Increment() const { return FIncrement; }
    TQvGDIValue* CurrInc() const { return FCurrInc.get(); }

private:
    TQvGDIValueFormula* FXFunction;
    TQvGDIValueFormula* FYFunction;
    TQvGDIValue* FIncrement;
    std::unique_ptr<TQvGDIValue> FCurrInc;
    bool FUnbound = false; // Unbind dropped byte code that Rebind has not compiled again
};

class TQvGDIUseObject : public TQvGDIFillObject {
public:
    TQvGDIUseObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDIUseObject() override;
    static const TQvGDIProperty<TQvGDIUseObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;

    // The fill object's copy, then a clone of the source's own copy.
    void Assign(const TQvGDIValues* AValues) override;
    // Its own rectangle merged with the copy's bounds.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;

    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }
    // The referenced object; the drawing resets it when that object is freed.
    TQvGDIFillObject* RefObj() const { return FRefObj; }
    void SetRefObj(TQvGDIFillObject* AObject) { FRefObj = AObject; }
    TQvGDIObject* InstObj() const { return FInstObj.get(); }
    void SetInstObj(std::unique_ptr<TQvGDIObject> AObject) { FInstObj = std::move(AObject); }

private:
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
    TQvGDIFillObject* FRefObj = nullptr;
    std::unique_ptr<TQvGDIObject> FInstObj;
};
