// The import of receivers from a workbook: the first worksheet's rows, shown in a preview,
// become new entries of the Receivers table.
#pragma once

#include <QDialog>

#include <memory>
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
    // is not blank, tells how many and which values were cut to their field's width, and closes
    // the window. The rows stored before an error stay stored.
    void acSaveExecute();
    // The values the last "Spara" cut.
    const std::vector<TImportCut>& Cuts() const { return FCuts; }

private:
    // The texts of worksheet row `row` in the preview's column order.
    std::vector<std::string> PreviewRow(int row) const;

    std::unique_ptr<Ui::TfrmImportRec> ui;
    TDM1& FDM;
    // The workbook read; the preview and "Spara" read its first worksheet.
    std::unique_ptr<xls::TTabulon5> XLS;
    xls::TXLSWorksheet* FSheet = nullptr; // XLS's first worksheet once read
    int FLastRow = -1;                    // the last row that holds a cell
    std::vector<TImportCut> FCuts;
};
