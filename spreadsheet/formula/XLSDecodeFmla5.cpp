// The formula decoder: one pass over the token array with a stack of operand texts.
#include "spreadsheet/formula/XLSDecodeFmla5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12Manager5.h"

namespace xls {

namespace {

[[noreturn]] void Raise(const std::string& AText) {
    throw EXLSError(AText);
}

std::string Hex2(std::uint8_t AId) {
    return rtl::IntToHex(AId, 2);
}

// The low bits of row and column hold the zero-masked index and a flag bit in each marks the
// absolute part. Only the lower 32 bits of the row count here, since error tokens carry sheet data
// in the upper half.
std::string RefText(std::uint64_t ARow, std::uint16_t ACol) {
    auto row = static_cast<std::uint32_t>(ARow);
    return ColRowToRefStr(ACol & XLS_COL_MASK, static_cast<int32_t>(row & XLS_ROW_MASK),
                          (ACol & XLS_COL_ABS) != 0, (row & XLS_ROW_ABS) != 0);
}

// Whole columns come back as A:A and whole rows as 1:4 when they were written so (relative
// full extent), every other area with both corners.
std::string AreaText(const TXLSPtgsArea& A) {
    auto r1 = static_cast<std::uint32_t>(A.Row1), r2 = static_cast<std::uint32_t>(A.Row2);
    // The rows are compared with their flags still on, so an area with absolute rows fails this
    // test and keeps both corners. The columns may carry flags and come out as $A:$A. The row test
    // runs first, so an area that covers the full sheet is written as whole columns.
    if (r1 == 0 && r2 == XLS_MAXROW)
        return ColToRefStr(A.Col1 & XLS_COL_MASK, A.Col1 & XLS_COL_ABS) + ":" +
               ColToRefStr(A.Col2 & XLS_COL_MASK, A.Col2 & XLS_COL_ABS);
    if (A.Col1 == 0 && A.Col2 == XLS_MAXCOL)
        return RowToRefStr(static_cast<int32_t>(r1 & XLS_ROW_MASK), r1 & XLS_ROW_ABS) + ":" +
               RowToRefStr(static_cast<int32_t>(r2 & XLS_ROW_MASK), r2 & XLS_ROW_ABS);
    return RefText(A.Row1, A.Col1) + ":" + RefText(A.Row2, A.Col2);
}

bool IsAsciiAlpha(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigitC(char32_t c) {
    return c >= '0' && c <= '9';
}

// A1 (XFD1048576 at most) or R1C1 (R, C, R2, C3, R2C3, RC) in any letter case.
bool ReadsAsReference(std::string_view S) {
    std::size_t i = 0;
    while (i < S.size() && IsAsciiAlpha(static_cast<unsigned char>(S[i])))
        ++i;
    // Letters alone are no A1 reference, so something must follow them. Seven digits suffice for
    // the last row, 1048576, and the length test keeps longer digit runs away from RowStrToRow.
    if (i >= 1 && i <= 3 && i < S.size()) {
        int32_t col = 0, row = 0;
        if (ColStrToCol(S.substr(0, i), col) && col <= XLS_MAXCOL &&
            S.substr(i).find_first_not_of("0123456789") == std::string_view::npos &&
            S.size() - i <= 7 && RowStrToRow(S.substr(i), row))
            return true;
    }
    std::string u = rtl::UpperCase(S);
    std::size_t k = 0;
    auto digits = [&] {
        while (k < u.size() && IsDigitC(static_cast<unsigned char>(u[k])))
            ++k;
    };
    // The digits after R and C are optional and either letter may be absent, so R, C, RC and R2C3
    // all get to the end of the text. The test for k > 0 keeps an empty text from counting as a
    // reference.
    if (k < u.size() && u[k] == 'R') ++k, digits();
    if (k < u.size() && u[k] == 'C') ++k, digits();
    return k > 0 && k == u.size();
}

// Puts an apostrophe before the characters that have a meaning inside table brackets: a column
// named Cost [#] becomes Cost '['#'].
std::string EscapeTableCol(std::string_view AName) {
    std::string s;
    for (char c : AName) {
        if (c == '\'' || c == '#' || c == '[' || c == ']') s += '\'';
        s += c;
    }
    return s;
}

// Indexed directly by the code byte of an xptgTableSpecial token, so the order must follow those
// codes. Entry 0 also serves the codes above 5.
constexpr std::string_view kSpecialTexts[] = {"_ERROR_",  "#All",    "#Data",
                                              "#Headers", "#Totals", "#This Row"};

} // namespace

// ---- String stack ------------------------------------------------------------------------------

void TStringStack::Need(int32_t ACount) const {
    if (Count() < ACount) Raise("Empty decode stack");
}

std::string TStringStack::Pop() {
    Need(1);
    std::string s = std::move(FStack.back());
    FStack.pop_back();
    return s;
}

std::string& TStringStack::Peek() {
    Need(1);
    return FStack.back();
}

void TStringStack::Op(std::string_view AOperator) {
    // Checked before the pop, so that a stack with a single text raises with that text still in
    // place. The top is the right operand; the left one below it is extended where it stands.
    Need(2);
    std::string top = Pop();
    FStack.back().append(AOperator).append(top);
}

void TStringStack::UnaryLeft(std::string_view AOperator) {
    Peek().insert(0, AOperator);
}

void TStringStack::UnaryRight(std::string_view AOperator) {
    Peek().append(AOperator);
}

void TStringStack::Surround(std::string_view ALeft, std::string_view ARight) {
    std::string& s = Peek();
    s.insert(0, ALeft);
    s.append(ARight);
}

// The deepest of the AArgCount texts is the first argument. They are replaced by one text of the
// form name(a,b), and a count of zero gives name() without touching the stack. TableToken relies
// on the opening bracket standing right after the name and the closing one at the end.
void TStringStack::Func(std::string_view AName, int32_t AArgCount, std::string_view ASep) {
    std::string s(AName);
    s += '(';
    if (AArgCount > 0) {
        Need(AArgCount);
        std::size_t first = FStack.size() - AArgCount;
        for (std::size_t i = first; i < FStack.size(); ++i) {
            if (i > first) s.append(ASep);
            s += FStack[i];
        }
        FStack.resize(first);
    }
    s += ')';
    Push(std::move(s));
}

void TStringStack::Array_(int32_t ACols, int32_t ARows, std::string_view AColSep,
                          std::string_view ARowSep) {
    // Multiplied in 64 bits so that large dimensions cannot overflow before the comparison with
    // the stack's count.
    int64_t n = static_cast<int64_t>(ACols) * ARows;
    if (n < 1) {
        Push("{}");
        return;
    }
    if (n > Count()) Raise("Empty decode stack");
    std::size_t first = FStack.size() - static_cast<std::size_t>(n);
    std::string s = "{";
    for (std::size_t i = first; i < FStack.size(); ++i) {
        std::size_t k = i - first;
        // The elements lie on the stack row by row, so a new row starts at each multiple of ACols.
        // With two columns, two rows and the texts 1 to 4, k = 2 takes the row separator and the
        // result is {1,2;3,4}.
        if (k > 0) s.append(k % ACols == 0 ? ARowSep : AColSep);
        s += FStack[i];
    }
    s += '}';
    FStack.resize(first);
    Push(std::move(s));
}

// ---- Decoder -----------------------------------------------------------------------------------

TXLSFormulaDecoder::TXLSFormulaDecoder(TXc12Manager* AManager, const rtl::TFormatSettings& AUser)
    : FManager(AManager), FUser(AUser) {}

// Returns a plain name unchanged and any other in apostrophes, with inner ones doubled. Callers
// compare the result with the input to learn whether a name needs quoting, so a plain name must
// come back exactly as it was.
std::string TXLSFormulaDecoder::CheckNameChars(std::string_view AName) {
    bool plain = !AName.empty() && !IsDigitC(static_cast<unsigned char>(AName[0]));
    for (std::size_t i = 0; plain && i < AName.size();) {
        char32_t c = rtl::NextCodePoint(AName, i);
        // Beyond ASCII letters, digits and the underscore, code points from 0xC0 up pass, except
        // the multiplication sign (0xD7) and the division sign (0xF7). A blank or a hyphen
        // therefore forces apostrophes.
        plain = IsAsciiAlpha(c) || IsDigitC(c) || c == '_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
    // A name such as Q1 has only plain characters but would read back as a cell, and TRUE or FALSE
    // as a logical value.
    if (plain && (ReadsAsReference(AName) || AName == "TRUE" || AName == "FALSE")) plain = false;
    if (plain) return std::string(AName);
    std::string s = "'";
    for (char c : AName) {
        if (c == '\'') s += '\'';
        s += c;
    }
    return s + "'";
}

std::string TXLSFormulaDecoder::SheetName(int32_t ASheet) const {
    if (ASheet < 0 || ASheet >= FManager->Worksheets().Count())
        Raise("Unknown sheet index " + std::to_string(ASheet));
    return FManager->Worksheets()[ASheet].Name;
}

// "[n]Sheet!" (package) or "[file]Sheet!" (display); quoted together when a sheet needs it.
std::string TXLSFormulaDecoder::ExtPrefix(int32_t ABook, const std::string& ASheets) const {
    std::string book;
    // Books are indexed from 0 but written from 1, so index 0 becomes [1].
    if (FSaveToFile || ABook >= FManager->XLinks().Count())
        book = std::to_string(ABook + 1);
    else
        book = FManager->XLinks().GetItems(ABook)->ExternalBook.Filename;
    std::string inner = "[" + book + "]" + ASheets;
    bool quote = false;
    // Tests each sheet of a First:Last pair by itself, since the colon would make the joined text
    // fail the check. For Jan:Feb 2 the second part has a blank, so book and sheets go into one
    // pair of apostrophes: '[1]Jan:Feb 2'!.
    for (std::size_t i = 0; i < ASheets.size();) {
        std::size_t s = i;
        i = ASheets.find(':', i);
        if (i == std::string::npos) i = ASheets.size();
        std::string_view part = std::string_view(ASheets).substr(s, i - s);
        if (CheckNameChars(part) != part) quote = true;
        ++i;
    }
    if (!quote) return inner + "!";
    std::string q = "'";
    for (char c : inner) {
        if (c == '\'') q += '\'';
        q += c;
    }
    return q + "'!";
}

// "First:Last!", both in one pair of apostrophes when either needs them (the only form the
// tokenizer reads back).
std::string TXLSFormulaDecoder::SheetRange(int32_t ASheet1, int32_t ASheet2) const {
    std::string a = SheetName(ASheet1), b = SheetName(ASheet2);
    if (CheckNameChars(a) == a && CheckNameChars(b) == b) return a + ":" + b + "!";
    // The colon is no plain character, so CheckNameChars is certain to quote the joined text as a
    // whole.
    return CheckNameChars(a + ":" + b) + "!";
}

// An index outside the workbook, such as the -1 that TableToken passes for a token without a
// sheet, falls back to the sheet of the formula. The result is null when that one is unknown too,
// and callers must test for it.
const TXc12Tables* TXLSFormulaDecoder::TablesOf(int32_t ASheet) const {
    if (ASheet >= 0 && ASheet < FManager->Worksheets().Count())
        return &FManager->Worksheets()[ASheet].Tables();
    if (FSheetIndex >= 0 && FSheetIndex < FManager->Worksheets().Count())
        return &FManager->Worksheets()[FSheetIndex].Tables();
    return nullptr;
}

std::string TXLSFormulaDecoder::Decode(TXLSCellMMU* ACells, int32_t ASheetIndex,
                                       const std::uint8_t* APtgs, const std::uint8_t* AStopPtgs,
                                       int32_t APtgsSize, bool ASaveToFile) {
    // All state of the previous call is reset here, so a decoder can be used again even after a
    // call that raised halfway. FChildDepth is left alone, because ChildFormula sets it before the
    // call.
    FCells = ACells;
    FSheetIndex = ASheetIndex;
    FSaveToFile = ASaveToFile;
    FStack.Clear();
    FBlanks.clear();
    FPrevId = 0;
    FTableGone = FTableThisRow = false;
    FTableBlanks.clear();
    const std::uint8_t* p = APtgs;
    const std::uint8_t* end = APtgs + std::max(APtgsSize, 0);
    // AStopPtgs ends the pass early at a given token; with null the pass runs through all
    // APtgsSize bytes.
    while (p < end && p != AStopPtgs) {
        int32_t size = PtgSize(p, static_cast<std::size_t>(end - p));
        if (p[0] == 0) Raise("Illegal ptgs " + Hex2(0));
        if (size < 0) Raise("Unknown Ptg \"" + Hex2(p[0]) + "\"");
        Token(p, end);
        // Set only after Token has run, so that Token still sees the id of the token before it.
        // TableToken needs this to tell a lone item from a joined expression.
        if (p[0] != xptgWS && p[0] != xptgWSAfter) FPrevId = p[0]; // blanks join no items
        p += size;
    }
    if (FStack.Count() == 0) return "???";
    std::string s = FStack.Peek();
    // Blanks that no later token took up stand at the end of the formula.
    return s + FBlanks;
}

void TXLSFormulaDecoder::Token(const std::uint8_t* P, const std::uint8_t* AEnd) {
    // Indexed by the distance from xptgAdd, so the order must match the ids from xptgAdd to
    // xptgNotEqual.
    static const char* const kOps[] = {"+", "-",  "*", "/",  "^", "&",
                                       "<", "<=", "=", ">=", ">", "<>"};
    const rtl::TFormatSettings& fs = FSaveToFile ? rtl::TFormatSettings::Invariant() : FUser;
    std::string sep(1, fs.ListSeparator);
    std::uint8_t id = P[0];
    if (id == xptgWS) {
        // Blanks are held back until the next token, which puts them before its own text. The
        // tokens 1, 2, one blank and plus give "1 +2", because the blank belongs to the operator
        // and not to the operand pushed last.
        FBlanks.assign(P[1], ' ');
        return;
    }
    if (id == xptgWSAfter) {
        if (FStack.Count() > 0)
            FStack.Peek().append(P[1], ' ');
        else
            FBlanks.append(P[1], ' ');
        return;
    }
    std::string b = std::move(FBlanks);
    // A moved-from string has no guaranteed content, so it is emptied explicitly; otherwise the
    // same blanks might be written again by the next token.
    FBlanks.clear();
    if (id >= xptgAdd && id <= xptgNotEqual) return FStack.Op(b + kOps[id - xptgAdd]);
    switch (id) {
    case xptgISect:
        // The intersection operator is itself made of blanks, and its token carries their number.
        return FStack.Op(std::string(P[1], ' '));
    case xptgUnion:
        return FStack.Op(b + sep);
    case xptgRange:
        return FStack.Op(b + ":");
    case xptgUPlus:
        return FStack.UnaryLeft(b + "+");
    case xptgUMinus:
        return FStack.UnaryLeft(b + "-");
    case xptgPercent:
        return FStack.UnaryRight(b + "%");
    case xptgParen:
        return FStack.Surround(b + "(", ")");
    case xptgErr:
        return FStack.Push(b +
                           (P[1] == 0 ? std::string("_ERROR_ERROR_") : CellErrorToErrorText(P[1])));
    case xptgBool:
        return FStack.Push(b + (P[1] ? "TRUE" : "FALSE"));
    case xptgNum: {
        double v = ReadPtg<TXLSPtgsNum>(P).Value;
        return FStack.Push(b + (FSaveToFile ? XmlFloatToStr(v) : rtl::FloatToStr(v, fs)));
    }
    case xptgInt:
        return FStack.Push(b + std::to_string(ReadPtg<TXLSPtgsInt>(P).Value));
    case xptgStr: {
        std::string s = PtgString(P), q = "\"";
        for (char c : s) {
            if (c == '"') q += '"';
            q += c;
        }
        return FStack.Push(b + q + "\"");
    }
    case xptgArray: {
        auto a = ReadPtg<TXLSPtgsArray>(P);
        // The elements were pushed by the tokens before this one, so only the separators and the
        // dimensions are settled here.
        std::string col =
            FSaveToFile ? "," : std::string(1, static_cast<char>(FManager->ColSeparator()));
        std::string row = FSaveToFile || col == sep ? ";" : sep;
        if (a.Rows > 0xFFFF) Raise("Empty decode stack");
        FStack.Array_(a.Cols, static_cast<int32_t>(a.Rows), col, row);
        FStack.Peek().insert(0, b);
        return;
    }
    case xptgFunc:
    case xptgFuncVar: {
        // A fixed function has its id right after the token byte and takes its argument count from
        // the function table. The variable form stores the count in the first byte, which moves
        // the id to offset 2.
        std::uint16_t fid = ReadU16(P + (id == xptgFunc ? 1 : 2));
        const TXc12FuncData* f = G_XLSExcelFuncNames().GetItems(fid);
        if (!f) Raise("Unknown function id \"" + std::to_string(fid) + "\"");
        std::string name =
            (FSaveToFile && f->Prefixed ? std::string(XLS_FUNC_PREFIX) : "") + std::string(f->Name);
        return FStack.Func(b + name, id == xptgFunc ? f->Min : P[1], sep);
    }
    case xptgUserFunc:
        return FStack.Func(b + PtgString(P), P[1], sep);
    case xptgMissArg:
        // An omitted argument is still an operand, if an empty one. Without it Func would take a
        // text too many from below, and IF(A1,,2) would lose its place in the count.
        return FStack.Push(b);
    case xptgName: {
        std::uint16_t n = ReadU16(P + 1);
        auto& names = FManager->Workbook().DefinedNames();
        if (n == 0xFFFF || n >= names.Count()) return FStack.Push(b + "#NAME?");
        const TXc12DefinedName* dn = names[n];
        std::string text = dn->Name();
        if (text.empty() && dn->BuiltIn != bnNone) text = Xc12BuiltInNames[dn->BuiltIn];
        // A name local to another sheet than the formula's is written with that sheet.
        if (dn->LocalSheetId >= 0 && dn->LocalSheetId != FSheetIndex &&
            dn->LocalSheetId < FManager->Worksheets().Count())
            text = CheckNameChars(SheetName(dn->LocalSheetId)) + "!" + text;
        return FStack.Push(b + text);
    }
    case xptgRefErr:
    case xptgAreaErr:
        return FStack.Push(b + "#REF!");
    case xptgArrayChildFmla:
    case xptgDataTableChildFmla:
        return FStack.Push(ChildFormula(P));
    case xptgDataTableFmla: {
        auto d = ReadPtg<TXLSPtgsDataTableFmla>(P);
        auto input = [&](std::uint16_t c, std::uint64_t r, int bit) {
            return (d.Options & bit) ? std::string("#REF!") : RefText(r, c);
        };
        std::string a1, a2;
        // Bit 4 marks two inputs, bit 8 a single one in the first place, and neither a single one
        // in the second place: TABLE(B1,B2), TABLE(B1,) or TABLE(,B1). Bits 1 and 2 mark the first
        // and second stored input as lost, and #REF! is written for it.
        if (d.Options & 4)
            a1 = input(d.R1Col, d.R1Row, 1), a2 = input(d.R2Col, d.R2Row, 2);
        else if (d.Options & 8)
            a1 = input(d.R1Col, d.R1Row, 1);
        else
            a2 = input(d.R1Col, d.R1Row, 1);
        return FStack.Push(b + "TABLE(" + a1 + sep + a2 + ")");
    }
    case xptgTable:
    case xptgTableCol:
    case xptgTableSpecial:
        return TableToken(P, AEnd, b);
    case xptgPtgsMarker:
        return;
    default:
        Reference(P, b);
    }
}

void TXLSFormulaDecoder::Reference(const std::uint8_t* P, const std::string& ABlanks) {
    std::string s;
    switch (P[0]) {
    case xptgRef:
        s = RefText(ReadPtg<TXLSPtgsRef>(P).Row, ReadPtg<TXLSPtgsRef>(P).Col);
        break;
    case xptgArea:
        s = AreaText(ReadPtg<TXLSPtgsArea>(P));
        break;
    case xptgRef1d: {
        auto r = ReadPtg<TXLSPtgsRef1d>(P);
        s = CheckNameChars(SheetName(r.Sheet)) + "!" + RefText(r.Ref.Row, r.Ref.Col);
        break;
    }
    case xptgArea1d: {
        auto a = ReadPtg<TXLSPtgsArea1d>(P);
        s = CheckNameChars(SheetName(a.Sheet)) + "!" + AreaText(a.Area);
        break;
    }
    case xptgRef3d: {
        auto r = ReadPtg<TXLSPtgsRef3d>(P);
        s = SheetRange(r.Sheet1, r.Sheet2) + RefText(r.Ref.Row, r.Ref.Col);
        break;
    }
    case xptgArea3d: {
        auto a = ReadPtg<TXLSPtgsArea3d>(P);
        s = SheetRange(a.Sheet1, a.Sheet2) + AreaText(a.Area);
        break;
    }
    case xptgXRef1d:
    case xptgXRef3d:
    case xptgXArea1d:
    case xptgXArea3d: {
        bool area = P[0] == xptgXArea1d || P[0] == xptgXArea3d;
        bool range = P[0] == xptgXRef3d || P[0] == xptgXArea3d;
        // The book and sheet bytes follow the embedded reference. One id byte, a 64-bit row and a
        // 16-bit column make 11; an area has two such corners and makes 21. The same leading
        // layout lets the longer token be read below as a plain area or reference.
        std::size_t off = area ? 21 : 11;
        int32_t book = ReadU16(P + off);
        if (book >= FManager->XLinks().Count())
            Raise("Unknown external book " + std::to_string(book + 1));
        const auto& names = FManager->XLinks().GetItems(book)->ExternalBook.SheetNames;
        auto sheet = [&](std::uint8_t k) -> std::string {
            if (k >= names.size()) Raise("Unknown external sheet " + std::to_string(k));
            return names[k];
        };
        std::string sheets = sheet(P[off + 2]);
        if (range) sheets += ":" + sheet(P[off + 3]);
        s = ExtPrefix(book, sheets) +
            (area ? AreaText(ReadPtg<TXLSPtgsArea>(P))
                  : RefText(ReadPtg<TXLSPtgsRef>(P).Row, ReadPtg<TXLSPtgsRef>(P).Col));
        break;
    }
    case xptgRef1dError:
    case xptgRef3dError:
    case xptgArea1dError:
    case xptgArea3dError: {
        bool area = P[0] == xptgArea1dError || P[0] == xptgArea3dError;
        std::uint8_t err = P[area ? 21 : 11];
        std::uint64_t row = ReadPtg<TXLSPtgsRef>(P).Row;
        s = CellErrorToErrorText(err);
        // The upper half of the row holds the sheets: bits 32 to 39 the first, 40 to 47 the last,
        // and from bit 48 the external book plus one. A book field of 0 gives -1 and means this
        // workbook, while 3 gives index 2, written [3] in the file form.
        if (!area && (row & XLS_ERRREF_HAS_SHEET)) {
            // A sheet-qualified error part keeps its sheet (see the encoder).
            int32_t s1 = static_cast<int32_t>((row >> 32) & 0xFF);
            int32_t s2 = static_cast<int32_t>((row >> 40) & 0xFF);
            int32_t book = static_cast<int32_t>((row >> 48) & 0x7FFF) - 1;
            bool range = P[0] == xptgRef3dError;
            if (book >= 0) {
                if (book >= FManager->XLinks().Count()) Raise("Unknown external book");
                const auto& names = FManager->XLinks().GetItems(book)->ExternalBook.SheetNames;
                if (s1 >= static_cast<int32_t>(names.size()) ||
                    s2 >= static_cast<int32_t>(names.size()))
                    Raise("Unknown external sheet");
                s = ExtPrefix(book, names[s1] + (range ? ":" + names[s2] : "")) + s;
            } else {
                s = (range ? SheetRange(s1, s2) : CheckNameChars(SheetName(s1)) + "!") + s;
            }
        }
        break;
    }
    default:
        Raise("Unknown Ptg \"" + Hex2(P[0]) + "\"");
    }
    FStack.Push(ABlanks + s);
}

// Items push "[Name]" or "[#Special]"; the table token joins its items: Table1[Price] for one
// plain item, Table1[[#Headers],[Price]] and Table1[[Price]:[Tax]] otherwise. A reference to a
// table or column that went (its embedded area marked xptgAreaErr, or an index the table list
// does not hold) is written #REF!, as a reference to deleted cells is.
void TXLSFormulaDecoder::TableToken(const std::uint8_t* P, const std::uint8_t* AEnd,
                                    const std::string& ABlanks) {
    if (P[0] == xptgTableSpecial) {
        std::uint8_t sp = P[1] <= 5 ? P[1] : 0;
        // Items come before their table token, so this is remembered until that token decides
        // whether to write the table's name.
        FTableThisRow = FTableThisRow || sp == xtssThisRow;
        FTableBlanks += ABlanks; // written before the table's name
        FStack.Push("[" + std::string(kSpecialTexts[sp]) + "]");
        return;
    }
    if (P[0] == xptgTableCol) {
        FTableBlanks += ABlanks;
        // The table's sheet is on the xptgTable token that follows the items.
        const std::uint8_t* table = nullptr;
        // Looks ahead up to AEnd and not to the stop position of Decode, so the table token is
        // found even when the pass ends before it. A size of zero or less ends the search, as it
        // could not advance.
        for (const std::uint8_t* q = P; q < AEnd;) {
            if (q[0] == xptgTable) {
                table = q;
                break;
            }
            int32_t sz = PtgSize(q, static_cast<std::size_t>(AEnd - q));
            if (sz <= 0) break;
            q += sz;
        }
        auto c = ReadPtg<TXLSPtgsTableCol>(P);
        const int32_t sheet = table ? ReadPtg<TXLSPtgsTable>(table).Sheet : -1;
        const TXc12Tables* tabs = TablesOf(sheet == 0xFFFF ? -1 : sheet);
        if (P[5] != xptgArea || !table || table[6] != xptgArea || !tabs ||
            c.TableId >= tabs->Count() ||
            c.ColId >= tabs->GetItems(c.TableId).TableColumns().Count()) {
            FTableGone = true;
            // The placeholder keeps the number of items on the stack equal to the table token's
            // count; that token then drops it and writes #REF! for the whole reference.
            FStack.Push("[]");
            return;
        }
        FStack.Push("[" + EscapeTableCol(tabs->GetItems(c.TableId).TableColumns()[c.ColId].Name) +
                    "]");
        return;
    }
    auto t = ReadPtg<TXLSPtgsTable>(P);
    const TXc12Tables* tabs = TablesOf(t.Sheet == 0xFFFF ? -1 : t.Sheet);
    bool implicit = t.ArgCount & XLS_TABLE_IMPLICIT;
    // The flag shares the field with the number of items and must be removed before the field is
    // used as a count.
    t.ArgCount &= ~XLS_TABLE_IMPLICIT;
    const bool thisRow = FTableThisRow;
    // Cleared along with the blanks, so that a second table reference in the same formula does not
    // inherit them.
    FTableThisRow = false;
    const std::string blanks = FTableBlanks + ABlanks;
    FTableBlanks.clear();
    if (FTableGone || P[6] != xptgArea || !tabs || t.TableId >= tabs->Count()) {
        FTableGone = false;
        for (int32_t i = 0; i < t.ArgCount && FStack.Count() > 0; ++i)
            FStack.Pop();
        FStack.Push(blanks + "#REF!");
        return;
    }
    // An item written without its table's name keeps that form ([Price] in a totals row, as
    // other programs write it), but the file form names the table of a #This Row item
    // (Table1[[#This Row],[Price]] for [@Price]), the form other programs read.
    const bool named = !implicit || (FSaveToFile && thisRow);
    std::string name = blanks + (named ? tabs->GetItems(t.TableId).Name : std::string());
    // One operand is not always one item. For Table1[[Price]:[Tax]] the count is also 1, but the
    // previous token is the range operator, so the text goes through Func and gets its outer
    // brackets.
    if (t.ArgCount == 1 && (FPrevId == xptgTableCol || FPrevId == xptgTableSpecial)) {
        std::string item = FStack.Pop();
        FStack.Push(name + item);
        return;
    }
    FStack.Func(name, t.ArgCount, ",");
    std::string& s = FStack.Peek();
    // Func has built Table1([#Headers],[Price]); its two round brackets are exchanged for square
    // ones. The position is right only because name is the very text passed to Func, blanks
    // included.
    s[name.size()] = '[';
    s.back() = ']';
    if (t.ArgCount == 0) s = name + "[]";
}

// The whole formula of a cell inside an array formula or data table: its anchor's text.
std::string TXLSFormulaDecoder::ChildFormula(const std::uint8_t* P) {
    if (!FCells) Raise("Decode formula with ACells = Nil");
    auto c = ReadPtg<TXLSPtgsArrayChildFmla>(P);
    TXLSCellItem item;
    if (!FCells->FindCell(c.ParentCol,
                          static_cast<int32_t>(static_cast<std::uint32_t>(c.ParentRow)), item))
        Raise("Array formula anchor not found");
    // An anchor that is not compiled already has its formula as text, which is returned as it is.
    if (!FCells->IsFormulaCompiled(item)) return FCells->GetFormula(item);
    // Stops a chain of child tokens whose anchors point at one another, which would otherwise
    // recurse without end.
    if (FChildDepth > 0) Raise("Array formula anchor is a child formula");
    const std::uint8_t* ptgs = nullptr;
    int32_t size = FCells->GetFormulaPtgs(item, ptgs);
    // A separate decoder is needed because this one is in the middle of its own pass and Decode
    // would clear its stack and pending blanks.
    TXLSFormulaDecoder inner(FManager, FUser);
    inner.FChildDepth = FChildDepth + 1;
    return inner.Decode(FCells, FSheetIndex, ptgs, nullptr, size, FSaveToFile);
}

} // namespace xls
