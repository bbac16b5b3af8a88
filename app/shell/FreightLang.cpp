// Interface language and text pairs.
#include "app/shell/FreightLang.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <array>
#include <memory>

// Chooses between a Swedish and an English text by one process-wide language value and puts the
// result on windows, labels, buttons and actions. The overloads that take a widget or action set
// the text once, so a later change of G_CurrLang does not reach captions already set.
// LoadQtTranslations does the same for Qt's own texts and has to be called again after the
// language changes.
std::atomic<TQvFreightLang> G_CurrLang = qflSVE;

namespace {

struct TCaptionPair {
    const char* Sve;
    const char* Eng;
};

// The row is the numeric value of TQvFreightButton, so value 1 gives Avbryt or Cancel; rows must
// keep the enumeration's order, and at() throws for a value above 10.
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
    static QTranslator* translator = nullptr;
    if (!QCoreApplication::instance()) return false;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    // Qt's built-in texts are English, so without Swedish no catalogue is needed once the old one
    // is removed.
    if (G_CurrLang != qflSVE) return true;
    auto qt = std::make_unique<QTranslator>();
    if (!qt->load(QStringLiteral("qt_sv"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Released only after a successful load, since installTranslator takes no ownership; a failed
    // load leaves the static pointer null.
    translator = qt.release();
    QCoreApplication::installTranslator(translator);
    return true;
}
