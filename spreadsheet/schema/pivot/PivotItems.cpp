// The packed pivot items and row and column items: their x lists, reading through the reused
// readers and writing straight from the records.
#include "spreadsheet/schema/pivot/PivotItems.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace pivot {

// --- TRowColXList ---

TRowColXList& TRowColXList::operator=(const TRowColXList& ASource) {
    if (this == &ASource) return *this;
    Clear();
    if (ASource.FCount > kInline) {
        FHeap = new TRowColX[ASource.FCount];
        FCap = ASource.FCount;
    }
    std::copy(ASource.Data(), ASource.Data() + ASource.FCount, Data());
    FCount = ASource.FCount;
    return *this;
}

TRowColXList& TRowColXList::operator=(TRowColXList&& ASource) noexcept {
    if (this == &ASource) return *this;
    Free();
    if (ASource.FCap > kInline) {
        FHeap = ASource.FHeap; // the heap block changes hands
        FCap = ASource.FCap;
        ASource.FCap = kInline;
    } else {
        std::copy(ASource.FInline, ASource.FInline + ASource.FCount, FInline);
    }
    FCount = ASource.FCount;
    ASource.FCount = 0;
    return *this;
}

TRowColX* TRowColXList::Add() {
    if (FCount == FCap) {
        const std::uint32_t cap = FCap * 2;
        auto* p = new TRowColX[cap];
        std::copy(Data(), Data() + FCount, p);
        Free();
        FHeap = p;
        FCap = cap;
    }
    TRowColX* x = Data() + FCount++;
    *x = TRowColX();
    return x;
}

// --- TPivotItemList ---

std::string_view TPivotItemList::Name(int AIndex) const {
    const std::uint32_t id = GetItems(AIndex)->FNameId;
    return id ? std::string_view(FNames[id - 1]) : std::string_view();
}

void TPivotItemList::SetName(int AIndex, std::string_view AText) {
    TCT_Item& item = *GetItems(AIndex);
    if (AText.empty()) {
        item.FNameId = 0; // the text stays in the pool: ids of other items do not move
        return;
    }
    if (item.FNameId) {
        FNames[item.FNameId - 1].assign(AText);
        return;
    }
    FNames.emplace_back(AText);
    item.FNameId = static_cast<std::uint32_t>(FNames.size());
}

// --- reading ---

namespace {

// An item's attributes in the order of its FRd bits.
enum : int { iaN, iaT, iaH, iaS, iaSd, iaF, iaM, iaC, iaX, iaD, iaE };

int ItemAttribute(std::string_view AName) {
    switch (AName.size()) {
    case 1:
        switch (AName[0]) {
        case 'n':
            return iaN;
        case 't':
            return iaT;
        case 'h':
            return iaH;
        case 's':
            return iaS;
        case 'f':
            return iaF;
        case 'm':
            return iaM;
        case 'c':
            return iaC;
        case 'x':
            return iaX;
        case 'd':
            return iaD;
        case 'e':
            return iaE;
        }
        break;
    case 2:
        if (AName == "sd") return iaSd;
        break;
    }
    return -1;
}

} // namespace

void TPivotItemReader::ReadAttributes(TVRKReader& AReader) {
    TCT_Item& item = *FList->GetItems(FIndex);
    for (const TVrkAttr& a : AReader.Attrs()) {
        const int k = a.Ns == kVrkNsNone ? ItemAttribute(a.Local) : -1;
        std::string_view t = a.Value;
        switch (k) {
        case iaN:
            FList->SetName(FIndex, t);
            break;
        case iaT:
            item.FT = static_cast<TST_ItemType>(VrkEnumLookup(EnumTST_ItemType, t));
            break;
        case iaH:
            item.FH = VrkStrToBool(t);
            break;
        case iaS:
            item.FS = VrkStrToBool(t);
            break;
        case iaSd:
            item.FSd = VrkStrToBool(t);
            break;
        case iaF:
            item.FF = VrkStrToBool(t);
            break;
        case iaM:
            item.FM = VrkStrToBool(t);
            break;
        case iaC:
            item.FC = VrkStrToBool(t);
            break;
        case iaX:
            item.FX = VrkStrToUInt(t);
            break;
        case iaD:
            item.FD = VrkStrToBool(t);
            break;
        case iaE:
            item.FE = VrkStrToBool(t);
            break;
        default:
            AReader.UnknownAttribute(a);
            continue;
        }
        item.FRd |= static_cast<std::uint16_t>(1u << k);
    }
}

TVRKBase* TRowColItemReader::HandleElement(TVRKReader& AReader) {
    if (AReader.Ns() != kNsMain || AReader.Local() != "x") return nullptr;
    FItem->FXVrkList.Add();
    return &FXReader;
}

void TRowColItemReader::ReadAttributes(TVRKReader& AReader) {
    for (const TVrkAttr& a : AReader.Attrs()) {
        const std::string_view n = a.Ns == kVrkNsNone ? a.Local : std::string_view();
        if (n == "t") {
            FItem->FT = static_cast<TST_ItemType>(VrkEnumLookup(EnumTST_ItemType, a.Value));
            FItem->FRd |= 1;
        } else if (n == "r") {
            FItem->FR = VrkStrToUInt(a.Value);
            FItem->FRd |= 2;
        } else if (n == "i") {
            FItem->FI = VrkStrToUInt(a.Value);
            FItem->FRd |= 4;
        } else {
            AReader.UnknownAttribute(a);
        }
    }
}

void TRowColItemReader::TXReader::ReadAttributes(TVRKReader& AReader) {
    TCT_I& item = *FHolder.FItem;
    TRowColX& x = *item.FXVrkList[item.FXVrkList.Count() - 1];
    for (const TVrkAttr& a : AReader.Attrs()) {
        if (a.Ns == kVrkNsNone && a.Local == "v") {
            x.FV = VrkStrToInt(a.Value);
            x.FVRead = true;
        } else {
            AReader.UnknownAttribute(a);
        }
    }
}

// Plain items are an item start tag, empty or followed by its end tag: each is added and its
// attributes go through ReadAttributes, as when the rules read it.
const char* TPivotItemReader::ReadPlain(TVRKReader& AReader, TPivotItemList& AList,
                                        std::string_view APrefix, const char* p, const char* end) {
    // An item opens one element below its list.
    if (AReader.OpenDepth() >= TVrkReadXML::kMaxDepth) return p;
    TVrkDirectTag tag;
    while (p < end && !AReader.Aborted() && !AReader.StopRequested()) {
        if (*p != '<') { // character data between items
            p = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!p) return end;
        }
        const char* next = VrkIsDirectName(p + 1, end, APrefix, "item")
                               ? VrkScanDirectTag(p + 5 + APrefix.size(), end, tag)
                               : nullptr;
        if (next && !tag.Empty) next = VrkScanDirectEnd(next, end, APrefix, "item");
        if (!next) return p;
        AList.Add();
        if (tag.Count > 0) {
            Start(AList, AList.Count() - 1);
            VrkGiveDirectAttributes(AReader, tag);
            ReadAttributes(AReader);
        }
        p = next;
    }
    return p;
}

// A plain i is its start tag, empty or followed by x children that are empty or followed by
// their end tags, character data between them, and its end tag. It is scanned whole before
// anything is added, so an i the scan leaves goes to the rules untouched.
const char* TRowColItemReader::ReadPlain(TVRKReader& AReader, TRowColItemList& AList,
                                         std::string_view APrefix, const char* p, const char* end) {
    // An i and its x open two elements below the list.
    if (AReader.OpenDepth() + 1 >= TVrkReadXML::kMaxDepth) return p;
    TVrkDirectTag tag;
    while (p < end && !AReader.Aborted() && !AReader.StopRequested()) {
        if (*p != '<') { // character data between items
            p = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!p) return end;
        }
        const char* next = VrkIsDirectName(p + 1, end, APrefix, "i")
                               ? VrkScanDirectTag(p + 2 + APrefix.size(), end, tag)
                               : nullptr;
        if (!next) return p;
        std::size_t xs = 0;
        while (!tag.Empty) {
            const auto* lt = static_cast<const char*>(std::memchr(next, '<', end - next));
            if (!lt || lt + 1 >= end) return p;
            if (lt[1] == '/') {
                next = VrkScanDirectEnd(lt, end, APrefix, "i");
                break;
            }
            if (xs == FDirectX.size()) FDirectX.emplace_back();
            TVrkDirectTag& x = FDirectX[xs++];
            next = VrkIsDirectName(lt + 1, end, APrefix, "x")
                       ? VrkScanDirectTag(lt + 2 + APrefix.size(), end, x)
                       : nullptr;
            if (next && !x.Empty) next = VrkScanDirectEnd(next, end, APrefix, "x");
            if (!next) return p;
        }
        if (!next) return p;
        Start(*AList.Add());
        if (tag.Count > 0) {
            VrkGiveDirectAttributes(AReader, tag);
            ReadAttributes(AReader);
        }
        for (std::size_t k = 0; k < xs; ++k) {
            FItem->FXVrkList.Add();
            if (FDirectX[k].Count > 0) {
                VrkGiveDirectAttributes(AReader, FDirectX[k]);
                FXReader.ReadAttributes(AReader);
            }
        }
        p = next;
    }
    return p;
}

// --- writing ---

namespace {

// A block of elements laid out as the writer lays them out, handed to it whole when full: an
// element at a time through the writer costs several times the bytes it writes.
class TLayout {
public:
    explicit TLayout(TVrkWriteXML& AWriter) : FWriter(AWriter), FBuf(kBlock) {}
    // Where the next AMost bytes at most go; Done takes the position after them.
    char* Room(std::size_t AMost) {
        if (FUsed + AMost > FBuf.size()) {
            Flush();
            if (AMost > FBuf.size()) FBuf.resize(AMost);
        }
        return FBuf.data() + FUsed;
    }
    void Done(const char* AEnd) { FUsed = static_cast<std::size_t>(AEnd - FBuf.data()); }
    void Flush() {
        if (FUsed) FWriter.WriteLaidOut({FBuf.data(), FUsed});
        FUsed = 0;
    }

private:
    static constexpr std::size_t kBlock = 16u << 10;
    TVrkWriteXML& FWriter;
    std::vector<char> FBuf;
    std::size_t FUsed = 0;
};

void Put(char*& o, std::string_view AText) {
    std::memcpy(o, AText.data(), AText.size());
    o += AText.size();
}

// ' name="value"' for a value that needs no escape (the writer's blank after an attribute is
// the one before the next, or before the tag's end).
void PutAttr(char*& o, std::string_view AName, std::string_view AValue) {
    *o++ = ' ';
    Put(o, AName);
    *o++ = '=';
    *o++ = '"';
    Put(o, AValue);
    *o++ = '"';
}

template <class T> void PutNumber(char*& o, std::string_view AName, T AValue) {
    *o++ = ' ';
    Put(o, AName);
    *o++ = '=';
    *o++ = '"';
    o = std::to_chars(o, o + 16, AValue).ptr;
    *o++ = '"';
}

void PutBool(char*& o, std::string_view AName, bool AValue) {
    PutAttr(o, AName, AValue ? "1" : "0");
}

std::string_view ItemTypeText(TST_ItemType AType) {
    return AType < 15 ? StrTST_ItemType[AType] : "";
}

// The longest item without its n, and the longest i start tag and x.
constexpr std::size_t kItemMost = 160, kIMost = 64, kXMost = 32;

} // namespace

void WritePivotItems(TVrkWriteXML& AWriter, const TPivotItemList& AItems) {
    TLayout out(AWriter);
    std::string name;
    for (int i = 0; i < AItems.Count(); ++i) {
        const TCT_Item& it = *AItems[i];
        auto rd = [&it](int ABit) { return (it.FRd >> ABit) & 1; };
        const bool hasName = rd(iaN) || it.FNameId;
        if (hasName) {
            name.clear();
            XmlEscape(name, AItems.Name(i), true);
        }
        char* o = out.Room(kItemMost + (hasName ? name.size() : 0));
        Put(o, "<item");
        const char* const bare = o;
        if (hasName) PutAttr(o, "n", name);
        if (rd(iaT) || it.FT != stitData) PutAttr(o, "t", ItemTypeText(it.FT));
        if (rd(iaH) || it.FH) PutBool(o, "h", it.FH);
        if (rd(iaS) || it.FS) PutBool(o, "s", it.FS);
        if (rd(iaSd) || !it.FSd) PutBool(o, "sd", it.FSd);
        if (rd(iaF) || it.FF) PutBool(o, "f", it.FF);
        if (rd(iaM) || it.FM) PutBool(o, "m", it.FM);
        if (rd(iaC) || it.FC) PutBool(o, "c", it.FC);
        if (it.FX) PutNumber(o, "x", *it.FX);
        if (rd(iaD) || it.FD) PutBool(o, "d", it.FD);
        if (rd(iaE) || !it.FE) PutBool(o, "e", it.FE);
        Put(o, o != bare ? " />\r" : "/>\r");
        out.Done(o);
    }
    out.Flush();
}

// Every i as begin and end tag, as the writer's BeginTag and EndTag write it.
void WriteRowColItems(TVrkWriteXML& AWriter, const TRowColItemList& AItems) {
    TLayout out(AWriter);
    for (const TCT_I& it : AItems) {
        char* o = out.Room(kIMost);
        Put(o, "<i");
        const char* const bare = o;
        if ((it.FRd & 1) || it.FT != stitData) PutAttr(o, "t", ItemTypeText(it.FT));
        if ((it.FRd & 2) || it.FR != 0) PutNumber(o, "r", it.FR);
        if ((it.FRd & 4) || it.FI != 0) PutNumber(o, "i", it.FI);
        Put(o, o != bare ? " >\r" : ">\r");
        out.Done(o);
        for (const TRowColX& x : it.FXVrkList) {
            o = out.Room(kXMost);
            if (x.FVRead || x.FV != 0) {
                Put(o, "<x");
                PutNumber(o, "v", x.FV);
                Put(o, " />\r");
            } else {
                Put(o, "<x/>\r");
            }
            out.Done(o);
        }
        o = out.Room(kXMost);
        Put(o, "</i>\r");
        out.Done(o);
    }
    out.Flush();
}

} // namespace pivot
