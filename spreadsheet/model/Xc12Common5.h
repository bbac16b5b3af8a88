// Shared, reference-counted style items and their lists. An item lives once in its list of the
// style sheet; users count themselves in and out (IncRef/DecRef) and equal contents share one
// item through the list's linear Find. A count reaching zero frees nothing by itself: the
// style sheet's compaction removes unused items that nothing points at any more.
#pragma once

#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xls {

// Marks a class as part of the workbook model.
class TXc12Data {
public:
    virtual ~TXc12Data() = default;
};

class TXc12NumberFormats;

class TXLSStyleObject {
public:
    TXLSStyleObject() = default;
    TXLSStyleObject(const TXLSStyleObject&) = delete;
    TXLSStyleObject& operator=(const TXLSStyleObject&) = delete;
    virtual ~TXLSStyleObject() = default;

    // Position in the list that holds the item (kept equal to it by the list).
    int32_t Index() const { return FIndex; }
    int32_t RefCount() const { return FRefCount; }
    // One user more / less; the new count. No lower bound; nothing is freed here.
    int32_t IncRef() { return ++FRefCount; }
    int32_t DecRef() { return --FRefCount; }
    // Built-in or pinned: never reused for other contents, never removed.
    bool Locked() const { return FLocked; }
    void SetLocked(bool AValue) { FLocked = AValue; }

private:
    template <class T> friend class TXLSStyleList;
    friend class TXc12NumberFormats; // numbers its formats by id, not by position
    int32_t FIndex = 0;
    int32_t FRefCount = 0;
    bool FLocked = false;
};

// An owning list of style items of one kind whose Index equals their position. Entries may
// be empty (nullptr) only where a list says so (the cell formats).
template <class T> class TXLSStyleList {
public:
    TXLSStyleList() = default;
    TXLSStyleList(const TXLSStyleList&) = delete;
    TXLSStyleList& operator=(const TXLSStyleList&) = delete;
    virtual ~TXLSStyleList() = default;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The item at a position (nullptr for an empty slot); outside the list raises.
    T* Items(int32_t AIndex) const {
        if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
        return FItems[static_cast<std::size_t>(AIndex)].get();
    }
    T* operator[](int32_t AIndex) const { return Items(AIndex); }
    // Appends an item, taking ownership; its Index becomes its position.
    T* Add(std::unique_ptr<T> AItem) {
        AItem->FIndex = Count();
        FItems.push_back(std::move(AItem));
        return FItems.back().get();
    }
    // Destroys the item at a position; the items behind move up and are renumbered.
    void Delete(int32_t AIndex) {
        Items(AIndex);
        FItems.erase(FItems.begin() + AIndex);
        Enumerate(AIndex);
    }
    void Enumerate(int32_t AStart = 0) {
        for (std::size_t i = static_cast<std::size_t>(std::max(AStart, 0)); i < FItems.size(); ++i)
            if (FItems[i]) FItems[i]->FIndex = static_cast<int32_t>(i);
    }
    // Leading locked items: the built-ins that precede the ones read from a file.
    int32_t DefaultCount() const {
        int32_t n = 0;
        while (n < Count() && FItems[n] && FItems[n]->Locked())
            ++n;
        return n;
    }
    // The first item (in list order) whose contents equal AItem's, or nullptr.
    T* Find(const T& AItem) const {
        for (const auto& it : FItems)
            if (it && it->Equal(AItem)) return it.get();
        return nullptr;
    }
    // Whether the list holds this very item (compares addresses only, so a pointer to an
    // item already freed may be asked about).
    bool Contains(const T* AItem) const {
        return AItem && std::any_of(FItems.begin(), FItems.end(),
                                    [&](const auto& p) { return p.get() == AItem; });
    }

protected:
    void ClearItems() { FItems.clear(); }
    // Puts an item into a slot (growing the list with empty slots as needed).
    T* PutAt(int32_t AIndex, std::unique_ptr<T> AItem) {
        if (AIndex >= Count()) FItems.resize(static_cast<std::size_t>(AIndex) + 1);
        AItem->FIndex = AIndex;
        FItems[static_cast<std::size_t>(AIndex)] = std::move(AItem);
        return FItems[static_cast<std::size_t>(AIndex)].get();
    }
    std::unique_ptr<T>& Slot(int32_t AIndex) { return FItems[static_cast<std::size_t>(AIndex)]; }

    std::vector<std::unique_ptr<T>> FItems;
};

// An owning list of model records: Add makes, appends and returns a new item with defaults;
// Items raises the list index error outside the list.
template <class T> class TXc12List {
public:
    TXc12List() = default;
    TXc12List(const TXc12List&) = delete;
    TXc12List& operator=(const TXc12List&) = delete;
    virtual ~TXc12List() = default;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    T& Items(int32_t AIndex) const {
        if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
        return *FItems[static_cast<std::size_t>(AIndex)];
    }
    T& operator[](int32_t AIndex) const { return Items(AIndex); }
    T* Add() { return Append(std::make_unique<T>()); }
    T* Append(std::unique_ptr<T> AItem) {
        FItems.push_back(std::move(AItem));
        return FItems.back().get();
    }
    void Delete(int32_t AIndex) {
        Items(AIndex);
        FItems.erase(FItems.begin() + AIndex);
    }
    T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    virtual void Clear() { FItems.clear(); }
    // Empties the list, then appends a copy of each item of ASource (T::Assign).
    void AssignItems(const TXc12List& ASource) {
        FItems.clear();
        for (const auto& it : ASource.FItems)
            Add()->Assign(*it);
    }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    std::vector<std::unique_ptr<T>> FItems;
};

} // namespace xls
