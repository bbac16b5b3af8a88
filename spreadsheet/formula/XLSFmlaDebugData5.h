// The record of one formula debugging run: which span of the formula text each compiled token
// came from and where it lies in the token array. The encoder fills it when a caller passes it.
#pragma once

#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace xls {

class TFmlaDebugItem {
public:
    TFmlaDebugItem(int32_t APtgs, int32_t AP1, int32_t AP2) : FP1(AP1), FP2(AP2), FPtgs(APtgs) {}
    int32_t FP1, FP2; // 1-based positions of the token's text in the formula
    // The token in the encoder's working buffer (an offset there; valid while it encodes).
    int32_t FPtgs;
    int32_t FPtgsOffs = -1; // offset in the finished token array, -1 until it is built
    int32_t FIndex = -1;    // position in the encoder's output list
    int32_t Ptgs() const { return FPtgs; }
    int32_t PtgsOffs() const { return FPtgsOffs; }
    int32_t Index() const { return FIndex; }
};

// One function result that a debugging evaluation recorded.
struct TFmlaDebugFmlaItem {
    int32_t Steps = 0;      // the step count of the run
    int32_t PtgsOffset = 0; // offset of the function token
    int32_t Ptgs = 0;       // offset after the function token
    TXLSFormulaValue Result;
};

class TFmlaDebugFmlaItems {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const TFmlaDebugFmlaItem& GetItems(int32_t AIndex) const { return FItems.at(AIndex); }
    void Add(int32_t ASteps, int32_t APtgsOffset, int32_t APtgs, const TXLSFormulaValue& AResult) {
        FItems.push_back({ASteps, APtgsOffset, APtgs, AResult});
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<TFmlaDebugFmlaItem> FItems;
};

class TFmlaDebugItems {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TFmlaDebugItem& GetItems(int32_t AIndex) const { return *FItems[AIndex]; }
    TFmlaDebugItem& Items(int32_t AIndex) const { return *FItems[AIndex]; }
    void Clear() { FItems.clear(); }

    void Add(int32_t APtgs, int32_t AP1, int32_t AP2);
    // The first item of that working-buffer token, nullptr when none.
    TFmlaDebugItem* Find(int32_t APtgs) const;
    // The first item whose token starts at that offset of the finished array, nullptr when none.
    TFmlaDebugItem* FindOffs(int32_t APtgsOffs) const;
    void UpdatePos(int32_t APtgs, int32_t APos);
    void UpdateOffs(int32_t APtgs, int32_t APtgsOffs, int32_t AIndex);

    int32_t Steps = 0;         // tokens a debugging evaluation is to run
    int32_t CurrPtgsOffs = -1; // offset of the token being run
    int32_t CurrPtgs = -1;     // offset after the last token a debugging evaluation ran
    TFmlaDebugFmlaItems FmlaItems;
    bool CollectFormulas = false;
    TIntegerStack& TempPosStack() { return FTempPosStack; }

private:
    std::vector<std::unique_ptr<TFmlaDebugItem>> FItems;
    TIntegerStack FTempPosStack; // positions of the "{" of array constants still open
};

} // namespace xls
