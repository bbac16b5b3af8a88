// UTF-8 helpers, the case-mapping table and the Windows-1252 table.
#include "platform/rtl/Utf8.h"

#include <array>
#include <cstdint>

namespace rtl {

namespace {

// Decodes, encodes, compares and changes the case of UTF-8 text, and converts it to and from
// UTF-16 and Windows-1252. Decoding rests on DecodeAt, which reports a malformed sequence as
// length 0; IsValidUtf8 stops there, while the other callers step over one byte and differ in what
// it becomes: a replacement character, itself, or a value that sorts last. AppendUtf8 is the
// encoding counterpart. Positions in UTF-16 units are found by walking the text from its start,
// and case mapping works one code point at a time from fixed tables, without a locale.
constexpr char32_t kReplacement = 0xFFFD;
// Marks a malformed byte while comparing: above every code point, distinct per byte.
constexpr char32_t kBadByteBase = 0x110000;

// Length of the well-formed sequence at s[pos] and its code point; 0 when malformed.
std::size_t DecodeAt(std::string_view s, std::size_t pos, char32_t& c) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // C0 and C1 would start overlong forms, 80 to BF are continuation bytes and F5 up would pass
    // 10FFFF, so none of them is accepted as a first byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 800), surrogates (ED A0 80 gives D800) and
    // values past the last code point.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

// Case mapping table. Each range lists upper-case letters: with step 1 every letter in
// [first, last] has the lower case letter + delta; with step 2 every other letter from first
// has its lower case right after it (delta 1).
struct CaseRange {
    char32_t first, last;
    int32_t delta;
    int32_t step;
};

constexpr CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 32, 1},    {0x00C0, 0x00D6, 32, 1}, {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},     {0x0132, 0x0136, 1, 2},  {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},     {0x0179, 0x017D, 1, 2},  {0x0386, 0x0386, 38, 1},
    {0x0388, 0x038A, 37, 1},    {0x038C, 0x038C, 64, 1}, {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},    {0x03A3, 0x03AB, 32, 1}, {0x03D8, 0x03EE, 1, 2},
    {0x0400, 0x040F, 80, 1},    {0x0410, 0x042F, 32, 1}, {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},     {0x04C0, 0x04C0, 15, 1}, {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},     {0x1E00, 0x1E94, 1, 2},  {0x1EA0, 0x1EFE, 1, 2},
    {0x0178, 0x0178, -0x79, 1}, // Ÿ ÿ
};

// Mappings that go one way only (no round trip in the simple case mapping).
struct CasePair {
    char32_t from, to;
};
// Lower-casing the result does not lead back: 03C2 goes up to 03A3, which comes down to 03C3.
// CompareText folds to lower case, so it keeps 03C2 and 03C3 apart.
constexpr CasePair kUpperOnly[] = {
    {0x00B5, 0x039C}, {0x0131, 0x0049}, {0x017F, 0x0053}, {0x03C2, 0x03A3}};
constexpr CasePair kLowerOnly[] = {{0x0130, 0x0069}};

bool InRange(const CaseRange& r, char32_t c) {
    // In a step 2 range the distance must be even: from 0100, 0101 is a lower-case letter and is
    // refused. The bounds come first so the subtraction cannot wrap.
    return c >= r.first && c <= r.last && (c - r.first) % r.step == 0;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = DecodeAt(s, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    char32_t c;
    std::size_t n = DecodeAt(s, pos, c);
    if (n == 0) {
        // Moving one byte lets caller loops end and pick up the next well-formed sequence. A real
        // U+FFFD in the text moves pos by three instead.
        ++pos;
        return kReplacement;
    }
    pos += n;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Surrogates and too large values have no UTF-8 form; a lone surrogate from Utf16ToUtf8 ends
    // up here.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = NextCodePoint(s, i);
        if (c >= 0x10000) {
            // 1F600 leaves F600, whose top bits 3D give D83D and whose low ten bits 200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::size_t Utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();)
        n += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

std::size_t Utf16PosToByte(std::string_view s, std::size_t pos) {
    std::size_t units = 0, i = 0;
    while (i < s.size() && units < pos) {
        std::size_t at = i;
        std::size_t w = NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
        if (units + w > pos) return at; // pos falls inside a surrogate pair
        units += w;
    }
    return i;
}

std::size_t ByteToUtf16Pos(std::string_view s, std::size_t pos) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size() && i < pos;)
        units += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return units;
}

std::string Utf16Copy(std::string_view s, std::size_t start, std::size_t count) {
    std::size_t from = Utf16PosToByte(s, start);
    if (from < s.size() && ByteToUtf16Pos(s, from) < start) {
        // start lies inside a surrogate pair: begin after that character.
        NextCodePoint(s, from);
        // The skipped half uses up one unit of count: from a, 1F600, b, start 2 and count 2 return
        // just b.
        count = count > 0 ? count - 1 : 0;
    }
    std::string_view rest = s.substr(from);
    return std::string(rest.substr(0, Utf16PosToByte(rest, count)));
}

char32_t UpperCaseChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    for (const auto& p : kUpperOnly)
        if (p.from == c) return p.to;
    for (const auto& r : kCaseRanges) {
        // Undoes each range's delta and checks that the result is a listed capital: 0101 gives
        // 0100, while 0102 gives 0101, which InRange refuses, so the capital stays.
        char32_t upper = c - r.delta;
        if (upper >= r.first && upper <= r.last && InRange(r, upper)) return upper;
    }
    return c;
}

char32_t LowerCaseChar(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    for (const auto& p : kLowerOnly)
        if (p.from == c) return p.to;
    for (const auto& r : kCaseRanges)
        if (InRange(r, c)) return c + r.delta;
    return c;
}

namespace {

template <class Map> std::string MapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = DecodeAt(s, i, c);
        if (n == 0) {
            out += s[i++]; // keep malformed bytes as they are
            continue;
        }
        AppendUtf8(out, map(c));
        i += n;
    }
    return out;
}

// Next code point for comparing: malformed bytes get values above every character.
char32_t CompareUnit(std::string_view s, std::size_t& i) {
    char32_t c;
    std::size_t n = DecodeAt(s, i, c);
    // LowerCaseChar leaves these values alone, since the tables end far below them, so two
    // different malformed bytes compare as different.
    if (n == 0) return kBadByteBase + static_cast<unsigned char>(s[i++]);
    i += n;
    return c;
}

} // namespace

std::string UpperCase(std::string_view s) {
    return MapCase(s, UpperCaseChar);
}
std::string LowerCase(std::string_view s) {
    // Ids and names are mostly ASCII: such a text maps byte by byte, without decoding.
    std::string out(s);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) return MapCase(s, LowerCaseChar);
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return out;
}

int CompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = LowerCaseChar(CompareUnit(a, i));
        char32_t cb = LowerCaseChar(CompareUnit(b, j));
        // Order is by lower-cased code point, so _ (5F) sorts before A, taken as 61; CompareStr
        // puts A (41) first.
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool SameText(std::string_view a, std::string_view b) {
    return a == b || CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b) {
    // Bytes compare as unsigned, which for well-formed UTF-8 is code point order; the result is
    // then reduced to -1, 0 or 1.
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {

// Windows-1252 bytes 0x80-0x9F; the undefined ones keep their C1 control value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        // Outside 80 to 9F the byte value is the code point. Byte 80 takes entry 0, 20AC, and is
        // written as three bytes.
        AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        char32_t c = NextCodePoint(s, i);
        if (c == kReplacement && i == at + 1) {
            out += '?';
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
        } else {
            // Code points 80 to 9F come here as well: 0081 is in the table and keeps its value,
            // 0080 is not and becomes ?.
            char mapped = '?';
            for (std::size_t k = 0; k < kCp1252High.size(); ++k)
                if (kCp1252High[k] == c) mapped = static_cast<char>(0x80 + k);
            out += mapped;
        }
    }
    return out;
}

std::string TextFromFileBytes(std::string_view bytes) {
    // Removed first, since the mark is itself valid UTF-8 and would stay as a character at the
    // start of the text.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Decided for the whole text: one malformed byte makes every byte read as Windows-1252, so C3
    // A9 elsewhere becomes two characters.
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

} // namespace rtl
