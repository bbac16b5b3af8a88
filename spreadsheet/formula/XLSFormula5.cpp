// The formula handler: compiling and decoding, the token walker and the name collector.
#include "spreadsheet/formula/XLSFormula5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12Manager5.h"

namespace xls {

// ---- Walker ------------------------------------------------------------------------------------

bool TXLSIteratePtgs::Next() {
    // At the end CurrPtgs still points at the last token, so callers must go by the return value.
    if (FPtgsSz <= 0) return false;
    FCurrPtgs = FPtgs;
    const std::uint8_t* p = FPtgs;
    std::uint8_t base = GetBasePtgs(p[0]);
    // The length fields lie inside the token itself, so they are checked to be within the array
    // before they are read; the full size is checked again before the step.
    auto need = [&](int32_t n) {
        if (n > FPtgsSz) throw EXLSError("Token array cut short at ptgs " + rtl::IntToHex(p[0], 2));
    };
    int32_t size, step;
    switch (base) {
    case 0x00:
        throw EXLSError("Illegal ptgs");
    case xptgStr97:
        need(3);
        // Byte 1 counts characters and byte 2 tells their width: a count of 5 gives 8 bytes when
        // byte 2 is 0, else 13.
        size = p[2] == 0 ? 3 + p[1] : 3 + 2 * p[1];
        break;
    case xptgAttr97:
        need(4);
        // With bit 0x04 set, a table of 16-bit entries follows, its count at byte 2: a count of 3
        // gives 6 + 6 = 12 bytes. Otherwise the token is 4 bytes.
        size = (p[1] & 0x04) ? 6 + 2 * ReadU16(p + 2) : 4;
        break;
    case xptgRef97:
        size = 5;
        break;
    case xptgArea97:
        size = 9;
        break;
    case xptgMemArea97:
    case xptgMemErr97:
    case xptgMemFunc97:
        need(3);
        // The bytes counted by the length are stepped over with the header, so tokens inside them
        // never become current.
        size = 3 + ReadU16(p + 1);
        break;
    case xptgStr:
        need(3);
        size = 3 + 2 * ReadU16(p + 1);
        break;
    case xptgUserFunc:
        need(4);
        size = 4 + 2 * ReadU16(p + 2);
        break;
    case xptgArrayConsts97:
        // The header of the older form: its trailing constants are not walked as tokens.
        need(3);
        // The pointer passes only the 3-byte header while the count drops by the constants too.
        // With 30 bytes left and a length of 10, size is 13: the walk goes on right after the
        // header with 17 bytes, and so stops 10 bytes before the end of the array.
        size = 3 + ReadU16(p + 1);
        need(size);
        FPtgs += 3;
        FPtgsSz -= size;
        return true;
    default:
        // The table is indexed by the full id, not by the base the switch used; a negative entry
        // marks an id without a size.
        size = G_XLSPtgsSize[p[0]];
        if (size < 0) throw EXLSError("Unknown ptgs " + rtl::IntToHex(p[0], 2));
    }
    need(size);
    step = size;
    FPtgs += step;
    FPtgsSz -= step;
    return true;
}

// ---- Handler -----------------------------------------------------------------------------------

TXLSFormulaHandler::TXLSFormulaHandler(TXc12Manager* AManager, const rtl::TFormatSettings& AUser)
    : FManager(AManager), FUser(AUser), FTokenizer(AManager->Errors()), FEncoder(AManager),
      FDecoder(AManager, AUser), FEvaluator(AManager), FCCBuilder(AManager) {
    FEvaluator.SetFormatSettings(FUser);
}

TXLSFormulaValue TXLSFormulaHandler::EvaluateFormula(int32_t ASheetIndex, int32_t ACol,
                                                     int32_t ARow, const std::uint8_t* APtgs,
                                                     int32_t APtgsSize) {
    // No target area is passed, unlike in EvaluateFormulaStr, even when the cell belongs to an
    // array formula.
    return FEvaluator.Evaluate(ASheetIndex, ACol, ARow, APtgs, APtgsSize, nullptr);
}

std::string TXLSFormulaHandler::EvaluateFormulaStr(TXLSCellMMU* ACells, int32_t ASheetIndex,
                                                   int32_t ACol, int32_t ARow,
                                                   const std::uint8_t* APtgs, int32_t APtgsSize) {
    TXLSFormulaArea area;
    TXLSCellItem cell;
    // The tests run in this order because each needs the one before: cell is filled by FindCell,
    // and area is used only when the last call succeeds.
    const bool hasArea = ACells && ACells->FindCell(ACol, ARow, cell) && ACells->IsFormula(cell) &&
                         ACells->GetFormulaTargetArea(cell, area);
    return FEvaluator.EvaluateStr(ASheetIndex, ACol, ARow, APtgs, APtgsSize,
                                  hasArea ? &area : nullptr);
}

// The common body of the EncodeFormula overloads: text to tokens, tokens to a local array, then a
// length check on the text decoded back from it. A failure at any stage returns 0.
int32_t TXLSFormulaHandler::Encode(std::string_view AFormula, TXLSPtgBytes& APtgs, int32_t ASheetId,
                                   int32_t ACol, int32_t ARow, bool AStrict,
                                   TFmlaDebugItems* ADebug) {
    TXLSErrorManager& errors = *FManager->Errors();
    // A reported error need not raise, so each stage is also judged by whether this count has
    // moved since the start.
    int32_t reported = errors.WarningCount();
    // The encoder outlives the call, so the flag of the previous formula has to be cleared here,
    // before the early return below.
    FEncoder.SheetPastLimit = false;
    // Set before the tokenizer reports it, since the report may raise.
    FTextPastLimit =
        AFormula.size() > XLS_MAX_FORMULA_LEN && rtl::Utf16Length(AFormula) > XLS_MAX_FORMULA_LEN;
    FTokenizer.SetFormula(AFormula);
    // The tokenizer is kept between calls, so the mode is set each time; otherwise one call with
    // the user's separators would affect the next.
    FTokenizer.SetStrictMode(AStrict, FUser);
    if (!FTokenizer.Parse(FTokens) || FTokenizer.ErrorCount() > 0 ||
        errors.WarningCount() != reported)
        return 0;
    FEncoder.CurrTables = FCurrTables;
    TXLSPtgBytes ptgs;
    int32_t size = FEncoder.Encode(FTokens, ptgs, ASheetId, ACol, ARow, ADebug);
    if (size <= 0 || errors.WarningCount() != reported) return 0;
    // A file holds at most XLS_MAX_FORMULA_LEN characters of formula text, and the text written
    // can be longer than the text read: function prefixes, a structured reference's table name,
    // numbers written out. A long text, or one with brackets (whose table names have no bound on
    // what they add), is measured as it will be written, so that nothing is accepted that the
    // saved file cannot hold.
    if (AFormula.size() > XLS_MAX_FORMULA_LEN / 8 || AFormula.find('[') != std::string_view::npos) {
        // The debug record may already be filled by now, so its having entries does not mean that
        // the formula was accepted.
        const std::string written =
            FDecoder.Decode(nullptr, ASheetId, ptgs.data(), nullptr, size, true);
        if (rtl::Utf16Length(written) > XLS_MAX_FORMULA_LEN) {
            FTextPastLimit = true;
            errors.Error("formula longer than " + std::to_string(XLS_MAX_FORMULA_LEN) +
                             " characters as written to the file",
                         4006);
            return 0;
        }
    }
    // The caller's array is replaced only here, after the last check, which is what leaves it
    // untouched on failure.
    APtgs = std::move(ptgs);
    return size;
}

int32_t TXLSFormulaHandler::EncodeFormula(std::string_view AFormula, TXLSPtgBytes& APtgs,
                                          int32_t ASheetId) {
    // The -1 column and row stand for a formula that belongs to no particular cell.
    return Encode(AFormula, APtgs, ASheetId, -1, -1, true, nullptr);
}

int32_t TXLSFormulaHandler::EncodeFormula(std::string_view AFormula, TXLSPtgBytes& APtgs,
                                          int32_t ASheetId, int32_t ACol, int32_t ARow,
                                          bool AStrictMode) {
    return Encode(AFormula, APtgs, ASheetId, ACol, ARow, AStrictMode, nullptr);
}

int32_t TXLSFormulaHandler::EncodeFormula(std::string_view AFormula, TXLSPtgBytes& APtgs,
                                          int32_t ASheetId, int32_t ACol, int32_t ARow,
                                          TFmlaDebugItems* ADebugItems) {
    return Encode(AFormula, APtgs, ASheetId, ACol, ARow, true, ADebugItems);
}

std::string TXLSFormulaHandler::DecodeFormula(TXLSCellMMU* ACells, int32_t ASheetIndex,
                                              const std::uint8_t* APtgs, int32_t APtgsSize,
                                              bool ASaveToFile) {
    // A shorter array is not read as a child token, since ReadPtg needs the whole structure; it
    // goes to the decoder as it is.
    if (APtgsSize >= 11 && APtgs[0] == xptgArrayChildFmla97) {
        // The older array child names its parent cell: decode the parent's formula.
        if (!ACells) throw EXLSError("Decode formula with ACells = Nil");
        auto c = ReadPtg<TXLSPtgsArrayChildFmla>(APtgs);
        TXLSCellItem item;
        auto row = static_cast<int32_t>(static_cast<std::uint32_t>(c.ParentRow));
        if (!ACells->FindCell(c.ParentCol, row, item))
            throw EXLSError("Array formula anchor not found");
        // APtgs is pointed at the parent's tokens and the size replaced with it, so the decode
        // below works on the parent's formula. Only one step is taken: a parent that is itself a
        // child raises, which also rules out endless chains.
        APtgsSize = ACells->GetFormulaPtgs(item, APtgs);
        if (APtgsSize >= 1 && APtgs[0] == xptgArrayChildFmla97)
            throw EXLSError("Array formula anchor is a child formula");
    }
    return FDecoder.Decode(ACells, ASheetIndex, APtgs, nullptr, APtgsSize, ASaveToFile);
}

bool TXLSFormulaHandler::CollectNames(TIntegerList& ANames, const std::uint8_t* APtgs,
                                      int32_t APtgsSize) {
    // Names are added as they are met, with no check for repeats. If the walk raises on a
    // malformed token, the indexes found before it stay in the list.
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next())
        if (it.CurrPtgs()[0] == xptgName) ANames.Add(ReadU16(it.CurrPtgs() + 1));
    return ANames.Count() > 0;
}

int32_t NameEncodeFormula(TXc12Manager* AManager, std::string_view AFormula, TXLSPtgBytes& APtgs,
                          int32_t ASheetIndex) {
    // The handler lives for this call only, so the caller gets just the size and cannot ask
    // SheetPastLimit or TextPastLimit why it was 0.
    TXLSFormulaHandler handler(AManager, rtl::TFormatSettings::Invariant());
    return handler.EncodeFormula(AFormula, APtgs, ASheetIndex);
}

} // namespace xls
