// The document view's live fill-in controls, hit tests and object mouse events.
#include "graphics/controls/QvGDIControlFactory.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintHitTest.h"
#include "graphics/render/qt/QvGDIFmx.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Holds the view's updates off for a scope, also when an exception leaves it.
class TUpdateBracket {
public:
    explicit TUpdateBracket(QWidget* AWidget)
        : FWidget(AWidget), FWasEnabled(AWidget->updatesEnabled()) {
        FWidget->setUpdatesEnabled(false);
    }
    ~TUpdateBracket() { FWidget->setUpdatesEnabled(FWasEnabled); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};

constexpr const char* KLighten = "lumLighten";
constexpr const char* KNormal = "lumNormal";

// Font of the five text controls: 0.9 x the placeholder's size (drawing units are pixels), bold.
void SetControlFont(QWidget* AWidget, const TQvGDIControlObject* APlaceholder,
                    const std::function<void(QWidget*, QFont&)>& AOnFont) {
    QFont font = AWidget->font();
    const double size = APlaceholder->Font()->Size()->GetAsFloat() * 0.9;
    font.setPixelSize(std::clamp(int(std::lround(size)), 1, 400));
    font.setBold(true);
    if (AOnFont) AOnFont(AWidget, font);
    AWidget->setFont(font);
}

} // namespace

// ---- Live fill-in controls -------------------------------------------------------------------

void TQvSVGImage::InsertControls() {
    RemoveControls(); // a second call replaces the first set
    TUpdateBracket bracket(this);
    std::size_t beyond = 0;
    for (TQvGDIObject* object : FSVG->Find(qgotControl)) {
        // Every live control is a child widget, and Qt paints siblings recursively: past the
        // cap, placeholders stay drawn as they are, so no template can exhaust the stack.
        if (FControls.size() >= kMaxLiveControls) {
            ++beyond;
            continue;
        }
        auto* placeholder = static_cast<TQvGDIControlObject*>(object);
        const std::string& kind = placeholder->Control()->Value();
        std::unique_ptr<QWidget> control = QvCreateFillInControl(kind);
        if (!control) continue;
        const std::string& name = placeholder->Id();
        control->setObjectName(QString::fromStdString(name));
        if (QvFillInControlTakesFont(kind))
            SetControlFont(control.get(), placeholder, OnControlFont);
        control->setGeometry(int(std::lround(placeholder->X(0))),
                             int(std::lround(placeholder->Y(0))),
                             int(std::lround(placeholder->Width()->GetAsFloat())),
                             int(std::lround(placeholder->Height()->GetAsFloat() + 2)));
        const std::string& props = placeholder->CtrlValue()->Value();
        if (!props.empty())
            for (const std::string& error : QvApplyControlProps(control.get(), props))
                ReportError("Control " + name + ": " + error);
        QWidget* live = control.release();
        live->setParent(this); // owned by the view from here on
        live->show();
        placeholder->Resource = live;
        FControls.emplace_back(live);
        if (OnAddControl) OnAddControl(live);
    }
    // Past the cap the placeholders stay painted (under the live controls too, which cover
    // theirs).
    FSVG->SetPaintControls(beyond > 0);
    if (beyond > 0)
        ReportError("Only the first " + std::to_string(kMaxLiveControls) +
                    " fill-in controls are live; " + std::to_string(beyond) +
                    " more are drawn as placeholders");
}

void TQvSVGImage::RemoveControls() {
    if (FControls.empty()) return;
    TUpdateBracket bracket(this);
    for (TQvGDIObject* object : FSVG->Find(qgotControl))
        static_cast<TQvGDIControlObject*>(object)->Resource = nullptr;
    std::vector<QPointer<QWidget>> controls;
    controls.swap(FControls);
    for (QPointer<QWidget>& control : controls)
        std::unique_ptr<QWidget>(control.data()).reset(); // null when already freed
}

// ---- Hit tests -------------------------------------------------------------------------------

int TQvSVGImage::DoHitTest(double AX, double AY, bool ACycle, bool AOnlyTagged, bool AFireEvent) {
    // A widget has no painter outside its paint event: the test runs on a one-pixel image with
    // the view's matrix (its scale while a background is set).
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&probe);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    FHits->SetGDI(gdi.get());
    FHits->SetOnlyTagged(AOnlyTagged);
    FHits->SetScale(FBkgColor == 0xFF000000 ? 1.0 : FSvgScale);
    int count = 0;
    try {
        count = FHits->HitTest(FSVG->RootSVG(), x(), y(), width(), height(), AX, AY, ACycle);
    } catch (...) {
        FHits->SetGDI(nullptr);
        throw;
    }
    FHits->SetGDI(nullptr);
    if (count > 0 && AFireEvent && OnHitTest) OnHitTest(FHits->CurrSelected());
    return count;
}

void TQvSVGImage::HandleObjectDeleted(TQvGDIObject* AObject) {
    if (AObject == FCurrMove) FCurrMove = nullptr;
    FSavedColors.erase(AObject);
    FHits->Forget(AObject);
}

// ---- Object mouse events ---------------------------------------------------------------------

void TQvSVGImage::SetMouseEvents(TQvSVGControlMouseEvents AEvents) {
    FMouseEvents = AEvents;
    setMouseTracking(AEvents & QvSVGMouseEvent(qsmeMove));
}

void TQvSVGImage::RegisterMouseAction(const std::string& AName, TMouseAction AAction) {
    if (AAction)
        FMouseActions[AName] = std::move(AAction);
    else
        FMouseActions.erase(AName);
}

void TQvSVGImage::DoEvent(TQvGDIObject* AObject, const TQvGDIValueString* AEvent) {
    if (AEvent) DoEvent(AObject, AEvent->Value());
}

void TQvSVGImage::DoEvent(TQvGDIObject* AObject, const std::string& AText) {
    if (!AObject) return;
    if (AText == KLighten || AText == KNormal) {
        Highlight(AObject, AText == KLighten);
        return;
    }
    auto it = FMouseActions.find(AText);
    if (it != FMouseActions.end()) it->second(AObject);
}

// Each object keeps the colour it had before its first "lumLighten" until its "lumNormal", so
// highlights of several objects may interleave.
void TQvSVGImage::Highlight(TQvGDIObject* AObject, bool ALighten) {
    auto* fillObject = dynamic_cast<TQvGDIFillObject*>(AObject);
    if (!fillObject) return;
    TQvGDIValueColor* colour = fillObject->Fill()->Color();
    if (ALighten) {
        const uint64_t own = FSavedColors.try_emplace(AObject, colour->Value()).first->second;
        colour->SetValue(GetHighLightColor(uint32_t(own), 19));
    } else {
        auto it = FSavedColors.find(AObject);
        if (it == FSavedColors.end()) return;
        colour->SetValue(it->second);
        FSavedColors.erase(it);
    }
    update();
}

TQvGDIObject* TQvSVGImage::MouseHit(const QPointF& APos) {
    const bool onlyTagged = FMouseEvents & QvSVGMouseEvent(qsmeOnlyTagged);
    DoHitTest(APos.x(), APos.y(), false, onlyTagged, true);
    return FHits->FirstSelected();
}

void TQvSVGImage::mousePressEvent(QMouseEvent* AEvent) {
    QWidget::mousePressEvent(AEvent);
    if (FIsEditor || !(FMouseEvents & QvSVGMouseEvent(qsmeDown))) return;
    TQvGDIObject* object = MouseHit(AEvent->position());
    if (!object || !object->HasMouseEvent() || object->MouseEvents()->Down()->Value().empty())
        return;
    FLastMouseShift = AEvent->modifiers();
    DoEvent(object, object->MouseEvents()->Down());
}

void TQvSVGImage::mouseReleaseEvent(QMouseEvent* AEvent) {
    QWidget::mouseReleaseEvent(AEvent);
    if (FIsEditor || !(FMouseEvents & QvSVGMouseEvent(qsmeUp))) return;
    TQvGDIObject* object = MouseHit(AEvent->position());
    if (!object || !object->HasMouseEvent() || object->MouseEvents()->Up()->Value().empty()) return;
    DoEvent(object, object->MouseEvents()->Up());
}

void TQvSVGImage::mouseMoveEvent(QMouseEvent* AEvent) {
    QWidget::mouseMoveEvent(AEvent);
    if (FIsEditor || !(FMouseEvents & QvSVGMouseEvent(qsmeMove))) return;
    TQvGDIObject* object = MouseHit(AEvent->position());
    if (!(FMouseEvents & QvSVGMouseEvent(qsmeEnterLeave)) || object == FCurrMove) return;
    // FCurrMove is forgotten when its object is freed, so it is alive here when set.
    if (FCurrMove && FCurrMove->HasMouseEvent() &&
        !FCurrMove->MouseEvents()->Leave()->Value().empty())
        DoEvent(FCurrMove, FCurrMove->MouseEvents()->Leave());
    if (object && object->HasMouseEvent() && !object->MouseEvents()->Enter()->Value().empty())
        DoEvent(object, object->MouseEvents()->Enter());
    FCurrMove = object;
}
