// Drawings painted into a PDF document, one page each.
#include "tools/svg2pdf/Svg2Pdf.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <exception>
#include <memory>

namespace {

double RootSide(const TQvGDIManager& AManager, bool AWidth) {
    TQvGDISvgObject* root = AManager.RootSVG();
    const TQvGDIValueRect* r = root ? root->Coords() : nullptr;
    if (!r) return 0;
    const TQvGDIValue* v = AWidth ? r->Width() : r->Height();
    return v && !v->GetValPercent() ? v->GetAsFloat() : 0;
}

} // namespace

bool SvgToPdf(const std::vector<std::string>& AFiles, std::string& APdf,
              std::vector<std::string>& AMessages, const TSvg2PdfOptions& AOptions) {
    APdf.clear();
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    gdi->OnReport = [&](const std::string& AText) { AMessages.push_back(AText); };
    for (size_t i = 0; i < AFiles.size(); ++i) {
        TQvGDIManager manager;
        manager.ErrorSink()->SetOnError(
            [&](const std::string& AText) { AMessages.push_back(AFiles[i] + ": " + AText); });
        try {
            TQvGDIReadSVG reader(&manager, 96, 96);
            if (!reader.LoadFromFile(AFiles[i])) {
                AMessages.push_back(AFiles[i] + ": cannot be read");
                return false;
            }
        } catch (const std::exception& e) {
            AMessages.push_back(AFiles[i] + ": " + e.what());
            return false;
        }
        if (i > 0) gdi->NewPage();
        double w = AOptions.Width > 0 ? AOptions.Width : RootSide(manager, true);
        double h = AOptions.Height > 0 ? AOptions.Height : RootSide(manager, false);
        try {
            TQvGDIPaintObjects painter(gdi.get());
            painter.Paint(0, 0, w > 0 ? w : 200, h > 0 ? h : 200, &manager, false, true);
        } catch (const std::exception& e) {
            AMessages.push_back(AFiles[i] + ": " + e.what());
        }
    }
    APdf = gdi->SaveToString();
    return true;
}
