/*
 * Records edits to drawing objects as undo items, tied together by a group id. Changes to values
 * and path commands are bracketed: BeginValues opens a record for an object, AddValue and
 * AddPathCmd save copies into it, and EndValues turns the records into items while CancelValues
 * drops them. Moves, additions, deletions, grouping and pivots become items directly. The
 * recording methods do nothing while FInUndo is above zero, so a replay does not record itself.
 * Forget must be called before an object that items may point to is destroyed.
 */
#include "graphics/editor/QvGDIUndo.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIObject.h"
#include "graphics/model/QvGDIValue.h"

TQvGDIUndoValue::TQvGDIUndoValue() = default;
// A declared move suppresses the implicit copy, so a saved state has one holder, and noexcept lets
// a growing vector move its entries without weakening its exception guarantee.
TQvGDIUndoValue::TQvGDIUndoValue(TQvGDIUndoValue&&) noexcept = default;
TQvGDIUndoValue& TQvGDIUndoValue::operator=(TQvGDIUndoValue&&) noexcept = default;
TQvGDIUndoValue::~TQvGDIUndoValue() = default;

// Gives the entry's identity as a bare address, so FindValue can search values and path commands
// alike.
const void* TQvGDIUndoValue::GetAsValObject() const {
    return FPathCmd != nullptr ? static_cast<const void*>(FPathCmd)
                               : static_cast<const void*>(FValue);
}

// ---- Items -------------------------------------------------------------------------------

TQvGDIUndoItemPathCmdDelete::TQvGDIUndoItemPathCmdDelete(int32_t AId, TQvGDIObject* AObject,
                                                         std::unique_ptr<TQvGDIPathCmd> APathCmd,
                                                         int32_t AIndex)
    : TQvGDIUndoItem(AId, AObject), FPathCmd(std::move(APathCmd)), FIndex(AIndex) {}
TQvGDIUndoItemPathCmdDelete::~TQvGDIUndoItemPathCmdDelete() = default;
// Hands the command over and leaves the item empty, so a second call returns null.
std::unique_ptr<TQvGDIPathCmd> TQvGDIUndoItemPathCmdDelete::TakePathCmd() {
    return std::move(FPathCmd);
}

// The base class is initialised before the members, so AObject.get() is read before the move
// empties AObject.
TQvGDIUndoItemDelete::TQvGDIUndoItemDelete(int32_t AId, std::unique_ptr<TQvGDIObject> AObject,
                                           TQvGDIGroupObject* AGroup, int32_t AIndex)
    : TQvGDIUndoItem(AId, AObject.get()), FOwned(std::move(AObject)), FGroup(AGroup),
      FIndex(AIndex) {}
TQvGDIUndoItemDelete::~TQvGDIUndoItemDelete() = default;
std::unique_ptr<TQvGDIObject> TQvGDIUndoItemDelete::TakeObject() {
    return std::move(FOwned);
}

TQvGDIUndoItemGroup::TQvGDIUndoItemGroup(int32_t AId, TQvGDIObject* AGroup,
                                         TQvGDIGroupObject* AParent, int32_t AIndex,
                                         std::vector<Child> AChildren, bool AGrouped)
    : TQvGDIUndoItem(AId, AGroup), FParent(AParent), FIndex(AIndex),
      FChildren(std::move(AChildren)), FGrouped(AGrouped) {}
TQvGDIUndoItemGroup::~TQvGDIUndoItemGroup() = default;

// ---- Recording ---------------------------------------------------------------------------

int TQvGDIUndoRecObject::FindValue(const void* AValue) const {
    // Compares addresses, not contents: two different values that happen to be equal get separate
    // entries. Index 0 is a valid hit, hence the callers' tests for >= 0.
    for (size_t i = 0; i < FValues.size(); ++i)
        if (FValues[i].GetAsValObject() == AValue) return static_cast<int>(i);
    return -1;
}

// Has to run before the value is changed. If a value goes from 10 to 20 to 30 within one record,
// the second call returns early and the copy still says 10.
void TQvGDIUndoRecObject::Update(TQvGDIValue* AValue) {
    if (FindValue(AValue) >= 0) return; // the first copy holds the state before the group
    TQvGDIUndoValue entry;
    entry.FValue = AValue;
    entry.FOrigValue = AValue->Clone(nullptr);
    FValues.push_back(std::move(entry));
}

void TQvGDIUndoRecObject::Update(TQvGDIPathCmd* APathCmd) {
    if (FindValue(APathCmd) >= 0) return;
    TQvGDIUndoValue entry;
    entry.FPathCmd = APathCmd;
    entry.FOrigPathCmd = APathCmd->Clone(APathCmd->Owner());
    FValues.push_back(std::move(entry));
}

TQvGDIUndo::TQvGDIUndo() = default;

TQvGDIUndo::~TQvGDIUndo() {
    // CancelValues returns at once while this is above zero, which would leave open records
    // uncancelled.
    FInUndo = 0;
    CancelValues();
}

// The earliest record wins. A second BeginValues for the same object adds a record that stays
// empty, because new copies go to the first one.
TQvGDIUndoRecObject* TQvGDIUndo::FindRecord(const TQvGDIObject* AObject) const {
    for (const auto& rec : FRecording)
        if (rec->Object_() == AObject) return rec.get();
    return nullptr;
}

void TQvGDIUndo::BeginValues(TQvGDIObject* AObject) {
    if (FInUndo > 0) return;
    BeginGroup();
    FRecording.push_back(std::make_unique<TQvGDIUndoRecObject>(AObject));
}

// A value without an owner, or whose object has no open record, is passed over silently, so
// changes outside a BeginValues bracket are not recorded.
void TQvGDIUndo::AddValue(TQvGDIValue* AValue) {
    if (FInUndo > 0 || AValue == nullptr || AValue->Owner() == nullptr) return;
    if (TQvGDIUndoRecObject* rec = FindRecord(AValue->Owner()->OwnerObject())) rec->Update(AValue);
}

void TQvGDIUndo::AddPathCmd(TQvGDIObject* APath, TQvGDIPathCmd* APathCmd) {
    if (FInUndo > 0 || APathCmd == nullptr) return;
    if (TQvGDIUndoRecObject* rec = FindRecord(APath)) rec->Update(APathCmd);
}

void TQvGDIUndo::EndValues() {
    if (FInUndo > 0) return;
    for (auto& rec : FRecording) {
        TQvGDIUndoValues& values = rec->Values();
        // An object that was opened but never changed leaves no undo item.
        if (!values.empty()) {
            // The first entry's kind decides for the whole record.
            if (values.front().IsPathCmd())
                FItems.push_back(std::make_unique<TQvGDIUndoItemPathCmd>(GetId(), rec->Object_(),
                                                                         std::move(values)));
            else
                FItems.push_back(std::make_unique<TQvGDIUndoItemValues>(GetId(), rec->Object_(),
                                                                        std::move(values)));
        }
        // Runs for empty records too, since BeginValues opened a group for each one. With two
        // records and no outer group, FInGroup goes from 2 to 1 to 0, so the id advances only
        // after both items are in.
        EndGroup();
    }
    FRecording.clear();
}

void TQvGDIUndo::CancelValues() {
    if (FInUndo > 0) return;
    for (auto& rec : FRecording) {
        rec->Cancel();
        EndGroup();
    }
    FRecording.clear();
}

// ---- Single items ------------------------------------------------------------------------

void TQvGDIUndo::AddMove(TQvGDIObject* AObject, double AX, double AY) {
    if (FInUndo > 0) return;
    FItems.push_back(std::make_unique<TQvGDIUndoItemMove>(GetId(), AObject, AX, AY));
}

void TQvGDIUndo::AddAdd(TQvGDIObject* AObject) {
    if (FInUndo > 0) return;
    FItems.push_back(std::make_unique<TQvGDIUndoItemAdd>(GetId(), AObject));
}

void TQvGDIUndo::AddDelete(std::unique_ptr<TQvGDIObject> AObject, TQvGDIGroupObject* AGroup,
                           int32_t AIndex) {
    if (FInUndo > 0) return; // a replay's own deletion is final: the object goes
    // The item now owns the object, which keeps it alive for older items that still point to it.
    FItems.push_back(
        std::make_unique<TQvGDIUndoItemDelete>(GetId(), std::move(AObject), AGroup, AIndex));
}

TQvGDIUndoItemGroup* TQvGDIUndo::AddGroup(TQvGDIObject* AGroup, TQvGDIGroupObject* AParent,
                                          int32_t AIndex,
                                          std::vector<TQvGDIUndoItemGroup::Child> AChildren,
                                          bool AGrouped) {
    // Callers must expect null during a replay.
    if (FInUndo > 0) return nullptr;
    auto item = std::make_unique<TQvGDIUndoItemGroup>(GetId(), AGroup, AParent, AIndex,
                                                      std::move(AChildren), AGrouped);
    // Taken before the move empties item. It stays valid while the item is in FItems, as growth
    // moves only the owning pointers.
    TQvGDIUndoItemGroup* p = item.get();
    FItems.push_back(std::move(item));
    return p;
}

void TQvGDIUndo::AddPivot(TQvGDIObject* AObject) {
    if (FInUndo > 0) return;
    FItems.push_back(std::make_unique<TQvGDIUndoItemPivot>(GetId(), AObject));
}

namespace {

// True when AObject is AAncestor or lies inside it.
bool IsWithin(const TQvGDIObject* AObject, const TQvGDIObject* AAncestor) {
    // Climbs the chain of enclosing groups; a null AObject gives false.
    for (const TQvGDIObject* o = AObject; o; o = o->Group())
        if (o == AAncestor) return true;
    return false;
}

bool RefersTo(const TQvGDIUndoItem& AItem, const TQvGDIObject* AObject) {
    if (AItem.Object_() && IsWithin(AItem.Object_(), AObject)) return true;
    // The group an object was deleted from matters as well as the object: forgetting that group
    // must also drop this item.
    if (auto* del = dynamic_cast<const TQvGDIUndoItemDelete*>(&AItem))
        return del->Group() && IsWithin(del->Group(), AObject);
    if (auto* grp = dynamic_cast<const TQvGDIUndoItemGroup*>(&AItem)) {
        if (grp->Parent() && IsWithin(grp->Parent(), AObject)) return true;
        for (const auto& c : grp->Children())
            if (IsWithin(c.Object_, AObject)) return true;
    }
    return false;
}

} // namespace

// AObject and the groups around the recorded objects must still be alive, because the test follows
// their Group() pointers.
void TQvGDIUndo::Forget(const TQvGDIObject* AObject) {
    std::erase_if(FItems, [&](const auto& item) { return RefersTo(*item, AObject); });
    // Records are cancelled but kept in the list, so EndValues or CancelValues still closes one
    // group for each BeginValues.
    for (auto& rec : FRecording)
        if (rec->Object_() && IsWithin(rec->Object_(), AObject)) rec->Cancel();
}

void TQvGDIUndo::AddPathCmdDelete(TQvGDIObject* APath, std::unique_ptr<TQvGDIPathCmd> APathCmd,
                                  int32_t AIndex) {
    // During a replay the command is not kept: APathCmd owns it and destroys it on return.
    if (FInUndo > 0) return;
    FItems.push_back(
        std::make_unique<TQvGDIUndoItemPathCmdDelete>(GetId(), APath, std::move(APathCmd), AIndex));
}

void TQvGDIUndo::Undo() {
    if (!FItems.empty()) FItems.pop_back();
}

void TQvGDIUndo::EndGroup() {
    if (FInGroup <= 0) return; // an unmatched end closes nothing
    // Only the outermost end moves the id on, so nested groups share one: with id 7, going from 2
    // to 1 keeps 7, and from 1 to 0 makes it 8.
    if (--FInGroup == 0) ++FGroupId;
}
