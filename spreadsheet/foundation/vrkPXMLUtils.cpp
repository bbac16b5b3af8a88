// The attribute list of the streaming reader and the decoding of values and element text.
#include "spreadsheet/foundation/vrkPXMLUtils.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/foundation/vrkPUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace {

// The character of a numeric reference body ("#65", "#x42"); throws on a bad one.
char32_t NumericReference(std::string_view ABody) {
    // The caller has checked for the leading '#', so dropping one character is valid. "#x42"
    // leaves "x42", then "42" in base 16, which is 66.
    std::string_view digits = ABody.substr(1);
    int base = 10;
    if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // from_chars stops at the first character that is no digit, so the pointer test rejects "12a";
    // a number too large for 32 bits comes back as an error code.
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v == 0 ||
        v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        throw EVrkXmlError("Invalid character reference \"&" + std::string(ABody) + ";\"");
    return static_cast<char32_t>(v);
}

// Appends the reference at ARaw[AAt] ('&'); returns the index after it. ASemi caches the next
// ';' (npos: none is left), so a text full of '&' without ';' is decoded in linear time.
std::size_t DecodeReference(std::string_view ARaw, std::size_t AAt, std::string& AOut,
                            std::size_t& ASemi) {
    // A cached position still ahead of AAt stays the nearest ';', because the search that found it
    // began further left. It is looked up again once passed, while npos is final.
    if (ASemi != std::string_view::npos && ASemi <= AAt) ASemi = ARaw.find(';', AAt + 1);
    std::size_t semi = ASemi;
    if (semi == std::string_view::npos) {
        AOut += '&';
        return AAt + 1;
    }
    // The name reaches to the next ';' however far away it is: in "a & b; c" it is " b", which
    // matches no entity, so "& b;" is copied.
    std::string_view name = ARaw.substr(AAt + 1, semi - AAt - 1);
    if (!name.empty() && name.front() == '#') {
        rtl::AppendUtf8(AOut, NumericReference(name));
    } else if (name == "amp") {
        AOut += '&';
    } else if (name == "lt") {
        AOut += '<';
    } else if (name == "gt") {
        AOut += '>';
    } else if (name == "apos") {
        AOut += '\'';
    } else if (name == "quot") {
        AOut += '"';
    } else {
        AOut.append(ARaw.substr(AAt, semi - AAt + 1)); // unknown: kept as written
    }
    return semi + 1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// The escape is seven bytes long and its last one is tested first, so AAt may lie past the end.
// The 'x' must be lower case, the digits may be either case: "_x004a_" gives 74. Results run from
// 0 to 65535, which keeps -1 distinct. XmlEscape of the writer uses the same test to find
// underscores it must escape.
int EscapedUnit(std::string_view ARaw, std::size_t AAt) {
    if (AAt + 6 >= ARaw.size() || ARaw[AAt] != '_' || ARaw[AAt + 1] != 'x' || ARaw[AAt + 6] != '_')
        return -1;
    int v = 0;
    for (std::size_t i = AAt + 2; i < AAt + 6; ++i) {
        int d = HexDigit(ARaw[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

namespace {

// Appends the character of the escape at ARaw[AAt] (its unit AUnit) and returns the index after
// it: a high surrogate takes the low one of the escape after it; a surrogate without its
// partner becomes U+FFFD.
std::size_t DecodeEscape(std::string_view ARaw, std::size_t AAt, int AUnit, std::string& AOut) {
    std::size_t next = AAt + 7;
    char32_t c = static_cast<char32_t>(AUnit);
    if (AUnit >= 0xD800 && AUnit <= 0xDFFF) {
        const int low = AUnit <= 0xDBFF ? EscapedUnit(ARaw, next) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // Both escapes are then consumed, 14 bytes in all.
            c = 0x10000 + ((static_cast<char32_t>(AUnit) - 0xD800) << 10) +
                (static_cast<char32_t>(low) - 0xDC00);
            next += 7;
        } else {
            // Only the lone surrogate's own seven bytes are consumed, so an escape after it is
            // decoded on its own.
            c = 0xFFFD;
        }
    }
    rtl::AppendUtf8(AOut, c);
    return next;
}

// Appends text with CR LF and CR turned into LF.
void AppendLines(std::string_view AText, std::string& AOut) {
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] == '\r') {
            AOut += '\n';
            if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
        } else {
            AOut += AText[i];
        }
    }
}

// Malformed UTF-8 (kept bytes, unknown references as written) becomes U+FFFD.
void RepairUtf8(std::string& AText) {
    bool ascii = true;
    for (char c : AText)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    // Valid text leaves here without a copy; the rebuild below is for malformed bytes alone.
    if (ascii || rtl::IsValidUtf8(AText)) return;
    std::string fixed;
    for (std::size_t pos = 0; pos < AText.size();)
        rtl::AppendUtf8(fixed, rtl::NextCodePoint(AText, pos));
    AText = std::move(fixed);
}

} // namespace

namespace {

// Bytes that XmlDecodeValue may change: bit 1 in attribute values, bit 2 in element text.
constexpr std::array<std::uint8_t, 256> MakeDecodeBytes() {
    std::array<std::uint8_t, 256> t{};
    for (int c : {'&', '\r', '<'})
        t[c] = 3;
    for (int c = 0x80; c < 0x100; ++c)
        t[c] = 3;
    // Tab and line feed change only in attribute values, and the underscore matters only in
    // element text, where it may begin an escape.
    t['\t'] = t['\n'] = 1;
    t['_'] = 2;
    return t;
}
constexpr std::array<std::uint8_t, 256> kDecodeBytes = MakeDecodeBytes();

} // namespace

// The test errs towards true: a plain underscore in text or well-formed non-ASCII reports true
// though decoding leaves it alone. False guarantees that the raw bytes are the text.
bool XmlNeedsDecoding(std::string_view ARaw, bool AAttribute) {
    const std::uint8_t mask = AAttribute ? 1 : 2;
    for (char ch : ARaw)
        if (kDecodeBytes[static_cast<unsigned char>(ch)] & mask) return true;
    return false;
}

// Works in one pass from left to right and does not rescan what it has appended, so "&amp;lt;"
// ends as "&lt;" and "&#10;" in an attribute stays a real line feed. ARaw must not view AOut,
// which is cleared before ARaw is read.
void XmlDecodeValue(std::string_view ARaw, std::string& AOut, bool AAttribute) {
    if (!XmlNeedsDecoding(ARaw, AAttribute)) {
        AOut.assign(ARaw);
        return;
    }
    AOut.clear();
    // Zero counts as already passed, so the first '&' triggers the search for a ';'.
    std::size_t semi = 0;
    for (std::size_t i = 0; i < ARaw.size();) {
        char c = ARaw[i];
        if (c == '&') {
            i = DecodeReference(ARaw, i, AOut, semi);
        } else if (c == '<' && !AAttribute && ARaw.substr(i, 9) == "<![CDATA[") {
            std::size_t end = ARaw.find("]]>", i + 9);
            // A section without its end mark runs to the end of the text; the min below then keeps
            // the index from passing the size.
            if (end == std::string_view::npos) end = ARaw.size();
            AppendLines(ARaw.substr(i + 9, end - i - 9), AOut);
            i = std::min(ARaw.size(), end + 3);
        } else if (c == '\r') {
            AOut += AAttribute ? ' ' : '\n';
            i += i + 1 < ARaw.size() && ARaw[i + 1] == '\n' ? 2 : 1;
        } else if (AAttribute && (c == '\n' || c == '\t')) {
            AOut += ' ';
            ++i;
        } else if (const int unit = c == '_' && !AAttribute ? EscapedUnit(ARaw, i) : -1;
                   unit >= 0) {
            // Decoding goes on behind the whole escape, so "_x005F_x0041_" yields "_" and then the
            // literal "x0041_", not the letter A.
            i = DecodeEscape(ARaw, i, unit, AOut);
        } else {
            AOut += c;
            ++i;
        }
    }
    // Repair waits until the output is complete, because the loop copies single bytes and a
    // multi-byte character is whole only afterwards.
    RepairUtf8(AOut);
}

// A plain byte sum, so order does not count: "ab" and "ba" both give 195. Passing an earlier
// result as AStart continues the sum over a further piece.
std::uint64_t VrkByteHashA(std::string_view ABytes, std::uint64_t AStart) {
    std::uint64_t h = AStart;
    for (char c : ABytes)
        h += static_cast<unsigned char>(c);
    return h;
}

std::uint64_t VrkByteHashB(std::string_view ABytes, bool AWide) {
    std::uint64_t h = 0, a = 63689;
    for (char c : ABytes) {
        h = h * a + static_cast<unsigned char>(c);
        // Only the multiplier is cut to 32 bits, the hash itself keeps 64. The two forms agree for
        // one byte and part from the second on, as 63689 * 378551 already exceeds 32 bits.
        a = AWide ? a * 378551u : static_cast<std::uint32_t>(a * 378551u);
    }
    return h;
}

std::uint64_t VrkByteHashC(std::string_view ABytes) {
    std::uint64_t h = 1315423911u;
    // The cast to unsigned char matters in all four hashes: a signed char would extend its sign
    // and change the result for bytes from 0x80 up.
    for (char c : ABytes)
        h ^= (h << 5) + static_cast<unsigned char>(c) + (h >> 2);
    return h;
}

std::uint64_t VrkByteHashD(std::string_view ABytes) {
    std::uint64_t h = 0xAAAAAAAAu;
    for (std::size_t k = 0; k < ABytes.size(); ++k) {
        std::uint64_t b = static_cast<unsigned char>(ABytes[k]);
        // The mixing step alternates with the byte's position, starting with the even form; an
        // empty name returns the seed.
        if (k % 2 == 0)
            h ^= (h << 7) ^ (b * (h >> 3));
        else
            h ^= ~(((h << 11) + b) ^ (h >> 5));
    }
    return h;
}

// The ranges must be in place before the call. Entries are reused from tag to tag, so resetting
// Texts is what stops an old name or value from being served.
void TVrkXMLAttributeList::Fill(int ACount) {
    FCount = ACount;
    FSorted = false;
    for (int i = 0; i < ACount; ++i) {
        TVrkXmlAttribute& a = FAttributes[i];
        a.Flag = 0;
        a.Texts = 0;
        if (XmlNeedsDecoding(a.Value.View(), true)) {
            XmlDecodeValue(a.Value.View(), a.sVal, true);
            a.Texts = TVrkXmlAttribute::kValueText;
        }
    }
}

void TVrkXMLAttributeList::Add(std::string AName, std::string AValue) {
    // The array's size is capacity and FCount is the number of entries in use. Growing may move
    // the entries, which invalidates references handed out by GetAttributes or GetValues.
    if (static_cast<std::size_t>(FCount) == FAttributes.size())
        FAttributes.resize(FAttributes.size() + 255);
    TVrkXmlAttribute& a = FAttributes[FCount++];
    // Empty ranges drop pointers left from an earlier tag. The GetHash methods read the range, not
    // the text, so they see an empty name here.
    a.Attribute = {};
    a.Value = {};
    a.sAttr = std::move(AName);
    a.sVal = std::move(AValue);
    a.Flag = 0;
    a.Texts = TVrkXmlAttribute::kNameText | TVrkXmlAttribute::kValueText;
    FSorted = false;
}

void TVrkXMLAttributeList::Assign(const TVrkXmlAttributeArray& AAttributes, int ACount) {
    // The texts are copied into Add's parameters, so the new entries do not depend on the source's
    // buffer.
    for (int i = 0; i < ACount; ++i)
        Add(AAttributes[i].NameText(), AAttributes[i].ValueText());
}

void TVrkXMLAttributeList::Clear() {
    // The entries and their string storage stay for reuse; snatch mode and a recorded enumeration
    // value are not touched.
    FCount = 0;
    FSorted = false;
}

void TVrkXMLAttributeList::ClearNamespace() {
    for (int i = 0; i < FCount; ++i) {
        TVrkXmlAttribute& a = FAttributes[i];
        std::size_t colon = a.NameView().find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        // Text and range are both cut, since either may serve the name later: for "r:id" the colon
        // is at 1 and two bytes go. Dropping prefixes can change the name order, hence the reset
        // of FSorted.
        if (a.Texts & TVrkXmlAttribute::kNameText) a.sAttr.erase(0, colon + 1);
        if (a.Attribute.pStart) a.Attribute.pStart += colon + 1;
    }
    FSorted = false;
}

std::uint64_t TVrkXMLAttributeList::GetHashA(int AIndex) const {
    return VrkByteHashA(FAttributes[AIndex].Attribute.View());
}

std::uint64_t TVrkXMLAttributeList::GetHashB(int AIndex) const {
    return VrkByteHashB(FAttributes[AIndex].Attribute.View());
}

std::uint64_t TVrkXMLAttributeList::GetHashC(int AIndex) const {
    return VrkByteHashC(FAttributes[AIndex].Attribute.View());
}

std::uint64_t TVrkXMLAttributeList::GetHashD(int AIndex) const {
    return VrkByteHashD(FAttributes[AIndex].Attribute.View());
}

std::string TVrkXMLAttributeList::AsXmlText2(int AIndex) const {
    return GetAttributes(AIndex) + "=\"" + GetValues(AIndex) + "\"";
}

std::string TVrkXMLAttributeList::AsXmlText() const {
    std::string text;
    for (int i = 0; i < FCount; ++i)
        text += AsXmlText2(i) + " ";
    return rtl::Trim(text);
}

void TVrkXMLAttributeList::Sort() {
    // Indexes are sorted instead of the entries, so access by index keeps document order. The
    // stable sort leaves equal names in that order too, and Find thus meets the first duplicate.
    FSortList.resize(FCount);
    for (int i = 0; i < FCount; ++i)
        FSortList[i] = i;
    std::stable_sort(FSortList.begin(), FSortList.end(), [this](int a, int b) {
        return FAttributes[a].NameView() < FAttributes[b].NameView();
    });
    FSorted = true;
}

int TVrkXMLAttributeList::Find(std::string_view AName) {
    if (!FSorted) Sort();
    auto it = std::lower_bound(
        FSortList.begin(), FSortList.end(), AName,
        [this](int i, std::string_view name) { return FAttributes[i].NameView() < name; });
    // lower_bound gives the first name not less than AName, which may be a different one.
    if (it == FSortList.end() || FAttributes[*it].NameView() != AName) return -1;
    if (FSnatching) FAttributes[*it].Flag = 1;
    // This is a place in FSortList, not an index into FAttributes: a caller has to go through
    // FSortList to reach the entry, as the overload below does.
    return static_cast<int>(it - FSortList.begin());
}

bool TVrkXMLAttributeList::Find(std::string_view AName, std::string& AValue) {
    int at = Find(AName);
    if (at < 0) {
        AValue.clear();
        return false;
    }
    AValue = rtl::Trim(FAttributes[FSortList[at]].ValueText());
    return true;
}

std::string TVrkXMLAttributeList::AsString(std::string_view AName) {
    std::string value;
    Find(AName, value);
    return value;
}

std::string TVrkXMLAttributeList::AsStringDef(std::string_view AName, std::string_view ADefault) {
    std::string value;
    // An attribute that is present but empty gives the empty string, not ADefault.
    return Find(AName, value) ? value : std::string(ADefault);
}

bool TVrkXMLAttributeList::AsBoolDef(std::string_view AName, bool ADefault) {
    std::string value;
    bool result = ADefault;
    if (Find(AName, value)) XmlTryStrToBool(value, result);
    return result;
}

std::int32_t TVrkXMLAttributeList::AsIntegerDef(std::string_view AName, std::int32_t ADefault) {
    std::string value;
    if (!Find(AName, value)) return ADefault;
    if (value == "unbounded") return 2147483647;
    std::int32_t result = ADefault;
    return XmlTryStrToInt(value, result) ? result : ADefault;
}

int TVrkXMLAttributeList::AsEnumDef(std::string_view AName, const std::vector<std::string>& AEnums,
                                    int ADefault) {
    std::string value;
    if (!Find(AName, value)) return ADefault;
    // A value that matches thus wipes an earlier record, while an absent attribute has returned
    // above and leaves it. The comparison is case-sensitive, on the trimmed value.
    if (FSnatching) FBadEnumValue.clear();
    for (std::size_t i = 0; i < AEnums.size(); ++i)
        if (AEnums[i] == value) return static_cast<int>(i);
    if (FSnatching) FBadEnumValue = value;
    return ADefault;
}

std::string TVrkXMLAttributeList::EnumError() {
    return std::exchange(FBadEnumValue, std::string());
}

void TVrkXMLAttributeList::CollectPrefixed(std::string_view APrefix, rtl::TStringList& AList) {
    for (int i = 0; i < FCount; ++i) {
        TVrkXmlAttribute& a = FAttributes[i];
        std::string_view prefix = a.NameView();
        // Without a ':' the whole name counts as the prefix, so "xmlns" collects both "xmlns" and
        // "xmlns:r".
        prefix = prefix.substr(0, prefix.find(':'));
        if (prefix.substr(0, APrefix.size()) != APrefix) continue;
        AList.Add(a.NameText() + "=" + a.ValueText());
        if (FSnatching) a.Flag = 1;
    }
}

void TVrkXMLAttributeList::EndSnatch(rtl::TStringList& ABadAttributes) {
    FSnatching = false;
    ABadAttributes.Clear();
    // Flags are set by Find and CollectPrefixed during snatch mode; reading by index does not
    // count as consuming. They are reset by Fill and Add, not by BeginSnatch, so a second round
    // over the same tag keeps the earlier marks.
    for (int i = 0; i < FCount; ++i)
        if (FAttributes[i].Flag == 0) ABadAttributes.Add(FAttributes[i].NameText());
}
