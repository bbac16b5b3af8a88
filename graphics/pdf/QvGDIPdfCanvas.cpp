// The content-stream canvas: operators, text state, text measurement and text layout.
#include "graphics/pdf/QvGDIPdfCanvas.h"

#include "graphics/pdf/QvGDIPdfDoc.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Takes each byte as unsigned char because plain char may be signed, and then a byte of a
// multi-byte UTF-8 character would compare as negative and pass for ASCII.
bool IsAscii(std::string_view AText) {
    for (unsigned char c : AText)
        if (c >= 0x80) return false;
    return true;
}

// The Windows-1252 bytes of a UTF-8 text (without copying plain ASCII).
std::string AnsiBytes(std::string_view AText) {
    // ASCII has the same bytes in both encodings, so only other text needs converting. The result
    // has one byte per character, which lets TextWidth and MeasureText step through it character
    // by character.
    return IsAscii(AText) ? std::string(AText) : rtl::Utf8ToCp1252(AText);
}

// "c/255" for each colour byte, in the R form.
const std::array<std::string, 256>& ColourTexts() {
    // Built once, on the first call, so that writing a colour costs three lookups instead of three
    // number conversions.
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i)
            t[i] = _FloatToStrR(i / 255.0);
        return t;
    }();
    return texts;
}

void AppendColour(TPdfBuffer& AOut, TPdfColor AValue, const char* AOperator) {
    // Zero and every negative value are written as black; only positive values are split into
    // bytes, red in the high one. 0xFF8000 takes entries 255, 128 and 0 of the table, so red comes
    // first as the operator expects.
    if (AValue <= 0) {
        AOut += "0 0 0 ";
    } else {
        const auto& t = ColourTexts();
        AOut += t[(AValue >> 16) & 0xFF];
        AOut += ' ';
        AOut += t[(AValue >> 8) & 0xFF];
        AOut += ' ';
        AOut += t[AValue & 0xFF];
        AOut += ' ';
    }
    AOut += AOperator;
    AOut += '\n';
}

} // namespace

// ---- Text state ------------------------------------------------------------------------------

void TPdfCanvasAttribute::SetWordSpace(float AValue) {
    if (AValue < 0) throw EPdfInvalidValue("SetWordSpace --invalid word space");
    FWordSpace = AValue;
}

// Like the other setters here, checks the range before it assigns, so a rejected value throws and
// leaves the previous one in force. Negative spacing down to -30 is allowed and draws characters
// closer together.
void TPdfCanvasAttribute::SetCharSpace(float AValue) {
    if (AValue < -30 || AValue > 300) throw EPdfInvalidValue("SetCharSpace --invalid char space");
    FCharSpace = AValue;
}

void TPdfCanvasAttribute::SetFontSize(float AValue) {
    // Written as a negated range test so that NaN is refused too, since each comparison with it is
    // false. TQvGDIPDF::WriteTextGlyphs caps its size at 300 to stay inside this limit.
    if (!(AValue >= 0 && AValue <= 300)) throw EPdfInvalidValue("SetFontSize --invalid font size");
    FFontSize = AValue;
}

void TPdfCanvasAttribute::SetLeading(float AValue) {
    if (!(AValue >= 0 && AValue <= 300)) throw EPdfInvalidValue("SetLeading --invalid leading");
    FLeading = AValue;
}

// The value is a percentage: 100 is the normal width, and CharAdvance skips the scaling step for
// it.
void TPdfCanvasAttribute::SetHorizontalScaling(uint16_t AValue) {
    if (AValue < 10 || AValue > 300)
        throw EPdfInvalidValue("SetHorizontalScaling --invalid horizontal scaling");
    FHorizontalScaling = AValue;
}

// One character's advance: size x width / 1000, scaled, plus the char space when it has width,
// plus the word space after a space that is not the last character.
float TPdfCanvasAttribute::CharAdvance(uint8_t ACode, bool ANotLast) const {
    // CharWidth is in thousandths of the font size: a width of 278 at size 10 advances 2.78. With
    // a word space of 2, a space inside the text then advances 4.78, but as the last character it
    // stays at 2.78.
    float w = FFontSize * static_cast<float>(FFont->CharWidth(ACode)) / 1000;
    if (FHorizontalScaling != 100) w = w * FHorizontalScaling / 100;
    w = w > 0 ? w + FCharSpace : 0;
    if (ACode == ' ' && FWordSpace > 0 && ANotLast) w += FWordSpace;
    return w;
}

float TPdfCanvasAttribute::TextWidth(std::string_view AText) const {
    if (!FFont) return 0;
    std::string bytes = AnsiBytes(AText);
    float sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        sum += CharAdvance(static_cast<uint8_t>(bytes[i]), i + 1 < bytes.size());
    // CharAdvance adds the char space after every character that has width, yet the last one has
    // no neighbour to be kept from. Three characters 5 wide with a char space of 1 sum to 18 and
    // measure 17.
    return sum - FCharSpace;
}

// Returns how many leading characters fit in AWidth, stopping at the first that would pass it.
// With characters 5 wide and a width of 12 the sums run 5, 10, 15, so the result is 2. It is 0
// without a font or when not even the first character fits.
int TPdfCanvasAttribute::MeasureText(std::string_view AText, float AWidth) const {
    if (!FFont) return 0;
    std::string bytes = AnsiBytes(AText);
    float sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        sum += CharAdvance(static_cast<uint8_t>(bytes[i]), i + 1 < bytes.size());
        if (sum > AWidth) return static_cast<int>(i);
    }
    return static_cast<int>(bytes.size());
}

// ---- Operators -------------------------------------------------------------------------------

void TPdfCanvas::WritePoint(float x, float y, const char* AOperator) {
    // Out() may give null, in which case the operators write nothing. The setters that also keep a
    // value in FAttr still update it then.
    if (TPdfBuffer* out = Out()) AppendPoint(*out, x, y, AOperator);
}

void TPdfCanvas::Concat(float a, float b, float c, float d, float e, float f) {
    TPdfBuffer* out = Out();
    if (!out) return;
    // All six numbers go through AppendX, whereas the y of a path point goes through AppendY. A
    // caller must therefore pass e and f as they are to stand in the matrix.
    for (float v : {a, b, c, d, e, f}) {
        AppendX(*out, v);
        *out += ' ';
    }
    *out += "cm\n";
}

void TPdfCanvas::SetFlat(uint8_t AFlatness) {
    WriteString(std::to_string(AFlatness) + " i\n");
}

void TPdfCanvas::SetLineCap(TLineCapStyle ALineCap) {
    // The enum's numeric value is the operand itself, so the order of TLineCapStyle must stay that
    // of the PDF cap styles. The same holds for the join style and the text rendering mode below.
    WriteString(std::to_string(int(ALineCap)) + " J\n");
}

void TPdfCanvas::SetLineJoin(TLineJoinStyle ALineJoin) {
    WriteString(std::to_string(int(ALineJoin)) + " j\n");
}

void TPdfCanvas::SetLineWidth(float ALineWidth) {
    if (TPdfBuffer* out = Out()) {
        AppendX(*out, ALineWidth);
        *out += " w\n";
    }
}

void TPdfCanvas::SetMiterLimit(uint8_t AMiterLimit) {
    WriteString(std::to_string(AMiterLimit) + " M\n");
}

void TPdfCanvas::SetDash(const std::vector<uint8_t>& AArray, uint8_t APhase) {
    TPdfBuffer* out = Out();
    if (!out) return;
    *out += '[';
    // An empty array, or one that starts with 0, is written as "[]", which PDF reads as a solid
    // line. {3, 2} with phase 1 gives "[3 2 ] 1 d".
    if (!AArray.empty() && AArray[0] != 0)
        for (uint8_t v : AArray) {
            AppendInt(*out, v);
            *out += ' ';
        }
    *out += "] ";
    AppendInt(*out, APhase);
    *out += " d\n";
}

void TPdfCanvas::MoveTo(float x, float y) {
    WritePoint(x, y, "m");
}

void TPdfCanvas::LineTo(float x, float y) {
    WritePoint(x, y, "l");
}

// Both control points are written as bare operands; WritePoint then adds the end point together
// with the operator, since PDF puts operands first.
void TPdfCanvas::CurveToC(float x1, float y1, float x2, float y2, float x3, float y3) {
    TPdfBuffer* out = Out();
    if (!out) return;
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        AppendX(*out, x);
        *out += ' ';
        AppendY(*out, y);
        *out += ' ';
    }
    WritePoint(x3, y3, "c");
}

// The "v" form has one control point fewer: the current point serves as the first, so a path must
// already have been started.
void TPdfCanvas::CurveToV(float x2, float y2, float x3, float y3) {
    TPdfBuffer* out = Out();
    if (!out) return;
    AppendX(*out, x2);
    *out += ' ';
    AppendY(*out, y2);
    *out += ' ';
    WritePoint(x3, y3, "v");
}

// The "y" form uses the end point x3, y3 as the second control point as well.
void TPdfCanvas::CurveToY(float x1, float y1, float x3, float y3) {
    TPdfBuffer* out = Out();
    if (!out) return;
    AppendX(*out, x1);
    *out += ' ';
    AppendY(*out, y1);
    *out += ' ';
    WritePoint(x3, y3, "y");
}

void TPdfCanvas::Rectangle(float x, float y, float width, float height) {
    TPdfBuffer* out = Out();
    if (!out) return;
    AppendX(*out, x);
    *out += ' ';
    AppendY(*out, y);
    *out += ' ';
    AppendX(*out, width);
    *out += ' ';
    // The height is a length and not a position, so it is written like the width and does not pass
    // through AppendY.
    AppendX(*out, height);
    *out += " re\n";
}

void TPdfCanvas::SetRGBFillColor(TPdfColor AValue) {
    if (TPdfBuffer* out = Out()) AppendColour(*out, AValue, "rg");
}

void TPdfCanvas::SetRGBStrokeColor(TPdfColor AValue) {
    if (TPdfBuffer* out = Out()) AppendColour(*out, AValue, "RG");
}

// ---- Text operators --------------------------------------------------------------------------

void TPdfCanvas::SetCharSpace(float ACharSpace) {
    // FAttr mirrors what the content stream has been told, so an unchanged value needs no
    // operator. The attribute is set before anything is written: a value out of range throws and
    // leaves the stream as it was. The word space, scaling and leading setters work the same way.
    if (ACharSpace == FAttr.CharSpace()) return;
    FAttr.SetCharSpace(ACharSpace);
    if (TPdfBuffer* out = Out()) {
        AppendX(*out, ACharSpace);
        *out += " Tc\n";
    }
}

void TPdfCanvas::SetWordSpace(float AWordSpace) {
    if (AWordSpace == FAttr.WordSpace()) return;
    FAttr.SetWordSpace(AWordSpace);
    if (TPdfBuffer* out = Out()) {
        AppendX(*out, AWordSpace);
        *out += " Tw\n";
    }
}

void TPdfCanvas::SetHorizontalScaling(uint16_t AHScaling) {
    if (AHScaling == FAttr.HorizontalScaling()) return;
    FAttr.SetHorizontalScaling(AHScaling);
    WriteString(std::to_string(AHScaling) + " Tz\n");
}

void TPdfCanvas::SetLeading(float ALeading) {
    if (ALeading == FAttr.Leading()) return;
    FAttr.SetLeading(ALeading);
    if (TPdfBuffer* out = Out()) {
        AppendX(*out, ALeading);
        *out += " TL\n";
    }
}

// Writes the name as given, without the leading slash that PDF names need; SetFont writes the
// slash just before it calls this. FAttr is not updated here, so a direct call leaves the tracked
// font behind.
void TPdfCanvas::SetFontAndSize(std::string_view AFontName, float ASize) {
    TPdfBuffer* out = Out();
    if (!out) return;
    *out += AFontName;
    *out += ' ';
    AppendX(*out, ASize);
    *out += " Tf\n";
}

// The mode is not tracked in FAttr, so it is written on every call and stays in force until
// another one is set.
void TPdfCanvas::SetTextRenderingMode(TTextRenderingMode AMode) {
    WriteString(std::to_string(int(AMode)) + " Tr\n");
}

void TPdfCanvas::SetTextRise(int16_t ARise) {
    WriteString(std::to_string(ARise) + " Ts\n");
}

// "Td" moves relative to the start of the current line. The point is a page position only as the
// first move after BeginText, which is how TextOut and MultilineTextRect use it.
void TPdfCanvas::MoveTextPoint(float x, float y) {
    WritePoint(x, y, "Td");
}

// Takes whole numbers only, so it cannot express most rotations; TQvGDIPDF::WriteTextGlyphs writes
// its own "Tm" with real numbers.
void TPdfCanvas::SetTextMatrix(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f) {
    TPdfBuffer* out = Out();
    if (!out) return;
    for (int16_t v : {a, b, c, d, e, f}) {
        AppendInt(*out, v);
        *out += ' ';
    }
    *out += "Tm\n";
}

// Characters outside the code page are written as "?" (the drawing back-end reports them).
void TPdfCanvas::WriteTextOperand(TPdfBuffer& AOut, std::string_view AText) {
    AOut += '(';
    // Escaping comes after the conversion, because it must act on the very bytes that end up
    // between the parentheses.
    if (IsAscii(AText))
        AppendEscaped(AOut, AText);
    else
        AppendEscaped(AOut, rtl::Utf8ToCp1252(AText));
    AOut += ')';
}

void TPdfCanvas::ShowText(std::string_view AText) {
    TPdfBuffer* out = Out();
    if (!out) return;
    WriteTextOperand(*out, AText);
    *out += " Tj\n";
}

// For bytes already in the font's encoding. UTF-8 given here would show one glyph per byte;
// ShowText does the conversion.
void TPdfCanvas::ShowBytes(std::string_view ABytes) {
    TPdfBuffer* out = Out();
    if (!out) return;
    *out += '(';
    AppendEscaped(*out, ABytes);
    *out += ") Tj\n";
}

// The quote operator first moves down by the current leading and then shows the text, so with a
// leading of 0 the line lands on top of the previous one.
void TPdfCanvas::ShowTextNextLine(std::string_view AText) {
    TPdfBuffer* out = Out();
    if (!out) return;
    WriteTextOperand(*out, AText);
    *out += " '\n";
}

void TPdfCanvas::ExecuteXObject(std::string_view AXObject) {
    TPdfBuffer* out = Out();
    if (!out) return;
    *out += '/';
    *out += AXObject;
    *out += " Do\n";
}

// ---- Pages and fonts -------------------------------------------------------------------------

void TPdfCanvas::StoreTextState() {
    if (!FPage) return;
    // "_Font" doubles as the mark that a state was stored: without a font it is not written, and
    // RestoreTextState then reports that there is nothing to restore.
    if (FAttr.Font())
        FPage->AddInternalItem("_Font", std::make_unique<TPdfName>(FAttr.Font()->Name()));
    FPage->AddInternalItem("_Font_Size", std::make_unique<TPdfReal>(FAttr.FontSize()));
    FPage->AddInternalItem("_Word_Space", std::make_unique<TPdfReal>(FAttr.WordSpace()));
    FPage->AddInternalItem("_Char_Space", std::make_unique<TPdfReal>(FAttr.CharSpace()));
    FPage->AddInternalItem("_HScalling", std::make_unique<TPdfNumber>(FAttr.HorizontalScaling()));
    FPage->AddInternalItem("_Leading", std::make_unique<TPdfReal>(FAttr.Leading()));
}

// Needs FPage to be set; SetPage tests that first. It refills FAttr only and writes no operators.
// A missing number counts as 0, except the scaling, whose neutral value is 100 and whose setter
// refuses 0.
bool TPdfCanvas::RestoreTextState() {
    TPdfName* font = FPage->PdfNameByName("_Font");
    if (!font) return false;
    FAttr.SetFont(FPdfDoc->GetFont(font->Value()));
    auto real = [&](const char* AKey) {
        TPdfReal* r = FPage->PdfRealByName(AKey);
        return r ? static_cast<float>(r->Value()) : 0.0f;
    };
    FAttr.SetFontSize(real("_Font_Size"));
    FAttr.SetWordSpace(real("_Word_Space"));
    FAttr.SetCharSpace(real("_Char_Space"));
    TPdfNumber* h = FPage->PdfNumberByName("_HScalling");
    FAttr.SetHorizontalScaling(h ? static_cast<uint16_t>(h->Value()) : 100);
    FAttr.SetLeading(real("_Leading"));
    return true;
}

void TPdfCanvas::SetPage(TPdfDictionary* APage) {
    // Must run before FPage changes, as it saves the text state into the page being left.
    StoreTextState();
    FPage = APage;
    // The list names the fonts known to be in the current page's resources, so it cannot carry
    // over to another page.
    FPageFonts.clear();
    FContents = APage ? dynamic_cast<TPdfStream*>(APage->ValueByName("Contents")) : nullptr;
    if (!FPage || RestoreTextState()) return;
    // Clearing the font makes the next SetFont differ from the tracked one, so the new page gets
    // its own font operator even for the font and size used last.
    FAttr.SetFont(nullptr);
    // With this flag only the size is preset and no font enters the page until SetFont is called;
    // otherwise the page starts with Arial 10 selected.
    if (FFontWhenUsed)
        FAttr.SetFontSize(10);
    else
        SetFont("Arial", 10);
    // These are the values a PDF page starts with, so they are set in FAttr without writing
    // operators.
    FAttr.SetCharSpace(0);
    FAttr.SetWordSpace(0);
    FAttr.SetHorizontalScaling(100);
    FAttr.SetLeading(0);
}

void TPdfCanvas::SetFont(const std::string& AName, float ASize) {
    TPdfFont* font = Doc()->GetFont(AName);
    if (font == FAttr.Font() && ASize == FAttr.FontSize()) return;
    // A font is added to the page's resources once. FPageFonts spares the dictionary lookup on
    // later switches, and the lookup itself covers a page that is visited again after the list was
    // cleared.
    if (std::find(FPageFonts.begin(), FPageFonts.end(), font) == FPageFonts.end()) {
        TPdfDictionary* fonts = _Page_GetResources(*Page(), "Font");
        if (!fonts->ValueByName(font->ResourceName()))
            fonts->AddItem(font->ResourceName(), *font->Data());
        FPageFonts.push_back(font);
    }
    if (TPdfBuffer* out = Out()) {
        *out += '/';
        SetFontAndSize(font->ResourceName(), ASize);
    }
    FAttr.SetFont(font);
    FAttr.SetFontSize(ASize);
}

TPdfDictionary* TPdfCanvas::Page() const {
    if (!FPage) throw EPdfInvalidOperation("GetPage --the Page is nil");
    return FPage;
}

TPdfDoc* TPdfCanvas::Doc() const {
    if (!FPdfDoc) throw EPdfInvalidOperation("ERROR: GetDoc documant is nil.");
    return FPdfDoc;
}

int TPdfCanvas::PageWidth() const {
    // MediaBox holds left, bottom, right, top, so item 2 is the right edge, which equals the width
    // when the box starts at 0. If the box or a whole number in it is missing, the document's
    // default is used.
    TPdfArray* box = Page()->PdfArrayByName("MediaBox");
    auto* n = box && box->ItemCount() > 2 ? dynamic_cast<TPdfNumber*>(box->Items(2)) : nullptr;
    return n ? n->Value() : Doc()->DefaultPageWidth();
}

int TPdfCanvas::PageHeight() const {
    TPdfArray* box = Page()->PdfArrayByName("MediaBox");
    auto* n = box && box->ItemCount() > 3 ? dynamic_cast<TPdfNumber*>(box->Items(3)) : nullptr;
    return n ? n->Value() : Doc()->DefaultPageHeight();
}

// Changes the number inside the page's own box. Unlike the getter it has no default to fall back
// on, so it throws when the entry is missing or is not a TPdfNumber.
void TPdfCanvas::SetPageWidth(int AValue) {
    TPdfArray* box = Page()->PdfArrayByName("MediaBox");
    auto* n = box && box->ItemCount() > 2 ? dynamic_cast<TPdfNumber*>(box->Items(2)) : nullptr;
    if (!n) throw EPdfInvalidOperation("Can not chenge width of this page..");
    n->SetValue(AValue);
}

void TPdfCanvas::SetPageHeight(int AValue) {
    TPdfArray* box = Page()->PdfArrayByName("MediaBox");
    auto* n = box && box->ItemCount() > 3 ? dynamic_cast<TPdfNumber*>(box->Items(3)) : nullptr;
    if (!n) throw EPdfInvalidOperation("Can not chenge height of this page..");
    n->SetValue(AValue);
}

// ---- Text layout -----------------------------------------------------------------------------

void TPdfCanvas::TextOut(float x, float y, std::string_view AText) {
    BeginText();
    MoveTextPoint(x, y);
    ShowText(AText);
    EndText();
}

void TPdfCanvas::TextRect(const TPdfRect& ARect, std::string_view AText, TPdfAlignment AAlignment,
                          bool AClipping) {
    float width = TextWidth(AText);
    float offset = 0;
    // In a rectangle from 100 to 300, text 60.4 wide is shifted by 200 - 60 = 140 when
    // right-justified and by 69.8, rounded to 70, when centred. Text wider than the rectangle gets
    // a negative offset and starts left of it.
    if (AAlignment == paRightJustify)
        offset = (ARect.Right - ARect.Left) - std::nearbyint(width);
    else if (AAlignment == paCenter)
        offset = std::nearbyint((ARect.Right - ARect.Left - width) / 2);
    if (AClipping) {
        // The clip can only be undone by restoring the graphics state, hence the GSave here and
        // the GRestore after the text. NewPath ends the path without painting it, and all of this
        // must come before TextOut opens its text object.
        GSave();
        MoveTo(ARect.Left, ARect.Top);
        LineTo(ARect.Left, ARect.Bottom);
        LineTo(ARect.Right, ARect.Bottom);
        LineTo(ARect.Right, ARect.Top);
        Closepath();
        Clip();
        NewPath();
    }
    // The rectangle is in drawing units, y down the page: the baseline lies inside it.
    TextOut(ARect.Left + offset, ARect.Top + 0.85f * FAttr.FontSize(), AText);
    if (AClipping) GRestore();
}

// Returns the word starting at AIndex, which counts characters from 1, with the space or CR LF
// that ends it, and moves AIndex past it. For "ab cd", index 1 gives "ab " and moves to 4, then
// "cd" and 6. An index outside the text gives an empty string and stays unchanged.
std::string TPdfCanvas::GetNextWord(std::string_view AText, int& AIndex) {
    std::u32string text;
    for (size_t pos = 0; pos < AText.size();)
        text += rtl::NextCodePoint(AText, pos);
    if (AIndex < 1 || AIndex > static_cast<int>(text.size())) return {};
    size_t i = AIndex - 1;
    size_t stop = i;
    // Only a space or a line feed right after a carriage return ends a word; either of the two
    // alone stays inside it.
    while (stop + 1 < text.size() && text[stop] != U' ' &&
           !(text[stop] == U'\n' && stop > 0 && text[stop - 1] == U'\r'))
        ++stop;
    std::string word;
    for (size_t k = i; k <= stop; ++k)
        rtl::AppendUtf8(word, text[k]);
    AIndex = static_cast<int>(stop) + 2;
    return word;
}

void TPdfCanvas::ShowLine(std::string_view AText, float AWidth) {
    // Cuts off what does not fit, which matters for a single word wider than the line, as wrapping
    // cannot split it.
    int fit = MeasureText(AText, AWidth);
    ShowText(rtl::Utf16Copy(AText, 0, fit));
}

void TPdfCanvas::MultilineTextRect(const TPdfRect& ARect, std::string_view AText, bool AWordWrap) {
    const float width = ARect.Right - ARect.Left;
    float top = ARect.Top;
    BeginText();
    MoveTextPoint(ARect.Left, top + 0.85f * FAttr.FontSize());
    int index = 1;
    std::string current = GetNextWord(AText, index);
    // pos is the x where the pending line ends. The line is collected in current and shown only
    // once the next word no longer fits or a break is due.
    float pos = ARect.Left + TextWidth(current);
    // TextWidth gives no word space to a final space, but here another word may follow it, so it
    // is added by hand.
    if (!current.empty() && current.back() == ' ') pos += FAttr.WordSpace();
    const int length = static_cast<int>(rtl::Utf16Length(AText));
    bool stopped = false;
    while (index <= length && !stopped) {
        bool forced = false;
        // GetNextWord leaves the CR LF at the end of the word, so a break shows up here as the end
        // of the pending line. It is removed before the line is shown, and an empty line just
        // moves down.
        if (current.size() >= 2 && current.ends_with("\r\n")) {
            current.resize(current.size() - 2);
            forced = true;
        }
        std::string next = GetNextWord(AText, index);
        float w = TextWidth(next);
        if ((AWordWrap && pos + w > ARect.Right) || forced) {
            if (!current.empty()) ShowLine(current, width);
            current.clear();
            MoveToNextLine();
            // Follows the move made by MoveToNextLine. Once another line of the font's height
            // would pass the bottom, stopped ends the loop and also keeps the word just read from
            // being shown.
            top += FAttr.Leading();
            if (top + FAttr.FontSize() > ARect.Bottom) stopped = true;
            pos = ARect.Left;
        }
        pos += w;
        if (!next.empty() && next.back() == ' ') pos += FAttr.WordSpace();
        current += next;
    }
    if (!stopped && !current.empty()) ShowLine(current, width);
    EndText();
}

// ---- XObjects and ellipses -------------------------------------------------------------------

void TPdfCanvas::DrawXObject(float x, float y, float AWidth, float AHeight,
                             const std::string& AName) {
    DrawXObjectEx(x, y, AWidth, AHeight, 0, 0, 0, 0, AName);
}

void TPdfCanvas::DrawXObjectEx(float x, float y, float AWidth, float AHeight, float AClipX,
                               float AClipY, float AClipWidth, float AClipHeight,
                               const std::string& AName) {
    // One non-zero clip size is enough to turn clipping on; DrawXObject passes zeros to leave it
    // off.
    const bool clip = AClipWidth != 0 || AClipHeight != 0;
    TPdfXObject* xobject = Doc()->GetXObject(AName);
    // Looked up before anything is written, so an unknown name throws without leaving an unmatched
    // GSave in the stream.
    if (!xobject)
        throw EPdfInvalidValue(std::string(clip ? "DrawXObjectEx" : "DrawXObject") +
                               " --XObject not found: " + AName);
    TPdfDictionary* resources = _Page_GetResources(*Page(), "XObject");
    if (!resources->ValueByName(AName)) resources->AddItem(AName, *xobject);
    GSave();
    if (clip) {
        // The clip comes before Concat so that its rectangle is still in page units. After Concat
        // one unit is the whole width or height of the drawn object.
        Rectangle(AClipX, AClipY, AClipWidth, AClipHeight);
        Clip();
        NewPath();
    }
    Concat(AWidth, 0, 0, AHeight, x, y);
    TPdfName* name = xobject->Attributes().PdfNameByName("Name");
    ExecuteXObject(name ? name->Value() : AName);
    GRestore();
}

void TPdfCanvas::Ellipse(float x, float y, float width, float height) {
    // Four Bezier curves, one per quarter, with 0.55 as the usual approximation of the control
    // distance for a circle. For a box of 100 by 50 at 0, 0 the first runs from (0, 25) over (0,
    // 11.25) and (22.5, 0) to (50, 0). The path ends where it began and is not painted here; that
    // is left to the caller.
    const float k = 11.0f / 20, a = width / 2, b = height / 2;
    MoveTo(x, y + b);
    CurveToC(x, y + b - b * k, x + a - a * k, y, x + a, y);
    CurveToC(x + a + a * k, y, x + width, y + b - b * k, x + width, y + b);
    CurveToC(x + width, y + b + b * k, x + a + a * k, y + height, x + a, y + height);
    CurveToC(x + a - a * k, y + height, x, y + b + b * k, x, y + b);
}
