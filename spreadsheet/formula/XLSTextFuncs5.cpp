// The text functions that read, search and convert: VALUE, TEXT, FIND and
// SEARCH (and their B forms), REPLACE, SUBSTITUTE, CLEAN, PHONETIC, ROMAN and CONCATENATE.
// Lengths and positions count UTF-16 code units; numbers and dates are read and written under
// the stack's format settings (the workbook's).
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMask5.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <array>
#include <string>

namespace xls {

namespace {

// SEARCH's pattern: the units to match (a wildcard, or a literal after ~) in segments split
// at each *; ? matches any one unit.
struct TSearchUnit {
    char16_t Ch;
    bool Any;
};

std::vector<std::vector<TSearchUnit>> SearchSegments(std::u16string_view APattern) {
    std::vector<std::vector<TSearchUnit>> segs(1);
    for (std::size_t i = 0; i < APattern.size(); ++i) {
        const char16_t c = APattern[i];
        if (c == u'~' && i + 1 < APattern.size() &&
            (APattern[i + 1] == u'*' || APattern[i + 1] == u'?' || APattern[i + 1] == u'~'))
            segs.back().push_back({APattern[++i], false});
        else if (c == u'*')
            segs.emplace_back();
        else
            segs.back().push_back({c, c == u'?'});
    }
    return segs;
}

bool SegmentAt(const std::vector<TSearchUnit>& ASeg, std::u16string_view AText, std::size_t APos) {
    if (APos + ASeg.size() > AText.size()) return false;
    for (std::size_t k = 0; k < ASeg.size(); ++k)
        if (!ASeg[k].Any && ASeg[k].Ch != AText[APos + k]) return false;
    return true;
}

// The first position from AStart where the pattern matches the start of the rest of AText, or
// npos. The first segment must match there; the later ones anywhere after, in order, and the
// leftmost place of each is the best. When the later ones do not fit after one start they fit
// after no later start either.
std::size_t WildcardFind(std::u16string_view APattern, std::u16string_view AText,
                         std::size_t AStart) {
    const auto segs = SearchSegments(APattern);
    for (std::size_t i = AStart; i + segs[0].size() <= AText.size(); ++i) {
        if (!SegmentAt(segs[0], AText, i)) continue;
        std::size_t pos = i + segs[0].size();
        for (std::size_t s = 1; s < segs.size(); ++s) {
            while (pos + segs[s].size() <= AText.size() && !SegmentAt(segs[s], AText, pos))
                ++pos;
            if (pos + segs[s].size() > AText.size()) return std::u16string_view::npos;
            pos += segs[s].size();
        }
        return i;
    }
    return std::u16string_view::npos;
}

std::u16string FoldCase(std::string_view AText) {
    std::u16string s = rtl::Utf8ToUtf16(AText);
    for (char16_t& c : s)
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(rtl::LowerCaseChar(c));
    return s;
}

// ROMAN's subtractive pairs by form: form 0 the classic ones, each later form adds shorter
// spellings (499 is CDXCIX, LDVLIV, XDIX, VDIV, ID in forms 0 to 4).
struct TRomanPart {
    int Value;
    const char* Letters;
    int Form;
};
constexpr std::array<TRomanPart, 25> RomanParts = {{
    {1000, "M", 0}, {999, "IM", 4}, {995, "VM", 3}, {990, "XM", 2}, {950, "LM", 1},
    {900, "CM", 0}, {500, "D", 0},  {499, "ID", 4}, {495, "VD", 3}, {490, "XD", 2},
    {450, "LD", 1}, {400, "CD", 0}, {100, "C", 0},  {99, "IC", 2},  {95, "VC", 1},
    {90, "XC", 0},  {50, "L", 0},   {49, "IL", 2},  {45, "VL", 1},  {40, "XL", 0},
    {10, "X", 0},   {9, "IX", 0},   {5, "V", 0},    {4, "IV", 0},   {1, "I", 0},
}};

} // namespace

// VALUE reads a number, then a date or time, then a currency amount, in the settings' forms.
void fn::Value(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string s;
    if (!S.PopResStr(s, true)) return;
    double x;
    if (S.TextToFloat(s, x) || rtl::TryStrToDateTime(s, S.FormatSettings(), x) ||
        TryCurrencyStrToFloat(s, x, S.FormatSettings()))
        S.PushNum(x);
    else
        S.Push(errValue);
}

void fn::Text(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string mask;
    double x;
    if (!S.PopResStr(mask, true) || !S.PopResFloat(x)) return;
    TExcelMask m(S.FormatSettings());
    try {
        m.SetMask(mask);
    } catch (const EXLSError&) { // a code longer than 255 characters
        S.Push(errValue);
        return;
    }
    S.PushText(m.FormatNumber(x));
}

// FIND is exact; SEARCH folds case and takes * and ? (~ makes them plain). An empty text to
// find, or a start past the end, finds nothing.
static void DoSearch(TValueStack& S, int32_t AArgCount, bool ACaseSensitive) {
    int32_t start = 1;
    std::string within, find;
    if ((AArgCount == 3 && !S.PopResInt(start)) || !S.PopResStr(within, true) ||
        !S.PopResStr(find, true))
        return;
    const std::u16string w = ACaseSensitive ? rtl::Utf8ToUtf16(within) : FoldCase(within);
    const std::u16string f = ACaseSensitive ? rtl::Utf8ToUtf16(find) : FoldCase(find);
    if (start < 1 || static_cast<std::size_t>(start) > w.size() || f.empty()) {
        S.Push(errValue);
        return;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    const std::size_t pos = ACaseSensitive ? w.find(f, from) : WildcardFind(f, w, from);
    if (pos == std::u16string::npos)
        S.Push(errValue);
    else
        S.Push(double(pos + 1));
}

void fn::Replace(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string repl, old;
    int32_t count, start;
    if (!S.PopResStr(repl, true) || !S.PopResPosInt(count, 0) || !S.PopResPosInt(start, 1) ||
        !S.PopResStr(old, true))
        return;
    const auto from = static_cast<std::size_t>(start - 1);
    S.PushText(rtl::Utf16Copy(old, 0, from) + repl +
               rtl::Utf16Copy(old, from + static_cast<std::size_t>(count)));
}

void fn::Substitute(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t instance = 0;
    std::string repl, old, text;
    if ((AArgCount == 4 && !S.PopResPosInt(instance, 1)) || !S.PopResStr(repl, true) ||
        !S.PopResStr(old, true) || !S.PopResStr(text, true))
        return;
    if (old.empty()) {
        S.PushText(text);
        return;
    }
    // UTF-8 matches only at character starts, so byte positions serve.
    std::string out;
    std::size_t pos = 0;
    for (int32_t seen = 0;;) {
        const std::size_t hit = text.find(old, pos);
        if (hit == std::string::npos) break;
        if (out.size() > 4 * XLS_MAX_TEXT_LENGTH) break; // too long in any case: #VALUE!
        if (instance == 0 || ++seen == instance) {
            out.append(text, pos, hit - pos).append(repl);
            pos = hit + old.size();
            if (instance != 0) break;
        } else {
            out.append(text, pos, hit + old.size() - pos);
            pos = hit + old.size();
        }
    }
    out.append(text, pos);
    S.PushText(out);
}

// CLEAN removes the control codes 0 to 31; blanks stay.
void fn::Clean(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string s;
    if (!S.PopResStr(s, true)) return;
    std::erase_if(s, [](char c) { return static_cast<unsigned char>(c) < 32; });
    S.Push(std::string_view(s));
}

// PHONETIC: the workbook keeps no phonetic runs, so a cell's reading is its text; an area gives
// its first cell's.
void fn::Phonetic(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    TValStackIterator& it = S.Iterator();
    it.BeginIterate(S.Arg(0), true);
    TXLSFormulaValue first;
    if (it.Next()) first = it.Result();
    S.PopRes();
    std::string s;
    const TXc12CellError err = S.GetAsString(first, s);
    if (err != errUnknown)
        S.Push(err);
    else
        S.PushText(s);
}

void fn::Roman(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t form = 0, n;
    if ((AArgCount == 2 && !S.PopResInt(form)) || !S.PopResPosInt(n, 0)) return;
    if (form < 0 || form > 4 || n > 3999) {
        S.Push(errValue);
        return;
    }
    std::string s;
    for (const TRomanPart& p : RomanParts)
        for (; p.Form <= form && n >= p.Value; n -= p.Value)
            s += p.Letters;
    S.Push(std::string_view(s));
}

// CONCATENATE joins every value of its arguments (an area's cells row by row); the first error
// among them is the result.
void fn::Concatenate(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::string out;
    TValStackIterator& it = S.Iterator();
    for (int32_t i = 0; i < AArgCount; ++i) {
        it.BeginIterate(S.Arg(i), true);
        while (it.Next()) {
            std::string s;
            const TXc12CellError err = S.GetAsString(it.Result(), s);
            if (err != errUnknown) {
                S.Push(err);
                return;
            }
            out += s;
            if (out.size() > 4 * XLS_MAX_TEXT_LENGTH) break; // too long in any case
        }
    }
    S.PushText(out);
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Search(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoSearch(E.Stack(), AArgCount, false);
}
void fn::Find(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoSearch(E.Stack(), AArgCount, true);
}

} // namespace xls
