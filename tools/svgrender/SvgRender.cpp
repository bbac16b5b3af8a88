// Offscreen rendering of SVG files through the document painter and the QPainter canvas.
#include "tools/svgrender/SvgRender.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <exception>

TSvgRenderDoc::TSvgRenderDoc() : FManager(std::make_unique<TQvGDIManager>()) {
    FManager->ErrorSink()->SetOnError([this](const std::string& AText) {
        if (FErrors.size() < 100) FErrors.push_back(AText);
    });
}

TSvgRenderDoc::~TSvgRenderDoc() = default;

bool TSvgRenderDoc::Load(const std::string& AFilename) {
    try {
        TQvGDIReadSVG reader(FManager.get(), 96, 96);
        return reader.LoadFromFile(AFilename);
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
        return false;
    }
}

namespace {
double RootSide(const TQvGDIManager& AManager, bool AWidth) {
    TQvGDISvgObject* root = AManager.RootSVG();
    const TQvGDIValueRect* r = root ? root->Coords() : nullptr;
    if (!r) return 0;
    const TQvGDIValue* v = AWidth ? r->Width() : r->Height();
    return v && !v->GetValPercent() ? v->GetAsFloat() : 0;
}
} // namespace

double TSvgRenderDoc::Width() const {
    return RootSide(*FManager, true);
}

double TSvgRenderDoc::Height() const {
    return RootSide(*FManager, false);
}

void TSvgRenderDoc::RenderTo(QPainter* ACanvas, double AWidth, double AHeight) {
    try {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(ACanvas);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, AWidth, AHeight, FManager.get(), false, true);
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
    }
}

QImage TSvgRenderDoc::Render(int AWidth, int AHeight) {
    TQvGDIBitmap bitmap;
    bitmap.Bitmap() = QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    bitmap.Bitmap().fill(Qt::transparent);
    try {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&bitmap);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, AWidth, AHeight, FManager.get(), false, true);
    } catch (const std::exception& e) {
        FErrors.push_back(e.what());
    }
    return bitmap.Bitmap();
}
