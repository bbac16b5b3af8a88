// Rendering drawings into images, and the ".qvsvg" image codec.
#include "graphics/controls/QvGDISvgCodec.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QIODevice>
#include <QPainter>
#include <QVariant>
#include <QtPlugin>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int KMaxSide = 16384;
constexpr double KMaxPixels = double(1 << 24);
constexpr int KDotsPerMeter96 = 3780; // 96 dpi: one drawing unit is one pixel

int OwnSide(double AValue) {
    if (!std::isfinite(AValue) || AValue < 1) return 1;
    return int(std::min<double>(std::lround(std::min(AValue, 1e9)), 1e9));
}

// Reads the bytes into the drawing; false when they hold none.
bool ReadDrawing(TQvGDIManager& ADrawing, std::string_view ABytes) {
    try {
        TQvGDIReadSVG reader(&ADrawing, 96, 96);
        return reader.LoadFromBytes(ABytes);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QSize QvSVGCapBitmapSize(QSize ASize) {
    double w = std::max(1, ASize.width()), h = std::max(1, ASize.height());
    double f = std::min({1.0, KMaxSide / w, KMaxSide / h, std::sqrt(KMaxPixels / (w * h))});
    return QSize(std::max(1, int(std::floor(w * f))), std::max(1, int(std::floor(h * f))));
}

void PaintSvgInto(QImage& AImage, TQvGDIManager* ADocument) {
    AImage.setDotsPerMeterX(KDotsPerMeter96);
    AImage.setDotsPerMeterY(KDotsPerMeter96);
    QPainter canvas(&AImage);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    TQvGDIPaintObjects painter(gdi.get());
    painter.SetBkgColor(0xFF000000);
    painter.Paint(0, 0, AImage.width(), AImage.height(), ADocument, false, true);
}

QImage RenderSvgToBitmap(TQvGDIManager* ADocument, int AWidth, int AHeight) {
    if (!ADocument || AWidth < 1 || AHeight < 1) return {};
    const QSize size = QvSVGCapBitmapSize(QSize(AWidth, AHeight));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    PaintSvgInto(image, ADocument);
    return image;
}

QImage RenderSvgToBitmap(std::string_view ABytes, int AWidth, int AHeight) {
    TQvGDIManager drawing;
    if (!ReadDrawing(drawing, ABytes)) return {};
    if (AWidth < 1) AWidth = OwnSide(drawing.RootSVG()->OrigWidth);
    if (AHeight < 1) AHeight = OwnSide(drawing.RootSVG()->OrigHeight);
    return RenderSvgToBitmap(&drawing, AWidth, AHeight);
}

// ---- TQvSVGCodec -----------------------------------------------------------------------------

bool TQvSVGCodec::canRead() const {
    if (!device()) return false;
    setFormat("qvsvg");
    return true;
}

bool TQvSVGCodec::read(QImage* AImage) {
    if (!device() || !AImage) return false;
    const QByteArray bytes = device()->readAll();
    TQvGDIManager drawing;
    if (!ReadDrawing(drawing, std::string_view(bytes.constData(), size_t(bytes.size()))))
        return false;
    QSize size = FScaledSize;
    if (!size.isValid() || size.isEmpty())
        size = QSize(OwnSide(drawing.RootSVG()->OrigWidth), OwnSide(drawing.RootSVG()->OrigHeight));
    size = QvSVGCapBitmapSize(size);
    QImage image;
    if (!QImageIOHandler::allocateImage(size, QImage::Format_ARGB32_Premultiplied, &image))
        return false; // beyond the reader's allocation limit
    image.fill(Qt::transparent);
    PaintSvgInto(image, &drawing);
    *AImage = image;
    return true;
}

bool TQvSVGCodec::supportsOption(ImageOption AOption) const {
    return AOption == ScaledSize;
}

void TQvSVGCodec::setOption(ImageOption AOption, const QVariant& AValue) {
    if (AOption == ScaledSize) FScaledSize = AValue.toSize();
}

QVariant TQvSVGCodec::option(ImageOption AOption) const {
    return AOption == ScaledSize ? QVariant(FScaledSize) : QVariant();
}

// ---- TQvSVGCodecPlugin -----------------------------------------------------------------------

QImageIOPlugin::Capabilities TQvSVGCodecPlugin::capabilities(QIODevice* ADevice,
                                                             const QByteArray& AFormat) const {
    if (AFormat == "qvsvg") return CanRead;
    if (!AFormat.isEmpty() || !ADevice) return {};
    return {}; // found by its suffix only, never by content
}

QImageIOHandler* TQvSVGCodecPlugin::create(QIODevice* ADevice, const QByteArray& AFormat) const {
    auto* handler = new TQvSVGCodec; // Qt's image reader takes ownership
    handler->setDevice(ADevice);
    handler->setFormat(AFormat);
    return handler;
}

// The plugin is linked in statically; registering its instance function makes Qt's image
// readers find it by the "qvsvg" key of its metadata.
Q_IMPORT_PLUGIN(TQvSVGCodecPlugin)

void QvSVGRegisterCodec() {
    // Q_IMPORT_PLUGIN above registers the codec when this file's static objects are set up;
    // calling this function makes sure the linker keeps the file.
}
