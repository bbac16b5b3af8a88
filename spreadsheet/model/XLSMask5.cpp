// Parsing of number-format codes into sections of tokens, and the choice of a section.
// Rendering lives in XLSMaskRender.cpp.
#include "spreadsheet/model/XLSMask5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMaskRender.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

bool IsPlaceholderChar(char c) {
    return c == '0' || c == '#' || c == '?';
}
bool IsDateLetter(char c) {
    switch (c) {
    case 'd':
    case 'D':
    case 'h':
    case 'H':
    case 'm':
    case 'M':
    case 's':
    case 'S':
    case 'y':
    case 'Y':
        return true;
    default:
        return false;
    }
}
bool IsPlaceholder(TMaskEntity e) {
    return e == meZero || e == mePlace || e == meSpace;
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// Length in bytes of the UTF-8 character starting at s[i].
std::size_t CharLen(std::string_view s, std::size_t i) {
    if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
    std::size_t j = i;
    rtl::NextCodePoint(s, j);
    return j - i;
}

bool IsElapsedTag(std::string_view content) {
    std::string u = Upper(content);
    return u == "H" || u == "HH" || u == "M" || u == "MM" || u == "S" || u == "SS";
}

// Whether a section is a date/time section: a date letter or an elapsed tag comes before any
// digit placeholder (strings, escapes and other tags are skipped).
bool LooksLikeDate(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            auto q = s.find('"', i + 1);
            if (q == std::string_view::npos) return false;
            i = q;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            auto e = s.find(']', i + 1);
            if (e == std::string_view::npos) return false;
            if (IsElapsedTag(s.substr(i + 1, e - i - 1))) return true;
            i = e;
        } else if (IsPlaceholderChar(c) || c == '@') {
            return false;
        } else if (IsDateLetter(c)) {
            return true;
        }
    }
    return false;
}

// Reads one section's code into F: one handler per kind of character.
class TSectionParser {
public:
    TSectionParser(TFormatData& F, std::string_view S) : F(F), S(S), IsDate(LooksLikeDate(S)) {}

    void Run() {
        F.Data.reserve(std::min<std::size_t>(S.size(), 32)); // a token takes a character or more
        if (IsDate) F.Flags.Set(mfIsDateTime);
        while (I < S.size())
            Step();
        F.Div1000Cnt = std::min(F.Div1000Cnt, 4);
    }

private:
    TFormatData& F;
    std::string_view S;
    std::size_t I = 0;
    bool IsDate;
    bool InExponent = false;
    int PrevDate = -1; // token index of the previous date/time run

    void Add(TMaskEntity e, std::string str = {}) { F.Data.push_back({e, std::move(str)}); }
    char Next() const { return I + 1 < S.size() ? S[I + 1] : '\0'; }
    // The character at I as a literal token.
    void Literal() {
        std::size_t n = CharLen(S, I);
        Add(meLitteral, std::string(S.substr(I, n)));
        I += n;
    }

    void Step() {
        switch (S[I]) {
        case '"':
            return Quoted();
        case '\\':
        case '*': // a fill character shows once in fixed-width text
            if (++I < S.size()) Literal();
            return;
        case '_': // a blank as wide as the next character
            if (++I < S.size()) {
                I += CharLen(S, I);
                Add(meLitteral, " ");
            }
            return;
        case '[':
            return Bracket();
        case '@':
            Add(meNone);
            F.Flags = TMaskFlags{};
            F.Flags.Set(mfGeneral);
            ++I;
            return;
        default:
            return IsDate ? DateChar() : NumberChar();
        }
    }

    void Quoted() {
        auto q = S.find('"', I + 1);
        if (q == std::string_view::npos) {
            I = S.size();
            return;
        }
        Add(meString, std::string(S.substr(I + 1, q - I - 1)));
        I = q + 1;
    }

    void Bracket() {
        auto e = S.find(']', I + 1);
        if (e == std::string_view::npos) {
            I = S.size();
            return;
        }
        std::string_view content = S.substr(I + 1, e - I - 1);
        I = e + 1;
        if (!content.empty() && content[0] == '$') return CurrencyTag(content.substr(1));
        if (IsElapsedTag(content)) return ElapsedTag(Upper(content)[0]);
        if (!content.empty() && (content[0] == '<' || content[0] == '>' || content[0] == '='))
            return ConditionTag(content);
        ColourTag(Upper(content));
    }

    // "[$kr-41D]" shows "kr" as written; a bare locale tag "[$-409]" shows nothing.
    void CurrencyTag(std::string_view rest) {
        auto dash = rest.find('-');
        std::string_view sym = dash == std::string_view::npos ? rest : rest.substr(0, dash);
        if (!sym.empty()) Add(meString, std::string(sym));
    }

    void ElapsedTag(char unit) {
        TMaskEntity e = unit == 'H'   ? meHourElapsed
                        : unit == 'M' ? meMinuteElapsed
                                      : meSecondElapsed;
        Add(e);
        F.Flags.Set(mfIsDateTime);
        // An m run after an elapsed hour is minutes, as after a clock hour.
        if (e == meHourElapsed) PrevDate = static_cast<int>(F.Data.size()) - 1;
    }

    void ConditionTag(std::string_view c) {
        char op = c[0];
        std::size_t n = 1;
        if (c.size() > 1 && c[0] == '<' && c[1] == '=')
            op = 'l', n = 2;
        else if (c.size() > 1 && c[0] == '>' && c[1] == '=')
            op = 'g', n = 2;
        else if (c.size() > 1 && c[0] == '<' && c[1] == '>')
            op = 'n', n = 2;
        double v;
        if (!rtl::TryStrToFloat(c.substr(n), v)) return;
        F.Condition = {op, v};
    }

    void ColourTag(const std::string& name) {
        static const std::pair<const char*, uint32_t> kColours[] = {
            {"BLACK", 0x000000},   {"BLUE", 0x0000FF}, {"CYAN", 0x00FFFF},  {"GREEN", 0x00FF00},
            {"MAGENTA", 0xFF00FF}, {"RED", 0xFF0000},  {"WHITE", 0xFFFFFF}, {"YELLOW", 0xFFFF00}};
        for (const auto& [n, rgb] : kColours)
            if (name == n) F.Color = rgb;
    }

    // ---- number sections ----

    void NumberChar() {
        char c = S[I];
        if (IsPlaceholderChar(c)) return Placeholder(c);
        switch (c) {
        case '.':
            if (F.Flags.Has(mfDecimals) || InExponent || F.Flags.Has(mfFraction)) return Literal();
            F.Flags.Set(mfDecimals);
            F.DataDecimalPos = static_cast<int32_t>(F.Data.size());
            Add(meDecimalPos);
            ++I;
            return;
        case ',':
            return Comma();
        case '%':
            F.Flags.Set(mfPercent);
            Add(mePercentPos);
            ++I;
            return;
        case 'E':
        case 'e':
            if (Next() != '+' && Next() != '-') return Literal();
            F.Flags.Set(mfScientific);
            Add(meExponent, std::string(1, Next()));
            InExponent = true;
            I += 2;
            return;
        case '/':
            return Slash();
        default:
            return Literal();
        }
    }

    void Placeholder(char c) {
        Add(c == '0' ? meZero : c == '#' ? mePlace : meSpace);
        if (F.Flags.Has(mfDecimals) && !InExponent && !F.Flags.Has(mfFraction)) ++F.DecimalCount;
        F.Div1000Cnt = 0;
        ++I;
    }

    bool HasPlaceholder() const {
        return std::any_of(F.Data.begin(), F.Data.end(),
                           [](const TMaskData& d) { return IsPlaceholder(d.Entity); });
    }

    // Between integer placeholders a comma groups thousands; after the last placeholder each
    // comma divides by 1000; anywhere else it is text.
    void Comma() {
        ++I;
        bool before = !F.Flags.Has(mfDecimals) && !InExponent;
        if (before && I < S.size() && IsPlaceholderChar(S[I]) && HasPlaceholder()) {
            F.Flags.Set(mfThousand);
        } else if (HasPlaceholder()) {
            ++F.Div1000Cnt;
        } else {
            Add(meLitteral, ",");
        }
    }

    // A slash between placeholders makes a fraction; digits after it fix the denominator.
    void Slash() {
        char n = Next();
        bool prevPlace = !F.Data.empty() && IsPlaceholder(F.Data.back().Entity);
        if (!prevPlace || F.Flags.Has(mfFraction) ||
            !(IsPlaceholderChar(n) || (n >= '1' && n <= '9')))
            return Literal();
        F.Flags.Set(mfFraction);
        Add(meFractionSlash);
        ++I;
        if (IsPlaceholderChar(n)) return;
        int32_t den = 0;
        while (I < S.size() && S[I] >= '0' && S[I] <= '9' && den < 100000)
            den = den * 10 + (S[I++] - '0');
        F.Denominator = den;
    }

    // ---- date and time sections ----

    void DateChar() {
        char c = S[I];
        if (IsDateLetter(c)) return DateRun(c);
        if (c == '.' && Next() == '0') return SecondFraction();
        if ((c == 'a' || c == 'A') && AmPm()) return;
        Literal(); // a comma, slash or colon in a date code is text
    }

    void DateRun(char c) {
        std::size_t n = 1;
        char lower = static_cast<char>(c | 0x20);
        while (I + n < S.size() && (S[I + n] | 0x20) == lower)
            ++n;
        I += n;
        TMaskEntity e = meNone;
        TMaskEntity prev = PrevDate >= 0 ? F.Data[PrevDate].Entity : meNone;
        switch (lower) {
        case 'y':
            e = n >= 3 ? meYear4 : meYear2;
            break;
        case 'm':
            if (prev == meHourDig1 || prev == meHourDig2 || prev == meHourElapsed ||
                prev == meHourDig1AmPm || prev == meHourDig2AmPm)
                e = n == 1 ? meMinuteDig1 : meMinuteDig2;
            else
                e = n == 1   ? meMonthDig1
                    : n == 2 ? meMonthDig2
                    : n == 3 ? meMonthShort
                    : n == 4 ? meMonthName
                             : meMonthChar;
            break;
        case 'd':
            e = n == 1 ? meDayDig1 : n == 2 ? meDayDig2 : n == 3 ? meDayShort : meDayName;
            break;
        case 'h':
            e = n == 1 ? meHourDig1 : meHourDig2;
            break;
        default: // 's': a month run just before seconds is minutes
            if (prev == meMonthDig1) F.Data[PrevDate].Entity = meMinuteDig1;
            if (prev == meMonthDig2) F.Data[PrevDate].Entity = meMinuteDig2;
            e = n == 1 ? meSecondDig1 : meSecondDig2;
        }
        Add(e);
        PrevDate = static_cast<int>(F.Data.size()) - 1;
    }

    // ".00" after seconds: up to three decimals of the second; Str holds the zeros.
    void SecondFraction() {
        std::size_t n = 0;
        ++I;
        while (I < S.size() && S[I] == '0')
            ++n, ++I;
        Add(meDecimalPos, std::string(std::min<std::size_t>(n, 3), '0'));
    }

    // "AM/PM" in any letter case shows AM or PM; "a/p" shows a or p in the code's case.
    bool AmPm() {
        std::string rest = Upper(S.substr(I, 5));
        TMaskEntity e;
        std::string str;
        if (rest == "AM/PM") {
            e = meStrAmPmUpp, I += 5;
        } else if (rest.substr(0, 3) == "A/P") {
            e = meStrap, str = S[I] == 'a' ? "a" : "A", I += 3;
        } else {
            return false;
        }
        Add(e, str);
        for (auto it = F.Data.rbegin() + 1; it != F.Data.rend(); ++it) {
            if (it->Entity == meHourDig1 || it->Entity == meHourDig2) {
                it->Entity = it->Entity == meHourDig1 ? meHourDig1AmPm : meHourDig2AmPm;
                break;
            }
        }
        return true;
    }
};

} // namespace

bool TMaskCondition::Matches(double v) const {
    switch (Op) {
    case '<':
        return v < Value;
    case '>':
        return v > Value;
    case '=':
        return v == Value;
    case 'l':
        return v <= Value;
    case 'g':
        return v >= Value;
    case 'n':
        return v != Value;
    default:
        return false;
    }
}

TExcelMask::TExcelMask(const rtl::TFormatSettings& AFormatSettings) : FFs(&AFormatSettings) {}

const TParsedMask& TExcelMask::Parsed() const {
    static const TParsedMask kNone;
    return FParsed ? *FParsed : kNone;
}

void TExcelMask::ClearData() {
    if (!FParsed) return;
    auto none = std::make_shared<TParsedMask>();
    none->Mask = FParsed->Mask;
    FParsed = std::move(none);
}

namespace {

// The codes this thread parsed last, by the hash of their text: an entry is replaced when
// another code lands on it. Callers make a fresh mask for every value they format, mostly with
// a handful of codes, so a code is parsed about once.
struct TParsedCache {
    static constexpr std::size_t kEntries = 64;
    struct TEntry {
        std::string Code;
        std::shared_ptr<const TParsedMask> Parsed;
    };
    std::array<TEntry, kEntries> Entries;
};

} // namespace

void TExcelMask::SetMask(std::string_view AValue) {
    // A UTF-16 unit takes one byte of UTF-8 at least, so only a long text needs counting.
    if (AValue.size() > 255 && rtl::Utf16Length(AValue) > 255)
        throw EXLSError("Format string more than 255 characters");
    thread_local TParsedCache cache;
    TParsedCache::TEntry& e =
        cache.Entries[std::hash<std::string_view>{}(AValue) % TParsedCache::kEntries];
    if (!e.Parsed || e.Code != AValue) {
        auto parsed = Parse(AValue);
        e.Code.assign(AValue);
        e.Parsed = std::move(parsed);
    }
    FParsed = e.Parsed;
}

std::shared_ptr<const TParsedMask> TExcelMask::Parse(std::string_view ACode) {
    auto parsed = std::make_shared<TParsedMask>();
    std::string& m = parsed->Mask;
    m.assign(ACode);
    // "General" in any letter case is the general placeholder.
    for (std::size_t p = 0; p + 7 <= m.size(); ++p) {
        static constexpr char kGeneral[] = "GENERAL";
        const char* c = m.data() + p;
        std::size_t n = 0;
        while (n < 7 && (c[n] & ~0x20) == kGeneral[n]) // ASCII letters of either case
            ++n;
        if (n == 7) m[p] = '@', m.erase(p + 1, 6);
    }
    if (m.empty()) return parsed; // no section: the general form
    std::size_t start = 0;
    bool quoted = false;
    int section = 0;
    for (std::size_t i = 0; i <= m.size() && section < 4; ++i) {
        if (i < m.size() && m[i] == '\\' && !quoted) {
            ++i;
            continue;
        }
        if (i < m.size() && m[i] == '"') quoted = !quoted;
        if (i == m.size() || (m[i] == ';' && !quoted)) {
            AddMask(parsed->Formats[section], section,
                    std::string_view(m).substr(start, i - start));
            ++section;
            start = i + 1;
        }
    }
    return parsed;
}

void TExcelMask::AddMask(TFormatData& F, int AIndex, std::string_view S) {
    F = TFormatData{};
    F.Present = true;
    if (AIndex == 2) F.Flags.Set(mfZero);
    TSectionParser(F, S).Run();
    MarkSimple(F);
}

bool TExcelMask::IsDateTime() const {
    const TFormatData& f = Formats()[0];
    return f.Present && f.Flags.Has(mfIsDateTime);
}

// Without conditions: section 1 takes negatives (shown without their sign), section 2 zero.
// With conditions the first section whose condition holds is taken, else the next section
// without one; the value keeps its sign unless the condition itself asks for negatives.
int TExcelMask::ChooseSection(double v, bool& AAbsolute) const {
    const std::array<TFormatData, 4>& formats = Formats();
    const TMaskCondition& c0 = formats[0].Condition;
    const TMaskCondition& c1 = formats[1].Condition;
    AAbsolute = false;
    if (!c0.Op && !c1.Op) {
        if (formats[1].Present && v < 0) return AAbsolute = true, 1;
        if (formats[2].Present && v == 0) return 2;
        return 0;
    }
    auto negative = [](const TMaskCondition& c) {
        return (c.Op == '<' || c.Op == 'l') && c.Value <= 0;
    };
    if (c0.Op && c0.Matches(v)) return AAbsolute = negative(c0), 0;
    if (formats[1].Present) {
        if (!c1.Op) return 1;
        if (c1.Matches(v)) return AAbsolute = negative(c1), 1;
    }
    if (formats[2].Present) return 2;
    return c0.Op ? (formats[1].Present ? 1 : 0) : 0;
}

std::string TExcelMask::FormatNumber(double AValue) {
    if (!std::isfinite(AValue)) return rtl::FloatToStr(AValue, *FFs);
    bool absolute;
    const TFormatData& f = Formats()[ChooseSection(AValue, absolute)];
    FColor = f.Color;
    if (!f.Present) return rtl::FloatToStr(AValue, *FFs);
    return RenderSection(f, absolute ? std::fabs(AValue) : AValue, *FFs);
}

} // namespace xls
