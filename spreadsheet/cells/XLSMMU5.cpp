// Block and vector memory of the cell store.
#include "spreadsheet/cells/XLSMMU5.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace xls {

uint64_t MMUNewLayout() noexcept {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

constexpr std::array<std::uint8_t, 128> MakeSizes() {
    std::array<std::uint8_t, 128> t{};
    t[2] = 1, t[3] = 2, t[4] = t[5] = t[6] = t[7] = 4, t[8] = 8, t[9] = 2, t[10] = 4;
    t[11] = 1, t[12] = 1;
    t[65] = 2, t[66] = 3, t[67] = 4, t[68] = t[69] = t[70] = t[71] = 6, t[72] = 10, t[73] = 4;
    t[74] = 6, t[75] = t[76] = 3, t[84] = 10, t[85] = 4, t[86] = 3, t[87] = 3;
    return t;
}

uint64_t Read64(const std::uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void Write64(std::uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
uint16_t Read16(const std::uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Write16(std::uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}

using mmu::ReadGroup;
using mmu::TGroup;

// Only the columns and bytes of the group at p (walks that need no more than that).
void GroupSpan(const std::uint8_t* p, int32_t& ACols, int32_t& ASize) {
    if (p[0] & 0x80)
        ACols = p[0] & 0x7F, ASize = 1;
    else if (p[1] & 0x80)
        ACols = 1, ASize = 4 + Read16(p + 2);
    else
        ACols = p[0], ASize = 2 + p[0] * L_SizeXLate[p[1]];
}

std::uint8_t* WriteEmpty(std::uint8_t* p, int32_t n) {
    for (; n >= 127; n -= 127)
        *p++ = 0xFF;
    if (n > 0) *p++ = static_cast<std::uint8_t>(0x80 + n);
    return p;
}

void* Realloc(void* p, std::size_t n) {
    if (n == 0) {
        std::free(p);
        return nullptr;
    }
    void* q = std::realloc(p, n);
    if (!q) throw std::bad_alloc();
    return q;
}

} // namespace

const std::array<std::uint8_t, 128> L_SizeXLate = MakeSizes();

int32_t MMUEmptySlotBytes(int32_t N) {
    return N / 127 + (N % 127 ? 1 : 0);
}

TXLSMMULongRow::~TXLSMMULongRow() {
    for (const TChunk& c : Chunks)
        if (!InSlab(c)) std::free(c.Mem);
    std::free(Slab);
}

// A binary search without branches on the data (the halving compiles to conditional moves):
// the last piece starting at or before ACol (the first starts at column 0).
std::size_t TXLSMMULongRow::ChunkOf(int32_t ACol) const {
    const int32_t* base = Cols.data();
    for (std::size_t n = Cols.size(); n > 1;) {
        const std::size_t half = n / 2;
        base = base[half] <= ACol ? base + half : base;
        n -= half;
    }
    return static_cast<std::size_t>(base - Cols.data());
}

std::size_t TXLSMMULongRow::Bytes() const {
    std::size_t n = sizeof(TXLSMMULongRow) + Chunks.capacity() * sizeof(TChunk) +
                    Cols.capacity() * sizeof(int32_t) + static_cast<std::size_t>(SlabSize);
    for (const TChunk& c : Chunks)
        if (!InSlab(c)) n += static_cast<std::size_t>(c.Capacity);
    return n;
}

void TXLSMMULongRow::Reserve(TChunk& AChunk, int32_t ASize, bool AAppend) {
    if (ASize <= AChunk.Capacity) return;
    const int32_t cap = std::max(ASize, AChunk.Capacity + AChunk.Capacity / (AAppend ? 2 : 8));
    if (!InSlab(AChunk)) {
        AChunk.Mem = static_cast<std::uint8_t*>(Realloc(AChunk.Mem, static_cast<std::size_t>(cap)));
        AChunk.Capacity = cap;
        return;
    }
    auto* mem = static_cast<std::uint8_t*>(Realloc(nullptr, static_cast<std::size_t>(cap)));
    std::memcpy(mem, AChunk.Mem, static_cast<std::size_t>(AChunk.Size));
    Free(AChunk);
    AChunk.Mem = mem;
    AChunk.Capacity = cap;
    // A slab held less than half by pieces: the rest move out, so a row edited all over holds
    // at most its pieces' bytes again. Each piece is whole wherever it lies, so stopping at a
    // failed allocation leaves the row sound.
    if (!Slab || 2 * SlabLive >= SlabSize) return;
    for (TChunk& c : Chunks) {
        if (!InSlab(c)) continue;
        auto* own = static_cast<std::uint8_t*>(Realloc(nullptr, static_cast<std::size_t>(c.Size)));
        std::memcpy(own, c.Mem, static_cast<std::size_t>(c.Size));
        Free(c);
        c.Mem = own;
        c.Capacity = c.Size;
        if (!Slab) return;
    }
}

void TXLSMMULongRow::Fit(TChunk& AChunk) {
    if (AChunk.Capacity == AChunk.Size || InSlab(AChunk)) return;
    AChunk.Mem =
        static_cast<std::uint8_t*>(Realloc(AChunk.Mem, static_cast<std::size_t>(AChunk.Size)));
    AChunk.Capacity = AChunk.Size;
}

void TXLSMMULongRow::Free(TChunk& AChunk) noexcept {
    if (!InSlab(AChunk)) {
        std::free(AChunk.Mem);
    } else if ((SlabLive -= AChunk.Capacity) == 0) {
        std::free(Slab);
        Slab = nullptr;
        SlabSize = 0;
    }
    AChunk.Mem = nullptr;
    AChunk.Capacity = 0;
}

TXLSMMUBlock::~TXLSMMUBlock() {
    std::free(Memory);
    for (const TOwnRow& r : Own)
        FreeOwn(r);
}

void TXLSMMUBlock::FreeOwn(TOwnRow ARow) {
    if (TXLSMMULongRow* r = ARow.Long())
        delete r;
    else
        std::free(ARow.Memory);
}

void TXLSMMUBlock::Reserve(int32_t ASize) {
    assert(MemSize <= Capacity);
    if (ASize <= Capacity) return;
    int32_t cap = std::max({ASize, Capacity + Capacity / 2, 256});
    Memory = static_cast<std::uint8_t*>(Realloc(Memory, static_cast<std::size_t>(cap)));
    Capacity = cap;
}

void TXLSMMUBlock::Trim(bool AOwnRows) {
    for (TOwnRow& r : Own) {
        if (!AOwnRows || !r.Memory) continue;
        if (TXLSMMULongRow* l = r.Long()) {
            for (auto& c : l->Chunks)
                l->Fit(c);
            continue;
        }
        const int32_t size =
            TXLSMMUBlockManager::MemorySize(static_cast<const std::uint8_t*>(r.Memory));
        if (size == r.Capacity) continue;
        r.Memory = Realloc(r.Memory, static_cast<std::size_t>(size));
        r.Capacity = size;
    }
    if (Capacity == MemSize) return;
    Memory = static_cast<std::uint8_t*>(Realloc(Memory, static_cast<std::size_t>(MemSize)));
    Capacity = MemSize;
}

void TXLSMMUBlock::AdoptOwn(int32_t AVector, TOwnRow ARow) {
    std::size_t i = 0;
    while (i < Own.size() && Own[i].Memory)
        ++i;
    if (i == Own.size()) Own.emplace_back();
    Own[i] = ARow;
    VectorsOffs[AVector] = -2 - static_cast<int32_t>(i);
    ++OwnCount;
}

void TXLSMMUBlock::ReserveOwn() {
    if (OwnCount == static_cast<int32_t>(Own.size()) && Own.size() == Own.capacity())
        Own.reserve(Own.size() * 2 + 4);
}

TXLSMMUBlock::TOwnRow TXLSMMUBlock::ReleaseOwn(int32_t AVector) {
    TOwnRow& slot = OwnRow(AVector);
    TOwnRow r = slot;
    slot = {};
    VectorsOffs[AVector] = -1;
    if (--OwnCount == 0) Own.clear();
    return r;
}

std::size_t TXLSMMUBlock::OwnBytes() const {
    std::size_t n = Own.capacity() * sizeof(TOwnRow);
    for (const TOwnRow& r : Own)
        n += r.Long() ? r.Long()->Bytes() : static_cast<std::size_t>(r.Capacity);
    return n;
}

// Edits that shrink a block leave a little slack for the next growth; more is given back.
void TXLSMMUBlock::TrimSlack() {
    if (Capacity - MemSize <= MemSize / 8 + 1024) return;
    Memory = static_cast<std::uint8_t*>(Realloc(Memory, static_cast<std::size_t>(MemSize)));
    Capacity = MemSize;
}

// ---- Vectors --------------------------------------------------------------------------------

uint16_t TXLSMMUBlockManager::ItemCount(const std::uint8_t* AVec) {
    return Read16(AVec);
}

int32_t TXLSMMUBlockManager::MemorySize(const std::uint8_t* AVec) {
    if (ItemCount(AVec) == 0) return MMU_FIRST_GROUP;
    auto last = static_cast<int32_t>(Read64(AVec + 2));
    return last + ReadGroup(AVec + last).Size;
}

TMMUPtr TXLSMMUBlockManager::GetVector(int32_t AVector) const {
    return FBlock->Vector(AVector);
}

TMMUPtr TXLSMMUBlockManager::GetItemsHeader(int32_t AVector) const {
    TMMUPtr v = GetVector(AVector);
    return v ? v + MMU_VECTOR_PREFIX : nullptr;
}

TMMUPtr TXLSMMUBlockManager::AppendVector(int32_t AVector, int32_t ASize) {
    Changed();
    if (ASize > MMU_OWN_ROW_BYTES) {
        auto* mem = static_cast<std::uint8_t*>(Realloc(nullptr, static_cast<std::size_t>(ASize)));
        FBlock->ReserveOwn(); // adopting cannot throw after this
        FBlock->AdoptOwn(AVector, {mem, ASize});
        return mem;
    }
    FBlock->Reserve(FBlock->MemSize + ASize);
    FBlock->VectorsOffs[AVector] = FBlock->MemSize;
    FBlock->MemSize += ASize;
    return FBlock->Memory + FBlock->VectorsOffs[AVector];
}

TMMUPtr TXLSMMUBlockManager::NewVector(int32_t AVector, const std::uint8_t* ADefaultHeader) {
    if (TMMUPtr v = GetVector(AVector)) return v + MMU_VECTOR_PREFIX;
    TMMUPtr v = AppendVector(AVector, MMU_FIRST_GROUP);
    Write16(v, 0);
    Write64(v + 2, MMU_FIRST_GROUP);
    std::memcpy(v + MMU_VECTOR_PREFIX, ADefaultHeader, MMU_ITEMS_HEADER);
    return v + MMU_VECTOR_PREFIX;
}

void TXLSMMUBlockManager::FreeVector(int32_t AVector) {
    Changed();
    TMMUPtr v = GetVector(AVector);
    if (!v) return;
    if (FBlock->IsOwn(AVector)) {
        if (FGrowing == AVector) FGrowing = -1;
        TXLSMMUBlock::FreeOwn(FBlock->ReleaseOwn(AVector));
        return;
    }
    int32_t off = FBlock->VectorsOffs[AVector], size = MemorySize(v);
    std::memmove(v, v + size, static_cast<std::size_t>(FBlock->MemSize - off - size));
    FMovedBytes += static_cast<std::size_t>(FBlock->MemSize - off - size);
    for (int32_t& o : FBlock->VectorsOffs)
        if (o > off) o -= size;
    FBlock->VectorsOffs[AVector] = -1;
    FBlock->MemSize -= size;
    if (FBlock->Holes > 0 && 4 * FBlock->Holes > FBlock->MemSize) PackArea();
    FBlock->TrimSlack();
}

void TXLSMMUBlockManager::PackArea() {
    Changed();
    std::array<std::pair<int32_t, int32_t>, MMU_ROWS_PER_BLOCK> order; // offset, vector
    std::size_t n = 0;
    for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v)
        if (FBlock->VectorsOffs[v] >= 0) order[n++] = {FBlock->VectorsOffs[v], v};
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n));
    int32_t end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [off, v] = order[i];
        const int32_t size = MemorySize(FBlock->Memory + off);
        if (off != end) {
            std::memmove(FBlock->Memory + end, FBlock->Memory + off,
                         static_cast<std::size_t>(size));
            FMovedBytes += static_cast<std::size_t>(size);
        }
        FBlock->VectorsOffs[v] = end;
        end += size;
    }
    FBlock->MemSize = end;
    FBlock->Holes = 0;
}

TMMUPtr TXLSMMUBlockManager::Resize(int32_t AVector, int32_t ANewSize, int32_t AOldSize) {
    Changed();
    if (FBlock->IsOwn(AVector))
        return ResizeOwn(AVector, ANewSize,
                         AOldSize >= 0 ? AOldSize : MemorySize(FBlock->Vector(AVector)));
    int32_t off = FBlock->VectorsOffs[AVector];
    int32_t old = AOldSize >= 0 ? AOldSize : MemorySize(FBlock->Memory + off);
    int32_t delta = ANewSize - old;
    if (delta == 0) return FBlock->Memory + off;
    if (ANewSize > MMU_OWN_ROW_BYTES) { // out of the area, the vector's bytes copied once
        auto* mem = static_cast<std::uint8_t*>(Realloc(nullptr, static_cast<std::size_t>(old)));
        std::memcpy(mem, FBlock->Memory + off, static_cast<std::size_t>(old));
        FBlock->ReserveOwn(); // adopting cannot throw after this
        FreeVector(AVector);
        FBlock->AdoptOwn(AVector, {mem, old});
        return ResizeOwn(AVector, ANewSize, old);
    }
    std::size_t tail = static_cast<std::size_t>(FBlock->MemSize - off - old);
    if (delta > 0 && tail > static_cast<std::size_t>(old)) {
        // Moving the vector to the area's end costs less than moving what follows it. Holes
        // past a quarter of the area are packed first (every vector is whole here), so each
        // byte moved to the end is moved at most a few times more.
        if (FBlock->Holes > 0 && 4 * (FBlock->Holes + old) > FBlock->MemSize) {
            PackArea();
            off = FBlock->VectorsOffs[AVector];
            tail = static_cast<std::size_t>(FBlock->MemSize - off - old);
        }
        if (tail > static_cast<std::size_t>(old)) {
            FBlock->Reserve(FBlock->MemSize + ANewSize);
            std::memcpy(FBlock->Memory + FBlock->MemSize, FBlock->Memory + off,
                        static_cast<std::size_t>(old));
            FBlock->VectorsOffs[AVector] = FBlock->MemSize;
            FBlock->MemSize += ANewSize;
            FBlock->Holes += old;
            FMovedBytes += static_cast<std::size_t>(old);
            return FBlock->Memory + FBlock->VectorsOffs[AVector];
        }
    }
    if (delta < 0) {
        std::uint8_t* v = FBlock->Memory + off;
        std::memmove(v + ANewSize, v + old, tail);
    }
    if (delta > 0) FBlock->Reserve(FBlock->MemSize + delta);
    if (delta > 0) {
        std::uint8_t* v = FBlock->Memory + off;
        std::memmove(v + ANewSize, v + old, tail);
    }
    FMovedBytes += tail;
    FBlock->MemSize += delta;
    if (delta < 0) FBlock->TrimSlack();
    if (tail > 0) // no vector follows the last one: filling a row touches no offset
        for (int32_t& o : FBlock->VectorsOffs) // without a branch, so it runs 4 or 8 at a time
            o += o > off ? delta : 0;
    return FBlock->Memory + off;
}

// An own vector grows by half again (appending is amortised) and keeps a little slack when it
// shrinks; the row grown before it in the block gives its slack back.
TMMUPtr TXLSMMUBlockManager::ResizeOwn(int32_t AVector, int32_t ANewSize, int32_t AOldSize) {
    Growing(AVector);
    FGrowing = -1;
    TXLSMMUBlock::TOwnRow& r = FBlock->OwnRow(AVector);
    int32_t cap = r.Capacity;
    if (ANewSize > cap)
        cap = std::max(ANewSize, cap + cap / 2);
    else if (ANewSize < AOldSize && cap - ANewSize > ANewSize / 8 + 1024)
        cap = ANewSize; // a shrinking vector gives back what it no longer needs
    if (cap != r.Capacity) {
        r.Memory = Realloc(r.Memory, static_cast<std::size_t>(cap));
        r.Capacity = cap;
    }
    if (cap > ANewSize) FGrowing = AVector;
    return static_cast<std::uint8_t*>(r.Memory);
}

// ---- Items ----------------------------------------------------------------------------------

TMMUPtr TXLSMMUBlockManager::GetMem(int32_t AVector, int32_t ACol, std::uint8_t& AXLate) const {
    if (!FBlock || ACol < 0) return nullptr;
    const int32_t at = FBlock->VectorsOffs[AVector];
    TMMUPtr v;
    if (at >= 0) {
        v = FBlock->Memory + at;
    } else if (at == -1) {
        return nullptr;
    } else {
        const TXLSMMUBlock::TOwnRow& own = FBlock->OwnRow(AVector);
        if (const TXLSMMULongRow* r = own.Long())
            return ACol < r->Count() ? LongGetMem(*r, ACol, AXLate) : nullptr;
        v = static_cast<TMMUPtr>(own.Memory);
    }
    if (ACol >= ItemCount(v)) return nullptr;
    int32_t off, first, ord;
    WalkStart(AVector, v, ACol, off, first, ord);
    for (;; ++ord) {
        TGroup g = ReadGroup(v + off);
        if (ACol < first + g.Cols) {
            FFinder = {v, off, first, ord};
            if (g.Empty) return nullptr;
            AXLate = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
            return v + off + 2 + (ACol - first) * g.ItemSize;
        }
        first += g.Cols;
        off += g.Size;
    }
}

TMMUPtr TXLSMMUBlockManager::GetNextItem(int32_t AVector, int32_t& ACol,
                                         std::uint8_t& AXLate) const {
    TMMUPtr v = FBlock ? GetVector(AVector) : nullptr;
    if (!v) return nullptr;
    int32_t count = ItemCount(v), off = MMU_FIRST_GROUP, first = 0, ord = 0;
    if (ACol >= count) return nullptr;
    if (const TXLSMMULongRow* r = Long(AVector)) {
        ACol = std::max(ACol, 0);
        return LongNextItem(*r, ACol, AXLate);
    }
    if (ACol > 0) WalkStart(AVector, v, ACol, off, first, ord);
    for (; first < count; ++ord) {
        TGroup g = ReadGroup(v + off);
        if (!g.Empty && ACol < first + g.Cols) {
            int32_t c = std::max(ACol, first);
            ACol = c;
            FFinder = {v, off, first, ord};
            AXLate = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
            return v + off + 2 + (c - first) * g.ItemSize;
        }
        first += g.Cols;
        off += g.Size;
    }
    return nullptr;
}

TXLSMMURowWalk::TXLSMMURowWalk(const TXLSMMUBlock& ABlock, int32_t AVector, int32_t AFrom)
    : FCol(std::max(AFrom, 0)) {
    const int32_t off = ABlock.VectorsOffs[AVector];
    if (off == -1) return;
    if (!ABlock.LongRow(AVector)) {
        FMem = ABlock.Vector(AVector);
        FCount = FEnd = Read16(FMem);
        FOff = MMU_FIRST_GROUP;
        return;
    }
    FLong = ABlock.LongRow(AVector);
    FCount = FLong->Count();
    if (FCol >= FCount) return;
    FChunk = FLong->ChunkOf(FCol);
    FMem = FLong->Chunks[FChunk].Mem;
    FFirst = FLong->Cols[FChunk];
    FEnd = FLong->EndCol(FChunk);
}

bool TXLSMMURowWalk::Next(int32_t& ACol, std::uint8_t& AXLate, TMMUPtr& AData) {
    while (FCol < FCount) {
        if (FFirst >= FEnd) { // on to the next piece of a long row
            const TXLSMMULongRow::TChunk& c = FLong->Chunks[++FChunk];
            FMem = c.Mem, FOff = 0, FFirst = FLong->Cols[FChunk], FEnd = FLong->EndCol(FChunk);
            continue;
        }
        const TGroup g = ReadGroup(FMem + FOff);
        if (FCol >= FFirst + g.Cols) { // past this group
            FFirst += g.Cols;
            FOff += g.Size;
            continue;
        }
        if (g.Empty) {
            FCol = FFirst + g.Cols;
            continue;
        }
        ACol = FCol;
        AXLate = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
        AData = const_cast<std::uint8_t*>(FMem) + FOff + 2 + (FCol - FFirst) * g.ItemSize;
        ++FCol;
        return true;
    }
    return false;
}

void TXLSMMUBlockManager::WalkStart(int32_t AVector, const std::uint8_t* AVec, int32_t ACol,
                                    int32_t& AOff, int32_t& AFirst, int32_t& AOrd) const {
    AOff = MMU_FIRST_GROUP, AFirst = 0, AOrd = 0;
    // Walking a short row again from its start is cheaper than indexing it.
    if (FIndex.Vector != AVector && FFinder.Vec == AVec && ACol < FFinder.First &&
        FFinder.Ord >= kIndexAfterGroups)
        BuildIndex(AVector, AVec);
    if (FIndex.Vector == AVector) {
        const std::size_t i = IndexedGroup(ACol);
        AOff = FIndex.Groups[i].Off, AFirst = FIndex.Groups[i].Col;
        AOrd = static_cast<int32_t>(i);
    } else if (FFinder.Vec == AVec && ACol >= FFinder.First) {
        AOff = FFinder.Off, AFirst = FFinder.First, AOrd = FFinder.Ord;
    }
}

std::size_t TXLSMMUBlockManager::IndexedGroup(int32_t ACol) const {
    const std::vector<TGroupPos>& g = FIndex.Groups;
    auto it = std::upper_bound(g.begin(), g.end(), ACol,
                               [](int32_t c, const TGroupPos& p) { return c < p.Col; });
    return static_cast<std::size_t>(it - g.begin()) - 1; // the first group starts at column 0
}

void TXLSMMUBlockManager::BuildIndex(int32_t AVector, const std::uint8_t* AVec) const {
    FIndex.Vector = AVector;
    FIndex.Groups.clear();
    for (int32_t off = MMU_FIRST_GROUP, first = 0, count = ItemCount(AVec); first < count;) {
        FIndex.Groups.push_back({off, first});
        TGroup g = ReadGroup(AVec + off);
        first += g.Cols;
        off += g.Size;
    }
}

int32_t TXLSMMUBlockManager::FirstItem(int32_t AVector) const {
    int32_t col = 0;
    std::uint8_t x;
    return GetNextItem(AVector, col, x) ? col : -1;
}

// Appends an item at ACol >= ItemCount: the last group grows when it is a plain group of the
// same code with room; else empty-run bytes and a new group follow.
TMMUPtr TXLSMMUBlockManager::AppendItem(int32_t AVector, int32_t ACol, std::uint8_t AXLate,
                                        int32_t ADataSize) {
    if (TXLSMMULongRow* r = Long(AVector)) return LongAppend(AVector, *r, ACol, AXLate, ADataSize);
    TMMUPtr v = GetVector(AVector);
    int32_t count = ItemCount(v), size = MemorySize(v);
    bool ext = AXLate & 0x80;
    int32_t itemBytes = ext ? 2 + ADataSize : L_SizeXLate[AXLate];
    if (count > 0 && ACol == count && !ext) {
        int32_t last = static_cast<int32_t>(Read64(v + 2));
        if (v[last] < 127 && !(v[last] & 0x80) && v[last + 1] == AXLate) {
            v = Resize(AVector, size + itemBytes);
            ++v[last];
            Write16(v, static_cast<uint16_t>(ACol + 1));
            assert(AreaVectorSound(AVector));
            return v + size;
        }
    }
    int32_t gap = MMUEmptySlotBytes(ACol - count);
    v = Resize(AVector, size + gap + 2 + itemBytes);
    std::uint8_t* g = WriteEmpty(v + size, ACol - count);
    g[0] = 1;
    g[1] = AXLate;
    if (ext) Write16(g + 2, static_cast<uint16_t>(ADataSize));
    Write64(v + 2, static_cast<uint64_t>(g - v));
    Write16(v, static_cast<uint16_t>(ACol + 1));
    assert(AreaVectorSound(AVector));
    return g + 2;
}

TMMUPtr TXLSMMUBlockManager::AllocMem(int32_t AVector, int32_t ACol, std::uint8_t AXLate,
                                      const std::uint8_t* ADefaultHeader) {
    NewVector(AVector, ADefaultHeader);
    TMMUPtr v = GetVector(AVector);
    if (ACol >= ItemCount(v)) return AppendItem(AVector, ACol, AXLate, 0);
    std::uint8_t old;
    if (TMMUPtr p = GetMem(AVector, ACol, old); p && old == AXLate) return p; // same size
    return ChangeMem(AVector, ACol, AXLate);
}

TMMUPtr TXLSMMUBlockManager::ChangeMem(int32_t AVector, int32_t ACol, std::uint8_t AXLate) {
    static constexpr std::uint8_t kBlank[16] = {}; // the new item's bytes are not set
    return PutSlot(AVector, TSlotRef{ACol, AXLate, kBlank, L_SizeXLate[AXLate]});
}

TMMUPtr TXLSMMUBlockManager::AllocMemEx(int32_t AVector, int32_t ACol, std::uint8_t AXLate,
                                        int32_t ASize, const std::uint8_t* ADefaultHeader) {
    std::uint8_t code = static_cast<std::uint8_t>(AXLate | 0x80);
    NewVector(AVector, ADefaultHeader);
    if (ACol >= ItemCount(GetVector(AVector))) return AppendItem(AVector, ACol, code, ASize);
    std::uint8_t old;
    if (!FBlock->IsOwn(AVector))
        if (TMMUPtr p = GetMem(AVector, ACol, old); p && (old & 0x80))
            return ReplaceExtended(AVector, p, code, ASize);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(2 + ASize));
    Write16(bytes.data(), static_cast<uint16_t>(ASize));
    return PutSlot(AVector, TSlotRef{ACol, code, bytes.data(), 2 + ASize});
}

// An extended item is a group of its own that never merges with its neighbours: a new one in
// its place changes its group's bytes alone, and the bytes after it move by the difference.
TMMUPtr TXLSMMUBlockManager::ReplaceExtended(int32_t AVector, TMMUPtr AItem, std::uint8_t AXLate,
                                             int32_t ASize) {
    TMMUPtr v = GetVector(AVector);
    const int32_t at = static_cast<int32_t>(AItem - v) - 2; // the group's count byte
    const int32_t oldLen = Read16(AItem), end = at + 4 + oldLen, delta = ASize - oldLen;
    const int32_t oldSize = MemorySize(v);
    const uint64_t last = Read64(v + 2);
    if (delta > 0) v = Resize(AVector, oldSize + delta, oldSize);
    if (delta != 0) {
        std::memmove(v + end + delta, v + end, static_cast<std::size_t>(oldSize - end));
        FMovedBytes += static_cast<std::size_t>(oldSize - end);
    }
    if (delta < 0) v = Resize(AVector, oldSize + delta, oldSize);
    if (last > static_cast<uint64_t>(at))
        Write64(v + 2, last + static_cast<uint64_t>(int64_t(delta)));
    v[at + 1] = AXLate;
    Write16(v + at + 2, static_cast<uint16_t>(ASize));
    assert(AreaVectorSound(AVector));
    return v + at + 2;
}

// Places one item inside the row: only the groups around its column are rewritten.
TMMUPtr TXLSMMUBlockManager::PutSlot(int32_t AVector, const TSlotRef& ASlot) {
    if (TXLSMMULongRow* r = Long(AVector)) return LongPut(*r, ASlot, false);
    if (FBlock->IsOwn(AVector)) return LongPut(*ToLong(AVector), ASlot, false);
    int32_t col = ASlot.Col;
    TWindow w = FindWindow(AVector, col);
    std::vector<TSlotRef> slots = DecodeWindow(AVector, w);
    auto it = std::lower_bound(slots.begin(), slots.end(), col,
                               [](const TSlotRef& s, int32_t c) { return s.Col < c; });
    if (it != slots.end() && it->Col == col)
        *it = ASlot;
    else
        slots.insert(it, ASlot);
    WriteWindow(AVector, w, slots);
    assert(AreaVectorSound(AVector));
    std::uint8_t x;
    return GetMem(AVector, col, x);
}

bool TXLSMMUBlockManager::FreeMem(int32_t AVector, int32_t ACol) {
    std::uint8_t x;
    if (!GetMem(AVector, ACol, x)) return false;
    if (FBlock->IsOwn(AVector)) {
        TXLSMMULongRow* r = Long(AVector);
        if (!r) r = ToLong(AVector);
        const bool last = ACol == r->Count() - 1;
        LongPut(*r, TSlotRef{ACol, 0, nullptr, 0}, true);
        if (last) LongTrimEnd(*r);
        return true;
    }
    TWindow w = FindWindow(AVector, ACol);
    std::vector<TSlotRef> slots = DecodeWindow(AVector, w);
    std::erase_if(slots, [&](const TSlotRef& s) { return s.Col == ACol; });
    if (w.AtEnd && slots.empty()) { // the row's end moves before the window: the whole row
        std::vector<TXLSMMUSlot> all = Decode(AVector);
        std::erase_if(all, [&](const TXLSMMUSlot& s) { return s.Col == ACol; });
        Encode(AVector, all);
        assert(AreaVectorSound(AVector));
        return true;
    }
    WriteWindow(AVector, w, slots);
    assert(AreaVectorSound(AVector));
    return true;
}

// The group holding ACol (< ItemCount) with the groups before and after it.
// The walk resumes where the last look-up stopped (the caller's GetMem usually stopped at
// ACol's own group); the window then starts at that group.
TXLSMMUBlockManager::TWindow TXLSMMUBlockManager::FindWindow(int32_t AVector, int32_t ACol) const {
    TMMUPtr v = GetVector(AVector);
    int32_t count = ItemCount(v), off = MMU_FIRST_GROUP, first = 0, ord = 0;
    int32_t prevOff = -1, prevFirst = 0;
    WalkStart(AVector, v, ACol, off, first, ord);
    if (FIndex.Vector == AVector) { // the window starts a group earlier when there is one
        std::size_t i = IndexedGroup(ACol);
        if (i > 0) prevOff = FIndex.Groups[i - 1].Off, prevFirst = FIndex.Groups[i - 1].Col;
    }
    for (;; ++ord) {
        TGroup g = ReadGroup(v + off);
        if (ACol < first + g.Cols) {
            TWindow w;
            w.Off = prevOff >= 0 ? prevOff : off;
            w.Col = prevOff >= 0 ? prevFirst : first;
            w.Ord = prevOff >= 0 ? ord - 1 : ord;
            w.End = off + g.Size;
            w.EndCol = first + g.Cols;
            if (w.EndCol < count) {
                TGroup n = ReadGroup(v + w.End);
                w.End += n.Size;
                w.EndCol += n.Cols;
            }
            w.AtEnd = w.EndCol >= count;
            return w;
        }
        prevOff = off, prevFirst = first;
        first += g.Cols;
        off += g.Size;
    }
}

std::vector<TXLSMMUBlockManager::TSlotRef>
TXLSMMUBlockManager::DecodeWindow(int32_t AVector, const TWindow& AWindow) const {
    std::vector<TSlotRef> slots;
    TMMUPtr v = GetVector(AVector);
    for (int32_t off = AWindow.Off, first = AWindow.Col; off < AWindow.End;) {
        TGroup g = ReadGroup(v + off);
        std::uint8_t code = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
        for (int32_t i = 0; !g.Empty && i < g.Cols; ++i)
            slots.push_back({first + i, code, v + off + 2 + i * g.ItemSize, g.ItemSize});
        first += g.Cols;
        off += g.Size;
    }
    return slots;
}

// Replaces the window's bytes by the slots' encoding; the rest of the vector moves. An index
// of the vector is kept: the window's groups are replaced, the later ones shift.
void TXLSMMUBlockManager::WriteWindow(int32_t AVector, const TWindow& AWindow,
                                      const std::vector<TSlotRef>& ASlots) {
    const bool indexed = FIndex.Vector == AVector;
    std::vector<TGroupPos> groups;
    int32_t lastGroup = -1;
    EncodeSlots(ASlots, AWindow.Col, AWindow.AtEnd ? -1 : AWindow.EndCol, FScratch, lastGroup,
                indexed ? &groups : nullptr);
    const std::vector<std::uint8_t>& bytes = FScratch;
    std::vector<TGroupPos> index;
    if (indexed) index.swap(FIndex.Groups);
    Changed(); // the groups change even when the size does not
    TMMUPtr v = GetVector(AVector);
    int32_t oldSize = MemorySize(v), winSize = AWindow.End - AWindow.Off;
    int32_t delta = static_cast<int32_t>(bytes.size()) - winSize;
    std::size_t tail = static_cast<std::size_t>(oldSize - AWindow.End);
    uint64_t lastEq = Read64(v + 2);
    if (delta > 0) v = Resize(AVector, oldSize + delta, oldSize);
    std::memmove(v + AWindow.End + delta, v + AWindow.End, tail);
    if (!bytes.empty()) std::memcpy(v + AWindow.Off, bytes.data(), bytes.size());
    if (delta < 0) v = Resize(AVector, oldSize + delta, oldSize);
    if (AWindow.AtEnd) {
        Write16(v, static_cast<uint16_t>(ASlots.back().Col + 1));
        Write64(v + 2, static_cast<uint64_t>(AWindow.Off + lastGroup));
    } else {
        Write64(v + 2, lastEq + static_cast<uint64_t>(int64_t(delta)));
    }
    FFinder = {v, AWindow.Off, AWindow.Col, AWindow.Ord}; // the groups before it are unchanged
    if (!indexed) return;
    // One pass over the later groups moves each to its new place and offset.
    auto byOff = [](const TGroupPos& g, int32_t off) { return g.Off < off; };
    const auto from =
        std::lower_bound(index.begin(), index.end(), AWindow.Off, byOff) - index.begin();
    const auto to =
        std::lower_bound(index.begin() + from, index.end(), AWindow.End, byOff) - index.begin();
    const auto count = static_cast<std::ptrdiff_t>(index.size());
    const auto grow = static_cast<std::ptrdiff_t>(groups.size()) - (to - from);
    if (grow > 0) {
        index.resize(static_cast<std::size_t>(count + grow));
        for (auto i = count - 1; i >= to; --i)
            index[i + grow] = {index[i].Off + delta, index[i].Col};
    } else {
        for (auto i = to; i < count; ++i)
            index[i + grow] = {index[i].Off + delta, index[i].Col};
        index.resize(static_cast<std::size_t>(count + grow));
    }
    for (std::size_t k = 0; k < groups.size(); ++k)
        index[from + k] = {groups[k].Off + AWindow.Off, groups[k].Col};
    FIndex.Vector = AVector;
    FIndex.Groups.swap(index);
}

std::vector<TXLSMMUSlot> TXLSMMUBlockManager::Decode(int32_t AVector) const {
    std::vector<TXLSMMUSlot> slots;
    TMMUPtr v = GetVector(AVector);
    if (!v) return slots;
    if (Long(AVector)) {
        TXLSMMURowWalk walk(*FBlock, AVector);
        int32_t col;
        std::uint8_t x;
        TMMUPtr p;
        while (walk.Next(col, x, p)) {
            const int32_t size = x & 0x80 ? 2 + Read16(p) : L_SizeXLate[x];
            slots.push_back({col, x, std::vector<std::uint8_t>(p, p + size)});
        }
        return slots;
    }
    int32_t count = ItemCount(v), off = MMU_FIRST_GROUP, first = 0;
    while (first < count) {
        TGroup g = ReadGroup(v + off);
        for (int32_t i = 0; !g.Empty && i < g.Cols; ++i) {
            const std::uint8_t* p = v + off + 2 + i * g.ItemSize;
            std::uint8_t code = g.Extended ? static_cast<std::uint8_t>(g.XLate | 0x80) : g.XLate;
            slots.push_back({first + i, code, std::vector<std::uint8_t>(p, p + g.ItemSize)});
        }
        first += g.Cols;
        off += g.Size;
    }
    return slots;
}

namespace {

// An item's bytes, from a decoded slot or from a slot that refers to them.
template <class TSlot> std::pair<const std::uint8_t*, std::size_t> SlotBytes(const TSlot& ASlot) {
    if constexpr (requires { ASlot.Bytes; })
        return {ASlot.Bytes.data(), ASlot.Bytes.size()};
    else
        return {ASlot.Data, static_cast<std::size_t>(ASlot.Size)};
}

// Appends the empty-run bytes of N columns from column ACol, each a group of its own.
template <class TGroups>
void AppendEmpty(std::vector<std::uint8_t>& AOut, int32_t ACol, int32_t N, TGroups* AGroups) {
    for (; N > 0; ACol += 127, N -= 127) {
        if (AGroups) AGroups->push_back({static_cast<int32_t>(AOut.size()), ACol});
        AOut.push_back(static_cast<std::uint8_t>(0x80 + std::min(N, 127)));
    }
}

} // namespace

template <class TSlots>
void TXLSMMUBlockManager::EncodeSlots(const TSlots& ASlots, int32_t AFirstCol, int32_t AEndCol,
                                      std::vector<std::uint8_t>& AOut, int32_t& ALastGroup,
                                      std::vector<TGroupPos>* AGroups) {
    AOut.clear();
    int32_t col = AFirstCol;
    ALastGroup = -1;
    for (std::size_t i = 0; i < ASlots.size();) {
        const auto& s = ASlots[i];
        AppendEmpty(AOut, col, s.Col - col, AGroups);
        ALastGroup = static_cast<int32_t>(AOut.size());
        if (AGroups) AGroups->push_back({ALastGroup, s.Col});
        std::size_t n = 1;
        if (!(s.XLate & 0x80))
            while (i + n < ASlots.size() && n < 127 && ASlots[i + n].XLate == s.XLate &&
                   ASlots[i + n].Col == s.Col + static_cast<int32_t>(n))
                ++n;
        AOut.push_back(static_cast<std::uint8_t>(n));
        AOut.push_back(s.XLate);
        for (std::size_t k = 0; k < n; ++k) {
            auto [data, size] = SlotBytes(ASlots[i + k]);
            AOut.insert(AOut.end(), data, data + size);
        }
        col = s.Col + static_cast<int32_t>(n);
        i += n;
    }
    if (AEndCol > col) AppendEmpty(AOut, col, AEndCol - col, AGroups);
}

void TXLSMMUBlockManager::Encode(int32_t AVector, const std::vector<TXLSMMUSlot>& ASlots) {
    EncodeRow(AVector, ASlots);
}

template <class TSlots> void TXLSMMUBlockManager::EncodeRow(int32_t AVector, const TSlots& ASlots) {
    int32_t last;
    std::vector<std::uint8_t> out;
    EncodeSlots(ASlots, 0, -1, out, last);
    const int32_t size = MMU_FIRST_GROUP + static_cast<int32_t>(out.size());
    if (TXLSMMULongRow* r = Long(AVector)) { // one vector again, with its header
        std::uint8_t head[MMU_FIRST_GROUP];
        std::memcpy(head, r->Head, MMU_FIRST_GROUP);
        FreeVector(AVector);
        TMMUPtr v = AppendVector(AVector, MMU_FIRST_GROUP);
        std::memcpy(v, head, MMU_FIRST_GROUP);
        Write16(v, 0);
        Write64(v + 2, MMU_FIRST_GROUP);
    }
    TMMUPtr v = Resize(AVector, size);
    Write16(v, static_cast<uint16_t>(ASlots.empty() ? 0 : ASlots.back().Col + 1));
    // (a vector past MMU_OWN_ROW_BYTES has its own allocation; it becomes a long row again at
    // its first write inside)
    Write64(v + 2, static_cast<uint64_t>(MMU_FIRST_GROUP + (ASlots.empty() ? 0 : last)));
    if (!out.empty()) std::memcpy(v + MMU_FIRST_GROUP, out.data(), out.size());
}

void TXLSMMUBlockManager::EditRows(const TRowEdit& AEdit) {
    Changed();
    TXLSMMUBlock& blk = *FBlock;
    std::vector<int32_t> own; // rewritten after the area: they may come into it
    std::vector<TSlotRef> slots;
    auto decode = [&](int32_t AVector) {
        slots.clear();
        TXLSMMURowWalk walk(blk, AVector);
        int32_t col, count, size;
        std::uint8_t x;
        TMMUPtr p;
        while (walk.NextRun(col, count, x, p, size))
            for (int32_t k = 0; k < count; ++k)
                slots.push_back({col + k, x, p + std::ptrdiff_t(k) * size, size});
    };
    // The area's rows, written one after another into a new area.
    std::array<int32_t, MMU_ROWS_PER_BLOCK> offs;
    offs.fill(-1);
    std::vector<std::pair<int32_t, TXLSMMUBlock::TOwnRow>> grown; // rows past the area's bound
    std::uint8_t* mem = nullptr;
    int32_t size = 0, capacity = 0;
    try {
        for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v) {
            const int32_t off = blk.VectorsOffs[v];
            if (off < -1) own.push_back(v);
            if (off < 0) continue;
            const std::uint8_t* vec = blk.Memory + off;
            int32_t last = -1;
            FScratch.clear();
            if (ItemCount(vec) > 0) {
                decode(v);
                if (AEdit(v, vec + MMU_VECTOR_PREFIX, slots)) continue;
                EncodeSlots(slots, 0, -1, FScratch, last);
            }
            const int32_t bytes = MMU_FIRST_GROUP + static_cast<int32_t>(FScratch.size());
            std::uint8_t* dst;
            if (bytes > MMU_OWN_ROW_BYTES) {
                dst = static_cast<std::uint8_t*>(Realloc(nullptr, static_cast<std::size_t>(bytes)));
                grown.push_back({v, {dst, bytes}});
            } else {
                if (size + bytes > capacity) {
                    capacity = std::max({size + bytes, capacity + capacity / 2, blk.MemSize});
                    mem = static_cast<std::uint8_t*>(
                        Realloc(mem, static_cast<std::size_t>(capacity)));
                }
                dst = mem + size;
                offs[static_cast<std::size_t>(v)] = size;
                size += bytes;
            }
            std::memcpy(dst, vec, MMU_FIRST_GROUP);
            if (ItemCount(vec) > 0) {
                Write16(dst, static_cast<uint16_t>(slots.empty() ? 0 : slots.back().Col + 1));
                Write64(dst + 2,
                        static_cast<uint64_t>(MMU_FIRST_GROUP + (slots.empty() ? 0 : last)));
                if (!FScratch.empty())
                    std::memcpy(dst + MMU_FIRST_GROUP, FScratch.data(), FScratch.size());
            }
        }
        if (size < capacity) mem = static_cast<std::uint8_t*>(Realloc(mem, std::size_t(size)));
        blk.Own.reserve(blk.Own.size() + grown.size()); // adopting cannot throw after this
    } catch (...) {
        std::free(mem);
        for (auto& g : grown)
            std::free(g.second.Memory);
        throw;
    }
    for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v)
        if (blk.VectorsOffs[v] >= 0) blk.VectorsOffs[v] = offs[static_cast<std::size_t>(v)];
    std::free(blk.Memory);
    blk.Memory = mem;
    blk.MemSize = blk.Capacity = size;
    blk.Holes = 0;
    for (auto& g : grown)
        blk.AdoptOwn(g.first, g.second);
    // Own vectors and long rows, each on its own.
    for (int32_t v : own) {
        if (ItemCount(GetVector(v)) == 0) continue;
        decode(v);
        if (AEdit(v, GetItemsHeader(v), slots))
            FreeVector(v);
        else
            EncodeRow(v, slots);
    }
    Changed();
}

// ---- Long rows ------------------------------------------------------------------------------

namespace {

using TChunk = TXLSMMULongRow::TChunk;

// The offset of the last group of a piece.
int32_t LastGroupOf(const TChunk& AChunk) {
    int32_t last = 0;
    for (int32_t off = 0; off < AChunk.Size; off += ReadGroup(AChunk.Mem + off).Size)
        last = off;
    return last;
}

std::uint8_t GroupCode(const TGroup& AGroup) {
    return AGroup.Extended ? static_cast<std::uint8_t>(AGroup.XLate | 0x80) : AGroup.XLate;
}

} // namespace

void TXLSMMUBlockManager::Growing(int32_t AVector) {
    if (FGrowing >= 0 && FGrowing != AVector && FBlock->IsOwn(FGrowing)) {
        TXLSMMUBlock::TOwnRow& g = FBlock->OwnRow(FGrowing);
        if (TXLSMMULongRow* l = g.Long()) {
            if (!l->Chunks.empty()) l->Fit(l->Chunks.back());
        } else {
            const int32_t size = MemorySize(static_cast<const std::uint8_t*>(g.Memory));
            g.Memory = Realloc(g.Memory, static_cast<std::size_t>(size));
            g.Capacity = size;
        }
    }
    FGrowing = AVector;
}

TXLSMMUBlockManager::TLongPos TXLSMMUBlockManager::LongSeek(const TXLSMMULongRow& ARow,
                                                            int32_t ACol) const {
    TLongPos p;
    if (FFinder.Vec == ARow.Head && FFinder.Chunk < ARow.Chunks.size() && ACol >= FFinder.First &&
        ACol < ARow.EndCol(FFinder.Chunk)) {
        p = {FFinder.Chunk, FFinder.Off, FFinder.First, FFinder.Prev};
    } else {
        p.Chunk = ARow.ChunkOf(ACol);
        p.First = ARow.Cols[p.Chunk];
    }
    const std::uint8_t* m = ARow.Chunks[p.Chunk].Mem;
    for (;;) {
        int32_t cols, size;
        GroupSpan(m + p.Off, cols, size);
        if (ACol < p.First + cols) break;
        p.Prev = p.Off;
        p.First += cols;
        p.Off += size;
    }
    FFinder.Vec = ARow.Head;
    FFinder.Off = p.Off, FFinder.First = p.First, FFinder.Ord = 0;
    FFinder.Chunk = p.Chunk, FFinder.Prev = p.Prev;
    return p;
}

TMMUPtr TXLSMMUBlockManager::LongGetMem(const TXLSMMULongRow& ARow, int32_t ACol,
                                        std::uint8_t& AXLate) const {
    const TLongPos p = LongSeek(ARow, ACol);
    std::uint8_t* m = ARow.Chunks[p.Chunk].Mem + p.Off;
    const TGroup g = ReadGroup(m);
    if (g.Empty) return nullptr;
    AXLate = GroupCode(g);
    return m + 2 + (ACol - p.First) * g.ItemSize;
}

TMMUPtr TXLSMMUBlockManager::LongNextItem(const TXLSMMULongRow& ARow, int32_t& ACol,
                                          std::uint8_t& AXLate) const {
    TLongPos p = LongSeek(ARow, ACol);
    for (;;) {
        if (p.First >= ARow.EndCol(p.Chunk)) {
            if (++p.Chunk == ARow.Chunks.size()) return nullptr;
            p.Off = 0, p.Prev = -1, p.First = ARow.Cols[p.Chunk];
            continue;
        }
        std::uint8_t* m = ARow.Chunks[p.Chunk].Mem;
        const TGroup g = ReadGroup(m + p.Off);
        if (!g.Empty) {
            ACol = std::max(ACol, p.First);
            FFinder.Vec = ARow.Head;
            FFinder.Off = p.Off, FFinder.First = p.First, FFinder.Ord = 0;
            FFinder.Chunk = p.Chunk, FFinder.Prev = p.Prev;
            AXLate = GroupCode(g);
            return m + p.Off + 2 + (ACol - p.First) * g.ItemSize;
        }
        p.Prev = p.Off;
        p.First += g.Cols;
        p.Off += g.Size;
    }
}

// Appends at ACol >= Count(): the last group grows when it is a plain group of the same code
// with room, else empty runs and a new group follow, in a new piece when the last one is full.
TMMUPtr TXLSMMUBlockManager::LongAppend(int32_t AVector, TXLSMMULongRow& ARow, int32_t ACol,
                                        std::uint8_t AXLate, int32_t ADataSize) {
    Changed();
    Growing(AVector);
    const int32_t count = ARow.Count();
    const bool ext = AXLate & 0x80;
    const int32_t itemBytes = ext ? 2 + ADataSize : L_SizeXLate[AXLate];
    if (!ARow.Chunks.empty() && ACol == count && !ext) {
        TChunk& c = ARow.Chunks.back();
        if (ARow.LastGroup < 0) ARow.LastGroup = LastGroupOf(c);
        const std::uint8_t* g = c.Mem + ARow.LastGroup;
        if (g[0] < 127 && !(g[0] & 0x80) && g[1] == AXLate) {
            ARow.Reserve(c, c.Size + itemBytes, true);
            ++c.Mem[ARow.LastGroup];
            TMMUPtr p = c.Mem + c.Size;
            c.Size += itemBytes;
            ARow.SetCount(ACol + 1);
            return p;
        }
    }
    const int32_t empty = MMUEmptySlotBytes(ACol - count), need = empty + 2 + itemBytes;
    // A new piece when the last one is full (by its bytes, or by its groups, which a look-up
    // walks)
    if (ARow.Chunks.empty() || ARow.Chunks.back().Size + need > MMU_CHUNK_BYTES ||
        ARow.Chunks.back().Groups + empty + 1 > MMU_CHUNK_GROUPS / 2) {
        if (!ARow.Chunks.empty()) ARow.Fit(ARow.Chunks.back());
        ARow.Cols.reserve(ARow.Cols.size() + 1);
        TChunk n{nullptr, 0, 0, 0};
        ARow.Reserve(n, need, true);
        try {
            ARow.Chunks.push_back(n);
        } catch (...) {
            std::free(n.Mem);
            throw;
        }
        ARow.Cols.push_back(count); // reserved: cannot throw
    } else {
        ARow.Reserve(ARow.Chunks.back(), ARow.Chunks.back().Size + need, true);
    }
    TChunk& c = ARow.Chunks.back();
    c.Groups += empty + 1;
    std::uint8_t* g = WriteEmpty(c.Mem + c.Size, ACol - count);
    g[0] = 1;
    g[1] = AXLate;
    if (ext) Write16(g + 2, static_cast<uint16_t>(ADataSize));
    ARow.LastGroup = static_cast<int32_t>(g - c.Mem);
    c.Size += need;
    ARow.SetCount(ACol + 1);
    return g + 2;
}

// The group holding the column is replaced by its columns before, the new item and its columns
// after; the new item joins the group before or after it when that has the same plain code (or
// both are empty) and room. Only the piece's bytes after the group move.
TMMUPtr TXLSMMUBlockManager::LongPut(TXLSMMULongRow& ARow, const TSlotRef& ASlot, bool AEmpty) {
    const TLongPos p = LongSeek(ARow, ASlot.Col);
    Changed();
    TChunk& c = ARow.Chunks[p.Chunk];
    const TGroup g = ReadGroup(c.Mem + p.Off);
    const int32_t k = ASlot.Col - p.First, r = g.Cols - k - 1;
    // Runs of columns of one kind, in column order, and the item bytes of each.
    struct TRun {
        bool Empty;
        std::uint8_t XLate;
        int32_t Cols, ItemSize;
        const std::uint8_t* Data;
    };
    const TRun mid{AEmpty, ASlot.XLate, 1, ASlot.Size, ASlot.Data};
    auto groupRun = [&](int32_t AOff) {
        const TGroup h = ReadGroup(c.Mem + AOff);
        return TRun{h.Empty, GroupCode(h), h.Cols, h.ItemSize, c.Mem + AOff + 2};
    };
    auto joins = [&](const TRun& ARun) {
        return ARun.Cols < 127 &&
               (ARun.Empty ? mid.Empty
                           : !mid.Empty && !(mid.XLate & 0x80) && ARun.XLate == mid.XLate);
    };
    if (!AEmpty && !(mid.XLate & 0x80) && !g.Empty && !g.Extended && g.XLate != mid.XLate &&
        (ASlot.Data < c.Mem || ASlot.Data >= c.Mem + c.Capacity))
        return LongPutKind(ARow, p, ASlot);
    TRun runs[4];
    int n = 0;
    int32_t from = p.Off, to = p.Off + g.Size, replaced = 1;
    if (k == 0 && p.Prev >= 0) {
        if (const TRun prev = groupRun(p.Prev); joins(prev))
            runs[n++] = prev, from = p.Prev, ++replaced;
    }
    if (k > 0) runs[n++] = {g.Empty, GroupCode(g), k, g.ItemSize, c.Mem + p.Off + 2};
    const int midRun = n;
    runs[n++] = mid;
    if (r > 0)
        runs[n++] = {g.Empty, GroupCode(g), r, g.ItemSize,
                     c.Mem + p.Off + 2 + (k + 1) * g.ItemSize};
    else if (to < c.Size) {
        if (const TRun next = groupRun(to); joins(next))
            runs[n++] = next, to += ReadGroup(c.Mem + to).Size, ++replaced;
    }
    // The runs' groups, joined where they have one kind and room, written into the scratch
    // buffer sized once for a header and the bytes of every run.
    std::size_t need = 0;
    for (int i = 0; i < n; ++i)
        need += 2 + (runs[i].Empty ? 0 : static_cast<std::size_t>(runs[i].Cols * runs[i].ItemSize));
    if (FScratch.size() < need) FScratch.resize(need);
    std::uint8_t* const base = FScratch.data();
    std::uint8_t *out = base, *head = nullptr;
    int32_t at = -1, cols = 0, groups = 0;
    for (int i = 0; i < n; ++i) {
        const TRun& run = runs[i];
        const bool join =
            head && cols + run.Cols <= 127 &&
            (run.Empty ? (head[0] & 0x80) != 0
                       : !(head[0] & 0x80) && !(run.XLate & 0x80) && head[1] == run.XLate);
        if (join) {
            cols += run.Cols;
        } else {
            head = out++;
            cols = run.Cols;
            ++groups;
            if (!run.Empty) *out++ = run.XLate;
        }
        head[0] = static_cast<std::uint8_t>(run.Empty ? 0x80 + cols : cols);
        if (run.Empty) continue;
        if (i == midRun) at = static_cast<int32_t>(out - base);
        const auto bytes = static_cast<std::size_t>(run.Cols * run.ItemSize);
        std::memcpy(out, run.Data, bytes);
        out += bytes;
    }
    const auto size = static_cast<int32_t>(out - base);
    const int32_t delta = size - (to - from);
    if (delta > 0) ARow.Reserve(c, c.Size + delta, false);
    std::memmove(c.Mem + to + delta, c.Mem + to, static_cast<std::size_t>(c.Size - to));
    std::memcpy(c.Mem + from, base, static_cast<std::size_t>(size));
    c.Size += delta;
    c.Groups += groups - replaced;
    return LongPutDone(ARow, p.Chunk, delta, AEmpty ? -1 : from + at);
}

// A plain item of another code than the plain group holding its column: the group is cut
// around it in place. The bytes before the item stay; the bytes after it (the rest of the
// group and of the piece) move once by the difference; the few header bytes and the item's
// own bytes between them are written anew. The groups come out as LongPut's general way
// lays them out: the item joins the group before it (when it is the group's first column)
// or the one after it (when it is the last) where that has its code and room.
TMMUPtr TXLSMMUBlockManager::LongPutKind(TXLSMMULongRow& ARow, const TLongPos& APos,
                                         const TSlotRef& ASlot) {
    TChunk& c = ARow.Chunks[APos.Chunk];
    const TGroup g = ReadGroup(c.Mem + APos.Off);
    const int32_t k = ASlot.Col - APos.First, r = g.Cols - k - 1, gEnd = APos.Off + g.Size;
    const std::uint8_t x = ASlot.XLate;
    // Whether a plain group at AOff has the item's code and room for it.
    auto joins = [&](int32_t AOff) {
        const std::uint8_t* h = c.Mem + AOff;
        return !(h[0] & 0x80) && !(h[1] & 0x80) && h[1] == x && h[0] < 127;
    };
    const bool prev = k == 0 && APos.Prev >= 0 && joins(APos.Prev);
    const bool next = r == 0 && gEnd < c.Size && joins(gEnd);
    const int32_t nextCols = next ? c.Mem[gEnd] : 0;
    // The bytes between the ones that stay (up to leftEnd) and the ones that move (from
    // tailFrom on): at most four header bytes and the item.
    std::uint8_t mid[4 + 16];
    assert(ASlot.Size <= 16);
    int32_t n = 0, at = 0, groups = 0, replaced = 1 + prev + next;
    int32_t leftEnd;
    if (prev) { // the group before takes the item, and the group after when it fits
        const bool all = next && c.Mem[APos.Prev] + 1 + nextCols <= 127;
        c.Mem[APos.Prev] = static_cast<std::uint8_t>(c.Mem[APos.Prev] + 1 + (all ? nextCols : 0));
        leftEnd = APos.Off;
        groups = 1;
        at = 0;
        std::memcpy(mid, ASlot.Data, static_cast<std::size_t>(ASlot.Size));
        n = ASlot.Size;
        if (next && !all) {
            mid[n++] = static_cast<std::uint8_t>(nextCols);
            mid[n++] = x;
            ++groups;
        }
    } else {
        leftEnd = APos.Off;
        if (k > 0) {
            c.Mem[APos.Off] = static_cast<std::uint8_t>(k);
            leftEnd += 2 + k * g.ItemSize;
            ++groups;
        }
        mid[0] = static_cast<std::uint8_t>(1 + nextCols);
        mid[1] = x;
        std::memcpy(mid + 2, ASlot.Data, static_cast<std::size_t>(ASlot.Size));
        at = 2;
        n = 2 + ASlot.Size;
        ++groups;
    }
    if (r > 0) {
        mid[n++] = static_cast<std::uint8_t>(r);
        mid[n++] = g.XLate;
        ++groups;
    }
    const int32_t tailFrom = r > 0 ? APos.Off + 2 + (k + 1) * g.ItemSize : next ? gEnd + 2 : gEnd;
    const int32_t delta = leftEnd + n - tailFrom;
    if (delta > 0) ARow.Reserve(c, c.Size + delta, false);
    std::memmove(c.Mem + tailFrom + delta, c.Mem + tailFrom,
                 static_cast<std::size_t>(c.Size - tailFrom));
    std::memcpy(c.Mem + leftEnd, mid, static_cast<std::size_t>(n));
    c.Size += delta;
    c.Groups += groups - replaced;
    return LongPutDone(ARow, APos.Chunk, delta, leftEnd + at);
}

// After an edit of piece AChunk that changed its size by ADelta: a piece that shrank much
// gives room back, one that outgrew its bounds is cut. Returns the address of the byte at
// AItem of the piece as it was before the cut (nullptr for AItem -1).
TMMUPtr TXLSMMUBlockManager::LongPutDone(TXLSMMULongRow& ARow, std::size_t AChunk, int32_t ADelta,
                                         int32_t AItem) {
    TChunk& c = ARow.Chunks[AChunk];
    if (ADelta < 0 && c.Capacity - c.Size > c.Size / 4 + 256) ARow.Fit(c);
    if (AChunk + 1 == ARow.Chunks.size()) ARow.LastGroup = -1;
    const bool split =
        c.Size > MMU_CHUNK_BYTES + MMU_CHUNK_BYTES / 2 || c.Groups > MMU_CHUNK_GROUPS;
    if (split) SplitChunk(ARow, AChunk);
    if (AItem < 0) return nullptr;
    if (split) {
        std::size_t i = AChunk; // the piece now holding the item's bytes
        int32_t off = AItem;
        while (off >= ARow.Chunks[i].Size)
            off -= ARow.Chunks[i++].Size;
        return ARow.Chunks[i].Mem + off;
    }
    return ARow.Chunks[AChunk].Mem + AItem;
}

void TXLSMMUBlockManager::LongTrimEnd(TXLSMMULongRow& ARow) {
    while (!ARow.Chunks.empty()) {
        TChunk& c = ARow.Chunks.back();
        int32_t last = -1, end = 0, endCol = 0, groups = 0;
        for (int32_t off = 0, col = ARow.Cols.back(), n = 1; off < c.Size; ++n) {
            const TGroup g = ReadGroup(c.Mem + off);
            if (!g.Empty) last = off, end = off + g.Size, endCol = col + g.Cols, groups = n;
            off += g.Size;
            col += g.Cols;
        }
        if (last >= 0) {
            c.Size = end;
            c.Groups = groups;
            ARow.SetCount(endCol);
            ARow.LastGroup = last;
            return;
        }
        ARow.Free(c);
        ARow.Chunks.pop_back();
        ARow.Cols.pop_back();
    }
    ARow.SetCount(0);
    ARow.LastGroup = -1;
}

namespace {

// Where groups AGroups[0, ASize), starting at column ACol, are cut into pieces of at most
// MMU_CHUNK_BYTES bytes and MMU_CHUNK_GROUPS / 2 groups (a larger group is a piece of its own):
// each cut's size and groups, its memory not yet allocated, and its first column. Each group
// is read once.
struct TCuts {
    std::vector<TChunk> Chunks;
    std::vector<int32_t> Cols;
};
TCuts CutGroups(const std::uint8_t* AGroups, int32_t ASize, int32_t ACol) {
    TCuts cuts;
    int32_t start = 0, first = ACol, groups = 0;
    for (int32_t off = 0, col = ACol; off < ASize; ++groups) {
        int32_t cols, size;
        GroupSpan(AGroups + off, cols, size);
        if (groups > 0 &&
            (groups == MMU_CHUNK_GROUPS / 2 || off - start + size > MMU_CHUNK_BYTES)) {
            cuts.Chunks.push_back({nullptr, off - start, off - start, groups});
            cuts.Cols.push_back(first);
            start = off, first = col, groups = 0;
        }
        off += size;
        col += cols;
    }
    if (groups > 0) {
        cuts.Chunks.push_back({nullptr, ASize - start, ASize - start, groups});
        cuts.Cols.push_back(first);
    }
    return cuts;
}

// Gives each cut of AGroups (from cut AFrom on) memory of its own holding its bytes; on failure
// frees what it allocated.
void CopyCuts(std::vector<TChunk>& ACuts, std::size_t AFrom, const std::uint8_t* AGroups) {
    std::size_t off = 0;
    for (std::size_t i = 0; i < AFrom; ++i)
        off += static_cast<std::size_t>(ACuts[i].Size);
    try {
        for (std::size_t i = AFrom; i < ACuts.size(); ++i) {
            TChunk& n = ACuts[i];
            n.Mem = static_cast<std::uint8_t*>(Realloc(nullptr, static_cast<std::size_t>(n.Size)));
            std::memcpy(n.Mem, AGroups + off, static_cast<std::size_t>(n.Size));
            off += static_cast<std::size_t>(n.Size);
        }
    } catch (...) {
        for (std::size_t i = AFrom; i < ACuts.size(); ++i)
            std::free(ACuts[i].Mem);
        throw;
    }
}

} // namespace

// Cuts a piece into pieces of half the bounds (MMU_CHUNK_BYTES bytes, MMU_CHUNK_GROUPS / 2
// groups), so that the next edits there split nothing; a piece of one group stays. The cuts of
// a piece in the slab stay there, each holding its bytes (the last one the piece's spare).
void TXLSMMUBlockManager::SplitChunk(TXLSMMULongRow& ARow, std::size_t AChunk) {
    TChunk& c = ARow.Chunks[AChunk];
    TCuts split = CutGroups(c.Mem, c.Size, ARow.Cols[AChunk]);
    std::vector<TChunk>& cuts = split.Chunks;
    if (cuts.size() < 2) return;
    ARow.Cols.reserve(ARow.Cols.size() + cuts.size() - 1); // inserting them cannot throw
    const bool slab = ARow.InSlab(c);
    if (slab) {
        int32_t off = cuts[0].Size;
        for (std::size_t i = 1; i < cuts.size(); off += cuts[i++].Size)
            cuts[i].Mem = c.Mem + off;
        cuts.back().Capacity += c.Capacity - c.Size;
    } else {
        CopyCuts(cuts, 1, c.Mem);
    }
    try {
        ARow.Chunks.insert(ARow.Chunks.begin() + static_cast<std::ptrdiff_t>(AChunk) + 1,
                           cuts.begin() + 1, cuts.end());
    } catch (...) {
        if (!slab)
            for (std::size_t i = 1; i < cuts.size(); ++i)
                std::free(cuts[i].Mem);
        throw;
    }
    ARow.Cols.insert(ARow.Cols.begin() + static_cast<std::ptrdiff_t>(AChunk) + 1,
                     split.Cols.begin() + 1, split.Cols.end());
    TChunk& first = ARow.Chunks[AChunk];
    first.Size = cuts[0].Size;
    first.Groups = cuts[0].Groups;
    if (slab)
        first.Capacity = first.Size;
    else
        ARow.Fit(first);
    ARow.LastGroup = -1;
}

// The own vector becomes the long row's slab: its groups are cut into pieces where they lie,
// as an edit cuts a piece that outgrew its bounds (so a row of many short groups needs no cut
// later), and nothing is copied but the prefix and row header.
TXLSMMULongRow* TXLSMMUBlockManager::ToLong(int32_t AVector) {
    assert(FBlock->IsOwn(AVector) && !Long(AVector));
    TXLSMMUBlock::TOwnRow& own = FBlock->OwnRow(AVector);
    const int32_t size = MemorySize(static_cast<const std::uint8_t*>(own.Memory));
    if (own.Capacity > size) { // the slab keeps no spare
        own.Memory = Realloc(own.Memory, static_cast<std::size_t>(size));
        own.Capacity = size;
    }
    auto* v = static_cast<std::uint8_t*>(own.Memory);
    TCuts cuts = CutGroups(v + MMU_FIRST_GROUP, size - MMU_FIRST_GROUP, 0);
    auto row = std::make_unique<TXLSMMULongRow>();
    FBlock->ReserveOwn(); // adopting cannot throw after this
    std::memcpy(row->Head, v, MMU_FIRST_GROUP);
    Write64(row->Head + 2, MMU_FIRST_GROUP);
    int32_t off = MMU_FIRST_GROUP;
    for (TChunk& c : cuts.Chunks) {
        c.Mem = v + off;
        off += c.Size;
    }
    row->Chunks.swap(cuts.Chunks);
    row->Cols.swap(cuts.Cols);
    if (row->Chunks.empty()) {
        std::free(v);
    } else {
        row->Slab = v;
        row->SlabSize = size;
        row->SlabLive = size - MMU_FIRST_GROUP;
    }
    Changed();
    if (FGrowing == AVector) FGrowing = -1;
    FBlock->ReleaseOwn(AVector);
    FBlock->AdoptOwn(AVector, {row.get(), -1});
    return row.release();
}

// ---- Checks ---------------------------------------------------------------------------------

namespace {

std::string Fmt(const char* AFormat, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, AFormat, a, b, c, d, e);
    return buf;
}

std::string Hex(const std::uint8_t* p, int32_t n) {
    std::string s;
    char buf[4];
    for (int32_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%.2X", p[i]);
        s += buf;
    }
    return s;
}

} // namespace

// Walks the groups of one vector within the block's area; nothing is read past the area.
// Walks groups of AMem from AOff over columns ACol..AEndCol - 1, reading nothing at or past
// ARoom; offsets are listed plus ABase. ALast gets the listed offset of the last item group
// (unchanged when there is none), AEnd the offset after the groups.
bool TXLSMMUBlockManager::WalkGroups(const std::uint8_t* AMem, int32_t AOff, int32_t ARoom,
                                     int32_t AEndCol, int32_t ABase, int32_t& ACol, int32_t& ALast,
                                     int32_t& AEnd, std::vector<std::string>* AList,
                                     std::string& AFault) const {
    auto fault = [&](const char* AText) {
        AFault = AText;
        if (AList) AList->push_back(AText);
        return false;
    };
    int32_t off = AOff, col = ACol;
    while (col < AEndCol) {
        if (off + 2 > ARoom && !(off < ARoom && (AMem[off] & 0x80)))
            return fault("Memory size error");
        const std::uint8_t* g = AMem + off;
        if (g[0] & 0x80) {
            int32_t n = g[0] & 0x7F;
            if (n == 0) return fault("Item count error");
            if (AList)
                AList->push_back(
                    n == 1 ? Fmt("[%.4X] Item #%d: Empty", ABase + off, col)
                           : Fmt("[%.4X] Item #%d..%d: Empty", ABase + off, col, col + n - 1));
            col += n, off += 1;
            continue;
        }
        bool ext = g[1] & 0x80;
        int32_t n = g[0],
                size = ext ? 2 + (off + 4 <= ARoom ? Read16(g + 2) : 0) : L_SizeXLate[g[1]];
        if (!ext && size == 0) return fault("Invalid XLate byte");
        if (n == 0 || (ext && n != 1)) return fault("Item count error");
        if (off + 2 + n * size > ARoom) return fault("Memory size error");
        if (AList) {
            const int32_t at = ABase + off;
            if (ext)
                AList->push_back(Fmt("[%.4X] Item #%d: [Extended] Size=%d", at, col, size - 2));
            else if (n == 1)
                AList->push_back(Fmt("[%.4X] Item #%d: XLate=%d, Size=%d", at, col, g[1], size));
            else
                AList->push_back(Fmt("[%.4X] Item #%d..%d: XLate=%d, Size=%d", at, col, col + n - 1,
                                     g[1], size));
            AList->push_back(Hex(g + 2, n * size));
        }
        ALast = ABase + off;
        col += n, off += 2 + n * size;
    }
    ACol = col;
    AEnd = off;
    return true;
}

// Walks the groups of one vector within the block's area (a long row: within its pieces,
// listed at the offsets they would have in one vector); nothing is read past them.
bool TXLSMMUBlockManager::WalkVector(int32_t AVector, std::vector<std::string>* AList,
                                     std::string& AFault) const {
    const std::uint8_t* v = GetVector(AVector);
    auto fault = [&](const char* AText) {
        AFault = AText;
        if (AList) AList->push_back(AText);
        return false;
    };
    const int32_t count = ItemCount(v);
    if (const TXLSMMULongRow* r = Long(AVector)) {
        const std::size_t header = AList ? AList->size() : 0;
        if (count >= MMU_MAX_COLUMNS + 2) return fault("Invalid item count in vector");
        if ((count == 0) != r->Chunks.empty()) return fault("Item count error");
        int32_t col = 0, last = MMU_FIRST_GROUP, base = MMU_FIRST_GROUP, live = 0;
        for (std::size_t i = 0; i < r->Chunks.size(); ++i) {
            const TXLSMMULongRow::TChunk& c = r->Chunks[i];
            if (!c.Mem || c.Size <= 0 || c.Size > c.Capacity) return fault("Memory size error");
            if (r->InSlab(c)) {
                if (c.Mem + c.Capacity > r->Slab + r->SlabSize) return fault("Memory size error");
                live += c.Capacity;
            }
            if (r->Cols.size() != r->Chunks.size() || r->Cols[i] != col || r->EndCol(i) <= col)
                return fault("Item count error");
            int32_t end = 0, groups = 0;
            if (!WalkGroups(c.Mem, 0, c.Size, r->EndCol(i), base, col, last, end, AList, AFault))
                return false;
            for (int32_t off = 0; off < c.Size; off += ReadGroup(c.Mem + off).Size)
                ++groups;
            if (groups != c.Groups) return fault("Item count error");
            if (col != r->EndCol(i)) return fault("Item count error");
            if (end != c.Size) return fault("Memory size error");
            base += c.Size;
        }
        if (live != r->SlabLive || (live == 0) != (r->Slab == nullptr))
            return fault("Memory size error");
        if (count > 0) {
            const TXLSMMULongRow::TChunk& c = r->Chunks.back();
            if (ReadGroup(c.Mem + LastGroupOf(c)).Empty) return fault("Memory size error");
        }
        if (AList)
            AList->insert(AList->begin() + static_cast<std::ptrdiff_t>(header),
                          Fmt("Vect hdr: Cont=%d, EqOffs=%.4X", count, last));
        return true;
    }
    int32_t room = FBlock->IsOwn(AVector) ? FBlock->OwnRow(AVector).Capacity
                                          : FBlock->MemSize - FBlock->VectorsOffs[AVector];
    if (room < MMU_FIRST_GROUP) return fault("Memory size error");
    uint64_t lastEq = Read64(v + 2);
    if (AList) AList->push_back(Fmt("Vect hdr: Cont=%d, EqOffs=%.4X", count, int(lastEq)));
    if (count >= MMU_MAX_COLUMNS + 2) return fault("Invalid item count in vector");
    int32_t col = 0, last = MMU_FIRST_GROUP, off = 0;
    if (!WalkGroups(v, MMU_FIRST_GROUP, room, count, 0, col, last, off, AList, AFault))
        return false;
    if (col != count) return fault("Item count error");
    if (count > 0 && (uint64_t(last) != lastEq || off != MemorySize(v)))
        return fault("Memory size error");
    return true;
}

bool TXLSMMUBlockManager::AreaVectorSound(int32_t AVector) const {
    if (FBlock->VectorsOffs[AVector] < 0) return true;
    std::string fault;
    return WalkVector(AVector, nullptr, fault);
}

bool TXLSMMUBlockManager::WalkVectors(std::vector<std::string>* AList, int32_t ABlockOffs,
                                      std::string& AFault) const {
    int64_t total = 0;
    for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v) {
        int32_t off = FBlock->VectorsOffs[v];
        if (off == -1) continue;
        if (AList) AList->push_back(Fmt("Vector #%d =========================", ABlockOffs + v));
        if (off < -1) {
            const auto i = static_cast<std::size_t>(-2 - off);
            if (i >= FBlock->Own.size() || !FBlock->Own[i].Memory) {
                AFault = "Vector offset outside the block";
                if (AList) AList->push_back(AFault);
                return false;
            }
            if (!WalkVector(v, AList, AFault)) return false;
            continue;
        }
        if (off >= FBlock->MemSize) {
            AFault = "Vector offset outside the block";
            if (AList) AList->push_back(AFault);
            return false;
        }
        if (!WalkVector(v, AList, AFault)) return false;
        total += MemorySize(FBlock->Memory + off);
    }
    if (total + FBlock->Holes != FBlock->MemSize) {
        AFault = "Block size error";
        if (AList) AList->push_back(AFault);
        return false;
    }
    return true;
}

} // namespace xls
