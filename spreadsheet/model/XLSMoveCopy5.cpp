// Area-bound items: the list's edits are loops over its items in index order.
#include "spreadsheet/model/XLSMoveCopy5.h"

#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>

namespace xls {

// Owns items bound to cell areas and forwards each rectangle edit to them through their virtual
// methods, in index order. The Local methods edit this list's own items. Transfer between lists
// takes two steps: CopyList collects raw pointers from the source list, then InsertList on the
// target builds new items from them, and DeleteList can cut the rectangle out of the originals.
// The collected pointers stay usable only while the source list still holds those items.
TXLSMoveCopyItem& TXLSMoveCopyList::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return *FItems[static_cast<std::size_t>(AIndex)];
}

void TXLSMoveCopyList::Remove(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}

TXLSMoveCopyItem* TXLSMoveCopyList::Append(std::unique_ptr<TXLSMoveCopyItem> AItem) {
    FItems.push_back(std::move(AItem));
    return FItems.back().get();
}

void TXLSMoveCopyList::MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                 int32_t ADeltaCol, int32_t ADeltaRow) {
    for (auto& item : FItems)
        item->Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

void TXLSMoveCopyList::DeleteLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    for (auto& item : FItems)
        item->Delete(ACol1, ARow1, ACol2, ARow2);
}

void TXLSMoveCopyList::CopyLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                 int32_t ADestCol, int32_t ADestRow) {
    // The item takes a shift, not a target: copying from column 2 to column 5 passes a delta of 3.
    for (auto& item : FItems)
        item->Copy(ACol1, ARow1, ACol2, ARow2, ADestCol - ACol1, ADestRow - ARow1);
}

void TXLSMoveCopyList::CopyList(TXLSMoveCopyRefs& AList, int32_t ACol1, int32_t ARow1,
                                int32_t ACol2, int32_t ARow2) const {
    for (const auto& item : FItems)
        if (item->Intersect(ACol1, ARow1, ACol2, ARow2)) AList.push_back(item.get());
}

void TXLSMoveCopyList::InsertList(const TXLSMoveCopyRefs& AList, int32_t ACol1, int32_t ARow1,
                                  int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                                  int32_t ADestRow) {
    for (TXLSMoveCopyItem* src : AList) {
        // Growing FItems moves only the owning pointers, so the references in AList stay valid
        // even when they point into this list.
        TXLSMoveCopyItem* item = Add();
        item->Assign(*src);
        // The cut must come before the move, because the rectangle is given in source coordinates.
        item->Include(ACol1, ARow1, ACol2, ARow2);
        item->Move(ADestCol - ACol1, ADestRow - ARow1);
    }
}

void TXLSMoveCopyList::DeleteList(const TXLSMoveCopyRefs& AList, int32_t ACol1, int32_t ARow1,
                                  int32_t ACol2, int32_t ARow2) {
    for (TXLSMoveCopyItem* ref : AList) {
        // Membership is decided by address, so an equal item of another list does not match.
        auto it = std::find_if(FItems.begin(), FItems.end(),
                               [&](const auto& own) { return own.get() == ref; });
        if (it != FItems.end()) (*it)->Delete(ACol1, ARow1, ACol2, ARow2);
    }
}

} // namespace xls
