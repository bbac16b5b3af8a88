// Commands, the path command and the command processor's typed and mouse input.
#include "graphics/editor/QvGDICommands.h"

#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIValueKinds.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Changes the letters A to Z only and leaves other bytes alone, so the result does not depend on
// the locale and multibyte characters stay intact. Both sides of a comparison have to pass through
// it.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

} // namespace

// ---- Command ---------------------------------------------------------------------------------

TQvGDICommand::TQvGDICommand(TQvGDICommandProcessor* AOwner, TQvGDICommandType AType,
                             std::string ACmd, std::string AShortCmd, std::string ADescription,
                             std::string ADisplay)
    : FOwner(AOwner), FType(AType), FCmd(std::move(ACmd)), FShortCmd(std::move(AShortCmd)),
      FDescription(std::move(ADescription)), FDisplay(std::move(ADisplay)),
      FSteps(std::make_unique<TQvGDICommandSteps>(this)) {}

TQvGDICommand::~TQvGDICommand() = default;

// The path command overrides this to switch to the steps of the current segment. Code that should
// follow the segment calls GetSteps; code that means the command's own list, such as Init and
// ResolveValues, uses FSteps.
TQvGDICommandSteps* TQvGDICommand::GetSteps() {
    return FSteps.get();
}

// Null when the command is not running or has no steps (index -1) and when the last step has been
// passed, so callers must test the result.
TQvGDICommandStep* TQvGDICommand::GetCurrStep() {
    TQvGDICommandSteps* steps = GetSteps();
    if (!steps || FCurrStep < 0 || FCurrStep >= steps->Count()) return nullptr;
    return steps->Items(FCurrStep);
}

// Returns false when the command may not start; the user has then already been told, and
// StartCommand just returns. A command without steps gets index -1 and true, since it is carried
// out at once.
bool TQvGDICommand::Init() {
    if (IsEdit() && FOwner->Selections()->Count() == 0) {
        FOwner->SendText("No object selected");
        FOwner->SendText("Enter command");
        return false;
    }
    FObject = nullptr;
    if (FSteps->Count() == 0) {
        FCurrStep = -1;
        return true;
    }
    FCurrStep = 0;
    // The first step can refuse to begin. The command is then put back to its idle state, so no
    // step appears to be waiting.
    if (FSteps->Items(0)->Prerequisite()) return true;
    Clear();
    FOwner->SendText("Enter command");
    return false;
}

// True means another step now waits for input. False means the steps are used up or a file name
// was not given; callers then end the command and use Done to tell the two apart.
bool TQvGDICommand::NextStep() {
    TQvGDICommandSteps* steps = GetSteps();
    if (!steps || FCurrStep < 0 || FCurrStep >= steps->Count()) return false;
    TQvGDICommandStep* step = steps->Items(FCurrStep);
    // A repeat count of 2 keeps the step current for two more calls and the third moves on. A
    // count of 0 moves on right away.
    if (step->Repeat_() >= 1)
        step->SetRepeat(step->Repeat_() - 1);
    else
        ++FCurrStep;
    if (FCurrStep >= steps->Count()) return false;
    // A file name is not typed or clicked, so it is asked for as soon as its step is reached.
    // DoFilename calls NextStep again when it gets one.
    if (steps->Items(FCurrStep)->Type_() == qgcstFilename) return DoFilename();
    return true;
}

// Stores the point in the current step before moving on. With no current step nothing is stored
// and the result is false.
bool TQvGDICommand::NextStep(double AX, double AY) {
    if (TQvGDICommandStep* s = GetCurrStep()) {
        s->Value1().SetAsFloat(AX);
        s->Value2().SetAsFloat(AY);
    }
    return NextStep();
}

// The banner shown when a drawing command starts, such as "----- Line -----". Other commands
// return an empty string, which StartCommand does not send.
std::string TQvGDICommand::Name() const {
    return IsInsert() ? "----- " + FDisplay + " -----" : std::string();
}

// Only lets go of the object. The drawing keeps it, so a caller that wants it gone must call
// FreeObject first.
void TQvGDICommand::Clear() {
    FObject = nullptr;
    FCurrStep = -1;
}

bool TQvGDICommand::Done() {
    TQvGDICommandSteps* steps = GetSteps();
    // Uses GetSteps, so for a path this looks at the current segment. The path's own index stays 0
    // while segments are added; with Close chosen the list is empty and 0 >= 0 makes the command
    // complete.
    if (!steps || FCurrStep >= steps->Count()) return true;
    TQvGDICommandStep* s = GetCurrStep();
    return s && s->Type_() == qgcstDone;
}

// Takes back one point of the command that is still being entered, without touching the undo list.
// StartCommand calls it when undo is requested while a command runs.
void TQvGDICommand::Undo() {
    if (FType == qgctInsertPolyline || FType == qgctInsertPolygon) {
        auto* obj = dynamic_cast<TQvGDICoordObject*>(FObject);
        // The first point always stays. With three points, two calls leave one, and a further call
        // does nothing.
        if (!obj || obj->Count() <= 1) return;
        obj->DeleteLast();
        TQvGDICommandStep* last = FSteps->Items(FSteps->Count() - 1);
        // The step was tied to the coordinate just deleted. It has to be tied to the one that is
        // now last, or the next cursor movement would write to a point that no longer exists.
        last->Value1().Val = obj->LastCoord()->X();
        last->Value2().Val = obj->LastCoord()->Y();
        if (obj->Count() == 1) FOwner->SendText(FSteps->Items(0)->GetDescription());
        if (obj->Manager()) obj->Manager()->SetDirty(true);
    } else if (FType == qgctInsertPath) {
        auto* obj = dynamic_cast<TQvGDIPathObject*>(FObject);
        // The opening move is kept, because NextStep looks at the last path command and needs at
        // least one.
        if (obj && obj->GetPath()->Count() > 1) obj->GetPath()->DeleteLast();
    }
}

// Gives the point entered in the place step of a running command. AX and AY are left unchanged
// when it returns false.
bool TQvGDICommand::Coords(double& AX, double& AY) {
    if (!GetCurrStep()) return false;
    TQvGDICommandStep* place = FSteps->Find(qgcstPlace);
    if (!place) return false;
    AX = place->Value1().AsFloat();
    AY = place->Value2().AsFloat();
    return true;
}

bool TQvGDICommand::DoFilename() {
    const std::string name = FOwner->AskFilename();
    TQvGDICommandStep* s = GetCurrStep();
    // An empty name counts as a cancelled choice. The step stays current, so Done is false and
    // FinishCommand will not execute the command.
    if (name.empty() || !s) return false;
    s->SetText(name);
    return NextStep();
}

void TQvGDICommand::ResolveValues() {
    for (int i = 0; i < FSteps->Count(); ++i) {
        TQvGDICommandStep* s = FSteps->Items(i);
        ResolveValue(s, s->Value1());
        ResolveValue(s, s->Value2());
    }
}

// Connects one step value to the object's value of the same name. An unknown name throws, since it
// means the command table and the object do not match.
void TQvGDICommand::ResolveValue(TQvGDICommandStep* AStep, TQvGDICommandStepValue& AValue) {
    if (AValue.Id.empty() || !FObject) return;
    TQvGDIValue* v = FObject->FindValue(AValue.Id);
    if (!v)
        throw QvGDIException("Edit: Can not find value \"" + AValue.Id + "\" for object " +
                             FObject->Id());
    switch (v->Type()) {
    case qgvtFloat:
        // Numbers are linked, not copied, so that input to the step acts on the object while the
        // user moves the cursor.
        AValue.Val = v;
        break;
    case qgvtString:
    case qgvtZString:
        // Text is copied once, from the step to the object, because it was entered before the
        // object existed.
        v->SetAsString(AStep->Text());
        break;
    default:
        throw QvGDIException("Edit: Crazy value");
    }
}

// Computes all corners again from the centre in step 1 and the radius in step 2. Other commands,
// and a polygon not yet created, are left alone. The drawing is marked dirty because the corners
// change without going through a linked value.
void TQvGDICommand::HandlePolyNSidesRadius() {
    if (FType != qgctInsertPolyNSides || FSteps->Count() < 3) return;
    auto* obj = dynamic_cast<TQvGDICoordObject*>(FObject);
    if (!obj) return;
    TQvGDICommandStep* centre = FSteps->Items(1);
    obj->MakeRegular(centre->Value1().AsFloat(), centre->Value2().AsFloat(),
                     FSteps->Items(2)->AsFloat());
    if (obj->Manager()) obj->Manager()->SetDirty(true);
}

// ---- Path command ----------------------------------------------------------------------------

TQvGDISubCommand::~TQvGDISubCommand() = default;

// Before the first point there is no path object, and the command's own place step applies. From
// then on the segment's list is used. GetCurrStep makes the same switch, and the two must agree.
TQvGDICommandSteps* TQvGDISubCommand::GetSteps() {
    if (!FObject) return FSteps.get();
    TQvGDICommand* sub = GetCurrSub();
    return sub ? sub->GetSteps() : nullptr;
}

TQvGDICommandStep* TQvGDISubCommand::GetCurrStep() {
    if (!FObject) return TQvGDICommand::GetCurrStep();
    TQvGDICommand* sub = GetCurrSub();
    return sub ? sub->GetCurrStep() : nullptr;
}

// Segment commands get the same processor but no display text. They are owned here and are not in
// the processor's table, so they can be found by name only while a path is being drawn.
TQvGDICommand* TQvGDISubCommand::AddSubCommand(TQvGDICommandType AType, const std::string& ACmd,
                                               const std::string& AShortCmd,
                                               const std::string& ADescription) {
    FSubCmds.push_back(
        std::make_unique<TQvGDICommand>(FOwner, AType, ACmd, AShortCmd, ADescription));
    return FSubCmds.back().get();
}

// The base call resets the object, which brings the path's own place step back. Each segment's
// step index is reset too, so a curve left halfway in an earlier path does not resume at a control
// point.
bool TQvGDISubCommand::Init() {
    FCurrSub = 0;
    TQvGDICommand::Init();
    for (const auto& sub : FSubCmds)
        sub->Init();
    return true;
}

// Makes the path and its opening move at the point given. Unlike the base version it ties no step
// values by id: the segment steps work on the path itself.
void TQvGDISubCommand::InitPlace(double AX, double AY) {
    if (FType != qgctInsertPath) throw QvGDIException("__TODO__");
    TQvGDIPathObject* path = FOwner->CurrGroup()->AddPath();
    FObject = path;
    // Path steps reach the object through the segment command they belong to, so each segment
    // command needs the pointer as well. FinishCommand clears them again.
    for (const auto& sub : FSubCmds)
        sub->SetObject(path);
    path->Stroke()->Color()->SetValue(0);
    path->Fill()->Color()->SetValue(0xFF000000);
    // Segment coordinates are relative to the path, so the opening move is at 0,0 and the path as
    // a whole is moved to the click. NextStep also depends on this command being there.
    path->GetPath()->MoveTo(0, 0);
    // Drawing goes on with lines until the user picks another segment.
    SetSub(qgctSubPathLine);
    path->Move(AX, AY);
}

TQvGDICommand* TQvGDISubCommand::GetCurrSub() const {
    if (FCurrSub < 0 || FCurrSub >= int(FSubCmds.size())) return nullptr;
    return FSubCmds[FCurrSub].get();
}

// A type that is not in the list leaves the current segment as it was.
void TQvGDISubCommand::SetSub(TQvGDICommandType AType) {
    for (size_t i = 0; i < FSubCmds.size(); ++i)
        if (FSubCmds[i]->Type_() == AType) {
            FCurrSub = int32_t(i);
            return;
        }
}

// AText must already be in lower case; only the stored names are lowered here. A match also
// changes the current segment and sets it back to its first step, or to -1 when it has none, as
// with Close.
bool TQvGDISubCommand::FindAndSetSub(const std::string& AText, TQvGDICommand*& ACmd) {
    for (size_t i = 0; i < FSubCmds.size(); ++i) {
        TQvGDICommand* sub = FSubCmds[i].get();
        if (Lower(sub->Cmd()) == AText || Lower(sub->ShortCmd()) == AText) {
            FCurrSub = int32_t(i);
            sub->SetCurrStepIndex(sub->Steps().Count() > 0 ? 0 : -1);
            ACmd = sub;
            return true;
        }
    }
    return false;
}

// A click placed the current segment point: the path grows by the segment kind chosen.
bool TQvGDISubCommand::NextStep() {
    // Before the path exists this behaves like an ordinary command. Afterwards it never runs out
    // of steps: it appends a segment or moves to the next control point, and the user ends the
    // path.
    auto* obj = dynamic_cast<TQvGDIPathObject*>(FObject);
    TQvGDICommand* sub = GetCurrSub();
    if (!obj || !sub) return TQvGDICommand::NextStep();
    TQvGDIPath* path = obj->GetPath();
    const auto last = [&] { return path->Items(path->Count() - 1)->Command(); };
    switch (sub->Type_()) {
    case qgctSubPathMove:
        // The zeros are placeholders. The callers follow up with CurrStepMove at the same point,
        // so the new segment begins where the last one ended and then follows the cursor.
        path->LineTo(0, 0);
        SetSub(qgctSubPathLine); // after the jump the path goes on with lines
        return true;
    case qgctSubPathLine:
        path->LineTo(0, 0);
        return true;
    case qgctSubPathBezier:
        // The second control point finished this curve, so the next one is appended and asks for
        // its end point again. From index 0 and 1 the call at the bottom moves on to the control
        // points of the same curve.
        if (sub->CurrStepIndex() == 2) {
            sub->SetCurrStepIndex(0);
            path->CurveTo(0, 0, 0, 0, 0, 0);
            return true;
        }
        // The path holds just a move at its end, so there is no curve yet whose control points
        // could be asked for. One is appended and the end point stays the current step.
        if (sub->CurrStepIndex() == 0 && last() == qgpctMoveTo) {
            path->CurveTo(0, 0, 0, 0, 0, 0);
            return true;
        }
        return sub->NextStep();
    case qgctSubPathQBezier:
        // As for the Bezier curve, but complete after its single control point.
        if (sub->CurrStepIndex() == 1) {
            sub->SetCurrStepIndex(0);
            path->QuadraticTo(0, 0, 0, 0);
            return true;
        }
        if (last() == qgpctMoveTo) {
            path->QuadraticTo(0, 0, 0, 0);
            return true;
        }
        return sub->NextStep();
    case qgctSubPathArc: {
        double x = 0, y = 0;
        // The arc begins with its end at the position read from the path instead of at 0,0, until
        // the cursor moves it.
        path->GetXY(-1, x, y);
        path->ArcTo(x, y, 50, 0, false, false);
        return true;
    }
    default:
        return true;
    }
}

// ---- Processor -------------------------------------------------------------------------------

TQvGDICommandProcessor::TQvGDICommandProcessor(TQvGDISelections* ASelections, TQvGDIUndo* AUndo)
    : FSelections(ASelections), FUndo(AUndo), FGrips(std::make_unique<TQvGDIGrips>(ASelections)) {
    // Runs after the member initialisers, which matters because the edit commands' selection steps
    // are given FSelections.
    AddCommands();
}

// Defined here, where TQvGDIGrips is a complete type, as the unique_ptr needs in order to delete
// it.
TQvGDICommandProcessor::~TQvGDICommandProcessor() = default;

// Drops the grips only. The command table and a running command are not affected.
void TQvGDICommandProcessor::Clear() {
    FGrips->Clear();
}

void TQvGDICommandProcessor::SendText(const std::string& AText) const {
    if (OnCommdandText) OnCommdandText(AText);
}

// With no handler set the name stays empty, which DoFilename treats as cancelled.
std::string TQvGDICommandProcessor::AskFilename() const {
    std::string name;
    if (OnFilename) OnFilename(name);
    return name;
}

// Full names are searched through the whole table before shortcuts, so a name wins over another
// command's shortcut. Within a pass the first match in table order counts. Case and outer spaces
// do not matter: " l " finds Line through its shortcut.
TQvGDICommand* TQvGDICommandProcessor::Find(const std::string& AText) const {
    const std::string s = Lower(rtl::Trim(AText));
    for (const auto& c : FCommands)
        if (Lower(c->Cmd()) == s) return c.get();
    for (const auto& c : FCommands)
        if (!c->ShortCmd().empty() && Lower(c->ShortCmd()) == s) return c.get();
    return nullptr;
}

TQvGDICommand* TQvGDICommandProcessor::Find(TQvGDICommandType ACmd) const {
    for (const auto& c : FCommands)
        if (c->Type_() == ACmd) return c.get();
    return nullptr;
}

// Starts a command from the program instead of from text. A null AGroup keeps the group used
// before. The command is returned even if it did not start, for instance because another one is
// running.
TQvGDICommand* TQvGDICommandProcessor::Command(TQvGDICommandType ACmd, TQvGDIGroupObject* AGroup) {
    TQvGDICommand* c = Find(ACmd);
    if (!c) return nullptr;
    if (AGroup) FCurrGroup = AGroup;
    DoCommand(c);
    return c;
}

// While a command runs, the text is an answer to it and is not looked up as a command name.
// Otherwise empty text repeats the last command in the group used before. The result is the
// command now waiting for input, or null.
TQvGDICommand* TQvGDICommandProcessor::TryCommand(const std::string& AText,
                                                  TQvGDIGroupObject* AGroup) {
    try {
        if (FCurrent) {
            TryAnswer(AText);
        } else if (AText.empty() && FLast) {
            DoCommand(FLast);
        } else if (TQvGDICommand* c = Find(AText); !c) {
            SendText("Unknown command \"" + AText + "\". ? for help");
        } else if (c->Type_() == qgctHelp) {
            DoHelp();
        } else {
            FCurrGroup = AGroup;
            DoCommand(c);
        }
    } catch (const std::exception& e) {
        FailCommand(e);
    }
    return FCurrent;
}

// The lowered copy serves for segment names only. ParseText gets the text as typed, so the case of
// entered text is kept.
void TQvGDICommandProcessor::TryAnswer(const std::string& AText) {
    const std::string s = Lower(rtl::Trim(AText));
    if (auto* path = dynamic_cast<TQvGDISubCommand*>(FCurrent)) {
        TQvGDICommand* sub = nullptr;
        // FindAndSetSub already switches to the new segment. The old index is put back below,
        // because ChangePathCommand compares the wanted kind with the current one and would
        // otherwise find nothing to change.
        const int32_t old = path->CurrSub();
        if (!s.empty() && path->FindAndSetSub(s, sub)) {
            if (path->Object_()) {
                // The segment following the cursor takes the new kind.
                path->SetCurrSub(old);
                // False means the segment was not converted, either because it has that kind
                // already or because the path holds only its first move. The kind is then just
                // selected for what follows.
                if (!ChangePathCommand(sub->Type_())) path->SetSub(sub->Type_());
            }
            if (sub->Type_() == qgctSubPathClose) {
                FinishCommand(true);
                return;
            }
            if (TQvGDICommandStep* step = sub->GetCurrStep()) SendText(step->GetDescription());
            return;
        }
    }
    TQvGDICommandStep* step = FCurrent->GetCurrStep();
    // Text the step cannot read leaves the command waiting on the same step.
    if (!step || !step->ParseText(AText)) return;
    // Kind and position are taken before NextStep, which may make another step current.
    const bool typedSegment = dynamic_cast<TQvGDICommandStepPath*>(step) != nullptr;
    const double x = step->CurrX(), y = step->CurrY();
    if (FCurrent && FCurrent->NextStep() && !FCurrent->Done()) {
        // A typed segment point starts the next segment there, as a click does.
        if (typedSegment) CurrStepMove(x, y);
        if (TQvGDICommandStep* next = FCurrent->GetCurrStep()) SendText(next->GetDescription());
        return;
    }
    if (FCurrent) EndCommand();
}

// Errors end here as a message and do not reach the caller, which may be a menu or key handler.
void TQvGDICommandProcessor::DoCommand(TQvGDICommand* ACmd) {
    try {
        StartCommand(ACmd);
    } catch (const std::exception& e) {
        FailCommand(e);
    }
}

void TQvGDICommandProcessor::StartCommand(TQvGDICommand* ACmd) {
    // One command runs at a time. A request during another command is ignored, except undo, which
    // takes back its last point.
    if (FCurrent) {
        if (ACmd->Type_() == qgctSysEditUndo) FCurrent->Undo();
        return;
    }
    FCurrObj = nullptr;
    if (!ACmd->Init()) return;
    // A command without steps is done within this call. It never becomes FCurrent, so it does not
    // pass through FinishCommand and sends no end event.
    if (ACmd->Steps().Count() == 0) {
        switch (ACmd->Type_()) {
        case qgctSysEditDelete:
            DoDelete();
            break;
        case qgctSysEditUndo:
            DoUndo();
            break;
        case qgctInsertUnGroup:
            DoUnGroup();
            break;
        case qgctInsertFunction:
            DoFunction();
            break;
        case qgctInsertGroup:
            DoGroup();
            break;
        default:
            break;
        }
        // Remembered so that empty text repeats it.
        FLast = ACmd;
        return;
    }
    FCurrent = ACmd;
    if (std::string banner = ACmd->Name(); !banner.empty()) SendText(banner);
    if (!ACmd->Done()) {
        TQvGDICommandStep* step = ACmd->GetCurrStep();
        if (step) SendText(step->GetDescription());
        // A command that begins with a file name asks for it now. On success the prompt of the
        // following step is shown; otherwise the command ends without being executed, and no
        // object exists yet.
        if (step && step->Type_() == qgcstFilename) {
            if (ACmd->DoFilename()) {
                if (TQvGDICommandStep* next = ACmd->GetCurrStep()) SendText(next->GetDescription());
            } else {
                FinishCommand(false);
                return;
            }
        }
    }
    FCurrObj = ACmd->Object_();
}

// Ends the running command as complete input would. FinishCommand may throw while executing, and
// FailCommand then does the clean-up in its place.
void TQvGDICommandProcessor::EndCommand() {
    if (!FCurrent) return;
    try {
        FinishCommand(true);
    } catch (const std::exception& e) {
        FailCommand(e);
    }
}

void TQvGDICommandProcessor::CancelCommand() {
    if (!FCurrent) return;
    try {
        // A drawing command keeps what was placed; an edit command still missing input does
        // nothing (it would act on preview values).
        FinishCommand(true, true);
    } catch (const std::exception& e) {
        FailCommand(e);
    }
}

// The point or segment that follows the cursor during repeated input.
void TQvGDICommandProcessor::RemoveRubberBand(TQvGDICommand* ACmd) {
    TQvGDICommandStep* step = ACmd->GetCurrStep();
    // Before the first point there is no object and so nothing to remove.
    if (!step || !ACmd->Object_()) return;
    if (auto* path = dynamic_cast<TQvGDIPathObject*>(ACmd->Object_())) {
        // A segment whose end point was placed (a curve waiting for its handles) stays.
        if (path->GetPath()->Count() > 1 && step->Command()->CurrStepIndex() == 0)
            path->GetPath()->DeleteLast();
        return;
    }
    auto* obj = dynamic_cast<TQvGDICoordObject*>(ACmd->Object_());
    // After clicks at A and B a polyline holds A, B and the cursor's point; removing the last
    // leaves the two that were placed. Shapes whose step does not repeat are not touched.
    if (step->Repeat_() > 0 && obj && obj->Count() > 1) {
        obj->DeleteLast();
        step->Value1().Val = obj->LastCoord()->X();
        step->Value2().Val = obj->LastCoord()->Y();
    }
}

// Ends the running command: the end hook of the last step, the effect (when AExecute), the new
// object recorded for undo and selected, the end event, and the prompt for the next command.
void TQvGDICommandProcessor::FinishCommand(bool AExecute, bool ACancelled) {
    TQvGDICommand* cmd = FCurrent;
    // Read once at the start, since the calls below can change the object and the steps.
    const bool complete = cmd->Done();
    if (ACancelled && !complete)
        RemoveRubberBand(cmd);
    else if (TQvGDICommandSteps* steps = cmd->GetSteps(); steps && steps->Count() > 0)
        steps->Items(steps->Count() - 1)->EndCommand();
    // A command with input still missing is never executed, whatever AExecute says.
    if (AExecute && complete) Execute();
    if (cmd->IsInsert() && cmd->Object_()) {
        // A complete object is kept without a test. An incomplete one may be deleted, and the
        // command must then forget the pointer before anything else uses it.
        if (!complete && DropShortObject(cmd)) {
            cmd->SetObject(nullptr);
        } else {
            // The new object is recorded as one undoable step and becomes the only thing this
            // command leaves selected.
            FUndo->BeginGroup();
            FUndo->AddAdd(cmd->Object_());
            FUndo->EndGroup();
            FSelections->AddSingle(cmd->Object_());
        }
    }
    // FCurrent is still set while the handler runs, so a new command started from it is ignored by
    // StartCommand.
    if (OnEndCommand) OnEndCommand(cmd->Type_());
    cmd->Clear();
    // The segment commands hold their own pointer to the path and their own step index, which the
    // path's Clear does not reach.
    if (auto* path = dynamic_cast<TQvGDISubCommand*>(cmd))
        for (const auto& sub : path->SubCmds())
            sub->Clear();
    FLast = cmd;
    FCurrent = nullptr;
    SendText("Enter command");
}

// A drawing command ended before its last input keeps its object only when the input placed
// so far makes one: a polyline of two points, a polygon of three, a path of two commands.
bool TQvGDICommandProcessor::DropShortObject(TQvGDICommand* ACmd) {
    // The casts are not checked: they rely on CreateObject and InitPlace making exactly these
    // object types for these commands.
    TQvGDIObject* obj = ACmd->Object_();
    bool keep = false;
    switch (ACmd->Type_()) {
    case qgctInsertPolyline:
        // When cancelled, the cursor's point is already gone. One click leaves one point and the
        // line is dropped; two clicks leave two and it is kept.
        keep = static_cast<TQvGDICoordObject*>(obj)->Count() >= 2;
        break;
    case qgctInsertPolygon:
        keep = static_cast<TQvGDICoordObject*>(obj)->Count() >= 3;
        break;
    case qgctInsertPath:
        keep = static_cast<TQvGDIPathObject*>(obj)->GetPath()->Count() >= 2;
        break;
    default:
        // Other shapes, such as a rectangle without its size, are not kept half-entered.
        keep = false;
        break;
    }
    if (keep) return false;
    FreeObject(obj);
    return true;
}

// References are dropped before the deletion, because the selection, the grips and the undo list
// would otherwise still point to the object. An object that is in no group is forgotten but not
// deleted.
void TQvGDICommandProcessor::FreeObject(TQvGDIObject* AObject) {
    if (!AObject) return;
    ForgetObject(AObject);
    if (TQvGDIGroupObject* g = AObject->Group()) g->Delete(AObject);
}

void TQvGDICommandProcessor::ForgetObject(TQvGDIObject* AObject) {
    // Walks up through the parent groups, so a selected child of the object counts as well:
    // deleting a group deletes its children too.
    auto within = [&](const TQvGDIObject* o) {
        for (; o; o = o->Group())
            if (o == AObject) return true;
        return false;
    };
    bool drop = false;
    for (int i = 0; i < FSelections->Count(); ++i)
        drop = drop || within(FSelections->Items(i)->Object_);
    // The whole selection is cleared even if just one of its entries is affected.
    if (drop) FSelections->Clear();
    FGrips->Clear();
    FUndo->Forget(AObject);
}

// Ends a command after an error: a half-drawn object is removed, the reason is shown and the
// processor is ready for the next command. Without a running command only the messages are sent.
void TQvGDICommandProcessor::FailCommand(const std::exception& AError) {
    TQvGDICommand* cmd = FCurrent;
    if (cmd && cmd->IsInsert() && cmd->Object_()) {
        try {
            FreeObject(cmd->Object_());
        } catch (const std::exception&) {
            // the reason below is what the user needs; a second failure adds nothing
        }
    }
    SendText(std::string("Command failed: ") + AError.what());
    if (cmd) {
        if (OnEndCommand) OnEndCommand(cmd->Type_());
        cmd->Clear();
        FLast = cmd;
        FCurrent = nullptr;
    }
    SendText("Enter command");
}

// ---- Mouse -----------------------------------------------------------------------------------

bool TQvGDICommandProcessor::CursorDown(uint32_t AShift, double AX, double AY, double ARawX,
                                        double ARawY, double AScale) {
    (void)AShift;
    try {
        TQvGDICommandStep* step = FCurrent ? FCurrent->GetCurrStep() : nullptr;
        if (step && step->WantClick()) {
            step->Click(AX, AY);
            if (FCurrent->NextStep() && !FCurrent->Done()) {
                // NextStep may have appended a point or segment with placeholder coordinates.
                // Moving the new step to the click puts it there before the next mouse move
                // arrives.
                CurrStepMove(AX, AY);
                if (TQvGDICommandStep* next = FCurrent->GetCurrStep())
                    SendText(next->GetDescription());
                return true;
            }
            FinishCommand(true);
            return false;
        }
        // Grips cannot be dragged while a command is running.
        if (FCurrent) return false;
        // The grips are tested with the raw coordinates and the scale, whereas command steps get
        // AX and AY.
        const bool hit = FGrips->Hit(ARawX, ARawY, AScale);
        if (hit && FGrips->DragPt()) {
            // The undo group opens at the press, because the values have to be recorded before
            // dragging changes them. CursorUp closes it, and FGripUndoOpen tells it to do so.
            FUndo->BeginGroup();
            RecordValues(FGrips->DragPt()->Obj());
            FGripUndoOpen = true;
            FGripMoved = false;
        }
        return hit;
    } catch (const std::exception& e) {
        FailCommand(e);
        return false;
    }
}

// A running command takes the movement; a grip is dragged only when there is none.
void TQvGDICommandProcessor::CursorMove(uint32_t AShift, double AX, double AY) {
    try {
        if (FCurrent)
            CurrStepMove(AX, AY);
        else if (TQvGDIGrip* g = FGrips->DragPt()) {
            g->Update(AShift, AX, AY);
            FGripMoved = true;
        }
    } catch (const std::exception& e) {
        FailCommand(e);
    }
}

void TQvGDICommandProcessor::CursorUp(uint32_t AShift, double AX, double AY) {
    (void)AShift, (void)AX, (void)AY;
    // The values are settled before the group is closed, and this happens even if the grip is no
    // longer held, so that no undo group stays open.
    if (FGripUndoOpen) {
        if (FGripMoved)
            FUndo->EndValues();
        else
            FUndo->CancelValues(); // a press on a grip without a drag changes nothing
        FUndo->EndGroup();
        FGripUndoOpen = false;
    }
    if (!FGrips->DragPt()) return;
    FGrips->SetDragPt(nullptr);
    // Grips and selection bounds are worked out again for the shape as it is after the drag.
    FGrips->AddGrips();
    FSelections->CalcBounds();
}

// Passes the cursor to the current step as a preview, and is also called right after a click or
// typed point to position what comes next.
void TQvGDICommandProcessor::CurrStepMove(double AX, double AY) {
    TQvGDICommandStep* step = FCurrent ? FCurrent->GetCurrStep() : nullptr;
    if (!step) return;
    step->Move(AX, AY);
    // An arc scale's ticks follow its radius while it is entered.
    if (step->Type_() == qgcstRadius)
        if (auto* scale = dynamic_cast<TQvGDIArcScaleObject*>(FCurrent->Object_()))
            scale->SetDefault();
    // Index 2 is the third point. Before that there are too few points to fit a circle.
    if (FCurrent->Type_() == qgctInsertCircle3pt && FCurrent->CurrStepIndex() == 2) {
        // The circle follows the third point; points on one line keep it hidden, said once.
        const bool onLine = !FitCircle3Preview(FCurrent);
        if (onLine && !FCircleOnLine) SendText("The three points lie on one line.");
        // Remembering the last state limits the message to the moment the points fall into line;
        // it can appear again after they have left it.
        FCircleOnLine = onLine;
    }
    // An edit command has no object of its own, so its preview concerns the selection. The first
    // selected object's manager is marked dirty to have it drawn again.
    if (!FCurrent->Object_() && FSelections->Count() > 0)
        if (TQvGDIManager* m = FSelections->Items(0)->Object_->Manager()) m->SetDirty(true);
}

// Turns the segment that follows the cursor into another kind and keeps the segments before it.
// Returns false when nothing was changed.
bool TQvGDICommandProcessor::ChangePathCommand(TQvGDICommandType ACmd) {
    auto* path = dynamic_cast<TQvGDISubCommand*>(FCurrent);
    if (!path || !path->Object_() || ACmd < qgctSubPathMove || ACmd > qgctSubPathClose)
        return false;
    TQvGDICommand* sub = path->GetCurrSub();
    if (sub && sub->Type_() == ACmd) return false;
    // The distance from the Move command is used directly as the path command type, Move giving 0.
    // Both enums must therefore list the kinds in the same order.
    const int kind = ACmd - qgctSubPathMove;
    auto* obj = static_cast<TQvGDIPathObject*>(path->Object_());
    if (obj->GetPath()->Count() < 2) return false; // the first move stays a move
    obj->GetPath()->ChangeLast(static_cast<TQvGDIPathCommandType>(kind));
    path->SetSub(ACmd);
    return true;
}

void TQvGDICommandProcessor::DoHelp() {
    for (const auto& c : FCommands) {
        std::string head =
            c->ShortCmd().empty() ? c->Cmd() + ": " : c->Cmd() + ", " + c->ShortCmd() + ": ";
        // Pads the names to 18 characters so that the descriptions line up: "Line, L: " has 9 and
        // gets 9 spaces. Longer heads, such as the 22 characters for RoundedRectangle, are left
        // uncut.
        if (head.size() < 18) head.resize(18, ' ');
        SendText(head + c->Description());
    }
}

// Checks a number while it is being entered, before it is stored in its step; ACopies is that
// number. Working in double keeps large products from overflowing.
bool TQvGDICommandProcessor::CheckCopies(double ACopies) const {
    if (!FCurrent) return true;
    double total = 0;
    const int n = std::max(1, FSelections->Count());
    if (FCurrent->Type_() == qgctEditRectArray) {
        TQvGDICommandStep* cols = FCurrent->Steps().Items(0);
        // At the first step the columns alone are tested, afterwards columns times rows. With 5
        // columns, 5 rows and 2 selected objects, 50 is compared with kMaxCopies + 2.
        total = FCurrent->CurrStepIndex() == 0 ? ACopies : cols->AsFloat() * ACopies;
    } else if (FCurrent->Type_() == qgctEditPolarArray && FCurrent->CurrStepIndex() == 0) {
        total = ACopies;
    } else {
        return true;
    }
    if (total * n <= kMaxCopies + n) return true;
    SendText("Too many copies: at most " + std::to_string(kMaxCopies) + " are made.");
    return false;
}
