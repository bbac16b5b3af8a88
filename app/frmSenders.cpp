// Senders register.
#include "app/frmSenders.h"

#include "app/DM1.h"
#include "app/FreightLang.h"
#include "platform/gui/Actions.h"
#include "ui_frmPropsSender.h"
#include "ui_frmSenders.h"

// Lists the entries of tblSenders and lets the user add, edit and delete them; there is no
// picking. The constructor ties list and table together in FReg through callbacks and fills the
// list at once, so Execute only has to show the window. New and edit are passed on to FReg, and
// deleting works on the selection with a question text of its own. The edit window builds on
// TfrmPropsBase and can also be opened with its fields filled in from given texts.
TfrmSenders::TfrmSenders(TDM1& dm, QWidget* parent)
    : QDialog(parent), FDM(dm), ui(std::make_unique<Ui::TfrmSenders>()) {
    ui->setupUi(this);
    AddColumns(*ui->List, {{{"Namn", "Name"}, 0}, {{"Ort", "City"}}, {{"Adress", "Address"}}});
    FReg = std::make_unique<TRegisterList>(*ui->List, dm.tblSenders);
    FReg->RowActions = {ui->acEdit, ui->acDelete};
    FReg->RowTexts = [](db::TTable& t) {
        return std::vector<std::string>{t.FieldByName("Name").AsString(),
                                        t.FieldByName("City").AsString(),
                                        t.FieldByName("Address").AsString()};
    };
    // Each edit gets a new window that lives only for this call, so no text is carried over from
    // one entry to the next.
    FReg->EditEntry = [this](int id) { return TfrmPropsSender(FDM, this).Execute(id); };
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    gui::ConnectAction(ui->acNew, this, [this] { acNewExecute(); });
    gui::ConnectAction(ui->acEdit, this, [this] { acEditExecute(); });
    gui::ConnectAction(ui->acDelete, this, [this] { acDeleteExecute(); });
    ui->List->OnClick = [this](TQvFMXCustomListView*) { FReg->UpdateEnabling(); };
    ui->List->OnChanged = [this](TQvFMXCustomListView*) { FReg->UpdateEnabling(); };
    ui->List->OnDblClick = [this](TQvFMXCustomListView*) { gui::ExecuteAction(ui->acEdit); };
    // Comes last because filling needs RowTexts to be set already.
    FReg->Fill();
}

TfrmSenders::~TfrmSenders() = default;

void TfrmSenders::Execute() {
    exec();
}

TQvFMXListView& TfrmSenders::List() const {
    return *ui->List;
}

void TfrmSenders::acNewExecute() {
    FReg->New();
}

void TfrmSenders::acEditExecute() {
    FReg->Edit();
}

void TfrmSenders::acDeleteExecute() {
    FReg->DeleteSelected(LangText("Radera avsändare?", "Delete senders?"));
}

// ------------------------------------------------------------------ edit window

TfrmPropsSender::TfrmPropsSender(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblSenders,
                    {{"Ny avsändare", "New sender"},
                     {"Redigera ansändare", "Edit sender"},
                     {"Kan inte hitta avsändare", "Can not find sender"},
                     {"Kan inte hitta avsändare", "Can not find sender"}},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsSender>()) {
    ui->setupUi(this);
    LangText(ui->lblName, "Namn", "Name");
    LangText(ui->lblAddress, "Adress", "Address");
    LangText(ui->lblZip, "Postnummer", "Zip");
    LangText(ui->lblCity, "Ort", "City");
    LangText(ui->lblCountry, "Land", "Country");
    LangText(ui->lblPhone, "Telefon", "Phone");
    LangText(ui->lblCustNo, "GAN/Kundnummer", "GAN/Customer No.");
    // Called after setupUi, which creates the controls; the base constructor runs too early for
    // that.
    Wire();
}

TfrmPropsSender::~TfrmPropsSender() = default;

bool TfrmPropsSender::Execute(const std::string& name, const std::string& address,
                              const std::string& zip, const std::string& city,
                              const std::string& phone, const std::string& custNo) {
    // The pairs hold pointers to the caller's strings, so nothing is copied before the loop. An
    // empty string clears its field. Country is not among the parameters and is left alone here.
    const std::pair<QLineEdit*, const std::string*> texts[] = {
        {ui->Name, &name}, {ui->Address, &address}, {ui->Zip, &zip},
        {ui->City, &city}, {ui->Phone, &phone},     {ui->CustNo, &custNo}};
    for (auto& [edit, text] : texts)
        edit->setText(QString::fromStdString(*text));
    // The texts are in place before the window opens, with -1 passed where an entry's id would
    // stand.
    return Execute(-1);
}
