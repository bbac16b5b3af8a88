// Date-times as days since 1899-12-30 (the fraction is the time of day) and their text.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <string>
#include <string_view>

namespace rtl {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Year 1-9999, month 1-12, day within the month; false (date untouched) otherwise.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// Hour 0-23, minute 0-59, second 0-59, millisecond 0-999; false otherwise.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
// As the try-forms; throw EConvertError "Invalid argument to date encode" / "time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);

// The date part of dt (its whole days) as year, month and day.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
// The time part of dt rounded to the millisecond.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime dt);

// "yyyy-mm-ddThh:nn:ssZ" of the value as it is (the year unpadded, no conversion to UTC,
// milliseconds dropped): the date-times of the system's XML files.
std::string XmlDateTimeToStr(TDateTime dt);

// Reads a date, a time, or a date and a time written in the forms of fs (its short date order
// and separators, its time separator, an optional AM/PM) as a date-time serial. A four-digit
// first part is read year first.
bool TryStrToDateTime(std::string_view text, const TFormatSettings& fs, TDateTime& value);
// A date alone and a time alone (hours and minutes, optional seconds and AM/PM).
bool TryStrToDate(std::string_view text, const TFormatSettings& fs, TDateTime& value);
bool TryStrToTime(std::string_view text, const TFormatSettings& fs, TDateTime& value);

// The local date and time now, to the millisecond; Date() is today at midnight.
TDateTime Now();
TDateTime Date();

// Formats dt with format codes (letters in either case): d dd ddd dddd (day, number or name),
// ddddd / dddddd (short / long date format), m mm mmm mmmm (month, or minutes right after an
// hour code), yy yyyy, h hh, n nn, s ss, z zzz, t tt (short / long time format), c (short date
// and long time, the time left out at midnight), am/pm a/p ampm (12-hour clock), '/' and ':'
// (the date and time separators of fs), "..." and '...' literals. An empty format is "c".
std::string FormatDateTime(std::string_view format, TDateTime dt,
                           const TFormatSettings& fs = TFormatSettings::Invariant());

} // namespace rtl
