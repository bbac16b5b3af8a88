// A worksheet's conditional formats as the programmer sees them, and the evaluator that tells,
// cell by cell, how the rules change a cell's look: a differential format, a fill colour, a
// data bar or an icon. Rules are taken by priority; statistics (minimum, maximum, average,
// ranks, percentiles, duplicates) use the numeric cells of the area only.
#pragma once

#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12StyleItems5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12DXF;
class TXLSFormulaHandler;
class TXLSCellMMU;

// What a rule does to a cell.
enum TCondFmtResultType : std::uint8_t {
    xcfrtNone,          // no change
    xcfrtDXF,           // apply ResultDXF
    xcfrtColor,         // fill with ResultColor
    xcfrtDataBar,       // a bar ResPercent of the cell's width in ResultColor, value shown
    xcfrtDataBarNoText, // the same, value hidden
    xcfrtIcon,          // icon ResIconIndex of the set ResIconStyle, value shown
    xcfrtIconNoText     // the same, value hidden
};

// A thin accessor over one rule of the model; nothing is copied.
class TXLSCFRule {
public:
    TXLSCFRule(TXc12Manager* AManager, TXc12CfRule* AData) : FManager(AManager), FData(AData) {}

    // Index 0..2; "Index out of range" outside. Setting a text drops its compiled tokens.
    const std::string& GetFormulas(int32_t AIndex) const { return FData->GetFormulas(AIndex); }
    void SetFormulas(int32_t AIndex, std::string AText) {
        FData->SetFormulas(AIndex, std::move(AText));
    }
    std::uint8_t RuleType() const { return FData->Type_; }
    void SetRuleType(TXc12CfType A) { FData->Type_ = A; }
    TXc12DXF* Style() const { return FData->DXF; }
    int32_t Priority() const { return FData->Priority; }
    void SetPriority(int32_t A) { FData->Priority = A; }
    bool StopIfTrue() const { return FData->StopIfTrue; }
    void SetStopIfTrue(bool A) { FData->StopIfTrue = A; }
    bool AboveAverage() const { return FData->AboveAverage; }
    void SetAboveAverage(bool A) { FData->AboveAverage = A; }
    bool Percent() const { return FData->Percent; }
    void SetPercent(bool A) { FData->Percent = A; }
    bool Bottom() const { return FData->Bottom; }
    void SetBottom(bool A) { FData->Bottom = A; }
    std::uint8_t Operator_() const { return FData->Operator; }
    void SetOperator_(TXc12ConditionalFormattingOperator A) { FData->Operator = A; }
    const std::string& Text() const { return FData->Text; }
    void SetText(std::string A) { FData->Text = std::move(A); }
    std::uint8_t TimePeriod() const { return FData->TimePeriod; }
    void SetTimePeriod(TXc12TimePeriod A) { FData->TimePeriod = A; }
    int32_t Rank() const { return FData->Rank; }
    void SetRank(int32_t A) { FData->Rank = A; }
    int32_t StdDev() const { return FData->StdDev; }
    void SetStdDev(int32_t A) { FData->StdDev = A; }
    bool EqualAverage() const { return FData->EqualAverage; }
    void SetEqualAverage(bool A) { FData->EqualAverage = A; }
    TXc12ColorScale& ColorScale() const { return FData->ColorScale; }
    TXc12DataBar& DataBar() const { return FData->DataBar; }
    TXc12IconSet& IconSet() const { return FData->IconSet; }
    TXc12Manager* Manager() const { return FManager; }
    TXc12CfRule* Data() const { return FData; }

private:
    TXc12Manager* FManager; // not owned
    TXc12CfRule* FData;     // not owned
};

// One conditional format: its areas and rules, and the evaluator. Protocol: BeginExecute for
// one of the areas, then Execute for any cell of it, then read the result fields.
class TXLSConditionalFormat : public TXc12ConditionalFormatting {
public:
    TXLSConditionalFormat(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);
    ~TXLSConditionalFormat() override;

    // The area operations of a move/copy item, on Areas.
    bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    void Assign(const TXLSMoveCopyItem& A) override {
        TXc12ConditionalFormatting::Assign(static_cast<const TXc12ConditionalFormatting&>(A));
    }

    TCellAreas& Areas() { return SQRef; }
    int32_t RuleCount() const { return CfRules.Count(); }
    // An accessor over rule AIndex (raises the list index error outside the list).
    TXLSCFRule Rule(int32_t AIndex) const;
    // A new rule of the type appended, with the priority after every rule of the sheet.
    TXLSCFRule AddRule(TXc12CfType AType);

    // Appends a differential format to the style sheet and gives it to the rule: a font with
    // the style set when it is not empty, a solid fill of the colour unless it is unassigned.
    TXc12DXF* SetStyle(TXc12CfRule& ARule, TXc12FontStyles AFontStyle, const TXc12Color& AFill);

    // Prepares the rules for the area at ASqRefIndex of Areas: compiles their formulas and
    // gathers the area's statistics. An index outside the list prepares nothing and every
    // Execute then answers xcfrtNone.
    void BeginExecute(int32_t ASqRefIndex);
    // The answer of the first rule by priority that changes the cell; its result fields set.
    TCondFmtResultType Execute(int32_t ACol, int32_t ARow);
    // The answer of rule ARule alone for the cell (BeginExecute first); its result fields set.
    TCondFmtResultType ExecuteRule(int32_t ARule, int32_t ACol, int32_t ARow);
    // The index of Areas the last BeginExecute prepared, -1 when none.
    int32_t CurrAreaIndex() const { return FCurrAreaIndex; }

    uint32_t ResultColor() const { return FResColor; } // 0xRRGGBB
    TXc12DXF* ResultDXF() const { return FResDXF; }
    double ResPercent() const { return FResPercent; } // 0..1
    int32_t ResIconIndex() const { return FResIconIndex; }
    TXc12IconSetType ResIconStyle() const { return FResIconStyle; }

    TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
    void SetXc12Sheet(TXc12DataWorksheet* A) { FXc12Sheet = A; }
    TXLSFormulaHandler* Formulas() const { return FFormulas; }

    // A cell's or a formula's value as the rules see it.
    struct TCellValue;

private:
    struct TRuleWork;

    TCellValue CellValue(int32_t ACol, int32_t ARow) const;
    void Prepare(int32_t ARule);
    int32_t Encode(const std::string& AText, std::unique_ptr<std::uint8_t[]>& ABytes);
    void Compile(TXc12CfRule& ARule);
    bool CompileCfvo(TXc12Cfvo& ACfvo);
    double CfvoValue(TXc12Cfvo& ACfvo, const TRuleWork& AWork);
    // The formula's value (tokens shifted from the area's top-left to the cell when AShift).
    TCellValue FormulaValue(const std::uint8_t* APtgs, int32_t ASize, int32_t ACol, int32_t ARow,
                            bool AShift);
    bool CellIs(const TXc12CfRule& ARule, const TCellValue& V, int32_t ACol, int32_t ARow);
    bool Expression(const TXc12CfRule& ARule, int32_t ACol, int32_t ARow);
    bool BuiltInTest(const TXc12CfRule& ARule, const TCellValue& V) const;
    TCondFmtResultType ColorScale(TXc12CfRule& ARule, const TRuleWork& W, double V);
    TCondFmtResultType DataBar(TXc12CfRule& ARule, const TRuleWork& W, double V);
    TCondFmtResultType IconSet(TXc12CfRule& ARule, const TRuleWork& W, double V);
    uint32_t ColorRGB(const TXc12Color& AColor) const;

    TXc12Manager* FManager;                   // not owned
    TXLSFormulaHandler* FFormulas;            // not owned
    TXc12DataWorksheet* FXc12Sheet = nullptr; // not owned
    TCellArea* FCurrArea = nullptr;           // one of Areas, not owned
    int32_t FCurrAreaIndex = -1;
    std::vector<TRuleWork> FWork; // per rule, for the current area
    std::vector<int32_t> FOrder;  // rule indexes by priority
    uint32_t FResColor = 0;
    TXc12DXF* FResDXF = nullptr;
    double FResPercent = 0;
    int32_t FResIconIndex = 0;
    TXc12IconSetType FResIconStyle = x12ist3Arrows;
};

// What the rules of every format that covers a cell do to it, by priority across the sheet,
// up to the first rule that holds and stops the others.
struct TCondFmtCellResult {
    TXc12DXF* DXF = nullptr; // the first differential format by priority
    bool HasColor = false;
    uint32_t Color = 0; // 0xRRGGBB of a colour scale
    bool HasBar = false, BarShowValue = true;
    double BarPercent = 0;
    uint32_t BarColor = 0;
    bool HasIcon = false, IconShowValue = true;
    int32_t IconIndex = 0;
    TXc12IconSetType IconStyle = x12ist3Arrows;
};

class TXLSConditionalFormats : public TXc12ConditionalFormattings {
public:
    explicit TXLSConditionalFormats(TXLSClassFactory* AClassFactory)
        : TXc12ConditionalFormattings(AClassFactory) {}

    // A member of the class factory's (kind xcftConditionalFormat) with the list's sheet.
    std::unique_ptr<TXc12ConditionalFormatting> CreateMember() override;
    TXLSConditionalFormat* AddCF() {
        return static_cast<TXLSConditionalFormat*>(TXc12ConditionalFormattings::AddCF());
    }
    TXLSConditionalFormat& GetItems(int32_t AIndex) const {
        return static_cast<TXLSConditionalFormat&>(Items(AIndex));
    }
    TXLSConditionalFormat& operator[](int32_t AIndex) const { return GetItems(AIndex); }
    // The first format in list order whose areas hold the cell, or nullptr.
    TXLSConditionalFormat* Find(int32_t ACol, int32_t ARow) const;
    // For every format in list order, the parts of its areas inside the rectangle, each with
    // the format as its object.
    void FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                     TBaseCellAreas& AList) const;
    // What the sheet's rules do to the cell: every rule of a format covering it, by priority
    // (list order among equals), until one that holds with stopIfTrue. Each format is
    // prepared (BeginExecute) for the area holding the cell when it is not already.
    TCondFmtCellResult ExecuteCell(int32_t ACol, int32_t ARow) const;
    // The next free priority (one above the highest of the sheet).
    int32_t NextPriority() const;
};

} // namespace xls
