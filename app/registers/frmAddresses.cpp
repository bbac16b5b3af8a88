// E-mail address book and sent-mail log.
#include "app/registers/frmAddresses.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "ui_frmAddresses.h"
#include "ui_frmMail.h"
#include "ui_frmPropsAddress.h"

#include <QRegularExpression>

// Lists mail addresses for upkeep or for choosing one, checks addresses typed in the edit window,
// and shows a log of mails in a window of its own. When choosing, Prepare resets the state and
// fills the list, acSelectExecute builds the text from the focused row and accepts the dialog, and
// Execute hands that text back through FSelectAddress. The edit window works on the same table and
// refuses a malformed address in CheckEntry. The log window has its own TRegisterList over tblMail
// and shares no state with the other two.
std::string RecipientText(const std::string& name, const std::string& address) {
    return name.empty() ? address : name + " <" + address + ">";
}

TfrmAddresses::TfrmAddresses(TDM1& dm, QWidget* parent)
    : TfrmRegister(dm, parent), ui(std::make_unique<Ui::TfrmAddresses>()) {
    ui->setupUi(this);
    LangText(this, "Adresser", "Addresses");
    LangText(ui->acClose, qfbClose);
    LangText(ui->acSelect, qfbSelect);
    LangText(ui->acDelete, qfbDelete);
    LangText(ui->acEdit, qfbEdit);
    LangText(ui->acNew, qfbNew);
    AddColumns(*ui->List,
               {{{"Namn", "Name"}, 0}, {{"E-post", "E-mail"}}, {{"Företag", "Company"}}});
    WireRegister<TfrmPropsAddress>(dm.tblAddresses,
                                   {ui->List, ui->acNew, ui->acEdit, ui->acDelete, ui->acSelect});
    // The order must match AddColumns above, and acSelectExecute relies on it too: it reads the
    // name as the row's main text and the address as text 1.
    FReg->RowTexts = [](db::TTable& t) {
        return std::vector<std::string>{t.FieldByName("Name").AsString(),
                                        t.FieldByName("EMail").AsString(),
                                        t.FieldByName("Company").AsString()};
    };
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    gui::ConnectAction(ui->acSelect, this, [this] { acSelectExecute(); });
}

// Defaulted here, where the Ui class is complete; the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TfrmAddresses::~TfrmAddresses() = default;

void TfrmAddresses::Prepare(bool select) {
    SetSelectMode(select);
    // FSelectAddress is public and outlives a showing of the window, so a choice from an earlier
    // one must not linger.
    FSelectAddress.clear();
    FReg->Fill();
}

std::string TfrmAddresses::Execute(bool select) {
    Prepare(select);
    const bool chosen = exec() == QDialog::Accepted;
    // Both conditions count: closing the window rejects it, and without select mode the text is
    // dropped even if the dialog was accepted.
    return select && chosen ? FSelectAddress : std::string();
}

void TfrmAddresses::acSelectExecute() {
    // With no focused row, or none that AsString can give, the method returns below and the window
    // stays open.
    auto* row = ui->List->Focused() ? ui->List->Focused()->AsString() : nullptr;
    if (!row || row->GetText(1).empty()) return; // an entry without an address cannot be chosen
    // A row with the name "Lager" and address X gives "Lager <X>"; with an empty name it gives X
    // alone.
    FSelectAddress = RecipientText(row->Text(), row->GetText(1));
    accept();
}

void TfrmAddresses::acDeleteExecute() {
    FReg->DeleteFocused({"adress", "address"});
}

// ------------------------------------------------------------------ edit window

TfrmPropsAddress::TfrmPropsAddress(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblAddresses,
                    {{"Ny adress", "New address"},
                     {"Redigera adress", "Edit address"},
                     {"Kan inte hitta adress", "Can not find address"},
                     {"Kan inte hitta adress", "Can not find address"},
                     /*ErrorDialogs*/ false,
                     /*NameRequired*/ true,
                     /*UniqueNames*/ true},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsAddress>()) {
    ui->setupUi(this);
    LangText(ui->lblName, "Namn", "Name");
    LangText(ui->lblCompany, "Företag", "Company");
    LangText(ui->lblEMail, "E-post", "E-mail");
    Wire();
}

TfrmPropsAddress::~TfrmPropsAddress() = default;

bool IsMailAddress(const std::string& address) {
    static const QRegularExpression form(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    return form.match(QString::fromStdString(address)).hasMatch();
}

bool TfrmPropsAddress::CheckEntry() {
    // An entry may be kept without an address (it cannot be chosen then), never a wrong one.
    const std::string address = rtl::Trim(ui->EMail->text().toStdString());
    if (address.empty() || IsMailAddress(address)) return true;
    Message(LangText("\"" + address + "\" är ingen e-postadress. Skriv den som namn@doman.se.",
                     "\"" + address + "\" is no e-mail address. Write it as name@domain.com."));
    // Runs once the message has been shown, putting the cursor back in the field to correct.
    ui->EMail->setFocus();
    return false;
}

// ------------------------------------------------------------------ sent-mail log

TfrmMail::TfrmMail(TDM1& dm, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMail>()) {
    ui->setupUi(this);
    LangText(this, "E-post", "E-mail");
    LangText(ui->acClose, qfbClose);
    LangText(ui->acDelete, qfbDelete);
    LangText(ui->acReply, "Svara", "Reply");
    LangText(ui->acReceive, "Hämta e-post", "Receive e-mail");
    AddColumns(*ui->List, {{{"Status", "Status"}, 50},
                           {{"Datum", "Date"}, 100},
                           {{"Rubrik", "Subjekt"}, 0},
                           {{"Till/Från", "To/FRom"}, 200},
                           {{"Nummer", "Number"}, 150}});
    ui->List->setMinimumHeight(20); // the splitter keeps both parts at least 20 high
    ui->memMsg->setMinimumHeight(20);
    // FLog works on the list widget and is declared after ui, so it is destroyed first, while the
    // list still exists.
    FLog = std::make_unique<TRegisterList>(*ui->List, dm.tblMail);
    FLog->SortColumn = -1;
    // Five texts in the order of the columns added above. A null date becomes an empty text
    // instead of being formatted; other dates follow the user's short date format.
    FLog->RowTexts = [](db::TTable& t) {
        const rtl::TFormatSettings& fs = rtl::TFormatSettings::User();
        db::TField& date = t.FieldByName("Date");
        return std::vector<std::string>{
            t.FieldByName("Status").AsString(),
            date.IsNull() ? std::string()
                          : rtl::FormatDateTime(fs.ShortDateFormat, date.AsDateTime(), fs),
            t.FieldByName("Subject").AsString(), t.FieldByName("To").AsString(),
            t.FieldByName("Number").AsString()};
    };
    // Accepting or rejecting makes no difference here, since Execute ignores the result of exec.
    gui::ConnectAction(ui->acClose, this, [this] { accept(); });
}

TfrmMail::~TfrmMail() = default;

TQvFMXListView& TfrmMail::List() const {
    return *ui->List;
}

bool TfrmMail::Execute() {
    // The list is filled first because exec does not return until the window is closed.
    Fill();
    exec();
    return true;
}

void TfrmMail::Fill() {
    FLog->Fill();
}
