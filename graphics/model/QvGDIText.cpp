// Texts with spans, text rectangles, texts on a path and compact texts.
#include "graphics/model/QvGDIText.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIManager.h"

#include <cmath>
#include <functional>

// ---- Text base -------------------------------------------------------------------------------

namespace {
// The assigned flags of a text's position, put back after its geometry changed: a span without
// a position of its own continues the run, and moving or scaling it must not give it one.
class TKeepPositionFlags {
public:
    // Notes the assigned flags of point 0 on entry and writes them back when the scope ends. The
    // two axes are kept apart, since a span may have been given an x but no y, or the reverse.
    explicit TKeepPositionFlags(TQvGDITextBaseObject& AObject) : FObject(AObject) {
        // The qualified call asks for the number of points; plain Count() on a text object is the
        // number of child spans. Without a point there is nothing to save, and FHas stays false so
        // that the destructor leaves the coordinates alone.
        if (AObject.TQvGDICoordObject::Count() == 0) return;
        FHas = true;
        FX = AObject.GetCoordX(0)->GetAssigned();
        FY = AObject.GetCoordY(0)->GetAssigned();
    }
    ~TKeepPositionFlags() {
        if (!FHas) return;
        FObject.GetCoordX(0)->SetAssigned(FX);
        FObject.GetCoordY(0)->SetAssigned(FY);
    }
    // A copy would write the same flags back a second time, at the end of its own scope.
    TKeepPositionFlags(const TKeepPositionFlags&) = delete;
    TKeepPositionFlags& operator=(const TKeepPositionFlags&) = delete;

private:
    TQvGDITextBaseObject& FObject;
    bool FHas = false, FX = false, FY = false;
};
} // namespace

TQvGDITextBaseObject::TQvGDITextBaseObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                           TQvGDIObjectType AKind)
    : TQvGDIFontObject(AManager, AGroup, AKind) {
    // A text has one point, its anchor. X(0), Y(0) and GetCoordX(0) throughout this file rely on
    // it being there.
    SetCoordSize(1);
}

TQvGDITextBaseObject::~TQvGDITextBaseObject() {
    // Cleared directly and not through ClearChildren: the derived part is already gone here, so
    // the ChildrenCleared notice could reach only the empty base version.
    FItems.clear();
}

// Called from the constructors of the derived kinds. With AFull false only FText is made and the
// offset and alignment pointers stay null, so code shared by the text kinds has to test them
// before use.
void TQvGDITextBaseObject::AddTextValues(bool AFull) {
    FText = AddValueString(this, "");
    if (!AFull) return;
    FDX = AddValueFloat(this, 0);
    FDY = AddValueFloat(this, 0);
    FHAlign = static_cast<TQvGDIValueEnumAlign*>(AddValueEnum(this, qgvetAlign, qgaLeading));
    FVAlign =
        static_cast<TQvGDIValueEnumVertAlign*>(AddValueEnum(this, qgvetVertAlign, qgvaBaseline));
}

// FItems owns the new span; the returned pointer is for filling it in. It survives further
// appends, because the vector moves only the owning pointers, but it ends with ClearChildren.
TQvGDITextSpanObject* TQvGDITextBaseObject::AppendSpan() {
    // In the drawing's arena, like the text itself.
    auto span = QvGDIArenaNew<TQvGDITextSpanObject>(ValueArena(), FManager, FGroup);
    auto* p = span.get();
    FItems.push_back(std::move(span));
    return p;
}

// The notice follows the clearing so that a derived text can drop pointers into the old tree;
// TQvGDITextObject resets its target there.
void TQvGDITextBaseObject::ClearChildren() {
    FItems.clear();
    ChildrenCleared();
}

// The qualified call bypasses the virtual Assign, which would also copy the source's children.
void TQvGDITextBaseObject::AssignOwn(const TQvGDITextBaseObject& ASource) {
    TQvGDIFontObject::Assign(&ASource);
}

void TQvGDITextBaseObject::Assign(const TQvGDIValues* AValues) {
    auto* src = dynamic_cast<const TQvGDITextBaseObject*>(AValues);
    // Assigning to itself has to stop here, since ClearChildren below would destroy the very
    // children that are to be copied.
    if (src == this) return;
    TQvGDIFontObject::Assign(AValues);
    ClearChildren();
    // A source that is not a text still goes through the font object's Assign, but it has no
    // children to give, so this text ends up without any.
    if (!src) return;
    // Each child as its own kind: a text on a path stays one.
    for (const auto& child : src->FItems) {
        std::unique_ptr<TQvGDITextBaseObject> copy;
        if (child->Type() == qgotTextPath)
            copy = QvGDIArenaNew<TQvGDITextPathObject>(ValueArena(), FManager, FGroup);
        else
            copy = QvGDIArenaNew<TQvGDITextSpanObject>(ValueArena(), FManager, FGroup);
        // Virtual and recursive: the copy takes over its own children in the same way, and a text
        // on a path also brings its path, start offset and reference.
        copy->Assign(child.get());
        FItems.push_back(std::move(copy));
    }
}

// Unlike Assign, this leaves the children on both sides alone. The offsets are not among the
// values copied here.
void TQvGDITextBaseObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDIFontObject::AssignConditional(AValues);
    auto* src = dynamic_cast<const TQvGDITextBaseObject*>(AValues);
    if (!src || src == this) return;
    // Either side may be a text on a path, whose alignments are null; such a pair is passed over.
    auto copy = [](TQvGDIValue* ADest, const TQvGDIValue* ASource) {
        if (ADest && ASource) ADest->AssignConditional(ASource);
    };
    copy(FHAlign, src->FHAlign);
    copy(FVAlign, src->FVAlign);
    copy(FText, src->FText);
}

const TQvGDIProperty<TQvGDITextBaseObject> TQvGDITextBaseObject::PropertyTable[] = {
    {"text", QvGDIGet<&TQvGDITextBaseObject::FText>},
    {"x", QvGDICoordX<0>, qpuBoth, qpkNumber},
    {"y", QvGDICoordY<0>, qpuBoth, qpkNumber},
    {"dx", QvGDIGet<&TQvGDITextBaseObject::FDX>, qpuBoth, qpkNumber},
    {"dy", QvGDIGet<&TQvGDITextBaseObject::FDY>, qpuBoth, qpkNumber},
    {"halign", QvGDIGet<&TQvGDITextBaseObject::FHAlign>},
    {"text-anchor", QvGDIGet<&TQvGDITextBaseObject::FHAlign>, qpuFind},
    {"vertical-align", QvGDIGet<&TQvGDITextBaseObject::FVAlign>, qpuFind},
    {"valign", QvGDIGet<&TQvGDITextBaseObject::FVAlign>, qpuName},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDITextBaseObject, TQvGDIFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDITextBaseObject, TQvGDIFontObject)

void TQvGDITextBaseObject::Move(double ADx, double ADy) {
    // Declared first so that it is destroyed last, after the coordinates have changed. Each
    // child's Move makes a keeper for its own flags.
    const TKeepPositionFlags keep(*this);
    TQvGDICoordObject::Move(ADx, ADy);
    for (const auto& child : FItems)
        child->Move(ADx, ADy);
}

// Children hold positions in the same coordinates as their parent, not relative to it, so they
// turn about the same centre by the same angle.
void TQvGDITextBaseObject::Rotate(double AAngle, double ACx, double ACy) {
    const TKeepPositionFlags keep(*this);
    TQvGDICoordObject::Rotate(AAngle, ACx, ACy);
    for (const auto& child : FItems)
        child->Rotate(AAngle, ACx, ACy);
}

void TQvGDITextBaseObject::Scale(double AScaleX, double AScaleY) {
    const TKeepPositionFlags keep(*this);
    TQvGDICoordObject::Scale(AScaleX, AScaleY);
    // The offsets are distances and scale with the text: a dx of 4 under an x factor of 2 becomes
    // 8. A text on a path has no offsets, hence the tests.
    if (FDX) FDX->SetAsFloat(FDX->GetAsFloat() * AScaleX);
    if (FDY) FDY->SetAsFloat(FDY->GetAsFloat() * AScaleY);
    for (const auto& child : FItems)
        child->Scale(AScaleX, AScaleY);
}

void TQvGDITextBaseObject::Matrix(const TQvGDIMatrix& AMatrix) {
    const TKeepPositionFlags keep(*this);
    TQvGDIFontObject::Matrix(AMatrix);
    for (const auto& child : FItems)
        child->Matrix(AMatrix);
}

// ---- Span, text rectangle, text on a path ----------------------------------------------------

TQvGDITextSpanObject::TQvGDITextSpanObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDITextBaseObject(AManager, AGroup, qgotTextSpan) {
    AddTextValues(true);
}

const TQvGDIProperty<TQvGDITextSpanObject> TQvGDITextSpanObject::PropertyTable[] = {
    {"x", QvGDICoordX<0>, qpuFile, qpkGiven},
    {"y", QvGDICoordY<0>, qpuFile, qpkGiven},
};

QVGDI_SPELLED_PROPERTIES(TQvGDITextSpanObject, TQvGDITextBaseObject)

TQvGDITextRectObject::TQvGDITextRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDITextBaseObject(AManager, AGroup, qgotTextRect) {
    AddTextValues(true);
    FWidth = AddValueFloat(this, 50);
    FHeight = AddValueFloat(this, 25);
}

// The 50 and 25 repeat the sizes set in the constructor; change both places together.
const TQvGDIProperty<TQvGDITextRectObject> TQvGDITextRectObject::PropertyTable[] = {
    {"width", QvGDIGet<&TQvGDITextRectObject::FWidth>, qpuFile, qpkNumber, 50},
    {"height", QvGDIGet<&TQvGDITextRectObject::FHeight>, qpuFile, qpkNumber, 25},
};

QVGDI_SPELLED_PROPERTIES(TQvGDITextRectObject, TQvGDITextBaseObject)

TQvGDITextPathObject::TQvGDITextPathObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDITextBaseObject(AManager, AGroup, qgotTextPath), FPath(std::make_unique<TQvGDIPath>()),
      FStartOffset(std::make_unique<TQvGDIValue>(this, 0.0, qgvtFloat)) {
    // Makes the text value only. DX, DY, HAlign and VAlign therefore return null for this kind.
    AddTextValues(false);
}

// Defined here and not in the header, where TQvGDIPath is only declared: destroying the unique_ptr
// needs the complete type.
TQvGDITextPathObject::~TQvGDITextPathObject() = default;

void TQvGDITextPathObject::Assign(const TQvGDIValues* AValues) {
    TQvGDITextBaseObject::Assign(AValues);
    // The base has copied the text and the spans. The path, the start offset and the reference are
    // separate members outside the value list, so they are copied by hand.
    if (auto* src = dynamic_cast<const TQvGDITextPathObject*>(AValues); src && src != this) {
        FPath->Assign(*src->FPath);
        FStartOffset->Assign(src->FStartOffset.get());
        FHRef = src->FHRef;
    }
}

void TQvGDITextPathObject::AssignConditional(const TQvGDIValues* AValues) {
    TQvGDITextBaseObject::AssignConditional(AValues);
    if (auto* src = dynamic_cast<const TQvGDITextPathObject*>(AValues); src && src != this) {
        // The geometry and the id it came from are replaced together, so they keep matching; only
        // the start offset is taken conditionally.
        FPath->Assign(*src->FPath);
        FStartOffset->AssignConditional(src->FStartOffset.get());
        FHRef = src->FHRef;
    }
}

const TQvGDIProperty<TQvGDITextPathObject> TQvGDITextPathObject::PropertyTable[] = {
    {"startOffset", QvGDIGet<&TQvGDITextPathObject::FStartOffset>},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDITextPathObject, TQvGDITextBaseObject)

// ---- Text ------------------------------------------------------------------------------------

TQvGDITextObject::TQvGDITextObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDITextBaseObject(AManager, AGroup, qgotText) {
    AddTextValues(true);
}

TQvGDITextPathObject* TQvGDITextObject::AddPath() {
    auto path = std::make_unique<TQvGDITextPathObject>(FManager, FGroup);
    auto* p = path.get();
    FItems.push_back(std::move(path));
    return p;
}

// Only stores the measured size, from which GetBounds builds its box. Until the first call both
// are zero and the box shrinks to the anchor point.
void TQvGDITextObject::SetBounds(double AWidth, double AHeight) {
    FPWidth = AWidth;
    FPHeight = AHeight;
}

// Places the measured box around the anchor. With x = 100 and a width of 40, centre gives 80 to
// 120 and trailing gives 60 to 100.
bool TQvGDITextObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    const double x = X(0), y = Y(0), w = FPWidth, h = FPHeight;
    switch (FHAlign->Value()) {
    case qgaCenter:
        AX1 = x - w / 2, AX2 = x - w / 2 + w;
        break;
    case qgaTrailing:
        AX1 = x - w, AX2 = x;
        break;
    default:
        AX1 = x, AX2 = x + w;
    }
    switch (FVAlign->Value()) {
    case qgvaLeading:
        AY1 = y, AY2 = y + h;
        break;
    case qgvaCenter:
        AY1 = y - h / 2, AY2 = y - h / 2 + h;
        break;
    case qgvaTrailing:
        AY1 = y - h, AY2 = y;
        break;
    default:
        // On the baseline, four fifths of the height lie above the anchor and one fifth below: y =
        // 50 and a height of 20 give 34 to 54.
        AY1 = y - 0.8 * h, AY2 = y + 0.2 * h;
    }
    return true;
}

TQvGDITextBaseObject* TQvGDITextObject::FindText(TQvGDIFont* AFont) {
    if (AFont) AFont->AssignConditional(FFont);
    // Without children the text itself is the answer even when it is empty, so callers that need
    // real text check the result. When there are children but none that the search reaches has
    // text, the result is null.
    if (!TextValue().empty() || FItems.empty()) return this;
    // Walks depth first in list order. A text on a path is tested itself, but only spans are
    // searched further down.
    std::function<TQvGDITextBaseObject*(TQvGDITextBaseObject*)> visit =
        [&](TQvGDITextBaseObject* AObject) -> TQvGDITextBaseObject* {
        for (const auto& child : AObject->FItems) {
            if (AFont) AFont->AssignConditional(*child->Font());
            if (!child->TextValue().empty()) return child.get();
            if (child->Type() == qgotTextSpan)
                if (auto* found = visit(child.get())) return found;
        }
        return nullptr;
    };
    return visit(this);
}

TQvGDITextBaseObject* TQvGDITextObject::FindText(const std::string& AText) {
    if (TextValue() == AText) return this;
    std::function<TQvGDITextBaseObject*(TQvGDITextBaseObject*)> visit =
        [&](TQvGDITextBaseObject* AObject) -> TQvGDITextBaseObject* {
        for (const auto& child : AObject->FItems) {
            if (child->TextValue() == AText) return child.get();
            if (child->Type() == qgotTextSpan)
                if (auto* found = visit(child.get())) return found;
        }
        return nullptr;
    };
    return visit(this);
}

bool TQvGDITextObject::SetTarget(const std::string& AText) {
    TQvGDITextBaseObject* found = FindText(AText);
    // When nothing matches, the earlier target stays in force and the caller learns of it through
    // the false result.
    if (found) FTarget = found;
    return found != nullptr;
}

bool TQvGDITextObject::SetTarget() {
    TQvGDITextBaseObject* found = FindText(static_cast<TQvGDIFont*>(nullptr));
    // FindText may hand back this object with an empty text, which does not count as a target.
    if (found && !found->TextValue().empty()) {
        FTarget = found;
        return true;
    }
    return false;
}

void TQvGDITextObject::SetPlainText(const std::string& AText) {
    TQvGDITextBaseObject* target = FTarget;
    if (!target) {
        target = FindText(static_cast<TQvGDIFont*>(nullptr));
        // With no text anywhere to replace, the new text goes into the object itself.
        if (!target || target->TextValue().empty()) target = this;
    }
    target->FText->SetValue(AText);
}

// Joins the own text and those of all descendants, depth first and with no separator: lines "ab"
// and "cd" set by SetLines come back as "abcd". Unlike FindText, it also goes into the spans of a
// text on a path.
std::string TQvGDITextObject::GetPlainText() const {
    std::string text = TextValue();
    std::function<void(const TQvGDITextBaseObject*)> collect = [&](const TQvGDITextBaseObject* o) {
        for (const auto& child : o->FItems) {
            text += child->TextValue();
            collect(child.get());
        }
    };
    collect(this);
    return text;
}

TQvGDITextSpanObject* TQvGDITextObject::NewLineSpan(double AY) {
    auto span = std::make_unique<TQvGDITextSpanObject>(FManager, FGroup);
    // Assign would be wrong here: it would copy the existing children of this text into the new
    // span as well.
    span->AssignOwn(*this);
    span->GetCoordY(0)->SetAsFloat(AY);
    auto* p = span.get();
    FItems.push_back(std::move(span));
    return p;
}

void TQvGDITextObject::SetLines(const std::vector<std::string>& ALines, int) {
    // The spans carry the text from here on, so the own text is emptied. An empty list ends after
    // this step and leaves the children as they are.
    FText->SetValue("");
    if (ALines.empty()) return;
    ClearChildren();
    // With a font size of 12 the step is 15, so a text at y = 100 gets its lines at 100, 115 and
    // 130.
    const double step = 1.25 * FFont.Size()->GetAsFloat();
    for (size_t i = 0; i < ALines.size(); ++i)
        NewLineSpan(Y(0) + double(i) * step)->FText->SetValue(ALines[i]);
}

void TQvGDITextObject::SetLinesEx(const std::vector<std::string>& ALines,
                                  const std::vector<double>& APositions) {
    FText->SetValue("");
    if (ALines.empty()) return;
    ClearChildren();
    const double step = 1.25 * FFont.Size()->GetAsFloat();
    for (size_t line = 0; line < ALines.size(); ++line) {
        const std::string& text = ALines[line];
        const double y = Y(0) + double(line) * step;
        double x = X(0);
        TQvGDIAlign align = qgaLeading;
        size_t part = 0, start = 0;
        // Runs one step past the last character so that the final part is flushed too. For "A\rB"
        // with positions {100}, "A" becomes a leading span at X(0) and "B" a trailing span at 100.
        for (size_t i = 0; i <= text.size(); ++i) {
            // The length test comes first, so a backslash at the very end is not followed by a
            // read past it. A backslash before another letter is ordinary text.
            const bool code = i + 1 < text.size() && text[i] == '\\' &&
                              (text[i + 1] == 'l' || text[i + 1] == 'c' || text[i + 1] == 'r');
            if (!code && i < text.size()) continue;
            // The first part stands at X(0) and part n at APositions[n - 1], so there is room for
            // one part more than there are positions. Text in parts beyond that is left out.
            if (part <= APositions.size()) {
                TQvGDITextSpanObject* span = NewLineSpan(y);
                span->GetCoordX(0)->SetAsFloat(x);
                span->FHAlign->SetValue(align);
                span->FText->SetValue(text.substr(start, i - start));
            }
            if (!code) break;
            // The code sets the alignment of the part that follows it; the part before it has
            // already been written with its own.
            align = text[i + 1] == 'l' ? qgaLeading : text[i + 1] == 'c' ? qgaCenter : qgaTrailing;
            if (part < APositions.size()) x = APositions[part];
            ++part;
            start = i + 2;
            // Together with the loop's own increment this steps over both characters of the code.
            ++i;
        }
    }
}

void TQvGDITextObject::SetExtText(const std::string& AText) {
    ClearChildren();
    if (AText.find('\\') == std::string::npos) {
        FText->SetValue(AText);
        return;
    }
    // A text that is bold as a whole needs no span: "\Bsum\b" becomes "sum" with the object's own
    // font set to bold. Any further backslash inside sends it to the general walk below.
    if (AText.size() >= 4 && AText.starts_with("\\B") && AText.ends_with("\\b") &&
        AText.substr(2, AText.size() - 4).find('\\') == std::string::npos) {
        FText->SetValue(AText.substr(2, AText.size() - 4));
        FFont.Bold()->SetAsBoolean(true);
        return;
    }
    // The object of the run being collected. For "a\Bb\nc" at y = 50 and font size 10, this text
    // gets "a", a bold span gets "b" on the same line, and a second span, still bold, gets "c" at
    // y = 60.
    TQvGDITextBaseObject* current = this;
    std::string part;
    size_t i = 0;
    while (i < AText.size()) {
        const size_t slash = AText.find('\\', i);
        if (slash == std::string::npos) {
            part += AText.substr(i);
            break;
        }
        part += AText.substr(i, slash - i);
        // The backslash itself is dropped; the text before it is already in part and is written
        // after the loop.
        if (slash + 1 >= AText.size()) break; // a trailing backslash ends the walk
        const char code = AText[slash + 1];
        i = slash + 2;
        if (code != 'B' && code != 'b' && code != 'n') {
            // Unknown code: reported, and kept in the text as written.
            if (FManager)
                FManager->Error("Unknown text code \\" + std::string(1, code) + " in \"" + AText +
                                "\"");
            part += '\\';
            part += code;
            continue;
        }
        // What was collected belongs to the object before the code, so it is written before
        // current moves on to the new span.
        current->FText->SetValue(part);
        part.clear();
        TQvGDITextSpanObject* span = AppendSpan();
        // Each span starts from the font of the one before it, which is how bold carries on across
        // "\n" until "\b" ends it.
        span->FFont.Assign(current->FFont);
        double x = current->X(0), y = current->Y(0);
        // One font size per line here, not the 1.25 used by SetLines.
        if (code == 'n') y += current->FFont.Size()->GetAsFloat();
        span->SetCoords(0, x, y);
        // A bold or plain span continues its line after the text before it: its x holds the
        // line's start but is not assigned, so the painter runs it on from the previous
        // span's advance instead of drawing it over the line's start.
        if (code != 'n') span->GetCoordX(0)->SetAssigned(false);
        if (code == 'B') span->FFont.Bold()->SetAsBoolean(true);
        if (code == 'b') span->FFont.Bold()->SetAsBoolean(false);
        current = span;
    }
    current->FText->SetValue(part);
}

void TQvGDITextObject::Simplify() {
    // Only a lone plain span without children qualifies; a text on a path would lose its path, and
    // nested spans would be lost with their parent.
    if (FItems.size() != 1 || FItems[0]->Type() != qgotTextSpan || FItems[0]->Count() > 0) return;
    // Has to come before ClearChildren, which destroys the span being read.
    AssignConditional(FItems[0].get());
    ClearChildren();
}

void TQvGDITextObject::DeltaMoveVert(double ADy) {
    // Each y is shifted from its own value, so line spacing is kept: lines at 100 and 115 moved by
    // 10 stand at 110 and 125. The raw setter leaves the notification to the single MarkDirty at
    // the end.
    GetCoordY(0)->SetRawAsFloat(Y(0) + ADy);
    for (const auto& child : FItems)
        child->GetCoordY(0)->SetRawAsFloat(child->Y(0) + ADy);
    MarkDirty();
}

// ---- Compact text and numeric text -----------------------------------------------------------

TQvGDIZeroTextObject::TQvGDIZeroTextObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIFontObject(AManager, AGroup, qgotZeroText) {
    SetCoordSize(1);
    // Built on the font object and not on the text base, so there are no child spans or offsets,
    // and the three values are made here instead of through AddTextValues.
    FText = AddValueZString(this);
    FHAlign = static_cast<TQvGDIValueEnumAlign*>(AddValueEnum(this, qgvetAlign, qgaLeading));
    FVAlign =
        static_cast<TQvGDIValueEnumVertAlign*>(AddValueEnum(this, qgvetVertAlign, qgvaBaseline));
}

const TQvGDIProperty<TQvGDIZeroTextObject> TQvGDIZeroTextObject::PropertyTable[] = {
    {"text", QvGDIGet<&TQvGDIZeroTextObject::FText>},
    {"x", QvGDICoordX<0>, qpuBoth, qpkNumber},
    {"y", QvGDICoordY<0>, qpuBoth, qpkNumber},
    {"halign", QvGDIGet<&TQvGDIZeroTextObject::FHAlign>},
    {"text-anchor", QvGDIGet<&TQvGDIZeroTextObject::FHAlign>, qpuFind, qpkEnum, 0, false,
     QvGDITextAnchorNames},
    {"vertical-align", QvGDIGet<&TQvGDIZeroTextObject::FVAlign>, qpuFind, qpkEnum, NAN, false,
     QvGDITextVAlignNames},
    {"valign", QvGDIGet<&TQvGDIZeroTextObject::FVAlign>, qpuName},
};

QVGDI_PROPERTY_LOOKUPS(TQvGDIZeroTextObject, TQvGDIFontObject)
QVGDI_SPELLED_PROPERTIES(TQvGDIZeroTextObject, TQvGDIFontObject)

void TQvGDITextNumericObject::SetDecimals(int32_t ADecimals) {
    // 12 is stored as 10 and -1 as 0.
    FDecimals = Fork(ADecimals, 0, 10);
}
