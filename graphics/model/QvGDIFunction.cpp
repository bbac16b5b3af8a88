// Function plots and use references.
#include "graphics/model/QvGDIFunction.h"

#include "graphics/model/QvGDIManager.h"

#include <algorithm>
#include <cmath>

// ---- Function --------------------------------------------------------------------------------

TQvGDIFunctionObject::TQvGDIFunctionObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIFillObject(AManager, AGroup, qgotFunction) {
    // Both formulas share one resolver. It captures this and looks names up only when it is
    // called, so FCurrInc can be created after the two formulas.
    auto resolver = [this](const std::string& AName) { return HandleFormulaName(AName); };
    FXFunction = AddValueFormula(this, resolver);
    FYFunction = AddValueFormula(this, resolver);
    FIncrement = AddValueFloat(this, 0.1);
    FCurrInc = std::make_unique<TQvGDIValue>(this, qgvtFloat);
    FStroke.Color()->SetAsInteger(0x000000);
    FFill.Color()->SetValue(QvGDIColorNone); // a plot is a line
    if (FManager) FManager->AddReferrer(this);
}

// The default 0.1 of "valueInc" equals the start value set in the constructor; change the two
// together.
const TQvGDIProperty<TQvGDIFunctionObject> TQvGDIFunctionObject::PropertyTable[] = {
    {"x", QvGDIGet<&TQvGDIFunctionObject::FXFunction>, qpuFile, qpkExpression},
    {"y", QvGDIGet<&TQvGDIFunctionObject::FYFunction>, qpuFile, qpkExpression},
    {"valueInc", QvGDIGet<&TQvGDIFunctionObject::FIncrement>, qpuFile, qpkNumber, 0.1},
};

QVGDI_SPELLED_PROPERTIES(TQvGDIFunctionObject, TQvGDIFillObject)

TQvGDIFunctionObject::~TQvGDIFunctionObject() {
    // Undoes the constructor's AddReferrer, so the manager is not left with a pointer to a freed
    // plot.
    if (FManager) FManager->RemoveReferrer(this);
}

bool TQvGDIFunctionObject::Unbind() {
    bool dropped = false;
    // Only the byte code goes; the expression text stays, which is what Rebind compiles from. A
    // formula that was not compiled does not count as dropped.
    for (TQvGDIValueFormula* v : {FXFunction, FYFunction})
        if (v->Formula()->Compiled()) {
            v->Formula()->ClearPtgs();
            dropped = true;
        }
    // Kept set when a second Unbind finds nothing left to drop, so the pending Rebind is not lost.
    FUnbound = FUnbound || dropped;
    return dropped;
}

void TQvGDIFunctionObject::Rebind() {
    // Without this test a formula that never compiled would be tried again on each call. The flag
    // is cleared first, so one Unbind leads to one attempt, whether or not the text compiles.
    if (!FUnbound) return;
    FUnbound = false;
    for (TQvGDIValueFormula* v : {FXFunction, FYFunction})
        if (!v->Formula()->Compiled() && !v->GetExpression().empty())
            v->SetExpression(v->GetExpression());
}

TQvGDIValue* TQvGDIFunctionObject::HandleFormulaName(const std::string& AName) {
    // Tested before the drawing's names, so "_inc" means this plot's own variable even if the
    // drawing has an object of that name.
    if (AName == "_inc") return FCurrInc.get();
    return FManager ? FManager->HandleFormulaName(AName) : nullptr;
}

void TQvGDIFunctionObject::Calculate() {
    const double step = FIncrement->GetAsFloat();
    // Leaves before ClearCoords, which is why a step this small keeps the old points.
    if (step <= 1e-5) return;
    ClearCoords();
    FCurrInc->SetRawAsFloat(0);
    // Bounded: a step above 1e-5 gives at most about 100,001 points.
    while (FCurrInc->GetAsFloat() <= 1 + 1e-5) {
        // Both formulas read the same FCurrInc, so it must not move between the two calls. With
        // the step 0.1 the loop adds 11 points, from 0 to about 1; the 1e-5 in its condition keeps
        // the last one when the repeated additions end slightly above 1.
        const double x = FXFunction->Calculate();
        const double y = FYFunction->Calculate();
        AddPoint(x, y);
        FCurrInc->SetRawAsFloat(FCurrInc->GetAsFloat() + step);
    }
}

// ---- Use -------------------------------------------------------------------------------------

TQvGDIUseObject::TQvGDIUseObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIFillObject(AManager, AGroup, qgotUse) {
    // One coordinate pair, the corner that X(0) and Y(0) read.
    SetCoordSize(1);
    FWidth = AddValueFloat(this, 0);
    FHeight = AddValueFloat(this, 0);
    if (FManager) FManager->AddReferrer(this);
}

const TQvGDIProperty<TQvGDIUseObject> TQvGDIUseObject::PropertyTable[] = {
    {"x", QvGDICoordX<0>, qpuFile, qpkLengthX},
    {"y", QvGDICoordY<0>, qpuFile, qpkLengthY},
    {"width", QvGDIGet<&TQvGDIUseObject::FWidth>, qpuFile, qpkNumber},
    {"height", QvGDIGet<&TQvGDIUseObject::FHeight>, qpuFile, qpkNumber},
};

QVGDI_SPELLED_PROPERTIES(TQvGDIUseObject, TQvGDIFillObject)

TQvGDIUseObject::~TQvGDIUseObject() {
    if (FManager) FManager->RemoveReferrer(this);
}

void TQvGDIUseObject::Assign(const TQvGDIValues* AValues) {
    TQvGDIFillObject::Assign(AValues);
    auto* src = dynamic_cast<const TQvGDIUseObject*>(AValues);
    // A source of another kind passes on only what the fill object's Assign copies.
    if (!src || src == this) return;
    // A copy shows what the source shows; a reference into another drawing is not kept, since
    // only this drawing drops its references when an object is freed.
    if (src->FManager == FManager) FRefObj = src->FRefObj;
    if (src->FInstObj) FInstObj = Clone(src->FInstObj.get());
}

bool TQvGDIUseObject::GetBounds(double& AX1, double& AY1, double& AX2, double& AY2) {
    AX1 = X(0);
    AY1 = Y(0);
    AX2 = AX1 + FWidth->GetAsFloat();
    AY2 = AY1 + FHeight->GetAsFloat();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The copy's numbers count only when it reports bounds; merging the zeros otherwise would
    // stretch the box to the origin. Own box 0,0 to 10,10 and copy 5,-2 to 20,8 give 0,-2 to
    // 20,10.
    if (FInstObj && FInstObj->GetBounds(x1, y1, x2, y2)) {
        AX1 = std::min(AX1, x1);
        AY1 = std::min(AY1, y1);
        AX2 = std::max(AX2, x2);
        AY2 = std::max(AY2, y2);
    }
    return true;
}
