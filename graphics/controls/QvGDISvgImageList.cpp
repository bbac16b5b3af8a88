// Image-list sources, the icon engine and the list-box item of drawings.
#include "graphics/controls/QvGDISvgImageList.h"

#include "graphics/controls/QvGDISvgCodec.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintHitTest.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/Streams.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <exception>
#include <filesystem>

namespace {

// Reads the bytes into the drawing; false when they hold none.
bool ReadInto(TQvGDIManager& ADrawing, std::string_view ABytes, const std::string& AFileDir) {
    // Loading and compiling share one try, so an exception from either becomes false. Callers pass
    // the result of ReadFile as an argument, which is evaluated before this try, so a file that
    // cannot be opened still raises to the caller.
    try {
        TQvGDIReadSVG reader(&ADrawing, 96, 96);
        reader.SetFileDir(AFileDir);
        reader.SetSvgDir(AFileDir);
        if (!reader.LoadFromBytes(ABytes)) return false;
        ADrawing.Compile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ReadFile(const std::string& AFileName) {
    rtl::TMemoryStream bytes;
    bytes.LoadFromFile(AFileName);
    return bytes.DataString();
}

std::string FolderOf(const std::string& AFileName) {
    // A bare name such as "a.svg" has an empty parent path; "." then stands for the current
    // folder, while "icons/a.svg" gives "icons".
    std::string dir = std::filesystem::path(AFileName).parent_path().string();
    return dir.empty() ? "." : dir;
}

} // namespace

// ---- TQvSVGSourceItem ------------------------------------------------------------------------

TQvSVGSourceItem::TQvSVGSourceItem(std::string AName)
    : FName(std::move(AName)), FSVG(std::make_shared<TQvGDIManager>()) {}

TQvSVGSourceItem::~TQvSVGSourceItem() = default;

bool TQvSVGSourceItem::Load(std::string_view ABytes, const std::string& AFileDir) {
    // Reads into a new manager and swaps it in on success, so a failed load leaves the source's
    // drawing as it was.
    auto drawing = std::make_shared<TQvGDIManager>();
    if (!ReadInto(*drawing, ABytes, AFileDir)) return false;
    FSVG = std::move(drawing); // icons made before keep the drawing they render
    return true;
}

bool TQvSVGSourceItem::LoadFromFile(const std::string& AFileName) {
    if (!Load(ReadFile(AFileName), FolderOf(AFileName))) return false;
    // Recorded after the load has succeeded, so a failed load keeps the earlier name.
    FSvgFilename = AFileName;
    return true;
}

bool TQvSVGSourceItem::LoadFromBytes(std::string_view ABytes) {
    return Load(ABytes, {});
}

QImage TQvSVGSourceItem::CreateBitmap(QSize ASize) const {
    return RenderSvgToBitmap(FSVG.get(), ASize.width(), ASize.height());
}

QIcon TQvSVGSourceItem::Icon() const {
    // The engine takes a share of the drawing, so the icon stays valid after the source is
    // reloaded or destroyed.
    return QIcon(new TQvSVGIconEngine(FSVG)); // QIcon owns the engine
}

// ---- TQvSVGImageList -------------------------------------------------------------------------

TQvSVGSourceItem& TQvSVGImageList::Add(std::string AName) {
    // Sources are held by pointer, so the returned reference stays valid when the vector grows and
    // moves its elements.
    FSources.push_back(std::make_unique<TQvSVGSourceItem>(std::move(AName)));
    return *FSources.back();
}

TQvSVGSourceItem* TQvSVGImageList::Source(int AIndex) const {
    // The index is checked for both ends before the cast, since a negative int would become a huge
    // size_t.
    return AIndex >= 0 && AIndex < Count() ? FSources[size_t(AIndex)].get() : nullptr;
}

TQvSVGSourceItem* TQvSVGImageList::Find(const std::string& AName) const {
    // A linear, case-sensitive search; of several sources with the same name the earliest added is
    // found.
    for (const auto& source : FSources)
        if (source->Name() == AName) return source.get();
    return nullptr;
}

QImage TQvSVGImageList::Bitmap(QSize ASize, int AIndex) const {
    const TQvSVGSourceItem* source = Source(AIndex);
    return source ? source->CreateBitmap(ASize) : QImage();
}

QIcon TQvSVGImageList::Icon(int AIndex) const {
    const TQvSVGSourceItem* source = Source(AIndex);
    return source ? source->Icon() : QIcon();
}

// ---- TQvSVGIconEngine ------------------------------------------------------------------------

void TQvSVGIconEngine::paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode,
                             QIcon::State AState) {
    // Goes through pixmap(), so a directly painted icon gets the same greying for the disabled
    // mode.
    APainter->drawPixmap(ARect, pixmap(ARect.size(), AMode, AState));
}

QPixmap TQvSVGIconEngine::pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State) {
    // Renders the drawing anew on each call, with no cache here; the on/off state does not change
    // the result.
    QPixmap pm =
        QPixmap::fromImage(RenderSvgToBitmap(FDrawing.get(), ASize.width(), ASize.height()));
    // Styles belong to QApplication. Under a plain QGuiApplication or QCoreApplication the cast
    // gives null and the disabled pixmap is returned without greying.
    if (AMode == QIcon::Disabled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
    }
    return pm;
}

// ---- TQvSVGListBoxItem -----------------------------------------------------------------------

TQvSVGListBoxItem::TQvSVGListBoxItem(QWidget* AParent)
    : QWidget(AParent), FSVG(std::make_unique<TQvGDIManager>()) {}

TQvSVGListBoxItem::~TQvSVGListBoxItem() = default;

bool TQvSVGListBoxItem::LoadFromFile(const std::string& AFileName) {
    auto drawing = std::make_unique<TQvGDIManager>();
    if (!ReadInto(*drawing, ReadFile(AFileName), FolderOf(AFileName))) return false;
    // The item is the sole owner, so the swap destroys the old drawing; pointers taken from SVG()
    // before a successful load must not be used after it.
    FSVG = std::move(drawing);
    update();
    return true;
}

void TQvSVGListBoxItem::paintEvent(QPaintEvent*) {
    // Declared outside the try and before the objects that draw through it, so it outlives them
    // when an exception unwinds the block.
    QPainter canvas(this);
    try {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
        TQvGDIPaintObjects painter(gdi.get());
        painter.Paint(0, 0, width(), height(), FSVG.get(), false, false);
    } catch (const std::exception& e) {
        FSVG->Error(e.what()); // a paint event must not throw into Qt
    }
}

void TQvSVGListBoxItem::mousePressEvent(QMouseEvent* AEvent) {
    // The base class leaves the press ignored, so Qt passes it on to the parent widget, whether or
    // not a handler is set here.
    QWidget::mousePressEvent(AEvent);
    if (!OnHitTest) return;
    // Hit-testing needs a GDI object on a live painter, but a widget may not be painted outside
    // its paint event; a one-pixel image serves as the target.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&probe);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    TQvGDIPaintHitTest hits(gdi.get());
    const QPointF at = AEvent->position();
    if (hits.HitTest(FSVG->RootSVG(), x(), y(), width(), height(), at.x(), at.y(), false) > 0)
        OnHitTest(hits.CurrSelected());
}
