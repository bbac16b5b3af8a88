// The text functions with a method of their own on the value stack: VALUE, TEXT, FIND and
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
void TValueStack::DoValue() {
    std::string s;
    if (!PopResStr(s, true)) return;
    double x;
    if (TextToFloat(s, x) || rtl::TryStrToDateTime(s, FormatSettings(), x) ||
        TryCurrencyStrToFloat(s, x, FormatSettings()))
        PushNum(x);
    else
        Push(errValue);
}

void TValueStack::DoText() {
    std::string mask;
    double x;
    if (!PopResStr(mask, true) || !PopResFloat(x)) return;
    TExcelMask m(FormatSettings());
    try {
        m.SetMask(mask);
    } catch (const EXLSError&) { // a code longer than 255 characters
        Push(errValue);
        return;
    }
    PushText(m.FormatNumber(x));
}

// FIND is exact; SEARCH folds case and takes * and ? (~ makes them plain). An empty text to
// find, or a start past the end, finds nothing.
void TValueStack::DoSearch(int32_t AArgCount, bool ACaseSensitive) {
    int32_t start = 1;
    std::string within, find;
    if ((AArgCount == 3 && !PopResInt(start)) || !PopResStr(within, true) || !PopResStr(find, true))
        return;
    const std::u16string w = ACaseSensitive ? rtl::Utf8ToUtf16(within) : FoldCase(within);
    const std::u16string f = ACaseSensitive ? rtl::Utf8ToUtf16(find) : FoldCase(find);
    if (start < 1 || static_cast<std::size_t>(start) > w.size() || f.empty()) {
        Push(errValue);
        return;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    const std::size_t pos = ACaseSensitive ? w.find(f, from) : WildcardFind(f, w, from);
    if (pos == std::u16string::npos)
        Push(errValue);
    else
        Push(double(pos + 1));
}

void TValueStack::DoReplace() {
    std::string repl, old;
    int32_t count, start;
    if (!PopResStr(repl, true) || !PopResPosInt(count, 0) || !PopResPosInt(start, 1) ||
        !PopResStr(old, true))
        return;
    const auto from = static_cast<std::size_t>(start - 1);
    PushText(rtl::Utf16Copy(old, 0, from) + repl +
             rtl::Utf16Copy(old, from + static_cast<std::size_t>(count)));
}

void TValueStack::DoSubstitute(int32_t AArgCount) {
    int32_t instance = 0;
    std::string repl, old, text;
    if ((AArgCount == 4 && !PopResPosInt(instance, 1)) || !PopResStr(repl, true) ||
        !PopResStr(old, true) || !PopResStr(text, true))
        return;
    if (old.empty()) {
        PushText(text);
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
    PushText(out);
}

// CLEAN removes the control codes 0 to 31; blanks stay.
void TValueStack::DoClean() {
    std::string s;
    if (!PopResStr(s, true)) return;
    std::erase_if(s, [](char c) { return static_cast<unsigned char>(c) < 32; });
    Push(std::string_view(s));
}

// PHONETIC: the workbook keeps no phonetic runs, so a cell's reading is its text; an area gives
// its first cell's.
void TValueStack::DoPhonetic() {
    TValStackIterator& it = Iterator();
    it.BeginIterate(Arg(0), true);
    TXLSFormulaValue first;
    if (it.Next()) first = it.Result();
    PopRes();
    std::string s;
    const TXc12CellError err = GetAsString(first, s);
    if (err != errUnknown)
        Push(err);
    else
        PushText(s);
}

void TValueStack::DoRoman(int32_t AArgCount) {
    int32_t form = 0, n;
    if ((AArgCount == 2 && !PopResInt(form)) || !PopResPosInt(n, 0)) return;
    if (form < 0 || form > 4 || n > 3999) {
        Push(errValue);
        return;
    }
    std::string s;
    for (const TRomanPart& p : RomanParts)
        for (; p.Form <= form && n >= p.Value; n -= p.Value)
            s += p.Letters;
    Push(std::string_view(s));
}

// CONCATENATE joins every value of its arguments (an area's cells row by row); the first error
// among them is the result.
void TValueStack::DoConcatenate(int32_t AArgCount) {
    std::string out;
    TValStackIterator& it = Iterator();
    for (int32_t i = 0; i < AArgCount; ++i) {
        it.BeginIterate(Arg(i), true);
        while (it.Next()) {
            std::string s;
            const TXc12CellError err = GetAsString(it.Result(), s);
            if (err != errUnknown) {
                Push(err);
                return;
            }
            out += s;
            if (out.size() > 4 * XLS_MAX_TEXT_LENGTH) break; // too long in any case
        }
    }
    PushText(out);
}

// ---- The dispatch's entries --------------------------------------------------------------------

#define XLS5_TEXT_ENTRY(Ident, Call)                                                               \
    void TXLSFuncImpl<xfn5##Ident>::Fn(TXLSFormulaEvaluator& E, [[maybe_unused]] int32_t n) {      \
        E.Stack().Call;                                                                            \
    }
XLS5_TEXT_ENTRY(VALUE, DoValue())
XLS5_TEXT_ENTRY(TEXT, DoText())
XLS5_TEXT_ENTRY(SEARCH, DoSearch(n, false))
XLS5_TEXT_ENTRY(SEARCHB, DoSearch(n, false))
XLS5_TEXT_ENTRY(FIND, DoSearch(n, true))
XLS5_TEXT_ENTRY(FINDB, DoSearch(n, true))
XLS5_TEXT_ENTRY(REPLACE, DoReplace())
XLS5_TEXT_ENTRY(REPLACEB, DoReplace())
XLS5_TEXT_ENTRY(SUBSTITUTE, DoSubstitute(n))
XLS5_TEXT_ENTRY(CLEAN, DoClean())
XLS5_TEXT_ENTRY(PHONETIC, DoPhonetic())
XLS5_TEXT_ENTRY(ROMAN, DoRoman(n))
XLS5_TEXT_ENTRY(CONCATENATE, DoConcatenate(n))
#undef XLS5_TEXT_ENTRY

} // namespace xls
