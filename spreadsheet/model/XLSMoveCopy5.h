// Items bound to cell areas (conditional formats, data validations) that follow copying,
// moving and deleting of cells, and the list that applies an edit to all of them and copies
// items between sheets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xls {

class TXLSMoveCopyItem {
public:
    virtual ~TXLSMoveCopyItem() = default;
    // The item's areas share at least one cell with the rectangle.
    virtual bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
    // Adds the parts inside the rectangle, shifted by the deltas.
    virtual void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) = 0;
    virtual void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
    // Cuts the areas down to the rectangle.
    virtual void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
    virtual void Move(int32_t ADeltaCol, int32_t ADeltaRow) = 0;
    virtual void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) = 0;
    // Makes the item a copy of another item of the same kind.
    virtual void Assign(const TXLSMoveCopyItem& ASource) = 0;
};

// References to items of a list, not owned.
using TXLSMoveCopyRefs = std::vector<TXLSMoveCopyItem*>;

class TXLSMoveCopyList {
public:
    TXLSMoveCopyList() = default;
    virtual ~TXLSMoveCopyList() = default;
    TXLSMoveCopyList(const TXLSMoveCopyList&) = delete;
    TXLSMoveCopyList& operator=(const TXLSMoveCopyList&) = delete;

    // Makes an item of the list's kind, appends and returns it.
    virtual TXLSMoveCopyItem* Add() = 0;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises the list index error outside the list.
    TXLSMoveCopyItem& Items(int32_t AIndex) const;
    void Clear() { FItems.clear(); }
    void Remove(int32_t AIndex);

    void MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                   int32_t ADeltaRow);
    void DeleteLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // The rectangle's top-left corner lands on ADestCol/ADestRow.
    void CopyLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                   int32_t ADestRow);
    // Appends to AList the items that meet the rectangle (the items themselves).
    void CopyList(TXLSMoveCopyRefs& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                  int32_t ARow2) const;
    // For each listed item: a new item of this list, assigned from it, cut down to the
    // rectangle and moved so the rectangle's corner lands on ADestCol/ADestRow.
    void InsertList(const TXLSMoveCopyRefs& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                    int32_t ARow2, int32_t ADestCol, int32_t ADestRow);
    // Deletes the rectangle from each listed item that belongs to this list; others are
    // left alone.
    void DeleteList(const TXLSMoveCopyRefs& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                    int32_t ARow2);

protected:
    // Appends an item made by a descendant's Add.
    TXLSMoveCopyItem* Append(std::unique_ptr<TXLSMoveCopyItem> AItem);

private:
    std::vector<std::unique_ptr<TXLSMoveCopyItem>> FItems;
};

} // namespace xls
