// The import of receivers from a workbook: the first worksheet's rows, shown in a preview,
// become new entries of the Receivers table.
#pragma once

#include <QDialog>

#include <memory>
#include <set>
#include <string>
#include <vector>

class TDM1;
namespace xls {
class TTabulon5;
class TXLSWorksheet;
} // namespace xls
namespace Ui {
class TfrmImportRec;
}

// A worksheet value longer than its field, stored cut to the field's width.
struct TImportCut {
    int Row;    // the worksheet row as the user numbers it (1 is the heading)
    int Col;    // the worksheet column, zero-based
    int Length; // the value's length in characters
};
// The import result's line on cut values ("3 värden kortades: rad 5 Namn (64 tecken), …");
// "" when none was cut.
std::string ImportCutsText(const std::vector<TImportCut>& cuts);
// A worksheet cell holding an error value ("#DIV/0!"), imported as it reads.
struct TImportError {
    int Row;          // the worksheet row as the user numbers it (1 is the heading)
    int Col;          // the worksheet column, zero-based
    std::string Text; // the value as imported
};
// The import result's line on cells holding errors ("1 cell håller ett fel, importerat som det
// står: #DIV/0! (rad 3 Adress)"); "" when none did.
std::string ImportErrorsText(const std::vector<TImportError>& errors);
// The import result's line on rows with values but no name (worksheet rows as the user numbers
// them); "" when there are none.
std::string ImportNamelessText(const std::vector<int>& rows);

class TfrmImportRec : public QDialog {
    Q_OBJECT

public:
    TfrmImportRec(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmImportRec() override;

    // Shows the window modally; true whatever happened, so the caller refills its list.
    bool Execute();

    // "Öppna": asks for a workbook and reads it (ReadWorkbook).
    void acOpenExecute();
    // Reads the first worksheet of the XLSX workbook `fileName` into the preview and enables
    // "Spara"; a file that cannot be read or gives no worksheet is named in an error box with
    // the reason (an old .xls workbook: that its format cannot be read), and the preview stays
    // empty. True when it was read.
    bool ReadWorkbook(const std::string& fileName);
    // "Spara": appends one receiver per worksheet row (from the second row on) whose first cell
    // is not blank, tells how many, which rows with values but no name were left out, which
    // values were cut to their field's width and which cells held errors (kept as read), and
    // closes the window. When rows equal receivers
    // already stored (every imported field the same), it first asks whether to skip them (Yes),
    // add them again (No) or import nothing (Cancel), and tells how many were skipped. The
    // rows stored before an error stay stored.
    void acSaveExecute();
    // The values the last "Spara" cut.
    const std::vector<TImportCut>& Cuts() const { return FCuts; }
    // The cells holding errors that the last "Spara" imported.
    const std::vector<TImportError>& Errors() const { return FErrors; }
    // The worksheet rows (as the user numbers them) the last "Spara" left out for want of a
    // name.
    const std::vector<int>& Nameless() const { return FNameless; }

private:
    // The texts of worksheet row `row` in the preview's column order.
    std::vector<std::string> PreviewRow(int row) const;
    // A cell's value as the workbook shows it: through its number format (a postcode 1234
    // formatted "00000" is "01234", a date is a date).
    std::string CellText(int col, int row) const;
    // True when an imported column holds a formula stored without its result.
    bool HasUncachedFormula() const;
    // The imported fields of worksheet row `row` as the Receivers table would keep them.
    std::vector<std::string> RowValues(int row) const;
    // The imported fields of every stored receiver.
    std::set<std::vector<std::string>> StoredReceivers() const;

    std::unique_ptr<Ui::TfrmImportRec> ui;
    TDM1& FDM;
    // The workbook read; the preview and "Spara" read its first worksheet.
    std::unique_ptr<xls::TTabulon5> XLS;
    xls::TXLSWorksheet* FSheet = nullptr; // XLS's first worksheet once read
    int FLastRow = -1;                    // the last row that holds a cell
    std::vector<TImportCut> FCuts;
    std::vector<int> FNameless;
    std::vector<TImportError> FErrors;
};
