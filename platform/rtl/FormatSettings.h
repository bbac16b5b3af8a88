// The number, date and currency conventions one conversion uses, passed explicitly:
// Invariant() for every file the system reads or writes, User() for what the user sees and types.
#pragma once

#include <array>
#include <string>

namespace rtl {

struct TFormatSettings {
    // Separators are single ASCII characters. A locale's no-break or narrow no-break space
    // (Swedish thousands) is stored as ' '; another non-ASCII separator falls back to the
    // invariant one.
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char ListSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // Date-time format codes as FormatDateTime reads them ("yyyy-mm-dd", "hh:nn:ss").
    std::string ShortDateFormat = "MM/dd/yyyy";
    std::string LongDateFormat = "dddd, dd MMMMM yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // Index 0 is January; day names start with Sunday (index 0), as DayOfWeek counts.
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;
    std::array<std::string, 7> LongDayNames;
    // Currency symbol and its place: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    std::string CurrencyString = "\xC2\xA4";
    int CurrencyFormat = 0;
    int CurrencyDecimals = 2;

    TFormatSettings();

    // '.' decimal, ',' thousands, English names; the same in every locale.
    static const TFormatSettings& Invariant();
    // The user's locale (LC_NUMERIC, LC_TIME, LC_MONETARY from the environment), read once.
    static const TFormatSettings& User();
    // The settings of a named locale ("sv_SE.UTF-8"; "" takes the environment's). An unknown
    // locale gives the invariant settings. Never changes the process locale.
    static TFormatSettings FromLocale(const char* name);
};

// Inline: it is the default of many reads done once per field of a record.
inline const TFormatSettings& TFormatSettings::User() {
    static const TFormatSettings user = FromLocale("");
    return user;
}

} // namespace rtl
