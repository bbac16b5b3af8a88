// Path, text, number and date helpers.
#include "app/shell/AppHelpers.h"

#include "app/shell/FreightLang.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"

#include <QLineEdit>

namespace app {

// Small helpers for paths, delimited text, edit fields and lengths. The edit helpers work on the
// field's current text, and numbers are read in the user's format.
std::string ITPD(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + '/';
}

// Cuts the word off the caller's text along with its separator: "a;b;c" with ';' returns "a" and
// leaves "b;c". Without a separator the whole text is returned and the caller's is emptied.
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

// True means the field is blank and the user has been told.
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

} // namespace app
