// The schema-parser runtime: value conversions, the reader's namespace and markup-compatibility
// rules, skipping and capturing of subtrees, and writing of single children.
#include "spreadsheet/foundation/vrkRuntime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace {

// Turns XML text into values and back, and steers a reader through a tree of nodes. For each start
// tag the reader resolves the namespace, applies the markup-compatibility rules, and then enters a
// child node, skips the subtree or captures it as text; the matching end tag undoes that step.
// Declarations, skip depth and capture depth are shared by these steps, so starts and ends must
// pair exactly. Nodes come from a chunked pool, and data that few nodes have is kept in their
// owner, keyed by node address.
constexpr std::string_view kMcUri = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";

// The result is a view into the argument, so the caller's text must outlive it.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// from_chars takes no leading plus, so one is dropped first. The whole text must be used up:
// "12abc" fails, and so does a number too large for T. AValue may have been changed even when the
// result is false, so callers must test the result.
template <class T> bool ParseWhole(std::string_view AText, T& AValue, int ABase = 10) {
    std::string_view s = Trim(AText);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    if constexpr (std::is_floating_point_v<T>) {
        (void)ABase;
        auto [p, ec] = std::from_chars(s.data(), end, AValue);
        return ec == std::errc() && p == end;
    } else {
        auto [p, ec] = std::from_chars(s.data(), end, AValue, ABase);
        return ec == std::errc() && p == end;
    }
}

// Up to nine plain digits, as nearly every value is: no blanks, sign or overflow to mind.
template <class T> bool PlainDigits(std::string_view AText, T& AValue) {
    // Nine digits reach at most 999999999, which fits a signed 32-bit value, so the loop needs no
    // overflow check.
    if (AText.empty() || AText.size() > 9) return false;
    T v = 0;
    for (char c : AText) {
        if (c < '0' || c > '9') return false;
        v = static_cast<T>(v * 10 + (c - '0'));
    }
    AValue = v;
    return true;
}

// Text that is not a number gives 0, the same as "0"; VrkIsInt tells the two apart.
template <class T> T ParseOr0(std::string_view AText) {
    T v{};
    if (PlainDigits(AText, v)) return v;
    return ParseWhole(AText, v) ? v : T{};
}

// "r:id" gives "r"; a name without a colon gives an empty view, which callers read as no prefix.
std::string_view PrefixOf(std::string_view AName) {
    std::size_t c = AName.find(':');
    return c == std::string_view::npos ? std::string_view() : AName.substr(0, c);
}

// A markup-compatibility attribute whose value lists namespace prefixes (mc:Choice's Requires,
// mc:Ignorable, mc:MustUnderstand): content kept as XML must keep them declared.
bool NamesPrefixes(std::string_view AName) {
    auto ends = [&](std::string_view ALocal) {
        return AName.size() > ALocal.size() && AName.substr(AName.size() - ALocal.size()) == ALocal;
    };
    return AName == "Requires" || ends(":Ignorable") || ends(":MustUnderstand");
}

} // namespace

// The unit's own entries are tried first. A URI found nowhere is foreign, which later decides
// whether it may be ignored.
int TVrkNamespaceTable::Find(std::string_view AUri) const {
    for (const TEntry& e : Uris)
        if (AUri == e.Uri) return e.Id;
    if (AUri == kMcUri) return kVrkNsMc;
    if (AUri == kXmlUri) return kVrkNsXml;
    return kVrkNsForeign;
}

// An exact match anywhere in the table wins over one that differs in case, hence the two passes.
// The result is -1 when neither finds the text.
int VrkEnumFind(const TVrkEnumType& AType, std::string_view AText) {
    // The first byte settles most values without measuring the table's texts.
    for (int i = 0; i < AType.Count; ++i)
        if (AType.Values[i][0] == (AText.empty() ? '\0' : AText[0]) && AText == AType.Values[i])
            return i;
    for (int i = 0; i < AType.Count; ++i)
        if (rtl::SameText(AText, AType.Values[i])) return i;
    return -1;
}

// Unknown text becomes 0, the same as the first value; a caller that has to notice it must use
// VrkEnumFind.
int VrkEnumLookup(const TVrkEnumType& AType, std::string_view AText) {
    int i = VrkEnumFind(AType, AText);
    return i < 0 ? 0 : i;
}

void VrkMissingValue(TVRKDocBase* AOwner, std::string_view AName) {
    if (AOwner) AOwner->Errors().Error(xemMissingValue, AName, 0);
}

// Items go out in the order held. Kind is either kKept, for XML stored as text, or an index into
// ANames, so ANames must cover each kind the list can hold.
void TVrkMixedList::Write(TVrkWriteXML& AWriter, const char* const* ANames) const {
    for (const auto& item : FItems) {
        if (item.Kind == kKept)
            AWriter.WriteRaw(KeptXml(item));
        else if (item.Object->Assigned())
            VrkWriteChild(AWriter, *item.Object, ANames[item.Kind]);
        else { // an item holding nothing keeps its place: its required attributes only
            item.Object->WriteAttributes(AWriter);
            AWriter.SimpleTag(ANames[item.Kind]);
        }
    }
}

std::int32_t VrkStrToInt(std::string_view AText) {
    return ParseOr0<std::int32_t>(AText);
}
std::uint32_t VrkStrToUInt(std::string_view AText) {
    return ParseOr0<std::uint32_t>(AText);
}
std::int64_t VrkStrToInt64(std::string_view AText) {
    return ParseOr0<std::int64_t>(AText);
}
std::uint64_t VrkStrToUInt64(std::string_view AText) {
    return ParseOr0<std::uint64_t>(AText);
}

double VrkStrToFloat(std::string_view AText) {
    double v = 0;
    return ParseWhole(AText, v) ? v : 0.0;
}

std::int32_t VrkStrToHex(std::string_view AText) {
    std::string_view s = Trim(AText);
    // hexBinary may carry leading zeros beyond eight digits ("0FF00FF00").
    while (s.size() > 8 && s.front() == '0')
        s.remove_prefix(1);
    // Parsed as unsigned so that a set top bit fits: "0FF00FF00" loses its first zero, reads as
    // 4278255360 and is returned with the same bits as -16711936.
    std::uint32_t v = 0;
    if (s.empty() || s.size() > 8 || !ParseWhole(s, v, 16)) return 0;
    return static_cast<std::int32_t>(v);
}

// Counts characters after trimming without checking that they are hex digits, and stops at 16;
// leading zeros count, so "0FF00FF00" gives 9.
std::uint8_t VrkHexDigits(std::string_view AText) {
    const std::size_t n = Trim(AText).size();
    return static_cast<std::uint8_t>(n < 16 ? n : 16);
}

// nVal says which field holds the value: 0 for a number in Val1, 1 for text in Val2. Nothing is
// trimmed, so " 5" is kept as text. An empty argument leaves the default value.
TVrkAdjValue VrkStrToAdj(std::string_view AText) {
    TVrkAdjValue v;
    if (AText.empty()) return v;
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), n);
    if (ec == std::errc() && p == AText.data() + AText.size()) {
        v.nVal = 0;
        v.Val1 = n;
    } else {
        v.nVal = 1;
        v.Val2 = std::string(AText);
    }
    return v;
}

// An nVal other than 0 or 1 gives an empty string.
std::string VrkAdjToStr(const TVrkAdjValue& AValue) {
    if (AValue.nVal == 0) return std::to_string(AValue.Val1);
    return AValue.nVal == 1 ? AValue.Val2 : std::string();
}

std::int32_t VrkStrToPercent(std::string_view AText) {
    std::string_view s = Trim(AText);
    if (!s.empty() && s.back() == '%') {
        // The strict form: a decimal percentage, kept in 100000ths.
        double v = 0;
        if (!ParseWhole(Trim(s.substr(0, s.size() - 1)), v)) return 0;
        // "50%" gives 50 * 1000 = 50000, and "12.3456%" gives 12345.6, rounded to 12346. Text
        // without the sign is read further down as an integer already in this unit.
        v = std::nearbyint(v * 1000.0);
        // Converting a double outside the range of int32 is undefined, so the range is tested
        // first; NaN fails both comparisons and gives 0.
        return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<std::int32_t>(v) : 0;
    }
    return VrkStrToInt(s);
}

// Text that is none of the true forms is false, the empty text included.
bool VrkStrToBool(std::string_view AText) {
    return AText == "1" || rtl::SameText(AText, "true") || rtl::SameText(AText, "t");
}

// The reverse default: only the false forms give false, so empty text is true here and false in
// VrkStrToBool.
bool VrkStrToBoolVal(std::string_view AText) {
    return !(AText == "0" || rtl::SameText(AText, "false") || rtl::SameText(AText, "f"));
}

// The two defaults differ, so text that is neither a true nor a false form fails both tests:
// "maybe" gives false || !true.
bool VrkIsBool(std::string_view AText) {
    return VrkStrToBool(AText) || !VrkStrToBoolVal(AText);
}

bool VrkIsInt(std::string_view AText) {
    std::int64_t v = 0;
    return ParseWhole(AText, v);
}

bool VrkIsFloat(std::string_view AText) {
    double v = 0;
    return ParseWhole(AText, v);
}

std::string VrkIntToStr(std::int64_t AValue) {
    // The longest int64, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    return std::string(buf, r.ptr);
}

std::string VrkUIntToStr(std::uint64_t AValue) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    return std::string(buf, r.ptr);
}

std::string VrkFloatToStr(double AValue) {
    return XmlFloatToStr(AValue);
}

void VrkAssignText(std::string& ADest, const char* AText) {
    ADest = AText;
}

std::string VrkDateTimeToIsoStr(rtl::TDateTime AValue) {
    char buf[kVrkNumberChars];
    return std::string(buf, XmlDateTimeToChars(buf, AValue, false, true));
}

// --- The element pool ---

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer each element gets a heap block of its own, so the tool can watch it
// singly.
constexpr bool kPoolOn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kPoolOn = false;
#else
constexpr bool kPoolOn = true;
#endif
#else
constexpr bool kPoolOn = true;
#endif

// Because a chunk starts at a multiple of its 65536 bytes, VrkElementFree can find the head by
// clearing the low 16 bits of a block's address.
constexpr std::size_t kChunkSize = 64u << 10;             // chunks are aligned to their size
constexpr std::size_t kGrain = alignof(std::max_align_t); // the chunk head's room
// Blocks are cut at pointer alignment: elements hold nothing aligned more strictly (no long
// double, no over-aligned member), so a 56-byte element takes 56 bytes, not 64.
constexpr std::size_t kBlockGrain = alignof(void*);

// A chunk's head. Live counts the blocks given and not yet freed, plus one while the chunk is
// its thread's current one; whoever takes it to zero frees the chunk.
struct alignas(kGrain) TChunkHead {
    std::atomic<std::uint32_t> Live{1};
};
// The first block is cut kGrain bytes into the chunk, so a larger head would be overwritten.
static_assert(sizeof(TChunkHead) <= kGrain);

// May run on a thread other than the one that cut the blocks. The acquire and release ordering
// makes writes done before other threads' releases visible to the one that frees the chunk.
void ReleaseChunk(TChunkHead* AChunk) noexcept {
    if (AChunk->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        AChunk->~TChunkHead();
        ::operator delete(static_cast<void*>(AChunk), std::align_val_t(kChunkSize));
    }
}

// The chunk the thread cuts blocks from.
struct TThreadChunk {
    TChunkHead* Chunk = nullptr;
    char* Next = nullptr; // the next free byte of Chunk
    // Gives up only the thread's own count: blocks still in use keep the chunk alive after the
    // thread ends, until the last is freed.
    ~TThreadChunk() {
        if (Chunk) ReleaseChunk(Chunk);
    }
};
thread_local TThreadChunk tChunk;

} // namespace

// A block is never handed out again by itself; memory returns only when a whole chunk is done
// with. ASize must be repeated exactly in VrkElementFree, which uses it to tell heap blocks from
// pool blocks.
void* VrkElementAlloc(std::size_t ASize) {
    if (!kPoolOn || ASize > kVrkPoolLargest) return ::operator new(ASize);
    // Rounds up to a multiple of the pointer size: with 8-byte pointers 50 becomes 56, and a size
    // of 0 is treated as 1 and becomes 8.
    const std::size_t size =
        (std::max<std::size_t>(ASize, 1) + kBlockGrain - 1) / kBlockGrain * kBlockGrain;
    TThreadChunk& t = tChunk;
    // A block never crosses into another chunk: when the rest is too short, that tail is left
    // unused.
    if (!t.Chunk ||
        static_cast<std::size_t>(reinterpret_cast<char*>(t.Chunk) + kChunkSize - t.Next) < size) {
        // The new chunk is obtained before the old one is released, so if operator new throws, the
        // thread's state is unchanged.
        void* raw = ::operator new(kChunkSize, std::align_val_t(kChunkSize));
        TChunkHead* fresh = new (raw) TChunkHead;
        if (t.Chunk) ReleaseChunk(t.Chunk);
        t.Chunk = fresh;
        t.Next = static_cast<char*>(raw) + kGrain;
    }
    // Relaxed order is enough here: the thread's own count keeps Live above zero, so no other
    // thread can free the chunk in the meantime.
    t.Chunk->Live.fetch_add(1, std::memory_order_relaxed);
    void* r = t.Next;
    t.Next += size;
    return r;
}

void VrkElementFree(void* APtr, std::size_t ASize) noexcept {
    if (!APtr) return;
    if (!kPoolOn || ASize > kVrkPoolLargest) {
        ::operator delete(APtr);
        return;
    }
    // Valid only for a pointer cut from a chunk: with 64 KB chunks an address ending in 12340 hex
    // has its head at the one ending in 10000.
    auto at = reinterpret_cast<std::uintptr_t>(APtr) & ~(std::uintptr_t(kChunkSize) - 1);
    ReleaseChunk(reinterpret_cast<TChunkHead*>(at));
}

// --- TVrkText ---

std::size_t TVrkText::BlockBytes(std::size_t ASize) {
    // Header, text and a closing zero byte, rounded up to pointer alignment. Free computes the
    // size again from the stored length, so allocation and release must both use this formula.
    return (sizeof(TBlock) + ASize + 1 + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

// Overwrites FWord without freeing what it held, so it may be called only while the text owns no
// block.
void TVrkText::Set(std::string_view AText) {
    if (AText.empty()) {
        FWord = 0;
    } else if (AText.size() <= kInlineMax) {
        // The low byte holds twice the length plus the tag bit, so a length of 5 gives 10 plus the
        // tag. Block pointers are aligned and have that bit clear, which tells the two forms
        // apart. The characters start at the second byte, which relies on the low byte coming
        // first in memory.
        FWord = AText.size() * 2 + kInline; // the bytes above the low one are zero
        std::memcpy(reinterpret_cast<char*>(&FWord) + 1, AText.data(), AText.size());
    } else {
        // The block stores its length in 32 bits.
        if (AText.size() > UINT32_MAX) throw std::length_error("TVrkText: text too long");
        auto* b = static_cast<TBlock*>(VrkElementAlloc(BlockBytes(AText.size())));
        b->Size = static_cast<std::uint32_t>(AText.size());
        char* chars = reinterpret_cast<char*>(b) + sizeof(TBlock);
        std::memcpy(chars, AText.data(), AText.size());
        chars[AText.size()] = 0;
        FWord = reinterpret_cast<std::uintptr_t>(b);
    }
}

void TVrkText::assign(std::string_view AText) {
    if (FWord != 0 && !(FWord & kInline) && AText.size() > kInlineMax &&
        BlockBytes(AText.size()) == BlockBytes(Block()->Size)) {
        // A text of about the same length (a reused element read again) takes the same block.
        auto* b = reinterpret_cast<TBlock*>(FWord);
        char* chars = reinterpret_cast<char*>(b) + sizeof(TBlock);
        // memmove and not memcpy, because AText may be a part of this same block.
        std::memmove(chars, AText.data(), AText.size());
        chars[AText.size()] = 0;
        b->Size = static_cast<std::uint32_t>(AText.size());
        return;
    }
    // AText may lie in this text's own block: copy it before the block goes.
    TVrkText fresh(AText);
    Free();
    // Taking the word out of fresh leaves it empty, so its destructor does not free the block that
    // now belongs here.
    FWord = std::exchange(fresh.FWord, 0);
}

// Empty and inline texts own no block. FWord is left as it was, so the caller must overwrite it or
// be done with the object.
void TVrkText::Free() noexcept {
    if (FWord != 0 && !(FWord & kInline))
        VrkElementFree(reinterpret_cast<void*>(FWord), BlockBytes(Block()->Size));
}

const std::string& TVrkOtherText::str() const {
    static const std::string kEmpty;
    return FText ? *FText : kEmpty;
}

// --- TVRKBase ---

void TVRKBase::ReadAttributes(TVRKReader& AReader) {
    AssignAttributes(AReader.Attributes());
}

namespace {
// The flags of a CheckAssigned's counts, and their sum. An element or group that was read and
// holds nothing else still counts once, so it is written back (empty).
int AssignedOf(TVrkAssigneds& AFlags, bool AWasRead, int AAttributes, int AElements, int AContent) {
    AFlags = 0;
    if (AAttributes > 0) AFlags |= xaAttributes;
    if (AElements > 0) AFlags |= xaElements;
    if (AContent > 0) AFlags |= xaContent;
    int n = AAttributes + AElements + AContent;
    // Two attributes and nothing else give 2 with xaAttributes; an element read from "<a/>" gives
    // 1 with xaRead alone.
    if (n == 0 && AWasRead) {
        AFlags = xaRead;
        n = 1;
    }
    return n;
}
} // namespace

int TVRKBase::SetAssigned(int AAttributes, int AElements, int AContent) {
    return AssignedOf(FAssigneds, FWasRead, AAttributes, AElements, AContent);
}

int TVrkGroup::SetAssigned(int AAttributes, int AElements, int AContent) {
    return AssignedOf(FAssigneds, FWasRead, AAttributes, AElements, AContent);
}

// The fragment is filed under FLastChild so that it can be written back at the same place among
// the children. The slot belongs to the owner's table, and without an owner there is nowhere to
// keep it and the result is null.
std::string* TVRKBase::AddAlternate() {
    if (!FOwner) return nullptr;
    std::string* slot = FOwner->FRare[this].Alternates.Add(FLastChild);
    FHasRare = true;
    return slot;
}

// Returns copies, so changing the result does not change the node.
std::vector<std::pair<int, std::string>> TVRKBase::KeptAlternates() const {
    std::vector<std::pair<int, std::string>> out;
    if (!FHasRare) return out;
    auto it = FOwner->FRare.find(this);
    if (it == FOwner->FRare.end() || !it->second.Alternates.Items()) return out;
    for (const auto& [pos, xml] : *it->second.Alternates.Items())
        out.emplace_back(pos, xml);
    return out;
}

// The position is stored in one byte, so APos must lie between 0 and 255.
void TVRKBase::KeepAlternate(int APos, std::string AXml) {
    if (!FOwner) return;
    *FOwner->FRare[this].Alternates.Add(static_cast<std::uint8_t>(APos)) = std::move(AXml);
    FHasRare = true;
}

// The node must have an owner, since the count comes from the owner's table.
int TVRKBase::CountAlternates() const {
    auto it = FOwner->FRare.find(this);
    return it == FOwner->FRare.end() ? 0 : static_cast<int>(it->second.Alternates.size());
}

void TVRKBase::WriteAlternatesAt(TVrkWriteXML& AWriter, int APos) const {
    auto it = FOwner->FRare.find(this);
    if (it != FOwner->FRare.end()) it->second.Alternates.Write(AWriter, APos);
}

// PutOther never stores an empty text, so an empty result means the attribute is not there. The
// view points into the stored string and ends when that entry is changed or dropped.
std::string_view TVRKBase::FindOther(int AAttr) const {
    auto it = FOwner->FRare.find(this);
    if (it != FOwner->FRare.end())
        for (const auto& [attr, text] : it->second.Others)
            if (attr == AAttr) return text;
    return {};
}

// An empty text removes the entry, a known attribute has its text replaced, and a new one is added
// at the end. AAttr is stored in one byte.
void TVRKBase::PutOther(int AAttr, std::string_view AText) {
    if (!FOwner) return;
    auto& others = FOwner->FRare[this].Others;
    FHasRare = true;
    auto it = std::find_if(others.begin(), others.end(),
                           [AAttr](const auto& AItem) { return AItem.first == AAttr; });
    if (AText.empty()) {
        if (it != others.end()) others.erase(it);
    } else if (it != others.end()) {
        it->second.assign(AText);
    } else {
        others.emplace_back(static_cast<std::uint8_t>(AAttr), std::string(AText));
    }
}

// The table is keyed by address, so an entry must go before another node can take the same address
// and find it.
void TVRKBase::DropRare() noexcept {
    FOwner->FRare.erase(this);
    FHasRare = false;
}

void TVRKBase::AssignRare(const TVRKBase& ASource) {
    // Without this test, ClearRare would drop the very data that is about to be copied.
    if (&ASource == this) return;
    ClearRare();
    if (!ASource.FHasRare || !FOwner) return;
    // The source may belong to another document, so its own owner's table is searched.
    auto it = ASource.FOwner->FRare.find(&ASource);
    if (it == ASource.FOwner->FRare.end()) return;
    FOwner->FRare[this] = it->second; // a rehash keeps the source's entry in place
    FHasRare = true;
}

void TVRKBase::Unknown(TVrkErrorMsg AMsg, std::string_view AName) {
    if (FOwner) FOwner->Errors().Error(AMsg, AName, 0);
}

namespace {

// A single child: its attributes (all, or only when some count), its content, its children.
void WriteChildAs(TVrkWriteXML& AWriter, const TVRKBase& AChild, std::string_view AName,
                  bool AAllAttributes) {
    // A child that is not assigned is left out whole. Attributes and content are handed to the
    // writer before the tag is opened, so this order must be kept.
    if (!AChild.Assigned()) return;
    if (AAllAttributes || (AChild.FAssigneds & xaAttributes)) AChild.WriteAttributes(AWriter);
    if (AChild.FAssigneds & xaContent) VrkSetContent(AWriter, AChild);
    if (AChild.FAssigneds & xaElements) {
        AWriter.BeginTag(AName);
        AChild.Write(AWriter);
        AWriter.EndTag();
    } else {
        AWriter.SimpleTag(AName);
    }
}

} // namespace

// Asks for attributes only when the flags say that some are set.
void WriteVrkChild(TVrkWriteXML& AWriter, const TVRKBase& AChild, std::string_view AName) {
    WriteChildAs(AWriter, AChild, AName, false);
}

// Always calls WriteAttributes, so a child that counts only by its content or elements can still
// put out attributes it must have.
void VrkWriteChild(TVrkWriteXML& AWriter, const TVRKBase& AChild, std::string_view AName) {
    WriteChildAs(AWriter, AChild, AName, true);
}

void VrkWriteText(TVrkWriteXML& AWriter, std::string_view AName, std::string_view AText,
                  bool APreserve, bool AAsRead) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // A text such as " a" gets the attribute by itself, since blanks at its ends might otherwise
    // be lost. AAsRead turns that guess off, and then APreserve alone decides.
    if (APreserve || (!AAsRead && !AText.empty() && (ws(AText.front()) || ws(AText.back()))))
        AWriter.AddAttribute("xml:space", "preserve");
    if (AText.empty()) {
        AWriter.SimpleTag(AName);
        return;
    }
    AWriter.SimpleTextTag(AName, AText);
}

// Looks at the attributes of the tag the reader stands on, so it must be called before reading
// moves on.
bool VrkHasSpace(TVRKReader& AReader) {
    TVrkXMLAttributeList& attrs = AReader.Attributes();
    for (int i = 0; i < attrs.Count(); ++i)
        if (attrs.NameView(i) == "xml:space") return attrs.ValueView(i) == "preserve";
    return false;
}

// --- TVRKReader ---

TVRKReader::TVRKReader(TVrkPErrors* AErrors, TVRKBase* ARoot, const TVrkNamespaceTable* ANamespaces)
    : FCurrent(ARoot), FErrors(AErrors), FNamespaces(ANamespaces) {}

// Brings the reader back to its state before the first tag; the error list and the namespace table
// are kept.
void TVRKReader::Reset(TVRKBase* ARoot) {
    FCurrent = ARoot;
    FDirect = false;
    FStack.clear();
    FBindings.clear();
    // Remembered prefixes may point at bindings just removed, and a new generation number stops
    // them from being used.
    ++FBindingsGeneration;
    FIgnorables.clear();
    FChoiceTaken.clear();
    FRequest = TRequest::None;
    FSkipDepth = FCaptureDepth = 0;
    FCaptureOut = nullptr;
    FMarks.clear();
    FDepth = 0;
    FEof = false;
}

void TVRKReader::UnknownAttribute(const TVrkAttr& AAttr) {
    if (FErrors) FErrors->Error(xemUnknownAttribute, AAttr.Name, 0);
}

// The name and the quoted text are joined into one message, such as: count "abc".
void TVRKReader::InvalidValue(std::string_view AName, std::string_view AText) {
    if (!FErrors) return;
    std::string what(AName);
    what += " \"";
    what += AText;
    what += '"';
    FErrors->Error(xemInvalidValue, what, 0);
}

// Searches from the last binding back, so an inner declaration hides an outer one of the same
// prefix. An unprefixed attribute has no namespace, unlike an unprefixed element. ABinding is
// written only when a declaration is found, so callers must set it to null first.
int TVRKReader::Resolve(std::string_view APrefix, bool AElement, const TBinding** ABinding) {
    if (!AElement && APrefix.empty()) return kVrkNsNone;
    if (APrefix == "xml") return kVrkNsXml;
    for (auto it = FBindings.rbegin(); it != FBindings.rend(); ++it)
        if (it->Prefix == APrefix) {
            if (ABinding) *ABinding = &*it;
            return it->Id;
        }
    // With no declaration in force, an unprefixed element takes the unit's default namespace, and
    // a prefix the unit knows takes its usual one.
    if (APrefix.empty()) return FNamespaces->DefaultId;
    for (const auto& fallback : FNamespaces->FallbackPrefixes)
        if (APrefix == fallback.Prefix) return fallback.Id;
    return kVrkNsForeign;
}

bool TVRKReader::Ignorable(int AId, std::string_view AUri) const {
    // A namespace the unit reads is kept even when the part lists it as ignorable.
    if (AId >= kVrkNsUnit || AId == kVrkNsXml) return false;
    for (const std::string& uri : FIgnorables)
        if (uri == AUri) return true;
    return false;
}

// Adds the namespace declarations and the mc:Ignorable list of the current start tag.
void TVRKReader::PushScope() {
    TVrkXMLAttributeList& attrs = Attributes();
    bool ignorable = false;
    for (int i = 0; i < attrs.Count(); ++i) {
        std::string_view name = attrs.NameView(i);
        if (name.size() >= 10 && name.substr(name.size() - 10) == ":Ignorable") ignorable = true;
        if (name.size() < 5 || name[0] != 'x' || name.substr(0, 5) != "xmlns") continue;
        if (name.size() == 5 || name[5] == ':') {
            std::string_view uri = attrs.ValueView(i);
            // "xmlns" binds the empty prefix; "xmlns:r" is cut after six characters and binds "r".
            FBindings.push_back({std::string(name.substr(name.size() == 5 ? 5 : 6)),
                                 std::string(uri), FNamespaces->Find(uri)});
            ++FBindingsGeneration;
        }
    }
    // A second pass, because the list may stand in the tag ahead of the declarations its prefixes
    // need.
    for (int i = 0; ignorable && i < attrs.Count(); ++i) {
        std::string_view name = attrs.NameView(i);
        if (name.size() < 10 || name.substr(name.size() - 10) != ":Ignorable") continue;
        if (Resolve(PrefixOf(name), false) != kVrkNsMc) continue;
        std::string_view list = attrs.ValueView(i);
        while (!list.empty()) {
            std::size_t sp = list.find(' ');
            std::string_view prefix = list.substr(0, sp);
            const TBinding* b = nullptr;
            if (!prefix.empty()) Resolve(prefix, true, &b);
            // The URI is stored, not the prefix, since an inner element may bind the prefix to
            // something else. A prefix without a declaration adds nothing.
            if (b) FIgnorables.push_back(b->Uri);
            list = sp == std::string_view::npos ? std::string_view() : list.substr(sp + 1);
        }
    }
}

std::span<const TVrkAttr> TVRKReader::Attrs() {
    // The list is built once for each tag, and BeginTag clears this flag. The span points into a
    // buffer used again for the next tag, so it must not be kept.
    if (FAttrsDone) return {FAttrs.data(), FAttrCount};
    FAttrsDone = true;
    TVrkXMLAttributeList& attrs = Attributes();
    // The buffer only grows, so FAttrCount and not its size tells how many entries are valid.
    if (FAttrs.size() < static_cast<std::size_t>(attrs.Count()))
        FAttrs.resize(static_cast<std::size_t>(attrs.Count()));
    FAttrCount = 0;
    if (!AttributesQualified()) { // nearly every tag: no namespace to resolve
        // The reader's entries hold their name's range; the value is the decoded text when it
        // needed decoding.
        const TVrkXmlAttribute* in = attrs.FAttributes.data();
        const TVrkXmlAttribute* end = in + attrs.Count();
        TVrkAttr* out = FAttrs.data();
        for (; in != end; ++in, ++out) {
            const std::string_view name(
                in->Attribute.pStart,
                static_cast<std::size_t>(in->Attribute.pEnd - in->Attribute.pStart));
            *out = {name, name, kVrkNsNone, in->ValueView()};
        }
        FAttrCount = static_cast<std::size_t>(out - FAttrs.data());
        return {FAttrs.data(), FAttrCount};
    }
    for (int i = 0; i < attrs.Count(); ++i) {
        std::string_view name = attrs.NameView(i);
        std::string_view prefix = PrefixOf(name);
        if (prefix.empty()) {
            if (name != "xmlns")
                FAttrs[FAttrCount++] = {name, name, kVrkNsNone, attrs.ValueView(i)};
            continue;
        }
        if (prefix == "xmlns") continue;
        const TBinding* b = nullptr;
        int ns = Resolve(prefix, false, &b);
        if (ns == kVrkNsMc) continue;
        // Ignorable foreign attributes are dropped without a report; other foreign ones stay in
        // the list for the node to judge.
        if (ns == kVrkNsForeign && b && Ignorable(ns, b->Uri)) continue;
        // For "r:id" the prefix has one character, so the local name starts at index 2 and is
        // "id".
        FAttrs[FAttrCount++] = {name, name.substr(prefix.size() + 1), ns, attrs.ValueView(i)};
    }
    return {FAttrs.data(), FAttrCount};
}

// Whether every prefix of a Requires list is bound to a namespace the unit reads.
bool TVRKReader::Understood(std::string_view APrefixes) {
    while (!APrefixes.empty()) {
        std::size_t sp = APrefixes.find(' ');
        std::string_view prefix = APrefixes.substr(0, sp);
        // Ids below kVrkNsUnit are not the unit's own, so one such prefix is enough to refuse the
        // branch.
        if (!prefix.empty() && Resolve(prefix, true) < kVrkNsUnit) return false;
        APrefixes = sp == std::string_view::npos ? std::string_view() : APrefixes.substr(sp + 1);
    }
    return true;
}

// An element of the markup-compatibility namespace: AlternateContent and the branch taken are
// transparent (their children go to the current element); every other one is skipped.
bool TVRKReader::MarkupCompatibility() {
    // FChoiceTaken has one entry for each open AlternateContent. The first branch that fits sets
    // it to true, and later branches are skipped: if a Choice is not understood the Fallback is
    // entered, but after an accepted Choice it is not.
    std::string_view local = TagView();
    bool transparent = false;
    if (local == "AlternateContent") {
        FChoiceTaken.push_back(false);
        transparent = true;
    } else if (!FChoiceTaken.empty() && !FChoiceTaken.back() && !FStack.empty() &&
               FStack.back().Kind == TFrame::Transparent) {
        if (local == "Choice") {
            std::string requires_ = FindAttribute("Requires");
            transparent = Understood(requires_);
        } else if (local == "Fallback") {
            transparent = true;
        }
        if (transparent) FChoiceTaken.back() = true;
    }
    return transparent;
}

// Notes a namespace the captured subtree uses but does not declare itself, so CaptureEnd can add
// the declaration.
void TVRKReader::CaptureName(std::string_view AName, bool AElement) {
    std::string_view prefix = PrefixOf(AName);
    if (prefix == "xml" || (!AElement && prefix.empty()) || prefix == "xmlns" || AName == "xmlns")
        return;
    for (auto it = FBindings.rbegin(); it != FBindings.rend(); ++it) {
        if (it->Prefix != prefix) continue;
        // rend() - it is the binding's index plus one. With 2 bindings in force before the
        // capture, one at index 2 gives 3 > 2: it was declared inside and is already in the
        // captured text.
        if (static_cast<std::uint32_t>(FBindings.rend() - it) > FCaptureBindings) return;
        for (const auto& need : FCaptureNeeds)
            if (need.first == prefix) return;
        FCaptureNeeds.emplace_back(std::string(prefix), it->Uri);
        return;
    }
    // A prefix the part uses without declaring it, read as a unit namespace: the capture
    // declares that namespace, so it reads alike wherever it is written.
    for (const auto& fallback : FNamespaces->FallbackPrefixes) {
        if (prefix != fallback.Prefix) continue;
        for (const auto& need : FCaptureNeeds)
            if (need.first == prefix) return;
        FCaptureNeeds.emplace_back(std::string(prefix), fallback.Uri);
        return;
    }
}

// Appends the current start tag to the capture; the first one marks where the declarations
// its subtree needs from outside go.
void TVRKReader::CaptureStart() {
    std::string& out = *FCaptureOut;
    std::string name = QName();
    out += '<';
    out.append(name);
    // The place right behind the top element's name, where CaptureEnd later inserts the
    // declarations.
    if (FCaptureDepth == 0) FCaptureTop = out.size();
    CaptureName(name, true);
    TVrkXMLAttributeList& attrs = Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        const TVrkXmlAttribute& a = attrs.FAttributes[i];
        out += ' ';
        out += a.NameView();
        // The value as it stands, in double quotes (a single-quoted value may hold them).
        std::string_view raw = a.Value.View();
        out += "=\"";
        // The raw value keeps its entities as written. Only when it holds a double quote is the
        // decoded value escaped afresh, since the quotes around it here are double.
        if (raw.find('"') == std::string_view::npos)
            out.append(raw);
        else
            XmlEscape(out, a.ValueView(), true);
        out += '"';
        CaptureName(a.NameView(), false);
        if (NamesPrefixes(a.NameView()))
            for (std::string_view list = a.ValueView(); !list.empty();) {
                const std::size_t sp = list.find_first_of(" \t\r\n");
                // The added colon makes PrefixOf return the whole list item; sp is 0 at a repeated
                // blank, which is passed over.
                if (sp != 0) CaptureName(std::string(list.substr(0, sp)) + ":", false);
                list = sp == std::string_view::npos ? std::string_view() : list.substr(sp + 1);
            }
    }
    out += '>';
    if (HasText()) out.append(RawText());
    ++FCaptureDepth;
}

void TVRKReader::CaptureEnd() {
    std::string& out = *FCaptureOut;
    out += "</";
    out.append(QName());
    out += '>';
    // Only the end of the top element finishes the capture.
    if (--FCaptureDepth > 0) return;
    std::string decls;
    for (const auto& [prefix, uri] : FCaptureNeeds) {
        // A need of "a" becomes xmlns:a="..." and an empty prefix becomes xmlns="...". This waits
        // until the end because the needs are known only when the whole subtree has been seen.
        decls += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
        XmlEscape(decls, uri, true);
        decls += '"';
    }
    out.insert(FCaptureTop, decls);
    FCaptureNeeds.clear();
    FCaptureOut = nullptr;
}

int TVRKReader::ResolveElement(std::string_view APrefix, const TBinding*& ABinding) {
    // Elements of a part nearly all use one of two prefixes: the answers stand while no binding
    // came or went.
    if (FMemoGeneration == FBindingsGeneration) {
        for (const TPrefixMemo& memo : FMemo)
            if (memo.Valid && APrefix == memo.Prefix) {
                ABinding = memo.Binding;
                return memo.Ns;
            }
    } else {
        // The remembered entries hold pointers into FBindings, which may have moved or gone since.
        FMemo[0].Valid = FMemo[1].Valid = false;
        FMemoGeneration = FBindingsGeneration;
    }
    ABinding = nullptr;
    const int ns = Resolve(APrefix, true, &ABinding);
    // The swap puts the older answer in slot 0, where it is overwritten, so the last two prefixes
    // resolved stay remembered.
    std::swap(FMemo[0], FMemo[1]);
    FMemo[0].Prefix.assign(APrefix);
    FMemo[0].Ns = ns;
    FMemo[0].Binding = ABinding;
    FMemo[0].Valid = true;
    return ns;
}

// Enters an element: its declarations, with a mark of what they replace when it has some.
void TVRKReader::PushMark() {
    ++FDepth;
    // The sizes are taken before PushScope adds to the lists, so DropMark can cut both back to
    // them. An element that declares nothing leaves no mark.
    const auto bindings = static_cast<std::uint32_t>(FBindings.size());
    const auto ignorables = static_cast<std::uint32_t>(FIgnorables.size());
    if (AttributesQualified()) PushScope(); // else nothing is declared
    if (FBindings.size() != bindings || FIgnorables.size() != ignorables)
        FMarks.push_back({FDepth, bindings, ignorables});
}

// There must be a mark to take. The generation changes only when bindings really go, which keeps
// remembered prefixes useful across other elements.
void TVRKReader::DropMark() {
    const TMark mark = FMarks.back();
    FMarks.pop_back();
    if (FBindings.size() != mark.Bindings) {
        ++FBindingsGeneration;
        FBindings.resize(mark.Bindings);
    }
    FIgnorables.resize(mark.Ignorables);
}

void TVRKReader::Dispatch() {
    // HandleElement may set a request while it runs, so one left from an earlier element has to be
    // cleared first.
    FRequest = TRequest::None;
    TVRKBase* next = FCurrent->HandleElement(*this);
    if (next) {
        // The frame keeps the parent, which EndTag makes current again. The child becomes current
        // before its attributes are read.
        FStack.push_back({FCurrent, TFrame::Element});
        SetCurrent(next);
        if (Attributes().Count() > 0) next->ReadAttributes(*this);
        return;
    }
    if (FRequest == TRequest::Capture) {
        // Counts only bindings from outside this tag; its own declarations are copied along with
        // its attributes.
        FCaptureBindings = BindingsBefore();
        CaptureStart();
        return;
    }
    // A null result with no request means the node does not know the element, and only then is it
    // reported. The subtree is skipped either way.
    if (FRequest != TRequest::Skip && FErrors) FErrors->Error(xemUnknownElement, QName(), 0);
    FSkipDepth = 1;
}

void TVRKReader::BeginTag() {
    // Must come first on both paths, or Attrs would return the previous tag's list.
    FAttrsDone = false;
    if (FNamespaces && FSkipDepth == 0 && FCaptureDepth == 0 && !AttributesQualified() &&
        FMemoGeneration == FBindingsGeneration) {
        // Nearly every element: it declares nothing and is of a unit namespace under a prefix
        // resolved lately, so it goes to its parent as the rules would send it.
        const std::string_view prefix = NamespaceView();
        for (const TPrefixMemo& memo : FMemo)
            if (memo.Valid && memo.Ns >= kVrkNsUnit && prefix == memo.Prefix) {
                // Does the part of PushMark that still applies when nothing is declared, so the
                // depth agrees at the end tag.
                ++FDepth;
                FNs = memo.Ns;
                FNsUri = memo.Binding ? std::string_view(memo.Binding->Uri) : std::string_view();
                Dispatch();
                return;
            }
    }
    BeginTagByRules();
}

void TVRKReader::BeginTagByRules() {
    if (!FNamespaces) { // the plain rules of the package's own parts
        // In this mode HandleElement must return a node, as its result is used at once; an unknown
        // element is expected to give back the current node.
        FStack.push_back({FCurrent, TFrame::Element});
        FCurrent = FCurrent->HandleElement(*this);
        FCurrent->AssignAttributes(Attributes());
        return;
    }
    if (FSkipDepth > 0) {
        // Inside a skipped subtree only the depth is counted and no mark is made; EndTag drops the
        // one mark of the subtree's top.
        ++FSkipDepth;
        return;
    }
    // Declarations come before the element's own name is resolved, because a tag may declare the
    // prefix it uses itself.
    PushMark();
    if (FCaptureDepth > 0) {
        CaptureStart();
        return;
    }
    const TBinding* b = nullptr;
    FNs = ResolveElement(NamespaceView(), b);
    FNsUri = b ? std::string_view(b->Uri) : std::string_view();
    // Such a node is offered every child, compatibility elements included, so this test comes
    // before those rules.
    if (FCurrent->KeepsAnyChild()) {
        Dispatch();
        return;
    }
    if (FNs == kVrkNsMc && TagView() == "AlternateContent") {
        // A node that offers a slot gets the whole element as text with all its branches;
        // otherwise one branch is chosen and read.
        if (std::string* slot = FCurrent->AlternateContentSlot()) {
            FCaptureOut = slot;
            FCaptureBindings = BindingsBefore();
            CaptureStart();
            return;
        }
    }
    if (FNs == kVrkNsMc) {
        if (MarkupCompatibility())
            FStack.push_back({FCurrent, TFrame::Transparent});
        else
            FSkipDepth = 1;
        return;
    }
    // Skipped without a report, unlike a foreign element that was not declared ignorable, which
    // the node is asked about.
    if (FNs == kVrkNsForeign && b && Ignorable(FNs, b->Uri)) {
        FSkipDepth = 1;
        return;
    }
    Dispatch();
}

void TVRKReader::EndTag() {
    if (!FNamespaces) {
        if (FStack.empty()) {
            // No frame is left, so this end tag closes nothing that was entered.
            FEof = true;
            return;
        }
        FEof = false;
        FCurrent = FStack.back().Parent;
        FStack.pop_back();
        FCurrent->AfterTag(*this);
        return;
    }
    if (FSkipDepth > 0) {
        // Mirrors BeginTagByRules: inner ends only count down, and the outermost one drops the
        // mark and tells the current node.
        if (--FSkipDepth > 0) return;
        PopMark();
        FCurrent->AfterTag(*this);
        return;
    }
    if (FCaptureDepth > 0) {
        // CaptureEnd lowers the depth, so the test after it is true only for the captured top
        // element, while each captured element has its mark dropped.
        CaptureEnd();
        PopMark();
        if (FCaptureDepth == 0) FCurrent->AfterTag(*this);
        return;
    }
    if (FStack.empty()) {
        FEof = true;
        return;
    }
    FEof = false;
    TOpen open = FStack.back();
    FStack.pop_back();
    PopMark();
    if (open.Kind == TFrame::Transparent) {
        // Only AlternateContent added an entry, so the end of a Choice or Fallback must leave the
        // list alone.
        if (TagView() == "AlternateContent") FChoiceTaken.pop_back();
        // No node was entered for a transparent element, so the current one stays and AfterTag is
        // not called.
        return;
    }
    SetCurrent(open.Parent);
    // AfterTag runs on the parent once the child is complete.
    FCurrent->AfterTag(*this);
}

const char* TVRKReader::ReadDirect(const char* p, const char* end) {
    // Only where the rules are plain: not in a subtree skipped or captured, nor directly inside
    // mc:AlternateContent or one of its branches.
    if (FSkipDepth > 0 || FCaptureDepth > 0 || FStack.empty() ||
        FStack.back().Kind != TFrame::Element || StopRequested())
        return p;
    // Each refusal above returns p unchanged, which means that no input was used.
    return FCurrent->ReadDirect(*this, p, end);
}
