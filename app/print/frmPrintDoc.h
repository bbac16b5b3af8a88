// The print window: which pages of the current document to print, how many copies and on which
// printer, and the label choices; OK prints the chosen pages through the document's print-page
// callback and keeps the choices in PrintSettings.ini of the data folder.
#pragma once

#include "app/common/LabelSheet.h"
#include "app/documents/ZorvDoc.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmPrintDoc;
}
namespace gui {
class TPrinterService;
class EPrintServer;
} // namespace gui
class QPainter;
class QPaintDevice;
class TQvGDIManager;

// The scale a document page is printed at: 95 % of its size, less where the page's printable
// area (the device's size in pixels at `dpi`, inside the page set-up's margins) is smaller.
double PrintScale(const TQvGDIManager& form, const QPaintDevice& device, double dpi);

// What the user reads when the print server could not be used: the server and the reason, in
// the current language.
std::string PrintServerMessage(const gui::EPrintServer& e);
// What the user reads when a queue did not take the job (its own state message when it gives
// one).
std::string PrintRefusedMessage(const std::string& printer, const std::string& reason);

class TfrmPrintDoc : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPrintDoc(QWidget* parent = nullptr);
    ~TfrmPrintDoc() override;

    // Fills the window (Prepare) and shows it modally; true when it closed with OK, after the
    // chosen pages were printed and the choices stored.
    bool Execute(const std::vector<std::string>& pageNames, const std::string& docName,
                 int labelCount, bool hasLabels);
    // What Execute fills: texts, size, pages and the stored choices (PrepareWindow, before
    // showing) and the printers (FillPrinters, once shown).
    void Prepare(const std::vector<std::string>& pageNames, const std::string& docName,
                 int labelCount, bool hasLabels);
    void PrepareWindow(const std::vector<std::string>& pageNames, const std::string& docName,
                       int labelCount, bool hasLabels);
    // Asks the print server for its printers (the window shows that it asks, and Esc ends the
    // wait) and selects the stored ones. A server that cannot be asked is told at once and
    // again on OK, the lists staying empty; false when the wait was cancelled.
    bool FillPrinters();
    // "Inställningar...": the page set-up, after the server has answered.
    void PageSetup();
    void ReadIni();
    // Writes the choices atomically; throws rtl::Exception when the file cannot be written.
    void WriteIni();
    // Asks the active printer for 600 x 600 dpi; the resolution it then uses, or 600 when it
    // reports none.
    double SetupPrinter();
    // Prints the checked pages, the whole set FCopies times, on the chosen document printer. An
    // error while printing aborts the job (nothing is sent), calls FDocRestoreEvent and passes
    // on. No checked page: no job at all.
    void PrintDoc();
    // Runs the checks of OK and prints; false (window stays open) after a failed check or a
    // printing error, each shown in an error dialog, or when the user cancelled the wait for
    // the print server. While the server is asked the window shows that it is sending, only
    // "Avbryt" stays enabled and it ends the wait.
    bool OkClose();
    // While the print server is asked, OK is ignored and Cancel (also Esc and the window's
    // close button) ends the wait instead of closing the window.
    void done(int result) override;

    // The print service of the window (tests send jobs to a file through it).
    gui::TPrinterService& Printer() const { return *FPrinter; }

    // Fills a fresh drawing with the print copy of a page (and leaves the document read-only).
    TZorvPrintPageEvent FDocPageEvent;
    // Fills a fresh drawing with one address label.
    TZorvPrintPageEvent FLabelPageEvent;
    // Puts the document back as it was before printing; called when printing fails.
    std::function<void()> FDocRestoreEvent;
    // Why the document cannot have labels of the named layout printed now ("" when it can);
    // asked on OK before anything is printed.
    std::function<std::string(const std::string& layoutName)> FLabelCheckEvent;

    std::string FDocName;
    int FLabelCount = 0;
    bool FHasLabels = false;
    std::vector<std::string> FLabelFiles;
    int FCopies = 1;
    int FNextLabelOnSheet = 1; // 1-based position of the next free label on the sheet
    std::string FLastUsedLabelSheet;
    // One rectangle per position of the previewed sheet, in preview pixels, row by row.
    std::vector<TPreviewRect> FPBoxClickRects;

    // ---- Labels (frmPrintDocLabels.cpp) ----
    // The layout entries from FLabelFiles and the sheet entries from the Labels table (the
    // entry for no sheet first).
    void FillLabelChoices();
    // A sheet chosen: the preview shows for a sheet only; another sheet than the one last
    // printed on starts at its first position.
    void cbLabelSheetsChange();
    // Paints the preview of the chosen sheet with the chosen layout on a box of w x h pixels:
    // used positions crossed out, free ones showing the layout and their number in the run.
    void PaintPrintLabel(QPainter& canvas, double w, double h);
    // A click on a position of the preview makes it the next one.
    void PBoxMouseDown(double x, double y);
    // Prints FLabelCount labels on the label printer: one per page without a sheet, else from
    // FNextLabelOnSheet on across as many sheets as needed, advancing it. Throws
    // rtl::Exception for a sheet that is gone or invalid; a failure while printing aborts the
    // job (nothing is sent) and passes on.
    void PrintLabels();
    // Maintenance (nothing in the program calls it): writes each offered layout of the data
    // folder into `folder` under its own file name, with every fill-in placeholder among the
    // drawing's top-level objects replaced by a bold Arial text that shows the placeholder's
    // id and bears it. A layout that cannot be read or written throws; the ones before stay.
    static void CvtLabels(const std::string& folder);
    // The base name of the chosen layout ("" when none).
    std::string LabelName() const;
    // The chosen sheet's measures and name; false without a sheet or when its row is gone.
    bool ChosenSheet(TLabelSheet& sheet, std::string& name) const;

private:
    void SetTexts();
    // The sending state: the server named and every control but "Avbryt" disabled while
    // `server` is not empty; as before once it is.
    void ShowSending(const std::string& server);
    // Gives each page entry the height its name needs when wrapped to the list's width.
    void WrapPageNames();
    // Checks a combo box has a choice; else the message, focus on it, and false.
    bool Chosen(QWidget* combo, const std::string& sve, const std::string& eng);
    void PrintPages(const std::vector<int>& pages);
    // The labels' job: each label filled through FLabelPageEvent and painted with its top-left
    // corner at the place given (centimetres from the paper's corner), pages as planned.
    void PrintLabelJob(TQvGDIManager& layout, const std::vector<TLabelPlace>& places);
    // The layout in `manager`, loaded from the data folder.
    static void LoadLayout(TQvGDIManager& manager, const std::string& name);

    std::unique_ptr<Ui::TfrmPrintDoc> ui;
    std::unique_ptr<gui::TPrinterService> FPrinter;
    std::unique_ptr<TQvGDIManager> FPreviewLayout; // the layout the preview shows
    std::string FPreviewLayoutName;
    std::vector<QWidget*> FDisabledWhileSending;
    bool FAsking = false;       // the printers are being asked for
    std::string FServerMessage; // why the printers could not be asked for ("" when they were)
};
