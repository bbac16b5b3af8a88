// The interface language, LangText for Swedish/English text pairs, and the standard buttons.
#pragma once

#include <atomic>
#include <string>

class QAction;
class QAbstractButton;
class QLabel;
class QWidget;

enum TQvFreightLang { qflSVE = 0, qflENG = 1 };

// The current interface language; Swedish from program start, set by ReadSysvar. Atomic: the
// database is made and opened at start on a thread of its own, whose messages read it.
extern std::atomic<TQvFreightLang> G_CurrLang;

// The standard buttons of the windows, in this order.
enum TQvFreightButton {
    qfbOk,
    qfbCancel,
    qfbClose,
    qfbNew,
    qfbEdit,
    qfbDelete,
    qfbSelect,
    qfbImport,
    qfbOpen,
    qfbSave,
    qfbHelp
};

// The Swedish text under qflSVE, the English one under qflENG.
std::string LangText(const std::string& sve, const std::string& eng);
// The standard caption of a button in the current language.
std::string LangText(TQvFreightButton button);

// Caption of a window; text of a label, a button or a check box (QCheckBox is a button).
void LangText(QWidget* window, const std::string& sve, const std::string& eng);
void LangText(QLabel* label, const std::string& sve, const std::string& eng);
void LangText(QAbstractButton* button, const std::string& sve, const std::string& eng);
// Caption of an action; its bound menu entries and tool buttons follow.
void LangText(QAction* action, const std::string& sve, const std::string& eng);
void LangText(QAction* action, TQvFreightButton button);
void LangText(QAbstractButton* button, TQvFreightButton value);

// Qt's own dialogs and texts (file chooser, page set-up, standard buttons, context menus) in the
// current language, never the system's: Qt's Swedish catalogue "qt_sv" and the program's own
// Swedish for what it lacks while the language is Swedish, Qt's English otherwise; the program's
// dialog labels follow too. Called again after the language changed; false when a catalogue is
// missing.
bool LoadQtTranslations();
