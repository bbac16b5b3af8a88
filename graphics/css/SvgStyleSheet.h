// The rules of a drawing's style sheets as SVG applies them to elements: type, "*", #id,
// .class and attribute selectors ([a], [a=v], [a~=v], [a|=v], [a^=v], [a$=v], [a*=v]) on one
// compound, descendant and child combinators, the cascade by specificity and order, and
// "!important". Declarations are kept as text, so that a property from the style sheet is read
// exactly like the same presentation attribute. Selectors with pseudo-classes or sibling
// combinators never match a static drawing here and are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One open element of the walk, as selectors see it; views into the document being read.
struct TSvgStyleElement {
    std::string_view Tag;
    std::string_view Id;
    std::vector<std::string_view> Classes;
    // The element's attribute of a name, for attribute selectors: true with its value when the
    // element has it. AAttrs is the context handed back; no look-up: no attributes.
    const void* Attrs = nullptr;
    bool (*FindAttr)(const void* AAttrs, std::string_view AName,
                     std::string_view& AValue) = nullptr;
};

class TSvgStyleSheet {
public:
    // Adds the rules of a sheet; "@" rules (imports, media blocks) are skipped. Linear in the
    // length of the text.
    void Parse(std::string_view AText);
    bool Empty() const { return FRules.empty(); }
    int RuleCount() const { return int(FRules.size()); }

    using TApply = std::function<void(std::string_view AName, std::string_view AValue)>;
    // Calls AApply for every declaration of the rules that match the last element of AChain
    // (its ancestors before it), the important ones only or the others only, in cascade order
    // (lower specificity first, then sheet order), so that the last call for a name wins.
    void Apply(std::span<const TSvgStyleElement> AChain, bool AImportant,
               const TApply& AApply) const;
    // The same in two steps: the rules that match the last element of AChain, in cascade
    // order, then their declarations (so that one match serves both kinds of declaration).
    void Match(std::span<const TSvgStyleElement> AChain, std::vector<uint32_t>& ARules) const;
    void Apply(const std::vector<uint32_t>& ARules, bool AImportant, const TApply& AApply) const;

    // Splits "name: value; ..." (a style attribute or a rule's block) into declarations;
    // semicolons inside parentheses or quotes do not split, "!important" is cut off the value
    // and reported through AImportant.
    static void SplitDeclarations(
        std::string_view ABlock,
        const std::function<void(std::string_view AName, std::string_view AValue, bool AImportant)>&
            ADecl);

private:
    // An attribute test: Op is 0 (present), '=', '~', '|', '^', '$' or '*'.
    struct TAttrTest {
        std::string Name, Value;
        char Op = 0;
    };
    struct TCompound {
        std::string Tag; // empty or "*": any
        std::string Id;
        std::vector<std::string> Classes;
        std::vector<TAttrTest> Attrs;
        char Combinator = ' '; // how this compound relates to the one right of it
    };
    struct TDecl {
        std::string Name, Value;
        bool Important = false;
    };
    struct TRule {
        std::vector<TCompound> Parts; // left to right; the last is the subject
        uint32_t Specificity = 0;
        uint32_t Order = 0;
        size_t Block = 0; // index into FBlocks
    };
    void AddRule(std::string_view ASelectors, std::string_view ABlock);
    static bool ParseSelector(std::string_view AText, TRule& ARule);
    // The test "[...]" at AText[AAt]; the index after it, 0 when it is not one.
    static size_t ParseAttrTest(std::string_view AText, size_t AAt, TAttrTest& ATest);
    static bool MatchAttr(const TAttrTest& ATest, const TSvgStyleElement& AEl);
    static bool MatchCompound(const TCompound& APart, const TSvgStyleElement& AEl);
    static bool MatchFrom(const TRule& ARule, int APart, std::span<const TSvgStyleElement> AChain,
                          int AEl);
    void Candidates(const TSvgStyleElement& AEl, std::vector<uint32_t>& ARules) const;

    std::vector<std::vector<TDecl>> FBlocks;
    std::vector<TRule> FRules;
    // Rules by what their subject needs: an id, a first class, a tag, or nothing. Looked up by
    // views of the element's names.
    struct TNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view AName) const {
            return std::hash<std::string_view>()(AName);
        }
    };
    using TIndex =
        std::unordered_map<std::string, std::vector<uint32_t>, TNameHash, std::equal_to<>>;
    TIndex FById, FByClass, FByTag;
    std::vector<uint32_t> FAny;
};
