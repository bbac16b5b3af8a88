// Converter of the layout files of the program's fourth version (XML drawing elements measured
// in centimetres, top-level element "QuenvoWaybillDocument") into a drawing, written as an SVG
// file of the same name next to the input. A developer tool; no user-facing path reaches it.
#pragma once

#include <string>

class TQvGDIFont;
class TQvGDIManager;
class TQvGDIObject;
class TQvGDITextObject;
class TXmlNode;

class TZv4ConvertDoc {
public:
    // The manager receives the converted objects; not owned. Its previous drawing is lost at
    // Convert.
    explicit TZv4ConvertDoc(TQvGDIManager* Manager) : FSVG(Manager) {}

    // True when the file exists and holds the top-level element: the drawing then holds the
    // converted objects and FileName with the extension ".svg" is written. False otherwise,
    // and nothing is changed or written. An element of an unknown kind or an unknown text code
    // raises rtl::Exception "__TODO__ " plus the name or the rest of the text; no file is
    // written then.
    bool Convert(const std::string& FileName);

    // Centimetres to pixels at 96 per inch.
    static double CvtCm(double Centimetres) { return Centimetres * 96.0 / 2.54; }

    // The expression of a formula text: each name N of "a+b" becomes N.ControlValue.
    static std::string FormulaExpression(const std::string& Formula);

private:
    void DoDocument(const TXmlNode& Root);
    TQvGDIObject* DoLine(const TXmlNode& Element);
    TQvGDIObject* DoBox(const TXmlNode& Element);
    TQvGDIObject* DoExtText(const TXmlNode& Element);
    TQvGDIObject* DoFormula(const TXmlNode& Element);
    TQvGDIObject* DoEditBox(const TXmlNode& Element, const char* Kind);
    static void DoFont(const TXmlNode* FontElement, TQvGDIFont& Font);
    static void DoExtTextFormat(TQvGDITextObject& TextObject, const std::string& Text);

    TQvGDIManager* FSVG;
};
