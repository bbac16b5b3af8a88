// The document kinds and the interface through which the main window drives a document object.
#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQvGDIManager;

// The document kind; it also indexes the per-kind arrays (default templates, last kind).
enum TZorvDocType { zdtUnknown = 0, zdtWaybill = 1, zdtCMR = 2, zdtDeliveryNote = 3 };
inline constexpr int kZorvDocTypeCount = 4;

// Page-painting handler handed to the print window: sender, page name, manager, page index.
using TZorvPrintPageEvent = std::function<void(void* sender, const std::string& pageName,
                                               TQvGDIManager* manager, int index)>;

// Base of the waybill, CMR note and delivery-note objects. The main window owns one of each and
// drives the current one through these operations.
class TZorvDoc {
public:
    virtual ~TZorvDoc() = default;
    TZorvDoc(const TZorvDoc&) = delete;
    TZorvDoc& operator=(const TZorvDoc&) = delete;

    virtual TZorvDocType Type_() const = 0;
    virtual void HandleGetPrintPage(void* sender, const std::string& pageName,
                                    TQvGDIManager* manager, int index) = 0;
    virtual void HandleGetPrintLabel(void* sender, const std::string& pageName,
                                     TQvGDIManager* manager, int index) = 0;
    // Names of the pages offered for printing and e-mail; the base gives one page.
    virtual std::vector<std::string> PageNames() const;
    // Address labels the document needs; the base gives none.
    virtual int LabelCount() const { return 0; }
    virtual void NewDoc() = 0;
    virtual void Save() = 0;
    // Loads a document (readOnly) or a template; a missing file does nothing.
    virtual void LoadFromFile(const std::string& fileName, bool readOnly) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual std::string DocNumber() const = 0;
    // Kind folder name: "Zorvand", "CMR" or "Eget".
    virtual std::string DirName() const = 0;
    // Display name in the interface language.
    virtual std::string UserName() const = 0;

    // Data folder + kind folder, each with a trailing delimiter.
    std::string Path() const;
    // Writes the first page as a PDF file (created or overwritten).
    virtual void SaveToFilePDF(const std::string& fileName) = 0;
    // One PDF document per page, in page order.
    virtual std::vector<QByteArray> SaveToStreamPDF() = 0;
    // Resets the label counters before a print run.
    virtual void BeforeBrint() = 0;

    // Raised, with the document as sender, after the document saved a template.
    std::function<void(TZorvDoc* sender)> OnTemplateListChanged;

protected:
    TZorvDoc() = default;
};
