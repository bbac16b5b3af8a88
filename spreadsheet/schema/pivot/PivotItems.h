// The items of a pivot field (items) and the row and column items of a pivot table (rowItems,
// colItems) as packed stores: a table over a large field holds hundreds of thousands of each,
// and an element object per item costs several times what the item says. An item is a 24-byte
// record, a row or column item a 40-byte record whose x indexes stay inline up to two. Records
// live in a deque, so a record's address stays put while more are added. The holders read them
// through one reused reader object (plain ones straight from the part's bytes) and write them
// straight from the records, as read.
#pragma once

#include "spreadsheet/foundation/vrkDirectScan.h"
#include "spreadsheet/foundation/vrkRuntime.h"
#include "spreadsheet/schema/pivot/PvtUnit.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pivot {

// One item of a pivot field. FRd holds a bit per attribute that was read, in the order
// n t h s sd f m c x d e, so that a read attribute is written back even at its default. The item's
// n text is kept by its list (TPivotItemList::Name).
struct TCT_Item {
    std::optional<std::uint32_t> FX; // x
    std::uint32_t FNameId = 0;       // n: 0 none, else text FNameId - 1 of the list's names
    TST_ItemType FT = stitData;      // t
    bool FH = false;                 // h
    bool FS = false;                 // s
    bool FSd = true;                 // sd
    bool FF = false;                 // f
    bool FM = false;                 // m
    bool FC = false;                 // c
    bool FD = false;                 // d
    bool FE = true;                  // e
    std::uint16_t FRd = 0;
};

// One x of a row or column item: an index into the items of the field at its position.
struct TRowColX {
    std::int32_t FV = 0; // v
    bool FVRead = false; // v was read (written back even when 0)
};

// The x indexes of one row or column item: two inline, more on the heap. Kept instead of a
// std::vector because almost every item has one or two: for 500,000 items in the deque an item
// takes 41-43 bytes of heap with one or two x, against 75 bytes with a std::vector (its own
// allocation per item), and fills twice to three times as fast; from three x both are alike
// (91 bytes). Measured with GCC 12 and glibc's allocator statistics.
class TRowColXList {
public:
    TRowColXList() = default;
    TRowColXList(const TRowColXList& ASource) { *this = ASource; }
    TRowColXList& operator=(const TRowColXList& ASource);
    TRowColXList(TRowColXList&& ASource) noexcept { *this = std::move(ASource); }
    TRowColXList& operator=(TRowColXList&& ASource) noexcept;
    ~TRowColXList() { Free(); }

    int Count() const { return static_cast<int>(FCount); }
    TRowColX* Add();
    TRowColX* GetItems(int AIndex) { return Data() + AIndex; }
    const TRowColX* GetItems(int AIndex) const { return Data() + AIndex; }
    TRowColX* operator[](int AIndex) { return Data() + AIndex; }
    const TRowColX* operator[](int AIndex) const { return Data() + AIndex; }
    void Clear() {
        Free();
        FCount = 0;
    }
    const TRowColX* begin() const { return Data(); }
    const TRowColX* end() const { return Data() + FCount; }

private:
    static constexpr std::uint32_t kInline = 2;
    TRowColX* Data() { return FCap > kInline ? FHeap : FInline; }
    const TRowColX* Data() const { return FCap > kInline ? FHeap : FInline; }
    void Free() {
        if (FCap > kInline) delete[] FHeap;
        FCap = kInline;
    }

    std::uint32_t FCount = 0;
    std::uint32_t FCap = kInline;
    union {
        TRowColX FInline[kInline]{};
        TRowColX* FHeap;
    };
};

// One row or column item: its item type, how many leading positions it shares with the item
// before it (r), its data field (i) and the x indexes of its other positions. FRd: bits for
// t, r and i read.
struct TCT_I {
    TST_ItemType FT = stitData; // t
    std::uint8_t FRd = 0;
    std::uint32_t FR = 0;   // r
    std::uint32_t FI = 0;   // i
    TRowColXList FXVrkList; // x
};

// A list of packed records: Add gives a record at its defaults whose address stays valid until
// the list is cleared.
template <class T> class TPivotRecordList {
public:
    T* Add() { return &FItems.emplace_back(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    T* GetItems(int AIndex) { return &FItems[static_cast<std::size_t>(AIndex)]; }
    const T* GetItems(int AIndex) const { return &FItems[static_cast<std::size_t>(AIndex)]; }
    T* operator[](int AIndex) { return GetItems(AIndex); }
    const T* operator[](int AIndex) const { return GetItems(AIndex); }
    // Swaps two records; std::out_of_range (nothing changed) for a position outside the list.
    void Exchange(int AIndex1, int AIndex2) {
        std::swap(FItems.at(static_cast<std::size_t>(AIndex1)),
                  FItems.at(static_cast<std::size_t>(AIndex2)));
    }
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    std::deque<T> FItems;
};

// The items of a pivot field, with the n texts they carry.
class TPivotItemList : public TPivotRecordList<TCT_Item> {
public:
    // Item AIndex's n ("" when it has none).
    std::string_view Name(int AIndex) const;
    // Sets item AIndex's n (an empty text removes it).
    void SetName(int AIndex, std::string_view AText);
    void Clear() {
        FItems.clear();
        FNames.clear();
    }

private:
    std::vector<std::string> FNames; // texts of n, by FNameId - 1
};

using TRowColItemList = TPivotRecordList<TCT_I>;

// Reads an item element into the record it is given (the reused reader of an items list).
class TPivotItemReader : public TVRKBase {
public:
    explicit TPivotItemReader(TVRKDocBase* AOwner) : TVRKBase(AOwner, 0, 11) {}
    void Start(TPivotItemList& AList, int AIndex) {
        FList = &AList;
        FIndex = AIndex;
    }
    TVRKBase* HandleElement(TVRKReader&) override { return nullptr; } // no children
    void ReadAttributes(TVRKReader& AReader) override;
    // Reads the plain items at p (under the prefix APrefix of their items element) into AList
    // as the rules would; returns how far it got (see TVRKBase::ReadDirect).
    const char* ReadPlain(TVRKReader& AReader, TPivotItemList& AList, std::string_view APrefix,
                          const char* p, const char* end);

private:
    TPivotItemList* FList = nullptr;
    int FIndex = 0;
};

// Reads an i element and its x children into the record it is given.
class TRowColItemReader : public TVRKBase {
public:
    explicit TRowColItemReader(TVRKDocBase* AOwner)
        : TVRKBase(AOwner, 1, 3), FXReader(*this, AOwner) {}
    void Start(TCT_I& AItem) { FItem = &AItem; }
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void ReadAttributes(TVRKReader& AReader) override;
    // Reads the plain i elements at p (under the prefix APrefix of their list) into AList as the
    // rules would; returns how far it got (see TVRKBase::ReadDirect).
    const char* ReadPlain(TVRKReader& AReader, TRowColItemList& AList, std::string_view APrefix,
                          const char* p, const char* end);

private:
    // Reads one x into the item's last index.
    class TXReader : public TVRKBase {
    public:
        TXReader(TRowColItemReader& AHolder, TVRKDocBase* AOwner)
            : TVRKBase(AOwner, 0, 1), FHolder(AHolder) {}
        TVRKBase* HandleElement(TVRKReader&) override { return nullptr; } // no children
        void ReadAttributes(TVRKReader& AReader) override;

    private:
        TRowColItemReader& FHolder;
    };

    TCT_I* FItem = nullptr;
    TXReader FXReader;
    std::vector<TVrkDirectTag> FDirectX; // the x tags of an i read directly
};

// Writes the records under "item" / "i", as the element classes would.
void WritePivotItems(TVrkWriteXML& AWriter, const TPivotItemList& AItems);
void WriteRowColItems(TVrkWriteXML& AWriter, const TRowColItemList& AItems);

} // namespace pivot
