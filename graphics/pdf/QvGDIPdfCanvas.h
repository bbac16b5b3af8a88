#pragma once
// The content-stream canvas: writes page-description operators into the content stream of the
// document's current page, and measures text with the current font's widths.
//
// Coordinates and lengths are drawing units (1/96 inch, y down the page); every one is converted
// on output: x and lengths to points (x 0.75 after rounding to 0.01 units), y flipped about the
// 842-point page. Each operator is a text line ended by one line feed.
#include "graphics/pdf/QvGDIPdfTypes.h"

#include <string>
#include <string_view>
#include <vector>

class TPdfDoc;
class TPdfFont;

// 0x00RRGGBB; 0 or below is black.
using TPdfColor = int32_t;
enum TLineCapStyle : uint8_t { lcButt_End, lcRound_End, lcProjectingSquareEnd };
enum TLineJoinStyle : uint8_t { ljMiterJoin, ljRoundJoin, ljBevelJoin };
enum TTextRenderingMode : uint8_t {
    trFill,
    trStroke,
    trFillThenStroke,
    trInvisible,
    trFillClipping,
    trStrokeClipping,
    trFillStrokeClipping,
    trClipping
};

// The text state of the canvas, in drawing units; each setter checks its range and raises
// EPdfInvalidValue outside it.
class TPdfCanvasAttribute {
public:
    float WordSpace() const { return FWordSpace; }
    void SetWordSpace(float AValue);
    float CharSpace() const { return FCharSpace; }
    void SetCharSpace(float AValue);
    float FontSize() const { return FFontSize; }
    void SetFontSize(float AValue);
    TPdfFont* Font() const { return FFont; }
    void SetFont(TPdfFont* AFont) { FFont = AFont; }
    float Leading() const { return FLeading; }
    void SetLeading(float AValue);
    uint16_t HorizontalScaling() const { return FHorizontalScaling; }
    void SetHorizontalScaling(uint16_t AValue);

    // Width of the UTF-8 text in drawing units (0 without a font).
    float TextWidth(std::string_view AText) const;
    // Leading characters (UTF-16 units) whose running width stays within AWidth.
    int MeasureText(std::string_view AText, float AWidth) const;

private:
    float CharAdvance(uint8_t ACode, bool ANotLast) const;

    float FWordSpace = 0;
    float FCharSpace = 0;
    float FFontSize = 0;
    TPdfFont* FFont = nullptr; // not owned
    float FLeading = 0;
    uint16_t FHorizontalScaling = 0;
};

class TPdfCanvas {
public:
    explicit TPdfCanvas(TPdfDoc* APdfDoc) : FPdfDoc(APdfDoc) {}

    // ---- Graphics state and paths ----
    void GSave() { WriteString("q\n"); }
    void GRestore() { WriteString("Q\n"); }
    // Six numbers, all in the x form (the translation scaled, not flipped).
    void Concat(float a, float b, float c, float d, float e, float f);
    void SetFlat(uint8_t AFlatness);
    void SetLineCap(TLineCapStyle ALineCap);
    void SetLineJoin(TLineJoinStyle ALineJoin);
    void SetLineWidth(float ALineWidth);
    void SetMiterLimit(uint8_t AMiterLimit);
    // "[", each element and a space, "] ", the phase, " d"; nothing inside the brackets when the
    // array is empty or starts with 0.
    void SetDash(const std::vector<uint8_t>& AArray, uint8_t APhase);
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveToC(float x1, float y1, float x2, float y2, float x3, float y3);
    void CurveToV(float x2, float y2, float x3, float y3);
    void CurveToY(float x1, float y1, float x3, float y3);
    // Corner (x, y); width and height as lengths (a positive height extends up the page).
    void Rectangle(float x, float y, float width, float height);
    void Closepath() { WriteString("h\n"); }
    void NewPath() { WriteString("n\n"); }
    void Stroke() { WriteString("S\n"); }
    void ClosePathStroke() { WriteString("s\n"); }
    void Fill() { WriteString("f\n"); }
    void Eofill() { WriteString("f*\n"); }
    void FillStroke() { WriteString("B\n"); }
    void ClosepathFillStroke() { WriteString("b\n"); }
    void EofillStroke() { WriteString("B*\n"); }
    void ClosepathEofillStroke() { WriteString("b*\n"); }
    void Clip() { WriteString("W\n"); }
    void Eoclip() { WriteString("W*\n"); }
    void SetRGBFillColor(TPdfColor AValue);
    void SetRGBStrokeColor(TPdfColor AValue);

    // ---- Text ----
    void BeginText() { WriteString("BT\n"); }
    void EndText() { WriteString("ET\n"); }
    void SetCharSpace(float ACharSpace);
    void SetWordSpace(float AWordSpace);
    void SetHorizontalScaling(uint16_t AHScaling);
    void SetLeading(float ALeading);
    // AFontName is the resource name with its slash.
    void SetFontAndSize(std::string_view AFontName, float ASize);
    void SetTextRenderingMode(TTextRenderingMode AMode);
    void SetTextRise(int16_t ARise);
    void MoveTextPoint(float x, float y);
    void SetTextMatrix(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f);
    void MoveToNextLine() { WriteString("T*\n"); }
    void ShowText(std::string_view AText);
    // Shows Windows-1252 bytes as they stand (ShowText converts UTF-8).
    void ShowBytes(std::string_view ABytes);
    void ShowTextNextLine(std::string_view AText);
    void ExecuteXObject(std::string_view AXObject);

    // ---- Higher-level operations ----
    // Makes APage current: stores the text state in the old page, restores it from the new one
    // or selects "Arial" at size 10 on a fresh page.
    void SetPage(TPdfDictionary* APage);
    // With AValue a fresh page selects no font: the first text selects its own, so a page
    // without text names no font.
    void SetFontWhenUsed(bool AValue) { FFontWhenUsed = AValue; }
    // Selects a font by name and size; raises the document's font error for an unknown name.
    void SetFont(const std::string& AName, float ASize);
    // Forgets the selected font, so the next SetFont writes its selection again (after a
    // graphics-state restore has undone it in the file).
    void InvalidateFont() { FAttr.SetFont(nullptr); }
    // "BT", the point, the text, "ET"; (x, y) is the start of the baseline.
    void TextOut(float x, float y, std::string_view AText);
    float TextWidth(std::string_view AText) const { return FAttr.TextWidth(AText); }
    int MeasureText(std::string_view AText, float AWidth) const {
        return FAttr.MeasureText(AText, AWidth);
    }
    // One line in the rectangle (drawing units, y down); the baseline at Top + 0.85 x FontSize,
    // inside the rectangle.
    void TextRect(const TPdfRect& ARect, std::string_view AText, TPdfAlignment AAlignment,
                  bool AClipping);
    // Lines wrapped at words within Left..Right, each Leading below the last, while they fit
    // above Bottom; "T*" moves by the leading set with SetLeading.
    void MultilineTextRect(const TPdfRect& ARect, std::string_view AText, bool AWordWrap);
    // The next word from the 1-based UTF-16 index: up to and including the first space, the LF
    // of a CR LF or the last character; AIndex moves past it.
    static std::string GetNextWord(std::string_view AText, int& AIndex);
    void DrawXObject(float x, float y, float AWidth, float AHeight, const std::string& AName);
    void DrawXObjectEx(float x, float y, float AWidth, float AHeight, float AClipX, float AClipY,
                       float AClipWidth, float AClipHeight, const std::string& AName);
    // An ellipse path inscribed in the box; neither closed nor painted.
    void Ellipse(float x, float y, float width, float height);

    TPdfDictionary* Page() const;
    TPdfDoc* Doc() const;
    TPdfStream* Contents() const { return FContents; }
    TPdfCanvasAttribute& Attribute() { return FAttr; }
    int PageWidth() const;
    void SetPageWidth(int AValue);
    int PageHeight() const;
    void SetPageHeight(int AValue);
    bool IsVirtual() const { return FIsVirtual; }
    void SetVirtual() { FIsVirtual = true; }
    // Forgets the page and its stream (the document freed them).
    void Detach() {
        FPage = nullptr;
        FContents = nullptr;
        FPageFonts.clear();
        FAttr.SetFont(nullptr);
    }

    // ---- Raw writing, for the drawing back-end's own operators ----
    // The content stream's bytes, or nullptr when nothing may be written (virtual mode, no page).
    TPdfBuffer* Out() { return FIsVirtual || !FContents ? nullptr : &FContents->Stream(); }
    void WriteString(std::string_view AText) {
        if (TPdfBuffer* out = Out()) out->append(AText);
    }

private:
    void WritePoint(float x, float y, const char* AOperator);
    void WriteTextOperand(TPdfBuffer& AOut, std::string_view AText);
    void ShowLine(std::string_view AText, float AWidth);
    void StoreTextState();
    bool RestoreTextState();

    TPdfStream* FContents = nullptr; // not owned
    TPdfDictionary* FPage = nullptr; // not owned
    // Fonts known to be in the page's font resources (not owned).
    std::vector<const TPdfFont*> FPageFonts;
    TPdfDoc* FPdfDoc; // not owned
    TPdfCanvasAttribute FAttr;
    bool FIsVirtual = false;
    bool FFontWhenUsed = false;
};
