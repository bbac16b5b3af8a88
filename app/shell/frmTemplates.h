// The templates window: names a new user template ("<name>.tpl" in a document kind's folder)
// or picks an existing one, and deletes templates.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmTemplates;
}

class TfrmTemplates : public QDialog {
    Q_OBJECT

public:
    explicit TfrmTemplates(QWidget* parent = nullptr);
    ~TfrmTemplates() override;

    // Shows the window over the templates of `path` (a folder) in select or save mode and
    // returns the full file name of the chosen or newly named template, "" when cancelled.
    std::string Execute(const std::string& path, bool select);

    // Prepares what Execute shows: the mode, the caption and the list.
    void Prepare(const std::string& path, bool select);
    // Lists the "*.tpl" files of the folder (not its sub-folders), without extension.
    void FillGrid();
    void lbTemplatesChange();
    void lbTemplatesDblClick();
    void btnDeleteClick();
    // The file the window stands for after OK: folder + name + ".tpl".
    std::string Result() const;

    void done(int result) override;

private:
    // In save mode: the typed name is refused (message, focus) when it is missing, is no bare
    // file name or names an existing template.
    bool NameAccepted();

    std::unique_ptr<Ui::TfrmTemplates> ui;
    std::string FPath; // with a trailing delimiter
    bool FSelect = false;
};
