#pragma once
// SVG drawings wherever Qt expects an image: RenderSvgToBitmap renders a drawing into a new
// image, and the ".qvsvg" image codec (a static QImageIOPlugin, "SVG files") lets any
// QImageReader load such a file at the drawing's own size or at a requested (thumbnail) size.
// The codec cannot write.
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>

#include <string_view>

class TQvGDIManager;

// The largest image a drawing is rendered into: a side of at most 16384 pixels and 2^24 pixels
// in all (64 MB). A larger request keeps its aspect and is scaled down to fit.
QSize QvSVGCapBitmapSize(QSize ASize);

// Reads the SVG bytes into a new drawing (96 pixels per inch) and renders it: a width below 1
// becomes the drawing's own width, a height below 1 its own height (each rounded), the size is
// capped. A null image when the bytes hold no drawing; the drawing's errors are not reported.
QImage RenderSvgToBitmap(std::string_view ABytes, int AWidth, int AHeight);
// Renders the drawing into a new transparent image of that size (capped), without background,
// its width fitted to the image's width. A null image for an empty size.
QImage RenderSvgToBitmap(TQvGDIManager* ADocument, int AWidth, int AHeight);
// Paints the drawing into the image (no background, width fitted to the image).
void PaintSvgInto(QImage& AImage, TQvGDIManager* ADocument);

// Reads one ".qvsvg" file: at the drawing's own size, or exactly at the scaled size asked
// (QImageReader::setScaledSize); the image is allocated within the reader's allocation limit.
class TQvSVGCodec : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* AImage) override;
    bool write(const QImage&) override { return false; }
    bool supportsOption(ImageOption AOption) const override;
    void setOption(ImageOption AOption, const QVariant& AValue) override;
    QVariant option(ImageOption AOption) const override;

private:
    QSize FScaledSize;
};

class TQvSVGCodecPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "QvGDISvgCodec.json")
public:
    Capabilities capabilities(QIODevice* ADevice, const QByteArray& AFormat) const override;
    QImageIOHandler* create(QIODevice* ADevice, const QByteArray& AFormat) const override;
};

// Registers the codec with Qt's image readers; call once at start (QvGDIRegisterServices does).
void QvSVGRegisterCodec();
