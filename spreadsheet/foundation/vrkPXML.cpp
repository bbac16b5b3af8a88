// The streaming XML reader. It parses one construct at a time from the buffer; a construct
// that the buffer's data cuts off is parsed again after the rest of the buffer has been moved
// to its start and more of the stream has been read, so no callback ever sees a cut construct
// and a stop can resume at the next construct.
#include "spreadsheet/foundation/vrkPXML.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/foundation/vrkPUtils.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Upper bound of the first allocation only: a construct that fills the buffer makes Refill double
// it, up to MaxConstruct.
constexpr std::size_t kInitialBuffer = 3u << 20;
constexpr std::size_t kSmallestBuffer = 4096;

bool IsWs(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Bytes that end a name: white space, '>', '/', '=', '?', quotes, '<'.
constexpr std::array<bool, 256> MakeNameStops() {
    std::array<bool, 256> t{};
    // The loop variable is unsigned char because it indexes the table; ScanName casts for the same
    // reason, as a plain char may be negative for bytes from 0x80 up.
    for (unsigned char c : {' ', '\n', '\r', '\t', '>', '/', '=', '?', '"', '\'', '<'})
        t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kNameStops = MakeNameStops();

// A prefixed attribute name, or the default namespace declaration.
bool Qualified(const char* p, const char* end) {
    if (end - p == 5 && std::memcmp(p, "xmlns", 5) == 0) return true;
    for (; p < end; ++p)
        if (*p == ':') return true;
    return false;
}

// Line feeds in [p, end): parts hold few, so memchr skips most bytes.
std::int64_t CountLines(const char* p, const char* end) {
    std::int64_t n = 0;
    // A null from memchr ends the loop, and the test p < end comes first, so an LF in the last
    // byte does not start a search past the data.
    while (p < end && (p = static_cast<const char*>(std::memchr(p, '\n', end - p)))) {
        ++n;
        ++p;
    }
    return n;
}

// Null means both "too little data" and "not found"; callers treat either as a construct that may
// be cut off.
const char* Search(const char* p, const char* end, std::string_view what) {
    if (end - p < static_cast<std::ptrdiff_t>(what.size())) return nullptr;
    const char* at = std::search(p, end, what.begin(), what.end());
    return at == end ? nullptr : at;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

} // namespace

// The attribute slots grow when a tag first needs them: a workbook keeps several readers that
// may never read.
TVrkReadXML::TVrkReadXML() : FAttrList(std::make_unique<TVrkXMLAttributeList>()) {}

TVrkReadXML::~TVrkReadXML() = default;

void TVrkReadXML::Clear() {
    // LoadFromStream does not reset this flag, so after Abort even a new read returns without
    // parsing until Clear is called.
    FAborted = false;
}

std::int64_t TVrkReadXML::LoadFromStream(rtl::TStream* AStream, bool ARestore) {
    if (!ARestore) {
        FStream = AStream;
        std::int64_t left = AStream ? AStream->Size() - AStream->Position() : 0;
        // One byte more than the stream has left, so the read that finds the end still has room
        // and needs no growth. With the default MaxConstruct, 100 bytes left give 4096, 10000 give
        // 10001, and 10 MiB give the 3 MiB limit.
        std::size_t want = std::clamp<std::int64_t>(
            left + 1, kSmallestBuffer,
            std::max(kSmallestBuffer, std::min(kInitialBuffer, MaxConstruct)));
        // A buffer from an earlier read is kept when it is large enough; it never shrinks.
        if (!FBuf || FBufSize < want) {
            FBuf = std::make_unique<char[]>(want);
            FBufSize = want;
        }
        FBase = 0;
        FPos = FDataEnd = 0;
        // Without a stream the end counts as known, so Refill returns before it would use the null
        // FStream.
        FEof = AStream == nullptr;
        FStarted = false;
        FRowBase = 0;
        FRowIdx = 0;
        FOpenNames.clear();
        FOpenStarts.clear();
        FStop = FStopped = false;
        FSuspended = false;
        FDirectBytes = 0;
    } else if (!FSuspended) {
        // There is nothing to resume: the count is returned and no callback runs.
        return FBase + static_cast<std::int64_t>(FDataEnd);
    }
    FSuspended = false;
    Run();
    // Run reports a stop through FStopped. It is turned into FSuspended here, the only state in
    // which a call with ARestore continues; the open names, the position and the unread bytes stay
    // as they are.
    if (FStopped) {
        FStopped = false;
        FSuspended = true;
    }
    // Counts what was read into the buffer, which after a stop or an abort can be more than what
    // was parsed.
    return FBase + static_cast<std::int64_t>(FDataEnd);
}

std::int64_t TVrkReadXML::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream file(AFilename, rtl::TFileStream::fmOpenRead);
    return LoadFromStream(&file, false);
}

void TVrkReadXML::Run() {
    while (!FAborted) {
        if (FPos >= FDataEnd || !FStarted) {
            // The byte-order mark needs three bytes, so short reads are repeated until they are
            // there or the stream has ended; a shorter stream goes on with what it has.
            if (!FStarted && FDataEnd - FPos < 3 && Refill()) continue;
            if (!FStarted) SkipByteOrderMark();
            if (FPos >= FDataEnd && !Refill()) break;
            continue;
        }
        // A cut construct has left FPos at its start, so after Refill the next Step parses it
        // again from its '<'. The read that meets the end still returns true, which gives the
        // construct one more try with FEof set; only the Refill after that returns false and makes
        // this an error.
        if (Step() == TStep::NeedMore) {
            if (!Refill()) Fail("Unexpected end of file in XML", FBuf.get() + FPos);
            continue;
        }
        // Leaves before the check for unclosed elements, since a stopped read normally still has
        // some open.
        if (FStopped) return;
    }
    if (!FAborted && !FOpenStarts.empty())
        Fail("Unexpected end of file in XML: element \"" + FOpenNames.substr(FOpenStarts.back()) +
                 "\" is not closed",
             FBuf.get() + FDataEnd);
}

void TVrkReadXML::SkipByteOrderMark() {
    FStarted = true;
    std::string_view head(FBuf.get() + FPos, std::min<std::size_t>(3, FDataEnd - FPos));
    if (head == "\xEF\xBB\xBF")
        FPos += 3;
    else if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF")
        Fail("Unsupported encoding of xml: \"UTF-16\". Must be utf-8", FBuf.get() + FPos);
}

// Keeps the bytes from FPos on, moved to the buffer's start, and reads more of the stream;
// false when the end of the stream was already known.
bool TVrkReadXML::Refill() {
    if (FEof) return false;
    // Line feeds before FPos must be counted now, because the move below overwrites them. With
    // FPos 1000, FRowIdx 400 and five LFs between them, FRowBase grows by 5, FRowIdx becomes 1000
    // and then 0, and FBase grows by 1000.
    if (FRowIdx < FPos) {
        FRowBase += CountLines(FBuf.get() + FRowIdx, FBuf.get() + FPos);
        FRowIdx = FPos;
    }
    FRowIdx -= FPos;
    std::size_t keep = FDataEnd - FPos;
    if (FPos > 0) std::memmove(FBuf.get(), FBuf.get() + FPos, keep);
    FBase += static_cast<std::int64_t>(FPos);
    FDataEnd = keep;
    FPos = 0;
    // Still full after the move means that one construct starts at the first byte and fills the
    // whole buffer. The size doubles from 3 MiB through 6, 12 and so on to 192, then is cut to the
    // default limit of 256 MiB; a construct that fills that too is refused.
    if (FDataEnd == FBufSize) {
        if (FBufSize >= MaxConstruct)
            Fail("XML construct larger than " + std::to_string(MaxConstruct) + " bytes",
                 FBuf.get());
        std::size_t size = std::min(FBufSize * 2, MaxConstruct);
        auto bigger = std::make_unique<char[]>(size);
        std::memcpy(bigger.get(), FBuf.get(), FDataEnd);
        FBuf = std::move(bigger);
        FBufSize = size;
    }
    std::size_t n = FStream->Read(FBuf.get() + FDataEnd, FBufSize - FDataEnd);
    if (n == 0) FEof = true; // the caller looks at the data again, now knowing it is all
    FDataEnd += n;
    return true;
}

void TVrkReadXML::Fail(const std::string& AMessage, const char* AAt) {
    // AAt must point into the current buffer. Without it the position is the start of the
    // construct that Step is working on.
    std::size_t idx = AAt ? static_cast<std::size_t>(AAt - FBuf.get()) : FConstructIdx;
    std::int64_t line = 1 + FRowBase;
    if (FBuf && idx > FRowIdx) line += CountLines(FBuf.get() + FRowIdx, FBuf.get() + idx);
    throw EVrkXmlError(AMessage + " (line " + std::to_string(line) + ", offset " +
                       std::to_string(FBase + static_cast<std::int64_t>(idx)) + ")");
}

std::int64_t TVrkReadXML::Row() {
    std::size_t idx = FConstructIdx;
    // The count goes on from the last counted position and is stored, so asking for the row at
    // each element scans each stretch of the buffer once instead of starting over.
    if (idx > FRowIdx && idx <= FDataEnd) {
        FRowBase += CountLines(FBuf.get() + FRowIdx, FBuf.get() + idx);
        FRowIdx = idx;
    }
    return FRowBase;
}

TVrkReadXML::TStep TVrkReadXML::Step() {
    const char* p = FBuf.get() + FPos;
    const char* end = FBuf.get() + FDataEnd;
    // Set before parsing, so that Fail, Row and Offset refer to this construct even after FPos has
    // moved past it for a callback.
    FConstructIdx = FPos;
    if (*p != '<') return CharData(p, end);
    if (FDirect) {
        const char* q = ReadDirect(p, end);
        // An unchanged position means ReadDirect took nothing, and the same '<' goes through the
        // normal path below.
        if (q != p) {
            FDirectBytes += q - p;
            FPos = static_cast<std::size_t>(q - FBuf.get());
            AfterEndTag(); // a stop asked for by the last event taken
            return TStep::Done;
        }
    }
    if (end - p < 2) return TStep::NeedMore;
    switch (p[1]) {
    case '/':
        return EndTagAt(p, end);
    case '!':
        return Markup(p, end);
    case '?':
        return Instruction(p, end);
    default:
        return StartTag(p, end);
    }
}

// Character data between constructs: not reported (mixed content), and only white space is
// allowed outside the root element.
TVrkReadXML::TStep TVrkReadXML::CharData(const char* p, const char* end) {
    // This text is not reported, so a run cut by the end of the data may be taken in pieces; the
    // next step goes on with the rest.
    const char* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
    const char* stop = lt ? lt : end;
    if (FOpenStarts.empty())
        for (const char* q = p; q < stop; ++q)
            if (!IsWs(*q)) Fail("Text outside the root element", q);
    FPos = static_cast<std::size_t>(stop - FBuf.get());
    return TStep::Done;
}

const char* TVrkReadXML::ScanName(const char* p, const char* end) {
    // A result equal to end means the name may continue in data not yet read, so callers that scan
    // up to the end of the data ask for more.
    while (p < end && !kNameStops[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

void TVrkReadXML::SetName(const char* AStart, const char* AEnd) {
    FQNameRange = {AStart, AEnd};
    const char* c = AEnd; // names are short: a plain loop beats a call
    // Splits at the last ':'. "x:row" gives the prefix "x" and the local name "row"; "row" walks
    // back to AStart and gets an empty prefix.
    while (c > AStart && *--c != ':') {
    }
    if (c != AStart) {
        FNamespace = {AStart, c};
        FTag = {c + 1, AEnd};
    } else {
        FNamespace = {AStart, AStart};
        FTag = {AStart, AEnd};
    }
}

// '<' Name (S Attribute)* S? ('>' | '/>'), then the character data up to the next '<' that
// does not open a CDATA section.
TVrkReadXML::TStep TVrkReadXML::StartTag(const char* p, const char* end) {
    // Each NeedMore return comes before the names, the text, FPos and the open elements are
    // changed, so parsing the tag again after a refill starts from the same state. ScanAttributes
    // resets its own count.
    const char* q = ScanName(p + 1, end);
    if (q == end) return TStep::NeedMore;
    if (q == p + 1) Fail("Invalid element name", q);
    // ":a" or "a:" has an empty prefix or local name: no namespace-aware reader binds it
    if (p[1] == ':' || q[-1] == ':') Fail("Invalid element name", p + 1);
    bool empty = false;
    const char* gt = ScanAttributes(q, end, false, empty);
    if (!gt) return TStep::NeedMore;
    const char* text = gt + 1;
    const char* textEnd = text;
    // The text must be whole before BeginTag runs, because the handler may ask for it there and
    // the buffer cannot be refilled during a callback.
    if (!empty && !FindTextEnd(text, end, textEnd)) return TStep::NeedMore;
    // With 256 elements open any further start tag is refused, an empty one included.
    if (FOpenStarts.size() >= static_cast<std::size_t>(kMaxDepth))
        Fail("XML elements nested deeper than " + std::to_string(kMaxDepth), p);
    SetName(p + 1, q);
    FText = {text, textEnd};
    FHasText = textEnd > text;
    // An error from Fill is thrown again through Fail, which adds the line and offset of the tag.
    try {
        FAttrList->Fill(FAttrCount);
    } catch (const EVrkXmlError& e) {
        Fail(e.what(), p);
    }
    FPos = static_cast<std::size_t>(textEnd - FBuf.get());
    // Done before the callback, so inside BeginTag OpenName is already this element. An empty
    // element is never pushed: its EndTag follows at once with the same names, unless BeginTag
    // aborted.
    if (!empty) PushOpen();
    BeginTag();
    if (empty && !FAborted) {
        EndTag();
        AfterEndTag();
    }
    return TStep::Done;
}

bool TVrkReadXML::FindTextEnd(const char* p, const char* end, const char*& ATextEnd) {
    for (;;) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!lt) {
            if (!FEof) return false;
            ATextEnd = end;
            return true;
        }
        // Fewer than nine bytes from '<' on cannot tell a CDATA section from a tag, so more data
        // is needed unless the stream has ended.
        if (end - lt < 9 && !FEof) return false;
        if (std::string_view(lt, std::min<std::ptrdiff_t>(9, end - lt)) != "<![CDATA[") {
            ATextEnd = lt;
            return true;
        }
        const char* close = Search(lt + 9, end, "]]>");
        if (!close) {
            if (FEof) Fail("Unterminated CDATA section", lt);
            return false;
        }
        // The section is skipped whole, since it may contain '<', and the search goes on behind
        // it. For "a<![CDATA[<b>]]>c</t>" the text ends at "</t>" and keeps the CDATA marks, which
        // are left to decoding.
        p = close + 3;
    }
}

const char* TVrkReadXML::ScanAttributes(const char* p, const char* end, bool AInstruction,
                                        bool& AEmpty) {
    FAttrCount = 0;
    FAttrQualified = false;
    AEmpty = false;
    for (;;) {
        while (p < end && IsWs(*p))
            ++p;
        if (p >= end) return nullptr;
        // The end of the tag is found by walking the attributes, not by searching for '>', because
        // a quoted value may contain that character.
        if (*p == '>' && !AInstruction) return p;
        if (*p == '/' || (*p == '?' && AInstruction)) {
            if (p + 1 >= end) return nullptr;
            if (p[1] != '>') Fail("Expected \">\"", p + 1);
            AEmpty = *p == '/';
            return p + 1;
        }
        const char* name = p;
        p = ScanName(p, end);
        if (p >= end) return nullptr;
        if (p == name) Fail("Invalid attribute name", p);
        const char* nameEnd = p;
        if (!FAttrQualified) FAttrQualified = Qualified(name, nameEnd);
        // "xmlns:" or "a:" names nothing a namespace-aware reader can bind or look up
        if (nameEnd[-1] == ':') Fail("Invalid attribute name", name);
        while (p < end && IsWs(*p))
            ++p;
        if (p >= end) return nullptr;
        if (*p != '=') Fail("Attribute \"" + std::string(name, nameEnd) + "\" has no value", p);
        ++p;
        while (p < end && IsWs(*p))
            ++p;
        if (p >= end) return nullptr;
        if (*p != '"' && *p != '\'') Fail("Expected a quote", p);
        const char* value = p + 1;
        const char* close = static_cast<const char*>(std::memchr(value, *p, end - value));
        // The byte after the closing quote must be there too, since the next check looks at it:
        // a="1"b="2" is refused.
        if (!close || close + 1 >= end) return nullptr;
        p = close + 1;
        if (!IsWs(*p) && *p != '>' && *p != '/' && !(AInstruction && *p == '?'))
            Fail("Expected white space between attributes", p);
        auto& slots = FAttrList->FAttributes;
        // Slots are reused from tag to tag and grow 8, 16, 32. Entries from FAttrCount on are left
        // over from earlier tags, so loops must stop at FAttrCount, not at the size of the vector.
        if (static_cast<std::size_t>(FAttrCount) == slots.size())
            slots.resize(std::max<std::size_t>(8, slots.size() * 2));
        slots[FAttrCount].Attribute = {name, nameEnd};
        slots[FAttrCount].Value = {value, close};
        ++FAttrCount;
    }
}

// '</' Name S? '>'
TVrkReadXML::TStep TVrkReadXML::EndTagAt(const char* p, const char* end) {
    const char* q = ScanName(p + 2, end);
    const char* nameEnd = q;
    while (q < end && IsWs(*q))
        ++q;
    if (q >= end) return TStep::NeedMore;
    if (*q != '>') Fail("Expected \">\" in end tag", q);
    SetName(p + 2, nameEnd);
    // PopOpen compares the name that SetName has just stored, so the order matters. It runs before
    // the callback: inside EndTag, OpenName is the parent element.
    PopOpen();
    // Text belongs to the start tag, so a handler has to take it in BeginTag; during EndTag it is
    // empty.
    FHasText = false;
    FText = {};
    FPos = static_cast<std::size_t>(q + 1 - FBuf.get());
    EndTag();
    AfterEndTag();
    return TStep::Done;
}

// '<!--' comment '-->', '<![CDATA[' ... ']]>' after child elements (mixed content, not
// reported); a document type declaration is refused, so no entity is ever defined or read.
TVrkReadXML::TStep TVrkReadXML::Markup(const char* p, const char* end) {
    std::string_view head(p, std::min<std::ptrdiff_t>(9, end - p));
    if (head.size() < 4 && !FEof) return TStep::NeedMore;
    if (head.substr(0, 4) == "<!--") {
        // The search starts behind the opening "<!--", so its own dashes cannot serve as the end:
        // "<!-->" is still an open comment.
        const char* close = Search(p + 4, end, "-->");
        if (!close) return TStep::NeedMore;
        FComment = {p + 4, close};
        FPos = static_cast<std::size_t>(close + 3 - FBuf.get());
        Comment();
        return TStep::Done;
    }
    // "<![CDATA[" and "<!DOCTYPE" are both nine bytes long, so one head of nine decides between
    // them. At the end of the stream a shorter head falls through to the invalid markup error.
    if (head.size() < 9 && !FEof) return TStep::NeedMore;
    if (head == "<![CDATA[") {
        if (FOpenStarts.empty()) Fail("CDATA section outside the root element", p);
        const char* close = Search(p + 9, end, "]]>");
        if (!close) return TStep::NeedMore;
        FPos = static_cast<std::size_t>(close + 3 - FBuf.get());
        return TStep::Done;
    }
    if (head == "<!DOCTYPE") Fail("A document type declaration (DOCTYPE) is not allowed", p);
    Fail("Invalid markup \"<!\"", p);
}

// '<?' Target ... '?>'; pseudo-attributes are collected for the xml declaration only.
TVrkReadXML::TStep TVrkReadXML::Instruction(const char* p, const char* end) {
    const char* close = Search(p + 2, end, "?>");
    if (!close) return TStep::NeedMore;
    const char* q = ScanName(p + 2, close);
    if (q == p + 2) Fail("Invalid processing instruction", p);
    SetName(p + 2, q);
    // Overrides the split made by SetName: a target is one name, even with a ':' in it.
    FNamespace = {p + 2, p + 2};
    FTag = {p + 2, q};
    FAttrCount = 0;
    FAttrQualified = false;
    if (CmpTag("xml")) {
        bool empty = false;
        // The range includes the closing "?>", because the scan looks at the byte after the last
        // quote and stops at the '?'.
        ScanAttributes(q, close + 2, true, empty);
    }
    FHasText = false;
    FPos = static_cast<std::size_t>(close + 2 - FBuf.get());
    // Called for every processing instruction, so an override has to check the tag, as the base
    // method does.
    Declaration();
    return TStep::Done;
}

void TVrkReadXML::PushOpen() {
    // For "sheetData" inside "worksheet" the text is "worksheetsheetData" and the starts are 0 and
    // 9. The names are copied because a refill overwrites the buffer that the ranges point into.
    FOpenStarts.push_back(static_cast<std::uint32_t>(FOpenNames.size()));
    FOpenNames.append(FQNameRange.View());
}

void TVrkReadXML::PopOpen() {
    std::string_view name = FQNameRange.View();
    if (FOpenStarts.empty()) Fail("End tag \"" + std::string(name) + "\" without a start tag");
    std::string_view open = std::string_view(FOpenNames).substr(FOpenStarts.back());
    // Names are compared as written, so "</x:row>" does not close "<row>" even if both prefixes
    // mean the same namespace.
    if (open != name)
        Fail("End tag \"" + std::string(name) + "\" does not match start tag \"" +
                 std::string(open) + "\"",
             nullptr);
    FOpenNames.resize(FOpenStarts.back());
    FOpenStarts.pop_back();
}

void TVrkReadXML::AfterEndTag() {
    // A request made in BeginTag stays in FStop until an end tag is reached. Moving it to FStopped
    // uses it up, so the resumed read does not stop again for the same request.
    if (FStop) {
        FStop = false;
        FStopped = true;
    }
}

void TVrkReadXML::Declaration() {
    if (!CmpTag("xml")) return;
    for (int i = 0; i < FAttrCount; ++i) {
        const TVrkXmlAttribute& a = FAttrList->FAttributes[i];
        if (a.Attribute.View() != "encoding") continue;
        std::string value(a.Value.View());
        // Case does not matter, so "UTF-8" passes. A declaration without an encoding passes too,
        // as the loop then finds nothing to check.
        if (Lower(value) != "utf-8")
            Fail("Unsupported encoding of xml: \"" + value + "\". Must be utf-8");
    }
}

std::string TVrkReadXML::QName() const {
    if (FNamespace.Empty() || SkipNamespace) return Tag();
    return Namespace() + ":" + Tag();
}

const char* TVrkReadXML::QNameP() {
    // QNameP and QNameT share FScratch, so the pointer from one is no longer valid after a call of
    // either.
    FScratch = QName();
    return FScratch.c_str();
}

const char* TVrkReadXML::QNameT() {
    FScratch.assign(FTag.View().substr(0, 1));
    return FScratch.c_str();
}

std::uint64_t TVrkReadXML::QNameHashA() const {
    if (FNamespace.Empty() || SkipNamespace) return VrkByteHashA(FTag.View());
    // The hash of the prefix plus ':' is passed on as the start value, which avoids building the
    // joined name.
    return VrkByteHashA(FTag.View(), VrkByteHashA(FNamespace.View()) + ':');
}

namespace {

std::string JoinName(std::string_view APrefix, std::string_view ATag) {
    if (APrefix.empty()) return std::string(ATag);
    std::string s(APrefix);
    s += ':';
    s += ATag;
    return s;
}

} // namespace

std::uint64_t TVrkReadXML::QNameHashB() const {
    // B, C and D include the prefix whatever SkipNamespace says; of the hashes of the qualified
    // name, only A follows that switch.
    return VrkByteHashB(JoinName(FNamespace.View(), FTag.View()), true);
}

std::uint64_t TVrkReadXML::QNameHashC() const {
    return VrkByteHashC(JoinName(FNamespace.View(), FTag.View()));
}

std::uint64_t TVrkReadXML::QNameHashD() const {
    return VrkByteHashD(JoinName(FNamespace.View(), FTag.View()));
}

std::uint64_t TVrkReadXML::NameHashA(std::string_view AText) const {
    std::uint64_t h = 0;
    // The sum for AText becomes the start value of the local name's hash: "ab" starts it at 97 +
    // 98 = 195.
    for (char16_t u : rtl::Utf8ToUtf16(AText))
        h += u;
    return VrkByteHashA(FTag.View(), h);
}

std::string TVrkReadXML::FindAttribute(std::string_view AName) const {
    for (int i = 0; i < FAttrCount; ++i)
        if (FAttrList->FAttributes[i].Attribute.View() == AName)
            return std::string(FAttrList->FAttributes[i].Value.View());
    return {};
}

std::string_view TVrkReadXML::TextView() {
    if (!FHasText) return {};
    if (!XmlNeedsDecoding(FText.View(), false)) return FText.View();
    return Text();
}

const std::string& TVrkReadXML::Text() {
    if (!FHasText) {
        // The returned reference is to FTextBuf in both cases, so it changes with the next call;
        // copy the text to keep it.
        FTextBuf.clear();
        return FTextBuf;
    }
    try {
        XmlDecodeValue(FText.View(), FTextBuf, false);
    } catch (const EVrkXmlError& e) {
        // Decoding errors are reported at the start of the text, not at the exact character.
        Fail(e.what(), FText.pStart);
    }
    return FTextBuf;
}
