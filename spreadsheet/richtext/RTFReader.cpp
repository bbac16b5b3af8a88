// The small RTF reader: plain text and font runs.
#include "spreadsheet/richtext/RTFReader.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/richtext/QVRReadRTF.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace xls::smallrtf {

// clang-format off
const std::array<TSYM, 94> rgsymRtf = {{
    {"b", 1, false, kwdProp, ipropBold},
    {"ul", 1, false, kwdProp, ipropUnderline},
    {"i", 1, false, kwdProp, ipropItalic},
    {"li", 0, false, kwdProp, ipropLeftInd},
    {"ri", 0, false, kwdProp, ipropRightInd},
    {"fi", 0, false, kwdProp, ipropFirstInd},
    {"cols", 1, false, kwdProp, ipropCols},
    {"sbknone", sbkNon, true, kwdProp, ipropSbk},
    {"sbkcol", sbkCol, true, kwdProp, ipropSbk},
    {"sbkeven", sbkEvn, true, kwdProp, ipropSbk},
    {"sbkodd", sbkOdd, true, kwdProp, ipropSbk},
    {"sbkpage", sbkPg, true, kwdProp, ipropSbk},
    {"pgnx", 0, false, kwdProp, ipropPgnX},
    {"pgny", 0, false, kwdProp, ipropPgnY},
    {"pgndec", pgDec, true, kwdProp, ipropPgnFormat},
    {"pgnucrm", pgURom, true, kwdProp, ipropPgnFormat},
    {"pgnlcrm", pgLRom, true, kwdProp, ipropPgnFormat},
    {"pgnucltr", pgULtr, true, kwdProp, ipropPgnFormat},
    {"pgnlcltr", pgLLtr, true, kwdProp, ipropPgnFormat},
    {"qc", justC, true, kwdProp, ipropJust},
    {"ql", justL, true, kwdProp, ipropJust},
    {"qr", justR, true, kwdProp, ipropJust},
    {"qj", justF, true, kwdProp, ipropJust},
    {"paperw", 12240, false, kwdProp, ipropXaPage},
    {"paperh", 15480, false, kwdProp, ipropYaPage},
    {"margl", 1800, false, kwdProp, ipropXaLeft},
    {"margr", 1800, false, kwdProp, ipropXaRight},
    {"margt", 1440, false, kwdProp, ipropYaTop},
    {"margb", 1440, false, kwdProp, ipropYaBottom},
    {"pgnstart", 1, true, kwdProp, ipropPgnStart},
    {"facingp", 1, true, kwdProp, ipropFacingp},
    {"landscape", 1, true, kwdProp, ipropLandscape},
    {"par", 0, false, kwdChar, 0x0A},
    {"\x0A", 0, false, kwdChar, 0x0A},
    {"\x0D", 0, false, kwdChar, 0x0A},
    {"tab", 0, false, kwdChar, 0x09},
    {"ldblquote", 0, false, kwdChar, '"'},
    {"rdblquote", 0, false, kwdChar, '"'},
    {"lquote", 0, false, kwdChar, 0x2018},
    {"rquote", 0, false, kwdChar, 0x2019},
    {"endash", 0, false, kwdChar, 0x2013},
    {"emdash", 0, false, kwdChar, 0x2014},
    {"bullet", 0, false, kwdChar, 0x2022},
    {"~", 0, false, kwdChar, 0x00A0},
    {"_", 0, false, kwdChar, 0x2011},
    {"chftn", 0, false, kwdFtnRef, 0},
    {"bin", 0, false, kwdSpec, ipfnBin},
    {"*", 0, false, kwdSpec, ipfnSkipDest},
    {"'", 0, false, kwdSpec, ipfnHex},
    {"author", 0, false, kwdDest, idestSkip},
    {"buptim", 0, false, kwdDest, idestSkip},
    {"colortbl", 0, false, kwdDest, idestColorTbl},
    {"comment", 0, false, kwdDest, idestSkip},
    {"creatim", 0, false, kwdDest, idestSkip},
    {"doccomm", 0, false, kwdDest, idestSkip},
    {"fonttbl", 0, false, kwdDest, idestFontTbl},
    {"footer", 0, false, kwdDest, idestSkip},
    {"footerf", 0, false, kwdDest, idestSkip},
    {"footerl", 0, false, kwdDest, idestSkip},
    {"footerr", 0, false, kwdDest, idestSkip},
    {"footnote", 0, false, kwdDest, idestSkip},
    {"ftncn", 0, false, kwdDest, idestSkip},
    {"ftnsep", 0, false, kwdDest, idestSkip},
    {"ftnsepc", 0, false, kwdDest, idestSkip},
    {"header", 0, false, kwdDest, idestSkip},
    {"headerf", 0, false, kwdDest, idestSkip},
    {"headerl", 0, false, kwdDest, idestSkip},
    {"headerr", 0, false, kwdDest, idestSkip},
    {"info", 0, false, kwdDest, idestSkip},
    {"keywords", 0, false, kwdDest, idestSkip},
    {"operator", 0, false, kwdDest, idestSkip},
    {"pict", 0, false, kwdDest, idestSkip},
    {"printim", 0, false, kwdDest, idestSkip},
    {"private1", 0, false, kwdDest, idestSkip},
    {"revtim", 0, false, kwdDest, idestSkip},
    {"rxe", 0, false, kwdDest, idestSkip},
    {"stylesheet", 0, false, kwdDest, idestSkip},
    {"subject", 0, false, kwdDest, idestSkip},
    {"tc", 0, false, kwdDest, idestSkip},
    {"title", 0, false, kwdDest, idestSkip},
    {"txe", 0, false, kwdDest, idestSkip},
    {"xe", 0, false, kwdDest, idestSkip},
    {"{", 0, false, kwdChar, '{'},
    {"}", 0, false, kwdChar, '}'},
    {"\\", 0, false, kwdChar, '\\'},
    {"plain", 1, false, kwdProp, ipropPlain},
    {"fs", 24, false, kwdProp, ipropFontSize},
    {"pard", 1, true, kwdProp, ipropPard},
    {"f", 0, false, kwdDest, idestFont},
    {"fcharset", 0, false, kwdDest, idestCharSet},
    {"ansicpg", 1252, false, kwdDest, idestAnsiCpg},
    {"cf", 0, false, kwdDest, idestFontColor},
    {"u", 0, false, kwdUnicode, 0},
    {"uc", 0, false, kwdUnicodeGroup, 0},
}};
// clang-format on

namespace {

// Parse results. The first code other than ecOK ends the loop in ecRtfParse, and LoadFromStream
// throws it as ERtfReadError.
enum : int32_t {
    ecOK = 0,
    ecStackUnderflow = 1,
    ecUnmatchedBrace = 3,
    ecInvalidHex = 4,
    ecEndOfFile = 7
};

// The property table: what each property keyword sets.
std::array<TPROP, ipropMax> MakePropTable() {
    // Value-initialised, so an index that gets no row below has a null function.
    std::array<TPROP, ipropMax> t{};
    // Rows are stored by property index, so the order of the calls does not matter. A row marked
    // actnSpec has no setter; ecApplyPropChange must test for it before it calls PData.
    auto set = [&](TIPROP P, TACTN A, TPROPTYPE R, void (*F)(TRTFReader&, int32_t)) {
        t[P] = {A, R, F};
    };
    set(ipropBold, actnByte, propChp, [](TRTFReader& r, int32_t v) { r.FCHP.fBold = uint8_t(v); });
    set(ipropItalic, actnByte, propChp,
        [](TRTFReader& r, int32_t v) { r.FCHP.fItalic = uint8_t(v); });
    set(ipropUnderline, actnByte, propChp,
        [](TRTFReader& r, int32_t v) { r.FCHP.fUnderline = uint8_t(v); });
    set(ipropFontSize, actnWord, propChp, [](TRTFReader& r, int32_t v) { r.FCHP.FontSize = v; });
    set(ipropLeftInd, actnWord, propPap, [](TRTFReader& r, int32_t v) { r.FPAP.xaLeft = v; });
    set(ipropRightInd, actnWord, propPap, [](TRTFReader& r, int32_t v) { r.FPAP.xaRight = v; });
    set(ipropFirstInd, actnWord, propPap, [](TRTFReader& r, int32_t v) { r.FPAP.xaFirst = v; });
    set(ipropCols, actnWord, propSep, [](TRTFReader& r, int32_t v) { r.FSEP.cCols = v; });
    set(ipropPgnX, actnWord, propSep, [](TRTFReader& r, int32_t v) { r.FSEP.xaPgn = v; });
    set(ipropPgnY, actnWord, propSep, [](TRTFReader& r, int32_t v) { r.FSEP.yaPgn = v; });
    set(ipropXaPage, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.xaPage = v; });
    set(ipropYaPage, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.yaPage = v; });
    set(ipropXaLeft, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.xaLeft = v; });
    set(ipropXaRight, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.xaRight = v; });
    set(ipropYaTop, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.yaTop = v; });
    set(ipropYaBottom, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.yaBottom = v; });
    set(ipropPgnStart, actnWord, propDop, [](TRTFReader& r, int32_t v) { r.FDOP.pgnStart = v; });
    set(ipropSbk, actnByte, propSep, [](TRTFReader& r, int32_t v) { r.FSEP.SBK = TSBK(v); });
    set(ipropPgnFormat, actnByte, propSep,
        [](TRTFReader& r, int32_t v) { r.FSEP.pgnFormat = TPGN(v); });
    set(ipropFacingp, actnByte, propDop,
        [](TRTFReader& r, int32_t v) { r.FDOP.fFacingp = uint8_t(v); });
    set(ipropLandscape, actnByte, propDop,
        [](TRTFReader& r, int32_t v) { r.FDOP.fLandscape = uint8_t(v); });
    set(ipropJust, actnByte, propPap, [](TRTFReader& r, int32_t v) { r.FPAP.JUST = TJust(v); });
    set(ipropPard, actnSpec, propPap, nullptr);
    set(ipropPlain, actnSpec, propChp, nullptr);
    set(ipropSectd, actnSpec, propSep, nullptr);
    return t;
}

// An exact, case-sensitive match over the whole table, so "b" does not match "bin".
// ecParseRtfKeyword folds words to lower case before they get here. Null means an unknown keyword.
const TSYM* FindSymbol(std::string_view AWord) {
    for (const TSYM& s : rgsymRtf)
        if (AWord == s.szKeyword) return &s;
    return nullptr;
}

// The properties that FontChanged copies into the current font. Font name and colour are not in
// the list because they arrive through ecChangeDest, which calls FontChanged itself.
bool IsCHPProp(TIPROP AProp) {
    return AProp == ipropBold || AProp == ipropItalic || AProp == ipropUnderline ||
           AProp == ipropFontSize || AProp == ipropPlain;
}

} // namespace

// ---- Companions -----------------------------------------------------------------------------

std::string TIndexFont::AsRTF() const {
    // RTF gives font sizes in half points: 10.5 points is written as "\fs21".
    const auto half = static_cast<int32_t>(std::nearbyint(Size * 2));
    return "\\fs" + std::to_string(half) + (Bold ? "\\b1" : "\\b0") + (Italic ? "\\i1" : "\\i0") +
           (Underline ? "\\ul1" : "\\ul0");
}

// The list owns the font. Items are held by pointer, so the result stays valid when later
// additions make the vector grow.
TIndexFont* TIndexFontList::AddFont() {
    FItems.push_back(std::make_unique<TIndexFont>());
    return FItems.back().get();
}

TIndexFont* TIndexFontList::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

// Appends without looking for the same id, so duplicates are possible. The next GetItems call
// sorts the list and may move the new entry away from the end.
TRtfFont* TRtfFonts::Add(int32_t AId) {
    FItems.push_back(std::make_unique<TRtfFont>(AId));
    FSortDirty = true;
    return FItems.back().get();
}

// Looks up by font number, not by position; GetItemByIndex does the latter. Sorting waits until
// the first lookup after an Add, so filling the table costs no sort for each entry.
TRtfFont* TRtfFonts::GetItems(int32_t AId) {
    if (FSortDirty) {
        // The sort is stable, so of two fonts with the same id the one added first stays first and
        // is the one found: ids 2, 0, 2 become 0, 2, 2.
        std::stable_sort(FItems.begin(), FItems.end(),
                         [](const auto& A, const auto& B) { return A->FId < B->FId; });
        FSortDirty = false;
    }
    auto it = std::lower_bound(FItems.begin(), FItems.end(), AId,
                               [](const auto& F, int32_t Id) { return F->FId < Id; });
    // The search may stop at a larger id: with fonts 0 and 3, a lookup of 2 lands on 3. Hence the
    // second comparison, and null when the id is absent.
    return it != FItems.end() && (*it)->FId == AId ? it->get() : nullptr;
}

// The position is in the list's present order, which a GetItems call can change by sorting.
TRtfFont* TRtfFonts::GetItemByIndex(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

// False on an empty stack, with AItem left untouched; ecPopRtfState turns that into
// ecStackUnderflow.
bool TRTFStack::Pop(TRTFStackItem& AItem) {
    if (FItems.empty()) return false;
    AItem = std::move(FItems.back());
    FItems.pop_back();
    return true;
}

// The position counts from 1, and a missing character gives -1, not 0: "b" in "abc" is 2.
int32_t CPos(char ACh, std::string_view AS) {
    const std::size_t p = AS.find(ACh);
    return p == std::string_view::npos ? -1 : static_cast<int32_t>(p) + 1;
}

// Cuts the text before the first ACh off AS and drops the separator: "a;b;c" returns "a" and
// leaves "b;c". Without a separator the whole string is returned and AS becomes empty, which is
// what ends the callers' loops.
std::string GetFirstWord(char ACh, std::string& AS) {
    const std::size_t p = AS.find(ACh);
    std::string word = AS.substr(0, p);
    AS = p == std::string::npos ? std::string() : AS.substr(p + 1);
    return word;
}

// ---- Reader ---------------------------------------------------------------------------------

// The input: the stream's bytes from its position, with one byte of step back.
struct TRTFReader::TInput {
    std::string Bytes;
    std::size_t Pos = 0;
    bool Get(uint8_t& ACh) {
        if (Pos >= Bytes.size()) return false;
        ACh = static_cast<uint8_t>(Bytes[Pos++]);
        return true;
    }
    // Valid only after a Get that succeeded: Pos is unsigned and would wrap at 0.
    void UnGet() { --Pos; }
};

TRTFReader::TRTFReader() : FrgProp(MakePropTable()) {}

void TRTFReader::LoadFromFile(const std::string& AFilename) {
    rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

// Resets the results and the parser state, reads the rest of the stream into memory and parses it
// in one pass. When the parse fails, the text decoded up to that point is still in FText as the
// exception leaves.
void TRTFReader::LoadFromStream(rtl::TStream& AStream) {
    FText.clear();
    FCurrTextPos = FLastTextPos = 0;
    // Text before the first "pard" or font is text too; without IncludeAllText only a
    // character or font keyword turns output on.
    FOutputText = FIncludeAllText;
    FFootnotes = 0;
    FFonts.Clear();
    FColorTable.clear();
    FFontRuns.Clear();
    // A load after a failed one starts from a clean state too.
    FStack.Clear();
    cGroup = 0;
    FRDS = rdsNorm;
    FRIS = risNorm;
    // Until a "uc" keyword says otherwise, one fallback character follows each "u" keyword.
    FUc = 1;
    FUcSkip = 0;
    FHighSurrogate = 0;
    FAnsiCpg = 1252;
    FBytes.clear();
    TInput in;
    // Reading starts at the stream's current position, not at its beginning. A position past the
    // end counts as nothing left.
    const std::int64_t left = AStream.Size() - AStream.Position();
    in.Bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(left, 0)));
    // Trims the buffer to the bytes really delivered, so a short read leaves no padding to be
    // parsed as text.
    in.Bytes.resize(AStream.Read(in.Bytes.data(), in.Bytes.size()));
    const int32_t ec = ecRtfParse(in);
    FlushBytes();
    if (ec != ecOK) throw ERtfReadError(ec);
    // A font run is written only when the font changes, so the last stretch of text needs this
    // call to get its run.
    FontChanged();
}

// The main loop: braces save and restore state, a backslash starts a keyword, and other bytes are
// handled according to FRIS. Keywords change FRDS (where text goes) and FRIS (how bytes are read),
// which steers the bytes after them.
int32_t TRTFReader::ecRtfParse(TInput& AIn) {
    uint8_t ch;
    while (AIn.Get(ch)) {
        int32_t ec = ecOK;
        // Bytes announced by "bin" are raw data. They must pass before the switch, or a brace or
        // backslash among them would be taken as RTF syntax. ecParseChar counts them down and ends
        // this state.
        if (FRIS == risBin) {
            ecParseChar(ch);
            continue;
        }
        switch (ch) {
        case '{':
            ec = ecPushRtfState();
            break;
        case '}':
            ec = ecPopRtfState();
            break;
        case '\\':
            ec = ecParseRtfKeyword(AIn);
            // "colortbl" only sets the state. The table is then read here in one go, up to its
            // closing brace.
            if (ec == ecOK && FRIS == risColorTbl) ec = ecReadColorTbl(AIn);
            break;
        // Line ends in the file are layout of the RTF source, not text; a paragraph break comes
        // from "par" or an escaped line end.
        case '\r':
        case '\n':
            break;
        default:
            if (FRIS == risNorm) {
                ecParseChar(ch);
            } else if (FRIS == risHex) {
                int32_t digit;
                if (ch >= '0' && ch <= '9')
                    digit = ch - '0';
                else if (ch >= 'a' && ch <= 'f')
                    digit = ch - 'a' + 10;
                else if (ch >= 'A' && ch <= 'F')
                    digit = ch - 'A' + 10;
                else
                    return ecInvalidHex;
                // Two digits make one byte, high digit first: "e9" gives 14, then 14 * 16 + 9 =
                // 233.
                FHexValue = FHexValue * 16 + digit;
                if (++FHexDigits == 2) {
                    const auto value = static_cast<uint8_t>(FHexValue);
                    FHexValue = FHexDigits = 0;
                    ecParseChar(value);
                    FRIS = risNorm;
                }
            }
        }
        if (ec != ecOK) return ec;
    }
    // The count cannot fall below zero, because a surplus closing brace has already failed with
    // ecStackUnderflow. What is left to detect is a group still open at the end.
    return cGroup == 0 ? ecOK : ecUnmatchedBrace;
}

// Reads what follows a backslash: either one character that is not a letter, or a word with an
// optional signed number. Then it passes the keyword on to ecTranslateKeyword.
int32_t TRTFReader::ecParseRtfKeyword(TInput& AIn) {
    uint8_t ch;
    if (!AIn.Get(ch)) return ecEndOfFile;
    const auto isAlpha = [](uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    // A control symbol such as "\{" or "\'" is complete after one character. It takes no number,
    // and a space after it is text.
    if (!isAlpha(ch)) return ecTranslateKeyword(std::string(1, char(ch)), 0, false);
    std::string word(1, char(ch));
    bool more;
    // At the end of the input ch still holds the last letter, so the steps below test "more"
    // before they look at ch.
    while ((more = AIn.Get(ch)) && isAlpha(ch))
        word += char(ch);
    bool negative = false, hasParam = false;
    int64_t param = 0;
    if (more && ch == '-') {
        negative = true;
        if (!AIn.Get(ch)) return ecEndOfFile;
    }
    if (more && isDigit(ch)) {
        hasParam = true;
        std::string digits(1, char(ch));
        while ((more = AIn.Get(ch)) && isDigit(ch))
            digits += char(ch);
        param = rtl::StrToInt(digits); // out of range: the conversion error
        if (negative) param = -param;
        // Kept in the member as well: ecChangeDest, ecParseSpecialKeyword and the two Unicode
        // cases read lParam, while properties get the value as an argument.
        lParam = static_cast<int32_t>(param);
    }
    // One space after a keyword belongs to it and is swallowed; any other character is put back.
    // "\fs24 Hi" yields the text "Hi", and in "\b\i" the second backslash is read again as the
    // start of a keyword.
    if (more && ch != ' ') AIn.UnGet();
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ecTranslateKeyword(word, static_cast<int32_t>(param), hasParam);
}

int32_t TRTFReader::ecTranslateKeyword(std::string_view AKeyword, int32_t AParam, bool AHasParam) {
    const TSYM* sym = FindSymbol(AKeyword);
    // Escaped bytes in a row decode together (a double-byte character spans two escapes).
    if (!sym || sym->kwd != kwdSpec || sym->idx != ipfnHex) FlushBytes();
    // An unknown keyword is ignored and the text after it is still read. Only when "\*" came just
    // before it is the rest of its group skipped.
    if (!sym) {
        if (fSkipDestIfUnk) FRDS = rdsSkip;
        fSkipDestIfUnk = false;
        if (FUcSkip > 0) --FUcSkip; // a control word stands for one fallback character
        return ecOK;
    }
    // The "\*" mark holds for the next keyword only. It is cleared before the dispatch below, so
    // "\*" itself can set it again.
    fSkipDestIfUnk = false;
    // A known keyword can also be the fallback of a "u" keyword and is then swallowed. Special
    // ones are let through: a hex escape is counted in ecParseChar, when its byte is complete.
    if (FUcSkip > 0 && sym->kwd != kwdSpec) {
        --FUcSkip;
        return ecOK;
    }
    switch (sym->kwd) {
    case kwdChar:
        FOutputText = true;
        // Codes above 0xFF do not fit the byte that ecParseChar takes.
        if (sym->idx > 0xFF) {
            // A typographic symbol: a character of its own, in no code page.
            if (FRDS == rdsNorm) ecPrintChar(static_cast<char32_t>(sym->idx));
            return ecOK;
        }
        ecParseChar(static_cast<uint8_t>(sym->idx));
        return ecOK;
    case kwdFtnRef:
        // The reference mark of an automatically numbered footnote; the footnote's own text
        // (a skipped destination) does not count.
        if (FRDS != rdsNorm || !FOutputText) return ecOK;
        // Output digit by digit: footnote 12 becomes "1" and "2".
        for (char c : std::to_string(++FFootnotes))
            ecPrintChar(static_cast<char32_t>(c));
        return ecOK;
    // The parameter is one signed 16-bit UTF-16 unit, so the mask restores the upper half of the
    // range: -10179 becomes 0xD83D. A character beyond that range comes as two keywords, which
    // ecPrintChar joins.
    case kwdUnicode: {
        // A character keyword like the others: it turns output on.
        const auto unit = static_cast<char16_t>(lParam & 0xFFFF);
        FOutputText = true;
        if (FRDS == rdsNorm) ecPrintChar(unit);
        FUcSkip = FUc;
        return ecOK;
    }
    case kwdUnicodeGroup:
        // A negative count is taken as 0, meaning no fallback. The value lasts until the group
        // ends, as FUc is kept on the state stack.
        FUc = std::max(lParam, 0);
        return ecOK;
    case kwdDest:
        return ecChangeDest(static_cast<TIDEST>(sym->idx));
    case kwdSpec:
        return ecParseSpecialKeyword(static_cast<TIPFN>(sym->idx));
    case kwdProp:
        // "\b" gives the default 1 and "\b0" gives 0. Rows with fPassDflt ignore a written number,
        // so "\qc" sets justC whatever follows it.
        return ecApplyPropChange(static_cast<TIPROP>(sym->idx),
                                 sym->fPassDflt || !AHasParam ? sym->dflt : AParam);
    }
    return ecOK;
}

// Applies one property to the current state, except in a skipped group, where formatting must not
// reach the document.
int32_t TRTFReader::ecApplyPropChange(TIPROP AProp, int32_t AValue) {
    if (FRDS == rdsSkip) return ecOK;
    const TPROP& row = FrgProp[AProp];
    if (row.ACTN == actnSpec)
        ecParseSpecialProperty(AProp);
    else
        row.PData(*this, AValue);
    // Called after the change, yet the text so far keeps its old look: FontChanged closes it with
    // FCurrFont, which does not have the new value yet.
    if (IsCHPProp(AProp)) FontChanged();
    return ecOK;
}

void TRTFReader::ecParseSpecialProperty(TIPROP AProp) {
    switch (AProp) {
    case ipropPard:
        // Only paragraph properties are reset; bold, size and font carry on until "plain" or the
        // end of the group.
        FPAP = TPAP();
        if (FIncludeAllText) FOutputText = true;
        break;
    case ipropPlain:
        // Font name, code page and colour return to their defaults too, not just bold, italic,
        // underline and size.
        FCHP = TCHP();
        break;
    case ipropSectd:
        FSEP = TSEP();
        break;
    default:
        break;
    }
}

// Handles real destinations and also the keywords "f", "cf", "fcharset" and "ansicpg", all with
// their number in lParam. The first line keeps a destination nested in a skipped group from
// switching output back on.
int32_t TRTFReader::ecChangeDest(TIDEST ADest) {
    if (FRDS == rdsSkip) return ecOK;
    switch (ADest) {
    case idestFont:
        // "f" has two meanings: inside the font table it starts an entry, in the text it selects a
        // font.
        if (FRDS == rdsFontTbl || FRDS == rdsFont) {
            // A font entry; several may stand in one group, each ending at its ";".
            FRDS = rdsFont;
            FStringParam.clear();
            FFontNameDone = false;
            FFonts.Add(lParam);
        } else {
            // Selecting a number the table does not have creates an entry for it, so the font
            // pointer below is not null.
            TRtfFont* font = FFonts.GetItems(lParam);
            if (!font) font = FFonts.Add(lParam);
            // Copied into the character properties, so the end of a group brings back the earlier
            // font together with its code page.
            FCHP.FontName = font->FName;
            FCHP.CodePage = font->FCodePage;
            FontChanged();
            FOutputText = true;
        }
        break;
    case idestFontTbl:
        FRDS = rdsFontTbl;
        break;
    case idestColorTbl:
        FRIS = risColorTbl;
        break;
    case idestFontColor:
        // An index outside the table is the automatic colour.
        FCHP.FontColor = lParam >= 0 && lParam < static_cast<int32_t>(FColorTable.size())
                             ? FColorTable[static_cast<std::size_t>(lParam)]
                             : 0;
        FontChanged();
        break;
    case idestCharSet:
        // Applies to the entry just started. The code page set here also decodes the entry's name,
        // which happens at the closing ";".
        if (FRDS == rdsFont && FFonts.Last()) {
            FFonts.Last()->FCharSet = lParam;
            FFonts.Last()->FCodePage = RtfCharsetCodePage(lParam);
        }
        break;
    case idestAnsiCpg:
        FAnsiCpg = lParam;
        break;
    case idestSkip:
    case idestPict:
        // Lasts until the group's closing brace, where ecPopRtfState restores the outer
        // destination. Inner groups inherit it.
        FRDS = rdsSkip;
        break;
    }
    return ecOK;
}

int32_t TRTFReader::ecParseSpecialKeyword(TIPFN AIpfn) {
    // "bin" is obeyed even in a skipped group, because its raw bytes may contain braces that would
    // upset the group count. A skipped hex escape needs no state: its digits are dropped as
    // ordinary characters.
    if (FRDS == rdsSkip && AIpfn != ipfnBin) return ecOK;
    switch (AIpfn) {
    case ipfnBin:
        // A count of zero or less has no bytes to wait for, so the input state stays as it is.
        if (lParam > 0) {
            FRIS = risBin;
            cbBin = lParam;
        }
        break;
    case ipfnHex:
        FRIS = risHex;
        FHexValue = FHexDigits = 0;
        break;
    case ipfnSkipDest:
        fSkipDestIfUnk = true;
        break;
    }
    return ecOK;
}

// A byte of text (raw, from an escape or a keyword): output in the document's text only, a
// fallback character after a "u" keyword skipped, decoded in the current font's code page or
// else the document's.
void TRTFReader::ecParseChar(uint8_t AByte) {
    // With "\bin3" the count goes 2, 1, 0, and the third byte switches back to normal reading.
    // Each byte still goes through the checks below, which drop it inside a skipped picture.
    if (FRIS == risBin && --cbBin <= 0) FRIS = risNorm;
    // In a font entry the raw bytes are collected and decoded as a whole at the ";". Anything
    // after that is ignored until the next "f" keyword.
    if (FRDS == rdsFont) {
        if (AByte == ';') {
            if (!FFontNameDone && FFonts.Last()) FFonts.Last()->FName = FontName(*FFonts.Last());
            FFontNameDone = true;
        } else if (!FFontNameDone) {
            FStringParam += char(AByte);
        }
        return;
    }
    if (FUcSkip > 0) {
        --FUcSkip;
        return;
    }
    if (!FOutputText || FRDS != rdsNorm) return;
    // ASCII goes straight out only when no bytes are waiting. The second byte of a double-byte
    // character can be below 128, as in Shift-JIS 0x83 0x5C, so after a high byte the following
    // bytes join the buffer.
    if (AByte < 128 && FBytes.empty()) {
        ecPrintChar(AByte);
        return;
    }
    const int32_t cp = CurrCodePage();
    // The buffer is decoded in a single code page, so a change of page closes it first.
    if (!FBytes.empty() && cp != FBytesCodePage) FlushBytes();
    FBytesCodePage = cp;
    FBytes += char(AByte);
}

int32_t TRTFReader::CurrCodePage() const {
    return FCHP.CodePage > 0 ? FCHP.CodePage : FAnsiCpg;
}

void TRTFReader::FlushBytes() {
    if (FBytes.empty()) return;
    // The buffer is emptied before decoding, so the same bytes cannot come out twice. They are
    // decoded in the page noted when they were collected, not in the one in force now.
    const std::string bytes = std::exchange(FBytes, std::string());
    for (char16_t unit : rtl::Utf8ToUtf16(FDecoder.Decode(bytes, FBytesCodePage)))
        ecPrintChar(unit);
}

// A font table entry's name, in the font's code page or else the document's.
std::string TRTFReader::FontName(const TRtfFont& AFont) {
    return FDecoder.Decode(FStringParam, AFont.FCodePage > 0 ? AFont.FCodePage : FAnsiCpg);
}

// One UTF-16 unit into the text; a surrogate pair from two of them is one character.
void TRTFReader::ecPrintChar(char32_t ACh) {
    if (ACh == 13) ACh = 10;
    // The first half of a pair is held back until the next unit shows whether the second half
    // follows.
    if (ACh >= 0xD800 && ACh <= 0xDBFF) {
        if (FHighSurrogate) ecPrintChar(0xFFFD);
        FHighSurrogate = static_cast<char16_t>(ACh);
        return;
    }
    if (ACh >= 0xDC00 && ACh <= 0xDFFF) {
        if (!FHighSurrogate) {
            ACh = 0xFFFD;
        } else {
            // 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            ACh = 0x10000 + ((char32_t(FHighSurrogate) - 0xD800) << 10) + (ACh - 0xDC00);
            FHighSurrogate = 0;
            rtl::AppendUtf8(FText, ACh);
            // Positions count UTF-16 units, though FText is UTF-8. Run indexes are therefore not
            // byte offsets into the text.
            FCurrTextPos += 2;
            return;
        }
    }
    if (FHighSurrogate) {
        // Cleared before the call, which would otherwise come back to this branch without end.
        FHighSurrogate = 0;
        ecPrintChar(0xFFFD);
    }
    // A zero character is dropped and takes no position.
    if (ACh == 0) return;
    rtl::AppendUtf8(FText, ACh);
    FCurrTextPos += 1;
}

// Saves the state for the closing brace. The new group starts with the same destination and
// formatting, but with normal input and no fallback characters left to skip.
int32_t TRTFReader::ecPushRtfState() {
    FlushBytes();
    FStack.Push({FRDS, FRIS, FCHP, FPAP, FSEP, FDOP, FOutputText, FUc});
    FRIS = risNorm;
    FUcSkip = 0;
    ++cGroup;
    return ecOK;
}

// The group's state back; its character formatting ends with it.
int32_t TRTFReader::ecPopRtfState() {
    FlushBytes();
    TRTFStackItem item;
    if (!FStack.Pop(item)) return ecStackUnderflow;
    // Must run before FRDS is restored, since ecEndGroupAction looks at the destination that is
    // ending.
    if (FRDS != item.RDS) ecEndGroupAction();
    FRDS = item.RDS;
    FRIS = item.RIS;
    FCHP = std::move(item.CHP);
    FPAP = item.PAP;
    FSEP = item.SEP;
    FDOP = item.DOP;
    FOutputText = item.OutputText;
    FUc = item.Uc;
    FUcSkip = 0;
    --cGroup;
    // Comes last: it closes the group's text with the font used inside, then takes up the
    // formatting just restored.
    FontChanged();
    return ecOK;
}

void TRTFReader::ecEndGroupAction() {
    // Only a font entry whose group ends without a ";" still needs its name stored, such as "{\f0
    // Arial}".
    if (FRDS != rdsFont || FFontNameDone) return;
    if (!FStringParam.empty() && FStringParam.back() == ';') FStringParam.pop_back();
    if (TRtfFont* font = FFonts.Last()) font->FName = FontName(*font);
    FFontNameDone = true;
}

// Reads the table as plain text rather than through the keyword parser and adds one colour for
// each entry.
int32_t TRTFReader::ecReadColorTbl(TInput& AIn) {
    FRIS = risNorm;
    std::string text;
    uint8_t ch;
    for (;;) {
        if (!AIn.Get(ch)) return ecEndOfFile;
        if (ch == '}') break;
        text += char(ch);
    }
    // The brace goes back to the input, so the main loop closes the group and the stack stays in
    // balance.
    AIn.UnGet();
    auto component = [](std::string_view A, std::string_view AName, uint32_t& AValue) {
        // A part with another name leaves the value alone. So all three names can be tried on each
        // part, and their order in the file is free.
        if (A.substr(0, AName.size()) != AName) return;
        int v = 0;
        AValue = rtl::TryStrToInt(A.substr(AName.size(), 3), v) ? uint32_t(v) & 0xFF : 0;
    };
    while (!text.empty()) {
        // "\red255\green128\blue0" loses its first backslash and splits into three parts. An empty
        // entry, usual in first place, still adds colour 0; without it the later "cf" numbers
        // would point one place off.
        std::string entry = GetFirstWord(';', text);
        uint32_t r = 0, g = 0, b = 0;
        if (!entry.empty()) entry.erase(0, 1);
        for (int i = 0; i < 3 && !entry.empty(); ++i) {
            std::string part = i < 2 ? GetFirstWord('\\', entry) : entry;
            if (i == 2) entry.clear();
            component(part, "red", r);
            component(part, "green", g);
            component(part, "blue", b);
        }
        // Red is the low byte and blue the high one: 255, 128, 0 is stored as 0x0080FF.
        FColorTable.push_back(b << 16 | g << 8 | r);
    }
    return ecOK;
}

// Closes the stretch of text output since the last boundary with the font in force, then takes
// the current character properties as the font.
void TRTFReader::FontChanged() {
    FlushBytes();
    // No new text means no run, so several keywords in a row, as in "\b\i\fs24", leave no empty
    // runs behind.
    if (FCurrTextPos > FLastTextPos) {
        const int32_t n = FFontRuns.Count();
        // Text in the same font as the last run simply extends it, since a run reaches to the
        // start of the next one.
        if (n == 0 || !FFontRuns.GetItems(n - 1)->Equal(FCurrFont)) {
            TIndexFont* run = FFontRuns.AddFont();
            *run = FCurrFont;
            // Set after the copy, which overwrites the whole font. For "ab{\b cd}ef" the runs
            // start at 0, 2 and 4, the middle one bold.
            run->Index = FLastTextPos;
        }
        FLastTextPos = FCurrTextPos;
    }
    FCurrFont.Bold = FCHP.fBold == 1;
    FCurrFont.Underline = FCHP.fUnderline == 1;
    FCurrFont.Italic = FCHP.fItalic == 1;
    // No size given is RTF's default of 12 points.
    FCurrFont.Size = FCHP.FontSize > 0 ? FCHP.FontSize / 2.0 : 12;
    FCurrFont.Family = FCHP.FontName;
}

} // namespace xls::smallrtf
