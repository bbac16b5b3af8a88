// The shared-string table and its packed records.
#include "spreadsheet/model/Xc12DataSST5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xls {

namespace {

// Stores texts as packed byte records in arena blocks and finds plain texts again through a hash
// of their code units. The index table holds a handle for each record, and the hash holds indexes,
// not texts. AddString looks for an equal text before it stores one, while the file-reading adds
// append at once and mark the hash stale, so that the next AddString rebuilds it. UsesString and
// ReleaseString count the uses kept inside the record; a release that leaves none frees the index,
// but the bytes stay in their block until AfterAdd finds enough dead ones to repack.
constexpr std::uint8_t kUnicode = 1, kFarEast = 4, kRich = 8, kWideRuns = 16, kNarrowRuns = 32;
constexpr std::uint8_t kRunForms = kWideRuns | kNarrowRuns;

// Bytes of one run: Index and font number as uint8 each (narrow), uint16 each, or int32 and
// uint32 (wide).
std::size_t RunSize(std::uint8_t options) {
    return (options & kWideRuns) ? 8 : (options & kNarrowRuns) ? 2 : 4;
}

// A run's Index and font number in the form of `options`.
void ReadRun(const std::uint8_t* p, std::uint8_t options, int32_t& AIndex, uint32_t& AFont) {
    if (options & kWideRuns) {
        std::memcpy(&AIndex, p, 4);
        std::memcpy(&AFont, p + 4, 4);
    } else if (options & kNarrowRuns) {
        AIndex = p[0];
        AFont = p[1];
    } else {
        // Records are packed without padding, so a run can start at an odd address; memcpy reads
        // it where a plain uint16 access would not be allowed.
        uint16_t index, font;
        std::memcpy(&index, p, 2);
        std::memcpy(&font, p + 2, 2);
        AIndex = index;
        AFont = font;
    }
}

// The narrower forms cut the values without a check, so the form has to come from NumberRuns,
// which picks one that holds the largest value of the whole record.
void WriteRun(std::uint8_t* p, std::uint8_t options, int32_t AIndex, uint32_t AFont) {
    if (options & kWideRuns) {
        std::memcpy(p, &AIndex, 4);
        std::memcpy(p + 4, &AFont, 4);
    } else if (options & kNarrowRuns) {
        p[0] = static_cast<std::uint8_t>(AIndex);
        p[1] = static_cast<std::uint8_t>(AFont);
    } else {
        const auto index = static_cast<uint16_t>(AIndex), font = static_cast<uint16_t>(AFont);
        std::memcpy(p, &index, 2);
        std::memcpy(p + 2, &font, 2);
    }
}

std::size_t DataOffset(std::uint8_t options) {
    // The run-form bits change the size of a run, not of the header, so they are masked out first.
    // A plain header is 4 bytes of use count, 2 of length and 1 of options, which makes 7. A rich
    // one has its run count at byte 8 and ends at 10. A far-east size takes 8 bytes, from 8 to 16,
    // or from 16 to 24 in a rich record.
    switch (options & ~kRunForms) {
    case 0:
    case 1:
        return 7;
    case 8:
    case 9:
        return 10;
    case 4:
    case 5:
        return 16;
    case 12:
    case 13:
        return 24;
    default:
        throw EXLSError("SST: Unhandled string type.");
    }
}

// A text as code units: ASCII is viewed in place; other texts are converted into `latin`
// (all units <= 255) or `wide`.
// The text's code units: 8-bit when every unit is at most 255 and ACompress is set, else 16-bit.
TXLSUnits MakeUnits(std::string_view s, std::string& latin, std::u16string& wide, bool ACompress) {
    // The result only points into s, latin or wide, so the caller has to keep all three alive and
    // unchanged while it uses the units.
    if (ACompress && SSTIsAscii(s))
        return {reinterpret_cast<const std::uint8_t*>(s.data()), nullptr, s.size()};
    wide = rtl::Utf8ToUtf16(s);
    bool narrow = ACompress;
    // The test is on UTF-16 units, not on UTF-8 bytes: "é" is two bytes but the one unit 0xE9, so
    // it stays narrow, while "€" is 0x20AC and makes the whole text wide.
    for (char16_t c : wide)
        narrow &= c <= 255;
    if (!narrow) return {nullptr, wide.data(), wide.size()};
    latin.assign(wide.begin(), wide.end());
    return {reinterpret_cast<const std::uint8_t*>(latin.data()), nullptr, latin.size()};
}

bool SameUnits(const TXLSUnits& a, const TXLSUnits& b) {
    if (a.Len != b.Len) return false;
    if (a.Bytes && b.Bytes) return std::memcmp(a.Bytes, b.Bytes, a.Len) == 0;
    if (a.Words && b.Words) return std::memcmp(a.Words, b.Words, a.Len * 2) == 0;
    // One text may be held in 8-bit units and the other in 16-bit units, for instance after
    // AddRawString stored plain letters as words. They are still equal if their units are.
    for (std::size_t i = 0; i < a.Len; ++i)
        if (a.At(i) != b.At(i)) return false;
    return true;
}

void CheckLength(std::size_t ALen) {
    // The record keeps its length in a uint16. The count is in code units, so a character outside
    // the basic plane counts as two.
    if (ALen > 0xFFFF) throw EXLSError("Text longer than 65535 characters");
}

// The phonetic text packed as the far-east data of a record.
std::string PackPhonetic(const TXc12PhoneticText& APh) {
    // GetPhonetic reads these fields back in the same order and with the same sizes, so a change
    // here needs the same change there. Each text is preceded by its length in bytes, since no
    // terminator is written.
    std::string d;
    auto put = [&d](const auto& v) { d.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(static_cast<uint8_t>(APh.HasProps));
    put(APh.FontId);
    put(APh.Type);
    put(APh.Alignment);
    put(static_cast<uint32_t>(APh.Runs.size()));
    for (const TXc12PhoneticRun& r : APh.Runs) {
        put(r.Sb);
        put(r.Eb);
        put(static_cast<uint32_t>(r.Text.size()));
        d += r.Text;
    }
    return d;
}

} // namespace

char16_t TXLSUnits::At(std::size_t i) const {
    if (Bytes) return Bytes[i];
    char16_t c;
    // The characters of a plain record start at offset 7, so Words may hold an odd address and
    // must not be dereferenced directly.
    std::memcpy(&c, reinterpret_cast<const char*>(Words) + 2 * i, 2);
    return c;
}

// ---- Hash -----------------------------------------------------------------------------------

// Eight code units a step, multiplied and folded. A text stored in 16-bit units hashes as its
// 8-bit form does when every unit is at most 255: the low bytes of eight units make the word
// that eight 8-bit units make, and high bytes are mixed in only when there are any.
uint32_t TXLSStringHash::HashOf(const TXLSUnits& U) {
    static_assert(std::endian::native == std::endian::little, "8-bit words read as 16-bit ones");
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    // The length is part of the hash because the last word is padded with zeros: "a" and "a"
    // followed by a zero unit give the same word but different starting values.
    uint64_t h = (U.Len + 1) * kMul;
    auto mix = [&h](uint64_t w) {
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    };
    if (U.Bytes) {
        std::size_t i = 0;
        for (; i + 8 <= U.Len; i += 8) {
            uint64_t w;
            std::memcpy(&w, U.Bytes + i, 8);
            mix(w);
        }
        // The units left over form one last word, lowest unit first. For ten units ending in "ij"
        // that word is 0x6A69. When the length is a multiple of eight nothing is mixed in, just as
        // the 16-bit loop makes no extra step.
        uint64_t w = 0;
        for (std::size_t k = 0; i + k < U.Len; ++k)
            w |= uint64_t(U.Bytes[i + k]) << (8 * k);
        if (i < U.Len) mix(w);
    } else {
        for (std::size_t i = 0; i < U.Len; i += 8) {
            uint64_t lo = 0, hi = 0;
            for (std::size_t k = 0; k < 8 && i + k < U.Len; ++k) {
                const char16_t c = U.At(i + k);
                lo |= uint64_t(c & 0xFF) << (8 * k);
                hi |= uint64_t(c >> 8) << (8 * k);
            }
            mix(lo);
            if (hi) mix(hi);
        }
    }
    h *= kMul;
    return static_cast<uint32_t>(h >> 32);
}

void TXLSStringHash::Clear() {
    Repeats = false;
    FSlots.clear();
    FSlots.shrink_to_fit();
    FCount = 0;
    // A shift of 64 is not a valid one, so Home must not be called while there are no slots. Find
    // and Remove return early in that case, and Add reserves slots before it puts an entry.
    FShift = 64;
    FIndexBits = 16;
}

// Fibonacci hashing: the high bits of the product, so every bit of the hash places the entry.
std::size_t TXLSStringHash::Home(uint32_t AHash) const {
    // The slot count is a power of two. With 64 slots the shift is 58 and the top six bits give a
    // slot from 0 to 63.
    return static_cast<std::size_t>((uint64_t(AHash) * 0x9E3779B97F4A7C15ull) >> FShift);
}

// Among equal texts (a file may repeat one) the highest index answers; without repeats the
// first match is the only one.
template <class Eq>
int32_t TXLSStringHash::Find(uint32_t AHash, Eq AEqual, std::size_t* AFree) const {
    if (AFree) *AFree = kNoSlot;
    if (FSlots.empty()) return -1;
    const std::size_t mask = FSlots.size() - 1;
    const uint32_t tag = Tag(AHash);
    int32_t best = -1;
    std::size_t i = Home(AHash);
    // The probe ends at the first empty slot, which exists because Add keeps at least a quarter of
    // the slots free. Tags are compared first, so that a record is read only when its tag agrees.
    for (; FSlots[i]; i = (i + 1) & mask) {
        if (TagOf(FSlots[i]) != tag) continue;
        const int32_t index = IndexOf(FSlots[i]);
        if (index > best && AEqual(index)) {
            best = index;
            if (!Repeats) return best;
        }
    }
    // This empty slot ended the probe, so Put can use it without searching again. The early return
    // above leaves kNoSlot instead.
    if (AFree) *AFree = i;
    return best;
}

void TXLSStringHash::Put(uint32_t AHash, int32_t AIndex, std::size_t AFree) {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = AFree;
    if (i == kNoSlot)
        for (i = Home(AHash); FSlots[i];)
            i = (i + 1) & mask;
    // The tag sits above the index bits, and the index is stored plus one, so that 0 can mean an
    // empty slot: index 0 is stored as 1.
    FSlots[i] = static_cast<uint32_t>((uint64_t(Tag(AHash)) << FIndexBits) | uint32_t(AIndex + 1));
    ++FCount;
}

// The entries are put again in index order, so that their records are read one after another
// rather than in slot order.
template <class H> void TXLSStringHash::Rebuild(std::size_t ASlots, int ABits, H AHashOfIndex) {
    // One bit for each index the old slots could hold. The old FIndexBits is needed both for this
    // size and for decoding the slots, so the marks are collected before the slots and the bit
    // count are replaced.
    std::vector<uint64_t> present((std::size_t(1) << FIndexBits) / 64 + 1, 0);
    for (uint32_t slot : FSlots)
        if (slot) {
            const auto index = static_cast<std::size_t>(IndexOf(slot));
            present[index / 64] |= uint64_t(1) << (index % 64);
        }
    FSlots.assign(ASlots, 0);
    FShift = 64 - std::countr_zero(ASlots);
    FIndexBits = ABits;
    FCount = 0;
    for (std::size_t w = 0; w < present.size(); ++w)
        for (uint64_t bits = present[w]; bits; bits &= bits - 1) {
            const auto index = static_cast<int32_t>(w * 64 + std::size_t(std::countr_zero(bits)));
            Put(AHashOfIndex(index), index, kNoSlot);
        }
}

template <class H>
void TXLSStringHash::Reserve(std::size_t ACount, int32_t AIndexes, H AHashOfIndex) {
    std::size_t slots = 64;
    // Doubles until the entries fill at most three quarters. For 100 entries, 64 slots allow 48
    // and 128 allow 96, so 256 are taken.
    while (ACount * 4 > slots * 3)
        slots *= 2;
    // The largest value stored is the last index plus one, which equals the number of indexes. The
    // width never shrinks here, so entries already present still fit.
    const int bits = std::max(FIndexBits, static_cast<int>(std::bit_width(uint32_t(AIndexes))));
    if (slots > FSlots.size() || bits > FIndexBits)
        Rebuild(std::max(slots, FSlots.size()), bits, AHashOfIndex);
}

template <class H>
void TXLSStringHash::Add(uint32_t AHash, int32_t AIndex, H AHashOfIndex, std::size_t AFree) {
    // Index 65535 is stored as 65536, which needs 17 bits, so adding it to a table with 16 index
    // bits forces a rebuild even if slots are free.
    const int bits = static_cast<int>(std::bit_width(uint32_t(AIndex) + 1));
    if (bits > FIndexBits || (FCount + 1) * 4 > FSlots.size() * 3) { // at most three quarters full
        Reserve(FCount + 1, AIndex + 1, AHashOfIndex);
        AFree = kNoSlot; // the slots moved
    }
    Put(AHash, AIndex, AFree);
}

template <class H> bool TXLSStringHash::Remove(uint32_t AHash, int32_t AIndex, H AHashOfIndex) {
    if (FSlots.empty()) return false;
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = Home(AHash);
    // The entry is found by its index, not by its text, because repeated texts share a hash and
    // only this one must go.
    while (FSlots[i] && IndexOf(FSlots[i]) != AIndex)
        i = (i + 1) & mask;
    if (!FSlots[i]) return false;
    // Backward-shift deletion: later entries of the cluster move up, no tombstones.
    for (std::size_t j = (i + 1) & mask; FSlots[j]; j = (j + 1) & mask) {
        const std::size_t home = Home(AHashOfIndex(IndexOf(FSlots[j])));
        // An entry may fill the hole only if its home slot is not behind the hole. With the hole
        // at 5 and an entry at 7, home 5 gives 2 >= 2 and it moves; home 6 gives 1 >= 2 and it
        // stays, as a probe from 6 would miss it at 5. The mask makes the distances right across
        // the end of the table.
        if (((j - home) & mask) >= ((j - i) & mask)) {
            FSlots[i] = FSlots[j];
            i = j;
        }
    }
    FSlots[i] = 0;
    --FCount;
    return true;
}

// ---- Blocks ---------------------------------------------------------------------------------

std::uint32_t TXLSRecordArena::NewBlock(std::size_t ASize) {
    if (FBlocks.size() >= kMaxBlocks) throw EXLSError("Too many texts in the shared-string table");
    // The bytes are left uninitialised, so whoever takes a piece has to write every part of it
    // that is read later.
    FBlocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(ASize));
    return static_cast<std::uint32_t>(FBlocks.size() - 1);
}

std::uint32_t TXLSRecordArena::AllocBlock(std::size_t ASize, std::uint8_t*& APiece) {
    // A large piece put into the open block could leave much of that block unused. The handle
    // carries the block number above bit 16 and an offset of 0.
    if (ASize > FBlockSize / 4) { // a block of its own; the open block stays open
        const std::uint32_t block = NewBlock(ASize);
        FBytes += ASize;
        APiece = FBlocks[block].get();
        return block << 16;
    }
    FOpen = NewBlock(FBlockSize);
    FUsed = 0;
    FLeft = FBlockSize;
    // Doubling up to the limit keeps the number of blocks low for large tables without a large
    // first block for small ones.
    FBlockSize = std::min(FBlockSize * 2, kMaxBlock);
    // This call finds room: the piece is at most a quarter of the block just opened.
    return Alloc(ASize, APiece);
}

void TXLSRecordArena::Trim() {
    if (!FLeft) return;
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(FUsed);
    std::memcpy(block.get(), FBlocks[FOpen].get(), FUsed);
    // The block keeps its number, so handles stay valid, but raw record pointers into it do not.
    FBlocks[FOpen] = std::move(block);
    FLeft = 0; // the next piece opens a new block
}

void TXLSRecordArena::Clear() {
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FOpen = 0;
    FUsed = FLeft = 0;
    FBlockSize = kFirstBlock;
    FBytes = 0;
}

// ---- Table ----------------------------------------------------------------------------------

TXc12DataSST::TXc12DataSST(TXc12DataStyleSheet* AStyles) : FStyles(AStyles) {}

TXc12DataSST::~TXc12DataSST() {
    Clear();
}

void TXc12DataSST::Clear() {
    FHashValid = false; // the hash goes as a whole, not text by text
    // Records are freed one by one because rich ones have to give back their font uses, so the
    // style sheet must still exist when the table is cleared or destroyed.
    for (int32_t i = 0; i < FTotalCount; ++i)
        if (Live(i)) FreeRecord(i);
    FSST.clear();
    FSST.shrink_to_fit();
    FTotalCount = 0;
    FFree.clear();
    FHashTable.Clear();
    FHashValid = false;
    FArena.Clear();
    FDeadBytes = 0;
    // FreeRecord turns font numbers into fonts through this list, so it can be emptied only after
    // the records are gone.
    FRunFonts.clear();
    FRunFontNumbers.clear();
    FLastRunFont = nullptr;
}

void TXc12DataSST::ShrinkToFit() {
    FSST.shrink_to_fit();
    FArena.Trim();
}

void TXc12DataSST::Reserve(std::size_t ACount) {
    FSST.reserve(FSST.size() + ACount);
}

std::uint8_t* TXc12DataSST::NewRecord(const TXLSUnits& u, bool ARich, int32_t ARuns,
                                      std::uint8_t ARunForm, uint64_t AFarEast,
                                      std::uint32_t& AHandle) {
    CheckLength(u.Len);
    std::uint8_t options =
        static_cast<std::uint8_t>((u.Words ? kUnicode : 0) | (ARich ? kRich : 0) |
                                  (AFarEast ? kFarEast : 0) | (ARich ? ARunForm : 0));
    std::size_t off = DataOffset(options), chars = u.Len * (u.Words ? 2 : 1);
    std::uint8_t* rec;
    AHandle = FArena.Alloc(off + chars + std::size_t(ARuns) * RunSize(options) + AFarEast, rec);
    // The block is uninitialised, so this sets the use count to 0 and clears the unused header
    // bytes. A new record has no use until UsesString is called.
    std::memset(rec, 0, off);
    uint16_t len = static_cast<uint16_t>(u.Len);
    std::memcpy(rec + 4, &len, 2);
    rec[6] = options;
    if (ARich) {
        uint16_t n = static_cast<uint16_t>(ARuns);
        std::memcpy(rec + 8, &n, 2);
    }
    if (AFarEast) std::memcpy(rec + (ARich ? 16 : 8), &AFarEast, 8);
    if (chars) std::memcpy(rec + off, u.Words ? static_cast<const void*>(u.Words) : u.Bytes, chars);
    // The space for runs and phonetic data is reserved but not yet written; AddRecord fills it.
    return rec;
}

uint32_t TXc12DataSST::RunFontNumber(TXc12Font* AFont) {
    // Runs mostly repeat the last font added or the last one looked up (a text's runs often
    // alternate between a font of their own and the default font).
    if (!FRunFonts.empty() && FRunFonts.back() == AFont)
        return static_cast<uint32_t>(FRunFonts.size() - 1);
    if (FLastRunFont == AFont) return FLastRunNumber;
    // The new number is the list's size before the push, so it is the font's position in
    // FRunFonts. For a font already known, try_emplace ignores it and returns the old number.
    auto [it, added] = FRunFontNumbers.try_emplace(AFont, static_cast<uint32_t>(FRunFonts.size()));
    if (added) FRunFonts.push_back(AFont);
    FLastRunFont = AFont;
    FLastRunNumber = it->second;
    return it->second;
}

std::uint8_t TXc12DataSST::NumberRuns(const TXc12FontRun* ARuns, int32_t ACount,
                                      std::vector<uint32_t>& ANumbers) {
    ANumbers.resize(static_cast<std::size_t>(ACount));
    uint32_t most = 0; // the largest Index and font number, and whether an Index is negative
    bool negative = false;
    for (int32_t i = 0; i < ACount; ++i) {
        const uint32_t font = RunFontNumber(ARuns[i].Font);
        ANumbers[static_cast<std::size_t>(i)] = font;
        negative |= ARuns[i].Index < 0;
        most = std::max({most, font, static_cast<uint32_t>(ARuns[i].Index)});
    }
    // One form serves all runs of a record, so the largest value decides. Index 200 with font 3
    // takes 2 bytes a run, index 300 with font 3 takes 4, and an index of 70000 takes 8.
    if (negative || most > 0xFFFF) return kWideRuns;
    return most <= 0xFF ? kNarrowRuns : 0;
}

void TXc12DataSST::PutRuns(std::uint8_t* ADest, const TXc12FontRun* ARuns, int32_t ACount,
                           const std::vector<uint32_t>& ANumbers, std::uint8_t ARunForm) {
    const std::size_t size = RunSize(ARunForm);
    for (int32_t i = 0; i < ACount; ++i, ADest += size)
        WriteRun(ADest, ARunForm, ARuns[i].Index, ANumbers[static_cast<std::size_t>(i)]);
}

void TXc12DataSST::GrowIndex() {
    // Grows by half, with room for at least 256: 1000 entries reserve 1500.
    FSST.reserve(std::max<std::size_t>(256, FSST.size() * 3 / 2));
}

int32_t TXc12DataSST::PutAtFreeOrEnd(std::uint32_t AHandle) {
    if (FFree.empty()) return Append(AHandle);
    int32_t idx = *FFree.begin();
    FFree.erase(FFree.begin());
    FSST[static_cast<std::size_t>(idx)] = AHandle;
    return idx;
}

// Called at the end of every add, when no caller's input can point into the blocks any more.
void TXc12DataSST::AfterAdd() {
    // Repacking copies every live record, so it waits until more than 64 KB are dead and the dead
    // bytes outweigh the live ones. With 100000 dead of 180000 it runs; with 100000 dead of 250000
    // it does not.
    if (FDeadBytes > 65536 && FDeadBytes > FArena.Bytes() - FDeadBytes) Repack();
}

// Copies the live records into fresh blocks in index order and drops the run fonts no live
// record uses; the others keep their order, so every font's number shrinks or stays and a
// record's runs keep their width.
void TXc12DataSST::Repack() {
    std::vector<uint32_t> numbers(FRunFonts.size(), 0); // 1 for a font in use, then new numbers
    auto forRuns = [](std::uint8_t* rec, auto&& f) {
        if (!(rec[6] & kRich)) return;
        const std::size_t size = RunSize(rec[6]);
        std::uint8_t* run = rec + DataOffset(rec[6]) + Len(rec) * ((rec[6] & kUnicode) ? 2 : 1);
        for (int32_t k = GetFontRunsCount(rec); k > 0; --k, run += size) {
            int32_t index;
            uint32_t font;
            ReadRun(run, rec[6], index, font);
            // The value returned by f is written back. The first pass returns the number unchanged
            // and only marks it; the second runs on the fresh copies and writes the new numbers.
            WriteRun(run, rec[6], index, f(font));
        }
    };
    for (int32_t i = 0; i < FTotalCount; ++i)
        if (std::uint8_t* rec = Rec(i))
            forRuns(rec, [&](uint32_t font) {
                numbers[font] = 1;
                return font;
            });
    std::vector<TXc12Font*> fonts;
    FRunFontNumbers.clear();
    // The remembered font's number may be about to change, so the shortcut in RunFontNumber has to
    // be dropped.
    FLastRunFont = nullptr;
    for (std::size_t f = 0; f < numbers.size(); ++f) {
        if (!numbers[f]) continue;
        // The mark is replaced by the new number. If fonts 0 and 2 are in use and 1 is not, 0
        // stays 0 and 2 becomes 1.
        numbers[f] = static_cast<uint32_t>(fonts.size());
        FRunFontNumbers.emplace(FRunFonts[f], numbers[f]);
        fonts.push_back(FRunFonts[f]);
    }
    TXLSRecordArena fresh;
    for (int32_t i = 0; i < FTotalCount; ++i) {
        const std::uint8_t* old = Rec(i);
        if (!old) continue;
        const std::size_t size = RecordSize(old);
        std::uint8_t* rec;
        FSST[static_cast<std::size_t>(i)] = fresh.Alloc(size, rec);
        std::memcpy(rec, old, size);
        forRuns(rec, [&](uint32_t font) { return numbers[font]; });
    }
    // The old blocks are freed here and not earlier, because the loop above still copies from
    // them. Record pointers obtained before the add that led here are no longer valid.
    FArena = std::move(fresh);
    FDeadBytes = 0;
    FRunFonts = std::move(fonts);
}

int32_t TXc12DataSST::AddString(std::string_view S) {
    if (!FHashValid) BuildHash();
    // Texts are kept as they read: the XML writer escapes what would read as "_xHHHH_".
    std::string latin;
    std::u16string wide;
    TXLSUnits u = MakeUnits(S, latin, wide, FCompress);
    uint32_t h = TXLSStringHash::HashOf(u);
    std::size_t free;
    int32_t found = FHashTable.Find(
        h, [&](int32_t i) { return SameUnits(Units(Rec(i)), u); }, &free);
    // An equal text returns its index with the use count unchanged; counting the use is left to
    // UsesString.
    if (found >= 0) return found;
    std::uint32_t handle;
    NewRecord(u, false, 0, 0, 0, handle);
    int32_t idx = PutAtFreeOrEnd(handle);
    FHashTable.Add(h, idx, HashOfIndex(), free);
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::FileAddString(std::string_view S) {
    std::uint32_t handle;
    if (SSTIsAscii(S)) { // nearly every text of a file: its bytes are the record's characters
        // The plain 8-bit form written directly: no use yet, the length, options 0, the text.
        CheckLength(S.size());
        std::uint8_t* rec;
        // The 7 is the header size that DataOffset gives for options 0. No look-up is made, so a
        // repeated text gets its own index and the order of the file is kept.
        handle = FArena.Alloc(7 + S.size(), rec);
        const std::uint32_t uses = 0;
        const auto len = static_cast<uint16_t>(S.size());
        std::memcpy(rec, &uses, 4);
        std::memcpy(rec + 4, &len, 2);
        rec[6] = 0;
        if (!S.empty()) std::memcpy(rec + 7, S.data(), S.size());
    } else {
        std::string latin;
        std::u16string wide;
        NewRecord(MakeUnits(S, latin, wide, FCompress), false, 0, 0, 0, handle);
    }
    int32_t idx = Append(handle);
    FHashValid = false; // a later look-up rebuilds it with this text
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::AddRecord(std::string_view S, const TXc12FontRun* ARuns, int32_t ACount,
                                bool ARich, const std::string& APhonetic) {
    // The record keeps the run count in a uint16.
    if (ACount < 0 || ACount > 0xFFFF) throw EXLSError("Too many font runs in a text");
    std::string latin;
    std::u16string wide;
    TXLSUnits u = MakeUnits(S, latin, wide, FCompress);
    CheckLength(u.Len); // before the runs' fonts are numbered
    // Numbering a font takes no use of it, yet FreeRecord releases one for each run, so the caller
    // has to have taken those uses already.
    const std::uint8_t runForm = NumberRuns(ARuns, ACount, FNumbers);
    std::uint32_t handle;
    std::uint8_t* rec = NewRecord(u, ARich, ACount, runForm, APhonetic.size(), handle);
    std::uint8_t* p = rec + DataOffset(rec[6]) + u.Len * (u.Words ? 2 : 1);
    PutRuns(p, ARuns, ACount, FNumbers, runForm);
    // The phonetic data follows directly after the runs, which is where GetPhonetic looks for it.
    if (!APhonetic.empty())
        std::memcpy(p + std::size_t(ACount) * RunSize(rec[6]), APhonetic.data(), APhonetic.size());
    int32_t idx = Append(handle);
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::AddFormattedString(std::string_view S, const TXc12FontRun* ARuns,
                                         int32_t ACount) {
    // The text is marked rich even with no runs, so GetIsFormatted answers true and AddString will
    // not return it for an equal plain text.
    return AddRecord(S, ARuns, ACount, true, {});
}

int32_t TXc12DataSST::FileAddPhoneticString(std::string_view S, const TXc12FontRun* ARuns,
                                            int32_t ACount, const TXc12PhoneticText& APhonetic) {
    FHashValid = false;
    return AddRecord(S, ARuns, ACount, ACount > 0, PackPhonetic(APhonetic));
}

int32_t TXc12DataSST::AddRawString(int32_t ACount, const std::uint8_t* ABytes) {
    std::string kept;
    // Each byte is taken as one code unit, and control bytes other than the line feed are dropped:
    // "a", tab, "b", line feed is kept as "ab" and the line feed. At most 32768 input bytes are
    // looked at.
    for (int32_t i = 0; i < std::min(ACount, 32768); ++i)
        if (ABytes[i] > 31 || ABytes[i] == 10) kept += static_cast<char>(ABytes[i]);
    TXLSUnits u{reinterpret_cast<const std::uint8_t*>(kept.data()), nullptr, kept.size()};
    std::uint32_t handle;
    NewRecord(u, false, 0, 0, 0, handle);
    int32_t idx = Append(handle);
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::AddRawString(int32_t ACount, const char16_t* AWords) {
    std::u16string kept;
    // The 16-bit form also keeps carriage returns and looks at no more than 16384 units. The text
    // is stored in 16-bit units even if all of them would fit a byte.
    for (int32_t i = 0; i < std::min(ACount, 16384); ++i)
        if (AWords[i] > 31 || AWords[i] == 10 || AWords[i] == 13) kept += AWords[i];
    TXLSUnits u{nullptr, kept.data(), kept.size()};
    std::uint32_t handle;
    NewRecord(u, false, 0, 0, 0, handle);
    int32_t idx = Append(handle);
    AfterAdd();
    return idx;
}

const std::uint8_t* TXc12DataSST::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= FTotalCount) throw EXLSError("Index out of range");
    // The result is null for an index whose text was freed, so callers have to test it.
    return Rec(AIndex);
}

std::string TXc12DataSST::GetItemText(int32_t AIndex) const {
    const std::uint8_t* rec = GetItems(AIndex);
    return rec ? GetText(rec) : std::string();
}

std::string TXc12DataSST::GetItemTextDef(int32_t AIndex, const std::string& ADefault) const {
    if (AIndex < 0 || AIndex >= FTotalCount || !Live(AIndex)) return ADefault;
    return GetText(Rec(AIndex));
}

bool TXc12DataSST::GetIsFormatted(int32_t AIndex) const {
    const std::uint8_t* rec = GetItems(AIndex);
    return rec && SSTStringIsRichStr(rec);
}

bool TXc12DataSST::IsUnicode(std::string_view S) const {
    std::string latin;
    std::u16string wide;
    return MakeUnits(S, latin, wide, FCompress).Words != nullptr;
}

void TXc12DataSST::UsesString(int32_t AIndex) {
    // Counting a use on a freed index is an error, while ReleaseString quietly ignores one.
    if (AIndex < 0 || AIndex >= FTotalCount || !Live(AIndex)) throw EXLSError("SST String is Nil");
    std::uint8_t* rec = Rec(AIndex);
    int32_t rc = RefCount(rec) + 1;
    std::memcpy(rec, &rc, 4);
}

void TXc12DataSST::ReleaseString(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= FTotalCount || !Live(AIndex)) return;
    std::uint8_t* rec = Rec(AIndex);
    int32_t rc = RefCount(rec) - 1;
    std::memcpy(rec, &rc, 4);
    // A text that was added but never used has a count of 0; one release takes it to -1 and frees
    // it as well.
    if (rc >= 1) return;
    FreeRecord(AIndex);
    FFree.insert(AIndex);
    // Empty slots at the end are given back; a new text would take the same index either way.
    while (FTotalCount > 0 && !Live(FTotalCount - 1)) {
        // If index 3 was freed earlier and 4, the last one, is released now, both are dropped and
        // the count falls to 3. They leave FFree too, or a later add could write past the end of
        // the table.
        FFree.erase(--FTotalCount);
        FSST.pop_back();
    }
}

// Releases the record's run fonts or its hash entry; its bytes count as dead until a repack.
void TXc12DataSST::FreeRecord(int32_t AIndex) {
    const std::uint8_t* rec = Rec(AIndex);
    if (SSTStringIsRichStr(rec)) {
        // The runs are unpacked first because the record holds font numbers, while FreeFonts works
        // on runs with font pointers.
        TXc12DynFontRunArray runs = GetFontRuns(rec);
        if (FStyles) FStyles->XFEditor().FreeFonts(runs.data(), static_cast<int32_t>(runs.size()));
    } else if (FHashValid && !(rec[6] & kFarEast)) {
        FHashTable.Remove(TXLSStringHash::HashOf(Units(rec)), AIndex, HashOfIndex());
    }
    FDeadBytes += RecordSize(rec);
    // The slot is cleared last, since the hash removal and the size above still read the record.
    FSST[static_cast<std::size_t>(AIndex)] = TXLSRecordArena::kNone;
}

void TXc12DataSST::BuildHash() {
    FHashTable.Clear();
    // Plain records are counted first, so that the hash gets its full size at once and is not
    // rebuilt while it is filled.
    std::size_t plain = 0;
    for (int32_t i = 0; i < FTotalCount; ++i)
        if (const std::uint8_t* rec = Rec(i)) plain += !(rec[6] & (kRich | kFarEast));
    FHashTable.Reserve(plain, FTotalCount, HashOfIndex());
    for (int32_t i = 0; i < FTotalCount; ++i) {
        const std::uint8_t* rec = Rec(i);
        if (!rec || (rec[6] & (kRich | kFarEast))) continue;
        TXLSUnits u = Units(rec);
        uint32_t h = TXLSStringHash::HashOf(u);
        // Stays kNoSlot when a match is found or the look-up is skipped, and Put then searches for
        // a slot itself. The first match sets Repeats for the rest of the build, and each repeated
        // text still gets its own entry.
        std::size_t free = TXLSStringHash::kNoSlot;
        if (!FHashTable.Repeats &&
            FHashTable.Find(
                h, [&](int32_t j) { return SameUnits(Units(Rec(j)), u); }, &free) >= 0)
            FHashTable.Repeats = true;
        FHashTable.Add(h, i, HashOfIndex(), free);
    }
    FHashValid = true;
}

// ---- Record readers -------------------------------------------------------------------------

int32_t TXc12DataSST::RefCount(const std::uint8_t* ARec) {
    int32_t rc;
    std::memcpy(&rc, ARec, 4);
    return rc;
}

uint16_t TXc12DataSST::Len(const std::uint8_t* ARec) {
    uint16_t n;
    std::memcpy(&n, ARec + 4, 2);
    return n;
}

const std::uint8_t* TXc12DataSST::GetDataPointer(const std::uint8_t* ARec) {
    return ARec + DataOffset(ARec[6]);
}

TXLSUnits TXc12DataSST::Units(const std::uint8_t* ARec) {
    const std::uint8_t* d = GetDataPointer(ARec);
    // The pointer may be odd, so the units are to be read through At or memcpy.
    if (ARec[6] & kUnicode) return {nullptr, reinterpret_cast<const char16_t*>(d), Len(ARec)};
    return {d, nullptr, Len(ARec)};
}

std::string TXc12DataSST::GetText(const std::uint8_t* ARec) {
    TXLSUnits u = Units(ARec);
    if (u.Bytes) {
        bool ascii = true;
        for (std::size_t i = 0; i < u.Len; ++i)
            ascii &= u.Bytes[i] < 0x80;
        if (ascii) return std::string(reinterpret_cast<const char*>(u.Bytes), u.Len);
        std::string out;
        // Units from 0x80 to 0xFF take two bytes in UTF-8, so twice the length is enough: 0xE9
        // becomes C3 A9.
        out.reserve(u.Len * 2);
        for (std::size_t i = 0; i < u.Len; ++i)
            rtl::AppendUtf8(out, u.Bytes[i]);
        return out;
    }
    std::u16string w(u.Len, u'\0');
    std::memcpy(w.data(), u.Words, u.Len * 2);
    return rtl::Utf16ToUtf8(w);
}

int32_t TXc12DataSST::GetFontRunsCount(const std::uint8_t* ARec) {
    if (!(ARec[6] & kRich)) return 0;
    uint16_t n;
    std::memcpy(&n, ARec + 8, 2);
    return n;
}

std::size_t TXc12DataSST::FontRunBytes(const std::uint8_t* ARec) {
    return (ARec[6] & kRich) ? RunSize(ARec[6]) : 0;
}

TXc12FontRun TXc12DataSST::GetFontRun(const std::uint8_t* ARec, int32_t AIndex) const {
    // AIndex is not checked and has to be below GetFontRunsCount; a larger one would read the
    // bytes after the runs.
    const std::uint8_t* p = GetDataPointer(ARec) +
                            std::size_t(Len(ARec)) * ((ARec[6] & kUnicode) ? 2 : 1) +
                            std::size_t(AIndex) * RunSize(ARec[6]);
    TXc12FontRun r;
    uint32_t font;
    ReadRun(p, ARec[6], r.Index, font);
    r.Font = FRunFonts[font];
    return r;
}

TXc12DynFontRunArray TXc12DataSST::GetFontRuns(const std::uint8_t* ARec) const {
    TXc12DynFontRunArray runs(static_cast<std::size_t>(GetFontRunsCount(ARec)));
    for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i] = GetFontRun(ARec, static_cast<int32_t>(i));
    return runs;
}

std::size_t TXc12DataSST::RecordSize(const std::uint8_t* ARec) {
    // This has to match the size that NewRecord asked for, as Repack copies this many bytes and
    // FreeRecord counts them as dead. Plain "abc" takes 7 + 3 = 10 bytes; with two narrow runs it
    // takes 10 + 3 + 4 = 17.
    std::size_t size = DataOffset(ARec[6]) +
                       std::size_t(Len(ARec)) * ((ARec[6] & kUnicode) ? 2 : 1) +
                       std::size_t(GetFontRunsCount(ARec)) * RunSize(ARec[6]);
    if (ARec[6] & kFarEast) {
        uint64_t farEast;
        std::memcpy(&farEast, ARec + ((ARec[6] & kRich) ? 16 : 8), 8);
        size += farEast;
    }
    return size;
}

TXc12PhoneticText TXc12DataSST::GetPhonetic(const std::uint8_t* ARec) {
    TXc12PhoneticText ph;
    if (!(ARec[6] & kFarEast)) return ph;
    // The data follows the characters and font runs; its size field is not needed to read it.
    const std::uint8_t* p = GetDataPointer(ARec) +
                            std::size_t(Len(ARec)) * ((ARec[6] & kUnicode) ? 2 : 1) +
                            std::size_t(GetFontRunsCount(ARec)) * RunSize(ARec[6]);
    // Copies one field and moves p past it, so the calls below have to keep the order in which
    // PackPhonetic wrote the fields.
    auto get = [&p](auto& v) {
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
    };
    uint8_t has = 0;
    uint32_t n = 0;
    get(has);
    get(ph.FontId);
    get(ph.Type);
    get(ph.Alignment);
    get(n);
    ph.HasProps = has != 0;
    ph.Runs.resize(n);
    for (TXc12PhoneticRun& r : ph.Runs) {
        uint32_t len = 0;
        get(r.Sb);
        get(r.Eb);
        get(len);
        // The length counts bytes, not characters, and the text is copied, so the result stays
        // valid after the record is moved or freed.
        r.Text.assign(reinterpret_cast<const char*>(p), len);
        p += len;
    }
    return ph;
}

bool SSTStringIsRichStr(const std::uint8_t* ARec) {
    return (ARec[6] & kRich) != 0;
}

} // namespace xls
