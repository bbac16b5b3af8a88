// File and folder choosers. Filters are written as "Name|*.ext|Other|*.*" pairs.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QWidget;

namespace gui {

// "PDF|*.pdf|Alla filer|*.*" → "PDF (*.pdf);;Alla filer (*.*)"; several masks of one entry are
// separated by ';' in the pair form and by spaces in Qt's. A trailing lone name gets no mask.
std::string FilterToQt(const std::string& filter);

enum class TFileDialogKind { fdOpen, fdSave, fdFolder };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::fdOpen;
    std::string Caption;
    std::string Filter;     // pair form, empty for folders
    std::string Start;      // starting folder or file name
    std::string DefaultExt; // added to a saved name without extension ("pdf")
};

// Shows the chooser modally over `parent`; returns the chosen path (UTF-8) or "" when cancelled.
std::string RunFileDialog(QWidget* parent, const TFileDialogRequest& request);
// The chooser RunFileDialog shows: Qt's own dialog with labels in the dialogs' language
// ("Leta i:", "Filnamn:", "Öppna"/"Spara"/"Välj", "Avbryt" in Swedish; SetDialogsEnglish).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const TFileDialogRequest& request);

inline std::string OpenFileDialog(QWidget* parent, const std::string& caption,
                                  const std::string& filter, const std::string& start = {}) {
    return RunFileDialog(parent, {TFileDialogKind::fdOpen, caption, filter, start, {}});
}
inline std::string SaveFileDialog(QWidget* parent, const std::string& caption,
                                  const std::string& filter, const std::string& start = {},
                                  const std::string& defaultExt = {}) {
    return RunFileDialog(parent, {TFileDialogKind::fdSave, caption, filter, start, defaultExt});
}
inline std::string SelectFolderDialog(QWidget* parent, const std::string& caption,
                                      const std::string& start = {}) {
    return RunFileDialog(parent, {TFileDialogKind::fdFolder, caption, {}, start, {}});
}

// Test seam: while set, `RunFileDialog` asks the hook instead of showing a chooser.
using TFileDialogHook = std::function<std::string(const TFileDialogRequest&)>;
TFileDialogHook SetFileDialogHook(TFileDialogHook hook);

} // namespace gui
