// The printer service on Qt's PDF writer and the CUPS client library.
#include "platform/gui/Printer.h"

#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <stdexcept>

namespace gui {

namespace fs = std::filesystem;

// Paints one print job at a time into a temporary PDF and, once the job ends, either renames it
// over a chosen output file or hands it to a print queue. SetPrinter and PageSetup shape the
// layout that BeginDoc reads through JobLayout, so a layout changed during a job counts from the
// next one. A non-null FCanvas marks the open job; BeginDoc sets it last, and EndDoc and Abort
// clear it before the writer, because a painter must not outlive its device.
TPrinterService::TPrinterService()
    : FLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
              QPageLayout::Point) {}

// BeginDoc turns off the temporary file's own removal, so an open job left here would leave its
// PDF on disk.
TPrinterService::~TPrinterService() {
    Abort();
}

std::vector<std::string> TPrinterService::PrinterNames() {
    return FServer.QueueNames();
}

void TPrinterService::SetPrinter(const std::string& title) {
    if (Printing()) throw std::logic_error("The printer cannot change during a print job");
    // Asked before anything is stored: if the call throws, the old printer, paper and margins
    // stay.
    const TPrintQueueInfo info = FServer.QueueInfo(title);
    FPrinterName = title;
    // The job is a PDF document of the queue's paper size.
    if (info.PaperWidthMm > 0 && info.PaperHeightMm > 0)
        FLayout.setPageSize(
            QPageSize(QSizeF(info.PaperWidthMm, info.PaperHeightMm), QPageSize::Millimeter));
    // A point is 1/72 inch and an inch 25.4 mm, so a 5 mm margin becomes about 14.17 points.
    constexpr double kPointsPerMm = 72.0 / 25.4;
    FPrintable =
        QMarginsF(info.MarginLeftMm, info.MarginTopMm, info.MarginRightMm, info.MarginBottomMm) *
        kPointsPerMm;
}

QPageLayout TPrinterService::JobLayout() const {
    if (FullPage()) return FLayout;
    QPageLayout job = FLayout;
    // FPrintable is in points, while the stored layout may use other units. With 10 pt margins and
    // a 14 pt unprintable edge, each margin becomes 24 pt.
    job.setUnits(QPageLayout::Point);
    const QMarginsF margins = job.margins() + FPrintable;
    const QSizeF paper = job.fullRect().size();
    if (margins.left() + margins.right() >= paper.width() ||
        margins.top() + margins.bottom() >= paper.height())
        return job;
    // QPageLayout refuses margins outside the limits its minimum margins set, so those are cleared
    // before the sums go in.
    job.setMinimumMargins(QMarginsF());
    job.setMargins(margins);
    return job;
}

void TPrinterService::SetFullPage(bool fullPage) {
    FLayout.setMode(fullPage ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
}

bool TPrinterService::PageSetup(QWidget* parent) {
    FServer.QueueNames(); // throws when the server does not answer in time
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    }
    // The dialog edits the printer's copy of the layout; FLayout changes only on acceptance.
    FPrinter->setPageLayout(FLayout);
    if (QPageSetupDialog(FPrinter.get(), parent).exec() != QDialog::Accepted) return false;
    FLayout = FPrinter->pageLayout();
    return true;
}

std::string TPrinterService::PrinterName() const {
    return FOutputFile.empty() ? FPrinterName : FOutputFile;
}

void TPrinterService::SetOutputFileName(const std::string& fileName) {
    FOutputFile = fileName;
}

int TPrinterService::SetResolution(int dpi) {
    // Zero or a negative value only asks; a new value reaches the writer at the next BeginDoc.
    if (dpi > 0) FResolution = dpi;
    return FResolution;
}

void TPrinterService::SetDocName(const std::string& name) {
    FDocName = name;
}

QPainter& TPrinterService::BeginDoc() {
    if (Printing()) throw std::logic_error("A print job is already open");
    if (FOutputFile.empty() && FPrinterName.empty())
        throw std::runtime_error("No printer is chosen");
    // Beside the target file (so that it can be renamed over it), else in the temporary folder.
    const QString folder = FOutputFile.empty()
                               ? QDir::tempPath()
                               : QString::fromStdString(fs::path(FOutputFile).parent_path());
    QTemporaryFile file(folder + "/zvprint-XXXXXX.pdf");
    // The QTemporaryFile object dies when this method returns, and would take the file with it.
    file.setAutoRemove(false);
    if (!file.open())
        throw std::runtime_error("The print job cannot be written in " + folder.toStdString());
    FJobFile = file.fileName().toStdString();
    file.close();
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(FJobFile));
    writer->setResolution(FResolution);
    writer->setPageLayout(JobLayout());
    writer->setTitle(QString::fromStdString(FDocName));
    writer->setCreator(QStringLiteral("Zorvand"));
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(writer.get())) {
        // FCanvas is still null here, so Printing() stays false and BeginDoc can be called again.
        Discard();
        throw std::runtime_error("The printer " + PrinterName() + " could not start the job");
    }
    FWriter = std::move(writer);
    FCanvas = std::move(canvas);
    return *FCanvas;
}

void TPrinterService::NewPage() {
    if (!Printing() || !FWriter->newPage())
        throw std::runtime_error("The printer " + PrinterName() + " could not start a new page");
}

void TPrinterService::EndDoc() {
    if (!Printing()) return;
    const bool ended = FCanvas->end();
    FCanvas.reset();
    FWriter.reset(); // closes the file
    std::error_code size;
    // For a missing file, file_size returns a non-zero value and sets the error code, so the code
    // is tested too, after the call.
    if (!ended || fs::file_size(FJobFile, size) == 0 || size) {
        Discard();
        throw std::runtime_error("The print job for " + PrinterName() + " could not be written");
    }
    if (!FOutputFile.empty()) {
        std::error_code ec;
        fs::rename(FJobFile, FOutputFile, ec);
        if (ec) {
            Discard();
            throw std::runtime_error(FOutputFile + ": " + ec.message());
        }
        FJobFile.clear();
        return;
    }
    // The server call removes the job's file when it ends, also after the wait was given up.
    const std::string file = FJobFile;
    // Cleared before the call, because PrintFile may throw and the path must not linger here.
    FJobFile.clear();
    FServer.PrintFile(FPrinterName, file, FDocName.empty() ? "Zorvand" : FDocName);
}

void TPrinterService::Abort() {
    if (!Printing()) return;
    FCanvas->end();
    FCanvas.reset();
    FWriter.reset();
    Discard();
}

bool TPrinterService::Printing() const {
    return FCanvas != nullptr;
}

void TPrinterService::Discard() {
    if (FJobFile.empty()) return;
    std::error_code ec;
    fs::remove(FJobFile, ec);
    FJobFile.clear();
}

} // namespace gui
