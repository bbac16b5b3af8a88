// Receivers register.
#include "app/registers/frmReceivers.h"

#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "app/registers/frmImportRec.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/rtl/Utf8.h"
#include "ui_frmPropsReceiver.h"
#include "ui_frmReceivers.h"

// Sets up the columns, the row callback and the seek field but loads nothing; the rows come with
// FillTree, which Execute calls.
TfrmReceivers::TfrmReceivers(TDM1& dm, QWidget* parent)
    : TfrmRegister(dm, parent), ui(std::make_unique<Ui::TfrmReceivers>()) {
    ui->setupUi(this);
    AddColumns(*ui->List, {{{"Namn", "Name"}, 0}, {{"Adress", "Address"}}, {{"Ort", "City"}}});
    WireRegister<TfrmPropsReceiver>(dm.tblReceivers,
                                    {ui->List, ui->acNew, ui->acEdit, ui->acDelete});
    // Reads FFilter at each fill, so FillTree can change it without a new callback. The name is
    // lowered but the filter is taken as it stands, so it must be given in lower case: "hamn"
    // matches "Norrhamn", "Hamn" does not. A name that does not match yields no texts, and an
    // empty filter lets all names through.
    FReg->RowTexts = [this](db::TTable& t) {
        std::string name = t.FieldByName("Name").AsString();
        if (!FFilter.empty() && rtl::LowerCase(name).find(FFilter) == std::string::npos)
            return std::vector<std::string>{};
        return std::vector<std::string>{std::move(name), t.FieldByName("Address").AsString(),
                                        t.FieldByName("City").AsString()};
    };
    gui::ConnectAction(ui->acClose, this, [this] { accept(); });
    gui::ConnectAction(ui->acImportExcel, this, [this] { acImportExcelExecute(); });
    // Exporting has no behaviour: the entry is greyed out rather than doing nothing.
    ui->acExportExcel->setEnabled(false);
    // Clearing the field raises textChanged when it held text, so SeekChanged then brings the
    // hidden rows back.
    connect(ui->btnClearSeek, &QPushButton::clicked, ui->edSeek, &QLineEdit::clear);
    connect(ui->edSeek, &QLineEdit::textChanged, this, &TfrmReceivers::SeekChanged);
}

TfrmReceivers::~TfrmReceivers() = default;

// The result is true however the window was closed, so it tells the caller nothing about changes.
bool TfrmReceivers::Execute() {
    FillTree({});
    exec();
    return true;
}

// FFilter must be set before Fill, whose row callback reads it. This filter decides which rows are
// loaded; the seek field only hides rows already there.
void TfrmReceivers::FillTree(const std::string& filter) {
    FFilter = filter;
    FReg->Fill();
}

// The seek field narrows the listed rows by name as the user types, ignoring letter case; the
// rows are filtered in the list, without reading the table again.
void TfrmReceivers::SeekChanged() {
    gui::Guard([this] {
        // Column 0 is the name.
        ui->List->Filter(ui->edSeek->text().toStdString(), 0);
        // A hidden row must not stay the one that edit and delete act on.
        TQvFMXRowItem* focused = ui->List->Focused();
        if (focused && !focused->Visible()) {
            ui->List->ClearSelected();
            ui->List->SetFocused(nullptr);
        }
        // Comes after the focus may have been dropped, so that the actions match what is still
        // visible.
        FReg->UpdateEnabling();
    });
}

// ShowAll empties the seek field, so the new receiver is not hidden by an old search text.
void TfrmReceivers::acNewExecute() {
    if (FReg->EditEntry(-1)) ShowAll();
}

// The Id is tested first, so without a focused row no edit window opens.
void TfrmReceivers::acEditExecute() {
    if (FReg->FocusedId() >= 0 && FReg->EditEntry(FReg->FocusedId())) ShowAll();
}

void TfrmReceivers::acImportExcelExecute() {
    TfrmImportRec(FDM, this).Execute();
    // Runs whatever the import returned, so the list shows the table as it now is.
    ShowAll();
}

// The signals are held back while clearing, since SeekChanged would otherwise filter rows that
// FillTree is about to load again. They must be let through again afterwards, or typing in the
// field would have no effect.
void TfrmReceivers::ShowAll() {
    ui->edSeek->blockSignals(true);
    ui->edSeek->clear();
    ui->edSeek->blockSignals(false);
    FillTree({});
}

void TfrmReceivers::acDeleteExecute() {
    FReg->DeleteSelected({"mottagare", "receiver"});
}

// ------------------------------------------------------------------ edit window

TfrmPropsReceiver::TfrmPropsReceiver(TDM1& dm, QWidget* parent)
    : TfrmPropsBase(dm, dm.tblReceivers,
                    {{"Ny mottagare", "New recipient"},
                     {"Redigera mottagare", "Edit recipient"},
                     {"Kan inte hitta mottagare", "Can not find recipient"},
                     {"Kan inte hitta mottagaren", "Can not find recipient"}},
                    parent),
      ui(std::make_unique<Ui::TfrmPropsReceiver>()) {
    ui->setupUi(this);
    LangAddressLabels(ui->lblName, ui->lblAddress, ui->lblZip, ui->lblCity, ui->lblCountry);
    LangText(ui->lblDestCity, "Best. ort, station", "Destination");
    LangText(ui->lblGAN, "GAN/Kundnummer", "GAN/Customer No.");
    LangText(ui->lblAvisering, "Aviseras", "Announced");
    LangText(ui->lblDeliveryNotes, "Leveransanvisningar", "Delivery notes");
    LangText(ui->lblPallNr, "Pallreg. nr.", "Pallet No.");
    LangText(ui->lblFreightCo, "Transportföretag", "Carrier");
    LangText(ui->lblPayment, "Fraktbetalning", "Freight payment");
    // The position in the list is what Prefill selects by, 1 for phone and 2 for fax, so the order
    // of these entries must not change on its own.
    for (const TLangPair& p : {TLangPair{"Nej", "No"}, {"Telefon", "Phone"}, {"Fax", "Fax"}})
        ui->Avisering->addItem(QString::fromStdString(p.Text()));
    // Prefill counts on this order as well: 1 sender, 2 receiver, 3 other.
    for (const TLangPair& p : {TLangPair{"[Ej angivet]", "[Default]"},
                               {"Avsändare", "Sender"},
                               {"Mottagare", "Receiver"},
                               {"Annan", "Other"}})
        ui->Payment->addItem(QString::fromStdString(p.Text()));
    ui->Avisering->setCurrentIndex(0);
    ui->Payment->setCurrentIndex(0);
    Wire();
}

TfrmPropsReceiver::~TfrmPropsReceiver() = default;

// Takes exactly 14 values and tests that before touching a field, so a wrong count leaves the
// window as it was.
bool TfrmPropsReceiver::Prefill(const std::vector<std::string>& v) {
    if (v.size() != 14) return false;
    // Thirteen places for values 0 to 12. Place 7 is null because that value goes to a combo box,
    // as does value 13, which lies beyond the array.
    QLineEdit* edits[] = {
        ui->Name,           ui->Address, ui->Zip,      ui->City,     ui->Country,
        ui->DestCity,       ui->GAN,     nullptr,      ui->PhoneFax, ui->DeliveryNotes1,
        ui->DeliveryNotes2, ui->PallNr,  ui->FreightCo};
    for (std::size_t i = 0; i < std::size(edits); ++i)
        if (edits[i]) edits[i]->setText(QString::fromStdString(v[i]));
    // Texts other than "1" and "2" fall back to the first entry, so an empty value means no
    // announcement.
    ui->Avisering->setCurrentIndex(v[7] == "1" ? 1 : v[7] == "2" ? 2 : 0);
    // Same scheme with three choices: "3" selects other, and an unknown text selects the default
    // entry.
    ui->Payment->setCurrentIndex(v[13] == "1" ? 1 : v[13] == "2" ? 2 : v[13] == "3" ? 3 : 0);
    return true;
}

// The fields are filled before the window opens as a new entry, for which -1 stands. With a wrong
// number of values the user gets a message and the window is not shown.
bool TfrmPropsReceiver::Execute(const std::vector<std::string>& values) {
    if (!Prefill(values)) {
        gui::InfoDialog("Fel antal värden");
        return false;
    }
    return Execute(-1);
}
