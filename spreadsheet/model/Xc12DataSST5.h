// The shared-string table: every text a cell shows, once per index, as a packed,
// reference-counted record. Plain texts stored by cells are found again through a hash and
// share an index; texts read from a file and rich texts each get their own index.
//
// Records lie one after another in large blocks (TXLSRecordArena); the table keeps per index
// the record's place as a 4-byte handle (block number and offset). A released record's bytes
// lie unused until an add finds more dead bytes than live ones and repacks the live records
// into fresh blocks in index order.
//
// Record layout (little-endian, unaligned; byte 6, Options, selects it; bit 0 UTF-16
// characters, bit 2 far-east data, bit 3 font runs, bit 4 wide runs, bit 5 narrow runs):
//   0: RefCount int32   4: Len uint16 (characters)   6: Options uint8
//   options 0/1:  characters at 7
//   options 8/9:  8: FormatCount uint16; characters at 10
//   options 4/5:  8: FarEastDataSize uint64; characters at 16
//   options 12/13: 8: FormatCount; 16: FarEastDataSize; characters at 24
// 8-bit characters are code units 0..255. Rich forms: FormatCount runs follow the characters,
// each its Index and its font as a number in the table's list of run fonts: 4 bytes (uint16,
// uint16); with bit 5 set (every Index and font number at most 255) 2 bytes (uint8, uint8);
// with bit 4 set (an Index outside 0..65535 or a font number over 65535) 8 bytes (int32,
// uint32). A repack never raises a font number, so a record keeps its form. The record holds
// one use of each run's font. Far-east forms:
// FarEastDataSize bytes of phonetic text follow the characters and runs: uint8 HasProps,
// int32 FontId, uint8 Type, uint8 Alignment, uint32 run count, then per run int32 Sb, int32 Eb,
// uint32 byte length and the UTF-8 bytes.
#pragma once

#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xls {

class TXc12DataStyleSheet;

// A phonetic run: positions Sb..Eb of the base text and its phonetic text.
struct TXc12PhoneticRun {
    int32_t Sb = 0, Eb = 0;
    std::string Text;
    bool operator==(const TXc12PhoneticRun&) const = default;
};
using TXc12DynPhoneticRunArray = std::vector<TXc12PhoneticRun>;

// The phonetic text of a shared string as a file gives it: its runs and, when given, its
// phonetic properties (the font id, and type and alignment by their position in the file's
// enumerations).
struct TXc12PhoneticText {
    TXc12DynPhoneticRunArray Runs;
    bool HasProps = false;
    int32_t FontId = -1;
    uint8_t Type = 1;      // fullwidthKatakana
    uint8_t Alignment = 1; // left
    bool Empty() const { return Runs.empty() && !HasProps; }
    bool operator==(const TXc12PhoneticText&) const = default;
};

// A record's text in UTF-16 code units as the table stores them: 8-bit or 16-bit.
struct TXLSUnits {
    const std::uint8_t* Bytes = nullptr; // 8-bit units, or
    const char16_t* Words = nullptr;     // 16-bit units (unaligned in records: read by memcpy)
    std::size_t Len = 0;
    char16_t At(std::size_t i) const;
};

// Open-addressing index of the table's plain records by their text. A slot is 4 bytes: the
// record index + 1 in its low FIndexBits bits (0: a free slot) and the hash's low bits above
// them as a tag, which rules out nearly every unequal text without reading its record. Where
// a slot's whole hash is needed (growing, removing) the caller's AHashOfIndex computes it
// again from the record. The index bits widen as indexes grow, so no index is too large.
class TXLSStringHash {
public:
    static uint32_t HashOf(const TXLSUnits& U);
    void Clear();
    std::size_t Count() const { return FCount; }
    std::size_t Bytes() const { return FSlots.capacity() * sizeof(uint32_t); }
    // Room for ACount entries with indexes below AIndexes, so that adding them rebuilds nothing.
    template <class H> void Reserve(std::size_t ACount, int32_t AIndexes, H AHashOfIndex);
    static constexpr std::size_t kNoSlot = ~std::size_t(0);
    // The index of a text equal by AEqual (-1: none). AFree, when given, gets the free slot
    // the search ended on (kNoSlot when it found one without repeats), which Add takes as long
    // as nothing was added or removed since.
    template <class Eq> int32_t Find(uint32_t AHash, Eq AEqual, std::size_t* AFree = nullptr) const;
    template <class H>
    void Add(uint32_t AHash, int32_t AIndex, H AHashOfIndex, std::size_t AFree = kNoSlot);
    // Removes the entry of that index (never another's with the same text).
    template <class H> bool Remove(uint32_t AHash, int32_t AIndex, H AHashOfIndex);
    // Some text stands at more than one index (a file repeated it).
    bool Repeats = false;

private:
    template <class H> void Rebuild(std::size_t ASlots, int ABits, H AHashOfIndex);
    void Put(uint32_t AHash, int32_t AIndex, std::size_t AFree);
    std::size_t Home(uint32_t AHash) const;
    uint32_t Tag(uint32_t AHash) const {
        return static_cast<uint32_t>(AHash & ((uint64_t(1) << (32 - FIndexBits)) - 1));
    }
    uint32_t TagOf(uint32_t ASlot) const {
        return static_cast<uint32_t>(uint64_t(ASlot) >> FIndexBits);
    }
    int32_t IndexOf(uint32_t ASlot) const {
        return static_cast<int32_t>((ASlot & ((uint64_t(1) << FIndexBits) - 1)) - 1);
    }
    std::vector<uint32_t> FSlots;
    std::size_t FCount = 0;
    int FShift = 64;     // 64 - log2 of the slot count
    int FIndexBits = 16; // 1..32
};

// Blocks of memory handed out in pieces, freed only all at once. Blocks grow from 4 KB to
// 64 KB (so at most one block's worth lies unused); a piece over a quarter of the block size
// gets a block of its own, so a long text never strands the rest of the current block. A piece
// is known by its handle: block number times 65,536 plus its offset in the block. Handles stay
// valid until Clear; addresses until Clear or Trim. More than 65,536 blocks (over 1 GB of
// records) raise EXLSError.
class TXLSRecordArena {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF; // never a piece's handle
    // A piece of ASize bytes: its handle, and its address in APiece. Inline: a file's texts
    // are added one after another, nearly all cut from the open block.
    std::uint32_t Alloc(std::size_t ASize, std::uint8_t*& APiece) {
        if (ASize > FLeft) return AllocBlock(ASize, APiece);
        const auto handle = static_cast<std::uint32_t>((FOpen << 16) | FUsed);
        APiece = FBlocks[FOpen].get() + FUsed;
        FUsed += ASize;
        FLeft -= ASize;
        FBytes += ASize;
        return handle;
    }
    std::uint8_t* At(std::uint32_t AHandle) const {
        return FBlocks[AHandle >> 16].get() + (AHandle & 0xFFFF);
    }
    void Clear();
    // The open block shrunk to the bytes handed out from it (handles stay, addresses move).
    void Trim();
    std::size_t Bytes() const { return FBytes; } // handed out since the last Clear

private:
    static constexpr std::size_t kFirstBlock = 4096, kMaxBlock = 65536, kMaxBlocks = 65536;
    std::uint32_t NewBlock(std::size_t ASize);
    // Alloc when the open block has no room: a new open block, or a block of its own.
    std::uint32_t AllocBlock(std::size_t ASize, std::uint8_t*& APiece);
    std::vector<std::unique_ptr<std::uint8_t[]>> FBlocks;
    std::uint32_t FOpen = 0; // the block pieces are cut from (when FLeft > 0)
    std::size_t FUsed = 0;   // bytes handed out from it
    std::size_t FLeft = 0;   // bytes left in it
    std::size_t FBlockSize = kFirstBlock;
    std::size_t FBytes = 0;
};

class TXc12DataSST : public TXc12Data {
public:
    explicit TXc12DataSST(TXc12DataStyleSheet* AStyles);
    ~TXc12DataSST() override;
    TXc12DataSST(const TXc12DataSST&) = delete;
    TXc12DataSST& operator=(const TXc12DataSST&) = delete;

    void Clear();
    // Builds the hash after a file was read, and gives back the spare room of the growing
    // index and block.
    void AfterRead() {
        BuildHash();
        ShrinkToFit();
    }
    // Gives back the index's spare room and the unused tail of the open block, after many
    // texts were added at once (record addresses move, indexes stay).
    void ShrinkToFit();
    // Room in the index for ACount more texts, so that adding them moves nothing (a file's
    // count of its strings, bounded by the caller by what the file can hold).
    void Reserve(std::size_t ACount);

    // A text a program stores in a cell: an equal plain text's index, else a new record at
    // the lowest free slot. The caller takes its use with UsesString. Texts longer than
    // 65,535 UTF-16 units raise EXLSError.
    int32_t AddString(std::string_view S);
    // A plain shared string of a file: appended, not looked up.
    int32_t FileAddString(std::string_view S);
    // A rich text: appended; the runs' font uses pass to the record. More than 65,535 runs
    // raise EXLSError.
    int32_t AddFormattedString(std::string_view S, const TXc12FontRun* ARuns, int32_t ACount);
    int32_t AddFormattedString(std::string_view S, const TXc12DynFontRunArray& ARuns) {
        return AddFormattedString(S, ARuns.data(), static_cast<int32_t>(ARuns.size()));
    }
    // A shared string of a file with phonetic text: appended, kept out of the look-up of
    // plain texts; with runs as AddFormattedString.
    int32_t FileAddPhoneticString(std::string_view S, const TXc12FontRun* ARuns, int32_t ACount,
                                  const TXc12PhoneticText& APhonetic);
    // Raw characters without control characters (but line feed; 16-bit: and CR).
    int32_t AddRawString(int32_t ACount, const std::uint8_t* ABytes);
    int32_t AddRawString(int32_t ACount, const char16_t* AWords);

    // The record at an index (nullptr for an empty slot); EXLSError "Index out of range".
    // The address is valid until the next text is added (an add may repack the records),
    // ShrinkToFit, or the table is cleared.
    const std::uint8_t* GetItems(int32_t AIndex) const;
    std::string GetItemText(int32_t AIndex) const;
    // The text of an index, or ADefault for an index outside the table or an empty slot.
    std::string GetItemTextDef(int32_t AIndex, const std::string& ADefault = {}) const;
    bool GetIsFormatted(int32_t AIndex) const;
    bool IsUnicode(std::string_view S) const;
    // Plain texts whose code units are all at most 255 are stored in the 8-bit forms (on from
    // construction); off, new texts are stored in 16-bit units. Look-ups find either form.
    bool Compress() const { return FCompress; }
    void SetCompress(bool AValue) { FCompress = AValue; }

    void UsesString(int32_t AIndex);
    void ReleaseString(int32_t AIndex);

    int32_t Count() const { return FTotalCount; }
    int32_t FreeCount() const { return static_cast<int32_t>(FFree.size()); }
    std::size_t HashCount() const { return FHashTable.Count(); }
    std::size_t HashBytes() const { return FHashTable.Bytes(); }
    bool HashValid() const { return FHashValid; }
    // Bytes of the blocks' records, live and released (a repack drops the released ones).
    std::size_t RecordBytes() const { return FArena.Bytes(); }
    // Index entries the table has room for without growing.
    std::size_t IndexCapacity() const { return FSST.capacity(); }
    // Set for a workbook of the 97 file format; texts are kept the same either way (the XML
    // writer escapes what would read as "_xHHHH_").
    bool IsExcel97 = false;

    // ---- Record readers (any of the eight forms) ----
    static std::string GetText(const std::uint8_t* ARec);
    // EXLSError "SST: Unhandled string type." for another option value.
    static const std::uint8_t* GetDataPointer(const std::uint8_t* ARec);
    static int32_t GetFontRunsCount(const std::uint8_t* ARec);
    // A run of a record of this table (the font is looked up in the table's list).
    TXc12FontRun GetFontRun(const std::uint8_t* ARec, int32_t AIndex) const;
    // All runs of a record of this table; empty for a plain record.
    TXc12DynFontRunArray GetFontRuns(const std::uint8_t* ARec) const;
    // The record's phonetic text; empty for a record without far-east data.
    static TXc12PhoneticText GetPhonetic(const std::uint8_t* ARec);
    static int32_t RefCount(const std::uint8_t* ARec);
    static uint16_t Len(const std::uint8_t* ARec);
    // The record's form (one of the eight), without the form of its runs.
    static std::uint8_t Options(const std::uint8_t* ARec) { return ARec[6] & 15; }
    // Bytes of each font run of the record: 2, 4 or 8 (0 for a record without runs).
    static std::size_t FontRunBytes(const std::uint8_t* ARec);
    static TXLSUnits Units(const std::uint8_t* ARec);
    // The record's size in bytes, header to the end of its far-east data.
    static std::size_t RecordSize(const std::uint8_t* ARec);

private:
    bool FCompress = true;
    // A new record in the blocks: header and characters; the caller fills runs and far-east
    // data. ARunForm is the runs' form bit (none: 4-byte runs). Its handle goes to AHandle.
    std::uint8_t* NewRecord(const TXLSUnits& AUnits, bool ARich, int32_t ARuns,
                            std::uint8_t ARunForm, uint64_t AFarEast, std::uint32_t& AHandle);
    // The runs' font numbers (adding fonts to the list), and the smallest form that holds
    // them and the runs' positions (bit 4, bit 5 or none).
    std::uint8_t NumberRuns(const TXc12FontRun* ARuns, int32_t ACount,
                            std::vector<uint32_t>& ANumbers);
    void PutRuns(std::uint8_t* ADest, const TXc12FontRun* ARuns, int32_t ACount,
                 const std::vector<uint32_t>& ANumbers, std::uint8_t ARunForm);
    // Adds a rich or far-east record (APhonetic: far-east data, empty for none).
    int32_t AddRecord(std::string_view S, const TXc12FontRun* ARuns, int32_t ACount, bool ARich,
                      const std::string& APhonetic);
    uint32_t RunFontNumber(TXc12Font* AFont);
    std::uint8_t* Rec(int32_t AIndex) const {
        const std::uint32_t h = FSST[static_cast<std::size_t>(AIndex)];
        return h == TXLSRecordArena::kNone ? nullptr : FArena.At(h);
    }
    // The hash of a live plain record's text, for the hash's rebuilds and removals.
    auto HashOfIndex() const {
        return [this](int32_t AIndex) { return TXLSStringHash::HashOf(Units(Rec(AIndex))); };
    }
    bool Live(int32_t AIndex) const {
        return FSST[static_cast<std::size_t>(AIndex)] != TXLSRecordArena::kNone;
    }
    int32_t Append(std::uint32_t AHandle) {
        if (FSST.size() == FSST.capacity()) GrowIndex();
        FSST.push_back(AHandle);
        return FTotalCount++;
    }
    void GrowIndex();
    int32_t PutAtFreeOrEnd(std::uint32_t AHandle);
    void AfterAdd();
    void Repack();
    void BuildHash();
    void FreeRecord(int32_t AIndex);

    TXc12DataStyleSheet* FStyles;
    TXLSStringHash FHashTable;
    bool FHashValid = false;
    TXLSRecordArena FArena;
    std::size_t FDeadBytes = 0; // bytes of released records still in the blocks
    // The record handle per index (kNone for an empty slot); as long as the table (Count).
    std::vector<std::uint32_t> FSST;
    int32_t FTotalCount = 0;
    std::set<int32_t> FFree; // empty slots below FTotalCount, lowest first
    // The fonts runs refer to by number; a repack drops the unused ones, keeping the order (so
    // no number grows).
    std::vector<TXc12Font*> FRunFonts;
    std::unordered_map<const TXc12Font*, uint32_t> FRunFontNumbers;
    const TXc12Font* FLastRunFont = nullptr; // the font RunFontNumber last looked up
    uint32_t FLastRunNumber = 0;
    std::vector<uint32_t> FNumbers; // the font numbers of the runs being added
};

bool SSTStringIsRichStr(const std::uint8_t* ARec);

// Whether every byte of a text is below 0x80, eight at a time.
inline bool SSTIsAscii(std::string_view s) {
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

} // namespace xls
