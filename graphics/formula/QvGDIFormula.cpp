// Compile entry of the graphic formula language: tokenizer, then encoder.
#include "graphics/formula/QvGDIFormula.h"

#include "graphics/formula/QvGDIEncodeFmla.h"
#include "graphics/formula/QvGDITokenizer.h"

bool QvGDICompileFormula(const TQvGDIErrorManager* AErrors, TQvGDIFormula& AFormula,
                         const TQvGDIObjectNameProc& AObjNameProc) {
    TXLSTokenizer tokenizer(AErrors);
    tokenizer.SetFormula(AFormula.FExpr);
    std::unique_ptr<TXLSTokenList> tokens = tokenizer.Parse();
    if (!tokens) return false;
    AFormula.ClearPtgs();
    // A text the tokenizer could not read whole is not compiled in part.
    if (tokenizer.ErrorCount() > 0) return false;
    TXLSFormulaEncoder encoder(AErrors);
    std::vector<uint8_t> ptgs;
    int32_t size = encoder.Encode(*tokens, ptgs, 0, 0, 0, AObjNameProc);
    if (size > 0) AFormula.SetPtgs(std::move(ptgs));
    return size > 0;
}
