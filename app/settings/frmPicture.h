// The logo window: the picture a document kind carries on its pages, with its place and size
// in centimetres, kept in the [Logotype] section of the kind's settings file.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPicture : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPicture(QWidget* parent = nullptr);

    // Edits [Logotype] of the settings file `iniFile`. OK writes the section and returns the
    // picture file's name (empty when none is given); Cancel writes nothing and returns "".
    std::string Execute(const std::string& iniFile);

    void done(int result) override;

    QLineEdit* edFilename = nullptr;
    QLineEdit* edHoriz = nullptr;
    QLineEdit* edVert = nullptr;
    QLineEdit* edWidth = nullptr;
    QLineEdit* edHeight = nullptr;
    QLabel* imgPreview = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ChooseFile();
    void ShowPicture();
};
