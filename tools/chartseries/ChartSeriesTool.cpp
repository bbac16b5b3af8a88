// chartseries PART.xml: the chart groups of a chart part in document order, each with its
// series (index, order, name, categories, values, x and y values, bubble sizes as references or
// "-") and axis ids, then the axes (kind, id, crossing axis, position, deleted).
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace chart;

namespace {

// Loads a chart part and prints one entry per item of its plot area. Groups and axes share a
// single list there, and each item's kind decides whether PrintGroup or PrintAxis handles it and
// how its object is read. Num, Ref and Name turn optional parts into text, giving "-" for what is
// absent, so the printed fields keep their places.
std::string Num(const TCT_UnsignedInt* AValue) {
    return AValue && AValue->FVal ? std::to_string(*AValue->FVal) : "-";
}

// A source without a number reference gives "-", just like a missing source.
std::string Ref(const TCT_NumDataSource* ASource) {
    return ASource && ASource->FNumRef ? ASource->FNumRef->GetF() : "-";
}

// The first reference present wins, in the order number, string, multi-level string.
std::string Ref(const TCT_AxDataSource* ASource) {
    if (!ASource) return "-";
    if (ASource->FNumRef) return ASource->FNumRef->GetF();
    if (ASource->FStrRef) return ASource->FStrRef->GetF();
    if (ASource->FMultiLvlStrRef) return ASource->FMultiLvlStrRef->FF;
    return "-";
}

// Literal text is quoted and a reference is not, so a series named - prints as "-" in quotes and
// differs from one without a name.
std::string Name(const TCT_SerieShared& AShared) {
    if (!AShared.FTx) return "-";
    if (AShared.FTx->FStrRef) return AShared.FTx->FStrRef->GetF();
    return "\"" + AShared.FTx->FV + "\"";
}

void PrintGroup(int AKind, TVRKBase* AGroup) {
    // Skips the first two characters of the item name, which must therefore be at least that long.
    std::printf("%s", ChartItemName(AKind) + 2);
    if (const TCT_UnsignedIntVrkList* ids = AxIds(AKind, AGroup))
        for (const auto& id : *ids)
            std::printf(" axis %s", Num(id.get()).c_str());
    std::printf("\n");
    for (const TChartSeriesView& s : SeriesOf(AKind, AGroup)) {
        std::printf("  ser idx %s order %s name %s", Num(s.Shared->FIdx.get()).c_str(),
                    Num(s.Shared->FOrder.get()).c_str(), Name(*s.Shared).c_str());
        // One of the two is enough for the x and y form; with only y values set, x prints as "-".
        // With neither, the cat and val form is used even if both are absent.
        if (s.XVal || s.YVal)
            std::printf(" x %s y %s", Ref(s.XVal).c_str(), Ref(s.YVal).c_str());
        else
            std::printf(" cat %s val %s", Ref(s.Cat).c_str(), Ref(s.Val).c_str());
        if (s.BubbleSize) std::printf(" size %s", Ref(s.BubbleSize).c_str());
        std::printf("\n");
    }
}

void PrintAxis(int AKind, TVRKBase* AAxis) {
    const TEG_AxShared* ax = AxShared(AKind, AAxis);
    std::printf("%s id %s crosses %s", ChartItemName(AKind) + 2, Num(ax->FAxId.get()).c_str(),
                Num(ax->FCrossAx.get()).c_str());
    // 255 is treated as no position, and pos is then left out.
    if (ax->FAxPos && ax->FAxPos->FVal != 255)
        std::printf(" pos %s",
                    VrkEnumText(EnumTST_AxPos, ax->FAxPos->FVal, ax->FAxPos->ValOther()).c_str());
    if (ax->FDelete && ax->FDelete->FVal.value_or(false)) std::printf(" deleted");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chartseries PART.xml\n");
        return 2;
    }
    try {
        TVRKDocXLSXChart doc;
        doc.LoadFromFile(argv[1]);
        const TCT_ChartSpace* space = doc.GetChartSpace();
        // Checked level by level, since each of these may be null; a chart without a plot area
        // ends with exit code 1, as a failed load does, while wrong usage gives 2.
        if (!space || !space->FChart || !space->FChart->FPlotArea) {
            std::fprintf(stderr, "%s: no plot area\n", argv[1]);
            return 1;
        }
        for (const auto& item : space->FChart->FPlotArea->FItems)
            if (IsAxisKind(item.Kind))
                PrintAxis(item.Kind, item.Object.get());
            else
                PrintGroup(item.Kind, item.Object.get());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
}
