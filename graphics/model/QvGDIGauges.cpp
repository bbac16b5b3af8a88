// Tick levels, pointers and scales.
#include "graphics/model/QvGDIGauges.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDITransforms.h"

#include <algorithm>
#include <cmath>

// ---- Tick ------------------------------------------------------------------------------------

TQvGDITick::TQvGDITick(TQvGDIScaleObject* AScale, const std::string& AId)
    : TQvGDISubObject(AScale, AId), FStroke(std::make_unique<TQvGDIStroke>(AScale)),
      FFill(std::make_unique<TQvGDIBrush>(*AScale, AScale)),
      FFont(std::make_unique<TQvGDIFont>(*AScale, AScale)),
      FList(std::make_unique<TQvGDIValueStringList>(AScale)) {
    FFill->Color()->SetAssigned(true);
    Frequency = AddValueInteger(AScale, 0);
    Length = AddValueFloat(AScale, 0);
    TextStart = AddValueFloat(AScale, 0);
    TextEnd = AddValueFloat(AScale, 0);
    TextMargin = AddValueFloat(AScale, 0.7);
    RotateText =
        static_cast<TQvGDIValueEnumRotateText*>(AddValueEnum(AScale, qgvetRotateText, qgrtNone));
    Align = static_cast<TQvGDIValueEnumAlign*>(AddValueEnum(AScale, qgvetAlign, qgaLeading));
    TextAlign = static_cast<TQvGDIValueEnumAlign*>(AddValueEnum(AScale, qgvetAlign, qgaTrailing));
    ShowLast360 = AddValueBoolean(AScale, false);
}

TQvGDITick::~TQvGDITick() = default;

TQvGDIValue* TQvGDITick::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = FStroke->FindValue(AName)) return v;
    if (TQvGDIValue* v = FFill->FindValue(AName)) return v;
    if (TQvGDIValue* v = FFont->FindValue(AName)) return v;
    if (AName == "frequency") return Frequency;
    if (AName == "length") return Length;
    if (AName == "textstart") return TextStart;
    if (AName == "textend") return TextEnd;
    if (AName == "textmargin") return TextMargin;
    if (AName == "rotatetext") return RotateText;
    if (AName == "textalign") return TextAlign;
    if (AName == "qv:360showlast") return ShowLast360;
    return nullptr;
}

bool TQvGDITick::GetHasText() const {
    return std::fabs(TextStart->GetAsFloat() - TextEnd->GetAsFloat()) > 1e-12;
}

// ---- Pointer ---------------------------------------------------------------------------------

TQvGDIPointer::TQvGDIPointer(TQvGDIScaleObject* AScale, const std::string& AId)
    : TQvGDISubObject(AScale, AId), FScale(AScale),
      FObject(std::make_unique<TQvGDIValueObject>(AScale)) {
    FObject->SetOnChange([this](TQvGDIValue*) { HandleObjPointer(); });
    if (AScale->Manager()) AScale->Manager()->AddReferrer(FObject.get());
    TQvGDIPointers& list = AScale->Pointers();
    const double length =
        list.Count() == 0 ? 0.8 : 0.75 * list.Items(list.Count() - 1)->Length->GetAsFloat();
    Value = AddValueFloat(AScale, 0);
    Line = AddValueBoolean(AScale, false);
    StartWidth = AddValueFloat(AScale, 0.1);
    EndWidth = AddValueFloat(AScale, 0);
    Length = AddValueFloat(AScale, length);
    OutOfScale =
        static_cast<TQvGDIValueEnumOutOfScale*>(AddValueEnum(AScale, qgvetOutOfScale, qgosMove));
    FFill = std::make_unique<TQvGDIBrush>(*AScale, AScale);
    FStroke = std::make_unique<TQvGDIStroke>(AScale);
}

TQvGDIPointer::~TQvGDIPointer() {
    if (FScale->Manager()) FScale->Manager()->RemoveReferrer(FObject.get());
}

TQvGDIValue* TQvGDIPointer::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = FStroke->FindValue(AName)) return v;
    if (TQvGDIValue* v = FFill->FindValue(AName)) return v;
    if (AName == "value") return Value;
    if (AName == "startwidth") return StartWidth;
    if (AName == "endwidth") return EndWidth;
    if (AName == "length") return Length;
    return nullptr;
}

std::string TQvGDIPointer::FindValueName(const TQvGDIValue* AValue) const {
    if (AValue == Value) return "value";
    if (AValue == StartWidth) return "qv:startwidth";
    if (AValue == EndWidth) return "qv:endwidth";
    if (AValue == Length) return "length";
    std::string name = FFill->FindValueName(AValue);
    return name.empty() ? FStroke->FindValueName(AValue) : name;
}

TQvGDITransform* TQvGDIPointer::GetRotate() const {
    TQvGDIObject* shape = FObject->Value();
    if (!shape || !shape->Transforms()) return nullptr;
    for (const auto& t : *shape->Transforms())
        if (t->Type() == qgmtRotate) return t.get();
    return nullptr;
}

// True when AObject is a group the scale lies in.
bool TQvGDIPointer::HoldsScale(const TQvGDIObject* AObject) const {
    for (const TQvGDIObject* g = FScale->Group(); g; g = g->Group())
        if (g == AObject) return true;
    return false;
}

void TQvGDIPointer::HandleObjPointer() {
    TQvGDIObject* shape = FObject->Value();
    if (shape && shape != FScale && !HoldsScale(shape)) shape->Visible()->SetAsBoolean(false);
}

void TQvGDIPointer::SetShape(TQvGDIObject* AObject) {
    // A group holding the scale stays where it is, visible (taking it would make the scale
    // own itself); the painter reports such a pointer instead of drawing it.
    if (AObject && AObject != FScale && !HoldsScale(AObject) && AObject->Group()) {
        FOwnedShape = AObject->Group()->Remove(AObject);
        if (FScale->Manager()) FScale->Manager()->RemoveSearchObject(AObject->Id());
    }
    FObject->SetValue(AObject);
}

// ---- Lists -----------------------------------------------------------------------------------

TQvGDITicks::TQvGDITicks(TQvGDIScaleObject* AScale)
    : TQvGDIObjectList(AScale->Manager(), "Tick"), FOwner(AScale) {}

TQvGDITick* TQvGDITicks::AddNamed(const std::string& AName) {
    auto tick = std::make_unique<TQvGDITick>(FOwner, AName);
    if (FItems.empty()) {
        tick->Frequency->SetAsInteger(10);
        tick->TextEnd->SetAsFloat(100);
        tick->Length->SetAsFloat(20);
    } else {
        const TQvGDITick* last = FItems.back().get();
        // Five times the last one's, kept within the integers (a file may give any).
        const int64_t frequency = int64_t(last->Frequency->Value()) * 5;
        tick->Frequency->SetAsInteger(
            int32_t(std::clamp<int64_t>(frequency, INT32_MIN, INT32_MAX)));
        tick->Length->SetAsFloat(last->Length->GetAsFloat() / 2);
    }
    tick->Stroke()->Color()->SetAsInteger(0);
    tick->Fill()->Color()->SetAsInteger(0);
    return TQvGDIObjectList::Add(std::move(tick));
}

TQvGDITick* TQvGDITicks::Add() {
    return AddNamed("");
}

TQvGDITick* TQvGDITicks::Add(const std::string& AName, int32_t AFrequency) {
    TQvGDITick* tick = AddNamed(AName);
    tick->Frequency->SetAsInteger(AFrequency);
    return tick;
}

void TQvGDITicks::Assign(const TQvGDITicks& ASource) {
    if (&ASource == this) return;
    Clear();
    for (const auto& src : ASource) {
        TQvGDITick* tick = Add("", src->Frequency->Value());
        tick->TQvGDIValues::Assign(src.get());
    }
}

void TQvGDITicks::SortByY() {
    std::sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return QvGDIRoundEven(a->FY * 100) < QvGDIRoundEven(b->FY * 100);
    });
}

TQvGDIPointers::TQvGDIPointers(TQvGDIScaleObject* AScale)
    : TQvGDIObjectList(AScale->Manager(), "Pointer"), FOwner(AScale) {}

TQvGDIPointer* TQvGDIPointers::Add(const std::string& AName) {
    return TQvGDIObjectList::Add(std::make_unique<TQvGDIPointer>(FOwner, AName));
}

TQvGDIPointer* TQvGDIPointers::AddObj() {
    for (int i = 1; i <= 1000; ++i) {
        const std::string name = FDisplayName + std::to_string(i);
        if (std::none_of(begin(), end(), [&](const auto& p) { return p->Id() == name; }) ||
            i == 1000)
            return Add(name);
    }
    return nullptr;
}

TQvGDIPointer* TQvGDIPointers::Add(TQvGDIObject* AObject) {
    TQvGDIPointer* p = Add(FDisplayName + std::to_string(Count() + 1));
    p->SetShape(AObject);
    return p;
}

void TQvGDIPointers::Assign(const TQvGDIPointers& ASource) {
    if (&ASource == this) return;
    Clear();
    for (const auto& src : ASource)
        Add(src->Id())->TQvGDIValues::Assign(src.get());
}

// ---- Scales ----------------------------------------------------------------------------------

TQvGDIScaleObject::TQvGDIScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                     TQvGDIObjectType AKind)
    : TQvGDIComposedObject(AManager, AGroup, AKind), FTicks(std::make_unique<TQvGDITicks>(this)),
      FPointers(std::make_unique<TQvGDIPointers>(this)) {}

TQvGDIScaleObject::~TQvGDIScaleObject() {
    FPointers.reset();
    FTicks.reset();
}

void TQvGDIScaleObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIScaleObject*>(AValues);
    if (!src || src == this) return;
    FTicks->Assign(*src->FTicks);
    FPointers->Assign(*src->FPointers);
}

TQvGDISubObject* TQvGDIScaleObject::Find(const std::string& AId) {
    for (const auto& t : *FTicks)
        if (t->Id() == AId) return t.get();
    for (const auto& p : *FPointers)
        if (p->Id() == AId) return p.get();
    return nullptr;
}

TQvGDIValue* TQvGDIScaleObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIFillObject::FindValue(AName)) return v;
    std::string rest = AName;
    std::string head = SplitAtChar('.', rest);
    if (head != Id()) rest = AName;
    TQvGDIValues* item = this;
    TQvGDIValue* value = nullptr;
    while (!rest.empty()) {
        const std::string segment = SplitAtChar('.', rest);
        value = nullptr;
        if (auto* composed = dynamic_cast<TQvGDIComposedObject*>(item)) {
            item = composed->Find(segment);
        } else if (item) {
            value = item->FindValue(segment);
            item = nullptr;
        } else {
            item = Find(segment);
        }
    }
    return value;
}

TQvGDIArcScaleObject::TQvGDIArcScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIScaleObject(AManager, AGroup, qgotArcScale) {
    SetCoordSize(1);
    FR = AddValueFloat(this, 100);
    FStartAngle = AddValueFloat(this, 45);
    FSweepAngle = AddValueFloat(this, 270);
    FCenter = std::make_unique<TQvGDICircleObject>(AManager, AGroup);
    FCenter->R()->SetAsFloat(0.2);
    FCenter->Stroke()->Color()->SetAsInteger(0);
    FCenter->Stroke()->Color()->SetAssigned(true);
    FCenter->Fill()->Color()->SetAssigned(true);
    FFill.Color()->SetValue(0xFDF9DA);
}

TQvGDIArcScaleObject::~TQvGDIArcScaleObject() = default;

TQvGDIValue* TQvGDIArcScaleObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIScaleObject::FindValue(AName)) return v;
    if (AName == "r") return FR;
    if (AName == "x" || AName == "cx") return GetCoordX(0);
    if (AName == "y" || AName == "cy") return GetCoordY(0);
    if (AName == "startangle") return FStartAngle;
    if (AName == "sweepangle") return FSweepAngle;
    return nullptr;
}

std::string TQvGDIArcScaleObject::FindValueName(const TQvGDIValue* AValue) const {
    std::string name = TQvGDIScaleObject::FindValueName(AValue);
    if (!name.empty()) return name;
    if (AValue == FR) return "r";
    if (AValue == GetCoordX(0)) return "x";
    if (AValue == GetCoordY(0)) return "y";
    if (AValue == FStartAngle) return "qv:startangle";
    if (AValue == FSweepAngle) return "qv:sweepangle";
    return {};
}

void TQvGDIArcScaleObject::SetDefault() {
    if (Ticks().Count() == 0) return;
    const double r = FR->GetAsFloat();
    TQvGDITick* first = Ticks().Items(0);
    first->Length->SetAsFloat(r * 0.15);
    first->Stroke()->Width()->SetAsFloat(std::max(1.0, r * 0.025));
    first->Font()->Size()->SetAsFloat(r * 0.175);
    FStroke.Width()->SetAsFloat(r * 0.025);
}

bool TQvGDIArcScaleObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    const double r = FR->GetAsFloat();
    AX1 = X(0) - r;
    AY1 = Y(0) - r;
    AX2 = X(0) + r;
    AY2 = Y(0) + r;
    return true;
}

void TQvGDIArcScaleObject::GetStartAngleCoords(double& AX, double& AY) const {
    PointAt(FR->GetAsFloat(), -FStartAngle->GetAsFloat(), AX, AY);
}

void TQvGDIArcScaleObject::GetSweepAngleCoords(double& AX, double& AY) const {
    PointAt(FR->GetAsFloat(), FSweepAngle->GetAsFloat() - FStartAngle->GetAsFloat(), AX, AY);
}

void TQvGDIArcScaleObject::GetRadiusCoords(double& AX, double& AY) const {
    PointAt(FR->GetAsFloat(), FSweepAngle->GetAsFloat() / 2 - FStartAngle->GetAsFloat(), AX, AY);
}

TQvGDILineScaleObject::TQvGDILineScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIScaleObject(AManager, AGroup, qgotLineScale) {
    SetCoordSize(1);
    FWidth = AddValueFloat(this, 0);
    FHeight = AddValueFloat(this, 0);
    FMargins = AddValueFloat(this, 0.05);
    FFill.Color()->SetValue(0xFDF9DA);
}

TQvGDIValue* TQvGDILineScaleObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIScaleObject::FindValue(AName)) return v;
    return FindBoxValue(AName, FWidth, FHeight);
}

std::string TQvGDILineScaleObject::FindValueName(const TQvGDIValue* AValue) const {
    std::string name = TQvGDIScaleObject::FindValueName(AValue);
    return name.empty() ? BoxValueName(AValue, FWidth, FHeight) : name;
}

TQvGDIScrollScaleObject::TQvGDIScrollScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotScrollScale),
      FFont(std::make_unique<TQvGDIFontColor>(*this, this)) {
    FValue = AddValueFloat(this, 50);
    FValueInc = AddValueFloat(this, 10);
    FDecimals = AddValueInteger(this, 0);
    FFill.Color()->SetValue(0x80B3FF);
}

void TQvGDIScrollScaleObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIScrollScaleObject*>(AValues);
    if (src && src != this) {
        FFont->Assign(*src->FFont);
        FFont->Color()->Assign(src->FFont->Color());
    }
}

TQvGDIValue* TQvGDIScrollScaleObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIRectObject::FindValue(AName)) return v;
    if (AName == "value") return FValue;
    if (AName == "valueinc") return FValueInc;
    if (AName == "decimals") return FDecimals;
    return nullptr;
}

std::string TQvGDIScrollScaleObject::FindValueName(const TQvGDIValue* AValue) const {
    std::string name = TQvGDIRectObject::FindValueName(AValue);
    if (!name.empty()) return name;
    if (AValue == FValue) return "value";
    if (AValue == FValueInc) return "valueinc";
    if (AValue == FDecimals) return "decimals";
    return {};
}
