// The import of receivers from a workbook.
#include "app/registers/frmImportRec.h"

#include "app/data/DM1.h"
#include "app/shell/AppHelpers.h"
#include "app/shell/FreightLang.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "spreadsheet/api/Tabulon5.h"
#include "ui_frmImportRec.h"

#include <exception>

namespace {

// The worksheet's columns (zero-based) and the Receivers fields they fill.
struct TSheetField {
    int Col;
    const char* Field;
};
constexpr TSheetField kSheetFields[] = {
    {0, "Name"},           {1, "Address"},        {2, "Zip"},      {3, "City"}, {4, "Country"},
    {5, "DeliveryNotes1"}, {6, "DeliveryNotes2"}, {7, "DestCity"}, {8, "GAN"},  {9, "PhoneFax"},
    {10, "PallNr"}};

// The preview's columns: caption and the worksheet column shown (-1: the notice, which every
// imported receiver gets by phone).
struct TPreviewColumn {
    const char* Sve;
    const char* Eng;
    int Col;
};
constexpr TPreviewColumn kPreview[] = {{"Namn", "Name", 0},
                                       {"Adress", "Address", 1},
                                       {"Postnr.", "Zip", 2},
                                       {"Ort", "City", 3},
                                       {"Land", "Country", 4},
                                       {"Best. ort/station", "Destination", 7},
                                       {"GAN/Kundnr.", "GAN/Customer id", 8},
                                       {"Aviseras", "Announced", -1},
                                       {"Avis. Tfn/Fax", "Ann. Phone/Fax", 9},
                                       {"Lev. anv. 1", "Del. note 1", 5},
                                       {"Lev. anv. 2", "Del. note 2", 6},
                                       {"Pallreg. nr.", "Pallet No.", 10}};

constexpr int kPhoneNotice = 1; // Avisering: notice by phone

} // namespace

TfrmImportRec::TfrmImportRec(TDM1& dm, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmImportRec>()), FDM(dm),
      XLS(std::make_unique<xls::TTabulon5>()) {
    ui->setupUi(this);
    LangText(this, "Importera mottagare", "Import receivers");
    LangText(ui->acClose, qfbClose);
    LangText(ui->acOpen, qfbOpen);
    LangText(ui->acSave, qfbSave);
    // The list does not scroll sideways: the eleven further columns are 90 wide (at 150 they
    // would leave the name column, sized to fill, nothing) so that all twelve show.
    TQvFMXListViewColumns& columns = ui->List->Columns();
    for (const TPreviewColumn& c : kPreview)
        columns.Add(LangText(c.Sve, c.Eng), 90);
    columns.GetColumn(0)->SetAutoSize(true);
    ui->List->SetShowColumns(true);
    gui::ConnectAction(ui->acClose, this, [this] { reject(); });
    gui::ConnectAction(ui->acOpen, this, [this] { acOpenExecute(); });
    gui::ConnectAction(ui->acSave, this, [this] { acSaveExecute(); });
}

TfrmImportRec::~TfrmImportRec() = default;

bool TfrmImportRec::Execute() {
    exec();
    return true;
}

void TfrmImportRec::acOpenExecute() {
    const std::string file = gui::OpenFileDialog(
        this, LangText("Importera mottagare", "Import receivers"),
        LangText("Excel-arbetsbok|*.xlsx|Alla filer|*.*", "Excel workbook|*.xlsx|All files|*.*"));
    if (!file.empty()) ReadWorkbook(file);
}

bool TfrmImportRec::ReadWorkbook(const std::string& fileName) {
    TQvFMXListView& list = *ui->List;
    {
        app::TUpdateScope update(list);
        list.Clear();
    }
    ui->acSave->setEnabled(false);
    FSheet = nullptr;
    FLastRow = -1;
    try {
        XLS->SetFilename(fileName);
        XLS->Read();
        if (XLS->Count() == 0)
            throw rtl::Exception(LangText("den har inget kalkylblad", "it has no worksheet"));
        FSheet = XLS->Items(0);
        // The rows that hold cells, also in a workbook written without its used area.
        FSheet->CalcDimensions();
        FLastRow = FSheet->LastRow();
    } catch (const std::exception& e) {
        FSheet = nullptr;
        FLastRow = -1;
        XLS->Clear();
        gui::ErrorDialog(LangText("Kan inte läsa arbetsboken \"", "Cannot read the workbook \"") +
                         fileName + "\": " + e.what());
        return false;
    }
    {
        app::TUpdateScope update(list);
        for (int row = 1; row <= FLastRow; ++row)
            if (!rtl::Trim(FSheet->GetAsString(0, row)).empty()) list.Add(PreviewRow(row));
    }
    ui->acSave->setEnabled(true);
    return true;
}

std::vector<std::string> TfrmImportRec::PreviewRow(int row) const {
    std::vector<std::string> texts;
    for (const TPreviewColumn& c : kPreview)
        texts.push_back(c.Col < 0 ? LangText("Telefon", "Phone") : FSheet->GetAsString(c.Col, row));
    return texts;
}

void TfrmImportRec::acSaveExecute() {
    if (!FSheet) return; // nothing read: "Spara" is disabled
    db::TTable& table = FDM.tblReceivers;
    int count = 0;
    // One transaction for the whole import; the rows stored before an error are kept.
    table.StartTransaction();
    try {
        for (int row = 1; row <= FLastRow; ++row) {
            if (rtl::Trim(FSheet->GetAsString(0, row)).empty()) continue;
            table.Append();
            for (const TSheetField& f : kSheetFields)
                table.FieldByName(f.Field).SetAsString(FSheet->GetAsString(f.Col, row));
            table.FieldByName("Avisering").SetAsInteger(kPhoneNotice);
            table.Post();
            ++count;
        }
    } catch (...) {
        if (table.State() != db::TDataSetState::dsBrowse) table.Cancel();
        try {
            table.Commit();
        } catch (...) { // the first error is the one to show
        }
        throw;
    }
    table.Commit();
    gui::InfoDialog(
        rtl::Format(LangText("Importerat %d mottagare", "Imported %d receivers."), count));
    accept();
}
