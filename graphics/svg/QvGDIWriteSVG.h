#pragma once
// The writer of the drawing dialect: one document manager's drawing as SVG text with the
// "qv:" extensions, in the forms the reader takes back. Output is UTF-8 under a UTF-8
// declaration, lines end in a single CR, numbers keep up to 15 significant digits, gradients are
// written once in the definitions section as "Gradient1", "Gradient2" ...
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtl {
class TStream;
}

class TQvGDIUseObject;
class TQvGDIArcScaleObject;
class TQvGDIBitmap;
class TQvGDIChartAxis;
class TQvGDIChartObject;
class TQvGDIChartSerie;
class TQvGDICtrlFontObject;
class TQvGDIGridObject;
class TQvGDILineScaleObject;
class TQvGDIRectObject;
class TQvGDIScaleObject;
class TQvGDIScrollScaleObject;
class TQvGDISelections;
class TQvGDIBrush;
class TQvGDIFillObject;
class TQvGDIGroupObject;
class TQvGDIObject;
struct TQvGDISpelledProperty;
class TQvGDIStrokeObject;
class TQvGDISvgObject;
class TQvGDITextBaseObject;
class TQvGDITextPathObject;
class TQvGDIFont;
class TQvGDIGradient;
class TQvGDIGradientItem;
class TQvGDIManager;
class TQvGDIMouseEvents;
class TQvGDIObjEffect;
class TQvGDIObjEffectItem;
class TQvGDIObjEffectLighting;
class TQvGDIStroke;
class TQvGDITransforms;
class TQvGDIValue;
class TQvGDIValueColor;
class TQvGDIValueInteger;
class TQvGDIValueRect;
class TQvGDIValueString;
class TQvGDIValueZString;

// Encodes a bitmap as BMP bytes for inline images. The graphics library has no image codecs of
// its own; whoever links the Qt bitmap (the document view, the tools) registers one. Without it
// images are written with their file name.
using TQvGDIImageEncoder = std::string (*)(const TQvGDIBitmap& ABitmap);
TQvGDIImageEncoder& QvGDIWriteSVGImageEncoder();

// One attribute with its value already in text form (unescaped).
struct TQvGDIWriteSVGAttribute {
    std::string Name;
    std::string Value;

    // name="value" with the markup characters of the value replaced by entities.
    std::string AsString() const;
};

// The attributes of one element, in the order they were added, laid out as its start tag
// holds them: ' name="value"' each, the value escaped. An element's attributes usually fit the
// array's own room, so collecting them takes no heap memory and the tag is one copy of the text.
class TQvGDIWriteSVGAttributeArray {
public:
    class TIterator;

    TQvGDIWriteSVGAttributeArray() = default;
    TQvGDIWriteSVGAttributeArray(std::initializer_list<TQvGDIWriteSVGAttribute> AItems);
    TQvGDIWriteSVGAttributeArray(const TQvGDIWriteSVGAttributeArray& AOther);
    TQvGDIWriteSVGAttributeArray& operator=(const TQvGDIWriteSVGAttributeArray& AOther);

    // Appends name="value", the markup characters of the value replaced by entities.
    void Add(std::string_view AName, std::string_view AValue);
    // Appends a value that holds no markup character (a number, a colour, a keyword).
    void AddPlain(std::string_view AName, std::string_view AValue);
    // Appends a value without markup characters that AWrite writes in place: AWrite takes where
    // the value goes, with ARoom bytes of room, and returns its end. Path data and number lists
    // go straight into the tag this way, with no text of their own.
    template <class F> void AddPlainWritten(std::string_view AName, size_t ARoom, F AWrite) {
        Open(AName, ARoom);
        FSize = size_t(AWrite(FData + FSize) - FData);
        FData[FSize++] = '"';
    }
    size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    void clear() {
        FSize = FCount = 0;
        FPendingKey = nullptr;
    }
    // The value just added refers to AKey, whose id is not known yet: the id goes in front of
    // the value's last byte once it is (the writer records where the tag is written).
    void MarkPending(const void* AKey) {
        FPendingKey = AKey;
        FPendingAt = FSize - 2;
    }
    const void* PendingKey() const { return FPendingKey; }
    size_t PendingAt() const { return FPendingAt; }
    // The attribute at AIndex (name and unescaped value).
    TQvGDIWriteSVGAttribute operator[](size_t AIndex) const;
    // ' name="value"' for each attribute in order.
    std::string_view Text() const { return {FData, FSize}; }
    TIterator begin() const;
    TIterator end() const;

    class TIterator {
    public:
        TIterator(const TQvGDIWriteSVGAttributeArray* AArray, size_t AIndex)
            : FArray(AArray), FIndex(AIndex) {}
        TQvGDIWriteSVGAttribute operator*() const { return (*FArray)[FIndex]; }
        TIterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator!=(const TIterator& AOther) const { return FIndex != AOther.FIndex; }

    private:
        const TQvGDIWriteSVGAttributeArray* FArray;
        size_t FIndex;
    };

private:
    // Room for ANeeded more bytes; where they go.
    char* Reserve(size_t ANeeded) {
        if (FCapacity - FSize < ANeeded) Grow(ANeeded);
        return FData + FSize;
    }
    void Grow(size_t ANeeded);
    void Open(std::string_view AName, size_t AValueRoom);

    static constexpr size_t kInline = 240;
    char* FData = FInline;
    size_t FSize = 0, FCapacity = kInline, FCount = 0;
    std::unique_ptr<char[]> FHeap;
    const void* FPendingKey = nullptr;
    size_t FPendingAt = 0;
    char FInline[kInline];
};

inline TQvGDIWriteSVGAttributeArray::TIterator TQvGDIWriteSVGAttributeArray::begin() const {
    return {this, 0};
}
inline TQvGDIWriteSVGAttributeArray::TIterator TQvGDIWriteSVGAttributeArray::end() const {
    return {this, FCount};
}

class TQvGDIWriteSVG {
public:
    // AManager is not owned and may be nullptr for writers used only for their primitives.
    explicit TQvGDIWriteSVG(TQvGDIManager* AManager);
    ~TQvGDIWriteSVG();
    TQvGDIWriteSVG(const TQvGDIWriteSVG&) = delete;
    TQvGDIWriteSVG& operator=(const TQvGDIWriteSVG&) = delete;

    // Writes the drawing into memory, then replaces the file atomically: a failure leaves an
    // existing file whole and raises rtl::Exception.
    void SaveToFile(const std::string& AFileName);
    // Writes the drawing at the stream's position; stream errors propagate.
    void SaveToStream(rtl::TStream& AStream);
    // Whether the last save wrote the content in the walk that numbers its definitions (saving
    // whole into memory), rather than numbering them in passes over the content first.
    bool WroteInOneWalk() const { return FOneWalk; }

    // With a selection set, only the selected objects (in selection order) are written, with
    // the definitions they use; not owned.
    void SetSelections(const TQvGDISelections* ASelections) { FSelections = ASelections; }

    // The output of element writers called directly (tests, single elements); not owned.
    void SetStream(rtl::TStream* AStream) { FStream = AStream; }

    // ---- Numbers and texts ----
    // Up to 15 significant digits in the shortest general form with '.'; never "-0".
    std::string NiceNumber(double AValue) const;
    // The markup characters & < > " (and, for text content, ') as entities.
    static std::string EscapeAttribute(std::string_view AText);
    static std::string EscapeText(std::string_view AText);
    // Appends the text escaped as EscapeAttribute (AAttribute) or EscapeText does.
    static void AppendEscaped(std::string& AOut, std::string_view AText, bool AAttribute);
    // Whether the value has a formula with an expression, which is written instead of the
    // value; the formula's attribute text "=expr".
    static bool HasFormula(const TQvGDIValue* AValue);
    static std::string FormulaText(const TQvGDIValue* AValue);

    // ---- Attribute adders (each appends one record, or none where a rule says so) ----
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                        std::string_view AText);
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName, int AIndex,
                        const char* const* ANames, int ACount);
    // The generic adder: a formula as "=expr"; a Boolean "true" when true; a Float by
    // NiceNumber unless 0. Other kinds raise "Unhandle value type".
    void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                 const TQvGDIValue* AValue) const;
    // The number unless it equals ADefault (a NaN default always writes); a formula always.
    void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                 const TQvGDIValue* AValue, double ADefault) const;
    // The formula, else the integer unless it equals ADefault.
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                        const TQvGDIValueInteger* AValue, int32_t ADefault);
    // The text when not empty.
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                        const TQvGDIValueString* AValue);
    static void AddAttr(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                        const TQvGDIValueZString* AValue);
    void AddAttrNumber(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                       double AValue) const;
    // As the adder with a default, but a percentage value is written as one ("50%"), which
    // the reader reads back as a percentage.
    void AddAttrLength(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                       const TQvGDIValue* AValue, double ADefault) const;
    static void AddAttrInt(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                           int32_t AValue);
    // The values the object's kind spells by its property tables, in their order, each unless
    // it holds its default (a formula always).
    void AddProperties(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject) const;
    void AddShapeProperties(TQvGDIWriteSVGAttributeArray& AAttrs,
                            const TQvGDIObject& AObject) const;
    void AddProperties(TQvGDIWriteSVGAttributeArray& AAttrs,
                       std::span<const TQvGDISpelledProperty> ASpelled) const;
    // A text value: a text or formula unless empty (AAlways: also empty), a list as its text
    // unless it has no items.
    void AddText(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                 const TQvGDIValue* AValue, bool AAlways) const;
    // The properties of an object placed by a box (a drawn control, a fill-in field) in two
    // parts, so that its element writes more between them: the box, or the values its kind adds.
    void AddBoxProperties(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIRectObject& AObject,
                          bool AOwnValues) const;
    // A keyword for the colours that have one, else "#rrggbb"; nothing for no colour.
    static void AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             uint64_t AColor);
    // The colour's formula as "=expr", else as the number form above.
    static void AddAttrColor(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValueColor* AColor);
    static std::string ColorText(uint64_t AColor);

    // ---- Element writers (one line each) ----
    void WBeginElement(int ALevel, std::string_view AName,
                       const TQvGDIWriteSVGAttributeArray& AAttrs);
    void WElement(int ALevel, std::string_view AName, const TQvGDIWriteSVGAttributeArray& AAttrs);
    // Start tag, the text as content, end tag.
    void WElement(int ALevel, std::string_view AName, const TQvGDIWriteSVGAttributeArray& AAttrs,
                  std::string_view AText);
    // Start tag and the text as content; the element stays open.
    void WBeginElementUTF8(int ALevel, std::string_view AName,
                           const TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AText);
    void WEndElement(int ALevel, std::string_view AName);
    void DoHeader();

    // ---- Shared attribute groups ----
    void DoTransform(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDITransforms* ATransforms,
                     const char* AName = "transform");
    static std::string TransformText(const TQvGDIWriteSVG& AWriter,
                                     const TQvGDITransforms& ATransforms);
    void DoStroke(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIStroke& AStroke);
    // The fill; its opacity as "opacity" for an object faded as a whole (AWhole: groups and
    // references), else as "fill-opacity".
    void DoFill(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIBrush& ABrush,
                bool AWhole = false);
    void DoFont(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIFont& AFont);
    // Only the parts of the font the object was given itself.
    void DoOwnFont(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIFont& AFont);
    // The "text-decoration" text of a font: its formula, "none" or the lines it draws.
    static std::string DecorationText(const TQvGDIFont& AFont);
    static void DoFontColor(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIValueColor* AColor,
                            std::string_view AName);
    static void DoMouseEvents(TQvGDIWriteSVGAttributeArray& AAttrs,
                              const TQvGDIMouseEvents* AEvents);

    // ---- Definitions ----
    // The next id APrefix + n for AObject; an object given twice raises "Duplicate definition".
    std::string AddDef(const std::string& APrefix, const void* AObject);
    // The id a gradient was written under, or empty.
    std::string DefId(const void* AObject) const;
    // Writes AGradient at level 2 under a new id.
    void DoGradient(const TQvGDIGradient& AGradient);

    // ---- The document walk ----
    void DoRoot(const TQvGDISvgObject& ARoot);
    void DoSVG(int ALevel, const TQvGDISvgObject& ASvg);
    void DoGroup(int ALevel, const TQvGDIGroupObject& AGroup);
    // The common attributes of AObject, then its kind's element one level deeper.
    void DoObject(int ALevel, const TQvGDIObject& AObject);
    void DoUseCopy(int ALevel, const TQvGDIUseObject& AUse);
    void DoCollectObjectDefs(const TQvGDIObject& AObject);
    // Writes the gradients of the objects of AGroup (depth first) into the definitions.
    void DoCollectDefs(const TQvGDIGroupObject& AGroup);
    // "x,y " for every point of a polyline or polygon.
    static std::string DoPolyPoints(const TQvGDIWriteSVG& AWriter, const TQvGDIObject& AObject);
    // The same as the "points" attribute, written straight into the tag.
    static void AddPolyPoints(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);

private:
    // Shapes, texts and the other kinds of the walk (QvGDIWriteSVGWalk.cpp).
    void DoShape(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);
    void DoText(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDITextBaseObject& AText,
                const char* AElement);
    void DoTSpan(int ALevel, const TQvGDITextBaseObject& AParent);
    std::string SpanMarkup(const TQvGDITextBaseObject& AParent);
    static std::string PlacedPathText(const TQvGDITextPathObject& APath);
    std::string TextPathMarkup(const TQvGDITextPathObject& APath);
    void DoTextAttrs(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDITextBaseObject& AText,
                     bool ASpan);
    void DoImage(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);
    void DoContainer(int ALevel, const TQvGDIGroupObject& AGroup);
    // One child of a group written at ALevel: containers at ALevel, other kinds one deeper.
    void DoChild(int ALevel, const TQvGDIObject& AObject);
    void DoChildElement(int ALevel, const TQvGDIObject& AObject);
    // The root's definitions and content (see DoRootContent in QvGDIWriteSVGWalk.cpp).
    void DoRootContent(int ALevel, const TQvGDISvgObject& ARoot);
    bool DoContentInOneWalk(int ALevel, const TQvGDISvgObject& ARoot);
    void DoDefinitions(const TQvGDISvgObject& ARoot);
    // The definitions after the gradients of the content: those of the hidden groups, the
    // filters (of the content too with AContentFilters), clip paths, markers, symbols and the
    // definitions group; then the end of the section.
    void DoDefinitionsRest(bool AContentFilters);
    // Collects the gradients of AObject (AWhole: and of all it holds) into FDefsText while the
    // content is written.
    void CollectInWalk(const TQvGDIObject& AObject, bool AWhole);
    void DoDefGroup(int ALevel, const TQvGDIGroupObject& AGroup);
    void DoCollectTextDefs(const TQvGDITextBaseObject& AText);
    void DoCollectPaint(const TQvGDIObject& AObject);
    void DoCollectedGradient(const TQvGDIGradient& AGradient);
    // The attributes the reader takes from every object beyond id, local id and pivot.
    void DoObjectExtras(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);
    void DoPaint(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);
    void DoCommon(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);
    // An element that is empty unless the object has a description or animations.
    void DoAnimations(int ALevel, std::string_view AName, const TQvGDIObject& AObject,
                      const TQvGDIWriteSVGAttributeArray& AAttrs);
    void DoDescription(int ALevel, const TQvGDIObject& AObject);
    void DoAnimationItems(int ALevel, const TQvGDIObject& AObject);
    // The coordinate of point AIndex ("x"/"y" of the first point ...), by the generic adder.
    // Gauges, charts, grids and drawn controls (QvGDIWriteSVGGauges.cpp).
    void DoArcScale(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs,
                    const TQvGDIArcScaleObject& AScale);
    void DoLinScale(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs,
                    const TQvGDILineScaleObject& AScale);
    void DoScrollScale(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs,
                       const TQvGDIScrollScaleObject& AScale);
    void DoScale(int ALevel, TQvGDIScaleObject& AScale);
    void DoChart(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIChartObject& AChart);
    void WChartValue(int ALevel, const std::string& AName, const TQvGDIValue* AValue);
    void DoChartAxis(int ALevel, const char* AName, const TQvGDIChartAxis& AAxis);
    void DoChartSerie(int ALevel, const TQvGDIChartSerie& ASerie);
    void DoGrid(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIGridObject& AGrid);
    void DoCtrlElement(int ALevel, TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& ACtrl);
    // Filters (QvGDIWriteSVGFilters.cpp).
    // "filter" referring to the object's filter where it is written.
    void AddFilterRef(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject);
    // The filters of the content (AContent) and of the hidden groups.
    void DoFilters(bool AContent);
    void DoCollectFilters(const TQvGDIGroupObject& AGroup);
    void DoFilter(const TQvGDIObjEffect& AFilter);
    // AFirst: the filter's first primitive, whose missing inputs read back as the drawing.
    void DoFilterItem(int ALevel, const TQvGDIObjEffectItem& AItem, bool AFirst);
    void DoFilterRegion(TQvGDIWriteSVGAttributeArray& AAttrs,
                        const TQvGDIObjEffectItem& AItem) const;
    void DoFilterLight(int ALevel, const TQvGDIObjEffectLighting& ALight);
    void AddPoint(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject, int AIndex,
                  const char* AXName, const char* AYName) const;
    // "viewBox" as the four numbers x, y, width, height.
    void AddViewBox(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIValueRect& ABox) const;

    void WStr(std::string_view AText);
    void WLine(int ALevel, std::string_view AText);
    // The output buffer with the new line's indent appended; EndLine ends the line, and
    // writes the buffer out when it is full or no save is running. Flush writes it out.
    std::string& BeginLine(int ALevel);
    void EndLine();
    void Flush();
    static std::string Tag(std::string_view AName, const TQvGDIWriteSVGAttributeArray& AAttrs);
    static void AppendTag(std::string& AOut, std::string_view AName,
                          const TQvGDIWriteSVGAttributeArray& AAttrs);
    // A new line with the tag of AName and its attributes, whose pending reference is recorded.
    std::string& PutTag(int ALevel, std::string_view AName,
                        const TQvGDIWriteSVGAttributeArray& AAttrs);
    // Puts the ids of the references the content's walk met before their definitions were
    // numbered into the content (FLine from AContent on), after the definitions' text
    // (FDefsText) at AContent. False, with nothing changed, when a reference cannot be put.
    bool PutPendingRefs(size_t AContent);
    void DoGradientStops(int ALevel, const TQvGDIGradient& AGradient);
    // "url(#id)" for a gradient written in the definitions, else empty.
    std::string GradientRef(const TQvGDIGradientItem& AItem) const;

    TQvGDIManager* FManager;                            // the drawing written; not owned
    rtl::TStream* FStream = nullptr;                    // the output of the running save; not owned
    std::unordered_map<const void*, std::string> FDefs; // written definitions -> their ids
    int FDefsCount = 0;
    bool FInClipPath = false; // writing a clip path's shapes: their rule is the clip-rule
    // Writing a use's own copy of its content: the ids there are the original's, so they are
    // written after this prefix (the use's id and "-").
    std::string FUseCopyPrefix;
    const TQvGDISelections* FSelections = nullptr;
    std::string FLine;    // lines not yet written to FStream, the last one being built
    bool FSaving = false; // inside SaveToStream: FLine is written out in large pieces
    bool FWhole = false;  // saving to an empty memory stream: FLine becomes its content
    // Collecting the content's gradients as its walk meets them (FDefsText takes them), and
    // whether the walk met what only the separate passes place as they do.
    bool FCollectInWalk = false;
    mutable bool FWalkFailed = false;
    int FCollectedDepth = 0; // inside an object whose whole content was collected already
    std::string FDefsText;
    // References the walk wrote before their definitions were numbered (filters are numbered
    // after every gradient): what they refer to and where the id goes in FLine; and how many
    // were made (one not written into FLine leaves the walk to the separate passes).
    struct TPendingRef {
        const void* Key;
        size_t At;
    };
    std::vector<TPendingRef> FPendingRefs;
    size_t FPendingMade = 0;
    bool FOneWalk = false;
    // The properties of the object being written (kept, so their room is made once).
    mutable std::vector<TQvGDISpelledProperty> FSpelled, FSpelledAll, FSpelledBox;
    mutable const TQvGDIRectObject* FBoxOf = nullptr; // whose box FSpelledAll holds
};
