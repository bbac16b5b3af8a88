// Formula engine of a drawing: the compile entry and an evaluator behind the model's seam.
#include "graphics/formula/QvGDIFormulaEngine.h"

#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"

namespace {

class TQvGDIXLSFormulaEngine : public TQvGDIFormulaEngine {
public:
    explicit TQvGDIXLSFormulaEngine(TQvGDIErrorManager* AErrors)
        : FEvaluator(AErrors) {}

    // A formula too large to encode is reported and left uncompiled: one bad formula must not
    // stop a drawing from loading.
    bool Compile(TQvGDIErrorManager* AErrors, TQvGDIFormula& AFormula,
                 const TQvGDIObjectNameProc& AResolver) override {
        try {
            return QvGDICompileFormula(AErrors, AFormula, AResolver);
        } catch (const QvGDIException& e) {
            AFormula.ClearPtgs();
            if (AErrors) AErrors->Error(e.what(), 0);
            return false;
        }
    }

    std::optional<double> Evaluate(const TQvGDIFormula& AFormula) override {
        return FEvaluator.EvaluateNumber(AFormula);
    }

    void SetValueEvent(TQvGDIFormulaValueEvent AEvent) override {
        FEvaluator.SetOnGDIValue(std::move(AEvent));
    }

    void SetValueReader(TQvGDIFormulaValueReader AReader) override {
        FEvaluator.SetOnGDIValue(AReader);
    }

private:
    TXLSFormulaEvaluator FEvaluator;
};

} // namespace

void QvGDIRegisterFormulaEngine() {
    QvGDIFormulaEngineFactory() = [](TQvGDIErrorManager* AErrors) {
        return std::unique_ptr<TQvGDIFormulaEngine>(new TQvGDIXLSFormulaEngine(AErrors));
    };
}
