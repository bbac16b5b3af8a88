// The base value, its change cycle, the formula kind and the animation mode.
#include "graphics/model/QvGDIValue.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValueKinds.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

// ---- Helpers ---------------------------------------------------------------------------------

TQvGDIValueUnion TQvGDIValueUnion::FromFloat(double x) {
    // The bit pattern is kept as it is, so a double comes back exactly, negative zero and NaN
    // included.
    return {std::bit_cast<uint64_t>(x)};
}

double TQvGDIValueUnion::vFloat() const {
    return std::bit_cast<double>(Bits);
}

namespace {

// Rounds half to even (the default rounding mode) into [ALow, AHigh]; both ends are exact
// doubles, so the comparison decides before any conversion could leave the type's range.
template <typename T> T RoundInto(double AValue, double ALow, double AHigh) {
    // NaN would fail both range comparisons below and reach the cast, where converting it to an
    // integer is undefined.
    if (std::isnan(AValue)) return 0;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. nearbyint follows the current
    // rounding mode, so this holds while the mode is the default.
    const double r = std::nearbyint(AValue);
    if (r <= ALow) return std::numeric_limits<T>::min();
    if (r >= AHigh) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

} // namespace

int64_t QvGDIRoundEven(double AValue) {
    // The upper end is 2^63 itself, because 2^63 - 1 has no exact double. The comparison with >=
    // then saturates 2^63, and the next lower double still fits the type.
    return RoundInto<int64_t>(AValue, -0x1p63, 0x1p63);
}

int32_t QvGDIRoundEvenInt32(double AValue) {
    // Here the largest value is an exact double and can be the end itself: 3e9 gives 2147483647.
    return RoundInto<int32_t>(AValue, -0x1p31, 0x1p31 - 1);
}

// Uses the user's decimal separator, so the text suits display and QvGDIValueTryStrToFloat, but
// not a reader that expects the point form only.
std::string QvGDIValueFloatToStr(double AValue) {
    return rtl::FloatToStr(AValue, rtl::TFormatSettings::User());
}

// The point form first (files, formulas), then the user's form, so that a number a value wrote
// as text reads back in every locale.
bool QvGDIValueTryStrToFloat(const std::string& AText, double& AValue) {
    return XmlTryStrToFloat(AText, AValue) ||
           rtl::TryStrToFloat(AText, AValue, rtl::TFormatSettings::User());
}

// ---- TQvGDIValue -----------------------------------------------------------------------------

TQvGDIValue::TQvGDIValue(TQvGDIValueOwner* AOwner) : FOwner(AOwner) {}

TQvGDIValue::TQvGDIValue(TQvGDIValueOwner* AOwner, TQvGDIValueType AVType)
    : FOwner(AOwner), FVType(AVType) {}

TQvGDIValue::TQvGDIValue(TQvGDIValueOwner* AOwner, bool ADefault, TQvGDIValueType AVType)
    : FOwner(AOwner), FVType(AVType) {
    // Goes through SetStartValue, so a default equal to the initial content leaves the value
    // unassigned, and while the drawing is building an object no change is reported.
    SetStartValue(StoreOf(ADefault, AVType));
}

TQvGDIValue::TQvGDIValue(TQvGDIValueOwner* AOwner, double ADefault, TQvGDIValueType AVType)
    : FOwner(AOwner), FVType(AVType) {
    SetStartValue(StoreOf(ADefault, AVType));
}

namespace {
// The extras of all values, by value. Each extra keeps its address while it is listed, so
// that a value may use it without the lock; only its own value adds or removes it.
struct TExtraTable {
    // Guards the map, not the contents of an extra; those belong to the value they are listed for.
    std::mutex Lock;
    // The extras are held by pointer, so a rehash of the map does not move them.
    std::unordered_map<const TQvGDIValue*, std::unique_ptr<TQvGDIValue::TExtra>> Extras;
};

TExtraTable& ExtraTable() {
    // Never freed: values freed while the program ends still find it.
    static TExtraTable* table = new TExtraTable;
    return *table;
}
} // namespace

// The entry must leave the table with its value, or a later value made at the same address would
// meet the old extra. The extra is moved out under the lock, but the manager is called after the
// lock is released, since the mutex is not recursive and that call might need the table.
TQvGDIValue::~TQvGDIValue() {
    if (!FHasExtra) return;
    std::unique_ptr<TExtra> extra;
    {
        TExtraTable& table = ExtraTable();
        std::lock_guard lock(table.Lock);
        auto it = table.Extras.find(this);
        extra = std::move(it->second);
        table.Extras.erase(it);
    }
    FHasExtra = false;
    // The extra is still alive here through the local pointer and is freed only when the
    // destructor returns, so the value is withdrawn from the compile list before its formula goes.
    if (extra->CompileIn) extra->CompileIn->RemoveFromCompile(this);
}

// Creates the extra on first use. The reference is taken before the pointer moves into the map and
// stays good, as only ownership moves. Lookup and insertion take the lock separately, so one value
// must not be asked for its first extra by two threads at once.
TQvGDIValue::TExtra& TQvGDIValue::Extra() {
    if (TExtra* extra = FindExtra()) return *extra;
    auto extra = std::make_unique<TExtra>();
    TExtra& result = *extra;
    {
        TExtraTable& table = ExtraTable();
        std::lock_guard lock(table.Lock);
        table.Extras.emplace(this, std::move(extra));
    }
    FHasExtra = true;
    return result;
}

TQvGDIValue::TExtra* TQvGDIValue::FindExtraInTable() const {
    TExtraTable& table = ExtraTable();
    std::lock_guard lock(table.Lock);
    auto it = table.Extras.find(this);
    return it == table.Extras.end() ? nullptr : it->second.get();
}

// Reading the event must not create an extra, so a value without one answers with a shared empty
// event.
const TQvGDIValueEvent& TQvGDIValue::OnChange() const {
    static const TQvGDIValueEvent none;
    const TExtra* extra = FindExtra();
    return extra ? extra->OnChange : none;
}

// Clearing the event of a value that has no extra does nothing, which keeps plain values out of
// the table.
void TQvGDIValue::SetOnChange(TQvGDIValueEvent AEvent) {
    if (AEvent || FHasExtra) Extra().OnChange = std::move(AEvent);
}

void TQvGDIValue::RaiseTodo() {
    throw QvGDIException("__TODO__");
}

TQvGDIManagerIntf* TQvGDIValue::Drawing() const {
    return FOwner ? FOwner->OwnerManager() : nullptr;
}

// The common path of a change: the caller passes the store as a function so that undo can be told
// before and after it, and it runs exactly once. Without a drawing there is only the store and the
// value's own event; with one, the owner is told instead. ANotifyGroup is false for changes the
// group need not hear of.
void TQvGDIValue::NotifyChange(TQvGDIValueStore AStore, bool ANotifyGroup) {
    TQvGDIManagerIntf* m = Drawing();
    if (!m) {
        AStore();
        FireOnChange();
        return;
    }
    // The content is stored before the drawing is marked dirty, so an automatic evaluation and
    // repaint already see the new content.
    const bool undo = m->UndoActive();
    // The undo state was read once before, so the begin and end calls stay paired even if it
    // changes during the store.
    if (undo) m->BeginValueChanged(this);
    AStore();
    if (undo) m->EndValueChanged(this);
    m->SetDirty(true);
    // FOwner cannot be null here, because the manager was obtained through it.
    FOwner->ValueChanged(this);
    if (ANotifyGroup) FOwner->NotifyGroupChanged(this);
}

// Setting the content the value already has is no change: no undo step, no dirty drawing, and the
// assigned mark stays as it was. Otherwise the mark is set last, after the notifications.
void TQvGDIValue::SetValue(TQvGDIValueUnion AValue) {
    if (AValue == FVValue) return;
    NotifyChange([&] { FVValue = AValue; }, true);
    SetAssigned(true);
}

// While the drawing builds an object, content is stored directly, without undo, dirty mark or
// notification; at other times a start value is an ordinary change.
void TQvGDIValue::SetStartValue(TQvGDIValueUnion AValue) {
    if (AValue == FVValue) return;
    if (TQvGDIManagerIntf* m = Drawing(); m && m->BuildingObject()) {
        FVValue = AValue;
        SetAssigned(true);
        return;
    }
    SetValue(AValue);
}

TQvGDIValueUnion TQvGDIValue::StoreOf(bool AValue, TQvGDIValueType AVType) {
    switch (AVType) {
    case qgvtFloat:
        return TQvGDIValueUnion::FromFloat(AValue ? 1.0 : 0.0);
    case qgvtInteger:
    case qgvtColor:
        return TQvGDIValueUnion::FromInt(AValue ? 1 : 0);
    default:
        return TQvGDIValueUnion::FromBool(AValue);
    }
}

// A number counts as true only above 1e-5 in size, the same limit GetAsBoolean uses: 0.000001 is
// false, -0.5 is true. An integer takes the even rounding, so 2.5 is stored as 2. Colors go
// through 64 bits, as the 32-bit rounding would saturate large ones.
TQvGDIValueUnion TQvGDIValue::StoreOf(double AValue, TQvGDIValueType AVType) {
    switch (AVType) {
    case qgvtBoolean:
        return TQvGDIValueUnion::FromBool(std::fabs(AValue) > 1e-5);
    case qgvtInteger:
        return TQvGDIValueUnion::FromInt(QvGDIRoundEvenInt32(AValue));
    case qgvtColor:
        return TQvGDIValueUnion::FromColor(static_cast<uint64_t>(QvGDIRoundEven(AValue)));
    default:
        return TQvGDIValueUnion::FromFloat(AValue);
    }
}

bool TQvGDIValue::GetAsBoolean() const {
    switch (Type()) {
    case qgvtBoolean:
        return FVValue.vBool();
    case qgvtInteger:
    case qgvtColor:
        return FVValue.Bits != 0;
    case qgvtFloat:
        return std::fabs(FVValue.vFloat()) > 1e-5;
    case qgvtString:
    case qgvtZString:
        RaiseTodo();
    default:
        return false;
    }
}

int32_t TQvGDIValue::GetAsInteger() const {
    switch (Type()) {
    case qgvtBoolean:
        return FVValue.vBool() ? 1 : 0;
    case qgvtInteger:
    case qgvtColor:
        return FVValue.vInt();
    case qgvtFloat:
        return QvGDIRoundEvenInt32(FVValue.vFloat());
    case qgvtString:
    case qgvtZString:
        RaiseTodo();
    default:
        return 0;
    }
}

// Transform parameters are read through this when their matrices are built. A kind with no case
// here reads as 0.
double TQvGDIValue::GetAsFloat() const {
    switch (Type()) {
    case qgvtBoolean:
        return FVValue.vBool() ? 1.0 : 0.0;
    case qgvtInteger:
        return FVValue.vInt();
    case qgvtFloat:
        return FVValue.vFloat();
    case qgvtColor:
        return static_cast<double>(FVValue.vColor());
    case qgvtString:
    case qgvtZString:
        RaiseTodo();
    default:
        return 0;
    }
}

std::string TQvGDIValue::GetAsString() const {
    switch (Type()) {
    case qgvtBoolean:
        return FVValue.vBool() ? "true" : "false";
    case qgvtInteger:
        return std::to_string(FVValue.vInt());
    case qgvtFloat:
        // The user's number format is used here, and SetAsString can read it back.
        return QvGDIValueFloatToStr(FVValue.vFloat());
    case qgvtColor:
    case qgvtString:
    case qgvtZString:
        RaiseTodo();
    default:
        return {};
    }
}

// The setters convert their argument to the representation of the value's kind, so that a
// Float value given an integer reads back that number.
void TQvGDIValue::SetAsBoolean(bool AValue) {
    SetValue(StoreOf(AValue, Type()));
}

void TQvGDIValue::SetAsInteger(int32_t AValue) {
    switch (Type()) {
    case qgvtFloat:
        SetValue(TQvGDIValueUnion::FromFloat(AValue));
        break;
    case qgvtBoolean:
        SetValue(TQvGDIValueUnion::FromBool(AValue != 0));
        break;
    // The remaining kinds, colors among them, take the integer form.
    default:
        SetValue(TQvGDIValueUnion::FromInt(AValue));
    }
}

// The conversion comes before the comparison in SetValue: an integer value holding 2 that is given
// 2.4 converts to 2 again and reports no change.
void TQvGDIValue::SetAsFloat(double AValue) {
    SetValue(StoreOf(AValue, Type()));
}

// Text that cannot be read never fails for the boolean and number kinds: it becomes false or 0.
// For a boolean only "true" in either case and "1" count as true, so "yes" is false.
void TQvGDIValue::SetAsString(const std::string& AText) {
    switch (Type()) {
    case qgvtBoolean:
        SetValue(TQvGDIValueUnion::FromBool(rtl::LowerCase(AText) == "true" || AText == "1"));
        break;
    case qgvtInteger:
        SetValue(TQvGDIValueUnion::FromInt(rtl::StrToIntDef(AText, 0)));
        break;
    case qgvtFloat: {
        double x = 0;
        // Reset to 0, since a failed reading might have left something in x.
        if (!QvGDIValueTryStrToFloat(AText, x)) x = 0;
        SetValue(TQvGDIValueUnion::FromFloat(x));
        break;
    }
    case qgvtColor:
    case qgvtString:
    case qgvtZString:
        RaiseTodo();
    default:
        break;
    }
}

// The old formula is destroyed and a new one made, so nothing compiled from the former text
// survives. For that reason AText must not refer to the text inside this value's own formula.
// Compilation is only requested from the drawing here; without a drawing the text is just kept.
void TQvGDIValue::SetExpression(const std::string& AText) {
    RemoveFormula();
    AddFormula();
    TExtra& extra = Extra();
    extra.Formula->FExpr = AText;
    SetAssigned(true);
    if (TQvGDIManagerIntf* m = Drawing()) {
        m->AddToCompile(this);
        // Remembered so that the destructor can withdraw this value from the same manager.
        extra.CompileIn = m;
        m->SetDirty(true);
    }
}

// Only the assigned mark goes; content and formula stay, and no change is reported.
void TQvGDIValue::Clear() {
    SetAssigned(false);
}

void TQvGDIValue::Assign(const TQvGDIValue* AValue) {
    if (const TQvGDIFormula* f = AValue->Formula()) {
        // The copy is needed because SetExpression destroys the formula before it reads the text;
        // when a value is assigned to itself, a reference would point into the destroyed formula.
        const std::string expr = f->FExpr; // AValue may be this value
        AddFormula();
        SetExpression(expr);
    }
    // Flags and content are written directly, without undo or notification. They come after
    // SetExpression, so the source's assigned mark replaces the one set there.
    FFlags = AValue->FFlags;
    FVValue = AValue->FVValue;
}

void TQvGDIValue::Invalidate() {
    if (TQvGDIManagerIntf* m = Drawing()) m->Invalidate();
}

void TQvGDIValue::AddFormula() {
    TExtra& extra = Extra();
    if (!extra.Formula) extra.Formula = std::make_unique<TQvGDIFormula>();
}

// Frees only the formula; the extra stays listed with its event and its compile registration.
void TQvGDIValue::RemoveFormula() {
    if (TExtra* extra = FindExtra()) extra->Formula.reset();
}

// First makes an empty value of the same kind for the new owner, then lets Assign copy the rest.
// The contents passed to the constructors are therefore only provisional.
std::unique_ptr<TQvGDIValue> TQvGDIValue::Clone(TQvGDIValueOwner* AOwner) const {
    std::unique_ptr<TQvGDIValue> v;
    switch (Type()) {
    case qgvtBoolean:
    case qgvtFloat:
        v = std::make_unique<TQvGDIValue>(AOwner, Type());
        break;
    case qgvtInteger:
        v = std::make_unique<TQvGDIValueInteger>(AOwner, 0);
        break;
    case qgvtFloatArray:
        v = std::make_unique<TQvGDIValueFloatArray>(AOwner);
        break;
    case qgvtString:
        v = std::make_unique<TQvGDIValueString>(AOwner, "");
        break;
    case qgvtColor:
        v = std::make_unique<TQvGDIValueColor>(AOwner, 0xFFFFFF);
        break;
    case qgvtTransform: {
        auto* src = static_cast<const TQvGDIValueTransform*>(this);
        // The kind of transform is chosen at construction, so that the clone already holds a
        // matching one when Assign runs; a source without a transform gives a clone without one.
        if (src->Transform())
            v = std::make_unique<TQvGDIValueTransform>(AOwner, src->Transform()->Type());
        else
            v = std::make_unique<TQvGDIValueTransform>(AOwner);
        break;
    }
    case qgvtPath:
        v = std::make_unique<TQvGDIValuePath>(AOwner);
        break;
    default:
        RaiseTodo();
    }
    v->Assign(this);
    return v;
}

// ---- TQvGDIValueFormula ----------------------------------------------------------------------

TQvGDIValueFormula::TQvGDIValueFormula(TQvGDIValueOwner* AOwner, TQvGDIObjectNameProc AObjNameProc)
    : TQvGDIValue(AOwner), FObjNameProc(std::move(AObjNameProc)) {
    AddFormula();
}

// Unlike the base method, this compiles at once and does not queue the value. AddFormula makes the
// dereference valid even after RemoveFormula, and clearing first keeps the old compiled form from
// standing beside the new text when there is no engine.
void TQvGDIValueFormula::SetExpression(const std::string& AText) {
    AddFormula();
    TQvGDIFormula& formula = *Formula();
    formula.ClearPtgs();
    formula.FExpr = AText;
    TQvGDIManagerIntf* m = Drawing();
    TQvGDIFormulaEngine* engine = m ? m->FormulaEngine() : nullptr;
    if (engine) engine->Compile(m->ErrorSink(), formula, FObjNameProc);
}

// Yields 0 whenever there is no result: no compiled formula, no drawing, no engine, an empty
// answer or an exception. A caller cannot tell these from a formula that really gives 0.
double TQvGDIValueFormula::Calculate() {
    const TQvGDIFormula* formula = Formula();
    if (!formula || !formula->Compiled()) return 0;
    TQvGDIManagerIntf* m = Drawing();
    TQvGDIFormulaEngine* engine = m ? m->FormulaEngine() : nullptr;
    if (!engine) return 0;
    try {
        return engine->Evaluate(*formula).value_or(0.0);
    } catch (...) {
        return 0;
    }
}

// ---- TQvGDIValueAnimate ----------------------------------------------------------------------

void TQvGDIValueAnimate::SetValue(TQvGDIValueAnimateType AValue) {
    // The mode lives in its own field, not in the common content, so it needs its own comparison
    // and store. The group is not notified of it.
    if (AValue == FValue) return;
    NotifyChange([&] { FValue = AValue; }, false);
    SetAssigned(true);
}

// Zero, a negative number or unreadable text gives none, and a positive number gives inline. So
// "5" is accepted here, while SetAsInteger ignores 5.
void TQvGDIValueAnimate::SetAsString(const std::string& AText) {
    const int i = rtl::StrToIntDef(AText, 0);
    SetValue(i <= 0 ? qgvatNone : qgvatInline);
}

void TQvGDIValueAnimate::SetAsInteger(int32_t AValue) {
    if (AValue == 0 || AValue == 1) SetValue(TQvGDIValueAnimateType(AValue));
}

void TQvGDIValueAnimate::SetAsFloat(double AValue) {
    // Rounded in 64 bits before the range test, so a huge number cannot wrap into 0 or 1. 1.4
    // selects mode 1, while 1.5 rounds to 2 and is ignored.
    const int64_t i = QvGDIRoundEven(AValue);
    if (i == 0 || i == 1) SetAsInteger(int32_t(i));
}

// The base copies flags and common content but knows nothing of FValue, which is copied here. The
// type test must come before the cast, since another kind has no such field.
void TQvGDIValueAnimate::Assign(const TQvGDIValue* AValue) {
    TQvGDIValue::Assign(AValue);
    if (AValue->Type() != qgvtAnimate) throw QvGDIException("Invalid value type in Assign");
    FValue = static_cast<const TQvGDIValueAnimate*>(AValue)->FValue;
}
