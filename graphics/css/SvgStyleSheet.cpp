// The style sheet rules of a drawing: parsing selectors and blocks, indexing rules by their
// subject, matching right to left, and the cascade order.
#include "graphics/css/SvgStyleSheet.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>

namespace {

// Turns style sheet text into numbered rules and finds the declarations that apply to one element.
// Parse hands each selector list and its block to AddRule, which stores the declarations once in
// FBlocks and files one rule per selector in one of four indexes. Match collects candidates from
// those indexes for the last element of the chain, drops the ones whose whole selector fails, and
// sorts the rest. Apply walks that list, so rule numbers have meaning only for the sheet that gave
// them. SplitDeclarations uses no sheet state.
constexpr size_t kMaxRules = 100000; // a sheet beyond this is cut (each rule costs every element)

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and pass for
// blanks, cutting names with non-ASCII letters.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A name is defined by what ends it, so digits, "-", "_" and UTF-8 bytes all belong to it.
bool IsNameChar(char c) {
    return !IsBlank(c) && c != '.' && c != '#' && c != '>' && c != '+' && c != '~' && c != ':' &&
           c != '[' && c != ',' && c != '*';
}

// The text without comments.
std::string StripComments(std::string_view AText) {
    std::string out;
    out.reserve(AText.size());
    size_t i = 0;
    while (i < AText.size()) {
        size_t open = AText.find("/*", i);
        out.append(AText.substr(i, open == std::string_view::npos ? open : open - i));
        if (open == std::string_view::npos) break;
        size_t close = AText.find("*/", open + 2);
        // A comment that is not closed swallows the rest of the text.
        i = close == std::string_view::npos ? AText.size() : close + 2;
        out += ' ';
    }
    return out;
}

// The text without the blanks and comments before and after it (a style attribute's comments
// sit between declarations).
std::string_view TrimComments(std::string_view AText) {
    // Each pass removes at most one comment and then trims again, because a removed comment can
    // uncover blanks or another comment.
    while (true) {
        AText = rtl::TrimView(AText);
        if (AText.starts_with("/*")) {
            const size_t close = AText.find("*/", 2);
            AText = close == std::string_view::npos ? std::string_view() : AText.substr(close + 2);
        } else if (AText.ends_with("*/") && AText.size() >= 4) {
            const size_t open = AText.rfind("/*", AText.size() - 3);
            if (open == std::string_view::npos) return AText;
            AText = AText.substr(0, open);
        } else {
            return AText;
        }
    }
}

// The index after the block that starts at AOpen ("{"), counting nested blocks.
size_t SkipBlock(std::string_view AText, size_t AOpen) {
    // AOpen has to be at the "{", otherwise a "}" met first takes the depth below zero. For
    // "{a{b}c}" the depth runs 1, 2, 1, 0 and the result is 7. An unclosed block gives the text's
    // length, which ends the loop in Parse.
    int depth = 0;
    for (size_t i = AOpen; i < AText.size(); ++i) {
        if (AText[i] == '{') ++depth;
        if (AText[i] == '}' && --depth == 0) return i + 1;
    }
    return AText.size();
}

} // namespace

void TSvgStyleSheet::SplitDeclarations(
    std::string_view ABlock,
    const std::function<void(std::string_view, std::string_view, bool)>& ADecl) {
    size_t start = 0;
    int paren = 0;
    char quote = 0;
    for (size_t i = 0; i <= ABlock.size(); ++i) {
        // The extra pass behind the last character reads as ";", so a final declaration without a
        // semicolon is reported by the same code.
        char c = i < ABlock.size() ? ABlock[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
            // On the extra pass an open quote falls through, so the declaration it stands in is
            // still reported.
            if (i < ABlock.size()) continue;
        } else if (c == '"' || c == '\'') {
            quote = c;
            continue;
        } else if (c == '/' && i + 1 < ABlock.size() && ABlock[i + 1] == '*') {
            const size_t close = ABlock.find("*/", i + 2);
            // Leaves i on the comment's last character, since the loop adds one. For an unclosed
            // comment that is the last character of the block, so the extra pass still runs.
            i = close == std::string_view::npos ? ABlock.size() - 1 : close + 1;
            continue;
        } else if (c == '(') {
            ++paren;
        } else if (c == ')' && paren > 0) {
            --paren;
        }
        // "fill: url(a;b); r: 2" splits only at the second semicolon, because paren is 1 at the
        // first. An unclosed parenthesis does not hold back the extra pass.
        if (c != ';' || (paren > 0 && i < ABlock.size())) continue;
        std::string_view item = TrimComments(ABlock.substr(start, i - start));
        start = i + 1;
        // Only the first colon separates, so a value may contain more of them. An item without a
        // colon is dropped.
        size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = TrimComments(item.substr(0, colon));
        std::string_view value = TrimComments(item.substr(colon + 1));
        bool important = false;
        // Blanks after the "!" and any letter case are accepted: "red ! IMPORTANT" reports "red"
        // with true. With another word behind the "!" the value stays whole.
        if (size_t bang = value.rfind('!'); bang != std::string_view::npos) {
            std::string_view word = rtl::TrimView(value.substr(bang + 1));
            if (word.size() == 9 && rtl::LowerCase(std::string(word)) == "important") {
                important = true;
                value = rtl::TrimView(value.substr(0, bang));
            }
        }
        if (!name.empty()) ADecl(name, value, important);
    }
}

// Rules are appended, so several sheets can be parsed in turn. Order numbers run on, which lets a
// later sheet win at equal specificity, and kMaxRules counts the rules of all of them.
void TSvgStyleSheet::Parse(std::string_view AText) {
    std::string text = StripComments(AText);
    std::string_view t = text;
    size_t i = 0;
    while (i < t.size() && FRules.size() < kMaxRules) {
        while (i < t.size() && (IsBlank(t[i]) || t[i] == '}' || t[i] == ';'))
            ++i;
        if (i >= t.size()) break;
        size_t open = t.find('{', i);
        if (t[i] == '@') {
            // "@import ...;" ends at its semicolon, "@media ... { ... }" after its block.
            size_t semi = t.find(';', i);
            // Whichever comes first decides the form of the "@" rule: a semicolon before any "{"
            // means it has no block.
            if (semi != std::string_view::npos && (open == std::string_view::npos || semi < open)) {
                i = semi + 1;
                continue;
            }
            if (open == std::string_view::npos) break;
            i = SkipBlock(t, open);
            continue;
        }
        if (open == std::string_view::npos) break;
        size_t close = t.find('}', open);
        // An unclosed last block runs to the end of the text and its declarations still count.
        if (close == std::string_view::npos) close = t.size();
        AddRule(t.substr(i, open - i), t.substr(open + 1, close - open - 1));
        i = close + 1;
    }
}

void TSvgStyleSheet::AddRule(std::string_view ASelectors, std::string_view ABlock) {
    std::vector<TDecl> decls;
    SplitDeclarations(ABlock, [&](std::string_view AName, std::string_view AValue, bool AImp) {
        decls.push_back({rtl::LowerCase(std::string(AName)), std::string(AValue), AImp});
    });
    if (decls.empty()) return; // an empty rule costs nothing
    // The number the block will get when it is pushed below. All selectors of the list share it,
    // and the push happens only if one of them gave a rule, so no block is stored without a user.
    size_t block = FBlocks.size();
    bool used = false;
    while (!ASelectors.empty()) {
        size_t comma = ASelectors.find(',');
        std::string_view one = ASelectors.substr(0, comma);
        ASelectors =
            comma == std::string_view::npos ? std::string_view() : ASelectors.substr(comma + 1);
        TRule rule;
        // A selector that cannot be parsed is left out alone; the others in the list still become
        // rules.
        if (!ParseSelector(rtl::TrimView(one), rule)) continue;
        rule.Order = uint32_t(FRules.size());
        rule.Block = block;
        const TCompound& subject = rule.Parts.back();
        uint32_t index = uint32_t(FRules.size());
        // Each rule goes into exactly one index. ".a.b" is filed under "a" only: a matching
        // element has both classes, so looking up each of its classes finds the rule, and
        // MatchCompound tests the rest.
        if (!subject.Id.empty())
            FById[subject.Id].push_back(index);
        else if (!subject.Classes.empty())
            FByClass[subject.Classes.front()].push_back(index);
        else if (!subject.Tag.empty() && subject.Tag != "*")
            FByTag[subject.Tag].push_back(index);
        else
            FAny.push_back(index);
        FRules.push_back(std::move(rule));
        used = true;
    }
    if (used) FBlocks.push_back(std::move(decls));
}

// Returning 0 for failure is unambiguous, because a valid result lies behind the "]" and is at
// least 1.
size_t TSvgStyleSheet::ParseAttrTest(std::string_view AText, size_t AAt, TAttrTest& ATest) {
    const size_t close = AText.find(']', AAt);
    if (close == std::string_view::npos) return 0;
    std::string_view inner = rtl::TrimView(AText.substr(AAt + 1, close - AAt - 1));
    const size_t eq = inner.find('=');
    if (eq == std::string_view::npos) {
        ATest.Name = std::string(inner);
        return ATest.Name.empty() ? 0 : close + 1;
    }
    std::string_view name = inner.substr(0, eq), value = rtl::TrimView(inner.substr(eq + 1));
    ATest.Op = '=';
    // For "[lang|=en]" the text before "=" is "lang|"; its last character becomes Op and the name
    // is cut to "lang".
    if (!name.empty() && std::string_view("~|^$*").find(name.back()) != std::string_view::npos) {
        ATest.Op = name.back();
        name.remove_suffix(1);
    }
    ATest.Name = std::string(rtl::TrimView(name));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    ATest.Value = std::string(value);
    return ATest.Name.empty() ? 0 : close + 1;
}

bool TSvgStyleSheet::MatchAttr(const TAttrTest& ATest, const TSvgStyleElement& AEl) {
    std::string_view v;
    if (!AEl.FindAttr || !AEl.FindAttr(AEl.Attrs, ATest.Name, v)) return false;
    const std::string_view want = ATest.Value;
    switch (ATest.Op) {
    case 0:
        return true;
    case '=':
        return v == want;
    case '^':
        // Every string starts with the empty string, so without the test "[a^='']" would match any
        // element that has the attribute. The "$" and "*" cases guard against the same.
        return !want.empty() && v.starts_with(want);
    case '$':
        return !want.empty() && v.ends_with(want);
    case '*':
        return !want.empty() && v.find(want) != std::string_view::npos;
    case '|':
        // "en" matches "en" and "en-GB" but not "english"; the size test keeps the index inside v.
        return v == want ||
               (v.starts_with(want) && v.size() > want.size() && v[want.size()] == '-');
    case '~':
        for (size_t start = v.find_first_not_of(" \t\r\n"); start != std::string_view::npos;) {
            // The minimum turns npos, for the last word, into the end of the value.
            const size_t end = std::min(v.find_first_of(" \t\r\n", start), v.size());
            if (v.substr(start, end - start) == want) return true;
            start = v.find_first_not_of(" \t\r\n", end);
        }
        return false;
    default:
        return false;
    }
}

// compound := tag? ("#" id | "." class | "[" attribute test "]")*, compounds joined by blanks
// or ">".
bool TSvgStyleSheet::ParseSelector(std::string_view AText, TRule& ARule) {
    if (AText.empty()) return false;
    char combinator = ' ';
    size_t i = 0;
    uint32_t ids = 0, classes = 0, tags = 0;
    while (i < AText.size()) {
        if (IsBlank(AText[i])) {
            ++i;
            continue;
        }
        if (AText[i] == '>') {
            combinator = '>';
            ++i;
            continue;
        }
        TCompound part;
        // The combinator is kept on the right-hand compound and tells how it relates to its left
        // neighbour: in "g > rect" the part "rect" carries ">".
        part.Combinator = combinator;
        combinator = ' ';
        bool any = false;
        while (i < AText.size() && !IsBlank(AText[i]) && AText[i] != '>') {
            char c = AText[i];
            if (c == '[') {
                TAttrTest test;
                const size_t end = ParseAttrTest(AText, i, test);
                if (end == 0) return false;
                part.Attrs.push_back(std::move(test));
                ++classes;
                any = true;
                i = end;
                continue;
            }
            if (c == ':' || c == '+' || c == '~') return false;
            size_t start = c == '.' || c == '#' ? i + 1 : i;
            size_t end = start;
            if (c == '*') {
                end = start + 1;
            } else {
                while (end < AText.size() && IsNameChar(AText[end]))
                    ++end;
            }
            std::string name(AText.substr(start, end - start));
            if (name.empty()) return false;
            if (c == '.') {
                part.Classes.push_back(std::move(name));
                ++classes;
            } else if (c == '#') {
                part.Id = std::move(name);
                ++ids;
            } else {
                if (name != "*") ++tags;
                part.Tag = std::move(name);
            }
            any = true;
            i = end;
        }
        if (!any) return false;
        ARule.Parts.push_back(std::move(part));
    }
    // A leading ">" has nothing to its left, so "> rect" is treated like "rect".
    if (ARule.Parts.empty() || ARule.Parts.front().Combinator == '>') {
        if (!ARule.Parts.empty()) ARule.Parts.front().Combinator = ' ';
    }
    // Attribute tests count as classes and "*" counts nothing. "g.a > rect#b[x]" has 1 id, 2
    // classes and 2 tags: 65536 + 512 + 2 = 66050.
    ARule.Specificity = ids * 65536 + classes * 256 + tags;
    return !ARule.Parts.empty();
}

bool TSvgStyleSheet::MatchCompound(const TCompound& APart, const TSvgStyleElement& AEl) {
    if (!APart.Tag.empty() && APart.Tag != "*" && APart.Tag != AEl.Tag) return false;
    if (!APart.Id.empty() && APart.Id != AEl.Id) return false;
    for (const std::string& c : APart.Classes)
        if (std::find(AEl.Classes.begin(), AEl.Classes.end(), c) == AEl.Classes.end()) return false;
    for (const TAttrTest& a : APart.Attrs)
        if (!MatchAttr(a, AEl)) return false;
    return true;
}

// Whether parts 0..APart match with part APart on element AEl of the chain. A descendant step
// takes the nearest ancestor that matches (no backtracking), so a match costs at most one walk
// up the chain per step whatever the selector.
bool TSvgStyleSheet::MatchFrom(const TRule& ARule, int APart,
                               std::span<const TSvgStyleElement> AChain, int AEl) {
    while (true) {
        if (!MatchCompound(ARule.Parts[size_t(APart)], AChain[size_t(AEl)])) return false;
        if (APart == 0) return true;
        if (ARule.Parts[size_t(APart)].Combinator == '>') {
            if (AEl == 0) return false;
            --AEl;
        } else {
            // For "g rect" on the chain svg, g, a, rect the walk starts at index 3, passes "a" and
            // stops at "g", index 1. The top of the loop then tests part 0 there and succeeds.
            int up = AEl - 1;
            while (up >= 0 && !MatchCompound(ARule.Parts[size_t(APart) - 1], AChain[size_t(up)]))
                --up;
            if (up < 0) return false;
            AEl = up;
        }
        --APart;
    }
}

// Collects every rule whose index key fits the element, which is a superset of the matches. The
// earlier content of ARules is replaced.
void TSvgStyleSheet::Candidates(const TSvgStyleElement& AEl, std::vector<uint32_t>& ARules) const {
    auto add = [&](const TIndex& AMap, std::string_view AKey) {
        if (AMap.empty()) return;
        if (auto it = AMap.find(AKey); it != AMap.end())
            ARules.insert(ARules.end(), it->second.begin(), it->second.end());
    };
    ARules.assign(FAny.begin(), FAny.end());
    if (!AEl.Id.empty()) add(FById, AEl.Id);
    for (std::string_view c : AEl.Classes)
        add(FByClass, c);
    add(FByTag, AEl.Tag);
    if (ARules.size() < 2) return; // most elements: no rule or one
    std::sort(ARules.begin(), ARules.end());
    // Duplicates arise when an element names the same class twice; unique only removes neighbours,
    // hence the sort before it.
    ARules.erase(std::unique(ARules.begin(), ARules.end()), ARules.end());
}

void TSvgStyleSheet::Match(std::span<const TSvgStyleElement> AChain,
                           std::vector<uint32_t>& ARules) const {
    ARules.clear();
    if (FRules.empty() || AChain.empty()) return;
    Candidates(AChain.back(), ARules);
    if (ARules.empty()) return;
    const int last = int(AChain.size()) - 1;
    // The test starts at the subject, the last part, on the last element of the chain, and works
    // towards the root. Filtering first leaves fewer rules to sort.
    std::erase_if(ARules, [&](uint32_t r) {
        return !MatchFrom(FRules[r], int(FRules[r].Parts.size()) - 1, AChain, last);
    });
    // Orders are distinct, so the order is total and a plain sort keeps sheet order.
    std::sort(ARules.begin(), ARules.end(), [&](uint32_t a, uint32_t b) {
        const TRule &ra = FRules[a], &rb = FRules[b];
        return ra.Specificity != rb.Specificity ? ra.Specificity < rb.Specificity
                                                : ra.Order < rb.Order;
    });
}

// Important declarations win only if the caller makes the pass with AImportant set after the other
// one, since the later call for a name counts.
void TSvgStyleSheet::Apply(const std::vector<uint32_t>& ARules, bool AImportant,
                           const TApply& AApply) const {
    for (uint32_t r : ARules)
        for (const TDecl& d : FBlocks[FRules[r].Block])
            if (d.Important == AImportant) AApply(d.Name, d.Value);
}

void TSvgStyleSheet::Apply(std::span<const TSvgStyleElement> AChain, bool AImportant,
                           const TApply& AApply) const {
    std::vector<uint32_t> rules;
    Match(AChain, rules);
    Apply(rules, AImportant, AApply);
}
