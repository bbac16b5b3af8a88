#pragma once
// The interactive drawing editor: the document view with a selection, a command processor (with
// its grips), the edit overlay and an undo store. It turns mouse positions into snapped drawing
// coordinates, routes mouse, wheel and clipboard keys to the running command, the grips or the
// selection, keeps zoom and pan as view state, and records the drawing's changes for undo. The
// host gives it typed text through EnterCommand and shows OnCommandResult.
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/editor/QvGDICommands.h"
#include "graphics/editor/QvGDIGrips.h"
#include "graphics/render/QvGDIPaintObjects.h"

#include <functional>
#include <memory>
#include <string>

class TQvGDIGroupObject;
class TQvGDIObjEditPaint;
class TQvGDIPathCmd;
class TQvGDISelections;
class TQvGDIUndo;
class TQvGDIValue;

class TQvSVGEditorImage : public TQvSVGImage {
public:
    using TQvGDIValueEvent = std::function<void(TQvGDIValue* AValue)>;
    using TEditPathEvent = std::function<void(TQvGDIPathCmd* APathCmd)>;

    explicit TQvSVGEditorImage(QWidget* AParent = nullptr);
    // The drawing's undo events are unhooked before the undo store goes.
    ~TQvSVGEditorImage() override;

    // ---- Commands ----
    // Starts the command of that kind; zoom and pan act at once. False when there is none.
    bool Command(TQvGDICommandType ACmd, TQvGDIGroupObject* AGroup = nullptr);
    void SysCommand(TQvGDICommandType ACmd, TQvGDIObject* AObject = nullptr);
    // A typed line (command name or answer); true while a command runs afterwards. New objects
    // go into AGroup (the drawing's root when null).
    bool EnterCommand(const std::string& AText, TQvGDIGroupObject* AGroup = nullptr);
    // Ends the running command so that its input takes effect.
    void Cancel();
    // The cancel key: a drawing command keeps what was placed, an edit command missing input
    // is dropped.
    void Escape();
    void ChangePathCommand(TQvGDICommandType ACmd);

    // ---- Selection ----
    void ClearSelection();
    void UpdateSelection() { update(); }
    // Window (AX1 <= AX2) or crossing (AX1 > AX2) selection of the root's children, inside
    // groups too with AInsideGroups; replaces the selection.
    void AddToSelections(double AX1, double AY1, double AX2, double AY2, bool AInsideGroups);
    // The object under the control position (nullptr when none).
    TQvGDIObject* ObjectAt(double AX, double AY);
    // Writes the selected objects as an SVG document into the stream (position 0 afterwards);
    // nothing with an empty selection.
    void ReadSelected(rtl::TStream& AStream);

    // ---- Clipboard ("image/x-inkscape-svg") ----
    void ClipboardCopy();
    // Pasted SVG is outside input: read under the reader's limits and a size cap; a failure is
    // reported through OnCommandResult and leaves the drawing as it was.
    void ClipboardPaste();
    void ClipboardCut();

    // ---- View operations ----
    void Clear() override;
    bool LoadFromStream(rtl::TStream& AStream) override;
    void BeforePaintSvg(TQvGDIPaintObjects& APainter) override;
    // Re-renders and repaints.
    void EndUpdate() { update(); }

    // ---- Snapping and view state ----
    // Control position -> raw and snapped drawing position (CursorX/Y, RawX/Y).
    void DoSnap(double AX, double AY);
    double CursorX() const { return FCursorX; }
    double CursorY() const { return FCursorY; }
    double RawX() const { return FRawX; }
    double RawY() const { return FRawY; }
    // The zoom, kept in [0.01, 100].
    double Zoom() const { return SvgScale(); }
    void SetZoom(double AScale);
    // The view offset in pixels (pan): control position + offset = drawing position × zoom.
    double OffsetX() const { return FOffsetX; }
    double OffsetY() const { return FOffsetY; }
    void SetOffset(double AX, double AY);
    bool MouseDisabled() const { return FMouseDisabled; }
    void SetMouseDisabled(bool AValue) { FMouseDisabled = AValue; }
    TQvGDIGridStyle GridStyle() const { return FGridStyle; }
    void SetGridStyle(TQvGDIGridStyle AStyle);
    bool ShowOrigo() const { return FShowOrigo; }
    void SetShowOrigo(bool AValue);
    double GridDistance() const { return FGridDistance; }
    // Clamped to [0.01, 10000].
    void SetGridDistance(double AValue);
    double SnapDistance() const { return FSnapDistance; }
    void SetSnapDistance(double AValue) { FSnapDistance = AValue; }
    bool Snap() const { return FSnap; }
    void SetSnap(bool AValue) { FSnap = AValue; }
    bool MicroSnap() const { return FMicroSnap; }
    void SetMicroSnap(bool AValue) { FMicroSnap = AValue; }
    bool Ortho() const { return FOrtho; }
    void SetOrtho(bool AValue) { FOrtho = AValue; }

    TQvGDISelections& Selections() const { return *FSelections; }
    TQvGDICommandProcessor& CmdProcessor() const { return *FCmdProcessor; }
    TQvGDIObjEditPaint& ObjEditPaint() const { return *FObjEditPaint; }
    TQvGDIUndo& Undo() const { return *FUndo; }

    // ---- Events ----
    TQvGDICommandEvent OnBeginCommand;
    TQvGDIStringEvent OnCommandResult;
    TEditPathEvent OnEditPath;
    TQvGDIValueEvent OnValueChanged;
    void SetOnEndCommand(TQvGDICommandEvent AHandler);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void HookManager();
    void UnhookManager();
    void Report(const std::string& AText) const;
    // Runs a handler step; an exception closes what the step opened and is reported.
    void Guard(const std::function<void()>& AStep);
    void MouseDown(TShiftState AShift, double AX, double AY);
    void MouseDownIdle(TShiftState AShift);
    void MouseMove(TShiftState AShift, double AX, double AY);
    void MouseUp(TShiftState AShift, double AX, double AY);
    // Hit-tests the drawing at the raw cursor (drawing units).
    TQvGDIObject* HitAtCursor(bool ACycle, bool AFireEvent);
    TQvGDIObject* SelectableAt(TQvGDIObject* AObject) const;
    void DoZoomPan(TQvGDICommandType ACmd);
    // Drops the undo items, selection, grips and running command that point into the drawing
    // (it is about to be replaced or emptied).
    void ForgetDrawing();

    std::unique_ptr<TQvGDIUndo> FUndo;
    std::unique_ptr<TQvGDISelections> FSelections;
    std::unique_ptr<TQvGDICommandProcessor> FCmdProcessor;
    std::unique_ptr<TQvGDIObjEditPaint> FObjEditPaint;
    bool FMouseIsDown = false;
    bool FMouseDisabled = false;
    bool FUndoOpen = false; // the mouse down opened an undo recording on the drawing
    double FCursorX = 0, FCursorY = 0, FRawX = 0, FRawY = 0, FClickX = 0, FClickY = 0;
    double FOffsetX = 0, FOffsetY = 0; // pixels
    TQvGDIGridStyle FGridStyle = qggsLineOrigo;
    bool FShowOrigo = false;
    double FGridDistance = 5;
    double FSnapDistance = 5;
    bool FSnap = true;
    bool FMicroSnap = false;
    bool FOrtho = false;
};
