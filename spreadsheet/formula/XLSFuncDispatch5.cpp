// The three entries of the function dispatch: fixed-count and variable-count built-in functions
// through the table generated from the function list, and functions the table does not know
// through the user-function event; and the user-function call data.
#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <array>
#include <cmath>

namespace xls {

namespace fn {

// The records by id, built from the function list. The rows are checked here: ascending ids
// and every volatile function implemented.
struct TFuncTable {
    // Ids without a row in the list keep the default record, whose Fn is NotImplemented, so an
    // entry can be called without a null test.
    std::array<TXLSFuncRecord, XLS_FUNCTION_ID_COUNT> ById{};
    bool Ascending = true, VolatileImplemented = true;
};

constexpr TFuncTable MakeFuncTable() {
    TFuncTable t;
    // Starting at -1 lets id 0 pass the "greater than last" test and makes a negative first id
    // fail it.
    int32_t last = -1;
// Both flags are and-ed row by row, so one bad row keeps them false to the end. The order test
// guards the store: an id out of order is not written, and the build then stops at the
// static_assert with its message rather than at an index outside ById.
#define XLS5_DISPATCH_ROW(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl,           \
                          ArrayArgs)                                                               \
    t.Ascending = t.Ascending && Id > last && Id < XLS_FUNCTION_ID_COUNT;                          \
    last = Id;                                                                                     \
    if (t.Ascending) t.ById[Id] = {&Impl, Volatile, ArrayArgs};                                    \
    t.VolatileImplemented = t.VolatileImplemented && (!Volatile || &Impl != &NotImplemented);
    XLS5_FUNCTION_LIST(XLS5_DISPATCH_ROW)
#undef XLS5_DISPATCH_ROW
    return t;
}

constexpr TFuncTable G_Funcs = MakeFuncTable();
static_assert(G_Funcs.Ascending, "function list rows must ascend by id");
static_assert(G_Funcs.VolatileImplemented, "every volatile function is implemented");

} // namespace fn

namespace {

// Raises for an id without a row. Both built-in DoFunction overloads call it first, so an unknown
// id leaves the value stack untouched.
const TXc12FuncData& FuncRow(int32_t AFuncId) {
    const TXc12FuncData* row = G_XLSExcelFuncNames().GetItems(AFuncId);
    if (!row) throw EXLSError("Unknown function id \"" + std::to_string(AFuncId) + "\"");
    return *row;
}

} // namespace

const TXLSFuncRecord& XLSFunctionRecord(int32_t AFuncId) {
    // Static, because the function returns a reference that must outlive the call. Its Fn is
    // NotImplemented, not null.
    static constexpr TXLSFuncRecord kNone{};
    return AFuncId >= 0 && AFuncId < XLS_FUNCTION_ID_COUNT ? fn::G_Funcs.ById[AFuncId] : kNone;
}

TXLSFuncFn XLSFunctionImpl(int32_t AFuncId) {
    // Turns the placeholder into nullptr so that a caller can ask whether a function exists. The
    // evaluator itself goes through XLSFunctionRecord, where the placeholder can simply be called.
    const TXLSFuncFn f = XLSFunctionRecord(AFuncId).Fn;
    return f == &fn::NotImplemented ? nullptr : f;
}

void fn::NotImplemented(TXLSFormulaEvaluator& E, int32_t) {
    E.Stack().Push(errNA);
}

// The fixed-count token stores no argument count, so the row's Max stands in for it. This fits
// only functions whose Min and Max are equal.
void TXLSFormulaEvaluator::DoFunction(int32_t AFuncId) {
    const TXc12FuncData& row = FuncRow(AFuncId);
    // Has to come before rec.Fn, which expects its arguments as the open frame on the stack.
    FStack.SetResult(row.Max);
    const TXLSFuncRecord& rec = XLSFunctionRecord(AFuncId);
    // Set but not cleared here, so a later non-volatile call does not undo the mark.
    if (rec.Volatile) FVolatile = true;
    rec.Fn(*this, row.Max);
}

void TXLSFormulaEvaluator::DoFunction(int32_t AFuncId, int32_t AArgCount) {
    const TXc12FuncData& row = FuncRow(AFuncId);
    if (AArgCount < row.Min || AArgCount > row.Max) {
        // Reported; unless the error manager raises, the call's value is #VALUE!.
        const bool few = AArgCount < row.Min;
        // The message names the limit that was broken. For a function taking 2 to 3 arguments, a
        // call with 1 reports the name with "(2)" and code 4020, a call with 4 reports "(3)" and
        // code 4021. Without a manager only the error value tells of it.
        if (FManager)
            FManager->Errors()->Error(std::string(row.Name) + "(" +
                                          std::to_string(few ? row.Min : row.Max) + ")",
                                      few ? 4020 : 4021);
        // Takes the count actually supplied, not the row's limit, because that is how many values
        // the call put on the stack.
        FStack.SetResult(AArgCount);
        FStack.Push(errValue);
        return;
    }
    FStack.SetResult(AArgCount);
    const TXLSFuncRecord& rec = XLSFunctionRecord(AFuncId);
    if (rec.Volatile) FVolatile = true;
    rec.Fn(*this, AArgCount);
    // The target of INDIRECT and OFFSET is known only once they have run, so it is reported to
    // DynamicRefs after the call. A result that is no reference, such as an error value, has
    // RefType xfrtNone and is not reported.
    if (DynamicRefs && (AFuncId == xfn5INDIRECT || AFuncId == xfn5OFFSET) &&
        FStack.StackSize() >= 0 && FStack.Peek(0).RefType != xfrtNone)
        DynamicRefs->Reading(FStack.Peek(0));
}

void TXLSFormulaEvaluator::DoFunction(const std::string& AName, int32_t AArgCount) {
    // Without a handler the call still has to leave one value in place of its arguments, here
    // #N/A.
    if (!OnUserFunction) {
        FStack.SetResult(AArgCount);
        FStack.Push(errNA);
        return;
    }
    // On this path the pops below take the arguments off the stack, so no SetResult precedes the
    // final Push.
    TXLSUserFuncData data(AArgCount);
    for (int32_t k = 0; k < AArgCount; ++k)
        data.Args()[static_cast<std::size_t>(k)] = FStack.Pop();
    OnUserFunction(AName, data);
    TXLSFormulaValue res = data.Result();
    // The limit applies to UTF-16 units while vStr holds UTF-8, so "é" counts as one although it
    // takes two bytes. A text of exactly the limit passes; a longer one becomes #VALUE!, not a
    // shortened text.
    if (res.ValType == xfvtString && rtl::Utf16Length(res.vStr) > XLS_MAX_TEXT_LENGTH) {
        res.ValType = xfvtError;
        res.vErr = errValue;
    }
    // Infinity and NaN from the handler become #NUM! here, before they can reach later
    // calculations.
    if (res.ValType == xfvtFloat && !std::isfinite(res.vFloat)) {
        res.ValType = xfvtError;
        res.vErr = errNum;
    }
    FStack.Push(res);
}

// ---- TXLSUserFuncData --------------------------------------------------------------------------

const TXLSFormulaValue& TXLSUserFuncData::Arg(int32_t AIndex) const {
    // The shared bounds check: the size queries and CellOf, and through it the typed getters,
    // fetch their argument here, so a bad index raises in all of them.
    if (AIndex < 0 || AIndex >= ArgCount()) throw EXLSError("Index out of range");
    return FArgs[static_cast<std::size_t>(AIndex)];
}

int32_t TXLSUserFuncData::GetCols(int32_t AIndex) const {
    const TXLSFormulaValue& v = Arg(AIndex);
    switch (v.RefType) {
    case xfrtArea:
    case xfrtXArea:
        // Both ends belong to the area: columns 2 to 4 give 4 - 2 + 1 = 3. Area lists and array
        // arguments have no single width and give 0; a plain value or single reference counts as
        // 1.
        return v.Col2 - v.Col1 + 1;
    case xfrtArray:
        return v.Array()->Width();
    case xfrtAreaList:
    case xfrtArrayArg:
        return 0;
    default:
        return 1;
    }
}

int32_t TXLSUserFuncData::GetRows(int32_t AIndex) const {
    const TXLSFormulaValue& v = Arg(AIndex);
    switch (v.RefType) {
    case xfrtArea:
    case xfrtXArea:
        return v.Row2 - v.Row1 + 1;
    case xfrtArray:
        return v.Array()->Height();
    case xfrtAreaList:
    case xfrtArrayArg:
        return 0;
    default:
        return 1;
    }
}

void TXLSUserFuncData::Dimensions(int32_t AIndex, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                                  int32_t& ARow2) const {
    const TXLSFormulaValue& v = Arg(AIndex);
    // Cleared before the switch, so a plain value or single reference answers with zeros, and the
    // outputs are also defined when the switch raises.
    ACol1 = ARow1 = ACol2 = ARow2 = 0;
    switch (v.RefType) {
    case xfrtArea:
    case xfrtXArea:
        ACol1 = v.Col1, ARow1 = v.Row1, ACol2 = v.Col2, ARow2 = v.Row2;
        break;
    case xfrtArray:
        ACol2 = v.Array()->Width();
        ARow2 = v.Array()->Height();
        break;
    case xfrtAreaList:
    case xfrtArrayArg:
        throw EXLSError("Argument is N/A");
    default:
        break;
    }
}

TXLSFormulaValue TXLSUserFuncData::CellOf(int32_t AIndex, int32_t ACol, int32_t ARow,
                                          bool AArea) const {
    const TXLSFormulaValue& v = Arg(AIndex);
    // Stays at its default when the cell store is null, the cell is missing or its type is not
    // listed in readCell. The typed getters then answer false, 0 or an empty text.
    TXLSFormulaValue res;
    TXLSCellItem item;
    auto readCell = [&](TXLSCellMMU* ACells, int32_t c, int32_t r) {
        if (!ACells || !ACells->FindCell(c, r, item)) return;
        switch (ACells->CellType(item)) {
        case xctBoolean:
            res.ValType = xfvtBoolean;
            res.vBool = ACells->GetBoolean(item);
            break;
        case xctFloat:
        case xctFloatFormula:
            res.ValType = xfvtFloat;
            res.vFloat = ACells->GetFloat(c, r);
            break;
        case xctString:
            res.ValType = xfvtString;
            res.vStr = ACells->GetString(item);
            break;
        case xctError:
            res.ValType = xfvtError;
            res.vErr = ACells->GetError(item);
            break;
        default:
            break;
        }
    };
    switch (v.RefType) {
    case xfrtNone:
        res = v;
        break;
    case xfrtRef:
        // A single reference reads its own cell; ACol and ARow are ignored.
        readCell(v.Cells, v.Col1, v.Row1);
        break;
    case xfrtArea:
        if (!AArea) throw EXLSError("Argument is not a single cell");
        // For an area ACol and ARow are sheet coordinates, for an array they are offsets from its
        // first element. The top left value of C5:D9 is read with column 2, row 4, that of an
        // array with 0, 0.
        readCell(v.Cells, ACol, ARow);
        break;
    case xfrtArray:
        if (!AArea) throw EXLSError("Argument is not a single cell");
        if (ACol < 0 || ARow < 0 || ACol >= v.Array()->Width() || ARow >= v.Array()->Height())
            throw EXLSError("Index out of range");
        res = v.Array()->GetAsFormulaValue(ACol, ARow);
        break;
    default:
        // Areas of external books end here too: GetCols, GetRows and Dimensions describe them, but
        // their cells cannot be read through this call.
        throw EXLSError(AArea ? "Argument is N/A" : "Argument is not a single cell");
    }
    return res;
}

bool TXLSUserFuncData::GetAsBoolean(int32_t AIndex) const {
    const TXLSFormulaValue v = CellOf(AIndex, 0, 0, false);
    return v.ValType == xfvtBoolean && v.vBool;
}

double TXLSUserFuncData::GetAsFloat(int32_t AIndex) const {
    const TXLSFormulaValue v = CellOf(AIndex, 0, 0, false);
    // No conversion takes place: the text "5" and TRUE both give 0, the same as a real zero or an
    // empty cell.
    return v.ValType == xfvtFloat ? v.vFloat : 0;
}

std::string TXLSUserFuncData::GetAsString(int32_t AIndex) const {
    const TXLSFormulaValue v = CellOf(AIndex, 0, 0, false);
    return v.ValType == xfvtString ? v.vStr : std::string();
}

TXc12CellError TXLSUserFuncData::GetAsError(int32_t AIndex) const {
    const TXLSFormulaValue v = CellOf(AIndex, 0, 0, false);
    if (v.ValType == xfvtError) return v.vErr;
    // Without an error the answer depends on the kind of argument: errNA for a plain value,
    // errUnknown for a reference.
    return GetRefType(AIndex) == xfrtNone ? errNA : errUnknown;
}

bool TXLSUserFuncData::GetAreaAsBoolean(int32_t AIndex, int32_t ACol, int32_t ARow) const {
    const TXLSFormulaValue v = CellOf(AIndex, ACol, ARow, true);
    return v.ValType == xfvtBoolean && v.vBool;
}

double TXLSUserFuncData::GetAreaAsFloat(int32_t AIndex, int32_t ACol, int32_t ARow) const {
    const TXLSFormulaValue v = CellOf(AIndex, ACol, ARow, true);
    return v.ValType == xfvtFloat ? v.vFloat : 0;
}

std::string TXLSUserFuncData::GetAreaAsString(int32_t AIndex, int32_t ACol, int32_t ARow) const {
    const TXLSFormulaValue v = CellOf(AIndex, ACol, ARow, true);
    return v.ValType == xfvtString ? v.vStr : std::string();
}

TXc12CellError TXLSUserFuncData::GetAreaAsError(int32_t AIndex, int32_t ACol, int32_t ARow) const {
    const TXLSFormulaValue v = CellOf(AIndex, ACol, ARow, true);
    if (v.ValType == xfvtError) return v.vErr;
    return GetRefType(AIndex) == xfrtNone ? errNA : errUnknown;
}

void TXLSUserFuncData::SetResultAsBoolean(bool AValue) {
    // Resetting the whole value first keeps fields of an earlier result from surviving, so the
    // last setter called decides. DoFunction reads the result after the handler returns.
    FResult = TXLSFormulaValue{};
    FResult.ValType = xfvtBoolean;
    FResult.vBool = AValue;
}

void TXLSUserFuncData::SetResultAsFloat(double AValue) {
    FResult = TXLSFormulaValue{};
    FResult.ValType = xfvtFloat;
    FResult.vFloat = AValue;
}

void TXLSUserFuncData::SetResultAsString(std::string_view AValue) {
    FResult = TXLSFormulaValue{};
    FResult.ValType = xfvtString;
    // Any length is accepted here; DoFunction applies the text limit afterwards.
    FResult.vStr = AValue;
}

void TXLSUserFuncData::SetResultAsError(TXc12CellError AValue) {
    FResult = TXLSFormulaValue{};
    FResult.ValType = xfvtError;
    FResult.vErr = AValue;
}

} // namespace xls
