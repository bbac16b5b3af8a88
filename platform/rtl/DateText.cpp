// Reading date and time texts written in the forms of a TFormatSettings record.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/StrUtils.h"

#include <cctype>
#include <cmath>
#include <string>

namespace rtl {

namespace {

// ASCII letters equal but for case (b's characters must be letters).
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Setting bit 0x20 folds case but also pairs some signs, such as '@' and '`', hence the letter
    // test.
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20) || !std::isalpha(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads unsigned digits at s[pos...]; false when there are none.
bool ReadInt(std::string_view s, std::size_t& pos, int& AValue, std::size_t& ADigits) {
    std::size_t start = pos;
    long v = 0;
    // Nine digits fit an int; a tenth stays unread, and the callers then reject the text.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 9)
        v = v * 10 + (s[pos++] - '0');
    ADigits = pos - start;
    AValue = static_cast<int>(v);
    return ADigits > 0;
}

// The order of year, month and day in a short date format, as "ymd", "dmy" or "mdy".
std::string DateOrder(const std::string& AFormat) {
    // Only the first of each letter counts, so "dd.mm.yyyy" gives "dmy".
    std::string order;
    for (char c : AFormat) {
        char l = static_cast<char>(c | 0x20);
        if ((l == 'y' || l == 'm' || l == 'd') && order.find(l) == std::string::npos) order += l;
    }
    return order.size() == 3 ? order : "mdy";
}

bool TryDatePart(std::string_view s, const TFormatSettings& fs, TDateTime& AResult) {
    int n[3];
    std::size_t digits[3];
    std::size_t pos = 0;
    char sep = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= s.size()) return false;
            char c = s[pos];
            if (c != fs.DateSeparator && c != '-' && c != '/' && c != '.') return false;
            // Both separators must be the same character: "1/2/2024" passes, "1/2-2024" does not.
            if (sep && c != sep) return false;
            sep = c;
            ++pos;
        }
        if (!ReadInt(s, pos, n[i], digits[i])) return false;
    }
    if (pos != s.size()) return false;
    // Four leading digits mean year first whatever the settings say, so 2024-03-05 is 5 March even
    // under a day-first format.
    std::string order = digits[0] == 4 ? "ymd" : DateOrder(fs.ShortDateFormat);
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == 'y') {
            y = n[i];
            // The window goes by digits typed, not by value: 49 is 2049 and 50 is 1950, while 0049
            // stays the year 49.
            if (digits[i] <= 2) y += y < 50 ? 2000 : 1900;
        } else if (order[i] == 'm') {
            m = n[i];
        } else {
            d = n[i];
        }
    }
    return TryEncodeDate(y, m, d, AResult);
}

bool TryTimePart(std::string_view s, const TFormatSettings& fs, TDateTime& AResult) {
    int pm = -1;
    auto endsWith = [&s](std::string_view suffix) {
        return s.size() >= suffix.size() && SameLetters(s.substr(s.size() - suffix.size()), suffix);
    };
    // Tries the settings' own marker, then plain AM or PM. If none ends the text, pm stays -1 and
    // the hour is read on the 24-hour clock.
    for (int k = 0; k < 2 && pm < 0; ++k) {
        std::string_view marker = k == 0 ? fs.TimeAMString : fs.TimePMString;
        for (std::string_view m : {marker, k == 0 ? std::string_view("AM") : "PM"}) {
            if (!m.empty() && endsWith(m)) {
                pm = k;
                s = TrimRightView(s.substr(0, s.size() - m.size()));
                break;
            }
        }
    }
    int part[3] = {0, 0, 0};
    int count = 0;
    std::size_t pos = 0, digits;
    while (count < 3) {
        if (!ReadInt(s, pos, part[count], digits) || digits > 2) return false;
        ++count;
        if (pos >= s.size() || (s[pos] != fs.TimeSeparator && s[pos] != ':')) break;
        ++pos;
    }
    double ms = 0;
    if (count == 3 && pos < s.size() && (s[pos] == '.' || s[pos] == fs.DecimalSeparator)) {
        int frac;
        ++pos;
        if (!ReadInt(s, pos, frac, digits)) return false;
        // Dividing by the digit count keeps leading zeros meaningful: ".5" is 500 ms and ".05" is
        // 50 ms.
        ms = frac / std::pow(10.0, static_cast<double>(digits)) * 1000;
    }
    // At least hours and minutes are needed, so a lone number is not a time.
    if (pos != s.size() || count < 2) return false;
    int h = part[0];
    if (pm >= 0) {
        if (h < 1 || h > 12) return false;
        // The remainder turns 12 AM into 0 and 12 PM into 12; 3 PM becomes 15.
        h = h % 12 + (pm == 1 ? 12 : 0);
    }
    double t;
    if (!TryEncodeTime(h, part[1], part[2], 0, t)) return false;
    // Milliseconds are added here because TryEncodeTime takes whole ones, and a longer fraction
    // would lose its tail.
    AResult = t + ms / 86400000.0;
    return true;
}

} // namespace

bool TryStrToDateTime(std::string_view AText, const TFormatSettings& AFormat, TDateTime& AResult) {
    std::string_view s = AText;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.empty()) return false;
    double date = 0, time = 0;
    // The whole text is tried first because a time alone may hold a blank, as in "2:30 PM". The
    // part not read stays 0, so a date alone means midnight and a time alone falls on day 0.
    if (TryDatePart(s, AFormat, date) || TryTimePart(s, AFormat, time)) {
        AResult = date + time;
        return true;
    }
    // Splitting at the first blank leaves a later one, before AM or PM, inside the time part.
    std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return false;
    std::string_view rest = s.substr(blank + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (!TryDatePart(s.substr(0, blank), AFormat, date) || !TryTimePart(rest, AFormat, time))
        return false;
    AResult = date + time;
    return true;
}

bool TryStrToDate(std::string_view AText, const TFormatSettings& AFormat, TDateTime& AResult) {
    return TryDatePart(TrimView(AText), AFormat, AResult);
}

bool TryStrToTime(std::string_view AText, const TFormatSettings& AFormat, TDateTime& AResult) {
    return TryTimePart(TrimView(AText), AFormat, AResult);
}

} // namespace rtl
