// Interface language and text pairs.
#include "app/common/FreightLang.h"

#include "platform/gui/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <array>
#include <memory>

// Picks Swedish or English texts at run time: the two-string LangText chooses by G_CurrLang, and
// the overloads for widgets, actions and standard buttons pass through it before they set a
// caption. A text is resolved at the moment of the call, so a control that already has its caption
// keeps the old language until LangText is called for it again. LoadQtTranslations brings Qt's own
// texts in line with the same variable and has to run again after the language changes.
std::atomic<TQvFreightLang> G_CurrLang = qflSVE;

namespace {

struct TCaptionPair {
    const char* Sve;
    const char* Eng;
};

// Indexed by TQvFreightButton, so the rows must keep the enum's order: qfbClose is 2 and gives
// "Stäng"/"Close". at() in LangText throws std::out_of_range for a value past the last row.
constexpr std::array<TCaptionPair, 11> kButtonCaptions{{
    {"OK", "OK"},
    {"Avbryt", "Cancel"},
    {"Stäng", "Close"},
    {"Ny", "New"},
    {"Redigera", "Edit"},
    {"Radera", "Delete"},
    {"Välj", "Select"},
    {"Importera", "Import"},
    {"Öppna", "Open"},
    {"Spara", "Save"},
    {"Hjälp", "Help"},
}};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

std::string LangText(const std::string& sve, const std::string& eng) {
    return G_CurrLang == qflENG ? eng : sve;
}

std::string LangText(TQvFreightButton button) {
    const TCaptionPair& p = kButtonCaptions.at(static_cast<std::size_t>(button));
    return LangText(p.Sve, p.Eng);
}

void LangText(QWidget* window, const std::string& sve, const std::string& eng) {
    window->setWindowTitle(Q(LangText(sve, eng)));
}

void LangText(QLabel* label, const std::string& sve, const std::string& eng) {
    label->setText(Q(LangText(sve, eng)));
}

void LangText(QAbstractButton* button, const std::string& sve, const std::string& eng) {
    button->setText(Q(LangText(sve, eng)));
}

void LangText(QAction* action, const std::string& sve, const std::string& eng) {
    // setText notifies every menu entry and tool button bound to the action.
    action->setText(Q(LangText(sve, eng)));
}

void LangText(QAction* action, TQvFreightButton button) {
    action->setText(Q(LangText(button)));
}

void LangText(QAbstractButton* button, TQvFreightButton value) {
    button->setText(Q(LangText(value)));
}

bool LoadQtTranslations() {
    // Qt's catalogue, then the program's own for what it lacks (searched first). They live as
    // long as the program: none is destroyed after the application object.
    static QTranslator* qt = nullptr;
    static QTranslator* own = nullptr;
    gui::SetDialogsEnglish(G_CurrLang == qflENG);
    if (!QCoreApplication::instance()) return false;
    // Without this step each call would add another pair of translators, and Swedish would remain
    // installed after a change to English.
    for (QTranslator** t : {&own, &qt})
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete *t;
            *t = nullptr;
        }
    // Without a catalogue Qt speaks English, whatever the system's locale.
    if (G_CurrLang != qflSVE) return true;
    auto qtSv = std::make_unique<QTranslator>();
    auto ownSv = std::make_unique<QTranslator>();
    const bool loaded =
        qtSv->load(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        ownSv->load(QStringLiteral(":/i18n/zorvand_qt_sv.qm"));
    if (!loaded) return false;
    qt = qtSv.release();
    own = ownSv.release();
    // Qt searches the translator installed last first, so this order puts the program's own
    // catalogue ahead of Qt's.
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(own);
    return true;
}
