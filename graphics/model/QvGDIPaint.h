#pragma once
// The paint and font descriptions objects carry: the fill (brush), the stroke with its optional
// line style (dashes, caps, join, miter limit) and the font, with and without a text colour.
// Their values are named after the SVG presentation attributes.
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIValues.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TQvGDIPatternObject;

// The fill: colour (black, not flagged) and opacity (1, flagged) appended to the owner's bag,
// an optional gradient and an optional pattern reference.
class TQvGDIBrush : public TQvGDIGradientItem {
public:
    TQvGDIBrush(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner);

    // Gradient, colour, opacity and pattern reference (also when that is nullptr).
    void Assign(const TQvGDIBrush& ABrush);
    void AssignConditional(const TQvGDIBrush& ABrush);
    // Colour flagged assigned, a gradient, or a valid pattern.
    bool Assigned() const;
    TQvGDIValue* FindValue(const std::string& AName) const;
    std::string FindValueName(const TQvGDIValue* AValue) const;
    static const TQvGDIProperty<TQvGDIBrush> PropertyTable[];
    static void InheritedNames(std::string_view APrefix, std::vector<std::string>& AOut);
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue);
    // Alpha from the opacity (rounded, half to even) over the colour's low 32 bits.
    uint32_t GetColorARGB() const;
    void SetColorARGB(uint32_t AColor);

    TQvGDIValueColor* Color() const { return FColor; }
    TQvGDIValue* Opacity() const { return FOpacity; }
    TQvGDIPatternObject* Pattern() const { return FPattern; }
    void SetPattern(TQvGDIPatternObject* APattern) { FPattern = APattern; }

private:
    TQvGDIValueColor* FColor;
    TQvGDIValue* FOpacity;
    TQvGDIPatternObject* FPattern = nullptr;
};

enum TQvGDIStrokeLineDash : uint8_t {
    qgsldNone,
    qgsldDash,
    qgsldDot,
    qgsldDashDot,
    qgsldDashDotDot
};

// The line style of a stroke; its seven values are owned by it and in no bag. Made in the
// arena of its owner's drawing, like them.
class TQvGDIStrokeLine : public TQvGDIArenaObject {
public:
    explicit TQvGDIStrokeLine(TQvGDIValueOwner* AOwner);

    // The dash list (with notification), then the drawing marked dirty.
    void Add(const std::vector<double>& ADashes);
    void Assign(const TQvGDIStrokeLine& AStrokeLine);
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue);
    int Count() const { return FDashes->Count(); }
    // No dashes, offset 0, flat caps, miter join, miter limit 4.
    bool IsDefault() const;
    void SetStdDash(TQvGDIStrokeLineDash ADash);
    std::string GetAsString() const { return FDashes->GetAsString(); }
    // Two or more numbers separated by blanks or commas; anything else changes nothing.
    void SetAsString(const std::string& AText);

    TQvGDIValueFloatArray* Dashes() const { return FDashes.get(); }
    TQvGDIValue* Offset() const { return FOffset.get(); }
    TQvGDIValueEnumLineCap* StartCap() const { return FStartCap.get(); }
    TQvGDIValueEnumLineCap* EndCap() const { return FEndCap.get(); }
    TQvGDIValueEnumLineCap* DashCap() const { return FDashCap.get(); }
    TQvGDIValueEnumLineJoin* Join() const { return FJoin.get(); }
    TQvGDIValue* MiterLimit() const { return FMiterLimit.get(); }

private:
    void MarkDirty() const;

    TQvGDIValueOwner* FOwner;
    std::unique_ptr<TQvGDIValueFloatArray> FDashes;
    std::unique_ptr<TQvGDIValue> FOffset;
    std::unique_ptr<TQvGDIValueEnumLineCap> FStartCap, FEndCap, FDashCap;
    std::unique_ptr<TQvGDIValueEnumLineJoin> FJoin;
    std::unique_ptr<TQvGDIValue> FMiterLimit;
};

// The stroke: colour (white, not flagged), width and opacity (1, flagged), owned by it and in
// no bag; an optional line style and gradient.
class TQvGDIStroke : public TQvGDIGradientItem {
public:
    explicit TQvGDIStroke(TQvGDIValueOwner* AOwner);
    ~TQvGDIStroke() override;

    // Gradient, colour, width, opacity and line (when the source has one).
    void Assign(const TQvGDIStroke& AStroke);
    void AssignConditional(const TQvGDIStroke& AStroke);
    // The colour is flagged assigned.
    bool Assigned() const { return FColor.GetAssigned(); }
    TQvGDIValue* FindValue(const std::string& AName) const;
    std::string FindValueName(const TQvGDIValue* AValue) const;
    static const TQvGDIProperty<TQvGDIStroke> PropertyTable[];
    static void InheritedNames(std::string_view APrefix, std::vector<std::string>& AOut);
    bool UpdateValue(TQvGDIValue* AValueId, const TQvGDIValue* AValue);
    TQvGDIStrokeLine* AddLine();
    void RemoveLine() { FLine.reset(); }
    void AddDashes(const std::vector<double>& ADashes) { AddLine()->Add(ADashes); }
    uint32_t GetColorARGB() const;
    void SetColorARGB(uint32_t AColor);

    TQvGDIValueColor* Color() const { return &FColor; }
    TQvGDIValue* Width() const { return &FWidth; }
    TQvGDIValue* Opacity() const { return &FOpacity; }
    TQvGDIStrokeLine* Line() const { return FLine.get(); }

private:
    // Held in place: every shape has a stroke, so its three values cost no allocations of
    // their own.
    mutable TQvGDIValueColor FColor;
    mutable TQvGDIValue FWidth;
    mutable TQvGDIValue FOpacity;
    std::unique_ptr<TQvGDIStrokeLine> FLine;
};

// Bits of a font's text decoration value.
enum : int32_t {
    QvGDIDecorationUnderline = 1,
    QvGDIDecorationLineThrough = 2,
    QvGDIDecorationOverline = 4,
};

// The font: name ("Arial"), size (12, flagged), bold and italic, appended to the owner's bag;
// letter spacing (0) and text decoration (none), owned by the font. Made in place, on the heap
// or in its drawing's arena.
class TQvGDIFont : public TQvGDIArenaObject {
public:
    TQvGDIFont(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner);
    virtual ~TQvGDIFont();

    void Assign(const TQvGDIFont& AFont);
    void AssignConditional(const TQvGDIFont& AFont);
    virtual TQvGDIValue* FindValue(const std::string& AName) const;
    // "font-size", "font-family", "font-weight", "font-style", "letter-spacing",
    // "text-decoration"; empty for another value.
    std::string FindValueName(const TQvGDIValue* AValue) const;
    static const TQvGDIProperty<TQvGDIFont> PropertyTable[];
    static void InheritedNames(std::string_view APrefix, std::vector<std::string>& AOut);

    TQvGDIValueString* Name() const { return FName; }
    TQvGDIValue* Size() const { return FSize; }
    TQvGDIValue* Bold() const { return FBold; }
    TQvGDIValue* Italic() const { return FItalic; }
    // Extra space after every character, in drawing units.
    TQvGDIValue* LetterSpacing() const { return FLetterSpacing.get(); }
    // The lines drawn with the text: QvGDIDecoration* bits.
    TQvGDIValueInteger* Decoration() const { return FDecoration.get(); }
    // Values not flagged as set inherit from the enclosing objects (a font read from a
    // drawing); otherwise every value is the font's own (a font made in code).
    bool Inherits() const { return FInherits; }
    // Unflags every value and marks the font as inheriting: a reader then sets what the
    // element gives.
    void Inherit();

private:
    TQvGDIValueString* FName;
    TQvGDIValue* FSize;
    TQvGDIValue* FBold;
    TQvGDIValue* FItalic;
    std::unique_ptr<TQvGDIValue> FLetterSpacing;
    std::unique_ptr<TQvGDIValueInteger> FDecoration;
    bool FInherits = false;
};

// A font with a text colour (black), found as "qv:fontcolor".
class TQvGDIFontColor : public TQvGDIFont {
public:
    TQvGDIFontColor(TQvGDIValues& ABag, TQvGDIValueOwner* AOwner);
    TQvGDIValue* FindValue(const std::string& AName) const override;
    TQvGDIValueColor* Color() const { return FColor; }

private:
    TQvGDIValueColor* FColor;
};

// Validity and value update of a pattern paint (answered by the pattern object).
bool QvGDIPatternValid(const TQvGDIPatternObject* APattern);
bool QvGDIPatternUpdateValue(TQvGDIPatternObject* APattern, TQvGDIValue* AValueId,
                             const TQvGDIValue* AValue);
