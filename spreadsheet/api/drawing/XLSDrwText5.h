// The text of text boxes, shapes and chart elements: thin wrappers over a DrawingML text body
// (paragraphs of runs with character properties) and over a chart text, which is either rich
// text or a reference to cells. Every read goes to the element tree and every write changes
// it; the wrappers own only the wrappers below them.
#pragma once

#include "spreadsheet/api/drawing/XLSDrwProps5.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dml {
class TCT_TextBody;
class TCT_TextParagraph;
class TCT_TextCharacterProperties;
class TEG_TextRun;
} // namespace dml
namespace chart {
class TCT_Tx;
class TCT_StrRef;
} // namespace chart

namespace xls {

class TXLSRelCells;
class TXLSDrwTextParas;
class TXLSDrwTextBody;

enum TXLSDrwTextAlign : std::uint8_t {
    xdtaLeft,
    xdtaCentre,
    xdtaRight,
    xdtaJustify,
    xdtaJustifyLow,
    xdtaDistributed
};

// Character properties (a:rPr and its kin): the "font" of a run.
class TXLSDrwTextFont : public TXLSDrwShapeProp {
public:
    // Wraps AProps (not owned).
    explicit TXLSDrwTextFont(dml::TCT_TextCharacterProperties* AProps);
    // Free-standing properties of its own, in no element tree.
    TXLSDrwTextFont();
    ~TXLSDrwTextFont() override;

    // True when any attribute or child of the properties is set.
    bool Assigned() const;
    // The latin typeface; "" without a latin font.
    std::string Name() const;
    void SetName(std::string_view AValue);
    // Points; properties without a size read the schema's unset marker over 100.
    double Size() const;
    void SetSize(double AValue);
    bool Bold() const;
    void SetBold(bool AValue);
    bool Italic() const;
    void SetItalic(bool AValue);
    dml::TST_TextUnderlineType Underline() const;
    void SetUnderline(dml::TST_TextUnderlineType AValue);
    dml::TCT_TextCharacterProperties* Props() const { return FProps; }

private:
    std::unique_ptr<dml::TCT_TextCharacterProperties> FOwnedProps;
    dml::TCT_TextCharacterProperties* FProps;
};

// One run: a regular run, a line break or a field.
class TXLSDrwTextRun : public TXLSDrwShapeProp {
public:
    // A regular run or a line break gets character properties (when it has none) wrapped as
    // Font, unless AWrapFont is false.
    explicit TXLSDrwTextRun(dml::TEG_TextRun* ARun, bool AWrapFont = true);
    ~TXLSDrwTextRun() override;
    // Gives a regular run character properties (when it has none) and wraps them as Font.
    void AddFont();
    // A regular run's text; a carriage return for a line break; "" for a field.
    std::string Text() const;
    // A text beginning with a carriage return makes the run a line break (the rest is
    // dropped); any other makes it a regular run with that text. Character properties stay.
    void SetText(std::string_view AValue);
    TXLSDrwTextFont* Font() const { return FFont.get(); }
    dml::TEG_TextRun* Run() const { return FRun; }

private:
    void WrapFont();
    dml::TEG_TextRun* FRun;
    std::unique_ptr<TXLSDrwTextFont> FFont;
};

class TXLSDrwTextPara;

class TXLSDrwTextRuns : public TXLSDrwShapeProp {
public:
    TXLSDrwTextRuns(TXLSDrwTextPara* AParent, dml::TCT_TextParagraph* APara);
    ~TXLSDrwTextRuns() override;
    int Count() const { return static_cast<int>(FItems.size()); }
    TXLSDrwTextRun* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    // Frees the wrappers and removes every run element.
    void Clear();
    // Out of range: nothing happens.
    void Delete(int AIndex);
    // A regular run with AText, its character properties copied from the paragraphs' last
    // font when there is one; its Font stays null until AddFont.
    TXLSDrwTextRun* AddText(std::string_view AText);
    // A line break, with a copy of ARun's character properties when ARun has them.
    TXLSDrwTextRun* AddLineBreak(const TXLSDrwTextRun* ARun = nullptr);

private:
    friend class TXLSDrwTextPara;
    TXLSDrwTextPara* FParent;
    dml::TCT_TextParagraph* FPara;
    std::vector<std::unique_ptr<TXLSDrwTextRun>> FItems;
};

class TXLSDrwTextPara : public TXLSDrwShapeProp {
public:
    TXLSDrwTextPara(TXLSDrwTextParas* AParent, dml::TCT_TextParagraph* APara);
    ~TXLSDrwTextPara() override;
    // Empties the paragraph: its properties, runs and end-of-paragraph properties.
    void Clear();
    TXLSDrwTextRun* AddText(std::string_view AText) { return FRuns->AddText(AText); }
    // Has no effect: a line break is added through Runs().AddLineBreak.
    void AddLineBreak() {}
    // The runs' texts joined; writing replaces them with one run of the whole text.
    std::string PlainText() const;
    void SetPlainText(std::string_view AValue);
    // Left without paragraph properties, and for an alignment the type lacks.
    TXLSDrwTextAlign Align() const;
    void SetAlign(TXLSDrwTextAlign AValue);
    TXLSDrwTextRuns& Runs() { return *FRuns; }
    TXLSDrwTextParas* Parent() const { return FParent; }
    dml::TCT_TextParagraph* Para() const { return FPara; }

private:
    TXLSDrwTextParas* FParent;
    dml::TCT_TextParagraph* FPara;
    std::unique_ptr<TXLSDrwTextRuns> FRuns;
};

class TXLSDrwTextParas : public TXLSDrwShapeProp {
public:
    TXLSDrwTextParas(TXLSDrwTextBody* AParent, dml::TCT_TextBody* ABody);
    ~TXLSDrwTextParas() override;
    TXLSDrwTextPara* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TXLSDrwTextPara* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    // Frees the wrappers and removes every paragraph element.
    void Clear();
    // The font of the last run that has one; else the body's default font when it is set;
    // else null.
    TXLSDrwTextFont* LastFont() const;

private:
    TXLSDrwTextBody* FParent;
    dml::TCT_TextBody* FBody;
    std::vector<std::unique_ptr<TXLSDrwTextPara>> FItems;
};

class TXLSDrwTextBody : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwTextBody(dml::TCT_TextBody* ABody);
    ~TXLSDrwTextBody() override;
    // The paragraphs' texts joined with carriage returns. Writing leaves one paragraph with
    // one run holding the whole text, carriage returns included.
    std::string PlainText() const;
    void SetPlainText(std::string_view AValue);
    TXLSDrwTextParas& Paras() { return *FParas; }
    // Character properties of no element tree that new runs copy while no run has a font.
    TXLSDrwTextFont& DefaultFont() { return *FDefaultFont; }
    dml::TCT_TextBody* Body() const { return FBody; }

private:
    dml::TCT_TextBody* FBody;
    std::unique_ptr<TXLSDrwTextFont> FDefaultFont;
    std::unique_ptr<TXLSDrwTextParas> FParas;
};

// The text of a chart element: rich text (a body) or a string reference to cells.
class TXLSDrwText : public TXLSDrwShapeProp {
public:
    explicit TXLSDrwText(chart::TCT_Tx* ATx);
    ~TXLSDrwText() override;
    // The live cells of the string reference; null without one.
    TXLSRelCells* Ref() const;
    // The text becomes a reference over ACells (taken over; a range held before is freed).
    void SetRef(std::unique_ptr<TXLSRelCells> ACells);
    // The rich text; "" without a body.
    std::string PlainText() const;
    // The text becomes rich text with AValue.
    void SetPlainText(std::string_view AValue);
    // Null until the text was made rich text through this object.
    TXLSDrwTextBody* Body() const { return FBody.get(); }

private:
    chart::TCT_Tx* FTx;
    std::unique_ptr<TXLSDrwTextBody> FBody;
};

} // namespace xls
