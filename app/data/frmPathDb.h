// The database-folder dialog: asks where the database is, searches a folder tree for one, or
// offers to create a new database.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Ui {
class TfrmPathDb;
}

// Walks `start` and its sub-folders for files named "Receivers.dat" (any letter case) and
// calls `found` with each such file's folder, ending in '/', in the order met. Symbolic links
// are never followed (no loops), unreadable folders are skipped, and the walk stops soon
// after `cancel` is set. Runs on any thread; `found` is called on that thread.
void SearchDatabaseFolders(const std::string& start, const std::atomic<bool>& cancel,
                           const std::function<void(const std::string&)>& found);

class TfrmPathDb : public QDialog {
    Q_OBJECT

public:
    // The dialog's result when closed with "Skapa ny databas".
    static constexpr int ResultCreate = 6;

    explicit TfrmPathDb(QWidget* parent = nullptr);
    ~TfrmPathDb() override;

    // Shows the dialog modally, with the "cannot find" text when `showMessage` is set.
    // OK with a folder: sets the data folder (with a trailing '/') and stores it in
    // ZorvLocal.ini; returns the folder as typed. "Skapa ny databas": returns
    // TDM1::CreateTablesMarker and changes nothing. Otherwise "".
    std::string Execute(bool showMessage);

    // The starting folders offered for a search: the home folder first (the default), then
    // the Documents folder and the mount folders that exist; "/" last.
    static QStringList SearchStarts();

    bool Searching() const { return FThread.joinable(); }

    void done(int result) override;

private:
    void ChoosePath();
    void StartOrStopSearch();
    void SearchFinished(int generation);
    void StopSearch();

    std::unique_ptr<Ui::TfrmPathDb> FUi;
    std::thread FThread;
    std::atomic<bool> FCancel{false};
    int FGeneration = 0; // number of the running search (GUI thread only)
};
