#pragma once
// The fast reader of drawings the drawing writer saved: one pass over the bytes without an XML
// tree. It makes the common shapes, texts, gradients, gauges, charts and drawn controls and
// hands each attribute to the value the object names after it (or, for the writer's names no
// value answers to, reads it as the full reader does). It relies on the writer's layout: a line
// break between tags, name="value" attributes separated by blanks, gradients before their use.
// Definitions other than gradients, styles, spans, markers, clip paths, filters, references
// and layouts are not read.
#include "graphics/model/QvGDIProperties.h"
#include "platform/rtl/Streams.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TQvGDIBrush;
class TQvGDIChartAxis;
class TQvGDIChartObject;
class TQvGDIChartSerie;
class TQvGDIGradient;
class TQvGDIPointer;
class TQvGDIReadSVG;
class TQvGDIStroke;
class TQvGDIGroupObject;
class TQvGDIManager;
class TQvGDIObject;
class TQvGDISubObject;
class TQvGDIValue;

class TQvGDIReadSVGMini {
public:
    // AManager is filled, not owned.
    explicit TQvGDIReadSVGMini(TQvGDIManager* AManager);
    ~TQvGDIReadSVGMini();
    TQvGDIReadSVGMini(const TQvGDIReadSVGMini&) = delete;
    TQvGDIReadSVGMini& operator=(const TQvGDIReadSVGMini&) = delete;

    // Empties the drawing once the document element has been found, then reads. A file that
    // cannot be opened or whose document element is not "svg" raises rtl::Exception; value
    // setters may raise too.
    void LoadFromFile(const std::string& AFileName);
    void LoadFromStream(rtl::TStream& AStream);

private:
    // What an open element stands for: a graphic object, a chart axis or series, or nothing.
    struct TTarget {
        TQvGDIObject* Obj = nullptr;
        TQvGDIChartAxis* Axis = nullptr;
        TQvGDIChartSerie* Serie = nullptr;
        TQvGDIChartObject* Legend = nullptr; // the chart whose legend the element styles
    };
    enum class TKind : uint8_t;
    static const std::unordered_map<std::string_view, TKind>& Kinds();

    bool ReadUntil(char AByte);
    // The bytes before the next AByte (consumed); false when there are none.
    bool ReadUntil(char AByte, std::string& ABuffer);
    void ReadXML();
    // Reads on to the end of a comment whose text so far is ATag; false at the stream's end.
    bool ReadCommentEnd(std::string& ATag);
    void ReadElement();
    // Handles one tag text that is not a comment; false ends the read.
    bool DoTag(std::string_view ATag);
    void DoElement(std::string_view ATag);
    void DoAttributes(std::string_view ATag, size_t APos);
    // The next name="value" pair from APos on; false when none is left.
    static bool DoAttribute(std::string_view ATag, size_t& APos, std::string& AName,
                            std::string& AValue);
    void DoAttribute(const std::string& AName, const std::string& AValue);
    bool DoFallback(const std::string& AName, const std::string& AValue);
    // "url(#id)" of a gradient read before, for the fill or the stroke of the current object.
    void DoPaintUrl(bool AFill, const std::string& AValue);
    void DoTransform(const std::string& AValue);
    TQvGDIValue* FindTargetValue(const std::string& AName) const;
    // Attributes the values' own names do not cover (QvGDIReadSVGMiniAttrs.cpp): the writer's
    // names for strokes, fills, ticks, pointers, controls, charts and gradients.
    bool DoExtra(const std::string& AName, const std::string& AValue);
    // An attribute the property tables of the element's object, chart part, tick or pointer
    // spell, read as the full reader reads it; lengths stay with the value's own name.
    bool DoSpelled(const std::string& AName, const std::string& AValue);
    bool DoObjectExtra(const std::string& AName, const std::string& AValue);
    bool DoSubObjectExtra(const std::string& AName, const std::string& AValue);
    bool DoChartPartExtra(const std::string& AName, const std::string& AValue);
    bool DoGradientExtra(const std::string& AName, const std::string& AValue);
    bool DoStrokeAttr(TQvGDIStroke* AStroke, const std::string& AName, const std::string& AValue);
    bool DoFillAttr(TQvGDIBrush* ABrush, const std::string& AName, const std::string& AValue);
    void DoChartValue(TQvGDIObject* AChart, std::string_view ATag, size_t APos);
    void DoElementText(const std::string& AText);
    void EndElement();
    // The defaults the full reader gives a gradient or stop for what its tag leaves out.
    void EndGradientPart(std::string_view ATag, bool AStop);
    void ResolvePointers();
    TQvGDIGradient* FindGradient(const std::string& AId) const;
    void DoImage(const std::string& AText, TQvGDIObject* AImage);

    TQvGDIManager* FManager;
    rtl::TStream* FStream = nullptr;
    std::vector<TTarget> FObjects;           // one entry per open element
    std::vector<TQvGDIGroupObject*> FGroups; // open groups, the root first
    TTarget FCurrElem;                       // chart axis or series of the current element
    TQvGDIObject* FCurrObj = nullptr;        // object made for the current element
    TQvGDISubObject* FCurrSubObj = nullptr;  // tick or pointer of a scale
    std::vector<std::unique_ptr<TQvGDIGradient>> FGradients; // owned; fills take copies
    TQvGDIGradient* FCurrGradient = nullptr;
    std::unique_ptr<TQvGDIReadSVG> FConvert; // the full reader's value conversions
    std::vector<std::pair<TQvGDIPointer*, std::string>> FPointerRefs; // pointer, "#id"
    std::vector<TQvGDISpelledProperty> FSpelled; // of the current element, once asked for
    bool FSpelledMade = false;
    std::string FSelected; // a list's selection, set once its items are read
    bool FHasSelected = false;
    int FSkip = 0;       // depth inside an element whose content is not read
    int FDefs = 0;       // depth inside "defs"
    std::string FBuffer; // read-ahead of the stream
    size_t FBufPos = 0;
};
