// Cell references and areas: the sheet limits, A1 and R1C1 text in both directions, clipping
// and intersection of areas, cell error texts and the shared enumerations of the workbook model.
// Columns and rows are zero-based; texts show them 1-based (A1 is column 0, row 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

constexpr int32_t XLS_MAXCOL = 16383;
constexpr int32_t XLS_MAXROW = 1048575;
constexpr int32_t XLS_MAXCOL97 = 255;
constexpr int32_t XLS_MAXROW97 = 65535;

struct TXLSCellRef {
    int32_t Row = 0;
    int32_t Col = 0;
};

// Unassigned when Col1 or Row1 is negative.
struct TXLSCellArea {
    int32_t Row1 = -1;
    int32_t Row2 = -1;
    int32_t Col1 = -1;
    int32_t Col2 = -1;
    bool operator==(const TXLSCellArea&) const = default;
};

struct TXLS3dCellArea {
    int32_t SheetIndex = 0;
    int32_t Row1 = 0, Row2 = 0, Col1 = 0, Col2 = 0;
};

struct TXLS3dCompactRef {
    uint16_t SheetId = 0;
    uint16_t Col = 0;
    uint32_t Row = 0;
};

enum TXc12CellError : std::uint8_t {
    errUnknown,
    errNull,
    errDiv0,
    errValue,
    errRef,
    errName,
    errNum,
    errNA,
    errGettingData,
    // Errors of later file versions, kept as read.
    errSpill,
    errCalc,
    errField,
    errBlocked,
    errConnect,
    errBusy,
    errUnknownText, // "#UNKNOWN!"
    errExternal,
    errPython
};
constexpr TXc12CellError XLS_LAST_CELL_ERROR = errPython;
extern const char* const Xc12CellErrorNames[XLS_LAST_CELL_ERROR + 1];

// The texts of Boolean values shown and read by the library: "TRUE" and "FALSE" until the
// component's StrTRUE / StrFALSE change them. Shared by every workbook of the process, so a
// program sets them once before it reads or shows cells.
inline std::string G_StrTRUE = "TRUE";
inline std::string G_StrFALSE = "FALSE";

enum TXLSCellType : std::uint8_t {
    xctNone,
    xctBlank,
    xctBoolean,
    xctError,
    xctString,
    xctFloat,
    xctFloatFormula,
    xctStringFormula,
    xctBooleanFormula,
    xctErrorFormula
};
enum TXLSCellFormulaType : std::uint8_t {
    xcftNormal,
    xcftArray,
    xcftDataTable,
    xcftArrayChild,
    xcftArrayChild97,
    xcftDataTableChild
};
enum TExcelVersion : std::uint8_t {
    xvNone,
    xvExcelUnknown,
    xvExcel21,
    xvExcel30,
    xvExcel40,
    xvExcel50,
    xvExcel97,
    xvExcel2007,
    xvOffice2007Encrypted
};
enum TXLSHyperlinkType : std::uint8_t { xhltUnknown, xhltURL, xhltFile, xhltUNC, xhltWorkbook };
enum TXc12Visibility : std::uint8_t { x12vVisible, x12vHidden, x12vVeryHidden };
enum TXc12BuiltInName : std::uint8_t {
    bnConsolidateArea,
    bnExtract,
    bnDatabase,
    bnCriteria,
    bnPrintArea,
    bnPrintTitles,
    bnSheetTitle,
    bnFilterDatabase,
    bnNone
};
enum TXc12SimpleNameType : std::uint8_t { xsntNone, xsntRef, xsntArea, xsntError };
// Printer paper-size codes 0 to 68.
enum TXc12PaperSize : std::uint8_t {
    psNone,
    psLetter,
    psLetterSmall,
    psTabloid,
    psLedger,
    psLegal,
    psStatement,
    psExecutive,
    psA3,
    psA4,
    psA4Small,
    psA5,
    psB4,
    psB5,
    psFolio,
    psQuarto,
    ps10X14,
    ps11X17,
    psNote,
    psEnv9,
    psEnv10,
    psEnv11,
    psEnv12,
    psEnv14,
    psCSheet,
    psDSheet,
    psESheet,
    psEnvDL,
    psEnvC5,
    psEnvC3,
    psEnvC4,
    psEnvC6,
    psEnvC65,
    psEnvB4,
    psEnvB5,
    psEnvB6,
    psEnvItaly,
    psEnvMonarch,
    psEnvPersonal,
    psFanfoldUS,
    psFanfoldStdGerman,
    psFanfoldLglGerman,
    psISO_B4,
    psJapanesePostcard,
    ps9X11,
    ps10X11,
    ps15X11,
    psEnvInvite,
    psReserved48,
    psReserved49,
    psLetterExtra,
    psLegalExtra,
    psTabloidExtra,
    psA4Extra,
    psLetterTransverse,
    psA4Transverse,
    psLetterExtraTransverse,
    psAPlus,
    psBPlus,
    psLetterPlus,
    psA4Plus,
    psA5Transverse,
    psB5transverse,
    psA3Extra,
    psA5Extra,
    psB5Extra,
    psA2,
    psA3Transverse,
    psA3ExtraTransverse
};

// ---- Reading A1 text: true when S is well-formed and inside the sheet's limits ------------

bool RefStrToColRow(std::string_view S, int32_t& Col, int32_t& Row);
bool RefStrToColRow(std::string_view S, int32_t& Col, int32_t& Row, bool& AbsCol, bool& AbsRow);
bool ColStrToCol(std::string_view S, int32_t& Col);
bool RowStrToRow(std::string_view S, int32_t& Row);
// An area, a cell, whole columns (A:C) or whole rows (1:3), after an optional "Sheet!" prefix.
bool AreaStrToColRow(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2,
                     int32_t& Row2);
// Exactly two cell references joined by ":".
bool AreaStrToColRow(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2,
                     bool& AbsCol1, bool& AbsRow1, bool& AbsCol2, bool& AbsRow2);
// The unassigned area when S does not parse.
TXLSCellArea AreaStrToCellArea(std::string_view S);
bool RefStrToColRow97(std::string_view S, int32_t& Col, int32_t& Row);
bool ColStrToCol97(std::string_view S, int32_t& Col);
bool RowStrToRow97(std::string_view S, int32_t& Row);
bool AreaStrToColRow97(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2,
                       int32_t& Row2);

// ---- Writing A1 text ------------------------------------------------------------------------

// Column letters (bijective base 26); empty for a negative column.
std::string ColToRefStr(int32_t Col, bool Abs);
std::string RowToRefStr(int32_t Row, bool Abs);
std::string ColRowToRefStr(int32_t Col, int32_t Row);
std::string ColRowToRefStr(int32_t Col, int32_t Row, bool AbsCol, bool AbsRow);
std::string ColsToRefStr(int32_t Col1, int32_t Col2, bool Abs);
std::string RowsToRefStr(int32_t Row1, int32_t Row2, bool Abs);
std::string AreaToRefStr(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2);
std::string AreaToRefStr(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2, bool AbsCol1,
                         bool AbsRow1, bool AbsCol2, bool AbsRow2);
// Columns carry their absolute flag in bit 15, rows in bit 31.
std::string AreaToRefStrEnc(uint32_t Col1, uint32_t Row1, uint32_t Col2, uint32_t Row2);
std::string CellAreaToAreaStr(const TXLSCellArea& A);

// ---- Reading R1C1 text ----------------------------------------------------------------------

// "[n]" relative (any sign), "n" absolute and 1-based; Index is zero-based when absolute.
// Absolute numbers below 1 and numbers of more than 7 digits are refused.
bool R1C1Index(std::string_view S, int32_t& Index, bool& Relative);
// Parts the text leaves out are reported through the Has flags.
bool R1C1ToColRow(std::string_view S, int32_t& Col, int32_t& Row, bool& RelCol, bool& RelRow);
// An area; left-out parts become whole rows / columns. Absolute parts beyond the sheet's
// limits and relative offsets larger than the sheet are refused.
bool R1C1ToArea(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2,
                bool& RelCol1, bool& RelRow1, bool& RelCol2, bool& RelRow2);

// ---- Areas ----------------------------------------------------------------------------------

inline void ClearCellArea(TXLSCellArea& A) {
    A = TXLSCellArea{};
}
inline void SetCellArea(TXLSCellArea& A, int32_t Col, int32_t Row) {
    A = {Row, Row, Col, Col};
}
inline void SetCellArea(TXLSCellArea& A, int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    A = {Row1, Row2, Col1, Col2};
}
inline TXLSCellArea SetCellArea(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    return {Row1, Row2, Col1, Col2};
}
inline bool CellAreaAssigned(const TXLSCellArea& A) {
    return A.Col1 >= 0 && A.Row1 >= 0;
}
inline bool AreaIsAssigned(const TXLSCellArea& A) {
    return CellAreaAssigned(A);
}
inline bool AreaIsRef(const TXLSCellArea& A) {
    return A.Col1 == A.Col2 && A.Row1 == A.Row2;
}
bool IntersectCellArea(const TXLSCellArea& A, const TXLSCellArea& B, TXLSCellArea& R);
void ExtendCellArea(const TXLSCellArea& A, const TXLSCellArea& B, TXLSCellArea& R);
void ExtendCellArea(TXLSCellArea& A, int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2);
void NormalizeArea(int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2);
bool InsideExtent(int32_t Col, int32_t Row);
bool InsideExtent(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2);
inline bool AreaInsideSheet(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    return InsideExtent(Col1, Row1, Col2, Row2);
}
bool ClipAreaToSheet(int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2);
void ClipAreaToExtent(int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2);

// ---- Error texts and tokens -----------------------------------------------------------------

// Exact, case-sensitive; errUnknown when no text matches.
TXc12CellError ErrorTextToCellError(std::string_view S);
std::string CellErrorToErrorText(int E);
// The reference-class id of a formula token id.
uint8_t GetBasePtgs(uint8_t Id);

} // namespace xls
