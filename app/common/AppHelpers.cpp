// Path, text, number and date helpers.
#include "app/common/AppHelpers.h"

#include "app/common/FreightLang.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"

#include <QLineEdit>

#include <algorithm>

namespace app {

// Reads numbers as people type them, next to small path, word and edit-field helpers.
// ReadTypedNumber strips the blanks, refuses what IsAmbiguousNumber finds, then tries the given
// format and last the invariant one; EditToFloat applies it with the user's settings.
// SplitAmbiguous serves both the ambiguity test and the message of AmbiguousNumberText, so the two
// agree on the digits.
std::string ITPD(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + '/';
}

std::string GetFirstWord(char c, std::string& text) {
    const std::size_t p = text.find(c);
    std::string word;
    if (p == std::string::npos) {
        word = std::move(text);
        // A moved-from string has no guaranteed content; clear makes it empty.
        text.clear();
    } else {
        word = text.substr(0, p);
        text.erase(0, p + 1);
    }
    return word;
}

bool CheckEdit(QLineEdit* edit) {
    if (!edit->text().trimmed().isEmpty()) return false;
    gui::ErrorDialog(LangText("Uppgift saknas", "Text is missing"));
    edit->setFocus();
    return true;
}

namespace {

// The text without the blanks and (narrow) no-break spaces people type and copy as thousands
// separators.
std::string WithoutBlanks(std::string_view text) {
    std::string t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        // U+00A0 (C2 A0) and U+202F (E2 80 AF)
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            // The loop adds a step of its own, so a two-byte space needs 1 here and the three-byte
            // one below 2.
            ++i;
            continue;
        }
        // substr stops at the end of the text, so a sequence cut short there just compares
        // unequal.
        if (c == '\xE2' && text.substr(i, 3) == "\xE2\x80\xAF") {
            i += 2;
            continue;
        }
        t += c;
    }
    return t;
}

// The ambiguous form of IsAmbiguousNumber on a text without blanks: the digits before and after
// the point, or false.
bool SplitAmbiguous(std::string_view t, std::string_view& whole, std::string_view& group) {
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
    const std::size_t point = t.find('.');
    // The order matters: an empty text has no point, so t[0] is not read. In "1.250" the point is
    // at 1 and the size is 5, so exactly three characters follow it.
    if (point == std::string_view::npos || point < 1 || point > 3 || t[0] == '0' ||
        t.size() != point + 4)
        return false;
    // Both views are set before the digits are checked, so they mean something only when the
    // result is true.
    whole = t.substr(0, point);
    group = t.substr(point + 1);
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(whole) && digits(group);
}

} // namespace

bool IsAmbiguousNumber(std::string_view text, const rtl::TFormatSettings& fs) {
    std::string_view whole, group;
    // The views point into a temporary that ends with this statement, so only the result may be
    // used.
    return fs.DecimalSeparator != '.' && SplitAmbiguous(WithoutBlanks(text), whole, group);
}

std::string AmbiguousNumberText(std::string_view text, const rtl::TFormatSettings& fs) {
    const std::string t = WithoutBlanks(text);
    std::string_view whole, group;
    // The result is not checked: the caller must pass a text that IsAmbiguousNumber accepted. With
    // a decimal comma, "-1.250" then gives "-1250" and "-1,25".
    SplitAmbiguous(t, whole, group);
    const std::string sign = !t.empty() && t[0] == '-' ? "-" : "";
    const std::string thousands = sign + std::string(whole) + std::string(group);
    double decimal = 0;
    rtl::TryStrToFloat(t, decimal, rtl::TFormatSettings::Invariant());
    const std::string fraction = rtl::FloatToStr(decimal, fs);
    const std::string typed(rtl::Trim(std::string(text)));
    return LangText(
        "\"" + typed + "\" kan läsas på två sätt. Skriv " + thousands + " eller " + fraction + ".",
        "\"" + typed + "\" can be read two ways. Type " + thousands + " or " + fraction + ".");
}

bool ReadTypedNumber(std::string_view text, double& value, const rtl::TFormatSettings& fs) {
    const std::string t = WithoutBlanks(text);
    // This test must precede the parsing, as the invariant attempt below would quietly take
    // "1.250" for 1.25.
    if (t.empty() || IsAmbiguousNumber(t, fs)) return false;
    // A local value keeps the caller's untouched when both attempts fail.
    double v = 0;
    if (!rtl::TryStrToFloat(t, v, fs) &&
        !rtl::TryStrToFloat(t, v, rtl::TFormatSettings::Invariant()))
        return false;
    value = v;
    return true;
}

std::string NegativeValueText() {
    return LangText("Värdet får inte vara negativt", "The value must not be negative");
}

double EditToFloat(const QLineEdit* edit) {
    const std::string text = edit->text().toStdString();
    double value = 0;
    if (!ReadTypedNumber(text, value, rtl::TFormatSettings::User()))
        return rtl::StrToFloat(text, rtl::TFormatSettings::User()); // throws its error
    return value;
}

double CmToPix(double cm, double resolution) {
    return cm / 2.54 * (resolution / 96.0);
}

} // namespace app
