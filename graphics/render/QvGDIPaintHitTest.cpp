// The hit tester: the walk over the drawing, the per-kind geometry tests and the hit lists with
// their selection cycling.
#include "graphics/render/QvGDIPaintHitTest.h"

#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/render/QvGDIPaintLayout.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>

namespace {
// Nesting of groups and uses beyond which a hand-made drawing is not walked further.
constexpr size_t KMaxUseDepth = 64;
} // namespace

// ---- TQvGDIPaintHit / TQvGDIPaintHits --------------------------------------------------------

void TQvGDIPaintHit::Move(double ADx, double ADy) {
    // Only the recorded bounds shift; the object they came from keeps its coordinates.
    FX1 += ADx;
    FX2 += ADx;
    FY1 += ADy;
    FY2 += ADy;
}

// FSelected points into FItems, so it must be reset together with the entries it could refer to.
void TQvGDIPaintHits::Clear() {
    FItems.clear();
    FSelected = nullptr;
}

// Objects are compared by identity and position, bounds are not: the same two objects found in the
// opposite order make the lists differ, while an object that merely moved does not.
bool TQvGDIPaintHits::Equal(const TQvGDIPaintHits& AHits) const {
    if (FItems.size() != AHits.FItems.size()) return false;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Object_() != AHits.FItems[i]->Object_()) return false;
    return true;
}

TQvGDIPaintHit* TQvGDIPaintHits::Add(double AX1, double AY1, double AX2, double AY2,
                                     TQvGDIObject* AObject) {
    // Clearing the mark of the last entry is enough while a list is being filled, because the
    // previous Add put the mark there.
    if (!FItems.empty()) FItems.back()->SetSelected(false);
    // Entries are held by pointer, so FSelected and the returned hit stay valid when the vector
    // grows.
    FItems.push_back(std::make_unique<TQvGDIPaintHit>(AX1, AY1, AX2, AY2, AObject));
    FSelected = FItems.back().get();
    FSelected->SetSelected(true);
    return FSelected;
}

// The entry that holds the point only triggers the rotation; it does not itself become the
// selection. A miss clears FSelected but leaves the entry's own mark, so a later rotation goes on
// from that entry.
bool TQvGDIPaintHits::HitTest(double AX, double AY) {
    for (const auto& hit : FItems)
        if (hit->Hit(AX, AY)) {
            RotateSelected();
            return true;
        }
    FSelected = nullptr;
    return false;
}

// Goes by the entries' marks, not by FSelected. With three entries the selection runs 2, 1, 0 and
// back to 2; a single entry selects itself again, and an empty list is left as it is.
void TQvGDIPaintHits::RotateSelected() {
    for (size_t i = FItems.size(); i-- > 0;) {
        if (!FItems[i]->Selected()) continue;
        FItems[i]->SetSelected(false);
        FSelected = i > 0 ? FItems[i - 1].get() : FItems.back().get();
        FSelected->SetSelected(true);
        return;
    }
}

// ---- TQvGDIPaintHitTest ----------------------------------------------------------------------

TQvGDIPaintHitTest::TQvGDIPaintHitTest(TQVGDIPlus* AGDI)
    : TQvGDIPaintCoords(AGDI), FHits(std::make_unique<TQvGDIPaintHits>(AGDI)),
      FCurr(std::make_unique<TQvGDIPaintHits>(AGDI)) {}

void TQvGDIPaintHitTest::Clear() {
    FHits->Clear();
    FCurr->Clear();
}

// The walk draws on FGDI while each list keeps its own pointer, so all three are changed together.
void TQvGDIPaintHitTest::SetGDI(TQVGDIPlus* AGDI) {
    FGDI = AGDI;
    FHits->SetGDI(AGDI);
    FCurr->SetGDI(AGDI);
}

int TQvGDIPaintHitTest::HitTest(TQvGDISvgObject* ASVG, double ALeft, double ATop, double AWidth,
                                double AHeight, double AX, double AY, bool ARotate) {
    // This rectangle serves only a root without coordinates of its own; the other overload
    // replaces it when the root has them.
    FCoords = {ALeft, ATop, AWidth, AHeight};
    return HitTest(ASVG, AX, AY, ARotate);
}

int TQvGDIPaintHitTest::HitTest(TQvGDISvgObject* ASVG, double AX, double AY, bool ARotate) {
    // Without a root or a surface nothing is tested, and the answer is the count of the result
    // still held.
    if (!ASVG || !FGDI) return FHits->Count();
    if (const TQvGDIValueRect* r = ASVG->Coords())
        FCoords = {r->X()->GetAsFloat(), r->Y()->GetAsFloat(), r->Width()->GetAsFloat(),
                   r->Height()->GetAsFloat()};
    FTestX = AX;
    FTestY = AY;
    FCurr->Clear();
    FRoot = ASVG;
    // Must run before the walk: a text is tested against the bounds that this step stores in it.
    TQvGDIPaintLayout layout(FGDI); // texts get the bounds the paint gives them
    layout.OnGetText = OnGetText;
    layout.Layout(ASVG, FCoords, FRoot);
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    // The caller's matrix is saved before Identity wipes it, and the PopMatrix after the walk
    // brings it back.
    PushMatrix();
    if (m) {
        m->Identity();
        if (FScale != 1.0) m->Scale(FScale, FScale);
    }
    try {
        // Starting with DoGroup instead of DoObject means the root is walked but adds no hit for
        // itself.
        DoGroup(ASVG);
    } catch (...) {
        UnwindWalk();
        // An exception skips the pop_back calls in TestUse; a use left in the list would be taken
        // for one still being walked in the next test. FHits is not touched until the walk has
        // succeeded, so the previous result survives.
        FActiveUses.clear();
        FCurr->Clear();
        throw;
    }
    PopMatrix();
    // When the lists match, the old entries stay with their bounds and their selection, including
    // any shift made by MoveSelected.
    if (FHits->Equal(*FCurr)) {
        if (ARotate) FHits->RotateSelected();
    } else {
        std::swap(FHits, FCurr);
    }
    // Frees whichever list lost: the duplicate of an unchanged result, or the old hits that the
    // swap moved here.
    FCurr->Clear();
    return FHits->Count();
}

void TQvGDIPaintHitTest::MoveSelected(double ADx, double ADy) {
    if (TQvGDIPaintHit* hit = FHits->Selected()) hit->Move(ADx, ADy);
}

// Reads the last position, not the selection, so rotating does not change the answer, unlike
// CurrSelected.
TQvGDIObject* TQvGDIPaintHitTest::FirstSelected() const {
    return FHits->Count() > 0 ? FHits->Items(FHits->Count() - 1)->Object_() : nullptr;
}

// One match drops the entire list, since hits hold plain pointers to objects. The other objects in
// that list are forgotten with it until the next test.
void TQvGDIPaintHitTest::Forget(const TQvGDIObject* AObject) {
    for (TQvGDIPaintHits* list : {FHits.get(), FCurr.get()})
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Object_() == AObject) {
                list->Clear();
                break;
            }
}

void TQvGDIPaintHitTest::DoObjStroke(TQvGDIObject* AObject) {
    // The cast is unchecked: callers must pass a stroke object, which DoObject makes sure of with
    // a dynamic_cast.
    const TQvGDIStroke* stroke = static_cast<TQvGDIStrokeObject*>(AObject)->Stroke();
    if (!stroke->Assigned()) return;
    if (stroke->Width()->GetAssigned())
        FGDI->Stroke()->SetWidth(stroke->Width()->GetAsFloat());
    else
        FGDI->Stroke()->SetWidth(1.0);
}

bool TQvGDIPaintHitTest::Counts(const TQvGDIObject* AObject) const {
    return !FOnlyTagged || AObject->HasMouseEvent();
}

// Children are taken in index order, so of two overlapping siblings the later one is added later
// and sits closer to the end of the list, where the default selection is. DoGroupEnd runs only
// after a DoGroupBegin that answered true.
void TQvGDIPaintHitTest::DoGroup(TQvGDIGroupObject* AGroup) {
    if (!DoGroupBegin(AGroup)) return;
    for (int i = 0; i < AGroup->Count(); ++i) {
        TQvGDIObject* child = AGroup->GetItems(i);
        if (!child->Visible()->GetAsBoolean()) continue;
        // A group that does not count is still entered, because a child inside it may; DoObject
        // asks Counts again before it adds anything.
        if (QvGDIIsGroupKind(child->Type()) || Counts(child)) DoObject(child, true);
    }
    DoGroupEnd(AGroup);
}

void TQvGDIPaintHitTest::DoObject(TQvGDIObject* AObject, bool) {
    const bool transformed = AObject->Transforms() && AObject->Transforms()->Count() > 0;
    if (transformed) {
        PushMatrix();
        ApplyTransforms(FGDI->MatrixDrawing(), AObject->Transforms());
    }
    bool hit = false;
    if (AObject->Type() == qgotUse) {
        auto* use = static_cast<TQvGDIUseObject*>(AObject);
        // The use's position becomes the origin of what it shows. The use itself never sets hit;
        // the object it shows adds its own through the nested DoObject.
        PushMatrix();
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing())
            m->Translate(GetX(use->GetCoordX(0)), GetY(use->GetCoordY(0)));
        TestUse(use);
        PopMatrix();
    } else {
        if (dynamic_cast<TQvGDIStrokeObject*>(AObject)) DoObjStroke(AObject);
        hit = TestShape(AObject);
    }
    if (transformed) PopMatrix();
    // A group's children have already added their hits inside TestShape, so the group lands after
    // them in the list.
    if (hit && Counts(AObject)) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        FGDI->HitTestBounds(x1, y1, x2, y2);
        FCurr->Add(x1, y1, x2, y2, AObject);
    }
}

void TQvGDIPaintHitTest::TestUse(TQvGDIUseObject* AUse) {
    TQvGDIObject* ref = AUse->InstObj() ? AUse->InstObj() : AUse->RefObj();
    // Stops a use that is reached again through its own content: use A shows a group holding A,
    // and the second visit to A returns here. The depth limit ends long chains of different uses.
    if (!ref || FActiveUses.size() >= KMaxUseDepth ||
        std::find(FActiveUses.begin(), FActiveUses.end(), AUse) != FActiveUses.end())
        return;
    const bool stroke = AUse->Stroke()->Assigned();
    if (stroke) FStrokeStack.push_back(AUse->Stroke());
    FActiveUses.push_back(AUse);
    DoObject(ref, true);
    FActiveUses.pop_back();
    if (stroke) FStrokeStack.pop_back();
}

bool TQvGDIPaintHitTest::TestGroup(TQvGDIGroupObject* AGroup) {
    bool hit = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A layer, or a group without bounds, is no hit itself, and the point missing the bounds does
    // not keep the children from being tested.
    if (!AGroup->IsLayer() && AGroup->GetBounds(x1, y1, x2, y2))
        hit = FGDI->HitTestRect(FTestX, FTestY, x1, y1, x2, y2);
    DoGroup(AGroup);
    return hit;
}

// One case per kind, each a single surface test with the kind's geometry.
bool TQvGDIPaintHitTest::TestShape(TQvGDIObject* AObject) {
    // Null for a kind that is not a coordinate object. The helpers below use it unchecked, so only
    // cases whose kind has coordinates may call them.
    auto* co = dynamic_cast<TQvGDICoordObject*>(AObject);
    auto px = [&](int i) { return GetX(co->GetCoordX(i)); };
    auto py = [&](int i) { return GetY(co->GetCoordY(i)); };
    const double tx = FTestX, ty = FTestY;
    auto rect = [&](const TQvGDIValue* AWidth, const TQvGDIValue* AHeight) {
        return FGDI->HitTestRect(tx, ty, px(0), py(0), px(0) + GetWidth(AWidth),
                                 py(0) + GetHeight(AHeight));
    };
    switch (AObject->Type()) {
    case qgotSvg:
    case qgotGroup:
    case qgotSymbol:
    case qgotBitmapGroup:
        return TestGroup(static_cast<TQvGDIGroupObject*>(AObject));
    case qgotLine:
        return FGDI->HitTestLine(tx, ty, px(0), py(0), px(1), py(1));
    case qgotRect:
    case qgotRoundRect:
    case qgotChart:
    case qgotGrid:
    case qgotControl:
    case qgotCtrlButton:
    case qgotCtrlCheckBox:
    case qgotCtrlEdit:
    case qgotCtrlSpinEdit:
    case qgotCtrlListBox:
    case qgotCtrlVListBox:
    case qgotCtrlSpinSelect:
    case qgotCtrlBarCode:
    case qgotImage: {
        // The cast is unchecked, so each kind listed above must be a TQvGDIRectObject. A round
        // rectangle is tested as its full rectangle, corners included.
        auto* r = static_cast<TQvGDIRectObject*>(AObject);
        return rect(r->Width(), r->Height());
    }
    case qgotEllipse:
        return FGDI->HitTestEllipse(tx, ty, px(0), py(0), px(1), py(1));
    case qgotCircle:
        return FGDI->HitTestCircle(tx, ty, px(0), py(0),
                                   GetWidth(static_cast<TQvGDICircleObject*>(AObject)->R()));
    case qgotArc: {
        auto* a = static_cast<TQvGDIArcObject*>(AObject);
        const double r = GetWidth(a->R());
        return FGDI->HitTestArc(tx, ty, px(0), py(0), r, r, a->StartAngle()->GetAsFloat(),
                                a->SweepAngle()->GetAsFloat());
    }
    case qgotArcR2: {
        auto* a = static_cast<TQvGDIArcR2Object*>(AObject);
        return FGDI->HitTestArc(tx, ty, px(0), py(0), GetWidth(a->R()), GetWidth(a->R2()),
                                a->StartAngle()->GetAsFloat(), a->SweepAngle()->GetAsFloat());
    }
    case qgotPolyline: {
        const TQvGDIPointList points = MakeCoordPtsList(co);
        const auto* fill = static_cast<TQvGDIFillObject*>(AObject)->Fill();
        // With fewer than three points or no fill colour only the line itself can be hit;
        // otherwise the enclosed area counts too.
        if (points.size() < 3 || fill->Color()->Value() == QvGDIColorNone)
            return FGDI->HitTestPolyline(tx, ty, points);
        return FGDI->HitTestPolygon(tx, ty, points);
    }
    case qgotPolygon:
        // The fill mode decides whether overlapping parts of the outline count as inside, so it is
        // set before the test.
        FGDI->SetAlternateFill(
            static_cast<TQvGDIPolygonObject*>(AObject)->AlternateFill()->GetAsBoolean());
        return FGDI->HitTestPolygon(tx, ty, MakeCoordPtsList(co));
    case qgotPath: {
        auto* p = static_cast<TQvGDIPathObject*>(AObject);
        FGDI->SetAlternateFill(p->AlternateFill()->GetAsBoolean());
        return FGDI->HitTestPath(tx, ty, p->GetPath());
    }
    case qgotText: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // A text for which GetBounds answers false cannot be hit.
        return AObject->GetBounds(x1, y1, x2, y2) && FGDI->HitTestRect(tx, ty, x1, y1, x2, y2);
    }
    case qgotArcScale:
        return FGDI->HitTestCircle(tx, ty, px(0), py(0),
                                   GetWidth(static_cast<TQvGDIArcScaleObject*>(AObject)->R()));
    case qgotLineScale: {
        auto* s = static_cast<TQvGDILineScaleObject*>(AObject);
        return rect(s->Width(), s->Height());
    }
    case qgotScrollScale: {
        auto* s = static_cast<TQvGDIScrollScaleObject*>(AObject);
        return rect(s->Width(), s->Height());
    }
    case qgotLayout: {
        auto* l = static_cast<TQvGDILayoutObject*>(AObject);
        return rect(l->Width(), l->Height());
    }
    default:
        return false; // clip rectangles, zero texts, text rectangles, functions, definitions
    }
}
