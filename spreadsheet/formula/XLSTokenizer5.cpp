// The formula tokenizer. The text is read as UTF-16 so that positions and limits count as the
// file format does; names and strings go into the list as UTF-8.
#include "spreadsheet/formula/XLSTokenizer5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <array>
#include <charconv>
#include <string_view>

namespace xls {

namespace {

// The blanks allowed between tokens. Parse strips exactly these from both ends, so a tab outside
// quotes is not layout and is read like an ordinary character.
bool IsLayout(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// Letters of names: digits, ASCII letters and every character from 0xC0 up.
bool IsLetter(char16_t c) {
    return IsDigit(c) || IsAsciiLetter(c) || c >= 0xC0;
}
// Digits pass here although a number may begin the same way. That works because Item tries
// Constant before CellReference, so plain numbers have been taken by the time Name asks. A
// backslash may open a name but not continue it; a dot may continue one but not open it.
bool IsNameStart(char16_t c) {
    return IsLetter(c) || c == u'_' || c == u'\\';
}
bool IsNameChar(char16_t c) {
    return IsLetter(c) || c == u'_' || c == u'.';
}
// A cell reference must not run on into one of these (then it is part of a name).
bool IsRefEnd(char16_t c) {
    return c == u'.' || IsDigit(c) || IsAsciiLetter(c) || c == u'_' || c > 127;
}
// What the sheet-prefix scans make of an ASCII character, one table look-up a character: a
// prefix is looked for before every reference and name, so the scan must be cheap.
constexpr std::uint8_t kSheetStop = 1, kSheetBreaker = 2, kBookBreaker = 4, kSheetBang = 8;
// The classes are bits because one character can be in several sets: the apostrophe, for one, ends
// both a sheet scan and a workbook scan. A character left at zero counts as part of a name.
constexpr std::array<std::uint8_t, 128> MakeSheetClasses() {
    std::array<std::uint8_t, 128> t{};
    for (char c : std::string_view(" &*+,-/:<=>^"))
        t[static_cast<std::uint8_t>(c)] |= kSheetStop;
    for (char c : std::string_view("'()?[\\]"))
        t[static_cast<std::uint8_t>(c)] |= kSheetBreaker;
    for (char c : std::string_view("'?[]"))
        t[static_cast<std::uint8_t>(c)] |= kBookBreaker;
    // The "!" needs a bit of its own. With class zero, UnquotedSheet's quick test would pass over
    // it as a name character and miss the end of the prefix.
    t['!'] |= kSheetBang;
    return t;
}
constexpr std::array<std::uint8_t, 128> kSheetClasses = MakeSheetClasses();
// Characters outside ASCII have no table entry and get class zero, so sheet names in any script
// are scanned as plain name characters.
std::uint8_t SheetClass(char16_t c) {
    return c < 128 ? kSheetClasses[c] : 0;
}
bool IsSheetStop(char16_t c) {
    return SheetClass(c) & kSheetStop;
}
bool IsBookBreaker(char16_t c) {
    return SheetClass(c) & kBookBreaker;
}

// The function-name test: "_xlfn." is passed over, then a letter and ".", digits, letters, "_".
bool IsFuncName(std::string_view s) {
    // Later functions and add-in functions carry a prefix in files.
    for (std::string_view p :
         {XLS_FUNC_PREFIX, std::string_view("_xll."), std::string_view("_xlws.")})
        if (s.starts_with(p)) s.remove_prefix(p.size());
    // The loop above takes off each prefix at most once and in its listed order, so a name
    // carrying two of them in that order loses both. What is left must open with an ASCII letter,
    // and a name that was nothing but prefix fails.
    if (s.empty() || !IsAsciiLetter(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s.substr(1))
        if (!(c == '.' || c == '_' || IsDigit(c) || IsAsciiLetter(static_cast<unsigned char>(c))))
            return false;
    return true;
}

constexpr int32_t kMaxRow1 = 1048576; // rows are written 1-based
// The last zero-based column index, compared after the change from letters to index; the row limit
// above is compared with the number as written.
constexpr int32_t kMaxCol = 16383;
// The order matters in three places: ErrorConst passes index + 1 as the error number,
// AddConstError turns that into an offset from xttConstErrNull, and Dump indexes this table by the
// same offset. Reordering the texts without the token types would swap errors silently.
constexpr std::u16string_view kErrorTexts[] = {u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!",
                                               u"#NAME?", u"#NUM!",   u"#N/A",    u"#GETTING_DATA"};

} // namespace

// ---- Token list --------------------------------------------------------------------------------

void TXLSTokenList::Clear() {
    // Tokens and pool go together, because string tokens hold offsets into the pool.
    FItems.clear();
    FPool.clear();
}

// A one-character token starts and ends at the same position. Positions are 1-based and narrowed
// to 16 bits, which relies on Parse's length limit.
TXLSToken& TXLSTokenList::Add(TXLSTokenType AType, int32_t APos) {
    auto p = static_cast<std::uint16_t>(APos);
    return Add(AType, TXLSTokenPos{p, p});
}

// Callers fill in the returned token before they add another one, since the list may move its
// items when it grows.
TXLSToken& TXLSTokenList::Add(TXLSTokenType AType, TXLSTokenPos APos) {
    TXLSToken& t = FItems.emplace_back();
    t.TokenType = AType;
    t.Pos = APos;
    return t;
}

void TXLSTokenList::AddUnknown(char16_t AChar, int32_t APos) {
    TXLSToken& t = Add(xttNone, APos);
    t.ValueType = xtvtChar;
    t.vChar = AChar;
}

// Carries a count instead of a text position. xttWhitespace is layout with no meaning; xttSpace is
// still undecided until FinalCheck looks at its neighbours.
void TXLSTokenList::AddSpace(int32_t ACount, bool AIsWhitespace) {
    TXLSToken& t = Add(AIsWhitespace ? xttWhitespace : xttSpace, TXLSTokenPos{});
    t.ValueType = xtvtInteger;
    t.vInteger = ACount;
}

// Error numbers run from 1 in the order of kErrorTexts. Number 4 (#REF!) becomes xttConstErrNull +
// 3; number 1 and anything outside 1 to 8 become xttConstErrNull.
void TXLSTokenList::AddConstError(int32_t AError, TXLSTokenPos APos) {
    auto type = AError >= 2 && AError <= 8
                    ? static_cast<TXLSTokenType>(xttConstErrNull + AError - 1)
                    : xttConstErrNull;
    Add(type, APos);
}

void TXLSTokenList::AddConstLogical(bool AValue, TXLSTokenPos APos) {
    Add(AValue ? xttConstLogicalTrue : xttConstLogicalFalse, APos);
}

void TXLSTokenList::AddConstNumber(double AValue, TXLSTokenPos APos) {
    TXLSToken& t = Add(xttConstNumber, APos);
    t.ValueType = xtvtFloat;
    t.vFloat = AValue;
}

void TXLSTokenList::AddStringVal(TXLSTokenType AType, std::string_view AValue, TXLSTokenPos APos) {
    TXLSToken& t = Add(AType, APos);
    SetString(t, AValue);
}

// The token keeps offset and length, not a pointer, so it stays valid when the pool is reallocated
// by later strings. The length is in UTF-8 bytes, while token positions count UTF-16 units.
void TXLSTokenList::SetString(TXLSToken& AToken, std::string_view AValue) {
    AToken.ValueType = xtvtString;
    AToken.StrOffs = static_cast<std::uint32_t>(FPool.size());
    AToken.StrLen = static_cast<std::uint32_t>(AValue.size());
    FPool.append(AValue);
}

void TXLSTokenList::AddCol(int32_t ACol, bool AAbsolute, TXLSTokenPos APos) {
    TXLSToken& t = Add(AAbsolute ? xttAbsCol : xttRelCol, APos);
    t.ValueType = xtvtInteger;
    t.vInteger = ACol;
}

void TXLSTokenList::AddRow(int32_t ARow, bool AAbsolute, TXLSTokenPos APos) {
    TXLSToken& t = Add(AAbsolute ? xttAbsRow : xttRelRow, APos);
    t.ValueType = xtvtInteger;
    t.vInteger = ARow;
}

// The value is kept as it stands in the text: a signed distance for the relative form, the written
// number for the absolute one. The A1 adders take zero-based indexes instead. No position is
// recorded.
void TXLSTokenList::AddR1C1Col(int32_t ACol, bool AAbsolute) {
    TXLSToken& t = Add(AAbsolute ? xttR1C1AbsCol : xttR1C1RelCol, TXLSTokenPos{});
    t.ValueType = xtvtInteger;
    t.vInteger = ACol;
}

void TXLSTokenList::AddR1C1Row(int32_t ARow, bool AAbsolute) {
    TXLSToken& t = Add(AAbsolute ? xttR1C1AbsRow : xttR1C1RelRow, TXLSTokenPos{});
    t.ValueType = xtvtInteger;
    t.vInteger = ARow;
}

void TXLSTokenList::AddTableEnd(int32_t APos) {
    Add(xttRSqBracket, APos);
}

TXLSTokenType TXLSTokenList::LastTokenType() const {
    return rtl::LastTokenKind(FItems);
}

TXLSTokenType TXLSTokenList::NextTokenType(int32_t AIndex) const {
    return rtl::NextTokenKind(FItems, AIndex);
}

void TXLSTokenList::Dump(std::vector<std::string>& AList) const {
    // Indexed by the distance from xttOpHat, so the entries must follow the token types from
    // xttOpHat to xttOpISect one for one.
    static const char* const kOps[] = {"^",  "*", "/",  "+", "-",  "u-", "u+", "&",          "=",
                                       "<>", "<", "<=", ">", ">=", "%",  ":",  "{Intersect}"};
    for (const TXLSToken& t : FItems) {
        std::string s;
        std::string v(TokenAsString(t));
        switch (t.TokenType) {
        case xttWhitespace:
            s = "[WS] \"" + std::to_string(t.vInteger) + "\"";
            break;
        case xttSpace:
            s = "[space * " + std::to_string(t.vInteger) + "]";
            break;
        case xttComma:
            s = "[arg sep]";
            break;
        case xttColon:
            s = ":";
            break;
        case xttSemicolon:
            s = ";";
            break;
        case xttExclamation:
            s = "!";
            break;
        case xttLPar:
            s = "(";
            break;
        case xttRPar:
            s = ")";
            break;
        case xttLSqBracket:
            s = "[";
            break;
        case xttRSqBracket:
            s = "]";
            break;
        case xttAphostrophe:
            s = "'";
            break;
        case xttConstLogicalTrue:
            s = "[bool] TRUE";
            break;
        case xttConstLogicalFalse:
            s = "[bool] FALSE";
            break;
        case xttConstString:
            s = "[const] " + v;
            break;
        case xttConstNumber:
            s = "[const num] " + rtl::FloatToStr(t.vFloat);
            break;
        case xttConstArrayBegin:
            s = "[array] {";
            break;
        case xttConstArrayEnd:
            s = "[array] }";
            break;
        case xttRelCol:
        case xttAbsCol:
            s = std::string("[col] ") + (t.TokenType == xttAbsCol ? "$" : "");
            {
                std::string letters;
                // Column letters are base 26 without a zero digit, hence the - 1 in both steps.
                // Index 27 gives c = 28: 27 % 26 = 1 is "B", then c = 27 / 26 = 1 gives "A" in
                // front, so "AB".
                for (int32_t c = t.vInteger + 1; c > 0; c = (c - 1) / 26)
                    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
                s += letters;
            }
            break;
        case xttRelRow:
        case xttAbsRow:
            s = std::string("[row] ") + (t.TokenType == xttAbsRow ? "$" : "") +
                std::to_string(t.vInteger + 1);
            break;
        case xttR1C1RelCol:
            s = "[col] C[" + std::to_string(t.vInteger) + "]";
            break;
        case xttR1C1AbsCol:
            s = "[col] C" + std::to_string(t.vInteger);
            break;
        case xttR1C1RelRow:
            s = "[row] R[" + std::to_string(t.vInteger) + "]";
            break;
        case xttR1C1AbsRow:
            s = "[row] R" + std::to_string(t.vInteger);
            break;
        case xttName:
            s = "[name] " + v;
            break;
        case xttFuncName:
            s = "[function] " + v + "(";
            break;
        case xttSheetName:
            s = "[sheet name] " + v;
            break;
        case xttWorkbookName:
            s = "[workbook name] " + v;
            break;
        case xttTable:
            s = "[table] " + v;
            break;
        case xttTableCol:
            s = "[table col] " + v;
            break;
        case xttTableSpecial:
            s = "[table special] " + v;
            break;
        default:
            if (t.TokenType >= xttConstErrNull && t.TokenType <= xttConstErrGettingData)
                s = rtl::Utf16ToUtf8(kErrorTexts[t.TokenType - xttConstErrNull]);
            else if (t.TokenType >= xttOpHat && t.TokenType <= xttOpISect)
                s = std::string("[op] ") + kOps[t.TokenType - xttOpHat];
            else
                s = "_DUMP_ERROR_";
        }
        AList.push_back(std::move(s));
    }
}

// ---- Tokenizer ---------------------------------------------------------------------------------

TXLSTokenizer::TXLSTokenizer(TXLSErrorManager* AErrors) : FErrors(AErrors) {}

void TXLSTokenizer::SetFormula(std::string_view AFormula) {
    // Nearly every formula is ASCII: widened in place into the text kept from the last one.
    FText.resize(AFormula.size());
    // The first byte of 0x80 or more drops the widened part and converts the whole formula again,
    // because one UTF-8 sequence can span several bytes and its units would not line up with the
    // byte index.
    for (std::size_t i = 0; i < AFormula.size(); ++i) {
        const auto c = static_cast<unsigned char>(AFormula[i]);
        if (c >= 0x80) {
            FText = rtl::Utf8ToUtf16(AFormula);
            break;
        }
        FText[i] = c;
    }
    FIndex = 0;
}

// Strict mode fixes the separators to "." and "," whatever the user's settings are; otherwise they
// come from AUser. Number, the argument lists and the array rows all read these two fields, so set
// the mode before Parse.
void TXLSTokenizer::SetStrictMode(bool AValue, const rtl::TFormatSettings& AUser) {
    FStrictMode = AValue;
    FDecimalSep = AValue ? u'.' : static_cast<char16_t>(AUser.DecimalSeparator);
    FListSep = AValue ? u',' : static_cast<char16_t>(AUser.ListSeparator);
}

// The count does more than record: Parse, Expression and Group look at it to stop reading after
// the first failure.
void TXLSTokenizer::Error(int32_t ANumber, const std::string& AText) {
    ++FErrorCount;
    FErrors->Error(AText, ANumber);
}

// Turns a half-open range of zero-based indexes into 1-based positions with both ends included: 0
// and 3 become 1 to 3. An empty range gives the single position AFrom + 1.
TXLSTokenPos TXLSTokenizer::Span(std::size_t AFrom, std::size_t ATo) const {
    auto p1 = static_cast<std::uint16_t>(AFrom + 1);
    auto p2 = static_cast<std::uint16_t>(ATo > AFrom ? ATo : AFrom + 1);
    return TXLSTokenPos{p1, p2};
}

// Copies unit by unit while the text is ASCII and hands the whole range to the converter at the
// first other unit. ATo is exclusive, and AFrom must not lie past the end of the text, or substr
// throws.
std::string TXLSTokenizer::Utf8(std::size_t AFrom, std::size_t ATo) const {
    const std::u16string_view v = std::u16string_view(FText).substr(AFrom, ATo - AFrom);
    std::string s(v.size(), '\0');
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] >= 0x80) return rtl::Utf16ToUtf8(v);
        s[i] = static_cast<char>(v[i]);
    }
    return s;
}

// False means that nothing was tokenized: an empty or blank formula, which reports no error, or
// one that is too long, which does. True does not mean success, since syntax errors leave a
// partial list and show in the error count. The text is trimmed in place, so call SetFormula again
// before another Parse.
bool TXLSTokenizer::Parse(TXLSTokenList& AList) {
    AList.Clear();
    FErrorCount = 0;
    auto blankOrCtl = [](char16_t c) { return c <= u' '; };
    std::size_t b = 0, e = FText.size();
    while (b < e && blankOrCtl(FText[b]))
        ++b;
    while (e > b && blankOrCtl(FText[e - 1]))
        --e;
    if (b == e) return false;
    if (FText.size() > XLS_MAX_FORMULA_LEN) {
        Error(4006, "formula longer than " + std::to_string(XLS_MAX_FORMULA_LEN) + " characters");
        return false;
    }
    FList = &AList;
    FDepth = 0;
    FErrorCount = 0;
    // The blank test above has found at least one character that is not blank, so neither loop can
    // use up the text. For two blanks, A1 and one blank, lead is 2, trail is 1 and the text left
    // is A1.
    std::size_t lead = 0, trail = 0;
    while (lead < FText.size() && IsLayout(FText[lead]))
        ++lead;
    if (lead > 0) {
        AList.AddSpace(static_cast<int32_t>(lead), true);
        // Erasing the leading layout moves the rest to index 0, so the positions in tokens and
        // messages count from the first character kept.
        FText.erase(0, lead);
    }
    while (trail < FText.size() && IsLayout(FText[FText.size() - 1 - trail]))
        ++trail;
    FText.resize(FText.size() - trail);
    FIndex = 0;
    while (!AtEnd() && FErrorCount == 0) // one message per formula
        Token();
    // Needs the finished list, because a blank is judged by the token after it as well as the one
    // before. The trailing blanks are added afterwards and remain xttSpace.
    FinalCheck();
    if (trail > 0) AList.AddSpace(static_cast<int32_t>(trail), false);
    FList = nullptr;
    return true;
}

// One step of Parse's loop: a run of layout, a run of items, or one unreadable character. A
// surplus closing parenthesis ends up in the last case, since Item does not accept it: for 1) the
// message is ")" at 2.
void TXLSTokenizer::Token() {
    std::size_t start = FIndex;
    while (!AtEnd() && IsLayout(Cur()))
        ++FIndex;
    if (FIndex > start) {
        FList->AddSpace(static_cast<int32_t>(FIndex - start), false);
        return;
    }
    if (Expression()) return;
    // Nothing could be read here: an error with the character and its position.
    std::string what = Utf8(FIndex, FIndex + 1);
    what.insert(0, 1, '"');
    what += "\" at " + std::to_string(FIndex + 1);
    Error(4006, what);
    FList->AddUnknown(Cur(), static_cast<int32_t>(FIndex + 1));
    ++FIndex;
}

// A run of items; loops instead of recursing so that long operator chains and argument lists
// cost no stack.
bool TXLSTokenizer::Expression() {
    // True when at least one item was read. The loop also ends at a character that no item
    // accepts, such as the closing parenthesis that Group is waiting for.
    bool any = false;
    while (!AtEnd() && FErrorCount == 0 && Item())
        any = true;
    return any;
}

// Whether a token of that kind ends an operand (so that an infix or postfix operator may follow,
// and another operand may not).
static bool EndsOperand(TXLSTokenType t) {
    // The range tests depend on the order of the token types. xttConstArrayBegin lies among the
    // constants but opens an operand, so it is taken out. The closing square bracket counts
    // because it ends a table reference.
    return (t >= xttConstErrNull && t <= xttConstNumber && t != xttConstArrayBegin) ||
           t == xttRPar || t == xttRSqBracket || t == xttOpPercent || t == xttTableCol ||
           t == xttTableSpecial || (t >= xttRelCol && t <= xttR1C1AbsRow) || t == xttName;
}

// Reads one operand, operator, separator or group; the order of the attempts decides the meaning.
// Constants go before references so that 1:3 is a row range and TRUE a logical. The prefix sign
// goes before the infix one, and PrefixOp refuses after an operand, which leaves the minus of 1-2
// to InfixOp.
bool TXLSTokenizer::Item() {
    // Two operands with nothing between them, or an operator without its left operand, are
    // errors here rather than token lists the encoder would have to second-guess.
    const TXLSToken* last = FList->Last();
    // Looks at the very last token, so a blank between two operands is no error here: in A1 B1 the
    // last token is a space, and FinalCheck makes it the intersection operator.
    bool adjacent = last && EndsOperand(last->TokenType);
    bool afterOperand = EndsOperand(FList->LastTokenType());
    auto operand = [&] {
        if (adjacent) Error(4006, "missing operator at " + std::to_string(FIndex + 1));
    };
    if (Cur() == u'(') {
        // A name directly before the parenthesis is a function call, the one case where an operand
        // may touch a group.
        if (!(last && last->TokenType == xttName)) operand();
        return Group();
    }
    std::size_t before = FIndex;
    if (Constant()) {
        if (FIndex > before) operand();
        return true;
    }
    if (PrefixOp()) return true;
    if (Cur() == FListSep) {
        FList->Add(xttComma, static_cast<int32_t>(FIndex + 1));
        ++FIndex;
        return true;
    }
    // Without a left operand the infix operators are not tried, so the * of a formula that starts
    // with *2 falls through to Token's error. Layout gets in regardless, because InfixOp is also
    // what records blanks between items.
    if (IsLayout(Cur()) || afterOperand) {
        if (InfixOp()) return true;
        if (Cur() == u'%') {
            FList->Add(xttOpPercent, static_cast<int32_t>(FIndex + 1));
            ++FIndex;
            return true;
        }
    }
    // CellReference can return true after reporting a bad quoted prefix without adding a token.
    // Comparing the counts keeps a missing-operator message from being added to that one.
    int32_t count = FList->Count();
    if (CellReference()) {
        if (FList->Count() > count) operand();
        return true;
    }
    if (Cur() == u'[') {
        operand();
        return BareTable();
    }
    return false;
}

// Items of a table without its name, in a table's own cells: [Price], [[#This Row],[Price]].
bool TXLSTokenizer::BareTable() {
    // Called with the opening bracket as the current character. No xttTable token is added, and
    // that absence is how a reader of the list can tell this form from Sales[Price].
    std::size_t save = FIndex;
    ++FIndex;
    SkipBlanks();
    if (Cur() != u'[') {
        // One item, [Price]: a separator after it belongs to the surrounding formula.
        FIndex = save + 1;
        if (!TableColumn() || Cur() != u']') return false;
        FList->AddTableEnd(static_cast<int32_t>(FIndex + 1));
        ++FIndex;
        return true;
    }
    if (FDepth >= XLS_MAX_NESTING) {
        Error(4006, "nesting deeper than " + std::to_string(XLS_MAX_NESTING));
        return false;
    }
    // The depth is shared with Group and TableAfterName, so parentheses and table brackets count
    // towards one limit.
    ++FDepth;
    bool ok = TableParts();
    --FDepth;
    if (ok && Cur() == u']') {
        FList->AddTableEnd(static_cast<int32_t>(FIndex + 1));
        ++FIndex;
    } else {
        Error(4027, Utf8(save, FIndex));
    }
    return true;
}

// Called with the opening parenthesis as the current character. A function name absorbs it: SUM(1)
// becomes xttFuncName, the number and xttRPar, with no xttLPar. A reader of the list must
// therefore count xttFuncName as an opening parenthesis too.
bool TXLSTokenizer::Group() {
    if (FDepth >= XLS_MAX_NESTING) {
        Error(4006, "nesting deeper than " + std::to_string(XLS_MAX_NESTING));
        return false;
    }
    // This is the immediate last token, so a blank before the parenthesis keeps the name a name
    // and the parenthesis a plain group.
    TXLSToken* last = FList->Last();
    if (last && last->TokenType == xttName && IsFuncName(FList->TokenAsString(*last)))
        last->TokenType = xttFuncName;
    else
        FList->Add(xttLPar, static_cast<int32_t>(FIndex + 1));
    ++FIndex;
    ++FDepth;
    // The result is ignored on purpose: empty parentheses, as in NOW(), are valid.
    Expression();
    --FDepth;
    if (FErrorCount > 0) return true; // reported inside
    if (Cur() == u')') {
        FList->Add(xttRPar, static_cast<int32_t>(FIndex + 1));
        ++FIndex;
    } else {
        Error(4007, Utf8(0, FText.size()));
        if (!AtEnd()) ++FIndex;
    }
    return true;
}

bool TXLSTokenizer::Constant() {
    // RowRange has to come before Number, or 1:3 would be read as the number 1 and leave :3
    // behind. A false result may still come with a reported error, so callers that go on check the
    // error count.
    return ErrorConst() || LogicalConst() || RowRange() || Number() || StringConst() ||
           ArrayConst();
}

// Also used by CellReference for an error behind a sheet prefix, as in Sheet1!#REF!.
bool TXLSTokenizer::ErrorConst() {
    if (Cur() != u'#') return false;
    std::u16string_view rest = std::u16string_view(FText).substr(FIndex);
    for (int i = 0; i < 8; ++i) {
        if (rest.starts_with(kErrorTexts[i])) {
            std::size_t end = FIndex + kErrorTexts[i].size();
            FList->AddConstError(i + 1, Span(FIndex, end));
            FIndex = end;
            return true;
        }
    }
    // Not a known error: gather the characters that look like part of it, for the message. #FOO!+1
    // is reported as #FOO!, because the plus sign is not in the set.
    std::size_t e = FIndex + 1;
    while (e < FText.size() &&
           std::u16string_view(u"#/!?01234567890_ABCDEFGHIJKLMNOPQRSTUVWXYZ").find(FText[e]) !=
               std::u16string_view::npos)
        ++e;
    Error(4001, Utf8(FIndex, e));
    return false;
}

// TRUE and FALSE as whole words only: TRUE() is the function, TRUEX a name.
bool TXLSTokenizer::LogicalConst() {
    if (Cur() != u'T' && Cur() != u'F') return false;
    std::u16string_view rest = std::u16string_view(FText).substr(FIndex);
    for (bool v : {true, false}) {
        std::u16string_view w = v ? u"TRUE" : u"FALSE";
        if (!rest.starts_with(w)) continue;
        char16_t next = Ch(FIndex + w.size());
        // In front of "!" the word is a sheet name and in front of "[" a table name. Returning
        // false leaves the text for CellReference, which tries those readings.
        if (IsNameChar(next) || next == u'(' || next == u'!' || next == u'[') return false;
        FList->AddConstLogical(v, Span(FIndex, FIndex + w.size()));
        FIndex += w.size();
        return true;
    }
    return false;
}

int32_t TXLSTokenizer::ReadRow(std::size_t& AIdx) const {
    // Reads at most nine digits, so the value fits in 32 bits. -1 means no digit at all and -2 a
    // tenth digit, which tells RowRange that a row was written but is too large. Both fail a test
    // for 1 or more. AIdx moves past the digits read even when the result is -2.
    std::size_t s = AIdx;
    int64_t v = 0;
    while (AIdx < FText.size() && IsDigit(FText[AIdx]) && AIdx - s < 9)
        v = v * 10 + (FText[AIdx++] - u'0');
    if (AIdx == s) return -1;
    if (AIdx < FText.size() && IsDigit(FText[AIdx])) return -2; // a tenth digit
    return static_cast<int32_t>(v);
}

bool TXLSTokenizer::RowRange() {
    std::size_t i = FIndex;
    bool abs1 = Ch(i) == u'$';
    if (abs1) ++i;
    std::size_t d1 = i;
    int32_t r1 = ReadRow(i);
    // A number followed by a colon is taken as the start of a row range from here on. Anything
    // wrong after the colon is an error, not a reason to try another reading.
    if (r1 == -1 || Ch(i) != u':') return false;
    std::size_t colon = i++;
    bool abs2 = Ch(i) == u'$';
    if (abs2) ++i;
    std::size_t d2 = i;
    int32_t r2 = ReadRow(i);
    if (r2 == -1 || r1 < 1 || r2 < 1 || r1 > kMaxRow1 || r2 > kMaxRow1) {
        Error(4010);
        return false;
    }
    // Rows are stored zero-based and in the order written. $2:5 gives an absolute row 1 and a
    // relative row 4; the spans leave out the dollar sign. FIndex moves after all the checks, so a
    // false return leaves it in place.
    FList->AddRow(r1 - 1, abs1, Span(d1, colon));
    FList->Add(xttColon, static_cast<int32_t>(colon + 1));
    FList->AddRow(r2 - 1, abs2, Span(d2, i));
    FIndex = i;
    return true;
}

bool TXLSTokenizer::Number() {
    std::size_t i = FIndex, s = FIndex;
    bool digits = false;
    while (IsDigit(Ch(i)))
        ++i, digits = true;
    // Digits are needed on one side of the separator: 5. and .5 are both numbers, while a
    // separator with no digit on either side is error 4003.
    if (digits) {
        if (Ch(i) == FDecimalSep) {
            ++i;
            while (IsDigit(Ch(i)))
                ++i;
        }
    } else {
        if (Ch(i) != FDecimalSep) return false;
        ++i;
        if (!IsDigit(Ch(i))) {
            Error(4003);
            return false;
        }
        while (IsDigit(Ch(i)))
            ++i;
    }
    if (Ch(i) == u'E' || Ch(i) == u'e') {
        // An E straight after the digits must be an exponent: 2E+3 is one number, and 2E or 2E+ is
        // error 4002.
        std::size_t e = i + 1;
        if (Ch(e) == u'+' || Ch(e) == u'-') ++e;
        if (!IsDigit(Ch(e))) {
            Error(4002);
            return false;
        }
        while (IsDigit(Ch(e)))
            ++e;
        i = e;
    }
    std::string text = Utf8(s, i);
    // from_chars takes a period whatever the locale, so the user's decimal separator is replaced
    // first. With a comma as separator, 1,5 becomes 1.5 before it is read.
    for (char& c : text)
        if (c == static_cast<char>(FDecimalSep)) c = '.';
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc()) v = 0; // out of the double's range
    FList->AddConstNumber(v, Span(s, i));
    FIndex = i;
    return true;
}

bool TXLSTokenizer::StringConst() {
    if (Cur() != u'"') return false;
    std::size_t i = FIndex + 1;
    // Collects the content with each doubled quote reduced to one: at the first quote of a pair
    // the index skips ahead and the second is appended. A single quote ends the string. The span
    // given to the token includes the outer quotes.
    std::u16string s;
    for (;;) {
        if (i >= FText.size()) {
            Error(4004);
            // All the remaining text is used up and the result is true, so that no other constant
            // reader tries the same quote.
            FIndex = FText.size();
            return true;
        }
        if (FText[i] == u'"') {
            if (Ch(i + 1) != u'"') break;
            ++i;
        }
        s += FText[i++];
    }
    FList->AddStringVal(xttConstString, rtl::Utf16ToUtf8(s), Span(FIndex, i + 1));
    FIndex = i + 1;
    return true;
}

// Rows are split by a semicolon and the elements of a row by the list separator, with ArrayRow
// reading one row. A failure reports error 4005, skips past the closing brace if there is one, and
// still returns true because the text has been dealt with.
bool TXLSTokenizer::ArrayConst() {
    if (Cur() != u'{') return false;
    FList->Add(xttConstArrayBegin, static_cast<int32_t>(FIndex + 1));
    ++FIndex;
    bool ok = ArrayRow();
    while (ok && Cur() == u';') {
        FList->Add(xttSemicolon, static_cast<int32_t>(FIndex + 1));
        ++FIndex;
        ok = ArrayRow();
    }
    if (!ok || Cur() != u'}') {
        Error(4005);
        while (!AtEnd() && Cur() != u'}')
            ++FIndex;
        if (!AtEnd()) ++FIndex;
        return true;
    }
    FList->Add(xttConstArrayEnd, static_cast<int32_t>(FIndex + 1));
    ++FIndex;
    return true;
}

bool TXLSTokenizer::ArrayElement() {
    SkipBlanks();
    if (Cur() == u'-' || Cur() == u'+') {
        // A sign inside an array is written as a separate unary operator token before its
        // constant, so {-1} holds an operator and the number 1.
        FList->Add(Cur() == u'-' ? xttOpUMinus : xttOpUPlus, static_cast<int32_t>(FIndex + 1));
        ++FIndex;
    }
    // Constant would accept a nested array, so an opening brace is refused before the call.
    if (Cur() == u'{' || Cur() == u'(' || !Constant()) return false;
    SkipBlanks();
    return true;
}

// An element must follow each separator, so {1,} fails, and so does {}, where the first element is
// missing.
bool TXLSTokenizer::ArrayRow() {
    if (!ArrayElement()) return false;
    while (Cur() == FListSep) {
        FList->Add(xttComma, static_cast<int32_t>(FIndex + 1));
        ++FIndex;
        if (!ArrayElement()) return false;
    }
    return true;
}

// Passes over spaces and nothing else: a line break inside an array or between table items is not
// skipped, unlike layout between tokens.
void TXLSTokenizer::SkipBlanks() {
    while (Cur() == u' ')
        ++FIndex;
}

bool TXLSTokenizer::PrefixOp() {
    if (Cur() != u'-' && Cur() != u'+') return false;
    TXLSTokenType last = FList->LastTokenType();
    // A sign is unary at the start, after an opening or a separator, or after another operator.
    // The range includes the unary operators, so --1 gives two xttOpUMinus; it ends before the
    // percent operator, so the minus in 5%-1 stays infix.
    bool allowed = last == xttNone || last == xttWhitespace || last == xttComma ||
                   last == xttLPar || last == xttFuncName ||
                   (last >= xttOpHat && last <= xttOpGreaterEqual);
    if (!allowed) return false;
    char16_t c = Cur();
    FList->Add(c == u'-' ? xttOpUMinus : xttOpUPlus, static_cast<int32_t>(FIndex + 1));
    ++FIndex;
    // Looks ahead without consuming: a sign that is followed by the end, a closing parenthesis or
    // a list separator has no operand and is reported here.
    std::size_t i = FIndex;
    while (IsLayout(Ch(i)))
        ++i;
    if (i >= FText.size() || Ch(i) == u')' || Ch(i) == FListSep) Error(4008, c == u'-' ? "-" : "+");
    return true;
}

bool TXLSTokenizer::InfixOp() {
    // The first entry that matches wins, so the two-character operators must stand before their
    // one-character beginnings. With < ahead of <=, the text <=5 would leave a stray equals sign.
    static constexpr struct {
        std::u16string_view Text;
        TXLSTokenType Type;
    } kOps[] = {{u"^", xttOpHat},           {u"*", xttOpMult},      {u"/", xttOpDiv},
                {u"+", xttOpPlus},          {u"-", xttOpMinus},     {u"&", xttOpAmp},
                {u"=", xttOpEqual},         {u"<>", xttOpNotEqual}, {u"<=", xttOpLessEqual},
                {u">=", xttOpGreaterEqual}, {u"<", xttOpLess},      {u">", xttOpGreater},
                {u":", xttOpRange}};
    std::u16string_view rest = std::u16string_view(FText).substr(FIndex);
    for (const auto& op : kOps) {
        if (rest.starts_with(op.Text)) {
            FList->Add(op.Type, Span(FIndex, FIndex + op.Text.size()));
            FIndex += op.Text.size();
            return true;
        }
    }
    // Layout arrives one character at a time and is merged: three blanks after A1 give one
    // xttSpace token with the count 3, so that FinalCheck sees one token between two neighbours.
    if (IsLayout(Cur())) {
        TXLSToken* last = FList->Last();
        if (last && last->TokenType == xttSpace)
            ++last->vInteger;
        else
            FList->AddSpace(1, false);
        ++FIndex;
        return true;
    }
    return false;
}

// ---- References --------------------------------------------------------------------------------

bool TXLSTokenizer::CellReference() {
    // Reads an optional sheet prefix, then an error, a reference or a name. Name comes last
    // because A1Reference turns down text that runs on, such as A1B, and leaves it there. For
    // A1:B2 the list gets column 0, row 0, a colon, column 1 and row 1.
    std::size_t start = FIndex;
    bool prefixed = SheetPrefix();
    if (prefixed && ErrorConst()) return true;
    if (R1C1Mode) {
        if (R1C1Reference()) {
            if (Cur() == u'#') ErrorConst();
            if (Cur() == u':') {
                FList->Add(xttColon, static_cast<int32_t>(FIndex + 1));
                ++FIndex;
                R1C1Reference();
            }
            return true;
        }
    } else if (A1Reference()) {
        if (Cur() == u':') {
            FList->Add(xttColon, static_cast<int32_t>(FIndex + 1));
            ++FIndex;
            A1Reference(); // else the colon is the range operator before what follows
        }
        return true;
    }
    if (Name()) return true;
    // The prefix may already have put tokens in the list, so this path reports an error instead of
    // going back to the start.
    if (prefixed) { // a sheet prefix followed by nothing usable
        Error(4010);
        return true;
    }
    FIndex = start;
    return false;
}

// Accepts a quoted prefix, Sheet1!, Jan:Mar! and [Book1]Sheet1!. An apostrophe settles the matter,
// since QuotedPrefix returns true even after an error.
bool TXLSTokenizer::SheetPrefix() {
    if (Cur() == u'\'') return QuotedPrefix();
    std::size_t start = FIndex;
    if (UnquotedSheet(nullptr, static_cast<int32_t>(start))) return true;
    if (Cur() != u'[') return false;
    std::size_t i = FIndex + 1;
    while (i < FText.size() && !IsSheetStop(FText[i]) && !IsBookBreaker(FText[i]))
        ++i;
    // An empty pair of brackets is no workbook, and a book name that holds one of the stop
    // characters, such as a blank, has to be quoted.
    if (i == FIndex + 1 || Ch(i) != u']') return false;
    std::string book = Utf8(FIndex + 1, i);
    FIndex = i + 1;
    if (UnquotedSheet(&book, static_cast<int32_t>(start))) return true;
    // Back to the bracket, because Item may still read the same text as a table column: [Price]
    // has no sheet name and "!" after it.
    FIndex = start;
    return false;
}

// Scans ahead to the "!" and adds no token until the whole prefix is known to be good, so a false
// return changes nothing. ABook is null when there is no workbook part; AStart is the index of its
// opening bracket and serves for its position.
bool TXLSTokenizer::UnquotedSheet(const std::string* ABook, int32_t AStart) {
    std::size_t i = FIndex, first = FIndex, colon = std::u16string::npos;
    for (;; ++i) {
        if (i >= FText.size()) return false;
        const char16_t c = FText[i];
        const std::uint8_t k = SheetClass(c);
        if (k == 0) continue; // a character of a sheet name
        if (k & kSheetBreaker) return false;
        if (c == u'!') break;
        // The colon is also in the stop class, so it has to be handled before the stop test. One
        // colon between two names makes a sheet range; a second one, or one at the start, rules
        // the prefix out.
        if (c == u':') {
            if (colon != std::u16string::npos || i == first) return false;
            colon = i;
            continue;
        }
        if (k & kSheetStop) return false;
    }
    // Refuses an empty first or last name. Without a colon, npos + 1 wraps to 0, and the second
    // test can then hold only where the first does too.
    if (i == first || i == colon + 1) return false;
    if (ABook) FList->AddStringVal(xttWorkbookName, *ABook, Span(AStart + 1, FIndex - 1));
    // Jan:Mar!A1 has its colon at index 3 and the "!" at 7: the sheet names Jan and Mar, with a
    // colon token at position 4 between them and an exclamation token at position 8.
    if (colon != std::u16string::npos) {
        FList->AddStringVal(xttSheetName, Utf8(first, colon), Span(first, colon));
        FList->Add(xttColon, static_cast<int32_t>(colon + 1));
        FList->AddStringVal(xttSheetName, Utf8(colon + 1, i), Span(colon + 1, i));
    } else {
        FList->AddStringVal(xttSheetName, Utf8(first, i), Span(first, i));
    }
    FList->Add(xttExclamation, static_cast<int32_t>(i + 1));
    FIndex = i + 1;
    return true;
}

bool TXLSTokenizer::QuotedPrefix() {
    // Returns true on every path: either the prefix is in the list or an error has been reported.
    // As in strings, a doubled apostrophe stands for one.
    std::size_t i = FIndex + 1;
    std::u16string s;
    for (;;) {
        if (i >= FText.size()) {
            Error(4013, "'");
            FIndex = FText.size();
            return true;
        }
        if (FText[i] == u'\'') {
            if (Ch(i + 1) != u'\'') break;
            ++i;
        }
        s += FText[i++];
    }
    // The span of all the quoted text, shared by the workbook, sheet and colon tokens. Once
    // doubled apostrophes are reduced, an index into the collected text no longer matches one in
    // the formula.
    TXLSTokenPos pos = Span(FIndex + 1, i);
    std::size_t end = i + 1;
    if (s.empty()) {
        Error(4011);
        FIndex = end;
        return true;
    }
    if (Ch(end) != u'!') {
        Error(4013, "!");
        FIndex = end;
        return true;
    }
    FIndex = end + 1;
    if (s[0] == u'[') {
        // For [Book1]My Sheet the bracket is at index 6, so the book is the five characters from
        // index 1 and the sheet is what remains. An index below 2 means an empty book name; a
        // bracket at the very end means no sheet.
        std::size_t p = s.find(u']');
        if (p == std::u16string::npos || p < 2 || p + 1 >= s.size()) {
            Error(4012);
            return true;
        }
        FList->AddStringVal(xttWorkbookName, rtl::Utf16ToUtf8(s.substr(1, p - 1)), pos);
        s.erase(0, p + 1);
    }
    // "First:Last" is a sheet range; a colon at either end can only belong to one sheet's name
    // (the encoder also takes the whole text as one sheet when the workbook has it).
    std::size_t c = s.find(u':');
    if (c != std::u16string::npos && c != 0 && c + 1 != s.size()) {
        FList->AddStringVal(xttSheetName, rtl::Utf16ToUtf8(s.substr(0, c)), pos);
        FList->Add(xttColon, pos);
        s.erase(0, c + 1);
    }
    FList->AddStringVal(xttSheetName, rtl::Utf16ToUtf8(s), pos);
    FList->Add(xttExclamation, static_cast<int32_t>(end + 1));
    return true;
}

// One to three letters, A..XFD; -1 when not a column.
int32_t TXLSTokenizer::ReadColumn(std::size_t& AIdx) const {
    // Reads up to four letters although three are the limit, so that a fourth one is noticed and
    // the text refused instead of being cut to its first three.
    std::size_t s = AIdx;
    int32_t v = 0;
    while (AIdx < FText.size() && IsAsciiLetter(FText[AIdx]) && AIdx - s < 4) {
        // Base 26 with A as 1, in either case: XFD runs 24, 24 * 26 + 6 = 630, 630 * 26 + 4 =
        // 16384, and the index returned is 16383, the last column. XFE is refused.
        v = v * 26 + ((FText[AIdx] | 0x20) - u'a' + 1);
        ++AIdx;
    }
    if (AIdx == s || AIdx - s > 3 || v - 1 > kMaxCol) return -1;
    return v - 1;
}

// Tries a column range, then a cell, then a row range, and moves FIndex once one of them is
// complete. $B7 gives an absolute column 1 and a relative row 6.
bool TXLSTokenizer::A1Reference() {
    std::size_t i = FIndex;
    bool absC = Ch(i) == u'$';
    if (absC) ++i;
    std::size_t cs = i;
    int32_t col = ReadColumn(i);
    if (col >= 0) {
        std::size_t ce = i;
        if (Ch(i) == u':') {
            // A column range (A:C) when a second column follows as a whole word.
            std::size_t j = i + 1;
            bool abs2 = Ch(j) == u'$';
            if (abs2) ++j;
            std::size_t c2s = j;
            int32_t col2 = ReadColumn(j);
            // In A:C1 the second part runs on into a digit, so it is not a column range and the
            // other readings are tried.
            if (col2 >= 0 && !IsRefEnd(Ch(j))) {
                FList->AddCol(col, absC, Span(cs, ce));
                FList->Add(xttColon, static_cast<int32_t>(i + 1));
                FList->AddCol(col2, abs2, Span(c2s, j));
                FIndex = j;
                return true;
            }
        }
        bool absR = Ch(i) == u'$';
        if (absR) ++i;
        std::size_t rs = i;
        int32_t row = ReadRow(i);
        // The row must be in range and end there: A1B and A1_x are names. LOG10( also looks like a
        // column and a row, but the parenthesis makes it a function; a dollar sign rules that out,
        // since no name holds one.
        if (row >= 1 && row <= kMaxRow1 && !IsRefEnd(Ch(i)) && !(Ch(i) == u'(' && !absC && !absR)) {
            FList->AddCol(col, absC, Span(cs, ce));
            FList->AddRow(row - 1, absR, Span(rs, i));
            FIndex = i;
            return true;
        }
    }
    // A row range after a sheet prefix (Sheet1!1:3).
    i = FIndex;
    bool absR = Ch(i) == u'$';
    if (absR) ++i;
    if (IsDigit(Ch(i))) {
        std::size_t save = FIndex;
        if (RowRange()) return true;
        FIndex = save;
    }
    return false;
}

bool TXLSTokenizer::R1C1Part(char16_t ALetter, bool ARow) {
    if (Cur() != ALetter) return false;
    std::size_t i = FIndex + 1;
    if (Ch(i) == u'[') {
        // The relative form, a signed distance in brackets. At most eight digits are read, which
        // fit in 32 bits; a ninth is then found where the closing bracket should be and gives
        // error 4014.
        std::size_t j = i + 1, s = j;
        if (Ch(j) == u'+' || Ch(j) == u'-') ++j;
        std::size_t d = j;
        while (IsDigit(Ch(j)) && j - d < 8)
            ++j;
        if (j == d || Ch(j) != u']') {
            Error(4014, "at " + std::to_string(FIndex + 1));
            return false;
        }
        int32_t v = 0;
        // from_chars does not accept a leading plus sign, so it is left out; a minus sign stays.
        // R[+3] gives 3 and R[-2] gives -2.
        std::string t = Utf8(Ch(s) == u'+' ? s + 1 : s, j);
        std::from_chars(t.data(), t.data() + t.size(), v);
        ARow ? FList->AddR1C1Row(v, false) : FList->AddR1C1Col(v, false);
        FIndex = j + 1;
        return true;
    }
    std::size_t d = i;
    while (IsDigit(Ch(i)) && i - d < 8)
        ++i;
    char16_t n = Ch(i);
    if (!(n == u'C' || i >= FText.size() || IsSheetStop(n))) return false;
    // With no digits after the letter, from_chars fails on the empty text and the value stays 0,
    // stored as absolute.
    int32_t v = 0;
    std::string t = Utf8(d, i);
    std::from_chars(t.data(), t.data() + t.size(), v);
    ARow ? FList->AddR1C1Row(v, true) : FList->AddR1C1Col(v, true);
    FIndex = i;
    return true;
}

bool TXLSTokenizer::R1C1Reference() {
    // Both parts are tried, in this order and as separate statements, because a direct || would
    // skip the column once the row was found. Either may be absent: R5 alone is accepted.
    bool r = R1C1Part(u'R', true);
    bool c = R1C1Part(u'C', false);
    return r || c;
}

// ---- Names and tables --------------------------------------------------------------------------

bool TXLSTokenizer::Name() {
    if (!IsNameStart(Cur())) return false;
    std::size_t s = FIndex, i = FIndex + 1;
    while (IsNameChar(Ch(i)))
        ++i;
    // Added as a plain name for now. A bracket directly after it makes it a table here, and a
    // parenthesis makes it a function in Group.
    FList->AddStringVal(xttName, Utf8(s, i), Span(s, i));
    FIndex = i;
    if (Cur() == u'[') TableAfterName();
    return true;
}

bool TXLSTokenizer::TableAfterName() {
    TXLSToken* last = FList->Last();
    if (!last || last->TokenType != xttName) return false;
    last->TokenType = xttTable;
    // Copied here because the error message at the end needs the name after more tokens and
    // strings have been added.
    std::string name(FList->TokenAsString(*last));
    ++FIndex;
    if (FDepth >= XLS_MAX_NESTING) {
        Error(4006, "nesting deeper than " + std::to_string(XLS_MAX_NESTING));
        return false;
    }
    ++FDepth;
    std::size_t save = FIndex;
    SkipBlanks();
    if (Cur() == u'[') {
        TableParts();
    } else {
        FIndex = save;
        // The result is not needed: in Sales[] there is no column, FIndex stays put, and the check
        // for the closing bracket below accepts it.
        TableColumn();
    }
    --FDepth;
    if (Cur() == u']') {
        FList->AddTableEnd(static_cast<int32_t>(FIndex + 1));
        ++FIndex;
    } else {
        Error(4027, name);
    }
    return true;
}

// Reads bracketed items joined by separators and stops before the outer closing bracket, which the
// caller checks. The inner brackets leave no tokens: with a comma as list separator, Sales[[#This
// Row],[Price]] becomes the table, This Row, a comma, Price and one xttRSqBracket.
bool TXLSTokenizer::TableParts() {
    SkipBlanks();
    if (Cur() != u'[') return false;
    for (;;) {
        ++FIndex; // the "["
        if (!TableColumn() || Cur() != u']') return false;
        ++FIndex;
        SkipBlanks();
        char16_t c = Cur();
        if (c == u':') {
            FList->Add(xttColon, static_cast<int32_t>(FIndex + 1));
        } else if (c == u',' && FListSep == u',') {
            FList->Add(xttComma, static_cast<int32_t>(FIndex + 1));
        } else if (c == u';') {
            FList->Add(xttSemicolon, static_cast<int32_t>(FIndex + 1));
        } else {
            return true; // "]" or whatever follows is the caller's
        }
        ++FIndex;
        SkipBlanks();
        if (Cur() != u'[') return true;
    }
}

bool TXLSTokenizer::TableColumn() {
    // Reads one item, "@", "#" or a column name, and on success leaves FIndex on the character
    // that ended it. The callers test that character for the closing bracket.
    std::size_t s = FIndex;
    if (Cur() == u'@') {
        // [@Price], [@[Tax Rate]] and [@] are short for [[#This Row],[Price]] ... [#This Row].
        FList->AddStringVal(xttTableSpecial, "This Row", Span(s, s + 1));
        ++FIndex;
        if (Cur() == u']') return true;
        // This comma is not in the text. It makes [@Price] give the same kinds of tokens as the
        // long form: This Row, a comma, Price.
        FList->Add(xttComma, static_cast<int32_t>(FIndex + 1));
        // A second "@" is refused here and after a bracket below, so the call to itself goes one
        // level deep.
        if (Cur() != u'[') return Ch(FIndex) != u'@' && TableColumn();
        ++FIndex;
        if (Cur() == u'@' || !TableColumn() || Cur() != u']') return false;
        ++FIndex;
        return true;
    }
    if (Cur() == u'#') {
        // Takes everything up to the closing bracket without checking the word: [#Totals] gives
        // Totals. If the bracket is missing, nothing is consumed.
        std::size_t e = s + 1;
        while (e < FText.size() && FText[e] != u']')
            ++e;
        if (e >= FText.size()) return false;
        FList->AddStringVal(xttTableSpecial, Utf8(s + 1, e), Span(s, e));
        FIndex = e;
        return true;
    }
    std::size_t i = s;
    // An apostrophe is an escape when one of these four characters follows; in front of anything
    // else it is an ordinary character of the name.
    auto escaped = [&](std::size_t k) {
        return std::u16string_view(u"#'[]").find(Ch(k + 1)) != std::u16string_view::npos;
    };
    // The first character has stricter rules than the rest: a blank, plus or minus sign may stand
    // inside a name but not open it.
    char16_t c = Ch(i);
    if (c == u'\'' && escaped(i))
        i += 2;
    else if (c >= u'!' && std::u16string_view(u"#+-[]").find(c) == std::u16string_view::npos)
        ++i;
    else
        return false;
    for (;;) {
        c = Ch(i);
        if (i >= FText.size()) break;
        if (c == u'\'' && escaped(i))
            i += 2;
        else if ((c >= u' ' || c == u'\n') && // a header's line break is part of its name
                 std::u16string_view(u"#[]").find(c) == std::u16string_view::npos)
            ++i;
        else
            break;
    }
    // Stored as written, escaping apostrophes included, so whoever looks the column up has to
    // remove them.
    FList->AddStringVal(xttTableCol, Utf8(s, i), Span(s, i));
    FIndex = i;
    return true;
}

// Blanks between items become layout or the intersection operator, by their neighbours.
void TXLSTokenizer::FinalCheck() {
    int32_t n = FList->Count();
    if (n < 3) return;
    // The first and last tokens are left out because a blank there has a neighbour on one side at
    // most.
    for (int32_t i = 1; i < n - 1; ++i) {
        TXLSToken& t = FList->Items(i);
        if (t.TokenType != xttSpace) continue;
        TXLSTokenType prev = FList->Items(i - 1).TokenType, next = FList->Items(i + 1).TokenType;
        auto sep = [](TXLSTokenType k) { return k >= xttOpHat && k <= xttOpRange; };
        // In 1 + 2 the first blank is layout because of the operator after it, the second because
        // of the one before. In A1 B1 the blank stands between a row and a column token, neither
        // test holds, and it becomes xttOpISect.
        if (prev == xttComma || prev == xttLPar || sep(prev) || prev == xttFuncName ||
            prev == xttWhitespace || prev == xttSemicolon || prev == xttConstArrayBegin)
            t.TokenType = xttWhitespace;
        else if (next == xttComma || next == xttRPar || sep(next) || next == xttSemicolon ||
                 next == xttConstArrayEnd || next == xttRSqBracket)
            t.TokenType = xttWhitespace;
        else
            t.TokenType = xttOpISect;
    }
}

} // namespace xls
