// The two small wrappers of the workbook over the model's workbook part: its first window and
// its calculation and workbook options.
#pragma once

#include "spreadsheet/model/Xc12DataWorkbook5.h"

#include <cstdint>

namespace xls {

enum TWorkbookOption : std::uint8_t { woHidden, woIconized, woHScroll, woVScroll, woTabs };
// A set of TWorkbookOption: bit (1 << option).
using TWorkbookOptions = std::uint8_t;

// The first window of the workbook part (positions and sizes in twips as the file has them).
class TXLSWorkbookData {
public:
    explicit TXLSWorkbookData(TXc12BookViews* ABookViews) : FBookViews(ABookViews) {}
    int32_t Left() const { return View().XWindow; }
    void SetLeft(int32_t A) { View().XWindow = A; }
    int32_t Top() const { return View().YWindow; }
    void SetTop(int32_t A) { View().YWindow = A; }
    int32_t Width() const { return View().WindowWidth; }
    void SetWidth(int32_t A) { View().WindowWidth = A; }
    int32_t Height() const { return View().WindowHeight; }
    void SetHeight(int32_t A) { View().WindowHeight = A; }
    int32_t SelectedTab() const { return View().ActiveTab; }
    void SetSelectedTab(int32_t A) { View().ActiveTab = A; }
    TWorkbookOptions Options() const;
    void SetOptions(TWorkbookOptions A);

private:
    // The first book view; one is added when the list is empty.
    TXc12BookView& View() const;
    TXc12BookViews* FBookViews; // not owned
};

// The workbook options of the workbook part's calculation and workbook properties.
class TXLSOptionsDialog {
public:
    TXLSOptionsDialog(TXc12CalcPr* ACalcPr, TXc12WorkbookPr* AWorkbookPr)
        : FCalcPr(ACalcPr), FWorkbookPr(AWorkbookPr) {}
    void Clear() { FRightToLeftAssigned = FRightToLeft = FSaveRecalc = false; }

    bool SaveExtLinkVal() const { return FWorkbookPr->SaveExternalLinkValues; }
    void SetSaveExtLinkVal(bool A) { FWorkbookPr->SaveExternalLinkValues = A; }
    int32_t CalcCount() const { return FCalcPr->IterateCount; }
    void SetCalcCount(int32_t A) { FCalcPr->IterateCount = A; }
    int32_t MaxIterations() const { return FCalcPr->IterateCount; }
    void SetMaxIterations(int32_t A) { FCalcPr->IterateCount = A; }
    TXc12CalcMode CalcMode() const { return FCalcPr->CalcMode; }
    void SetCalcMode(TXc12CalcMode A) { FCalcPr->CalcMode = A; }
    double Delta() const { return FCalcPr->IterateDelta; }
    void SetDelta(double A) { FCalcPr->IterateDelta = A; }
    TXc12Objects ShowObjects() const { return FWorkbookPr->ShowObjects; }
    void SetShowObjects(TXc12Objects A) { FWorkbookPr->ShowObjects = A; }
    bool Iteration() const { return FCalcPr->Iterate; }
    void SetIteration(bool A) { FCalcPr->Iterate = A; }
    bool PrecisionAsDisplayed() const { return !FCalcPr->FullPrecision; }
    void SetPrecisionAsDisplayed(bool A) { FCalcPr->FullPrecision = !A; }
    bool R1C1Mode() const { return FCalcPr->RefMode == x12rmR1C1; }
    void SetR1C1Mode(bool A) { FCalcPr->RefMode = A ? x12rmR1C1 : x12rmA1; }
    bool RecalcBeforeSave() const { return FCalcPr->CalcOnSave; }
    void SetRecalcBeforeSave(bool A) { FCalcPr->CalcOnSave = A; }
    bool Uncalced() const { return !FCalcPr->CalcCompleted; }
    void SetUncalced(bool A) { FCalcPr->CalcCompleted = !A; }
    bool SaveRecalc() const { return FSaveRecalc; }
    void SetSaveRecalc(bool A) { FSaveRecalc = A; }
    bool Date1904() const { return FWorkbookPr->Date1904; }
    void SetDate1904(bool A) { FWorkbookPr->Date1904 = A; }
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool A) {
        FRightToLeft = A;
        FRightToLeftAssigned = true;
    }
    bool RightToLeftAssigned() const { return FRightToLeftAssigned; }

private:
    TXc12CalcPr* FCalcPr;         // not owned
    TXc12WorkbookPr* FWorkbookPr; // not owned
    bool FRightToLeftAssigned = false, FRightToLeft = false, FSaveRecalc = false;
};

} // namespace xls
