// Document search window.
#include "app/shell/frmSeekDoc.h"

#include "app/common/FreightLang.h"
#include "ui_frmSeekDoc.h"

// A small input dialog that keeps no copy of its values: SearchText and SearchLines read the
// controls directly, so they answer after Cancel too. Execute returns true for both buttons and
// does not tell which one closed it.
TfrmSeekDoc::TfrmSeekDoc(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSeekDoc>()) {
    ui->setupUi(this);
    ui->btnOk->setText(QString::fromStdString(LangText(qfbOk)));
    ui->btnCancel->setText(QString::fromStdString(LangText(qfbCancel)));
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    ui->edText->setFocus();
}

TfrmSeekDoc::~TfrmSeekDoc() = default;

bool TfrmSeekDoc::Execute() {
    exec();
    return true;
}

std::string TfrmSeekDoc::SearchText() const {
    return ui->edText->text().toStdString();
}

bool TfrmSeekDoc::SearchLines() const {
    return ui->cbLines->isChecked();
}
