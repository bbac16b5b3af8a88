#pragma once
// The formula library's side of the value model's formula seam.
#include "graphics/model/QvGDIFormulaIntf.h"

// Makes the drawings' formula engine available through QvGDIFormulaEngineFactory(): compiling
// with QvGDICompileFormula, evaluating with one TXLSFormulaEvaluator per drawing. Call it once
// before the first drawing is created (tests, tools, the SVG reader, the application).
void QvGDIRegisterFormulaEngine();
