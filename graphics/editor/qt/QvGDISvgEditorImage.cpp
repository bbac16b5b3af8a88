// The drawing editor control: commands, snapping, mouse, wheel and clipboard routing, zoom and
// pan, and the drawing's undo events.
#include "graphics/editor/qt/QvGDISvgEditorImage.h"

#include "graphics/editor/QvGDIObjEditPaint.h"
#include "graphics/editor/QvGDISettings.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/foundation/qt/QvGDIClipboard.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDICoordObject.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/render/QvGDIPaintHitTest.h"
#include "graphics/render/qt/QvGDIFmx.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Streams.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Turns control positions into drawing coordinates, starts and ends commands, and ties undo
// recording to the loaded drawing. DoSnap stores the raw and the snapped cursor; hit-testing reads
// the raw one, so a position has to be converted before it is tested. A command goes to the
// processor, and if it is still current after its start the overlay gets it too. Changes in the
// drawing reach the undo store through callbacks on its manager, which come off before another
// drawing is loaded and go on again afterwards.
constexpr double KMinZoom = 0.01, KMaxZoom = 100;
constexpr double KPanStep = 100;                     // pixels per pan command
constexpr int64_t KMaxPasteBytes = 64 * 1024 * 1024; // larger clipboard SVG is refused

// The pivot icon: a green disc centred on a transparent 100 × 100 square.
std::shared_ptr<TQvGDIBitmap> MakePivotBitmap() {
    auto bmp = std::make_shared<TQvGDIBitmap>();
    QImage& image = bmp->Bitmap();
    // A new QImage of a given size has undefined pixels, so it has to be filled before the disc is
    // drawn.
    image = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0A, 0x7A, 0x0A), 6));
    p.setBrush(QColor(0x2D, 0xB8, 0x2D));
    // Radius 38 plus half of the 6 wide pen reaches 41 from the centre, so the disc covers 9 to 91
    // and nothing is cut off at the edge.
    p.drawEllipse(QPointF(50, 50), 38, 38);
    return bmp;
}

} // namespace

// The processor keeps plain pointers to the selections and the undo store. Members are built in
// the order of their declaration, so both must stay declared before it. The manager is hooked last
// because HookManager also passes it to the overlay.
TQvSVGEditorImage::TQvSVGEditorImage(QWidget* AParent)
    : TQvSVGImage(AParent), FUndo(std::make_unique<TQvGDIUndo>()),
      FSelections(std::make_unique<TQvGDISelections>()),
      FCmdProcessor(std::make_unique<TQvGDICommandProcessor>(FSelections.get(), FUndo.get())) {
    FIsEditor = true;
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // commands follow the cursor without a button held
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    FObjEditPaint =
        std::make_unique<TQvGDIObjEditPaint>(SVG(), FSelections.get(), &FCmdProcessor->Grips());
    FObjEditPaint->SetPivotBitmap(MakePivotBitmap());
    FCmdProcessor->OnCommdandText = [this](const std::string& AText) { Report(AText); };
    SetSvgScale(1);
    HookManager();
}

TQvSVGEditorImage::~TQvSVGEditorImage() {
    // The drawing's events still call into the undo store: unhook them first.
    UnhookManager();
    // Users go before what they use: the overlay points to the processor's grips and the
    // selections, the processor to the selections and the undo store.
    FObjEditPaint.reset();
    FCmdProcessor.reset();
    FSelections.reset();
    FUndo.reset();
}

// Callbacks belong to one manager, so this has to run again whenever SVG() may have become another
// object. The begin event records a value for undo, the end event only informs the host.
void TQvSVGEditorImage::HookManager() {
    TQvGDIManager* m = SVG();
    m->_OnBeginValueChanged = [this](TQvGDIValue* AValue) { FUndo->AddValue(AValue); };
    m->_OnEndValueChanged = [this](TQvGDIValue* AValue) {
        if (OnValueChanged) OnValueChanged(AValue);
    };
    m->_OnPathChanged = [this](TQvGDIPath* APath, TQvGDIPathCmd* APathCmd, TQvGDIEditType AEdit,
                               int32_t) {
        // Only changes to an existing command are recorded here; other kinds of path edit pass
        // without an entry.
        if (AEdit != qgetPathCmd || !APathCmd) return;
        // Recordings are opened for the selected objects: the path belongs to one of them.
        for (int i = 0; i < FSelections->Count(); ++i)
            if (auto* p = dynamic_cast<TQvGDIPathObject*>(FSelections->Items(i)->Object_);
                p && p->GetPath() == APath)
                FUndo->AddPathCmd(p, APathCmd);
    };
    m->_OnBeginUndo = [this](TQvGDIObject* AObject) { FUndo->BeginValues(AObject); };
    m->_OnEndUndo = [this](void*) { FUndo->EndValues(); };
    m->_OnCancelUndo = [this](void*) { FUndo->CancelValues(); };
    FObjEditPaint->SetManager(m);
}

void TQvSVGEditorImage::UnhookManager() {
    TQvGDIManager* m = SVG();
    m->_OnBeginValueChanged = nullptr;
    m->_OnEndValueChanged = nullptr;
    m->_OnPathChanged = nullptr;
    m->_OnBeginUndo = nullptr;
    m->_OnEndUndo = nullptr;
    m->_OnCancelUndo = nullptr;
}

void TQvSVGEditorImage::Report(const std::string& AText) const {
    if (OnCommandResult) OnCommandResult(AText);
}

void TQvSVGEditorImage::SetOnEndCommand(TQvGDICommandEvent AHandler) {
    FCmdProcessor->OnEndCommand = std::move(AHandler);
}

// ---- Commands --------------------------------------------------------------------------------

bool TQvSVGEditorImage::Command(TQvGDICommandType ACmd, TQvGDIGroupObject* AGroup) {
    // An unknown kind returns before OnBeginCommand, so the host hears only of commands that
    // exist.
    if (!FCmdProcessor->Find(ACmd)) {
        update();
        return false;
    }
    if (OnBeginCommand) OnBeginCommand(ACmd);
    // The range test relies on the zoom and pan kinds standing together in the enumeration, from
    // zoom in to pan down. They bypass the processor, so a running command stays current while the
    // view changes.
    if (ACmd >= qgctViewZoomIn && ACmd <= qgctViewPanDown) {
        DoZoomPan(ACmd);
        return true;
    }
    Guard([&] {
        FCmdProcessor->Command(ACmd, AGroup ? AGroup : SVG()->RootSVG());
        if (TQvGDICommand* c = FCmdProcessor->Current()) FObjEditPaint->BeginCommand(c);
    });
    update();
    return true;
}

void TQvSVGEditorImage::DoZoomPan(TQvGDICommandType ACmd) {
    switch (ACmd) {
    case qgctViewZoomIn:
        // The factors 1.25 and 0.8 cancel out: zoom 2 goes to 2.5 and back to 2. At a limit they
        // do not: 90 is held at 100, and the step back gives 80.
        SetZoom(Zoom() * 1.25);
        break;
    case qgctViewZoomOut:
        SetZoom(Zoom() * 0.8);
        break;
    case qgctViewPanLeft:
        // The offset is subtracted when painting, so a larger X offset shifts the picture to the
        // left, here by 100 pixels.
        SetOffset(FOffsetX + KPanStep, FOffsetY);
        break;
    case qgctViewPanRight:
        SetOffset(FOffsetX - KPanStep, FOffsetY);
        break;
    case qgctViewPanUp:
        SetOffset(FOffsetX, FOffsetY + KPanStep);
        break;
    case qgctViewPanDown:
        SetOffset(FOffsetX, FOffsetY - KPanStep);
        break;
    default:
        break;
    }
}

void TQvSVGEditorImage::SysCommand(TQvGDICommandType ACmd, TQvGDIObject* AObject) {
    TQvGDIManager* m = SVG();
    m->BeginUpdate();
    switch (ACmd) {
    case qgctSysEditEditObject:
        // The object replaces the whole selection; a null object just empties it.
        FSelections->Clear();
        if (AObject) FSelections->Update(AObject);
        m->SetDirty(true);
        break;
    case qgctSysEditGrid:
        // A toggle that does not remember the style: whichever grid was shown, switching off and
        // on again gives qggsLineOrigo.
        SetGridStyle(FGridStyle != qggsNone ? qggsNone : qggsLineOrigo);
        break;
    case qgctSysEditSnap:
        FSnap = !FSnap;
        break;
    case qgctSysEditOrtho:
        FOrtho = !FOrtho;
        break;
    default:
        break;
    }
    Guard([&] { m->EndUpdate(); });
    update();
}

bool TQvSVGEditorImage::EnterCommand(const std::string& AText, TQvGDIGroupObject* AGroup) {
    // Zoom and pan typed by name act on the view like their keys.
    if (!FCmdProcessor->Current()) {
        TQvGDICommand* view = FCmdProcessor->Find(AText);
        if (view && view->Type_() >= qgctViewZoomIn && view->Type_() <= qgctViewPanDown) {
            Command(view->Type_(), AGroup);
            // The view command is already done, and the result tells whether a command is running
            // now.
            return false;
        }
    }
    bool running = false;
    Guard([&] {
        TQvGDICommand* c = FCmdProcessor->TryCommand(AText, AGroup ? AGroup : SVG()->RootSVG());
        // Null means that no command is left running after this line, so Cancel also closes the
        // overlay's part.
        running = c != nullptr;
        if (running)
            FObjEditPaint->BeginCommand(c);
        else
            Cancel();
    });
    update();
    return running;
}

void TQvSVGEditorImage::Cancel() {
    FObjEditPaint->EndCommand();
    FCmdProcessor->EndCommand();
    update();
}

void TQvSVGEditorImage::Escape() {
    FObjEditPaint->EndCommand();
    Guard([&] { FCmdProcessor->CancelCommand(); });
    update();
}

void TQvSVGEditorImage::ChangePathCommand(TQvGDICommandType ACmd) {
    Guard([&] { FCmdProcessor->ChangePathCommand(ACmd); });
    update();
}

// ---- Selection -------------------------------------------------------------------------------

void TQvSVGEditorImage::ClearSelection() {
    FSelections->Clear();
    Hits().Clear();
}

void TQvSVGEditorImage::AddToSelections(double AX1, double AY1, double AX2, double AY2,
                                        bool AInsideGroups) {
    // The drag direction has to be read before the swap. Dragging from x = 80 to x = 20 is a
    // crossing selection over 20 to 80; the same box dragged from 20 to 80 takes the window
    // search. The vertical direction plays no part.
    const bool crossing = AX1 > AX2;
    if (AX1 > AX2) std::swap(AX1, AX2);
    if (AY1 > AY2) std::swap(AY1, AY2);
    TQvGDIManager* m = SVG();
    FSelections->Add(crossing ? m->FindAllIntersect(AX1, AY1, AX2, AY2, AInsideGroups)
                              : m->FindAll(AX1, AY1, AX2, AY2, AInsideGroups));
}

// Works on FRawX and FRawY as DoSnap last left them. Returns null when nothing is hit or when no
// selectable object stands for the hit.
TQvGDIObject* TQvSVGEditorImage::HitAtCursor(bool ACycle, bool AFireEvent) {
    // A widget has no painter outside its paint event: the test runs on a one-pixel image, in
    // drawing units.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&probe);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    TQvGDIPaintHitTest& hits = Hits();
    // The hit tester outlives this call but the drawing surface does not, so the pointer is taken
    // back on both the normal and the exception path.
    hits.SetGDI(gdi.get());
    hits.SetOnlyTagged(false);
    // The raw cursor is already divided by the zoom, so the test runs unscaled.
    hits.SetScale(1.0);
    int count = 0;
    try {
        count = hits.HitTest(SVG()->RootSVG(), 0, 0, width(), height(), FRawX, FRawY, ACycle);
    } catch (...) {
        hits.SetGDI(nullptr);
        throw;
    }
    hits.SetGDI(nullptr);
    TQvGDIObject* found = count > 0 ? SelectableAt(hits.CurrSelected()) : nullptr;
    if (found && AFireEvent && OnHitTest) OnHitTest(found);
    return found;
}

namespace {

// A use's own box merged with its referenced object's box placed at the use's position.
bool UseBounds(TQvGDIUseObject* AUse, double& AX1, double& AY1, double& AX2, double& AY2) {
    bool found = AUse->GetBounds(AX1, AY1, AX2, AY2);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (TQvGDIFillObject* ref = AUse->RefObj(); ref && ref->GetBounds(x1, y1, x2, y2)) {
        // A referenced box from 0 to 10 with the use at 50 lies at 50 to 60; merged with an own
        // box of 55 to 70 it gives 50 to 70. Without an own box the moved one is taken alone,
        // since the output values then hold nothing to merge.
        const double dx = AUse->X(0), dy = AUse->Y(0);
        AX1 = found ? std::min(AX1, x1 + dx) : x1 + dx;
        AY1 = found ? std::min(AY1, y1 + dy) : y1 + dy;
        AX2 = found ? std::max(AX2, x2 + dx) : x2 + dx;
        AY2 = found ? std::max(AY2, y2 + dy) : y2 + dy;
        found = true;
    }
    return found;
}

} // namespace

// An object drawn through a use element (inside the definitions) is not the drawing's own: the
// topmost use under the cursor stands for it, or nothing when none is found.
TQvGDIObject* TQvSVGEditorImage::SelectableAt(TQvGDIObject* AObject) const {
    TQvGDIGroupObject* root = SVG()->RootSVG();
    // The hidden definition groups hang on the root too, but are not among its children.
    auto underRoot = [root](TQvGDIObject* o) {
        // Climbs to the ancestor that hangs directly on the root, then asks whether the root lists
        // it as a child. A null object, or a chain that ends without meeting the root, gives
        // false.
        for (; o && o->Group(); o = o->Group())
            if (o->Group() == root) return root->Find(o) >= 0;
        return false;
    };
    if (!AObject || underRoot(AObject)) return AObject;
    TQvGDIObject* use = nullptr;
    // The loop does not stop at the first match: a later use replaces an earlier one, so the order
    // in which Find lists them decides.
    for (TQvGDIObject* u : SVG()->Find(qgotUse)) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (underRoot(u) && UseBounds(static_cast<TQvGDIUseObject*>(u), x1, y1, x2, y2) &&
            x1 <= FRawX && FRawX <= x2 && y1 <= FRawY && FRawY <= y2)
            use = u;
    }
    return use;
}

TQvGDIObject* TQvSVGEditorImage::ObjectAt(double AX, double AY) {
    // This also moves the stored cursor, raw and snapped, to the given position.
    DoSnap(AX, AY);
    TQvGDIObject* found = nullptr;
    Guard([&] { found = HitAtCursor(false, false); });
    return found;
}

void TQvSVGEditorImage::ReadSelected(rtl::TStream& AStream) {
    if (FSelections->Count() == 0) return;
    TQvGDIWriteSVG writer(SVG());
    writer.SetSelections(FSelections.get());
    writer.SaveToStream(AStream);
    // Rewound so that the caller can read the document from its start.
    AStream.SetPosition(0);
}

// ---- Clipboard -------------------------------------------------------------------------------

void TQvSVGEditorImage::ClipboardCopy() {
    if (FSelections->Count() == 0) return;
    Guard([&] {
        rtl::TMemoryStream bytes;
        ReadSelected(bytes);
        TQvGDIClipboard::WriteInkscape(bytes);
    });
}

void TQvSVGEditorImage::ClipboardPaste() {
    Guard([&] {
        rtl::TMemoryStream bytes;
        if (!TQvGDIClipboard::ReadInkscape(bytes)) return;
        // Checked before parsing, so that an oversized drawing costs no parsing work.
        if (bytes.Size() > KMaxPasteBytes) {
            Report("The clipboard's drawing is too large to paste.");
            return;
        }
        bytes.SetPosition(0);
        if (!InsertSvg(bytes)) Report("The clipboard's drawing could not be read.");
    });
    update();
}

void TQvSVGEditorImage::ClipboardCut() {
    if (FSelections->Count() == 0) return;
    ClipboardCopy();
    Command(qgctSysEditDelete, nullptr);
}

// ---- View operations -------------------------------------------------------------------------

void TQvSVGEditorImage::ForgetDrawing() {
    // Selection, grips, overlay and undo items hold plain pointers into the drawing, so all of
    // this must run while it still exists. The running command is cancelled first, before the
    // selection and the processor's state are cleared from under it.
    if (FCmdProcessor->Current()) Guard([&] { FCmdProcessor->CancelCommand(); });
    FObjEditPaint->EndCommand();
    FObjEditPaint->EndEditObject();
    FObjEditPaint->EndSelect(0, 0);
    // Closes the recording that a mouse press opened, as the matching release will no longer find
    // its drawing.
    if (FUndoOpen) SVG()->CancelUndo();
    FUndoOpen = false;
    FMouseIsDown = false;
    FSelections->SetIsMoving(false);
    ClearSelection();
    FCmdProcessor->Clear();
    FUndo->CancelValues();
    // Undo drops the newest item without replaying it, so the drawing is not changed here.
    while (FUndo->Count() > 0)
        FUndo->Undo(); // deleted objects kept by the store are freed while their drawing lives
}

void TQvSVGEditorImage::Clear() {
    ForgetDrawing();
    TQvSVGImage::Clear();
}

bool TQvSVGEditorImage::LoadFromStream(rtl::TStream& AStream) {
    // Runs before the result is known: after a failed load the old drawing stays, but its
    // selection and undo history are gone.
    ForgetDrawing();
    // Must come before the load, while SVG() still returns the manager that carries the callbacks.
    UnhookManager();
    const bool ok = TQvSVGImage::LoadFromStream(AStream);
    HookManager(); // the new drawing, or the old one again after a failed load
    if (ok && HasTransforms() && ParamBool("SVG.RemoveTransformations")) {
        SVG()->ApplyTransforms();
        Report("Transformations removed");
    }
    update();
    return ok;
}

void TQvSVGEditorImage::BeforePaintSvg(TQvGDIPaintObjects& APainter) {
    TQvSVGImage::BeforePaintSvg(APainter);
    APainter.SetGridStyle(FGridStyle);
    APainter.SetShowOrigo(FShowOrigo);
    // The pan: composes after the painter's own scale, so it moves the picture in pixels.
    if (TQvGDIMatrixAbs* m = APainter.GDI()->MatrixDrawing()) m->Translate(-FOffsetX, -FOffsetY);
}

void TQvSVGEditorImage::paintEvent(QPaintEvent* AEvent) {
    // The drawing is painted first so that grips and other edit marks lie on top of it.
    TQvSVGImage::paintEvent(AEvent);
    if (OnBlockPaint) return;
    QPainter canvas(this);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
    gdi->BeginPaint(0, 0, width(), height(), false);
    try {
        // A standard exception is caught here, so EndPaint below still closes what BeginPaint
        // opened.
        FObjEditPaint->Paint(gdi.get(), FOffsetX, FOffsetY, Zoom());
    } catch (const std::exception& e) {
        Report(e.what()); // a paint event must not throw into Qt
    }
    gdi->EndPaint();
}

// ---- Snapping and view state -----------------------------------------------------------------

// Rounds to the nearest snap step (a cell of the grid is as wide on both sides of the origin);
// a step of zero or less leaves the point unsnapped.
void TQvSVGEditorImage::DoSnap(double AX, double AY) {
    // With offset 20 and zoom 2, control position 134 gives raw 77. A snap distance of 5 rounds
    // 15.4 steps to 15, so the cursor lands on 75; micro snap makes the step 0.5, and 77 stays as
    // it is.
    const double scale = Zoom() > 0 ? Zoom() : 1;
    FRawX = (AX + FOffsetX) / scale;
    FRawY = (AY + FOffsetY) / scale;
    const double step = FMicroSnap ? FSnapDistance / 10 : FSnapDistance;
    // An infinite step would pass the test above zero and then yield zero times infinity, which is
    // not a number.
    if (FSnap && step > 0 && std::isfinite(step)) {
        FCursorX = std::round(FRawX / step) * step;
        FCursorY = std::round(FRawY / step) * step;
    } else {
        FCursorX = FRawX;
        FCursorY = FRawY;
    }
}

void TQvSVGEditorImage::SetZoom(double AScale) {
    // Clamping does not stop a NaN, because its comparisons are all false; it would then spoil
    // every later coordinate.
    if (!std::isfinite(AScale)) return;
    SetSvgScale(std::clamp(AScale, KMinZoom, KMaxZoom));
    update();
}

void TQvSVGEditorImage::SetOffset(double AX, double AY) {
    // Both values are checked before either is stored, so a bad one leaves the old offset whole.
    if (!std::isfinite(AX) || !std::isfinite(AY)) return;
    FOffsetX = AX;
    FOffsetY = AY;
    update();
}

void TQvSVGEditorImage::SetGridStyle(TQvGDIGridStyle AStyle) {
    FGridStyle = AStyle;
    update();
}

void TQvSVGEditorImage::SetShowOrigo(bool AValue) {
    FShowOrigo = AValue;
    update();
}

void TQvSVGEditorImage::SetGridDistance(double AValue) {
    // Does not affect snapping, which takes its step from FSnapDistance.
    FGridDistance = ForkF(AValue, 0.01, 10000);
}
