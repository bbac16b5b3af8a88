// The import of receivers from a workbook.
#include "app/registers/frmImportRec.h"

#include "app/common/AppHelpers.h"
#include "app/common/FreightLang.h"
#include "app/data/DM1.h"
#include "platform/db/Table.h"
#include "platform/gui/Actions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/Tabulon5.h"
#include "ui_frmImportRec.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>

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

// The preview caption of a worksheet column, in the current language.
std::string ColumnCaption(int col) {
    for (const TPreviewColumn& c : kPreview)
        if (c.Col == col) return LangText(c.Sve, c.Eng);
    return std::to_string(col + 1);
}

// The first bytes of an OLE compound document, the container of the old .xls format.
bool IsCompoundDocument(const std::string& fileName) {
    static const unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    unsigned char head[8] = {};
    std::ifstream in(fileName, std::ios::binary);
    return in.read(reinterpret_cast<char*>(head), 8) && std::equal(head, head + 8, kMagic);
}

constexpr int kCutsListed = 20; // the result names this many cut values, then counts the rest

} // namespace

std::string ImportCutsText(const std::vector<TImportCut>& cuts) {
    if (cuts.empty()) return {};
    std::string text =
        cuts.size() == 1 ? LangText("1 värde kortades:", "1 value was shortened:")
                         : rtl::Format(LangText("%d värden kortades:", "%d values were shortened:"),
                                       int(cuts.size()));
    for (std::size_t i = 0; i < cuts.size() && i < kCutsListed; ++i)
        text += (i ? ", " : " ") +
                rtl::Format(LangText("rad %d %s (%d tecken)", "row %d %s (%d characters)"),
                            cuts[i].Row, ColumnCaption(cuts[i].Col).c_str(), cuts[i].Length);
    if (cuts.size() > kCutsListed)
        text +=
            rtl::Format(LangText(" och %d till", " and %d more"), int(cuts.size() - kCutsListed));
    return text + ".";
}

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
    const std::string oldFormat =
        LangText("Filformatet .xls kan inte läsas; spara som .xlsx",
                 "The .xls file format cannot be read; save the workbook as .xlsx");
    try {
        XLS->SetFilename(fileName);
        try {
            XLS->Read();
        } catch (const std::exception&) {
            // An old workbook is a compound document, as an encrypted new one is (whose reason
            // the reader gives); the file name tells them apart.
            std::string ext = fileName.substr(fileName.size() < 4 ? 0 : fileName.size() - 4);
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (IsCompoundDocument(fileName) && ext == ".xls") throw rtl::Exception(oldFormat);
            throw;
        }
        if (XLS->Count() == 0)
            throw rtl::Exception(IsCompoundDocument(fileName)
                                     ? oldFormat
                                     : LangText("den har inget kalkylblad", "it has no worksheet"));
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
    FCuts.clear();
    // One transaction for the whole import; the rows stored before an error are kept.
    table.StartTransaction();
    try {
        for (int row = 1; row <= FLastRow; ++row) {
            if (rtl::Trim(FSheet->GetAsString(0, row)).empty()) continue;
            table.Append();
            for (const TSheetField& f : kSheetFields) {
                db::TField& field = table.FieldByName(f.Field);
                const std::string text = FSheet->GetAsString(f.Col, row);
                // The field keeps its first characters; the result names each value cut.
                const int length = int(rtl::Utf16Length(text));
                if (field.Size() > 0 && length > field.Size())
                    FCuts.push_back({row + 1, f.Col, length});
                field.SetAsString(text);
            }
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
    std::string result =
        rtl::Format(LangText("Importerat %d mottagare", "Imported %d receivers."), count);
    if (!FCuts.empty()) result += "\n" + ImportCutsText(FCuts);
    gui::InfoDialog(result);
    accept();
}
