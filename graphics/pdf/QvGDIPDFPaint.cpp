// Gradients and bitmaps of the PDF back-end. A gradient fill is an axial or radial shading
// (PDF 1.3) clipped to the shape; a bitmap is an image XObject compressed with FlateDecode, its
// alpha a soft mask (PDF 1.4).
#include "graphics/pdf/QvGDIPDF.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace {

// Drawing units to the page: x 0.75, y flipped about the 842-point page.
constexpr TQvGDIAffine KPage{0.75, 0, 0, -0.75, 0, 842};

void AppendMatrix(TPdfBuffer& AOut, const TQvGDIAffine& AM) {
    for (double v : {AM.A, AM.B, AM.C, AM.D, AM.E, AM.F}) {
        AppendReal(AOut, std::round(v * 1e6) / 1e6);
        AOut += ' ';
    }
    AOut += "cm\n";
}

std::unique_ptr<TPdfArray> RgbArray(uint32_t AColor) {
    auto a = std::make_unique<TPdfArray>(nullptr);
    for (int shift : {16, 8, 0})
        a->AddItem(std::make_unique<TPdfReal>(((AColor >> shift) & 0xFF) / 255.0));
    return a;
}

std::unique_ptr<TPdfArray> RealArray(std::initializer_list<double> AValues) {
    auto a = std::make_unique<TPdfArray>(nullptr);
    for (double v : AValues)
        a->AddItem(std::make_unique<TPdfReal>(std::round(v * 1e6) / 1e6));
    return a;
}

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
        last = std::clamp(std::max(s.FOffset, last), 0.0, 1.0);
        points.emplace_back(last, s.FColor & 0xFFFFFF);
    }
    if (points.front().first > 0) points.insert(points.begin(), {0.0, points.front().second});
    if (points.back().first < 1) points.emplace_back(1.0, points.back().second);
    if (points.size() == 2) return Interpolation(points[0].second, points[1].second);
    auto f = std::make_unique<TPdfDictionary>(nullptr);
    f->AddNumberItem("FunctionType", 3);
    f->AddItem("Domain", RealArray({0, 1}));
    auto functions = std::make_unique<TPdfArray>(nullptr);
    auto bounds = std::make_unique<TPdfArray>(nullptr);
    auto encode = std::make_unique<TPdfArray>(nullptr);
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

double MeanOpacity(const std::vector<TQvGDIGradientStopAbs>& AStops) {
    double sum = 0;
    for (const auto& s : AStops)
        sum += std::clamp(s.FOpacity, 0.0, 1.0);
    return AStops.empty() ? 1 : sum / AStops.size();
}

std::string Deflate(const std::vector<uint8_t>& AData) {
    uLongf size = compressBound(static_cast<uLong>(AData.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, AData.data(),
                  static_cast<uLong>(AData.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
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
    use = TGradientUse{};
    const TQvGDIGradientAbs* g = FGradient.get();
    if (!g || g->FStops.empty()) return; // no stops paint nothing
    for (const auto& stop : g->FStops)
        use.Stops.push_back(*stop);
    use.Place = FMatrixGradientPDF->FMatrix;
    if (AIsBoundingBox) {
        double w = AX2 - AX1, h = AY2 - AY1;
        if (w <= 0 || h <= 0) return; // a box without area has no gradient space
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
        if (use.R > 0 && len > use.R * 0.999) {
            use.FX = use.CX + dx * use.R * 0.999 / len;
            use.FY = use.CY + dy * use.R * 0.999 / len;
        }
    } else {
        return;
    }
    use.Set = true;
}

std::string TQvGDIPDF::ShadingName(const TGradientUse& AGradient) {
    TPdfXref* xref = FPDF->Xref();
    auto shading = std::make_unique<TPdfDictionary>(xref);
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
    extend->AddItem(std::make_unique<TPdfBoolean>(true));
    extend->AddItem(std::make_unique<TPdfBoolean>(true));
    shading->AddItem("Extend", std::move(extend));
    TPdfBuffer key;
    shading->WriteToStream(key);
    auto it = FShadings.find(key);
    if (it != FShadings.end()) return it->second;
    std::string name = "Sh" + std::to_string(FShadings.size());
    auto* registered = xref->Register(std::move(shading));
    _Page_GetResources(*Canvas().Page(), "Shading")->AddItem(name, *registered);
    FShadingObjects[name] = registered;
    FPDF->RequireVersion(3);
    FShadings.emplace(key, name);
    return name;
}

// The path just built is taken back out of the stream and written again for each paint.
void TQvGDIPDF::PaintGradient(int AMode) {
    TPdfBuffer* out = Canvas().Out();
    if (!out) return;
    const std::string path = out->substr(std::min(FPathStart, out->size()));
    out->resize(std::min(FPathStart, out->size()));
    if (AMode & ppFill) {
        const TGradientUse& g = FFillGradient;
        const bool degenerate = g.Radial ? g.R <= 0 : (g.X1 == g.X2 && g.Y1 == g.Y2);
        if (FBrush->Style() != qgbsGradient || g.Stops.size() == 1 || degenerate) {
            // A solid fill, or a gradient that SVG paints in one colour (its last stop).
            uint32_t colour = FBrush->Color();
            double opacity = FBrush->Opacity();
            if (FBrush->Style() == qgbsGradient) {
                colour = g.Stops.back().FColor;
                opacity *= std::clamp(g.Stops.back().FOpacity, 0.0, 1.0);
            }
            ApplyAlpha(opacity, 1);
            TGState& state = FStates.back();
            if (state.Fill != (colour & 0xFFFFFF)) {
                state.Fill = colour & 0xFFFFFF;
                Canvas().SetRGBFillColor(static_cast<TPdfColor>(colour & 0xFFFFFF));
            }
            *out += path;
            FAlternateFill ? Canvas().Eofill() : Canvas().Fill();
        } else {
            std::string name = ShadingName(g);
            SaveState();
            *out += path;
            FAlternateFill ? Canvas().Eoclip() : Canvas().Clip();
            Canvas().NewPath();
            ApplyAlpha(FBrush->Opacity() * MeanOpacity(g.Stops), 1);
            // Under a local path the drawing matrix is already in force.
            AppendMatrix(*out, FLocal ? KPage.After(g.Place)
                                      : KPage.After(FMatrixDrawingPDF->FMatrix.After(g.Place)));
            *out += "/" + name + " sh\n";
            RestoreState();
        }
    }
    if (AMode & ppStroke) {
        const TGradientUse& g = FStrokeGradient;
        const bool degenerate = g.Radial ? g.R <= 0 : (g.X1 == g.X2 && g.Y1 == g.Y2);
        uint32_t colour = FStroke->Color();
        double opacity = FStroke->Opacity();
        if (FStroke->Style() == qgssGradient && g.Set && g.Stops.size() > 1 && !degenerate) {
            // A shading pattern strokes the gradient itself.
            std::string pattern =
                PatternName(g, KPage.After(FMatrixDrawingPDF->FMatrix.After(g.Place)));
            ApplyAlpha(1, opacity * MeanOpacity(g.Stops));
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
        uint32_t saved = FStroke->Color();
        FStroke->SetColor(colour);
        ApplyAlpha(1, opacity);
        ApplyStroke();
        FStroke->SetColor(saved);
        *out += path;
        Canvas().Stroke();
    }
}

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

void TQvGDIPDF::DrawBitmap(TQvGDIBitmap* ABitmap, double AX, double AY, double AWidth,
                           double AHeight, double AOpacity) {
    if (!ABitmap || AWidth == 0 || AHeight == 0 || !Canvas().Out()) return;
    auto found = FImageNames.find(ABitmap);
    std::string name;
    if (found != FImageNames.end()) {
        name = found->second;
    } else {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        const TQvGDIPDFBitmapPixels& pixels = QvGDIPDFBitmapPixels();
        constexpr int64_t KMaxPixels = 8192LL * 8192;
        if (!pixels || !pixels(*ABitmap, w, h, rgba) || w <= 0 || h <= 0 ||
            int64_t(w) * h > KMaxPixels || rgba.size() != size_t(w) * h * 4) {
            Report("Not drawn in PDF: a bitmap without pixels");
            return;
        }
        std::vector<uint8_t> rgb, alpha;
        rgb.reserve(size_t(w) * h * 3);
        alpha.reserve(size_t(w) * h);
        bool translucent = false;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
            alpha.push_back(rgba[i + 3]);
            translucent = translucent || rgba[i + 3] != 255;
        }
        TPdfXref* xref = FPDF->Xref();
        auto image = [&](const std::vector<uint8_t>& AData, const char* ASpace) {
            auto x = std::make_unique<TPdfImage>(xref);
            x->Attributes().PdfArrayByName("Filter")->AddItem(
                std::make_unique<TPdfName>("FlateDecode"));
            x->Attributes().AddNameItem("Type", "XObject");
            x->Attributes().AddNameItem("Subtype", "Image");
            x->Attributes().AddNumberItem("Width", w);
            x->Attributes().AddNumberItem("Height", h);
            x->Attributes().AddNameItem("ColorSpace", ASpace);
            x->Attributes().AddNumberItem("BitsPerComponent", 8);
            x->Stream() = Deflate(AData);
            return x;
        };
        auto picture = image(rgb, "DeviceRGB");
        if (translucent) {
            TPdfImage* mask = xref->Register(image(alpha, "DeviceGray"));
            picture->Attributes().AddItem("SMask", *mask);
            FPDF->RequireVersion(4);
        }
        name = FPDF->AddXObjectAuto(std::move(picture), "Im");
        FImageNames.emplace(ABitmap, name);
    }
    TPdfDictionary* resources = _Page_GetResources(*Canvas().Page(), "XObject");
    if (!resources->ValueByName(name)) resources->AddItem(name, *FPDF->GetXObject(name));
    SaveState();
    ApplyAlpha(AOpacity, 1);
    // The image's unit square, first row at the top, onto the box under the drawing matrix.
    TQvGDIAffine box{AWidth, 0, 0, -AHeight, AX, AY + AHeight};
    AppendMatrix(*Canvas().Out(), KPage.After(FMatrixDrawingPDF->FMatrix.After(box)));
    Canvas().ExecuteXObject(name);
    RestoreState();
}
