// Memory of the cell store: rows in blocks of 256, each row that holds cells (or a row header of
// its own) one packed vector, all vectors of a block one after another in one memory area of
// exactly the bytes they need.
//
// Vector (little-endian):
//   0: ItemCount uint16 (columns 0..ItemCount-1 covered; a vector with items ends with one)
//   2: OffsetToLastEq uint64 (offset of the last group; 20 for a vector without items)
//  10: row header, 10 bytes (owned by the cell store)
//  20: groups in column order:
//      B with bit 7: an empty run of B & 0x7F columns (0xFF per 127, then 0x80 + the rest)
//      B 1..127, code C (bit 7 clear), B items of SizeXLate[C] bytes: B columns of one code
//      B = 1, code C | 0x80, uint16 length L, L bytes: one extended item
// Item addresses handed out point at an item's first data byte (an extended item's length).
// They stay valid until the next change to the same block.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xls {

using TMMUPtr = std::uint8_t*;

constexpr int32_t MMU_VECTOR_PREFIX = 10; // ItemCount and OffsetToLastEq
constexpr int32_t MMU_ITEMS_HEADER = 10;  // the row header
constexpr int32_t MMU_FIRST_GROUP = MMU_VECTOR_PREFIX + MMU_ITEMS_HEADER;
constexpr int32_t MMU_ROWS_PER_BLOCK = 256;
constexpr int32_t MMU_MAX_COLUMNS = 16384;

// Bytes of one item of each plain code; a constant shared by every store (never rewritten).
extern const std::array<std::uint8_t, 128> L_SizeXLate;

// A block of 256 rows. Owns its memory area.
struct TXLSMMUBlock {
    int32_t MemSize = 0;
    int32_t Capacity = 0; // bytes allocated; more than MemSize only while the block is filled
    std::uint8_t* Memory = nullptr;
    std::array<int32_t, MMU_ROWS_PER_BLOCK> VectorsOffs;

    TXLSMMUBlock() { VectorsOffs.fill(-1); }
    ~TXLSMMUBlock();
    TXLSMMUBlock(const TXLSMMUBlock&) = delete;
    TXLSMMUBlock& operator=(const TXLSMMUBlock&) = delete;
    bool Empty() const { return MemSize == 0; }
    // Makes room for ASize bytes, growing by half again so appending is amortised.
    void Reserve(int32_t ASize);
    // Gives the spare capacity back: the area becomes exactly MemSize bytes.
    void Trim();
    // The same when the spare capacity is more than an eighth of the area (and 1 KB).
    void TrimSlack();
};

// One decoded column: its code and its bytes (an extended item's bytes begin with its length).
struct TXLSMMUSlot {
    int32_t Col = 0;
    std::uint8_t XLate = 0;
    std::vector<std::uint8_t> Bytes;
};

// Works on one block at a time: vectors by their index 0..255 in the block.
class TXLSMMUBlockManager {
public:
    void SetBlock(TXLSMMUBlock* ABlock) {
        if (ABlock != FBlock) Changed();
        FBlock = ABlock;
    }
    TXLSMMUBlock* Block() const { return FBlock; }

    TMMUPtr GetVector(int32_t AVector) const;
    // The row header, nullptr when the row has no vector.
    TMMUPtr GetItemsHeader(int32_t AVector) const;
    // The row header of the row's vector, appending an empty vector with ADefaultHeader first
    // when there is none.
    TMMUPtr NewVector(int32_t AVector, const std::uint8_t* ADefaultHeader);
    void FreeVector(int32_t AVector);

    static uint16_t ItemCount(const std::uint8_t* AVec);
    static int32_t MemorySize(const std::uint8_t* AVec);
    // The item at a column and its code, nullptr when nothing is there.
    TMMUPtr GetMem(int32_t AVector, int32_t ACol, std::uint8_t& AXLate) const;
    // The first item at or after ACol (ACol set to its column), nullptr when none.
    TMMUPtr GetNextItem(int32_t AVector, int32_t& ACol, std::uint8_t& AXLate) const;
    // Creates (or replaces) the item at a column and returns its address; a new vector gets
    // ADefaultHeader. Appending at the row's end grows the vector in place; a write that keeps
    // an item's size is done in place; only other writes inside the row rewrite the vector.
    TMMUPtr AllocMem(int32_t AVector, int32_t ACol, std::uint8_t AXLate,
                     const std::uint8_t* ADefaultHeader);
    // An extended item of ASize data bytes; returns the address of its length.
    TMMUPtr AllocMemEx(int32_t AVector, int32_t ACol, std::uint8_t AXLate, int32_t ASize,
                       const std::uint8_t* ADefaultHeader);
    // Frees one item; the vector stays, without items when it was the last (the caller decides
    // whether the row keeps its header). False when nothing was there.
    bool FreeMem(int32_t AVector, int32_t ACol);
    // The decoded items of a vector, and writing a vector back from slots (its header kept).
    std::vector<TXLSMMUSlot> Decode(int32_t AVector) const;
    void Encode(int32_t AVector, const std::vector<TXLSMMUSlot>& ASlots);
    // Gives the row (which has no vector) a copy of a whole vector.
    void CopyIn(int32_t AVector, const std::uint8_t* AVec, int32_t ASize);
    // First column holding an item, -1 when none.
    int32_t FirstItem(int32_t AVector) const;

    // Checks every vector of the current block against the vector format (bounds, codes,
    // item count, size), and that the vectors fill the area exactly. With AList, lists each
    // vector ("Vector #row ===") and its groups with their bytes; faults are added to it too.
    // AFault gets the first fault; false when there is one.
    bool WalkVectors(std::vector<std::string>* AList, int32_t ABlockOffs,
                     std::string& AFault) const;

private:
    // A run of whole groups: bytes Off..End of the vector, columns Col..EndCol - 1; AtEnd when
    // it holds the vector's last group.
    struct TWindow {
        int32_t Off = 0, End = 0, Col = 0, EndCol = 0;
        int32_t Ord = 0; // groups before the window
        bool AtEnd = false;
    };
    // One item of a window: its bytes lie in the vector (or, for a new item, in the caller's
    // buffer) and are copied once when the window is encoded again.
    struct TSlotRef {
        int32_t Col = 0;
        std::uint8_t XLate = 0;
        const std::uint8_t* Data = nullptr;
        int32_t Size = 0;
    };
    // Where a group starts: its offset in the vector and its first column.
    struct TGroupPos {
        int32_t Off = 0, Col = 0;
    };
    TWindow FindWindow(int32_t AVector, int32_t ACol) const;
    std::vector<TSlotRef> DecodeWindow(int32_t AVector, const TWindow& AWindow) const;
    void WriteWindow(int32_t AVector, const TWindow& AWindow, const std::vector<TSlotRef>& ASlots);
    TMMUPtr PutSlot(int32_t AVector, const TSlotRef& ASlot);
    bool WalkVector(int32_t AVector, std::vector<std::string>* AList, std::string& AFault) const;
    // The slots' groups from AFirstCol on, up to AEndCol with a trailing empty run (-1: none),
    // into AOut; AGroups (when given) gets where each group starts in AOut. ALastGroup is the
    // offset of the last item group (-1 when there is none).
    template <class TSlots>
    static void EncodeSlots(const TSlots& ASlots, int32_t AFirstCol, int32_t AEndCol,
                            std::vector<std::uint8_t>& AOut, int32_t& ALastGroup,
                            std::vector<TGroupPos>* AGroups = nullptr);
    // Where the walk to ACol (< ItemCount) starts: the group holding it when the vector is
    // indexed, else the group where the last look-up stopped when ACol is not before it,
    // else the first group; AOrd gets the number of groups before the start. A walk back
    // within the vector the last look-up used indexes it when that look-up stopped at least
    // kIndexAfterGroups groups in (a short row is walked again from its start).
    void WalkStart(int32_t AVector, const std::uint8_t* AVec, int32_t ACol, int32_t& AOff,
                   int32_t& AFirst, int32_t& AOrd) const;
    static constexpr int32_t kIndexAfterGroups = 16;
    // The index entry of the group holding ACol (the vector must be indexed).
    std::size_t IndexedGroup(int32_t ACol) const;
    void BuildIndex(int32_t AVector, const std::uint8_t* AVec) const;
    // Resizes a vector from its current size (read from it unless given) to ANewSize, moving
    // what follows.
    TMMUPtr Resize(int32_t AVector, int32_t ANewSize, int32_t AOldSize = -1);
    TMMUPtr AppendVector(int32_t AVector, int32_t ASize);
    TMMUPtr AppendItem(int32_t AVector, int32_t ACol, std::uint8_t AXLate, int32_t ADataSize);

    TXLSMMUBlock* FBlock = nullptr;
    // Where the last look-up stopped, so reading a row left to right walks it once. Valid
    // only for the same block area and vector; any change to a block clears it.
    struct TFinder {
        const std::uint8_t* Vec = nullptr;
        int32_t Off = 0, First = 0;
        int32_t Ord = 0; // groups before the one at Off
    };
    mutable TFinder FFinder;
    // The groups of one vector of the current block in order, so that a look-up anywhere in a
    // long row is a binary search. Built on a walk back within one vector; window rewrites of
    // that vector keep it up to date; any other change to the block drops it.
    struct TGroupIndex {
        int32_t Vector = -1; // -1: no vector indexed
        std::vector<TGroupPos> Groups;
    };
    mutable TGroupIndex FIndex;
    std::vector<std::uint8_t> FScratch; // the bytes of a window being encoded
    void Changed() {
        FFinder.Vec = nullptr;
        FIndex.Vector = -1;
    }
};

// Reads the items of one vector in column order, group by group; it touches no look-up state,
// so a walk may run beside look-ups. The vector must not change while it is walked.
class TXLSMMURowWalk {
public:
    // A walk of the vector's items from column AFrom on (nullptr: a row without items).
    explicit TXLSMMURowWalk(const std::uint8_t* AVec = nullptr, int32_t AFrom = 0);
    // The next item: its column, code and address; false when the row has no more.
    bool Next(int32_t& ACol, std::uint8_t& AXLate, TMMUPtr& AData);

private:
    const std::uint8_t* FVec = nullptr;
    int32_t FCount = 0; // columns covered by the vector
    int32_t FOff = 0;   // the group being read
    int32_t FFirst = 0; // its first column
    int32_t FCol = 0;   // the next column to give
};

// Empty-run bytes for N empty columns.
int32_t MMUEmptySlotBytes(int32_t N);

} // namespace xls
