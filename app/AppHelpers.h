// Small helpers of the program: paths, character search, numbers and date-times in the program's
// XML files (independent of the user's locale), edit-field checks, label geometry, the update scope
// of a list.
#pragma once

#include "platform/rtl/DateTime.h"

#include <string>

class QLineEdit;

// The path with a trailing '/' added when missing ("" gives "/").
std::string ITPD(const std::string& path);
// 1-based position of the first `c` in `text`; -1 when it does not occur.
int CPos(char c, const std::string& text);
// The part of `text` before the first `c`; removes it and the `c` from `text`. Without `c`, the
// whole text is returned and `text` is left empty.
std::string GetFirstWord(char c, std::string& text);
// General format, 15 significant digits, '.' as decimal separator whatever the locale.
std::string XmlFloatToStr(double value);
// A number written with '.' as decimal separator; `def` when the text is not a number.
double XmlStrToFloatDef(const std::string& text, double def);
// "yyyy-mm-ddThh:nn:ssZ" of the value as it is (no conversion to UTC, fractions dropped).
std::string XmlDateTimeToStr(rtl::TDateTime value);
// True when the edit holds only blanks; it then reports the missing text and focuses the edit.
bool CheckEdit(QLineEdit* edit);
// The edit's text as a number in the user's number format; throws rtl::EConvertError otherwise.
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
