// Plain XML read straight from the streaming reader's buffer.
#include "spreadsheet/foundation/vrkDirectScan.h"

#include "spreadsheet/foundation/vrkRuntime.h"

// Scans the bytes from p to end for simple start tags, end tags and texts, recording pointers into
// the buffer instead of copying where no decoding is needed. A scan returns the position after
// what it took, or nullptr, when its outputs may be half filled and must not be used.
// VrkScanDirectText relies on VrkScanDirectEnd, and VrkGiveDirectAttributes passes a scanned tag
// on to the reader. The recorded pointers hold only while the buffer is unchanged.
const char* VrkScanDirectTag(const char* p, const char* end, TVrkDirectTag& ATag, bool ADecodable) {
    ATag.Count = 0;
    for (;;) {
        const char* q = p;
        while (q < end && VrkIsBlank(*q))
            ++q;
        if (q >= end) return nullptr;
        if (*q == '>') {
            ATag.Empty = false;
            return q + 1;
        }
        if (*q == '/') {
            if (q + 1 >= end || q[1] != '>') return nullptr;
            ATag.Empty = true;
            return q + 2;
        }
        // Without a blank q still equals p, so a="1"b="2" is refused at b; a 13th attribute is
        // refused before it could overrun Attrs.
        if (q == p || ATag.Count == TVrkDirectTag::kMost) return nullptr;
        const char* name = q;
        while (q < end && !VrkEndsName(*q)) {
            if (*q == ':') return nullptr;
            ++q;
        }
        if (q >= end || q == name || *q != '=') return nullptr;
        // A declaration with a prefix has already failed at its colon, so only the default one is
        // left to catch.
        if (q - name == 5 && std::memcmp(name, "xmlns", 5) == 0) return nullptr;
        const char* nameEnd = q++;
        if (q >= end || (*q != '"' && *q != '\'')) return nullptr;
        const char* value = q + 1;
        const auto* close = static_cast<const char*>(std::memchr(value, *q, end - value));
        if (!close || close + 1 >= end) return nullptr;
        const bool decode = XmlNeedsDecoding(std::string_view(value, close - value), true);
        if (decode && !ADecodable) return nullptr;
        // For the bytes r="A1"> after one blank, name is at 1, nameEnd at 2, value at 4 and close
        // at 6; the next round finds '>' at 7 and returns 8.
        ATag.Attrs[ATag.Count++] = {name, nameEnd, value, close, decode};
        p = close + 1;
    }
}

const char* VrkScanDirectEnd(const char* p, const char* end, std::string_view APrefix,
                             std::string_view ALocal) {
    if (end - p < 2 || p[0] != '<' || p[1] != '/' || !VrkIsDirectName(p + 2, end, APrefix, ALocal))
        return nullptr;
    // VrkIsDirectName has checked the length, so this stays inside the data. APrefix includes its
    // colon: "x:" and "v" advance p by 5.
    p += 2 + APrefix.size() + ALocal.size();
    while (p < end && VrkIsBlank(*p))
        ++p;
    return p < end && *p == '>' ? p + 1 : nullptr;
}

const char* VrkScanDirectText(const char* p, const char* end, std::string_view APrefix,
                              std::string_view ALocal, std::string_view& AText,
                              std::string& AScratch) {
    // The first '<' must open the end tag, so a nested element, comment or CDATA section yields
    // nullptr.
    const auto* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
    if (!lt) return nullptr;
    const char* after = VrkScanDirectEnd(lt, end, APrefix, ALocal);
    if (!after) return nullptr;
    AText = std::string_view(p, lt - p);
    if (XmlNeedsDecoding(AText, false)) {
        try {
            XmlDecodeValue(AText, AScratch, false);
        } catch (const EVrkXmlError&) {
            return nullptr;
        }
        // AText now points into AScratch, which must stay unchanged while the text is used.
        AText = AScratch;
    }
    return after;
}

void VrkGiveDirectAttributes(TVRKReader& AReader, const TVrkDirectTag& ATag) {
    TVrkAttr* out = AReader.DirectAttrs(static_cast<std::size_t>(ATag.Count));
    for (int i = 0; i < ATag.Count; ++i) {
        const std::string_view name = ATag.Name(i);
        out[i] = {name, name, kVrkNsNone, ATag.Value(i)};
    }
}
