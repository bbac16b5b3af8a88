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
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/Tabulon5.h"
#include "ui_frmImportRec.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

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

// The file is an OLE compound document, the container of the old .xls format (and of an
// encrypted workbook).
bool IsCompoundDocument(const std::string& fileName) {
    try {
        rtl::TFileStream in(fileName, rtl::TFileStream::fmOpenRead);
        return xls::FileTypeFromMagic(in) == xls::xkftCompound;
    } catch (const std::exception&) {
        return false; // the reader has named why the file cannot be read
    }
}

constexpr int kCutsListed = 20; // the result names this many items, then counts the rest

// `head` followed by the first kCutsListed items as `item` writes them, then how many more.
template <class T, class F>
std::string Listing(std::string head, const std::vector<T>& items, F item) {
    for (std::size_t i = 0; i < items.size() && i < kCutsListed; ++i)
        head += (i ? ", " : " ") + item(items[i]);
    if (items.size() > kCutsListed)
        head +=
            rtl::Format(LangText(" och %d till", " and %d more"), int(items.size() - kCutsListed));
    return head + ".";
}

} // namespace

std::string ImportCutsText(const std::vector<TImportCut>& cuts) {
    if (cuts.empty()) return {};
    return Listing(
        cuts.size() == 1 ? LangText("1 värde kortades:", "1 value was shortened:")
                         : rtl::Format(LangText("%d värden kortades:", "%d values were shortened:"),
                                       int(cuts.size())),
        cuts, [](const TImportCut& c) {
            return rtl::Format(LangText("rad %d %s (%d tecken)", "row %d %s (%d characters)"),
                               c.Row, ColumnCaption(c.Col).c_str(), c.Length);
        });
}

std::string ImportNamelessText(const std::vector<int>& rows) {
    if (rows.empty()) return {};
    return Listing(
        rows.size() == 1
            ? LangText("1 rad har uppgifter men inget namn och importerades inte: rad",
                       "1 row has values but no name and was not imported: row")
            : rtl::Format(LangText("%d rader har uppgifter men inget namn och importerades inte: "
                                   "rad",
                                   "%d rows have values but no name and were not imported: rows"),
                          int(rows.size())),
        rows, [](int row) { return std::to_string(row); });
}

std::string ImportErrorsText(const std::vector<TImportError>& errors) {
    if (errors.empty()) return {};
    return Listing(errors.size() == 1
                       ? LangText("1 cell håller ett fel, importerat som det står:",
                                  "1 cell holds an error, imported as it reads:")
                       : rtl::Format(LangText("%d celler håller fel, importerade som de står:",
                                              "%d cells hold errors, imported as they read:"),
                                     int(errors.size())),
                   errors, [](const TImportError& e) {
                       return rtl::Format(LangText("%s (rad %d %s)", "%s (row %d %s)"),
                                          e.Text.c_str(), e.Row, ColumnCaption(e.Col).c_str());
                   });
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
        // A workbook written without formula results (by a program that does not calculate)
        // is calculated: its formulas would otherwise import as empty values.
        if (HasUncachedFormula()) XLS->Calculate();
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
            if (!rtl::Trim(CellText(0, row)).empty()) list.Add(PreviewRow(row));
    }
    ui->acSave->setEnabled(true);
    return true;
}

std::vector<std::string> TfrmImportRec::PreviewRow(int row) const {
    std::vector<std::string> texts;
    for (const TPreviewColumn& c : kPreview)
        texts.push_back(c.Col < 0 ? LangText("Telefon", "Phone") : CellText(c.Col, row));
    return texts;
}

std::string TfrmImportRec::CellText(int col, int row) const {
    return FSheet->AsFmtString(col, row);
}

bool TfrmImportRec::HasUncachedFormula() const {
    for (int row = 1; row <= FLastRow; ++row)
        for (const TSheetField& f : kSheetFields)
            // The reader caches an empty text for a formula stored without its result.
            if (FSheet->CellType(f.Col, row) == xls::xctStringFormula &&
                FSheet->GetAsString(f.Col, row).empty())
                return true;
    return false;
}

std::vector<std::string> TfrmImportRec::RowValues(int row) const {
    std::vector<std::string> values;
    const db::TTable& table = FDM.tblReceivers;
    for (const TSheetField& f : kSheetFields) {
        std::string text = CellText(f.Col, row);
        const int size = table.FieldByName(f.Field).Size();
        if (size > 0 && rtl::Utf16Length(text) > std::size_t(size))
            text = rtl::Utf16Copy(text, 0, std::size_t(size)); // as the field keeps it
        values.push_back(std::move(text));
    }
    return values;
}

std::set<std::vector<std::string>> TfrmImportRec::StoredReceivers() const {
    std::set<std::vector<std::string>> stored;
    db::TTable& table = FDM.tblReceivers;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> values;
        for (const TSheetField& f : kSheetFields)
            values.push_back(table.FieldByName(f.Field).AsString());
        stored.insert(std::move(values));
    }
    return stored;
}

void TfrmImportRec::acSaveExecute() {
    if (!FSheet) return; // nothing read: "Spara" is disabled
    db::TTable& table = FDM.tblReceivers;
    FCuts.clear();
    FNameless.clear();
    FErrors.clear();
    // The rows to import; a row with values but no name cannot become a receiver and is
    // reported, an empty row is no row.
    std::vector<int> rows;
    for (int row = 1; row <= FLastRow; ++row) {
        if (!rtl::Trim(CellText(0, row)).empty()) {
            rows.push_back(row);
            continue;
        }
        for (const TSheetField& f : kSheetFields)
            if (!rtl::Trim(CellText(f.Col, row)).empty()) {
                FNameless.push_back(row + 1);
                break;
            }
    }
    // Rows equal to a receiver already in the register (the same workbook imported again):
    // the clerk chooses whether they are added again.
    const std::set<std::vector<std::string>> stored = StoredReceivers();
    int equal = 0;
    for (int row : rows)
        equal += stored.count(RowValues(row)) ? 1 : 0;
    bool skipEqual = false;
    if (equal > 0) {
        const auto answer = gui::MessageDialog(
            gui::TMsgDlgType::mtConfirmation,
            rtl::Format(LangText("%d av %d mottagare finns redan i registret med samma "
                                 "uppgifter. Vill du hoppa över dem?\n(Nej lägger till dem igen.)",
                                 "%d of %d receivers are already in the register with the same "
                                 "details. Do you want to skip them?\n(No adds them again.)"),
                        equal, int(rows.size())),
            gui::TMsgDlgBtn::mbYes | gui::TMsgDlgBtn::mbNo | gui::TMsgDlgBtn::mbCancel,
            gui::TMsgDlgBtn::mbYes);
        if (!answer || *answer == gui::TMsgDlgBtn::mbCancel) return; // nothing imported
        skipEqual = *answer == gui::TMsgDlgBtn::mbYes;
    }
    int count = 0, skipped = 0;
    // One transaction for the whole import; the rows stored before an error are kept.
    table.StartTransaction();
    try {
        for (int row : rows) {
            if (skipEqual && stored.count(RowValues(row))) {
                ++skipped;
                continue;
            }
            table.Append();
            for (const TSheetField& f : kSheetFields) {
                db::TField& field = table.FieldByName(f.Field);
                const std::string text = CellText(f.Col, row);
                // The field keeps its first characters; the result names each value cut.
                const int length = int(rtl::Utf16Length(text));
                if (field.Size() > 0 && length > field.Size())
                    FCuts.push_back({row + 1, f.Col, length});
                // An error value ("#DIV/0!") is kept as read, and its cell named.
                const xls::TXLSCellType type = FSheet->CellType(f.Col, row);
                if (type == xls::xctError || type == xls::xctErrorFormula)
                    FErrors.push_back({row + 1, f.Col, text});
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
    if (skipped > 0)
        result += "\n" + rtl::Format(LangText("%d fanns redan i registret och hoppades över.",
                                              "%d were already in the register and were skipped."),
                                     skipped);
    if (!FNameless.empty()) result += "\n" + ImportNamelessText(FNameless);
    if (!FCuts.empty()) result += "\n" + ImportCutsText(FCuts);
    if (!FErrors.empty()) result += "\n" + ImportErrorsText(FErrors);
    gui::InfoDialog(result);
    accept();
}
