// The database-folder dialog.
#include "app/data/frmPathDb.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/settings/SysVar.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Utf8.h"

#include "ui_frmPathDb.h"

#include <QDir>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

void SearchDatabaseFolders(const std::string& start, const std::atomic<bool>& cancel,
                           const std::function<void(const std::string&)>& found) {
    // Kernel and device trees hold no data folders and are huge or endless to walk.
    static const fs::path skipped[] = {"/proc", "/sys", "/dev", "/run"};
    // A stack of folders still to walk, in place of recursion, so a deep tree costs no call depth.
    // The next folder is taken from the back.
    std::vector<fs::path> pending{fs::path(start)};
    while (!pending.empty() && !cancel) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::vector<fs::path> subFolders;
        std::error_code ec;
        // With the error code, an unreadable folder yields no entries and an error midway ends
        // this folder only; the outer loop goes on with the next. `cancel` is tested at each
        // entry, so a huge folder does not delay a stop.
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end && !cancel; it.increment(ec)) {
            std::error_code e;
            // Must come before is_directory, which follows links and would report a linked folder
            // as a real one. The start folder itself is not tested.
            if (it->is_symlink(e)) continue;
            if (it->is_directory(e)) {
                // Whole paths are compared, so only the system's own "/proc" is left out, not a
                // folder named "proc" elsewhere.
                if (std::find(std::begin(skipped), std::end(skipped), it->path()) ==
                    std::end(skipped))
                    subFolders.push_back(it->path());
            } else if (rtl::SameText(it->path().filename().string(), "Receivers.dat")) {
                found(rtl::IncludeTrailingPathDelimiter(folder.string()));
            }
        }
        // Sub-folders in name order, the first one walked first.
        std::sort(subFolders.rbegin(), subFolders.rend());
        // Sorting through reverse iterators leaves the list descending: for a, b, c it is c, b, a.
        // Pushed in that order, a ends up at the back of the stack and is walked first, with its
        // whole subtree before b.
        for (fs::path& p : subFolders)
            pending.push_back(std::move(p));
    }
}

TfrmPathDb::TfrmPathDb(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui::TfrmPathDb>()) {
    FUi->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    LangText(this, "Sökväg databas", "Database path");
    LangText(FUi->lblTxtCanNotFind, "Kan inte hitta sökvägen till databasen. Ange ny sökväg.",
             "Can not find path to database. Please enter new path.");
    LangText(FUi->lblPathDb, "Sökväg", "Path");
    LangText(FUi->btnOk, qfbOk);
    LangText(FUi->btnCancel, qfbCancel);
    FUi->cbDrive->addItems(SearchStarts());
    // The first start is the default; SearchStarts puts the home folder there when it exists.
    FUi->cbDrive->setCurrentIndex(0);

    connect(FUi->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ends exec() with a code different from Accepted and Rejected, by which Execute tells this
    // button from the others.
    connect(FUi->btnCreateDb, &QPushButton::clicked, this, [this] { done(ResultCreate); });
    connect(FUi->btnPathDb, &QPushButton::clicked, this, &TfrmPathDb::ChoosePath);
    connect(FUi->btnSearch, &QPushButton::clicked, this, &TfrmPathDb::StartOrStopSearch);
    connect(FUi->lbSearchResult, &QListWidget::itemSelectionChanged, this, [this] {
        FUi->btnSelect->setEnabled(!FUi->lbSearchResult->selectedItems().isEmpty());
    });
    // Only copies the hit into the edit field; the dialog stays open until the user confirms with
    // OK.
    connect(FUi->btnSelect, &QPushButton::clicked, this, [this] {
        const auto items = FUi->lbSearchResult->selectedItems();
        if (!items.isEmpty()) FUi->edPathDb->setText(items.first()->text());
    });
}

TfrmPathDb::~TfrmPathDb() {
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program, so it is joined here while the members still exist.
    StopSearch();
}

QStringList TfrmPathDb::SearchStarts() {
    QStringList starts;
    auto add = [&](const std::string& path) {
        // The delimiter is added before the comparison, so "/mnt" and "/mnt/" count as one entry,
        // and a Documents folder equal to the home folder is listed once.
        const QString p = QString::fromStdString(rtl::IncludeTrailingPathDelimiter(path));
        if (!path.empty() && QDir(p).exists() && !starts.contains(p)) starts << p;
    };
    add(rtl::HomePath());
    add(rtl::DocumentsPath());
    add("/media");
    add("/mnt");
    add("/");
    return starts;
}

std::string TfrmPathDb::Execute(bool showMessage) {
    FUi->lblTxtCanNotFind->setVisible(showMessage);
    FUi->edPathDb->setText(QString::fromStdString(ProgDataPath));
    const int result = exec();
    const std::string text = FUi->edPathDb->text().toStdString();
    // Tested before the empty-text check, because creating a new database needs no path.
    if (result == ResultCreate) return TDM1::CreateTablesMarker;
    if (result != QDialog::Accepted || text.empty()) return {};
    // Both global paths are set before WriteDatabasePath, which takes no arguments. They get the
    // trailing delimiter, while the caller receives the text as typed.
    ProgDataPath = rtl::IncludeTrailingPathDelimiter(text);
    ProgDocPath = ProgDataPath;
    WriteDatabasePath();
    return text;
}

void TfrmPathDb::done(int result) {
    // OK, Cancel, the create button and the window's close button all end up in done(), so
    // stopping the search here covers each of them.
    StopSearch();
    QDialog::done(result);
}

void TfrmPathDb::ChoosePath() {
    const std::string folder =
        gui::SelectFolderDialog(this, "Ange katalog", FUi->edPathDb->text().toStdString());
    if (!folder.empty()) FUi->edPathDb->setText(QString::fromStdString(folder));
}

// "Starta" runs the search on a worker thread, so the window stays responsive; while it runs
// the button reads "Avbryt" and stops it.
void TfrmPathDb::StartOrStopSearch() {
    if (Searching()) {
        // Only asks the worker to stop, without waiting for it. The worker still posts its
        // SearchFinished with the current generation, and that call joins the thread and resets
        // the button.
        FCancel = true;
        return;
    }
    const std::string start = FUi->cbDrive->currentText().trimmed().toStdString();
    std::error_code ec;
    if (start.empty() || !fs::is_directory(start, ec)) {
        gui::ErrorDialog("Kan inte hitta katalogen \"" + start + "\"");
        return;
    }
    FUi->lbSearchResult->clear();
    FUi->btnSelect->setEnabled(false);
    FUi->btnSearch->setText("Avbryt");
    setCursor(Qt::BusyCursor);
    // Reset before the thread starts; otherwise the flag of an earlier stop would end the new
    // search at once. FThread is not joinable here, as the check at the top requires, so a new
    // thread may be assigned to it.
    FCancel = false;
    const int gen = ++FGeneration; // reports of an earlier, stopped search are dropped
    FThread = std::thread([this, start, gen] {
        // The callback runs on the worker thread, where widgets must not be touched, so each hit
        // is queued to the GUI thread. The generation is compared there, at delivery, which
        // catches hits still queued when the search was stopped.
        SearchDatabaseFolders(start, FCancel, [this, gen](const std::string& folder) {
            QMetaObject::invokeMethod(
                this,
                [this, gen, f = QString::fromStdString(folder)] {
                    if (gen == FGeneration) FUi->lbSearchResult->addItem(f);
                },
                Qt::QueuedConnection);
        });
        // Posted after the last hit and to the same receiver, so it arrives after all hits of this
        // search.
        QMetaObject::invokeMethod(
            this, [this, gen] { SearchFinished(gen); }, Qt::QueuedConnection);
    });
}

void TfrmPathDb::SearchFinished(int generation) {
    // A different generation means StopSearch has already joined that thread and reset the button.
    if (generation != FGeneration) return;
    // Hardly waits, since posting this call was the worker's last act. The join also makes
    // Searching() false again.
    if (FThread.joinable()) FThread.join();
    FUi->btnSearch->setText("Starta");
    unsetCursor();
}

void TfrmPathDb::StopSearch() {
    // The flag is set before the join, or the GUI thread would wait for the whole walk. The join
    // cannot deadlock on the reports, because the worker queues them without waiting. Without a
    // running search this does no harm, so done() and the destructor may both call it.
    FCancel = true;
    ++FGeneration;
    if (FThread.joinable()) FThread.join();
    FUi->btnSearch->setText("Starta");
    unsetCursor();
}
