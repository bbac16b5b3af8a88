#pragma once
// The editor's command line: commands with their input steps, the path command with its segment
// sub-commands, and the command processor that finds, starts, feeds and ends them, routes mouse
// input to the running step or to the grips, and replays undo groups.
#include "graphics/foundation/QvGDITypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQvGDICommand;
class TQvGDICommandProcessor;
class TQvGDIGrips;
class TQvGDIGroupObject;
class TQvGDIObject;
class TQvGDISelections;
class TQvGDIUndo;
class TQvGDIUndoItem;
class TQvGDIUndoItemGroup;
class TQvGDIValue;

// The command kinds; ranges of codes are tested (drawing 3-37, path segments 40-45, edit
// 48-59, system 62-67, view 70-75), the codes between them are markers.
enum TQvGDICommandType : uint8_t {
    qgctNone,
    qgctHelp,
    qgctInsertStart,
    qgctInsertLine,
    qgctInsertRect,
    qgctInsertRoundedRect,
    qgctInsertCircle,
    qgctInsertCircle3pt,
    qgctInsertEllipse,
    qgctInsertArc,
    qgctInsertArcR2,
    qgctInsertPolyline,
    qgctInsertPolygon,
    qgctInsertPolyNSides,
    qgctInsertPath,
    qgctInsertImage,
    qgctInsertText,
    qgctInsertArcScale,
    qgctInsertLinScale,
    qgctInsertScrollScale,
    qgctInsertLayout,
    qgctInsertBitmapGroup,
    qgctInsertFunction,
    qgctInsertGroup,
    qgctInsertUnGroup,
    qgctInsertPivot,
    qgctInsertControl,
    qgctInsertGrid,
    qgctInsertChart,
    qgctInsertGear,
    qgctInsertCtrlButton,
    qgctInsertCtrlCheckBox,
    qgctInsertCtrlEdit,
    qgctInsertCtrlSpinEdit,
    qgctInsertCtrlListBox,
    qgctInsertCtrlVListBox,
    qgctInsertCtrlSpinSelect,
    qgctInsertCtrlBarCode,
    qgctInsertEnd,
    qgctSubStart,
    qgctSubPathMove,
    qgctSubPathLine,
    qgctSubPathBezier,
    qgctSubPathQBezier,
    qgctSubPathArc,
    qgctSubPathClose,
    qgctSubEnd,
    qgctEditStart,
    qgctEditMove,
    qgctEditFlipX,
    qgctEditFlipY,
    qgctEditScale,
    qgctEditRotate,
    qgctEditMirror,
    qgctEditRectArray,
    qgctEditPolarArray,
    qgctEditPointer,
    qgctEditPivot,
    qgctEditFillet,
    qgctEditChamfer,
    qgctEditEnd,
    qgctSysEditStart,
    qgctSysEditDelete,
    qgctSysEditUndo,
    qgctSysEditEditObject,
    qgctSysEditGrid,
    qgctSysEditSnap,
    qgctSysEditOrtho,
    qgctSysEditEnd,
    qgctViewStart,
    qgctViewZoomIn,
    qgctViewZoomOut,
    qgctViewPanLeft,
    qgctViewPanRight,
    qgctViewPanUp,
    qgctViewPanDown,
    qgctViewEnd
};

inline bool QvGDIIsInsertKind(TQvGDICommandType t) {
    return t >= qgctInsertLine && t <= qgctInsertCtrlBarCode;
}
inline bool QvGDIIsEditKind(TQvGDICommandType t) {
    return t >= qgctEditMove && t <= qgctEditChamfer;
}

enum TQvGDICommandStepType : uint8_t {
    qgcstPlace,
    qgcstBoolean,
    qgcstValue,
    qgcstPositiveValue,
    qgcstPositiveInteger,
    qgcstCoord,
    qgcstRadius,
    qgcstWidthHeight,
    qgcstAngle,
    qgcstStartAngle,
    qgcstSweepAngle,
    qgcstText,
    qgcstFilename,
    qgcstSelectObject,
    qgcstSelection,
    qgcstDone
};

// One input value of a step: bound to a value of the command's object (Id set) or a number of
// the step's own (Own, a float value without owner).
struct TQvGDICommandStepValue {
    TQvGDIValue* Val = nullptr; // the bound or own value; nullptr until created or bound
    std::unique_ptr<TQvGDIValue> Own;
    std::string Id;
    double Default = 0;
    double MinVal = 0, MaxVal = 0; // only the first value's range applies
    int32_t UseDefault = 0;        // defaults shown and taken by an empty answer: 0, 1 or 2

    TQvGDICommandStepValue();
    ~TQvGDICommandStepValue();
    TQvGDICommandStepValue(TQvGDICommandStepValue&&) noexcept;
    TQvGDICommandStepValue& operator=(TQvGDICommandStepValue&&) noexcept;
    double AsFloat() const;
    void SetAsFloat(double AValue) const;
};

class TQvGDICommandStep {
public:
    TQvGDICommandStep(TQvGDICommand* ACommand, TQvGDICommandStepType AType,
                      std::string ADescription);
    virtual ~TQvGDICommandStep();

    // True when the step can start; the selection step wants a selection.
    virtual bool Prerequisite() { return true; }
    // Takes a typed answer; false (after its message, if any) when it refuses it.
    virtual bool ParseText(const std::string& AText);
    virtual void Move(double AX, double AY) { (void)AX, (void)AY; }
    virtual void Click(double AX, double AY) { (void)AX, (void)AY; }
    // Removes the rubber-band point or segment of repeated input.
    virtual void EndCommand() {}

    // Sets the kind and the range of the first value.
    void SetType(TQvGDICommandStepType AType);
    std::string GetDescription() const;
    bool WantClick() const;
    int32_t AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const { return FValue1.AsFloat(); }
    // Creates the own values 1 (n >= 1) and 2 (n >= 2) that are still missing.
    void AddValues(int n);

    TQvGDICommandStepType Type_() const { return FType; }
    const std::string& Description() const { return FDescription; }
    int32_t Repeat_() const { return FRepeat; }
    void SetRepeat(int32_t ARepeat) { FRepeat = ARepeat; }
    double CurrX() const { return FCurrX; }
    double CurrY() const { return FCurrY; }
    TQvGDICommandStepValue& Value1() { return FValue1; }
    TQvGDICommandStepValue& Value2() { return FValue2; }
    const std::string& Text() const { return FText; }
    void SetText(std::string AText) { FText = std::move(AText); }
    TQvGDICommand* Command() const { return FCommand; }

protected:
    friend class TQvGDICommandSteps;
    // Parsers shared by the kinds; each sends its own refusal message.
    bool ParseNumber(const std::string& AText);
    bool ParseTwoNumbers(const std::string& AText, double& AX, double& AY);
    bool ParseBoolean(const std::string& AText);
    void Send(const std::string& AText) const;

    TQvGDICommand* FCommand;
    TQvGDICommandStepType FType;
    std::string FDescription;
    int32_t FRepeat = 0;
    TQvGDICommandStepValue FValue1, FValue2;
    double FCurrX = 0, FCurrY = 0;
    std::string FText;
};

class TQvGDICommandStepCoord : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    bool ParseText(const std::string& AText) override;
    void Move(double AX, double AY) override;
    void Click(double AX, double AY) override;
    void EndCommand() override;
};

class TQvGDICommandStepPlace : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    bool ParseText(const std::string& AText) override;
    void Click(double AX, double AY) override;
};

// The steps that follow the cursor relative to the command's placing point.
class TQvGDICommandStepRadius : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    void Move(double AX, double AY) override;
};

class TQvGDICommandStepAngle : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    void Move(double AX, double AY) override;
};

class TQvGDICommandStepStartAngle : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    void Move(double AX, double AY) override;
};

class TQvGDICommandStepSweepAngle : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    void Move(double AX, double AY) override;
};

class TQvGDICommandStepWidthHeight : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    bool ParseText(const std::string& AText) override;
    void Move(double AX, double AY) override;
    bool FKeepAspect = false; // stored only
};

// A segment point of the path command: follows the cursor by changing the path's last command.
class TQvGDICommandStepPath : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    bool ParseText(const std::string& AText) override;
    void Move(double AX, double AY) override;
    void EndCommand() override;
};

class TQvGDICommandStepText : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    bool ParseText(const std::string& AText) override;
};

class TQvGDICommandStepSelectObject : public TQvGDICommandStep {
public:
    using TQvGDICommandStep::TQvGDICommandStep;
    bool ParseText(const std::string&) override { return false; }
    TQvGDIObject* FSelected = nullptr;
};

class TQvGDICommandStepSelection : public TQvGDICommandStep {
public:
    TQvGDICommandStepSelection(TQvGDICommand* ACommand, TQvGDISelections* ASelections,
                               std::string ADescription, double ADefault);
    bool Prerequisite() override;
    bool ParseText(const std::string& AText) override;
    TQvGDISelections* FSelections;
    bool FAnswered = false; // a typed answer was taken (a click answers nothing)
};

// The owning list of a command's steps; every Add appends a step and returns it.
class TQvGDICommandSteps {
public:
    explicit TQvGDICommandSteps(TQvGDICommand* ACommand) : FCommand(ACommand) {}
    int Count() const { return static_cast<int>(FItems.size()); }
    TQvGDICommandStep* Items(int AIndex) const { return FItems.at(AIndex).get(); }
    TQvGDICommandStep* Find(TQvGDICommandStepType AType) const;

    TQvGDICommandStep* AddStep(TQvGDICommandStepType AType, const std::string& APrompt);
    TQvGDICommandStep* AddStep(TQvGDICommandStepType AType, const std::string& APrompt,
                               const std::string& AText);
    TQvGDICommandStep* AddStep(TQvGDICommandStepType AType, const std::string& APrompt,
                               double ADefault);
    TQvGDICommandStep* AddStep(TQvGDICommandStepType AType, const std::string& APrompt,
                               double ADefault, double AMin, double AMax);
    TQvGDICommandStep* AddStepBoolean(const std::string& APrompt, bool ADefault);
    TQvGDICommandStep* AddStepPlace(const std::string& APrompt, const std::string& AIdX = {},
                                    const std::string& AIdY = {});
    TQvGDICommandStep* AddStepCoord(const std::string& APrompt, const std::string& AIdX = {},
                                    const std::string& AIdY = {}, int32_t ARepeat = 0);
    TQvGDICommandStep* AddStepPath(const std::string& APrompt);
    TQvGDICommandStep* AddStepRadius(const std::string& APrompt, const std::string& AIdRadius,
                                     double ADefault);
    TQvGDICommandStep* AddStepWidthHeight(const std::string& APrompt, const std::string& AIdWidth,
                                          const std::string& AIdHeight, bool AKeepAspect = false);
    TQvGDICommandStep* AddStepAngle(const std::string& APrompt, const std::string& AIdAngle);
    TQvGDICommandStep* AddStepStartAngle(const std::string& APrompt, const std::string& AIdAngle,
                                         double ADefault);
    TQvGDICommandStep* AddStepSweepAngle(const std::string& APrompt,
                                         const std::string& AIdSweepAngle, double ADefault);
    TQvGDICommandStep* AddStepText(const std::string& APrompt, const std::string& AIdText);
    TQvGDICommandStep* AddStepSelection(TQvGDISelections* ASelections, const std::string& APrompt,
                                        double ADefault);
    TQvGDICommandStep* AddStepSelectObject(const std::string& APrompt);

private:
    TQvGDICommandStep* Append(std::unique_ptr<TQvGDICommandStep> AStep);
    // Ids set; own values created where an id is empty and the command keeps its own input.
    void Bind(TQvGDICommandStep* AStep, const std::string& AIdX, const std::string& AIdY,
              int ACount = 2);

    TQvGDICommand* FCommand;
    std::vector<std::unique_ptr<TQvGDICommandStep>> FItems;
};

// One entry of the command table: kind, name, shortcut, help text and input steps.
class TQvGDICommand {
public:
    TQvGDICommand(TQvGDICommandProcessor* AOwner, TQvGDICommandType AType, std::string ACmd,
                  std::string AShortCmd, std::string ADescription, std::string ADisplay = {});
    virtual ~TQvGDICommand();
    TQvGDICommand(const TQvGDICommand&) = delete;
    TQvGDICommand& operator=(const TQvGDICommand&) = delete;

    virtual TQvGDICommandSteps* GetSteps();
    virtual TQvGDICommandStep* GetCurrStep();
    virtual TQvGDICommand* AddSubCommand(TQvGDICommandType, const std::string&, const std::string&,
                                         const std::string&) {
        return nullptr;
    }
    // False (after its messages) when the command cannot start.
    virtual bool Init();
    // Creates the command's object at the origin and moves it onto (AX, AY).
    virtual void InitPlace(double AX, double AY);
    virtual bool NextStep();
    bool NextStep(double AX, double AY);

    // The banner of the drawing kinds, empty for the others.
    std::string Name() const;
    void Clear();
    bool Done();
    // The undo key while the command runs: takes back the last point.
    void Undo();
    // The point of the first placing step; false without a current step or such a step.
    bool Coords(double& AX, double& AY);
    bool IsInsert() const { return QvGDIIsInsertKind(FType); }
    bool IsEdit() const { return QvGDIIsEditKind(FType); }
    bool DoFilename();
    void ResolveValues();
    void ResolveValue(TQvGDICommandStep* AStep, TQvGDICommandStepValue& AValue);
    void HandlePolyNSidesRadius();

    TQvGDICommandType Type_() const { return FType; }
    const std::string& Cmd() const { return FCmd; }
    const std::string& ShortCmd() const { return FShortCmd; }
    const std::string& Description() const { return FDescription; }
    const std::string& Display() const { return FDisplay; }
    TQvGDIObject* Object_() const { return FObject; }
    void SetObject(TQvGDIObject* AObject) { FObject = AObject; }
    TQvGDICommandSteps& Steps() { return *FSteps; }
    int32_t CurrStepIndex() const { return FCurrStep; }
    void SetCurrStepIndex(int32_t AIndex) { FCurrStep = AIndex; }
    TQvGDICommandProcessor* Owner() const { return FOwner; }

protected:
    TQvGDICommandProcessor* FOwner;
    TQvGDICommandType FType;
    std::string FCmd, FShortCmd, FDescription, FDisplay;
    TQvGDIObject* FObject = nullptr; // the object the command created; not owned
    std::unique_ptr<TQvGDICommandSteps> FSteps;
    int32_t FCurrStep = -1;
};

// The path command: its own first step, then the segment sub-commands.
class TQvGDISubCommand : public TQvGDICommand {
public:
    using TQvGDICommand::TQvGDICommand;
    ~TQvGDISubCommand() override;
    TQvGDICommandSteps* GetSteps() override;
    TQvGDICommandStep* GetCurrStep() override;
    TQvGDICommand* AddSubCommand(TQvGDICommandType AType, const std::string& ACmd,
                                 const std::string& AShortCmd,
                                 const std::string& ADescription) override;
    bool Init() override;
    void InitPlace(double AX, double AY) override;
    bool NextStep() override;

    TQvGDICommand* GetCurrSub() const;
    void SetSub(TQvGDICommandType AType);
    bool FindAndSetSub(const std::string& AText, TQvGDICommand*& ACmd);
    int32_t CurrSub() const { return FCurrSub; }
    void SetCurrSub(int32_t AIndex) { FCurrSub = AIndex; }
    const std::vector<std::unique_ptr<TQvGDICommand>>& SubCmds() const { return FSubCmds; }

private:
    std::vector<std::unique_ptr<TQvGDICommand>> FSubCmds;
    int32_t FCurrSub = 0;
};

using TQvGDIStringEvent = std::function<void(const std::string& AText)>;
using TQvGDICommandEvent = std::function<void(TQvGDICommandType ACmd)>;
using TQvGDIStringValueEvent = std::function<void(std::string& AText)>;

class TQvGDICommandProcessor {
public:
    // The selection set and undo store stay the caller's; the grips are the processor's.
    TQvGDICommandProcessor(TQvGDISelections* ASelections, TQvGDIUndo* AUndo);
    ~TQvGDICommandProcessor();
    TQvGDICommandProcessor(const TQvGDICommandProcessor&) = delete;
    TQvGDICommandProcessor& operator=(const TQvGDICommandProcessor&) = delete;

    void Clear();
    TQvGDICommand* Find(const std::string& AText) const;
    TQvGDICommand* Find(TQvGDICommandType ACmd) const;
    TQvGDICommand* Command(TQvGDICommandType ACmd, TQvGDIGroupObject* AGroup);
    // One typed answer or command name; the command running afterwards.
    TQvGDICommand* TryCommand(const std::string& AText, TQvGDIGroupObject* AGroup);
    void DoCommand(TQvGDICommand* ACmd);
    // Ends the running command so that its input takes effect.
    void EndCommand();
    // The cancel key: a drawing command ends with the points placed (its rubber-band input and
    // a too-short object removed), an edit command still missing input is abandoned.
    void CancelCommand();
    // AShift: the shift state bits of the grips (ssShift, ssCtrl, ssLeft ...).
    bool CursorDown(uint32_t AShift, double AX, double AY, double ARawX, double ARawY,
                    double AScale);
    void CursorMove(uint32_t AShift, double AX, double AY);
    void CursorUp(uint32_t AShift, double AX, double AY);
    bool ChangePathCommand(TQvGDICommandType ACmd);

    void DoHelp();
    void Execute();
    void DoDelete();
    void DoUndo();
    void DoGroup();
    void DoUnGroup();
    void DoFunction();

    // Sends one prompt or message.
    void SendText(const std::string& AText) const;
    // Asks the host for a file name (empty when none).
    std::string AskFilename() const;
    // A message when AValue copies would exceed the limit the running command allows.
    bool CheckCopies(double ACopies) const;
    // Drops every reference to an object (and its subtree) about to be freed: selection,
    // grips and undo items.
    void ForgetObject(TQvGDIObject* AObject);

    TQvGDICommand* Current() const { return FCurrent; }
    TQvGDICommand* Last() const { return FLast; }
    TQvGDIGrips& Grips() const { return *FGrips; }
    const std::vector<std::unique_ptr<TQvGDICommand>>& Commands() const { return FCommands; }
    TQvGDISelections* Selections() const { return FSelections; }
    TQvGDIUndo* Undo() const { return FUndo; }
    TQvGDIGroupObject* CurrGroup() const { return FCurrGroup; }
    void SetCurrGroup(TQvGDIGroupObject* AGroup) { FCurrGroup = AGroup; }
    uint32_t DefFillColor() const { return FDefFillColor; }
    void SetDefFillColor(uint32_t AColor) { FDefFillColor = AColor; }
    uint32_t DefStrokeColor() const { return FDefStrokeColor; }
    void SetDefStrokeColor(uint32_t AColor) { FDefStrokeColor = AColor; }

    TQvGDIStringEvent OnCommdandText;
    TQvGDICommandEvent OnEndCommand;
    TQvGDIStringValueEvent OnFilename;

    static constexpr int kMaxCopies = 10000;

private:
    void AddCommands();
    TQvGDICommand* AddCommand(TQvGDICommandType AType, const char* ACmd, const char* AShortCmd,
                              const char* ADescription, const char* ADisplay = "");
    TQvGDICommand* AddSubCommand(TQvGDICommandType AType, const char* ACmd, const char* AShortCmd,
                                 const char* ADescription, const char* ADisplay);
    void AddDrawCommands();
    void AddControlCommands();
    void AddEditCommands();
    void AddSystemCommands();
    void AddPathCommand();

    void TryAnswer(const std::string& AText);
    void StartCommand(TQvGDICommand* ACmd);
    void FinishCommand(bool AExecute, bool ACancelled = false);
    void RemoveRubberBand(TQvGDICommand* ACmd);
    void CurrStepMove(double AX, double AY);
    // A failed command: its half-made object removed, the command ended, the reason sent.
    void FailCommand(const std::exception& AError);
    // Removes a too-short object of a drawing command ended early; true when removed.
    bool DropShortObject(TQvGDICommand* ACmd);
    void FreeObject(TQvGDIObject* AObject);

    // Undo recording: one group per command.
    void RecordValues(TQvGDIObject* AObject);
    void ApplyUndoItem(TQvGDIUndoItem* AItem);
    void ExecuteEdit(TQvGDICommand* ACmd);
    void FitCircle3(TQvGDICommand* ACmd);
    bool FitCircle3Preview(TQvGDICommand* ACmd);
    void UndoGrouping(TQvGDIUndoItemGroup* AItem);
    void UnGroupOne(TQvGDIGroupObject* AGroup, TQvGDIGroupObject* AParent);
    // AMore adds further items to the group before it closes.
    void RunRecorded(const std::function<void()>& AAction, const std::function<void()>& AMore = {});

    TQvGDISelections* FSelections;
    TQvGDIUndo* FUndo;
    std::unique_ptr<TQvGDIGrips> FGrips;
    std::vector<std::unique_ptr<TQvGDICommand>> FCommands;
    TQvGDICommand* FCurrent = nullptr;
    TQvGDICommand* FLast = nullptr;
    TQvGDIObject* FCurrObj = nullptr;
    TQvGDIGroupObject* FCurrGroup = nullptr;
    uint32_t FDefFillColor = 0x80B3FF;
    uint32_t FDefStrokeColor = 0;
    bool FGripUndoOpen = false; // a grip drag has its undo group open
    bool FGripMoved = false;    // the open drag moved its grip
    bool FCircleOnLine = false; // the three-point circle's points lie on one line (told once)
};
