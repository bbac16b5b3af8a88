// The reader of the drawing dialect: loads an SVG document (with the "qv:" extension elements)
// into a document manager. Every recognised element becomes an object of the drawing or a part
// of one; attribute texts become the objects' values, texts beginning with "=" become formulas;
// references between elements are resolved after the walk. The reader itself has no Qt: inline
// images keep their encoded bytes and their pixel size, the Qt-facing layer decodes them.
#pragma once

#include "graphics/css/QvGDICSSParse.h"
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/svg/vrkSVG.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TQvGDIBrush;
class TQvGDIChartObject;
class TQvGDICircleObject;
class TQvGDIClipPathObject;
class TQvGDIControlObject;
class TQvGDIFillObject;
class TQvGDIFont;
class TQvGDIGradient;
class TQvGDIGradientItem;
class TQvGDIGridObject;
class TQvGDIGroupObject;
class TQvGDIPatternObject;
class TQvGDIManager;
class TQvGDIObjEffect;
class TQvGDIObjEffectItem;
class TQvGDIObject;
struct TQvGDISpelledProperty;
class TQvGDIStroke;
class TQvGDISvgObject;
class TQvGDISubObject;
class TQvGDITextBaseObject;
class TQvGDITextSpanObject;
class TQvGDITransforms;
class TQvGDIUseObject;
class TQvGDIValue;
class TQvGDIValueColor;
class TQvGDIValueInteger;
class TQvGDIValueMatrix;
class TQvGDIValueRect;
class TQvGDIValue3dPoint;
class TQvGDIValues;

enum TQvGDIReadSVGOption : uint8_t {
    qgrsoIgnoreSvgSize,    // size, position and view box of "svg" elements are not read
    qgrsoDeleteEmptyTexts, // a "text" whose plain text is empty is removed at its end
    qgrsoNoDrawingImages   // an image that is a drawing is not read (set for such a drawing,
                           // so that one showing itself stops there)
};
// Bit set of TQvGDIReadSVGOption.
using TQvGDIReadSVGOptions = uint8_t;
inline constexpr TQvGDIReadSVGOptions QvGDIReadSVGOpt(TQvGDIReadSVGOption AOption) {
    return TQvGDIReadSVGOptions(1u << AOption);
}

// A reference by id resolved after the walk ("use", "textPath", gauge pointers).
struct TQvGDIRefFixup {
    TQvGDIObject* Obj = nullptr;
    TQvGDISubObject* Sub = nullptr; // the pointer of a scale, else none
    std::string Ref;                // as read, for example "#a1"
};

// A gradient's "href" to its base, applied once the whole file is read.
struct TQvGDIGradFixup {
    TQvGDIGradient* Gradient = nullptr;
    std::string Ref; // the id, without "#"
    // The geometry, units and spread the gradient gave itself, which the base does not change.
    std::vector<std::string> Own;
};

// A paint "url(#id)" resolved after the walk: a gradient (fill or stroke) or a pattern (fill).
struct TQvGDIPaintFixup {
    TQvGDIGradientItem* Item = nullptr;
    TQvGDIBrush* Brush = nullptr; // the fill, which may take a pattern; null for a stroke
    std::string Ref;              // the id, without "#"
    bool HasFallback = false;     // a colour follows the reference
};

// An inline image: its encoded bytes, their format and the pixel size read from the header
// (0 x 0 when the header is not one of PNG, JPEG or BMP).
struct TQvGDIInlineImage {
    std::string Bytes;
    TQvGDIImageType ImageType = qgitUnknown;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The pixel size written in the header of PNG, JPEG, BMP, GIF or WebP data; false for anything
// else or a header that does not fit the data.
bool QvGDIImageSize(std::string_view ABytes, TQvGDIImageType& AType, int32_t& AWidth,
                    int32_t& AHeight);

class TQvGDIBitmap;
// Decodes image bytes into the GUI layer's bitmap; the layer that owns bitmaps registers it.
// Without a decoder an image object keeps the size read from the header and no bitmap.
using TQvGDIImageDecoder =
    std::function<std::shared_ptr<TQvGDIBitmap>(const TQvGDIInlineImage& AImage)>;
TQvGDIImageDecoder& QvGDIImageDecoder();

// ---- Animation value lists ("values" of animations) --------------------------------------------

enum TQvGDISvgAniValueType : uint8_t { qgsatNone, qgsatFloat, qgsatColor, qgsatInline };

struct TQvGDISvgAniValue {
    TQvGDISvgAniValueType Type_ = qgsatNone;
    std::vector<double> Values;
};

class TQvGDISvgValuesList {
public:
    // Appends the ";"-separated entries of the text.
    void Parse(std::string_view AValues);
    int Count() const { return int(FValues.size()); }
    // At least one entry and every entry "none" or "inline".
    bool AllNonNumber() const;
    // Entries of equal, non-zero length; with ACheckFirstLast also the form of a "keyTimes"
    // list (single numbers, at least two, from 0 to 1).
    bool Valid(bool ACheckFirstLast) const;
    double GetValues(int AIndex1, int AIndex2) const { return FValues[AIndex1].Values[AIndex2]; }
    const std::vector<double>& GetArrays(int AIndex) const { return FValues[AIndex].Values; }
    TQvGDISvgAniValueType GetTypes(int AIndex) const { return FValues[AIndex].Type_; }

private:
    std::vector<TQvGDISvgAniValue> FValues;
};

// ---- The reader --------------------------------------------------------------------------------

class TQvGDIReadSVG : public TVRKDocSVG {
public:
    // A reader for one load into AManager (not owned) at the given pixels per inch.
    TQvGDIReadSVG(TQvGDIManager* AManager, double APPIX = 96, double APPIY = 96);
    ~TQvGDIReadSVG() override;

    // Loads the file; images named by the drawing load only from the file's own folder.
    // A file that cannot be opened raises rtl::Exception before anything is read. Errors while
    // reading are reported through the manager's error event; the answer is then false and
    // the drawing keeps what was read (the manager's update bracket is always closed).
    bool LoadFromFile(const std::string& AFileName);
    bool LoadFromStream(std::istream& AStream);
    bool LoadFromBytes(std::string_view ABytes);

    const std::string& SvgDir() const { return FSvgDir; }
    void SetSvgDir(std::string ADir) { FSvgDir = std::move(ADir); }
    // The folder images named by the drawing load from (inside it only), for a load from bytes
    // or a stream; LoadFromFile sets it to the file's folder. Empty: no image files load.
    void SetFileDir(std::string ADir) { FFileDir = std::move(ADir); }
    const std::string& CSSFile() const { return FCSSFile; }
    void SetCSSFile(std::string AFile) { FCSSFile = std::move(AFile); }
    bool IsQuenvo() const { return FIsQuenvo; }
    bool HasTransforms() const { return FHasTransforms; }
    TQvGDIReadSVGOptions Options() const { return FOptions; }
    void SetOptions(TQvGDIReadSVGOptions AOptions) { FOptions = AOptions; }
    bool HasOption(TQvGDIReadSVGOption AOption) const {
        return FOptions & QvGDIReadSVGOpt(AOption);
    }
    const TQvCSS& CSS() const { return FCSS; }

    // ---- Attribute values (each is a no-op on the empty text unless said otherwise) ----
    // One value as its property table spells it. AGiven: the attribute is there, so that an
    // always-written text given empty reads as empty.
    void DoProperty(const TQvGDISpelledProperty& AProperty, std::string_view AText,
                    bool AGiven) const;
    // A number with an optional unit, converted to pixels, degrees or seconds; false when the
    // text holds no number ("Infinity" gives 2147483647 and false).
    bool DoSVGValue(std::string_view AText, double& AValue, TQvGDIValueUnit& AUnit) const;
    double DoSVGValue(std::string_view AText, double ADefault) const;
    // Stores the length into a float value; the percent flag follows the unit.
    void DoSVGValue(TQvGDIValue* AValue, std::string_view AText) const;
    // By the value's kind; "=..." becomes the value's formula.
    void DoValue(TQvGDIValue* AValue, std::string_view AText) const;
    // A float value: the number, or ADefault when the text is none. Raises "Invalid value type"
    // for another kind.
    void DoValue(TQvGDIValue* AValue, std::string_view AText, double ADefault) const;
    void DoValue(TQvGDIValue* AValue, std::string_view AText, bool AWithUnits) const;
    // A Boolean value: true for ATrue, false for AFalse, anything else leaves it.
    void DoValue(TQvGDIValue* AValue, std::string_view AText, std::string_view ATrue,
                 std::string_view AFalse) const;
    // An integer value: the position of the text among the names; another text leaves it. A
    // flag takes a two names' list, false first.
    void DoValue(TQvGDIValueInteger* AValue, std::string_view AText,
                 std::initializer_list<const char*> ANames) const;
    void DoValue(TQvGDIValue* AValue, std::string_view AText,
                 std::span<const char* const> ANames) const;
    void DoValue(TQvGDIValueRect* ARect, std::string_view AText) const;
    void DoValue(TQvGDIValueRect* ARect, const TSVGObject* AElement) const;
    void DoValue(TQvGDIValueMatrix* AMatrix, std::string_view AText) const;
    void DoValue(TQvGDIValue3dPoint* APoint, const TSVGObject* AElement, bool APointsAt) const;
    // Colours; the first form gives the opacity of an "rgba(" text (1 otherwise).
    void DoColor(TQvGDIValueColor* AColor, std::string_view AText, double& AOpacity) const;
    void DoColor(TQvGDIValueColor* AColor, std::string_view AText) const;
    // Whether AText is a colour, "none" or "currentColor".
    static bool IsColorText(std::string_view AText);
    // "url(...)" -> the bare id (quotes and a leading "#" removed); false for another text.
    static bool DoURL(std::string& AText);
    // The same, with the text after the reference (a fallback colour) in AFallback.
    static bool DoURL(std::string& AText, std::string& AFallback);
    TQvGDIClipPathObject* DoClipPathAttribute(std::string_view AText) const;
    void DoTransforms(TQvGDITransforms* ATransforms, std::string_view AText);
    // Folds the line breaks of element text into single blanks.
    static std::string FixupCRLF(std::string_view AText);
    // Character data by SVG's white-space rules: line breaks and tabs as blanks (dropped
    // without APreserve), and without APreserve runs of blanks as one.
    static std::string SvgSpaces(std::string_view AText, bool APreserve);
    // The decoration bits (QvGDIDecoration*) of a "text-decoration" text; false for "inherit"
    // or a text that names no line.
    static bool DecorationOf(std::string_view AText, int32_t& ABits);
    // A base64 data URL of a PNG, JPEG, BMP, GIF or WebP image decoded (the kind read from the
    // bytes, as the mime type may be absent or wrong); false for any other text.
    static bool DoInlineImage(std::string_view AText, TQvGDIInlineImage& AImage);
    // The bytes of a data URL of type image/svg+xml (Base64 or percent-encoded); false for any
    // other text.
    static bool DoInlineDrawing(std::string_view AText, std::string& ABytes);

protected:
    void HandleBeginObject(TQvXmlNode* ANode, TSVGObject* AObject) override;
    void HandleEndObject(TQvXmlNode* ANode, TSVGObject* AObject) override;
    void HandleText(std::string_view AText) override;
    void HandleCSS(const std::string& AText) override;
    void HandleUnknown(TQvXmlNode* ANode) override;

private:
    using TElement = TSVGObject;
    // A colour text as the model's parser reads it, parsed once for all that is asked of it.
    struct TColorRead {
        bool Current = false; // "currentColor"
        bool Ok = false;      // a colour, "none" or "transparent"
        bool Invalid = false; // the parser refused it ("#" with a character that is no digit)
        uint64_t Color = 0;
        double Opacity = 1;
    };
    static TColorRead ReadColor(std::string_view AText);
    void SetColor(TQvGDIValueColor* AColor, std::string_view AText, const TColorRead& ARead) const;
    bool Load(const std::function<void()>& AWalk);
    // The group on top of the group stack; the drawing's root when none is open.
    TQvGDIGroupObject* CurrGroup() const;
    bool IsContainer(TSVGObjectType AType) const;
    void BeginKind(TQvXmlNode* ANode, TElement* AEl, TQvGDIObject*& ACurrent);
    void EndText();
    void FlushPendingBlank();
    void PushInherited(const TSVGObject* AEl);
    void PushVisibility(const TQvXmlNode* ANode, const TSVGObject* AEl);
    uint64_t CurrentColor() const;
    bool EvenOddFill() const;
    bool EvenOddRule(TSVGObject* AEl);
    void FixupText(TQvGDITextBaseObject* AText, double AY);

    // ---- Standard elements (QvGDIReadSVGElements.cpp) ----
    void DoSvg(const TQvXmlNode* ANode, TElement* AEl);
    void DoSvgSize(TQvGDISvgObject* ASvg, TElement* AEl, bool ARoot);
    void DoGroup(TElement* AEl, TQvGDIObject*& ACurrent);
    void DoSymbol(TElement* AEl);
    void DoMarker(TElement* AEl);
    void DoClipPath(TElement* AEl);
    void DoPattern(TQvXmlNode* ANode, TElement* AEl);
    void DoUse(TElement* AEl);
    void DoRect(TElement* AEl);
    void DoCircle(TElement* AEl);
    void DoEllipse(TElement* AEl);
    void DoLine(TElement* AEl);
    TSVGAttributeType FillRuleAttribute();
    void DoPoly(TElement* AEl, bool APolygon);
    void DoPath(TElement* AEl);
    // A rect, circle or ellipse under markers is read as the path SVG 2 gives the shape (its
    // markers at the path's vertices); false (nothing added) without markers or where a size
    // is a percentage or a formula.
    bool DoMarkedShape(TElement* AEl);
    void DoPathData(TElement* AEl, std::string_view AData);
    void DoImage(TElement* AEl);
    void DoTextPath(TElement* AEl);
    void DoTSpan(TElement* AEl);
    // A new span in the innermost open span or text on a path, else in the open text; nullptr
    // outside a text.
    TQvGDITextSpanObject* AddSpan();
    void DoGradient(TElement* AEl, bool ALinear);
    void DoStop(TElement* AEl);
    void DoFilterElement(TQvXmlNode* ANode, TElement* AEl);
    bool ReadImageFile(const std::string& AHRef, TQvGDIInlineImage& AImage) const;
    // The drawing an image shows: SVG bytes (gzip-compressed or not) read into a drawing of its
    // own, whose image files load from ADir and whose images that are drawings are not read;
    // none when the bytes hold no drawing.
    std::shared_ptr<TQvGDIManager> ReadDrawingImage(std::string_view ABytes,
                                                    const std::string& ADir) const;

    // ---- Extension elements (QvGDIReadSVGExt.cpp) ----
    bool BeginExtension(TElement* AEl, TQvGDIObject*& ACurrent);
    void DoQvControl(TElement* AEl);
    TQvGDIGridObject* CurrGrid() const;
    void DoQvGrid(TElement* AEl);
    void DoQvRow(TElement* AEl);
    void DoQvCell(TElement* AEl, TQvGDIObject*& ACurrent);
    void EndQvCell();
    void DoQvScale(TElement* AEl);
    TQvGDICircleObject* ArcScaleCenter() const;
    void DoQvTick(TElement* AEl);
    void DoQvPointer(TElement* AEl);
    void DoQvCtrl(TElement* AEl);
    void DoQvChart(TElement* AEl);
    void EndQvChart();
    void DoQvChartPart(TElement* AEl);

    // ---- Styles, paints, fonts, text (QvGDIReadSVGStyle.cpp) ----
    void DoObject(TQvGDIObject* AObject, TElement* AEl);
    void DoCSS(TQvGDIObject* AObject, TElement* AEl);
    void DoFillObject(TQvGDIObject* AObject, TElement* AEl);
    void DoFill(TQvGDIBrush* ABrush, TElement* AEl);
    void DoOpacity(TQvGDIValue* AValue, TElement* AEl);
    void DoOpacityValue(TQvGDIValue* AValue, std::string_view AText) const;
    void DoStroke(TQvGDIStroke* AStroke, TElement* AEl);
    void DoFont(TQvGDIFont* AFont, TElement* AEl);
    void DoDescription(TQvGDIObject* AObject);
    void DoText(TElement* AEl);
    void DoTextBase(TQvGDITextBaseObject* AText, TElement* AEl);
    void DoTextSpan(TElement* AEl);
    void DoGlyphPositions(TQvGDITextBaseObject* AText, TElement* AEl);
    double RootFontSize() const;
    // The font size of the element being read, in pixels.
    double CurrentFontSize() const;
    double FontSizeOf(std::string_view AText) const;
    // The viewport that an svg element sets up for its content.
    void SetViewport(const TSVGObject* AEl);
    // A length of a shape: a percentage of the viewport's width (AAxis 0), height (1) or
    // diagonal (2) when the viewport is known, else as DoValue reads it.
    void DoLength(TQvGDIValue* AValue, std::string_view AText, int AAxis) const;
    // The values the object's kind spells by its property tables, each from its attribute as
    // its kind says (a number, or a length along x, y or neither).
    void DoProperties(TQvGDIObject* AObject, const TElement* AEl) const;
    void DoProperties(const std::vector<TQvGDISpelledProperty>& ASpelled,
                      const TElement* AEl) const;
    void DoRadii(std::pair<TQvGDIValue*, std::string_view> AX,
                 std::pair<TQvGDIValue*, std::string_view> AY) const;
    static bool RadiusGiven(std::string_view AText);
    bool LengthOf(std::string_view AText, int AAxis, double& AValue) const;
    // Into AValues; empty when an item is no length.
    void DashesOf(std::string_view AText, double AReference, std::vector<double>& AValues) const;

    // ---- Filters, markers, gradients, references (QvGDIReadSVGRefs.cpp) ----
    void DoFilter(TElement* AEl);
    TQvGDIObjEffectItem* FilterInput(TElement* AEl, TSVGAttributeType AAttr, int APrevious) const;
    TQvGDIObjEffectItem* DoFilterBlend(TElement* AEl, int APrevious);
    TQvGDIObjEffectItem* DoFilterColorMatrix(TElement* AEl);
    TQvGDIObjEffectItem* DoFilterComposite(TElement* AEl, int APrevious);
    void DoFilterLight(TElement* AEl);
    TQvGDIObjEffectItem* DoFilterShadow(TElement* AEl);
    TQvGDIObjEffectItem* DoFilterImage(TElement* AEl);
    void DoFilterRegion(TElement* AEl, TQvGDIObjEffectItem* AItem);
    void DoLighting(TQvGDIValues* ALight);
    const std::string& GetCurrAttribute(TSVGAttributeType AAttr) const;
    void DoMarkerObject(TQvGDIObject* AShape, TElement* AEl);
    static std::string GetHRef(const TElement* AEl);
    void DoGradientHRef(TElement* AEl, TQvGDIGradient* AGradient);
    void ResolveGradients();
    void InheritGradient(const TQvGDIGradFixup& AFix, const TQvGDIGradient& ABase);
    TQvGDIObject* FindHRef(const std::string& ALink) const;
    void ResolveRefs();
    void ResolvePaints();
    void ResolveLinks();
    bool CountStops(const TQvGDIGradient& AGradient);
    bool CopyGradient(TQvGDIGradientItem* AItem, const TQvGDIGradient& AGradient);

    double FPPIX, FPPIY;
    TQvCSS FCSS;
    std::string FCSSFile;
    std::string FSvgDir;
    std::string FFileDir; // folder of the file being loaded; images load only from inside it
    TQvGDIManager* FManager;
    std::vector<TQvGDIObject*> FObjects;
    std::vector<TQvGDIGroupObject*> FGroups;
    // Parallel to the element walk: whether the element pushed a group (so that an end step
    // pops only what its begin step pushed).
    std::vector<uint8_t> FPushed;
    int FDefs = 0;
    std::vector<std::string> FHRef;
    std::vector<TQvGDIRefFixup> FRefFixup;
    std::vector<TQvGDIGradFixup> FGradFixup;
    std::vector<TQvGDIPaintFixup> FPaintFixup;
    std::vector<TQvGDIPatternObject*> FPatternHRefs; // patterns with an href, not owned
    // A clip path, filter or marker named before its definition; resolved after the walk.
    enum class TLinkKind : uint8_t { ClipPath, Filter, MarkerStart, MarkerMid, MarkerEnd };
    struct TLinkFixup {
        TQvGDIObject* Obj;
        TLinkKind Kind;
        std::string Ref; // the id
    };
    std::vector<TLinkFixup> FLinkFixup;
    std::vector<std::string> FUnsupported; // element names reported in this load
    bool FHasChildElements = false;        // of the element being begun
    long FCopiedStops = 0;                 // gradient stops copied into paints so far (bounded)
    std::unordered_map<std::string, std::unique_ptr<TQvGDIGradient>> FGradients;
    TQvGDIGradient* FCurrGradient = nullptr;
    std::vector<TQvGDIValues*> FCurrObject;
    TQvGDIObjEffect* FCurrFilter = nullptr;
    TSVGObjectType FCurrObjectType = sotNone;
    std::vector<TSVGAttribute> FCurrAttrs;
    std::vector<TQvGDIChartObject*> FOpenCharts;   // charts whose update the reader began
    std::vector<TQvGDITextBaseObject*> FTextSpans; // open spans and texts on a path
    static constexpr size_t kPassedMax = 12;       // attributes a group passes on, at most
    // The attributes a group passes on to what it holds: those of the fill's, the stroke's and
    // the font's values that their property tables mark inherited.
    static const std::vector<TSVGAttributeType>& PassedAttributes();
    // The text of AAttr that the enclosing elements pass on to the open one; empty for none.
    std::string_view PassedText(TSVGAttributeType AAttr) const;
    struct TInheritedProps {
        uint64_t Color = 0;   // "color"
        int ColorDepth = -1;  // the open element that gave it (-1: none, black)
        double FontSize = 0;  // "font-size" in pixels (0: the root's)
        double ViewWidth = 0; // the viewport percentages refer to (0: not known)
        double ViewHeight = 0;
        double FillOpacity = 1;   // "fill-opacity"
        double StrokeOpacity = 1; // "stroke-opacity"
        double FillAlpha = 1;     // the alpha of the fill colour ("rgba(...)"), for who inherits it
        // The fill or stroke in effect is "currentColor": an element that gives its own "color"
        // paints in that colour, not the one of the element that said "currentColor".
        bool FillCurrent = false, StrokeCurrent = false;
        int Anchor = 0;        // "text-anchor": start, middle, end
        bool Preserve = false; // xml:space="preserve"
        // "marker-start", "marker-mid", "marker-end" as written ("none": empty), and the
        // element's own "stop-color" (what a stop's "inherit" takes): views of attribute values,
        // which stay put while the walk runs.
        std::array<std::string_view, 3> Markers;
        std::string_view StopColor;
        // The texts of the attributes a group passes on (PassedAttributes, in its order) as the
        // nearest element giving each wrote it, trimmed (empty: none given); resolved where an
        // object inherits them.
        std::array<std::string_view, kPassedMax> Passed;
        // "visibility": the element's object is hidden (HideSelf), or the element is a group
        // that stays shown because something inside it is visible again, and passes its
        // "hidden" on to its content (HiddenDown).
        bool HideSelf = false;
        bool HiddenDown = false;
    };
    std::vector<TInheritedProps> FInherited; // of each open element
    // The list DoProperties fills, kept between objects so that it is allocated once.
    mutable std::vector<TQvGDISpelledProperty> FSpelled;
    // Paint colours read from "currentColor" with the object whose element gave the colour (null:
    // none did), and the colour in effect at each use: a use shows its content in its own colour
    // where that content takes the colour from outside itself.
    mutable std::unordered_map<const TQvGDIValue*, const TQvGDIObject*> FCurrentColors;
    std::unordered_map<const TQvGDIObject*, uint64_t> FUseColors;
    // The fill opacity a use passes on to what it shows ("fill-opacity", a fill colour's alpha),
    // where it is not 1.
    std::unordered_map<const TQvGDIObject*, double> FUseFillOpacity;
    std::unordered_set<const TQvGDIValue*> FOwnFillOpacity; // of shapes giving "fill-opacity"
    const TQvGDIObject* FPendingBlank = nullptr; // the text whose next span a blank comes before
    void ApplyUseFillOpacity(TQvGDIUseObject* AUse, TQvGDIFillObject* ATarget, double AOpacity);
    void ApplyUseColor(TQvGDIUseObject* AUse, TQvGDIFillObject* ATarget, uint64_t AColor);
    std::string FDescription;
    std::vector<double> FNumbers; // the numbers of one value being read, kept for reuse
    bool FIsQuenvo = false;
    bool FHasTransforms = false;
    TQvGDIReadSVGOptions FOptions = QvGDIReadSVGOpt(qgrsoDeleteEmptyTexts);
};
