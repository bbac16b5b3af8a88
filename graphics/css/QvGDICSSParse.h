// A small CSS reader: rules of comma-separated selectors (element, #id, .class, element with
// class or id, combinators, pseudo-classes) with one declaration block each, read into a style
// sheet of selectors with typed property values. At-rules other than @import, attribute
// selectors and nested blocks are not read.
#pragma once

#include "graphics/css/QvGDICSSTypes.h"
#include "graphics/foundation/QvGDIHTMLTypes.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#define QV_CSS_PSEUDOS(X)                                                                          \
    X(qcptNone, "none")                                                                            \
    X(qcptActive, "active")                                                                        \
    X(qcptChecked, "checked")                                                                      \
    X(qcptDisabled, "disabled")                                                                    \
    X(qcptEmpty, "empty")                                                                          \
    X(qcptEnabled, "enabled")                                                                      \
    X(qcptFirstChild, "first-child")                                                               \
    X(qcptFirstOfType, "first-of-type")                                                            \
    X(qcptFocus, "focus")                                                                          \
    X(qcptHover, "hover")                                                                          \
    X(qcptInRange, "in-range")                                                                     \
    X(qcptInvalid, "invalid")                                                                      \
    X(qcptLang, "lang")                                                                            \
    X(qcptLastChild, "last-child")                                                                 \
    X(qcptLastOfType, "last-of-type")                                                              \
    X(qcptLink, "link")                                                                            \
    X(qcptNthChild, "nth-child")                                                                   \
    X(qcptNthLastChild, "nth-last-child")                                                          \
    X(qcptNthLastOfType, "nth-last-of-type")                                                       \
    X(qcptNthOfType, "nth-of-type")                                                                \
    X(qcptOnlyOfType, "only-of-type")                                                              \
    X(qcptOnlyChild, "only-child")                                                                 \
    X(qcptOptional, "optional")                                                                    \
    X(qcptOutOfRange, "out-of-range")                                                              \
    X(qcptReadOnly, "read-only")                                                                   \
    X(qcptRequired, "required")                                                                    \
    X(qcptRoot, "root")                                                                            \
    X(qcptTarget, "target")                                                                        \
    X(qcptValid, "valid")                                                                          \
    X(qcptVisited, "visited")                                                                      \
    X(qcptFirstLetter, "first-letter")                                                             \
    X(qcptFirstLine, "first-line")                                                                 \
    X(qcptBefore, "before")                                                                        \
    X(qcptAfter, "after")

enum TQvCSSPseudoType : uint8_t {
#define QV_X(id, name) id,
    QV_CSS_PSEUDOS(QV_X)
#undef QV_X
};

inline constexpr const char* QvCSSPseudoTypeNames[] = {
#define QV_X(id, name) name,
    QV_CSS_PSEUDOS(QV_X)
#undef QV_X
};

enum TQvCSSValType : uint8_t { qcvtInteger, qcvtFloat, qcvtBoolean, qcvtString, qcvtStrings };
enum TQvCSSSelectorType : uint8_t {
    qcstElement,
    qcstId,
    qcstClass,
    qcstElementClass,
    qcstElementId
};
enum TQvCSSCombinatorType : uint8_t {
    qcctDescendant, // a blank
    qcctChild,      // ">"
    qcctAdjSibling, // "+"
    qcctSibling     // "~"
};

// One stored property value. ValUnit is the keyword of a keyword value, or the class of a
// parsed value (qvcvCOLOR, qvcvLENGTH, qvcvPERCENT, qvcvDEFAULTVAL, ...).
struct TQvCSSPropValue {
    TQvCSSProp MultiId = qvcpNONE; // the shorthand that produced the value, or qvcpNONE
    TQvCSSProp PropId = qvcpNONE;
    TQvCSSValType ValType = qcvtInteger;
    TQvCSSValue ValUnit = qvcvDEFAULTVAL;
    TQvCSSUnit SubUnit = qvcuNone; // the unit of a length
    int32_t ValInt = 0;            // integers and colours (0x00RRGGBB)
    float ValFloat = 0;
    bool ValBool = false;
    std::string ValStr;
};

struct TQvCSSPropSize {
    TQvCSSUnit Unit_ = qvcuNone;
    double Value = 0;
};

// The values of one selector in the order they were parsed.
class TQvCSSProperties {
public:
    int Count() const { return int(FItems.size()); }
    const TQvCSSPropValue& GetItems(int AIndex) const; // raises rtl::Exception out of range
    const TQvCSSPropValue& operator[](int AIndex) const { return GetItems(AIndex); }

    void AddInteger(TQvCSSProp AMultiId, TQvCSSProp APropId, int32_t AValue, TQvCSSValue AValUnit);
    void AddColor(TQvCSSProp AMultiId, TQvCSSProp APropId, int32_t AValue) {
        AddInteger(AMultiId, APropId, AValue, qvcvCOLOR);
    }
    void AddBoolean(TQvCSSProp AMultiId, TQvCSSProp APropId, bool AValue, TQvCSSValue AValUnit);
    void AddFloat(TQvCSSProp AMultiId, TQvCSSProp APropId, double AValue, TQvCSSValue AValUnit,
                  TQvCSSUnit AValSubUnit);
    void AddString(TQvCSSProp AMultiId, TQvCSSProp APropId, std::string_view AValue);
    void AddStrings(TQvCSSProp AMultiId, TQvCSSProp APropId, std::string_view AValue);
    void UpdateFloat(TQvCSSProp AId, double AValue);
    void UpdateInt(TQvCSSProp AId, int32_t AValue);
    void Clear() { FItems.clear(); }

    // The first value for the property in parse order, or null (valid until the next Add).
    const TQvCSSPropValue* Find(TQvCSSProp AId) const;
    TQvCSSValue GetValue(TQvCSSProp AProp) const; // qvcvNONE without a value
    // Width, height and margins only; other properties give qvcuNone and 0.
    TQvCSSPropSize GetSize(TQvCSSProp AProp) const;

    TQvCSSPropSize Height() const { return GetSize(qvcpHEIGHT); }
    TQvCSSPropSize Width() const { return GetSize(qvcpWIDTH); }
    TQvCSSPropSize MarginLeft() const { return GetSize(qvcpMARGIN_LEFT); }
    TQvCSSPropSize MarginTop() const { return GetSize(qvcpMARGIN_TOP); }
    TQvCSSPropSize MarginRight() const { return GetSize(qvcpMARGIN_RIGHT); }
    TQvCSSPropSize MarginBottom() const { return GetSize(qvcpMARGIN_BOTTOM); }
    TQvCSSValue Position() const { return GetValue(qvcpPOSITION); }
    TQvCSSValue MsoPositionHorizontal() const { return GetValue(qvcpMSO_POSITION_HORIZONTAL); }
    TQvCSSValue MsoPositionHorizontalRelative() const {
        return GetValue(qvcpMSO_POSITION_HORIZONTAL_RELATIVE);
    }
    TQvCSSValue MsoPositionVertical() const { return GetValue(qvcpMSO_POSITION_VERTICAL); }
    TQvCSSValue MsoPositionVerticalRelative() const {
        return GetValue(qvcpMSO_POSITION_VERTICAL_RELATIVE);
    }
    TQvCSSValue MsoWidthRelative() const { return GetValue(qvcpMSO_WIDTH_RELATIVE); }
    TQvCSSValue MsoHeightRelative() const { return GetValue(qvcpMSO_HEIGHT_RELATIVE); }
    TQvCSSValue MsoWrapStyle() const { return GetValue(qvcpMSO_WRAP_STYLE); }
    TQvCSSValue VTextAnchor() const { return GetValue(qvcpV_TEXT_ANCHOR); }
    int ZIndex() const;
    double MsoRotation() const; // 0 for a text value
    double MsoLeftPercent() const { return Percent(qvcpMSO_LEFT_PERCENT); }
    double MsoTopPercent() const { return Percent(qvcpMSO_TOP_PERCENT); }
    double MsoWidthPercent() const { return Percent(qvcpMSO_WIDTH_PERCENT); }
    double MsoHeightPercent() const { return Percent(qvcpMSO_HEIGHT_PERCENT); }

    void DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const;

private:
    TQvCSSPropValue& Append(TQvCSSProp AMultiId, TQvCSSProp APropId, TQvCSSValType AType,
                            TQvCSSValue AValUnit, TQvCSSUnit ASubUnit);
    double Percent(TQvCSSProp AProp) const;
    std::deque<TQvCSSPropValue> FItems; // a deque keeps found values in place while adding
};

// One step to the left of a selector's subject.
class TQvCSSCombinator {
public:
    explicit TQvCSSCombinator(char ACombChar);
    ~TQvCSSCombinator(); // frees the chain of parents without recursion
    TQvCSSCombinator* AddParent(char ACombChar);

    TQvCSSCombinator* Parent() const { return FParent.get(); } // the next step further left
    TQvCSSCombinatorType Type_() const { return FType; }
    TQvCSSSelectorType SelType = qcstElement;
    std::string Name;
    TQVRHTagId Tag = heBeginEndtags; // heBeginEndtags: no tag
    std::string TagName() const;     // "" without a tag

private:
    std::unique_ptr<TQvCSSCombinator> FParent;
    TQvCSSCombinatorType FType;
};

// One rule's selector. Selectors of one rule share one property list.
class TQvCSSSelector {
public:
    explicit TQvCSSSelector(std::string AName);
    TQvCSSSelector(std::string AName, std::shared_ptr<TQvCSSProperties> AProps);
    ~TQvCSSSelector(); // frees the Linked chain without recursion

    const std::string& Name() const { return FName; }
    TQvCSSProperties& Props() const { return *FProps; }
    const std::shared_ptr<TQvCSSProperties>& SharedProps() const { return FProps; }
    TQvCSSPropType PropType = qvcptUNKNOWN; // of the last declaration parsed
    int Tag = 0;                            // not set by the parser
    TQvCSSPseudoType Pseudo = qcptNone;
    std::string Argument; // of the pseudo-class
    TQvCSSCombinator* Combinator() const { return FCombinator.get(); }
    TQvCSSSelector* Linked() const { return FLinked.get(); } // the next rule with this text

    // Appends a selector with the same name at the end of the Linked chain, sharing the
    // properties of APropsOwner when given, else with its own.
    TQvCSSSelector* AddLinked(const TQvCSSSelector* APropsOwner);
    TQvCSSCombinator* AddCombinator(char ACombChar);
    // Counts, from value AIndex on, the values produced by APropId for AProps in turn.
    int NextPropsAre(TQvCSSProp APropId, int AIndex, const std::vector<TQvCSSProp>& AProps) const;
    void DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const;

private:
    std::shared_ptr<TQvCSSProperties> FProps;
    std::string FName;
    std::unique_ptr<TQvCSSCombinator> FCombinator;
    std::unique_ptr<TQvCSSSelector> FLinked;
    TQvCSSSelector* FLast = nullptr; // end of the Linked chain, kept so appending is O(1)
};

// The selectors by their exact text.
class TQvCSSSelectors {
public:
    TQvCSSSelector* Add(const std::string& AName, const TQvCSSSelector* APropsOwner);
    TQvCSSSelector* GetItems(std::string_view AName) const;
    int Count() const { return int(FItems.size()); }
    void DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const;

private:
    std::unordered_map<std::string, std::unique_ptr<TQvCSSSelector>> FItems;
};

// A style sheet; it only grows.
class TQvCSS {
public:
    TQvCSSSelectors& Selectors() { return FSelectors; }
    const TQvCSSSelectors& Selectors() const { return FSelectors; }
    TQvCSSSelector* AddSelector(const std::string& AName, const TQvCSSSelector* APropsOwner);
    TQvCSSSelector* AddElementSelector(const std::string& AName,
                                       const TQvCSSSelector* APropsOwner) {
        return AddSelector(AName, APropsOwner);
    }
    // The first rule with exactly this text; later ones through its Linked chain.
    TQvCSSSelector* GetSelector(std::string_view AId) const { return FSelectors.GetItems(AId); }
    void DEBUG_Dump(int AIndent, std::vector<std::string>& ALines) const;

private:
    TQvCSSSelectors FSelectors;
};

class TQvCSSParser {
public:
    explicit TQvCSSParser(TQvCSS& ACSS) : FCSS(ACSS) {}

    // Receives the text of every reported problem; not owned, may be null.
    std::vector<std::string>* ErrorList = nullptr;
    // The folder an "@import url(...)" may load from, with its sub-folders: the folder of the
    // drawing or style sheet being read. Empty: imports are refused.
    std::string ImportDir;

    // Parses a style sheet into the style sheet. Leading "@import" rules load their file
    // (only inside ImportDir; anything else is reported and skipped) before the rules.
    void Parse(std::string_view AText);
    // Parses the declarations of a style attribute into the selector "inline", which is not
    // added to the style sheet.
    void ParseInline(std::string_view AValue);
    const TQvCSSSelector* InlineSelector() const { return FInline.get(); }
    // Reads the file (UTF-8; other bytes as Windows-1252) and parses it; imports in it are
    // resolved against the file's own folder. A file that cannot be read raises rtl::Exception.
    void LoadFromFile(const std::string& AFileName);
    void LoadFromStream(std::istream& AStream);

    void Clear() { FCurrSel = nullptr; }
    void ClearError() { FError = false; }
    bool Error() const { return FError; }
    // Characters and selector parts the parser has walked since it was made: the measure by
    // which tests check that a hostile sheet costs work in proportion to its length.
    std::size_t Steps() const { return FSteps; }

private:
    void ReportError(const std::string& AText);
    void ParseSheet(std::string_view AText);
    std::string_view ParseImports(std::string_view AText);
    void Import(std::string_view ALocation);
    void DoRule(std::string_view ARule);
    void DoSelector(std::string_view ASelector, std::string_view ABlock, bool& ABlockDone);
    void DoCombinators(const std::vector<std::pair<std::string_view, char>>& AParts);
    void DoParams(std::string_view ABlock);
    void DoValues(TQvCSSProp AProp, std::string_view AValue);
    void DoMulti(TQvCSSProp AProp, std::string_view AValue);
    void DoFont(std::string_view AValue);

    TQvCSS& FCSS;
    TQvCSSSelector* FCurrSel = nullptr; // while a rule is parsed
    bool FError = false;
    std::size_t FSteps = 0;
    int FImportDepth = 0;
    std::set<std::string> FImported; // files this sheet imported, by canonical path
    std::unique_ptr<TQvCSSSelector> FInline;
};

// The pseudo-class named by AText ("hover", "nth-child(2)"), with its argument; qcptNone for
// an unknown name.
TQvCSSPseudoType GetPseudoType(std::string_view AText, std::string& AArgument);
