// A picture on a worksheet: a two-cell anchor of the sheet drawing holding a DrawingML picture
// whose blip shows a picture of the workbook's picture list.
#pragma once

#include "spreadsheet/api/XLSDrawing5.h"

namespace xls {

class TXLSDrawingImage : public TXLSDrwTwoPosShape {
public:
    using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;
};

} // namespace xls
