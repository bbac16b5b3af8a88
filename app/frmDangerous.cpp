// Dangerous-goods register.
#include "app/frmDangerous.h"

#include "app/DM1.h"
#include "platform/gui/Actions.h"
#include "ui_frmDangerous.h"
#include "ui_frmPropsDangerous.h"

// Lists the entries of tblWaybillDan and lets the user add, edit, delete or, on request, pick one.
// The constructor ties list and table together in FReg, which gets its row texts and edit window
// through callbacks; new, edit and delete are passed on to it. Execute goes through Prepare, which
// fills the list, so the window is empty until then. A pick closes the window with Accepted and
// leaves the table on the chosen record. The edit window builds on TfrmPropsBase and adds its own
// controls and texts.
TfrmDangerous::TfrmDangerous(TDM1& dm, QWidget* parent)
    : QDialog(parent), FDM(dm), ui(std::make_unique<Ui::TfrmDangerous>()) {
    ui->setupUi(this);
    AddColumns(*ui->List, {{{"Namn", "Name"}}, {{"Text", "Text"}, 0}});
    ui->List->SetShowColumns(false);
    FReg = std::make_unique<TRegisterList>(*ui->List, dm.tblWaybillDan);
    FReg->SortColumn = -1;
    FReg->RowActions = {ui->acSelect, ui->acEdit, ui->acDelete};
    FReg->RowTexts = [](db::TTable& t) {
        return std::vector<std::string>{t.FieldByName("Name").AsString(),
                                        t.FieldByName("Text").AsString()};
    };
    FReg->EditEntry = [this](int id) { return TfrmPropsDangerous(FDM, this).Execute(id); };
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    gui::ConnectAction(ui->acSelect, this, [this] { acSelectExecute(); });
    gui::ConnectAction(ui->acNew, this, [this] { acNewExecute(); });
    gui::ConnectAction(ui->acEdit, this, [this] { acEditExecute(); });
    gui::ConnectAction(ui->acDelete, this, [this] { acDeleteExecute(); });
    ui->List->OnClick = [this](TQvFMXCustomListView*) { FReg->UpdateEnabling(); };
    ui->List->OnChanged = [this](TQvFMXCustomListView*) { FReg->UpdateEnabling(); };
    ui->List->OnDblClick = [this](TQvFMXCustomListView*) {
        // FSelect is read at the click, not when this is connected, because Prepare sets it later
        // and may change it.
        gui::ExecuteAction(FSelect ? ui->acSelect : ui->acEdit);
    };
}

TfrmDangerous::~TfrmDangerous() = default;

TQvFMXListView& TfrmDangerous::List() const {
    return *ui->List;
}

void TfrmDangerous::Prepare(bool select) {
    FSelect = select;
    FReg->Fill();
    ui->acSelect->setVisible(select);
    FReg->UpdateEnabling();
}

bool TfrmDangerous::Execute(bool select) {
    Prepare(select);
    return exec() == QDialog::Accepted;
}

void TfrmDangerous::acSelectExecute() {
    const int id = FReg->FocusedId();
    // FindKey is more than a check: it puts the table on the picked record, where the caller can
    // read it. With no focused row or a record that is gone, the window stays open.
    if (id >= 0 && FDM.tblWaybillDan.FindKey(id)) accept();
}

void TfrmDangerous::acNewExecute() {
    FReg->New();
}

void TfrmDangerous::acEditExecute() {
    FReg->Edit();
}

void TfrmDangerous::acDeleteExecute() {
    FReg->DeleteFocused();
}

// ------------------------------------------------------------------ edit window

TfrmPropsDangerous::TfrmPropsDangerous(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblWaybillDan,
                    {{"Nytt farligt gods", "New dangerous"},
                     {"Redigera farligt gods", "Edit dangerous"},
                     {"Kan inte hitta farligt gods", "Can not find dangerous"},
                     {"Kan inte hitta farligt gods", "Can not find dangerous"},
                     /*ErrorDialogs*/ true,
                     /*NameRequired*/ true,
                     /*UniqueNames*/ true},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsDangerous>()) {
    ui->setupUi(this);
    // Runs here and not in the base constructor, since the controls exist only after setupUi.
    Wire();
    // This window's texts are fixed Swedish ones.
    ui->btnOk->setText("OK");
    ui->btnCancel->setText("Avbryt");
}

TfrmPropsDangerous::~TfrmPropsDangerous() = default;
