// The packed points of a chart's data caches, and the caches reading and writing them through
// their one reused point element.
#include "spreadsheet/schema/chart/ChartPoints.h"

#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <algorithm>

namespace chart {

std::string_view TChartPoints::FormatCode(int AIndex) const {
    auto it = std::lower_bound(FFormats.begin(), FFormats.end(), AIndex,
                               [](const auto& AItem, int AAt) { return AItem.first < AAt; });
    return it != FFormats.end() && it->first == AIndex ? std::string_view(it->second)
                                                       : std::string_view();
}

void TChartPoints::Push(std::optional<std::uint32_t> AIdx, std::string_view AV, std::uint8_t ARd) {
    TPoint p;
    p.Start = FPool.size();
    p.Len = static_cast<std::uint32_t>(AV.size());
    p.Idx = AIdx.value_or(0);
    p.HasIdx = AIdx.has_value();
    p.Rd = ARd;
    FPool.append(AV);
    FPoints.push_back(p);
}

void TChartPoints::Add(std::uint32_t AIdx, std::string_view AV) {
    Push(AIdx, AV, 0);
}

namespace {

// The caches' events: a point read goes into the store; writing asks the store for the next.
template <class TData> void HookPoints(TData& AData) {
    if (!AData.FOnReadPt)
        AData.FOnReadPt = [&AData](TVRKBase* APoint) {
            AData.FPoints.AddRead(*static_cast<decltype(&AData.FPt)>(APoint));
        };
    if (AData.FPoints.Count() == 0) {
        AData.FOnWritePt = nullptr;
    } else if (!AData.FOnWritePt) {
        AData.FOnWritePt = [&AData](void* APoint, bool& AMore) {
            AMore = AData.FWriteAt < AData.FPoints.Count();
            if (AMore)
                AData.FPoints.Get(AData.FWriteAt++, *static_cast<decltype(&AData.FPt)>(APoint));
        };
    }
}

} // namespace

int TCT_NumData::CheckAssigned() {
    HookPoints(*this);
    return CheckAssignedGenerated();
}

TVRKBase* TCT_NumData::HandleElement(TVRKReader& AReader) {
    HookPoints(*this);
    return HandleElementGenerated(AReader);
}

void TCT_NumData::Write(TVrkWriteXML& AWriter) const {
    HookPoints(const_cast<TCT_NumData&>(*this)); // the events only; the content stays
    FWriteAt = 0;
    WriteGenerated(AWriter);
}

int TCT_StrData::CheckAssigned() {
    HookPoints(*this);
    return CheckAssignedGenerated();
}

TVRKBase* TCT_StrData::HandleElement(TVRKReader& AReader) {
    HookPoints(*this);
    return HandleElementGenerated(AReader);
}

void TCT_StrData::Write(TVrkWriteXML& AWriter) const {
    HookPoints(const_cast<TCT_StrData&>(*this)); // the events only; the content stays
    FWriteAt = 0;
    WriteGenerated(AWriter);
}

} // namespace chart
