// The input steps of editor commands: prompts, typed answers and mouse input, and the step list
// that builds them.
#include "graphics/editor/QvGDICommands.h"

#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIValue.h"
#include "platform/rtl/StrUtils.h"

#include <charconv>
#include <cmath>

namespace {

// Bounds place, value and coordinate steps in SetType, and each number of a typed pair in
// ParseTwoNumbers.
constexpr double kCoordLimit = 1e9;

// Only A to Z are changed, whatever the locale, so the bytes of accented letters pass through as
// they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A finite number with '.' as decimal separator filling the whole text.
bool TryNumber(std::string_view AText, double& AValue) {
    // std::from_chars takes a leading minus but not a plus, so one plus is removed first. A lone
    // "+" becomes empty and is refused on the next line.
    if (!AText.empty() && AText.front() == '+') AText.remove_prefix(1);
    if (AText.empty()) return false;
    const char* end = AText.data() + AText.size();
    auto [p, ec] = std::from_chars(AText.data(), end, AValue);
    // Comparing p with end refuses trailing text such as "12abc", and isfinite refuses "inf" and
    // "nan", which from_chars would accept. AValue may already be written when the result is
    // false, so use it only on true.
    return ec == std::errc() && p == end && std::isfinite(AValue);
}

// Values up to the 1e9 limits fit the buffer easily. A huge one such as 1e300 does not, and yields
// "?" instead of a cut-off number.
std::string Fixed(double AValue, int ADecimals) {
    char buf[64];
    auto [p, ec] =
        std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, ADecimals);
    return ec == std::errc() ? std::string(buf, p) : std::string("?");
}

std::string RangeMessage(double AMin, double AMax, bool AWhole) {
    if (AWhole)
        return "Value must be between " + std::to_string(std::llround(AMin)) + " and " +
               std::to_string(std::llround(AMax));
    return "Value must be between " + Fixed(AMin, 2) + " and " + Fixed(AMax, 2);
}

// The pieces of a text split at commas and blanks, empty pieces dropped.
std::vector<std::string> SplitNumbers(std::string_view AText) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : AText) {
        // The cast keeps bytes above 127 from turning negative where char is signed; they would
        // otherwise count as blanks. In "3, 4" the comma ends "3" and the blank finds cur empty,
        // so exactly two pieces result.
        if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            // A moved-from string has an unspecified content, so it must be cleared before the
            // next piece is collected.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

} // namespace

// ---- Step values -----------------------------------------------------------------------------

TQvGDICommandStepValue::TQvGDICommandStepValue() = default;
TQvGDICommandStepValue::~TQvGDICommandStepValue() = default;
// When Val points into Own it stays valid in the target, because moving the unique_ptr does not
// move the value itself. The source must not be read afterwards.
TQvGDICommandStepValue::TQvGDICommandStepValue(TQvGDICommandStepValue&&) noexcept = default;
TQvGDICommandStepValue&
TQvGDICommandStepValue::operator=(TQvGDICommandStepValue&&) noexcept = default;

// A step with no value attached reports its default, so callers can read an answer without
// checking for a binding.
double TQvGDICommandStepValue::AsFloat() const {
    return Val ? Val->GetAsFloat() : Default;
}

// Const because it writes through Val and not to this object. With no value attached the number is
// silently dropped.
void TQvGDICommandStepValue::SetAsFloat(double AValue) const {
    if (Val) Val->SetAsFloat(AValue);
}

// ---- Base step -------------------------------------------------------------------------------

TQvGDICommandStep::TQvGDICommandStep(TQvGDICommand* ACommand, TQvGDICommandStepType AType,
                                     std::string ADescription)
    : FCommand(ACommand), FDescription(std::move(ADescription)) {
    SetType(AType);
}

TQvGDICommandStep::~TQvGDICommandStep() = default;

// Sets the type together with the range that ParseNumber checks. Only FValue1 has its range set
// here; typed pairs are checked against kCoordLimit instead.
void TQvGDICommandStep::SetType(TQvGDICommandStepType AType) {
    FType = AType;
    // Types not listed in the switch keep the range already in place.
    double lo = FValue1.MinVal, hi = FValue1.MaxVal;
    switch (AType) {
    case qgcstPlace:
    case qgcstValue:
    case qgcstCoord:
        lo = -kCoordLimit, hi = kCoordLimit;
        break;
    case qgcstBoolean:
        lo = 0, hi = 1;
        break;
    case qgcstPositiveValue:
    case qgcstWidthHeight:
        lo = 0.0001, hi = 1e9;
        break;
    case qgcstPositiveInteger:
        lo = 1, hi = 1e9;
        break;
    case qgcstRadius:
        lo = 0, hi = 1e9;
        break;
    case qgcstAngle:
    case qgcstStartAngle:
    case qgcstSweepAngle:
        lo = 0, hi = 360;
        break;
    default:
        break;
    }
    FValue1.MinVal = lo, FValue1.MaxVal = hi;
}

// UseDefault tells how many defaults the prompt shows: none, one or two. A default of 10 adds "
// <10.0>", and a pair of 10 and 20 adds " <10.0,20.0>".
std::string TQvGDICommandStep::GetDescription() const {
    switch (FValue1.UseDefault) {
    case 0:
        return FDescription;
    case 1:
        // A text default wins over the numeric one, which is how text steps show their answer.
        if (!FText.empty()) return FDescription + " <" + FText + ">";
        if (FType == qgcstBoolean) return FDescription + (FValue1.Default == 1 ? " <Y>" : " <N>");
        if (FType == qgcstPositiveInteger)
            return FDescription + " <" + std::to_string(std::llround(FValue1.Default)) + ">";
        return FDescription + " <" + Fixed(FValue1.Default, 1) + ">";
    case 2:
        return FDescription + " <" + Fixed(FValue1.Default, 1) + "," + Fixed(FValue2.Default, 1) +
               ">";
    default:
        return "???";
    }
}

// The types listed here do not ask for a click. Angles, radii and selections fall to the default
// and do.
bool TQvGDICommandStep::WantClick() const {
    switch (FType) {
    case qgcstBoolean:
    case qgcstPositiveValue:
    case qgcstPositiveInteger:
    case qgcstText:
    case qgcstFilename:
    case qgcstDone:
        return false;
    default:
        return true;
    }
}

int32_t TQvGDICommandStep::AsInteger() const {
    const double v = FValue1.AsFloat();
    // NaN, infinities and magnitudes above 2e9 give 0. The limit lies below the largest int32_t,
    // 2147483647, so the cast below cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > 2e9) return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::llround(v));
}

bool TQvGDICommandStep::AsBoolean() const {
    // The tolerance makes tiny rounding residue count as false; any larger value, negative ones
    // included, is true.
    return std::fabs(FValue1.AsFloat()) > 1e-5;
}

// Gives the first n values storage owned by the step. Repeated calls do no harm, since a value
// that already has a Val is skipped.
void TQvGDICommandStep::AddValues(int n) {
    auto make = [](TQvGDICommandStepValue& v) {
        if (v.Val) return;
        v.Own = std::make_unique<TQvGDIValue>(nullptr, 0.0, qgvtFloat);
        // The new value starts from Default, so callers must set Default before they reach this
        // through Bind.
        v.Own->SetAsFloat(v.Default);
        v.Val = v.Own.get();
    };
    if (n >= 1) make(FValue1);
    if (n >= 2) make(FValue2);
}

void TQvGDICommandStep::Send(const std::string& AText) const {
    FCommand->Owner()->SendText(AText);
}

// Handles the kinds whose answer is one flag, one number or a pair. A false result means the
// answer was not taken.
bool TQvGDICommandStep::ParseText(const std::string& AText) {
    switch (FType) {
    case qgcstBoolean:
        return ParseBoolean(AText);
    case qgcstRadius:
    case qgcstValue:
    case qgcstPositiveValue:
    case qgcstPositiveInteger:
    case qgcstAngle:
    case qgcstStartAngle:
    case qgcstSweepAngle:
        return ParseNumber(AText);
    case qgcstPlace:
    case qgcstCoord:
    case qgcstWidthHeight: {
        double x = 0, y = 0;
        if (!ParseTwoNumbers(AText, x, y)) return false;
        FValue1.SetAsFloat(x);
        FValue2.SetAsFloat(y);
        return true;
    }
    default:
        return false; // file names and object picks come only from the host and the mouse
    }
}

// Trims and ignores case, so " Yes " gives 1. An empty answer counts only when one default is
// offered. Unlike ParseNumber, it refuses without sending a message.
bool TQvGDICommandStep::ParseBoolean(const std::string& AText) {
    const std::string s = Lower(rtl::Trim(AText));
    double v;
    if (s == "y" || s == "yes" || s == "1")
        v = 1;
    else if (s == "n" || s == "no" || s == "0")
        v = 0;
    else if (s.empty() && FValue1.UseDefault == 1)
        v = FValue1.Default;
    else
        return false;
    FValue1.SetAsFloat(v);
    return true;
}

// One number: the default for an empty answer, else a finite number within the range; whole
// numbers only for integer steps.
bool TQvGDICommandStep::ParseNumber(const std::string& AText) {
    const std::string s = rtl::Trim(AText);
    double v = 0;
    if (s.empty() && FValue1.UseDefault == 1) {
        v = FValue1.Default;
    } else {
        if (!TryNumber(s, v)) {
            Send(AText + " is not a number.");
            return false;
        }
        const bool whole = FType == qgcstPositiveInteger;
        // The range is tested before wholeness, so 0.5 for a positive integer gets the range
        // message and 2.5 gets the integer one.
        if (v < FValue1.MinVal || v > FValue1.MaxVal) {
            Send(RangeMessage(FValue1.MinVal, FValue1.MaxVal, whole));
            return false;
        }
        // The tolerance lets 3.000001 pass, and the rounding below then stores exactly 3.
        if (whole && std::fabs(v - std::round(v)) > 1e-5) {
            Send("Enter an integer value.");
            return false;
        }
        if (whole) v = std::round(v);
    }
    // Runs for a default answer too, and before anything is stored, so a refusal leaves both
    // Default and the value unchanged.
    if (!FCommand->Owner()->CheckCopies(v)) return false;
    // The accepted answer becomes the default that GetDescription shows from now on.
    FValue1.Default = v;
    FValue1.SetAsFloat(v);
    // Must follow the store above. TQvGDICommandStepRadius::Move makes the same polygon call, so
    // typed and dragged radii are handled alike.
    if (FType == qgcstRadius) {
        FCommand->HandlePolyNSidesRadius();
        if (auto* scale = dynamic_cast<TQvGDIArcScaleObject*>(FCommand->Object_()))
            scale->SetDefault(); // the ticks follow the new radius
    }
    return true;
}

// Reads a pair such as "10,20" or "10 20". The outputs are written only on success, so a bad
// second number leaves both untouched.
bool TQvGDICommandStep::ParseTwoNumbers(const std::string& AText, double& AX, double& AY) {
    if (rtl::Trim(AText).empty() && FValue1.UseDefault == 2) {
        // An empty answer takes the current values, which fall back to the defaults only where no
        // value is attached.
        AX = FValue1.AsFloat(), AY = FValue2.AsFloat();
        return true;
    }
    // A comma always separates here, so "1,5" is the pair 1 and 5 and never one and a half.
    const std::vector<std::string> parts = SplitNumbers(AText);
    if (parts.size() != 2) {
        Send("2 value(s) expected.");
        return false;
    }
    double v[2];
    for (int i = 0; i < 2; ++i) {
        if (!TryNumber(parts[i], v[i])) {
            Send(parts[i] + " is not a number.");
            return false;
        }
        if (std::fabs(v[i]) > kCoordLimit) {
            Send(RangeMessage(-kCoordLimit, kCoordLimit, false));
            return false;
        }
    }
    AX = v[0], AY = v[1];
    return true;
}

// ---- Step kinds ------------------------------------------------------------------------------

bool TQvGDICommandStepCoord::ParseText(const std::string& AText) {
    double x = 0, y = 0;
    if (!ParseTwoNumbers(AText, x, y)) return false;
    FValue1.SetAsFloat(x);
    FValue2.SetAsFloat(y);
    if (FRepeat >= 1) Click(x, y); // a typed point of repeated input adds it like a click
    return true;
}

void TQvGDICommandStepCoord::Move(double AX, double AY) {
    FValue1.SetAsFloat(AX);
    FValue2.SetAsFloat(AY);
}

// Without repeat, a click just sets the point. With repeat, it fixes the point being dragged and
// adds another that the following moves will drag.
void TQvGDICommandStepCoord::Click(double AX, double AY) {
    if (FRepeat < 1) {
        Move(AX, AY); // the point lands where it was clicked, moved to or not
        return;
    }
    auto* obj = dynamic_cast<TQvGDICoordObject*>(FCommand->Object_());
    if (!obj) return;
    // Has to come before AddPoint: FValue1 and FValue2 still refer to the point being dragged, and
    // this fixes it at the click.
    Move(AX, AY); // the point following the cursor lands on the click
    obj->AddPoint(AX, AY);
    FCurrX = AX, FCurrY = AY;
    // Rebinds the step to the last point, so that the next Move changes it and not the point just
    // fixed.
    FValue1.Val = obj->LastCoord()->X();
    FValue2.Val = obj->LastCoord()->Y();
}

// Ends repeated input by dropping the last point, the one still following the cursor. With two
// points or fewer nothing is removed, so a line keeps both ends.
void TQvGDICommandStepCoord::EndCommand() {
    auto* obj = dynamic_cast<TQvGDICoordObject*>(FCommand->Object_());
    if (FRepeat > 0 && obj && obj->Count() > 2) {
        obj->DeleteLast();
        // The values still refer to the deleted point and must be moved to the one that is now
        // last.
        FValue1.Val = obj->LastCoord()->X();
        FValue2.Val = obj->LastCoord()->Y();
    }
}

// A typed place takes the same path as a click, so InitPlace runs for it as well.
bool TQvGDICommandStepPlace::ParseText(const std::string& AText) {
    double x = 0, y = 0;
    if (!ParseTwoNumbers(AText, x, y)) return false;
    Click(x, y);
    return true;
}

void TQvGDICommandStepPlace::Click(double AX, double AY) {
    FCommand->InitPlace(AX, AY);
    FCurrX = AX, FCurrY = AY;
    FValue1.SetAsFloat(AX);
    FValue2.SetAsFloat(AY);
}

// The radius is the distance from the command's reference point to the cursor: from (10,10) to
// (13,14) it is 5. Without a reference point only the cursor position is recorded.
void TQvGDICommandStepRadius::Move(double AX, double AY) {
    FCurrX = AX, FCurrY = AY;
    double cx = 0, cy = 0;
    if (!FCommand->Coords(cx, cy)) return;
    FValue1.SetAsFloat(std::hypot(AX - cx, AY - cy));
    FCommand->HandlePolyNSidesRadius();
}

void TQvGDICommandStepAngle::Move(double AX, double AY) {
    FCurrX = AX, FCurrY = AY;
    double cx = 0, cy = 0;
    // The vertical offset has the opposite sign to the one in the start and sweep angle steps.
    // With the centre at (0,10) and the cursor at (10,0) this passes 10 and 10, where those pass
    // 10 and -10.
    if (FCommand->Coords(cx, cy)) FValue1.SetAsFloat(QvArcTan2(AX - cx, cy - AY));
}

void TQvGDICommandStepStartAngle::Move(double AX, double AY) {
    FCurrX = AX, FCurrY = AY;
    double cx = 0, cy = 0;
    if (FCommand->Coords(cx, cy)) FValue1.SetAsFloat(QvArcTan2(AX - cx, AY - cy));
}

// Measures the cursor's angle relative to the start angle step of the same command, or from 0 if
// the command has no such step.
void TQvGDICommandStepSweepAngle::Move(double AX, double AY) {
    FCurrX = AX, FCurrY = AY;
    double cx = 0, cy = 0;
    if (!FCommand->Coords(cx, cy)) return;
    double start = 0;
    if (TQvGDICommandStep* s = FCommand->Steps().Find(qgcstStartAngle)) start = s->AsFloat();
    double v = QvArcTan2(AX - cx, AY - cy) - start;
    // Keeps a sweep across zero positive: a start of 300 and a cursor at 30 give -270, which
    // becomes 90.
    if (v < 0) v += 360;
    FValue1.SetAsFloat(v);
}

bool TQvGDICommandStepWidthHeight::ParseText(const std::string& AText) {
    double x = 0, y = 0;
    if (!ParseTwoNumbers(AText, x, y)) return false;
    FValue1.SetAsFloat(x);
    FValue2.SetAsFloat(y);
    return true;
}

// Width and height are signed offsets from the reference point. From (10,10), a cursor at (4,30)
// gives -6 and 20.
void TQvGDICommandStepWidthHeight::Move(double AX, double AY) {
    FCurrX = AX, FCurrY = AY;
    double cx = 0, cy = 0;
    if (!FCommand->Coords(cx, cy)) return;
    FValue1.SetAsFloat(AX - cx);
    FValue2.SetAsFloat(AY - cy);
}

// A typed segment point acts as the cursor going there; the processor then advances.
bool TQvGDICommandStepPath::ParseText(const std::string& AText) {
    double x = 0, y = 0;
    if (!ParseTwoNumbers(AText, x, y)) return false;
    Move(x, y);
    return true;
}

// Reshapes the path's last command so that it follows the cursor. The current step index decides
// which point of a curve is being placed.
void TQvGDICommandStepPath::Move(double AX, double AY) {
    auto* obj = dynamic_cast<TQvGDIPathObject*>(FCommand->Object_());
    if (!obj || obj->GetPath()->Count() == 0) return;
    TQvGDIPath* path = obj->GetPath();
    path->ClearResource();
    TQvGDIPathCmd* last = path->Items(path->Count() - 1);
    double px = 0, py = 0;
    last->PrevXY(px, py);
    // NaN fills the slots of SetValues that the current step does not place.
    const double cx = AX, cy = AY, nan = std::nan("");
    const int step = FCommand->CurrStepIndex();
    switch (last->Command()) {
    case qgpctMoveTo:
    case qgpctLineTo:
        last->SetValues(std::vector<double>{cx, cy});
        break;
    case qgpctBezierTo:
        // Step 0 places the end and lays the control points at a quarter and three quarters of the
        // straight line. From (0,0) to (100,40) they are (25,10) and (75,30). Step 1 places the
        // first control point, later steps the second.
        if (step == 0)
            last->SetValues(std::vector<double>{px + (cx - px) * 0.25, py + (cy - py) * 0.25,
                                                cx - (cx - px) * 0.25, cy - (cy - py) * 0.25, cx,
                                                cy});
        else if (step == 1)
            last->SetValues(std::vector<double>{cx, cy, nan, nan, nan, nan});
        else
            last->SetValues(std::vector<double>{nan, nan, cx, cy, nan, nan});
        break;
    case qgpctQBezierTo:
        // Step 0 puts the single control point halfway, (50,20) for a segment from (0,0) to
        // (100,40); later steps move that control point alone.
        if (step == 0)
            last->SetValues(
                std::vector<double>{px + (cx - px) * 0.5, py + (cy - py) * 0.5, cx, cy});
        else
            last->SetValues(std::vector<double>{cx, cy, nan, nan});
        break;
    case qgpctArcTo:
        // Only the end point, the last two of the seven values, follows the cursor.
        last->SetValues(std::vector<double>{nan, nan, nan, nan, nan, cx, cy});
        break;
    case qgpctClose:
        break;
    }
    FCurrX = AX, FCurrY = AY;
}

// Drops the last command, which Move was still shaping, but only while more than two exist, so a
// short path keeps its first segment.
void TQvGDICommandStepPath::EndCommand() {
    auto* obj = dynamic_cast<TQvGDIPathObject*>(FCommand->Object_());
    if (obj && obj->GetPath()->Count() > 2) obj->GetPath()->DeleteLast();
}

// A blank answer keeps the current text when a default is offered. Other text is stored untrimmed,
// and no answer is refused.
bool TQvGDICommandStepText::ParseText(const std::string& AText) {
    if (!(rtl::Trim(AText).empty() && FValue1.UseDefault == 1)) FText = AText;
    return true;
}

TQvGDICommandStepSelection::TQvGDICommandStepSelection(TQvGDICommand* ACommand,
                                                       TQvGDISelections* ASelections,
                                                       std::string ADescription, double ADefault)
    : TQvGDICommandStep(ACommand, qgcstPlace, std::move(ADescription)), FSelections(ASelections) {
    // SetType is used here for its range: 0 to 360 for rotation, plus or minus 1e9 for a move, and
    // 0.0001 to 1e9 otherwise. UseDefault is 2 for a move because its answer is a pair.
    switch (ACommand->Type_()) {
    case qgctEditMove:
        SetType(qgcstValue);
        FValue1.UseDefault = 2;
        break;
    case qgctEditRotate:
        SetType(qgcstAngle);
        FValue1.UseDefault = 1;
        break;
    default:
        SetType(qgcstPositiveValue);
        FValue1.UseDefault = 1;
        break;
    }
    FValue1.Default = ADefault;
    // Replaces the type but leaves the range set above. From here on Find and WantClick see a
    // selection step.
    FType = qgcstSelection;
}

// A missing selection list is treated like an empty one: the user gets the message and the result
// is false.
bool TQvGDICommandStepSelection::Prerequisite() {
    if (FSelections && FSelections->Count() > 0) return true;
    Send("No object selected");
    return false;
}

// The move, fillet and chamfer commands act as soon as their answer is taken.
bool TQvGDICommandStepSelection::ParseText(const std::string& AText) {
    switch (FCommand->Type_()) {
    case qgctEditMove: {
        double x = 0, y = 0;
        if (!ParseTwoNumbers(AText, x, y)) return false;
        // The accepted offsets become the defaults shown by the next prompt.
        FValue1.Default = x, FValue2.Default = y;
        FValue1.SetAsFloat(x);
        FValue2.SetAsFloat(y);
        FAnswered = true;
        return true;
    }
    case qgctEditFillet:
    case qgctEditChamfer:
        // A refused number also resets FAnswered, so an earlier accepted answer does not linger.
        FAnswered = ParseNumber(AText);
        return FAnswered;
    default:
        return false;
    }
}

// ---- Step list -------------------------------------------------------------------------------

TQvGDICommandStep* TQvGDICommandSteps::Find(TQvGDICommandStepType AType) const {
    // The first match in the order of adding wins; later steps of the same type are not reached.
    for (const auto& s : FItems)
        if (s->Type_() == AType) return s.get();
    return nullptr;
}

// The list owns the step and the returned pointer is only borrowed. It survives later additions,
// because growth moves the owning pointers and not the steps.
TQvGDICommandStep* TQvGDICommandSteps::Append(std::unique_ptr<TQvGDICommandStep> AStep) {
    FItems.push_back(std::move(AStep));
    return FItems.back().get();
}

// Records the ids and supplies storage where no id is given. Set the defaults before calling this,
// since AddValues copies them. An ACount of 1 marks single-value steps, whose second value then
// stays without storage outside edit commands.
void TQvGDICommandSteps::Bind(TQvGDICommandStep* AStep, const std::string& AIdX,
                              const std::string& AIdY, int ACount) {
    AStep->FValue1.Id = AIdX;
    AStep->FValue2.Id = AIdY;
    // Values of their own where nothing is bound: both for the edit kinds, else those unnamed.
    if (FCommand->IsEdit()) {
        AStep->AddValues(2);
        return;
    }
    if (AIdX.empty()) AStep->AddValues(1);
    if (ACount == 2 && AIdY.empty()) AStep->AddValues(2);
}

TQvGDICommandStep* TQvGDICommandSteps::AddStep(TQvGDICommandStepType AType,
                                               const std::string& APrompt) {
    auto* s = Append(std::make_unique<TQvGDICommandStep>(FCommand, AType, APrompt));
    // File name and done steps carry no number, so they get no values.
    if (AType != qgcstFilename && AType != qgcstDone) Bind(s, {}, {});
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStep(TQvGDICommandStepType AType,
                                               const std::string& APrompt,
                                               const std::string& AText) {
    // This overload does not call Bind: the answer lives in FText, and the UseDefault of 1 makes
    // the prompt show it.
    auto* s = Append(std::make_unique<TQvGDICommandStep>(FCommand, AType, APrompt));
    s->FText = AText;
    s->FValue1.UseDefault = 1;
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStep(TQvGDICommandStepType AType,
                                               const std::string& APrompt, double ADefault) {
    auto* s = Append(std::make_unique<TQvGDICommandStep>(FCommand, AType, APrompt));
    s->FValue1.Default = ADefault;
    s->FValue1.UseDefault = 1;
    Bind(s, {}, {});
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStep(TQvGDICommandStepType AType,
                                               const std::string& APrompt, double ADefault,
                                               double AMin, double AMax) {
    TQvGDICommandStep* s = AddStep(AType, APrompt, ADefault);
    // Replaces the range that the constructor derived from the type, so it must come after the
    // step is built.
    s->FValue1.MinVal = AMin, s->FValue1.MaxVal = AMax;
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepBoolean(const std::string& APrompt, bool ADefault) {
    // Exactly 1.0 matters, as GetDescription shows <Y> only when the default equals 1.
    return AddStep(qgcstBoolean, APrompt, ADefault ? 1.0 : 0.0);
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepPlace(const std::string& APrompt,
                                                    const std::string& AIdX,
                                                    const std::string& AIdY) {
    auto* s = Append(std::make_unique<TQvGDICommandStepPlace>(FCommand, qgcstPlace, APrompt));
    Bind(s, AIdX, AIdY);
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepCoord(const std::string& APrompt,
                                                    const std::string& AIdX,
                                                    const std::string& AIdY, int32_t ARepeat) {
    auto* s = Append(std::make_unique<TQvGDICommandStepCoord>(FCommand, qgcstCoord, APrompt));
    // From 1 upwards, clicks and typed points add points to the object; below that the step sets a
    // single point.
    s->FRepeat = ARepeat;
    Bind(s, AIdX, AIdY);
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepPath(const std::string& APrompt) {
    // Not bound, because Move writes straight into the path command. Its type is qgcstPlace, so
    // Find treats it as a place step.
    return Append(std::make_unique<TQvGDICommandStepPath>(FCommand, qgcstPlace, APrompt));
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepRadius(const std::string& APrompt,
                                                     const std::string& AIdRadius,
                                                     double ADefault) {
    auto* s = Append(std::make_unique<TQvGDICommandStepRadius>(FCommand, qgcstRadius, APrompt));
    s->FValue1.Default = ADefault;
    s->FValue1.UseDefault = 1;
    Bind(s, AIdRadius, {}, 1);
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepWidthHeight(const std::string& APrompt,
                                                          const std::string& AIdWidth,
                                                          const std::string& AIdHeight,
                                                          bool AKeepAspect) {
    auto s = std::make_unique<TQvGDICommandStepWidthHeight>(FCommand, qgcstWidthHeight, APrompt);
    // Set before Append, which hands back a pointer to the base class.
    s->FKeepAspect = AKeepAspect;
    TQvGDICommandStep* p = Append(std::move(s));
    Bind(p, AIdWidth, AIdHeight);
    return p;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepAngle(const std::string& APrompt,
                                                    const std::string& AIdAngle) {
    auto* s = Append(std::make_unique<TQvGDICommandStepAngle>(FCommand, qgcstAngle, APrompt));
    // Default keeps its initial value here; unlike the start and sweep angles, this step takes
    // none from the caller.
    s->FValue1.UseDefault = 1;
    Bind(s, AIdAngle, {}, 1);
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepStartAngle(const std::string& APrompt,
                                                         const std::string& AIdAngle,
                                                         double ADefault) {
    auto* s =
        Append(std::make_unique<TQvGDICommandStepStartAngle>(FCommand, qgcstStartAngle, APrompt));
    s->FValue1.Default = ADefault;
    s->FValue1.UseDefault = 1;
    Bind(s, AIdAngle, {}, 1);
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepSweepAngle(const std::string& APrompt,
                                                         const std::string& AIdSweepAngle,
                                                         double ADefault) {
    auto* s =
        Append(std::make_unique<TQvGDICommandStepSweepAngle>(FCommand, qgcstSweepAngle, APrompt));
    s->FValue1.Default = ADefault;
    s->FValue1.UseDefault = 1;
    Bind(s, AIdSweepAngle, {}, 1);
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepText(const std::string& APrompt,
                                                   const std::string& AIdText) {
    auto* s = Append(std::make_unique<TQvGDICommandStepText>(FCommand, qgcstText, APrompt));
    s->FValue1.Id = AIdText;
    // The starting answer, shown in the prompt and kept when the user enters nothing.
    s->FText = "Text";
    s->FValue1.UseDefault = 1;
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepSelection(TQvGDISelections* ASelections,
                                                        const std::string& APrompt,
                                                        double ADefault) {
    auto* s = Append(
        std::make_unique<TQvGDICommandStepSelection>(FCommand, ASelections, APrompt, ADefault));
    // The constructor has already set the first default, so the step's own value starts from it.
    Bind(s, {}, {});
    return s;
}

TQvGDICommandStep* TQvGDICommandSteps::AddStepSelectObject(const std::string& APrompt) {
    auto* s = Append(
        std::make_unique<TQvGDICommandStepSelectObject>(FCommand, qgcstSelectObject, APrompt));
    s->FText = "Text";
    return s;
}
