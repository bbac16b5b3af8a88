// Reads format settings from a locale object (newlocale/nl_langinfo_l); the process locale is
// never touched.
#include "platform/rtl/FormatSettings.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace rtl {

namespace {

// Fills a settings object with names, formats, separators and currency data. The constructor lays
// English names over the header's defaults; FromLocale starts from such an object and overwrites
// it from a locale object that it opens and frees itself. Date and time patterns are first
// translated from strftime items to format codes, and their separators are then picked out of the
// translated text. A date pattern, time pattern or currency symbol that comes out empty leaves its
// defaults in place.
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// A separator from locale text: ASCII as is, any no-break space as ' ', else the fallback.
char SeparatorChar(const char* text, char fallback) {
    std::string s = text ? text : "";
    // The cast matters where char is signed: a byte from 0x80 up would be negative there and pass
    // the comparison as ASCII.
    if (s.size() == 1 && static_cast<unsigned char>(s[0]) < 0x80) return s[0];
    if (s == "\xC2\xA0" || s == "\xE2\x80\xAF" || s == "\xE2\x80\x89") return ' ';
    return fallback;
}

// Turns a strftime pattern into format codes. '%' items without an equivalent are dropped.
std::string StrftimeToFormat(const std::string& f, bool& twelveHour) {
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            // A quote opens a literal in format codes, so an apostrophe is wrapped in double
            // quotes to be read as plain text.
            if (f[i] == '\'' || f[i] == '"') {
                out += '"';
                out += f[i];
                out += '"';
            } else {
                out += f[i];
            }
            continue;
        }
        char c = f[++i];
        // Steps over modifiers and padding flags: "%-d" gives "dd" and "%Ey" gives "yy". The bound
        // keeps the index inside the text, so a pattern ending in "%E" falls to the default case
        // and adds nothing.
        while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') && i + 1 < f.size())
            c = f[++i];
        switch (c) {
        case 'Y':
            out += "yyyy";
            break;
        case 'y':
            out += "yy";
            break;
        case 'm':
            out += "mm";
            break;
        case 'd':
            out += "dd";
            break;
        case 'e':
            out += "d";
            break;
        case 'b':
        case 'h':
            out += "mmm";
            break;
        case 'B':
            out += "mmmm";
            break;
        case 'a':
            out += "ddd";
            break;
        case 'A':
            out += "dddd";
            break;
        case 'H':
            out += "hh";
            break;
        case 'k':
            out += "h";
            break;
        case 'I':
            out += "hh";
            twelveHour = true;
            break;
        case 'l':
            out += "h";
            twelveHour = true;
            break;
        // Minutes take 'n' because 'm' is the month in format codes.
        case 'M':
            out += "nn";
            break;
        case 'S':
            out += "ss";
            break;
        case 'p':
        case 'P':
            out += "ampm";
            twelveHour = true;
            break;
        case 'D':
            out += StrftimeToFormat("%m/%d/%y", twelveHour);
            break;
        case 'F':
            out += StrftimeToFormat("%Y-%m-%d", twelveHour);
            break;
        case 'T':
            out += StrftimeToFormat("%H:%M:%S", twelveHour);
            break;
        case 'R':
            out += StrftimeToFormat("%H:%M", twelveHour);
            break;
        case 'r':
            out += StrftimeToFormat("%I:%M:%S %p", twelveHour);
            break;
        case '%':
            out += '%';
            break;
        default:
            break;
        }
    }
    return out;
}

// The first character between two format codes: the separator the format uses.
char FirstSeparator(const std::string& format, char fallback) {
    // "yyyy-mm-dd" gives '-' and "dd.mm.yyyy" gives '.'; a format of nothing but letters, spaces
    // and double quotes gives the fallback.
    for (char c : format)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != ' ' && c != '"') return c;
    return fallback;
}

void ReadTime(TFormatSettings& fs, locale_t loc) {
    // Copies at once, because a later nl_langinfo_l call may overwrite the text an earlier one
    // returned.
    auto text = [loc](nl_item item) { return std::string(nl_langinfo_l(item, loc)); };
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = text(MON_1 + i);
        fs.ShortMonthNames[i] = text(ABMON_1 + i);
    }
    // DAY_1 is Sunday, which lands at index 0 as the name tables require.
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = text(DAY_1 + i);
        fs.ShortDayNames[i] = text(ABDAY_1 + i);
    }
    bool twelve = false;
    std::string date = StrftimeToFormat(text(D_FMT), twelve);
    if (!date.empty()) {
        fs.ShortDateFormat = date;
        fs.DateSeparator = FirstSeparator(date, fs.DateSeparator);
        // Compares positions only: "mm/dd/yy" (0 before 3) is month first, and so is "yyyy-mm-dd"
        // (5 before 8); "dd.mm.yyyy" is not.
        bool monthFirst = date.find('m') < date.find('d');
        fs.LongDateFormat = monthFirst ? "dddd, mmmm d, yyyy" : "dddd d mmmm yyyy";
    }
    std::string time = StrftimeToFormat(text(T_FMT), twelve);
    if (!time.empty()) {
        fs.LongTimeFormat = time;
        fs.TimeSeparator = FirstSeparator(time, fs.TimeSeparator);
        // The short form is the long one without its seconds.
        std::string shortTime = time;
        auto sec = shortTime.find("ss");
        // Removes the seconds with the character before them: in "hh:nn:ss ampm" the "ss" is at 6,
        // so 5 to 7 go and "hh:nn ampm" stays. The test for 0 keeps sec - 1 from wrapping.
        if (sec != std::string::npos && sec > 0) shortTime.erase(sec - 1, 3);
        fs.ShortTimeFormat = shortTime;
    }
    // Set without a test for empty text, so a locale that has no AM/PM words replaces the default
    // "AM" and "PM" with empty strings.
    fs.TimeAMString = text(AM_STR);
    fs.TimePMString = text(PM_STR);
}

void ReadMoney(TFormatSettings& fs, locale_t loc) {
    std::string symbol = nl_langinfo_l(CURRENCY_SYMBOL, loc);
    // Without a symbol the place and the decimals keep their defaults as well.
    if (symbol.empty()) return;
    fs.CurrencyString = symbol;
    // These items hold a small number in their first byte, not a digit character, hence the
    // comparison with 1 and not '1'.
    char precedes = *nl_langinfo_l(P_CS_PRECEDES, loc);
    char space = *nl_langinfo_l(P_SEP_BY_SPACE, loc);
    fs.CurrencyFormat = (precedes == 1 ? 0 : 1) + (space == 1 ? 2 : 0);
    char digits = *nl_langinfo_l(FRAC_DIGITS, loc);
    // A locale that leaves the count unset reports CHAR_MAX, which fails the range test and keeps
    // the default.
    if (digits >= 0 && digits <= 10) fs.CurrencyDecimals = digits;
}

} // namespace

TFormatSettings::TFormatSettings() {
    for (int i = 0; i < 12; ++i) {
        LongMonthNames[i] = kMonths[i];
        ShortMonthNames[i] = std::string(kMonths[i]).substr(0, 3);
    }
    for (int i = 0; i < 7; ++i) {
        LongDayNames[i] = kDays[i];
        ShortDayNames[i] = std::string(kDays[i]).substr(0, 3);
    }
}

const TFormatSettings& TFormatSettings::Invariant() {
    static const TFormatSettings invariant;
    return invariant;
}

TFormatSettings TFormatSettings::FromLocale(const char* name) {
    TFormatSettings fs;
    // Only the masked categories come from the named locale. An unknown name yields a null object,
    // and fs goes back as constructed.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK | LC_MONETARY_MASK, name, nullptr);
    if (!loc) return fs;
    fs.DecimalSeparator = SeparatorChar(nl_langinfo_l(RADIXCHAR, loc), '.');
    char thousands = SeparatorChar(nl_langinfo_l(THOUSEP, loc), ',');
    // A locale without grouping ("C") or one grouping with its decimal character keeps the
    // separators apart, so numbers stay readable both ways.
    fs.ThousandSeparator = thousands == fs.DecimalSeparator ? ' ' : thousands;
    if (*nl_langinfo_l(THOUSEP, loc) == '\0')
        fs.ThousandSeparator = fs.DecimalSeparator == ',' ? ' ' : ',';
    // With a decimal comma the list needs another character, or "1,5" could be one number or two
    // items.
    fs.ListSeparator = fs.DecimalSeparator == ',' ? ';' : ',';
    ReadTime(fs, loc);
    ReadMoney(fs, loc);
    // Can be freed here because the values were copied into fs; nothing in it points into the
    // locale's storage.
    freelocale(loc);
    return fs;
}

} // namespace rtl
