#pragma once
// The writer of the drawing dialect: one document manager's drawing as SVG text with the
// "qv:" extensions, in the forms the reader takes back. Output is UTF-8 under a UTF-8
// declaration, lines end in a single CR, numbers are rounded to two decimals, gradients are
// written once in the definitions section as "Gradient1", "Gradient2" ...
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl {
class TStream;
}

class TQvGDIBrush;
class TQvGDIFont;
class TQvGDIGradient;
class TQvGDIGradientItem;
class TQvGDIManager;
class TQvGDIMouseEvents;
class TQvGDIStroke;
class TQvGDITransforms;
class TQvGDIValue;
class TQvGDIValueColor;
class TQvGDIValueInteger;
class TQvGDIValueString;
class TQvGDIValueZString;

// One attribute with its value already in text form (unescaped).
struct TQvGDIWriteSVGAttribute {
    std::string Name;
    std::string Value;

    // name="value" with the markup characters of the value replaced by entities.
    std::string AsString() const;
};

// The attributes of one element, written in the order they were added.
using TQvGDIWriteSVGAttributeArray = std::vector<TQvGDIWriteSVGAttribute>;

class TQvGDIWriteSVG {
public:
    // AManager is not owned and may be nullptr for writers used only for their primitives.
    explicit TQvGDIWriteSVG(TQvGDIManager* AManager);
    TQvGDIWriteSVG(const TQvGDIWriteSVG&) = delete;
    TQvGDIWriteSVG& operator=(const TQvGDIWriteSVG&) = delete;

    // Writes the drawing into memory, then replaces the file atomically: a failure leaves an
    // existing file whole and raises rtl::Exception.
    void SaveToFile(const std::string& AFileName);
    // Writes the drawing at the stream's position; stream errors propagate.
    void SaveToStream(rtl::TStream& AStream);

    // The output of element writers called directly (tests, single elements); not owned.
    void SetStream(rtl::TStream* AStream) { FStream = AStream; }

    // ---- Numbers and texts ----
    // Rounded to FDecimals decimals (half to even) in extended precision, then in the shortest
    // general form with '.'; never "-0".
    std::string NiceNumber(double AValue) const;
    // The markup characters & < > " (and, for text content, ') as entities.
    static std::string EscapeAttribute(std::string_view AText);
    static std::string EscapeText(std::string_view AText);

    // ---- Attribute adders (each appends one record, or none where a rule says so) ----
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName, std::string AText);
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName, int AIndex,
                        const char* const* ANames, int ACount);
    // The generic adder: a formula as "=expr"; a Boolean "true" when true; a Float by
    // NiceNumber unless within 1e-5 of 0. Other kinds raise "Unhandle value type".
    void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                 const TQvGDIValue* AValue) const;
    // The number unless within 1e-5 of ADefault (a NaN default always writes); a formula always.
    void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName, const TQvGDIValue* AValue,
                 double ADefault) const;
    // The formula, else the integer unless it equals ADefault.
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                        const TQvGDIValueInteger* AValue, int32_t ADefault);
    // The text when not empty.
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                        const TQvGDIValueString* AValue);
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                        const TQvGDIValueZString* AValue);
    void AddAttrNumber(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                       double AValue) const;
    static void AddAttrInt(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName, int32_t AValue);
    // A keyword for the colours that have one, else "#rrggbb"; nothing for no colour.
    static void AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string AName,
                             uint64_t AColor);
    static std::string ColorText(uint64_t AColor);

    // ---- Element writers (one line each) ----
    void WBeginElement(int ALevel, std::string_view AName,
                       const TQvGDIWriteSVGAttributeArray& AAttrs);
    void WElement(int ALevel, std::string_view AName, const TQvGDIWriteSVGAttributeArray& AAttrs);
    // Start tag, the text as content, end tag.
    void WElement(int ALevel, std::string_view AName, const TQvGDIWriteSVGAttributeArray& AAttrs,
                  std::string_view AText);
    // Start tag and the text as content; the element stays open.
    void WBeginElementText(int ALevel, std::string_view AName,
                           const TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AText);
    void WEndElement(int ALevel, std::string_view AName);
    void DoHeader();

    // ---- Shared attribute groups ----
    void DoTransform(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDITransforms* ATransforms);
    static std::string TransformText(const TQvGDIWriteSVG& AWriter,
                                     const TQvGDITransforms& ATransforms);
    void DoStroke(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIStroke& AStroke);
    void DoFill(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIBrush& ABrush);
    void DoFont(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIFont& AFont);
    static void DoFontColor(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIValueColor* AColor,
                            std::string AName);
    static void DoMouseEvents(TQvGDIWriteSVGAttributeArray& AAttrs,
                              const TQvGDIMouseEvents* AEvents);

    // ---- Definitions ----
    // The next id APrefix + n for AObject; an object given twice raises "Duplicate definition".
    std::string AddDef(const std::string& APrefix, const void* AObject);
    // The id a gradient was written under, or empty.
    std::string DefId(const void* AObject) const;
    // Writes AGradient at level 2 under a new id.
    void DoGradient(const TQvGDIGradient& AGradient);

    int Decimals() const { return FDecimals; }

private:
    void WStr(std::string_view AText);
    void WLine(int ALevel, std::string_view AText);
    static std::string Tag(std::string_view AName, const TQvGDIWriteSVGAttributeArray& AAttrs);
    void DoGradientStops(int ALevel, const TQvGDIGradient& AGradient);
    // "url(#id)" for a gradient written in the definitions, else empty.
    std::string GradientRef(const TQvGDIGradientItem& AItem) const;

    TQvGDIManager* FManager;         // the drawing written; not owned
    rtl::TStream* FStream = nullptr; // the output of the running save; not owned
    int FDecimals = 2;
    std::unordered_map<const void*, std::string> FDefs; // written definitions -> their ids
    int FDefsCount = 0;
};
