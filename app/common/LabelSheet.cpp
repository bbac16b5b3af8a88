// Label-sheet preview layout.
#include "app/common/LabelSheet.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

// Turns a label sheet's centimetre measures into positions, in pixels for the preview and in
// centimetres for a print run. Both step by label size plus gap from the same offsets: the preview
// scales each rectangle to the page, while PlanLabelRun walks 1-based positions and asks
// LabelCorner for each corner.
TSheetPreview LayoutSheetPreview(const TLabelSheet& s, double boxWidth, double boxHeight) {
    TSheetPreview p;
    p.Drawable = s.ColCount > 0 && s.RowCount > 0 && s.PaperWidth > 0 && s.PaperHeight > 0 &&
                 s.Width > 0 && s.Height > 0;
    if (!p.Drawable) return p;
    // Paper of 21 x 29.7 gives about 1.414, so a box 297 high holds a page about 210 wide. Only
    // one side is fitted; the other is not compared with the box.
    const double ratio = s.PaperHeight / s.PaperWidth;
    if (ratio > 1) {
        p.PageHeight = boxHeight;
        p.PageWidth = boxHeight / ratio;
    } else {
        p.PageWidth = boxWidth;
        p.PageHeight = boxWidth * ratio;
    }
    auto X = [&](double v) { return v / s.PaperWidth * p.PageWidth; };
    auto Y = [&](double v) { return v / s.PaperHeight * p.PageHeight; };
    p.Labels.reserve(static_cast<std::size_t>(s.ColCount) * static_cast<std::size_t>(s.RowCount));
    double y = s.YOffs;
    for (int row = 0; row < s.RowCount; ++row) {
        double x = s.XOffs;
        for (int col = 0; col < s.ColCount; ++col) {
            p.Labels.push_back({X(x), Y(y), X(x + s.Width), Y(y + s.Height)});
            x += s.Width + s.ColDist;
        }
        y += s.Height + s.RowDist;
    }
    p.GuideX = X(s.XOffs);
    p.GuideY = Y(s.YOffs);
    return p;
}

bool ReadMeasure(const std::string& text, double& value) {
    return rtl::TryStrToFloat(rtl::Trim(text), value, rtl::TFormatSettings::User());
}

void LabelCorner(const TLabelSheet& s, int position, double& x, double& y) {
    // With 2 columns, position 4 gives row 3 / 2 = 1 and column 3 % 2 = 1. ColCount is the divisor
    // and must not be 0.
    const int row = (position - 1) / s.ColCount, col = (position - 1) % s.ColCount;
    x = s.XOffs + col * (s.Width + s.ColDist);
    y = s.YOffs + row * (s.Height + s.RowDist);
}

TLabelRun PlanLabelRun(const TLabelSheet& s, int nextOnSheet, int count) {
    TLabelRun run;
    const int capacity = s.ColCount * s.RowCount;
    int position = std::max(nextOnSheet, 1);
    if (position > capacity) {
        run.NewSheet = true;
        position = 1;
    }
    int page = 0;
    for (int n = 0; n < count; ++n) {
        // With capacity 8, start 7 and count 3, the labels take positions 7 and 8 on page 0 and
        // position 1 on page 1; the next free position is then 2.
        if (position > capacity) {
            ++page;
            position = 1;
        }
        TLabelPlace place{page, 0, 0};
        LabelCorner(s, position, place.X, place.Y);
        run.Places.push_back(place);
        ++position;
    }
    run.NextLabelOnSheet = position > capacity ? 1 : position;
    return run;
}
