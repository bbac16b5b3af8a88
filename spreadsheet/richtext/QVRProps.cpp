// Property bags of the rich-text model.
#include "spreadsheet/richtext/QVRProps.h"

#include "platform/rtl/Exception.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"

#include <charconv>
#include <utility>

namespace xls {

namespace {

// Raised by Check whenever a property is accessed as a kind other than the one it was created
// with. Being noreturn, it lets Check fall through only on a match.
[[noreturn]] void InvalidProp() {
    throw rtl::Exception("Invalid QVR Prop");
}

} // namespace

// ---- Borders --------------------------------------------------------------------------------

std::unique_ptr<TQVRObject> TQVRDocPropBorder::Clone() const {
    // Built as the concrete border type, then filled by value, so the copy shares nothing with the
    // source. Without this override the base class would return none and a copied bag would lose
    // its border.
    auto b = std::make_unique<TQVRDocPropBorder>();
    b->Assign(*this);
    return b;
}

// The cleared state differs from a newly constructed border, which has colour 0 and style stbNil.
// Assigned() is false for both.
void TQVRDocPropBorder::Clear() {
    SetVals(0, QVR_NO_COLOR, stbNone, 0);
}

void TQVRDocPropBorder::Assign(const TQVRDocPropBorder& ABorder) {
    SetVals(ABorder.FWidth, ABorder.FColor, ABorder.FStyle, ABorder.FSpace);
}

// Widths and spaces are compared exactly, without tolerance, so 0.5 and 0.5001 make two borders
// different.
bool TQVRDocPropBorder::Equal(const TQVRDocPropBorder& ABorder) const {
    return FWidth == ABorder.FWidth && FColor == ABorder.FColor && FStyle == ABorder.FStyle &&
           FSpace == ABorder.FSpace;
}

void TQVRDocPropBorder::SetVals(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace) {
    FWidth = AWidth;
    FColor = AColor;
    FStyle = AStyle;
    FSpace = ASpace;
}

// With AOwnsBr all four sides exist from the start. Otherwise they stay null until an Add method
// or Assign makes them.
TQVRDocPropBorders::TQVRDocPropBorders(bool AOwnsBr, bool ADestroyBr)
    : FOwnsBr(AOwnsBr), FDestroyBr(ADestroyBr) {
    if (FOwnsBr) AddAll();
}

TQVRDocPropBorders::~TQVRDocPropBorders() {
    // When both flags are false the side pointers are borrowed, and deleting them here would free
    // borders that another object still owns.
    if (FOwnsBr || FDestroyBr) Clear();
}

void TQVRDocPropBorders::Clear() {
    // Iterates over the addresses of the members, so that each pointer can be nulled after its
    // delete and a second Clear does nothing.
    for (TQVRDocPropBorder** side : {&FLeft, &FTop, &FRight, &FBottom}) {
        delete *side;
        *side = nullptr;
    }
}

// Takes the pointer by reference so that a new border lands in the member itself. A side already
// present is returned unchanged, which makes the Add methods safe to repeat without leaking or
// resetting values.
TQVRDocPropBorder* TQVRDocPropBorders::AddSide(TQVRDocPropBorder*& ASide) {
    if (!ASide) ASide = new TQVRDocPropBorder();
    return ASide;
}

// Makes deep copies of the sides the source has; sides it lacks end up null here, even in a group
// that was built with all four. The ownership flags of this group are kept. Pointers to the old
// sides are invalid afterwards.
void TQVRDocPropBorders::Assign(const TQVRDocPropBorders& ABorders) {
    Clear();
    if (ABorders.FLeft) AddLeft()->Assign(*ABorders.FLeft);
    if (ABorders.FTop) AddTop()->Assign(*ABorders.FTop);
    if (ABorders.FRight) AddRight()->Assign(*ABorders.FRight);
    if (ABorders.FBottom) AddBottom()->Assign(*ABorders.FBottom);
}

void TQVRDocPropBorders::AddAll() {
    AddLeft();
    AddTop();
    AddRight();
    AddBottom();
}

// Drops only sides of style stbNil. A side of style stbNone stays, although Assigned() treats the
// two alike. Deletion ignores the ownership flags, as Clear does.
void TQVRDocPropBorders::DeleteNil() {
    for (TQVRDocPropBorder** side : {&FLeft, &FTop, &FRight, &FBottom})
        if (*side && (*side)->FStyle == stbNil) {
            delete *side;
            *side = nullptr;
        }
}

bool TQVRDocPropBorders::AllEqual() const {
    // Guards the dereferences below: a group with a missing side is never equal, not even one with
    // no sides at all.
    if (!AllAssigned()) return false;
    return FTop->Equal(*FLeft) && FRight->Equal(*FLeft) && FBottom->Equal(*FLeft);
}

void TQVRDocPropBordersList::Assign(const TQVRDocPropBordersList& AList) {
    Clear();
    for (const auto& item : AList.FItems)
        Add()->Assign(*item);
}

TQVRDocPropBorders* TQVRDocPropBordersList::Add() {
    // The group starts empty and frees whatever sides are added to it later. Groups are held by
    // pointer, so earlier group and border addresses survive growth of the vector.
    FItems.push_back(std::make_unique<TQVRDocPropBorders>(false, true));
    return FItems.back().get();
}

TQVRDocPropBorders* TQVRDocPropBordersList::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

void TQVRDocPropBordersList::Clear() {
    FItems.clear();
    // The side it pointed to went with its group, so it must be reset or GetLastAdded would return
    // a freed border.
    FLastAdded = nullptr;
}

// Chooses the group that receives the next side: the last one until it has all four sides, then a
// new one. An empty list counts as full, so back() is never called on it. For example, left, top,
// right, bottom fill group 0, and the next left opens group 1.
TQVRDocPropBorders* TQVRDocPropBordersList::LastGroup() {
    return LastAllAssigned() ? Add() : FItems.back().get();
}

// A side repeated before the group is full returns the existing border instead of opening a new
// group: left, left, top gives one group with two sides. The other three methods behave the same.
TQVRDocPropBorder* TQVRDocPropBordersList::AddLeft() {
    return FLastAdded = LastGroup()->AddLeft();
}
TQVRDocPropBorder* TQVRDocPropBordersList::AddTop() {
    return FLastAdded = LastGroup()->AddTop();
}
TQVRDocPropBorder* TQVRDocPropBordersList::AddRight() {
    return FLastAdded = LastGroup()->AddRight();
}
TQVRDocPropBorder* TQVRDocPropBordersList::AddBottom() {
    return FLastAdded = LastGroup()->AddBottom();
}

// Never returns null. When nothing was added since creation or the last Clear, it appends a group
// and gives it a top side. Assign also leaves the pointer null, so after it this starts a fresh
// group behind the copied ones.
TQVRDocPropBorder* TQVRDocPropBordersList::GetLastAdded() {
    if (!FLastAdded) {
        Add();
        // Lands in the group just appended, since that one is not full, and sets FLastAdded as a
        // side effect.
        AddTop();
    }
    return FLastAdded;
}

// ---- Integer list, hyperlinks ---------------------------------------------------------------

int32_t TQVRIntegerList::Add(int32_t AValue) {
    FItems.push_back(AValue);
    return Count() - 1;
}

int32_t TQVRIntegerList::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)];
}

void TQVRIntegerList::SetItems(int32_t AIndex, int32_t AValue) {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    FItems[std::size_t(AIndex)] = AValue;
}

// Only grows the list: with 2 entries and ACount 5, three copies of AValue are appended. A longer
// list is left as it is.
void TQVRIntegerList::SetMinSize(int32_t ACount, int32_t AValue) {
    while (Count() < ACount)
        FItems.push_back(AValue);
}

std::string TQVRIntegerList::GetAsString() const {
    std::string s;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        // The separator goes before every entry but the first, so 3 and -1 give "3,-1". An entry
        // of QVR_EMPTY_INT is written as its number, 1879048192, which reads back as the same
        // value.
        if (i) s += ',';
        s += std::to_string(FItems[i]);
    }
    return s;
}

// Replaces the list with the comma-separated entries of the text. An empty entry becomes
// QVR_EMPTY_INT, and one that is not wholly a 32-bit integer becomes 0: "7" gives 7, while "12x",
// " 5" and "99999999999" give 0. Nothing is raised on bad text. AText is taken by value because
// SplitAtChar consumes it; the loop ends once it is used up.
void TQVRIntegerList::SetAsString(std::string AText) {
    Clear();
    while (!AText.empty()) {
        const std::string part = SplitAtChar(',', AText);
        int32_t v = 0;
        if (part.empty())
            v = QVR_EMPTY_INT;
        else if (auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
                 ec != std::errc() || p != part.data() + part.size())
            v = 0;
        FItems.push_back(v);
    }
}

TQVRHyperlink* TQVRHyperlinks::Add(std::string_view AURL) {
    // Each hyperlink is allocated separately, so the returned pointer stays valid while more are
    // added.
    FItems.push_back(std::make_unique<TQVRHyperlink>());
    FItems.back()->FURL = AURL;
    return FItems.back().get();
}

TQVRHyperlink* TQVRHyperlinks::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

// ---- Properties -----------------------------------------------------------------------------

void TQVRProp::Check(TQVRPropType AType) const {
    if (FType != AType) InvalidProp();
}

bool TQVRProp::GetAsBoolean() const {
    Check(qptBoolean);
    return FBool;
}
void TQVRProp::SetAsBoolean(bool AValue) {
    Check(qptBoolean);
    FBool = AValue;
}
int32_t TQVRProp::GetAsInteger() const {
    Check(qptInteger);
    return FInt;
}
void TQVRProp::SetAsInteger(int32_t AValue) {
    Check(qptInteger);
    FInt = AValue;
}
double TQVRProp::GetAsFloat() const {
    Check(qptFloat);
    return FFloat;
}
void TQVRProp::SetAsFloat(double AValue) {
    Check(qptFloat);
    FFloat = AValue;
}
const std::string& TQVRProp::GetAsString() const {
    Check(qptString);
    return FString;
}
void TQVRProp::SetAsString(std::string_view AValue) {
    Check(qptString);
    FString = AValue;
}
TQVRObject* TQVRProp::GetAsObject() const {
    Check(qptObject);
    return FObject;
}
// Stores the bare pointer and frees nothing, neither now nor on destruction. The object must
// outlive the property.
void TQVRProp::SetAsObject(TQVRObject* AValue) {
    Check(qptObject);
    FObject = AValue;
}
TQVRObject* TQVRProp::GetAsOwnedObject() const {
    Check(qptOwnedObject);
    return FOwned.get();
}
void TQVRProp::SetAsOwnedObject(std::unique_ptr<TQVRObject> AValue) {
    Check(qptOwnedObject);
    FOwned = std::move(AValue);
}

// Fields are copied directly, without the kind check, since the new property has the same kind.
// The class is move-only because of FOwned, so this is the explicit way to duplicate one.
TQVRProp TQVRProp::Copy() const {
    TQVRProp p(FId, FType);
    p.FBool = FBool;
    p.FInt = FInt;
    p.FFloat = FFloat;
    p.FString = FString;
    p.FObject = FObject;
    // Clone may return none for a type that does not override it; the copy then still exists under
    // its identifier but holds null.
    if (FOwned) p.FOwned = FOwned->Clone();
    return p;
}

bool TQVRProp::SameValue(const TQVRProp& AOther) const {
    if (FType != AOther.FType) return false;
    switch (FType) {
    case qptBoolean:
        return FBool == AOther.FBool;
    case qptInteger:
        return FInt == AOther.FInt;
    case qptFloat:
        return FFloat == AOther.FFloat;
    case qptString:
        return FString == AOther.FString;
    case qptObject:
        return FObject == AOther.FObject;
    case qptOwnedObject: {
        auto* a = dynamic_cast<const TQVRDocPropBorder*>(FOwned.get());
        auto* b = dynamic_cast<const TQVRDocPropBorder*>(AOther.FOwned.get());
        // Borders compare by content. Otherwise the pointers are compared, which is true when both
        // are null and false for two separate objects.
        return a && b ? a->Equal(*b) : FOwned == AOther.FOwned;
    }
    }
    return false;
}

// ---- Bags -----------------------------------------------------------------------------------

const TQVRProp& TQVRProps::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)];
}

// Searches this bag only, not the master. The index is valid until a property is removed or the
// bag is cleared.
int32_t TQVRProps::Find(int32_t AId) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FId == AId) return int32_t(i);
    return -1;
}

void TQVRProps::Remove(int32_t AId) {
    const int32_t i = Find(AId);
    if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TQVRProps::Assign(const TQVRProps& ASource) {
    // Without this test, clearing the items would empty the source as well.
    if (&ASource == this) return;
    FItems.clear();
    FItems.reserve(ASource.FItems.size());
    for (const TQVRProp& p : ASource.FItems)
        FItems.push_back(p.Copy());
}

// Order does not matter. Equal counts together with unique identifiers make the one-way search
// sufficient: nothing in the other bag can be left unmatched. Masters are not compared.
bool TQVRProps::SameProps(const TQVRProps& AOther) const {
    if (FItems.size() != AOther.FItems.size()) return false;
    for (const TQVRProp& p : FItems) {
        const int32_t i = AOther.Find(p.FId);
        if (i < 0 || !p.SameValue(AOther.FItems[std::size_t(i)])) return false;
    }
    return true;
}

// Finds the property that the Def getters read: own bag first, then the master. The pointer refers
// into a vector and must not be kept across an addition or removal.
const TQVRProp* TQVRProps::Holder(int32_t AId) const {
    for (const TQVRProp& p : FItems)
        if (p.FId == AId) return &p;
    // Reads the master's items directly rather than calling its Holder, which limits inheritance
    // to one level. A size set only in the master's master is not seen, and GetSize returns 10.
    if (FMaster)
        for (const TQVRProp& p : FMaster->FItems)
            if (p.FId == AId) return &p;
    return nullptr;
}

// Returns the existing property whatever its kind; AType counts only for a new one. If the kinds
// differ, the setter called next raises and the old value stays. The reference is invalidated when
// a later addition makes the vector grow.
TQVRProp& TQVRProps::Slot(int32_t AId, TQVRPropType AType) {
    for (TQVRProp& p : FItems)
        if (p.FId == AId) return p;
    FItems.emplace_back(AId, AType);
    return FItems.back();
}

TQVRProp& TQVRProps::AddBoolean(int32_t AId, bool AValue) {
    TQVRProp& p = Slot(AId, qptBoolean);
    p.SetAsBoolean(AValue);
    return p;
}
TQVRProp& TQVRProps::AddInteger(int32_t AId, int32_t AValue) {
    TQVRProp& p = Slot(AId, qptInteger);
    p.SetAsInteger(AValue);
    return p;
}
TQVRProp& TQVRProps::AddFloat(int32_t AId, double AValue) {
    TQVRProp& p = Slot(AId, qptFloat);
    p.SetAsFloat(AValue);
    return p;
}
TQVRProp& TQVRProps::AddString(int32_t AId, std::string_view AValue) {
    TQVRProp& p = Slot(AId, qptString);
    p.SetAsString(AValue);
    return p;
}
TQVRProp& TQVRProps::AddObject(int32_t AId, TQVRObject* AValue) {
    TQVRProp& p = Slot(AId, qptObject);
    p.SetAsObject(AValue);
    return p;
}
TQVRProp& TQVRProps::AddOwnedObject(int32_t AId, std::unique_ptr<TQVRObject> AValue) {
    TQVRProp& p = Slot(AId, qptOwnedObject);
    p.SetAsOwnedObject(std::move(AValue));
    return p;
}

// When the identifier is absent AValue is left untouched, so callers must initialise it. A
// property of another kind raises instead of returning false. The integer, float and object
// versions leave it untouched too.
bool TQVRProps::FindBoolean(int32_t AId, bool& AValue) const {
    const int32_t i = Find(AId);
    if (i < 0) return false;
    AValue = FItems[std::size_t(i)].GetAsBoolean();
    return true;
}
bool TQVRProps::FindInteger(int32_t AId, int32_t& AValue) const {
    const int32_t i = Find(AId);
    if (i < 0) return false;
    AValue = FItems[std::size_t(i)].GetAsInteger();
    return true;
}
bool TQVRProps::FindFloat(int32_t AId, double& AValue) const {
    const int32_t i = Find(AId);
    if (i < 0) return false;
    AValue = FItems[std::size_t(i)].GetAsFloat();
    return true;
}
bool TQVRProps::FindString(int32_t AId, std::string& AValue) const {
    // Unlike the other Find methods, this one empties the output even when nothing is found.
    AValue.clear();
    const int32_t i = Find(AId);
    if (i < 0) return false;
    AValue = FItems[std::size_t(i)].GetAsString();
    return true;
}
bool TQVRProps::FindObject(int32_t AId, TQVRObject*& AValue) const {
    const int32_t i = Find(AId);
    if (i < 0) return false;
    const TQVRProp& p = FItems[std::size_t(i)];
    // Accepts both object kinds, so callers need not know whether the bag owns the object.
    // Ownership stays where it was.
    AValue = p.Type_() == qptOwnedObject ? p.GetAsOwnedObject() : p.GetAsObject();
    return true;
}

bool TQVRProps::FindBooleanDef(int32_t AId, bool ADefault) const {
    const TQVRProp* p = Holder(AId);
    return p ? p->GetAsBoolean() : ADefault;
}
int32_t TQVRProps::FindIntegerDef(int32_t AId, int32_t ADefault) const {
    const TQVRProp* p = Holder(AId);
    return p ? p->GetAsInteger() : ADefault;
}
double TQVRProps::FindFloatDef(int32_t AId, double ADefault) const {
    const TQVRProp* p = Holder(AId);
    return p ? p->GetAsFloat() : ADefault;
}
std::string TQVRProps::FindStringDef(int32_t AId, std::string_view ADefault) const {
    const TQVRProp* p = Holder(AId);
    return p ? p->GetAsString() : std::string(ADefault);
}
TQVRObject* TQVRProps::FindObjectDef(int32_t AId, TQVRObject* ADefault) const {
    const TQVRProp* p = Holder(AId);
    if (!p) return ADefault;
    return p->Type_() == qptOwnedObject ? p->GetAsOwnedObject() : p->GetAsObject();
}

// ---- Typed bags -----------------------------------------------------------------------------

namespace {

// Relies on o staying null when the bag has no style. The cast is unchecked, so only a TQVRStyle
// may be stored under the identifier.
TQVRStyle* OwnStyle(const TQVRProps& ABag, int32_t AId) {
    TQVRObject* o = nullptr;
    ABag.FindObject(AId, o);
    return static_cast<TQVRStyle*>(o);
}

// Null removes the property rather than storing a null pointer, which would still count as present
// in Count, Find and SameProps.
void PutStyle(TQVRProps& ABag, int32_t AId, TQVRStyle* AStyle) {
    if (AStyle)
        ABag.AddObject(AId, AStyle);
    else
        ABag.Remove(AId);
}

// The bag's own border under the identifier, added with the given style when absent.
TQVRDocPropBorder* OwnBorder(TQVRProps& ABag, int32_t AId, TST_Border ANewStyle) {
    TQVRObject* o = nullptr;
    // An existing border is returned with its own style; ANewStyle is ignored. A master's border
    // is not considered, so editing the result never alters the master.
    if (ABag.FindObject(AId, o)) return static_cast<TQVRDocPropBorder*>(o);
    auto b = std::make_unique<TQVRDocPropBorder>();
    b->FStyle = ANewStyle;
    return static_cast<TQVRDocPropBorder*>(
        ABag.AddOwnedObject(AId, std::move(b)).GetAsOwnedObject());
}

} // namespace

TQVRStyle* TQVRCHP::GetStyle() const {
    return OwnStyle(*this, qvciStyle);
}
void TQVRCHP::SetStyle(TQVRStyle* AStyle) {
    PutStyle(*this, qvciStyle, AStyle);
}
TQVRDocPropBorder* TQVRCHP::AddBorder() {
    return OwnBorder(*this, qvciBorder, stbSingle);
}

TQVRStyle* TQVRPAP::GetStyle() const {
    return OwnStyle(*this, qvpiStyle);
}
void TQVRPAP::SetStyle(TQVRStyle* AStyle) {
    PutStyle(*this, qvpiStyle, AStyle);
}
TQVRDocPropBorder* TQVRPAP::AddSide(TQVRPapId AId) {
    return OwnBorder(*this, AId, stbSingle);
}
// May return the master's border, in which case writing through the pointer changes every bag
// using that master. Null means neither has one. Use AddSide to get a border that belongs to this
// bag.
TQVRDocPropBorder* TQVRPAP::Side(TQVRPapId AId) const {
    return static_cast<TQVRDocPropBorder*>(FindObjectDef(AId, nullptr));
}

// Starting from stbNil, the new border counts as unassigned until the caller sets a style, unlike
// paragraph and character borders, which start as stbSingle.
TQVRDocPropBorder* TQVRTAP::DoAddBorder(TQVRTapId AId) {
    return OwnBorder(*this, AId, stbNil);
}
TQVRDocPropBorder* TQVRTAP::Side(TQVRTapId AId) const {
    return static_cast<TQVRDocPropBorder*>(FindObjectDef(AId, nullptr));
}

// Overwrites borders already present and leaves the inside ones alone. Collecting the four
// pointers before use is sound because each border is a separate heap object that stays put while
// the bag's vector grows.
void TQVRTAP::SetDefaultBorders() {
    for (TQVRDocPropBorder* b :
         {AddBorderLeft(), AddBorderTop(), AddBorderRight(), AddBorderBottom()})
        b->SetVals(0.5, 0, stbSingle, 0);
}

void TQVRSEP::SetLandscape(bool AValue) {
    // Swaps only on a strict mismatch: 595 by 842 with AValue true becomes 842 by 595, and a
    // second call changes nothing. A square page is never swapped, so GetLandscape stays false for
    // it. Margins are not rotated.
    if (AValue ? FPageHeight > FPageWidth : FPageWidth > FPageHeight)
        std::swap(FPageWidth, FPageHeight);
}

} // namespace xls
