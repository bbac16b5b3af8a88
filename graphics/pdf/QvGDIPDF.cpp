// The PDF back-end: set-up, graphics state, strokes, fills, shapes and paths.
#include "graphics/pdf/QvGDIPDF.h"

#include "graphics/foundation/QvGDIGeometry.h"

#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Turns strokes, fills, shapes and paths into PDF operators on the current page. A drawing call
// runs BeginShape, which chooses fill and stroke and notes where the path text starts, then the
// Path methods write points, and PaintPath puts the state operators in front of that text and ends
// it with a painting operator. FStates mirrors what was last written at each save level, so
// unchanged state is not repeated. Levels must therefore be entered and left through SaveState and
// RestoreState, or the mirror and the page drift apart.
constexpr uint32_t KColorNone = 0xFF000000; // the drawing's colour "none"
constexpr TQvGDIAffine KIdentity{};
// Drawing units to the page and back: x 0.75, y flipped about the 842-point page.
constexpr TQvGDIAffine KPage{0.75, 0, 0, -0.75, 0, 842};
// Drawing point (100, 100) lies at (75, 767) on the page, and this maps it back: (842 - 767) /
// 0.75 = 100.
constexpr TQvGDIAffine KPageInverse{1 / 0.75, 0, 0, -1 / 0.75, 0, 842 / 0.75};

// A rotation with one scale, reflected or not: it maps circles to circles, so strokes can be
// drawn on transformed points with a scaled width.
bool IsSimilarity(const TQvGDIAffine& AM) {
    // The tolerance grows with the matrix entries, so tiny and huge scales are judged alike.
    const double tolerance =
        1e-9 * (std::abs(AM.A) + std::abs(AM.B) + std::abs(AM.C) + std::abs(AM.D));
    // The first line accepts rotations, the second reflections. Scaling by 2 and 2 passes; scaling
    // by 2 and 3 fails both, with differences of 1 and 5.
    return (std::abs(AM.A - AM.D) <= tolerance && std::abs(AM.B + AM.C) <= tolerance) ||
           (std::abs(AM.A + AM.D) <= tolerance && std::abs(AM.B - AM.C) <= tolerance);
}

// An opacity in [0, 1] in thousandths (not-a-number, written as 0, as 0).
int AlphaThousandths(double AValue) {
    // Converting not-a-number to int is undefined, so it is caught before the cast. An opacity of
    // 0.5 gives 500.
    return std::isnan(AValue) ? 0 : static_cast<int>(std::round(AValue * 1000));
}

void AppendMatrix(TPdfBuffer& AOut, const TQvGDIAffine& AM) {
    for (double v : {AM.A, AM.B, AM.C, AM.D, AM.E, AM.F}) {
        // Six decimals are kept, so an entry smaller than half a millionth is written as zero.
        AppendReal(AOut, std::round(v * 1e6) / 1e6);
        AOut += ' ';
    }
    AOut += "cm\n";
}

// The line cap of a stroke: the start cap, or the end cap when the start is flat.
const char* CapText(const TQvGDIStrokeAbs& AStroke) {
    TQvGDILineCapType cap = AStroke.StartCap() == qglctFlat ? AStroke.EndCap() : AStroke.StartCap();
    switch (cap) {
    // PDF has no triangular cap, so the round one stands in for it.
    case qglctRound:
    case qglctTriangle:
        return "1 J\n";
    case qglctSquare:
        return "2 J\n";
    default:
        return "0 J\n";
    }
}

const char* JoinText(const TQvGDIStrokeAbs& AStroke) {
    // A join that is neither round nor bevel becomes PDF's mitre join, the one the mitre limit
    // written by ApplyStroke acts on.
    switch (AStroke.Join()) {
    case qgljtRound:
        return "1 j\n";
    case qgljtBevel:
        return "2 j\n";
    default:
        return "0 j\n";
    }
}

} // namespace

// One record for the whole program, made at the first call and returned by reference so that it
// can be filled in.
TQvGDIPDFBitmapPixels& QvGDIPDFBitmapPixels() {
    static TQvGDIPDFBitmapPixels pixels;
    return pixels;
}

TQvGDIPDF::TQvGDIPDF()
    : FPDF(std::make_unique<TPdfDoc>()), FMatrixDrawingPDF(std::make_unique<TQvGDIMatrixPDF>()),
      FMatrixGradientPDF(std::make_unique<TQvGDIMatrixPDF>()),
      FClipPathPDF(std::make_unique<TQvGDIClipPathPDF>(this)) {
    // Texts select their fonts: a page without text names none.
    FPDF->SetFontWhenUsed(true);
    FPDF->NewDoc();
    FPDF->AddPage();
    // Needs the page added just before, since it writes to that page's resources and content.
    StartPage();
    // These plain pointers name the same objects that the PDF-typed members own, so a change made
    // through either is seen by both.
    FMatrixDrawing = FMatrixDrawingPDF.get();
    FMatrixGradient = FMatrixGradientPDF.get();
    FClipPath = FClipPathPDF.get();
}

TQvGDIPDF::~TQvGDIPDF() = default;

void TQvGDIPDF::SaveToStream(rtl::TStream& AStream) {
    FPDF->SaveToStream(AStream);
}

// Stroke adjustment off: thin lines keep their exact place and width, as on screen, instead of
// being snapped to the device's pixels.
void TQvGDIPDF::StartPage() {
    TPdfXref* xref = FPDF->Xref();
    // The dictionary is registered as an object of its own, and the page's resources list it under
    // the name that the gs operator below selects.
    auto* gs = xref->Register(std::make_unique<TPdfDictionary>(xref));
    gs->AddNameItem("Type", "ExtGState");
    gs->AddItem("SA", std::make_unique<TPdfBoolean>(false));
    _Page_GetResources(*Canvas().Page(), "ExtGState")->AddItem("GSa", *gs);
    // PDF starts each page with default graphics state, so this has to be written again for every
    // new page.
    Canvas().WriteString("/GSa gs\n");
}

void TQvGDIPDF::NewPage() {
    FPDF->AddPage();
    FPageWidth = 596;
    FPageHeight = 842;
    // The names and caches cleared from here on describe the old page's resources and content.
    // Kept, they would suppress operators the new page needs or select names it does not define.
    FImageNames.clear();
    StartPage();
    // A single fresh level: the first shape on the page writes its state anew.
    FStates.assign(1, TGState{});
    FAlphaStates.clear();
    FShadings.clear();
    FShadingObjects.clear();
    FMatrixDrawingPDF->Identity();
}

// Coordinates are flipped about the 842-point line whatever the size, so the media box of a
// page of another size hangs down from that line.
void TQvGDIPDF::SetPageSize(double AWidth, double AHeight) {
    // The comparison is written so that not-a-number fails it too. A size that is not positive and
    // finite leaves the page unchanged.
    if (!(AWidth > 0 && AHeight > 0) || !std::isfinite(AWidth) || !std::isfinite(AHeight)) return;
    TPdfXref* xref = FPDF->Xref();
    auto box = std::make_unique<TPdfArray>(xref);
    // A page of 400 by 300 points gets the box 0, 542, 400, 842.
    for (double v : {0.0, 842 - AHeight, AWidth, 842.0})
        box->AddItem(std::make_unique<TPdfReal>(std::round(v * 100) / 100));
    TPdfDictionary* page = Canvas().Page();
    // The old entry goes first, so the dictionary does not hold the key twice.
    page->RemoveItem("MediaBox");
    page->AddItem("MediaBox", std::move(box));
    FPageWidth = AWidth;
    FPageHeight = AHeight;
}

std::shared_ptr<TQvGDIBitmap> TQvGDIPDF::CreateBitmap(int AWidth, int AHeight, bool) {
    // Raster support is optional: an unset service gives nullptr, which callers must expect.
    const TQvGDIRasterServices& raster = QvGDIRasterServices();
    return raster.CreateBitmap ? raster.CreateBitmap(AWidth, AHeight) : nullptr;
}

std::unique_ptr<TQVGDIPlus> TQvGDIPDF::MakeBitmapGDI(TQvGDIBitmap* ABitmap) {
    const TQvGDIRasterServices& raster = QvGDIRasterServices();
    return raster.MakeSurface && ABitmap ? raster.MakeSurface(ABitmap) : nullptr;
}

bool TQvGDIPDF::RasterPlacement(TQvGDIRasterPlacement& APlacement) {
    const TQvGDIRasterServices& raster = QvGDIRasterServices();
    // Both services are needed, one for the bitmap and one for drawing on it. False tells the
    // caller that no image can be placed.
    if (!raster.CreateBitmap || !raster.MakeSurface) return false;
    // The page size is in points and the area in drawing units: 596 points are about 794.7 units.
    APlacement.Area = {0, 0, FPageWidth / 0.75, FPageHeight / 0.75};
    APlacement.PixelsPerUnit = KMaxRasterDpi / 96;
    // There are 96 units to the inch, so dots per inch divided by 96 gives pixels per unit. The
    // clamp keeps effects at or below the resolution set above.
    APlacement.EffectPixelsPerUnit = std::clamp(RasterDpi, KMinRasterDpi, KMaxRasterDpi) / 96;
    APlacement.Matrix = FMatrixDrawingPDF->FMatrix;
    return true;
}

std::string TQvGDIPDF::SaveToString() {
    return FPDF->SaveToString();
}

void TQvGDIPDF::SaveToFile(const std::string& AFilename) {
    FPDF->SaveToFile(AFilename);
}

std::unique_ptr<TQvGDIStrokeAbs> TQvGDIPDF::MakeStroke() {
    return std::make_unique<TQvGDIPDFStroke>();
}

std::unique_ptr<TQvGDIBrushAbs> TQvGDIPDF::MakeBrush() {
    return std::make_unique<TQvGDIPDFBrush>();
}

std::unique_ptr<TQvGDIFontAbs> TQvGDIPDF::MakeFont() {
    return std::make_unique<TQvGDIPDFFont>();
}

void TQvGDIPDF::Report(const std::string& AText) {
    // A text is passed on once per object, however often it occurs. It is noted even when nobody
    // listens, so a handler set later does not get earlier texts.
    if (std::find(FReported.begin(), FReported.end(), AText) != FReported.end()) return;
    FReported.push_back(AText);
    if (OnReport) OnReport(AText);
}

void TQvGDIPDF::ReportLeftOut(const std::string& AWhat) {
    // Set on every call, also when Report drops the text as a repeat.
    FLeftOut = true;
    Report("Not drawn in PDF: " + AWhat);
}

// ---- Strokes and fills -----------------------------------------------------------------------

void TQvGDIPDF::SetBrush() {
    // The tile and its placement are taken now, so later changes to the gradient matrix do not
    // move it. With another brush style the tile becomes null.
    FTile = FBrush->Style() == qgbsBitmap ? FBrush->Bitmap() : nullptr;
    FTilePlace = FMatrixGradientPDF->FMatrix;
}

void TQvGDIPDF::SetBrush(uint32_t AColor, double AOpacity) {
    FBrush->SetColor(AColor);
    FBrush->SetOpacity(AOpacity);
}

void TQvGDIPDF::SetStroke(uint32_t AColor, double AWidth) {
    FStroke->SetColor(AColor);
    FStroke->SetWidth(AWidth);
    // The colour "none" switches the stroke off through its style; any other colour makes it
    // solid, replacing a gradient style.
    FStroke->SetStyle(AColor == KColorNone ? qgssClear : qgssSolid);
}

void TQvGDIPDF::SetStroke(uint32_t AColor, double AOpacity, double AWidth) {
    SetStroke(AColor, AWidth);
    FStroke->SetOpacity(AOpacity);
}

double TQvGDIPDF::MatrixScale() const {
    // In local mode the matrix is written to the page as an operator and scales the pen there, so
    // scaling the width here would count it twice.
    if (FLocal) return 1;
    // The determinant is the change in area, its root the change in length: scaling by 2 both ways
    // gives 4 and so 2.
    return std::sqrt(std::abs(FMatrixDrawingPDF->FMatrix.Determinant()));
}

bool TQvGDIPDF::StrokeVisible() const {
    // A gradient stroke counts as visible only once its gradient has been set.
    return FStroke->Style() != qgssClear && FStroke->Width() > 0 &&
           (FStroke->Style() != qgssGradient || FStrokeGradient.Set);
}

int TQvGDIPDF::BeginShape(bool AFill) {
    TPdfBuffer* out = Canvas().Out();
    // Everything written from this offset on is taken for path text by PaintPath, so nothing but
    // path construction may come in between.
    FPathStart = out ? out->size() : 0;
    int mode = PaintMode(AFill);
    // Under a matrix such as 2 by 1 the pen itself must be stretched, which a single width cannot
    // express. The points are then written untransformed and PaintPath adds the matrix.
    FLocal = mode && !IsSimilarity(FMatrixDrawingPDF->FMatrix);
    return mode;
}

int TQvGDIPDF::PaintMode(bool AFill) const {
    int mode = 0;
    // A bitmap brush without a tile, or a gradient brush without a gradient, has nothing to fill
    // with. A result of 0 tells the caller to draw nothing.
    if (AFill && FBrush->Style() != qgbsClear && (FBrush->Style() != qgbsBitmap || FTile) &&
        (FBrush->Style() != qgbsGradient || FFillGradient.Set))
        mode |= ppFill;
    if (StrokeVisible()) mode |= ppStroke;
    return mode;
}

void TQvGDIPDF::SetCached(std::string& ACache, std::string_view AText) {
    // The operator's whole text is the cache entry, so numbers that differ only beyond the written
    // precision cause no new output.
    if (ACache == AText) return;
    ACache = AText;
    Canvas().WriteString(AText);
}

void TQvGDIPDF::ApplyAlpha(double AFill, double AStroke) {
    // The group's opacity multiplies both values, since the whole group is not composited as one
    // image.
    double group = FGroupOpacity.back();
    AFill = std::clamp(AFill * group, 0.0, 1.0);
    AStroke = std::clamp(AStroke * group, 0.0, 1.0);
    // The state is known by the two opacities in thousandths, as it writes them.
    const int key = AlphaThousandths(AFill) * 1001 + AlphaThousandths(AStroke);
    constexpr int KOpaque = 1000 * 1001 + 1000;
    TGState& state = FStates.back();
    // A page begins opaque, so nothing is written until some other opacity has been used. After
    // that, opaque has to be selected like any other state.
    if (state.Alpha < 0 && key == KOpaque) return; // the page's initial state
    if (state.Alpha == key) return;
    auto it = FAlphaStates.find(key);
    if (it == FAlphaStates.end()) {
        TPdfXref* xref = FPDF->Xref();
        auto* gs = xref->Register(std::make_unique<TPdfDictionary>(xref));
        gs->AddNameItem("Type", "ExtGState");
        // Lower-case ca is the opacity for fills, upper-case CA the one for strokes.
        gs->AddItem("ca", std::make_unique<TPdfReal>(std::round(AFill * 1000) / 1000));
        gs->AddItem("CA", std::make_unique<TPdfReal>(std::round(AStroke * 1000) / 1000));
        // The count gives a fresh name because entries are dropped only all together, with a new
        // page.
        std::string name = "GS" + std::to_string(FAlphaStates.size());
        _Page_GetResources(*Canvas().Page(), "ExtGState")->AddItem(name, *gs);
        it = FAlphaStates.emplace(key, name).first;
        // Constant opacity came with PDF 1.4; an opaque state asks for nothing newer.
        if (key != KOpaque) FPDF->RequireVersion(4);
    }
    state.Alpha = key;
    if (TPdfBuffer* out = Canvas().Out()) {
        *out += '/';
        *out += it->second;
        *out += " gs\n";
    }
}

void TQvGDIPDF::ApplyFill() {
    TGState& state = FStates.back();
    // The top byte is no part of the RGB colour and is masked off before comparing and writing.
    int64_t colour = FBrush->Color() & 0xFFFFFF;
    if (state.Fill != colour) {
        state.Fill = colour;
        Canvas().SetRGBFillColor(static_cast<TPdfColor>(colour));
    }
}

void TQvGDIPDF::ApplyStroke() {
    TGState& state = FStates.back();
    int64_t colour = FStroke->Color() & 0xFFFFFF;
    if (state.Stroke != colour) {
        state.Stroke = colour;
        Canvas().SetRGBStrokeColor(static_cast<TPdfColor>(colour));
    }
    const double scale = MatrixScale();
    std::string text; // each operator's text, short enough to stay in the string itself
    AppendX(text, PdfCoord(FStroke->Width() * scale));
    text += " w\n";
    SetCached(state.Width, text);
    SetCached(state.Cap, CapText(*FStroke));
    SetCached(state.Join, JoinText(*FStroke));
    // PDF allows no mitre limit below 1, so such a value falls back to 4, SVG's default.
    double limit = FStroke->MiterLimit() >= 1 ? FStroke->MiterLimit() : 4;
    text.clear();
    AppendReal(text, limit);
    text += " M\n";
    SetCached(state.Miter, text);
    // SVG: a negative entry or a zero sum draws solid; PDF repeats an odd list as SVG does.
    double sum = 0;
    bool valid = true;
    for (double d : FStroke->Dashes()) {
        sum += d;
        valid = valid && d >= 0;
    }
    // Phrased so that a sum that is not a number also draws solid. The dashes 5 and -1 end here
    // despite their positive sum.
    if (!(valid && sum > 0)) {
        SetCached(state.Dash, "[] 0 d\n");
        return;
    }
    std::string dash = "[";
    // A dash of 4 units at scale 2 becomes 4 * 2 * 0.75 = 6 points. The offset below takes the
    // same factor, or the pattern would shift against the line.
    for (double d : FStroke->Dashes()) {
        AppendReal(dash, std::round(d * scale * 0.75 * 10000) / 10000);
        dash += ' ';
    }
    dash += "] ";
    AppendReal(dash, std::round(FStroke->DashOffset() * scale * 0.75 * 10000) / 10000);
    dash += " d\n";
    SetCached(state.Dash, dash);
}

void TQvGDIPDF::PaintPath(int AMode) {
    TPdfBuffer* out = Canvas().Out();
    if (!out || !FLocal) {
        PaintPathAt(AMode);
        FLocal = false;
        return;
    }
    const size_t start = std::min(FPathStart, out->size());
    // The finished path is cut out of the page and put back behind the matrix operator, which PDF
    // does not allow inside a path.
    std::string path = out->substr(start);
    out->resize(start);
    SaveState();
    // The path is already in page coordinates, so the matrix goes back to drawing units, applies
    // the drawing's matrix and returns to the page. With x doubled, (75, 767) goes by way of (100,
    // 100) and (200, 100) to (150, 767).
    AppendMatrix(*out, KPage.After(FMatrixDrawingPDF->FMatrix.After(KPageInverse)));
    // Moved behind the matrix operator, so the state operators land between it and the path.
    FPathStart = out->size();
    *out += path;
    PaintPathAt(AMode);
    RestoreState();
    // Reset after painting, so that paths built outside a shape, such as a clip rectangle, go
    // through the drawing's matrix again.
    FLocal = false;
}

void TQvGDIPDF::PaintPathAt(int AMode) {
    TPdfCanvas& canvas = Canvas();
    // Bitmap and gradient paints are not plain colours and take their own routines, which also get
    // the stroke part of the mode.
    if ((AMode & ppFill) && FBrush->Style() == qgbsBitmap) {
        PaintTile(AMode);
        return;
    }
    const bool gradientFill = (AMode & ppFill) && FBrush->Style() == qgbsGradient;
    const bool gradientStroke = (AMode & ppStroke) && FStroke->Style() == qgssGradient;
    if (gradientFill || gradientStroke) {
        PaintGradient(AMode);
        return;
    }
    // The state goes before the path: PDF allows no state operator inside a path. It is
    // written after it and turned to its front (mostly nothing changes).
    TPdfBuffer* out = canvas.Out();
    if (!out) return;
    const size_t start = std::min(FPathStart, out->size()), end = out->size();
    // The unused half counts as 1, so a fill alone does not create a state for each stroke
    // opacity.
    ApplyAlpha(AMode & ppFill ? FBrush->Opacity() : 1, AMode & ppStroke ? FStroke->Opacity() : 1);
    if (AMode & ppFill) ApplyFill();
    if (AMode & ppStroke) ApplyStroke();
    // With the path in bytes 10 to 49 and 20 bytes of state after it, the state moves to byte 10
    // and the path to byte 30.
    if (out->size() > end) std::rotate(out->begin() + start, out->begin() + end, out->end());
    // Chooses the even-odd rule over the nonzero rule for fills; strokes are not affected.
    const bool eo = FAlternateFill;
    switch (AMode) {
    case ppFill:
        eo ? canvas.Eofill() : canvas.Fill();
        break;
    case ppStroke:
        canvas.Stroke();
        break;
    case ppFill | ppStroke:
        eo ? canvas.EofillStroke() : canvas.FillStroke();
        break;
    default:
        // With nothing to paint, the path still has to be ended before other operators may follow.
        canvas.NewPath();
    }
}

// ---- Graphics state --------------------------------------------------------------------------

void TQvGDIPDF::SaveState() {
    Canvas().GSave();
    // The new level starts as a copy, just as PDF's saved state keeps the current settings.
    FStates.push_back(FStates.back());
}

void TQvGDIPDF::RestoreState() {
    Canvas().GRestore();
    // The bottom level stays, because every state method reads the last entry.
    if (FStates.size() > 1) FStates.pop_back();
    // The restore also undoes a font chosen inside the level, so the canvas must select its font
    // again for the next text.
    Canvas().InvalidateFont();
}

// ---- Path construction -----------------------------------------------------------------------

void TQvGDIPDF::PathMove(double AX, double AY) {
    double x, y;
    (FLocal ? KIdentity : FMatrixDrawingPDF->FMatrix).Map(AX, AY, x, y);
    Canvas().MoveTo(PdfCoord(x), PdfCoord(y));
}

void TQvGDIPDF::PathLine(double AX, double AY) {
    double x, y;
    (FLocal ? KIdentity : FMatrixDrawingPDF->FMatrix).Map(AX, AY, x, y);
    Canvas().LineTo(PdfCoord(x), PdfCoord(y));
}

void TQvGDIPDF::PathCurve(double AX1, double AY1, double AX2, double AY2, double AX3, double AY3) {
    const TQvGDIAffine& m = FLocal ? KIdentity : FMatrixDrawingPDF->FMatrix;
    double x1, y1, x2, y2, x3, y3;
    m.Map(AX1, AY1, x1, y1);
    m.Map(AX2, AY2, x2, y2);
    m.Map(AX3, AY3, x3, y3);
    Canvas().CurveToC(PdfCoord(x1), PdfCoord(y1), PdfCoord(x2), PdfCoord(y2), PdfCoord(x3),
                      PdfCoord(y3));
}

// Written as single lines because under a rotation the result is no longer an upright rectangle,
// the one kind PDF's rectangle operator can express.
void TQvGDIPDF::PathRect(double AX1, double AY1, double AX2, double AY2) {
    PathMove(AX1, AY1);
    PathLine(AX2, AY1);
    PathLine(AX2, AY2);
    PathLine(AX1, AY2);
    PathClose();
}

// The arc about (AX, AY) from AStart over ASweep degrees (clockwise on the page for positive
// angles), one cubic per quarter turn at most.
void TQvGDIPDF::PathArc(double AX, double AY, double ARx, double ARy, double AStart, double ASweep,
                        bool AMoveFirst) {
    // An angle that is not finite reduces the arc to no sweep at angle 0.
    if (!std::isfinite(AStart) || !std::isfinite(ASweep)) ASweep = AStart = 0;
    ASweep = std::clamp(ASweep, -360.0, 360.0);
    const double a0 = AStart * std::numbers::pi / 180, sweep = ASweep * std::numbers::pi / 180;
    // The small allowance keeps rounding from adding a piece: 90 degrees give 1, 91 give 2 and 360
    // give 4. At least one is kept so that the division below is defined for a zero sweep.
    const int n =
        std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    // The usual length of a cubic's handles for a circular arc, about 0.5523 of the radius for a
    // quarter turn.
    const double step = sweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
    auto px = [&](double c) { return AX + ARx * c; };
    auto py = [&](double s) { return AY + ARy * s; };
    double a = a0;
    // Either starts a new subpath or joins the arc to the current point by a line.
    if (AMoveFirst)
        PathMove(px(std::cos(a)), py(std::sin(a)));
    else
        PathLine(px(std::cos(a)), py(std::sin(a)));
    for (int i = 0; i < n; ++i) {
        double b = a + step;
        // Each control point lies k along the tangent, forward from the start of the piece and, in
        // the next line, back from its end.
        double c1 = std::cos(a) - k * std::sin(a), s1 = std::sin(a) + k * std::cos(a);
        double c2 = std::cos(b) + k * std::sin(b), s2 = std::sin(b) - k * std::cos(b);
        PathCurve(px(c1), py(s1), px(c2), py(s2), px(std::cos(b)), py(std::sin(b)));
        a = b;
    }
}

void TQvGDIPDF::PathEllipse(double AX1, double AY1, double AX2, double AY2) {
    // Works from centre and half sizes, so the corners may come in any order.
    const double cx = (AX1 + AX2) / 2, cy = (AY1 + AY2) / 2;
    PathArc(cx, cy, std::abs(AX2 - AX1) / 2, std::abs(AY2 - AY1) / 2, 0, 360, true);
    PathClose();
}

void TQvGDIPDF::PathRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                              double ARy) {
    double x1 = std::min(AX1, AX2), x2 = std::max(AX1, AX2);
    double y1 = std::min(AY1, AY2), y2 = std::max(AY1, AY2);
    // Radii are cut to half the side: a box of 100 by 40 with radii 60 and 10 uses 50 and 10.
    double rx = std::min(std::abs(ARx), (x2 - x1) / 2), ry = std::min(std::abs(ARy), (y2 - y1) / 2);
    if (rx <= 0 || ry <= 0) {
        PathRect(x1, y1, x2, y2);
        return;
    }
    // Runs clockwise on the page from the top edge. Each arc starts where the line before it
    // ended, and -90 degrees is the top because y grows downwards.
    PathMove(x1 + rx, y1);
    PathLine(x2 - rx, y1);
    PathArc(x2 - rx, y1 + ry, rx, ry, -90, 90, false);
    PathLine(x2, y2 - ry);
    PathArc(x2 - rx, y2 - ry, rx, ry, 0, 90, false);
    PathLine(x1 + rx, y2);
    PathArc(x1 + rx, y2 - ry, rx, ry, 90, 90, false);
    PathLine(x1, y1 + ry);
    PathArc(x1 + rx, y1 + ry, rx, ry, 180, 90, false);
    PathClose();
}

void TQvGDIPDF::PathPolygon(const TQvGDIPointList& APoints, bool AClose) {
    if (APoints.empty()) return;
    PathMove(APoints[0].X, APoints[0].Y);
    for (size_t i = 1; i < APoints.size(); ++i)
        PathLine(APoints[i].X, APoints[i].Y);
    if (AClose) PathClose();
}

// ---- Shapes ----------------------------------------------------------------------------------

void TQvGDIPDF::Pixel(double AX, double AY) {
    // A pixel is a filled square of one unit in the stroke's colour. The brush is borrowed for it
    // and gets its own colour, opacity and style back at the end.
    if (FStroke->Style() == qgssClear) return;
    uint32_t fill = FBrush->Color();
    double opacity = FBrush->Opacity();
    TQvGDIBrushStyle style = FBrush->Style();
    FBrush->SetColor(FStroke->Color());
    FBrush->SetOpacity(FStroke->Opacity());
    // A solid style keeps PaintPath away from the tile and gradient routines.
    FBrush->SetStyle(qgbsSolid);
    BeginShape(true);
    PathRect(AX, AY, AX + 1, AY + 1);
    PaintPath(ppFill);
    FBrush->SetColor(fill);
    FBrush->SetOpacity(opacity);
    FBrush->SetStyle(style);
}

void TQvGDIPDF::PaintShape(const TQvGDIShape& S, bool AFill) {
    const int mode = BeginShape(AFill);
    if (!mode) return;
    switch (S.Kind) {
    case TQvGDIShape::Polyline:
    case TQvGDIShape::Polygon:
        if (S.Points->size() < 2) return;
        PathPolygon(*S.Points, S.Kind == TQvGDIShape::Polygon);
        break;
    case TQvGDIShape::Rect:
        PathRect(S.X1, S.Y1, S.X2, S.Y2);
        break;
    case TQvGDIShape::RoundRect:
        PathRoundRect(S.X1, S.Y1, S.X2, S.Y2, S.Rx, S.Ry);
        break;
    case TQvGDIShape::Ellipse:
        PathEllipse(S.X1, S.Y1, S.X2, S.Y2);
        break;
    case TQvGDIShape::Circle:
        // A circle has its centre in X1 and Y1 and its one radius in Rx.
        PathEllipse(S.X1 - S.Rx, S.Y1 - S.Rx, S.X1 + S.Rx, S.Y1 + S.Rx);
        break;
    case TQvGDIShape::Pie:
        // From the centre a line leads to the start of the arc, and closing the path adds the
        // second straight side.
        PathMove(S.X1, S.Y1);
        PathArc(S.X1, S.Y1, S.Rx, S.Rx, S.Start, S.Sweep, false);
        PathClose();
        break;
    case TQvGDIShape::Ring: {
        // Clamped here as well as in PathArc, because the inner arc starts where the outer one
        // really ended. For a sweep of 400 the outer arc stops after 360.
        const double sweep = std::isfinite(S.Sweep) ? std::clamp(S.Sweep, -360.0, 360.0) : 0;
        PathArc(S.X1, S.Y1, S.Rx, S.Rx, S.Start, sweep, true);
        // Runs back along the second radius: for 0 to 90 degrees outside, this one goes from 90 to
        // 0. The line PathArc draws first joins the two.
        PathArc(S.X1, S.Y1, S.Ry, S.Ry, S.Start + sweep, -sweep, false);
        PathClose();
        break;
    }
    case TQvGDIShape::Arc:
        PathArc(S.X1, S.Y1, S.Rx, S.Ry, S.Start, S.Sweep, true);
        break;
    }
    PaintPath(mode);
}

// ---- Paths -----------------------------------------------------------------------------------

bool TQvGDIPDF::PathCommands(const TQvGDIPath& APath) {
    if (APath.Count() < 2) return false;
    static constexpr size_t kValues[] = {2, 2, 6, 4, 7, 0}; // per TQvGDIPathCommandType
    double cx = 0, cy = 0, sx = 0, sy = 0;                  // current and subpath start point
    bool any = false;
    for (const auto& cmd : APath.Commands()) {
        const std::vector<double>& v = cmd->Values();
        // The range test comes first, as it guards the table index. A command with too few values
        // is skipped and the current point stays.
        if (cmd->Command() > qgpctClose || v.size() < kValues[cmd->Command()]) continue;
        switch (cmd->Command()) {
        case qgpctMoveTo:
            PathMove(v[0], v[1]);
            // A move sets both the current point and the point that a later close returns to.
            cx = sx = v[0];
            cy = sy = v[1];
            any = true;
            break;
        case qgpctLineTo:
            // A path that does not begin with a move starts at (0, 0), since PDF needs a current
            // point before a line or curve.
            if (!any) PathMove(cx, cy);
            PathLine(v[0], v[1]);
            cx = v[0];
            cy = v[1];
            any = true;
            break;
        case qgpctBezierTo:
            if (!any) PathMove(cx, cy);
            PathCurve(v[0], v[1], v[2], v[3], v[4], v[5]);
            cx = v[4];
            cy = v[5];
            any = true;
            break;
        case qgpctQBezierTo: {
            if (!any) PathMove(cx, cy);
            // The quadratic as the cubic with control points 2/3 of the way to its control.
            double x1 = cx + 2.0 / 3 * (v[0] - cx), y1 = cy + 2.0 / 3 * (v[1] - cy);
            // On one axis, from 0 by way of 3 to 6, the two control points come to 2 and 4.
            double x2 = v[2] + 2.0 / 3 * (v[0] - v[2]), y2 = v[3] + 2.0 / 3 * (v[1] - v[3]);
            PathCurve(x1, y1, x2, y2, v[2], v[3]);
            cx = v[2];
            cy = v[3];
            any = true;
            break;
        }
        case qgpctArcTo: {
            if (!any) PathMove(cx, cy);
            any = true;
            double ex = v[5], ey = v[6];
            // As in SVG, an arc that ends where it starts is left out.
            if (cx == ex && cy == ey) break;
            TQvGDIArcCentre arc;
            // The two flags arrive as numbers and count as set above 0.00001. When no ellipse can
            // be found the arc becomes a straight line.
            if (!QvGDIArcToCentre(cx, cy, ex, ey, v[0], v[1], v[2], std::abs(v[3]) > 1e-5,
                                  std::abs(v[4]) > 1e-5, arc)) {
                PathLine(ex, ey);
            } else {
                // The arc of the unit circle mapped through the ellipse's own placement.
                TQvGDIAffine toPath{arc.Rx * arc.Cos, arc.Rx * arc.Sin, -arc.Ry * arc.Sin,
                                    arc.Ry * arc.Cos, arc.Cx,           arc.Cy};
                // The callback gets each cubic as three points, two controls and an end. The start
                // is the current point, so pieces must come in order.
                QvGDIUnitArcCubics(arc.Start, arc.Sweep, [&](const double(&u)[6]) {
                    double p[6];
                    for (int i = 0; i < 6; i += 2)
                        toPath.Map(u[i], u[i + 1], p[i], p[i + 1]);
                    PathCurve(p[0], p[1], p[2], p[3], p[4], p[5]);
                });
            }
            cx = ex;
            cy = ey;
            break;
        }
        case qgpctClose:
            if (any) PathClose();
            // After a close, drawing goes on from the start of the subpath, so a following line
            // without a move begins there.
            cx = sx;
            cy = sy;
            break;
        }
    }
    return any;
}

void TQvGDIPDF::DoPath() {
    // Runs before the checks because it also notes where the path text starts.
    int mode = BeginShape(true);
    if (FPath->Count() < 2 || !mode) return;
    if (PathCommands(*FPath)) PaintPath(mode);
}

void TQvGDIPDF::Path(TQvGDIPath* APath) {
    int mode = BeginShape(true);
    if (!APath || APath->Count() < 2 || !mode) return;
    // Asked only for a visible stroke. True means that the dot has been painted and the path
    // itself must not be.
    if ((mode & ppStroke) && SquareCapDot(*APath)) return;
    if (PathCommands(*APath)) PaintPath(mode);
}

// PDF strokes no square caps on a path of zero length (round ones it does): SVG draws them, a
// square of the stroke width along the x axis, filled here in the stroke's colour.
bool TQvGDIPDF::SquareCapDot(TQvGDIPath& APath) {
    const TQvGDILineCapType cap =
        FStroke->StartCap() == qglctFlat ? FStroke->EndCap() : FStroke->StartCap();
    if (cap != qglctSquare || FStroke->Style() == qgssGradient) return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Bounds with no width and no height mean that the whole path is a single point, however many
    // commands it has.
    APath.GetBounds(x1, y1, x2, y2);
    if (x1 != x2 || y1 != y2 || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    const double r = FStroke->Width() / 2;
    TPdfBuffer* out = Canvas().Out();
    if (out) out->resize(std::min(FPathStart, out->size()));
    // The square is to be mapped by the drawing's matrix point by point, so local mode is switched
    // off.
    FLocal = false;
    SaveState();
    // The stroke's opacity is passed as the fill's, because the dot is painted by filling.
    ApplyAlpha(FStroke->Opacity(), 1);
    Canvas().SetRGBFillColor(static_cast<TPdfColor>(FStroke->Color() & 0xFFFFFF));
    // Keeps the mirror true for this level after the direct colour call; RestoreState then drops
    // both.
    FStates.back().Fill = FStroke->Color() & 0xFFFFFF;
    PathRect(x1 - r, y1 - r, x1 + r, y1 + r);
    Canvas().Fill();
    RestoreState();
    return true;
}

// ---- Clip rectangles and effects -------------------------------------------------------------

void TQvGDIPDF::BeginClipRect(double AX1, double AY1, double AX2, double AY2) {
    ++FClipRectDepth;
    // PDF can only narrow a clip, so the way to end it is to restore the state saved here.
    SaveState();
    PathRect(std::min(AX1, AX2), std::min(AY1, AY2), std::max(AX1, AX2), std::max(AY1, AY2));
    Canvas().Clip();
    // The clip takes effect with the operator that ends the path, and this one ends it without
    // painting.
    Canvas().NewPath();
}

void TQvGDIPDF::EndClipRect() {
    // An end without a begin would otherwise restore a level that belongs to someone else.
    if (FClipRectDepth == 0) throw std::runtime_error("Unbalanced stack or queue operation");
    --FClipRectDepth;
    RestoreState();
}

// Only the opacity of a group (a gamma transfer's alpha amplitude) applies: it scales every fill
// and stroke inside. Filters reach here only without a raster back-end (the painter draws them
// as images otherwise); they cannot be drawn with vectors and are reported.
void TQvGDIPDF::BeginEffects() {
    // Starts from the enclosing group, so nesting multiplies: 0.5 inside 0.5 gives 0.25.
    double opacity = FGroupOpacity.back();
    for (int i = 0; FEffects && i < FEffects->Count(); ++i) {
        const TQvGDIEffect& e = *FEffects->GetItems(i);
        if (e.Type_() == qgetGammaTransfer) {
            for (int j = 0; j < e.PropCount(); ++j)
                if (auto* f = dynamic_cast<TQvGDIEffectPropFloat*>(e.GetProps(j));
                    f && f->Type_() == qgeptAlphaAmplitude)
                    opacity *= std::clamp(f->FValue, 0.0, 1.0);
        } else {
            ReportLeftOut("filter effects");
        }
    }
    // The effects are used up here, so a group opened inside this one does not apply them a second
    // time.
    if (FEffects) FEffects->Clear();
    // Pushed even when the opacity is unchanged, so that each EndEffects has an entry to remove.
    FGroupOpacity.push_back(opacity);
}

void TQvGDIPDF::EndEffects() {
    // The first entry stays as the base, because ApplyAlpha and BeginEffects read the last one.
    if (FGroupOpacity.size() > 1) FGroupOpacity.pop_back();
    if (FEffects) FEffects->Clear();
}
