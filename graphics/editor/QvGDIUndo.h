#pragma once
// The editor's undo store: for each editing step what is needed to take it back (earlier states
// of values and path commands, moved, added and deleted objects, deleted path commands), grouped
// so that one undo takes back a whole group. The store records and keeps; the command processor
// replays the newest group and drops each replayed item with Undo.
#include "graphics/foundation/QvGDITypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TQvGDIGroupObject;
class TQvGDIObject;
class TQvGDIPath;
class TQvGDIPathCmd;
class TQvGDIValue;

// One recorded thing: the live value or path command and its copy from before the group.
struct TQvGDIUndoValue {
    TQvGDIValue* FValue = nullptr;               // live, not owned
    TQvGDIPathCmd* FPathCmd = nullptr;           // live, not owned
    std::unique_ptr<TQvGDIValue> FOrigValue;     // the copy, owned
    std::unique_ptr<TQvGDIPathCmd> FOrigPathCmd; // the copy, owned

    TQvGDIUndoValue();
    TQvGDIUndoValue(TQvGDIUndoValue&&) noexcept;
    TQvGDIUndoValue& operator=(TQvGDIUndoValue&&) noexcept;
    ~TQvGDIUndoValue();

    bool IsPathCmd() const { return FPathCmd != nullptr; }
    TQvGDIValue* GetAsValValue() const { return FValue; }
    TQvGDIValue* GetAsOrigValue() const { return FOrigValue.get(); }
    TQvGDIPathCmd* GetAsValPathCmd() const { return FPathCmd; }
    TQvGDIPathCmd* GetAsOrigPathCmd() const { return FOrigPathCmd.get(); }
    const void* GetAsValObject() const;
};
using TQvGDIUndoValues = std::vector<TQvGDIUndoValue>;

class TQvGDIUndoItem {
public:
    TQvGDIUndoItem(int32_t AId, TQvGDIObject* AObject) : FId(AId), FObject(AObject) {}
    virtual ~TQvGDIUndoItem() = default;
    virtual TQvGDIEditType Type_() const = 0;
    int32_t Id() const { return FId; }
    TQvGDIObject* Object_() const { return FObject; }

protected:
    int32_t FId;
    TQvGDIObject* FObject; // not owned, except by a delete item
};

class TQvGDIUndoItemValues : public TQvGDIUndoItem {
public:
    TQvGDIUndoItemValues(int32_t AId, TQvGDIObject* AObject, TQvGDIUndoValues AValues)
        : TQvGDIUndoItem(AId, AObject), FValues(std::move(AValues)) {}
    TQvGDIEditType Type_() const override { return qgetValues; }
    const TQvGDIUndoValues& Values() const { return FValues; }

private:
    TQvGDIUndoValues FValues;
};

// The entries are path commands of the path object.
class TQvGDIUndoItemPathCmd : public TQvGDIUndoItemValues {
public:
    using TQvGDIUndoItemValues::TQvGDIUndoItemValues;
    TQvGDIEditType Type_() const override { return qgetPathCmd; }
};

// A path command removed from the path at Index; owned until the replay takes it back.
class TQvGDIUndoItemPathCmdDelete : public TQvGDIUndoItem {
public:
    TQvGDIUndoItemPathCmdDelete(int32_t AId, TQvGDIObject* AObject,
                                std::unique_ptr<TQvGDIPathCmd> APathCmd, int32_t AIndex);
    ~TQvGDIUndoItemPathCmdDelete() override;
    TQvGDIEditType Type_() const override { return qgetPathCmdDel; }
    TQvGDIPathCmd* PathCmd() const { return FPathCmd.get(); }
    // Hands the command over (to be put back into its path).
    std::unique_ptr<TQvGDIPathCmd> TakePathCmd();
    int32_t Index() const { return FIndex; }

private:
    std::unique_ptr<TQvGDIPathCmd> FPathCmd;
    int32_t FIndex;
};

class TQvGDIUndoItemPathCmdInsert : public TQvGDIUndoItem {
public:
    TQvGDIUndoItemPathCmdInsert(int32_t AId, TQvGDIObject* AObject, int32_t AIndex)
        : TQvGDIUndoItem(AId, AObject), FIndex(AIndex) {}
    TQvGDIEditType Type_() const override { return qgetPathCmdIns; }
    int32_t Index() const { return FIndex; }

private:
    int32_t FIndex;
};

class TQvGDIUndoItemMove : public TQvGDIUndoItem {
public:
    TQvGDIUndoItemMove(int32_t AId, TQvGDIObject* AObject, double AX, double AY)
        : TQvGDIUndoItem(AId, AObject), FX(AX), FY(AY) {}
    TQvGDIEditType Type_() const override { return qgetMove; }
    double X() const { return FX; }
    double Y() const { return FY; }

private:
    double FX, FY; // the distance moved
};

class TQvGDIUndoItemAdd : public TQvGDIUndoItem {
public:
    using TQvGDIUndoItem::TQvGDIUndoItem;
    TQvGDIEditType Type_() const override { return qgetAdd; }
};

// A deleted object, owned until the replay puts it back into the drawing: into the group it
// was taken from, at the index it had there (-1: as the last child).
class TQvGDIUndoItemDelete : public TQvGDIUndoItem {
public:
    TQvGDIUndoItemDelete(int32_t AId, std::unique_ptr<TQvGDIObject> AObject,
                         TQvGDIGroupObject* AGroup = nullptr, int32_t AIndex = -1);
    ~TQvGDIUndoItemDelete() override;
    TQvGDIEditType Type_() const override { return qgetDelete; }
    // Hands the object over (to be put back into its group).
    std::unique_ptr<TQvGDIObject> TakeObject();
    TQvGDIGroupObject* Group() const { return FGroup; }
    int32_t Index() const { return FIndex; }

private:
    std::unique_ptr<TQvGDIObject> FOwned;
    TQvGDIGroupObject* FGroup; // not owned
    int32_t FIndex;
};

// A group made of objects of one parent (Grouped) or a group emptied into its parent. Object_ is
// the group; Children are its children in order with the index each had (or has) in Parent;
// Index is the group's own index there. An emptied group is owned by the item.
class TQvGDIUndoItemGroup : public TQvGDIUndoItem {
public:
    struct Child {
        TQvGDIObject* Object_;
        int32_t Index;
    };
    TQvGDIUndoItemGroup(int32_t AId, TQvGDIObject* AGroup, TQvGDIGroupObject* AParent,
                        int32_t AIndex, std::vector<Child> AChildren, bool AGrouped);
    ~TQvGDIUndoItemGroup() override;
    // Not one of the model's edit kinds: the replay recognises the class.
    TQvGDIEditType Type_() const override { return qgetNone; }
    void SetOwned(std::unique_ptr<TQvGDIObject> AGroup) { FOwned = std::move(AGroup); }
    std::unique_ptr<TQvGDIObject> TakeObject() { return std::move(FOwned); }
    TQvGDIGroupObject* Parent() const { return FParent; }
    int32_t Index() const { return FIndex; }
    const std::vector<Child>& Children() const { return FChildren; }
    bool Grouped() const { return FGrouped; }

private:
    TQvGDIGroupObject* FParent; // not owned
    int32_t FIndex;
    std::vector<Child> FChildren;
    bool FGrouped;
    std::unique_ptr<TQvGDIObject> FOwned;
};

// A pivot point the object did not have before (a value of the model's edit kinds cannot take it
// back): the replay removes it again.
class TQvGDIUndoItemPivot : public TQvGDIUndoItem {
public:
    using TQvGDIUndoItem::TQvGDIUndoItem;
    TQvGDIEditType Type_() const override { return qgetNone; }
};

// The entries recorded for one object in the open group; the copies pass to an item at the
// end of the group or are freed by Cancel.
class TQvGDIUndoRecObject {
public:
    explicit TQvGDIUndoRecObject(TQvGDIObject* AObject) : FObject(AObject) {}
    int FindValue(const void* AValue) const;
    void Update(TQvGDIValue* AValue);
    void Update(TQvGDIPathCmd* APathCmd);
    void Cancel() { FValues.clear(); }
    TQvGDIObject* Object_() const { return FObject; }
    TQvGDIUndoValues& Values() { return FValues; }

private:
    TQvGDIObject* FObject;
    TQvGDIUndoValues FValues;
};

class TQvGDIUndo {
public:
    TQvGDIUndo();
    ~TQvGDIUndo();
    TQvGDIUndo(const TQvGDIUndo&) = delete;
    TQvGDIUndo& operator=(const TQvGDIUndo&) = delete;

    // Recording a group of value and path-command changes of announced objects.
    void BeginValues(TQvGDIObject* AObject);
    void AddValue(TQvGDIValue* AValue);
    void AddPathCmd(TQvGDIObject* APath, TQvGDIPathCmd* APathCmd);
    void EndValues();
    void CancelValues();

    // The replayer brackets its work with these: nothing is recorded meanwhile.
    void BeginUndo() { ++FInUndo; }
    void EndUndo() { --FInUndo; }

    void AddMove(TQvGDIObject* AObject, double AX, double AY);
    void AddAdd(TQvGDIObject* AObject);
    // Takes the object the caller removed from AGroup at AIndex.
    void AddDelete(std::unique_ptr<TQvGDIObject> AObject, TQvGDIGroupObject* AGroup = nullptr,
                   int32_t AIndex = -1);
    // Records a grouping or ungrouping (the item may then take the emptied group).
    TQvGDIUndoItemGroup* AddGroup(TQvGDIObject* AGroup, TQvGDIGroupObject* AParent, int32_t AIndex,
                                  std::vector<TQvGDIUndoItemGroup::Child> AChildren, bool AGrouped);
    void AddPivot(TQvGDIObject* AObject);
    // Drops every item that refers to the object or to something inside it (an object about to
    // be freed), and the open records of such objects.
    void Forget(const TQvGDIObject* AObject);
    // Takes the command the caller removed from the path at AIndex.
    void AddPathCmdDelete(TQvGDIObject* APath, std::unique_ptr<TQvGDIPathCmd> APathCmd,
                          int32_t AIndex);

    // Drops the newest item; a delete item hands nothing back (take it first).
    void Undo();

    int32_t GetId() const { return FGroupId; }
    void BeginGroup() { ++FInGroup; }
    void EndGroup();

    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDIUndoItem* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    TQvGDIUndoItem* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

private:
    TQvGDIUndoRecObject* FindRecord(const TQvGDIObject* AObject) const;

    std::vector<std::unique_ptr<TQvGDIUndoItem>> FItems; // oldest first
    std::vector<std::unique_ptr<TQvGDIUndoRecObject>> FRecording;
    int32_t FGroupId = 0;
    int32_t FInGroup = 0;
    int32_t FInUndo = 0;
};
