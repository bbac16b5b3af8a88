// The About window: the program's version and the maker's contact details.
#pragma once

#include <QDialog>

class QLabel;

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* Version = "5.00.21";
    static constexpr const char* HomePage = "https://www.quenvo.se";

    explicit TfrmAbout(QWidget* parent = nullptr);
    // Shows the version and the window modally; true.
    bool Execute();

    QLabel* lblVer = nullptr;
    QLabel* lblWeb = nullptr;
};
