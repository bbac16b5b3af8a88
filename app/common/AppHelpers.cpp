// Path, text, number and date helpers.
#include "app/common/AppHelpers.h"

#include "app/common/FreightLang.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"

#include <QLineEdit>

namespace app {

std::string ITPD(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + '/';
}

std::string GetFirstWord(char c, std::string& text) {
    const std::size_t p = text.find(c);
    std::string word;
    if (p == std::string::npos) {
        word = std::move(text);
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

bool ReadTypedNumber(std::string_view text, double& value, const rtl::TFormatSettings& fs) {
    std::string t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        // U+00A0 (C2 A0) and U+202F (E2 80 AF)
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        if (c == '\xE2' && text.substr(i, 3) == "\xE2\x80\xAF") {
            i += 2;
            continue;
        }
        t += c;
    }
    if (t.empty()) return false;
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
