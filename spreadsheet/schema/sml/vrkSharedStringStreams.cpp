// The shared-strings part's plain strings read straight from the part's bytes.
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include "spreadsheet/foundation/vrkDirectScan.h"

#include <cstring>

namespace sml {

namespace {

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && VrkIsBlank(*p))
        ++p;
    return p;
}

// A plain si: no attributes, nothing in it but blanks and at most one t, whose only attribute
// may be xml:space.
struct TDirectSi {
    std::string_view Text;
    bool HasT;
    bool Preserve; // xml:space="preserve"
};

// The attributes of t from just after its name: none, or xml:space with a quoted value that
// needs no decoding. Returns the position after the tag's '>' (AEmpty: "/>"), or nullptr.
const char* ScanTAttributes(const char* p, const char* end, bool& APreserve, bool& AEmpty) {
    APreserve = false;
    const char* q = SkipBlanks(p, end);
    if (q != p && end - q > 10 && std::memcmp(q, "xml:space=", 10) == 0) {
        const char quote = q[10];
        if (quote != '"' && quote != '\'') return nullptr;
        const char* value = q + 11;
        const auto* close = static_cast<const char*>(std::memchr(value, quote, end - value));
        if (!close) return nullptr;
        const std::string_view v(value, static_cast<std::size_t>(close - value));
        if (XmlNeedsDecoding(v, true)) return nullptr;
        APreserve = v == "preserve";
        q = SkipBlanks(close + 1, end);
    }
    if (q >= end) return nullptr;
    if (*q == '>') {
        AEmpty = false;
        return q + 1;
    }
    if (*q == '/' && q + 1 < end && q[1] == '>') {
        AEmpty = true;
        return q + 2;
    }
    return nullptr;
}

// The whole si at p ('<'), or nullptr when it is not a plain one or the data ends first. A text
// that needs decoding is decoded into AScratch.
const char* ScanSi(const char* p, const char* end, std::string_view APrefix, TDirectSi& ASi,
                   std::string& AScratch) {
    if (!VrkIsDirectName(p + 1, end, APrefix, "si")) return nullptr;
    p = SkipBlanks(p + 3 + APrefix.size(), end);
    if (p >= end) return nullptr;
    ASi.HasT = ASi.Preserve = false;
    ASi.Text = {};
    if (*p == '/') return p + 1 < end && p[1] == '>' ? p + 2 : nullptr;
    if (*p != '>') return nullptr;
    for (;;) {
        p = SkipBlanks(p + 1, end);
        if (p >= end || *p != '<') return nullptr;
        if (p + 1 < end && p[1] == '/') return VrkScanDirectEnd(p, end, APrefix, "si");
        if (ASi.HasT || !VrkIsDirectName(p + 1, end, APrefix, "t")) return nullptr;
        bool empty = false;
        p = ScanTAttributes(p + 2 + APrefix.size(), end, ASi.Preserve, empty);
        if (!p) return nullptr;
        ASi.HasT = true;
        if (empty) {
            --p; // at the tag's '>'
            continue;
        }
        const char* after = VrkScanDirectText(p, end, APrefix, "t", ASi.Text, AScratch);
        if (!after) return nullptr;
        p = after - 1; // at the end tag's '>'
    }
}

} // namespace

// Plain strings are read here as the rules would read them: the reused si cleared and marked
// read, its t's text and xml:space as its HandleElement sets them, and OnReadSi through
// AfterTag. Anything else (runs, phonetic text, comments, an si the buffer cuts off) is left to
// the rules.
const char* TCT_Sst::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    // The si and its t open two more elements below the part root.
    if (AReader.OpenDepth() + 1 >= TVrkReadXML::kMaxDepth) return p;
    // The root's prefix: strings under it, declaring nothing, are in its namespace.
    std::string_view prefix = AReader.OpenName();
    if (prefix.size() < 3) return p;
    prefix.remove_suffix(3); // "sst"
    TDirectSi si;
    while (p < end && !AReader.Aborted() && !AReader.StopRequested()) {
        if (*p != '<') { // character data between strings
            p = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!p) return end;
        }
        const char* next = ScanSi(p, end, prefix, si, FDirectText);
        if (!next) return p;
        FSi.Clear();
        FSi.SetRead();
        if (si.HasT) {
            FSi.FT.assign(si.Text);
            FSi.FRd.set(0);
            if (si.Preserve) FSi.FRd.set(1);
        }
        AfterTag(AReader);
        p = next;
    }
    return p;
}

} // namespace sml
