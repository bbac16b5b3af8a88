#pragma once
// The bag of values that every named thing of the object model is (objects, transforms, filter
// primitives, sub-objects): it owns its values in creation order, creates them through factory
// operations, copies them position by position and finds them by attribute name. Also the
// margins holder and the owned list of model items that knows its drawing.
#include "graphics/model/QvGDIManagerIntf.h"
#include "graphics/model/QvGDIProperties.h"
#include "graphics/model/QvGDIValueKinds.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TQvGDIAnimateBase;
class TQvGDIValue2dPoint;
class TQvGDIValue3dPoint;
class TQvGDIValueMatrix;
class TQvGDIValuePivotPoint;

// The animation definitions a bag collects (owned elsewhere).
using TQvGDIAnimateList = std::vector<TQvGDIAnimateBase*>;

// A new value of kind T in the arena of AOwner's drawing (on the heap without one), for values
// an object holds outside its bag.
template <class T, class... TArgs>
std::unique_ptr<T> QvGDIMakeValue(TQvGDIValueOwner* AOwner, TArgs&&... AArgs) {
    TQvGDIValueArena* arena = AOwner ? AOwner->OwnerArena() : nullptr;
    return std::unique_ptr<T>(new (arena) T(AOwner, std::forward<TArgs>(AArgs)...));
}

class TQvGDIValues {
public:
    TQvGDIValues() = default;
    TQvGDIValues(const TQvGDIValues&) = delete;
    TQvGDIValues& operator=(const TQvGDIValues&) = delete;
    virtual ~TQvGDIValues();

    // Copies by position: raises "Values size missmatch" when AValues holds fewer values and
    // "Value type missmatch" at the first position whose kinds differ; the positions before a
    // failure stay copied. No notification.
    virtual void Assign(const TQvGDIValues* AValues);
    // The same, copying only source values flagged assigned (kinds are still checked).
    virtual void AssignConditional(const TQvGDIValues* AValues);
    // The value of an attribute name (exact comparison), or nullptr.
    virtual TQvGDIValue* FindValue(const std::string& AName);
    // The attribute name of one of the bag's values, or empty.
    virtual std::string FindValueName(const TQvGDIValue* AValue) const;
    virtual bool HasAnimations() const { return false; }
    virtual void CollectAnimations(TQvGDIAnimateList& AList) { (void)AList; }
    virtual std::string AsText() const { return {}; }

    // Frees every value.
    void Clear();
    // Frees the value and removes it; the later values move up. A foreign value changes nothing.
    void FreeValue(TQvGDIValue* AValue);
    // True when the bag holds this very value, which is then assigned from itself (an
    // expression it carries is registered for compilation again).
    bool Update(TQvGDIValue* AValue);
    int ValueCount() const { return static_cast<int>(FValues.size()); }
    TQvGDIValue* Values(int AIndex) const { return FValues[AIndex].get(); }
    bool Holds(const TQvGDIValue* AValue) const;
    // Fetches the list of values into the cache, ahead of freeing them.
    void PrefetchValueList() const {
        if (!FValues.empty()) __builtin_prefetch(&FValues.back());
    }

    // Factories: append a new value and return it. The Boolean and Float start values go
    // through TQvGDIValue::SetStartValue (anything but false/0 is flagged and, unless the
    // drawing is building the owner, notifies); the others are set directly.
    TQvGDIValue* AddValueBoolean(TQvGDIValueOwner* AOwner, bool ADefault);
    TQvGDIValueInteger* AddValueInteger(TQvGDIValueOwner* AOwner, int32_t ADefault);
    TQvGDIValueInteger* AddValueInteger(std::unique_ptr<TQvGDIValueInteger> AValInt);
    // Chart serie kinds and marker types raise "__TODO__" (nothing is added).
    TQvGDIValueEnum* AddValueEnum(TQvGDIValueOwner* AOwner, TQvGDIValueEnumType AEnumType,
                                  int32_t ADefault);
    TQvGDIValue* AddValueFloat(TQvGDIValueOwner* AOwner, double ADefault);
    TQvGDIValueColor* AddValueColor(TQvGDIValueOwner* AOwner, uint64_t ADefault);
    TQvGDIValueString* AddValueString(TQvGDIValueOwner* AOwner, const std::string& ADefault);
    TQvGDIValueZString* AddValueZString(TQvGDIValueOwner* AOwner);
    TQvGDIValueFormula* AddValueFormula(TQvGDIValueOwner* AOwner,
                                        TQvGDIObjectNameProc AObjNameProc);
    // Holders whose values are appended to this bag; the caller keeps the holder.
    std::unique_ptr<TQvGDIValue2dPoint> AddValue2dPoint(TQvGDIValueOwner* AOwner, double ADefX,
                                                        double ADefY);
    std::unique_ptr<TQvGDIValuePivotPoint> AddValuePivotPoint(TQvGDIValueOwner* AOwner);
    std::unique_ptr<TQvGDIValue3dPoint> AddValue3dPoint(TQvGDIValueOwner* AOwner);
    std::unique_ptr<TQvGDIValueMatrix> AddValueMatrix(TQvGDIValueOwner* AOwner, int ARows,
                                                      int AColumns);

    // A new value of kind T (not appended) in the bag's arena when it has one, else on the heap.
    template <class T, class... TArgs> std::unique_ptr<T> MakeValue(TArgs&&... AArgs) const {
        static_assert(alignof(T) <= 8, "the arena aligns to 8 bytes");
        return std::unique_ptr<T>(new (ValueArena()) T(std::forward<TArgs>(AArgs)...));
    }
    // The arena the factories make values in (nullptr: the heap), the one the list of values
    // is kept in; a bag that belongs to a drawing takes the drawing's, which outlives the bag's
    // values.
    TQvGDIValueArena* ValueArena() const { return FValues.get_allocator().Arena(); }
    void SetValueArena(TQvGDIValueArena* AArena);

    // Appends a value made elsewhere; the bag owns it from now on.
    template <class T> T* Append(std::unique_ptr<T> AValue) {
        T* p = AValue.get();
        // A bag starts with room for eight: objects add a dozen or more values one by one.
        if (FValues.size() == FValues.capacity())
            FValues.reserve(std::max<size_t>(8, 2 * FValues.size()));
        FValues.push_back(std::move(AValue));
        return p;
    }

protected:
    void CopyByPosition(const TQvGDIValues* AValues, bool AConditional);

    using TValueList = std::vector<std::unique_ptr<TQvGDIValue>,
                                   TQvGDIArenaAllocator<std::unique_ptr<TQvGDIValue>>>;
    TValueList FValues;
};

// Four margin values appended to the owner's bag (5, 0, 5, 0).
class TQvGDIMargins {
public:
    TQvGDIMargins(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner);
    void Assign(const TQvGDIMargins& AMargins);

    TQvGDIValue* Left() const { return FLeft; }
    TQvGDIValue* Top() const { return FTop; }
    TQvGDIValue* Right() const { return FRight; }
    TQvGDIValue* Bottom() const { return FBottom; }

private:
    TQvGDIValue* FLeft;
    TQvGDIValue* FTop;
    TQvGDIValue* FRight;
    TQvGDIValue* FBottom;
};

// An owned list of model items (gradient stops, transforms, ticks, pointers, chart series) that
// knows its drawing (may be nullptr) and a display name.
template <class T> class TQvGDIObjectList {
public:
    TQvGDIObjectList(TQvGDIManagerIntf* AManager, std::string ADisplayName)
        : FManager(AManager), FDisplayName(std::move(ADisplayName)) {}
    TQvGDIObjectList(const TQvGDIObjectList&) = delete;
    TQvGDIObjectList& operator=(const TQvGDIObjectList&) = delete;
    virtual ~TQvGDIObjectList() = default;

    // A new item appended, or nullptr where the list makes none.
    virtual T* AddObj() = 0;
    // Removes and frees the first occurrence, then marks the drawing dirty (when there is one).
    virtual void RemoveObj(T* AObject) {
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            if (it->get() == AObject) {
                FItems.erase(it);
                break;
            }
        if (FManager) FManager->SetDirty(true);
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    T* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    T* operator[](int AIndex) const { return Items(AIndex); }
    T* Add(std::unique_ptr<T> AItem) {
        T* p = AItem.get();
        FItems.push_back(std::move(AItem));
        return p;
    }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Clear() { FItems.clear(); }
    int IndexOf(const T* AItem) const {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == AItem) return static_cast<int>(i);
        return -1;
    }
    const std::string& DisplayName() const { return FDisplayName; }
    TQvGDIManagerIntf* Manager() const { return FManager; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    std::vector<std::unique_ptr<T>> FItems;
    TQvGDIManagerIntf* FManager;
    std::string FDisplayName;
};
