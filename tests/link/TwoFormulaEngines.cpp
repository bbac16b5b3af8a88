// The two formula engines side by side in one program: the graphic one (global names) and the
// spreadsheet one (namespace xls). Each compiles =1+2 to the same postfix token ids and evaluates
// it to 3, and the functions both tables list carry the same names and argument counts.
#include "graphics/formula/QvGDIEncodeFmla.h"
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormulaTypes.h"
#include "graphics/formula/QvGDITokenizer.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <cstdio>
#include <set>

bool CheckTwoFormulaEngines() {
    bool ok = true;
    // The graphic engine.
    TQvGDIErrorManager errors;
    TXLSTokenizer tok(&errors);
    tok.SetFormula("1+2");
    auto tokens = tok.Parse();
    std::vector<uint8_t> gfx;
    TXLSFormulaEncoder enc(&errors);
    ok &= tokens && enc.Encode(*tokens, gfx, 0, 0, 0, nullptr) > 0;
    // The spreadsheet engine.
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    xls::TXLSFormulaHandler handler(&book.Manager());
    xls::TXLSPtgBytes ss;
    ok &= handler.EncodeFormula("1+2", ss, 0) == 11;
    ok &= !gfx.empty() && gfx.back() == xptgAdd && !ss.empty() && ss.back() == xls::xptgAdd;
    ok &= handler.DecodeFormula(nullptr, 0, ss.data(), int32_t(ss.size()), true) == "1+2";
    TXLSFormulaEvaluator gfxEval(&errors);
    const TXLSFormulaValue g = gfxEval.Evaluate(0, 0, 0, gfx.data(), int32_t(gfx.size()));
    const xls::TXLSFormulaValue s = handler.EvaluateFormula(0, 0, 0, ss.data(), int32_t(ss.size()));
    ok &= g.vFloat == 3 && s.ValType == xls::xfvtFloat && s.vFloat == 3;
    if (!ok) std::printf("=1+2 does not compile and evaluate alike in both engines\n");
    // Functions both tables list: the same name and argument counts, but for the rows where each
    // engine's own rules give it its own form and each engine keeps it (PPMT, DAYS360 and DB
    // take 4-6, 2-3 and 4-5 arguments here, any number there; T.DIST, LOGNORM.DIST, PERCENTILE.INC,
    // QUARTILE.INC and QUARTILE.EXC take the cumulative or exactly two arguments the spreadsheet
    // dispatch passes; the spreadsheet's 806 is named CHISQ.INV.RT). A listed row that comes to
    // agree fails too, so the list stays true.
    const std::set<int> ownRows = {168, 220, 247, 802, 806, 814, 824, 825, 827};
    int shared = 0;
    for (const auto& row : xls::Xc12Functions) {
        const TXc12FuncData* g = G_XLSExcelFuncNames().GetItems(row.Id);
        if (!g || !g->Name) continue;
        ++shared;
        bool differs = row.Name != g->Name || row.Min != g->Min || row.Max != g->Max;
        if (differs != (ownRows.count(row.Id) > 0)) {
            std::printf("function %d: %s %d-%d here, %s %d-%d in the graphic engine\n", row.Id,
                        std::string(row.Name).c_str(), row.Min, row.Max, g->Name, g->Min, g->Max);
            ok = false;
        }
    }
    if (shared < 300) {
        std::printf("only %d functions shared\n", shared);
        ok = false;
    }
    return ok;
}
