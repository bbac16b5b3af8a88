// The document view: its drawing, loading and saving, painting, printing and bitmaps.
#include "graphics/controls/QvGDISvgCompsFmx.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/render/QvGDIBlockFonts.h"
#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBuf.h"
#include "graphics/render/QvGDIFrameBufColor.h"
#include "graphics/render/QvGDIPaintHitTest.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDITFTManager.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stopwatch.h"
#include "platform/rtl/Streams.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Reads from the stream's current position to its end, so a caller may hand over a stream that is
// already partly consumed. The size is clamped at 0 because a position past the end would give a
// negative count, which becomes a huge length when cast to size_t.
std::string ReadRest(rtl::TStream& AStream) {
    const std::int64_t rest = std::max<std::int64_t>(0, AStream.Size() - AStream.Position());
    std::string bytes(size_t(rest), '\0');
    // Cut to the count Read reports, so a short read leaves no trailing zero bytes for the parser.
    bytes.resize(AStream.Read(bytes.data(), bytes.size()));
    return bytes;
}

// The answer keeps its dot: "Plan.SVGB" gives ".svgb", and a name without an extension gives an
// empty string. The uint8_t cast is needed because tolower is undefined for negative char values,
// which bytes of non-ASCII names can be.
std::string LowerExt(const std::string& AFileName) {
    std::string ext = std::filesystem::path(AFileName).extension().string();
    for (char& c : ext)
        c = char(std::tolower(uint8_t(c)));
    return ext;
}

} // namespace

// The hit tester starts without a canvas; DoHitTest lends it one for the length of each test.
TQvSVGImage::TQvSVGImage(QWidget* AParent)
    : QWidget(AParent), FHits(std::make_unique<TQvGDIPaintHitTest>(nullptr)),
      FFonts(std::make_unique<TQvGDIFontMapper>()) {
    QvGDIAddCarriedFonts(*FFonts);
    FSVG = NewDrawing(); // after every field NewDrawing reads is set up
}

// FSVG is declared before FHits and FSavedColors, so it is destroyed after them. A handler still
// attached at that point would work on members that are already gone.
TQvSVGImage::~TQvSVGImage() {
    // Objects freed with the drawing must not reach the view's handlers any more.
    FSVG->OnObjectDeleted = nullptr;
    FSVG->OnRepaint = nullptr;
    FSVG->ErrorSink()->SetOnError(nullptr);
}

std::unique_ptr<TQvGDIManager> TQvSVGImage::NewDrawing() {
    auto drawing = std::make_unique<TQvGDIManager>();
    TQvGDIValueRect* coords = drawing->RootSVG()->AddCoords();
    coords->Width()->SetAsFloat(100.0);
    coords->Height()->SetAsFloat(100.0);
    drawing->SetAutoRepaint(FAutoRepaint);
    // An update() requested during a paint event schedules another paint, so a drawing that
    // reports changes while being painted would repaint without end.
    drawing->OnRepaint = [this](void*) {
        if (!FInPaint) update();
    };
    drawing->OnAnimateRemoved = [](void*) {};
    drawing->ErrorSink()->SetOnError([this](const std::string& AText) { ReportError(AText); });
    drawing->OnObjectDeleted = [this](TQvGDIObject* AObject) { HandleObjectDeleted(AObject); };
    return drawing;
}

// Order matters here. RemoveControls walks the placeholders of the old drawing, so it runs before
// the swap. The old drawing's handlers are detached before the assignment frees it, which is why
// everything that points at its objects is cleared by hand first.
void TQvSVGImage::Adopt(std::unique_ptr<TQvGDIManager> ADrawing) {
    RemoveControls();
    FCurrMove = nullptr;
    FSavedColors.clear();
    FHits->Clear();
    FSVG->OnObjectDeleted = nullptr;
    FSVG->OnRepaint = nullptr;
    FSVG = std::move(ADrawing);
    update();
}

void TQvSVGImage::ReportError(const std::string& AText) {
    if (FOnError) FOnError(AText);
}

void TQvSVGImage::SetOnError(TStringEvent AHandler) {
    FOnError = std::move(AHandler);
}

void TQvSVGImage::SetOnAfterLoad(TNotifyEvent AHandler) {
    FOnAfterLoad = std::move(AHandler);
    if (FOnAfterLoad) FOnAfterLoad(this);
}

// "forms/a.svg" gives "forms" and a bare "a.svg" gives ".", while an unset file name gives an
// empty string, so a file in the current folder can be told from no file at all.
std::string TQvSVGImage::FileDir() const {
    if (FSvgFilename.empty()) return {};
    std::string dir = std::filesystem::path(FSvgFilename).parent_path().string();
    return dir.empty() ? "." : dir;
}

// ---- Loading and saving ----------------------------------------------------------------------

void TQvSVGImage::Clear() {
    // Unlike a load, this empties the existing drawing object, so pointers from SVG() stay valid.
    // The widgets go while their placeholders still exist to have their links reset.
    RemoveControls();
    FCurrMove = nullptr;
    FSavedColors.clear();
    FHits->Clear();
    FSVG->Clear();
    FHasTransforms = false;
    FSvgFilename.clear();
    update();
}

// The reader fills a separate drawing, so a false answer or an exception from reading or compiling
// just frees that one. Formulas are compiled before the swap, so the view does not show an
// uncompiled drawing.
bool TQvSVGImage::LoadDrawing(const std::function<bool(TQvGDIManager&)>& AReader) {
    std::unique_ptr<TQvGDIManager> drawing = NewDrawing();
    if (!AReader(*drawing)) return false; // the shown drawing stays
    drawing->Compile();
    Adopt(std::move(drawing));
    return true;
}

bool TQvSVGImage::LoadFromStream(rtl::TStream& AStream) {
    const std::string bytes = ReadRest(AStream);
    return LoadDrawing([&](TQvGDIManager& ADrawing) {
        TQvGDIReadSVG reader(&ADrawing, 96, 96);
        reader.SetSvgDir(FileDir());
        reader.SetFileDir(FileDir());
        const bool ok = reader.LoadFromBytes(bytes);
        // A failed read leaves the old drawing on show, so the flag that describes it must stay
        // too.
        FHasTransforms = ok ? reader.HasTransforms() && !reader.IsQuenvo() : FHasTransforms;
        return ok;
    });
}

void TQvSVGImage::SaveToStream(rtl::TStream& AStream) {
    TQvGDIWriteSVG writer(FSVG.get());
    writer.SaveToStream(AStream);
}

bool TQvSVGImage::LoadFromFile(const std::string& AFileName) {
    rtl::TFileStream file(AFileName, rtl::TFileStream::fmOpenRead);
    if (LowerExt(AFileName) == ".svgb") {
        TQvGDIReadSVG reader(FSVG.get(), 96, 96);
        reader.SetFileDir(std::filesystem::path(AFileName).parent_path().string());
        return reader.LoadFromBytes(ReadRest(file));
    }
    const std::string previous = FSvgFilename;
    // Set before loading because LoadFromStream resolves references through FileDir, which reads
    // this field. A false answer puts the old name back to match the drawing still shown.
    FSvgFilename = AFileName;
    const bool ok = LoadFromStream(file);
    if (!ok) FSvgFilename = previous;
    return ok;
}

void TQvSVGImage::LoadFromFileMini(const std::string& AFileName) {
    RemoveControls();
    TQvGDIReadSVGMini reader(FSVG.get());
    reader.LoadFromFile(AFileName);
    FSvgFilename = AFileName;
}

void TQvSVGImage::SaveToFile(const std::string& AFileName) {
    // The whole drawing is written to memory first, so an exception in the writer leaves the
    // existing file untouched.
    rtl::TMemoryStream bytes;
    SaveToStream(bytes);
    bytes.SaveToFile(AFileName); // written to a temporary file and renamed over the old one
    FSvgFilename = AFileName;
}

bool TQvSVGImage::InsertSvg(rtl::TStream& AStream) {
    TQvGDIReadSVG reader(FSVG.get(), 96, 96);
    reader.SetOptions(QvGDIReadSVGOpt(qgrsoIgnoreSvgSize));
    reader.SetSvgDir(FileDir());
    reader.SetFileDir(FileDir());
    const bool ok = reader.LoadFromBytes(ReadRest(AStream));
    // Repaints after a failure as well, since the reader works directly on the shown drawing and
    // may already have added objects.
    update();
    return ok;
}

void TQvSVGImage::SetSVGSource(const std::string& AText) {
    FSource = AText;
    rtl::TMemoryStream bytes(AText);
    LoadFromStream(bytes);
}

// ---- Options ---------------------------------------------------------------------------------

void TQvSVGImage::SetAutoRepaint(bool AValue) {
    // Kept in the view too, because NewDrawing copies it into each drawing loaded later.
    FAutoRepaint = AValue;
    FSVG->SetAutoRepaint(AValue);
}

void TQvSVGImage::SetBkgColor(uint32_t AColor) {
    FBkgColor = AColor;
    update();
}

void TQvSVGImage::SetSvgScale(double AScale) {
    FSvgScale = ForkF(AScale, 0.001, 10000);
}

// ---- Painting --------------------------------------------------------------------------------

void TQvSVGImage::paintEvent(QPaintEvent* AEvent) {
    QPainter canvas(this);
    // The same area as an explicit clip rectangle: with only the event's area as the system
    // clip, Qt blends every pixel of a thin line as a span of its own (about four times the
    // work of a line drawn under a clip rectangle).
    if (AEvent->region().rectCount() == 1) canvas.setClipRect(AEvent->rect());
    ++FDebug;
    if (OnBlockPaint) {
        OnBlockPaint(&canvas);
        return;
    }
    FInPaint = true;
    try {
        // Cleared before painting, so a dirty mark set during the paint is not wiped.
        if (FSVG->Dirty()) FSVG->SetDirty(false);
        PaintSvg(canvas, width(), height());
    } catch (const std::exception& e) {
        ReportError(e.what()); // a paint event must not throw into Qt
    }
    FInPaint = false;
}

// The drawing painted on `AGdi` with the view's background and scale (both canvases share it).
void TQvSVGImage::PaintDrawing(TQVGDIPlus& AGdi, double AWidth, double AHeight) {
    TQvGDIPaintObjects painter(&AGdi);
    BeforePaintSvg(painter);
    // The "no background" marker is passed unmasked, since masking would turn it into 0. Other
    // colours lose their top byte: the default 0xFFFFFFFF arrives as 0x00FFFFFF. DoHitTest picks
    // its scale by the same test, and the two must agree or clicks miss what is drawn.
    if (FBkgColor == 0xFF000000) {
        painter.SetBkgColor(0xFF000000);
    } else {
        painter.SetBkgColor(FBkgColor & 0x00FFFFFF);
        painter.SetScale(FSvgScale);
    }
    painter.Paint(0, 0, AWidth, AHeight, FSVG.get(), false, false);
}

void TQvSVGImage::PaintSvg(QPainter& ACanvas, double AWidth, double AHeight) {
    if (FUseFrameBuf) return PaintFrameBuf(ACanvas, AWidth, AHeight);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&ACanvas);
    rtl::TStopwatch watch = rtl::TStopwatch::StartNew();
    PaintDrawing(*gdi, AWidth, AHeight);
    FRenderTime = uint32_t(watch.ElapsedMilliseconds());
}

void TQvSVGImage::SetUseFrameBuf(bool AValue) {
    if (FUseFrameBuf == AValue) return;
    FUseFrameBuf = AValue;
    update();
}

// The drawing painted into a display list of the view's size, expanded to 16-bit pixels and
// shown as an opaque image; at most 16,384 pixels each way (the row buffer's width).
void TQvSVGImage::PaintFrameBuf(QPainter& ACanvas, double AWidth, double AHeight) {
    // The lower bound of 1 keeps a collapsed view from asking for an empty buffer or image.
    const int w = std::clamp(int(std::lround(AWidth)), 1, 16384);
    const int h = std::clamp(int(std::lround(AHeight)), 1, 16384);
    rtl::TStopwatch watch = rtl::TStopwatch::StartNew();
    TQvGDITFTManager tft(w, h);
    tft.BeginPaint();
    {
        auto gdi = TQvGDIAbstract::Create<TQvGDIFrameBuf>(&tft, FFonts.get());
        PaintDrawing(*gdi, AWidth, AHeight);
    }
    QImage image(w, h, QImage::Format_RGB32);
    std::vector<uint16_t> row(size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        tft.Expand(row.data(), y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | Color16to24(row[size_t(x)]);
    }
    ACanvas.drawImage(QRectF(0, 0, w, h), image);
    FRenderTime = uint32_t(watch.ElapsedMilliseconds());
}

void TQvSVGImage::PaintToBitmap(QImage& AImage) {
    const TQvGDIValueRect* r = FSVG->RootSVG()->AddCoords();
    const int w = std::max(1, int(std::lround(r->Width()->GetAsFloat())));
    const int h = std::max(1, int(std::lround(r->Height()->GetAsFloat())));
    // Multiplied as double because the int product could overflow: 100000 x 100000 is
    // 10,000,000,000. The limit is on area, not on a side, and it throws before the caller's image
    // is replaced.
    if (double(w) * h > 16384.0 * 16384.0) throw rtl::Exception("Bitmap too large");
    AImage = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    AImage.setDotsPerMeterX(3780);
    AImage.setDotsPerMeterY(3780);
    // A new QImage holds uninitialised pixels, so it is filled before painting.
    AImage.fill(Qt::transparent);
    QPainter canvas(&AImage);
    PaintSvg(canvas, w, h);
}

// The freight documents' pages print at resolution / 96 x 0.95; the view prints at that scale
// too, so a drawing printed from the view comes out the size of the same page printed as a copy.
void TQvSVGImage::Print(QPrinter* APrinter) {
    // Declared before the painter so that it is destroyed after it; a QPainter must not outlive
    // its device.
    std::unique_ptr<QPrinter> own;
    if (!APrinter) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        APrinter = own.get();
    }
    int best = 0;
    for (int res : APrinter->supportedResolutions())
        best = std::max(best, res);
    // Set before begin(), since Qt does not apply a resolution change while the printer is being
    // painted on. If no resolutions are listed, the printer's current one is used.
    if (best > 0) APrinter->setResolution(best);
    const double resolution = best > 0 ? best : APrinter->resolution();
    QPainter canvas;
    if (!canvas.begin(APrinter)) throw rtl::Exception("The printer could not start the document");
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    gdi->MatrixDrawing()->AlignCoordinates();
    TQvGDIPaintObjects painter(gdi.get());
    // At 600 dots per inch the scale is 600 / 96 x 0.95 = 5.9375. The view's own scale, background
    // and BeforePaintSvg play no part in printing.
    painter.SetScale(resolution / 96.0 * 0.95);
    painter.Paint(0, 0, 1000, 1000, FSVG.get(), false, false);
    canvas.end();
}
