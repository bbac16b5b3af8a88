// Memory of the cell store: rows in blocks of 256, each row that holds cells (or a row header of
// its own) one packed vector. The small vectors of a block lie one after another in one memory
// area; a vector that grows past MMU_OWN_ROW_BYTES gets an allocation of its own, and shifting
// rows between blocks moves it by its address. The first write inside such a vector (not at its
// end) makes it a long row: its prefix and header in a record of their own and its groups in
// pieces of whole groups, so that each later edit moves the bytes of one piece only. Rows filled
// left to right keep the single allocation.
// A vector of the area that grows with more bytes after it than its own moves to the area's end
// instead of moving every vector after it, leaving a hole; the area is packed again when the
// holes pass a quarter of it. So a pass that grows many rows of a block (storing compiled
// formulas) moves bytes in proportion to the rows, not to the rows times the block.
//
// Vector (little-endian):
//   0: ItemCount uint16 (columns 0..ItemCount-1 covered; a vector with items ends with one)
//   2: OffsetToLastEq uint64 (offset of the last group; 20 for a vector without items; a long
//      row's groups lie in its pieces, so there it stays 20)
//  10: row header, 10 bytes (owned by the cell store)
//  20: groups in column order:
//      B with bit 7: an empty run of B & 0x7F columns (0xFF per 127, then 0x80 + the rest)
//      B 1..127, code C (bit 7 clear), B items of SizeXLate[C] bytes: B columns of one code
//      B = 1, code C | 0x80, uint16 length L, L bytes: one extended item
// Item addresses handed out point at an item's first data byte (an extended item's length).
// They stay valid until the next change to the same block.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace xls {

using TMMUPtr = std::uint8_t*;

constexpr int32_t MMU_VECTOR_PREFIX = 10; // ItemCount and OffsetToLastEq
constexpr int32_t MMU_ITEMS_HEADER = 10;  // the row header
constexpr int32_t MMU_FIRST_GROUP = MMU_VECTOR_PREFIX + MMU_ITEMS_HEADER;
constexpr int32_t MMU_ROWS_PER_BLOCK = 256;
constexpr int32_t MMU_MAX_COLUMNS = 16384;
// Vectors larger than this leave the block's area and become long rows.
constexpr int32_t MMU_OWN_ROW_BYTES = 1024;
// A long row's piece takes new groups up to this size; an edit that takes a piece past one and
// a half times it, or past MMU_CHUNK_GROUPS groups, cuts the piece into pieces of half the
// bounds (a look-up walks the groups of one piece).
constexpr int32_t MMU_CHUNK_BYTES = 4096;
constexpr int32_t MMU_CHUNK_GROUPS = 16;

// Bytes of one item of each plain code; a constant shared by every store (never rewritten).
extern const std::array<std::uint8_t, 128> L_SizeXLate;

// One group of a vector as read at an offset: an empty run (bit 7 of its first byte), one
// extended item (bit 7 of its code; a 16-bit length follows) or a count of items of one code.
namespace mmu {

struct TGroup {
    int32_t Cols = 0;       // columns covered
    bool Empty = false;     // an empty run
    bool Extended = false;  // one extended item
    std::uint8_t XLate = 0; // the code (bit 7 cleared for an extended item)
    int32_t ItemSize = 0;   // bytes per item (extended: 2 + length)
    int32_t Size = 0;       // bytes of the whole group
};

inline TGroup ReadGroup(const std::uint8_t* p) {
    TGroup g;
    if (p[0] & 0x80) {
        g.Empty = true;
        g.Cols = p[0] & 0x7F;
        g.Size = 1;
    } else if (p[1] & 0x80) {
        std::uint16_t length;
        std::memcpy(&length, p + 2, sizeof length);
        g.Extended = true;
        g.Cols = 1;
        g.XLate = p[1] & 0x7F;
        g.ItemSize = 2 + length;
        g.Size = 2 + g.ItemSize;
    } else {
        g.Cols = p[0];
        g.XLate = p[1];
        g.ItemSize = L_SizeXLate[p[1]];
        g.Size = 2 + g.Cols * g.ItemSize;
    }
    return g;
}

} // namespace mmu

// A row longer than MMU_OWN_ROW_BYTES: the vector's prefix and row header (Head, whose address
// stays while the row lives) and its groups in pieces. Each piece holds whole groups covering
// the columns from its first column (Cols, beside the pieces so that a look-up searches a
// small array) up to the next piece's (the last one up to ItemCount); the first starts at
// column 0 and the last ends with an item group. A row without items has no pieces.
// The pieces first lie where the groups were, in the vector's allocation (the slab), each
// owning its bytes of it; a piece that must grow moves to an allocation of its own, and the
// slab is freed when no piece lies in it (or its pieces move out when it is mostly unused).
struct TXLSMMULongRow {
    struct TChunk {
        std::uint8_t* Mem = nullptr;
        int32_t Size = 0, Capacity = 0;
        int32_t Groups = 0;
    };
    std::uint8_t Head[MMU_FIRST_GROUP] = {};
    std::vector<TChunk> Chunks;
    std::vector<int32_t> Cols; // the first column of each piece
    int32_t LastGroup = -1;    // offset of the row's last group in the last piece, -1 not known
    std::uint8_t* Slab = nullptr;
    int32_t SlabSize = 0; // bytes of the slab
    int32_t SlabLive = 0; // its bytes held by pieces (the capacities of the pieces in it)

    TXLSMMULongRow() = default;
    ~TXLSMMULongRow();
    TXLSMMULongRow(const TXLSMMULongRow&) = delete;
    TXLSMMULongRow& operator=(const TXLSMMULongRow&) = delete;
    int32_t Count() const {
        std::uint16_t n;
        std::memcpy(&n, Head, 2);
        return n;
    }
    void SetCount(int32_t ACount) {
        const auto n = static_cast<std::uint16_t>(ACount);
        std::memcpy(Head, &n, 2);
    }
    // The column after the last one piece I covers.
    int32_t EndCol(std::size_t I) const {
        assert(I < Chunks.size());
        return I + 1 < Chunks.size() ? Cols[I + 1] : Count();
    }
    // The piece covering ACol (< Count()).
    std::size_t ChunkOf(int32_t ACol) const;
    // Bytes allocated for the row.
    std::size_t Bytes() const;
    bool InSlab(const TChunk& AChunk) const {
        const auto p = reinterpret_cast<std::uintptr_t>(AChunk.Mem),
                   s = reinterpret_cast<std::uintptr_t>(Slab);
        return p - s < static_cast<std::uintptr_t>(SlabSize);
    }
    // Room for ASize bytes in a piece: appending grows it by half again, edits by an eighth; a
    // piece of the slab moves out.
    void Reserve(TChunk& AChunk, int32_t ASize, bool AAppend);
    // A piece of its own allocation gives its spare capacity back.
    void Fit(TChunk& AChunk);
    // A piece's memory goes (in the slab: its bytes are no longer held).
    void Free(TChunk& AChunk) noexcept;
};

// A number no block layout has had before: process-wide, so a block made where a freed one lay
// never repeats the freed one's number.
uint64_t MMUNewLayout() noexcept;

// A block of 256 rows. Owns its memory area, the vectors with an allocation of their own and
// its long rows.
struct TXLSMMUBlock {
    // A vector in an allocation of its own (its address and the bytes allocated), or with
    // Capacity -1 a long row (Memory is the TXLSMMULongRow).
    struct TOwnRow {
        void* Memory = nullptr;
        int32_t Capacity = 0;
        TXLSMMULongRow* Long() const {
            return Capacity < 0 ? static_cast<TXLSMMULongRow*>(Memory) : nullptr;
        }
    };
    int32_t MemSize = 0;  // bytes of the area in use: the vectors and the holes between them
    int32_t Capacity = 0; // bytes allocated; more than MemSize only while the block is filled
    int32_t Holes = 0;    // bytes of the area no vector holds (left by vectors moved to its end)
    std::uint8_t* Memory = nullptr;
    // Per row: the vector's offset in the area, -1 without a vector, -2 - i for Own[i].
    std::array<int32_t, MMU_ROWS_PER_BLOCK> VectorsOffs;
    std::vector<TOwnRow> Own; // entries without memory are free
    int32_t OwnCount = 0;
    // Changes whenever a group of a vector may have moved inside its vector, or a vector may
    // hold another row: places found in the block's vectors stay good while it stays. Vectors
    // moving as a whole (the area packed or reallocated) keep it.
    uint64_t Layout = MMUNewLayout();

    TXLSMMUBlock() { VectorsOffs.fill(-1); }
    ~TXLSMMUBlock();
    TXLSMMUBlock(const TXLSMMUBlock&) = delete;
    TXLSMMUBlock& operator=(const TXLSMMUBlock&) = delete;
    bool Empty() const { return MemSize == 0 && OwnCount == 0; }
    bool IsOwn(int32_t AVector) const { return VectorsOffs[AVector] < -1; }
    TOwnRow& OwnRow(int32_t AVector) {
        assert(IsOwn(AVector) && static_cast<std::size_t>(-2 - VectorsOffs[AVector]) < Own.size());
        return Own[static_cast<std::size_t>(-2 - VectorsOffs[AVector])];
    }
    const TOwnRow& OwnRow(int32_t AVector) const {
        assert(IsOwn(AVector) && static_cast<std::size_t>(-2 - VectorsOffs[AVector]) < Own.size());
        return Own[static_cast<std::size_t>(-2 - VectorsOffs[AVector])];
    }
    // The row's long row, nullptr when it is none.
    TXLSMMULongRow* LongRow(int32_t AVector) const {
        return IsOwn(AVector) ? OwnRow(AVector).Long() : nullptr;
    }
    // The vector of a row (a long row's head), nullptr when it has none.
    std::uint8_t* Vector(int32_t AVector) const {
        const int32_t off = VectorsOffs[AVector];
        assert(off < MemSize); // a vector in the area lies inside it
        if (off >= 0) return Memory + off;
        if (off == -1) return nullptr;
        const TOwnRow& r = OwnRow(AVector);
        return r.Capacity >= 0 ? static_cast<std::uint8_t*>(r.Memory) : r.Long()->Head;
    }
    // Gives a row (which has no vector) an allocation of its own or a long row; the block
    // frees it.
    void AdoptOwn(int32_t AVector, TOwnRow ARow);
    // Takes a row's own allocation or long row back from the block (the row then has no
    // vector).
    TOwnRow ReleaseOwn(int32_t AVector);
    static void FreeOwn(TOwnRow ARow);
    // Room in the table for one more row, so that the next AdoptOwn cannot throw.
    void ReserveOwn();
    // Bytes allocated for own vectors, long rows and their table.
    std::size_t OwnBytes() const;
    // Makes room for ASize bytes, growing by half again so appending is amortised.
    void Reserve(int32_t ASize);
    // Gives the spare capacity back: the area becomes exactly MemSize bytes and, with
    // AOwnRows, each own vector and each piece of a long row exactly its size.
    void Trim(bool AOwnRows = true);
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
        if (ABlock != FBlock) Forget(), FGrowing = -1;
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
    // Puts an item at a column inside the row (before its item count), in place of what is
    // there, and returns its address; its bytes are not set.
    TMMUPtr ChangeMem(int32_t AVector, int32_t ACol, std::uint8_t AXLate);
    // An extended item of ASize data bytes; returns the address of its length.
    TMMUPtr AllocMemEx(int32_t AVector, int32_t ACol, std::uint8_t AXLate, int32_t ASize,
                       const std::uint8_t* ADefaultHeader);
    // Frees one item; the vector stays, without items when it was the last (the caller decides
    // whether the row keeps its header). False when nothing was there.
    bool FreeMem(int32_t AVector, int32_t ACol);
    // The decoded items of a vector, and writing a vector back from slots (its header kept;
    // it becomes a long row or a small one by its new size).
    std::vector<TXLSMMUSlot> Decode(int32_t AVector) const;
    void Encode(int32_t AVector, const std::vector<TXLSMMUSlot>& ASlots);
    // One item referring to its bytes (in a vector, or in the caller's buffer for a new item).
    struct TSlotRef {
        int32_t Col = 0;
        std::uint8_t XLate = 0;
        const std::uint8_t* Data = nullptr;
        int32_t Size = 0;
    };
    // AEdit(vector, row header, items) changes the items of one row; true when the row is to go
    // (it must have no items left then).
    using TRowEdit = std::function<bool(int32_t, const std::uint8_t*, std::vector<TSlotRef>&)>;
    // Rewrites every row of the current block that holds items through AEdit, the items
    // referring to the row's bytes. The block's area is written anew in one pass, so an edit of
    // every row costs each byte once instead of moving the rest of the area per row; own
    // vectors and long rows are rewritten one by one.
    void EditRows(const TRowEdit& AEdit);
    // First column holding an item, -1 when none.
    int32_t FirstItem(int32_t AVector) const;
    // Bytes moved inside block areas to make or give back room (vectors that grow, shrink or
    // go, and packing), counted over the manager's life: what edits cost beyond their own bytes.
    std::size_t MovedBytes() const { return FMovedBytes; }

    // Checks every vector of the current block against the vector format (bounds, codes,
    // item count, size), and that the vectors and the holes fill the area exactly. With AList,
    // lists each vector ("Vector #row ===") and its groups with their bytes; faults are added to it
    // too. AFault gets the first fault; false when there is one.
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
    // Where a group starts: its offset in the vector and its first column.
    struct TGroupPos {
        int32_t Off = 0, Col = 0;
    };
    TWindow FindWindow(int32_t AVector, int32_t ACol) const;
    std::vector<TSlotRef> DecodeWindow(int32_t AVector, const TWindow& AWindow) const;
    void WriteWindow(int32_t AVector, const TWindow& AWindow, const std::vector<TSlotRef>& ASlots);
    TMMUPtr PutSlot(int32_t AVector, const TSlotRef& ASlot);
    // Puts an extended item of ASize data bytes in place of the extended item at AItem (a
    // vector of the block's area); returns the address of its length.
    TMMUPtr ReplaceExtended(int32_t AVector, TMMUPtr AItem, std::uint8_t AXLate, int32_t ASize);
    bool WalkVector(int32_t AVector, std::vector<std::string>* AList, std::string& AFault) const;
    // For assertions after an edit: whether a vector in the block's area (at most
    // MMU_OWN_ROW_BYTES, so the walk is short) keeps the vector format; true for the others.
    bool AreaVectorSound(int32_t AVector) const;
    // The slots' groups from AFirstCol on, up to AEndCol with a trailing empty run (-1: none),
    // into AOut; AGroups (when given) gets where each group starts in AOut. ALastGroup is the
    // offset of the last item group (-1 when there is none).
    // Encode for either kind of slot.
    template <class TSlots> void EncodeRow(int32_t AVector, const TSlots& ASlots);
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
    // what follows in the area; a vector growing past MMU_OWN_ROW_BYTES moves to its own
    // allocation.
    TMMUPtr Resize(int32_t AVector, int32_t ANewSize, int32_t AOldSize = -1);
    TMMUPtr ResizeOwn(int32_t AVector, int32_t ANewSize, int32_t AOldSize);
    // Packs the area's vectors down in their order, dropping the holes.
    void PackArea();
    TMMUPtr AppendVector(int32_t AVector, int32_t ASize);
    TMMUPtr AppendItem(int32_t AVector, int32_t ACol, std::uint8_t AXLate, int32_t ADataSize);

    // ---- Long rows
    TXLSMMULongRow* Long(int32_t AVector) const { return FBlock->LongRow(AVector); }
    // Where a column's group lies in a long row: the piece, the group's offset in it and first
    // column, and the offset of the group before it in the same piece (-1: none).
    struct TLongPos {
        std::size_t Chunk = 0;
        int32_t Off = 0, First = 0, Prev = -1;
    };
    // The group holding ACol (< Count()), walking on from the last look-up in the same piece.
    TLongPos LongSeek(const TXLSMMULongRow& ARow, int32_t ACol) const;
    TMMUPtr LongGetMem(const TXLSMMULongRow& ARow, int32_t ACol, std::uint8_t& AXLate) const;
    TMMUPtr LongNextItem(const TXLSMMULongRow& ARow, int32_t& ACol, std::uint8_t& AXLate) const;
    TMMUPtr LongAppend(int32_t AVector, TXLSMMULongRow& ARow, int32_t ACol, std::uint8_t AXLate,
                       int32_t ADataSize);
    // Puts one item (AEmpty: an empty column) inside the row; only its group and the groups
    // it merges with are rewritten, in their piece. The item's address, nullptr for AEmpty.
    TMMUPtr LongPut(TXLSMMULongRow& ARow, const TSlotRef& ASlot, bool AEmpty);
    // LongPut of a plain item into a plain group of another code, done in place.
    TMMUPtr LongPutKind(TXLSMMULongRow& ARow, const TLongPos& APos, const TSlotRef& ASlot);
    // What follows every edit of a long row's piece (see the definition).
    TMMUPtr LongPutDone(TXLSMMULongRow& ARow, std::size_t AChunk, int32_t ADelta, int32_t AItem);
    // After the row's last item went: the trailing empty runs and pieces go.
    static void LongTrimEnd(TXLSMMULongRow& ARow);
    static void SplitChunk(TXLSMMULongRow& ARow, std::size_t AChunk);
    // Turns the row's vector (in the area or its own allocation) into a long row.
    TXLSMMULongRow* ToLong(int32_t AVector);
    // The row last grown with spare capacity (its own vector, a long row's last piece) gives
    // it back when another row grows.
    void Growing(int32_t AVector);
    bool WalkGroups(const std::uint8_t* AMem, int32_t AOff, int32_t ARoom, int32_t AEndCol,
                    int32_t ABase, int32_t& ACol, int32_t& ALast, int32_t& AEnd,
                    std::vector<std::string>* AList, std::string& AFault) const;

    TXLSMMUBlock* FBlock = nullptr;
    // Where the last look-up stopped, so reading a row left to right walks it once. Valid
    // only for the same block area and vector; any change to a block clears it.
    struct TFinder {
        const std::uint8_t* Vec = nullptr;
        int32_t Off = 0, First = 0;
        int32_t Ord = 0;       // groups before the one at Off
        std::size_t Chunk = 0; // long rows: the piece, and the group before Off in it
        int32_t Prev = -1;
    };
    mutable TFinder FFinder;
    // The groups of one vector of the current block's area in order, so that a look-up
    // anywhere in it is a binary search. Built on a walk back within one vector; window rewrites of
    // that vector keep it up to date; any other change to the block drops it.
    struct TGroupIndex {
        int32_t Vector = -1; // -1: no vector indexed
        std::vector<TGroupPos> Groups;
    };
    mutable TGroupIndex FIndex;
    std::vector<std::uint8_t> FScratch; // the bytes of a window being encoded
    std::size_t FMovedBytes = 0;
    // The own vector or long row of the current block last grown with spare capacity: it gives
    // the spare back when another row grows, so filling row by row keeps one row's slack at
    // most.
    int32_t FGrowing = -1;
    void Forget() {
        FFinder.Vec = nullptr;
        FIndex.Vector = -1;
    }
    // The current block's vectors change: what look-ups kept goes, and the block takes a new
    // layout number.
    void Changed() {
        Forget();
        if (FBlock) FBlock->Layout = MMUNewLayout();
    }
};

// Reads the items of one row in column order, group by group; it touches no look-up state,
// so a walk may run beside look-ups. The row must not change while it is walked.
class TXLSMMURowWalk {
public:
    TXLSMMURowWalk() = default;
    // A walk of a row's items from column AFrom on (a row without a vector has none).
    TXLSMMURowWalk(const TXLSMMUBlock& ABlock, int32_t AVector, int32_t AFrom = 0);
    // The next item: its column, code and address; false when the row has no more.
    bool Next(int32_t& ACol, std::uint8_t& AXLate, TMMUPtr& AData);
    // The next run of items of one code (the rest of a group): its first column, the number
    // of items, their code, the first item's address and the bytes from one item to the next;
    // false when the row has no more.
    // Inline: a walk over many short rows calls it for nearly every cell.
    bool NextRun(int32_t& ACol, int32_t& ACount, std::uint8_t& AXLate, TMMUPtr& AData,
                 int32_t& AItemSize) {
        while (FCol < FCount) {
            if (FFirst >= FEnd) { // on to the next piece of a long row
                const TXLSMMULongRow::TChunk& c = FLong->Chunks[++FChunk];
                FMem = c.Mem, FOff = 0, FFirst = FLong->Cols[FChunk], FEnd = FLong->EndCol(FChunk);
                continue;
            }
            const std::uint8_t* p = FMem + FOff;
            const mmu::TGroup g = mmu::ReadGroup(p);
            const int32_t first = FFirst, from = FCol;
            FFirst += g.Cols, FOff += g.Size;
            FCol = std::max(FCol, FFirst); // the walk moves past the group whatever it holds
            if (from >= FFirst || g.Empty) continue;
            ACol = from;
            ACount = FFirst - from;
            AXLate = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
            AData = const_cast<std::uint8_t*>(p) + 2 + (from - first) * g.ItemSize;
            AItemSize = g.ItemSize;
            return true;
        }
        return false;
    }

private:
    const TXLSMMULongRow* FLong = nullptr; // a long row's pieces
    std::size_t FChunk = 0;
    const std::uint8_t* FMem = nullptr; // the vector or the piece being read
    int32_t FEnd = 0;                   // the column after the last one FMem covers
    int32_t FCount = 0;                 // columns covered by the row
    int32_t FOff = 0;                   // the group being read
    int32_t FFirst = 0;                 // its first column
    int32_t FCol = 0;                   // the next column to give
};

// Empty-run bytes for N empty columns.
int32_t MMUEmptySlotBytes(int32_t N);

} // namespace xls
