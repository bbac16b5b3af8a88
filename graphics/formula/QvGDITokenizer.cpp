// Tokenizer of the graphic formula language.
#include "graphics/formula/QvGDITokenizer.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Tab is not a blank here, although the empty-formula test in Parse counts it as one.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// For a number text that from_chars found out of range: true when it is too large (its first
// significant digit stands above the units), false when it is too small.
bool BeyondDoubleRange(std::string_view AText) {
    // Position of the first significant digit: the count of digits before the point, or minus the
    // zeros between point and digit. "0.001e400" gives -2 + 400 = 398, so too large; "12e-400"
    // gives 2 - 400 = -398, so too small.
    long magnitude = 0;
    bool point = false, significant = false;
    std::size_t i = 0;
    for (; i < AText.size() && AText[i] != 'e' && AText[i] != 'E'; ++i) {
        if (AText[i] == '.') {
            point = true;
        } else if (significant || AText[i] != '0') {
            significant = true;
            if (!point) ++magnitude;
        } else if (point) {
            // Zeros straight after the point push the first significant digit down; zeros after a
            // significant digit do not come here.
            --magnitude;
        }
    }
    long exponent = 0;
    bool negative = false;
    // The first ++i steps over the "e"; without an exponent it goes past the end and the loop does
    // not run. The cap of 100000 keeps a long run of exponent digits from overflowing while
    // staying far outside the range of a double.
    for (++i; i < AText.size(); ++i) {
        if (AText[i] == '-') negative = true;
        if (IsDigit(AText[i])) exponent = std::min(exponent * 10 + (AText[i] - '0'), 100000L);
    }
    return significant && magnitude + (negative ? -exponent : exponent) > 0;
}
bool IsAlpha(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// Letters of names: A-Z, a-z, 0-9 or any code unit above 0xBF.
bool IsLetter(char16_t c) {
    return IsAlpha(c) || IsDigit(c) || c > 0xBF;
}
// Characters that may follow a row number inside a name.
bool IsNameChar(char16_t c) {
    return IsAlpha(c) || IsDigit(c) || c == u'_' || c == u'.' || c > 0x7F;
}
// Characters that end an unquoted sheet or workbook name, together with the stop sets below. The
// colon is among them, but TryPlainSheetPrefix accepts one first, for a range of sheets.
bool IsOperatorChar(char16_t c) {
    return std::u16string_view(u" &*+,-/:<=>^").find(c) != std::u16string_view::npos;
}
bool IsSheetStop(char16_t c) {
    return std::u16string_view(u"'()?[\\]").find(c) != std::u16string_view::npos;
}
bool IsWorkbookStop(char16_t c) {
    return std::u16string_view(u"'?[]").find(c) != std::u16string_view::npos;
}

std::string ToUtf8(std::u16string_view s) {
    return rtl::Utf16ToUtf8(s);
}

// Token positions are 16 bits wide, so a position above 65535 keeps its low 16 bits: 65537 becomes
// 1.
uint16_t Pos16(int p) {
    return static_cast<uint16_t>(p);
}

// Types of the last token after which a "-" or "+" is a prefix operator.
bool AllowsPrefix(TXLSTokenType t) {
    // The range test leans on the enum order: xttOpHat to xttOpGreaterEqual covers the infix and
    // prefix operators but neither "%" nor ":". After "5%" a "-" is therefore a subtraction, while
    // after "2*" it is a sign.
    return t == xttNone || t == xttWhitespace || t == xttComma || t == xttLPar ||
           (t >= xttOpHat && t <= xttOpGreaterEqual) || t == xttFuncName;
}

bool IsOpType(TXLSTokenType t) {
    return t >= xttOpHat && t <= xttOpRange;
}

} // namespace

// Tests the shape of a name, not whether the function table holds it. The "_xlfn." prefix is
// dropped before the test, so "_xlfn.STDEV.S" passes, while the bare prefix leaves an empty text
// and fails.
bool XLSIsFuncName(std::u16string_view AText) {
    if (AText.starts_with(u"_xlfn.")) AText.remove_prefix(6);
    if (AText.empty() || !IsAlpha(AText[0])) return false;
    for (char16_t c : AText.substr(1))
        if (!IsAlpha(c) && !IsDigit(c) && c != u'_' && c != u'.') return false;
    return true;
}

// ---- TXLSTokenList ---------------------------------------------------------------------------

TXLSToken& TXLSTokenList::Push(TXLSTokenType AType, TXLSTokenPos APos, TXLSTokenValType AValType) {
    // Common end of the Add methods. AValType tells which value field of the token is valid; the
    // caller fills that field straight away through the returned reference.
    TXLSToken& t = FItems.emplace_back();
    t.TokenType = AType;
    t.Pos = APos;
    t.ValueType = AValType;
    return t;
}

void TXLSTokenList::Add(TXLSTokenType AType, int APos) {
    Push(AType, {Pos16(APos), Pos16(APos)}, xtvtNone);
}

void TXLSTokenList::Add(TXLSTokenType AType, TXLSTokenPos APos) {
    Push(AType, APos, xtvtNone);
}

void TXLSTokenList::AddUnknown(char16_t c, int APos) {
    // Type xttNone marks a character no rule could read; the character itself is kept so that Dump
    // can show it.
    Push(xttNone, {Pos16(APos), Pos16(APos)}, xtvtChar).vChar = c;
}

void TXLSTokenList::AddConstLogical(bool AValue, TXLSTokenPos APos) {
    Push(AValue ? xttConstLogicalTrue : xttConstLogicalFalse, APos, xtvtNone);
}

void TXLSTokenList::AddConstNumber(double AValue, TXLSTokenPos APos) {
    Push(xttConstNumber, APos, xtvtFloat).vFloat = AValue;
}

void TXLSTokenList::AddConstString(const std::string& AText, TXLSTokenPos APos) {
    AddStringVal(AText, xttConstString, APos);
}

void TXLSTokenList::AddSpace(int32_t ACount, bool AIsWhitespace) {
    // ACount is the number of blanks. xttWhitespace is final, while xttSpace is provisional:
    // PostCheck turns it into white space or an intersection once both neighbours are known. No
    // position is stored.
    Push(AIsWhitespace ? xttWhitespace : xttSpace, {}, xtvtInteger).vInteger = ACount;
}

void TXLSTokenList::AddCol(int32_t ACol, bool AAbsolute, TXLSTokenPos APos) {
    // Columns and rows are zero-based in the tokens: "B7" is stored as column 1 and row 6.
    Push(AAbsolute ? xttAbsCol : xttRelCol, APos, xtvtInteger).vInteger = ACol;
}

void TXLSTokenList::AddRow(int32_t ARow, bool AAbsolute, TXLSTokenPos APos) {
    Push(AAbsolute ? xttAbsRow : xttRelRow, APos, xtvtInteger).vInteger = ARow;
}

void TXLSTokenList::AddStringVal(const std::string& AText, TXLSTokenType AType, TXLSTokenPos APos) {
    Push(AType, APos, xtvtString).vStr = AText;
}

void TXLSTokenList::AddTableEnd() {
    Push(xttRSqBracket, {}, xtvtNone);
}

TXLSTokenType TXLSTokenList::LastTokenType() const {
    return rtl::LastTokenKind(FItems);
}

TXLSTokenType TXLSTokenList::NextTokenType(int AIndex) const {
    return rtl::NextTokenKind(FItems, AIndex);
}

void TXLSTokenList::Dump(std::vector<std::string>& AList) const {
    // Indexed by the distance from xttOpHat, so the texts must stay in the order of the token
    // enum; the second "-" and "+" are the prefix forms.
    static const char* const kOps[] = {"^", "*",  "/", "+",  "-", "-",  "+", "&",
                                       "=", "<>", "<", "<=", ">", ">=", "%", ":"};
    for (const TXLSToken& t : FItems) {
        std::string s;
        switch (t.TokenType) {
        case xttNone:
            s = "[unknown] " + ToUtf8(std::u16string(1, t.vChar));
            break;
        case xttWhitespace:
            s = "[whitespace] " + std::to_string(t.vInteger);
            break;
        case xttSpace:
            s = "[space] " + std::to_string(t.vInteger);
            break;
        case xttComma:
            s = "[arg sep]";
            break;
        case xttColon:
            s = "[colon]";
            break;
        case xttSemicolon:
            s = "[row sep]";
            break;
        case xttExclamation:
            s = "[!]";
            break;
        case xttLPar:
            s = "[(]";
            break;
        case xttRPar:
            s = "[)]";
            break;
        case xttRSqBracket:
            s = "[]]";
            break;
        case xttConstLogicalTrue:
            s = "[bool] TRUE";
            break;
        case xttConstLogicalFalse:
            s = "[bool] FALSE";
            break;
        case xttConstString:
            s = "[const str] " + t.vStr;
            break;
        case xttConstArrayBegin:
            s = "[array] {";
            break;
        case xttConstArrayEnd:
            s = "[array] }";
            break;
        case xttConstNumber:
            s = "[const num] " + XmlFloatToStr(t.vFloat);
            break;
        case xttOpISect:
            s = "[op] {Intersect}";
            break;
        case xttRelCol:
        case xttAbsCol:
            s = "[col] " + std::to_string(t.vInteger);
            break;
        case xttRelRow:
        case xttAbsRow:
            // Rows are printed one-based as in the formula text, whereas the column above keeps
            // its zero-based number.
            s = "[row] " + std::to_string(t.vInteger + 1);
            break;
        case xttName:
            s = "[name] " + t.vStr;
            break;
        case xttFuncName:
            s = "[function] " + t.vStr;
            break;
        case xttSheetName:
            s = "[sheet name] " + t.vStr;
            break;
        case xttWorkbookName:
            s = "[workbook name] " + t.vStr;
            break;
        case xttTable:
            s = "[table] " + t.vStr;
            break;
        case xttTableCol:
            s = "[table col] " + t.vStr;
            break;
        case xttTableSpecial:
            s = "[table special] " + t.vStr;
            break;
        default:
            // Operators and error constants are recognized by enum range. The + 1 is needed
            // because the error names are indexed by error ordinal, which starts at 1 for the null
            // error.
            if (t.TokenType >= xttOpHat && t.TokenType <= xttOpRange)
                s = std::string("[op] ") + kOps[t.TokenType - xttOpHat];
            else if (t.TokenType >= xttConstErrNull && t.TokenType <= xttConstErrGettingData)
                s = Xc12CellErrorNames[t.TokenType - xttConstErrNull + 1];
            else
                s = "_DUMP_ERROR_";
        }
        AList.push_back(std::move(s));
    }
}

// ---- TXLSTokenizer: cursor helpers -----------------------------------------------------------

TXLSTokenizer::TXLSTokenizer(const TQvGDIErrorManager* AErrors) : FErrors(AErrors) {}

void TXLSTokenizer::SetFormula(std::string_view AText) {
    // From here on indices count UTF-16 code units, not bytes of AText. Parse trims FFormula in
    // place, so a new text has to come in through here.
    FFormula = rtl::Utf8ToUtf16(AText);
    FIndex = 0;
}

void TXLSTokenizer::SetStrictMode(bool AValue) {
    FStrictMode = AValue;
    // Both separators come from one settings object, so the meaning of a formula such as "1,5"
    // depends on the mode set before Parse.
    const rtl::TFormatSettings& fs =
        AValue ? rtl::TFormatSettings::Invariant() : rtl::TFormatSettings::User();
    FDecimalSep = static_cast<char16_t>(fs.DecimalSeparator);
    FListSep = static_cast<char16_t>(fs.ListSeparator);
    // A locale whose list separator is its decimal separator would make numbers unreadable.
    if (FListSep == FDecimalSep) FListSep = FDecimalSep == u',' ? u';' : u',';
}

bool TXLSTokenizer::NextCharsIs(std::u16string_view s) const {
    // The index is clamped because substr throws when the start lies beyond the end; at the end of
    // the formula the comparison then runs on an empty text.
    return std::u16string_view(FFormula).substr(std::min(FIndex, FFormula.size())).starts_with(s);
}

TXLSTokenPos TXLSTokenizer::AnchorPos(std::size_t AAnchor) const {
    // One-based, inclusive range from the anchor to the last character read. A name at indices 2
    // to 4 leaves FIndex at 5 and gives {3, 5}. Leading blanks are already cut off by Parse, so
    // they do not count.
    return {Pos16(static_cast<int>(AAnchor) + 1), Pos16(static_cast<int>(FIndex))};
}

std::string TXLSTokenizer::AnchorLink(std::size_t AAnchor) const {
    // The source text between the anchor and the cursor, with quotes and escapes as written. The
    // cursor must not stand before the anchor.
    return ToUtf8(std::u16string_view(FFormula).substr(AAnchor, FIndex - AAnchor));
}

// Only the first error of a formula is reported (all are counted): a long run of bad
// characters gives one message, not one per character.
void TXLSTokenizer::Error(int ACode, const std::string& AMessage) {
    // Without an error manager the error is still counted.
    if (FErrorCount++ == 0 && FErrors) FErrors->Error(AMessage, ACode);
}

// ---- Parse -----------------------------------------------------------------------------------

std::unique_ptr<TXLSTokenList> TXLSTokenizer::Parse() {
    // Returns nullptr for a formula without a character above the blank. Otherwise it trims the
    // text, lets DoToken read until the end or an abort, and has PostCheck settle the blanks.
    // Errors go to the error manager; the list is returned even when there were some, so a result
    // is no proof of a valid formula.
    bool blank = true;
    for (char16_t c : FFormula)
        if (c > u' ') blank = false;
    if (blank) return nullptr;
    FTokenList = std::make_unique<TXLSTokenList>();
    FDepth = -1; // the outermost expression is level 0
    FAborted = false;
    FErrorCount = 0;
    FSteps = 0;
    // These are indices into the text of one formula, kept by TryPlainSheetPrefix and
    // TryA1Reference to avoid repeated scans. Values left from an earlier formula would make those
    // methods miss a sheet prefix or misjudge a call.
    FNoSheetBefore = FNameRunFrom = FNameRunEnd = 0;
    std::size_t lead = 0;
    // At least one character above the blank exists here, so neither this loop nor the one for
    // trailing blanks can use up the whole text.
    while (lead < FFormula.size() && IsBlank(FFormula[lead]))
        ++lead;
    if (lead > 0) {
        // Leading blanks cannot be an intersection, so they are final white space from the start.
        FTokenList->AddSpace(static_cast<int32_t>(lead), true);
        FFormula.erase(0, lead);
    }
    std::size_t trail = 0;
    while (trail < FFormula.size() && IsBlank(FFormula[FFormula.size() - 1 - trail]))
        ++trail;
    FFormula.resize(FFormula.size() - trail);
    FIndex = 0;
    while (!IsEOF() && !FAborted)
        DoToken();
    PostCheck();
    // Added after PostCheck, so trailing blanks keep the type xttSpace and are not judged as an
    // intersection.
    if (trail > 0 && trail < FFormula.size())
        FTokenList->AddSpace(static_cast<int32_t>(trail), false);
    return std::move(FTokenList);
}

void TXLSTokenizer::DoToken() {
    // A run of blanks between two expressions becomes one token with its length. Line breaks are
    // taken here, while TryInfixOperator reads plain blanks inside an expression.
    if (IsBlank(CurrChar())) {
        std::size_t start = FIndex;
        while (IsBlank(CurrChar()))
            Eat(1);
        FTokenList->AddSpace(static_cast<int32_t>(FIndex - start), false);
        return;
    }
    // Reached when no rule takes the character or an operand is missing: "1+" ends here with error
    // 4006, because the operator was read but nothing followed. Eating one character makes sure
    // that the loop in Parse moves on.
    if (!TryExpression() && !FAborted) {
        Error(4006);
        FTokenList->AddUnknown(CurrChar(), Pos());
        Eat(1);
    }
}

bool TXLSTokenizer::Enter() {
    // A caller that gets true has to lower FDepth again when it is done. On failure the cursor is
    // put at the end and FAborted is set, so the callers unwind without reading more; the raised
    // FDepth does not matter, since Parse resets it.
    if (++FDepth <= MaxDepth) return true;
    Error(4009, "nesting deeper than " + std::to_string(MaxDepth) + " levels");
    FAborted = true;
    FIndex = FFormula.size();
    return false;
}

// Every way to nest (parentheses, argument lists, prefix operators, arrays, table parts) passes
// through here or TryArray, so one depth limit bounds the recursion. What follows an infix
// operator, a list separator or a blank is read by the loop, not by recursion: a list of 70,000
// arguments costs no stack.
bool TXLSTokenizer::TryExpression() {
    if (FAborted || !Enter()) return false;
    bool ok = false, comma = false;
    while (ExpressionStep(ok, comma)) {
    }
    --FDepth;
    // A run that ended on a list separator counts as read. Without that, a formula ending in a
    // separator would be reported by DoToken as an unknown character.
    return ok || comma;
}

// Returns true when a separator, blank or infix operator was read and an operand may follow, false
// when the expression is finished; AOk then tells whether it ended in an operand. The order of the
// tests decides the meaning: a sign is tried as a prefix before it is tried as an infix operator,
// and names come last because constants such as TRUE would also pass as names.
bool TXLSTokenizer::ExpressionStep(bool& AOk, bool& AComma) {
    AOk = false;
    if (FAborted) return false;
    if (CurrChar() == u'(') {
        AOk = TryParentheses();
        return false;
    }
    if (TryConstant()) return AOk = true, false;
    if (FAborted) return false;
    // The last token settles the role of a sign: in "1-2" the number before it makes it a
    // subtraction, in "(-2" the parenthesis makes it a prefix.
    if (AllowsPrefix(FTokenList->LastTokenType()) && (CurrChar() == u'-' || CurrChar() == u'+')) {
        if (TryPrefixOperator()) return AOk = true, false;
        if (FAborted) return false;
    }
    if (CurrChar() == FListSep) {
        FTokenList->Add(xttComma, Pos());
        Eat(1);
        AComma = true;
        return true;
    }
    if (TryInfixOperator()) return true;
    if (FAborted) return false;
    if (CurrChar() == u'%') {
        FTokenList->Add(xttOpPercent, Pos());
        Eat(1);
        return AOk = true, false;
    }
    AOk = TryCellReference() || TryTableParts();
    return false;
}

bool TXLSTokenizer::TryParentheses() {
    int pos = Pos();
    Eat(1);
    // A name directly before "(" turns into the function token and stands for the parenthesis too,
    // so "SUM(1)" gives function, number, ")" while "(1)" gives "(", number, ")". In "SUM (1)" the
    // last token is a space, so an ordinary parenthesis is added.
    TXLSToken* last = FTokenList->Last();
    if (last && last->TokenType == xttName && XLSIsFuncName(rtl::Utf8ToUtf16(last->vStr)))
        last->TokenType = xttFuncName;
    else
        FTokenList->Add(xttLPar, pos);
    // Each call reads one operand with the separators and operators before it, so the loop runs
    // through a whole argument list at the same depth.
    while (TryExpression()) {
    }
    if (FAborted) return false;
    bool closed = CurrChar() == u')';
    if (closed)
        FTokenList->Add(xttRPar, Pos());
    else
        Error(4007, ToUtf8(FFormula));
    Eat(1);
    return closed;
}

bool TXLSTokenizer::TryPrefixOperator() {
    bool minus = CurrChar() == u'-';
    FTokenList->Add(minus ? xttOpUMinus : xttOpUPlus, Pos());
    Eat(1);
    // The operand is read by recursion, so each sign costs a level: "--1" uses levels 0, 1 and 2.
    bool ok = TryExpression();
    if (!ok && !FAborted) Error(4008, "-");
    return ok;
}

// Reads an infix operator or one blank; the operand after it is read by the caller's loop.
bool TXLSTokenizer::TryInfixOperator() {
    struct Op {
        std::u16string_view Text;
        TXLSTokenType Type;
    };
    // The first match wins, so the two-character operators must stand before "<" and ">";
    // otherwise "<=" would be read as "<" followed by "=".
    static constexpr Op kOps[] = {
        {u"^", xttOpHat},           {u"*", xttOpMult},      {u"/", xttOpDiv},
        {u"+", xttOpPlus},          {u"-", xttOpMinus},     {u"&", xttOpAmp},
        {u"=", xttOpEqual},         {u"<>", xttOpNotEqual}, {u"<=", xttOpLessEqual},
        {u">=", xttOpGreaterEqual}, {u"<", xttOpLess},      {u">", xttOpGreater},
        {u":", xttOpRange}};
    if (CurrChar() == u' ') {
        Eat(1);
        // Consecutive blanks are merged into one token that carries their number, since PostCheck
        // looks just at the direct neighbours of a space.
        TXLSToken* last = FTokenList->Last();
        if (last && last->TokenType == xttSpace)
            ++last->vInteger;
        else
            FTokenList->AddSpace(1, false);
        return true;
    }
    for (const Op& op : kOps) {
        if (NextCharsIs(op.Text)) {
            FTokenList->Add(op.Type, Pos());
            Eat(op.Text.size());
            return true;
        }
    }
    return false;
}

// ---- Constants -------------------------------------------------------------------------------

bool TXLSTokenizer::TryConstant() {
    std::size_t start = FIndex;
    for (bool value : {true, false}) {
        std::u16string_view text = value ? u"TRUE" : u"FALSE";
        if (NextCharsIs(text)) {
            Eat(text.size());
            FTokenList->AddConstLogical(value, AnchorPos(start));
            return true;
        }
    }
    // The row range must come before the number: in "3:5" TryNumber would take the 3 as a constant
    // and leave ":5" behind.
    return TryRowRange() || TryNumber() || TryString() || TryArray() || TryError();
}

// An error literal ("#N/A", "#NULL!", ...; letters in either case) becomes an error constant.
bool TXLSTokenizer::TryError() {
    if (CurrChar() != u'#') return false;
    const std::size_t start = FIndex;
    for (int e = errNull; e <= errGettingData; ++e) {
        const std::string_view name = Xc12CellErrorNames[e];
        // A name longer than the rest of the formula is passed over, which keeps the comparison
        // below inside the text.
        if (FFormula.size() - FIndex < name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            const char16_t c = FFormula[FIndex + i];
            // The formula's letter is raised before the comparison, so the names in the table have
            // to be upper case. The test for c < 0x80 keeps the argument of toupper within the
            // values it is defined for.
            same = c < 0x80 && std::toupper(static_cast<int>(c)) == name[i];
        }
        if (!same) continue;
        Eat(name.size());
        // Works because the error constants follow each other in the token enum in the same order
        // as the error ordinals.
        FTokenList->Add(static_cast<TXLSTokenType>(xttConstErrNull + e - errNull),
                        AnchorPos(start));
        return true;
    }
    return false;
}

// Reads an optional "$" and a row number and gives it zero-based: "$5" sets AAbs and makes ARow 4.
// On failure the cursor returns to where it was, but AAbs may already have changed.
bool TXLSTokenizer::ReadRow(bool& AAbs, int32_t& ARow) {
    std::size_t start = FIndex;
    AAbs = CurrChar() == u'$';
    if (AAbs) Eat(1);
    std::size_t digits = FIndex;
    // Nine digits at most, so the sum stays below 2^31; a tenth digit is left standing and makes
    // the test below reject the number.
    while (IsDigit(CurrChar()) && FIndex - digits < 9)
        Eat(1);
    int32_t row = 0;
    for (std::size_t i = digits; i < FIndex; ++i)
        row = row * 10 + (FFormula[i] - u'0');
    if (FIndex == digits || row < 1 || row - 1 > 1048576 || IsDigit(CurrChar())) {
        FIndex = start;
        return false;
    }
    ARow = row - 1;
    return true;
}

bool TXLSTokenizer::TryRowRange() {
    std::size_t start = FIndex;
    bool abs1, abs2;
    int32_t row1, row2;
    // Up to this point nothing has been added to the list, so the text can still be read as a
    // plain number.
    if (!ReadRow(abs1, row1) || CurrChar() != u':') {
        FIndex = start;
        return false;
    }
    FTokenList->AddRow(row1, abs1, AnchorPos(start));
    FTokenList->Add(xttColon, Pos());
    Eat(1);
    std::size_t second = FIndex;
    // The first row and the colon are already in the list, so there is no way back: the error is
    // reported and the cursor stays after the colon.
    if (!ReadRow(abs2, row2)) {
        Error(4010);
        return false;
    }
    FTokenList->AddRow(row2, abs2, AnchorPos(second));
    return true;
}

// Accepts "12", "12.", ".5" and an exponent after any of them. The sign is not part of the number;
// it is a token of its own.
bool TXLSTokenizer::TryNumber() {
    std::size_t start = FIndex;
    while (IsDigit(CurrChar()))
        Eat(1);
    bool whole = FIndex > start;
    if (CurrChar() == FDecimalSep) {
        Eat(1);
        std::size_t frac = FIndex;
        while (IsDigit(CurrChar()))
            Eat(1);
        // A separator without a digit on either side is no number; the cursor goes back so that
        // other rules can look at the character.
        if (!whole && FIndex == frac) {
            Error(4003);
            FIndex = start;
            return false;
        }
    } else if (!whole) {
        return false;
    }
    if (CurrChar() == u'E' || CurrChar() == u'e') {
        Eat(1);
        if (CurrChar() == u'+' || CurrChar() == u'-') Eat(1);
        std::size_t exp = FIndex;
        while (IsDigit(CurrChar()))
            Eat(1);
        // Reading goes on after this error: from_chars stops before an exponent without digits, so
        // "1e" still gives the number 1.
        if (FIndex == exp) Error(4002);
    }
    if (CurrChar() == FDecimalSep) {
        // A second decimal separator ("1.2.3") makes no number.
        Error(4006);
        FAborted = true;
        FIndex = FFormula.size();
        return false;
    }
    std::string text = AnchorLink(start);
    // from_chars knows just the point as decimal separator, whatever the locale.
    if (!FStrictMode) std::replace(text.begin(), text.end(), static_cast<char>(FDecimalSep), '.');
    // The text is checked above: from_chars reads any number of digits; beyond the double's
    // range is the error #NUM! (a spreadsheet's answer), far below it 0.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range && BeyondDoubleRange(text)) {
        FTokenList->Add(xttConstErrNum, AnchorPos(start));
        return true;
    }
    // When the number is out of range, from_chars leaves value untouched, so a number that is too
    // small, such as 1e-400, keeps the initial 0.
    if (ec != std::errc() && ec != std::errc::result_out_of_range) value = 0;
    FTokenList->AddConstNumber(value, AnchorPos(start));
    return true;
}

bool TXLSTokenizer::TryString() {
    if (CurrChar() != u'"') return false;
    std::size_t start = FIndex;
    Eat(1);
    std::u16string text;
    bool closed = false;
    while (!IsEOF()) {
        // A doubled quote stands for one quote in the text: the first is skipped and the second
        // appended, so "a""b" gives a"b. A quote followed by anything else ends the text.
        if (CurrChar() == u'"') {
            if (CharAt(FIndex + 1) != u'"') {
                closed = true;
                Eat(1);
                break;
            }
            Eat(1);
        }
        text += CurrChar();
        Eat(1);
    }
    // An unclosed text still becomes a constant with everything up to the end of the formula.
    if (!closed) Error(4004);
    FTokenList->AddConstString(ToUtf8(text), AnchorPos(start));
    return true;
}

// Reads constants with an optional sign, separated by the list separator, in rows separated by
// ";". With a comma as list separator, {1,-2;3} gives the begin token, 1, comma, minus, 2,
// semicolon, 3 and the end token. TryConstant can come back here for an inner brace, hence the
// depth check.
bool TXLSTokenizer::TryArray() {
    if (CurrChar() != u'{') return false;
    if (!Enter()) return false;
    FTokenList->Add(xttConstArrayBegin, Pos());
    Eat(1);
    bool rowsOk = true;
    while (rowsOk) {
        for (;;) {
            if (CurrChar() == u'-' || CurrChar() == u'+') {
                FTokenList->Add(CurrChar() == u'-' ? xttOpUMinus : xttOpUPlus, Pos());
                Eat(1);
            }
            if (!TryConstant()) {
                if (FAborted) return false;
                Error(4005);
                Error(4005);
                Error(4005);
                rowsOk = false;
                break;
            }
            if (CurrChar() != FListSep) break;
            FTokenList->Add(xttComma, Pos());
            Eat(1);
        }
        if (!rowsOk || CurrChar() != u';') break;
        FTokenList->Add(xttSemicolon, Pos());
        Eat(1);
    }
    --FDepth;
    if (CurrChar() != u'}') Error(4005);
    // The end token is added even when the brace is missing, so unless the parse was aborted each
    // begin token has its end.
    FTokenList->Add(xttConstArrayEnd, Pos());
    Eat(1);
    return true;
}

// ---- References and names --------------------------------------------------------------------

bool TXLSTokenizer::TryCellReference() {
    // The prefix is optional and its tokens stay in the list whatever follows, so the start for
    // the retry as a name is taken behind it: "Sheet1!Total" gives the sheet tokens and then a
    // name.
    TrySheetPrefix();
    std::size_t start = FIndex;
    if (TryA1Reference()) {
        // The colon after a cell is stored as xttColon, not as the range operator that
        // TryInfixOperator adds. If no second cell follows, the colon stays and the next
        // expression continues from there.
        if (CurrChar() == u':') {
            FTokenList->Add(xttColon, Pos());
            Eat(1);
            TryA1Reference();
        }
        return true;
    }
    FIndex = start;
    return TryName();
}

bool TXLSTokenizer::TrySheetPrefix() {
    if (CurrChar() == u'\'') return TryQuotedSheetPrefix();
    if (CurrChar() == u'[') {
        std::size_t anchor = FIndex;
        Eat(1);
        std::size_t start = FIndex;
        while (!IsEOF() && !IsOperatorChar(CurrChar()) && !IsWorkbookStop(CurrChar()))
            Eat(1);
        if (FIndex > start && CurrChar() == u']') {
            std::string workbook = AnchorLink(start);
            Eat(1);
            if (TryPlainSheetPrefix(workbook, anchor)) return true;
        }
        // Going back to the "[" lets ExpressionStep try the same text as table parts.
        FIndex = anchor;
        return false;
    }
    return TryPlainSheetPrefix(std::string(), 0);
}

bool TXLSTokenizer::TryPlainSheetPrefix(const std::string& AWorkbook, std::size_t AWorkbookAnchor) {
    // An earlier scan has already passed this place without finding a "!". Skipping it keeps a
    // long formula from being scanned anew for each operand.
    if (FIndex < FNoSheetBefore) return false;
    std::size_t start = FIndex;
    std::size_t colon = std::u16string::npos;
    // The first colon that is not at the start may separate two sheets; another one ends the scan.
    // "Jan:Mar!A1" leaves colon at 3 and the cursor on the "!" at 7.
    while (!IsEOF() && CurrChar() != u'!') {
        char16_t c = CurrChar();
        if (c == u':' && colon == std::u16string::npos && FIndex > start)
            colon = FIndex;
        else if (IsOperatorChar(c) || IsSheetStop(c))
            break;
        Eat(1);
    }
    if (CurrChar() != u'!' || FIndex == start) {
        // From any later start the scan stops here too, unless this is a colon that a start
        // past the first one would take as its own.
        if (CurrChar() != u':') FNoSheetBefore = FIndex;
        FIndex = start;
        return false;
    }
    std::size_t end = FIndex;
    if (!AWorkbook.empty())
        FTokenList->AddStringVal(
            AWorkbook, xttWorkbookName,
            {Pos16(static_cast<int>(AWorkbookAnchor) + 1), Pos16(static_cast<int>(start))});
    std::size_t sheet = start;
    if (colon != std::u16string::npos) {
        // AnchorLink and AnchorPos work up to the cursor, so it is moved to the colon for the
        // first sheet and then back to the "!" for the second.
        FIndex = colon;
        FTokenList->AddStringVal(AnchorLink(start), xttSheetName, AnchorPos(start));
        FTokenList->Add(xttColon, Pos());
        sheet = colon + 1;
        FIndex = end;
    }
    FTokenList->AddStringVal(AnchorLink(sheet), xttSheetName, AnchorPos(sheet));
    FTokenList->Add(xttExclamation, Pos());
    Eat(1);
    return true;
}

// Reads '[book]first:last'! where the workbook and the first sheet are optional. The text is
// collected with doubled quotes reduced to one, then taken apart from the left. On failure the
// cursor is put back on the opening quote.
bool TXLSTokenizer::TryQuotedSheetPrefix() {
    std::size_t anchor = FIndex;
    Eat(1);
    std::u16string text;
    bool closed = false;
    // A quoted prefix (a workbook path and a sheet name) is bounded, so a run of quotes that
    // never closes one costs a bounded look at every quote, not a scan to the end.
    while (!IsEOF() && FIndex - anchor <= MaxQuotedPrefix) {
        if (CurrChar() == u'\'') {
            if (CharAt(FIndex + 1) != u'\'') {
                closed = true;
                Eat(1);
                break;
            }
            Eat(1);
        }
        text += CurrChar();
        Eat(1);
    }
    if (!closed) {
        Error(4013, "'");
        FIndex = anchor;
        return false;
    }
    if (CurrChar() != u'!') {
        Error(4013, "!");
        FIndex = anchor;
        return false;
    }
    // The parts share the position of the whole quoted text, because offsets in the reduced text
    // no longer match those in the formula.
    TXLSTokenPos pos = AnchorPos(anchor);
    if (!text.empty() && text[0] == u'[') {
        std::size_t close = text.find(u']');
        // Rejects a missing "]", an empty workbook name (close is 1 for "[]") and a workbook
        // without a sheet after it.
        if (close == std::u16string::npos || close < 2 || close + 1 >= text.size()) {
            Error(4012);
            FIndex = anchor;
            return false;
        }
        FTokenList->AddStringVal(ToUtf8(text.substr(1, close - 1)), xttWorkbookName, pos);
        text.erase(0, close + 1);
    }
    std::size_t colon = text.find(u':');
    if (colon != std::u16string::npos) {
        if (colon == 0 || colon + 1 == text.size()) {
            Error(4011);
            FIndex = anchor;
            return false;
        }
        FTokenList->AddStringVal(ToUtf8(text.substr(0, colon)), xttSheetName, pos);
        FTokenList->Add(xttColon, pos);
        text.erase(0, colon + 1);
    }
    if (text.empty()) {
        Error(4011);
        FIndex = anchor;
        return false;
    }
    FTokenList->AddStringVal(ToUtf8(text), xttSheetName, pos);
    FTokenList->Add(xttExclamation, Pos());
    Eat(1);
    return true;
}

// Reads letters of either case as a base-26 number with A = 1 and gives it zero-based: "AB" is 1 *
// 26 + 2 = 28, so ACol is 27. "XFD" gives 16383, the last column accepted. On failure the cursor
// is put back.
bool TXLSTokenizer::ReadColumn(bool& AAbs, int32_t& ACol) {
    std::size_t start = FIndex;
    AAbs = CurrChar() == u'$';
    if (AAbs) Eat(1);
    std::size_t letters = FIndex;
    int32_t col = 0;
    // A fourth letter is read just so that n > 3 can reject it; otherwise the first three letters
    // of a longer name would pass as a column.
    while (IsAlpha(CurrChar()) && FIndex - letters < 4) {
        col = col * 26 + ((CurrChar() | 0x20) - u'a' + 1);
        Eat(1);
    }
    std::size_t n = FIndex - letters;
    if (n == 0 || n > 3 || col - 1 > 16383) {
        FIndex = start;
        return false;
    }
    ACol = col - 1;
    return true;
}

// Reads a column range such as "A:C" or a cell such as "B7". Tokens are added after the whole form
// has matched, so on failure the list is unchanged and TryCellReference can read the same text as
// a name.
bool TXLSTokenizer::TryA1Reference() {
    std::size_t start = FIndex;
    // A name directly followed by "(" is a call, whatever its shape (LOG10, ATAN2). Every
    // position of a run of name characters has the run's end, so a run is measured once.
    if (FIndex < FNameRunFrom || FIndex >= FNameRunEnd) {
        FNameRunFrom = FNameRunEnd = FIndex;
        while (IsNameChar(CharAt(FNameRunEnd))) {
            ++FNameRunEnd;
            ++FSteps;
        }
    }
    const std::size_t i = FNameRunEnd;
    if (i > FIndex && CharAt(i) == u'(') return false;
    bool colAbs, rowAbs;
    int32_t col, row;
    if (ReadColumn(colAbs, col)) {
        TXLSTokenPos colPos = AnchorPos(start);
        if (CurrChar() == u':') {
            std::size_t colon = FIndex;
            Eat(1);
            std::size_t second = FIndex;
            bool abs2;
            int32_t col2;
            // The second column must not run on into a name character: "A:B2" is not a column
            // range. The cursor then returns to the colon.
            if (ReadColumn(abs2, col2) && !IsNameChar(CurrChar())) {
                FTokenList->AddCol(col, colAbs, colPos);
                FTokenList->Add(xttColon, static_cast<int>(colon) + 1);
                FTokenList->AddCol(col2, abs2, AnchorPos(second));
                return true;
            }
            FIndex = colon;
        }
        std::size_t rowStart = FIndex;
        // A name character after the row means that the text is a name which merely begins like a
        // cell, for example "AB12_x".
        if (ReadRow(rowAbs, row) && !IsNameChar(CurrChar())) {
            FTokenList->AddCol(col, colAbs, colPos);
            FTokenList->AddRow(row, rowAbs, AnchorPos(rowStart));
            return true;
        }
    }
    FIndex = start;
    return false;
}

bool TXLSTokenizer::TryName() {
    char16_t c = CurrChar();
    if (!IsLetter(c) && c != u'_' && c != u'\\') return false;
    std::size_t start = FIndex;
    Eat(1);
    while (IsLetter(CurrChar()) || CurrChar() == u'_' || CurrChar() == u'.')
        Eat(1);
    // The token starts as a plain name. A "[" right after it makes it a table below, and a "("
    // makes it a function in TryParentheses.
    FTokenList->AddStringVal(AnchorLink(start), xttName, AnchorPos(start));
    if (CurrChar() == u'[') TryTableRef();
    return true;
}

// ---- Table references ------------------------------------------------------------------------

bool TXLSTokenizer::TryTableRef() {
    // The caller must just have added the name token, since the last token is retyped.
    // "Table[Sales]" gives the table, the column and the closing bracket; the doubled form
    // "Table[[#Totals],[Sales]]" goes through TryTableParts first.
    FTokenList->Last()->TokenType = xttTable;
    Eat(1);
    if (!TryTableParts()) TryTableCol();
    if (CurrChar() == u']') {
        Eat(1);
        FTokenList->AddTableEnd();
    }
    return true;
}

// Reads a list of bracketed parts; the outer closing bracket is left to TryTableRef. It returns
// false just when no "[" follows, with the skipped blanks given back. ExpressionStep also calls it
// directly, for brackets without a table name before them.
bool TXLSTokenizer::TryTableParts() {
    auto skipSpaces = [this] {
        while (CurrChar() == u' ')
            Eat(1);
    };
    std::size_t start = FIndex;
    skipSpaces();
    if (CurrChar() != u'[') {
        FIndex = start;
        return false;
    }
    while (CurrChar() == u'[') {
        Eat(1);
        if (!TryTableCol() || CurrChar() != u']') return true;
        Eat(1);
        skipSpaces();
        char16_t c = CurrChar();
        // Inside table brackets the separator is the comma itself, independent of the list
        // separator of the locale.
        if (c == u',') {
            FTokenList->Add(xttComma, Pos());
            Eat(1);
            skipSpaces();
        } else if (c == u':') {
            FTokenList->Add(xttColon, Pos());
            Eat(1);
        } else if (c == u';') {
            FTokenList->Add(xttSemicolon, Pos());
            Eat(1);
        } else {
            // Any other text after a part, such as an operator, is read as an expression and
            // counts towards the depth limit.
            if (c != u']' && !IsEOF()) TryExpression();
            return true;
        }
    }
    return true;
}

bool TXLSTokenizer::TryTableCol() {
    std::size_t start = FIndex;
    if (CurrChar() == u'#') {
        Eat(1);
        std::size_t text = FIndex;
        while (!IsEOF() && CurrChar() != u']')
            Eat(1);
        if (IsEOF()) return false;
        // The token holds the text without the "#", while its position includes it.
        FTokenList->AddStringVal(AnchorLink(text), xttTableSpecial, AnchorPos(start));
        return true;
    }
    // A single quote escapes the characters that otherwise end a column name. Both characters are
    // stepped over, and the quote stays in the stored text.
    auto escaped = [this] {
        return CurrChar() == u'\'' &&
               std::u16string_view(u"#'[]").find(CharAt(FIndex + 1)) != std::u16string_view::npos;
    };
    int count = 0;
    for (;; ++count) {
        char16_t c = CurrChar();
        if (escaped()) {
            Eat(2);
            continue;
        }
        // The first character is held to stricter rules: a blank, "+" or "-" cannot start a column
        // name but may stand inside it.
        bool ok =
            count == 0
                ? (c > u' ' && std::u16string_view(u"#+-[]").find(c) == std::u16string_view::npos)
                : (c >= u' ' && std::u16string_view(u"#[]").find(c) == std::u16string_view::npos);
        if (IsEOF() || !ok) break;
        Eat(1);
    }
    if (count < 2) {
        FIndex = start;
        return false;
    }
    FTokenList->AddStringVal(AnchorLink(start), xttTableCol, AnchorPos(start));
    return true;
}

// ---- Post-check ------------------------------------------------------------------------------

void TXLSTokenizer::PostCheck() {
    TXLSTokenList& list = *FTokenList;
    // Runs after the whole formula is read, because the meaning of a space depends on the token
    // behind it too. The first and last tokens are left out, as they lack a neighbour.
    for (int i = 1; i + 1 < list.Count(); ++i) {
        TXLSToken& t = list.GetItems(i);
        if (t.TokenType != xttSpace) continue;
        TXLSTokenType before = list.GetItems(i - 1).TokenType;
        TXLSTokenType after = list.GetItems(i + 1).TokenType;
        // Blanks next to a separator, an operator or the inner side of a parenthesis are mere
        // white space; the others are the intersection operator. "A1 B2" has a row before and a
        // column after, so it becomes an intersection, while both blanks in "1 + 2" become white
        // space. The count of blanks stays in the token either way.
        bool white = before == xttComma || before == xttLPar || IsOpType(before) ||
                     before == xttFuncName || after == xttComma || after == xttRPar ||
                     IsOpType(after);
        t.TokenType = white ? xttWhitespace : xttOpISect;
    }
}
