// The printer service on QPrinter.
#include "platform/gui/Printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace gui {

TPrinterService::TPrinterService()
    : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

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
    FPrinter->setOutputFormat(QPrinter::NativeFormat);
    FPrinter->setPrinterName(info.printerName());
}

std::string TPrinterService::PrinterName() const {
    return FPrinter->printerName().toStdString();
}

void TPrinterService::SetOutputFileName(const std::string& fileName) {
    FPrinter->setOutputFileName(QString::fromStdString(fileName));
}

int TPrinterService::SetResolution(int dpi) {
    FPrinter->setResolution(dpi);
    return FPrinter->resolution();
}

void TPrinterService::SetDocName(const std::string& name) {
    FPrinter->setDocName(QString::fromStdString(name));
}

QPainter& TPrinterService::BeginDoc() {
    if (Printing()) throw std::logic_error("A print job is already open");
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(FPrinter.get()))
        throw std::runtime_error("The printer " + PrinterName() + " could not start the job");
    FCanvas = std::move(canvas);
    return *FCanvas;
}

void TPrinterService::NewPage() {
    if (!Printing() || !FPrinter->newPage())
        throw std::runtime_error("The printer " + PrinterName() + " could not start a new page");
}

void TPrinterService::EndDoc() {
    if (!Printing()) return;
    const bool ok = FCanvas->end();
    FCanvas.reset();
    if (!ok || FPrinter->printerState() == QPrinter::Error)
        throw std::runtime_error("The printer " + PrinterName() + " could not print the job");
}

void TPrinterService::Abort() {
    if (!Printing()) return;
    FPrinter->abort();
    FCanvas->end();
    FCanvas.reset();
}

bool TPrinterService::Printing() const {
    return FCanvas != nullptr;
}

} // namespace gui
