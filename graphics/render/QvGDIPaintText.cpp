// The painter's texts: texts with their spans and texts on paths, compact 8-bit texts and
// texts in rectangles. A run is laid out from its start: an anchored (middle or end) run is
// measured once, after the host has replaced its text, and moved by its width once.
#include "graphics/foundation/QvGDIAffine.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
bool HasOwnY(const TQvGDITextBaseObject* AObject) {
    return AObject->TQvGDICoordObject::Count() > 0 && AObject->GetCoordY(0)->GetAssigned();
}

// The distance a run of width AWidth starts left of its anchor.
double AnchorShift(TQvGDIAlign AAlign, double AWidth) {
    if (AAlign == qgaCenter) return AWidth / 2;
    if (AAlign == qgaTrailing) return AWidth;
    return 0;
}

// The surface's fill and font, put back after a span that changed them.
struct TSavedPaint {
    TQvGDIBrushAbs Brush;
    TQvGDIFontAbs Font;
    explicit TSavedPaint(TQVGDIPlus* AGDI) {
        Brush.Assign(*AGDI->Brush());
        Font.Assign(*AGDI->Font());
    }
    void Restore(TQVGDIPlus* AGDI) const {
        AGDI->Brush()->Assign(Brush);
        AGDI->SetBrush();
        AGDI->Font()->Assign(Font);
        AGDI->SetFont();
    }
};
} // namespace

void TQvGDIPaintObjects::DrawRun(const std::string& AText, double& AX, double AY) {
    if (AText.empty()) return;
    if (!FClipText) {
        FGDI->TextOut_(AX, AY, AText);
    } else if (TQvGDIClipPathAbs* clip = FGDI->ClipPath(); !clip || !clip->AddText(AX, AY, AText)) {
        ReportSkipped(FText, qpsClipText, "text in clip paths");
        AX += FGDI->TextWidth(AText);
        return;
    }
    AX += FGDI->LastTextWidth();
}

// The text in its own font, its spans in theirs; fills are not set (a clip has no paint) and
// the surface's font is put back for the clipped object.
void TQvGDIPaintObjects::AddClipText(TQvGDITextObject* AText) {
    TQvGDIFontAbs font;
    font.Assign(*FGDI->Font());
    DoFont(AText->Font());
    FClipText = true;
    DoText(AText);
    FClipText = false;
    FGDI->Font()->Assign(font);
    FGDI->SetFont();
}

// A grid cell's text takes the cell's anchor and x (FCellText).
void TQvGDIPaintObjects::DoText(TQvGDITextObject* AObject) {
    const TQvGDIValue* ownX = AObject->GetCoordX(0);
    const bool inCell = FCellText.Text == AObject;
    const TQvGDIAlign align = inCell ? FCellText.Align : AObject->HAlign()->ValueEnum();
    double x = !inCell                 ? GetX(ownX)
               : ownX->GetValPercent() ? FCellText.X * FCoords.Width
                                       : FCellText.X;
    double y = GetY(AObject->GetCoordY(0));
    const std::string text = GetText(AObject, AObject->TextValue());
    TQvGDITextObject* const outer = FText;
    FText = AObject;
    FGDI->SetTextHAlign(qgaLeading);
    FGDI->SetTextVAlign(AObject->VAlign()->ValueEnum());
    x -= AnchorShift(align, RunWidth(AObject, text));
    if (AObject->DX()->GetAssigned()) x += GetX(AObject->DX());
    if (AObject->DY()->GetAssigned()) y += GetY(AObject->DY());
    FGDI->SetStrokeText(true); // with the stroke the text takes (none when it has none)
    DrawRun(text, x, y);
    DoTexts(AObject, x, y, align);
    FGDI->SetStrokeText(false);
    FText = outer;
}

void TQvGDIPaintObjects::DoTexts(const TQvGDITextBaseObject* AParent, double& AX, double& AY,
                                 TQvGDIAlign AAlign) {
    for (int i = 0; i < AParent->Count(); ++i) {
        TQvGDITextBaseObject* item = AParent->Items(i);
        if (!item->Visible()->GetAsBoolean()) continue;
        if (item->Type() == qgotTextPath && FClipText)
            ReportSkipped(item, qpsClipText, "text on a path in clip paths");
        else if (item->Type() == qgotTextPath)
            DoTextPath(static_cast<TQvGDITextPathObject*>(item), AAlign);
        else
            DoTextSpan(item, AX, AY, AAlign);
    }
}

// A span continues the run at the running position, or starts a new anchored chunk at its own
// x; its fill and font apply to it and its children only.
void TQvGDIPaintObjects::DoTextSpan(TQvGDITextBaseObject* ASpan, double& AX, double& AY,
                                    TQvGDIAlign AAlign) {
    const TSavedPaint saved(FGDI);
    if (ASpan->Fill()->Assigned() && !FClipText) DoFill(FText ? FText : ASpan, ASpan->Fill());
    DoSpanFont(ASpan->Font());
    const TQvGDIAlign align =
        ASpan->HAlign()->GetAssigned() ? ASpan->HAlign()->ValueEnum() : AAlign;
    if (HasOwnX(ASpan))
        AX = GetX(ASpan->GetCoordX(0)) - AnchorShift(align, RunWidth(ASpan, ASpan->TextValue()));
    if (HasOwnY(ASpan)) AY = GetY(ASpan->GetCoordY(0));
    if (ASpan->DX()->GetAssigned()) AX += GetX(ASpan->DX());
    if (ASpan->DY()->GetAssigned()) AY += GetY(ASpan->DY());
    if (ASpan->VAlign()->GetAssigned()) FGDI->SetTextVAlign(ASpan->VAlign()->ValueEnum());
    DrawRun(ASpan->TextValue(), AX, AY);
    DoTexts(ASpan, AX, AY, align);
    saved.Restore(FGDI);
}

// A text on a path: its text and spans run along the path from the start offset (a length, or
// a percentage of the path's length), anchored there as its text says; each
// span in its own fill and font.
void TQvGDIPaintObjects::DoTextPath(TQvGDITextPathObject* APath, TQvGDIAlign AAlign) {
    const TSavedPaint saved(FGDI);
    if (APath->Fill()->Assigned())
        DoFill(FText ? static_cast<TQvGDIObject*>(FText) : APath, APath->Fill());
    DoSpanFont(APath->Font());
    // The transforms of the path object the text follows place the path, not the glyphs: a path
    // of lines and curves is moved itself; one with arcs (which a matrix does not carry over)
    // is drawn under the transforms, glyphs included.
    TQvGDIPath* path = APath->Path();
    TQvGDIPath placed;
    bool underTransforms = false;
    if (const TQvGDITransforms* t = APath->Transforms(); t && t->Count() > 0) {
        const auto& commands = path->Commands();
        if (std::any_of(commands.begin(), commands.end(),
                        [](const auto& C) { return C->Command() == qgpctArcTo; })) {
            underTransforms = true;
            PushMatrix();
            ApplyTransforms(FGDI->MatrixDrawing(), t);
        } else {
            TQvGDIMatrixAffine m;
            ApplyTransforms(&m, t);
            placed.Assign(*path);
            const TQvGDIAffine& a = m.FMatrix;
            TQvGDIMatrix matrix;
            matrix.m11 = float(a.A), matrix.m12 = float(a.B), matrix.m21 = float(a.C);
            matrix.m22 = float(a.D), matrix.m31 = float(a.E), matrix.m32 = float(a.F);
            placed.Matrix(matrix);
            path = &placed;
        }
    }
    double start = APath->StartOffset()->GetAsFloat();
    if (APath->StartOffset()->GetValPercent()) {
        FGDI->MakePathResource(path, false);
        TQvGDIPathResource* resource = path->Resource();
        start = resource ? start / 100 * resource->Length() : 0;
    }
    if (!std::isfinite(start)) start = 0;
    // A text on a path holds no alignment of its own: the text's anchors it.
    double at = start - AnchorShift(AAlign, RunWidth(APath, APath->TextValue()));
    DoPath(path, false);
    FGDI->SetTextHAlign(qgaLeading);
    DrawPathRun(APath->TextValue(), at);
    for (int i = 0; i < APath->Count(); ++i)
        DoPathSpan(APath->Items(i), at);
    FGDI->SetTextPathStart(0);
    if (underTransforms) PopMatrix();
    saved.Restore(FGDI);
}

// A span inside a text on a path continues the run along the path.
void TQvGDIPaintObjects::DoPathSpan(TQvGDITextBaseObject* ASpan, double& AAt) {
    if (!ASpan->Visible()->GetAsBoolean()) return;
    const TSavedPaint saved(FGDI);
    if (ASpan->Fill()->Assigned() && !FClipText) DoFill(FText ? FText : ASpan, ASpan->Fill());
    DoSpanFont(ASpan->Font());
    DrawPathRun(ASpan->TextValue(), AAt);
    for (int i = 0; i < ASpan->Count(); ++i)
        DoPathSpan(ASpan->Items(i), AAt);
    saved.Restore(FGDI);
}

void TQvGDIPaintObjects::DrawPathRun(const std::string& AText, double& AAt) {
    if (AText.empty()) return;
    double w = 0, h = 0;
    FGDI->TextSize(AText, w, h);
    FGDI->SetTextPathStart(AAt);
    FGDI->TextPath(AText);
    AAt += w;
}

void TQvGDIPaintObjects::DoZeroText(TQvGDIZeroTextObject* AObject) {
    if (AObject->Text()->Empty()) return;
    double x = GetX(AObject->GetCoordX(0)), y = GetY(AObject->GetCoordY(0));
    // The 8-bit text goes to the surface as a zero-ended Windows-1252 buffer.
    auto buffer = std::make_unique<TQvGDIAnsiBuffer>();
    const std::string bytes = AObject->Text()->GetAnsiValue();
    const size_t n = std::min(bytes.size(), buffer->size() - 1);
    std::memcpy(buffer->data(), bytes.data(), n);
    (*buffer)[n] = 0;
    FGDI->SetTextHAlign(qgaLeading);
    FGDI->SetTextVAlign(AObject->VAlign()->ValueEnum());
    double w = 0, h = 0;
    FGDI->TextSize(*buffer, w, h);
    x -= AnchorShift(AObject->HAlign()->ValueEnum(), w);
    FGDI->TextOut_(x, y, *buffer);
}

void TQvGDIPaintObjects::DoTextRect(TQvGDITextRectObject* AObject) {
    FGDI->SetTextHAlign(qgaLeading);
    FGDI->SetTextVAlign(qgvaLeading);
    const std::string text = GetText(AObject, AObject->TextValue());
    if (text.empty()) return;
    double tw = 0, th = 0;
    FGDI->TextSize(text, tw, th);
    double x = GetX(AObject->GetCoordX(0)), y = GetY(AObject->GetCoordY(0));
    const double w = GetWidth(AObject->Width()), h = GetHeight(AObject->Height());
    switch (AObject->HAlign()->ValueEnum()) {
    case qgaCenter:
        x += w / 2 - tw / 2;
        break;
    case qgaTrailing:
        x += w - tw;
        break;
    default:
        break;
    }
    switch (AObject->VAlign()->ValueEnum()) {
    case qgvaCenter:
    case qgvaBaseline:
        y += h / 2 - th / 2;
        break;
    case qgvaTrailing:
        y += h - th;
        break;
    default:
        break;
    }
    FGDI->TextOut_(x, y, text);
}
