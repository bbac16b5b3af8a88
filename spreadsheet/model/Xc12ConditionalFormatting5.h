// The parts of a worksheet bound to cell areas that follow row and column edits: merged
// cells, hyperlinks, conditional formats with their rules and data validations. Lists and
// members are made through the class factory; the area operations the model leaves abstract
// are the workbook interface's.
#pragma once

#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/XLSMoveCopy5.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12SheetExtensions5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xls {

class TXc12DataWorksheet;
class TXc12DXF;
class TXc12DXFs;

// ---- Merged cells ---------------------------------------------------------------------------

// The eight area operations of a cell area on the corners of the class's own Ref.
template <class TBase> class TXc12RefCorners : public TBase {
public:
    using TBase::TBase;
    int32_t GetCol1() const override { return this->Ref.Col1; }
    int32_t GetRow1() const override { return this->Ref.Row1; }
    int32_t GetCol2() const override { return this->Ref.Col2; }
    int32_t GetRow2() const override { return this->Ref.Row2; }
    void SetCol1(int32_t A) override { this->Ref.Col1 = A; }
    void SetRow1(int32_t A) override { this->Ref.Row1 = A; }
    void SetCol2(int32_t A) override { this->Ref.Col2 = A; }
    void SetRow2(int32_t A) override { this->Ref.Row2 = A; }
};

class TXc12MergedCellData : public TCellArea, public TXc12Data {
public:
    TXLSCellArea Ref;
};

class TXc12MergedCell : public TXc12RefCorners<TXc12MergedCellData> {
public:
    using TCellArea::Assign;
    void Assign(const TXc12MergedCell& ASource) { Ref = ASource.Ref; }
};

// Merged areas never overlap (the solid list's operations refuse what would).
class TXc12MergedCells : public TSolidCellAreas, public TXc12Data {
public:
    explicit TXc12MergedCells(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
    // The item the area operations make when they split or add areas.
    std::unique_ptr<TCellArea> CreateObject() const override {
        return std::make_unique<TXc12MergedCell>();
    }
    // A member of the class factory's (kind xcftMergedCellsMember).
    std::unique_ptr<TXc12MergedCell> CreateMember() const;
    // Appends a member over the area as it is; no overlap test here.
    TXc12MergedCell* Add(const TXLSCellArea& AArea);
    TXc12MergedCell& GetItems(int32_t AIndex) const {
        return static_cast<TXc12MergedCell&>(Items(AIndex));
    }

private:
    TXLSClassFactory* FClassFactory;
};

// ---- Hyperlinks -----------------------------------------------------------------------------

// The area operations stay abstract: the interface's subclass keeps the corners in Ref.
class TXc12Hyperlink : public TCellArea, public TXc12Data {
public:
    TXc12Hyperlink() = default;
    // Splits the address into its kind and parts; nothing here.
    virtual void Parse() {}

    TXLSHyperlinkType HyperlinkType = xhltUnknown;
    std::string Display;
    const std::string& Address() const { return FAddress; }
    void SetAddress(std::string A) {
        FAddress = std::move(A);
        ReadExternal.reset();
    }
    // Stores the address and parses it.
    void SetRawAddress(std::string AAddress) {
        FAddress = std::move(AAddress);
        ReadExternal.reset();
        Parse();
    }
    // Whether the relationship the address was read from was external: written back so. Unset
    // for an address given here, which is written as a place inside the package when it starts
    // with "#" and as an external target otherwise.
    std::optional<bool> ReadExternal;
    std::string Location;
    TXLSCellArea Ref; // the cells that carry the link
    std::string Tooltip, TargetFrame, ScreenTip;
    TXLSHyperlinkType HyperlinkEnc = xhltUnknown;

    // Keeps the target frame, the screen tip and the second type.
    void Clear();
    using TCellArea::Assign;
    void Assign(const TXc12Hyperlink& ASource);

private:
    std::string FAddress;
};

class TXc12Hyperlinks : public TCellAreas, public TXc12Data {
public:
    explicit TXc12Hyperlinks(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
    // A member of the class factory's (kind xcftHyperlinksMember, this list as owner).
    std::unique_ptr<TXc12Hyperlink> CreateMember();
    // A new cleared member, appended.
    TXc12Hyperlink* Add();
    // Empties the list and appends a copy of each source hyperlink.
    void Assign(const TXc12Hyperlinks& ASource);
    TXc12Hyperlink& GetItems(int32_t AIndex) const {
        return static_cast<TXc12Hyperlink&>(Items(AIndex));
    }

private:
    TXLSClassFactory* FClassFactory;
};

// ---- Conditional formats --------------------------------------------------------------------

enum TXc12CfvoType : std::uint8_t {
    x12ctNum,
    x12ctPercent,
    x12ctMax,
    x12ctMin,
    x12ctFormula,
    x12ctPercentile
};

// A compiled formula: the engine's token bytes, owned; nullptr with size 0 when none.
struct TXc12Ptgs {
    std::unique_ptr<std::uint8_t[]> Ptgs;
    int32_t Size = 0;
    void Reset() {
        Ptgs.reset();
        Size = 0;
    }
    // A copy of A's tokens when it has some (size 1 or more); otherwise unchanged.
    void CopyFrom(const TXc12Ptgs& A);
};

// A value object of a colour scale, data bar or icon set.
class TXc12Cfvo {
public:
    TXc12CfvoType Type = x12ctNum;
    std::string Val;
    bool Gte = true; // greater than or equal
    TXc12Ptgs Ptgs;  // untouched by Clear

    void Clear() { Clear(x12ctNum, std::string(), true); }
    void Clear(TXc12CfvoType AType, std::string AVal, bool AGte);
    void Assign(const TXc12Cfvo& ASource);
    // The value read with '.' as decimal separator whatever the locale; 0 when no number.
    double GetAsFloat() const;
    double GetAsPercent() const { return GetAsFloat() / 100; }
    void SetAsFloat(double AValue);
};

class TXc12Cfvos : public TXc12List<TXc12Cfvo> {
public:
    using TXc12List::Add;
    TXc12Cfvo* Add(TXc12CfvoType AType, std::string AVal, bool AGte);
    void Assign(const TXc12Cfvos& ASource) { AssignItems(ASource); }
};

class TXc12Colors {
public:
    int32_t Add(const TXc12Color& AColor);
    // An RGB colour, tint 0.
    int32_t Add(uint32_t ARGB);
    // A copy; raises the list index error outside the list.
    TXc12Color GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }
    void Assign(const TXc12Colors& ASource) { FItems = ASource.FItems; }

private:
    std::vector<TXc12Color> FItems;
};

class TXc12ColorScale {
public:
    TXc12Cfvos Cfvos;
    TXc12Colors Colors;
    void Clear() {
        Cfvos.Clear();
        Colors.Clear();
    }
    void Assign(const TXc12ColorScale& ASource);
};

class TXc12DataBar {
public:
    TXc12DataBar() { Clear(); }
    int32_t MinLength = 10, MaxLength = 90; // percent of the cell
    bool ShowValue = true;
    TXc12Color Color;
    TXc12Cfvo Cfvo1, Cfvo2; // the shortest and the longest bar
    void Clear();
    void Assign(const TXc12DataBar& ASource);
};

class TXc12IconSet {
public:
    TXc12IconSetType IconSet = x12ist3TrafficLights1;
    bool ShowValue = true, Percent = true, Reverse = false;
    TXc12Cfvos Cfvos; // kept by Clear
    void Clear();
    void Assign(const TXc12IconSet& ASource);
};

enum TXc12CfType : std::uint8_t {
    x12ctExpression,
    x12ctCellIs,
    x12ctColorScale,
    x12ctDataBar,
    x12ctIconSet,
    x12ctTop10,
    x12ctUniqueValues,
    x12ctDuplicateValues,
    x12ctContainsText,
    x12ctNotContainsText,
    x12ctBeginsWith,
    x12ctEndsWith,
    x12ctContainsBlanks,
    x12ctNotContainsBlanks,
    x12ctContainsErrors,
    x12ctNotContainsErrors,
    x12ctTimePeriod,
    x12ctAboveAverage
};
enum TXc12ConditionalFormattingOperator : std::uint8_t {
    x12cfoLessThan,
    x12cfoLessThanOrEqual,
    x12cfoEqual,
    x12cfoNotEqual,
    x12cfoGreaterThanOrEqual,
    x12cfoGreaterThan,
    x12cfoBetween,
    x12cfoNotBetween,
    x12cfoContainsText,
    x12cfoNotContains,
    x12cfoBeginsWith,
    x12cfoEndsWith
};
enum TXc12TimePeriod : std::uint8_t {
    x12tpToday,
    x12tpYesterday,
    x12tpTomorrow,
    x12tpLast7Days,
    x12tpThisMonth,
    x12tpLastMonth,
    x12tpNextMonth,
    x12tpThisWeek,
    x12tpLastWeek,
    x12tpNextWeek
};
// The not-set value of the rule's type, operator and time period.
constexpr std::uint8_t XC12_NOT_SET = 255;

class TXc12CfRule {
public:
    static constexpr int32_t FormulaMaxCount() { return 3; }

    std::uint8_t Type_ = XC12_NOT_SET; // a TXc12CfType
    TXc12DXF* DXF = nullptr;           // of the sheet's style sheet, not owned
    int32_t Priority = 0;
    bool StopIfTrue = false, AboveAverage = true, Percent = false, Bottom = false;
    std::uint8_t Operator = XC12_NOT_SET; // a TXc12ConditionalFormattingOperator
    std::string Text;
    std::uint8_t TimePeriod = XC12_NOT_SET; // a TXc12TimePeriod
    int32_t Rank = 0, StdDev = 0;
    bool EqualAverage = false;
    TXc12ColorScale ColorScale;
    TXc12DataBar DataBar;
    TXc12IconSet IconSet;
    // The rule's extension list as read (the x14:id that ties a data bar or icon set to its
    // definition in the sheet's extension list).
    TXc12SheetExtensions Extensions;
    // Working values while the rule is evaluated over its cells; kept by Clear, not copied.
    double ValAverage = 0, ValMin = 0, ValMax = 0;

    // The six accessors raise "Index out of range" outside 0..2.
    const std::string& GetFormulas(int32_t AIndex) const;
    // Discards the compiled tokens of the index.
    void SetFormulas(int32_t AIndex, std::string AText);
    std::uint8_t* GetPtgs(int32_t AIndex) const;
    // The rule takes the tokens over.
    void SetPtgs(int32_t AIndex, std::unique_ptr<std::uint8_t[]> APtgs);
    int32_t GetPtgsSz(int32_t AIndex) const;
    void SetPtgsSz(int32_t AIndex, int32_t ASize);

    double GetValues(int32_t AIndex) const { return FValues[std::size_t(AIndex)]; }
    void SetValues(int32_t AIndex, double AValue) { FValues[std::size_t(AIndex)] = AValue; }
    int32_t GetValuesCount() const { return static_cast<int32_t>(FValues.size()); }
    void SetValuesCount(int32_t ACount) { FValues.resize(std::size_t(std::max(ACount, 0))); }
    void SortValues() { SortDoubleArray(FValues); }

    // Formulas, tokens and working values stay.
    void Clear();
    // ATarget: the copy's own differential formats when it lies in another style sheet
    // (CopyDXFInto); the working values are not copied.
    void Assign(const TXc12CfRule& ASource, TXc12DXFs* ATarget = nullptr);

private:
    static void CheckIndex(int32_t AIndex);
    std::array<std::string, 3> FFormula;
    std::array<TXc12Ptgs, 3> FPtgs;
    TDynDoubleArray FValues;
};

class TXc12CfRules : public TXc12List<TXc12CfRule> {
public:
    void Assign(const TXc12CfRules& ASource, TXc12DXFs* ATarget = nullptr);
};

// The seven area operations of the base stay abstract; the interface's subclass forwards the
// first six to SQRef.
class TXc12ConditionalFormatting : public TXLSMoveCopyItem, public TXc12Data {
public:
    TXc12ConditionalFormatting() = default;
    bool Pivot = false; // kept by Clear
    TCellAreas SQRef;   // the cells the format applies to
    TXc12CfRules CfRules;

    void Clear() {
        SQRef.Clear();
        CfRules.Clear();
    }
    using TXLSMoveCopyItem::Assign;
    void Assign(const TXc12ConditionalFormatting& ASource, TXc12DXFs* ATarget = nullptr);
};

class TXc12ConditionalFormattings : public TXLSMoveCopyList, public TXc12Data {
public:
    explicit TXc12ConditionalFormattings(TXLSClassFactory* AClassFactory)
        : FClassFactory(AClassFactory) {}
    // The interface's subclass makes its member through the factory (kind
    // xcftConditionalFormat) and gives it the list's sheet.
    virtual std::unique_ptr<TXc12ConditionalFormatting> CreateMember() = 0;
    TXLSMoveCopyItem* Add() override { return Append(CreateMember()); }
    TXc12ConditionalFormatting* AddCF() {
        return &static_cast<TXc12ConditionalFormatting&>(*Add());
    }
    // Empties the list and appends copies; their formats go into this sheet's style sheet.
    void Assign(const TXc12ConditionalFormattings& ASource);
    TXc12ConditionalFormatting& GetItems(int32_t AIndex) const {
        return static_cast<TXc12ConditionalFormatting&>(Items(AIndex));
    }
    TXLSClassFactory* ClassFactory() const { return FClassFactory; }
    TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
    void SetXc12Sheet(TXc12DataWorksheet* A) { FXc12Sheet = A; }

private:
    TXLSClassFactory* FClassFactory;
    TXc12DataWorksheet* FXc12Sheet = nullptr; // the owning sheet
};

// ---- Data validations -----------------------------------------------------------------------

enum TXc12DataValidationType : std::uint8_t {
    x12dvtNone,
    x12dvtWhole,
    x12dvtDecimal,
    x12dvtList,
    x12dvtDate,
    x12dvtTime,
    x12dvtTextLength,
    x12dvtCustom
};
enum TXc12DataValidationErrorStyle : std::uint8_t {
    x12dvesStop,
    x12dvesWarning,
    x12dvesInformation
};
enum TXc12DataValidationImeMode : std::uint8_t {
    x12dvimNoControl,
    x12dvimOff,
    x12dvimOn,
    x12dvimDisabled,
    x12dvimHiragana,
    x12dvimFullKatakana,
    x12dvimHalfKatakana,
    x12dvimFullAlpha,
    x12dvimHalfAlpha,
    x12dvimFullHangul,
    x12dvimHalfHangul
};
enum TXc12DataValidationOperator : std::uint8_t {
    x12dvoBetween,
    x12dvoNotBetween,
    x12dvoEqual,
    x12dvoNotEqual,
    x12dvoLessThan,
    x12dvoLessThanOrEqual,
    x12dvoGreaterThan,
    x12dvoGreaterThanOrEqual
};

class TXc12DataValidation : public TXLSMoveCopyItem, public TXc12Data {
public:
    TXc12DataValidation() = default;
    TXc12DataValidationType Type_ = x12dvtNone;
    TXc12DataValidationErrorStyle ErrorStyle = x12dvesStop;
    TXc12DataValidationImeMode ImeMode = x12dvimNoControl;
    TXc12DataValidationOperator Operator_ = x12dvoBetween;
    bool AllowBlank = false, ShowDropDown = false, ShowInputMessage = false,
         ShowErrorMessage = false;
    std::string ErrorTitle, Error, PromptTitle, Prompt;
    TCellAreas Sqref;
    std::string Formula1, Formula2;

    void Clear();
    using TXLSMoveCopyItem::Assign;
    void Assign(const TXc12DataValidation& ASource);
};

class TXc12DataValidations : public TXLSMoveCopyList, public TXc12Data {
public:
    explicit TXc12DataValidations(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
    bool DisablePrompts = false;
    int32_t XWindow = 0, YWindow = 0; // the position of the input window

    // A member of the class factory's (kind xcftDataValidationsMember).
    std::unique_ptr<TXc12DataValidation> CreateMember();
    TXLSMoveCopyItem* Add() override { return Append(CreateMember()); }
    TXc12DataValidation* AddDV() { return &static_cast<TXc12DataValidation&>(*Add()); }
    // Members freed, prompts not disabled, window position 0, 0.
    void Clear();
    // Clears (the three fields too; they are not copied), then appends copies.
    void Assign(const TXc12DataValidations& ASource);
    TXc12DataValidation& GetItems(int32_t AIndex) const {
        return static_cast<TXc12DataValidation&>(Items(AIndex));
    }

private:
    TXLSClassFactory* FClassFactory;
};

} // namespace xls
