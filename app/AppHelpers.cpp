// Path, text, number and date helpers.
#include "app/AppHelpers.h"

#include "app/FreightLang.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/NumText.h"

#include <QLineEdit>

// Converts between the program's values and their text forms and checks edit fields. Text for XML
// is written and read with the invariant settings, so that it does not depend on the locale, while
// EditToFloat reads what the user typed with the user's settings.
std::string ITPD(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + '/';
}

int CPos(char c, const std::string& text) {
    const std::size_t p = text.find(c);
    // find counts from 0, so 1 is added: 'b' in "abc" gives 2.
    return p == std::string::npos ? -1 : static_cast<int>(p) + 1;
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

std::string XmlFloatToStr(double value) {
    return rtl::FloatToStr(value, rtl::TFormatSettings::Invariant());
}

double XmlStrToFloatDef(const std::string& text, double def) {
    return rtl::StrToFloatDef(text, def, rtl::TFormatSettings::Invariant());
}

std::string XmlDateTimeToStr(rtl::TDateTime value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    rtl::DecodeDate(value, y, mo, d);
    rtl::DecodeTime(value, h, mi, s, ms);
    // The padding keeps the width fixed: 5 March 2024, 7:08:09 gives "2024-03-05T07:08:09Z".
    return rtl::Format("%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", y, mo, d, h, mi, s);
}

bool CheckEdit(QLineEdit* edit) {
    if (!edit->text().trimmed().isEmpty()) return false;
    gui::ErrorDialog(LangText("Uppgift saknas", "Text is missing"));
    edit->setFocus();
    return true;
}

double EditToFloat(const QLineEdit* edit) {
    return rtl::StrToFloat(edit->text().toStdString(), rtl::TFormatSettings::User());
}

double CmToPix(double cm, double resolution) {
    return cm / 2.54 * (resolution / 96.0);
}
