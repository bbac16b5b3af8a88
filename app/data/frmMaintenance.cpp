// The import window.
#include "app/data/frmMaintenance.h"

#include "app/data/DM1.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include <filesystem>

// Builds a dialog that imports an older installation's database into the one behind the data
// module, and shows how far it has come. The user types or picks a folder; Start checks it, hooks
// Progress into the data module's progress event and runs UpgradeDatabase on the GUI thread. The
// data module then reports through its own state fields, which Progress turns into memo lines and
// bar positions, pumping Qt events each time because the import blocks the normal event loop. The
// hook lives only for the duration of one import. Button handlers run inside gui::Guard, since an
// exception must not escape into Qt's event loop.
TfrmMaintenance::TfrmMaintenance(TDM1& dm, QWidget* parent) : QDialog(parent), FDM(dm) {
    setWindowTitle(QStringLiteral("Importera annan installation"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Sökväg till databasen"), this), 0, 0, 1, 2);
    // The old installation is looked for from the home folder (there is no drive C: here).
    edPath = new QLineEdit(QDir::homePath(), this);
    edPath->setObjectName(QStringLiteral("edPath"));
    grid->addWidget(edPath, 1, 0);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnPath"));
    grid->addWidget(browse, 1, 1);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("Progress"));
    progress->hide();
    grid->addWidget(progress, 2, 0, 1, 2);
    memResult = new QPlainTextEdit(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setReadOnly(true);
    grid->addWidget(memResult, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* start = new QPushButton(QStringLiteral("Starta"), this);
    start->setObjectName(QStringLiteral("btnStart"));
    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    grid->addLayout(buttons, 4, 0, 1, 2);
    resize(520, 360);
    connect(browse, &QPushButton::clicked, this, [this] { gui::Guard([this] { ChoosePath(); }); });
    // An error during the import is shown; what was imported until then is not swapped in.
    connect(start, &QPushButton::clicked, this, [this] { gui::Guard([this] { Start(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMaintenance::Execute() {
    exec();
}

void TfrmMaintenance::ChoosePath() {
    // The dialog opens at the folder now in the edit field. An empty result means that none was
    // chosen, and the field then keeps its text.
    const std::string folder =
        gui::SelectFolderDialog(this, "Databas", edPath->text().toStdString());
    if (!folder.empty()) edPath->setText(QString::fromStdString(folder));
}

void TfrmMaintenance::Start() {
    const std::string folder = edPath->text().toStdString();
    std::error_code ec;
    // The error-code form of is_directory returns false instead of throwing, so an unreadable or
    // malformed path ends in the same message as a missing one.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        gui::ErrorDialog("Kan inte hitta sökvägen");
        return;
    }
    FDM.FEvProgress = [this](TDM1* sender) { Progress(sender); };
    // Unhooks the handler on every way out, including an exception from UpgradeDatabase. The
    // lambda holds `this`, so left in place it could be called after the window is gone. The event
    // is set to nullptr, not back to an earlier handler.
    struct TClear {
        TDM1& DM;
        ~TClear() { DM.FEvProgress = nullptr; }
    } clear{FDM};
    FDM.UpgradeDatabase(folder);
}

void TfrmMaintenance::Progress(TDM1* sender) {
    switch (sender->FPrState) {
    case qdpBegin:
        memResult->appendPlainText(QString::fromStdString("Importerar " + sender->FPrName + "..."));
        progress->setMaximum(100);
        progress->setValue(0);
        progress->show();
        break;
    case qdpProgress:
        // The bar runs from 0 to 100 and the cast cuts off decimals: a progress of 0.256 shows as
        // 25.
        progress->setValue(int(sender->FProgress * 100));
        break;
    case qdpEnd: {
        // Inserting at the end of the document completes the "Importerar ..." line begun at
        // qdpBegin, whereas appendPlainText would start a new paragraph. The separate cursor
        // leaves the user's own cursor and selection in the memo alone.
        QTextCursor end(memResult->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QString::fromStdString(" Klart. Importerat " +
                                              std::to_string(sender->FPrCount) + " poster."));
        progress->hide();
        break;
    }
    }
    QCoreApplication::processEvents(); // the window repaints during the import
}
