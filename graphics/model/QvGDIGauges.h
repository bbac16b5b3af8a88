#pragma once
// Gauges: tick levels and pointers (sub-objects of a scale) and the arc, line and scroll
// scales. Values of ticks and pointers report their changes as changes of the scale, and are
// found through the scale by dotted paths ("gauge1.Pointer1.value").
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDISubObject.h"

#include <memory>
#include <string>

class TQvGDIScaleObject;

class TQvGDITick : public TQvGDISubObject {
public:
    TQvGDITick(TQvGDIScaleObject* AScale, const std::string& AId);
    ~TQvGDITick() override;
    // Stroke, brush and font names, then "frequency", "length", "textstart", "textend",
    // "textmargin", "rotatetext", "textalign", "qv:360showlast".
    TQvGDIValue* FindValue(const std::string& AName) override;
    static const TQvGDIProperty<TQvGDITick> PropertyTable[];
    // The values as the drawing files spell them, in the table's order.
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const;
    // The text start and end differ.
    bool GetHasText() const;

    TQvGDIStroke* Stroke() const { return FStroke.get(); }
    TQvGDIBrush* Fill() const { return FFill.get(); }
    TQvGDIFont* Font() const { return FFont.get(); }
    TQvGDIValueInteger* Frequency;
    TQvGDIValue* Length;
    TQvGDIValue* TextStart;
    TQvGDIValue* TextEnd;
    TQvGDIValue* TextMargin;
    TQvGDIValueEnumRotateText* RotateText;
    TQvGDIValueEnumAlign* Align;
    TQvGDIValueEnumAlign* TextAlign;
    TQvGDIValue* ShowLast360;
    TQvGDIValueStringList* List() const { return FList.get(); }
    double FY = 0; // key of SortByY

private:
    std::unique_ptr<TQvGDIStroke> FStroke;
    std::unique_ptr<TQvGDIBrush> FFill;
    std::unique_ptr<TQvGDIFont> FFont;
    std::unique_ptr<TQvGDIValueStringList> FList;
};

class TQvGDIPointer : public TQvGDISubObject {
public:
    TQvGDIPointer(TQvGDIScaleObject* AScale, const std::string& AId);
    ~TQvGDIPointer() override;
    // Stroke and brush names, then "value", "startwidth", "endwidth", "length".
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIPointer> PropertyTable[];
    // What the drawing files spell of its own values (its paint is its stroke's and fill's).
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const;
    // The first rotation of the shape object's transforms, or nullptr.
    TQvGDITransform* GetRotate() const;
    // Uses AObject as the pointer's shape; the pointer keeps it alive (it is taken out of its
    // group first when it is in one).
    void SetShape(TQvGDIObject* AObject);

    // The shape reference; the drawing clears it when the shape object is freed.
    TQvGDIValueObject* Object() const { return FObject.get(); }
    TQvGDIValue* Value;
    TQvGDIValue* Line;
    TQvGDIValue* StartWidth;
    TQvGDIValue* EndWidth;
    TQvGDIValue* Length;
    TQvGDIValueEnumOutOfScale* OutOfScale;
    TQvGDIBrush* Fill() const { return FFill.get(); }
    TQvGDIStroke* Stroke() const { return FStroke.get(); }

private:
    void HandleObjPointer();
    bool HoldsScale(const TQvGDIObject* AObject) const;
    TQvGDIScaleObject* FScale;
    std::unique_ptr<TQvGDIValueObject> FObject;
    std::unique_ptr<TQvGDIBrush> FFill;
    std::unique_ptr<TQvGDIStroke> FStroke;
    std::unique_ptr<TQvGDIObject> FOwnedShape;
};

class TQvGDITicks : public TQvGDIObjectList<TQvGDITick> {
public:
    explicit TQvGDITicks(TQvGDIScaleObject* AScale);
    // A new level: the first 10 divisions labelled 0..100 with length 20; later ones split the
    // last level by 5 with half the length. Stroke and fill black.
    TQvGDITick* Add();
    TQvGDITick* Add(const std::string& AName, int32_t AFrequency);
    TQvGDITick* AddObj() override { return Add(); }
    // Copies the levels (without their ids).
    void Assign(const TQvGDITicks& ASource);
    // Ascending by round(FY x 100).
    void SortByY();

private:
    TQvGDITick* AddNamed(const std::string& AName);
    TQvGDIScaleObject* FOwner;
};

class TQvGDIPointers : public TQvGDIObjectList<TQvGDIPointer> {
public:
    explicit TQvGDIPointers(TQvGDIScaleObject* AScale);
    TQvGDIPointer* Add(const std::string& AName);
    // The first free name "Pointer1" .. "Pointer1000".
    TQvGDIPointer* AddObj() override;
    // A pointer shaped by AObject, which leaves the drawing's tree.
    TQvGDIPointer* Add(TQvGDIObject* AObject);
    void Assign(const TQvGDIPointers& ASource);

private:
    TQvGDIScaleObject* FOwner;
};

// An object with named sub-objects.
class TQvGDIComposedObject : public TQvGDIFillObject {
public:
    using TQvGDIFillObject::TQvGDIFillObject;
    virtual TQvGDISubObject* Find(const std::string& AId) {
        (void)AId;
        return nullptr;
    }
};

class TQvGDIScaleObject : public TQvGDIComposedObject {
public:
    TQvGDIScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIObjectType AKind);
    ~TQvGDIScaleObject() override;
    void Assign(const TQvGDIValues* AValues) override;
    // The fill object's names, then dotted paths to tick and pointer values.
    TQvGDIValue* FindValue(const std::string& AName) override;
    // The first tick level, else the first pointer, with that id.
    TQvGDISubObject* Find(const std::string& AId) override;

    TQvGDITicks& Ticks() { return *FTicks; }
    TQvGDIPointers& Pointers() { return *FPointers; }

private:
    std::unique_ptr<TQvGDITicks> FTicks;
    std::unique_ptr<TQvGDIPointers> FPointers;
};

class TQvGDIArcScaleObject : public TQvGDIScaleObject {
public:
    TQvGDIArcScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDIArcScaleObject() override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIArcScaleObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // Sizes the first tick level and the stroke from the radius.
    void SetDefault() override;
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;
    void GetStartAngleCoords(double& AX, double& AY) const;
    void GetSweepAngleCoords(double& AX, double& AY) const;
    void GetRadiusCoords(double& AX, double& AY) const;

    TQvGDIValue* R() const { return FR; }
    TQvGDIValue* StartAngle() const { return FStartAngle; }
    TQvGDIValue* SweepAngle() const { return FSweepAngle; }
    TQvGDICircleObject* Center() const { return FCenter.get(); }

private:
    TQvGDIValue* FR;
    TQvGDIValue* FStartAngle;
    TQvGDIValue* FSweepAngle;
    std::unique_ptr<TQvGDICircleObject> FCenter;
};

class TQvGDILineScaleObject : public TQvGDIScaleObject {
public:
    TQvGDILineScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDILineScaleObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    bool GetHorizontal() const { return FWidth->GetAsFloat() > FHeight->GetAsFloat(); }
    double GetX2() const { return X(0) + FWidth->GetAsFloat(); }
    double GetY2() const { return Y(0) + FHeight->GetAsFloat(); }
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }
    TQvGDIValue* Margins() const { return FMargins; }

private:
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
    TQvGDIValue* FMargins;
};

class TQvGDIScrollScaleObject : public TQvGDIRectObject {
public:
    TQvGDIScrollScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    void Assign(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIScrollScaleObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIFontColor* Font() const { return FFont.get(); }
    TQvGDIValue* Value() const { return FValue; }
    TQvGDIValue* ValueInc() const { return FValueInc; }
    TQvGDIValueInteger* Decimals() const { return FDecimals; }

private:
    std::unique_ptr<TQvGDIFontColor> FFont;
    TQvGDIValue* FValue;
    TQvGDIValue* FValueInc;
    TQvGDIValueInteger* FDecimals;
};
