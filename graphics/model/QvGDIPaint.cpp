// Brush, stroke line, stroke and font.
#include "graphics/model/QvGDIPaint.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManagerIntf.h"

#include <cmath>

namespace {

// Returns the alpha already shifted into the top byte, ready to be ORed with a colour. An opacity
// of 0.5 gives 127.5, which rounds to the even 128 and so to 0x80000000.
uint32_t AlphaOf(const TQvGDIValue* AOpacity) {
    return static_cast<uint32_t>(QvGDIRoundEven(AOpacity->GetAsFloat() * 255) & 0xFF) << 24;
}
} // namespace

// ---- TQvGDIBrush -----------------------------------------------------------------------------

TQvGDIBrush::TQvGDIBrush(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner)
    : TQvGDIGradientItem(AOwner), FColor(ABag.AddValueColor(AOwner, 0)),
      FOpacity(ABag.AddValueFloat(AOwner, 1)) {}

// The pattern is copied as a bare pointer, so both brushes then refer to the same pattern object.
void TQvGDIBrush::Assign(const TQvGDIBrush& ABrush) {
    TQvGDIGradientItem::Assign(ABrush);
    FColor->Assign(ABrush.FColor);
    FOpacity->Assign(ABrush.FOpacity);
    FPattern = ABrush.FPattern;
}

// Only colour and opacity are conditional, each deciding through its own value. The gradient is
// taken over as in Assign, and a source without a pattern leaves the present one in place.
void TQvGDIBrush::AssignConditional(const TQvGDIBrush& ABrush) {
    TQvGDIGradientItem::Assign(ABrush);
    FColor->AssignConditional(ABrush.FColor);
    FOpacity->AssignConditional(ABrush.FOpacity);
    if (ABrush.FPattern) FPattern = ABrush.FPattern;
}

// Opacity is not consulted: setting it alone does not make the fill count as assigned.
bool TQvGDIBrush::Assigned() const {
    return FColor->GetAssigned() || FGradient || (FPattern && QvGDIPatternValid(FPattern));
}

// With the prefix "fill", InheritedNames turns the two inherited entries into "fill" and
// "fill-opacity"; the second entry only adds a spelling for lookups.
const TQvGDIProperty<TQvGDIBrush> TQvGDIBrush::PropertyTable[] = {
    {"color", QvGDIGet<&TQvGDIBrush::FColor>, qpuBoth, qpkOwn, 0, true},
    {"fill", QvGDIGet<&TQvGDIBrush::FColor>, qpuFind},
    {"opacity", QvGDIGet<&TQvGDIBrush::FOpacity>, qpuBoth, qpkOwn, 1, true},
};

QVGDI_OWN_PROPERTY_LOOKUPS(TQvGDIBrush)

void TQvGDIBrush::InheritedNames(std::string_view APrefix, std::vector<std::string>& AOut) {
    QvGDIInheritedNames(PropertyTable, APrefix, AOut);
}

// Values are matched by address, not by name or content. What is not the brush's own goes to the
// pattern, and false means that nothing here took the update.
bool TQvGDIBrush::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    if (AValueId == FColor || AValueId == FOpacity) {
        AValueId->Assign(AValue);
        return true;
    }
    return FPattern && QvGDIPatternUpdateValue(FPattern, AValueId, AValue);
}

uint32_t TQvGDIBrush::GetColorARGB() const {
    return AlphaOf(FOpacity) | static_cast<uint32_t>(FColor->Value());
}

// Splits what GetColorARGB joins: 0x80FF0000 stores an opacity of 128/255, about 0.502, and the
// colour 0xFF0000. Reading it back multiplies by 255 again and rounds to 128.
void TQvGDIBrush::SetColorARGB(uint32_t AColor) {
    FOpacity->SetAsFloat((AColor >> 24) / 255.0);
    FColor->SetValue(AColor & 0x00FFFFFF);
}

// ---- TQvGDIStrokeLine ------------------------------------------------------------------------

TQvGDIStrokeLine::TQvGDIStrokeLine(TQvGDIValueOwner* AOwner)
    : FOwner(AOwner), FDashes(QvGDIMakeValue<TQvGDIValueFloatArray>(AOwner)),
      FOffset(QvGDIMakeValue<TQvGDIValue>(AOwner, qgvtFloat)),
      FStartCap(QvGDIMakeValue<TQvGDIValueEnumLineCap>(AOwner, qglctFlat)),
      FEndCap(QvGDIMakeValue<TQvGDIValueEnumLineCap>(AOwner, qglctFlat)),
      FDashCap(QvGDIMakeValue<TQvGDIValueEnumLineCap>(AOwner, qglctFlat)),
      FJoin(QvGDIMakeValue<TQvGDIValueEnumLineJoin>(AOwner, qgljtMiter)),
      FMiterLimit(QvGDIMakeValue<TQvGDIValue>(AOwner, 4.0, qgvtFloat)) {}

// Does nothing for a line without an owner, or whose owner has no manager.
void TQvGDIStrokeLine::MarkDirty() const {
    if (TQvGDIManagerIntf* m = FOwner ? FOwner->OwnerManager() : nullptr) m->SetDirty(true);
}

// Replaces the whole dash list rather than appending to it; an empty list makes the line solid.
void TQvGDIStrokeLine::Add(const std::vector<double>& ADashes) {
    FDashes->SetValue(ADashes);
    MarkDirty();
}

// FOwner is not copied, so this line goes on reporting changes to its own drawing.
void TQvGDIStrokeLine::Assign(const TQvGDIStrokeLine& AStrokeLine) {
    FDashes->Assign(AStrokeLine.FDashes.get());
    FOffset->Assign(AStrokeLine.FOffset.get());
    FStartCap->Assign(AStrokeLine.FStartCap.get());
    FEndCap->Assign(AStrokeLine.FEndCap.get());
    FDashCap->Assign(AStrokeLine.FDashCap.get());
    FJoin->Assign(AStrokeLine.FJoin.get());
    FMiterLimit->Assign(AStrokeLine.FMiterLimit.get());
}

bool TQvGDIStrokeLine::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    // The array serves only to compare addresses; the write goes through AValueId, as its elements
    // point to const.
    const TQvGDIValue* mine[] = {FDashes.get(),  FOffset.get(), FStartCap.get(),  FEndCap.get(),
                                 FDashCap.get(), FJoin.get(),   FMiterLimit.get()};
    for (const TQvGDIValue* v : mine)
        if (v == AValueId) {
            AValueId->Assign(AValue);
            return true;
        }
    return false;
}

// Looks at the values, not at their assigned flags, so a value explicitly set to its default still
// counts as default.
bool TQvGDIStrokeLine::IsDefault() const {
    return FDashes->Count() == 0 && FOffset->GetAsFloat() == 0 && FStartCap->Value() == qglctFlat &&
           FEndCap->Value() == qglctFlat && FDashCap->Value() == qglctFlat &&
           FJoin->Value() == qgljtMiter && FMiterLimit->GetAsFloat() == 4;
}

// Lengths alternate between dash and gap: {10, 3, 3, 3} draws 10, skips 3, draws 3, skips 3.
// Offset, caps and join stay as they are.
void TQvGDIStrokeLine::SetStdDash(TQvGDIStrokeLineDash ADash) {
    switch (ADash) {
    case qgsldNone:
        return Add({});
    case qgsldDash:
        return Add({10, 3});
    case qgsldDot:
        return Add({3, 3});
    case qgsldDashDot:
        return Add({10, 3, 3, 3});
    case qgsldDashDotDot:
        return Add({10, 3, 3, 3, 3, 3});
    }
}

void TQvGDIStrokeLine::SetAsString(const std::string& AText) {
    std::vector<std::string> parts;
    std::string part;
    // The added blank ends the last number, so "10,3" yields both parts without a flush after the
    // loop.
    for (char c : AText + ' ') {
        if (c == ' ' || c == ',') {
            // Skipping empty parts lets runs such as ", " count as one separator.
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    // A single number or an empty text keeps the old dashes; to clear them, use
    // SetStdDash(qgsldNone).
    if (parts.size() < 2) return;
    std::vector<double> dashes;
    for (const std::string& p : parts) {
        double x = 0;
        // Every part is parsed before Add is called, so "10,x" leaves the old list whole rather
        // than half replaced.
        if (!XmlTryStrToFloat(p, x)) return;
        dashes.push_back(x);
    }
    Add(dashes);
    MarkDirty();
}

// ---- TQvGDIStroke ----------------------------------------------------------------------------

TQvGDIStroke::TQvGDIStroke(TQvGDIValueOwner* AOwner)
    : TQvGDIGradientItem(AOwner), FColor(AOwner, 0xFFFFFF), FWidth(AOwner, 1.0, qgvtFloat),
      FOpacity(AOwner, 1.0, qgvtFloat) {}

TQvGDIStroke::~TQvGDIStroke() = default;

// The opacity is copied with the colour and width: a copied stroke looks like its source.
void TQvGDIStroke::Assign(const TQvGDIStroke& AStroke) {
    TQvGDIGradientItem::Assign(AStroke);
    FColor.Assign(&AStroke.FColor);
    FWidth.Assign(&AStroke.FWidth);
    FOpacity.Assign(&AStroke.FOpacity);
    // Copies into a line of this stroke's own, made if needed, so two strokes do not share one.
    if (AStroke.FLine) AddLine()->Assign(*AStroke.FLine);
}

void TQvGDIStroke::AssignConditional(const TQvGDIStroke& AStroke) {
    TQvGDIGradientItem::Assign(AStroke);
    FColor.AssignConditional(&AStroke.FColor);
    FWidth.AssignConditional(&AStroke.FWidth);
    FOpacity.AssignConditional(&AStroke.FOpacity);
    // The line is not merged value by value: all seven of its values are overwritten when the
    // source has one.
    if (AStroke.FLine) AddLine()->Assign(*AStroke.FLine);
}

const TQvGDIProperty<TQvGDIStroke> TQvGDIStroke::PropertyTable[] = {
    {"color", QvGDIGet<&TQvGDIStroke::FColor>, qpuBoth, qpkOwn, 4278190080.0, true}, // none
    {"stroke", QvGDIGet<&TQvGDIStroke::FColor>, qpuFind},
    {"width", QvGDIGet<&TQvGDIStroke::FWidth>, qpuBoth, qpkOwn, 1, true},
    {"opacity", QvGDIGet<&TQvGDIStroke::FOpacity>, qpuBoth, qpkOwn, 1, true},
};

// The values live inside the stroke, so the pointers FindValue returns are valid only as long as
// the stroke is.
QVGDI_OWN_PROPERTY_LOOKUPS(TQvGDIStroke)

void TQvGDIStroke::InheritedNames(std::string_view APrefix, std::vector<std::string>& AOut) {
    QvGDIInheritedNames(PropertyTable, APrefix, AOut);
}

bool TQvGDIStroke::UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue) {
    if (AValueId == &FColor || AValueId == &FWidth || AValueId == &FOpacity) {
        AValueId->Assign(AValue);
        return true;
    }
    // Does not create a line: without one, none of its values can be the one meant.
    return FLine && FLine->UpdateValue(AValueId, AValue);
}

// Makes the line on first use and returns the same one afterwards. The stroke owns it, so the
// pointer ends with RemoveLine or the stroke.
TQvGDIStrokeLine* TQvGDIStroke::AddLine() {
    if (!FLine)
        FLine = QvGDIArenaNew<TQvGDIStrokeLine>(FOwner ? FOwner->OwnerArena() : nullptr, FOwner);
    return FLine.get();
}

uint32_t TQvGDIStroke::GetColorARGB() const {
    return AlphaOf(&FOpacity) | static_cast<uint32_t>(FColor.GetAsInteger());
}

void TQvGDIStroke::SetColorARGB(uint32_t AColor) {
    FOpacity.SetAsFloat((AColor >> 24) / 255.0);
    FColor.SetAsInteger(static_cast<int32_t>(AColor & 0x00FFFFFF));
}

// ---- Fonts -----------------------------------------------------------------------------------

TQvGDIFont::TQvGDIFont(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner)
    : FName(ABag.AddValueString(AOwner, "Arial")), FSize(ABag.AddValueFloat(AOwner, 12)),
      FBold(ABag.AddValueBoolean(AOwner, false)), FItalic(ABag.AddValueBoolean(AOwner, false)),
      FLetterSpacing(QvGDIMakeValue<TQvGDIValue>(AOwner, 0.0, qgvtFloat)),
      FDecoration(QvGDIMakeValue<TQvGDIValueInteger>(AOwner, 0)) {}

TQvGDIFont::~TQvGDIFont() = default;

void TQvGDIFont::Assign(const TQvGDIFont& AFont) {
    FName->Assign(AFont.FName);
    FSize->Assign(AFont.FSize);
    FBold->Assign(AFont.FBold);
    FItalic->Assign(AFont.FItalic);
    FLetterSpacing->Assign(AFont.FLetterSpacing.get());
    FDecoration->Assign(AFont.FDecoration.get());
    // Copied along with the values because it decides what an unflagged value means: inherited, or
    // the font's own.
    FInherits = AFont.FInherits;
}

// Clears flags only; the stored values, such as "Arial" and 12, remain. Call it before setting
// what an element gives, or those settings lose their flags too.
void TQvGDIFont::Inherit() {
    FName->SetAssigned(false);
    FSize->SetAssigned(false);
    FBold->SetAssigned(false);
    FItalic->SetAssigned(false);
    FLetterSpacing->SetAssigned(false);
    FDecoration->SetAssigned(false);
    FInherits = true;
}

// FInherits is left alone, so the target keeps its own way of treating unflagged values.
void TQvGDIFont::AssignConditional(const TQvGDIFont& AFont) {
    FName->AssignConditional(AFont.FName);
    FSize->AssignConditional(AFont.FSize);
    FBold->AssignConditional(AFont.FBold);
    FItalic->AssignConditional(AFont.FItalic);
    FLetterSpacing->AssignConditional(AFont.FLetterSpacing.get());
    FDecoration->AssignConditional(AFont.FDecoration.get());
}

// A size and family have no default of their own (NaN): they come from the group or the view.
const TQvGDIProperty<TQvGDIFont> TQvGDIFont::PropertyTable[] = {
    {"font-size", QvGDIGet<&TQvGDIFont::FSize>, qpuBoth, qpkOwn, NAN, true},
    {"font-family", QvGDIGet<&TQvGDIFont::FName>, qpuBoth, qpkOwn, NAN, true},
    {"bold", QvGDIGet<&TQvGDIFont::FBold>, qpuFind},
    {"font-weight", QvGDIGet<&TQvGDIFont::FBold>, qpuBoth, qpkOwn, 0, true},
    {"italic", QvGDIGet<&TQvGDIFont::FItalic>, qpuFind},
    {"font-style", QvGDIGet<&TQvGDIFont::FItalic>, qpuBoth, qpkOwn, 0, true},
    {"letter-spacing", QvGDIGet<&TQvGDIFont::FLetterSpacing>, qpuBoth, qpkOwn, 0, true},
    {"text-decoration", QvGDIGet<&TQvGDIFont::FDecoration>},
};

// Both "bold" and "font-weight" find FBold, but it is named "font-weight", since qpuFind entries
// name nothing. "text-decoration" is found and named, yet not marked inherited, so InheritedNames
// omits it.
QVGDI_OWN_PROPERTY_LOOKUPS(TQvGDIFont)

void TQvGDIFont::InheritedNames(std::string_view APrefix, std::vector<std::string>& AOut) {
    QvGDIInheritedNames(PropertyTable, APrefix, AOut);
}

// The base is constructed first, so the colour is added to the bag after the font's own values.
TQvGDIFontColor::TQvGDIFontColor(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner)
    : TQvGDIFont(ABag, AOwner), FColor(ABag.AddValueColor(AOwner, 0)) {}

TQvGDIValue* TQvGDIFontColor::FindValue(const std::string& AName) const {
    if (TQvGDIValue* v = TQvGDIFont::FindValue(AName)) return v;
    // The colour is not in PropertyTable, so FindValueName returns an empty name for it and
    // InheritedNames does not list it.
    return AName == "qv:fontcolor" ? FColor : nullptr;
}
