// The drawing editor control's input: mouse down, move and up routed to the running command,
// the grips, a selection drag or the rubber band; the wheel zooms; Ctrl+C, Ctrl+V and Ctrl+X use
// the clipboard. A mouse down opens one undo recording for the selected objects and the mouse up
// closes it, so that one drag is one undo step.
#include "graphics/editor/QvGDIObjEditPaint.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/editor/qt/QvGDISvgEditorImage.h"
#include "graphics/model/QvGDICoordObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers AMods, Qt::MouseButtons AButtons) {
    TShiftState s = 0;
    if (AMods & Qt::ShiftModifier) s |= ssShift;
    if (AMods & Qt::AltModifier) s |= ssAlt;
    if (AMods & Qt::ControlModifier) s |= ssCtrl;
    if (AButtons & Qt::LeftButton) s |= ssLeft;
    if (AButtons & Qt::RightButton) s |= ssRight;
    if (AButtons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

} // namespace

// A failing step must not leave the drawing in an update batch (the view would never repaint
// again) nor an undo recording open; the failure reaches the host as a message.
void TQvSVGEditorImage::Guard(const std::function<void()>& AStep) {
    TQvGDIManager* m = SVG();
    const int32_t updates = m->UpdateCount();
    try {
        AStep();
    } catch (const std::exception& e) {
        while (m->UpdateCount() > updates)
            m->CancelUpdate();
        if (FUndoOpen) m->CancelUndo();
        FUndoOpen = false;
        FMouseIsDown = false;
        FSelections->SetIsMoving(false);
        FCmdProcessor->Grips().SetDragPt(nullptr);
        FObjEditPaint->EndEditObject();
        FObjEditPaint->EndSelect(FCursorX, FCursorY);
        Report(e.what());
        update();
    }
}

void TQvSVGEditorImage::mousePressEvent(QMouseEvent* AEvent) {
    TQvSVGImage::mousePressEvent(AEvent);
    const TShiftState shift = ShiftOf(AEvent->modifiers(), AEvent->button());
    const QPointF p = AEvent->position();
    Guard([&] { MouseDown(shift, p.x(), p.y()); });
    update();
}

void TQvSVGEditorImage::mouseMoveEvent(QMouseEvent* AEvent) {
    TQvSVGImage::mouseMoveEvent(AEvent);
    const TShiftState shift = ShiftOf(AEvent->modifiers(), AEvent->buttons());
    const QPointF p = AEvent->position();
    Guard([&] { MouseMove(shift, p.x(), p.y()); });
    if (FMouseIsDown || FCmdProcessor->Current()) update();
}

void TQvSVGEditorImage::mouseReleaseEvent(QMouseEvent* AEvent) {
    TQvSVGImage::mouseReleaseEvent(AEvent);
    const TShiftState shift = ShiftOf(AEvent->modifiers(), AEvent->button());
    const QPointF p = AEvent->position();
    Guard([&] { MouseUp(shift, p.x(), p.y()); });
    update();
}

void TQvSVGEditorImage::wheelEvent(QWheelEvent* AEvent) {
    const int delta = AEvent->angleDelta().y();
    if (delta < 0)
        Command(qgctViewZoomIn, nullptr);
    else if (delta > 0)
        Command(qgctViewZoomOut, nullptr);
    AEvent->accept();
}

void TQvSVGEditorImage::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->modifiers() == Qt::ControlModifier) {
        switch (AEvent->key()) {
        case Qt::Key_C:
            ClipboardCopy();
            return AEvent->accept();
        case Qt::Key_V:
            ClipboardPaste();
            return AEvent->accept();
        case Qt::Key_X:
            ClipboardCut();
            return AEvent->accept();
        default:
            break;
        }
    }
    TQvSVGImage::keyPressEvent(AEvent); // ignored: the host handles every other key
}

void TQvSVGEditorImage::MouseDown(TShiftState AShift, double AX, double AY) {
    if (FMouseDisabled) return;
    setFocus(Qt::MouseFocusReason);
    DoSnap(AX, AY);
    if (AShift & ssRight) {
        // An empty answer: the running step's default, or the last command again.
        EnterCommand("", nullptr);
        if (FSelections->Count() != 1 || !OnEditPath) return;
        TQvGDIGrip* g = FCmdProcessor->Grips().HitTest(FRawX, FRawY, Zoom());
        if (g && g->Type_() == qggtMovePath)
            OnEditPath(static_cast<TQvGDIGripMovePath*>(g)->FPathCmd);
        return;
    }
    FClickX = FCursorX, FClickY = FCursorY;
    FMouseIsDown = true;
    TQvGDIManager* m = SVG();
    m->BeginUpdate();
    if (!FCmdProcessor->Current())
        MouseDownIdle(AShift);
    else if (!FCmdProcessor->CursorDown(AShift, FCursorX, FCursorY, FRawX, FRawY, Zoom()))
        FObjEditPaint->EndCommand();
    for (int i = 0; i < FSelections->Count(); ++i) {
        m->BeginUndo(FSelections->Items(i)->Object_);
        FUndoOpen = true;
    }
    m->EndUpdate();
}

void TQvSVGEditorImage::MouseDownIdle(TShiftState AShift) {
    if (FCmdProcessor->CursorDown(AShift, FCursorX, FCursorY, FRawX, FRawY, Zoom())) {
        if (TQvGDIGrip* g = FCmdProcessor->Grips().DragPt())
            FObjEditPaint->BeginEditObject(g->Obj());
        return;
    }
    if (AShift == ssLeft && FSelections->Count() > 0 && FSelections->Hit(FCursorX, FCursorY)) {
        FSelections->BeginMove(FCursorX, FCursorY);
        return;
    }
    if (TQvGDIObject* o = HitAtCursor((AShift & ssCtrl) != 0, true)) {
        if (AShift & ssShift)
            FSelections->Update(o);
        else if (FSelections->Find(o) < 0)
            FSelections->AddSingle(o);
        FSelections->BeginMove(FCursorX, FCursorY);
        return;
    }
    FCmdProcessor->Clear();
    FSelections->Clear();
    FObjEditPaint->BeginSelect(FCursorX, FCursorY);
}

void TQvSVGEditorImage::MouseMove(TShiftState AShift, double AX, double AY) {
    DoSnap(AX, AY);
    TQvGDIManager* m = SVG();
    m->BeginUpdate();
    FObjEditPaint->SetCursor(FCursorX, FCursorY);
    if (FCmdProcessor->Current())
        FCmdProcessor->CursorMove(AShift, FCursorX, FCursorY);
    else if (FMouseIsDown && FCmdProcessor->Grips().DragPt())
        FCmdProcessor->CursorMove(AShift, FCursorX, FCursorY);
    else if (FMouseIsDown && FSelections->IsMoving())
        FSelections->UpdateMove(FCursorX, FCursorY);
    else if (FMouseIsDown)
        m->SetDirty(true); // the rubber band follows
    m->EndUpdate();
}

void TQvSVGEditorImage::MouseUp(TShiftState AShift, double AX, double AY) {
    if (FMouseDisabled) {
        FMouseDisabled = false;
        return;
    }
    FMouseIsDown = false;
    DoSnap(AX, AY);
    FSelections->EndMove(FCursorX, FCursorY);
    TQvGDIManager* m = SVG();
    m->BeginUpdate();
    m->SetDirty(true);
    FCmdProcessor->CursorUp(AShift, FCursorX, FCursorY);
    FObjEditPaint->EndEditObject();
    if (!FCmdProcessor->Current() && FObjEditPaint->EndSelect(FCursorX, FCursorY))
        AddToSelections(FObjEditPaint->SelStartX(), FObjEditPaint->SelStartY(), FCursorX, FCursorY,
                        (AShift & ssAlt) != 0);
    // Only a recording this mouse down opened is closed (a right click opened none).
    if (FUndoOpen) {
        FUndoOpen = false;
        m->EndUndo();
    }
    m->EndUpdate();
}
