// The printer service: the printers the print server offers and one print job at a time on the
// active printer, painted through its canvas. A job is painted into a temporary PDF file on the
// caller's thread and handed to the CUPS queue only when it ends, so that an aborted job sends
// nothing; every call to the server runs on a worker thread (PrintServer.h), so a server that
// does not answer never holds the windows. No Qt print object is made for a job: a QPrinter
// asks the print server for its printers on the thread that makes it, so one is made only for
// the platform's page set-up dialog, after the server has answered.
#pragma once

#include "platform/gui/PrintServer.h"

#include <QPageLayout>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QPainter;
class QPdfWriter;
class QPrinter;
class QWidget;

namespace gui {

class TPrinterService {
public:
    // No printer is active until SetPrinter.
    TPrinterService();
    // A job still open is aborted: nothing half-painted is sent.
    ~TPrinterService();
    TPrinterService(const TPrinterService&) = delete;
    TPrinterService& operator=(const TPrinterService&) = delete;

    // Titles of the printers the print server offers, in its order (asked afresh each time);
    // throws EPrintServer when the server cannot be asked.
    std::vector<std::string> PrinterNames();

    // Makes the printer with this title the active one, with the queue's paper; throws
    // EPrintServer when the server has no such queue or cannot be asked, EPrintCancelled when
    // the wait was cancelled. Not while a job is open.
    void SetPrinter(const std::string& title);
    std::string PrinterName() const;
    // Sends the next jobs into a PDF file instead of a printer (written when the job ends,
    // replacing the file whole); "" sends them to the printer again.
    void SetOutputFileName(const std::string& fileName);
    // Asks for dpi x dpi and returns the horizontal resolution now in force (0 when the printer
    // reports none).
    int SetResolution(int dpi);
    // The name the job carries in the printer's queue.
    void SetDocName(const std::string& name);

    // Starts the job on its first page and returns the canvas to paint on, in device pixels
    // from the printable area's corner. Throws std::runtime_error when the printer cannot start.
    QPainter& BeginDoc();
    // Ends the page and starts the next; throws when the printer refuses.
    void NewPage();
    // Ends the job and hands it to the printer's queue; throws when the file cannot be written,
    // EPrintJobRefused when the queue refuses the job, EPrintServer or EPrintCancelled as
    // SetPrinter.
    void EndDoc();
    // Discards the open job (nothing is printed); does nothing without one.
    void Abort();
    bool Printing() const;

    // The page as the page set-up gives it: paper, orientation and the margins chosen there
    // (A4 portrait with 10 pt margins until the queue or the page set-up says otherwise).
    const QPageLayout& PageLayout() const { return FLayout; }
    void SetPageLayout(const QPageLayout& layout) { FLayout = layout; }
    // The active printer's printable area as margins from the paper's edges, in points (none
    // until SetPrinter, and none for a queue that names none).
    const QMarginsF& PrintableMargins() const { return FPrintable; }
    // The page a job is laid out on: PageLayout with the printable area's margins added to the
    // page set-up's, so the form lies inside what the printer can print. A full page keeps the
    // paper's corner as origin and no margins. Margins that would leave no page are left out.
    QPageLayout JobLayout() const;
    // With a full page, device pixels count from the paper's corner and the margins are not
    // kept free; else from the corner of the printable area inside the margins.
    void SetFullPage(bool fullPage);
    bool FullPage() const { return FLayout.mode() == QPageLayout::FullPageMode; }
    // Shows the platform's page set-up dialog over `parent` and keeps what it sets; false when
    // it was cancelled. The print server is asked first (on a worker), so a server that does
    // not answer throws EPrintServer (or EPrintCancelled) instead of holding the window.
    bool PageSetup(QWidget* parent);
    // The calls to the print server: their wait can be shown and cancelled through it.
    TPrintServer& Server() { return FServer; }

private:
    // Removes the job's temporary file.
    void Discard();

    TPrintServer FServer;
    QPageLayout FLayout;
    QMarginsF FPrintable;                // points
    int FResolution = 600;               // dots per inch of the jobs
    std::unique_ptr<QPrinter> FPrinter;  // made for the page set-up dialog only
    std::unique_ptr<QPdfWriter> FWriter; // exists while a job is open
    std::unique_ptr<QPainter> FCanvas;   // exists while a job is open
    std::string FPrinterName;            // the CUPS queue; "" for none
    std::string FOutputFile;             // a PDF file instead of the queue
    std::string FDocName;
    std::string FJobFile; // the open job's temporary PDF file
};

} // namespace gui
