// The writer's walk over a drawing: the root with its definitions (gradients, clip paths,
// markers, symbols, filters, the definitions group), groups and containers, the attributes
// every object shares, shapes, texts with their spans, images, references, function plots and
// animations.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

const char* const kLayoutAlignNames[] = {"none",   "left",   "top",     "right", "bottom",
                                         "center", "client", "content", "fit"};

// Pixels in one of the absolute units a drawing's size may be given in; 0 for another text.
double PixelsPerUnit(const std::string& AUnit) {
    static const std::pair<const char*, double> units[] = {
        {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}, {"pt", 96 / 72.0}, {"pc", 16}};
    for (auto [name, perUnit] : units)
        if (AUnit == name) return perUnit;
    return 0;
}

// "url(#id)" for an object the reader finds by its id.
std::string UrlOf(const TQvGDIObject* AObject) {
    return "url(#" + AObject->Id() + ")";
}

} // namespace

TQvGDIImageEncoder& QvGDIWriteSVGImageEncoder() {
    static TQvGDIImageEncoder encoder = nullptr;
    return encoder;
}

// Room for the output buffer of a save: its pieces plus the longest usual line.
constexpr size_t kSaveBuffer = 80 * 1024;
// Room for a whole document written for an empty memory stream. Pages of it that are never
// written are never faulted in, so it costs address space only; a larger document grows the
// buffer as usual.
constexpr size_t kWholeBuffer = 4 * 1024 * 1024;

void TQvGDIWriteSVG::SaveToStream(rtl::TStream& AStream) {
    // Each save numbers its definitions afresh, so a writer may save more than once.
    FDefs.clear();
    FDefsCount = 0;
    FStream = &AStream;
    // An empty memory stream (of that very class: a derived one may do more on a write) takes
    // the buffer itself at the end: the document is written once, into memory that is touched
    // once, instead of being copied into a stream that grows.
    auto* memory = typeid(AStream) == typeid(rtl::TMemoryStream)
                       ? static_cast<rtl::TMemoryStream*>(&AStream)
                       : nullptr;
    FWhole = memory && memory->Size() == 0 && memory->Position() == 0;
    FLine.clear();
    FLine.reserve(FWhole ? kWholeBuffer : kSaveBuffer);
    FSaving = true;
    FCollectInWalk = FWalkFailed = FOneWalk = false;
    FCollectedDepth = 0;
    FBoxOf = nullptr;
    try {
        DoRoot(*FManager->RootSVG());
    } catch (...) {
        FSaving = FWhole = FCollectInWalk = false;
        FCollectedDepth = 0;
        FLine.clear();
        throw;
    }
    FSaving = false;
    if (FWhole) {
        FWhole = false;
        // A small document gives the room back (a cheap copy), so kept streams stay small.
        if (FLine.size() < kSaveBuffer) FLine.shrink_to_fit();
        *memory = rtl::TMemoryStream(std::move(FLine));
        memory->Seek(0, rtl::TSeekOrigin::soEnd);
        FLine.clear();
    }
    Flush();
}

void TQvGDIWriteSVG::DoRoot(const TQvGDISvgObject& ARoot) {
    DoHeader();
    DoSVG(0, ARoot);
}

void TQvGDIWriteSVG::AddPoint(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject,
                              int AIndex, const char* AXName, const char* AYName) const {
    auto* c = QvGDIKindCast<const TQvGDICoordObject>(&AObject);
    if (!c || c->Count() <= AIndex) return;
    AddAttr(AAttrs, AXName, c->GetCoordX(AIndex));
    AddAttr(AAttrs, AYName, c->GetCoordY(AIndex));
}

void TQvGDIWriteSVG::AddProperties(TQvGDIWriteSVGAttributeArray& AAttrs,
                                   const TQvGDIObject& AObject) const {
    FSpelled.clear();
    AObject.SpelledProperties(FSpelled);
    AddProperties(AAttrs, FSpelled);
}

// A shape's properties; inside a clip path its fill rule is the clip rule.
void TQvGDIWriteSVG::AddShapeProperties(TQvGDIWriteSVGAttributeArray& AAttrs,
                                        const TQvGDIObject& AObject) const {
    FSpelled.clear();
    AObject.SpelledProperties(FSpelled);
    if (FInClipPath)
        for (TQvGDISpelledProperty& p : FSpelled)
            if (p.Name == "fill-rule") p.Name = "clip-rule";
    AddProperties(AAttrs, FSpelled);
}

void TQvGDIWriteSVG::AddBoxProperties(TQvGDIWriteSVGAttributeArray& AAttrs,
                                      const TQvGDIRectObject& AObject, bool AOwnValues) const {
    // The second part follows the first for the same object and takes its properties as the
    // first spelled them.
    if (!AOwnValues || FBoxOf != &AObject) {
        FSpelledAll.clear();
        AObject.SpelledProperties(FSpelledAll);
        // The kind's box respells the rectangle's in place: the rectangle's count ends it.
        FSpelledBox.clear();
        AObject.TQvGDIRectObject::SpelledProperties(FSpelledBox);
    }
    FBoxOf = AOwnValues ? nullptr : &AObject;
    const std::span<const TQvGDISpelledProperty> all(FSpelledAll);
    AddProperties(AAttrs,
                  AOwnValues ? all.subspan(FSpelledBox.size()) : all.first(FSpelledBox.size()));
}

void TQvGDIWriteSVG::AddText(TQvGDIWriteSVGAttributeArray& AAttrs, std::string_view AName,
                             const TQvGDIValue* AValue, bool AAlways) const {
    if (AAlways && AValue->Type() == qgvtString && !HasFormula(AValue))
        return AddAttr(AAttrs, std::move(AName),
                       static_cast<const TQvGDIValueString*>(AValue)->Value());
    if (AAlways && AValue->Type() == qgvtZString && !HasFormula(AValue) &&
        *static_cast<const TQvGDIValueZString*>(AValue)->ZeroValue() == '\0')
        return AddAttr(AAttrs, std::move(AName), std::string()); // empty, yet written
    switch (AValue->Type()) {
    case qgvtZString:
        return AddAttr(AAttrs, std::move(AName), static_cast<const TQvGDIValueZString*>(AValue));
    case qgvtString:
        return AddAttr(AAttrs, std::move(AName), static_cast<const TQvGDIValueString*>(AValue));
    case qgvtStringList:
        if (static_cast<const TQvGDIValueStringList*>(AValue)->Count() > 0)
            AddAttr(AAttrs, std::move(AName), AValue->GetAsString());
        return;
    default:
        throw QvGDIException("Not a text value");
    }
}

void TQvGDIWriteSVG::AddProperties(TQvGDIWriteSVGAttributeArray& AAttrs,
                                   std::span<const TQvGDISpelledProperty> ASpelled) const {
    const TQvGDIValue* rx = nullptr;
    for (const TQvGDISpelledProperty& p : ASpelled) {
        switch (p.Kind) {
        case qpkRadiusX:
            rx = p.Value;
            // Always written: a rectangle without "rx" reads back as a plain rectangle.
            AddAttr(AAttrs, p.Name, p.Value, NAN);
            break;
        case qpkRadiusY: {
            // Also 0 where rx is not: a missing ry reads back as rx.
            const bool differs = !rx || p.Value->GetAsFloat() != rx->GetAsFloat();
            AddAttr(AAttrs, p.Name, p.Value, differs && !HasFormula(p.Value) ? NAN : 0);
            break;
        }
        case qpkExpression:
            if (std::string e = p.Value->GetExpression(); !e.empty())
                AddAttr(AAttrs, p.Name, std::move(e));
            break;
        case qpkText:
            AddText(AAttrs, p.Name, p.Value, std::isnan(p.Default));
            break;
        case qpkVerbatim:
            AddText(AAttrs, p.Name, p.Value, false);
            break;
        case qpkFlag:
            if (HasFormula(p.Value))
                AddAttr(AAttrs, p.Name, FormulaText(p.Value));
            else if (p.Value->GetAsBoolean() != (p.Default != 0))
                AddAttr(AAttrs, p.Name, p.Value->GetAsBoolean() ? "true" : "false");
            break;
        case qpkShare:
            AddAttrLength(AAttrs, p.Name, p.Value, p.Default);
            break;
        case qpkGiven:
            if (p.Value->GetAssigned()) AddAttr(AAttrs, p.Name, p.Value, NAN);
            break;
        case qpkEnum: {
            const int32_t v = p.Value->GetAsInteger(); // an integer, or a flag
            if (v == p.Default) break;
            if (v < 0 || size_t(v) >= p.Names.size()) throw QvGDIException("Index out of range");
            const std::string_view name = p.Names[size_t(v)];
            AddAttr(AAttrs, p.Name, std::string(name.substr(0, name.find('|'))));
            break;
        }
        default:
            if (p.Value->Type() == qgvtInteger && !HasFormula(p.Value)) {
                const int32_t v = p.Value->GetAsInteger(); // an integer, or a flag
                if (!(v == p.Default)) AddAttrInt(AAttrs, p.Name, v);
            } else {
                AddAttr(AAttrs, p.Name, p.Value, p.Default);
            }
            break;
        }
    }
}

void TQvGDIWriteSVG::AddViewBox(TQvGDIWriteSVGAttributeArray& AAttrs,
                                const TQvGDIValueRect& ABox) const {
    AddAttr(AAttrs, "viewBox",
            NiceNumber(ABox.X()->GetAsFloat()) + " " + NiceNumber(ABox.Y()->GetAsFloat()) + " " +
                NiceNumber(ABox.Width()->GetAsFloat()) + " " +
                NiceNumber(ABox.Height()->GetAsFloat()));
}

// ---- Root and definitions ------------------------------------------------------------------

void TQvGDIWriteSVG::DoSVG(int ALevel, const TQvGDISvgObject& ASvg) {
    TQvGDIWriteSVGAttributeArray a;
    bool root = &ASvg == FManager->RootSVG();
    if (root) {
        AddAttr(a, "xmlns", std::string("http://www.w3.org/2000/svg"));
        AddAttr(a, "xmlns:qv", std::string("http://www.quenvo.se/svg/qv"));
        AddAttr(a, "xmlns:inkscape", std::string("http://www.inkscape.org/namespaces/inkscape"));
        if (!ASvg.Version.empty()) AddAttr(a, "version", ASvg.Version);
        if (!ASvg.InkscapeVersion.empty()) AddAttr(a, "inkscape:version", ASvg.InkscapeVersion);
    } else {
        DoCommon(a, ASvg);
    }
    if (const TQvGDIValueRect* r = ASvg.Coords()) {
        // Assigned values are written even when 0: a zero size hides the drawing.
        const std::pair<const char*, const TQvGDIValue*> parts[] = {
            {"x", r->X()}, {"y", r->Y()}, {"width", r->Width()}, {"height", r->Height()}};
        // The sides in the unit they were given in, so other programs print the same size.
        const double perUnit = PixelsPerUnit(ASvg.SizeUnit);
        for (auto [name, v] : parts) {
            if (!v->GetAssigned()) continue;
            const bool side = name[0] == 'w' || name[0] == 'h';
            if (side && perUnit > 0 && !HasFormula(v) && !v->GetValPercent())
                AddAttr(a, name, NiceNumber(v->GetAsFloat() / perUnit) + ASvg.SizeUnit);
            else
                AddAttr(a, name, v, NAN);
        }
    }
    if (const TQvGDIValueRect* vb = ASvg.ViewBox()) AddViewBox(a, *vb);
    if (!ASvg.PreserveAspectRatio.empty())
        AddAttr(a, "preserveAspectRatio", ASvg.PreserveAspectRatio);
    if (!ASvg.Overflow.empty()) AddAttr(a, "overflow", ASvg.Overflow);
    if (const TQvGDIClipPathObject* c = ASvg.ClipPath(); root && c && !c->OwnedByObject())
        AddAttr(a, "clip-path", UrlOf(c)); // a nested svg's comes with DoCommon
    DoPaint(a, ASvg);
    if (ASvg.Font()->Inherits()) DoOwnFont(a, *ASvg.Font());
    WBeginElement(ALevel, "svg", a);
    if (!root) DoDescription(ALevel + 1, ASvg);
    if (root)
        DoRootContent(ALevel + 1, ASvg);
    else
        DoGroup(ALevel + 1, ASvg);
    WEndElement(ALevel, "svg");
}

// The definitions come first, numbered in the order a walk over the content meets their
// objects. Saving whole into memory, the content is written by that very walk, its gradients
// going to a text of their own that is put in front of the content at the end: the drawing's
// objects are visited once instead of once per pass. Where the walk meets what the passes
// would place otherwise (a filter, which is numbered after every gradient; a gradient it
// refers to before numbering it), the content is written again after the passes.
void TQvGDIWriteSVG::DoRootContent(int ALevel, const TQvGDISvgObject& ARoot) {
    FOneWalk = FWhole && !FSelections && DoContentInOneWalk(ALevel, ARoot);
    if (FOneWalk) return;
    DoDefinitions(ARoot);
    if (FSelections) {
        for (int i = 0; i < FSelections->Count(); ++i)
            if (const TQvGDIObject* o = FSelections->Items(i)->Object_) DoChild(ALevel, *o);
    } else {
        DoGroup(ALevel, ARoot);
    }
}

// The walk of DoRootContent; false, with the text and the definitions as they were, when the
// walk met what the passes place otherwise.
bool TQvGDIWriteSVG::DoContentInOneWalk(int ALevel, const TQvGDISvgObject& ARoot) {
    const size_t start = FLine.size();
    const auto defs = FDefs;
    const int defsCount = FDefsCount;
    WBeginElement(1, "defs", {});
    const size_t mark = FLine.size();
    FDefsText.clear();
    FPendingRefs.clear();
    FPendingMade = 0;
    FCollectInWalk = true;
    FWalkFailed = false;
    DoGroup(ALevel, ARoot);
    FCollectInWalk = false;
    bool done = !FWalkFailed && FPendingRefs.size() == FPendingMade;
    if (done) {
        std::swap(FLine, FDefsText);
        DoDefinitionsRest(true);
        std::swap(FLine, FDefsText);
        done = PutPendingRefs(mark);
    }
    FPendingRefs.clear();
    FDefsText.clear();
    if (!done) {
        FLine.resize(start);
        FDefs = defs;
        FDefsCount = defsCount;
    }
    return done;
}

bool TQvGDIWriteSVG::PutPendingRefs(size_t AContent) {
    if (FPendingRefs.empty()) {
        FLine.insert(AContent, FDefsText);
        return true;
    }
    // Each reference must stand where it was recorded, in the content, with its id numbered.
    constexpr std::string_view kRef = " filter=\"url(#)";
    std::vector<std::string> ids;
    ids.reserve(FPendingRefs.size());
    size_t grow = FDefsText.size(), at = AContent + kRef.size() - 1;
    for (const TPendingRef& r : FPendingRefs) {
        if (r.At < at || r.At >= FLine.size() ||
            FLine.compare(r.At + 1 - kRef.size(), kRef.size(), kRef) != 0)
            return false;
        ids.push_back(DefId(r.Key));
        if (ids.back().empty()) return false;
        grow += ids.back().size();
        at = r.At + 1;
    }
    // In place, from the back: the content's pieces move up to make room for the ids and, in
    // front of them, the definitions. The buffer's room usually holds it, so no second buffer
    // of the document's size is taken (two such buffers a save made the heap grow and shrink
    // on every save).
    size_t from = FLine.size(), to = from + grow;
    FLine.resize(to);
    char* text = FLine.data();
    auto put = [&](size_t AFrom, size_t ASize) {
        to -= ASize;
        std::memmove(text + to, text + AFrom, ASize);
    };
    for (size_t i = FPendingRefs.size(); i-- > 0;) {
        const size_t ref = FPendingRefs[i].At;
        put(ref, from - ref);
        to -= ids[i].size();
        std::memcpy(text + to, ids[i].data(), ids[i].size());
        from = ref;
    }
    put(AContent, from - AContent);
    std::memcpy(text + AContent, FDefsText.data(), FDefsText.size());
    return true;
}

// The definitions section: gradients first (everything after may refer to them), then filters,
// clip paths, markers and symbols (shapes refer to them by id and the reader resolves those
// references as it meets them), then the objects of the definitions group.
void TQvGDIWriteSVG::DoDefinitions(const TQvGDISvgObject& ARoot) {
    WBeginElement(1, "defs", {});
    if (FSelections) {
        for (int i = 0; i < FSelections->Count(); ++i) {
            const TQvGDIObject* o = FSelections->Items(i)->Object_;
            if (o) DoCollectObjectDefs(*o);
        }
    } else {
        DoCollectDefs(ARoot);
    }
    DoDefinitionsRest(true);
}

void TQvGDIWriteSVG::DoDefinitionsRest(bool AContentFilters) {
    const TQvGDIGroupObject* hidden[] = {FManager->Defs(), FManager->ClipPaths(),
                                         FManager->Markers(), FManager->Symbols()};
    for (const TQvGDIGroupObject* g : hidden)
        if (g) DoCollectDefs(*g);
    DoFilters(AContentFilters);
    for (const TQvGDIGroupObject* g :
         {FManager->ClipPaths(), FManager->Markers(), FManager->Symbols()})
        if (g)
            for (const auto& child : g->ItemList())
                DoDefGroup(2, static_cast<const TQvGDIGroupObject&>(*child));
    if (FManager->Defs()) DoGroup(1, *FManager->Defs());
    WEndElement(1, "defs");
}

// A clip path, marker or symbol with its children.
void TQvGDIWriteSVG::DoDefGroup(int ALevel, const TQvGDIGroupObject& AGroup) {
    TQvGDIWriteSVGAttributeArray a;
    const char* name = nullptr;
    switch (AGroup.Type()) {
    case qgotClipPath: {
        auto& c = static_cast<const TQvGDIClipPathObject&>(AGroup);
        name = "clipPath";
        AddAttr(a, "id", c.Id());
        if (c.GeometryBox()->Value() == qggbtBounding)
            AddAttr(a, "clipPathUnits", std::string("objectBoundingBox"));
        if (c.AlternateFill()->GetAsBoolean()) AddAttr(a, "clip-rule", std::string("evenodd"));
        if (const TQvGDIClipPathObject* outer = c.ClipPath(); outer && !outer->OwnedByObject())
            AddAttr(a, "clip-path", UrlOf(outer)); // a clip path clipped in turn
        DoTransform(a, c.Transforms());
        break;
    }
    case qgotMarkerDef: {
        auto& m = static_cast<const TQvGDIMarkerDefObject&>(AGroup);
        name = "marker";
        AddAttr(a, "id", m.Id());
        AddAttr(a, "refX", m.RefX());
        AddAttr(a, "refY", m.RefY());
        if (const TQvGDIValueRect* r = m.Coords()) {
            AddAttr(a, "markerWidth", r->Width(), NAN);
            AddAttr(a, "markerHeight", r->Height(), NAN);
        }
        if (m.GetOrient() == qgoAuto)
            AddAttr(a, "orient", std::string("auto"));
        else if (m.GetOrient() == qgoAutoStartReverse)
            AddAttr(a, "orient", std::string("auto-start-reverse"));
        else
            AddAttr(a, "orient", m.Angle(), NAN);
        AddAttr(a, "markerUnits",
                std::string(m.StrokeScale()->GetAsBoolean() ? "strokeWidth" : "userSpaceOnUse"));
        break;
    }
    case qgotSymbol: {
        auto& s = static_cast<const TQvGDISymbolObject&>(AGroup);
        name = "symbol";
        AddAttr(a, "id", s.Id());
        AddAttr(a, "refX", s.RefX());
        AddAttr(a, "refY", s.RefY());
        if (const TQvGDIValueRect* r = s.Coords()) {
            AddAttr(a, "width", r->Width(), NAN);
            AddAttr(a, "height", r->Height(), NAN);
        }
        break;
    }
    default:
        return;
    }
    if (AGroup.Type() != qgotClipPath) {
        if (const TQvGDIValueRect* vb = static_cast<const TQvGDIViewBoxObject&>(AGroup).ViewBox())
            AddViewBox(a, *vb);
        DoPaint(a, AGroup);
    }
    WBeginElement(ALevel, name, a);
    FInClipPath = AGroup.Type() == qgotClipPath;
    DoGroup(ALevel + 1, AGroup);
    FInClipPath = false;
    WEndElement(ALevel, name);
}

void TQvGDIWriteSVG::DoCollectPaint(const TQvGDIObject& AObject) {
    if (auto* s = QvGDIKindCast<const TQvGDIStrokeObject>(&AObject))
        if (s->Stroke()->Gradient() && !FDefs.contains(s->Stroke()->Gradient()))
            DoCollectedGradient(*s->Stroke()->Gradient());
    if (auto* f = QvGDIKindCast<const TQvGDIFillObject>(&AObject))
        if (f->Fill()->Gradient() && !FDefs.contains(f->Fill()->Gradient()))
            DoCollectedGradient(*f->Fill()->Gradient());
}

// A gradient met by the content's walk goes to the definitions' own text.
void TQvGDIWriteSVG::DoCollectedGradient(const TQvGDIGradient& AGradient) {
    if (FCollectInWalk) std::swap(FLine, FDefsText);
    DoGradient(AGradient);
    if (FCollectInWalk) std::swap(FLine, FDefsText);
}

void TQvGDIWriteSVG::DoCollectTextDefs(const TQvGDITextBaseObject& AText) {
    for (int i = 0; i < AText.Count(); ++i) {
        DoCollectPaint(*AText.Items(i));
        DoCollectTextDefs(*AText.Items(i));
    }
}

void TQvGDIWriteSVG::DoCollectDefs(const TQvGDIGroupObject& AGroup) {
    for (const auto& child : AGroup.ItemList())
        DoCollectObjectDefs(*child);
}

// The gradients an object and what it holds paint with; a use's own copy of its content
// (written in its place) included.
void TQvGDIWriteSVG::DoCollectObjectDefs(const TQvGDIObject& AObject) {
    DoCollectPaint(AObject);
    if (auto* t = QvGDIKindCast<const TQvGDITextBaseObject>(&AObject)) DoCollectTextDefs(*t);
    if (auto* g = QvGDIKindCast<const TQvGDIGroupObject>(&AObject)) DoCollectDefs(*g);
    if (AObject.Type() == qgotUse)
        if (const TQvGDIObject* copy = static_cast<const TQvGDIUseObject&>(AObject).InstObj())
            DoCollectObjectDefs(*copy);
}

// ---- Groups --------------------------------------------------------------------------------

void TQvGDIWriteSVG::DoGroup(int ALevel, const TQvGDIGroupObject& AGroup) {
    for (const auto& child : AGroup.ItemList())
        DoChild(ALevel, *child);
}

void TQvGDIWriteSVG::CollectInWalk(const TQvGDIObject& AObject, bool AWhole) {
    if (AWhole)
        DoCollectObjectDefs(AObject);
    else
        DoCollectPaint(AObject);
}

void TQvGDIWriteSVG::DoChild(int ALevel, const TQvGDIObject& AObject) {
    if (!FCollectInWalk || FCollectedDepth > 0) return DoChildElement(ALevel, AObject);
    // In the order the gradient pass takes: a container's own paint, then its children as the
    // walk meets them; any other object with all it holds before its element is written.
    switch (AObject.Type()) {
    case qgotSvg:
    case qgotGroup:
    case qgotBitmapGroup:
    case qgotLayout:
    case qgotClipRect:
    case qgotPattern:
        CollectInWalk(AObject, false);
        DoChildElement(ALevel, AObject);
        break;
    default:
        CollectInWalk(AObject, true);
        ++FCollectedDepth;
        DoChildElement(ALevel, AObject);
        --FCollectedDepth;
        break;
    }
}

void TQvGDIWriteSVG::DoChildElement(int ALevel, const TQvGDIObject& AObject) {
    switch (AObject.Type()) {
    case qgotSvg:
        DoSVG(ALevel, static_cast<const TQvGDISvgObject&>(AObject));
        break;
    case qgotGroup:
    case qgotBitmapGroup:
    case qgotLayout:
    case qgotClipRect:
    case qgotPattern:
        DoContainer(ALevel, static_cast<const TQvGDIGroupObject&>(AObject));
        break;
    case qgotClipPath:
    case qgotMarkerDef:
    case qgotSymbol:
        break; // written in the definitions
    default:
        DoObject(ALevel, AObject);
    }
}

void TQvGDIWriteSVG::DoContainer(int ALevel, const TQvGDIGroupObject& AGroup) {
    TQvGDIWriteSVGAttributeArray a;
    DoCommon(a, AGroup);
    const char* name = "g";
    switch (AGroup.Type()) {
    case qgotGroup:
        if (AGroup.IsLayer()) AddAttr(a, "inkscape:groupmode", std::string("layer"));
        break;
    case qgotBitmapGroup:
    case qgotLayout: {
        auto& g = static_cast<const TQvGDIAreaGroupObject&>(AGroup);
        name = AGroup.Type() == qgotLayout ? "qv:layout" : "qv:bmpGroup";
        AddProperties(a, g);
        break;
    }
    case qgotClipRect:
        name = "qv:ClipRect";
        AddProperties(a, AGroup);
        break;
    case qgotPattern: {
        auto& p = static_cast<const TQvGDIPatternObject&>(AGroup);
        name = "pattern";
        // SVG's defaults (box units for the tile, user units for the content) are not written.
        // Units given for an href's sake are written even where they are SVG's defaults.
        if (!p.BoundingBoxUnits()->GetAsBoolean() ||
            (!p.HRef.empty() && p.BoundingBoxUnits()->GetAssigned()))
            AddAttr(a, "patternUnits",
                    std::string(p.BoundingBoxUnits()->GetAsBoolean() ? "objectBoundingBox"
                                                                     : "userSpaceOnUse"));
        if (p.ContentBoundingBoxUnits()->GetAsBoolean() ||
            (!p.HRef.empty() && p.ContentBoundingBoxUnits()->GetAssigned()))
            AddAttr(a, "patternContentUnits",
                    std::string(p.ContentBoundingBoxUnits()->GetAsBoolean() ? "objectBoundingBox"
                                                                            : "userSpaceOnUse"));
        // With an href, a value of 0 the pattern gives itself is written too.
        for (auto [name, value] : {std::pair{"x", p.X()}, std::pair{"y", p.Y()},
                                   std::pair{"width", p.Width()}, std::pair{"height", p.Height()}})
            if (!p.HRef.empty() && value->GetAssigned())
                AddAttr(a, name, value, NAN);
            else
                AddAttr(a, name, value);
        if (const TQvGDIValueRect* vb = p.ViewBox(); vb && vb->Width()->GetAssigned())
            AddViewBox(a, *vb);
        if (!p.PreserveAspectRatio.empty())
            AddAttr(a, "preserveAspectRatio", p.PreserveAspectRatio);
        if (!p.HRef.empty()) AddAttr(a, "href", "#" + p.HRef);
        break;
    }
    default:
        break;
    }
    DoTransform(a, AGroup.Transforms(),
                AGroup.Type() == qgotPattern ? "patternTransform" : "transform");
    if (AGroup.Type() != qgotClipRect && AGroup.Type() != qgotPattern) DoPaint(a, AGroup);
    // A group's font: what a read group gave itself; a group made in code when its font is
    // not a new group's.
    const TQvGDIFont& f = *AGroup.Font();
    if (AGroup.Type() == qgotGroup && f.Inherits())
        DoOwnFont(a, f);
    else if (AGroup.Type() == qgotGroup &&
             (f.Name()->Value() != "Arial" || std::fabs(f.Size()->GetAsFloat() - 12) >= 1e-5 ||
              HasFormula(f.Size()) || f.Bold()->GetAsBoolean() || f.Italic()->GetAsBoolean()))
        DoFont(a, f);
    DoMouseEvents(a, AGroup.MouseEvents());
    WBeginElement(ALevel, name, a);
    DoDescription(ALevel + 1, AGroup);
    DoGroup(ALevel + 1, AGroup);
    WEndElement(ALevel, name);
}

// ---- Common attributes ---------------------------------------------------------------------

void TQvGDIWriteSVG::DoCommon(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject) {
    if (!AObject.Id().empty()) {
        if (FUseCopyPrefix.empty())
            AddAttr(AAttrs, "id", AObject.Id());
        else
            AddAttr(AAttrs, "id", FUseCopyPrefix + AObject.Id());
    }
    if (FUseCopyPrefix.empty()) AddAttr(AAttrs, "qv:localId", AObject.LocalId());
    // Both always: the reader makes a pivot only when "qv:pivotX" is given.
    if (const TQvGDIValuePivotPoint* p = AObject.Pivot()) {
        AddAttr(AAttrs, "qv:pivotX", p->X(), NAN);
        AddAttr(AAttrs, "qv:pivotY", p->Y(), NAN);
    }
    DoObjectExtras(AAttrs, AObject);
}

void TQvGDIWriteSVG::DoObjectExtras(TQvGDIWriteSVGAttributeArray& AAttrs,
                                    const TQvGDIObject& AObject) {
    // By its number: asking for the value itself would make one on every object written.
    if (const int32_t align = AObject.AlignValue(); align > 0)
        AddAttr(AAttrs, "qv:alignLayout", align, kLayoutAlignNames, std::size(kLayoutAlignNames));
    if (!AObject.Visible()->GetAsBoolean() && AObject.Type() != qgotSvg)
        AddAttr(AAttrs, "visibility", std::string("hidden"));
    if (const TQvGDIClipPathObject* c = AObject.ClipPath(); c && !c->OwnedByObject())
        AddAttr(AAttrs, "clip-path", UrlOf(c));
    AddFilterRef(AAttrs, AObject);
}

void TQvGDIWriteSVG::DoPaint(TQvGDIWriteSVGAttributeArray& AAttrs, const TQvGDIObject& AObject) {
    if (auto* s = QvGDIKindCast<const TQvGDIStrokeObject>(&AObject)) DoStroke(AAttrs, *s->Stroke());
    bool whole = AObject.Type() == qgotUse || QvGDIKindCast<const TQvGDIGroupObject>(&AObject);
    if (auto* f = QvGDIKindCast<const TQvGDIFillObject>(&AObject))
        DoFill(AAttrs, *f->Fill(), whole);
    if (auto* m = QvGDIKindCast<const TQvGDIMarkerObject>(&AObject)) {
        if (m->FMarkerStart) AddAttr(AAttrs, "marker-start", UrlOf(m->FMarkerStart));
        if (m->FMarkerMid) AddAttr(AAttrs, "marker-mid", UrlOf(m->FMarkerMid));
        if (m->FMarkerEnd) AddAttr(AAttrs, "marker-end", UrlOf(m->FMarkerEnd));
    }
}

// A use the reader gave a copy of its content (the content takes its colour through
// "currentColor" and the use lends another): a use can only show its content as defined, so
// the use is written as a group that holds the copy, placed and painted like the use.
void TQvGDIWriteSVG::DoUseCopy(int ALevel, const TQvGDIUseObject& AUse) {
    TQvGDIWriteSVGAttributeArray a;
    DoCommon(a, AUse);
    std::string transform;
    if (AUse.Transforms()) transform = TransformText(*this, *AUse.Transforms());
    while (!transform.empty() && transform.back() == ' ')
        transform.pop_back();
    const double x = AUse.X(0), y = AUse.Y(0);
    if (x != 0 || y != 0)
        transform += (transform.empty() ? "" : " ") + std::string("translate(") + NiceNumber(x) +
                     " " + NiceNumber(y) + ")";
    if (!transform.empty()) AddAttr(a, "transform", transform);
    DoPaint(a, AUse);
    DoMouseEvents(a, AUse.MouseEvents());
    WBeginElement(ALevel, "g", a);
    const std::string outer = FUseCopyPrefix;
    FUseCopyPrefix += AUse.Id() + "-";
    DoChild(ALevel + 1, *AUse.InstObj());
    FUseCopyPrefix = outer;
    WEndElement(ALevel, "g");
}

void TQvGDIWriteSVG::DoObject(int ALevel, const TQvGDIObject& AObject) {
    if (AObject.Type() == qgotUse) {
        auto& u = static_cast<const TQvGDIUseObject&>(AObject);
        if (u.RefObj() && u.InstObj() && u.InstObj()->Type() != qgotSymbol &&
            u.InstObj()->Type() != qgotSvg)
            return DoUseCopy(ALevel, u);
    }
    TQvGDIWriteSVGAttributeArray a;
    DoCommon(a, AObject);
    int level = ALevel + 1;
    switch (AObject.Type()) {
    case qgotText:
        DoText(level, a, static_cast<const TQvGDITextBaseObject&>(AObject), "text");
        break;
    case qgotTextRect:
        DoText(level, a, static_cast<const TQvGDITextBaseObject&>(AObject), "qv:textRect");
        break;
    case qgotImage:
        DoImage(level, a, AObject);
        break;
    case qgotArcScale:
        DoArcScale(level, a, static_cast<const TQvGDIArcScaleObject&>(AObject));
        break;
    case qgotLineScale:
        DoLinScale(level, a, static_cast<const TQvGDILineScaleObject&>(AObject));
        break;
    case qgotScrollScale:
        DoScrollScale(level, a, static_cast<const TQvGDIScrollScaleObject&>(AObject));
        break;
    case qgotChart:
        DoChart(level, a, static_cast<const TQvGDIChartObject&>(AObject));
        break;
    case qgotGrid:
        DoGrid(level, a, static_cast<const TQvGDIGridObject&>(AObject));
        break;
    case qgotCtrlButton:
    case qgotCtrlCheckBox:
    case qgotCtrlEdit:
    case qgotCtrlSpinEdit:
    case qgotCtrlListBox:
    case qgotCtrlVListBox:
    case qgotCtrlSpinSelect:
    case qgotCtrlBarCode:
        DoCtrlElement(level, a, AObject);
        break;
    default:
        DoShape(level, a, AObject);
        break;
    }
}

// ---- Shapes --------------------------------------------------------------------------------

void TQvGDIWriteSVG::DoShape(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                             const TQvGDIObject& AObject) {
    const char* name = nullptr;
    switch (AObject.Type()) {
    case qgotCircle:
        name = "circle";
        AddProperties(a, AObject);
        break;
    case qgotEllipse: {
        auto& e = static_cast<const TQvGDIEllipseObject&>(AObject);
        name = "ellipse";
        double rx = e.Width() / 2, ry = e.Height() / 2;
        AddAttrNumber(a, "cx", e.X(0) + rx);
        AddAttrNumber(a, "cy", e.Y(0) + ry);
        AddAttrNumber(a, "rx", rx);
        AddAttrNumber(a, "ry", ry);
        break;
    }
    case qgotLine:
        name = "line";
        AddProperties(a, AObject);
        break;
    case qgotRect:
    case qgotRoundRect:
        name = "rect";
        AddProperties(a, AObject);
        break;
    case qgotPolyline:
    case qgotPolygon:
        name = AObject.Type() == qgotPolygon ? "polygon" : "polyline";
        AddPolyPoints(a, AObject);
        AddShapeProperties(a, AObject);
        break;
    case qgotPath: {
        auto& p = static_cast<const TQvGDIPathObject&>(AObject);
        name = "path";
        if (const TQvGDIPath* path = p.GetPath())
            a.AddPlainWritten("d", path->TextRoom(),
                              [path](char* AOut) { return path->WriteText(AOut); });
        else
            AddAttr(a, "d", std::string_view());
        AddShapeProperties(a, AObject);
        break;
    }
    case qgotArc:
    case qgotArcR2:
        name = AObject.Type() == qgotArcR2 ? "qv:arcR2" : "qv:arc";
        AddProperties(a, AObject);
        break;
    case qgotUse: {
        auto& u = static_cast<const TQvGDIUseObject&>(AObject);
        if (!u.RefObj()) return; // nothing to refer to
        name = "use";
        AddProperties(a, u);
        AddAttr(a, "href", "#" + u.RefObj()->Id());
        break;
    }
    case qgotFunction:
        name = "qv:function";
        AddProperties(a, AObject);
        break;
    case qgotControl: {
        auto& c = static_cast<const TQvGDIControlObject&>(AObject);
        name = "qv:control";
        AddBoxProperties(a, c, false);
        DoTransform(a, c.Transforms());
        DoPaint(a, c);
        DoFont(a, *c.Font());
        DoMouseEvents(a, c.MouseEvents());
        AddBoxProperties(a, c, true);
        DoAnimations(ALevel, name, AObject, a);
        return;
    }
    case qgotZeroText: {
        auto& z = static_cast<const TQvGDIZeroTextObject&>(AObject);
        AddProperties(a, z);
        DoPaint(a, z);
        DoFont(a, *z.Font());
        WElement(ALevel, "text", a, z.Text()->GetValue());
        return;
    }
    default:
        return; // kinds without an element
    }
    DoTransform(a, AObject.Transforms());
    DoPaint(a, AObject);
    DoMouseEvents(a, AObject.MouseEvents());
    DoAnimations(ALevel, name, AObject, a);
}

namespace {

// "x,y " for every point of the object, written at AOut (PointsRoom bytes of room).
size_t PointsRoom(const TQvGDICoordObject* ACoords) {
    return ACoords ? size_t(ACoords->Count()) * (2 * rtl::kFloatChars + 2) : 0;
}

char* WritePoints(char* AOut, const TQvGDICoordObject* ACoords) {
    for (int i = 0; ACoords && i < ACoords->Count(); ++i) {
        AOut = rtl::FloatToChars(AOut, ACoords->X(i));
        *AOut++ = ',';
        AOut = rtl::FloatToChars(AOut, ACoords->Y(i));
        *AOut++ = ' ';
    }
    return AOut;
}

} // namespace

std::string TQvGDIWriteSVG::DoPolyPoints(const TQvGDIWriteSVG&, const TQvGDIObject& AObject) {
    auto* c = QvGDIKindCast<const TQvGDICoordObject>(&AObject);
    std::string r(PointsRoom(c), '\0');
    r.resize(size_t(WritePoints(r.data(), c) - r.data()));
    return r;
}

void TQvGDIWriteSVG::AddPolyPoints(TQvGDIWriteSVGAttributeArray& AAttrs,
                                   const TQvGDIObject& AObject) {
    auto* c = QvGDIKindCast<const TQvGDICoordObject>(&AObject);
    AAttrs.AddPlainWritten("points", PointsRoom(c),
                           [c](char* AOut) { return WritePoints(AOut, c); });
}

// ---- Texts ---------------------------------------------------------------------------------

void TQvGDIWriteSVG::DoTextAttrs(TQvGDIWriteSVGAttributeArray& a, const TQvGDITextBaseObject& t,
                                 bool ASpan) {
    AddProperties(a, t);
    if (t.HAlign()->Value() > 0)
        AddAttr(a, "text-anchor", t.HAlign()->Value(), QvGDITextAnchorNames, 3);
    if (!ASpan || t.VAlign()->Value() != qgvaBaseline)
        AddAttr(a, "vertical-align", t.VAlign()->Value(), QvGDITextVAlignNames, 4);
    DoTransform(a, t.Transforms());
    DoPaint(a, t);
    // A span inherits the rest from its text, a read text from its groups.
    if (ASpan || (t.Type() == qgotText && t.Font()->Inherits()))
        DoOwnFont(a, *t.Font());
    else
        DoFont(a, *t.Font());
    DoMouseEvents(a, t.MouseEvents());
}

// A text's own text: its formula as "=expr", else the text.
static std::string TextContent(const TQvGDITextBaseObject& AText) {
    if (TQvGDIWriteSVG::HasFormula(AText.Text())) return TQvGDIWriteSVG::FormulaText(AText.Text());
    return AText.TextValue();
}

// Whether a text needs xml:space="preserve" to keep its blanks: a run of blanks in any part, or
// a blank at its very start.
static bool KeepsBlanks(const TQvGDITextBaseObject& AText, bool AFirst) {
    const std::string& text = AText.TextValue();
    if (text.find("  ") != std::string::npos || (AFirst && !text.empty() && text[0] == ' '))
        return true;
    for (int i = 0; i < AText.Count(); ++i)
        if (KeepsBlanks(*AText.Items(i), false)) return true;
    return false;
}

// A text with its spans on one line: white space between the parts would read back as blanks
// the drawing does not have.
void TQvGDIWriteSVG::DoText(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                            const TQvGDITextBaseObject& AText, const char* AElement) {
    DoTextAttrs(a, AText, false);
    if (AText.Type() == qgotText && KeepsBlanks(AText, true))
        AddAttr(a, "xml:space", std::string("preserve"));
    if (AText.Count() == 0 && AText.Description().empty()) {
        WElement(ALevel, AElement, a, TextContent(AText));
        return;
    }
    std::string line = Tag(AElement, a) + ">" + EscapeText(TextContent(AText));
    line += SpanMarkup(AText);
    if (!AText.Description().empty())
        line += "<desc>" + EscapeText(AText.Description()) + "</desc>";
    WLine(ALevel, line + "</" + AElement + ">");
}

void TQvGDIWriteSVG::DoTSpan(int ALevel, const TQvGDITextBaseObject& AParent) {
    if (AParent.Count() > 0) WLine(ALevel, SpanMarkup(AParent));
}

// The spans of AParent in order; a span without attributes of its own (text that followed a
// span) is written as plain text.
std::string TQvGDIWriteSVG::SpanMarkup(const TQvGDITextBaseObject& AParent) {
    std::string r;
    for (int i = 0; i < AParent.Count(); ++i) {
        const TQvGDITextBaseObject& span = *AParent.Items(i);
        if (span.Type() == qgotTextPath)
            r += TextPathMarkup(static_cast<const TQvGDITextPathObject&>(span));
        if (span.Type() != qgotTextSpan) continue;
        TQvGDIWriteSVGAttributeArray a;
        if (!span.Id().empty()) AddAttr(a, "id", span.Id());
        DoTextAttrs(a, span, true);
        std::string inner = EscapeText(TextContent(span)) + SpanMarkup(span);
        // No id and at most the line position handed down from its text: text after a span.
        bool plain = span.Id().empty() && (a.empty() || (a.size() == 1 && a[0].Name == "y"));
        r += plain ? inner : Tag("tspan", a) + ">" + inner + "</tspan>";
    }
    return r;
}

// The path a text follows as its own "path": the transforms it took from the path object it
// followed are carried into the points (a text on a path has no transform of its own). An arc
// is left as it is, since a matrix does not carry over to its radii.
std::string TQvGDIWriteSVG::PlacedPathText(const TQvGDITextPathObject& APath) {
    const TQvGDITransforms* transforms = APath.Transforms();
    const auto& commands = APath.Path()->Commands();
    if (!transforms || transforms->Count() == 0 ||
        std::any_of(commands.begin(), commands.end(),
                    [](const auto& C) { return C->Command() == qgpctArcTo; }))
        return APath.Path()->GetAsString();
    TQvGDIMatrix matrix; // the last transform of the list acts first
    for (int i = transforms->Count() - 1; i >= 0; --i)
        matrix = matrix * transforms->Items(i)->Matrix();
    TQvGDIPath placed;
    placed.Assign(*APath.Path());
    placed.Matrix(matrix);
    return placed.GetAsString();
}

// A text on a path: a reference to the path object it follows while that is in the drawing,
// else its own path; the start offset, paint and own font, then its text and spans.
std::string TQvGDIWriteSVG::TextPathMarkup(const TQvGDITextPathObject& APath) {
    TQvGDIWriteSVGAttributeArray a;
    if (!APath.Id().empty()) AddAttr(a, "id", APath.Id());
    const TQvGDIObject* target =
        APath.HRef().empty() || !FManager ? nullptr : FManager->Find(APath.HRef());
    if (dynamic_cast<const TQvGDIPathObject*>(target))
        AddAttr(a, "href", "#" + target->Id());
    else if (APath.Path()->Count() > 0)
        AddAttr(a, "path", PlacedPathText(APath));
    const TQvGDIValue* offset = APath.StartOffset();
    if (HasFormula(offset))
        AddAttr(a, "startOffset", FormulaText(offset));
    else if (offset->GetValPercent())
        AddAttr(a, "startOffset", NiceNumber(offset->GetAsFloat()) + "%");
    else
        AddAttr(a, "startOffset", offset);
    DoPaint(a, APath);
    DoOwnFont(a, *APath.Font());
    DoMouseEvents(a, APath.MouseEvents());
    return Tag("textPath", a) + ">" + EscapeText(TextContent(APath)) + SpanMarkup(APath) +
           "</textPath>";
}

// ---- Images --------------------------------------------------------------------------------

void TQvGDIWriteSVG::DoImage(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                             const TQvGDIObject& AObject) {
    auto& img = static_cast<const TQvGDIImageObject&>(AObject);
    AddPoint(a, img, 0, "x", "y");
    AddAttrLength(a, "width", img.Width(), 0.0);
    AddAttrLength(a, "height", img.Height(), 0.0);
    AddAttr(a, "opacity", img.Opacity(), 1.0);
    TQvGDIImageEncoder encode = QvGDIWriteSVGImageEncoder();
    if (img.BMP() && encode) {
        std::string bytes = encode(*img.BMP());
        const char* mime = bytes.starts_with("\x89PNG") ? "image/png" : "image/bmp";
        if (!bytes.empty())
            AddAttr(a, "href",
                    std::string("data:") + mime + ";base64," + rtl::EncodeBase64(bytes, 120));
    } else if (std::string file = img.GetFilename(); !file.empty()) {
        AddAttr(a, "href", file);
    } else if (!img.HRef.empty()) {
        AddAttr(a, "href", img.HRef);
    }
    if (!img.PreserveAspectRatio.empty() && img.PreserveAspectRatio != "xMidYMid meet")
        AddAttr(a, "preserveAspectRatio", img.PreserveAspectRatio);
    DoTransform(a, img.Transforms());
    DoMouseEvents(a, img.MouseEvents());
    DoAnimations(ALevel, "image", AObject, a);
}

// ---- Element with its children -------------------------------------------------------------

void TQvGDIWriteSVG::DoDescription(int ALevel, const TQvGDIObject& AObject) {
    if (!AObject.Description().empty()) WElement(ALevel, "desc", {}, AObject.Description());
}

void TQvGDIWriteSVG::DoAnimations(int ALevel, std::string_view AName, const TQvGDIObject& AObject,
                                  const TQvGDIWriteSVGAttributeArray& AAttrs) {
    bool anim = AObject.HasAnimations();
    if (!anim && AObject.Description().empty()) return WElement(ALevel, AName, AAttrs);
    WBeginElement(ALevel, AName, AAttrs);
    DoDescription(ALevel + 1, AObject);
    if (anim) DoAnimationItems(ALevel, AObject);
    WEndElement(ALevel, AName);
}

// Drops trailing blanks and semicolons.
static void TrimList(std::string& AText) {
    while (!AText.empty() && (AText.back() == ' ' || AText.back() == ';'))
        AText.pop_back();
}

void TQvGDIWriteSVG::DoAnimationItems(int ALevel, const TQvGDIObject& AObject) {
    TQvGDIAnimateList list;
    const_cast<TQvGDIObject&>(AObject).CollectAnimations(list);
    for (TQvGDIAnimateBase* base : list) {
        auto* ani = dynamic_cast<TQvGDIAnimate*>(base);
        if (!ani) continue;
        TQvGDIWriteSVGAttributeArray a;
        AddAttr(a, "attributeName", ani->AttrName());
        AddAttr(a, "begin", ani->Begin_());
        AddAttr(a, "dur", NiceNumber(ani->Duration()->GetAsFloat()) + "s");
        if (!ani->Restart()->GetAsBoolean()) AddAttr(a, "restart", std::string("never"));
        if (ani->Repeat_()->Value() == INT32_MAX)
            AddAttr(a, "repeatCount", std::string("indefinite"));
        else
            AddAttr(a, "repeatCount", ani->Repeat_(), 0);
        AddAttr(a, "from", ani->From());
        AddAttr(a, "to", ani->To_());
        TQvGDIAnimateValues& vals = ani->AniValues();
        if (vals.Count() > 0) {
            std::string values, times;
            for (int i = 0; i < vals.Count(); ++i) {
                values += vals.Items(i)->Value() + "; ";
                if (vals.Items(i)->KeyAssigned())
                    times += NiceNumber(vals.Items(i)->KeyTime()) + "; ";
            }
            TrimList(values);
            TrimList(times);
            AddAttr(a, "values", values);
            if (!times.empty()) AddAttr(a, "keyTimes", times);
            if (vals.SplinesValid()) {
                std::string splines;
                for (int i = 0; i + 1 < vals.Count(); ++i) {
                    for (int k = 0; k < 4; ++k)
                        splines += NiceNumber(vals.Items(i)->GetSplines(k)) + (k < 3 ? " " : "");
                    splines += "; ";
                }
                TrimList(splines);
                AddAttr(a, "keySplines", splines);
            }
        }
        WElement(ALevel, "animate", a);
    }
}
