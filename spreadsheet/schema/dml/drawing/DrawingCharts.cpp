// The chart frames' link to the package: a chart part with its parts read while the drawing is
// read, and written as new parts while the drawing is written.
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <cstdio>

namespace xdr {

namespace {

constexpr const char* kNsChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr const char* kNsRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The bytes of a part; null (and AWhy set) when the package lacks them.
std::unique_ptr<rtl::TStream> PartData(TOPC_XLSX& AOpc, TOPCItem* AItem, std::string& AWhy) {
    try {
        std::unique_ptr<rtl::TStream> s = AOpc.ItemOpenStream(AItem);
        if (s) return s;
    } catch (const std::exception& e) {
        AWhy = e.what();
        return nullptr;
    }
    AWhy = "the package has no part " + AItem->AbsoluteTarget();
    return nullptr;
}

std::string Extension(std::string_view AName) {
    std::size_t dot = AName.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(AName.substr(dot + 1));
}

// A name for a user-shapes part that no part of the package has ("drawing2000.xml" on): sheet
// drawings are numbered by their sheets, so a second chart with user shapes on one sheet must
// not take a number from the sheet.
int FreeDrawingNumber(TOPC_XLSX& AOpc) {
    for (int n = 2000;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/xl/drawings/drawing%d.xml", n);
        if (AOpc.ContentTypes().FindOverride(name) < 0) return n;
    }
}

// ATarget (relative to AOwner's folder) when no part of the package has that name yet, else
// the name with "_2", "_3", ... before its extension.
std::string FreeTarget(TOPC_XLSX& AOpc, const TOPCItem& AOwner, const std::string& ATarget) {
    std::size_t dot = ATarget.rfind('.');
    if (dot == std::string::npos || dot < ATarget.rfind('/') + 1) dot = ATarget.size();
    for (int n = 1;; ++n) {
        std::string target =
            n == 1 ? ATarget
                   : ATarget.substr(0, dot) + "_" + std::to_string(n) + ATarget.substr(dot);
        std::string name = "/" + XMLExpandPath(AOwner.AbsolutePath() + "/" + target);
        if (AOpc.ContentTypes().FindOverride(name) < 0) return target;
    }
}

} // namespace

TOPC_XLSX* TVRKDocXLSXDrawing::Package() const {
    return FGrManager ? FGrManager->XLSOPC() : nullptr;
}

TOPCItem* TVRKDocXLSXDrawing::CurrentPart() const {
    if (FPart) return FPart;
    TOPC_XLSX* opc = Package();
    return opc ? opc->CurrDrawing() : nullptr;
}

void TVRKDocXLSXDrawing::ReadPictures(TOPC_XLSX& AOpc, TOPCItem* APart) {
    FPictureOwnerId = APart->AbsoluteTarget();
    for (int i = 0; i < APart->Count(); ++i) {
        TOPCItem* rel = APart->GetItems(i);
        if (rel->Type_() != opc::RType("image") || rel->TargetMode() == otmExternal) continue;
        if (FGrManager->Images().FindByRId(FPictureOwnerId, rel->GetId())) continue;
        std::string why;
        std::unique_ptr<rtl::TStream> s = PartData(AOpc, rel, why);
        if (!s) {
            Warn("Picture " + rel->GetId() + " of " + FPictureOwnerId + ": " + why);
            continue;
        }
        FGrManager->Images().Xc12_Add(*s, Extension(rel->Name()), rel->GetTarget(), FPictureOwnerId,
                                      rel->GetId());
    }
}

void TVRKDocXLSXDrawing::LoadPart(TOPCItem* APart, bool AUserShapes) {
    TOPC_XLSX* opc = Package();
    if (!opc || !APart) throw EOPCError("No package to read the drawing from");
    ReadPictures(*opc, APart);
    std::string why;
    std::unique_ptr<rtl::TStream> s = PartData(*opc, APart, why);
    if (!s) throw EOPCError(why);
    TOPCItem* keep = FPart;
    FPart = APart;
    try {
        _LoadFromStream(*s, AUserShapes);
    } catch (...) {
        FPart = keep;
        throw;
    }
    FPart = keep;
}

namespace {

// While a part that a drawing leads to is read, its reader's reports go on to the drawing's
// error sink, each naming the part.
class TPassErrors {
public:
    TPassErrors(TVrkPErrors& AFrom, TVrkPErrors& ATo, std::string APart) : FFrom(AFrom) {
        FFrom.SetErrorEvent([&ATo, part = std::move(APart)](TVrkPErrors* E) {
            ATo.Report(part + ": " + E->LastErrorText());
        });
    }
    ~TPassErrors() { FFrom.SetErrorEvent(nullptr); }
    TPassErrors(const TPassErrors&) = delete;
    TPassErrors& operator=(const TPassErrors&) = delete;

private:
    TVrkPErrors& FFrom;
};

} // namespace

// The chart part with its style, colours and user shapes; its pictures go to the picture
// manager before the part is read. Any other relationship is carried as it is. A part that is
// missing is a warning: the reference is kept as read, or the chart loads without the part.
bool TVRKDocXLSXDrawing::LoadChart(TCT_GraphicalObjectData& AData, const std::string& AId) {
    TOPC_XLSX* opc = Package();
    TOPCItem* drawing = CurrentPart();
    if (!opc || !drawing || opc->State() != opcsRead) return false; // no package: kept as read
    TOPCItem* item = drawing->Find(AId);
    if (!item || item->Type_() != opc::RType("chart") || item->TargetMode() == otmExternal) {
        Warn("Chart " + AId + " of " + drawing->AbsoluteTarget() +
             ": no chart part has this relationship; the reference is kept as read");
        return false;
    }
    // Frames that reach one chart part, by one relationship or by several, share one chart:
    // it is read once and written once. Another relationship's copy of the part and of what it
    // leads to was read with the first, so none of it is kept as a part no reader took.
    const std::string key = rtl::LowerCase(item->AbsoluteTarget());
    if (auto it = FLoadedCharts.find(key); it != FLoadedCharts.end()) {
        item->CheckoutAll();
        AData.FChart = it->second.Chart;
        AData.FChartParts = it->second.Parts;
        return true;
    }
    std::string why;
    std::unique_ptr<rtl::TStream> data = PartData(*opc, item, why);
    if (!data) {
        Warn("Chart " + AId + ": " + why + "; the reference is kept as read");
        return false;
    }
    auto chart = std::make_unique<chart::TVRKDocXLSXChart>(FGrManager);
    auto parts = std::make_unique<TChartParts>();
    parts->ChartId = AId;
    for (int i = 0; i < item->Count(); ++i) {
        TOPCItem* rel = item->GetItems(i);
        const std::string& type = rel->Type_();
        if (rel->TargetMode() == otmExternal) {
            parts->Kept.push_back({rel->GetId(), type, rel->GetTarget(), "", "", true});
            continue;
        }
        if (type == opc::RType("image") || type == opc::RType("chartUserShapes")) continue;
        std::unique_ptr<rtl::TStream> s = PartData(*opc, rel, why);
        if (!s) {
            Warn("Chart " + item->AbsoluteTarget() + ", relationship " + rel->GetId() + ": " + why);
            continue;
        }
        if (type == opc::kChartStyle) {
            chart->AddStyle()->LoadFromStream(s.get());
        } else if (type == opc::kChartColorStyle) {
            chart->AddColors()->LoadFromStream(s.get());
        } else {
            rtl::TMemoryStream bytes;
            bytes.LoadFromStream(*s);
            parts->Kept.push_back({rel->GetId(), type, rel->GetTarget(),
                                   opc->ContentTypes().TypeOf("/" + rel->AbsoluteTarget()),
                                   bytes.DataString(), false});
        }
    }
    // The chart's pictures are registered under the chart part; the drawing's own stay as
    // they were.
    std::string owner = FPictureOwnerId;
    ReadPictures(*opc, item);
    chart->FPictureOwnerId = FPictureOwnerId;
    FPictureOwnerId = owner;
    {
        TPassErrors pass(chart->Errors(), FErrors, item->AbsoluteTarget());
        chart->LoadFromStream(*data);
    }
    chart::TCT_ChartSpace* space = chart->GetChartSpace();
    if (space && space->FUserShapes) {
        TOPCItem* rel = item->Find(space->FUserShapes->FR_Id);
        if (!rel || rel->Type_() != opc::RType("chartUserShapes")) {
            Warn("Chart " + item->AbsoluteTarget() + ": its user shapes " +
                 space->FUserShapes->FR_Id + " name no part");
        } else {
            auto shapes = std::make_unique<TVRKDocXLSXDrawing>(FGrManager);
            try {
                TPassErrors pass(shapes->Errors(), FErrors, rel->AbsoluteTarget());
                shapes->LoadPart(rel, true);
                for (const std::string& w : shapes->Warnings())
                    Warn(w);
                space->AddDrawing(std::move(shapes));
            } catch (const std::exception& e) {
                Warn("Chart " + item->AbsoluteTarget() + ", user shapes: " + e.what());
            }
        }
    }
    AData.FChart = std::move(chart);
    AData.FChartParts = std::move(parts);
    FLoadedCharts[key] = {AData.FChart, AData.FChartParts};
    return true;
}

// The chart as new parts related from the drawing part being written, then the reference.
// Without a package being written, the reference names the chart as read.
void TVRKDocXLSXDrawing::WriteChart(TCT_GraphicalObjectData& AData, TVrkWriteXML& AWriter) {
    TOPC_XLSX* opc = Package();
    TOPCItem* drawing = CurrentPart();
    std::string id;
    if (!opc || !drawing || opc->State() != opcsWrite) {
        if (!AData.FChartParts || AData.FChartParts->ChartId.empty()) return;
        id = AData.FChartParts->ChartId;
    } else if (auto it = FWrittenCharts.find(AData.FChart.get()); it != FWrittenCharts.end()) {
        id = it->second;
    } else {
        id = SaveChart(*opc, drawing, AData);
        FWrittenCharts[AData.FChart.get()] = id;
    }
    AWriter.AddAttribute("xmlns:c", kNsChart);
    AWriter.AddAttribute("xmlns:r", kNsRel);
    AWriter.AddAttribute("r:id", id);
    AWriter.SimpleTag("c:chart");
}

std::string TVRKDocXLSXDrawing::SaveChart(TOPC_XLSX& AOpc, TOPCItem* ADrawing,
                                          TCT_GraphicalObjectData& AData) {
    chart::TVRKDocXLSXChart& chart = *AData.FChart;
    TOPCItem* before = AOpc.CurrDrawing();
    AOpc.SetCurrDrawing(ADrawing);
    TOPCItem* item = AOpc.CreateChart();
    // The parts the chart's XML names by id are written first, under those ids.
    if (AData.FChartParts)
        for (const TKeptRelationship& k : AData.FChartParts->Kept) {
            if (k.External) {
                if (!item->AddNewWithId(k.Id, k.Type, k.Target, true))
                    Warn("Chart relationship " + k.Id + " is taken; not written");
                continue;
            }
            TOPCItem* part =
                item->AddNewWithId(k.Id, k.Type, FreeTarget(AOpc, *item, k.Target), false);
            if (!part) {
                Warn("Chart relationship " + k.Id + " is taken; not written");
                continue;
            }
            // Noted as an override, so a later part cannot take the name.
            AOpc.ContentTypes().AddOverride("/" + part->AbsoluteTarget(), k.ContentType);
            xls::TPointerMemoryStream bytes;
            bytes.SetStreamData(k.Bytes.data(), k.Bytes.size());
            AOpc.ItemWrite(part, bytes);
            AOpc.ItemClose(part);
        }
    TVRKDocXLSXDrawing* shapes = AData.UserShapes();
    TOPCItem* shapesPart = nullptr;
    if (shapes) {
        shapesPart = AOpc.CreateChartUserShapes(item, FreeDrawingNumber(AOpc));
        chart.GetChartSpace()->Create_UserShapes()->FR_Id = shapesPart->GetId();
    }
    rtl::TMemoryStream stream;
    AOpc.SetCurrDrawing(ADrawing);
    chart.SaveToStream(stream);
    AOpc.ItemWrite(item, stream);
    std::string id = item->GetId();
    if (chart.Style()) {
        rtl::TMemoryStream s;
        chart.Style()->SaveToStream(&s);
        TOPCItem* part = AOpc.CreateChartStyle(item);
        AOpc.ItemWrite(part, s);
        AOpc.ItemClose(part);
    }
    if (chart.Colors()) {
        rtl::TMemoryStream s;
        chart.Colors()->SaveToStream(&s);
        TOPCItem* part = AOpc.CreateChartColors(item);
        AOpc.ItemWrite(part, s);
        AOpc.ItemClose(part);
    }
    AOpc.CloseChart(item);
    if (shapes) {
        rtl::TMemoryStream s;
        AOpc.SetCurrDrawing(shapesPart);
        TOPCItem* keep = shapes->FPart;
        shapes->FPart = shapesPart;
        shapes->SaveToStream(s, true);
        shapes->FPart = keep;
        AOpc.ItemWrite(shapesPart, s);
        AOpc.ItemClose(shapesPart);
    }
    AOpc.SetCurrDrawing(before);
    return id;
}

} // namespace xdr
