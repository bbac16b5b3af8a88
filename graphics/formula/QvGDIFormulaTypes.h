#pragma once
// Byte code of the graphic formula language: token codes, the size table, and the table of
// built-in functions with its name/id lookup.
//
// A compiled formula is a packed byte array of tokens in postfix order. Every token starts with
// its code byte; multi-byte fields follow little-endian without padding; doubles are IEEE 754
// binary64; texts are UTF-16LE code units after a 16-bit count of code units. Tokens this
// language emits (code, total size, payload after the code):
//   0x03..0x0E  1   binary operators + - * / ^ & < <= = >= > <>
//   0x0F        2   intersection; u8 count of blanks
//   0x10..0x15  1   union, range, unary +, unary -, postfix %, parentheses
//   0x1C        2   error constant; u8 TXc12CellError ordinal (1..8)
//   0x1D        2   logical constant; u8 1 or 0
//   0x1F        9   number; f64
//   0x80       11   array constant; u16 columns, u64 rows (never evaluated)
//   0x81        3   call with fixed argument count; u16 function id
//   0x82        4   call with variable argument count; u8 argument count, u16 function id
//   0x89        5   whole number; i32
//   0x8A    3+2*n   text; u16 n, n UTF-16 code units
//   0xA0        2   white space; u8 count of blanks
//   0xF1        1   missing argument
//   0xF2    4+2*n   call of a function not in the table; u8 argument count, u16 n, UTF-16 name
//   0xFD        9   value of another object; u64 reference to the bound TQvGDIValue (not owned)
#include "graphics/formula/QvGDIFunctionList.h"
#include "platform/rtl/FormulaTokens.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The token codes, their fixed sizes (G_XLSPtgsSize) and the field access ReadPtg and WritePtg,
// shared with the spreadsheet engine (which writes more of the codes than this language).
using namespace rtl::ptg;

// Size of the token at APtgs (fixed size, or computed from the length field of texts and user
// function names; a bound value is 9 bytes); -1 for a code without size. ARemain is the number of
// bytes available: a token whose length field does not fit gives -1.
int32_t XLSPtgsTokenSize(const uint8_t* APtgs, std::size_t ARemain);

enum TXLSExcelFuncType : uint8_t { xeftNormal, xeftArray };
enum TXLSExcelFuncArgType : uint8_t { xefatNone, xefatRef, xefatArea, xefatRange, xefatValue };
// One built-in function: id, argument counts (Max 254 for argument lists), upper-case name.
struct TXc12FuncData {
    TXLSExcelFuncType Type_;
    int32_t Id;
    int32_t Min;
    int32_t Max;
    const char* Name;
};

// The ids of the built-in functions by name (xfnSUM, xfnERROR_TYPE, ...).
enum TXLSFuncId : int32_t {
#define XLS_FUNCTION_ID(AConst, AKind, AId, AMin, AMax, AName) AConst = AId,
    XLS_FUNCTIONS(XLS_FUNCTION_ID)
#undef XLS_FUNCTION_ID
};

// The 329 built-in functions in ascending id order.
std::span<const TXc12FuncData> Xc12Functions();

// Id of the FMOD function, the highest id of the table.
inline constexpr int32_t XLS_FUNCID_LAST = 9000;

// Lookup over the function table: names to ids (letter case ignored), ids to rows.
class TXLSExcelFuncNames {
public:
    TXLSExcelFuncNames();

    // The id of the function named AName (any letter case), or -1.
    int32_t FindId(std::string_view AName) const;
    // The name of id AId; empty for an id without a function. Throws QvGDIException "Index out
    // of range" for an id outside 0..9000.
    std::string FindName(int32_t AId) const;
    // Sets AMin and AMax and returns whether they are equal. Throws QvGDIException "Unknown
    // function id "%d"" for an id without a function.
    bool ArgCount(int32_t AId, int32_t& AMin, int32_t& AMax) const;
    int32_t ArgCount(int32_t AId) const;
    bool FixedArgs(int32_t AId) const;
    // Number of entries (9001).
    int32_t Count() const { return static_cast<int32_t>(FById.size()); }
    // The row of id AIndex, nullptr for an id without a function or outside the table.
    const TXc12FuncData* GetItems(int32_t AIndex) const;

private:
    const TXc12FuncData& Row(int32_t AId) const;

    std::vector<const TXc12FuncData*> FById;
};

// The process-wide lookup, built on first use.
const TXLSExcelFuncNames& G_XLSExcelFuncNames();
