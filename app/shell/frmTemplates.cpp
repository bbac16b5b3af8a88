// Templates window.
#include "app/shell/frmTemplates.h"

#include "app/common/FreightLang.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "ui_frmTemplates.h"

#include <QListWidget>

#include <filesystem>

namespace {

// Shows the .tpl files of one folder and turns a picked or typed name into a full path. Prepare
// must come first: the folder and mode it stores steer the list, the buttons and Result. In select
// mode the name comes from the list, in save mode from the edit box, and done() checks it before
// the window may close. The list holds names without extension, so kExt is added again wherever a
// file is meant.
constexpr const char* kExt = ".tpl";

QString QS(const std::string& s) {
    return QString::fromStdString(s);
}

// A folder with that name counts as well, so it also blocks a new template.
bool Exists(const std::string& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

} // namespace

TfrmTemplates::TfrmTemplates(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTemplates>()) {
    ui->setupUi(this);
    ui->btnOk->setText(QS(LangText(qfbOk)));
    ui->btnCancel->setText(QS(LangText(qfbCancel)));
    ui->btnDelete->setText(QS(LangText(qfbDelete)));
    ui->lblName->setText(QS(LangText("Namn", "Name")));
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ui->btnDelete, &QPushButton::clicked, this,
            [this] { gui::Guard([this] { btnDeleteClick(); }); });
    connect(ui->lbTemplates, &QListWidget::itemSelectionChanged, this,
            [this] { lbTemplatesChange(); });
    connect(ui->lbTemplates, &QListWidget::itemDoubleClicked, this,
            [this] { lbTemplatesDblClick(); });
    ui->edName->setFocus();
}

TfrmTemplates::~TfrmTemplates() = default;

void TfrmTemplates::Prepare(const std::string& path, bool select) {
    // File names are built as FPath + name + kExt, which needs the delimiter at the end.
    FPath = rtl::IncludeTrailingPathDelimiter(path);
    FSelect = select;
    ui->lblName->setVisible(!select);
    ui->edName->setVisible(!select);
    ui->btnOk->setEnabled(!select);
    setWindowTitle(QS(select ? LangText("Välj mall", "Select template")
                             : LangText("Spara mall", "Save template")));
    FillGrid();
    // Called directly because refilling the list need not send a selection signal, and the buttons
    // must match the new mode.
    lbTemplatesChange();
}

std::string TfrmTemplates::Execute(const std::string& path, bool select) {
    Prepare(path, select);
    return exec() == QDialog::Accepted ? Result() : std::string();
}

std::string TfrmTemplates::Result() const {
    std::string name = ui->edName->text().toStdString();
    if (FSelect) {
        const QListWidgetItem* item = ui->lbTemplates->currentItem();
        // The current item can outlive its selection, as after clearSelection(), so being current
        // is not enough to count as picked.
        if (!item || !item->isSelected()) return {};
        name = item->text().toStdString();
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(FPath, ec);
    // A relative folder becomes absolute: "Mallar/" and "Norr" under /data give
    // "/data/Mallar/Norr.tpl". If that fails, FPath is used as it stands.
    return rtl::IncludeTrailingPathDelimiter(ec ? FPath : folder.string()) + name + kExt;
}

void TfrmTemplates::FillGrid() {
    ui->lbTemplates->clear();
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception, and an
    // error on the way ends the listing with the names found so far.
    for (std::filesystem::directory_iterator it(FPath, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        // Kept apart from `ec`, so that one entry that cannot be examined is skipped without
        // ending the loop.
        std::error_code fileEc;
        if (p.extension() == kExt && it->is_regular_file(fileEc))
            ui->lbTemplates->addItem(QS(p.stem().string()));
    }
}

void TfrmTemplates::lbTemplatesChange() {
    const bool selected = !ui->lbTemplates->selectedItems().isEmpty();
    ui->btnDelete->setEnabled(selected);
    // In save mode OK stays enabled without a selection, because the typed name is checked only in
    // done().
    ui->btnOk->setEnabled(!FSelect || selected);
}

// In save mode a double click does nothing.
void TfrmTemplates::lbTemplatesDblClick() {
    if (FSelect) accept();
}

void TfrmTemplates::btnDeleteClick() {
    const QList<QListWidgetItem*> items = ui->lbTemplates->selectedItems();
    if (items.isEmpty()) return;
    const std::string name = items.first()->text().toStdString();
    if (!gui::ConfDialog(rtl::Format(LangText("Radera %s?", "Delete %s?"), name))) return;
    std::error_code ec;
    const std::string file = FPath + name + kExt;
    // remove() returns false without an error when the file is already gone, so both are tested;
    // the message then carries no reason.
    if (!std::filesystem::remove(file, ec) || ec) {
        // The template stays, and so does its entry.
        gui::ErrorDialog(LangText("Mallen kunde inte raderas: ", "The template could not be "
                                                                 "deleted: ") +
                         name + (ec ? " (" + ec.message() + ")" : std::string()));
        return;
    }
    // Deleting a QListWidgetItem also takes it out of its list.
    delete items.first();
    // The list may move on to a neighbour after the removal; clearing the selection keeps a second
    // click on Delete from hitting a template the user did not choose.
    ui->lbTemplates->clearSelection();
    lbTemplatesChange();
}

bool TfrmTemplates::NameAccepted() {
    const std::string name = ui->edName->text().toStdString();
    std::string message;
    // The order matters: a name has to pass as a bare file name before it is joined to FPath for
    // the existence test. "a\b" is refused on every platform.
    if (rtl::Trim(name).empty())
        message = LangText("Namn saknas", "Name is missing");
    else if (rtl::SafeFileName(name) != name || name.find('\\') != std::string::npos)
        message = LangText("Ogiltigt namn: ", "Invalid name: ") + "\"" + name + "\"";
    else if (Exists(FPath + name + kExt))
        message = LangText("Namnet", "Name") + " \"" + name + "\" " +
                  LangText("finns redan.", "already exists.");
    if (message.empty()) return true;
    gui::ErrorDialog(message);
    ui->edName->setFocus();
    return false;
}

// Both accept() and reject() end here, so OK is checked in one place and Cancel passes unchecked.
// Returning without QDialog::done keeps exec() running.
void TfrmTemplates::done(int result) {
    if (result == QDialog::Accepted && !FSelect && !NameAccepted()) return; // stays open
    QDialog::done(result);
}
