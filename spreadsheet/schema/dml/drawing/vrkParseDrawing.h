// The drawing part of a worksheet (xl/drawings/drawingN.xml, top element xdr:wsDr) and the
// user-shapes part of a chart (top element c:userShapes): the document and the root above the
// drawing element. The element classes are generated from tables/ (see
// tools/schemagen/README.md); their hand-written members are in DrawingMembers.cpp.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/schema/dml/drawing/DrwAnchors.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TOPC_XLSX;
class TOPCItem;
namespace rtl {
class TStream;
}

namespace xdr {

// The node above the part's top element: xdr:wsDr or c:userShapes, the top element's
// attributes kept as texts and written back.
class T__ROOT__ : public TVRKBase {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner) : TVRKBase(AOwner, 1, 0), FWsDr(AOwner) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    // The sheet form: xdr:wsDr with the kept attributes and the declarations of xdr, a and r
    // that the part lacks.
    void Write(TVrkWriteXML& AWriter) const override;
    // The user-shapes form: c:userShapes with the kept attributes and the declarations of c,
    // a and cdr that the part lacks.
    void WriteUserShapes(TVrkWriteXML& AWriter) const;
    void Clear();
    void MarkRelNs() const;

    TStringVrkList FRootAttributes; // "name=\"value\"" of the top element, in order
    TCT_Drawing FWsDr;
    bool FUserShapesRead = false; // the top element read was c:userShapes
};

// One drawing part. A load replaces what the document held; a save writes the whole part.
class TVRKDocXLSXDrawing : public dml::TVRKDocDrawing {
public:
    explicit TVRKDocXLSXDrawing(xls::TXc12GraphicManager* AGrManager = nullptr);

    // Reads a whole part. AUserShapes chooses the prefix the shapes are written with ("cdr");
    // the root takes either top element. Malformed XML throws; unknown attributes are
    // reported to Errors(); elements the model lacks are kept as read.
    void _LoadFromStream(rtl::TStream& AStream, bool AUserShapes);
    // Writes the part in the sheet form or the user-shapes form.
    void SaveToStream(rtl::TStream& AStream, bool AUserShapes);
    // Reads a file; its top element decides the form.
    void LoadFromFile(const std::string& AFilename);
    void LoadFromString(std::string_view AXml);
    // Writes in the form read (the sheet form for a new document), atomically.
    void SaveToFile(const std::string& AFilename);
    std::string SaveToString();

    T__ROOT__& Root() { return FRoot; }
    TCT_Drawing& GetWsDr() { return FRoot.FWsDr; }
    bool HasData() const { return FRoot.FWsDr.HasData(); }
    bool IsUserShapes() const { return FRoot.FUserShapesRead; }
    // Problems with the parts a drawing names (a chart reference that names no chart part, a
    // missing companion part): the read goes on and what was read stays as read.
    const std::vector<std::string>& Warnings() const { return FWarnings; }
    void Warn(std::string AText) { FWarnings.push_back(std::move(AText)); }

    // The chart part that the reference AId of the drawing part being read names, with its
    // style, colour and user-shapes parts and its other relationships, into AData; false (and
    // a warning when a package is being read) when it cannot be loaded.
    bool LoadChart(TCT_GraphicalObjectData& AData, const std::string& AId);
    // Writes AData's chart as new parts of the package being written and the reference to it.
    void WriteChart(TCT_GraphicalObjectData& AData, TVrkWriteXML& AWriter);
    // Reads APart of the picture manager's package (its pictures first); the part names the
    // charts and pictures of this drawing.
    void LoadPart(TOPCItem* APart, bool AUserShapes);
    // The part being read or written: the one LoadPart reads, else the package's current
    // drawing part.
    TOPCItem* FPart = nullptr;

private:
    // The whole part in the sheet form or the user-shapes form.
    void WriteRoot(TVrkWriteXML& AWriter, bool AUserShapes);
    TOPC_XLSX* Package() const;
    TOPCItem* CurrentPart() const;
    void ReadPictures(TOPC_XLSX& AOpc, TOPCItem* APart);
    std::string SaveChart(TOPC_XLSX& AOpc, TOPCItem* ADrawing, TCT_GraphicalObjectData& AData);

    T__ROOT__ FRoot;
    TVRKReader FReader;
    std::vector<std::string> FWarnings;
    // The charts read from the part, by the chart part's folded name: frames that reach one
    // chart part, by one relationship or several, share it. The charts written to the part being
    // written, with their ids: a chart that several frames share is written once.
    struct TLoadedChart {
        std::shared_ptr<chart::TVRKDocXLSXChart> Chart;
        std::shared_ptr<TChartParts> Parts;
    };
    std::map<std::string, TLoadedChart> FLoadedCharts;
    std::map<const chart::TVRKDocXLSXChart*, std::string> FWrittenCharts;
};

// The non-visual properties (cNvPr) of an object; null without.
template <class T> dml::TCT_NonVisualDrawingProps* NvPropsOf(const T* AObject) {
    if (!AObject) return nullptr;
    if constexpr (requires { AObject->FNvSpPr; })
        return AObject->FNvSpPr ? AObject->FNvSpPr->FCNvPr.get() : nullptr;
    else if constexpr (requires { AObject->FNvPicPr; })
        return AObject->FNvPicPr ? AObject->FNvPicPr->FCNvPr.get() : nullptr;
    else if constexpr (requires { AObject->FNvGrpSpPr; })
        return AObject->FNvGrpSpPr ? AObject->FNvGrpSpPr->FCNvPr.get() : nullptr;
    else if constexpr (requires { AObject->FNvGraphicFramePr; })
        return AObject->FNvGraphicFramePr ? AObject->FNvGraphicFramePr->FCNvPr.get() : nullptr;
    else
        return AObject->FNvCxnSpPr ? AObject->FNvCxnSpPr->FCNvPr.get() : nullptr;
}

// Called for every object of an anchor, a group's members included: the object's non-visual
// properties (cNvPr; null without) and, for a graphic frame, the frame.
using TObjectVisit =
    std::function<void(dml::TCT_NonVisualDrawingProps*, TCT_GraphicalObjectFrame*)>;
void ForEachObject(const TEG_ObjectChoices& AObject, const TObjectVisit& AVisit);
// The same over every anchor of the drawing.
void ForEachObject(const TCT_Drawing& ADrawing, const TObjectVisit& AVisit);

} // namespace xdr
