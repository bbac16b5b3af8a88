// The document manager: construction, the update and evaluation cycle, ids and search, value
// setting by name, the undo bracket and the whole-tree operations.
#include "graphics/model/QvGDIManager.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDISubObject.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>

// Keeps one drawing together: its object tree, the registers that find objects by id, the values
// with formulas, and the undo bracket. Changes arrive at SetDirty, which evaluates the formulas
// and repaints at once, or leaves both to the last EndUpdate of a batch. Compile binds names in
// formulas to values through the id registers, and Evaluate then writes the results into the
// values that own the formulas. Since byte code points straight at bound values, freed objects and
// values must be reported through ObjectFreed and RemoveFromCompile, which drop that code so that
// it is compiled again.
TQvGDIManager::TQvGDIManager(bool) {
    FRootSVG = std::make_unique<TQvGDISvgObject>(this, nullptr);
    // The hidden groups name the root as their parent but are not put in its item list, so walks
    // over the root's children do not meet them.
    auto hidden = [&](const char* AId) {
        auto g = std::make_unique<TQvGDIGroupObject>(this, FRootSVG.get());
        g->ObjectId()->SetAsString(AId);
        return g;
    };
    FDefs = hidden("DEFS");
    FMarkers = hidden("MARKERS");
    FSymbols = hidden("SYMBOLS");
    FClipPaths = hidden("CLIP PATHS");
    FEffects = std::make_unique<TQvGDIObjEffects>(this);
    // May give null when no engine is registered, so the code that uses FEvaluate tests it first.
    // The engine reports into FErrors, which therefore has to outlive it.
    FEvaluate = QvGDICreateFormulaEngine(&FErrors);
    if (FEvaluate)
        FEvaluate->SetValueReader({[](void* AManager, TQvGDIValue* AValue, double& AResult) {
                                       static_cast<TQvGDIManager*>(AManager)->HandleEvaluateValue(
                                           AValue, AResult);
                                   },
                                   this});
}

// The order matters. FDestroying is set first because SetDirty, ObjectFreed and RemoveFromCompile
// test it, the compile list is left while its values are still alive, and the hidden groups go
// before the root they name as parent.
TQvGDIManager::~TQvGDIManager() {
    FDestroying = true;
    BeginUpdate(); // never closed: nothing is evaluated or repainted while tearing down
    DetachCompileList();
    FCommands.clear();
    // Every value and object in the arenas is freed below, and then the arenas as a whole.
    FValueArena.BeginTeardown();
    FRegisterArena.BeginTeardown();
    // No look-up can find an object that is going: the register goes first, and each object
    // then has nothing to remove from it. Its large tables go back to the heap now, before the
    // objects' many small blocks: freed after those, they would make the heap sort them all.
    TObjectRegister(FObjSearch.get_allocator()).swap(FObjSearch);
    std::vector<TQvGDIObject*>().swap(FMadeIds);
    ClearIds();
    FSubObjSearch.clear();
    FRootSVG->ClearItems();
    FDefs.reset();
    FMarkers.reset();
    FSymbols.reset();
    FClipPaths.reset();
    FRootSVG.reset();
    // Emptied a second time after the last object has gone, so that an entry made during the
    // teardown does not remain.
    ClearIds();
    FSubObjSearch.clear();
    FEffects.reset();
    FEvaluate.reset();
}

// Calls into each listed value, so it must run while they are alive. The list is cleared after the
// loop, not during it.
void TQvGDIManager::DetachCompileList() {
    for (TQvGDIValue* v : FToCompile)
        LeaveCompileList(v);
    FToCompile.clear();
}

// The caller takes AValue off the compile list. A value a formula binds must still tell the
// drawing when it is freed, so it keeps the drawing.
void TQvGDIManager::LeaveCompileList(TQvGDIValue* AValue) {
    if (!FBoundValues.contains(AValue)) AValue->CompileListLeft();
}

// The guard holds evaluation and repaint back until the drawing is consistent again. The registers
// are emptied before the objects are freed, because ObjectFreed searches the sub-object dictionary
// for each object.
void TQvGDIManager::Clear() {
    TQvGDIUpdateGuard batch(*this);
    ClearIds();
    FSubObjSearch.clear();
    FDefs->ClearItems();
    FMarkers->ClearItems();
    FSymbols->ClearItems();
    FRootSVG->ClearAll();
    FClipPaths->ClearItems();
    FCommands.clear();
    // Values of the objects freed above have already taken themselves off through
    // RemoveFromCompile, so those still listed are alive and can be told.
    DetachCompileList();
    // Nothing is left to compile, so the end of the batch need not start a compile run.
    FUncompiled = 0;
    FEffects->Clear();
    // The root and the hidden groups keep their ids.
    for (TQvGDIObject* o :
         {static_cast<TQvGDIObject*>(FRootSVG.get()), static_cast<TQvGDIObject*>(FDefs.get()),
          static_cast<TQvGDIObject*>(FMarkers.get()), static_cast<TQvGDIObject*>(FSymbols.get()),
          static_cast<TQvGDIObject*>(FClipPaths.get())})
        AddSearchObject(o->Id(), o);
    // The drawing's animations went with its objects.
    if (OnAnimateRemoved) OnAnimateRemoved(this);
}

// Outside a batch the evaluation and repaint come before the handler, which then sees the
// formulas' new results. Inside a batch the handler is still called at once, while the repaint
// waits.
void TQvGDIManager::ObjectChanged(TQvGDIObject* AObject) {
    SetDirty(true);
    if (_OnObjectChanged) _OnObjectChanged(AObject);
}

// ---- Values' seam ----------------------------------------------------------------------------

void TQvGDIManager::SetDirty(bool ADirty) {
    // FDirty counts as well as ADirty: EndUpdate passes false and relies on the mark left during
    // the batch to bring about one evaluation and one repaint. Evaluate comes first so that the
    // painter gets the new results. An open batch, switched-off automatic repaint or teardown
    // prevents both.
    if ((FDirty || ADirty) && FAutoRepaint && FUpdateCount == 0 && !FDestroying) {
        Evaluate();
        if (OnRepaint) OnRepaint(this);
    }
    FDirty = ADirty;
}

// Repaints without evaluating the formulas, and does so even inside a batch. Clearing the mark
// first keeps the end of the batch from repainting again for the same changes.
void TQvGDIManager::Invalidate() {
    FDirty = false;
    if (OnRepaint) OnRepaint(this);
}

void TQvGDIManager::BeginValueChanged(TQvGDIValue* AValue) {
    if (_OnBeginValueChanged) _OnBeginValueChanged(AValue);
}

void TQvGDIManager::EndValueChanged(TQvGDIValue* AValue) {
    if (_OnEndValueChanged) _OnEndValueChanged(AValue);
}

// A value is listed once, but the counter grows on every call, since a listed value may have been
// given a new formula. Two calls for one value leave one entry and add 2 to FUncompiled; Compile
// sets the counter back to 0.
void TQvGDIManager::AddToCompile(TQvGDIValue* AValue) {
    if (std::find(FToCompile.begin(), FToCompile.end(), AValue) == FToCompile.end())
        FToCompile.push_back(AValue);
    ++FUncompiled;
}

// AValue is being freed: only its address is used.
void TQvGDIManager::RemoveFromCompile(TQvGDIValue* AValue) {
    auto it = std::find(FToCompile.begin(), FToCompile.end(), AValue);
    if (it != FToCompile.end()) FToCompile.erase(it);
    // The freed value may stand in the byte code of any formula, so all of that code goes. The
    // erase runs first, also during teardown, when dropping the code would be wasted work.
    if (FBoundValues.erase(AValue) && !FDestroying) DropByteCode();
}

void TQvGDIManager::Error(const std::string& AText) {
    FErrors.Error(AText, 0);
}

// ---- Batches and formulas --------------------------------------------------------------------

void TQvGDIManager::EndUpdate() {
    --FUpdateCount;
    if (FUncompiled > 0) Compile();
    if (FUpdateCount == 0) SetDirty(false);
}

void TQvGDIManager::Compile() {
    if (FEvaluate) {
        // Compiling may report errors but never changes the list. The values each formula
        // binds are noted for the circle check.
        std::vector<TQvGDIValue*> refs;
        const TQvGDIObjectNameProc resolver = [this, &refs](const std::string& AName) {
            TQvGDIValue* bound = HandleFormulaName(AName);
            if (bound) refs.push_back(bound);
            return bound;
        };
        const std::vector<TQvGDIValue*> values = FToCompile;
        for (TQvGDIValue* v : values)
            if (TQvGDIFormula* f = v->Formula(); f && !f->Compiled()) {
                // The resolver appends to this one list for every formula, so it has to be empty
                // before the next one.
                refs.clear();
                // The bound values are kept only for a formula that compiled. One that failed is
                // tried again by the next Compile.
                if (FEvaluate->Compile(&FErrors, *f, resolver)) f->FRefs = refs;
            }
        // Has to wait until the loop is through: the search follows FRefs, which must be up to
        // date for all formulas.
        FindCycles();
        const std::vector<TQvGDIFunctionObject*> functions = FFunctions;
        for (TQvGDIFunctionObject* f : functions)
            f->Rebind();
    } else if (!FNoEngineReported && !FToCompile.empty()) {
        // A program that forgot the start-up registration would show every formula's value
        // silently unchanged; say so once per drawing.
        FNoEngineReported = true;
        FErrors.Error("Formulas are not evaluated: no formula engine is registered "
                      "(QvGDIRegisterServices)",
                      0);
    }
    // Reset without an engine too, or each later EndUpdate would come here again for nothing.
    FUncompiled = 0;
    FRebind = false;
}

// Results go in through the raw setters: a setter that reported a change would lead back to
// SetDirty and from there into Evaluate. The loop runs over a copy of the list, so a change to the
// list meanwhile does not disturb it.
void TQvGDIManager::Evaluate() {
    if (!FEvaluate) return;
    if (FRebind) Compile(); // the byte code a freed object's values left behind is gone
    const std::vector<TQvGDIValue*> values = FToCompile;
    for (TQvGDIValue* v : values) {
        const TQvGDIFormula* f = v->Formula();
        // Values without usable byte code and members of a circle keep their present content.
        if (!f || !f->Compiled() || FCyclic.contains(v)) continue;
        std::optional<double> result;
        try {
            result = FEvaluate->Evaluate(*f);
        } catch (...) {
            continue; // this value keeps its content; the others are still evaluated
        }
        if (!result) continue;
        switch (v->Type()) {
        case qgvtInteger:
            static_cast<TQvGDIValueInteger*>(v)->SetRawValue(QvGDIRoundEvenInt32(*result));
            break;
        case qgvtFloat:
            v->SetRawAsFloat(*result);
            break;
        case qgvtString:
            static_cast<TQvGDIValueString*>(v)->SetRawValue(QvGDIValueFloatToStr(*result));
            break;
        case qgvtColor:
            static_cast<TQvGDIValueColor*>(v)->SetRawValue(
                static_cast<uint64_t>(QvGDIRoundEven(*result)));
            break;
        default:
            // A kind without a number form (a Boolean, a path, ...) keeps its content: one such
            // formula must not stop the others or the loading of a drawing.
            break;
        }
    }
}

// A depth-first walk over the bound values, with an explicit stack (a chain of 100,000 formulas
// costs no call depth). A value met again while it is on the path closes a circle.
void TQvGDIManager::FindCycles() {
    // The circles of the previous compile may have been broken by new formulas, so the set is
    // built anew.
    FCyclic.clear();
    enum : uint8_t { kOnPath = 1, kDone = 2 };
    std::unordered_map<const TQvGDIValue*, uint8_t> state;
    struct TStep {
        TQvGDIValue* Value;
        std::size_t Next;
    };
    std::vector<TStep> path;
    int reported = 0;
    auto formulaOf = [](const TQvGDIValue* v) {
        const TQvGDIFormula* f = v->Formula();
        return f && f->Compiled() ? f : nullptr;
    };
    for (TQvGDIValue* root : FToCompile) {
        // A value reached from an earlier root already has a state and is not walked again. Only
        // compiled formulas are nodes of the walk; plain values end a branch.
        if (!formulaOf(root) || state[root]) continue;
        path.push_back({root, 0});
        state[root] = kOnPath;
        while (!path.empty()) {
            TStep& top = path.back();
            const std::vector<TQvGDIValue*>& refs = formulaOf(top.Value)->FRefs;
            // All references have been followed without finding this value again on the path, so
            // later visits can pass over it.
            if (top.Next == refs.size()) {
                state[top.Value] = kDone;
                path.pop_back();
                continue;
            }
            // Next is advanced before anything is pushed, because push_back may move the steps and
            // leave top dangling. After the push, top is not used again in this round.
            TQvGDIValue* next = refs[top.Next++];
            if (!formulaOf(next)) continue;
            uint8_t& seen = state[next];
            if (seen == kOnPath) {
                // The circle starts where next stands on the path, not at the root. If A refers to
                // B, B to C and C back to B, the path is A, B, C: B and C are marked and the
                // message reads B, C, B, while A is still evaluated.
                auto at = std::find_if(path.begin(), path.end(),
                                       [next](const TStep& s) { return s.Value == next; });
                std::string text = "Circular reference: ";
                for (auto it = at; it != path.end(); ++it) {
                    FCyclic.insert(it->Value);
                    text += ValueName(it->Value) + " \u2192 ";
                }
                // One message per circle, up to a few: a file of many circles is not a flood.
                if (reported++ < 10) Error(text + ValueName(next));
            } else if (seen == 0) {
                seen = kOnPath;
                path.push_back({next, 0});
            }
        }
    }
}

// "<object id>.<value name>", as formulas name the value.
std::string TQvGDIManager::ValueName(const TQvGDIValue* AValue) const {
    // Gives "?" for a value without an owner, and the owner's id text alone when the owner is no
    // object or its object has no name for the value.
    TQvGDIValueOwner* owner = AValue->Owner();
    if (!owner) return "?";
    std::string name = owner->OwnerIdText();
    if (TQvGDIObject* object = owner->OwnerObject()) {
        const std::string value = object->FindValueName(AValue);
        if (!value.empty()) name += "." + value;
    }
    return name;
}

// Compiles and evaluates a throwaway formula. The answer is 0 for a missing engine, a compile
// error, an exception or no result, so a caller cannot tell these from a true 0. The names it
// binds stay noted, so freeing one of those objects later drops the byte code of the other
// formulas as well.
double TQvGDIManager::EvaluateAsFloat(const std::string& AExpr) {
    if (!FEvaluate) return 0;
    TQvGDIFormula f;
    f.FExpr = AExpr;
    auto resolver = [this](const std::string& AName) { return HandleFormulaName(AName); };
    if (!FEvaluate->Compile(&FErrors, f, resolver)) return 0;
    try {
        return FEvaluate->Evaluate(f).value_or(0.0);
    } catch (...) {
        return 0;
    }
}

// Splits at the first dot, after lower-casing the whole name: "Box.Width" looks for value "width"
// of object "box", and "a.b.c" for value "b.c" of object "a". A name without a dot has no value
// part and is reported as unknown.
TQvGDIValue* TQvGDIManager::HandleFormulaName(const std::string& AName) {
    const std::string name = rtl::LowerCase(AName);
    const size_t dot = name.find('.');
    const std::string id = name.substr(0, dot);
    const std::string value = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    TQvGDIValue* result = nullptr;
    if (TQvGDIObject* obj = Find(id); obj && !value.empty()) {
        result = obj->FindValue(value);
        if (result) {
            // Both are noted because either may go first: freeing the object or the value alone
            // must drop the byte code. BoundIn gives the value the manager to tell when it is
            // freed.
            FBoundObjects.insert(obj);
            FBoundValues.insert(result);
            result->BoundIn(this);
        }
    }
    if (!result) Error("Unknown value \"" + value + "\" in object " + id);
    return result;
}

void TQvGDIManager::HandleEvaluateValue(TQvGDIValue* AValue, double& AResult) {
    switch (AValue->Type()) {
    case qgvtInteger:
        AResult = AValue->GetAsInteger();
        break;
    case qgvtFloat:
    case qgvtString:
        AResult = AValue->GetAsFloat();
        break;
    case qgvtColor:
        AResult = static_cast<double>(static_cast<TQvGDIValueColor*>(AValue)->Value());
        break;
    default:
        throw QvGDIException("__TODO__");
    }
}

// ---- Ids -------------------------------------------------------------------------------------

namespace {
// The stems of the ids made for each kind, by kind: the type names lower-cased.
const std::vector<std::string>& MadeIdStems() {
    static const std::vector<std::string> stems = [] {
        std::vector<std::string> list;
        for (const char* name : QvGDIObjectTypeName)
            list.push_back(rtl::LowerCase(name));
        return list;
    }();
    return stems;
}

const std::string& MadeIdStem(TQvGDIObjectType AType) {
    // The index is not checked: QvGDIObjectTypeName must hold a name for each kind, in the order
    // of the kinds.
    return MadeIdStems()[AType];
}

// Whether the text is one of the stems, for every key put in the register: most keys are told
// apart by their length and first character alone, the others by a search of the sorted stems.
bool IsMadeIdStem(std::string_view AText) {
    struct TStems {
        std::vector<std::string_view> Sorted;
        std::vector<std::bitset<256>> FirstByLength; // [length][first character]
    };
    static const TStems stems = [] {
        TStems t;
        // The views point into the strings of MadeIdStems, a static list that is not changed after
        // it is built, so they stay valid.
        t.Sorted.assign(MadeIdStems().begin(), MadeIdStems().end());
        std::sort(t.Sorted.begin(), t.Sorted.end());
        // One row more than the longest stem, so that a length can serve as the index: a longest
        // stem of 10 characters gives rows 0 to 10. Longer texts are turned away by the size test
        // below.
        t.FirstByLength.resize(t.Sorted.empty() ? 1
                                                : std::max_element(
                                                      t.Sorted.begin(), t.Sorted.end(),
                                                      [](auto a, auto b) {
                                                          return a.size() < b.size();
                                                      })->size() +
                                                      1);
        for (std::string_view stem : t.Sorted)
            t.FirstByLength[stem.size()].set(stem.empty() ? 0
                                                          : static_cast<unsigned char>(stem[0]));
        return t;
    }();
    if (AText.size() >= stems.FirstByLength.size()) return false;
    if (!stems.FirstByLength[AText.size()].test(
            AText.empty() ? 0 : static_cast<unsigned char>(AText[0])))
        return false;
    return std::binary_search(stems.Sorted.begin(), stems.Sorted.end(), AText);
}

// Calls AVisit(stem, n) for each way AKey reads as a stem followed by a number n without a
// leading 0, the longest number first, until it returns true. A stem may end in a digit itself
// ("arcr2").
template <class TVisit> bool ForEachStemAndNumber(std::string_view AKey, TVisit AVisit) {
    // Finds where the trailing digits begin, then tries each of them as the start of the number.
    // "arcr212" is offered as "arcr" with 212, then "arcr2" with 12, then "arcr21" with 2. A key
    // that does not end in a digit gives no visit.
    size_t digits = AKey.size();
    while (digits > 0 && AKey[digits - 1] >= '0' && AKey[digits - 1] <= '9')
        --digits;
    for (size_t at = digits; at < AKey.size(); ++at) {
        // Made ids have no leading zeros, so "arcr05" is not read as number 05. Ten digits at most
        // keep n far inside 64 bits.
        if (AKey[at] == '0' || AKey.size() - at > 10) continue;
        int64_t n = 0;
        for (size_t i = at; i < AKey.size(); ++i)
            n = n * 10 + (AKey[i] - '0');
        if (AVisit(AKey.substr(0, at), n)) return true;
    }
    return false;
}

// The n of a key that reads as some kind's stem followed by n, or 0.
int64_t MadeLikeNumber(std::string_view AKey) {
    // Takes the first split whose front part is a stem. If "arcr2" is a stem and "arcr" is not,
    // "arcr212" gives 12.
    int64_t result = 0;
    ForEachStemAndNumber(AKey, [&](std::string_view AStem, int64_t n) {
        if (!IsMadeIdStem(AStem)) return false;
        result = n;
        return true;
    });
    return result;
}
} // namespace

bool TQvGDIManager::HasSearchObject(const std::string& AId) const {
    return HasKey(rtl::LowerCase(AId));
}

// Ids are compared without regard to case: the functions ending in Id lower-case the text and
// those ending in Key expect that done. An id already in use passes to AObject.
void TQvGDIManager::AddSearchObject(const std::string& AId, TQvGDIObject* AObject) {
    AddKey(rtl::LowerCase(AId), AObject);
}

void TQvGDIManager::RemoveSearchObject(const std::string& AId) {
    RemoveKey(rtl::LowerCase(AId));
}

// One counter numbers the objects of all kinds. Ids set as text may look like made ones, and
// FMadeLikeMax is the highest number among them. If "arcr212" was set that way and the counter
// stands at 11, 12 is found taken and 13 is used, without a search since it is above the maximum.
std::string TQvGDIManager::MakeId(const TQvGDIObject* AObject) {
    const std::string& stem = MadeIdStem(AObject->Type());
    std::string id;
    // Made ids kept by number cannot be taken: their numbers are all lower, and no stem is
    // another followed by digits.
    do {
        char digits[16];
        char* end = std::to_chars(digits, digits + sizeof digits, ++FObjCount).ptr;
        id.assign(stem).append(digits, static_cast<size_t>(end - digits));
    } while (FObjCount <= FMadeLikeMax && FObjSearch.contains(id));
    return id;
}

std::string TQvGDIManager::AddMadeId(TQvGDIObject* AObject) {
    std::string id = MakeId(AObject);
    // Numbers only grow, and this one is the newest.
    if (FMadeIds.empty()) FMadeIdsBase = FObjCount;
    // The place in the list is the number minus the base, so the key text need not be stored. With
    // base 5 and counter 8 the list grows to 4 entries; numbers that were passed over stay null.
    FMadeIds.resize(static_cast<size_t>(FObjCount - FMadeIdsBase) + 1, nullptr);
    FMadeIds.back() = AObject;
    ++FMadeIdsLive;
    return id;
}

// The number picks the entry and the stem of the object's kind confirms it: with base 5, number 7
// is entry 2. The kind is read from the object, so an entry must be dropped before its object is
// gone. The returned pointer leads into FMadeIds and does not survive a resize.
TQvGDIObject** TQvGDIManager::FindMadeId(std::string_view AKey) const {
    TQvGDIObject** result = nullptr;
    ForEachStemAndNumber(AKey, [&](std::string_view AStem, int64_t n) {
        if (n < FMadeIdsBase || n - FMadeIdsBase >= static_cast<int64_t>(FMadeIds.size()))
            return false;
        TQvGDIObject*& entry = FMadeIds[static_cast<size_t>(n - FMadeIdsBase)];
        if (!entry || MadeIdStem(entry->Type()) != AStem) return false;
        result = &entry;
        return true;
    });
    return result;
}

void TQvGDIManager::DropMadeId(TQvGDIObject** AEntry) {
    *AEntry = nullptr;
    // The list does not shrink while an entry lives, since the places stand for numbers. Once the
    // last one goes it is emptied, AEntry no longer points anywhere, and the next made id sets a
    // new base.
    if (--FMadeIdsLive == 0) FMadeIds.clear();
}

bool TQvGDIManager::HasKey(const std::string& AKey) const {
    return FObjSearch.contains(AKey) || (FMadeIdsLive && FindMadeId(AKey));
}

TQvGDIObject* TQvGDIManager::FindKey(const std::string& AKey) const {
    // The test of FMadeIdsLive spares taking the key apart when there are no made ids.
    if (auto it = FObjSearch.find(AKey); it != FObjSearch.end()) return it->second;
    TQvGDIObject** made = FMadeIdsLive ? FindMadeId(AKey) : nullptr;
    return made ? *made : nullptr;
}

// Unlike AddKey, this leaves the present holder in place and returns false when the key is taken
// in either register.
bool TQvGDIManager::TryAddKey(const std::string& AKey, TQvGDIObject* AObject) {
    if (FMadeIdsLive && FindMadeId(AKey)) return false;
    if (!FObjSearch.try_emplace(AKey, AObject).second) return false;
    FMadeLikeMax = std::max(FMadeLikeMax, MadeLikeNumber(AKey));
    return true;
}

void TQvGDIManager::AddKey(const std::string& AKey, TQvGDIObject* AObject) {
    // A key must not stand in both registers, or removing it from one would leave the other holder
    // to be found.
    if (TQvGDIObject** made = FMadeIdsLive ? FindMadeId(AKey) : nullptr) DropMadeId(made);
    FObjSearch[AKey] = AObject;
    FMadeLikeMax = std::max(FMadeLikeMax, MadeLikeNumber(AKey));
}

// With AObject given, the key goes only if it still belongs to that object: AddKey may have passed
// it to another since. Null removes it whoever holds it.
void TQvGDIManager::RemoveKey(const std::string& AKey, const TQvGDIObject* AObject) {
    if (TQvGDIObject** made = FMadeIdsLive ? FindMadeId(AKey) : nullptr) {
        if (!AObject || *made == AObject) DropMadeId(made);
    } else if (auto it = FObjSearch.find(AKey); it != FObjSearch.end()) {
        if (!AObject || it->second == AObject) FObjSearch.erase(it);
    }
}

// FObjCount is left alone, so made numbers go on rising after the registers were emptied.
void TQvGDIManager::ClearIds() {
    FObjSearch.clear();
    FMadeIds.clear();
    FMadeIdsLive = 0;
    FMadeLikeMax = 0;
}

void TQvGDIManager::SetAssignIds(bool AValue) {
    FAssignIds = AValue;
    // Switching on starts with empty registers: objects entered before are no longer found by id
    // until they are added again.
    if (AValue) ClearIds();
}

// The caller passes the key because the object is already being destroyed. RemoveKey compares
// addresses, so an id that went to another object stays registered. The handler is called during
// teardown too.
void TQvGDIManager::ObjectFreed(TQvGDIObject* AObject, const std::string& AKey) {
    // While the drawing goes, its register and its sub-object dictionary were emptied first.
    if (!FDestroying) {
        if (!AKey.empty()) RemoveKey(AKey, AObject);
        std::erase_if(FSubObjSearch, [&](const auto& e) { return e.second->Owner() == AObject; });
        DropReferencesTo(AObject);
    }
    if (OnObjectDeleted) OnObjectDeleted(AObject);
}

// AObject is being freed: only its address is used. Every holder listed is alive (each leaves
// its list in its own destructor), and so is every value on the compile list.
void TQvGDIManager::DropReferencesTo(TQvGDIObject* AObject) {
    // Use objects and shape references that point here lose their target, so that they do not
    // follow a dangling pointer. Byte code is dropped only if a formula had bound a value of this
    // object.
    for (TQvGDIUseObject* use : FUses)
        if (use->RefObj() == AObject) use->SetRefObj(nullptr);
    const TQvGDIValueOwner* owner = AObject;
    for (TQvGDIValueObject* shape : FShapeRefs)
        if (shape->Reference() == owner) shape->Clear();
    if (FBoundObjects.erase(AObject)) DropByteCode();
}

// Byte code points at the values it binds, and which formula bound which value is not kept:
// every formula loses its byte code and compiles again against the objects and values that
// remain (a name of a freed object or value then no longer binds).
void TQvGDIManager::DropByteCode() {
    for (TQvGDIValue* v : FToCompile)
        if (TQvGDIFormula* f = v->Formula(); f && f->Compiled()) {
            f->ClearPtgs();
            ++FUncompiled;
        }
    for (TQvGDIFunctionObject* f : FFunctions)
        if (f->Unbind()) ++FUncompiled;
    FBoundObjects.clear();
    FBoundValues.clear(); // they still tell the drawing when freed, which is harmless
    // FUncompiled makes the next EndUpdate compile; this flag makes Evaluate do it when no batch
    // ends first. Without it, formulas would stay without byte code until the next batch.
    FRebind = true;
}

// ---- Sub-objects -----------------------------------------------------------------------------

bool TQvGDIManager::HasSubObject(const std::string& AKey) const {
    return FSubObjSearch.contains(AKey);
}

// Keys are taken exactly as given, without the lower-casing done for object ids. A second
// sub-object under the same key replaces the first.
void TQvGDIManager::AddSubObject(const std::string& AKey, TQvGDISubObject* ASubObject) {
    FSubObjSearch[AKey] = ASubObject;
}

void TQvGDIManager::RemoveSubObject(TQvGDISubObject* ASubObject) {
    // Searches by address, since the key is not passed in, and so removes the sub-object under
    // whatever keys it has.
    std::erase_if(FSubObjSearch, [&](const auto& e) { return e.second == ASubObject; });
}

TQvGDISubObject* TQvGDIManager::FindSubObject(const std::string& AKey) const {
    auto it = FSubObjSearch.find(AKey);
    return it == FSubObjSearch.end() ? nullptr : it->second;
}

// ---- Look-ups --------------------------------------------------------------------------------

TQvGDIObject* TQvGDIManager::Find(const std::string& AId) const {
    return FindKey(rtl::LowerCase(AId));
}

TQvGDIObject* TQvGDIManager::Find(const std::string& AId, TQvGDIObjectType AType) const {
    TQvGDIObject* obj = Find(AId);
    // An object of another kind counts as not found, which is what lets the text setters below
    // cast the result without a further test.
    return obj && obj->Type() == AType ? obj : nullptr;
}

TQvGDIValue* TQvGDIManager::FindValue(const std::string& AId, const std::string& AValueId) const {
    TQvGDIObject* obj = Find(AId);
    return obj ? obj->FindValue(AValueId) : nullptr;
}

TQvGDIObject* TQvGDIManager::FindLocal(const std::string& ALocalId) const {
    return FRootSVG->FindLocal(ALocalId);
}

TQvGDIValue* TQvGDIManager::FindLocalValue(const std::string& ALocalId,
                                           const std::string& AValueId) const {
    TQvGDIObject* obj = FindLocal(ALocalId);
    return obj ? obj->FindValue(AValueId) : nullptr;
}

// The prefix is compared as it stands with lower-cased keys, so it has to be given in lower case.
// An empty prefix lists all registered objects.
TQvGDIObjectList_ TQvGDIManager::FindAll(const std::string& AIdStartsWith) const {
    TQvGDIObjectList_ list;
    for (const auto& [key, obj] : FObjSearch)
        if (key.starts_with(AIdStartsWith)) list.push_back(obj);
    // Made ids are not stored as text, so each is put together again: with base 5, entry 2 reads
    // as the stem of its kind followed by 7.
    for (size_t i = 0; i < FMadeIds.size(); ++i)
        if (TQvGDIObject* obj = FMadeIds[i];
            obj && (MadeIdStem(obj->Type()) + std::to_string(FMadeIdsBase + int64_t(i)))
                       .starts_with(AIdStartsWith))
            list.push_back(obj);
    return list;
}

namespace {
template <class F>
void Walk(const TQvGDIGroupObject* AGroup, TQvGDIObjectList_& AList, F ATest, bool ADescend,
          bool AGroupKindsOnly) {
    // A parent comes before its children. A group is entered whether or not it passed the test
    // itself, and the starting group is not tested. AGroupKindsOnly keeps the walk out of
    // containers that are groups by class but not by kind.
    for (const auto& child : AGroup->ItemList()) {
        if (ATest(child.get())) AList.push_back(child.get());
        if (!ADescend) continue;
        auto* g = dynamic_cast<const TQvGDIGroupObject*>(child.get());
        if (g && (!AGroupKindsOnly || QvGDIIsGroupKind(g->Type())))
            Walk(g, AList, ATest, ADescend, AGroupKindsOnly);
    }
}
} // namespace

TQvGDIObjectList_ TQvGDIManager::Find(TQvGDIObjectType AType) const {
    TQvGDIObjectList_ list;
    Walk(
        FRootSVG.get(), list, [&](TQvGDIObject* o) { return o->Type() == AType; }, true, false);
    return list;
}

TQvGDIObjectList_ TQvGDIManager::FindCtrls() const {
    TQvGDIObjectList_ list;
    Walk(
        FRootSVG.get(), list, [](TQvGDIObject* o) { return QvGDIIsControlKind(o->Type()); }, true,
        false);
    return list;
}

TQvGDIObjectList_ TQvGDIManager::FindAll(double AX1, double AY1, double AX2, double AY2,
                                         bool AInsideGroups) const {
    // The corners may come in any order, so they are sorted into left, top, right and bottom.
    // Without AInsideGroups only the root's own children are tested.
    const double l = std::min(AX1, AX2), t = std::min(AY1, AY2), r = std::max(AX1, AX2),
                 b = std::max(AY1, AY2);
    TQvGDIObjectList_ list;
    Walk(
        FRootSVG.get(), list, [&](TQvGDIObject* o) { return o->Inside(l, t, r, b); }, AInsideGroups,
        true);
    return list;
}

TQvGDIObjectList_ TQvGDIManager::FindAllIntersect(double AX1, double AY1, double AX2, double AY2,
                                                  bool AInsideGroups) const {
    const double l = std::min(AX1, AX2), t = std::min(AY1, AY2), r = std::max(AX1, AX2),
                 b = std::max(AY1, AY2);
    TQvGDIObjectList_ list;
    Walk(
        FRootSVG.get(), list, [&](TQvGDIObject* o) { return o->Intersect(l, t, r, b); },
        AInsideGroups, true);
    return list;
}

TQvGDIGroupObject* TQvGDIManager::FindGroup(TQvGDIObject* AObject) const {
    return FRootSVG->Find(AObject) >= 0 ? FRootSVG.get() : nullptr;
}

// Takes a living object out of the id register, the sub-object dictionary and the compile list.
// Its values are told that they left the list, unless a formula still binds them.
void TQvGDIManager::Unregister(TQvGDIObject* AObject) {
    RemoveKey(rtl::LowerCase(AObject->Id()), AObject);
    std::erase_if(FSubObjSearch, [&](const auto& e) { return e.second->Owner() == AObject; });
    // Runs backwards because erasing moves the later entries down; a forward loop would pass over
    // the entry after each one removed.
    for (int i = static_cast<int>(FToCompile.size()) - 1; i >= 0; --i) {
        TQvGDIValue* v = FToCompile[i];
        if (v->Owner() && v->Owner()->OwnerObject() == AObject) {
            LeaveCompileList(v);
            FToCompile.erase(FToCompile.begin() + i);
        }
    }
}

// Leaves out AGroup itself, which the caller unregisters.
void TQvGDIManager::UnregisterSubtree(TQvGDIGroupObject* AGroup) {
    for (const auto& child : AGroup->ItemList()) {
        if (QvGDIIsGroupKind(child->Type()))
            if (auto* g = dynamic_cast<TQvGDIGroupObject*>(child.get())) UnregisterSubtree(g);
        Unregister(child.get());
    }
}

// Entries are removed while the objects are still whole, and then the parent frees them. An object
// without a parent is unregistered but not freed. The guard puts the whole removal into one batch.
void TQvGDIManager::Delete(TQvGDIObject* AObject) {
    if (!AObject) return;
    TQvGDIUpdateGuard batch(*this);
    if (QvGDIIsGroupKind(AObject->Type()))
        if (auto* g = dynamic_cast<TQvGDIGroupObject*>(AObject)) UnregisterSubtree(g);
    Unregister(AObject);
    if (TQvGDIGroupObject* parent = AObject->Group()) parent->Delete(AObject);
}

// ---- Values of named objects -----------------------------------------------------------------

void TQvGDIManager::ObjSetVisible(const std::string& AId, bool AVisible) {
    if (TQvGDIObject* obj = Find(AId)) obj->Visible()->SetAsBoolean(AVisible);
}

// Splits at the last dot, unlike formula names, so that the id may contain dots: "a.b.Width" sets
// value "width" of object "a.b". Only the letters A to Z of the value name are lowered, and text
// without a dot gives false.
bool TQvGDIManager::ObjSetValue(const std::string& AIdPath, const std::string& AText) {
    const size_t dot = AIdPath.rfind('.');
    if (dot == std::string::npos) return false;
    std::string name = AIdPath.substr(dot + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ObjSetValue(AIdPath.substr(0, dot), name, AText);
}

// The result tells whether the value was found, not what became of the text.
bool TQvGDIManager::ObjSetValue(const std::string& AId, const std::string& AValueId,
                                const std::string& AText) {
    TQvGDIValue* v = FindValue(AId, AValueId);
    if (v) v->SetAsString(AText);
    return v != nullptr;
}

bool TQvGDIManager::ObjSetValue(const std::string& AId, const std::string& AValueId,
                                int32_t AValue) {
    TQvGDIValue* v = FindValue(AId, AValueId);
    if (v) v->SetAsInteger(AValue);
    return v != nullptr;
}

bool TQvGDIManager::ObjSetValue(const std::string& AId, const std::string& AValueId,
                                double AValue) {
    TQvGDIValue* v = FindValue(AId, AValueId);
    if (v) v->SetAsFloat(AValue);
    return v != nullptr;
}

// Finds the object by its local id path from the root instead of the id register; otherwise it
// works like ObjSetValue.
bool TQvGDIManager::ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId,
                                  const std::string& AText) {
    TQvGDIValue* v = FindLocalValue(ALocalId, AValueId);
    if (v) v->SetAsString(AText);
    return v != nullptr;
}

bool TQvGDIManager::ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId,
                                  double AValue) {
    TQvGDIValue* v = FindLocalValue(ALocalId, AValueId);
    if (v) v->SetAsFloat(AValue);
    return v != nullptr;
}

bool TQvGDIManager::ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId,
                                  int32_t AValue) {
    TQvGDIValue* v = FindLocalValue(ALocalId, AValueId);
    if (v) v->SetAsInteger(AValue);
    return v != nullptr;
}

bool TQvGDIManager::ObjSetValueLI(const std::string& ALocalId, const std::string& AValueId,
                                  bool AValue) {
    TQvGDIValue* v = FindLocalValue(ALocalId, AValueId);
    if (v) v->SetAsBoolean(AValue);
    return v != nullptr;
}

// The kind is tested before the cast. Objects that are neither of the two text kinds, and unknown
// ids, are passed over without a report.
void TQvGDIManager::ObjSetText(const std::string& AId, const std::string& AText) {
    TQvGDIObject* obj = Find(AId);
    if (!obj) return;
    if (obj->Type() == qgotText)
        static_cast<TQvGDITextObject*>(obj)->SetPlainText(AText);
    else if (obj->Type() == qgotZeroText)
        static_cast<TQvGDIZeroTextObject*>(obj)->Text()->SetValue(AText);
}

// Serves qgotText alone; the zero text kind is handled by ObjSetText but not here.
void TQvGDIManager::ObjSetTextLI(const std::string& ALocalId, const std::string& AText) {
    TQvGDIObject* obj = FindLocal(ALocalId);
    if (obj && obj->Type() == qgotText) static_cast<TQvGDITextObject*>(obj)->SetPlainText(AText);
}

void TQvGDIManager::ObjSetTextTarget(const std::string& AId, const std::string& AText) {
    if (TQvGDIObject* obj = Find(AId, qgotText))
        static_cast<TQvGDITextObject*>(obj)->SetTarget(AText);
}

void TQvGDIManager::ObjSetLines(const std::string& AId, const std::vector<std::string>& ALines,
                                double) {
    if (TQvGDIObject* obj = Find(AId, qgotText))
        static_cast<TQvGDITextObject*>(obj)->SetLines(ALines);
}

void TQvGDIManager::ObjSetLinesEx(const std::string& AId, const std::vector<std::string>& ALines,
                                  const std::vector<double>& ATabs) {
    if (TQvGDIObject* obj = Find(AId, qgotText))
        static_cast<TQvGDITextObject*>(obj)->SetLinesEx(ALines, ATabs);
}

// ---- Undo bracket ----------------------------------------------------------------------------

void TQvGDIManager::BeginUndo(TQvGDIObject* AObject) {
    // Set before the handler runs, so path changes made from within it are already passed on. This
    // is a flag and not a count: one EndUndo or CancelUndo closes the bracket however often it was
    // opened.
    FUndoActive = true;
    if (_OnBeginUndo) _OnBeginUndo(AObject);
}

void TQvGDIManager::EndUndo() {
    FUndoActive = false;
    if (_OnEndUndo) _OnEndUndo(nullptr);
}

void TQvGDIManager::CancelUndo() {
    FUndoActive = false;
    if (_OnCancelUndo) _OnCancelUndo(nullptr);
}

void TQvGDIManager::PathCmdChanged(TQvGDIPath* APath, TQvGDIPathCmd* APathCmd, TQvGDIEditType AEdit,
                                   int32_t AIndex) {
    // Edits outside a bracket are not recorded. The path object's Move calls this for each command
    // before changing it.
    if (FUndoActive && _OnPathChanged) _OnPathChanged(APath, APathCmd, AEdit, AIndex);
}

// ---- Whole tree ------------------------------------------------------------------------------

void TQvGDIManager::ApplyLayout() {
    // The area used when the root has no rectangle of its own. These are local copies, so what the
    // layout does to them is not written back to the root.
    double x = 0, y = 0, w = 200, h = 200;
    if (TQvGDIValueRect* r = FRootSVG->Coords()) {
        const TQvGDIRectF rf = r->AsRectF();
        x = rf.X, y = rf.Y, w = rf.Width, h = rf.Height;
    }
    FRootSVG->ApplyLayout(x, y, w, h);
}

// Gives an offset only when the root's single child is a plain group whose first transform is a
// translation: translate(-10, -20) gives -10 and -20. Further transforms are not looked at, and in
// other cases both stay 0.
void TQvGDIManager::InkscapeOffset(double& AX, double& AY) const {
    AX = AY = 0;
    if (FRootSVG->Count() != 1) return;
    TQvGDIObject* child = FRootSVG->Items(0);
    if (child->Type() != qgotGroup || !child->Transforms() || child->Transforms()->Count() == 0)
        return;
    auto* t = child->Transforms()->Items(0);
    if (t->Type() != qgmtTranslate) return;
    AX = static_cast<TQvGDITransformTranslate*>(t)->X()->GetAsFloat();
    AY = static_cast<TQvGDITransformTranslate*>(t)->Y()->GetAsFloat();
}

void TQvGDIManager::ExecuteCommands() {
    // Runs the commands in list order, directly over the list, so a command must not add or remove
    // commands while it executes.
    for (const auto& command : FCommands)
        command->Execute();
}

// Each side is settled by itself, first from the root's rectangle and then from its view box. A
// width of 300 with a height in percent and a view box of 100 x 50 give 300 x 50. A side that
// neither settles is 0, which the image's Aspect takes as no ratio.
void QvGDIDrawingSize(const TQvGDIManager& AManager, double& AWidth, double& AHeight) {
    AWidth = AHeight = 0;
    const TQvGDISvgObject* root = AManager.RootSVG();
    if (!root) return;
    auto side = [](const TQvGDIValue* AValue) {
        // A percentage depends on surroundings that a drawing alone does not have, so it counts as
        // no size. NaN fails the test v > 0, and infinity is ruled out beside it.
        const double v = AValue && !AValue->GetValPercent() ? AValue->GetAsFloat() : 0;
        return v > 0 && std::isfinite(v) ? v : 0;
    };
    if (const TQvGDIValueRect* r = root->Coords()) {
        AWidth = side(r->Width());
        AHeight = side(r->Height());
    }
    if (const TQvGDIValueRect* vb = root->ViewBox()) {
        if (AWidth <= 0) AWidth = side(vb->Width());
        if (AHeight <= 0) AHeight = side(vb->Height());
    }
}
