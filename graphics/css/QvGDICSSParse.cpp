// The CSS reader: comments, rules, selectors, declarations and the classification of values.
// Every step works on views of the text and moves forward, so a parse is linear in the text.
#include "graphics/css/QvGDICSSParse.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/AsciiCase.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <istream>
#include <iterator>

namespace {

using sv = std::string_view;
constexpr std::size_t npos = sv::npos;

// The prefix must be given in lower case, because only the text is lowered before the comparison.
bool StartsNoCase(sv s, sv prefix) {
    return s.size() >= prefix.size() && AsciiLower(s.substr(0, prefix.size())) == prefix;
}

// Index of the first C outside double quotes (every " toggles; ' does not), or npos.
std::size_t PosQu(char C, sv S) {
    // In a";"b; the search for a semicolon gives 5, since the one at 2 is quoted. A quote that is
    // not closed hides every later match.
    bool quoted = false;
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '"')
            quoted = !quoted;
        else if (S[i] == C && !quoted)
            return i;
    }
    return npos;
}

// The text before the first C outside double quotes; S keeps the text after it (or nothing).
sv RemoveLeft(char C, sv& S) {
    // Without a match the whole text is returned and S becomes empty, which ends the callers'
    // loops. "a,b" gives "a" and leaves "b"; "a," gives "a" and leaves nothing, so no empty last
    // part follows.
    std::size_t at = PosQu(C, S);
    sv left = S.substr(0, at);
    S = at == npos ? sv() : S.substr(at + 1);
    return left;
}

// The text before the first blank outside double quotes and parentheses; S keeps the rest,
// trimmed.
sv NextPropValue(sv& S) {
    // With "rgb(1, 2, 3) solid" the blanks inside the parentheses do not split: the value is
    // "rgb(1, 2, 3)" and S keeps "solid". The parentheses are a flag, not a depth, so the first
    // ")" ends them.
    bool quoted = false, inParens = false;
    for (std::size_t i = 0; i < S.size(); ++i) {
        char c = S[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            inParens = true;
        else if (!quoted && c == ')')
            inParens = false;
        else if (!quoted && !inParens && c == ' ') {
            sv value = S.substr(0, i);
            // Trimming here keeps a run of blanks from producing empty values on the next call.
            S = rtl::TrimView(S.substr(i + 1));
            return value;
        }
    }
    sv value = S;
    S = sv();
    return value;
}

// A parsed value: its class or keyword, length unit, integer (colours) and number.
struct TClassified {
    TQvCSSValue Cls = qvcvSTRING;
    TQvCSSUnit Unit = qvcuNone;
    int32_t Int = 0;
    double Num = 0;
    std::string Text; // the value text, as rewritten by the classification
};

bool ReadHexColour(sv digits, int32_t& AValue) {
    // Eight digits are the most that fit into 32 bits. On false, AValue is left as the caller set
    // it.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char d : digits) {
        int x = d >= '0' && d <= '9'   ? d - '0'
                : d >= 'a' && d <= 'f' ? d - 'a' + 10
                : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                       : -1;
        if (x < 0) return false;
        v = v * 16 + uint32_t(x);
    }
    // Eight digits may set the top bit, and the signed result is then negative: "ffffffff" gives
    // -1.
    AValue = int32_t(v);
    return true;
}

// "rgb(r,g,b)" with integers or percentages; false at the first bad component.
bool ReadRgb(sv inner, int32_t& AValue) {
    // The components are shifted in from the left, so "255,128,0" gives 0xFF8000. The loop stops
    // after three, so the alpha of an "rgba(" value is not read.
    uint32_t v = 0;
    for (int n = 0; n < 3 && !inner.empty(); ++n) {
        sv comp = rtl::TrimView(RemoveLeft(',', inner));
        int c = 0;
        if (!comp.empty() && comp.back() == '%') {
            double pct;
            if (!rtl::TryStrToFloat(comp.substr(0, comp.size() - 1), pct) || pct < 0 || pct > 100)
                return false;
            // For 50% this is 127.5, rounded to 128.
            c = int(std::nearbyint(pct / 100 * 255)); // halves to even
        } else if (!rtl::TryStrToInt(comp, c) || c < 0) {
            return false;
        }
        v = v * 256u + uint32_t(c);
        AValue = int32_t(v);
    }
    AValue = int32_t(v);
    return true;
}

bool ClassifyNumber(TClassified& c) {
    sv t = c.Text;
    std::size_t n = 0;
    // Splits the leading number characters from the unit: "12px" gives n = 2 and "px". Text that
    // starts with none of them returns false, and Classify tries it as a keyword.
    while (n < t.size() && sv("+-.0123456789").find(t[n]) != npos)
        ++n;
    if (n == 0) return false;
    std::string unit = AsciiLower(t.substr(n));
    static const std::pair<const char*, TQvCSSUnit> kUnits[] = {
        {"in", qvcuIN}, {"cm", qvcuCM}, {"mm", qvcuMM},   {"em", qvcuEM},
        {"ex", qvcuEX}, {"pt", qvcuPT}, {"pc", qvcuPica}, {"px", qvcuPX}};
    bool known = unit.empty() || unit == "%";
    for (auto& [name, u] : kUnits) {
        if (unit == name) {
            known = true;
            c.Unit = u;
        }
    }
    // The class is still qvcvSTRING here, and returning true makes Classify stop with the text
    // unchanged. DoFont relies on this: "12px/14px" has the unknown unit "px/14px" and arrives
    // there as a string to be split at the slash.
    if (!known) return true; // a number with another unit stays a text
    if (!rtl::TryStrToFloat(t.substr(0, n), c.Num)) return false;
    // Only a zero without a unit is qvcvZERO: "0" is zero, "0px" a length of 0, "1.5" a float and
    // "50%" a percentage of 50.
    c.Cls = unit.empty()  ? (c.Num == 0 ? qvcvZERO : qvcvFLOAT)
            : unit == "%" ? qvcvPERCENT
                          : qvcvLENGTH;
    return true;
}

bool ClassifyKeyword(TClassified& c) {
    // Colour names are looked up before the keywords, so a word found in both tables is a colour.
    std::string lower = AsciiLower(c.Text);
    const auto& colours = G_QVRHHTMLColors();
    if (auto it = colours.find(lower); it != colours.end()) {
        c.Cls = qvcvCOLOR;
        c.Int = int32_t(it->second);
        return true;
    }
    if (lower == "transparent") {
        c.Cls = qvcvCOLOR;
        c.Int = 0xFFFFFF;
        return true;
    }
    const auto& keywords = G_CSSValNames();
    if (auto it = keywords.find(lower); it != keywords.end()) {
        // The keyword itself becomes the class; AddValue later stores it with the integer 0.
        c.Cls = it->second;
        return true;
    }
    return false;
}

TClassified Classify(sv AText) {
    TClassified c;
    // Text starts as the whole value; the branches for url, rect and plain strings rewrite it,
    // while numbers, keywords and colours return with it unchanged.
    c.Text = AText;
    bool numeric;
    if (!AText.empty() && AText[0] == '#') {
        c.Cls = qvcvCOLOR;
        sv digits = AText.substr(1);
        // Three digits are doubled one by one: "f80" becomes "ff8800". Other lengths go to
        // ReadHexColour as they are.
        std::string hex = digits.size() == 3 ? std::string{digits[0], digits[0], digits[1],
                                                           digits[1], digits[2], digits[2]}
                                             : std::string(digits);
        c.Int = -1;
        numeric = ReadHexColour(hex, c.Int);
        if (!numeric) c.Int = -1;
    } else if (AText.starts_with("rgb(") || AText.starts_with("rgba(")) {
        c.Cls = qvcvCOLOR;
        // The last character is dropped as the closing parenthesis: "rgb(1,2,3)" has open = 4 and
        // passes 10 - 4 - 1 = 5 characters, "1,2,3". For a bare "rgb(" the count wraps to npos,
        // and substr gives an empty view.
        std::size_t open = AText.find('(') + 1;
        numeric = ReadRgb(AText.substr(open, AText.size() - open - 1), c.Int);
    } else {
        // A number is tried first, and the keyword tables are consulted only when ClassifyNumber
        // returns false.
        numeric = ClassifyNumber(c) || ClassifyKeyword(c);
    }
    if (numeric) return c;
    if (StartsNoCase(c.Text, "url(")) {
        // Removes "url(" and the last character: "url(#a)" has 7 characters and keeps 2, "#a". The
        // size test keeps size() - 5 from wrapping on a bare "url(". Quotes inside the parentheses
        // stay in the text.
        c.Text = c.Text.size() > 4 ? c.Text.substr(4, c.Text.size() - 5) : std::string();
        c.Cls = qvcvURL;
    } else if (StartsNoCase(c.Text, "rect(")) {
        c.Text = c.Text.size() > 5 ? c.Text.substr(5, c.Text.size() - 6) : std::string();
        c.Cls = qvcvSHAPE;
    } else if (CPosExclQuoted(',', c.Text) >= 2) {
        c.Cls = qvcvSTRINGLIST;
    } else {
        // Quotes are stripped from single strings only; a string list keeps them, so that commas
        // inside a quoted name can still be told apart.
        StripQuotes(c.Text);
    }
    return c;
}

void AddValue(TQvCSSProperties& AProps, TQvCSSProp AMultiId, TQvCSSProp APropId,
              const TClassified& c) {
    switch (c.Cls) {
    case qvcvCOLOR:
    case qvcvINTEGER:
        AProps.AddColor(AMultiId, APropId, c.Int);
        return;
    case qvcvZERO:
        // A bare zero and a bare number share qvcvDEFAULTVAL; the zero goes in through AddInteger
        // and the number through AddFloat.
        AProps.AddInteger(AMultiId, APropId, 0, qvcvDEFAULTVAL);
        return;
    case qvcvLENGTH:
        AProps.AddFloat(AMultiId, APropId, c.Num, qvcvLENGTH, c.Unit);
        return;
    case qvcvPERCENT:
        AProps.AddFloat(AMultiId, APropId, c.Num, qvcvPERCENT, qvcuNone);
        return;
    case qvcvFLOAT:
        AProps.AddFloat(AMultiId, APropId, c.Num, qvcvDEFAULTVAL, qvcuNone);
        return;
    case qvcvSTRINGLIST:
        AProps.AddStrings(AMultiId, APropId, c.Text);
        return;
    case qvcvURL:
    case qvcvSTRING:
        AProps.AddString(AMultiId, APropId, c.Text);
        return;
    default:
        // Classes below qvcvVARSTART are stored as the value's ValUnit, with 0 as a filler
        // integer.
        if (c.Cls < qvcvVARSTART) AProps.AddInteger(AMultiId, APropId, 0, c.Cls);
        return; // shapes, url lists and the other classes are not stored
    }
}

// Comments end at the first "*/" after their "/*", or at the end of the text.
std::string StripComments(sv s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (true) {
        std::size_t open = s.find("/*", i);
        out.append(s.substr(i, open == npos ? npos : open - i));
        if (open == npos) break;
        std::size_t close = s.find("*/", open + 2);
        if (close == npos) break;
        i = close + 2;
    }
    return out;
}

// Offsets into the analysed part, npos for a mark that does not occur.
struct TSelParts {
    std::size_t Colon = npos, HashDot = npos, Open = npos, Close = npos;
    TQvCSSSelectorType Type = qcstElement;
};

TSelParts Analyse(sv s) {
    TSelParts a;
    // Each mark is taken at its last occurrence. A "#" or "." at offset 0 means a bare id or
    // class, as in ".note"; further right it follows an element, as in "p.note".
    a.Colon = s.rfind(':');
    a.HashDot = s.find_last_of("#.");
    a.Open = s.rfind('[');
    a.Close = s.rfind(']');
    if (a.HashDot != npos) {
        bool hash = s[a.HashDot] == '#';
        a.Type = a.HashDot == 0 ? (hash ? qcstId : qcstClass)
                                : (hash ? qcstElementId : qcstElementClass);
    }
    return a;
}

} // namespace

TQvCSSPseudoType GetPseudoType(std::string_view AText, std::string& AArgument) {
    AArgument.clear();
    std::string name = AsciiLower(AText);
    std::size_t paren = name.find('(');
    // A parenthesis at offset 0 leaves no name before it, so the text is kept whole and matches no
    // entry.
    if (paren != npos && paren >= 1)
        name.resize(paren);
    else
        paren = npos;
    // The names and the enum are expanded from the same macro list, so the index of a name is its
    // enum value.
    for (int i = 0; i < int(std::size(QvCSSPseudoTypeNames)); ++i) {
        if (name != QvCSSPseudoTypeNames[i]) continue;
        // Lowering keeps the length, so the offset found in the lowered name also holds in AText.
        // For "nth-child(2)" paren is 9 and close 11, which gives the argument "2". Without a
        // closing parenthesis the argument stays empty.
        std::size_t close = paren == npos ? npos : AText.find(')', paren + 1);
        if (close != npos) AArgument = AText.substr(paren + 1, close - paren - 1);
        return TQvCSSPseudoType(i);
    }
    return qcptNone;
}

void TQvCSSParser::ReportError(const std::string& AText) {
    // The flag is set even when no list is attached, so Error() works without one.
    FError = true;
    if (ErrorList) ErrorList->push_back(AText);
}

void TQvCSSParser::Parse(std::string_view AText) {
    // The flag is cleared here and not in ParseSheet, because Import calls ParseSheet for nested
    // sheets and must not wipe errors already found.
    FError = false;
    ParseSheet(AText);
}

void TQvCSSParser::ParseSheet(std::string_view AText) {
    InitCSS(true);
    FCurrSel = nullptr;
    FSteps += AText.size();
    // The views used below all point into this string, so it has to live until the loop ends.
    std::string text = StripComments(rtl::TrimView(AText));
    // Imports are loaded before the first rule of this text, so their selectors enter the style
    // sheet ahead of its own.
    sv rest = ParseImports(text);
    while (true) {
        std::size_t close = PosQu('}', rest);
        FSteps += close == npos ? rest.size() : close + 1;
        // Text after the last "}" is dropped, so a rule left open at the end is not read.
        if (close == npos) break;
        DoRule(rest.substr(0, close + 1));
        rest.remove_prefix(close + 1);
    }
    FCurrSel = nullptr;
}

// Leading "@import url(x);" or "@import "x";" rules, each ended by ";" or the end of text.
std::string_view TQvCSSParser::ParseImports(std::string_view AText) {
    while (true) {
        sv t = rtl::TrimView(AText);
        if (!StartsNoCase(t, "@import")) return t;
        // Skips the seven characters of "@import".
        sv stmt = t.substr(7);
        std::size_t semi = stmt.find(';');
        // Moves past this statement before it is loaded; without a semicolon nothing remains, and
        // the next round returns the empty rest.
        AText = semi == npos ? sv() : stmt.substr(semi + 1);
        stmt = rtl::TrimView(stmt.substr(0, semi));
        if (StartsNoCase(stmt, "url(")) {
            // For url("a.css") this leaves the quoted name, and StripQuotes below then gives
            // a.css.
            stmt.remove_prefix(4);
            if (!stmt.empty() && stmt.back() == ')') stmt.remove_suffix(1);
        }
        std::string location(rtl::TrimView(stmt));
        StripQuotes(location);
        if (!location.empty() && location[0] == '#') location.erase(0, 1);
        Import(location);
    }
}

// Loads an imported sheet, only from inside ImportDir: no absolute paths, no "..", no
// schemes, and no link that leads out of the folder. A missing file is skipped silently.
void TQvCSSParser::Import(std::string_view ALocation) {
    namespace fs = std::filesystem;
    std::string location(ALocation);
    fs::path rel(location);
    // These tests look at the text alone: a colon covers schemes and drive letters, a backslash
    // the Windows separators.
    bool refused = ImportDir.empty() || location.empty() || rel.is_absolute() ||
                   rel.has_root_path() || location.find_first_of(":\\") != npos;
    // Compared part by part, so "../a.css" is refused while a name such as "a..b.css" passes.
    for (const fs::path& part : rel)
        refused = refused || part == "..";
    std::error_code ec;
    fs::path full = fs::path(ImportDir) / rel;
    if (!refused && !fs::is_regular_file(full, ec)) return;
    if (!refused) {
        // Both paths are resolved through links and compared by component, not as strings. With
        // base /s/css the target /s/css/a.css uses up the whole base and is accepted;
        // /s/cssx/a.css differs at the third component and is refused.
        fs::path base = fs::canonical(ImportDir, ec), target = fs::canonical(full, ec);
        auto mismatch = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
        refused = ec || mismatch.first != base.end();
    }
    if (refused) {
        ReportError("CSS import refused: " + location);
        return;
    }
    // The depth is 0 for the outermost sheet, so eight levels of imports can be open at once.
    if (FImportDepth >= 8) {
        ReportError("CSS imports nested too deeply: " + location);
        return;
    }
    // Each file once per sheet, and at most 64 files in all: a sheet importing itself (or a
    // ring of sheets) ends at once instead of growing with every level.
    std::string key = fs::weakly_canonical(full, ec).string();
    if (!FImported.insert(key).second) return;
    if (FImported.size() > 64) {
        ReportError("Too many CSS imports: " + location);
        return;
    }
    std::string text = XmlLenientUtf8(rtl::ReadFileBytes(full.string()));
    // ParseSheet clears FCurrSel, and nested imports are resolved against ImportDir, so both are
    // saved. While the imported sheet is parsed its own folder is the limit, which is put back
    // afterwards.
    std::string savedDir = ImportDir;
    TQvCSSSelector* savedSel = FCurrSel;
    ImportDir = full.parent_path().string();
    ++FImportDepth;
    ParseSheet(text);
    --FImportDepth;
    ImportDir = savedDir;
    FCurrSel = savedSel;
}

void TQvCSSParser::ParseInline(std::string_view AValue) {
    InitCSS(true);
    // DoParams and DoValues write through FCurrSel, so it is pointed at a selector outside the
    // style sheet. Each call replaces the previous one, and a pointer taken from InlineSelector()
    // earlier is then no longer valid.
    FInline = std::make_unique<TQvCSSSelector>("inline");
    FCurrSel = FInline.get();
    DoParams(AValue);
}

void TQvCSSParser::LoadFromFile(const std::string& AFileName) {
    std::string text = XmlLenientUtf8(rtl::ReadFileBytes(AFileName));
    // A leading UTF-8 byte order mark would otherwise become part of the first selector or hide a
    // leading "@import".
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::string savedDir = ImportDir;
    std::filesystem::path folder = std::filesystem::path(AFileName).parent_path();
    // A file name without a folder has an empty parent, and an empty ImportDir would refuse the
    // imports; "." names the current folder instead.
    ImportDir = (folder.empty() ? std::filesystem::path(".") : folder).string();
    Parse(text);
    ImportDir = savedDir;
}

void TQvCSSParser::LoadFromStream(std::istream& AStream) {
    std::string bytes{std::istreambuf_iterator<char>(AStream), std::istreambuf_iterator<char>()};
    std::string text = XmlLenientUtf8(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // A stream has no folder of its own, so imports in it use the ImportDir the caller has set.
    Parse(text);
}

void TQvCSSParser::DoRule(std::string_view ARule) {
    // A stray "}" or a block without a selector is no rule: it costs nothing (a megabyte of
    // "}" once made a million empty selectors).
    std::size_t open = ARule.find('{');
    if (open == npos || rtl::TrimView(ARule.substr(0, open)).empty()) return;
    sv rest = ARule;
    // The whole selector text is lowered, ids, classes and pseudo-class arguments included, so
    // lookups by name have to use lower case.
    std::string selectors = AsciiLower(rtl::TrimView(RemoveLeft('{', rest)));
    for (char& c : selectors) {
        if (static_cast<unsigned char>(c) < 32) c = ' '; // line breaks separate like blanks
    }
    sv block = rtl::TrimView(RemoveLeft('}', rest));
    // The block is parsed once, for the first selector of the list that is accepted. In "h1, h2
    // {color: red}" h1 reads the declarations, and h2 is added with h1 as the owner of the shared
    // properties.
    bool blockDone = false;
    sv list = selectors;
    do {
        DoSelector(rtl::TrimView(RemoveLeft(',', list)), block, blockDone);
    } while (!list.empty());
    // The next rule must not find a properties owner here, or it would share the list of this one.
    FCurrSel = nullptr;
}

void TQvCSSParser::DoSelector(std::string_view ASelector, std::string_view ABlock,
                              bool& ABlockDone) {
    std::vector<std::pair<sv, char>> parts; // compound parts left of the subject
    sv subject = ASelector;
    FSteps += ASelector.size() + 1;
    // Splits at each combinator character: "ul>li a" gives the parts ("ul", ">") and ("li", " ")
    // and leaves "a" as the subject.
    for (std::size_t at; (at = subject.find_first_of(" >+~")) != npos;) {
        ++FSteps;
        parts.emplace_back(subject.substr(0, at), subject[at]);
        subject.remove_prefix(at + 1);
    }
    TSelParts a = Analyse(subject);
    if (a.Colon != npos && a.Colon >= 1) {
        std::string argument;
        TQvCSSPseudoType pseudo = GetPseudoType(subject.substr(a.Colon + 1), argument);
        // An unknown pseudo-class drops this selector alone. FCurrSel and ABlockDone are
        // unchanged, so the next selector in the list still reads the block if none has yet.
        if (pseudo == qcptNone) return;
        // The selector is stored under the text before the colon: "a:hover" is found as "a" with
        // Pseudo set. A colon at offset 0 does not come here, and ":hover" is stored under its
        // whole text.
        FCurrSel = FCSS.AddSelector(std::string(subject.substr(0, a.Colon)), FCurrSel);
        FCurrSel->Pseudo = pseudo;
        FCurrSel->Argument = argument;
    } else if (a.Open != npos && a.Open >= 1 && a.Close != npos && a.Close > a.Open) {
        return; // attribute selectors are not read
    } else {
        FCurrSel = FCSS.AddSelector(std::string(subject), FCurrSel);
    }
    if (!ABlockDone) {
        DoParams(ABlock);
        ABlockDone = true;
    }
    // Runs last, because the steps are attached to the selector that FCurrSel now points to.
    if (!parts.empty()) DoCombinators(parts);
}

void TQvCSSParser::DoCombinators(const std::vector<std::pair<std::string_view, char>>& AParts) {
    TQvCSSCombinator* step = nullptr;
    // Walks from the subject outwards. For "ul>li a" the first step is li, joined by the blank and
    // held by the selector; ul is its parent, joined by ">".
    for (auto it = AParts.rbegin(); it != AParts.rend(); ++it) {
        auto [part, combChar] = *it;
        FSteps += part.size() + 1;
        step = step ? step->AddParent(combChar) : FCurrSel->AddCombinator(combChar);
        TSelParts a = Analyse(part);
        step->SelType = a.Type;
        if (a.Type == qcstId || a.Type == qcstClass) {
            // Drops the leading "#" or "."; a bare id or class has no tag, so the table is not
            // searched.
            step->Name = part.substr(1);
            continue;
        }
        // For "div.note" the tag is looked up by "div", while Name keeps the full "div.note". An
        // element missing from the table is reported, and its step stays in the chain without a
        // tag.
        sv element = a.HashDot == npos ? part : part.substr(0, a.HashDot);
        const auto& tags = G_QVRHHTMLTags();
        if (auto found = tags.find(element); found != tags.end()) {
            step->Tag = found->second;
            if (a.Type != qcstElement) step->Name = part;
        } else {
            ReportError("Unknown Element: " + std::string(element));
        }
    }
}

void TQvCSSParser::DoParams(std::string_view ABlock) {
    sv rest = ABlock;
    while (!rest.empty()) {
        const std::size_t before = rest.size();
        sv decl = rtl::TrimView(RemoveLeft(';', rest));
        // RemoveLeft has shortened rest, so the difference is the length of this declaration with
        // its semicolon.
        FSteps += before - rest.size();
        // The ten characters of the mark are cut off and the priority is not stored. The blank
        // left before it goes when the value is trimmed below.
        if (decl.size() >= 10 && AsciiLower(decl.substr(decl.size() - 10)) == "!important")
            decl.remove_suffix(10);
        // Splits at the first colon outside double quotes; later ones stay in the value.
        std::size_t colon = PosQu(':', decl);
        if (colon == npos) continue;
        sv name = rtl::TrimView(decl.substr(0, colon)),
           value = rtl::TrimView(decl.substr(colon + 1));
        if (name.empty() || value.empty()) continue;
        // The cast matters because isalnum is undefined for negative char values, and the 0x80
        // test keeps the outcome the same in every locale.
        unsigned char first = static_cast<unsigned char>(name[0]);
        if (!std::isalnum(first) || first >= 0x80) continue; // "_x", "-moz-x" and the like
        TQvCSSProp prop = G_CSSPropNames().Find(name);
        // An unknown property is skipped without an error, unlike an unsuitable value for a known
        // one.
        if (prop != qvcpUNDEFINED) DoValues(prop, value);
    }
}

void TQvCSSParser::DoValues(TQvCSSProp AProp, std::string_view AValue) {
    const TQvCSSPropNames& names = G_CSSPropNames();
    FCurrSel->PropType = names.ValType(AProp);
    switch (FCurrSel->PropType) {
    case qvcptSIMPLE: {
        TClassified c = Classify(AValue);
        if (c.Cls == qvcvNONE && names.WantThis(AProp, qvcvCOLOR) &&
            !names.WantThis(AProp, qvcvNONE)) {
            // The property must accept colours but not the keyword itself; one that accepts "none"
            // keeps it as a keyword. The marker has its top byte set, which no six-digit colour
            // has.
            c.Cls = qvcvCOLOR; // "fill: none" and the like: the colour that means no colour
            c.Int = int32_t(0xFF000000u);
        }
        if (names.WantThis(AProp, c.Cls))
            AddValue(FCurrSel->Props(), qvcpNONE, AProp, c);
        else
            ReportError("Unknown value " + c.Text + " for property " + CSSPropertyNames[AProp]);
        return;
    }
    case qvcptMULTI:
        DoMulti(AProp, AValue);
        return;
    case qvcptCOMPLEX:
        if (AProp == qvcpBACKGROUND) {
            // The text up to the first blank is classified as the colour, and the whole value is
            // stored as a string as well: "red url(x)" gives "red" and the full text.
            AddValue(FCurrSel->Props(), qvcpNONE, qvcpBACKGROUND_COLOR,
                     Classify(AValue.substr(0, AValue.find(' '))));
            FCurrSel->Props().AddString(qvcpNONE, qvcpBACKGROUND, AValue);
        } else if (AProp == qvcpFONT) {
            DoFont(AValue);
        }
        return; // border-spacing and quotes are not read
    default:
        return;
    }
}

// A shorthand: each value fills the first unfilled sub-property that takes it.
void TQvCSSParser::DoMulti(TQvCSSProp AProp, std::string_view AValue) {
    const TQvCSSPropNames& names = G_CSSPropNames();
    TQvCSSProperties& props = FCurrSel->Props();
    // An entry for the shorthand itself goes in first, ahead of the values it produces.
    props.AddInteger(AProp, AProp, 0, qvcvDEFAULTVAL);
    std::vector<bool> filled(std::size_t(names.ValCount(AProp)), false);
    sv rest = AValue;
    while (!rest.empty()) {
        TClassified c = Classify(NextPropValue(rest));
        std::size_t k = 0;
        // Values may come in another order than the sub-properties when these take different
        // classes. Where two take the same class, the earlier one is filled first: for two slots
        // that accept lengths, "1px 2px" fills them in turn.
        while (k < filled.size() &&
               (filled[k] || !names.WantThis(names.MultiValType(AProp, int(k)), c.Cls)))
            ++k;
        if (k == filled.size()) {
            ReportError("Multi prop " + std::string(CSSPropertyNames[AProp]) +
                        " has missmatch value " + c.Text);
            // A value that fits no free slot is reported and passed over; the ones after it are
            // still read.
            continue;
        }
        AddValue(props, AProp, names.MultiValType(AProp, int(k)), c);
        filled[k] = true;
    }
}

void TQvCSSParser::DoFont(std::string_view AValue) {
    TQvCSSProperties& props = FCurrSel->Props();
    props.AddInteger(qvcpFONT, qvcpFONT, 0, qvcvDEFAULTVAL);
    sv rest = AValue;
    while (!rest.empty()) {
        TClassified c = Classify(NextPropValue(rest));
        switch (c.Cls) {
        case qvcvSTRINGLIST: // a family list takes the rest of the declaration
            // In "Arial, sans-serif" the first value is "Arial," and rest holds "sans-serif", so
            // the stored list is "Arial,sans-serif".
            props.AddStrings(qvcpFONT, qvcpFONT_FAMILY, c.Text + std::string(rest));
            return;
        case qvcvSTRING: {
            std::size_t slash = c.Text.find('/');
            // Without a slash, or with one at the start, the text is taken as a family name.
            if (slash == npos || slash == 0) {
                props.AddString(qvcpFONT, qvcpFONT_FAMILY, c.Text);
                break;
            }
            TClassified size = Classify(sv(c.Text).substr(0, slash)); // "12px/14px": size only
            if (size.Cls == qvcvLENGTH) AddValue(props, qvcpFONT, qvcpFONT_SIZE, size);
            break;
        }
        case qvcvFLOAT:
        case qvcvZERO: {
            double w = std::nearbyint(c.Num);
            // Weights of 600 and above in the usual hundreds are all stored as bold; other bare
            // numbers, 400 among them, store nothing.
            if (w == 600 || w == 700 || w == 800 || w == 900)
                props.AddInteger(qvcpFONT, qvcpFONT_WEIGHT, 0, qvcvBOLD);
            break;
        }
        case qvcvBOLD:
        case qvcvBOLDER:
            AddValue(props, qvcpFONT, qvcpFONT_WEIGHT, c);
            break;
        case qvcvITALIC:
            AddValue(props, qvcpFONT, qvcpFONT_STYLE, c);
            break;
        case qvcvLENGTH:
            AddValue(props, qvcpFONT, qvcpFONT_SIZE, c);
            break;
        default:
            // Other classes, a percentage for instance, are passed over without an error.
            break;
        }
    }
}
