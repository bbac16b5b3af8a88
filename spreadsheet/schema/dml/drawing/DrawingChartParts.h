// What a chart frame carries of its chart part beyond the chart document: the parts the chart
// part relates to that no document of ours holds (pictures, an embedded workbook, a header and
// footer drawing, a theme override, ...), each written again with the chart under the id the
// chart's XML uses.
#pragma once

#include <string>
#include <vector>

namespace xls {
class TXc12GraphicImage;
}

namespace xdr {

class TVRKDocXLSXDrawing;

struct TKeptRelationship {
    std::string Id;
    std::string Type;
    std::string Target;      // as the relationship gave it (external) or the part's file name
    std::string ContentType; // of an internal part
    std::string Bytes;       // the part's bytes (internal)
    bool External = false;
};

struct TChartParts {
    std::string ChartId; // the id the drawing part named the chart with, as read
    std::vector<TKeptRelationship> Kept;
    std::string UserShapesId; // the relationship id of the user-shapes part as read
};

} // namespace xdr
