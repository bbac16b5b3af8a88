// Block and vector memory of the cell store.
#include "spreadsheet/cells/XLSMMU5.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace xls {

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

// One group of a vector as read at an offset.
struct TGroup {
    int32_t Cols = 0;       // columns covered
    bool Empty = false;     // an empty run
    bool Extended = false;  // one extended item
    std::uint8_t XLate = 0; // the code (bit 7 cleared for an extended item)
    int32_t ItemSize = 0;   // bytes per item (extended: 2 + length)
    int32_t Size = 0;       // bytes of the whole group
};

TGroup ReadGroup(const std::uint8_t* p) {
    TGroup g;
    if (p[0] & 0x80) {
        g.Empty = true;
        g.Cols = p[0] & 0x7F;
        g.Size = 1;
    } else if (p[1] & 0x80) {
        g.Extended = true;
        g.Cols = 1;
        g.XLate = p[1] & 0x7F;
        g.ItemSize = 2 + Read16(p + 2);
        g.Size = 2 + g.ItemSize;
    } else {
        g.Cols = p[0];
        g.XLate = p[1];
        g.ItemSize = L_SizeXLate[p[1]];
        g.Size = 2 + g.Cols * g.ItemSize;
    }
    return g;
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

TXLSMMUBlock::~TXLSMMUBlock() {
    std::free(Memory);
}

void TXLSMMUBlock::Reserve(int32_t ASize) {
    if (ASize <= Capacity) return;
    int32_t cap = std::max({ASize, Capacity + Capacity / 2, 256});
    Memory = static_cast<std::uint8_t*>(Realloc(Memory, static_cast<std::size_t>(cap)));
    Capacity = cap;
}

void TXLSMMUBlock::Trim() {
    if (Capacity == MemSize) return;
    Memory = static_cast<std::uint8_t*>(Realloc(Memory, static_cast<std::size_t>(MemSize)));
    Capacity = MemSize;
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
    int32_t off = FBlock->VectorsOffs[AVector];
    return off < 0 ? nullptr : FBlock->Memory + off;
}

TMMUPtr TXLSMMUBlockManager::GetItemsHeader(int32_t AVector) const {
    TMMUPtr v = GetVector(AVector);
    return v ? v + MMU_VECTOR_PREFIX : nullptr;
}

TMMUPtr TXLSMMUBlockManager::AppendVector(int32_t AVector, int32_t ASize) {
    Changed();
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

void TXLSMMUBlockManager::CopyIn(int32_t AVector, const std::uint8_t* AVec, int32_t ASize) {
    std::memcpy(AppendVector(AVector, ASize), AVec, static_cast<std::size_t>(ASize));
}

void TXLSMMUBlockManager::FreeVector(int32_t AVector) {
    Changed();
    TMMUPtr v = GetVector(AVector);
    if (!v) return;
    int32_t off = FBlock->VectorsOffs[AVector], size = MemorySize(v);
    std::memmove(v, v + size, static_cast<std::size_t>(FBlock->MemSize - off - size));
    for (int32_t& o : FBlock->VectorsOffs)
        if (o > off) o -= size;
    FBlock->VectorsOffs[AVector] = -1;
    FBlock->MemSize -= size;
    FBlock->TrimSlack();
}

TMMUPtr TXLSMMUBlockManager::Resize(int32_t AVector, int32_t ANewSize, int32_t AOldSize) {
    Changed();
    int32_t off = FBlock->VectorsOffs[AVector];
    int32_t old = AOldSize >= 0 ? AOldSize : MemorySize(FBlock->Memory + off);
    int32_t delta = ANewSize - old;
    if (delta == 0) return FBlock->Memory + off;
    std::size_t tail = static_cast<std::size_t>(FBlock->MemSize - off - old);
    if (delta < 0) {
        std::uint8_t* v = FBlock->Memory + off;
        std::memmove(v + ANewSize, v + old, tail);
    }
    if (delta > 0) FBlock->Reserve(FBlock->MemSize + delta);
    if (delta > 0) {
        std::uint8_t* v = FBlock->Memory + off;
        std::memmove(v + ANewSize, v + old, tail);
    }
    FBlock->MemSize += delta;
    if (delta < 0) FBlock->TrimSlack();
    if (tail > 0) // no vector follows the last one: filling a row touches no offset
        for (int32_t& o : FBlock->VectorsOffs)
            if (o > off) o += delta;
    return FBlock->Memory + off;
}

// ---- Items ----------------------------------------------------------------------------------

TMMUPtr TXLSMMUBlockManager::GetMem(int32_t AVector, int32_t ACol, std::uint8_t& AXLate) const {
    TMMUPtr v = FBlock ? GetVector(AVector) : nullptr;
    if (!v || ACol < 0 || ACol >= ItemCount(v)) return nullptr;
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

TXLSMMURowWalk::TXLSMMURowWalk(const std::uint8_t* AVec, int32_t AFrom)
    : FVec(AVec), FCount(AVec ? Read16(AVec) : 0), FOff(MMU_FIRST_GROUP), FCol(std::max(AFrom, 0)) {
}

bool TXLSMMURowWalk::Next(int32_t& ACol, std::uint8_t& AXLate, TMMUPtr& AData) {
    while (FCol < FCount) {
        const TGroup g = ReadGroup(FVec + FOff);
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
        AData = const_cast<std::uint8_t*>(FVec) + FOff + 2 + (FCol - FFirst) * g.ItemSize;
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
    return g + 2;
}

TMMUPtr TXLSMMUBlockManager::AllocMem(int32_t AVector, int32_t ACol, std::uint8_t AXLate,
                                      const std::uint8_t* ADefaultHeader) {
    NewVector(AVector, ADefaultHeader);
    TMMUPtr v = GetVector(AVector);
    if (ACol >= ItemCount(v)) return AppendItem(AVector, ACol, AXLate, 0);
    std::uint8_t old;
    if (TMMUPtr p = GetMem(AVector, ACol, old); p && old == AXLate) return p; // same size
    static constexpr std::uint8_t kBlank[16] = {}; // the new item's bytes are not set
    return PutSlot(AVector, TSlotRef{ACol, AXLate, kBlank, L_SizeXLate[AXLate]});
}

TMMUPtr TXLSMMUBlockManager::AllocMemEx(int32_t AVector, int32_t ACol, std::uint8_t AXLate,
                                        int32_t ASize, const std::uint8_t* ADefaultHeader) {
    std::uint8_t code = static_cast<std::uint8_t>(AXLate | 0x80);
    NewVector(AVector, ADefaultHeader);
    if (ACol >= ItemCount(GetVector(AVector))) return AppendItem(AVector, ACol, code, ASize);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(2 + ASize));
    Write16(bytes.data(), static_cast<uint16_t>(ASize));
    return PutSlot(AVector, TSlotRef{ACol, code, bytes.data(), 2 + ASize});
}

// Places one item inside the row: only the groups around its column are rewritten.
TMMUPtr TXLSMMUBlockManager::PutSlot(int32_t AVector, const TSlotRef& ASlot) {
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
    std::uint8_t x;
    return GetMem(AVector, col, x);
}

bool TXLSMMUBlockManager::FreeMem(int32_t AVector, int32_t ACol) {
    std::uint8_t x;
    if (!GetMem(AVector, ACol, x)) return false;
    TWindow w = FindWindow(AVector, ACol);
    std::vector<TSlotRef> slots = DecodeWindow(AVector, w);
    std::erase_if(slots, [&](const TSlotRef& s) { return s.Col == ACol; });
    if (w.AtEnd && slots.empty()) { // the row's end moves before the window: the whole row
        std::vector<TXLSMMUSlot> all = Decode(AVector);
        std::erase_if(all, [&](const TXLSMMUSlot& s) { return s.Col == ACol; });
        Encode(AVector, all);
        return true;
    }
    WriteWindow(AVector, w, slots);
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
    int32_t last;
    std::vector<std::uint8_t> out;
    EncodeSlots(ASlots, 0, -1, out, last);
    TMMUPtr v = Resize(AVector, MMU_FIRST_GROUP + static_cast<int32_t>(out.size()));
    Write16(v, static_cast<uint16_t>(ASlots.empty() ? 0 : ASlots.back().Col + 1));
    Write64(v + 2, static_cast<uint64_t>(MMU_FIRST_GROUP + (ASlots.empty() ? 0 : last)));
    if (!out.empty()) std::memcpy(v + MMU_FIRST_GROUP, out.data(), out.size());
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
bool TXLSMMUBlockManager::WalkVector(int32_t AVector, std::vector<std::string>* AList,
                                     std::string& AFault) const {
    const std::uint8_t* v = GetVector(AVector);
    int32_t room = FBlock->MemSize - FBlock->VectorsOffs[AVector];
    auto fault = [&](const char* AText) {
        AFault = AText;
        if (AList) AList->push_back(AText);
        return false;
    };
    if (room < MMU_FIRST_GROUP) return fault("Memory size error");
    int32_t count = ItemCount(v);
    uint64_t lastEq = Read64(v + 2);
    if (AList) AList->push_back(Fmt("Vect hdr: Cont=%d, EqOffs=%.4X", count, int(lastEq)));
    if (count >= MMU_MAX_COLUMNS + 2) return fault("Invalid item count in vector");
    int32_t off = MMU_FIRST_GROUP, col = 0, last = MMU_FIRST_GROUP;
    while (col < count) {
        if (off + 2 > room && !(off < room && (v[off] & 0x80))) return fault("Memory size error");
        const std::uint8_t* g = v + off;
        if (g[0] & 0x80) {
            int32_t n = g[0] & 0x7F;
            if (n == 0) return fault("Item count error");
            if (AList)
                AList->push_back(n == 1 ? Fmt("[%.4X] Item #%d: Empty", off, col)
                                        : Fmt("[%.4X] Item #%d..%d: Empty", off, col, col + n - 1));
            col += n, off += 1;
            continue;
        }
        bool ext = g[1] & 0x80;
        int32_t n = g[0],
                size = ext ? 2 + (off + 4 <= room ? Read16(g + 2) : 0) : L_SizeXLate[g[1]];
        if (!ext && size == 0) return fault("Invalid XLate byte");
        if (n == 0 || (ext && n != 1)) return fault("Item count error");
        if (off + 2 + n * size > room) return fault("Memory size error");
        if (AList) {
            if (ext)
                AList->push_back(Fmt("[%.4X] Item #%d: [Extended] Size=%d", off, col, size - 2));
            else if (n == 1)
                AList->push_back(Fmt("[%.4X] Item #%d: XLate=%d, Size=%d", off, col, g[1], size));
            else
                AList->push_back(Fmt("[%.4X] Item #%d..%d: XLate=%d, Size=%d", off, col,
                                     col + n - 1, g[1], size));
            AList->push_back(Hex(g + 2, n * size));
        }
        last = off;
        col += n, off += 2 + n * size;
    }
    if (col != count) return fault("Item count error");
    if (count > 0 && (uint64_t(last) != lastEq || off != MemorySize(v)))
        return fault("Memory size error");
    return true;
}

bool TXLSMMUBlockManager::WalkVectors(std::vector<std::string>* AList, int32_t ABlockOffs,
                                      std::string& AFault) const {
    int64_t total = 0;
    for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v) {
        int32_t off = FBlock->VectorsOffs[v];
        if (off < 0) continue;
        if (AList) AList->push_back(Fmt("Vector #%d =========================", ABlockOffs + v));
        if (off >= FBlock->MemSize) {
            AFault = "Vector offset outside the block";
            if (AList) AList->push_back(AFault);
            return false;
        }
        if (!WalkVector(v, AList, AFault)) return false;
        total += MemorySize(FBlock->Memory + off);
    }
    if (total != FBlock->MemSize) {
        AFault = "Block size error";
        if (AList) AList->push_back(AFault);
        return false;
    }
    return true;
}

} // namespace xls
