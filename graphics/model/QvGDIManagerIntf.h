#pragma once
// The two narrow seams through which a value reports its changes: to the drawing it belongs to
// (TQvGDIManagerIntf, implemented by the document manager) and to the object that owns it
// (TQvGDIValueOwner, implemented by every graphic object). A value whose owner is missing or
// not in a drawing raises its own change event instead.
#include <string>

class TQvGDIErrorManager;
class TQvGDIFormulaEngine;
class TQvGDIObject;
class TQvGDIValue;
class TQvGDIValueArena;

// What values, value lists and paints need of the drawing they belong to.
class TQvGDIManagerIntf {
public:
    // Marks the drawing changed; with automatic repaint on and no batch open it evaluates and
    // asks for a repaint at once.
    virtual void SetDirty(bool ADirty) = 0;
    // Asks for a repaint without evaluating.
    virtual void Invalidate() = 0;
    // True while the editor has an undo step open; the begin and end hooks bracket each store.
    virtual bool UndoActive() const = 0;
    virtual void BeginValueChanged(TQvGDIValue* AValue) = 0;
    virtual void EndValueChanged(TQvGDIValue* AValue) = 0;
    // Lists a value that carries a formula for the next compile (once). The value remembers the
    // drawing and calls RemoveFromCompile when it is freed (so does a value a formula binds);
    // the drawing calls the value's CompileListLeft when it drops the value from its list on its
    // own.
    virtual void AddToCompile(TQvGDIValue* AValue) = 0;
    virtual void RemoveFromCompile(TQvGDIValue* AValue) = 0;
    // Reports a text through the drawing's error sink (bare text, no number); never throws.
    virtual void Error(const std::string& AText) = 0;
    virtual TQvGDIErrorManager* ErrorSink() = 0;
    // The drawing's formula engine, or nullptr when no formula library is registered.
    virtual TQvGDIFormulaEngine* FormulaEngine() = 0;
    // The store the drawing's values are made in, or nullptr for the heap.
    virtual TQvGDIValueArena* ValueArena() { return nullptr; }

    // True while a factory of the drawing builds an object. Nothing can observe the new object
    // yet, so the start values of its parts are stored and flagged without the change cycle.
    bool BuildingObject() const { return FBuildingObject > 0; }
    // Marks the building of one object, from before its constructor to its end.
    class TBuildScope {
    public:
        explicit TBuildScope(TQvGDIManagerIntf* ADrawing) : FDrawing(ADrawing) {
            if (FDrawing) ++FDrawing->FBuildingObject;
        }
        ~TBuildScope() {
            if (FDrawing) --FDrawing->FBuildingObject;
        }
        TBuildScope(const TBuildScope&) = delete;
        TBuildScope& operator=(const TBuildScope&) = delete;

    private:
        TQvGDIManagerIntf* FDrawing;
    };

protected:
    ~TQvGDIManagerIntf() = default;

private:
    int FBuildingObject = 0;
};

// What a value needs of the object it belongs to.
class TQvGDIValueOwner {
public:
    // The drawing the owner belongs to, or nullptr.
    virtual TQvGDIManagerIntf* OwnerManager() const = 0;
    // Called after each stored change of one of the owner's values inside a drawing.
    virtual void ValueChanged(TQvGDIValue* AValue) = 0;
    // Hands the change on to the owner's parent group (which climbs to the root), if any.
    virtual void NotifyGroupChanged(TQvGDIValue* AValue) = 0;
    // The owner as a graphic object (every owner of this model is one).
    virtual TQvGDIObject* OwnerObject() = 0;
    // The owner's id text.
    virtual std::string OwnerIdText() const = 0;
    // The arena of the owner's drawing, or nullptr.
    TQvGDIValueArena* OwnerArena() const {
        TQvGDIManagerIntf* drawing = OwnerManager();
        return drawing ? drawing->ValueArena() : nullptr;
    }

protected:
    ~TQvGDIValueOwner() = default;
};
