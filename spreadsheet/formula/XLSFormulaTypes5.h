// Compiled spreadsheet formulas: token ids, the packed token records, the token size table and
// the table of built-in worksheet functions with its name look-up.
//
// A compiled formula ("token array") is a byte block of variable-length records in postfix
// order; every record starts with its one-byte id. Records are packed (no padding) and are read
// and written with memcpy (ReadPtg/WritePtg), never through a cast pointer. Shared encodings:
//   Row, Row1, Row2   64 bits: bits 0-30 the 0-based row, bit 31 absolute ($), bits 32-63 zero
//   Col, Col1, Col2   16 bits: bits 0-14 the 0-based column, bit 15 absolute ($)
//   Sheet...          8 bits: worksheet index (or sheet index in an external book)
//   ExtBook           16 bits: external link index, 0-based
//   Error...          8 bits: TXc12CellError ordinal (1 #NULL! ... 8 #GETTING_DATA)
// Ids below 0x80 follow the published binary file format's numbering; ids from 0x80 are this
// engine's own layouts.
#pragma once

#include "platform/rtl/FormulaTokens.h"
#include "spreadsheet/formula/XLSFunctionList5.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xls {

using TXLSPtgBytes = std::vector<std::uint8_t>; // a finished token array

// ---- Token ids ---------------------------------------------------------------------------------

// The token ids, their fixed sizes (G_XLSPtgsSize, PtgSize) and the field access ReadPtg and
// WritePtg, shared with the graphic engine.
using namespace rtl::ptg;

// Bit 7 of xptgTable's ArgCount: the items were written without the table's name ([Price]
// in a table's own cells); bits 0-6 count the items.
constexpr std::uint8_t XLS_TABLE_IMPLICIT = 0x80;
constexpr std::uint32_t XLS_ROW_ABS = 0x80000000u;
constexpr std::uint32_t XLS_ROW_MASK = 0x7FFFFFFFu;
constexpr std::uint16_t XLS_COL_ABS = 0x8000u;
constexpr std::uint16_t XLS_COL_MASK = 0x7FFFu;
constexpr std::size_t XLS_MAX_FORMULA_LEN = 8192; // UTF-16 units, the file format's limit
constexpr int32_t XLS_MAX_NESTING = 255;
constexpr int32_t XLS_MAX_ARGS = 255;

// ---- Token records (packed) --------------------------------------------------------------------

#pragma pack(push, 1)
struct TXLSPtgsISect {
    std::uint8_t Id;
    std::uint8_t SpacesCount;
}; // 2
struct TXLSPtgsErr {
    std::uint8_t Id;
    std::uint8_t Value;
}; // 2
struct TXLSPtgsBool {
    std::uint8_t Id;
    std::uint8_t Value;
}; // 2
struct TXLSPtgsNum {
    std::uint8_t Id;
    double Value;
}; // 9
struct TXLSPtgsArray {
    std::uint8_t Id;
    std::uint16_t Cols;
    std::uint64_t Rows;
}; // 11
struct TXLSPtgsFunc {
    std::uint8_t Id;
    std::uint16_t FuncId;
}; // 3
struct TXLSPtgsFuncVar {
    std::uint8_t Id;
    std::uint8_t ArgCount;
    std::uint16_t FuncId;
}; // 4
struct TXLSPtgsName {
    std::uint8_t Id;
    std::uint16_t NameId;
}; // 3
struct TXLSPtgsRef {
    std::uint8_t Id;
    std::uint64_t Row;
    std::uint16_t Col;
};                    // 11
struct TXLSPtgsArea { // 21
    std::uint8_t Id;
    std::uint64_t Row1, Row2;
    std::uint16_t Col1, Col2;
};
struct TXLSPtgsInt {
    std::uint8_t Id;
    std::int32_t Value;
}; // 5
struct TXLSPtgsStr {
    std::uint8_t Id;
    std::uint16_t Len;
}; // 3 + 2*Len units
struct TXLSPtgsWS {
    std::uint8_t Id;
    std::uint8_t Count;
}; // 2
struct TXLSPtgsRef1d {
    TXLSPtgsRef Ref;
    std::uint8_t Sheet;
}; // 12
struct TXLSPtgsRef3d {
    TXLSPtgsRef Ref;
    std::uint8_t Sheet1, Sheet2;
}; // 13
struct TXLSPtgsXRef1d {
    TXLSPtgsRef Ref;
    std::uint16_t ExtBook;
    std::uint8_t Sheet;
};                      // 14
struct TXLSPtgsXRef3d { // 15
    TXLSPtgsRef Ref;
    std::uint16_t ExtBook;
    std::uint8_t Sheet1, Sheet2;
};
struct TXLSPtgsArea1d {
    TXLSPtgsArea Area;
    std::uint8_t Sheet;
}; // 22
struct TXLSPtgsArea3d {
    TXLSPtgsArea Area;
    std::uint8_t Sheet1, Sheet2;
}; // 23
struct TXLSPtgsXArea1d {
    TXLSPtgsArea Area;
    std::uint16_t ExtBook;
    std::uint8_t Sheet;
};                       // 24
struct TXLSPtgsXArea3d { // 25
    TXLSPtgsArea Area;
    std::uint16_t ExtBook;
    std::uint8_t Sheet1, Sheet2;
};
struct TXLSPtgsArrayChildFmla {
    std::uint8_t Id;
    std::uint16_t ParentCol;
    std::uint64_t ParentRow;
};                             // 11
struct TXLSPtgsDataTableFmla { // 22
    std::uint8_t Id, Options;
    std::uint16_t R1Col;
    std::uint64_t R1Row;
    std::uint16_t R2Col;
    std::uint64_t R2Row;
};
// Structured references: each embeds an xptgArea record (AreaPtg = 0x86) at its tail.
struct TXLSPtgsTable { // 27
    std::uint8_t Id;
    std::uint16_t TableId, Sheet; // Sheet 0xFFFF: the formula's own sheet's tables
    std::uint8_t ArgCount;
    TXLSPtgsArea Area;
};
struct TXLSPtgsTableCol {
    std::uint8_t Id;
    std::uint16_t TableId, ColId;
    TXLSPtgsArea Area;
};                            // 26
struct TXLSPtgsTableSpecial { // 24
    std::uint8_t Id, SpecialId, Error;
    TXLSPtgsArea Area;
};
struct TXLSPtgsUserFunc {
    std::uint8_t Id;
    std::uint8_t ArgCount;
    std::uint16_t Len;
}; // 4 + 2*Len
#pragma pack(pop)

static_assert(sizeof(TXLSPtgsRef) == 11 && sizeof(TXLSPtgsArea) == 21);
static_assert(sizeof(TXLSPtgsTable) == 27 && sizeof(TXLSPtgsTableCol) == 26);
static_assert(sizeof(TXLSPtgsTableSpecial) == 24 && sizeof(TXLSPtgsXArea3d) == 25);
static_assert(sizeof(TXLSPtgsDataTableFmla) == 22 && sizeof(TXLSPtgsArray) == 11);
// The records are the sizes the shared table gives their ids.
static_assert(G_XLSPtgsSize[xptgISect] == sizeof(TXLSPtgsISect) &&
              G_XLSPtgsSize[xptgErr] == sizeof(TXLSPtgsErr) &&
              G_XLSPtgsSize[xptgBool] == sizeof(TXLSPtgsBool) &&
              G_XLSPtgsSize[xptgNum] == sizeof(TXLSPtgsNum) &&
              G_XLSPtgsSize[xptgArray] == sizeof(TXLSPtgsArray) &&
              G_XLSPtgsSize[xptgFunc] == sizeof(TXLSPtgsFunc) &&
              G_XLSPtgsSize[xptgFuncVar] == sizeof(TXLSPtgsFuncVar) &&
              G_XLSPtgsSize[xptgName] == sizeof(TXLSPtgsName));
static_assert(G_XLSPtgsSize[xptgRef] == sizeof(TXLSPtgsRef) &&
              G_XLSPtgsSize[xptgArea] == sizeof(TXLSPtgsArea) &&
              G_XLSPtgsSize[xptgInt] == sizeof(TXLSPtgsInt) &&
              G_XLSPtgsSize[xptgWS] == sizeof(TXLSPtgsWS) &&
              G_XLSPtgsSize[xptgRef1d] == sizeof(TXLSPtgsRef1d) &&
              G_XLSPtgsSize[xptgRef3d] == sizeof(TXLSPtgsRef3d) &&
              G_XLSPtgsSize[xptgXRef1d] == sizeof(TXLSPtgsXRef1d) &&
              G_XLSPtgsSize[xptgXRef3d] == sizeof(TXLSPtgsXRef3d));
static_assert(G_XLSPtgsSize[xptgArea1d] == sizeof(TXLSPtgsArea1d) &&
              G_XLSPtgsSize[xptgArea3d] == sizeof(TXLSPtgsArea3d) &&
              G_XLSPtgsSize[xptgXArea1d] == sizeof(TXLSPtgsXArea1d) &&
              G_XLSPtgsSize[xptgXArea3d] == sizeof(TXLSPtgsXArea3d) &&
              G_XLSPtgsSize[xptgArrayChildFmla] == sizeof(TXLSPtgsArrayChildFmla) &&
              G_XLSPtgsSize[xptgDataTableFmla] == sizeof(TXLSPtgsDataTableFmla) &&
              G_XLSPtgsSize[xptgTable] == sizeof(TXLSPtgsTable) &&
              G_XLSPtgsSize[xptgTableCol] == sizeof(TXLSPtgsTableCol) &&
              G_XLSPtgsSize[xptgTableSpecial] == sizeof(TXLSPtgsTableSpecial));

// The text of an xptgStr or xptgUserFunc token (UTF-16 units in the record, UTF-8 out).
std::string PtgString(const std::uint8_t* P);

// ---- Function table ----------------------------------------------------------------------------

enum TXLSExcelFuncType : std::uint8_t { xeftNormal, xeftArray };
enum TXLSExcelFuncArgType : std::uint8_t { xefatNone, xefatRef, xefatArea, xefatRange, xefatValue };

struct TXLSExcelFuncArgs {
    int32_t FuncId;
    int32_t ArgCount; // 255: any number, every argument taken whole
    TXLSExcelFuncArgType Result;
    std::array<TXLSExcelFuncArgType, 11> Args;
};

struct TXc12FuncData {
    TXLSExcelFuncType Type_;
    const TXLSExcelFuncArgs* Args; // nullptr when the function has no class row
    int32_t Id;
    int32_t Min, Max; // 254: any number
    std::string_view Name;
    bool Prefixed; // written behind "_xlfn." in the package form
};

#define XLS5_FUNCTION_ID(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs) \
    xfn5##Ident = Id,
enum TXLSFunctionId5 : int32_t { XLS5_FUNCTION_LIST(XLS5_FUNCTION_ID) };
#undef XLS5_FUNCTION_ID

// The sizes of the tables, counted from the list: its rows, the rows with argument classes,
// and the ids (the last row's id + 1; the rows ascend by id).
#define XLS5_COUNT_ROW(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs) +1
#define XLS5_COUNT_ARGS(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs)  \
    +(Args != nullptr ? 1 : 0)
#define XLS5_LAST_ID(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs)     \
    last = Id;
constexpr int32_t XLS_FUNCTION_COUNT = 0 XLS5_FUNCTION_LIST(XLS5_COUNT_ROW);
constexpr int32_t XLS_FUNCTION_ARGS_COUNT = 0 XLS5_FUNCTION_LIST(XLS5_COUNT_ARGS);
constexpr int32_t XLS_FUNCTION_ID_COUNT = [] {
    int32_t last = -1;
    XLS5_FUNCTION_LIST(XLS5_LAST_ID)
    return last + 1;
}();
#undef XLS5_COUNT_ROW
#undef XLS5_COUNT_ARGS
#undef XLS5_LAST_ID
constexpr std::string_view XLS_FUNC_PREFIX = "_xlfn.";

extern const std::array<TXc12FuncData, XLS_FUNCTION_COUNT> Xc12Functions;
extern const std::array<TXLSExcelFuncArgs, XLS_FUNCTION_ARGS_COUNT> Xc12FunctionArgs;

// Name look-up of the built-in functions: position i is function id i (0 to
// XLS_FUNCTION_ID_COUNT - 1).
class TXLSExcelFuncNames {
public:
    TXLSExcelFuncNames();
    int32_t Count() const { return static_cast<int32_t>(FRows.size()); }
    // The id of the function of that name (letters folded), -1 when none. A "_xlfn." prefix is
    // not removed here.
    int32_t FindId(std::string_view AName) const;
    // The name at that id, empty for an id without a function; an id outside the list raises.
    std::string FindName(int32_t AId) const;
    // Sets AMin/AMax from the function's row and returns AMin == AMax; raises "Unknown function
    // id" for an id without a function, as do the two below.
    bool ArgCount(int32_t AId, int32_t& AMin, int32_t& AMax) const;
    int32_t ArgCount(int32_t AId) const;
    bool FixedArgs(int32_t AId) const;
    // The row of that id, nullptr when there is none (or the id lies outside).
    const TXc12FuncData* GetItems(int32_t AId) const;

private:
    const TXc12FuncData& Row(int32_t AId) const;
    std::vector<const TXc12FuncData*> FRows;
    std::vector<std::pair<std::string, int32_t>> FSorted; // upper-case name -> id, sorted
    // The same names hashed (views of the function table), for the look-up of every
    // compiled function.
    std::unordered_map<std::string_view, int32_t> FByName;
};

// The one shared instance (built on first use; read only afterwards).
const TXLSExcelFuncNames& G_XLSExcelFuncNames();

} // namespace xls
