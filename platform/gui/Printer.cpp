// The printer service on QPrinter and the CUPS client library.
#include "platform/gui/Printer.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>
#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace gui {

namespace fs = std::filesystem;

namespace {

// The print server's client library, loaded with the first job handed to it: the program does
// not link it, so a start does not pay for loading it and the libraries it brings.
struct TCups {
    decltype(&::cupsPrintFile) PrintFile = nullptr;
    decltype(&::cupsLastErrorString) LastErrorString = nullptr;
};

const TCups& Cups() {
    static const TCups api = [] {
        TCups c;
        if (void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            c.PrintFile = reinterpret_cast<decltype(c.PrintFile)>(dlsym(lib, "cupsPrintFile"));
            c.LastErrorString =
                reinterpret_cast<decltype(c.LastErrorString)>(dlsym(lib, "cupsLastErrorString"));
        }
        return c;
    }();
    return api;
}

} // namespace

TPrinterService::TPrinterService()
    : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) SetPrinter(info.printerName().toStdString());
}

TPrinterService::~TPrinterService() {
    Abort();
}

std::vector<std::string> TPrinterService::PrinterNames() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

void TPrinterService::SetPrinter(const std::string& title) {
    if (Printing()) throw std::logic_error("The printer cannot change during a print job");
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(title));
    if (info.isNull()) throw std::runtime_error("There is no printer named " + title);
    FPrinterName = info.printerName().toStdString();
    // The job is a PDF document of the queue's paper size.
    const QPageSize size = info.defaultPageSize();
    if (size.isValid()) FPrinter->setPageSize(size);
}

std::string TPrinterService::PrinterName() const {
    return FOutputFile.empty() ? FPrinterName : FOutputFile;
}

void TPrinterService::SetOutputFileName(const std::string& fileName) {
    FOutputFile = fileName;
}

int TPrinterService::SetResolution(int dpi) {
    FPrinter->setResolution(dpi);
    return FPrinter->resolution();
}

void TPrinterService::SetDocName(const std::string& name) {
    FDocName = name;
    FPrinter->setDocName(QString::fromStdString(name));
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
    file.setAutoRemove(false);
    if (!file.open())
        throw std::runtime_error("The print job cannot be written in " + folder.toStdString());
    FJobFile = file.fileName().toStdString();
    file.close();
    FPrinter->setOutputFileName(QString::fromStdString(FJobFile));
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(FPrinter.get())) {
        Discard();
        throw std::runtime_error("The printer " + PrinterName() + " could not start the job");
    }
    FCanvas = std::move(canvas);
    return *FCanvas;
}

void TPrinterService::NewPage() {
    if (!Printing() || !FPrinter->newPage())
        throw std::runtime_error("The printer " + PrinterName() + " could not start a new page");
}

void TPrinterService::EndDoc() {
    if (!Printing()) return;
    const bool ended = FCanvas->end();
    FCanvas.reset();
    if (!ended || FPrinter->printerState() == QPrinter::Error) {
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
    const TCups& cups = Cups();
    if (!cups.PrintFile || !cups.LastErrorString) {
        Discard();
        throw EPrintJobRefused(FPrinterName,
                               "the print server's library libcups.so.2 cannot be loaded");
    }
    const int job = cups.PrintFile(FPrinterName.c_str(), FJobFile.c_str(),
                                   FDocName.empty() ? "Zorvand" : FDocName.c_str(), 0, nullptr);
    Discard();
    if (job <= 0) throw EPrintJobRefused(FPrinterName, cups.LastErrorString());
}

void TPrinterService::Abort() {
    if (!Printing()) return;
    FCanvas->end();
    FCanvas.reset();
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
