#pragma once
// Utilities of the graphics library: error reporting (the error manager and the library's
// exception), colour arithmetic on packed 0x00RRGGBB values (HSV, HLS on the 0..240 scale),
// number and date-time text with '.' as decimal separator whatever the locale, clamping and
// rounding, Base64 decoding; and (second half) SVG number lists, exact curve bounds, sorting and
// small text helpers whose positions are 1-based with -1 for "not found".
#include "graphics/foundation/QvGDIGeometry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
struct TFormatSettings;
class TStream;
} // namespace rtl

using TDynDoubleArray = std::vector<double>;

// Helpers whose plain names other libraries use too (the spreadsheet library has its own
// XmlTryStrToFloat, SplitAtChar, ...) are defined in namespace qvgdi and brought into the
// library's scope by using-declarations, so both libraries link into one program.

// ---- Error reporting -------------------------------------------------------------------------

using TQvGDIStringEvent = std::function<void(const std::string& AText)>;
// The handler may change the text.
using TQvGDIStringValueEvent = std::function<void(std::string& AText)>;
using TQvGDIIntegerEvent = std::function<void(int32_t AValue1, int32_t AValue2)>;

// The error sink of a drawing: reports go to one event; without a handler they are dropped.
class TQvGDIErrorManager {
public:
    TQvGDIStringEvent FEvError;

    const TQvGDIStringEvent& OnError() const { return FEvError; }
    void SetOnError(TQvGDIStringEvent AEvent) { FEvError = std::move(AEvent); }

    // ANumber < 1 passes AText unchanged; otherwise "Error <n>: <text>". Never fails.
    void Error(const std::string& AText, int32_t ANumber) const;
};

// The graphics library's exception; carries only its message.
class QvGDIException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Debug text lines of the animation engine (process-wide; GUI thread only).
std::vector<std::string>& G_DEBUG_List();

// Formula error kinds with their texts.
enum TXc12CellError : uint8_t {
    errUnknown,
    errNull,
    errDiv0,
    errValue,
    errRef,
    errName,
    errNum,
    errNA,
    errGettingData
};
inline constexpr const char* Xc12CellErrorNames[] = {"_ERROR_ERROR_", "#NULL!", "#DIV/0!",
                                                     "#VALUE!",       "#REF!",  "#NAME?",
                                                     "#NUM!",         "#N/A",   "#GETTING_DATA"};

// ---- Colours (0x00RRGGBB, 0xAARRGGBB where an alpha is carried) ------------------------------

uint32_t MakeRGB(uint8_t r, uint8_t g, uint8_t b);
// Each fraction times 255, rounded half to even; the four parts are added, not masked.
uint32_t MakeARGB(double a, double r, double g, double b);
void SplitRGB(uint32_t AColor, double& r, double& g, double& b);
void SplitRGB(uint32_t AColor, uint16_t& r, uint16_t& g, uint16_t& b);

// h, s, v as fractions; h is -1 for a grey.
void RGBToHSV(uint32_t AColor, double& h, double& s, double& v);
uint32_t HSVToRGB(double h, double s, double v);
// The colour at fraction t between c1 and c2 in HSV, hue the shorter way round.
uint32_t InterpolateColor(uint32_t c1, uint32_t c2, double t);

// Hue, luminance and saturation each on the 0..240 scale.
void QvBColorRGBToHLS(uint32_t AColor, uint16_t& h, uint16_t& l, uint16_t& s);
uint32_t QvBColorHLSToRGB(uint16_t h, uint16_t l, uint16_t s);
// Luminance raised by n steps of the 240 scale; AScale is ignored.
uint32_t ColorAdjustLuma(uint32_t AColor, int32_t n, bool AScale);
// A strongly saturated colour is darkened by n, any other lightened by n.
uint32_t GetHighLightColor(uint32_t AColor, int32_t n);

// ---- Numbers and date-times as text ----------------------------------------------------------

// General format, at most 15 significant digits, '.'; scientific ("1E-5", "1E16") below 1E-4
// and from 1E15 up in magnitude; "NAN", "INF", "-INF". One definition, in the run-time layer.
using rtl::XmlFloatToStr;
// Optional blanks (U+0020), sign, digits with an optional '.' fraction, optional exponent,
// optional blanks and nothing else.
namespace qvgdi {
bool XmlTryStrToFloat(std::string_view AText, double& x);
double XmlStrToFloatDef(std::string_view AText, double ADefault);
long double XmlStrToFloatDef(std::string_view AText, long double ADefault);
} // namespace qvgdi
using qvgdi::XmlStrToFloatDef;
using qvgdi::XmlTryStrToFloat;
// Fixed with one decimal ("12.3", "0.0", "-0.5"); 1E15 and up in magnitude as XmlFloatToStr.
std::string FloatToNiceStr(double x);
// True when the number's magnitude lies above 1e-12 and below 1e-4 (not a number counts as 1).
bool IsSmallNumber(std::string_view AText);
// n decimals, halves away from zero.
long double RoundToDecimal(long double x, int n);
// An amount written with the currency symbol of AFormat where its currency format puts it.
bool TryCurrencyStrToFloat(std::string_view AText, double& x, const rtl::TFormatSettings& AFormat);
// The same with the user's format settings.
bool TryCurrencyStrToFloat(std::string_view AText, double& x);

int32_t Fork(int32_t AValue, int32_t AMin, int32_t AMax);
// Clamps with a tolerance: a value within 1e-5 outside the range is returned unchanged.
double ForkF(double AValue, double AMin, double AMax);
void SwapF(double& a, double& b);

// "yyyy-mm-ddThh:nn:ssZ" (the year unpadded, no time-zone conversion, milliseconds dropped).
using rtl::XmlDateTimeToStr;
// The inverse; 0 when the text is not a valid date-time.
namespace qvgdi {
double XmlStrToDateTime(std::string_view AText);
} // namespace qvgdi
using qvgdi::XmlStrToDateTime;

// Writes the bytes of Base64 text at the stream's position. CR and LF are skipped, only whole
// groups of four are decoded; characters outside the alphabet decode as 0.
void DecodeBase64ToStream(std::string_view AText, rtl::TStream& AStream);
// The same into a byte string.
std::string DecodeBase64(std::string_view AText);

// ---- Number lists ----------------------------------------------------------------------------

// The numbers of an SVG number list: blanks, line feeds and commas separate, a sign starts a new
// number, "n%" gives n / 100 * AReference, an item that is not a number gives 0.
void SvgStrToFloatArray(std::string_view AText, TDynDoubleArray& AValues, double AReference);
// The same into fixed room: answers the number of items, of which the first AValues.size()
// are stored.
size_t SvgStrToFloats(std::string_view AText, std::span<double> AValues, double AReference);
// Cut at every ASeparator; each part read with XmlStrToFloatDef (default 0). A trailing
// separator adds no part; an empty text gives an empty array.
TDynDoubleArray StrToFloatArray(std::string_view AText, char ASeparator);

// ---- Curve bounds (min x, min y, max x, max y) -----------------------------------------------

void BezierBoundingBox(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                       double y3, double& AMinX, double& AMinY, double& AMaxX, double& AMaxY);
void QubicBoundingBox(double x0, double y0, double x1, double y1, double x2, double y2,
                      double& AMinX, double& AMinY, double& AMaxX, double& AMaxY);
// The SVG elliptical arc from (x1, y1) to (x2, y2); APhi in radians.
void SvgArcBoundingBox(double x1, double y1, double rx, double ry, double APhi, bool ALargeArc,
                       bool ASweep, double x2, double y2, double& AMinX, double& AMinY,
                       double& AMaxX, double& AMaxY);
// Replaces the rectangle by the box of its four corners under M (single precision).
void ApplyMatrix(const TQvGDIMatrix& M, double& x1, double& y1, double& x2, double& y2);

// ---- Sorting (ascending, in place) -----------------------------------------------------------

void SortDoubleArray(TDynDoubleArray& AValues);
// The range ALo..AHi (inclusive) of AValues.
void QuickSortDoubleArray(std::span<double> AValues, int ALo, int AHi);

// ---- Text helpers (byte positions, 1-based, -1 when not found) -------------------------------

using rtl::CPos;
namespace qvgdi {
int CPos(std::string_view AChars, std::string_view AText, char& AFound);
int RCPos(char ch, std::string_view AText);
// Outside quotes; every ' and " toggles one quote state.
int CPosExclQuoted(char ch, std::string_view AText);
// Returns the part before the first ch and leaves the part after it in AText; without ch the
// whole text is returned and AText emptied.
std::string SplitAtChar(char ch, std::string& AText);
std::string SplitAtChar(std::string_view AChars, std::string& AText, char& AFound);
std::string SplitAtCharZ(std::string_view AChars, std::string& AText);
} // namespace qvgdi
using qvgdi::CPos;
using qvgdi::CPosExclQuoted;
using qvgdi::RCPos;
using qvgdi::SplitAtChar;
using qvgdi::SplitAtCharZ;
// Removes one pair of enclosing "" or '' from a text of at least two characters.
void StripQuotes(std::string& AText);
// 2 * n blanks.
std::string MakeIndent(int n);
// Index of the first name equal to AText (case-sensitive), else ADefault.
int IndexOfArray(std::string_view AText, std::span<const char* const> ANames, int ADefault);
int IndexOfArray(std::string_view AText, std::span<const std::string> ANames, int ADefault);
