// The formula handler: the one front end of the spreadsheet formula engine for the workbook
// model. It compiles formula text to token arrays and back, rewrites the references of token
// arrays in place when cells move or rows, columns or sheets are inserted or deleted, and lists
// the defined names a token array uses. TXLSIteratePtgs walks a token array token by token.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/formula/XLSCalcChain5.h"
#include "spreadsheet/formula/XLSDecodeFmla5.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSEvaluator5.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/formula/XLSTokenizer5.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12Tables;
class TXLSCellMMU;
class TFmlaDebugItems;
class TIntegerList;

// What an edit of a sheet's cells did to its tables, by their positions before the edit: the
// index of each table after it (-1: the table went) and, per table, the index of each of its
// columns after it (-1: the column went).
struct TXLSTableMap {
    int32_t Sheet = -1;
    std::vector<int32_t> Tables;
    std::vector<std::vector<int32_t>> Columns;
    // Whether every table and column keeps its index.
    bool Identity() const;
};

// Forward walk over a token array. It never owns the array; the adjusters change the current
// token in place (ids and fields, never sizes). A token that does not fit in the bytes left, an
// id 0 or an id without a size raises.
class TXLSIteratePtgs {
public:
    TXLSIteratePtgs(const std::uint8_t* APtgs, int32_t APtgsSz) : FPtgs(APtgs), FPtgsSz(APtgsSz) {}
    bool Next();
    const std::uint8_t* CurrPtgs() const { return FCurrPtgs; }

private:
    const std::uint8_t* FPtgs;
    const std::uint8_t* FCurrPtgs = nullptr;
    int32_t FPtgsSz;
};

class TXLSFormulaHandler {
public:
    explicit TXLSFormulaHandler(TXc12Manager* AManager,
                                const rtl::TFormatSettings& AUser = rtl::TFormatSettings::User());

    // Compiles AFormula (without "=") for sheet ASheetId into APtgs and returns its size; 0
    // (APtgs untouched) when the text is empty or does not compile, the reason reported through
    // the workbook's error manager (which raises unless an event or a list takes it). This form
    // reads the file form ("." and ",").
    int32_t EncodeFormula(std::string_view AFormula, TXLSPtgBytes& APtgs, int32_t ASheetId);
    // As above for the cell (ACol, ARow); AStrictMode false reads the user's separators for
    // this call only.
    int32_t EncodeFormula(std::string_view AFormula, TXLSPtgBytes& APtgs, int32_t ASheetId,
                          int32_t ACol, int32_t ARow, bool AStrictMode);
    // The file form with a debug record filled with one entry per token.
    int32_t EncodeFormula(std::string_view AFormula, TXLSPtgBytes& APtgs, int32_t ASheetId,
                          int32_t ACol, int32_t ARow, TFmlaDebugItems* ADebugItems);

    // The text of a token array: the package form when ASaveToFile, else the user's.
    std::string DecodeFormula(TXLSCellMMU* ACells, int32_t ASheetIndex, const std::uint8_t* APtgs,
                              int32_t APtgsSize, bool ASaveToFile);

    // References follow a formula copied or moved by (ADeltaCol, ADeltaRow).
    void AdjustCell(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ADeltaCol, int32_t ADeltaRow,
                    bool ALockStartRow);
    // Rows inserted (ADeltaRow > 0) or deleted at ARow of sheet ASheetIndex: the first form for
    // formulas of that sheet and defined names, the 1d form for formulas of other sheets.
    void AdjustCellRowsChanged(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                               int32_t ARow, int32_t ADeltaRow);
    void AdjustCellRowsChanged1d(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                 int32_t ARow, int32_t ADeltaRow);
    void AdjustCellColsChanged(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                               int32_t ACol, int32_t ADeltaCol);
    void AdjustCellColsChanged1d(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                 int32_t ACol, int32_t ADeltaCol);
    // The cells ACol1..ARow2 of sheet ASheetIndex moved by (ADeltaCol, ADeltaRow): every
    // reference to that sheet lying wholly inside the block follows its cells, relative and
    // absolute alike; others stay. AOwnSheet: references without a sheet are to that sheet.
    void AdjustCellsMoved(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                          bool AOwnSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                          int32_t ARow2, int32_t ADeltaCol, int32_t ADeltaRow);
    // ACount sheets inserted (> 0) or deleted at ASheetIndex.
    void AdjustSheetIndex(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                          int32_t ACount);
    // The structured references to the tables of AMap.Sheet follow AMap (AOwnSheet: the index
    // of the formula's sheet): one naming a table or column that went becomes #REF! (its
    // embedded area takes the id xptgAreaErr); the others take their new indexes, unless
    // AKeepIds (a text compiled against the tables as they were and decoded so again).
    void AdjustTables(std::uint8_t* APtgs, int32_t APtgsSize, int32_t AOwnSheet,
                      const TXLSTableMap& AMap, bool AKeepIds);
    // Whether every sheet index the tokens hold still fits its token after ACount sheets are
    // inserted at ASheetIndex (a sheet of a cell reference takes one byte).
    static bool SheetIndexFits(const std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                               int32_t ACount);

    // The value of a token array as if it stood in (ACol, ARow) of sheet ASheetIndex; a
    // failure is the value's error, never an exception. Numbers and dates read and write in
    // the handler's format settings.
    TXLSFormulaValue EvaluateFormula(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                     const std::uint8_t* APtgs, int32_t APtgsSize);
    // The value as text (an error as its name); the array-formula area of the cell at
    // (ACol, ARow) in ACells, when it has one, is passed to the evaluator.
    std::string EvaluateFormulaStr(TXLSCellMMU* ACells, int32_t ASheetIndex, int32_t ACol,
                                   int32_t ARow, const std::uint8_t* APtgs, int32_t APtgsSize);
    TXLSFormulaEvaluator& Evaluator() { return FEvaluator; }
    const TUserFunctionEvent& GetUserFuncEvent() const { return FEvaluator.OnUserFunction; }
    void SetUserFuncEvent(TUserFunctionEvent AEvent) {
        FEvaluator.OnUserFunction = std::move(AEvent);
    }

    // Appends the index of every name token; true when ANames is not empty afterwards.
    bool CollectNames(TIntegerList& ANames, const std::uint8_t* APtgs, int32_t APtgsSize);
    void SetTables(TXc12Tables* ATables) { FCurrTables = ATables; }
    TXc12Tables* CurrTables() const { return FCurrTables; }

    // Whether the last text encoded failed for naming a sheet past index 255.
    bool SheetPastLimit() const { return FEncoder.SheetPastLimit; }
    // Whether the last text encoded failed for being, as read or as it would be written, longer
    // than a file's formula may be.
    bool TextPastLimit() const { return FTextPastLimit; }

    bool FormulasUncalced = false; // kept for the workbook

    // Recalculates every formula of the workbook once, each after the formula cells it reads
    // (also through INDIRECT, OFFSET and names by text, computed on demand), and stores each
    // value as the cell's cached result: an empty value as 0, an area as its implicit
    // intersection or #VALUE!, a formula kept as text as #NAME?. Array formulas and data tables
    // fill their areas. The cells of a loop keep their cached values (warning 3002 per loop).
    // Progress: a begin call, at most 49 work calls, an end call, also when a cell fails.
    void Calculate();
    // As Calculate, and each new value that differs from the cached one (numbers by 1e-7 or
    // more) of a formula that is not volatile is reported as hint 7001; then the message
    // "Calculated n formulas".
    void CalculateAndVerify();
    const TXLSCalcChain& CalcChain() const { return FCalcChain; }
    TXLSCalcChainBuilder& CCBuilder() { return FCCBuilder; }

private:
    int32_t Encode(std::string_view AFormula, TXLSPtgBytes& APtgs, int32_t ASheetId, int32_t ACol,
                   int32_t ARow, bool AStrict, TFmlaDebugItems* ADebug);
    void RowsChanged(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ARow,
                     int32_t ADelta, bool AOwnSheet, bool ARows);

    TXc12Manager* FManager; // not owned
    rtl::TFormatSettings FUser;
    TXLSTokenizer FTokenizer;
    TXLSTokenList FTokens;
    TXLSFormulaEncoder FEncoder; // kept between formulas with its buffers
    bool FTextPastLimit = false;
    TXLSFormulaDecoder FDecoder;
    TXLSFormulaEvaluator FEvaluator;
    TXc12Tables* FCurrTables = nullptr; // not owned
    TXLSCalcChainBuilder FCCBuilder;
    TXLSCalcChain FCalcChain;
};

// Compiles without a handler (no tables, file form); the size or 0.
int32_t NameEncodeFormula(TXc12Manager* AManager, std::string_view AFormula, TXLSPtgBytes& APtgs,
                          int32_t ASheetIndex);

// Maps sheet index ASheet through an insertion (ACount > 0) or deletion of sheets at
// ASheetIndex; false when the sheet was deleted.
bool CheckAdjustSheetIndex(int32_t ASheet, int32_t ASheetIndex, int32_t ACount, int32_t& ANew);
std::uint8_t GetAreaErrorId(std::uint8_t AId);

} // namespace xls
