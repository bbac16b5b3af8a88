#pragma once
// One drawing: the object tree under its SVG root, four hidden definition groups, the filter
// table, the dictionaries that find objects by id and sub-objects by name, the list of values
// that carry formulas, the formula engine, and the update, evaluation and repaint cycle.
#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIFormulaIntf.h"
#include "graphics/model/QvGDIManagerIntf.h"
#include "graphics/model/QvGDIObjectTypes.h"
#include "graphics/model/QvGDIValue.h"
#include "graphics/model/QvGDIValueArena.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TQvGDIFunctionObject;
class TQvGDIGroupObject;
class TQvGDIObjCommand;
class TQvGDIObjEffects;
class TQvGDIObject;
class TQvGDIPath;
class TQvGDIPathCmd;
class TQvGDISubObject;
class TQvGDISvgObject;
class TQvGDIUseObject;
class TQvGDIValueObject;

using TQvGDINotifyEvent = std::function<void(void* ASender)>;
using TQvGDIObjectEvent = std::function<void(TQvGDIObject* AObject)>;
using TQvGDIPathCmdEvent = std::function<void(TQvGDIPath* APath, TQvGDIPathCmd* APathCmd,
                                              TQvGDIEditType AEdit, int32_t AIndex)>;
using TQvGDIVirtualValueEvent = std::function<void(TQvGDIObject* AObject, std::string& AText)>;
using TQvGDIObjectList_ = std::vector<TQvGDIObject*>;

class TQvGDIManager : public TQvGDIManagerIntf {
public:
    // ACanAnimate is ignored. Creates the root (svg1) and the hidden groups "DEFS", "MARKERS",
    // "SYMBOLS" and "CLIP PATHS" (parented to the root, not its children).
    explicit TQvGDIManager(bool ACanAnimate = false);
    TQvGDIManager(const TQvGDIManager&) = delete;
    TQvGDIManager& operator=(const TQvGDIManager&) = delete;
    virtual ~TQvGDIManager();

    // Empties the drawing (root and hidden groups stay); the id counter runs on.
    void Clear();
    void ObjectChanged(TQvGDIObject* AObject);

    // ---- Drawing seam of the values ----
    // With automatic repaint on and no batch open, a dirty drawing is evaluated and OnRepaint
    // raised at once; the flag is stored in every case.
    void SetDirty(bool ADirty) override;
    bool GetDirty() const { return FDirty; }
    bool Dirty() const { return FDirty; }
    void Invalidate() override;
    bool UndoActive() const override { return FUndoActive; }
    void BeginValueChanged(TQvGDIValue* AValue) override;
    void EndValueChanged(TQvGDIValue* AValue) override;
    void AddToCompile(TQvGDIValue* AValue) override;
    void RemoveFromCompile(TQvGDIValue* AValue) override;
    // The bare text to the error sink.
    void Error(const std::string& AText) override;
    TQvGDIErrorManager* ErrorSink() override { return &FErrors; }
    TQvGDIFormulaEngine* FormulaEngine() override { return FEvaluate.get(); }

    // ---- Batches and the formula cycle ----
    void BeginUpdate() { ++FUpdateCount; }
    // Compiles pending formulas; at the outermost end marks the drawing clean (evaluating and
    // repainting first when automatic repaint is on).
    void EndUpdate();
    void CancelUpdate() { --FUpdateCount; }
    int32_t UpdateCount() const { return FUpdateCount; }
    void Compile();
    void Evaluate();
    double EvaluateAsFloat(const std::string& AExpr);
    // "id.value" (lower-cased) -> the value, reporting names it cannot bind. A value it returns
    // tells the drawing when it is freed, which then drops the byte code of every formula.
    TQvGDIValue* HandleFormulaName(const std::string& AName);
    void HandleEvaluateValue(TQvGDIValue* AValue, double& AResult);
    const std::vector<TQvGDIValue*>& ToCompile() const { return FToCompile; }
    int32_t Uncompiled() const { return FUncompiled; }

    // ---- Ids and search ----
    bool HasSearchObject(const std::string& AId) const;
    void AddSearchObject(const std::string& AId, TQvGDIObject* AObject);
    void RemoveSearchObject(const std::string& AId);
    // The kind's lower-cased type name followed by the next free counter value.
    std::string MakeId(const TQvGDIObject* AObject);
    // The same by key, the id lower-cased. The register is the search dictionary and the
    // made ids kept by number; a key is in one of the two at most.
    bool HasKey(const std::string& AKey) const;
    TQvGDIObject* FindKey(const std::string& AKey) const;
    void AddKey(const std::string& AKey, TQvGDIObject* AObject);
    // AddKey when the key is free (HasKey false), in one look-up; false, changing nothing,
    // when it is taken.
    bool TryAddKey(const std::string& AKey, TQvGDIObject* AObject);
    // Removes the key; with AObject, only when it is that object's.
    void RemoveKey(const std::string& AKey, const TQvGDIObject* AObject = nullptr);
    // MakeId, and the object registered under the id made. Such an id goes into the search
    // dictionary only when asked for (most never are): until then the object is kept by its
    // number, which answers the same look-ups.
    std::string AddMadeId(TQvGDIObject* AObject);
    void SetAssignIds(bool AValue);
    bool AssignIds() const { return FAssignIds; }
    TQvGDIObject* Find(const std::string& AId) const;
    TQvGDIObject* Find(const std::string& AId, TQvGDIObjectType AType) const;
    TQvGDIValue* FindValue(const std::string& AId, const std::string& AValueId) const;
    TQvGDIObject* FindLocal(const std::string& ALocalId) const;
    TQvGDIValue* FindLocalValue(const std::string& ALocalId, const std::string& AValueId) const;
    // Objects whose key starts with the text (compared with case).
    TQvGDIObjectList_ FindAll(const std::string& AIdStartsWith) const;
    TQvGDIObjectList_ Find(TQvGDIObjectType AType) const;
    TQvGDIObjectList_ FindCtrls() const;
    TQvGDIObjectList_ FindAll(double AX1, double AY1, double AX2, double AY2,
                              bool AInsideGroups) const;
    TQvGDIObjectList_ FindAllIntersect(double AX1, double AY1, double AX2, double AY2,
                                       bool AInsideGroups) const;
    TQvGDIGroupObject* FindGroup(TQvGDIObject* AObject) const;
    // Unregisters the object's subtree, then its parent frees it.
    void Delete(TQvGDIObject* AObject);
    // Called by every object's destructor: removes its id key and its sub-objects, drops every
    // reference to it (use objects, pointer shapes) and, when a formula bound one of its values,
    // the byte code of every formula; then raises OnObjectDeleted.
    void ObjectFreed(TQvGDIObject* AObject, const std::string& AKey);

    // ---- Holders of references to other objects ----
    // Use objects, function plots (their formulas bind values of other objects) and pointer
    // shape references are listed while they live (each adds itself when made in a manager and
    // removes itself when freed), so that ObjectFreed can reach them.
    void AddReferrer(TQvGDIUseObject* AUse) { FUses.insert(AUse); }
    void RemoveReferrer(TQvGDIUseObject* AUse) { FUses.erase(AUse); }
    void AddReferrer(TQvGDIFunctionObject* AFunction) { FFunctions.push_back(AFunction); }
    void RemoveReferrer(TQvGDIFunctionObject* AFunction) { std::erase(FFunctions, AFunction); }
    void AddReferrer(TQvGDIValueObject* AShape) { FShapeRefs.push_back(AShape); }
    void RemoveReferrer(TQvGDIValueObject* AShape) { std::erase(FShapeRefs, AShape); }

    // ---- Sub-objects ----
    bool HasSubObject(const std::string& AKey) const;
    void AddSubObject(const std::string& AKey, TQvGDISubObject* ASubObject);
    void RemoveSubObject(TQvGDISubObject* ASubObject);
    TQvGDISubObject* FindSubObject(const std::string& AKey) const;

    // ---- Values of named objects ----
    void ObjSetVisible(const std::string& AId, bool AVisible);
    // "id.value": the part after the last "." (A..Z lower-cased) names the value.
    bool ObjSetValue(const std::string& AIdPath, const std::string& AText);
    bool ObjSetValue(const std::string& AId, const std::string& AValueId, const std::string& AText);
    bool ObjSetValue(const std::string& AId, const std::string& AValueId, int32_t AValue);
    bool ObjSetValue(const std::string& AId, const std::string& AValueId, double AValue);
    bool ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId,
                       const std::string& AText);
    bool ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId, double AValue);
    bool ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId, int32_t AValue);
    bool ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId, bool AValue);
    void ObjSetText(const std::string& AId, const std::string& AText);
    void ObjSetTextLI(const std::string& ALocalId, const std::string& AText);
    void ObjSetTextTarget(const std::string& AId, const std::string& AText);
    void ObjSetLines(const std::string& AId, const std::vector<std::string>& ALines,
                     double ALineHeight);
    void ObjSetLinesEx(const std::string& AId, const std::vector<std::string>& ALines,
                       const std::vector<double>& ATabs);

    // ---- Undo bracket of the editor ----
    void BeginUndo(TQvGDIObject* AObject);
    void EndUndo();
    void CancelUndo();
    void PathCmdChanged(TQvGDIPath* APath, TQvGDIPathCmd* APathCmd, TQvGDIEditType AEdit,
                        int32_t AIndex);

    // ---- Whole-tree operations ----
    void ApplyTransforms();
    void ApplyLayout();
    void InkscapeOffset(double& AX, double& AY) const;
    // Runs Execute on every command object in order.
    void ExecuteCommands();
    std::vector<std::unique_ptr<TQvGDIObjCommand>>& Commands() { return FCommands; }

    TQvGDIErrorManager& Errors() { return FErrors; }
    const TQvGDIErrorManager& Errors() const { return FErrors; }
    // The store the drawing's objects make their values in.
    TQvGDIValueArena* ValueArena() override { return &FValueArena; }
    // How many values the last object of the kind that a factory built holds (0: none built
    // yet), so that the next one makes its list of values at that size at once.
    size_t ValueCountHint(TQvGDIObjectType AKind) const {
        return AKind < FValueCounts.size() ? FValueCounts[AKind] : 0;
    }
    void NoteValueCount(TQvGDIObjectType AKind, size_t ACount) {
        if (AKind >= FValueCounts.size()) FValueCounts.resize(size_t(AKind) + 1, 0);
        FValueCounts[AKind] = static_cast<uint16_t>(std::min<size_t>(ACount, 1024));
    }
    TQvGDISvgObject* RootSVG() const { return FRootSVG.get(); }
    TQvGDIGroupObject* Defs() const { return FDefs.get(); }
    TQvGDIGroupObject* Markers() const { return FMarkers.get(); }
    TQvGDIGroupObject* Symbols() const { return FSymbols.get(); }
    TQvGDIGroupObject* ClipPaths() const { return FClipPaths.get(); }
    TQvGDIObjEffects* Effects() const { return FEffects.get(); }
    bool AutoRepaint() const { return FAutoRepaint; }
    void SetAutoRepaint(bool AValue) { FAutoRepaint = AValue; }
    bool PaintControls() const { return FPaintControls; }
    void SetPaintControls(bool AValue) { FPaintControls = AValue; }
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t ATag) { FTag = ATag; }
    int32_t ObjCount() const { return FObjCount; }
    void* _GetTextObject = nullptr; // free slot for the painter

    // Events; raising one that is not set does nothing.
    TQvGDINotifyEvent OnRepaint;
    TQvGDINotifyEvent OnAnimation;
    TQvGDIObjectEvent OnObjectAdded;
    TQvGDIObjectEvent OnObjectDeleted;
    TQvGDINotifyEvent OnAnimateRemoved;
    TQvGDIVirtualValueEvent OnVirtualValue;
    std::function<void(const std::string& AName, std::string& AData)> OnLoadImage;
    std::function<void(const std::string& AURL, std::string& AFilename)> OnURLToFile;
    TQvGDIObjectEvent _OnBeginUndo;
    TQvGDINotifyEvent _OnEndUndo;
    TQvGDINotifyEvent _OnCancelUndo;
    TQvGDIValueEvent _OnBeginValueChanged;
    TQvGDIValueEvent _OnEndValueChanged;
    TQvGDIPathCmdEvent _OnPathChanged;
    TQvGDIObjectEvent _OnObjectChanged;

private:
    // The entry of a made id, or nullptr: AKey is the kind's stem and the number.
    TQvGDIObject** FindMadeId(std::string_view AKey) const;
    void DropMadeId(TQvGDIObject** AEntry);
    void ClearIds();
    void Unregister(TQvGDIObject* AObject);
    void UnregisterSubtree(TQvGDIGroupObject* AGroup);
    void DetachCompileList();
    void LeaveCompileList(TQvGDIValue* AValue);
    void DropReferencesTo(TQvGDIObject* AObject);
    void DropByteCode();
    // Finds the formulas that reach themselves through the values they bind, reports each
    // circle ("Circular reference: a → b → a") and fills FCyclic.
    void FindCycles();
    std::string ValueName(const TQvGDIValue* AValue) const;

    // Declared first, so that it goes last: the values of every object live in it.
    TQvGDIValueArena FValueArena;
    TQvGDIErrorManager FErrors;
    // Not owned; declared before the objects, so they outlive every object's destructor.
    std::unordered_set<TQvGDIUseObject*> FUses; // a set: freeing many uses stays linear
    std::vector<TQvGDIFunctionObject*> FFunctions;
    std::vector<TQvGDIValueObject*> FShapeRefs;
    // Objects a formula has bound a value of since byte code was last dropped (byte code holds
    // raw value pointers); an object leaves the set when it is freed, and its freeing drops all
    // byte code.
    std::unordered_set<const TQvGDIObject*> FBoundObjects;
    // Values a formula has bound since byte code was last dropped; each is alive and tells the
    // drawing when it is freed (RemoveFromCompile), which drops all byte code.
    std::unordered_set<const TQvGDIValue*> FBoundValues;
    std::unique_ptr<TQvGDISvgObject> FRootSVG;
    // The register of given ids. Its entries live in an arena of their own, side by side: freeing
    // the register walks them all, which goes fast only when they are not spread among the
    // objects.
    TQvGDIValueArena FRegisterArena;
    using TObjectRegister =
        std::unordered_map<std::string, TQvGDIObject*, TQvGDINameHash, std::equal_to<>,
                           TQvGDIArenaAllocator<std::pair<const std::string, TQvGDIObject*>>>;
    TObjectRegister FObjSearch{TObjectRegister::allocator_type(&FRegisterArena)};
    // The objects whose made ids are not in FObjSearch, at their number minus FMadeIdsBase;
    // nullptr where the id is no longer theirs. Emptied when no entry is left.
    mutable std::vector<TQvGDIObject*> FMadeIds;
    int32_t FMadeIdsBase = 0;
    int32_t FMadeIdsLive = 0;
    // The largest n of a key put in FObjSearch that reads as a kind's stem followed by n: only
    // such a key can take a made id, so MakeId looks up none above it.
    int64_t FMadeLikeMax = 0;
    TQvGDINameDictionary<TQvGDISubObject*> FSubObjSearch;
    std::unique_ptr<TQvGDIGroupObject> FDefs, FMarkers, FSymbols, FClipPaths;
    std::unique_ptr<TQvGDIObjEffects> FEffects;
    std::vector<std::unique_ptr<TQvGDIObjCommand>> FCommands; // owned; nothing here adds one
    std::vector<TQvGDIValue*> FToCompile; // not owned; values leave it when freed
    // Values whose formulas depend on themselves through others: not evaluated, so they keep
    // their last results. Found anew by every compile.
    std::unordered_set<const TQvGDIValue*> FCyclic;
    int32_t FUncompiled = 0;
    bool FRebind = false;           // byte code was dropped: the next evaluation compiles first
    bool FNoEngineReported = false; // formulas met no registered engine; said once
    std::unique_ptr<TQvGDIFormulaEngine> FEvaluate;
    int32_t FObjCount = 0;
    std::vector<uint16_t> FValueCounts; // by kind, see ValueCountHint
    bool FDirty = false;
    int32_t FUpdateCount = 0;
    bool FAutoRepaint = false;
    bool FPaintControls = true;
    int32_t FTag = 0;
    bool FAssignIds = false;
    bool FUndoActive = false;
    bool FDestroying = false;
};

// A drawing's own size in drawing units: the root's width and height where they are absolute,
// else its view box's; 0 for a side that neither gives.
void QvGDIDrawingSize(const TQvGDIManager& AManager, double& AWidth, double& AHeight);

// Opens an update batch and closes it when the scope ends, also when an exception leaves it.
class TQvGDIUpdateGuard {
public:
    explicit TQvGDIUpdateGuard(TQvGDIManager& AManager) : FManager(AManager) {
        FManager.BeginUpdate();
    }
    ~TQvGDIUpdateGuard() {
        if (std::uncaught_exceptions() > FExceptions)
            FManager.CancelUpdate(); // no evaluation while an exception is on its way
        else
            FManager.EndUpdate();
    }
    TQvGDIUpdateGuard(const TQvGDIUpdateGuard&) = delete;
    TQvGDIUpdateGuard& operator=(const TQvGDIUpdateGuard&) = delete;

private:
    TQvGDIManager& FManager;
    int FExceptions = std::uncaught_exceptions();
};
