#pragma once
// Compile entry of the graphic formula language.
#include "graphics/model/QvGDIFormulaIntf.h"

class TQvGDIErrorManager;

// Compiles AFormula.FExpr (the text without its leading "=") into AFormula's byte code, binding
// every name through AObjNameProc. True exactly when byte code of size 1 or more was produced.
// A blank text gives false and leaves the formula unchanged. Any other text replaces the byte
// code: a text with a syntax error (reported as "Error %d: %s" through AErrors, which may be
// null), an unbound name or a cell reference leaves the formula without byte code, so the
// document compiles it again later. Throws QvGDIException when the formula is too large to
// encode; the formula is then left without byte code.
bool QvGDICompileFormula(const TQvGDIErrorManager* AErrors, TQvGDIFormula& AFormula,
                         const TQvGDIObjectNameProc& AObjNameProc);
