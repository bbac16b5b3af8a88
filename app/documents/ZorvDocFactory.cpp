// The document objects of the program.
#include "app/documents/ZorvDocFactory.h"

#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvDocDeliveryNote.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/documents/ZorvSVGImageView.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"

// Pairs each document kind with its class and wraps the given view in a new image view that the
// document object owns, so the caller gets one object to keep.
std::unique_ptr<TZorvDoc> CreateZorvDoc(TZorvDocType kind, QWidget* view,
                                        const std::string& templateFile,
                                        const std::string& kindName) {
    // The cast also gives null for a null view, so both cases end here before a document is built
    // around a missing image.
    auto* image = qobject_cast<TQvSVGImage*>(view);
    if (!image) return nullptr;
    switch (kind) {
    case zdtWaybill:
        return std::make_unique<TZorvDocWaybill>(std::make_unique<TZorvSVGImageView>(image),
                                                 templateFile, kindName);
    case zdtCMR:
        return std::make_unique<TZorvDocCMR>(std::make_unique<TZorvSVGImageView>(image),
                                             templateFile, kindName);
    case zdtDeliveryNote:
        return std::make_unique<TZorvDocDeliveryNote>(std::make_unique<TZorvSVGImageView>(image),
                                                      templateFile, kindName);
    default:
        return nullptr;
    }
}
