#pragma once
// The closed sets of kinds the whole graphics library shares (alignments, caps, joins, value
// units, transform kinds, chart series, edit kinds) with the texts the SVG dialect writes for
// them, and the double-precision point and rectangle records of the types module.
#include <cstdint>

namespace QvGDITypes {
// The double point of the types module (the animation engine's); the geometry module has an
// integer one of this name.
struct TQvGDIPoint {
    double X = 0;
    double Y = 0;

    TQvGDIPoint() = default;
    TQvGDIPoint(double AX, double AY) : X(AX), Y(AY) {}
    bool operator==(const TQvGDIPoint&) const = default;
};
} // namespace QvGDITypes

struct TQvGDIRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;

    TQvGDIRect() = default;
    TQvGDIRect(double ALeft, double ATop, double ARight, double ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
    bool operator==(const TQvGDIRect&) const = default;
};

// Inclusive integer rectangle (the clip rectangles of the frame-buffer back-end).
struct TQvGDIRectI {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    TQvGDIRectI() = default;
    TQvGDIRectI(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2)
        : X1(AX1), Y1(AY1), X2(AX2), Y2(AY2) {}
    bool operator==(const TQvGDIRectI&) const = default;
};

enum TQvGDIAlign : uint8_t { qgaLeading, qgaCenter, qgaTrailing };
inline constexpr const char* QvGDIAlignNames[] = {"Leading", "Center", "Trailing"};

enum TQvGDIVertAlign : uint8_t { qgvaLeading, qgvaCenter, qgvaBaseline, qgvaTrailing };
inline constexpr const char* QvGDIVertAlignNames[] = {"Leading", "Center", "Baseline", "Trailing"};

enum TQvGDIRotateText : uint8_t { qgrtNone, qgrtUp, qgrtDown };
inline constexpr const char* QvGDIRotateTextNames[] = {"None", "Up", "Down"};

enum TQvGDITabAlign : uint8_t { qgtaLeading, qgtaCenter, qgtaTrailing };

enum TQvGDILayoutAlign : uint8_t {
    qglaNone,
    qglaLeft,
    qglaTop,
    qglaRight,
    qglaBottom,
    qglaCenter,
    qglaClient,
    qglaContent,
    qglaFit
};
inline constexpr const char* QvGDILayoutAlignNames[] = {
    "none", "left", "top", "right", "bottom", "center", "client", "content", "fit"};

enum TQvGDIGeometryBoxType : uint8_t {
    qggbtUser,
    qggbtBounding,
    qggbtFill,
    qggbtStroke,
    qggbtView
};

enum TQvGDILineCapType : uint8_t { qglctFlat, qglctSquare, qglctRound, qglctTriangle };

enum TQvGDILineJoinType : uint8_t { qgljtMiter, qgljtBevel, qgljtRound, qgljtMiterOrBevel };

enum TQvGDIOrient : uint8_t { qgoAngle, qgoAuto, qgoAutoStartReverse };

enum TQvGDIOutOfScale : uint8_t { qgosMove, qgosClamp, qgosHide };
inline constexpr const char* QvGDIOutOfScaleNames[] = {"Move", "Clamp", "Hide"};

enum TQvGDIImageType : uint8_t {
    qgitUnknown,
    qgitBMP,
    qgitPNG,
    qgitICO,
    qgitJPG,
    qgitTIFF,
    qgitGIF,
    qgitWEBP
};

enum TQvGDIMatrixType : uint8_t {
    qgmtTranslate,
    qgmtScale,
    qgmtRotate,
    qgmtSkewX,
    qgmtSkewY,
    qgmtMatrix
};
inline constexpr const char* QvGDIMatrixTypeNames[] = {"translate", "scale", "rotate",
                                                       "skewX",     "skewY", "matrix"};

enum TQvGDIEditType : uint8_t {
    qgetNone,
    qgetValues,
    qgetPathCmd,
    qgetPathCmdDel,
    qgetPathCmdIns,
    qgetMove,
    qgetAdd,
    qgetDelete
};

enum TQvGDIChartSerieKind : uint8_t { qgskLine, qgskBar, qgskArea };
inline constexpr const char* QvGDIChartSerieKindNames[] = {"line", "bar", "area"};

enum TQvGDIChartSerieMarkerType : uint8_t {
    qgcsmtNone,
    qgcsmtRectangle,
    qgcsmtCircle,
    qgcsmtTriangle,
    qgcsmtTriangle2,
    qgcsmtDimond
};
inline constexpr const char* QvGDIChartSerieMarkerTypeName[] = {"none",     "rectangle", "circle",
                                                                "triangle", "triangle2", "diamond"};

enum TQVGDISpecialCharacter : uint8_t {
    qvcharOk,
    qvcharMoveLeft,
    qvcharMoveRight,
    qvcharDelLeft,
    qvcharDelRight,
    qvcharDelete,
    qvcharUppercase,
    qvcharLowercase,
    qvcharSymbol,
    qvcharDigit,
    qvchar_Last_
};

// Unit of a length, angle or time value.
enum TQvGDIValueUnit : uint8_t {
    qgvuDefault,
    qgvuUnknown,
    qgvuPercent,
    qgvuPx,
    qgvuIn,
    qgvuCm,
    qgvuMm,
    qgvuPt,
    qgvuPc,
    qgvuEm,
    qgvuEx,
    qgvuCh,
    qgvuRem,
    qgvuVw,
    qgvuVh,
    qgvuVMin,
    qgvuVMax,
    qgvuDeg,
    qgvuRad,
    qgvuGrad,
    qgvuTurn,
    qgvuS,
    qgvuMs,
    qgvuMin,
    qgvuH
};
inline constexpr const char* QvGDIValueUnitNames[] = {
    "pix", "???", "%",    "px",   "in",  "cm",  "mm",   "pt",   "pc", "em", "ex",  "ch", "rem",
    "vw",  "vh",  "vmin", "vmax", "deg", "rad", "grad", "turn", "s",  "ms", "min", "h"};

// One tab stop of tabbed text.
struct TQvGDITab {
    TQvGDITabAlign Align = qgtaLeading;
    double Position = 0;
};

// Default colours of chart series, 0x00RRGGBB.
inline constexpr uint32_t QvGDINiceColors[] = {0xEE4035, 0xF37736, 0xFDF498, 0x7BC043, 0x0392CF};
