// The owning list of the workbook model's records: Add makes, appends and returns a new item
// with its defaults; Items outside the list raises the list's index error.
#pragma once

#include "spreadsheet/model/XLSUtils5.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace xls {

template <class T> class TXc12ObjectList {
public:
    TXc12ObjectList() = default;
    TXc12ObjectList(const TXc12ObjectList&) = delete;
    TXc12ObjectList& operator=(const TXc12ObjectList&) = delete;
    virtual ~TXc12ObjectList() = default;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    T* Items(int32_t AIndex) const {
        if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
        return FItems[static_cast<std::size_t>(AIndex)].get();
    }
    T* operator[](int32_t AIndex) const { return Items(AIndex); }
    T* Add() { return Append(std::make_unique<T>()); }
    T* Append(std::unique_ptr<T> AItem) {
        FItems.push_back(std::move(AItem));
        return FItems.back().get();
    }
    T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    void Clear() { FItems.clear(); }

protected:
    std::vector<std::unique_ptr<T>> FItems;
};

} // namespace xls
