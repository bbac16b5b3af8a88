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
    // The values are created on the scale, not on the tick, so the scale must outlive its ticks.
    // The start values here are neutral; TQvGDITicks::AddNamed then sets the frequency and length
    // that fit the level's place in the list.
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

namespace {
// The model's alignment has three members; the last is "trailing" in the files ("baseline"
// is read as it too).
constexpr const char* kTickAlignNames[] = {"leading", "center", "trailing|baseline"};
constexpr const char* kRotateTextNames[] = {"none", "up", "down"};
} // namespace

// The files always give a tick's frequency (no tick is made without one), its length and text
// end (a new tick's follow the tick before it) and its alignments.
const TQvGDIProperty<TQvGDITick> TQvGDITick::PropertyTable[] = {
    {"frequency", QvGDIGet<&TQvGDITick::Frequency>, qpuFind, qpkNumber, NAN},
    {"length", QvGDIGet<&TQvGDITick::Length>, qpuFind, qpkNumber, NAN},
    {"align", QvGDIGet<&TQvGDITick::Align>, qpuFile, qpkEnum, NAN, false, kTickAlignNames},
    {"text-align", QvGDIGet<&TQvGDITick::TextAlign>, qpuFile, qpkEnum, NAN, false, kTickAlignNames},
    {"textStart", QvGDIGet<&TQvGDITick::TextStart>, qpuFile, qpkNumber},
    {"textEnd", QvGDIGet<&TQvGDITick::TextEnd>, qpuFile, qpkNumber, NAN},
    {"margin", QvGDIGet<&TQvGDITick::TextMargin>, qpuFile, qpkNumber, 0.7},
    {"rotateText", QvGDIGet<&TQvGDITick::RotateText>, qpuFile, qpkEnum, 0, false, kRotateTextNames},
    {"qv:360ShowLast", QvGDIGet<&TQvGDITick::ShowLast360>, qpuFile, qpkFlag},
    {"textstart", QvGDIGet<&TQvGDITick::TextStart>, qpuFind},
    {"textend", QvGDIGet<&TQvGDITick::TextEnd>, qpuFind},
    {"textmargin", QvGDIGet<&TQvGDITick::TextMargin>, qpuFind},
    {"rotatetext", QvGDIGet<&TQvGDITick::RotateText>, qpuFind},
    {"textalign", QvGDIGet<&TQvGDITick::TextAlign>, qpuFind},
    {"qv:360showlast", QvGDIGet<&TQvGDITick::ShowLast360>, qpuFind},
};

// Covers the tick's own table only; the values of its stroke, fill and font are not added here.
void TQvGDITick::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    QvGDISpelledProperties(std::span<const TQvGDIProperty<TQvGDITick>>(PropertyTable), *this, AOut);
}

// The paint and font parts are asked first, so a name they know hides an entry of the same name in
// the tick's table.
TQvGDIValue* TQvGDITick::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = FStroke->FindValue(AName)) return v;
    if (TQvGDIValue* v = FFill->FindValue(AName)) return v;
    if (TQvGDIValue* v = FFont->FindValue(AName)) return v;
    return QvGDIFindProperty(PropertyTable, *this, AName);
}

// A range that runs downwards, such as 100 to 0, counts as text too, since only the distance
// matters. A level with both ends at 0, as the constructor leaves them, has none.
bool TQvGDITick::GetHasText() const {
    return std::fabs(TextStart->GetAsFloat() - TextEnd->GetAsFloat()) > 1e-12;
}

// ---- Pointer ---------------------------------------------------------------------------------

TQvGDIPointer::TQvGDIPointer(TQvGDIScaleObject* AScale, const std::string& AId)
    : TQvGDISubObject(AScale, AId), FScale(AScale),
      FObject(std::make_unique<TQvGDIValueObject>(AScale)) {
    // Set before any shape can be assigned, so that each change of the reference passes through
    // HandleObjPointer.
    FObject->SetOnChange([this](TQvGDIValue*) { HandleObjPointer(); });
    // What is registered is the reference value, not the pointer itself; the destructor must take
    // off the same address.
    if (AScale->Manager()) AScale->Manager()->AddReferrer(FObject.get());
    TQvGDIPointers& list = AScale->Pointers();
    // The new pointer is not in the list yet, because TQvGDIPointers::Add constructs it before
    // inserting it, so the last item is the one before it. Lengths left at their start values run
    // 0.8, 0.6, 0.45. The test for an empty list also avoids asking for item -1.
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
    // Done in the body, while FObject still exists; the members are destroyed only after it.
    if (FScale->Manager()) FScale->Manager()->RemoveReferrer(FObject.get());
}

// Formulas find the widths as "startwidth" and "endwidth" and name them "qv:startwidth" and
// "qv:endwidth"; the files spell them "qv:startWidth" and "qv:endWidth". A new pointer's length
// follows the one before it, so the files always give it.
const TQvGDIProperty<TQvGDIPointer> TQvGDIPointer::PropertyTable[] = {
    {"value", QvGDIGet<&TQvGDIPointer::Value>, qpuBoth, qpkNumber},
    {"length", QvGDIGet<&TQvGDIPointer::Length>, qpuBoth, qpkNumber, NAN},
    {"startwidth", QvGDIGet<&TQvGDIPointer::StartWidth>, qpuFind},
    {"qv:startwidth", QvGDIGet<&TQvGDIPointer::StartWidth>, qpuName},
    {"qv:startWidth", QvGDIGet<&TQvGDIPointer::StartWidth>, qpuFile, qpkNumber, 0.1},
    {"endwidth", QvGDIGet<&TQvGDIPointer::EndWidth>, qpuFind},
    {"qv:endwidth", QvGDIGet<&TQvGDIPointer::EndWidth>, qpuName},
    {"qv:endWidth", QvGDIGet<&TQvGDIPointer::EndWidth>, qpuFile, qpkNumber},
    {"qv:outOfScale", QvGDIGet<&TQvGDIPointer::OutOfScale>, qpuFile, qpkEnum, 0, false,
     QvGDIOutOfScaleNames},
    {"qv:arc", QvGDIGet<&TQvGDIPointer::Line>, qpuFile, qpkFlag},
};

void TQvGDIPointer::SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const {
    QvGDISpelledProperties(std::span<const TQvGDIProperty<TQvGDIPointer>>(PropertyTable), *this,
                           AOut);
}

// The order is stroke, fill, own table, while FindValueName goes the other way round. A name known
// to both the stroke and the table therefore finds the stroke's value.
TQvGDIValue* TQvGDIPointer::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = FStroke->FindValue(AName)) return v;
    if (TQvGDIValue* v = FFill->FindValue(AName)) return v;
    return QvGDIFindProperty(PropertyTable, *this, AName);
}

// Its own names first, then the fill's, then the stroke's.
std::string TQvGDIPointer::FindValueName(const TQvGDIValue* AValue) const {
    std::string name = QvGDIPropertyName(PropertyTable, *this, AValue);
    if (name.empty()) name = FFill->FindValueName(AValue);
    return name.empty() ? FStroke->FindValueName(AValue) : name;
}

// The result stays owned by the shape's transform list, so do not keep it beyond a change of that
// list. Without a shape or without transforms there is nothing to rotate and the result is
// nullptr.
TQvGDITransform* TQvGDIPointer::GetRotate() const {
    TQvGDIObject* shape = FObject->Value();
    if (!shape || !shape->Transforms()) return nullptr;
    for (const auto& t : *shape->Transforms())
        if (t->Type() == qgmtRotate) return t.get();
    return nullptr;
}

// True when AObject is a group the scale lies in.
bool TQvGDIPointer::HoldsScale(const TQvGDIObject* AObject) const {
    // The walk starts at the scale's group and goes up to the root. The scale itself is not met on
    // the way, so callers compare with FScale separately; nullptr gives false.
    for (const TQvGDIObject* g = FScale->Group(); g; g = g->Group())
        if (g == AObject) return true;
    return false;
}

// Hides the object that now serves as a pointer shape. The scale and the groups around it are left
// alone, because hiding one of them would hide the gauge too. A cleared reference needs no action.
void TQvGDIPointer::HandleObjPointer() {
    TQvGDIObject* shape = FObject->Value();
    if (shape && shape != FScale && !HoldsScale(shape)) shape->Visible()->SetAsBoolean(false);
}

void TQvGDIPointer::SetShape(TQvGDIObject* AObject) {
    // A group holding the scale stays where it is, visible (taking it would make the scale
    // own itself); the painter reports such a pointer instead of drawing it.
    if (AObject && AObject != FScale && !HoldsScale(AObject) && AObject->Group()) {
        // Remove hands over the ownership, so AObject stays valid for the lines below. An object
        // without a group skips this block: it is referenced only, and FOwnedShape keeps what it
        // held.
        FOwnedShape = AObject->Group()->Remove(AObject);
        // Once out of the tree, the shape should no longer be found by its id among the drawing's
        // objects.
        if (FScale->Manager()) FScale->Manager()->RemoveSearchObject(AObject->Id());
    }
    // Comes after the change of ownership. A change of the reference runs HandleObjPointer, which
    // hides the shape.
    FObject->SetValue(AObject);
}

// ---- Lists -----------------------------------------------------------------------------------

TQvGDITicks::TQvGDITicks(TQvGDIScaleObject* AScale)
    : TQvGDIObjectList(AScale->Manager(), "Tick"), FOwner(AScale) {}

TQvGDITick* TQvGDITicks::AddNamed(const std::string& AName) {
    auto tick = std::make_unique<TQvGDITick>(FOwner, AName);
    // Successive calls of Add() give the frequencies 10, 50, 250 and the lengths 20, 10, 5. Only
    // the first level gets a text end, so the later ones start without labels.
    if (FItems.empty()) {
        tick->Frequency->SetAsInteger(10);
        tick->TextEnd->SetAsFloat(100);
        tick->Length->SetAsFloat(20);
    } else {
        const TQvGDITick* last = FItems.back().get();
        // Five times the last one's, kept within the integers (a file may give any).
        const int64_t frequency = int64_t(last->Frequency->Value()) * 5;
        // The product is formed in 64 bits because it can leave the 32-bit range: 500,000,000
        // times 5 is 2,500,000,000, which is stored as 2,147,483,647.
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
    // Replaces the frequency AddNamed derived; the length still follows from the level before.
    tick->Frequency->SetAsInteger(AFrequency);
    return tick;
}

void TQvGDITicks::Assign(const TQvGDITicks& ASource) {
    // Must come before Clear, which would otherwise destroy the very levels to be copied.
    if (&ASource == this) return;
    Clear();
    for (const auto& src : ASource) {
        // Each level is added under an empty id with the source's frequency; the values are then
        // assigned over the start values AddNamed gave it.
        TQvGDITick* tick = Add("", src->Frequency->Value());
        tick->TQvGDIValues::Assign(src.get());
    }
}

// FY must be filled in beforehand; it is 0 on a new tick. Keys are compared in whole hundredths,
// so 1.001 and 1.004 both become 100 and count as equal, and std::sort promises no order among
// equals. Sorting also changes which level is last, and the next AddNamed derives its values from
// that one.
void TQvGDITicks::SortByY() {
    std::sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return QvGDIRoundEven(a->FY * 100) < QvGDIRoundEven(b->FY * 100);
    });
}

TQvGDIPointers::TQvGDIPointers(TQvGDIScaleObject* AScale)
    : TQvGDIObjectList(AScale->Manager(), "Pointer"), FOwner(AScale) {}

// The pointer is built completely before it enters the list; its constructor relies on this when
// it reads the last item's length.
TQvGDIPointer* TQvGDIPointers::Add(const std::string& AName) {
    return TQvGDIObjectList::Add(std::make_unique<TQvGDIPointer>(FOwner, AName));
}

TQvGDIPointer* TQvGDIPointers::AddObj() {
    // With "Pointer1" and "Pointer3" present the result is "Pointer2". The search is bounded:
    // number 1000 is used whether or not it is free, so a pointer is added in every case.
    for (int i = 1; i <= 1000; ++i) {
        const std::string name = FDisplayName + std::to_string(i);
        if (std::none_of(begin(), end(), [&](const auto& p) { return p->Id() == name; }) ||
            i == 1000)
            return Add(name);
    }
    return nullptr;
}

TQvGDIPointer* TQvGDIPointers::Add(TQvGDIObject* AObject) {
    // Numbered from the count, so the third pointer becomes "Pointer3". The pointer joins the list
    // first and gets its shape afterwards.
    TQvGDIPointer* p = Add(FDisplayName + std::to_string(Count() + 1));
    p->SetShape(AObject);
    return p;
}

void TQvGDIPointers::Assign(const TQvGDIPointers& ASource) {
    // As with the ticks, this has to precede Clear. Unlike the ticks, the copies keep their ids,
    // so dotted paths to pointers work in the copied scale too.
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

// Pointers and ticks are freed explicitly while the base part of the scale still stands. The
// pointer's destructor calls FScale->Manager(), so it must not run any later.
TQvGDIScaleObject::~TQvGDIScaleObject() {
    FPointers.reset();
    FTicks.reset();
}

void TQvGDIScaleObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    // The test is for any scale, not for the same kind, so an arc scale can take the ticks and
    // pointers of a line scale. Other sources pass on the fill object's part only.
    auto* src = dynamic_cast<const TQvGDIScaleObject*>(AValues);
    if (!src || src == this) return;
    FTicks->Assign(*src->FTicks);
    FPointers->Assign(*src->FPointers);
}

// Ticks are searched before pointers, so a pointer is hidden by a tick with the same id.
TQvGDISubObject* TQvGDIScaleObject::Find(const std::string& AId) {
    for (const auto& t : *FTicks)
        if (t->Id() == AId) return t.get();
    for (const auto& p : *FPointers)
        if (p->Id() == AId) return p.get();
    return nullptr;
}

TQvGDIValue* TQvGDIScaleObject::FindValue(const std::string& AName) {
    if (TQvGDIValue* v = TQvGDIFillObject::FindValue(AName)) return v;
    // The scale's own id at the front is optional. In the scale "gauge1", "gauge1.Pointer1.value"
    // loses its head and "Pointer1.value" stays whole, so both walk the same two segments.
    std::string rest = AName;
    std::string head = SplitAtChar('.', rest);
    if (head != Id()) rest = AName;
    TQvGDIValues* item = this;
    TQvGDIValue* value = nullptr;
    while (!rest.empty()) {
        const std::string segment = SplitAtChar('.', rest);
        // Reset for each segment, so a path that ends at a tick or pointer instead of a value
        // gives nullptr.
        value = nullptr;
        // For "Pointer1.value" the first segment takes this branch, as item is the scale, and
        // moves item to the pointer. The pointer is not a composed object, so the second segment
        // asks it for the value.
        if (auto* composed = dynamic_cast<TQvGDIComposedObject*>(item)) {
            item = composed->Find(segment);
        } else if (item) {
            value = item->FindValue(segment);
            item = nullptr;
        } else {
            // Reached when the previous segment found no sub-object or already gave a value; the
            // lookup then starts again at the scale.
            item = Find(segment);
        }
    }
    return value;
}

TQvGDIArcScaleObject::TQvGDIArcScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIScaleObject(AManager, AGroup, qgotArcScale) {
    // The single coordinate pair is the centre of the arc; the bounds extend from it by the
    // radius.
    SetCoordSize(1);
    FR = AddValueFloat(this, 100);
    FStartAngle = AddValueFloat(this, 45);
    FSweepAngle = AddValueFloat(this, 270);
    // The scale owns this circle through FCenter, although it is constructed with the scale's
    // group.
    FCenter = std::make_unique<TQvGDICircleObject>(AManager, AGroup);
    FCenter->R()->SetAsFloat(0.2);
    FCenter->Stroke()->Color()->SetAsInteger(0);
    FCenter->Stroke()->Color()->SetAssigned(true);
    FCenter->Fill()->Color()->SetAssigned(true);
    FFill.Color()->SetValue(0xFDF9DA);
}

TQvGDIArcScaleObject::~TQvGDIArcScaleObject() = default;

// The files' defaults are a new scale's start values, so that 0 is not lost.
const TQvGDIProperty<TQvGDIArcScaleObject> TQvGDIArcScaleObject::PropertyTable[] = {
    {"x", QvGDICoordX<0>},
    {"cx", QvGDICoordX<0>, qpuFind, qpkNumber},
    {"y", QvGDICoordY<0>},
    {"cy", QvGDICoordY<0>, qpuFind, qpkNumber},
    {"r", QvGDIGet<&TQvGDIArcScaleObject::FR>, qpuBoth, qpkNumber, 100},
    {"startangle", QvGDIGet<&TQvGDIArcScaleObject::FStartAngle>, qpuFind},
    {"qv:startangle", QvGDIGet<&TQvGDIArcScaleObject::FStartAngle>, qpuName},
    {"startAngle", QvGDIGet<&TQvGDIArcScaleObject::FStartAngle>, qpuFile, qpkNumber, 45},
    {"sweepangle", QvGDIGet<&TQvGDIArcScaleObject::FSweepAngle>, qpuFind},
    {"qv:sweepangle", QvGDIGet<&TQvGDIArcScaleObject::FSweepAngle>, qpuName},
    {"sweepAngle", QvGDIGet<&TQvGDIArcScaleObject::FSweepAngle>, qpuFile, qpkNumber, 270},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIArcScaleObject, TQvGDIScaleObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIArcScaleObject, TQvGDIScaleObject)

void TQvGDIArcScaleObject::SetDefault() {
    // Without a tick level the scale's stroke stays unchanged as well.
    if (Ticks().Count() == 0) return;
    const double r = FR->GetAsFloat();
    TQvGDITick* first = Ticks().Items(0);
    // A radius of 100 gives length 15, tick stroke 2.5, font size 17.5 and scale stroke 2.5. At
    // radius 20 the tick stroke is held at 1 while the scale stroke becomes 0.5. Later levels are
    // not touched, so add them after this call if they should halve the new length.
    first->Length->SetAsFloat(r * 0.15);
    first->Stroke()->Width()->SetAsFloat(std::max(1.0, r * 0.025));
    first->Font()->Size()->SetAsFloat(r * 0.175);
    FStroke.Width()->SetAsFloat(r * 0.025);
}

// The box of the full circle, whatever the start and sweep angles are. Centre 50,50 with radius
// 100 gives -50,-50 to 150,150.
bool TQvGDIArcScaleObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    const double r = FR->GetAsFloat();
    AX1 = X(0) - r;
    AY1 = Y(0) - r;
    AX2 = X(0) + r;
    AY2 = Y(0) + r;
    return true;
}

void TQvGDIArcScaleObject::GetStartAngleCoords(double& AX, double& AY) const {
    // The three helpers measure from the negated start angle. With the start values 45 and 270 the
    // arc begins at -45, ends at 225 and has its middle at 90.
    PointAt(FR->GetAsFloat(), -FStartAngle->GetAsFloat(), AX, AY);
}

void TQvGDIArcScaleObject::GetSweepAngleCoords(double& AX, double& AY) const {
    PointAt(FR->GetAsFloat(), FSweepAngle->GetAsFloat() - FStartAngle->GetAsFloat(), AX, AY);
}

void TQvGDIArcScaleObject::GetRadiusCoords(double& AX, double& AY) const {
    // Half the sweep from the start, thus the middle of the arc.
    PointAt(FR->GetAsFloat(), FSweepAngle->GetAsFloat() / 2 - FStartAngle->GetAsFloat(), AX, AY);
}

TQvGDILineScaleObject::TQvGDILineScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIScaleObject(AManager, AGroup, qgotLineScale) {
    // The pair is one corner; GetX2 and GetY2 add the width and height to it. At the initial size
    // of 0 by 0 the scale counts as vertical, since GetHorizontal needs a width greater than the
    // height.
    SetCoordSize(1);
    FWidth = AddValueFloat(this, 0);
    FHeight = AddValueFloat(this, 0);
    FMargins = AddValueFloat(this, 0.05);
    FFill.Color()->SetValue(0xFDF9DA);
}

// The margin's default 0.05 repeats the constructor's start value, so the two have to change
// together.
const TQvGDIProperty<TQvGDILineScaleObject> TQvGDILineScaleObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDILineScaleObject, qpkNumber, qpkNumber, 0),
    {"margin", QvGDIGet<&TQvGDILineScaleObject::FMargins>, qpuFile, qpkNumber, 0.05},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDILineScaleObject, TQvGDIScaleObject)
QVGDI_SPELLED_PROPERTIES(TQvGDILineScaleObject, TQvGDIScaleObject)

TQvGDIScrollScaleObject::TQvGDIScrollScaleObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotScrollScale),
      FFont(std::make_unique<TQvGDIFontColor>(*this, this)) {
    // This scale derives from the rectangle, not from TQvGDIScaleObject, so it has no ticks or
    // pointers and its value is a plain value of its own.
    FValue = AddValueFloat(this, 50);
    FValueInc = AddValueFloat(this, 10);
    FDecimals = AddValueInteger(this, 0);
    FFill.Color()->SetValue(0x80B3FF);
}

void TQvGDIScrollScaleObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIScrollScaleObject*>(AValues);
    if (src && src != this) {
        // The font is a separate member, so it is copied here after the fill object's part, and
        // its colour with a call of its own. A source of another kind leaves both as they are.
        FFont->Assign(*src->FFont);
        FFont->Color()->Assign(src->FFont->Color());
    }
}

// The files write each value, also where it is a new scale's start value (NaN defaults); the
// box in plain numbers.
const TQvGDIProperty<TQvGDIScrollScaleObject> TQvGDIScrollScaleObject::PropertyTable[] = {
    {"x", QvGDICoordX<0>, qpuFile, qpkNumber},
    {"y", QvGDICoordY<0>, qpuFile, qpkNumber},
    {"width", QvGDIGet<&TQvGDIScrollScaleObject::FWidth>, qpuFile, qpkNumber, NAN},
    {"height", QvGDIGet<&TQvGDIScrollScaleObject::FHeight>, qpuFile, qpkNumber, NAN},
    {"value", QvGDIGet<&TQvGDIScrollScaleObject::FValue>, qpuBoth, qpkNumber, NAN},
    {"valueinc", QvGDIGet<&TQvGDIScrollScaleObject::FValueInc>},
    {"valueInc", QvGDIGet<&TQvGDIScrollScaleObject::FValueInc>, qpuFile, qpkNumber, NAN},
    {"decimals", QvGDIGet<&TQvGDIScrollScaleObject::FDecimals>, qpuBoth, qpkNumber, NAN},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIScrollScaleObject, TQvGDIRectObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIScrollScaleObject, TQvGDIRectObject)
