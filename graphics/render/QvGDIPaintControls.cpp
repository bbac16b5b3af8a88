// The painter's operations for controls drawn inside drawings: button, check box, edit, list
// boxes, spin edit and select, on-screen keyboard and the barcode field. Each fills its box with
// the object's fill and stroke (set by DoObject) and draws its inside with the surface's
// composites; they are pictures only, the live controls belong to the document view.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <memory>

namespace {

// Position and size, whereas FillRectangle takes two corners; callers therefore pass X + W and Y +
// H. BoxOf fills the members in this order.
struct TBox {
    double X, Y, W, H;
};

// The first ACount characters (code points) of AText.
std::string FirstChars(const std::string& AText, int32_t ACount) {
    // pos counts bytes while i counts characters: for "aéb" and a count of 2 it stops at 3, after
    // the two bytes of "é". A count past the end gives the whole text, zero or a negative one
    // gives an empty string.
    size_t pos = 0;
    for (int32_t i = 0; i < ACount && pos < AText.size(); ++i)
        rtl::NextCodePoint(AText, pos);
    return AText.substr(0, pos);
}

// The character (code point) at 0-based AIndex; empty past the end.
std::string CharAt(const std::string& AText, int32_t AIndex) {
    // The length of the head is the byte offset of the character: index 1 in "aéb" starts at byte
    // 1 and takes 2 bytes. A negative index acts like 0, because the head is then empty.
    std::string head = FirstChars(AText, AIndex);
    size_t pos = head.size();
    if (pos >= AText.size()) return {};
    rtl::NextCodePoint(AText, pos);
    return AText.substr(head.size(), pos - head.size());
}

// Text is drawn with the brush, so callers put this colour there only after the box has been
// filled with the object's own fill.
uint32_t FontColor(const TQvGDICtrlFontObject* AObject) {
    return static_cast<uint32_t>(AObject->Font()->Color()->GetAsInteger());
}

} // namespace

// The object's box from its first point, "width" and "height".
static TBox BoxOf(const TQvGDIPaintObjects& APainter, const TQvGDIRectObject* AObject) {
    return {APainter.GetX(AObject->GetCoordX(0)), APainter.GetY(AObject->GetCoordY(0)),
            APainter.GetWidth(AObject->Width()), APainter.GetHeight(AObject->Height())};
}

// The casts are unchecked and rely on Type() matching the object's class. A new kind of control
// needs a case here, or it draws nothing.
void TQvGDIPaintObjects::DoCtrl(TQvGDIObject* AObject) {
    switch (AObject->Type()) {
    case qgotCtrlBarCode:
        DoCtrlBarCode(static_cast<TQvGDICtrlBarCodeObject*>(AObject));
        break;
    case qgotCtrlButton:
        DoCtrlButton(static_cast<TQvGDICtrlButtonObject*>(AObject));
        break;
    case qgotCtrlCheckBox:
        DoCtrlCheckBox(static_cast<TQvGDICtrlCheckBoxObject*>(AObject));
        break;
    case qgotCtrlEdit:
        DoCtrlEdit(static_cast<TQvGDICtrlEditObject*>(AObject));
        break;
    case qgotCtrlListBox:
        DoCtrlListBox(static_cast<TQvGDICtrlListBoxObject*>(AObject));
        break;
    case qgotCtrlSpinEdit:
        DoCtrlSpinEdit(static_cast<TQvGDICtrlSpinEditObject*>(AObject));
        break;
    case qgotCtrlSpinKeyboard:
        DoCtrlSpinKeyboard(static_cast<TQvGDICtrlSpinKeyboardObject*>(AObject));
        break;
    case qgotCtrlSpinSelect:
        DoCtrlSpinSelect(static_cast<TQvGDICtrlSpinSelectObject*>(AObject));
        break;
    case qgotCtrlVListBox:
        DoCtrlVListBox(static_cast<TQvGDICtrlVirtualListBoxObject*>(AObject));
        break;
    default:
        break;
    }
}

// No box is filled here; the whole area goes to DrawBarCode, with the font's colour in the brush.
void TQvGDIPaintObjects::DoCtrlBarCode(TQvGDICtrlBarCodeObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    DoFont(AObject->Font());
    FGDI->Brush()->SetColor(FontColor(AObject));
    FGDI->DrawBarCode(b.X, b.Y, b.W, b.H, AObject->BCType()->GetAsInteger(),
                      AObject->Value()->GetAsString(), false);
}

void TQvGDIPaintObjects::DoCtrlButton(TQvGDICtrlButtonObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    DoFont(AObject->Font());
    FGDI->Brush()->SetColor(FontColor(AObject));
    auto buffer = std::make_unique<TQvGDIAnsiBuffer>();
    // The buffer starts as all zeros and the copy below takes at most its size less one, so a
    // terminating zero remains even when a long text is cut.
    buffer->fill(0);
    const std::string text = AObject->Text()->GetAnsiValue();
    std::copy_n(text.begin(), std::min(text.size(), buffer->size() - 1), buffer->begin());
    FGDI->DrawClipText(b.X, b.Y, b.W, b.H, *buffer, qgaCenter);
}

void TQvGDIPaintObjects::DoCtrlCheckBox(TQvGDICtrlCheckBoxObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    if (!AObject->Checked()->GetAsBoolean()) return;
    // The stroke changes only after the box is drawn, so the box keeps the object's own outline
    // while the cross is black and 2 wide.
    FGDI->SetStroke(0x000000, 2);
    // An object without an outline may have left the style at clear, and the cross would then not
    // show.
    FGDI->Stroke()->SetStyle(qgssSolid);
    FGDI->Line(b.X, b.Y, b.X + b.W, b.Y + b.H);
    FGDI->Line(b.X + b.W, b.Y, b.X, b.Y + b.H);
}

void TQvGDIPaintObjects::DoCtrlEdit(TQvGDICtrlEditObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    const TQvGDIControlColors& colors = G_QvGDIControlColors();
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    DoFont(AObject->Font());
    const std::string text = AObject->Text()->GetAsString();
    // A negative index means that no caret is drawn.
    if (AObject->EditCharIndex >= 0) {
        // The font has to be set by now, as the text before the caret is measured in it. With the
        // box at 10, 30 units of text before the caret and a CaretWidth of 2, the line is at 42.
        const double cx =
            b.X + FGDI->TextWidth(FirstChars(text, AObject->EditCharIndex)) + colors.CaretWidth;
        FGDI->Stroke()->SetStyle(qgssSolid);
        FGDI->SetStroke(colors.CaretColor, 1, 3);
        FGDI->Line(cx, b.Y, cx, b.Y + b.H);
    }
    // The caret is drawn before the text, so the characters lie over it.
    FGDI->SetBrush(FontColor(AObject), 1);
    FGDI->DrawClipText(b.X, b.Y, b.W, b.H, text, qgaLeading);
}

// Half the stroke width when the box is outlined: the list stays inside the outline.
static double ListInset(TQVGDIPlus* AGDI) {
    // The style is asked first because a cleared stroke can still hold a width, which must not
    // shrink the list.
    return AGDI->Stroke()->Style() == qgssClear ? 0 : AGDI->Stroke()->Width() / 2;
}

void TQvGDIPaintObjects::DoCtrlListBox(TQvGDICtrlListBoxObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    DoFont(AObject->Font());
    const double m = ListInset(FGDI);
    // The inset is taken off both sides: a stroke 4 wide gives m = 2, so a box 100 wide leaves 96
    // for the list.
    FGDI->DrawListBox(b.X + m, b.Y + m, b.W - 2 * m, b.H - 2 * m, AObject->Values()->Items(),
                      AObject->Selected()->GetAsInteger());
}

void TQvGDIPaintObjects::DoCtrlSpinEdit(TQvGDICtrlSpinEditObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    DoFont(AObject->Font());
    FGDI->SetBrush(FontColor(AObject), 1);
    FGDI->DrawClipText(b.X, b.Y, b.W, b.H, std::to_string(AObject->Value()->GetAsInteger()),
                       qgaTrailing);
}

void TQvGDIPaintObjects::DoCtrlSpinSelect(TQvGDICtrlSpinSelectObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    DoFont(AObject->Font());
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    FGDI->DrawSpinSelect(b.X, b.Y, b.W, b.H, AObject->Values()->Items(),
                         AObject->Selected()->GetAsInteger(), 1);
}

// A strip across the drawing under its edit object, scrolled so that the selected key shows.
// Without an edit object the strip takes the keyboard's own box and has no caret notch.
TQvGDIPaintCoords::TKeyStrip
TQvGDIPaintCoords::KeyboardStrip(const TQvGDICtrlSpinKeyboardObject* AObject) {
    // The cast gives null both when there is no edit object and when Edit is of another class;
    // either way the keyboard's own box is used.
    auto* edit = dynamic_cast<const TQvGDICtrlEditObject*>(AObject->Edit);
    TKeyStrip k{GetX(AObject->GetCoordX(0)), GetY(AObject->GetCoordY(0)),
                GetWidth(AObject->Width()), GetHeight(AObject->Height())};
    k.CaretX = k.X;
    if (edit) {
        // Comes before the text measurements below, which depend on the current font.
        DoFont(edit->Font());
        const TQvGDIManager* manager = AObject->Manager();
        const TQvGDIValueRect* root =
            manager && manager->RootSVG() ? manager->RootSVG()->Coords() : nullptr;
        // Two units stay free on each side: a drawing 320 wide gives a strip from X = 2 with W =
        // 316, ending at 318. The root's width is preferred; without a root the current
        // coordinates supply it.
        k.W = (root ? root->Width()->GetAsFloat() : Coords().Width) - 4;
        k.H = GetHeight(edit->Height());
        k.X = 2;
        // The strip begins 2 below the edit's lower edge: an edit at 50 with height 20 puts it at
        // 72.
        k.Y = GetY(edit->GetCoordY(0)) + k.H + 2;
        const std::string text = edit->Text()->GetAsString();
        const int32_t p = edit->EditCharIndex;
        // The notch points at the middle of the character at the caret: with 30 units of text
        // before it and a character 8 wide it is at 2 + 30 + 4 + 1 = 37.
        k.CaretX =
            k.X + FGDI->TextWidth(FirstChars(text, p)) + 0.5 * FGDI->TextWidth(CharAt(text, p)) + 1;
    } else { // the default font, not whichever the object drawn before left
        FGDI->Font()->SetDefault();
        FGDI->SetFont();
    }
    // Measured after both branches, since each sets the font that decides the key width.
    const double w = FGDI->MaxCharWidth();
    // Written as a negated comparison so that NaN is caught as well as zero, before w becomes a
    // divisor. Shown is not set on this path, and DoCtrlSpinKeyboard then draws nothing.
    if (!(w > 0) || !(FGDI->Font()->Size() > 0)) return k; // a font of size 0 has no keys to show
    // One key is taken off, so Fit is the largest distance from the first key to the selected one:
    // W 316 and keys 10 wide give 30.6, cut to 30.
    const double fit = k.W / w - 1;
    // Converting a double beyond the int32_t range is undefined, and a tiny key width could
    // produce one, hence the cap.
    k.Fit = fit < 1e9 ? static_cast<int32_t>(fit) : 1000000000;
    k.Shown = true;
    return k;
}

int32_t TQvGDIPaintCoords::KeyboardFirst(const TQvGDICtrlSpinKeyboardObject* AObject,
                                         int32_t AFit) {
    // Scrolls no further than needed. With AFit 30 and first 0, selecting 35 gives 5; with first
    // 5, selecting 3 gives 3; a selection already in view keeps first. The result is only
    // returned, LeftChar itself is not changed.
    const int32_t selected = AObject->Selected(), first = AObject->LeftChar();
    int32_t to = first;
    if (selected - first > AFit)
        to = selected - AFit;
    else if (selected < first)
        to = selected;
    // Only a moved position is clamped. The inner max keeps the upper bound at 0 when there are no
    // keys, because std::clamp needs its bounds in order.
    return to == first ? first : std::clamp(to, 0, std::max(AObject->ValuesCount() - 1, 0));
}

void TQvGDIPaintObjects::DoCtrlSpinKeyboard(TQvGDICtrlSpinKeyboardObject* AObject) {
    // Besides the geometry, this call leaves set the font that the fit was computed with.
    const TKeyStrip k = KeyboardStrip(AObject);
    if (!k.Shown) return;
    std::vector<int32_t> keys(AObject->ValuesCount());
    for (int i = 0; i < AObject->ValuesCount(); ++i)
        keys[i] = AObject->GetValues(i);
    FGDI->DrawSpinKeyboard(k.X, k.Y, k.W, k.H, k.CaretX, keys, AObject->Selected(),
                           KeyboardFirst(AObject, k.Fit));
}

void TQvGDIPaintObjects::DoCtrlVListBox(TQvGDICtrlVirtualListBoxObject* AObject) {
    const TBox b = BoxOf(*this, AObject);
    FGDI->FillRectangle(b.X, b.Y, b.X + b.W, b.Y + b.H);
    DoFont(AObject->Font());
    const double m = ListInset(FGDI);
    std::vector<std::string> rows;
    // The painter's own manager takes precedence; the object's is used only when the painter has
    // none.
    const TQvGDIManager* manager = FManager ? FManager : AObject->Manager();
    // The rows exist only through this callback: without it the list is drawn empty, however many
    // objects there are.
    if (manager && manager->OnVirtualValue) {
        const std::vector<TQvGDIObject*>& objects = AObject->Values();
        for (size_t i = 0; i < objects.size(); ++i) {
            // Default text, counted from 1: the first row starts as "Item 1". The callback runs
            // for every object on each paint, not just for rows in view, so a slow handler slows
            // the drawing.
            std::string text = "Item " + std::to_string(i + 1);
            manager->OnVirtualValue(objects[i], text);
            rows.push_back(std::move(text));
        }
    }
    FGDI->DrawListBox(b.X + m, b.Y + m, b.W - 2 * m, b.H - 2 * m, rows,
                      AObject->Selected()->GetAsInteger());
}
