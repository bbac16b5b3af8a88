// Gradients and bitmaps of the PDF back-end. A gradient fill is an axial or radial shading
// (PDF 1.3) clipped to the shape; a bitmap is an image XObject (deflated with PNG predictors, or
// a JPEG for an opaque photograph where that is smaller), its alpha a soft mask (PDF 1.4).
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/pdf/QvGDIPdfImageData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Drawing units to the page: x 0.75, y flipped about the 842-point page.
constexpr TQvGDIAffine KPage{0.75, 0, 0, -0.75, 0, 842};

// Writes the six numbers to six decimals, so a third becomes 0.333333. The cm operator multiplies
// onto the current matrix and stays in force, so on a page the call belongs between SaveState and
// RestoreState.
void AppendMatrix(TPdfBuffer& AOut, const TQvGDIAffine& AM) {
    for (double v : {AM.A, AM.B, AM.C, AM.D, AM.E, AM.F}) {
        AppendReal(AOut, std::round(v * 1e6) / 1e6);
        AOut += ' ';
    }
    AOut += "cm\n";
}

// Red, green and blue as fractions of 255: 0xFF8000 gives 1, about 0.502 and 0. Bits above the
// lowest 24 are ignored.
std::unique_ptr<TPdfArray> RgbArray(uint32_t AColor) {
    auto a = std::make_unique<TPdfArray>(nullptr);
    for (int shift : {16, 8, 0})
        a->AddItem(std::make_unique<TPdfReal>(((AColor >> shift) & 0xFF) / 255.0));
    return a;
}

// Rounding to six decimals also lets gradients that differ only by floating-point noise write the
// same text, which ShadingName uses as its key.
std::unique_ptr<TPdfArray> RealArray(std::initializer_list<double> AValues) {
    auto a = std::make_unique<TPdfArray>(nullptr);
    for (double v : AValues)
        a->AddItem(std::make_unique<TPdfReal>(std::round(v * 1e6) / 1e6));
    return a;
}

// An exponential function with exponent 1 is a straight line from AFrom at 0 to ATo at 1.
std::unique_ptr<TPdfDictionary> Interpolation(uint32_t AFrom, uint32_t ATo) {
    auto f = std::make_unique<TPdfDictionary>(nullptr);
    f->AddNumberItem("FunctionType", 2);
    f->AddItem("Domain", RealArray({0, 1}));
    f->AddItem("C0", RgbArray(AFrom));
    f->AddItem("C1", RgbArray(ATo));
    f->AddNumberItem("N", 1);
    return f;
}

// The colour function over 0..1: offsets clamped and never decreasing, the first and last
// colours held out to the ends.
std::unique_ptr<TPdfDictionary> StopFunction(const std::vector<TQvGDIGradientStopAbs>& AStops) {
    std::vector<std::pair<double, uint32_t>> points;
    double last = 0;
    for (const auto& s : AStops) {
        // An offset below its predecessor is raised to it: 0.2, 0.6, 0.4 become 0.2, 0.6, 0.6. Two
        // equal offsets make a hard colour step.
        last = std::clamp(std::max(s.FOffset, last), 0.0, 1.0);
        points.emplace_back(last, s.FColor & 0xFFFFFF);
    }
    // Reads the first point unchecked, so AStops must hold at least one stop. Offsets 0.2, 0.6,
    // 0.6 grow to the five points 0, 0.2, 0.6, 0.6, 1.
    if (points.front().first > 0) points.insert(points.begin(), {0.0, points.front().second});
    if (points.back().first < 1) points.emplace_back(1.0, points.back().second);
    // Two points now lie at exactly 0 and 1, so one interpolation covers the whole domain and no
    // stitching is needed.
    if (points.size() == 2) return Interpolation(points[0].second, points[1].second);
    auto f = std::make_unique<TPdfDictionary>(nullptr);
    f->AddNumberItem("FunctionType", 3);
    f->AddItem("Domain", RealArray({0, 1}));
    auto functions = std::make_unique<TPdfArray>(nullptr);
    auto bounds = std::make_unique<TPdfArray>(nullptr);
    auto encode = std::make_unique<TPdfArray>(nullptr);
    // One function for each pair of neighbours, with bounds only at the inner points: 0, 0.2, 0.6,
    // 0.6, 1 give four functions and the bounds 0.2, 0.6, 0.6. The encode pair 0 1 stretches each
    // stretch of the domain over the full range of its own function.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        functions->AddItem(Interpolation(points[i].second, points[i + 1].second));
        if (i > 0) bounds->AddItem(std::make_unique<TPdfReal>(points[i].first));
        encode->AddItem(std::make_unique<TPdfNumber>(0));
        encode->AddItem(std::make_unique<TPdfNumber>(1));
    }
    f->AddItem("Functions", std::move(functions));
    f->AddItem("Bounds", std::move(bounds));
    f->AddItem("Encode", std::move(encode));
    return f;
}

// A plain average that takes no account of the offsets: opacities 1, 0.5 and 0 give 0.5. It stands
// in where one constant alpha must serve the whole gradient; without stops it is 1.
double MeanOpacity(const std::vector<TQvGDIGradientStopAbs>& AStops) {
    double sum = 0;
    for (const auto& s : AStops)
        sum += std::clamp(s.FOpacity, 0.0, 1.0);
    return AStops.empty() ? 1 : sum / AStops.size();
}

} // namespace

// ---- Gradients -------------------------------------------------------------------------------

void TQvGDIPDF::SetGradient(double AX1, double AY1, double AX2, double AY2, bool AIsBrush,
                            bool AIsBoundingBox) {
    if (AIsBrush)
        FBrush->SetStyle(qgbsGradient);
    else
        FStroke->SetStyle(qgssGradient);
    TGradientUse& use = AIsBrush ? FFillGradient : FStrokeGradient;
    // Starting afresh drops the stops and geometry of the previous gradient, so an early return
    // below cannot leave them in use.
    use = TGradientUse{};
    const TQvGDIGradientAbs* g = FGradient.get();
    if (!g || g->FStops.empty()) return; // no stops paint nothing
    // The stops are copied, so later changes to FGradient do not reach a gradient already chosen
    // for painting.
    for (const auto& stop : g->FStops)
        use.Stops.push_back(*stop);
    use.Place = FMatrixGradientPDF->FMatrix;
    if (AIsBoundingBox) {
        double w = AX2 - AX1, h = AY2 - AY1;
        if (w <= 0 || h <= 0) return; // a box without area has no gradient space
        // The right-hand matrix of After applies first: the gradient's own transform works inside
        // the unit box, and only then is the box stretched over the shape. For a box from 10,20 to
        // 110,70 and no own transform, the point 0.5,0.5 lands on 60,45.
        use.Place = TQvGDIAffine{w, 0, 0, h, AX1, AY1}.After(use.Place);
    }
    if (g->Spread() != 0) Report("Reflected and repeated gradients are padded in PDF");
    if (auto* lin = dynamic_cast<const TQvGDILinearGradientAbs*>(g)) {
        use.X1 = lin->X1, use.Y1 = lin->Y1, use.X2 = lin->X2, use.Y2 = lin->Y2;
    } else if (auto* rad = dynamic_cast<const TQvGDIRadialGradientAbs*>(g)) {
        use.Radial = true;
        use.CX = rad->CX, use.CY = rad->CY, use.R = rad->R();
        use.FX = rad->FX, use.FY = rad->FY, use.FR = std::max(0.0, rad->FR);
        // SVG 1.1 keeps the focal point inside the circle.
        double dx = use.FX - use.CX, dy = use.FY - use.CY, len = std::hypot(dx, dy);
        // The focal point is pulled back along its own direction to just inside the circle. With
        // centre 0,0, radius 100 and focus 150,0 it becomes 99.9,0. The test on R, with len above
        // it, also rules out a division by zero.
        if (use.R > 0 && len > use.R * 0.999) {
            use.FX = use.CX + dx * use.R * 0.999 / len;
            use.FY = use.CY + dy * use.R * 0.999 / len;
        }
    } else {
        return;
    }
    // Reached only with stops and a known geometry; the gradient branch for strokes in
    // PaintGradient depends on it.
    use.Set = true;
}

// Builds the shading first and then looks for one that writes the same text, so equal gradients
// share one object and one name. The coordinates stay in gradient space and no matrix enters the
// key, so the same gradient placed elsewhere still matches.
std::string TQvGDIPDF::ShadingName(const TGradientUse& AGradient) {
    TPdfXref* xref = FPDF->Xref();
    auto shading = std::make_unique<TPdfDictionary>(xref);
    // Type 3 is radial and takes two circles, here from the focal circle to the outer one; type 2
    // is axial and takes two points.
    shading->AddNumberItem("ShadingType", AGradient.Radial ? 3 : 2);
    shading->AddNameItem("ColorSpace", "DeviceRGB");
    if (AGradient.Radial)
        shading->AddItem("Coords", RealArray({AGradient.FX, AGradient.FY, AGradient.FR,
                                              AGradient.CX, AGradient.CY, AGradient.R}));
    else
        shading->AddItem("Coords",
                         RealArray({AGradient.X1, AGradient.Y1, AGradient.X2, AGradient.Y2}));
    shading->AddItem("Function", StopFunction(AGradient.Stops));
    auto extend = std::make_unique<TPdfArray>(nullptr);
    // Extending past both ends gives the padding that SetGradient reports for the other spread
    // modes.
    extend->AddItem(std::make_unique<TPdfBoolean>(true));
    extend->AddItem(std::make_unique<TPdfBoolean>(true));
    shading->AddItem("Extend", std::move(extend));
    TPdfBuffer key;
    // The text has to be taken here, because the dictionary is moved away when it is registered.
    // On a match the new dictionary is simply dropped.
    shading->WriteToStream(key);
    auto it = FShadings.find(key);
    if (it != FShadings.end()) return it->second;
    std::string name = "Sh" + std::to_string(FShadings.size());
    auto* registered = xref->Register(std::move(shading));
    _Page_GetResources(*Canvas().Page(), "Shading")->AddItem(name, *registered);
    // Kept by name so that StopMaskName and PatternName can refer to the same registered object.
    FShadingObjects[name] = registered;
    FPDF->RequireVersion(3);
    FShadings.emplace(key, name);
    return name;
}

// The stop opacities as a luminosity soft mask: a form in gradient space painting the same
// shading in greys (black transparent, white opaque).
std::string TQvGDIPDF::StopMaskName(const TGradientUse& AGradient) {
    // Needs at least one stop. An empty result means the opacities agree to within 0.001, and the
    // caller then uses a constant alpha instead of a mask.
    const double first = std::clamp(AGradient.Stops.front().FOpacity, 0.0, 1.0);
    if (std::all_of(AGradient.Stops.begin(), AGradient.Stops.end(), [&](const auto& AStop) {
            return std::abs(std::clamp(AStop.FOpacity, 0.0, 1.0) - first) < 1e-3;
        }))
        return {};
    // Works on a copy, since the colours are overwritten and the caller still paints with the real
    // ones.
    TGradientUse grey = AGradient;
    for (auto& stop : grey.Stops) {
        // An opacity of 0.5 is 127.5, rounded to 128, and gives the grey 0x808080. The same value
        // in all three channels makes the luminosity follow the opacity.
        const uint32_t v = uint32_t(std::lround(std::clamp(stop.FOpacity, 0.0, 1.0) * 255));
        stop.FColor = v << 16 | v << 8 | v;
    }
    const std::string shading = ShadingName(grey);
    TPdfXref* xref = FPDF->Xref();
    // The form names the shading in its content, so it carries its own resources for that name.
    auto shadings = std::make_unique<TPdfDictionary>(xref);
    shadings->AddItem(shading, *FShadingObjects[shading]);
    auto resources = std::make_unique<TPdfDictionary>(xref);
    resources->AddItem("Shading", std::move(shadings));
    // The content holds no matrix: the mask lies in whatever space is current when its state is
    // set, so the caller must have written the gradient matrix before.
    return MaskName("/" + shading + " sh\n", std::move(resources));
}

// Wraps the content in a form, the form in a luminosity mask and the mask in a graphics state, and
// returns the name for the gs operator. Each call makes new objects, even for equal content. The
// clip paths use it too, for text and cut shapes.
std::string TQvGDIPDF::MaskName(const std::string& AContent,
                                std::unique_ptr<TPdfDictionary> AResources) {
    TPdfXref* xref = FPDF->Xref();
    auto* form = xref->Register(std::make_unique<TPdfStream>(xref));
    TPdfDictionary& d = form->Attributes();
    d.AddNameItem("Type", "XObject");
    d.AddNameItem("Subtype", "Form");
    // The box clips the form, so it is made far larger than a page to keep it from cutting the
    // content.
    d.AddItem("BBox", RealArray({-1e5, -1e5, 1e5, 1e5}));
    auto group = std::make_unique<TPdfDictionary>(xref);
    // A luminosity mask must be a transparency group, and its colour space is the one the
    // luminosity is worked out in.
    group->AddNameItem("S", "Transparency");
    group->AddNameItem("CS", "DeviceRGB");
    d.AddItem("Group", std::move(group));
    if (AResources) d.AddItem("Resources", std::move(AResources));
    form->Stream() = AContent;
    auto smask = std::make_unique<TPdfDictionary>(xref);
    smask->AddNameItem("Type", "Mask");
    smask->AddNameItem("S", "Luminosity");
    smask->AddItem("G", *form);
    auto* gs = xref->Register(std::make_unique<TPdfDictionary>(xref));
    gs->AddNameItem("Type", "ExtGState");
    gs->AddItem("SMask", std::move(smask));
    std::string name = "GM" + std::to_string(FMaskCount++);
    _Page_GetResources(*Canvas().Page(), "ExtGState")->AddItem(name, *gs);
    FPDF->RequireVersion(4);
    return name;
}

// The path just built is taken back out of the stream and written again for each paint.
void TQvGDIPDF::PaintGradient(int AMode) {
    TPdfBuffer* out = Canvas().Out();
    if (!out) return;
    // Colour, matrix and state operators may not stand between building a path and painting it. So
    // the path is lifted out, the setup is written, and the path follows.
    const std::string path = out->substr(std::min(FPathStart, out->size()));
    out->resize(std::min(FPathStart, out->size()));
    if (AMode & ppFill) {
        const TGradientUse& g = FFillGradient;
        // A radius of zero or less, or a line whose ends coincide, gives no direction for colours
        // to run in.
        const bool degenerate = g.Radial ? g.R <= 0 : (g.X1 == g.X2 && g.Y1 == g.Y2);
        if (FBrush->Style() != qgbsGradient || g.Stops.size() == 1 || degenerate) {
            // A solid fill, or a gradient that SVG paints in one colour (its last stop).
            uint32_t colour = FBrush->Color();
            double opacity = FBrush->Opacity();
            if (FBrush->Style() == qgbsGradient) {
                // The last stop's opacity multiplies the brush's: 0.8 with a stop of 0.5 paints at
                // 0.4.
                colour = g.Stops.back().FColor;
                opacity *= std::clamp(g.Stops.back().FOpacity, 0.0, 1.0);
            }
            ApplyAlpha(opacity, 1);
            TGState& state = FStates.back();
            // The state remembers the fill colour last written, so the operator is left out when
            // the colour has not changed.
            if (state.Fill != (colour & 0xFFFFFF)) {
                state.Fill = colour & 0xFFFFFF;
                Canvas().SetRGBFillColor(static_cast<TPdfColor>(colour & 0xFFFFFF));
            }
            *out += path;
            FAlternateFill ? Canvas().Eofill() : Canvas().Fill();
        } else {
            std::string name = ShadingName(g);
            const std::string mask = StopMaskName(g);
            // The clip, the matrix and the mask set below would otherwise last for everything
            // drawn later; RestoreState ends all three together.
            SaveState();
            *out += path;
            // The sh operator takes no path and paints the whole clip area, so the shape has to
            // become the clip.
            FAlternateFill ? Canvas().Eoclip() : Canvas().Clip();
            Canvas().NewPath();
            // With a mask the stop opacities are already in it, and counting them here would apply
            // them twice. Without one they are all nearly equal, so their mean is their common
            // value.
            ApplyAlpha(FBrush->Opacity() * (mask.empty() ? MeanOpacity(g.Stops) : 1), 1);
            // Under a local path the drawing matrix is already in force.
            AppendMatrix(*out, FLocal ? KPage.After(g.Place)
                                      : KPage.After(FMatrixDrawingPDF->FMatrix.After(g.Place)));
            // The mask is set in gradient space, where its own shading lies.
            if (!mask.empty()) *out += "/" + mask + " gs\n";
            *out += "/" + name + " sh\n";
            RestoreState();
        }
    }
    if (AMode & ppStroke) {
        const TGradientUse& g = FStrokeGradient;
        const bool degenerate = g.Radial ? g.R <= 0 : (g.X1 == g.X2 && g.Y1 == g.Y2);
        uint32_t colour = FStroke->Color();
        double opacity = FStroke->Opacity();
        // Clipping cannot limit a shading to an outline as it does for a fill, so the gradient
        // becomes a stroking colour through a pattern.
        if (FStroke->Style() == qgssGradient && g.Set && g.Stops.size() > 1 && !degenerate) {
            // A shading pattern strokes the gradient itself.
            std::string pattern =
                PatternName(g, KPage.After(FMatrixDrawingPDF->FMatrix.After(g.Place)));
            // Strokes get no soft mask, so varying stop opacities are flattened to their mean:
            // stops of 1 and 0 stroke evenly at half the stroke's opacity.
            ApplyAlpha(1, opacity * MeanOpacity(g.Stops));
            // The pattern is chosen after this call, so that a colour set here cannot replace it.
            ApplyStroke();
            *out += "/Pattern CS /" + pattern + " SCN\n";
            FStates.back().Stroke = -1; // the next solid stroke sets its colour again
            *out += path;
            Canvas().Stroke();
            return;
        }
        if (FStroke->Style() == qgssGradient && !g.Stops.empty()) {
            colour = g.Stops.back().FColor;
            opacity *= std::clamp(g.Stops.back().FOpacity, 0.0, 1.0);
        }
        // ApplyStroke takes no colour argument, so the stop's colour is lent to FStroke for the
        // call and the caller's colour is put back straight after.
        uint32_t saved = FStroke->Color();
        FStroke->SetColor(colour);
        ApplyAlpha(1, opacity);
        ApplyStroke();
        FStroke->SetColor(saved);
        *out += path;
        Canvas().Stroke();
    }
}

// The matrix must lead from gradient space all the way to the page. It belongs to the pattern, so
// each call registers a new pattern even when the shading behind it is shared.
std::string TQvGDIPDF::PatternName(const TGradientUse& AGradient, const TQvGDIAffine& AMatrix) {
    std::string shading = ShadingName(AGradient);
    TPdfXref* xref = FPDF->Xref();
    auto* pattern = xref->Register(std::make_unique<TPdfDictionary>(xref));
    pattern->AddNumberItem("PatternType", 2);
    pattern->AddItem("Shading", *FShadingObjects[shading]);
    pattern->AddItem("Matrix",
                     RealArray({AMatrix.A, AMatrix.B, AMatrix.C, AMatrix.D, AMatrix.E, AMatrix.F}));
    std::string name = "P" + std::to_string(FPatternCount++);
    _Page_GetResources(*Canvas().Page(), "Pattern")->AddItem(name, *pattern);
    return name;
}

// ---- Bitmaps ---------------------------------------------------------------------------------

namespace {

// The rows and columns of an RGBA image that hold a pixel not fully transparent: left, top,
// width, height; width 0 when there is none.
void OpaqueBounds(const std::vector<uint8_t>& ARGBA, int AWidth, int AHeight, int& AX, int& AY,
                  int& AW, int& AH) {
    // The limits start inside out, so the first visible pixel sets all four. If none is found, x2
    // and y2 stay at -1 and the size comes out as 0.
    int x1 = AWidth, y1 = AHeight, x2 = -1, y2 = -1;
    for (int y = 0; y < AHeight; ++y) {
        const uint8_t* row = ARGBA.data() + size_t(y) * AWidth * 4;
        for (int x = 0; x < AWidth; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x1 = std::min(x1, x);
            x2 = std::max(x2, x);
            y1 = std::min(y1, y);
            // Rows are visited from top to bottom, so the latest hit is the lowest and needs no
            // comparison.
            y2 = y;
        }
    }
    // Both edges are included: visible columns 2 to 5 give a width of 4.
    AX = x1, AY = y1, AW = x2 < 0 ? 0 : x2 - x1 + 1, AH = y2 < 0 ? 0 : y2 - y1 + 1;
}

// Two independent 64-bit digests of an image's size, smoothing and pixels, eight bytes at a time
// (the tail zero-padded): equal digests are taken for equal pixels.
std::array<uint64_t, 2> PixelDigest(const std::vector<uint8_t>& ARGBA, int AWidth, int AHeight,
                                    bool ASmooth) {
    uint64_t a = 0xcbf29ce484222325ULL ^ (uint64_t(uint32_t(AWidth)) << 32 | uint32_t(AHeight));
    // Smoothing is part of the digest because it is written into the image object: the same pixels
    // as a tile and as a drawn bitmap need two objects.
    uint64_t b = 0x9e3779b97f4a7c15ULL + (ASmooth ? 1 : 2);
    auto mix = [&](uint64_t AWord) {
        a = (a ^ AWord) * 0x100000001b3ULL;
        b = std::rotl(b ^ AWord, 29) * 0xbf58476d1ce4e5b9ULL;
    };
    size_t i = 0;
    for (; i + 8 <= ARGBA.size(); i += 8) {
        uint64_t word;
        // Copying the bytes avoids reading a 64-bit word from an address that may not be aligned
        // for it.
        std::memcpy(&word, ARGBA.data() + i, 8);
        mix(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, ARGBA.data() + i, ARGBA.size() - i);
    // The number of leftover bytes goes into the top bits, so a zero-padded tail differs from one
    // that really ended in zeros.
    mix(tail ^ (uint64_t(ARGBA.size() - i) << 59));
    return {a ^ (a >> 31), b ^ (b >> 33)};
}

} // namespace

// Looks the bitmap up by address, then by pixel digest, and only then encodes it. The box comes in
// for the whole bitmap and goes out for its visible part. The name is empty for a bitmap without
// pixels or without a visible one. As the address is trusted first, a bitmap must keep its pixels
// while it is listed.
std::string TQvGDIPDF::ImageName(TQvGDIBitmap* ABitmap, double& AX, double& AY, double& AWidth,
                                 double& AHeight, bool ASmooth) {
    auto found = FImageNames.find(ABitmap);
    if (found == FImageNames.end()) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        const TQvGDIPDFBitmapPixels& pixels = QvGDIPDFBitmapPixels();
        constexpr int64_t KMaxPixels = 8192LL * 8192;
        // The product is formed in 64 bits so that it cannot overflow before the limit is tested.
        // The loops below index by w and h alone, so the buffer must have exactly four bytes a
        // pixel.
        if (!pixels || !pixels(*ABitmap, w, h, rgba) || w <= 0 || h <= 0 ||
            int64_t(w) * h > KMaxPixels || rgba.size() != size_t(w) * h * 4) {
            ReportLeftOut("a bitmap without pixels");
            return {};
        }
        const std::array<uint64_t, 2> digest = PixelDigest(rgba, w, h, ASmooth);
        if (auto same = FImagesByPixels.find(digest); same != FImagesByPixels.end()) {
            // The address is listed as well, so the next use of this bitmap skips reading and
            // digesting its pixels.
            found = FImageNames.emplace(ABitmap, same->second).first;
            return Placed(found->second, AX, AY, AWidth, AHeight);
        }
        TImage img;
        img.FullW = w, img.FullH = h;
        OpaqueBounds(rgba, w, h, img.X, img.Y, img.W, img.H);
        const size_t count = size_t(img.W) * img.H;
        std::vector<uint8_t> rgb(count * 3), alpha(count);
        bool translucent = false, gray = true;
        for (int y = 0; y < img.H; ++y) {
            // Starts at the visible rectangle inside the full rows: the source advances by w
            // pixels a row, the target by img.W.
            const uint8_t* p = rgba.data() + (size_t(y + img.Y) * w + img.X) * 4;
            uint8_t* q = rgb.data() + size_t(y) * img.W * 3;
            for (int x = 0; x < img.W; ++x, p += 4, q += 3) {
                alpha[size_t(y) * img.W + x] = p[3];
                translucent = translucent || p[3] != 255;
                if (p[3] == 0) {
                    // Hidden by the mask: the colour beside it (or above) packs best.
                    const uint8_t* from = x > 0 ? q - 3 : y > 0 ? q - img.W * 3 : nullptr;
                    q[0] = from ? from[0] : 0, q[1] = from ? from[1] : 0, q[2] = from ? from[2] : 0;
                } else {
                    q[0] = p[0], q[1] = p[1], q[2] = p[2];
                }
                // Tested on the colour written, not the one read, so odd colours under transparent
                // pixels do not force three components.
                gray = gray && q[0] == q[1] && q[1] == q[2];
            }
        }
        // A wholly transparent bitmap gets no image object. It is still remembered below with an
        // empty name, so it is not examined again.
        if (img.W > 0) {
            // Packing in place works because the read position 3 * i is never behind the write
            // position i. Afterwards only the first count bytes of rgb matter.
            if (gray) // one component is enough
                for (size_t i = 0; i < count; ++i)
                    rgb[i] = rgb[3 * i];
            TPdfXref* xref = FPDF->Xref();
            // Shared by the picture and its mask, which have the same size and differ only in what
            // the encoder reports about its data.
            auto image = [&](const TPdfImageData& AData) {
                auto x = std::make_unique<TPdfImage>(xref);
                x->Attributes().PdfArrayByName("Filter")->AddItem(
                    std::make_unique<TPdfName>(AData.Filter));
                // These values must match how the data was encoded, or the rows decode wrongly.
                // Predictor 15 lets each row name its own PNG filter.
                if (AData.Predicted) {
                    auto parms = std::make_unique<TPdfDictionary>(xref);
                    parms->AddNumberItem("Predictor", 15);
                    parms->AddNumberItem("Colors", AData.Colors);
                    parms->AddNumberItem("BitsPerComponent", AData.Bits);
                    parms->AddNumberItem("Columns", AData.Columns);
                    // An array beside the filter array, one entry a filter.
                    auto list = std::make_unique<TPdfArray>(xref);
                    list->AddItem(std::move(parms));
                    x->Attributes().AddItem("DecodeParms", std::move(list));
                }
                x->Attributes().AddNameItem("Type", "XObject");
                x->Attributes().AddNameItem("Subtype", "Image");
                x->Attributes().AddNumberItem("Width", img.W);
                x->Attributes().AddNumberItem("Height", img.H);
                x->Attributes().AddNameItem("ColorSpace",
                                            AData.Colors == 1 ? "DeviceGray" : "DeviceRGB");
                x->Attributes().AddNumberItem("BitsPerComponent", AData.Bits);
                // Smoothed when scaled up, as the screen draws a bitmap (a tile stays sharp).
                if (ASmooth)
                    x->Attributes().AddItem("Interpolate", std::make_unique<TPdfBoolean>(true));
                x->Stream() = AData.Bytes;
                return x;
            };
            // A JPEG only for an opaque photograph, never for a mask.
            const int colors = gray ? 1 : 3;
            // A grey image passes a count of 0, because rgb then holds one byte a pixel and could
            // not be read as triples.
            const bool lossy = !translucent && PdfPhotographic(rgb.data(), gray ? 0 : count);
            auto picture = image(PdfEncodeImage(rgb.data(), img.W, img.H, colors, lossy));
            if (translucent) {
                // The mask is a separate object and must be registered before the picture can
                // refer to it.
                TPdfImage* mask = xref->Register(image(PdfEncodeMask(alpha.data(), img.W, img.H)));
                picture->Attributes().AddItem("SMask", *mask);
                FPDF->RequireVersion(4);
            }
            img.Name = FPDF->AddXObjectAuto(std::move(picture), "Im");
        }
        // This copy has to come first, since the next line moves img away.
        FImagesByPixels.emplace(digest, img);
        found = FImageNames.emplace(ABitmap, std::move(img)).first;
    }
    return Placed(found->second, AX, AY, AWidth, AHeight);
}

// Scales the visible part to the requested box. A 100 by 50 bitmap drawn 200 by 100 at 10,10 has a
// scale of 2, so a visible part of 40 by 30 at 20,10 lands at 50,30 with size 80 by 60. The result
// refers into AImage, so it must be copied before that entry is erased.
const std::string& TQvGDIPDF::Placed(const TImage& AImage, double& AX, double& AY, double& AWidth,
                                     double& AHeight) {
    const double sx = AWidth / AImage.FullW, sy = AHeight / AImage.FullH;
    AX += AImage.X * sx, AY += AImage.Y * sy, AWidth = AImage.W * sx, AHeight = AImage.H * sy;
    return AImage.Name;
}

// Only a size of exactly zero is turned away; a negative width or height passes through the matrix
// and mirrors the bitmap.
void TQvGDIPDF::DrawBitmap(TQvGDIBitmap* ABitmap, double AX, double AY, double AWidth,
                           double AHeight, double AOpacity) {
    if (!ABitmap || AWidth == 0 || AHeight == 0 || !Canvas().Out()) return;
    const std::string name = ImageName(ABitmap, AX, AY, AWidth, AHeight, true);
    if (name.empty()) return;
    TPdfDictionary* resources = _Page_GetResources(*Canvas().Page(), "XObject");
    // The image belongs to the document and may be shared, while every page has to list the names
    // its own content uses.
    if (!resources->ValueByName(name)) resources->AddItem(name, *FPDF->GetXObject(name));
    SaveState();
    ApplyAlpha(AOpacity, 1);
    // The image's unit square, first row at the top, onto the box under the drawing matrix.
    TQvGDIAffine box{AWidth, 0, 0, -AHeight, AX, AY + AHeight};
    // Applied from the inside out: unit square to box, box through the drawing matrix, then to the
    // page, where 100,100 becomes 75,767.
    AppendMatrix(*Canvas().Out(), KPage.After(FMatrixDrawingPDF->FMatrix.After(box)));
    Canvas().ExecuteXObject(name);
    RestoreState();
}

// ---- Pattern tiles ---------------------------------------------------------------------------

// The tile is an image in a tiling pattern whose cell is the tile's pixel grid; the pattern
// matrix carries tile pixels to user units (the tile placement), then to the page.
void TQvGDIPDF::PaintTile(int AMode) {
    TPdfBuffer* out = Canvas().Out();
    if (!out) return;
    const std::string path = out->substr(std::min(FPathStart, out->size()));
    out->resize(std::min(FPathStart, out->size()));
    // With a unit box, ImageName returns the visible part as fractions of the tile, which are
    // turned into pixels below. In a 16 by 8 tile, a visible part of 8 by 4 at 4,2 comes back as
    // 0.25, 0.25, 0.5, 0.5.
    double x = 0, y = 0, iw = 1, ih = 1;
    const std::string image = FTile ? ImageName(FTile, x, y, iw, ih, false) : std::string();
    // The size is read from the entry and not judged by the name, since a fully transparent tile
    // has a size but an empty name.
    const auto found = FTile ? FImageNames.find(FTile) : FImageNames.end();
    const int w = found != FImageNames.end() ? found->second.FullW : 0;
    const int h = found != FImageNames.end() ? found->second.FullH : 0;
    // Without a usable tile nothing is filled, but the path is still kept for the stroke below.
    if (w > 0 && h > 0) {
        x *= w, y *= h, iw *= w, ih *= h; // the image's part in tile pixels
        TPdfXref* xref = FPDF->Xref();
        auto* pattern = xref->Register(std::make_unique<TPdfStream>(xref));
        TPdfDictionary& d = pattern->Attributes();
        d.AddNameItem("Type", "Pattern");
        d.AddNumberItem("PatternType", 1);
        d.AddNumberItem("PaintType", 1);
        d.AddNumberItem("TilingType", 1);
        d.AddItem("BBox", RealArray({0, 0, double(w), double(h)}));
        // Steps equal to the tile size make the cells meet without gap or overlap, even where the
        // visible part is smaller.
        d.AddNumberItem("XStep", w);
        d.AddNumberItem("YStep", h);
        // Tile pixels are y down (the matrix's page part flips them), so the image's unit
        // square goes onto its box flipped back.
        // A pattern's matrix is to the page's own space, whatever the current matrix.
        const TQvGDIAffine m = KPage.After(FMatrixDrawingPDF->FMatrix.After(FTilePlace));
        d.AddItem("Matrix", RealArray({m.A, m.B, m.C, m.D, m.E, m.F}));
        auto resources = std::make_unique<TPdfDictionary>(xref);
        // A fully transparent tile leaves the pattern without content, so the fill is made and
        // shows nothing.
        if (!image.empty()) {
            auto xobjects = std::make_unique<TPdfDictionary>(xref);
            xobjects->AddItem(image, *FPDF->GetXObject(image));
            resources->AddItem("XObject", std::move(xobjects));
            TPdfBuffer content;
            AppendMatrix(content, TQvGDIAffine{iw, 0, 0, -ih, x, y + ih});
            content += "/" + image + " Do\n";
            pattern->Stream() = content;
        }
        d.AddItem("Resources", std::move(resources));
        std::string name = "P" + std::to_string(FPatternCount++);
        _Page_GetResources(*Canvas().Page(), "Pattern")->AddItem(name, *pattern);
        ApplyAlpha(FBrush->Opacity(), 1);
        *out += "/Pattern cs /" + name + " scn\n";
        FStates.back().Fill = -1; // the next solid fill sets its colour again
        *out += path;
        FAlternateFill ? Canvas().Eofill() : Canvas().Fill();
    }
    // A tile serves one fill: the next tile may be made at the same address.
    if (FTile) FImageNames.erase(FTile);
    if (AMode & ppStroke) {
        // The fill has used up its copy of the path, so the path is written again and FPathStart
        // moved to where the new copy begins.
        FPathStart = out->size();
        *out += path;
        PaintPathAt(ppStroke);
    }
}
