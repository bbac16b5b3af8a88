// Drawing a linear barcode into a box on any drawing surface: the bars laid out from the
// encoder's module array with the symbology's quiet zones, the human-readable digits of EAN and
// UPC in white bands, and the "INVALID" box for data the symbology cannot encode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TQvGDIAbstract;
class TQvGDIBarcode;

// One bar: a filled rectangle (x1, y1) - (x2, y2) in drawing units.
struct TQvGDIBarRect {
    double X1, Y1, X2, Y2;
};

// Where the bars of an encoded symbol go in the box AX, AY, AWidth, ABarHeight.
struct TQvGDIBarLayout {
    double Pitch = 1;                // width of one module; at least 1 unit
    double X0 = 0;                   // left edge of the first module of the symbol
    int32_t N = 0;                   // modules of the symbol plus one trailing white module
    std::vector<TQvGDIBarRect> Bars; // one per run of equal modules, left to right
};

// Lays out the module array ALines (from TQvGDIBarcode::DoLines) of the encoder ABarcode: the
// box holds the left quiet zone, the symbol and the right quiet zone, so the bars stand off
// the box edges by the standard widths. A half-height module covers the lower 40 % of the bar.
TQvGDIBarLayout QvGDILayoutBars(const TQvGDIBarcode& ABarcode, const std::vector<int32_t>& ALines,
                                double AX, double AY, double AWidth, double ABarHeight);

// Paints the barcode of type ABarCodeType (a TQvGDIBarcodeType code) for AValue into the box.
// Bars are solid black rectangles without outline; with AShowText the text is written below
// them in the current font (EAN and UPC digits in white bands cut into the bars). Data the type
// cannot encode draw a framed box with "INVALID". Throws EQvGDIBarcode for a type that is not
// encoded (unknown, QR). Leaves stroke, fill and text alignment as set here.
void QvGDIDrawBarCode(TQvGDIAbstract& AGDI, double AX, double AY, double AWidth, double AHeight,
                      int32_t ABarCodeType, const std::string& AValue, bool AShowText);
