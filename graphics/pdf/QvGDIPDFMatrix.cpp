// Clip paths of the PDF back-end.
#include "graphics/pdf/QvGDIPDF.h"

#include <algorithm>
#include <stdexcept>

namespace {

// EndClipBitmap and EndClipGeometry end here when no clip is open; the Add methods simply return
// in that case.
[[noreturn]] void UnbalancedStack() {
    throw std::runtime_error("Unbalanced stack or queue operation");
}

} // namespace

// ---- Clip paths ------------------------------------------------------------------------------

void TQvGDIClipPathPDF::SetMatrix(double ATransX, double ATransY, double AScaleX, double AScaleY) {
    // The translation goes in before the scale, and the order matters. Both change the drawing
    // matrix of FGDI itself, which EndClipBitmap sets back to the value BeginClip kept.
    FGDI->DrawingMatrix().Translate(ATransX, ATransY);
    FGDI->DrawingMatrix().Scale(AScaleX, AScaleY);
}

// Shapes added after this gather in the stream until EndClipBitmap makes them the clip;
// EndClipGeometry lifts it. The stream length is read after SaveState, so whatever that writes
// lies before Start and survives when EndClipBitmap cuts the stream back.
void TQvGDIClipPathPDF::BeginClip() {
    FGDI->SaveState();
    const TPdfBuffer* out = FGDI->Canvas().Out();
    FStack.push_back(
        {FGDI->DrawingMatrix().FMatrix, false, false, out ? out->size() : 0, {}, {}, {}, {}, {}});
}

// Needed twice for a shape with its own clip path: before the shape and again before that path's
// shapes. IntersectShapes takes both marks off. On false no mark was set.
bool TQvGDIClipPathPDF::BeginShapes() {
    const TPdfBuffer* out = FGDI->Canvas().Out();
    if (FStack.empty() || !out) return false;
    FStack.back().Marks.push_back(out->size());
    FStack.back().Rules.push_back(FShapeEvenOdd);
    return true;
}

// The shape (from the first mark) painted white inside its clip path's shapes (from the
// second) goes to the mask content; the content stream drops both.
void TQvGDIClipPathPDF::IntersectShapes(bool AAlternateFill) {
    TPdfBuffer* out = FGDI->Canvas().Out();
    if (FStack.empty() || !out || FStack.back().Marks.size() < 2) return;
    TClip& clip = FStack.back();
    // With marks 100 and 160 in a stream of 200 bytes, the shape is bytes 100 to 159 and its clip
    // path bytes 160 to 199. The min calls keep both starts inside a stream that has become
    // shorter.
    const size_t clipStart = std::min(clip.Marks.back(), out->size());
    const bool shapeEvenOdd = clip.Rules.back();
    clip.Marks.pop_back();
    clip.Rules.pop_back();
    const size_t shapeStart = std::min(clip.Marks.back(), clipStart);
    clip.Marks.pop_back();
    clip.Rules.pop_back();
    if (!clip.Marks.empty()) {
        // Inside another cut shape: its clip path's own cut is not applied.
        out->resize(clipStart);
        FGDI->Report("Clip paths nested three deep are cut at the second level in PDF");
        return;
    }
    const std::string shape = out->substr(shapeStart, clipStart - shapeStart);
    const std::string cut = out->substr(clipStart);
    out->resize(shapeStart);
    if (shape.empty()) return;
    // Each cut stands in its own q and Q, so its clip ends before the next shape. A clip path
    // without shapes becomes an empty rectangle, which hides the shape instead of leaving it
    // uncut.
    clip.Cut += "q\n" + (cut.empty() ? std::string("0 0 0 0 re\n") : cut) +
                (AAlternateFill ? "W* n\n" : "W n\n") + shape + (shapeEvenOdd ? "f*\n" : "f\n") +
                "Q\n";
}

void TQvGDIClipPathPDF::AddRect(double AX1, double AY1, double AX2, double AY2) {
    if (FStack.empty()) return;
    FStack.back().HasShape = true;
    // Corners may come in any order: 30,40 and 10,20 are passed on as 10,20 and 30,40.
    FGDI->PathRect(std::min(AX1, AX2), std::min(AY1, AY2), std::max(AX1, AX2), std::max(AY1, AY2));
}

void TQvGDIClipPathPDF::AddRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                                     double ARy) {
    if (FStack.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathRoundRect(AX1, AY1, AX2, AY2, ARx, ARy);
}

void TQvGDIClipPathPDF::AddEllipse(double AX1, double AY1, double AX2, double AY2) {
    if (FStack.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathEllipse(AX1, AY1, AX2, AY2);
}

void TQvGDIClipPathPDF::AddCircle(double AX, double AY, double ARadius) {
    AddEllipse(AX - ARadius, AY - ARadius, AX + ARadius, AY + ARadius);
}

void TQvGDIClipPathPDF::AddPolygon(const TQvGDIPointList& APoints) {
    if (FStack.empty() || APoints.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathPolygon(APoints, true);
}

void TQvGDIClipPathPDF::AddPath(TQvGDIPath* APath) {
    if (FStack.empty() || !APath) return;
    if (FGDI->PathCommands(*APath)) FStack.back().HasShape = true;
}

bool TQvGDIClipPathPDF::AddText(double AX, double AY, const std::string& AText) {
    // Inside a shape cut by its own clip path the text cannot join the cut: left out.
    if (FStack.empty() || !FStack.back().Marks.empty()) return false;
    TClip& clip = FStack.back();
    // Text is kept out of the page stream; once there is some, EndClipBitmap builds a mask instead
    // of a path clip.
    clip.Text += FGDI->TextRunContent(AX, AY, AText);
    for (const std::string& font : FGDI->RunFonts())
        if (std::find(clip.Fonts.begin(), clip.Fonts.end(), font) == clip.Fonts.end())
            clip.Fonts.push_back(font);
    return true;
}

// The shapes become the clip; without a shape nothing shows until EndClipGeometry.
void TQvGDIClipPathPDF::EndClipBitmap(bool AAlternateFill) {
    if (FStack.empty()) UnbalancedStack();
    TClip& clip = FStack.back();
    FGDI->DrawingMatrix().FMatrix = clip.Matrix;
    clip.Clipped = true;
    TPdfCanvas& canvas = FGDI->Canvas();
    // Plain shapes alone can serve as a clip path. Cuts and text have to be painted, so they and
    // the plain shapes move into a soft mask.
    if (TPdfBuffer* out = canvas.Out(); out && (!clip.Cut.empty() || !clip.Text.empty())) {
        const std::string plain = out->substr(std::min(clip.Start, out->size()));
        out->resize(std::min(clip.Start, out->size()));
        // White is full luminosity and lets the page show; what the mask leaves unpainted counts
        // as black and hides it.
        std::string content = "1 g\n" + clip.Cut;
        if (!plain.empty()) content += plain + (AAlternateFill ? "f*\n" : "f\n");
        content += clip.Text;
        std::unique_ptr<TPdfDictionary> resources;
        if (!clip.Fonts.empty()) {
            TPdfXref* xref = canvas.Doc()->Xref();
            auto fonts = std::make_unique<TPdfDictionary>(xref);
            for (const std::string& name : clip.Fonts) {
                TPdfFont* font = canvas.Doc()->GetFont(name);
                fonts->AddItem(font->ResourceName(), *font->Data());
            }
            resources = std::make_unique<TPdfDictionary>(xref);
            resources->AddItem("Font", std::move(fonts));
        }
        canvas.WriteString("/" + FGDI->MaskName(content, std::move(resources)) + " gs\n");
        return;
    }
    if (!clip.HasShape) canvas.WriteString("0 0 0 0 re\n");
    AAlternateFill ? canvas.Eoclip() : canvas.Clip();
    // A clip operator takes effect only once the path is ended, which this does without painting
    // it.
    canvas.NewPath();
}

void TQvGDIClipPathPDF::EndClipGeometry() {
    if (FStack.empty()) UnbalancedStack();
    TClip clip = FStack.back();
    FStack.pop_back();
    if (!clip.Clipped && clip.HasShape) FGDI->Canvas().NewPath(); // drop the unused shapes
    // Pairs with the SaveState in BeginClip, which also ends the clip or mask. The matrix is set
    // afterwards so that the kept value has the last word.
    FGDI->RestoreState();
    FGDI->DrawingMatrix().FMatrix = clip.Matrix;
}
