// Senders register.
#include "app/registers/frmSenders.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "platform/gui/Actions.h"
#include "ui_frmPropsSender.h"
#include "ui_frmSenders.h"

// Builds the list window and the edit window of the senders register on top of shared register
// base classes. The list window's constructor sets up the form, adds the columns, ties the table
// to the buttons and fills the list, so Execute only has to show it. The edit window hands its
// table and captions to its base class, and its own Execute passes pairs of input field and text
// on to ExecuteNew.
TfrmSenders::TfrmSenders(TDM1& dm, QWidget* parent)
    : TfrmRegister(dm, parent), ui(std::make_unique<Ui::TfrmSenders>()) {
    ui->setupUi(this);
    AddColumns(*ui->List, {{{"Namn", "Name"}, 0}, {{"Ort", "City"}}, {{"Adress", "Address"}}});
    WireRegister<TfrmPropsSender>(dm.tblSenders, {ui->List, ui->acNew, ui->acEdit, ui->acDelete});
    // The texts must stay in the order of the columns added above: Name, City, Address.
    FReg->RowTexts = [](db::TTable& t) {
        return std::vector<std::string>{t.FieldByName("Name").AsString(),
                                        t.FieldByName("City").AsString(),
                                        t.FieldByName("Address").AsString()};
    };
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    // Filled last, when the columns and the function that supplies the row texts are in place.
    FReg->Fill();
}

TfrmSenders::~TfrmSenders() = default;

void TfrmSenders::Execute() {
    exec();
}

void TfrmSenders::acDeleteExecute() {
    FReg->DeleteSelected({"avsändare", "sender"});
}

// ------------------------------------------------------------------ edit window

TfrmPropsSender::TfrmPropsSender(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblSenders,
                    {{"Ny avsändare", "New sender"},
                     {"Redigera avsändare", "Edit sender"},
                     {"Kan inte hitta avsändare", "Can not find sender"},
                     {"Kan inte hitta avsändare", "Can not find sender"}},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsSender>()) {
    // setupUi creates the labels and inputs, so it has to run before the label texts are set.
    ui->setupUi(this);
    LangAddressLabels(ui->lblName, ui->lblAddress, ui->lblZip, ui->lblCity, ui->lblCountry);
    LangText(ui->lblPhone, "Telefon", "Phone");
    LangText(ui->lblCustNo, "GAN/Kundnummer", "GAN/Customer No.");
    Wire();
}

TfrmPropsSender::~TfrmPropsSender() = default;

bool TfrmPropsSender::Execute(const std::string& name, const std::string& address,
                              const std::string& zip, const std::string& city,
                              const std::string& phone, const std::string& custNo) {
    return ExecuteNew({{ui->Name, name},
                       {ui->Address, address},
                       {ui->Zip, zip},
                       {ui->City, city},
                       {ui->Phone, phone},
                       {ui->CustNo, custNo}});
}
