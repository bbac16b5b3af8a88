// A label sheet's measures and the layout of its preview: the page scaled into the preview box,
// one rectangle per label and the two guide lines through the first label's corner.
#pragma once

#include <string>
#include <vector>

// The measures of a label sheet in centimetres; the counts are whole numbers.
struct TLabelSheet {
    double Width = 0, Height = 0;           // one label
    double PaperWidth = 0, PaperHeight = 0; // the paper
    double ColDist = 0, RowDist = 0;        // space between columns and between rows
    double XOffs = 0, YOffs = 0;            // first label from the paper's top-left corner
    int ColCount = 0, RowCount = 0;
};

struct TPreviewRect {
    double Left, Top, Right, Bottom; // preview-box pixels
};

// The preview of a sheet in a box of W x H pixels.
struct TSheetPreview {
    // False when a count or a size is not above 0: the box then shows a red cross.
    bool Drawable = false;
    double PageWidth = 0, PageHeight = 0; // the page rectangle from (0, 0)
    std::vector<TPreviewRect> Labels;     // row by row, left to right; may run past the page
    double GuideX = 0, GuideY = 0;        // vertical and horizontal dotted guide lines
};

// Lays the sheet out: the page keeps the paper's aspect and fills the box's height (portrait)
// or width (landscape); a sheet position v maps to v / paper size * page size, so the offsets
// place the first label once.
TSheetPreview LayoutSheetPreview(const TLabelSheet& sheet, double boxWidth, double boxHeight);

// Where position `position` (1-based, row by row) of the sheet lies: its top-left corner in
// centimetres from the paper's corner, the offsets counted once.
void LabelCorner(const TLabelSheet& sheet, int position, double& x, double& y);

// One label of a print run: the page of the job (0-based) and its top-left corner in
// centimetres from the paper's corner.
struct TLabelPlace {
    int Page = 0;
    double X = 0, Y = 0;
};

// The places of a run of labels on a sheet.
struct TLabelRun {
    std::vector<TLabelPlace> Places;
    // The start position lay past the sheet's last one: the run begins on a new sheet.
    bool NewSheet = false;
    // The sheet's next free position after the run (1 again after a full sheet).
    int NextLabelOnSheet = 1;
};

// Lays `count` labels out from position `nextOnSheet` on: on along the rows of the sheet, a new
// page (a fresh sheet) after its last position, no page left empty. A start below 1 counts as
// 1. The sheet must have at least one row and column.
TLabelRun PlanLabelRun(const TLabelSheet& sheet, int nextOnSheet, int count);

// Reads a measure typed in the user's number format (blanks around it allowed). False when the
// text is no number; the preview then shows the red cross instead of raising.
bool ReadMeasure(const std::string& text, double& value);
