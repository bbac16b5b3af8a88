// Value conversions, name hashes, string helpers, Base64 and the error sink of spreadsheet XML.
#include "spreadsheet/foundation/vrkPUtils.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// Converts numbers, booleans and date-times to and from XML text, and adds name hashes, small
// string helpers, a Base64 decoder and a sink for error messages. The two ...ToChars writers fill
// a caller's buffer and return the end of the text without a terminating zero; the string versions
// wrap them with a local buffer of kVrkNumberChars bytes. The readers build on std::from_chars,
// which ignores the locale, and demand that the whole text is consumed. The error sink stores its
// message before calling OnError, so a handler can read it from the object it is given.
void TVrkPErrors::Error(TVrkErrorMsg AMsg, std::string_view AArgs, int ARow) {
    // A code other than the three tested falls to "Invalid value ". For xemUnknownElement with the
    // argument "x" in row 3 the message is "Row 3: Unknown Element x".
    std::string text = AMsg == xemUnknownAttribute ? "Unknown Attribute "
                       : AMsg == xemUnknownElement ? "Unknown Element "
                       : AMsg == xemMissingValue   ? "Missing value "
                                                   : "Invalid value ";
    text += AArgs;
    FLastErrorText = "Row " + std::to_string(ARow) + ": " + text;
    if (OnError) OnError(this);
}

void TVrkPErrors::Report(std::string AText) {
    FLastErrorText = std::move(AText);
    if (OnError) OnError(this);
}

std::string XmlIntToStr(std::int64_t AValue) {
    return std::to_string(AValue);
}

std::string XmlIntToHexStr(std::int32_t AValue, int ADigits) {
    // The cast turns a negative number into its 32-bit two's complement pattern, so -1 is
    // formatted as 0xFFFFFFFF.
    return rtl::IntToHexBits(static_cast<std::uint32_t>(AValue), ADigits);
}

namespace {

// Lays out the shortest scientific digits of a finite, non-zero value in the general form at
// AOut (room for kVrkNumberChars bytes); returns the end.
char* GeneralFromScientific(char* AOut, std::string_view ASci, double AAbs) {
    // Splits the text into bare digits and an exponent, then places the point anew. "1.25e-05"
    // gives digits 125 and exponent -5 and, being below 1e-4, becomes "1.25E-5";
    // "1.2345678901e+05" has six integer digits and becomes "123456.78901".
    char* o = AOut;
    if (ASci.front() == '-') {
        *o++ = '-';
        ASci.remove_prefix(1);
    }
    const std::size_t e = ASci.find('e');
    // Large enough, as the shortest form of a double has at most 17 significant digits.
    char digits[24];
    std::size_t n = 0;
    for (char c : ASci.substr(0, e))
        if (c != '.') digits[n++] = c;
    int exponent = 0;
    std::string_view expText = ASci.substr(e + 1);
    // from_chars accepts a minus sign but not a plus sign.
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    while (n > 1 && digits[n - 1] == '0')
        --n;
    auto put = [&o](const char* AFrom, std::size_t ACount) {
        std::memcpy(o, AFrom, ACount);
        o += ACount;
    };
    if (AAbs < 1e-4 || AAbs >= 1e15) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            put(digits + 1, n - 1);
        }
        *o++ = 'E';
        // to_chars adds neither a plus sign nor leading zeros, so 1e+20 becomes "1E20".
        o = std::to_chars(o, o + 8, exponent).ptr;
    } else if (exponent >= 0) {
        // Exponent 0 means one digit before the point. When there are fewer digits than integer
        // places, zeros fill up: digits 12 with exponent 3 give "1200".
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (n <= intDigits) {
            put(digits, n);
            std::memset(o, '0', intDigits - n);
            o += intDigits - n;
        } else {
            put(digits, intDigits);
            *o++ = '.';
            put(digits + intDigits, n - intDigits);
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        // The exponent is -1 to -4 here, so at most three zeros follow the point: 1.2345e-04 gives
        // "0.00012345".
        std::memset(o, '0', static_cast<std::size_t>(-exponent - 1));
        o += -exponent - 1;
        put(digits, n);
    }
    return o;
}

// These four are the white space characters of XML, independent of the locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Ignores case for the letters A to Z only; other bytes must be identical.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Reads a fixed number of decimal digits at pos; false when they are not all digits.
bool ReadDigits(std::string_view s, std::size_t& pos, std::size_t count, int& value) {
    // pos and value change only on success, so a failed read leaves both as they were.
    if (pos + count > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        // The subtraction is unsigned, so a character below '0' wraps to a huge number and the
        // single test against 9 refuses both sides.
        const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
        if (digit > 9) return false;
        v = v * 10 + static_cast<int>(digit);
    }
    value = v;
    pos += count;
    return true;
}

// Moves pos only on a match, which lets callers chain these checks with || and stop at the first
// mismatch.
bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Writes AScaled / 10^ADecimals in fixed form, trailing zeros of the fraction left out.
char* FixedFromScaled(char* AOut, std::int64_t AScaled, int ADecimals) {
    // ADecimals must be 0 to 4, the range of this table.
    static constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};
    char* o = AOut;
    if (AScaled < 0) {
        *o++ = '-';
        // Cannot overflow, as XmlFloatToChars passes only magnitudes below 1e15.
        AScaled = -AScaled;
    }
    o = std::to_chars(o, o + 20, AScaled / kPow10[ADecimals]).ptr;
    std::int64_t fraction = AScaled % kPow10[ADecimals];
    if (fraction == 0) return o;
    *o++ = '.';
    int n = ADecimals;
    // Ends because the fraction is not zero here. For 12050 with four decimals the fraction 2050
    // shrinks to 205 and n to 3, giving "1.205".
    while (fraction % 10 == 0) {
        fraction /= 10;
        --n;
    }
    // Filled from the right over exactly n places, which keeps leading zeros: 10005 with four
    // decimals has fraction 5 and gives "1.0005".
    for (int i = n - 1; i >= 0; --i) {
        o[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return o + n;
}

} // namespace

char* XmlFloatToChars(char* AOut, double AValue) {
    auto put = [AOut](std::string_view AText) {
        std::memcpy(AOut, AText.data(), AText.size());
        return AOut + AText.size();
    };
    // NaN, the infinities and zero are dealt with first, since the digit code below needs a
    // finite, non-zero value.
    if (std::isnan(AValue)) return put("NAN");
    if (std::isinf(AValue)) return put(AValue < 0 ? "-INF" : "INF");
    // Negative zero compares equal to 0 too, so it is written without a sign.
    if (AValue == 0) return put("0");
    // Most values of a part have at most four decimals and 15 digits: found by scaling, such
    // digits are the shortest that read back (no other decimal of 15 digits reads as the same
    // value), so the shortest-digits search is left out.
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
    // The smallest fitting k wins: 0.25 is not whole at k = 0 or 1, becomes 25 at k = 2 and is
    // written as "0.25".
    for (int k = 0; k <= 4; ++k) {
        const double scaled = AValue * kScale[k];
        // Below 1e15 the scaled value has at most 15 digits and fits an int64. A larger k would
        // only raise it, so the loop ends; 1e15 itself takes the scientific path and becomes
        // "1E15".
        if (!(std::fabs(scaled) < 1e15)) break;
        // The product may have been rounded to a whole number, so dividing back proves that no
        // digits of AValue were lost.
        if (scaled == std::trunc(scaled) && scaled / kScale[k] == AValue)
            return FixedFromScaled(AOut, static_cast<std::int64_t>(scaled), k);
    }
    char buf[kVrkNumberChars];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
    return GeneralFromScientific(AOut, std::string_view(buf, r.ptr - buf), std::fabs(AValue));
}

std::string XmlFloatToStr(double AValue) {
    char buf[kVrkNumberChars];
    return std::string(buf, XmlFloatToChars(buf, AValue));
}

char* XmlDateTimeToChars(char* AOut, rtl::TDateTime AValue, bool AZone, bool AFraction) {
    int y, m, d, h, n, s, ms;
    rtl::DecodeDate(AValue, y, m, d);
    rtl::DecodeTime(AValue, h, n, s, ms);
    // The year has at least four digits ("0016"), the form a reader of the date expects.
    char* o = AOut;
    // Puts the missing zeros in front, as to_chars does not pad: year 16 gets two and year 5 gets
    // three.
    if (y >= 0 && y < 1000) {
        *o++ = '0';
        if (y < 100) *o++ = '0';
        if (y < 10) *o++ = '0';
    }
    o = std::to_chars(o, o + 12, y).ptr;
    auto two = [&o](char ASeparator, int AValue) {
        *o++ = ASeparator;
        if (AValue < 0 || AValue > 99) { // not met by a decoded date
            o = std::to_chars(o, o + 12, AValue).ptr;
            return;
        }
        *o++ = static_cast<char>('0' + AValue / 10);
        *o++ = static_cast<char>('0' + AValue % 10);
    };
    two('-', m);
    two('-', d);
    two('T', h);
    two(':', n);
    two(':', s);
    if (AFraction && ms > 0) { // ".5", ".25", ".125": the digits the milliseconds need
        *o++ = '.';
        // Stops once nothing remains, so trailing zeros do not appear: 250 gives "25", while 5
        // gives "005".
        for (int unit = 100; ms > 0; unit /= 10) {
            *o++ = static_cast<char>('0' + ms / unit);
            ms %= unit;
        }
    }
    // Only the letter is added; the time is not shifted to another zone.
    if (AZone) *o++ = 'Z';
    return o;
}

std::string XmlDateTimeToStr(rtl::TDateTime AValue) {
    char buf[kVrkNumberChars];
    return std::string(buf, XmlDateTimeToChars(buf, AValue, true));
}

bool XmlTryStrToFloat(std::string_view AText, double& AValue) {
    std::string_view s = TrimBlanks(AText);
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.'))
        return false; // refuses "inf" and "nan", which from_chars would take
    auto r = std::from_chars(s.data(), s.data() + s.size(), AValue, std::chars_format::general);
    // For "1x2" from_chars stores 1 and stops at the x, so AValue may have changed although the
    // result is false; callers must go by the result. A number out of range, such as "1e999", is
    // refused as well.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

double XmlStrToFloat(std::string_view AText) {
    double value = 0;
    return XmlTryStrToFloat(AText, value) ? value : 0;
}

// Compares without trimming, so " 1" is not recognised. AValue is left untouched when the result
// is false.
bool XmlTryStrToBool(std::string_view AText, bool& AValue) {
    for (const char* word : {"true", "1", "t"})
        if (SameAscii(AText, word)) return AValue = true, true;
    for (const char* word : {"false", "0", "f"})
        if (SameAscii(AText, word)) return AValue = false, true;
    return false;
}

bool XmlStrToBool(std::string_view AText) {
    bool value = false;
    if (!XmlTryStrToBool(AText, value))
        throw EVrkXmlError("Invalid boolean value \"" + std::string(AText) + "\"");
    return value;
}

// Takes yyyy-mm-dd with an optional Thh:mm:ss, fraction and Z, with blanks around it ignored.
// Failure is reported as 0, which is also the value of the TDateTime zero day at midnight, so the
// two cannot be told apart.
rtl::TDateTime XmlStrToDateTime(std::string_view AText) {
    std::string_view s = TrimBlanks(AText);
    std::size_t pos = 0;
    int y, m, d, h = 0, n = 0, sec = 0, ms = 0;
    if (!ReadDigits(s, pos, 4, y) || !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, m) ||
        !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, d))
        return 0;
    if (pos < s.size() && s[pos] == 'T') {
        ++pos;
        if (!ReadDigits(s, pos, 2, h) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, n) ||
            !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, sec))
            return 0;
        if (pos < s.size() && s[pos] == '.') {
            std::size_t start = ++pos;
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                ++pos;
            std::string frac(s.substr(start, pos - start));
            // Pads or cuts to exactly three digits: "5" becomes 500 ms and "1239" becomes 123 ms
            // without rounding. A point with no digits after it counts as 0 ms.
            frac.resize(3, '0');
            ms = std::stoi(frac);
        }
    }
    if (pos < s.size() && s[pos] == 'Z') ++pos;
    rtl::TDateTime date = 0, time = 0;
    // Anything left over, such as an offset "+01:00", fails here, as do dates and times that the
    // encoders refuse.
    if (pos != s.size() || !rtl::TryEncodeDate(y, m, d, date) ||
        !rtl::TryEncodeTime(h, n, sec, ms, time))
        return 0;
    // In a negative TDateTime the fraction still counts forward from midnight, so it is
    // subtracted: day -2 at 06:00 is -2 - 0.25 = -2.25.
    return date >= 0 ? date + time : date - time;
}

bool XmlTryStrToDateTime(std::string_view, rtl::TDateTime&) {
    throw EVrkXmlError("Not implemented: TryXmlStrToDateTime");
}

// Blanks are not trimmed, and AValue is set only on success. Values beyond 32 bits, such as
// "2147483648", are refused.
bool XmlTryStrToInt(std::string_view AText, std::int32_t& AValue) {
    std::string_view s = AText;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    std::int32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    AValue = v;
    return true;
}

bool XmlTryStrToInt(std::string_view AText, std::uint64_t& AValue) {
    std::string_view s = AText;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    // A negative number is read as signed 64-bit and keeps its bit pattern: "-1" becomes
    // 18446744073709551615.
    if (s.front() == '-') {
        std::int64_t v = 0;
        auto r = std::from_chars(s.data(), end, v);
        if (r.ec != std::errc() || r.ptr != end) return false;
        AValue = static_cast<std::uint64_t>(v);
        return true;
    }
    std::uint64_t v = 0;
    auto r = std::from_chars(s.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end) return false;
    AValue = v;
    return true;
}

// Text after a '#' is hexadecimal, other text is decimal. The digits are read as unsigned so that
// eight of them fit: "#FF" gives 255 and "#FFFFFFFF" gives -1. A lone "#" yields ADefault.
std::int32_t XmlStrHexToIntDef(std::string_view AText, std::int32_t ADefault) {
    if (!AText.empty() && AText.front() == '#') {
        std::string_view hex = AText.substr(1);
        std::uint32_t v = 0;
        auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        if (hex.empty() || r.ec != std::errc() || r.ptr != hex.data() + hex.size()) return ADefault;
        return static_cast<std::int32_t>(v);
    }
    std::int32_t v = 0;
    return XmlTryStrToInt(AText, v) ? v : ADefault;
}

namespace {

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

// A plain sum that ignores order: "ab" and "ba" both give 97 + 98 = 195, so equal hashes do not
// prove equal names.
std::uint64_t CalcHash_A(std::string_view AText) {
    std::uint64_t h = 0;
    if (IsAscii(AText)) {
        for (char c : AText)
            h += static_cast<unsigned char>(c);
        return h;
    }
    // Adds both bytes of each UTF-16 unit, so U+0416 counts 0x16 + 0x04 = 26. For ASCII the high
    // byte is 0, which is why the loop above gives the same sum without converting.
    for (char16_t u : rtl::Utf8ToUtf16(AText))
        h += (u & 0xFFu) + (u >> 8);
    return h;
}

std::uint64_t CalcHash_B(std::string_view AText) {
    std::uint64_t h = 0;
    // The multiplier must stay 32 bits wide: it wraps at each step while h wraps at 64 bits, and a
    // wider type would change the hashes. It changes per unit, so order counts: for "ab" h is 97,
    // the multiplier becomes 2634698159 and the result is 255565721521.
    std::uint32_t a = 63689;
    for (char16_t u : rtl::Utf8ToUtf16(AText)) {
        h = h * a + u;
        a *= 378551u;
    }
    return h;
}

int CPos(char AChar, std::string_view AText) {
    return rtl::CPos(AChar, AText);
}

// The position counts from 1, so the colon in "a:b" is at 2; -1 means the character is absent.
int RCPos(char AChar, std::string_view AText) {
    std::size_t p = AText.rfind(AChar);
    return p == std::string_view::npos ? -1 : static_cast<int>(p) + 1;
}

// Called repeatedly, it takes a list apart: "a;b;c" returns "a" and leaves "b;c". Without a
// separator the whole text is returned and AText ends up empty, so an empty AText can mark the
// end.
std::string SplitAtChar(char AChar, std::string& AText) {
    std::size_t p = AText.find(AChar);
    if (p == std::string::npos) {
        std::string all = std::move(AText);
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        AText.clear();
        return all;
    }
    std::string head = AText.substr(0, p);
    AText.erase(0, p + 1);
    return head;
}

// Cuts after the first colon, so "x:row" gives "row"; a name without a colon comes back whole.
std::string NameOfQName(std::string_view AQName) {
    std::size_t p = AQName.find(':');
    return std::string(p == std::string_view::npos ? AQName : AQName.substr(p + 1));
}

// Drops line breaks at both ends and all tabs, and turns each inner break into one blank; existing
// blanks stay. A break, "a", CR LF, "b", a tab and "c" become "a bc".
void HtmlCheckText(std::string& AText) {
    std::size_t b = 0, e = AText.size();
    while (b < e && (AText[b] == '\n' || AText[b] == '\r'))
        ++b;
    while (e > b && (AText[e - 1] == '\n' || AText[e - 1] == '\r'))
        --e;
    std::string out;
    out.reserve(e - b);
    for (std::size_t i = b; i < e; ++i) {
        char c = AText[i];
        if (c == '\t') continue;
        if (c == '\n' || c == '\r') {
            out += ' ';
            // CR LF or LF CR counts as one break, while two equal characters in a row count as two
            // and give two blanks.
            char pair = c == '\n' ? '\r' : '\n';
            if (i + 1 < e && AText[i + 1] == pair) ++i;
            continue;
        }
        out += c;
    }
    AText = std::move(out);
}

namespace {

// The 6-bit value of a byte in the standard alphabet, 64 for any other byte.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 64;
}

} // namespace

// Gathers 6 bits per character and emits three bytes for every four characters: "TWFu" gives
// "Man". Bytes outside the alphabet are skipped, including line breaks and the '=' padding, so the
// length of the tail follows from pending alone.
std::string VRKDecodeBase64(std::string_view AText) {
    std::string out;
    out.reserve(AText.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int pending = 0;
    for (char ch : AText) {
        int v = Base64Value(static_cast<unsigned char>(ch));
        if (v == 64) continue;
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++pending == 4) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>(group >> 8);
            out += static_cast<char>(group);
            group = 0;
            pending = 0;
        }
    }
    // Three left-over characters hold 18 bits, two bytes and 2 spare bits: "TWE=" gives "Ma". Two
    // hold 12 bits, one byte and 4 spare bits: "TQ==" gives "M". A single one has too few bits for
    // a byte and is dropped.
    if (pending == 3) {
        out += static_cast<char>(group >> 10);
        out += static_cast<char>(group >> 2);
    } else if (pending == 2) {
        out += static_cast<char>(group >> 4);
    }
    return out;
}
