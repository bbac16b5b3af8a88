// Drawings painted into a PDF document, one page each.
#include "tools/svg2pdf/Svg2Pdf.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/QvGDIPaintCoords.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

// Reads each drawing into a manager of its own and paints it on a page of one shared PDF canvas. A
// file that cannot be read ends the call with false and APdf empty; a drawing that fails while
// being painted is only reported, and the next one follows. AMessages is added to, not cleared,
// and ALeftOut is set only on success.
bool SvgToPdf(const std::vector<std::string>& AFiles, std::string& APdf,
              std::vector<std::string>& AMessages, const TSvg2PdfOptions& AOptions,
              bool* ALeftOut) {
    APdf.clear();
    bool leftOut = false;
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    gdi->OnReport = [&](const std::string& AText) { AMessages.push_back(AText); };
    for (size_t i = 0; i < AFiles.size(); ++i) {
        TQvGDIManager manager;
        manager.ErrorSink()->SetOnError([&](const std::string& AText) {
            AMessages.push_back(AFiles[i] + ": " + AText);
            leftOut = true;
        });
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
        // The first drawing uses the page the canvas starts with.
        if (i > 0) gdi->NewPage();
        double w = 0, h = 0;
        QvGDIDrawingSize(manager, w, h);
        // A size in the options wins over the drawing's own; 200 units stand in for a side still
        // not positive, which also keeps the division below valid.
        if (AOptions.Width > 0) w = AOptions.Width;
        if (AOptions.Height > 0) h = AOptions.Height;
        if (w <= 0) w = 200;
        if (h <= 0) h = 200;
        // A drawing past the largest page is scaled down to it, its aspect kept.
        const double k = std::min(1.0, KSvg2PdfMaxSide / std::max(w, h));
        // With the longer side at twice the limit, k is 0.5 and both sides are halved.
        w *= k, h *= k;
        // Whole points; a drawing of A4 size within a point and a half (the templates' 793.7 x
        // 1122.5 units) keeps the A4 page the documents print on.
        const double pw = std::max(1.0, std::round(w * 0.75));
        // A unit is 1/96 inch and a point 1/72, hence 0.75: 400 x 200 units give 300 x 150 points.
        // A very thin drawing still gets one point.
        const double ph = std::max(1.0, std::round(h * 0.75));
        if (k < 1) {
            char text[200];
            // Dividing by k gives back the size before scaling.
            std::snprintf(text, sizeof text,
                          ": the drawing (%g x %g units) is larger than a PDF page can be (14400 "
                          "points a side): scaled down to a page of %g x %g points",
                          w / k, h / k, pw, ph);
            AMessages.push_back(AFiles[i] + text);
            leftOut = true;
        }
        // 793.7 x 1122.5 units are 595.3 x 841.9 points, within the tolerance of 596 x 842.
        const bool a4 = std::abs(w * 0.75 - 596) < 1.5 && std::abs(h * 0.75 - 842) < 1.5;
        if (!AOptions.PageA4 && !a4) gdi->SetPageSize(pw, ph);
        try {
            TQvGDIPaintObjects painter(gdi.get());
            painter.Paint(0, 0, w, h, &manager, false, true);
            // The painter can leave something out without throwing, so its flag is collected too.
            leftOut |= painter.LeftOut();
        } catch (const std::exception& e) {
            AMessages.push_back(AFiles[i] + ": " + e.what());
            leftOut = true;
        }
    }
    APdf = gdi->SaveToString();
    if (ALeftOut) *ALeftOut = leftOut || gdi->LeftOut();
    return true;
}
