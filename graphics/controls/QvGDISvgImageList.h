#pragma once
// Drawings as image sources: an image list whose sources are drawings rendered on demand at
// whatever size is asked (as images, or as icons through an icon engine), and a list-box item
// widget that paints its own drawing and hit-tests it on a click.
#include <QIconEngine>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TQvGDIManager;
class TQvGDIPaintHitTest;

// One source: a drawing (shared with the icons made from it) and the file it came from.
class TQvSVGSourceItem {
public:
    explicit TQvSVGSourceItem(std::string AName);
    ~TQvSVGSourceItem();

    const std::string& Name() const { return FName; }
    TQvGDIManager* SVG() const { return FSVG.get(); }
    const std::string& SvgFilename() const { return FSvgFilename; }
    // Reads a drawing (96 pixels per inch) into a new drawing that replaces the source's on
    // success; images named by a file load only from inside its folder. False (the source
    // unchanged) when nothing could be read. LoadFromFile raises rtl::Exception when the file
    // cannot be opened.
    bool LoadFromFile(const std::string& AFileName);
    bool LoadFromBytes(std::string_view ABytes);
    // A fresh rendering at exactly that size (capped), no background, width fitted.
    QImage CreateBitmap(QSize ASize) const;
    // An icon that renders the drawing at every size asked.
    QIcon Icon() const;

private:
    bool Load(std::string_view ABytes, const std::string& AFileDir);

    std::string FName;
    std::string FSvgFilename;
    std::shared_ptr<TQvGDIManager> FSVG;
};

class TQvSVGImageList {
public:
    TQvSVGSourceItem& Add(std::string AName);
    int Count() const { return int(FSources.size()); }
    // Null for an index out of range.
    TQvSVGSourceItem* Source(int AIndex) const;
    TQvSVGSourceItem* Find(const std::string& AName) const;
    // The source's drawing rendered at exactly that size; a null image for a bad index.
    QImage Bitmap(QSize ASize, int AIndex) const;
    QIcon Icon(int AIndex) const;

private:
    std::vector<std::unique_ptr<TQvSVGSourceItem>> FSources;
};

// Renders a drawing for QIcon at any size; disabled icons are greyed by the style.
class TQvSVGIconEngine : public QIconEngine {
public:
    explicit TQvSVGIconEngine(std::shared_ptr<TQvGDIManager> ADrawing)
        : FDrawing(std::move(ADrawing)) {}
    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode,
               QIcon::State AState) override;
    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override;
    QIconEngine* clone() const override { return new TQvSVGIconEngine(FDrawing); }
    QString key() const override { return QStringLiteral("qvsvg"); }

private:
    std::shared_ptr<TQvGDIManager> FDrawing;
};

// A list-box row that paints its own drawing at the row's size (for QListWidget::setItemWidget).
class TQvSVGListBoxItem : public QWidget {
    Q_OBJECT
public:
    explicit TQvSVGListBoxItem(QWidget* AParent = nullptr);
    ~TQvSVGListBoxItem() override;

    TQvGDIManager* SVG() const { return FSVG.get(); }
    // Reads the file into the item's drawing (96 pixels per inch); false on a damaged file.
    bool LoadFromFile(const std::string& AFileName);
    // Called on a click that hits an object, with the selected object (TQvGDIObject*).
    std::function<void(void* ASender)> OnHitTest;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    std::unique_ptr<TQvGDIManager> FSVG;
};
