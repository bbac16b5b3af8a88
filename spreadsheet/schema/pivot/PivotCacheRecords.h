// The cache records part as a packed store: one ordered value array per record, values in
// document order (a value's position matches it to its cache field), each a kind byte and eight
// bytes of payload, texts pooled. A value carrying more than its v (formatting, member
// properties, tuples) is kept whole as its element object. Read r by r from the part and
// written back as read; a cache built from cells fills it.
#pragma once

#include "spreadsheet/foundation/vrkRuntime.h"
#include "spreadsheet/model/Xc12Common5.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pivot {

// The kinds of record values, in the order of their element names m n b e s d x.
enum TRecordValueKind : std::uint8_t {
    rvkMissing,
    rvkNumber,
    rvkBoolean,
    rvkError,
    rvkString,
    rvkDate,
    rvkIndex,
};

class TCT_PivotCacheRecords;

// One record: a view on the store.
class TCT_Record {
public:
    TCT_Record(const TCT_PivotCacheRecords& AStore, int AIndex) : FStore(AStore), FIndex(AIndex) {}
    int Count() const;
    TRecordValueKind Kind(int AValue) const;
    // False for a value read without v (written back without it).
    bool HasValue(int AValue) const;
    double AsNumber(int AValue) const; // n and d
    int32_t AsIndex(int AValue) const;
    bool AsBoolean(int AValue) const;
    std::string_view AsText(int AValue) const; // s and e
    // The element object of a value read with more than v, nullptr otherwise.
    TVRKBase* Element(int AValue) const;

private:
    // A value kept as its element object.
    double ElementNumber(int AValue) const;
    int32_t ElementIndex(int AValue) const;

    const TCT_PivotCacheRecords& FStore;
    int FIndex;
};

class TCT_PivotCacheRecords : public TVRKBase {
public:
    explicit TCT_PivotCacheRecords(TVRKDocBase* AOwner);
    ~TCT_PivotCacheRecords() override;

    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void ReadAttributes(TVRKReader& AReader) override;
    void WriteAttributes(TVrkWriteXML& AWriter) const override;
    void Write(TVrkWriteXML& AWriter) const override;
    // Plain records (r holding only values with at most a v each, or none) straight from the
    // part's bytes, as the rules read them; anything else is left to the rules.
    const char* ReadDirect(TVRKReader& AReader, const char* p, const char* end) override;
    // Empties the records and the extension list; count becomes 0. The kept root attributes
    // stay.
    void Clear();

    int Count() const { return static_cast<int>(FStarts.size()); }
    TCT_Record GetItems(int AIndex) const { return TCT_Record(*this, AIndex); }
    TCT_Record operator[](int AIndex) const { return GetItems(AIndex); }
    // The number of values held (all records).
    std::size_t ValueCount() const { return FKinds.size(); }
    // Bytes the store holds (values, record starts, pooled texts), for measuring.
    std::size_t ByteSize() const;

    // Building: room for the records and values about to be added, a new record, then its
    // values in field order.
    void Reserve(std::size_t ARecords, std::size_t AValues);
    void AddRecord() { FStarts.push_back(static_cast<std::uint32_t>(FKinds.size())); }
    void AddMissing() { Push(rvkMissing, 0); }
    void AddNumber(double AValue) { Push(rvkNumber, std::bit_cast<std::uint64_t>(AValue)); }
    void AddDate(rtl::TDateTime AValue) {
        Push(rvkDate, std::bit_cast<std::uint64_t>(static_cast<double>(AValue)));
    }
    void AddBoolean(bool AValue) { Push(rvkBoolean, AValue ? 1 : 0); }
    void AddError(std::string_view AText) { Push(rvkError, Pool(AText)); }
    void AddString(std::string_view AText) { Push(rvkString, Pool(AText)); }
    void AddIndex(int32_t AValue) { Push(rvkIndex, static_cast<std::uint32_t>(AValue)); }

    std::uint32_t FCount = 0; // count, as read or as built
    bool FCountRead = false;
    std::string FRootAttributes; // namespace declarations and prefixed attributes of the root
    std::vector<std::pair<std::string, std::string>> FKeptAttributes; // unprefixed unknown ones
    std::unique_ptr<TVRKBase> FExtLst; // a TCT_ExtensionList, made when met

private:
    friend class TCT_Record;
    class TRecordReader;
    class TValueReader;
    static constexpr std::uint8_t kNoValue = 0x80; // read without v
    static constexpr std::uint8_t kElement = 0x40; // kept as its element object

    void Push(std::uint8_t AKind, std::uint64_t APayload) {
        FKinds.push_back(AKind);
        FData.push_back(APayload);
    }
    void PushRead(int AKind, std::optional<std::string_view> AV);
    const char* ReadRecordDirect(const char* p, const char* end, std::string_view APrefix);
    std::uint32_t Pool(std::string_view AText);
    void GrowTextSlots();
    TVRKBase* MakeElement(TRecordValueKind AKind);
    TVRKBase* ToElement(std::size_t ASlot);
    void WriteElement(TVrkWriteXML& AWriter, std::size_t ASlot) const;

    std::size_t End(int ARecord) const {
        return ARecord + 1 < Count() ? FStarts[ARecord + 1] : FKinds.size();
    }

    std::vector<std::uint32_t> FStarts; // the first value of each record
    std::vector<std::uint8_t> FKinds;
    std::vector<std::uint64_t> FData; // double bits, index, Boolean, text id or element id
    std::deque<std::string> FTexts;   // by text id; a text never moves
    // The pooled texts' index: open addressing, text id + 1 (0 an empty slot), at most half
    // full.
    std::vector<std::uint32_t> FTextSlots;
    std::vector<std::unique_ptr<TVRKBase>> FElements;
    std::unique_ptr<TRecordReader> FRecordReader;
    std::unique_ptr<TValueReader> FValueReader;
    std::string FDirectText; // a v read directly that needed decoding
};

// The record accessors a pivot report calls for every record are inline; a value kept as its
// element object takes the slower way.
inline int TCT_Record::Count() const {
    assert(FIndex >= 0 && FIndex < FStore.Count());
    return static_cast<int>(FStore.End(FIndex) - FStore.FStarts[FIndex]);
}

inline TRecordValueKind TCT_Record::Kind(int AValue) const {
    assert(AValue >= 0 && AValue < Count());
    return static_cast<TRecordValueKind>(FStore.FKinds[FStore.FStarts[FIndex] + AValue] & 0x0F);
}

inline double TCT_Record::AsNumber(int AValue) const {
    const std::size_t i = FStore.FStarts[FIndex] + AValue;
    if (FStore.FKinds[i] & TCT_PivotCacheRecords::kElement) return ElementNumber(AValue);
    return std::bit_cast<double>(FStore.FData[i]);
}

inline int32_t TCT_Record::AsIndex(int AValue) const {
    const std::size_t i = FStore.FStarts[FIndex] + AValue;
    if (FStore.FKinds[i] & TCT_PivotCacheRecords::kElement) return ElementIndex(AValue);
    return static_cast<int32_t>(FStore.FData[i]);
}

// What the generated cache definition adds: its records, its id and its users.
class TPivotCacheDefinitionBase : public TVRKBase {
public:
    explicit TPivotCacheDefinitionBase(TVRKDocBase* AOwner, int AElements, int AAttributes)
        : TVRKBase(AOwner, AElements, AAttributes), FRecords(AOwner) {}
    int Use() { return ++FUsageCount; }
    int Release() { return --FUsageCount; }

    TCT_PivotCacheRecords FRecords;
    int FCacheId = 0;
    int FUsageCount = 0;
    std::string FRootAttributes; // namespace declarations and prefixed attributes of the root
};

} // namespace pivot
