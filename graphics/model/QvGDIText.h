#pragma once
// Text in a drawing: a text object with its own text and a tree of spans, a text on a path, a
// text rectangle, and the compact 8-bit text. The painter measures texts and stores the size
// in the text object, from which it answers its bounds.
#include "graphics/model/QvGDICoordObject.h"

#include <memory>
#include <string>
#include <vector>

class TQvGDIPath;
class TQvGDITextSpanObject;

// The drawing files' names of a text's horizontal anchor and vertical alignment.
inline constexpr const char* QvGDITextAnchorNames[] = {"start", "middle", "end"};
inline constexpr const char* QvGDITextVAlignNames[] = {"top", "middle", "baseline", "bottom"};
class TQvGDITextPathObject;

// Position, offsets, alignments, text and child spans shared by the text kinds.
class TQvGDITextBaseObject : public TQvGDIFontObject {
public:
    TQvGDITextBaseObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                         TQvGDIObjectType AKind);
    ~TQvGDITextBaseObject() override;

    // Values, paints and font, then the children copied as spans.
    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    // The place and offsets as the files spell them (a text on a path has neither).
    static const TQvGDIProperty<TQvGDITextBaseObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    void Move(double ADx, double ADy) override;
    void Rotate(double AAngle, double ACx, double ACy) override;
    void Scale(double AScaleX, double AScaleY) override;
    void Matrix(const TQvGDIMatrix& AMatrix) override;

    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDITextBaseObject* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    TQvGDIValueString* Text() const { return FText; }
    TQvGDIValue* DX() const { return FDX; }
    TQvGDIValue* DY() const { return FDY; }
    TQvGDIValueEnumAlign* HAlign() const { return FHAlign; }
    TQvGDIValueEnumVertAlign* VAlign() const { return FVAlign; }
    const std::string& TextValue() const { return FText->Value(); }

protected:
    // The text values in list order; a text on a path makes only the text.
    void AddTextValues(bool AFull);
    TQvGDITextSpanObject* AppendSpan();
    // Values, paints and font of ASource without its children.
    void AssignOwn(const TQvGDITextBaseObject& ASource);
    virtual void ChildrenCleared() {}
    void ClearChildren();

    std::vector<std::unique_ptr<TQvGDITextBaseObject>> FItems;
    TQvGDIValueString* FText = nullptr;
    TQvGDIValue* FDX = nullptr;
    TQvGDIValue* FDY = nullptr;
    TQvGDIValueEnumAlign* FHAlign = nullptr;
    TQvGDIValueEnumVertAlign* FVAlign = nullptr;

    friend class TQvGDITextObject;
};

class TQvGDITextSpanObject : public TQvGDITextBaseObject {
public:
    TQvGDITextSpanObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    // Its place where it was given: a span without x continues the run after the text before
    // it, and one without y takes its text's line.
    static const TQvGDIProperty<TQvGDITextSpanObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDITextSpanObject* Add() { return AppendSpan(); }
};

class TQvGDITextObject : public TQvGDITextBaseObject {
public:
    TQvGDITextObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);

    // By the measured size and the alignments; the position before the first measurement.
    bool GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;

    TQvGDITextSpanObject* Add() { return AppendSpan(); }
    TQvGDITextPathObject* AddPath();
    TQvGDITextBaseObject* Last() const { return FItems.back().get(); }
    // The size the layout step measured for the text in the font it is drawn in.
    void SetBounds(double AWidth, double AHeight);
    // The first object with text, collecting assigned font values on the way into AFont.
    TQvGDITextBaseObject* FindText(TQvGDIFont* AFont);
    // The first object whose text equals AText (exact).
    TQvGDITextBaseObject* FindText(const std::string& AText);
    bool SetTarget(const std::string& AText);
    bool SetTarget();
    TQvGDITextBaseObject* Target() const { return FTarget; }
    // Into the target, else the first object with text, else the text itself.
    void SetPlainText(const std::string& AText);
    std::string GetPlainText() const;
    // One span per line, 1.25 font sizes apart; ANumber is not used.
    void SetLines(const std::vector<std::string>& ALines, int ANumber = 0);
    // One span per column part; "\l", "\c", "\r" start a part aligned leading, centre or
    // trailing at the next position.
    void SetLinesEx(const std::vector<std::string>& ALines, const std::vector<double>& APositions);
    // Text with codes: "\B" bold on, "\b" bold off, "\n" new line. An unknown code is reported
    // through the drawing's errors and kept as written.
    void SetExtText(const std::string& AText);
    // A single childless span folds into the text.
    void Simplify();
    // Moves the text and its direct spans vertically without notification, then marks dirty.
    void DeltaMoveVert(double ADy);

    double PWidth() const { return FPWidth; }
    double PHeight() const { return FPHeight; }

protected:
    void ChildrenCleared() override { FTarget = nullptr; }

private:
    TQvGDITextSpanObject* NewLineSpan(double AY);

    TQvGDITextBaseObject* FTarget = nullptr; // a live object of the tree, or nullptr
    double FPWidth = 0, FPHeight = 0;
};

class TQvGDITextRectObject : public TQvGDITextBaseObject {
public:
    TQvGDITextRectObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    static const TQvGDIProperty<TQvGDITextRectObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValue* Height() const { return FHeight; }

private:
    TQvGDIValue* FWidth;
    TQvGDIValue* FHeight;
};

// A text that follows a path; it has a text and spans but no offsets or alignments. The path
// is a copy of the geometry of the path object named by HRef (its id), or its own.
class TQvGDITextPathObject : public TQvGDITextBaseObject {
public:
    TQvGDITextPathObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDITextPathObject() override;
    void Assign(const TQvGDIValues* AValues) override;
    void AssignConditional(const TQvGDIValues* AValues) override;
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDITextPathObject> PropertyTable[];
    TQvGDIPath* Path() const { return FPath.get(); }
    TQvGDITextSpanObject* Add() { return AppendSpan(); }
    // Where along the path the text starts: a length, or a percentage of the path's length
    // when the value is flagged as one.
    TQvGDIValue* StartOffset() const { return FStartOffset.get(); }
    // The id of the path object the text follows; empty for a path of its own.
    const std::string& HRef() const { return FHRef; }
    void SetHRef(const std::string& AId) { FHRef = AId; }

private:
    std::unique_ptr<TQvGDIPath> FPath;
    std::unique_ptr<TQvGDIValue> FStartOffset; // owned, not one of the listed values
    std::string FHRef;
};

// The compact text of the reduced reader: an 8-bit text at a point with two alignments.
class TQvGDIZeroTextObject : public TQvGDIFontObject {
public:
    TQvGDIZeroTextObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    TQvGDIValue* FindValue(const std::string& AName) override;
    std::string FindValueName(const TQvGDIValue* AValue) const override;
    static const TQvGDIProperty<TQvGDIZeroTextObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    TQvGDIValueZString* Text() const { return FText; }
    TQvGDIValueEnumAlign* HAlign() const { return FHAlign; }
    TQvGDIValueEnumVertAlign* VAlign() const { return FVAlign; }

private:
    TQvGDIValueZString* FText;
    TQvGDIValueEnumAlign* FHAlign;
    TQvGDIValueEnumVertAlign* FVAlign;
};

enum TQvGDITextNumericStyle : uint8_t { qgtnsNumber, qgtnsDate, qgtnsTime };

// A text showing a number, date or time (declared by the model, never created by it).
class TQvGDITextNumericObject : public TQvGDITextBaseObject {
public:
    using TQvGDITextBaseObject::TQvGDITextBaseObject;
    // Clamped to 0..10.
    void SetDecimals(int32_t ADecimals);
    int32_t Decimals() const { return FDecimals; }

    double FValue = 0;
    TQvGDITextNumericStyle FStyle = qgtnsNumber;
    bool FThSeparator = false;

private:
    int32_t FDecimals = 0;
};
