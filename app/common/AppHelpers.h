// Small helpers of the program: paths, the first word of a text, edit-field checks, label
// geometry, the update scope of a list. Numbers and date-times of the program's XML files are
// the run-time layer's (rtl::XmlFloatToStr, rtl::XmlDateTimeToStr, rtl::CPos): one definition
// for the program and its libraries.
#pragma once

#include <string>
#include <string_view>

class QLineEdit;
namespace rtl {
struct TFormatSettings;
}

namespace app {

// The path with a trailing '/' added when missing ("" gives "/").
std::string ITPD(const std::string& path);
// The part of `text` before the first `c`; removes it and the `c` from `text`. Without `c`, the
// whole text is returned and `text` is left empty.
std::string GetFirstWord(char c, std::string& text);
// True when the edit holds only blanks; it then reports the missing text and focuses the edit.
bool CheckEdit(QLineEdit* edit);
// A number as the user types it, read the one way every field of the program reads it: blanks,
// no-break spaces and narrow no-break spaces (the thousands separators people type and copy,
// "1 250") are no part of it; then `fs` (the user's format), then a point as decimal separator.
// False, `value` untouched, for an empty text, one that is no number and one that can be read
// two ways (IsAmbiguousNumber): such a number is not guessed.
bool ReadTypedNumber(std::string_view text, double& value, const rtl::TFormatSettings& fs);
// True when `fs` has another decimal separator than the point and the text is a number of one
// to three digits (not beginning with 0), a point and exactly three digits, signed or not:
// "1.250" and "12.500" are a thousands group or a decimal point alike. "12.5", "0.5", "1.25"
// and "1234.567" can only be decimal numbers and are not ambiguous.
bool IsAmbiguousNumber(std::string_view text, const rtl::TFormatSettings& fs);
// What the clerk is told about an ambiguous number, in the interface language: that it can be
// read two ways, and the two ways of typing it in `fs` ("1250" or "1,25").
std::string AmbiguousNumberText(std::string_view text, const rtl::TFormatSettings& fs);
// "Värdet får inte vara negativt" / "The value must not be negative": the refusal of a count,
// weight or volume below zero.
std::string NegativeValueText();
// The edit's text as a number read by ReadTypedNumber in the user's number format; throws
// rtl::EConvertError otherwise.
double EditToFloat(const QLineEdit* edit);
// Centimetres to pixels on a canvas of `resolution` dots per inch, taking 96 dpi as the unit.
double CmToPix(double cm, double resolution);

// Holds a list (anything with BeginUpdate/EndUpdate) in its update state for a scope. The update
// also ends when an exception leaves the scope: a list left updating would never repaint again.
template <class TList> class TUpdateScope {
public:
    explicit TUpdateScope(TList& list) : FList(list) { FList.BeginUpdate(); }
    ~TUpdateScope() { FList.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TList& FList;
};

} // namespace app
