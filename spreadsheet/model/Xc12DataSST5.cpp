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

constexpr std::uint8_t kUnicode = 1, kFarEast = 4, kRich = 8;
constexpr std::size_t kRunSize = 8; // Index int32, font number uint32

std::size_t DataOffset(std::uint8_t options) {
    switch (options) {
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
// Whether every byte is below 0x80, eight at a time.
bool IsAscii(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        any |= w;
    }
    for (; n > 0; ++p, --n)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

TXLSUnits MakeUnits(std::string_view s, std::string& latin, std::u16string& wide) {
    if (IsAscii(s)) return {reinterpret_cast<const std::uint8_t*>(s.data()), nullptr, s.size()};
    wide = rtl::Utf8ToUtf16(s);
    bool narrow = true;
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
    for (std::size_t i = 0; i < a.Len; ++i)
        if (a.At(i) != b.At(i)) return false;
    return true;
}

void CheckLength(std::size_t ALen) {
    if (ALen > 0xFFFF) throw EXLSError("Text longer than 65535 characters");
}

// The phonetic text packed as the far-east data of a record.
std::string PackPhonetic(const TXc12PhoneticText& APh) {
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
    std::memcpy(&c, reinterpret_cast<const char*>(Words) + 2 * i, 2);
    return c;
}

// ---- Hash -----------------------------------------------------------------------------------

uint32_t TXLSStringHash::HashOf(const TXLSUnits& U) {
    uint32_t h = 0;
    if (U.Bytes) {
        for (std::size_t i = 0; i < U.Len; ++i)
            h = std::rotl(h, 2) ^ U.Bytes[i];
    } else {
        for (std::size_t i = 0; i < U.Len; ++i)
            h = std::rotl(h, 2) ^ U.At(i);
    }
    return h;
}

void TXLSStringHash::Clear() {
    Repeats = false;
    FSlots.clear();
    FCount = 0;
    FShift = 64;
}

// Fibonacci hashing: the high bits of the product, as the text hash's low bits depend on the
// last characters only (texts that end alike would crowd one cluster).
std::size_t TXLSStringHash::Home(uint32_t AHash) const {
    return static_cast<std::size_t>((uint64_t(AHash) * 0x9E3779B97F4A7C15ull) >> FShift);
}

// Among equal texts (a file may repeat one) the highest index answers; without repeats the
// first match is the only one.
template <class Eq> int32_t TXLSStringHash::Find(uint32_t AHash, Eq AEqual) const {
    if (FSlots.empty()) return -1;
    std::size_t mask = FSlots.size() - 1;
    int32_t best = -1;
    for (std::size_t i = Home(AHash); FSlots[i].Index >= 0; i = (i + 1) & mask) {
        if (FSlots[i].Hash == AHash && FSlots[i].Index > best && AEqual(FSlots[i].Index)) {
            best = FSlots[i].Index;
            if (!Repeats) break;
        }
    }
    return best;
}

void TXLSStringHash::Add(uint32_t AHash, int32_t AIndex) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) Grow(); // at most three quarters full
    std::size_t mask = FSlots.size() - 1;
    std::size_t i = Home(AHash);
    while (FSlots[i].Index >= 0)
        i = (i + 1) & mask;
    FSlots[i] = {AHash, AIndex};
    ++FCount;
}

bool TXLSStringHash::Remove(uint32_t AHash, int32_t AIndex) {
    if (FSlots.empty()) return false;
    std::size_t mask = FSlots.size() - 1;
    std::size_t i = Home(AHash);
    while (FSlots[i].Index >= 0 && FSlots[i].Index != AIndex)
        i = (i + 1) & mask;
    if (FSlots[i].Index < 0) return false;
    // Backward-shift deletion: later entries of the cluster move up, no tombstones.
    for (std::size_t j = (i + 1) & mask; FSlots[j].Index >= 0; j = (j + 1) & mask) {
        std::size_t home = Home(FSlots[j].Hash);
        if (((j - home) & mask) >= ((j - i) & mask)) {
            FSlots[i] = FSlots[j];
            i = j;
        }
    }
    FSlots[i] = TEntry{};
    --FCount;
    return true;
}

void TXLSStringHash::Grow() {
    std::vector<TEntry> old;
    old.swap(FSlots);
    FSlots.assign(std::max<std::size_t>(64, old.size() * 2), TEntry{});
    FShift = 64 - std::countr_zero(FSlots.size());
    FCount = 0;
    for (const TEntry& e : old)
        if (e.Index >= 0) Add(e.Hash, e.Index);
}

// ---- Blocks ---------------------------------------------------------------------------------

std::uint8_t* TXLSRecordArena::Alloc(std::size_t ASize) {
    FBytes += ASize;
    if (ASize <= FLeft) {
        std::uint8_t* p = FNext;
        FNext += ASize;
        FLeft -= ASize;
        return p;
    }
    if (ASize > FBlockSize / 4) { // a block of its own; the current block stays open
        FBlocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(ASize));
        return FBlocks.back().get();
    }
    FBlocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(FBlockSize));
    FNext = FBlocks.back().get() + ASize;
    FLeft = FBlockSize - ASize;
    FBlockSize = std::min(FBlockSize * 2, kMaxBlock);
    return FBlocks.back().get();
}

void TXLSRecordArena::Clear() {
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FNext = nullptr;
    FLeft = 0;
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
    for (int32_t i = 0; i < FTotalCount; ++i)
        if (FSST[static_cast<std::size_t>(i)]) FreeRecord(i);
    FSST.clear();
    FSST.shrink_to_fit();
    FTotalCount = 0;
    FFree.clear();
    FHashTable.Clear();
    FHashValid = false;
    FArena.Clear();
    FDeadBytes = 0;
    FRunFonts.clear();
    FRunFontNumbers.clear();
}

// A new record in the blocks: header and characters; the caller fills runs and far-east data.
std::uint8_t* TXc12DataSST::NewRecord(const TXLSUnits& u, bool ARich, int32_t ARuns,
                                      uint64_t AFarEast) {
    CheckLength(u.Len);
    std::uint8_t options = static_cast<std::uint8_t>(
        (u.Words ? kUnicode : 0) | (ARich ? kRich : 0) | (AFarEast ? kFarEast : 0));
    std::size_t off = DataOffset(options), chars = u.Len * (u.Words ? 2 : 1);
    std::uint8_t* rec = FArena.Alloc(off + chars + std::size_t(ARuns) * kRunSize + AFarEast);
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
    return rec;
}

uint32_t TXc12DataSST::RunFontNumber(TXc12Font* AFont) {
    if (!FRunFonts.empty() && FRunFonts.back() == AFont) // runs mostly repeat the last font
        return static_cast<uint32_t>(FRunFonts.size() - 1);
    auto [it, added] = FRunFontNumbers.try_emplace(AFont, static_cast<uint32_t>(FRunFonts.size()));
    if (added) FRunFonts.push_back(AFont);
    return it->second;
}

void TXc12DataSST::PutRuns(std::uint8_t* ADest, const TXc12FontRun* ARuns, int32_t ACount) {
    for (int32_t i = 0; i < ACount; ++i, ADest += kRunSize) {
        uint32_t font = RunFontNumber(ARuns[i].Font);
        std::memcpy(ADest, &ARuns[i].Index, 4);
        std::memcpy(ADest + 4, &font, 4);
    }
}

int32_t TXc12DataSST::Append(std::uint8_t* ARec) {
    if (FSST.size() <= static_cast<std::size_t>(FTotalCount))
        FSST.resize(std::max<std::size_t>(256, FSST.size() * 3 / 2));
    FSST[static_cast<std::size_t>(FTotalCount)] = ARec;
    return FTotalCount++;
}

int32_t TXc12DataSST::PutAtFreeOrEnd(std::uint8_t* ARec) {
    if (FFree.empty()) return Append(ARec);
    int32_t idx = *FFree.begin();
    FFree.erase(FFree.begin());
    FSST[static_cast<std::size_t>(idx)] = ARec;
    return idx;
}

// Called at the end of every add, when no caller's input can point into the blocks any more.
void TXc12DataSST::AfterAdd() {
    if (FDeadBytes > 65536 && FDeadBytes > FArena.Bytes() - FDeadBytes) Repack();
}

// Copies the live records into fresh blocks in index order and renumbers the run fonts.
void TXc12DataSST::Repack() {
    TXLSRecordArena fresh;
    std::vector<TXc12Font*> fonts;
    std::unordered_map<const TXc12Font*, uint32_t> numbers;
    for (int32_t i = 0; i < FTotalCount; ++i) {
        std::uint8_t*& slot = FSST[static_cast<std::size_t>(i)];
        if (!slot) continue;
        const std::size_t size = RecordSize(slot);
        std::uint8_t* rec = fresh.Alloc(size);
        std::memcpy(rec, slot, size);
        slot = rec;
        if (!(rec[6] & kRich)) continue;
        std::uint8_t* run = rec + DataOffset(rec[6]) + Len(rec) * ((rec[6] & kUnicode) ? 2 : 1);
        for (int32_t k = GetFontRunsCount(rec); k > 0; --k, run += kRunSize) {
            uint32_t font;
            std::memcpy(&font, run + 4, 4);
            auto [it, added] =
                numbers.try_emplace(FRunFonts[font], static_cast<uint32_t>(fonts.size()));
            if (added) fonts.push_back(FRunFonts[font]);
            std::memcpy(run + 4, &it->second, 4);
        }
    }
    FArena = std::move(fresh);
    FDeadBytes = 0;
    FRunFonts = std::move(fonts);
    FRunFontNumbers = std::move(numbers);
}

int32_t TXc12DataSST::AddString(std::string_view S) {
    if (!FHashValid) BuildHash();
    // Texts are kept as they read: the XML writer escapes what would read as "_xHHHH_".
    std::string latin;
    std::u16string wide;
    TXLSUnits u = MakeUnits(S, latin, wide);
    uint32_t h = TXLSStringHash::HashOf(u);
    int32_t found = FHashTable.Find(
        h, [&](int32_t i) { return SameUnits(Units(FSST[static_cast<std::size_t>(i)]), u); });
    if (found >= 0) return found;
    int32_t idx = PutAtFreeOrEnd(NewRecord(u, false, 0));
    FHashTable.Add(h, idx);
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::FileAddString(std::string_view S) {
    std::string latin;
    std::u16string wide;
    int32_t idx = Append(NewRecord(MakeUnits(S, latin, wide), false, 0));
    FHashValid = false; // a later look-up rebuilds it with this text
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::AddFormattedString(std::string_view S, const TXc12FontRun* ARuns,
                                         int32_t ACount) {
    if (ACount < 0 || ACount > 0xFFFF) throw EXLSError("Too many font runs in a text");
    std::string latin;
    std::u16string wide;
    TXLSUnits u = MakeUnits(S, latin, wide);
    std::uint8_t* rec = NewRecord(u, true, ACount);
    PutRuns(rec + DataOffset(rec[6]) + u.Len * (u.Words ? 2 : 1), ARuns, ACount);
    int32_t idx = Append(rec);
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::FileAddPhoneticString(std::string_view S, const TXc12FontRun* ARuns,
                                            int32_t ACount, const TXc12PhoneticText& APhonetic) {
    if (ACount < 0 || ACount > 0xFFFF) throw EXLSError("Too many font runs in a text");
    const std::string data = PackPhonetic(APhonetic);
    std::string latin;
    std::u16string wide;
    TXLSUnits u = MakeUnits(S, latin, wide);
    std::uint8_t* rec = NewRecord(u, ACount > 0, ACount, data.size());
    std::uint8_t* p = rec + DataOffset(rec[6]) + u.Len * (u.Words ? 2 : 1);
    PutRuns(p, ARuns, ACount);
    std::memcpy(p + std::size_t(ACount) * kRunSize, data.data(), data.size());
    FHashValid = false;
    int32_t idx = Append(rec);
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::AddRawString(int32_t ACount, const std::uint8_t* ABytes) {
    std::string kept;
    for (int32_t i = 0; i < std::min(ACount, 32768); ++i)
        if (ABytes[i] > 31 || ABytes[i] == 10) kept += static_cast<char>(ABytes[i]);
    TXLSUnits u{reinterpret_cast<const std::uint8_t*>(kept.data()), nullptr, kept.size()};
    int32_t idx = Append(NewRecord(u, false, 0));
    AfterAdd();
    return idx;
}

int32_t TXc12DataSST::AddRawString(int32_t ACount, const char16_t* AWords) {
    std::u16string kept;
    for (int32_t i = 0; i < std::min(ACount, 16384); ++i)
        if (AWords[i] > 31 || AWords[i] == 10 || AWords[i] == 13) kept += AWords[i];
    TXLSUnits u{nullptr, kept.data(), kept.size()};
    int32_t idx = Append(NewRecord(u, false, 0));
    AfterAdd();
    return idx;
}

const std::uint8_t* TXc12DataSST::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= FTotalCount) throw EXLSError("Index out of range");
    return FSST[static_cast<std::size_t>(AIndex)];
}

std::string TXc12DataSST::GetItemText(int32_t AIndex) const {
    const std::uint8_t* rec = GetItems(AIndex);
    return rec ? GetText(rec) : std::string();
}

std::string TXc12DataSST::GetItemTextDef(int32_t AIndex, const std::string& ADefault) const {
    if (AIndex < 0 || AIndex >= FTotalCount || !FSST[static_cast<std::size_t>(AIndex)])
        return ADefault;
    return GetText(FSST[static_cast<std::size_t>(AIndex)]);
}

bool TXc12DataSST::GetIsFormatted(int32_t AIndex) const {
    const std::uint8_t* rec = GetItems(AIndex);
    return rec && SSTStringIsRichStr(rec);
}

bool TXc12DataSST::IsUnicode(std::string_view S) const {
    std::string latin;
    std::u16string wide;
    return MakeUnits(S, latin, wide).Words != nullptr;
}

void TXc12DataSST::UsesString(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= FTotalCount || !FSST[static_cast<std::size_t>(AIndex)])
        throw EXLSError("SST String is Nil");
    std::uint8_t* rec = FSST[static_cast<std::size_t>(AIndex)];
    int32_t rc = RefCount(rec) + 1;
    std::memcpy(rec, &rc, 4);
}

void TXc12DataSST::ReleaseString(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= FTotalCount || !FSST[static_cast<std::size_t>(AIndex)]) return;
    std::uint8_t* rec = FSST[static_cast<std::size_t>(AIndex)];
    int32_t rc = RefCount(rec) - 1;
    std::memcpy(rec, &rc, 4);
    if (rc >= 1) return;
    FreeRecord(AIndex);
    FFree.insert(AIndex);
    // Empty slots at the end are given back; a new text would take the same index either way.
    while (FTotalCount > 0 && !FSST[static_cast<std::size_t>(FTotalCount - 1)])
        FFree.erase(--FTotalCount);
}

// Releases the record's run fonts or its hash entry; its bytes count as dead until a repack.
void TXc12DataSST::FreeRecord(int32_t AIndex) {
    std::uint8_t*& rec = FSST[static_cast<std::size_t>(AIndex)];
    if (SSTStringIsRichStr(rec)) {
        TXc12DynFontRunArray runs = GetFontRuns(rec);
        if (FStyles) FStyles->XFEditor().FreeFonts(runs.data(), static_cast<int32_t>(runs.size()));
    } else if (FHashValid && !(rec[6] & kFarEast)) {
        FHashTable.Remove(TXLSStringHash::HashOf(Units(rec)), AIndex);
    }
    FDeadBytes += RecordSize(rec);
    rec = nullptr;
}

void TXc12DataSST::BuildHash() {
    FHashTable.Clear();
    for (int32_t i = 0; i < FTotalCount; ++i) {
        const std::uint8_t* rec = FSST[static_cast<std::size_t>(i)];
        if (!rec || (rec[6] & (kRich | kFarEast))) continue;
        TXLSUnits u = Units(rec);
        uint32_t h = TXLSStringHash::HashOf(u);
        if (!FHashTable.Repeats && FHashTable.Find(h, [&](int32_t j) {
                return SameUnits(Units(FSST[static_cast<std::size_t>(j)]), u);
            }) >= 0)
            FHashTable.Repeats = true;
        FHashTable.Add(h, i);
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

TXc12FontRun TXc12DataSST::GetFontRun(const std::uint8_t* ARec, int32_t AIndex) const {
    const std::uint8_t* p = GetDataPointer(ARec) +
                            std::size_t(Len(ARec)) * ((ARec[6] & kUnicode) ? 2 : 1) +
                            std::size_t(AIndex) * kRunSize;
    TXc12FontRun r;
    uint32_t font;
    std::memcpy(&r.Index, p, 4);
    std::memcpy(&font, p + 4, 4);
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
    std::size_t size = DataOffset(ARec[6]) +
                       std::size_t(Len(ARec)) * ((ARec[6] & kUnicode) ? 2 : 1) +
                       std::size_t(GetFontRunsCount(ARec)) * kRunSize;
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
                            std::size_t(GetFontRunsCount(ARec)) * kRunSize;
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
        r.Text.assign(reinterpret_cast<const char*>(p), len);
        p += len;
    }
    return ph;
}

bool SSTStringIsRichStr(const std::uint8_t* ARec) {
    return (ARec[6] & kRich) != 0;
}

} // namespace xls
