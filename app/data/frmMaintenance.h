// The import window: takes the data of an older installation over into the current database.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class TDM1;

class TfrmMaintenance : public QDialog {
    Q_OBJECT

public:
    // Imports into the database of `dm`.
    explicit TfrmMaintenance(TDM1& dm, QWidget* parent = nullptr);

    // Shows the window modally.
    void Execute();

    // "Starta": imports the installation in the folder of edPath; a folder that does not exist
    // is named in an error box.
    void Start();
    // Reflects one progress event of the data module in the memo and the progress bar.
    void Progress(TDM1* sender);

    QLineEdit* edPath = nullptr;
    QProgressBar* progress = nullptr;
    QPlainTextEdit* memResult = nullptr;

private:
    void ChoosePath();

    TDM1& FDM;
};
