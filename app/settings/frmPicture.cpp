// The logo window.
#include "app/settings/frmPicture.h"

#include "app/common/FreightLang.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Lets the user edit a picture's file name, position and size held in a settings file, with a
// preview. The constructor builds the controls, and Execute fills them from the file, runs the
// dialog and writes them back after OK. Accepting passes through done, which keeps the window open
// until the four measures parse, so Number can read them afterwards without a check of its own.
// Display and parsing share the user's number format.
QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// An edit's number in the user's number format; blanks around it do not count.
bool TryNumber(const QLineEdit* edit, double& value) {
    return rtl::TryStrToFloat(edit->text().trimmed().toStdString(), value,
                              rtl::TFormatSettings::User());
}

double Number(const QLineEdit* edit) {
    double value = 0;
    TryNumber(edit, value); // done() let only numbers through
    return value;
}

QString Text(const std::string& sve, const std::string& eng) {
    return QString::fromStdString(LangText(sve, eng));
}

} // namespace

TfrmPicture::TfrmPicture(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Bild i dokument"));
    auto* grid = new QGridLayout;
    edFilename = Edit(this, "edFilename");
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnFilename"));
    grid->addWidget(new QLabel(Text("Filnamn", "Filename"), this), 0, 0);
    grid->addWidget(edFilename, 0, 1);
    grid->addWidget(browse, 0, 2);
    // Each row holds a reference to the member pointer, not a copy, so the assignment in the loop
    // sets edHoriz, edVert, edWidth and edHeight themselves. Execute and done use those members
    // and need them set here.
    struct {
        QLineEdit*& Edit;
        const char* Name;
        const char* Sve;
        const char* Eng;
    } rows[] = {{edHoriz, "edHoriz", "Placering, horisontellt", "Horizontal position"},
                {edVert, "edVert", "Placering, vertikalt", "Vertical position"},
                {edWidth, "edWidth", "Bredd", "Width"},
                {edHeight, "edHeight", "Höjd", "Height"}};
    int row = 1;
    for (auto& r : rows) {
        r.Edit = Edit(this, r.Name);
        grid->addWidget(new QLabel(Text(r.Sve, r.Eng), this), row, 0);
        grid->addWidget(r.Edit, row, 1);
        // The row number advances here, after the label and edit of the same row are placed; the
        // file name has row 0, so the measures take rows 1 to 4.
        grid->addWidget(new QLabel(QStringLiteral("cm"), this), row++, 2);
    }
    auto* frame = new QGroupBox(Text("Bild", "Picture"), this);
    imgPreview = new QLabel(frame);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(200, 150);
    imgPreview->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(frame))->addWidget(imgPreview);
    btnOk = new QPushButton(QString::fromStdString(LangText(qfbOk)), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QString::fromStdString(LangText(qfbCancel)), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(frame);
    top->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, [this] { gui::Guard([this] { ChooseFile(); }); });
    // QDialog::accept calls the virtual done, so the number check there runs before the window can
    // close with OK.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The edits are filled before ShowPicture, which takes the file name from edFilename and not from
// the settings.
std::string TfrmPicture::Execute(const std::string& iniFile) {
    {
        TMyIniFile ini(iniFile);
        edFilename->setText(QString::fromStdString(ini.Read(IniLogotype::Filename)));
        const auto& fs = rtl::TFormatSettings::User();
        const std::pair<QLineEdit*, TIniFloat> values[] = {{edHoriz, IniLogotype::Horiz},
                                                           {edVert, IniLogotype::Vert},
                                                           {edWidth, IniLogotype::Width},
                                                           {edHeight, IniLogotype::Height}};
        // Written in the same user format that TryNumber parses, so a value left untouched is read
        // back as a number, with a decimal comma as well as a point.
        for (const auto& [edit, key] : values)
            edit->setText(QString::fromStdString(rtl::FloatToStr(ini.Read(key), fs)));
    }
    ShowPicture();
    // Leaving here on Cancel comes before any Write. The empty result is the same as that of OK
    // with no file name, so a caller can't tell the two apart by it.
    if (exec() != QDialog::Accepted) return {};
    TMyIniFile ini(iniFile);
    const std::string file = edFilename->text().toStdString();
    ini.Write(IniLogotype::Filename, file);
    ini.Write(IniLogotype::Horiz, Number(edHoriz));
    ini.Write(IniLogotype::Vert, Number(edVert));
    ini.Write(IniLogotype::Width, Number(edWidth));
    ini.Write(IniLogotype::Height, Number(edHeight));
    ini.UpdateFile();
    return file;
}

// OK is taken only when every place and size is a number: a text that is no number would
// otherwise be stored as 0 and the logo would vanish from the documents without a word.
void TfrmPicture::done(int result) {
    // Cancelling skips the check, so the window can be left with an invalid number in it.
    if (result == QDialog::Accepted)
        for (QLineEdit* edit : {edHoriz, edVert, edWidth, edHeight}) {
            double value = 0;
            if (TryNumber(edit, value)) continue;
            gui::ErrorDialog(LangText("Ogiltigt tal: \"", "Invalid number: \"") +
                             edit->text().toStdString() + "\"");
            edit->setFocus();
            // Returning without QDialog::done keeps the window open, with the focus on the first
            // edit that failed.
            return;
        }
    QDialog::done(result);
}

void TfrmPicture::ChooseFile() {
    const std::string file = gui::OpenFileDialog(this, LangText("Bild", "Picture"),
                                                 "Bilder|*.bmp;*.png;*.jpg|Alla filer|*.*",
                                                 edFilename->text().toStdString());
    // An empty name leaves the present file name and preview as they were.
    if (file.empty()) return;
    edFilename->setText(QString::fromStdString(file));
    ShowPicture();
}

void TfrmPicture::ShowPicture() {
    const QString file = edFilename->text();
    std::error_code ec;
    QPixmap pix;
    // The error_code overload reports a failed lookup as false instead of throwing. A null pixmap
    // then covers an empty name, a missing file and a picture that can't be loaded, and the
    // preview is cleared.
    if (!file.isEmpty() && std::filesystem::is_regular_file(file.toStdString(), ec)) pix.load(file);
    if (pix.isNull()) {
        imgPreview->clear();
        return;
    }
    // Fits the picture inside the 200 by 150 label without distortion: 800 by 300 becomes 200 by
    // 75, and a smaller picture is enlarged.
    imgPreview->setPixmap(
        pix.scaled(imgPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
