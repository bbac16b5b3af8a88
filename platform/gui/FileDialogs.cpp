// File and folder choosers on QFileDialog.
#include "platform/gui/FileDialogs.h"

#include "platform/gui/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace gui {

namespace {

// Builds and runs Qt's file chooser for opening, saving and picking a folder. RunFileDialog asks
// the hook if one is set; otherwise MakeFileDialog configures a TSaveFileDialog from the request,
// converting the filter and setting the labels, and the chosen path is returned. The language is
// read while the chooser is built, so it must be set beforehand.
TFileDialogHook& Hook() {
    static TFileDialogHook hook;
    return hook;
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

std::string FilterToQt(const std::string& filter) {
    const QStringList parts = Q(filter).split(QLatin1Char('|'));
    QStringList entries;
    // Walks the parts two at a time, name then masks. "PDF|*.pdf;*.PDF|Alla" has three parts: the
    // first round gives "PDF (*.pdf *.PDF)", the second finds "Alla" without masks and adds it
    // bare.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString name = parts[i];
        if (i + 1 >= parts.size()) {
            // An empty filter splits into one empty part and a trailing '|' leaves one at the end;
            // both are dropped here, so no blank entry appears.
            if (!name.isEmpty()) entries << name;
            break;
        }
        // Empty masks are skipped and blanks trimmed, since a space is what separates masks in
        // Qt's form.
        QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : masks)
            m = m.trimmed();
        // Both arguments go in at once, so a "%2" inside a name is not taken for a placeholder.
        entries << QStringLiteral("%1 (%2)").arg(name, masks.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

namespace {

// The chooser's labels in the dialogs' language; `sv` and `en` are the accept button's.
void Labels(QFileDialog& dlg, const char* sv, const char* en) {
    const bool english = DialogsEnglish();
    auto text = [english](const char* s, const char* e) {
        return QString::fromUtf8(english ? e : s);
    };
    dlg.setLabelText(QFileDialog::LookIn, text("Leta i:", "Look in:"));
    dlg.setLabelText(QFileDialog::FileName, text("Filnamn:", "File name:"));
    dlg.setLabelText(QFileDialog::FileType, text("Filtyp:", "Files of type:"));
    dlg.setLabelText(QFileDialog::Accept, text(sv, en));
    dlg.setLabelText(QFileDialog::Reject, text("Avbryt", "Cancel"));
}

// Qt's chooser whose question before replacing a file is the program's own message box, so its
// buttons speak the dialogs' language ("Ja"/"Nej") as every other question does.
class TSaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Asks before the chooser closes. Returning without calling the base accept() keeps it open,
    // so the user can pick another name.
    void accept() override {
        const QStringList files = selectedFiles();
        // The same class serves opening and folders too; this test keeps the question to saving.
        if (acceptMode() == AcceptSave && files.size() == 1) {
            const QFileInfo file(files.first());
            if (file.exists() && !file.isDir()) {
                const std::string name = file.fileName().toStdString();
                const std::string question =
                    DialogsEnglish() ? name + " already exists.\nDo you want to replace it?"
                                     : name + " finns redan.\nVill du ersätta den?";
                // Anything but Yes, including a box closed without an answer, keeps the file. The
                // question goes through MessageDialog, so a message hook answers it as well.
                if (MessageDialog(TMsgDlgType::mtWarning, question,
                                  TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                                  TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes)
                    return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

// The caller owns the chooser. With a parent given, it must be destroyed before that parent, which
// deletes its children too.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const TFileDialogRequest& request) {
    auto dlg = std::make_unique<TSaveFileDialog>(parent, Q(request.Caption), Q(request.Start),
                                                 Q(FilterToQt(request.Filter)));
    // Qt's own chooser, whose texts can be set: the platform's would speak its own language.
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    // Without this the base accept() would ask a second time, in Qt's own words.
    dlg->setOption(QFileDialog::DontConfirmOverwrite); // asked by accept() above
    switch (request.Kind) {
    case TFileDialogKind::fdOpen:
        dlg->setFileMode(QFileDialog::ExistingFile);
        Labels(*dlg, "Öppna", "Open");
        break;
    case TFileDialogKind::fdSave:
        // The file mode stays at Qt's default, which also accepts a name that does not exist yet.
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setDefaultSuffix(Q(request.DefaultExt));
        Labels(*dlg, "Spara", "Save");
        break;
    case TFileDialogKind::fdFolder:
        dlg->setFileMode(QFileDialog::Directory);
        dlg->setOption(QFileDialog::ShowDirsOnly);
        Labels(*dlg, "Välj", "Choose");
        break;
    }
    return dlg;
}

std::string RunFileDialog(QWidget* parent, const TFileDialogRequest& request) {
    // The hook gets the request unchanged, with the filter still in pair form.
    if (Hook()) return Hook()(request);
    std::unique_ptr<QFileDialog> dlg = MakeFileDialog(parent, request);
    // An accepted chooser with no selection is treated like a cancelled one, so callers need to
    // test only for an empty path.
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return {};
    return dlg->selectedFiles().first().toStdString();
}

TFileDialogHook SetFileDialogHook(TFileDialogHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

} // namespace gui
