// The chart part (xl/charts/chartN.xml): its document, the root above c:chartSpace and the kinds
// of the plot area's mixed list. The element classes are generated from tables/ (see
// tools/schemagen/README.md); their hand-written members are in ChartMembers.cpp.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/schema/chart/ChartChart.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rtl {
class TStream;
}

namespace chart {

// The kinds of TCT_PlotArea::FItems, in the order of its table: the sixteen chart groups, then
// the four axes.
enum TChartItemKind : std::uint8_t {
    ckAreaChart,
    ckArea3DChart,
    ckLineChart,
    ckLine3DChart,
    ckStockChart,
    ckRadarChart,
    ckScatterChart,
    ckPieChart,
    ckPie3DChart,
    ckDoughnutChart,
    ckBarChart,
    ckBar3DChart,
    ckOfPieChart,
    ckSurfaceChart,
    ckSurface3DChart,
    ckBubbleChart,
    ckValAx,
    ckCatAx,
    ckDateAx,
    ckSerAx,
};
// The element name of a kind ("c:barChart").
const char* ChartItemName(int AKind);
inline bool IsAxisKind(int AKind) {
    return AKind >= ckValAx;
}
// The shared axis group of an item of an axis kind; null for a chart group.
TEG_AxShared* AxShared(int AKind, TVRKBase* AItem);

// One series of a chart group as its common parts: the shared children and the data sources
// its kind has (the others null).
struct TChartSeriesView {
    TCT_SerieShared* Shared = nullptr;
    TCT_AxDataSource* Cat = nullptr;
    TCT_NumDataSource* Val = nullptr;
    TCT_AxDataSource* XVal = nullptr;
    TCT_NumDataSource* YVal = nullptr;
    TCT_NumDataSource* BubbleSize = nullptr;
};
// The series of an item of a chart-group kind, in order; none for an axis.
std::vector<TChartSeriesView> SeriesOf(int AKind, TVRKBase* AGroup);
inline int SeriesCount(int AKind, TVRKBase* AGroup) {
    return static_cast<int>(SeriesOf(AKind, AGroup).size());
}
// The axis ids a chart group is drawn against; null for a kind without them.
const TCT_UnsignedIntVrkList* AxIds(int AKind, TVRKBase* AGroup);

// No colour: bits above the 24 colour bits.
inline constexpr std::uint32_t kNoColor = 0xF0000000u;

// The node above the part's top element: c:chartSpace (or a lone c:chart reference) with the
// top element's attributes kept as texts and written back.
class T__ROOT__ : public TVRKBase {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner) : TVRKBase(AOwner, 6, 0) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    // Writes the top element with the kept attributes and, for a tree made by code, the
    // declarations of c, a and r.
    void Write(TVrkWriteXML& AWriter) const override;
    void Clear();
    // The namespace declarations of a new chart part, then the chart space.
    TCT_ChartSpace* CreateDefault();
    TCT_RelId* Create_Chart();
    TCT_ChartSpace* Create_ChartSpace();

    TStringVrkList FRootAttributes; // "name=\"value\"" of the top element, in order
    std::unique_ptr<TCT_RelId> FChart;
    std::unique_ptr<TCT_ChartSpace> FChartSpace;
};

// One chart part. A load replaces what the document held; a save writes the whole part.
class TVRKDocXLSXChart : public dml::TVRKDocDrawing {
public:
    explicit TVRKDocXLSXChart(xls::TXc12GraphicManager* AGrManager = nullptr);

    // Reads a whole part. Malformed XML throws; unknown names are reported to Errors() and
    // skipped.
    void LoadFromStream(rtl::TStream& AStream);
    void LoadFromFile(const std::string& AFilename);
    void LoadFromString(std::string_view AXml);
    // Writes the part (the XML declaration alone when nothing is assigned).
    void SaveToStream(rtl::TStream& AStream);
    // Writes atomically: a failure leaves an existing file whole.
    void SaveToFile(const std::string& AFilename);
    std::string SaveToString();

    // The chart style and colour parts, kept as simple DOMs (made empty; the frame loads them).
    TVrkSimpleDOM* AddStyle();
    TVrkSimpleDOM* AddColors();

    T__ROOT__& Root() { return FRoot; }
    TVRKReader& Reader() { return FReader; }
    TCT_ChartSpace* GetChartSpace() const { return FRoot.FChartSpace.get(); }
    // The root's lone c:chart reference (not the chart of the chart space).
    TCT_RelId* GetChart() const { return FRoot.FChart.get(); }
    TVrkSimpleDOM* Style() const { return FStyle.get(); }
    TVrkSimpleDOM* Colors() const { return FColors.get(); }

private:
    T__ROOT__ FRoot;
    TVRKReader FReader;
    std::unique_ptr<TVrkSimpleDOM> FStyle;
    std::unique_ptr<TVrkSimpleDOM> FColors;
};

// The node above a theme part's top element (a:theme, the theme style sheet), keeping the top
// element's attributes.
class TThemeRoot : public TVRKBase {
public:
    explicit TThemeRoot(TVRKDocBase* AOwner) : TVRKBase(AOwner, 1, 0) {}
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    void Write(TVrkWriteXML& AWriter) const override;
    void Clear();
    TCT_OfficeStyleSheet* Create_Theme();

    TStringVrkList FRootAttributes; // "name=\"value\"" of the top element, in order
    std::unique_ptr<TCT_OfficeStyleSheet> FTheme;
};

// One theme part (xl/theme/themeN.xml). A load replaces what the document held.
class TVRKDocTheme : public dml::TVRKDocDrawing {
public:
    TVRKDocTheme();
    void LoadFromStream(rtl::TStream& AStream);
    void SaveToStream(rtl::TStream& AStream);
    TCT_OfficeStyleSheet* GetTheme() const { return FRoot.FTheme.get(); }

private:
    TThemeRoot FRoot;
    TVRKReader FReader;
};

// The item added last of an axis-id list; null when the list is empty.
TCT_UnsignedInt* Last(const TCT_UnsignedIntVrkList& AList);

} // namespace chart
