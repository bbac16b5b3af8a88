// The style sheet: selectors by text, their combinator steps, and typed property values.
#include "graphics/css/QvGDICSSParse.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"

#include <algorithm>
#include <cmath>

// ---- TQvCSSProperties ----

const TQvCSSPropValue& TQvCSSProperties::GetItems(int AIndex) const {
    // Valid indexes run from 0 to Count() - 1, so on an empty list every index throws instead of
    // touching FItems.
    if (AIndex < 0 || AIndex >= Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(AIndex) + ")");
    return FItems[std::size_t(AIndex)];
}

// Fills the fields that all value kinds share. The typed Add methods use the returned reference at
// once to set the one value field that matches AType.
TQvCSSPropValue& TQvCSSProperties::Append(TQvCSSProp AMultiId, TQvCSSProp APropId,
                                          TQvCSSValType AType, TQvCSSValue AValUnit,
                                          TQvCSSUnit ASubUnit) {
    TQvCSSPropValue& v = FItems.emplace_back();
    v.MultiId = AMultiId;
    v.PropId = APropId;
    v.ValType = AType;
    v.ValUnit = AValUnit;
    v.SubUnit = ASubUnit;
    return v;
}

void TQvCSSProperties::AddInteger(TQvCSSProp AMultiId, TQvCSSProp APropId, int32_t AValue,
                                  TQvCSSValue AValUnit) {
    Append(AMultiId, APropId, qcvtInteger, AValUnit, qvcuNone).ValInt = AValue;
}

void TQvCSSProperties::AddBoolean(TQvCSSProp AMultiId, TQvCSSProp APropId, bool AValue,
                                  TQvCSSValue AValUnit) {
    Append(AMultiId, APropId, qcvtBoolean, AValUnit, qvcuNone).ValBool = AValue;
}

// The value is rounded to single precision on the way in, so 0.1 reads back as roughly
// 0.10000000149. Compare stored numbers with a tolerance.
void TQvCSSProperties::AddFloat(TQvCSSProp AMultiId, TQvCSSProp APropId, double AValue,
                                TQvCSSValue AValUnit, TQvCSSUnit AValSubUnit) {
    Append(AMultiId, APropId, qcvtFloat, AValUnit, AValSubUnit).ValFloat = float(AValue);
}

// Text carries no unit of its own, so it is stored under qvcvDEFAULTVAL. Readers that accept that
// unit for numbers must look at ValType to tell the two apart, as MsoRotation does.
void TQvCSSProperties::AddString(TQvCSSProp AMultiId, TQvCSSProp APropId, std::string_view AValue) {
    Append(AMultiId, APropId, qcvtString, qvcvDEFAULTVAL, qvcuNone).ValStr = AValue;
}

// Stored just like AddString: AValue stays one string, and only the qcvtStrings tag marks it as a
// list.
void TQvCSSProperties::AddStrings(TQvCSSProp AMultiId, TQvCSSProp APropId,
                                  std::string_view AValue) {
    Append(AMultiId, APropId, qcvtStrings, qvcvDEFAULTVAL, qvcuNone).ValStr = AValue;
}

// Overwrites the number of the first entry with this id, which keeps its type, unit and MultiId.
// Only a missing property gets a new entry, with qvcpNONE as MultiId because it comes from no
// shorthand.
void TQvCSSProperties::UpdateFloat(TQvCSSProp AId, double AValue) {
    if (auto* v = const_cast<TQvCSSPropValue*>(Find(AId)))
        v->ValFloat = float(AValue);
    else
        AddFloat(qvcpNONE, AId, AValue, qvcvFLOAT, qvcuNone);
}

void TQvCSSProperties::UpdateInt(TQvCSSProp AId, int32_t AValue) {
    if (auto* v = const_cast<TQvCSSPropValue*>(Find(AId)))
        v->ValInt = AValue;
    else
        AddInteger(qvcpNONE, AId, AValue, qvcvINTEGER);
}

// Linear search on PropId alone. When an id occurs twice the earlier entry wins, and MultiId plays
// no part, so a longhand and a component expanded from a shorthand are found alike.
const TQvCSSPropValue* TQvCSSProperties::Find(TQvCSSProp AId) const {
    for (const TQvCSSPropValue& v : FItems) {
        if (v.PropId == AId) return &v;
    }
    return nullptr;
}

// An absent property gives qvcvNONE, the same answer as one explicitly set to none. Use Find where
// that difference matters.
TQvCSSValue TQvCSSProperties::GetValue(TQvCSSProp AProp) const {
    const TQvCSSPropValue* v = Find(AProp);
    return v ? v->ValUnit : qvcvNONE;
}

// Answers for box dimensions only; any other property, or one that is not present, gives a
// default-constructed size.
TQvCSSPropSize TQvCSSProperties::GetSize(TQvCSSProp AProp) const {
    switch (AProp) {
    case qvcpHEIGHT:
    case qvcpMARGIN_BOTTOM:
    case qvcpMARGIN_LEFT:
    case qvcpMARGIN_RIGHT:
    case qvcpMARGIN_TOP:
    case qvcpWIDTH:
        break;
    default:
        return {};
    }
    const TQvCSSPropValue* v = Find(AProp);
    if (!v) return {};
    switch (v->ValUnit) {
    case qvcvLENGTH:
    case qvcvFLOAT:
    case qvcvDEFAULTVAL:
        return {v->SubUnit, v->ValFloat};
    case qvcvPERCENT:
        // The unit alone marks the value as a percentage, so the stored SubUnit is ignored here.
        return {qvcuPercent, v->ValFloat};
    case qvcvINTEGER:
        return {v->SubUnit, double(v->ValInt)};
    default:
        // Keywords such as auto or inherit have no number and yield 0. A caller that must tell
        // auto from a real zero has to ask GetValue.
        return {v->SubUnit, 0};
    }
}

// Keywords such as inherit count as 0, the same as a missing z-index.
int TQvCSSProperties::ZIndex() const {
    const TQvCSSPropValue* v = Find(qvcpZ_INDEX);
    if (!v) return 0;
    switch (v->ValUnit) {
    case qvcvLENGTH:
    case qvcvFLOAT:
    case qvcvDEFAULTVAL:
        return int(std::nearbyint(v->ValFloat)); // halves to even
    case qvcvINTEGER:
        return v->ValInt;
    default:
        return 0;
    }
}

double TQvCSSProperties::MsoRotation() const {
    const TQvCSSPropValue* v = Find(qvcpROTATION);
    if (!v) return 0;
    switch (v->ValUnit) {
    case qvcvLENGTH:
    case qvcvFLOAT:
    case qvcvDEFAULTVAL:
        // A string entry also carries qvcvDEFAULTVAL, so the type check keeps its unrelated
        // ValFloat from being returned as an angle.
        return v->ValType == qcvtFloat ? v->ValFloat : 0;
    case qvcvINTEGER:
        return v->ValInt;
    default:
        return 0;
    }
}

double TQvCSSProperties::Percent(TQvCSSProp AProp) const {
    const TQvCSSPropValue* v = Find(AProp);
    // The stored number counts thousandths and is rounded to a whole one first: 500 gives 0.5 and
    // 333.4 gives 0.333.
    return v ? std::nearbyint(v->ValFloat) / 1000 : 0;
}

void TQvCSSProperties::DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const {
    for (const TQvCSSPropValue& v : FItems) {
        std::string s = MakeIndent(AIndent) + "Id: " + CSSPropertyNames[v.PropId] +
                        "  Unit: " + std::to_string(int(v.ValUnit)) +
                        "  SubUnit: " + std::to_string(int(v.SubUnit)) + "  ";
        switch (v.ValType) {
        case qcvtInteger:
            s += "Int  : " + std::to_string(v.ValInt);
            break;
        case qcvtFloat:
            s += "Float: " + rtl::FloatToStr(v.ValFloat);
            break;
        case qcvtBoolean:
            s += std::string("Bool : ") + (v.ValBool ? "True" : "False");
            break;
        case qcvtString:
        case qcvtStrings:
            s += "Str  : " + v.ValStr;
            break;
        }
        ALines.push_back(std::move(s));
    }
}

// ---- TQvCSSCombinator ----

TQvCSSCombinator::TQvCSSCombinator(char ACombChar)
    : FType(ACombChar == '>'   ? qcctChild
            : ACombChar == '+' ? qcctAdjSibling
            : ACombChar == '~' ? qcctSibling
                               : qcctDescendant) {}

// Unlinks the chain in a loop. Each node has handed over its parent by the time it is deleted, so
// destructors do not nest and a very long selector cannot exhaust the stack.
TQvCSSCombinator::~TQvCSSCombinator() {
    auto next = std::move(FParent);
    while (next)
        next = std::move(next->FParent);
}

// Puts a new step behind this one and keeps ownership; the returned pointer is for filling it in.
// A second call on the same node frees the earlier parent and everything behind it, so extend the
// chain from the returned node.
TQvCSSCombinator* TQvCSSCombinator::AddParent(char ACombChar) {
    FParent = std::make_unique<TQvCSSCombinator>(ACombChar);
    return FParent.get();
}

std::string TQvCSSCombinator::TagName() const {
    return Tag < std::size(QVRHTagNames) ? QVRHTagNames[Tag] : "";
}

// ---- TQvCSSSelector ----

TQvCSSSelector::TQvCSSSelector(std::string AName)
    : FProps(std::make_shared<TQvCSSProperties>()), FName(std::move(AName)) {}

// Shares the property list instead of copying it: a change made through one selector shows in
// every selector holding the same list.
TQvCSSSelector::TQvCSSSelector(std::string AName, std::shared_ptr<TQvCSSProperties> AProps)
    : FProps(std::move(AProps)), FName(std::move(AName)) {}

// Same loop as in ~TQvCSSCombinator, here for the chain of selectors with equal names.
TQvCSSSelector::~TQvCSSSelector() {
    auto next = std::move(FLinked);
    while (next)
        next = std::move(next->FLinked);
}

// Call this on the head of the chain. FLast is kept there, so appending needs no walk; a node in
// the middle has no FLast, and calling it there would replace the rest of the chain. With
// APropsOwner the new node shares that selector's properties, otherwise it starts with an empty
// list.
TQvCSSSelector* TQvCSSSelector::AddLinked(const TQvCSSSelector* APropsOwner) {
    TQvCSSSelector* last = FLast ? FLast : this;
    last->FLinked = APropsOwner ? std::make_unique<TQvCSSSelector>(FName, APropsOwner->FProps)
                                : std::make_unique<TQvCSSSelector>(FName);
    FLast = last->FLinked.get();
    return FLast;
}

TQvCSSCombinator* TQvCSSSelector::AddCombinator(char ACombChar) {
    FCombinator = std::make_unique<TQvCSSCombinator>(ACombChar);
    return FCombinator.get();
}

// Counts how many entries from AIndex on match AProps in order and all stem from the shorthand
// APropId. If AProps is top, right, bottom, left and the list holds top and right followed by a
// color, the result is 2. An AIndex at or past the end gives 0.
int TQvCSSSelector::NextPropsAre(TQvCSSProp APropId, int AIndex,
                                 const std::vector<TQvCSSProp>& AProps) const {
    int count = 0;
    for (int i = AIndex; i < FProps->Count() && std::size_t(count) < AProps.size(); ++i) {
        const TQvCSSPropValue& v = FProps->GetItems(i);
        if (v.MultiId != APropId || v.PropId != AProps[std::size_t(count)]) break;
        ++count;
    }
    return count;
}

void TQvCSSSelector::DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const {
    for (const TQvCSSSelector* s = this; s; s = s->Linked()) {
        std::string line = MakeIndent(AIndent) + s->FName;
        // Indexed by Type_(), so the order must follow the enum values: descendant, child,
        // adjacent sibling, sibling.
        static const char kChars[] = {' ', '>', '+', '~'};
        for (const TQvCSSCombinator* c = s->Combinator(); c; c = c->Parent()) {
            line += std::string(" ") + kChars[c->Type_()] + " ";
            if (!c->TagName().empty()) line += c->TagName();
            if (c->SelType == qcstId || c->SelType == qcstElementId) line += "#";
            if (c->SelType == qcstClass || c->SelType == qcstElementClass) line += ".";
            line += c->Name;
        }
        ALines.push_back(line);
        ALines.push_back(MakeIndent(AIndent + 1) + "Name: " + s->FName);
        s->Props().DEBUG_Dump(AIndent + 1, ALines);
    }
}

// ---- TQvCSSSelectors / TQvCSS ----

TQvCSSSelector* TQvCSSSelectors::Add(const std::string& AName, const TQvCSSSelector* APropsOwner) {
    auto sel = APropsOwner ? std::make_unique<TQvCSSSelector>(AName, APropsOwner->SharedProps())
                           : std::make_unique<TQvCSSSelector>(AName);
    TQvCSSSelector* p = sel.get();
    // Storing under an existing name destroys the old head with its whole chain, which is why
    // AddSelector looks the name up first. The heap object does not move when the map grows, so
    // the returned pointer lasts until its entry is replaced or removed.
    FItems[AName] = std::move(sel);
    return p;
}

// Returns the head of the chain for that exact text, or null. Further rules with the same text are
// reached through Linked().
TQvCSSSelector* TQvCSSSelectors::GetItems(std::string_view AName) const {
    auto it = FItems.find(std::string(AName));
    return it == FItems.end() ? nullptr : it->second.get();
}

void TQvCSSSelectors::DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const {
    ALines.push_back(MakeIndent(AIndent) + "Selectors");
    // Sorts pointers to the keys, so the dump has the same order on every run whatever order the
    // map iterates in, and no name is copied.
    std::vector<const std::string*> names;
    for (const auto& [name, sel] : FItems)
        names.push_back(&name);
    std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return *a < *b; });
    for (const std::string* name : names)
        FItems.at(*name)->DEBUG_Dump(AIndent + 1, ALines);
}

// Repeated selector text extends the chain instead of replacing it. Adding "p" twice leaves the
// first as the head that GetItems finds and the second as its Linked(). The result is the newly
// added node, not the head.
TQvCSSSelector* TQvCSS::AddSelector(const std::string& AName, const TQvCSSSelector* APropsOwner) {
    if (TQvCSSSelector* existing = FSelectors.GetItems(AName))
        return existing->AddLinked(APropsOwner);
    return FSelectors.Add(AName, APropsOwner);
}

void TQvCSS::DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const {
    ALines.push_back(MakeIndent(AIndent) + "CSS");
    FSelectors.DEBUG_Dump(AIndent + 1, ALines);
}
