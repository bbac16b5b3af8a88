// xlsxrewrite IN.xlsx OUT.xlsx
// Rewrites a package through the schema: each drawing part (of worksheets and chart sheets) is
// read through the package with its chart frames, and written back in place together with the
// chart part each frame leads to, the chart's style, colour and user-shapes parts; every other
// XML part the schema knows (SpreadsheetML parts, external links, extended properties, charts
// no drawing reaches) is parsed and written back on its own; relationships and media are copied
// as they are. Reports are printed with the part's name. OUT is written atomically.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"
#include "spreadsheet/schema/dml/drawing/DrawingChartParts.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "tools/xlsxschema/SchemaParts.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Parts written through the drawings, by entry name.
using TWritten = std::map<std::string, std::string>;

void Print(const std::string& APart, const std::string& AText) {
    std::printf("%s: %s\n", APart.c_str(), AText.c_str());
}

// Every drawing part the package's relationships reach, once, in the order reached.
void CollectDrawings(TOPCItem* AItem, std::set<std::string>& ASeen,
                     std::vector<TOPCItem*>& ADrawings) {
    for (int i = 0; i < AItem->Count(); ++i) {
        TOPCItem* child = AItem->GetItems(i);
        if (child->TargetMode() == otmExternal) continue;
        const std::string name = child->AbsoluteTarget();
        if (!ASeen.insert(name).second) continue;
        if (child->Type_() == opc::RType("drawing")) ADrawings.push_back(child);
        CollectDrawings(child, ASeen, ADrawings);
    }
}

std::string Saved(const TVrkSimpleDOM& ADom) {
    rtl::TMemoryStream s;
    ADom.SaveToStream(&s);
    return s.DataString();
}

void SaveDrawing(xdr::TVRKDocXLSXDrawing& ADoc, TOPCItem* APart, TWritten& AOut);

// A chart frame's chart part with its style, colours and user shapes, under the names they were
// read from.
void SaveChart(xdr::TCT_GraphicalObjectData& AData, TOPCItem* ADrawing, TWritten& AOut) {
    if (!AData.FChart || !AData.FChartParts) return;
    TOPCItem* item = ADrawing->Find(AData.FChartParts->ChartId);
    if (!item) return;
    chart::TVRKDocXLSXChart& chart = *AData.FChart;
    const std::string name = item->AbsoluteTarget();
    AOut[name] = chart.SaveToString();
    for (int i = 0; i < item->Count(); ++i) {
        TOPCItem* rel = item->GetItems(i);
        if (rel->TargetMode() == otmExternal) continue;
        if (rel->Type_() == opc::kChartStyle && chart.Style())
            AOut[rel->AbsoluteTarget()] = Saved(*chart.Style());
        else if (rel->Type_() == opc::kChartColorStyle && chart.Colors())
            AOut[rel->AbsoluteTarget()] = Saved(*chart.Colors());
    }
    xdr::TVRKDocXLSXDrawing* shapes = AData.UserShapes();
    chart::TCT_ChartSpace* space = chart.GetChartSpace();
    if (shapes && space && space->FUserShapes)
        if (TOPCItem* part = item->Find(space->FUserShapes->FR_Id))
            SaveDrawing(*shapes, part, AOut);
}

void SaveFrame(const xdr::TCT_GraphicalObjectFrame* AFrame, TOPCItem* ADrawing, TWritten& AOut) {
    if (AFrame && AFrame->FA_Graphic && AFrame->FA_Graphic->FA_GraphicData)
        SaveChart(*AFrame->FA_Graphic->FA_GraphicData, ADrawing, AOut);
}

void SaveGroup(const xdr::TCT_GroupShape& AGroup, TOPCItem* ADrawing, TWritten& AOut) {
    for (const auto& m : AGroup.FMembers) {
        if (auto* g = dynamic_cast<const xdr::TCT_GroupShape*>(m.Object.get()))
            SaveGroup(*g, ADrawing, AOut);
        else if (auto* f = dynamic_cast<const xdr::TCT_GraphicalObjectFrame*>(m.Object.get()))
            SaveFrame(f, ADrawing, AOut);
    }
}

void SaveObject(const xdr::TEG_ObjectChoices& AObject, TOPCItem* ADrawing, TWritten& AOut) {
    SaveFrame(AObject.Get_GraphicFrame(), ADrawing, AOut);
    if (AObject.Get_GrpSp()) SaveGroup(*AObject.Get_GrpSp(), ADrawing, AOut);
}

template <class TAnchor>
bool SaveAnchor(const TVRKBase* AItem, TOPCItem* ADrawing, TWritten& AOut) {
    auto* anchor = dynamic_cast<const TAnchor*>(AItem);
    if (anchor) SaveObject(anchor->FEG_ObjectChoices, ADrawing, AOut);
    return anchor != nullptr;
}

// The drawing part and, through its chart frames, every chart it leads to.
void SaveDrawing(xdr::TVRKDocXLSXDrawing& ADoc, TOPCItem* APart, TWritten& AOut) {
    AOut[APart->AbsoluteTarget()] = ADoc.SaveToString();
    for (const auto& a : ADoc.GetWsDr().FAnchors) {
        const TVRKBase* item = a.Object.get();
        SaveAnchor<xdr::TCT_TwoCellAnchor>(item, APart, AOut) ||
            SaveAnchor<xdr::TCT_OneCellAnchor>(item, APart, AOut) ||
            SaveAnchor<xdr::TCT_AbsoluteAnchor>(item, APart, AOut) ||
            SaveAnchor<xdr::TCT_RelSizeAnchor>(item, APart, AOut);
    }
}

// Reads each drawing of the package with its charts and writes them back into AOut. A drawing
// that cannot be read is reported and left to be copied.
void RewriteDrawings(const std::string& APackage, TWritten& AOut) {
    rtl::TMemoryStream in(APackage);
    TOPC_XLSX opc;
    opc.OpenRead(in);
    std::set<std::string> seen;
    std::vector<TOPCItem*> drawings;
    CollectDrawings(opc.Root(), seen, drawings);
    for (TOPCItem* part : drawings) {
        const std::string name = part->AbsoluteTarget();
        xls::TXLSErrorManager errors;
        xls::TXc12GraphicManager pictures(&errors);
        pictures.SetXLSOPC(&opc);
        xdr::TVRKDocXLSXDrawing doc(&pictures);
        doc.Errors().SetErrorEvent([&](TVrkPErrors* E) { Print(name, E->LastErrorText()); });
        try {
            doc.LoadPart(part, false);
        } catch (const std::exception& e) {
            Print(name, std::string("not rewritten: ") + e.what());
            continue;
        }
        for (const std::string& w : doc.Warnings())
            Print(name, w);
        // Written without the package: relationship ids and pictures stay as read.
        pictures.SetXLSOPC(nullptr);
        SaveDrawing(doc, part, AOut);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsxrewrite IN.xlsx OUT.xlsx\n");
        return 2;
    }
    try {
        rtl::TFileStream file(argv[1], rtl::TFileStream::fmOpenRead);
        std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
        file.ReadBuffer(bytes.data(), bytes.size());
        TWritten throughDrawings;
        try {
            RewriteDrawings(bytes, throughDrawings);
        } catch (const std::exception& e) {
            std::printf("package: drawings rewritten part by part: %s\n", e.what());
            throughDrawings.clear();
        }
        TZipReader in;
        in.Open(std::move(bytes));
        TZipWriter out;
        int rewritten = 0;
        for (int i = 0; i < in.Count(); ++i) {
            std::string data = in.Read(i);
            const std::string& name = in.Name(i);
            bool xml = name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
            if (auto it = throughDrawings.find(name); it != throughDrawings.end()) {
                data = std::move(it->second);
                ++rewritten;
            } else if (xml && TSchemaPart::Known(data)) {
                TSchemaPart part;
                if (part.Load(data)) {
                    for (const std::string& r : part.Reports)
                        Print(name, r);
                    data = part.Save();
                    ++rewritten;
                }
            }
            out.Add(name, std::move(data));
        }
        rtl::WriteFileAtomic(argv[2], out.Finish());
        std::printf("%d parts rewritten\n", rewritten);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxrewrite: %s\n", e.what());
        return 1;
    }
    return 0;
}
