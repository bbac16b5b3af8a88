// Shared test helpers of the program's tests: a temporary HOME, file texts and message
// dialogs recorded and answered.
#pragma once

#include "platform/gui/Dialogs.h"

#include <QTemporaryDir>

class QWidget;

#include <functional>
#include <string>
#include <vector>

namespace apptest {

// Points HOME (and so the Documents folder) at a fresh temporary folder for the test's life,
// resets the folder globals, and restores HOME afterwards.
class TTempHome {
public:
    TTempHome();
    ~TTempHome();
    // The temporary home folder with a trailing '/'.
    std::string Path() const;
    // <home>/Documents/Quenvo/Zorvand5/Data/
    std::string DataFolder() const;

private:
    QTemporaryDir FDir;
    QByteArray FOldHome;
};

// A file of the source tree (ZV_SOURCE_DIR, else the working folder) by its relative path.
std::string SourceFile(const std::string& path);

// The object names of the window's labels whose text does not fit their place (word-wrapped
// labels over their lines), for a check that every caption reads whole; hidden labels are
// left out.
std::vector<std::string> ClippedLabels(const QWidget& window);

// Writes a workbook with /usr/bin/python3 and openpyxl: `cells` is Python code run with `ws`
// the first sheet; a second sheet holds "Fel" in B4. False when the script fails.
bool MakeWorkbook(const std::string& file, const std::string& cells);

// Whole file as text ("" when missing).
std::string ReadText(const std::string& fileName);
void WriteText(const std::string& fileName, const std::string& text);

// While it is active, every message dialog is recorded in Messages and answered with `answer`
// (`onMessage`, if given, runs first); Restore, or the end of its life, brings back the hook
// that was there before.
class TMessageLog {
public:
    explicit TMessageLog(gui::TMsgDlgBtn answer = gui::TMsgDlgBtn::mbOK,
                         std::function<void()> onMessage = {});
    // Answers the messages in turn with `answers`; the last answer is repeated.
    explicit TMessageLog(std::vector<gui::TMsgDlgBtn> answers);
    ~TMessageLog();
    TMessageLog(const TMessageLog&) = delete;
    TMessageLog& operator=(const TMessageLog&) = delete;
    void Restore();

    std::vector<std::string> Messages;

private:
    gui::TMessageDialogHook FOld;
    bool FActive = true;
};

} // namespace apptest
