// One schema part read and written back: the SpreadsheetML workbook, styles, shared-strings,
// worksheet, chart-sheet, dialog-sheet, comments and table parts, the external links, the
// extended properties, the chart parts, the theme parts and the drawing parts (sheet drawings
// and the user shapes of charts). Streamed items (shared strings, defined names; rows, cells,
// columns, merged cells and hyperlinks; comments) are kept as copies while reading and handed
// back while writing.
#pragma once

#include "spreadsheet/schema/chart/vrkParseChart.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "spreadsheet/schema/docprops/vrkParseDocPropsApp.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSchemaPart {
public:
    // Whether ABytes' top element is a part the schema knows (by its local name).
    static bool Known(std::string_view ABytes);
    // Reads the part; false when it is none the schema knows. Malformed XML throws.
    bool Load(const std::string& ABytes);
    // The part written back.
    std::string Save();
    // What was read, by element kind.
    std::vector<std::pair<std::string, int>> Counts() const;

    std::vector<std::string> Reports;
    // Off: the SpreadsheetML parts are read without the direct reading of plain cells (to
    // compare both).
    bool DirectReading = true;

private:
    std::unique_ptr<sml::TVRKDocXLSX> FSml;
    std::unique_ptr<docprops::TVRKDocDocPropsApp> FApp;
    std::unique_ptr<xlink::TVRKDocXLink> FXLink;
    std::unique_ptr<chart::TVRKDocXLSXChart> FChart;
    std::unique_ptr<chart::TVRKDocTheme> FTheme;
    std::unique_ptr<xdr::TVRKDocXLSXDrawing> FDrawing;
    const TVRKBase* FPart = nullptr;
    std::vector<std::unique_ptr<sml::TCT_Rst>> FStrings;
    std::vector<std::unique_ptr<sml::TCT_DefinedName>> FNames;
    bool FHadDefinedNames = false;
    std::vector<std::unique_ptr<sml::TCT_Comment>> FComments;

    // A worksheet: its rows with their cells, the columns of each cols element, the merged
    // cells and the hyperlinks, in the order read.
    struct TRow {
        std::unique_ptr<sml::TCT_Row> Row;
        std::vector<std::unique_ptr<sml::TCT_Cell>> Cells;
    };
    void WatchWorksheet(sml::TVRKDocXLSX& ADoc);
    void ReplayWorksheet(sml::TVRKDocXLSX& ADoc);
    std::vector<TRow> FRows;
    std::vector<std::unique_ptr<sml::TCT_Cell>> FPendingCells;
    std::vector<std::vector<std::unique_ptr<sml::TCT_Col>>> FCols;
    std::vector<std::unique_ptr<sml::TCT_MergeCell>> FMerges;
    std::vector<std::unique_ptr<sml::TCT_Hyperlink>> FLinks;
    std::size_t FCellCount = 0;
};
