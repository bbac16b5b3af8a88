// Dangerous-goods register.
#include "app/registers/frmDangerous.h"

#include "app/data/DM1.h"
#include "platform/gui/Actions.h"
#include "ui_frmDangerous.h"
#include "ui_frmPropsDangerous.h"

// Shows the named texts of tblWaybillDan for upkeep or for choosing one, with an edit window on
// the same table. The choice is not returned as a value: acSelectExecute moves the table to the
// focused record and accepts, and Execute reports only whether that happened. A caller must
// therefore read the record before anything else moves the table.
TfrmDangerous::TfrmDangerous(TDM1& dm, QWidget* parent)
    : TfrmRegister(dm, parent), ui(std::make_unique<Ui::TfrmDangerous>()) {
    ui->setupUi(this);
    AddColumns(*ui->List, {{{"Namn", "Name"}}, {{"Text", "Text"}, 0}});
    ui->List->SetShowColumns(false);
    WireRegister<TfrmPropsDangerous>(dm.tblWaybillDan,
                                     {ui->List, ui->acNew, ui->acEdit, ui->acDelete, ui->acSelect});
    // No column is sorted on, so the rows keep the table's order.
    FReg->SortColumn = -1;
    // Name and text follow the order of the two columns added above.
    FReg->RowTexts = [](db::TTable& t) {
        return std::vector<std::string>{t.FieldByName("Name").AsString(),
                                        t.FieldByName("Text").AsString()};
    };
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    gui::ConnectAction(ui->acSelect, this, [this] { acSelectExecute(); });
}

TfrmDangerous::~TfrmDangerous() = default;

void TfrmDangerous::Prepare(bool select) {
    SetSelectMode(select);
    FReg->Fill();
}

bool TfrmDangerous::Execute(bool select) {
    Prepare(select);
    // False covers closing without a choice; the table's position then says nothing about a
    // selection.
    return exec() == QDialog::Accepted;
}

void TfrmDangerous::acSelectExecute() {
    const int id = FReg->FocusedId();
    // The id is tested first, so a negative one never reaches FindKey. If the record is not found,
    // the window stays open.
    if (id >= 0 && FDM.tblWaybillDan.FindKey(id)) accept();
}

void TfrmDangerous::acDeleteExecute() {
    FReg->DeleteFocused({"farligt gods", "dangerous goods"});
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
    // Called before the button texts are set, so the fixed ones below are those that last.
    Wire();
    // This window's texts are fixed Swedish ones.
    ui->btnOk->setText("OK");
    ui->btnCancel->setText("Avbryt");
}

TfrmPropsDangerous::~TfrmPropsDangerous() = default;
