// The packed cache records: reading r by r, writing back, building.
#include "spreadsheet/schema/pivot/PivotCacheRecords.h"

#include "spreadsheet/foundation/vrkDirectScan.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/schema/pivot/PvtValues.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
#include <optional>

namespace pivot {

namespace {

constexpr std::string_view kValueNames[] = {"m", "n", "b", "e", "s", "d", "x"};

int KindOf(std::string_view ALocal) {
    if (ALocal.size() != 1) return -1;
    switch (ALocal[0]) {
    case 'm':
        return rvkMissing;
    case 'n':
        return rvkNumber;
    case 'b':
        return rvkBoolean;
    case 'e':
        return rvkError;
    case 's':
        return rvkString;
    case 'd':
        return rvkDate;
    case 'x':
        return rvkIndex;
    }
    return -1;
}

} // namespace

// The value element being read when it holds children: they go to its element object, made
// from the packed value on the first child.
class TCT_PivotCacheRecords::TValueReader : public TVRKBase {
public:
    explicit TValueReader(TCT_PivotCacheRecords& AStore)
        : TVRKBase(nullptr, 0, 0), FStore(AStore) {}
    void Start(std::size_t ASlot) {
        FSlot = ASlot;
        FElement = nullptr;
    }
    TVRKBase* HandleElement(TVRKReader& AReader) override {
        if (!FElement) FElement = FStore.ToElement(FSlot);
        return FElement->HandleElement(AReader);
    }
    void AfterTag(TVRKReader& AReader) override {
        if (FElement) FElement->AfterTag(AReader);
    }
    void ReadAttributes(TVRKReader&) override {} // read by the record reader

private:
    TCT_PivotCacheRecords& FStore;
    std::size_t FSlot = 0;
    TVRKBase* FElement = nullptr;
};

// One r being read: its values go to the store in document order.
class TCT_PivotCacheRecords::TRecordReader : public TVRKBase {
public:
    explicit TRecordReader(TCT_PivotCacheRecords& AStore)
        : TVRKBase(nullptr, 0, 0), FStore(AStore) {}
    TVRKBase* HandleElement(TVRKReader& AReader) override;

private:
    TCT_PivotCacheRecords& FStore;
};

TVRKBase* TCT_PivotCacheRecords::TRecordReader::HandleElement(TVRKReader& AReader) {
    const int kind = AReader.Ns() == kNsMain ? KindOf(AReader.Local()) : -1;
    if (kind < 0) return nullptr; // reported and skipped by the reader
    std::optional<std::string_view> v;
    bool plain = true;
    const TVrkXMLAttributeList& raw = AReader.Attributes();
    if (raw.Count() == 1 && kind != rvkMissing && raw.NameView(0) == "v") {
        v = raw.ValueView(0); // the common case, without resolving names
    } else if (raw.Count() > 0) {
        for (const TVrkAttr& a : AReader.Attrs()) {
            if (a.Ns == kVrkNsNone && a.Local == "v" && kind != rvkMissing)
                v = a.Value;
            else
                plain = false;
        }
    }
    if (!plain) {
        // Formatting or OLAP details: the whole element object, which reads them.
        TVRKBase* e = FStore.MakeElement(static_cast<TRecordValueKind>(kind));
        e->SetRead();
        return e;
    }
    if (kind == rvkBoolean && v && !VrkIsBool(*v)) AReader.InvalidValue("v", *v);
    FStore.PushRead(kind, v);
    FStore.FValueReader->Start(FStore.FKinds.size() - 1);
    return FStore.FValueReader.get();
}

// A plain value as read: its kind and its v (none: read without v).
void TCT_PivotCacheRecords::PushRead(int AKind, std::optional<std::string_view> AV) {
    const std::uint8_t k = static_cast<std::uint8_t>(AKind);
    if (!AV) {
        Push(AKind == rvkMissing ? k : k | kNoValue, 0);
        return;
    }
    const std::string_view v = *AV;
    switch (AKind) {
    case rvkMissing:
        Push(k, 0);
        break;
    case rvkNumber:
        AddNumber(VrkStrToFloat(v));
        break;
    case rvkDate:
        AddDate(XmlStrToDateTime(v));
        break;
    case rvkBoolean:
        AddBoolean(VrkStrToBool(v));
        break;
    case rvkError:
        AddError(v);
        break;
    case rvkString:
        AddString(v);
        break;
    case rvkIndex:
        AddIndex(VrkStrToInt(v));
        break;
    }
}

TCT_PivotCacheRecords::TCT_PivotCacheRecords(TVRKDocBase* AOwner)
    : TVRKBase(AOwner, 2, 1), FRecordReader(std::make_unique<TRecordReader>(*this)),
      FValueReader(std::make_unique<TValueReader>(*this)) {
    FReadsDirect = true;
}

TCT_PivotCacheRecords::~TCT_PivotCacheRecords() = default;

std::uint32_t TCT_PivotCacheRecords::Pool(std::string_view AText) {
    if (FTextSlots.empty()) FTextSlots.assign(64, 0);
    const std::size_t mask = FTextSlots.size() - 1;
    std::size_t i = xls::SharedItemsBucketHash(AText) & mask;
    for (std::uint32_t slot; (slot = FTextSlots[i]) != 0; i = (i + 1) & mask)
        if (FTexts[slot - 1] == AText) return slot - 1;
    const auto id = static_cast<std::uint32_t>(FTexts.size());
    FTexts.emplace_back(AText);
    FTextSlots[i] = id + 1;
    if (FTexts.size() * 2 > FTextSlots.size()) GrowTextSlots();
    return id;
}

void TCT_PivotCacheRecords::GrowTextSlots() {
    std::vector<std::uint32_t> slots(FTextSlots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t id = 0; id < FTexts.size(); ++id) {
        std::size_t i = xls::SharedItemsBucketHash(FTexts[id]) & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(id + 1);
    }
    FTextSlots.swap(slots);
}

void TCT_PivotCacheRecords::Reserve(std::size_t ARecords, std::size_t AValues) {
    FStarts.reserve(ARecords);
    FKinds.reserve(AValues);
    FData.reserve(AValues);
}

TVRKBase* TCT_PivotCacheRecords::MakeElement(TRecordValueKind AKind) {
    std::unique_ptr<TVRKBase> e;
    switch (AKind) {
    case rvkMissing:
        e = std::make_unique<TCT_Missing>(FOwner);
        break;
    case rvkNumber:
        e = std::make_unique<TCT_Number>(FOwner);
        break;
    case rvkBoolean:
        e = std::make_unique<TCT_Boolean>(FOwner);
        break;
    case rvkError:
        e = std::make_unique<TCT_Error>(FOwner);
        break;
    case rvkString:
        e = std::make_unique<TCT_String>(FOwner);
        break;
    case rvkDate:
        e = std::make_unique<TCT_DateTime>(FOwner);
        break;
    case rvkIndex:
        e = std::make_unique<TCT_X>(FOwner);
        break;
    }
    Push(static_cast<std::uint8_t>(AKind | kElement), FElements.size());
    FElements.push_back(std::move(e));
    return FElements.back().get();
}

// A packed value that turns out to hold children becomes its element object, v carried over.
TVRKBase* TCT_PivotCacheRecords::ToElement(std::size_t ASlot) {
    const std::uint8_t k = FKinds[ASlot];
    const auto kind = static_cast<TRecordValueKind>(k & 0x0F);
    const std::uint64_t data = FData[ASlot];
    const bool has = (k & kNoValue) == 0;
    TVRKBase* e = MakeElement(kind);
    // MakeElement appended a slot: move it into ASlot.
    FKinds[ASlot] = FKinds.back();
    FData[ASlot] = FData.back();
    FKinds.pop_back();
    FData.pop_back();
    e->SetRead();
    if (!has) return e;
    switch (kind) {
    case rvkMissing:
        break;
    case rvkNumber:
        static_cast<TCT_Number*>(e)->FV = std::bit_cast<double>(data);
        static_cast<TCT_Number*>(e)->FRd.set(0);
        break;
    case rvkDate:
        static_cast<TCT_DateTime*>(e)->FV = std::bit_cast<double>(data);
        static_cast<TCT_DateTime*>(e)->FRd.set(0);
        break;
    case rvkBoolean:
        static_cast<TCT_Boolean*>(e)->FV = data != 0;
        static_cast<TCT_Boolean*>(e)->FRd.set(0);
        break;
    case rvkError:
        static_cast<TCT_Error*>(e)->FV = FTexts[data];
        static_cast<TCT_Error*>(e)->FRd.set(0);
        break;
    case rvkString:
        static_cast<TCT_String*>(e)->FV = FTexts[data];
        static_cast<TCT_String*>(e)->FRd.set(0);
        break;
    case rvkIndex:
        static_cast<TCT_X*>(e)->FV = static_cast<int32_t>(data);
        static_cast<TCT_X*>(e)->FRd.set(0);
        break;
    }
    return e;
}

const char* TCT_PivotCacheRecords::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    // A record and its values open two more elements below the part's top element.
    if (AReader.OpenDepth() + 1 >= TVrkReadXML::kMaxDepth) return p;
    // The top element's prefix: records under it, declaring nothing, are in its namespace.
    constexpr std::string_view kTop = "pivotCacheRecords";
    std::string_view prefix = AReader.OpenName();
    if (!prefix.ends_with(kTop)) return p;
    prefix.remove_suffix(kTop.size());
    while (p < end) {
        if (*p != '<') { // character data between records
            p = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!p) return end;
        }
        const char* next = ReadRecordDirect(p, end, prefix);
        if (!next) return p;
        p = next;
    }
    return p;
}

// One whole record at p ('<'): its values are added; nullptr (nothing added) when it holds
// anything the rules must read or the data ends first.
const char* TCT_PivotCacheRecords::ReadRecordDirect(const char* p, const char* end,
                                                    std::string_view APrefix) {
    if (!VrkIsDirectName(p + 1, end, APrefix, "r")) return nullptr;
    TVrkDirectTag tag;
    p = VrkScanDirectTag(p + 2 + APrefix.size(), end, tag);
    if (!p || tag.Count > 0) return nullptr;
    const std::size_t first = FKinds.size();
    AddRecord();
    if (tag.Empty) return p;
    for (;;) {
        const auto* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!lt || lt + 1 >= end) break;
        if (lt[1] == '/') {
            p = VrkScanDirectEnd(lt, end, APrefix, "r");
            if (!p) break;
            return p;
        }
        const char* name = lt + 1 + APrefix.size();
        if (end - name < 2 ||
            (!APrefix.empty() && std::memcmp(lt + 1, APrefix.data(), APrefix.size()) != 0))
            break;
        const int kind = KindOf(std::string_view(name, 1));
        if (kind < 0 || !VrkEndsName(name[1])) break;
        p = VrkScanDirectTag(name + 1, end, tag, true);
        if (!p) break;
        if (!tag.Empty) { // only character data up to its end tag
            const auto* close = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!close) break;
            p = VrkScanDirectEnd(close, end, APrefix, std::string_view(name, 1));
            if (!p) break;
        }
        if (tag.Count == 0) {
            PushRead(kind, std::nullopt);
            continue;
        }
        if (tag.Count > 1 || kind == rvkMissing || tag.Name(0) != "v") break;
        std::string_view v = tag.Value(0);
        if (tag.Attrs[0].Decode) {
            try {
                XmlDecodeValue(v, FDirectText, true);
            } catch (const EVrkXmlError&) {
                break; // the rules report it with its place
            }
            v = FDirectText;
        }
        if (kind == rvkBoolean && !VrkIsBool(v)) break; // the rules report it
        PushRead(kind, v);
    }
    // Left to the rules: the record is taken back.
    FStarts.pop_back();
    FKinds.resize(first);
    FData.resize(first);
    return nullptr;
}

int TCT_PivotCacheRecords::CheckAssigned() {
    int e = Count();
    for (auto& el : FElements)
        el->CheckAssigned();
    if (FExtLst) e += FExtLst->CheckAssigned();
    return SetAssigned(1 + static_cast<int>(FKeptAttributes.size()), e);
}

TVRKBase* TCT_PivotCacheRecords::HandleElement(TVRKReader& AReader) {
    if (AReader.Ns() != kNsMain) return nullptr;
    if (AReader.Local() == "r") {
        AddRecord();
        return FRecordReader.get();
    }
    if (AReader.Local() == "extLst") {
        if (!FExtLst) FExtLst = std::make_unique<TCT_ExtensionList>(FOwner);
        FExtLst->SetRead();
        return FExtLst.get();
    }
    return nullptr;
}

void TCT_PivotCacheRecords::ReadAttributes(TVRKReader& AReader) {
    for (const TVrkAttr& a : AReader.Attrs()) {
        if (a.Ns == kVrkNsNone && a.Local == "count") {
            FCount = VrkStrToUInt(a.Value);
            FCountRead = true;
        } else if (a.Name.find(':') == std::string_view::npos) {
            FKeptAttributes.emplace_back(a.Name, a.Value);
        }
    }
}

void TCT_PivotCacheRecords::WriteAttributes(TVrkWriteXML& AWriter) const {
    if (FCountRead || !FWasRead) AWriter.AddAttribute("count", VrkUIntToStr(FCount));
    for (const auto& [n, v] : FKeptAttributes)
        AWriter.AddAttribute(n, v);
}

namespace {

// Records laid out as the writer lays out tags, handed to it a piece at a time: a value's tag
// is a few bytes copied, with no call per tag.
class TRecordLayout {
public:
    explicit TRecordLayout(TVrkWriteXML& AWriter) : FWriter(AWriter) {}
    // Hands over what is laid out; before anything is written through the writer itself.
    void Flush() {
        if (FAt != FBuf) FWriter.WriteLaidOut({FBuf, static_cast<std::size_t>(FAt - FBuf)});
        FAt = FBuf;
    }
    // Room for AMost more bytes, which the buffer holds when AMost <= kMost.
    void Room(std::size_t AMost) {
        if (static_cast<std::size_t>(FBuf + sizeof FBuf - FAt) < AMost) Flush();
    }
    void Put(std::string_view AText) {
        std::memcpy(FAt, AText.data(), AText.size());
        FAt += AText.size();
    }
    // '<n v="' of the one-letter name AName: the value goes to At(), then End.
    void Begin(char AName) {
        std::memcpy(FAt, "<n v=\"", 6);
        FAt[1] = AName;
        FAt += 6;
    }
    void End() { Put("\" />\r"); }
    char*& At() { return FAt; }

    static constexpr std::size_t kMost = 1024;

private:
    TVrkWriteXML& FWriter;
    char FBuf[kMost * 4];
    char* FAt = FBuf;
};

} // namespace

void TCT_PivotCacheRecords::Write(TVrkWriteXML& AWriter) const {
#ifndef NDEBUG
    // The packed layout: a kind and a payload per value; record starts rising within the
    // values; a text or element id names a pooled text or a kept element.
    assert(FKinds.size() == FData.size());
    for (std::size_t r = 0; r < FStarts.size(); ++r)
        assert(FStarts[r] <= FKinds.size() && (r == 0 || FStarts[r - 1] <= FStarts[r]));
    for (std::size_t i = 0; i < FKinds.size(); ++i) {
        const std::uint8_t k = FKinds[i], kind = k & 0x0F;
        assert(kind <= rvkIndex);
        if (k & kElement)
            assert(FData[i] < FElements.size());
        else if ((kind == rvkString || kind == rvkError) && !(k & kNoValue))
            assert(FData[i] < FTexts.size());
    }
#endif
    // Whether each pooled text is written as it stands (0: not yet known, 1: yes, 2: escaped).
    std::vector<std::uint8_t> plain(FTexts.size(), 0);
    // A tag of any value but a text: name, v, a number or date, quotes and line end.
    constexpr std::size_t kValueRoom = 16 + kVrkNumberChars;
    TRecordLayout out(AWriter);
    for (int r = 0; r < Count(); ++r) {
        const std::size_t end = End(r);
        out.Room(8);
        if (FStarts[r] == end) {
            out.Put("<r/>\r");
            continue;
        }
        out.Put("<r>\r");
        for (std::size_t i = FStarts[r]; i < end; ++i) {
            const std::uint8_t k = FKinds[i];
            if (k & kElement) {
                out.Flush();
                WriteElement(AWriter, i);
                continue;
            }
            const char name = kValueNames[k & 0x0F][0];
            const std::uint64_t d = FData[i];
            if (k == rvkString || k == rvkError) {
                const std::string& text = FTexts[d];
                if (plain[d] == 0) plain[d] = XmlEscapes(text, true) ? 2 : 1;
                if (plain[d] == 2 || text.size() > TRecordLayout::kMost) {
                    out.Flush();
                    AWriter.SimpleTag(kValueNames[k], "v", text);
                    continue;
                }
                out.Room(text.size() + 16);
                out.Begin(name);
                out.Put(text);
                out.End();
                continue;
            }
            out.Room(kValueRoom);
            char*& at = out.At();
            switch (k) { // a value read without v has kNoValue set: no v is written
            case rvkNumber:
                out.Begin(name);
                at = XmlFloatToChars(at, std::bit_cast<double>(d));
                break;
            case rvkDate:
                out.Begin(name);
                at = XmlDateTimeToChars(at, std::bit_cast<double>(d), false, true);
                break;
            case rvkBoolean:
                out.Begin(name);
                *at++ = d ? '1' : '0';
                break;
            case rvkIndex:
                out.Begin(name);
                at = std::to_chars(at, at + 12, static_cast<int32_t>(d)).ptr;
                break;
            default:
                *at++ = '<';
                *at++ = name;
                out.Put("/>\r");
                continue;
            }
            out.End();
        }
        out.Room(8);
        out.Put("</r>\r");
    }
    out.Flush();
    if (FExtLst && FExtLst->Assigned()) VrkWriteChild(AWriter, *FExtLst, "extLst");
}

// A value kept as its element object (formatting, member properties, tuples).
void TCT_PivotCacheRecords::WriteElement(TVrkWriteXML& AWriter, std::size_t ASlot) const {
    const std::string_view name = kValueNames[FKinds[ASlot] & 0x0F];
    const TVRKBase& e = *FElements[FData[ASlot]];
    e.WriteAttributes(AWriter);
    if (e.FAssigneds & xaElements) {
        AWriter.BeginTag(name);
        e.Write(AWriter);
        AWriter.EndTag();
    } else {
        AWriter.SimpleTag(name);
    }
}

void TCT_PivotCacheRecords::Clear() {
    FRootAttributes.clear();
    FAssigneds = 0;
    FWasRead = false;
    FCount = 0;
    FCountRead = false;
    FStarts.clear();
    FKinds.clear();
    FData.clear();
    FTexts.clear();
    FTextSlots.clear();
    FElements.clear();
    FExtLst.reset();
    FKeptAttributes.clear();
}

std::size_t TCT_PivotCacheRecords::ByteSize() const {
    std::size_t n = FStarts.capacity() * 4 + FKinds.capacity() + FData.capacity() * 8;
    for (const std::string& t : FTexts)
        n += sizeof(std::string) + (t.size() > 15 ? t.capacity() : 0);
    return n + FTextSlots.capacity() * 4;
}

// --- TCT_Record ---

bool TCT_Record::HasValue(int AValue) const {
    assert(AValue >= 0 && AValue < Count());
    return (FStore.FKinds[FStore.FStarts[FIndex] + AValue] & TCT_PivotCacheRecords::kNoValue) == 0;
}

TVRKBase* TCT_Record::Element(int AValue) const {
    assert(AValue >= 0 && AValue < Count());
    const std::size_t i = FStore.FStarts[FIndex] + AValue;
    return (FStore.FKinds[i] & TCT_PivotCacheRecords::kElement)
               ? FStore.FElements[FStore.FData[i]].get()
               : nullptr;
}

double TCT_Record::ElementNumber(int AValue) const {
    TVRKBase* e = Element(AValue);
    if (auto* n = dynamic_cast<TCT_Number*>(e)) return n->FV;
    if (auto* d = dynamic_cast<TCT_DateTime*>(e)) return d->FV;
    return 0;
}

int32_t TCT_Record::ElementIndex(int AValue) const {
    auto* x = dynamic_cast<TCT_X*>(Element(AValue));
    return x ? static_cast<int32_t>(x->FV) : 0;
}

bool TCT_Record::AsBoolean(int AValue) const {
    if (TVRKBase* e = Element(AValue)) {
        auto* b = dynamic_cast<TCT_Boolean*>(e);
        return b && b->FV;
    }
    return FStore.FData[FStore.FStarts[FIndex] + AValue] != 0;
}

std::string_view TCT_Record::AsText(int AValue) const {
    if (TVRKBase* e = Element(AValue)) {
        if (auto* s = dynamic_cast<TCT_String*>(e)) return s->FV;
        if (auto* er = dynamic_cast<TCT_Error*>(e)) return er->FV;
        return {};
    }
    const std::size_t i = FStore.FStarts[FIndex] + AValue;
    const auto k = FStore.FKinds[i] & 0x0F;
    if ((k != rvkString && k != rvkError) || !HasValue(AValue)) return {};
    assert(FStore.FData[i] < FStore.FTexts.size());
    return FStore.FTexts[FStore.FData[i]];
}

} // namespace pivot
