// The editor's vocabulary: the command table with each command's steps, and the objects that
// drawing commands create at their first point.
#include "graphics/editor/QvGDICommands.h"

#include "graphics/editor/QvGDIGearGenerator.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"

#include <algorithm>
#include <cmath>

namespace {

// Largest int32 value. NextStep lowers a step's repeat count by one per point and stays on that
// step while the count is at least 1, so a step given this count stays current until the command
// is ended from outside.
constexpr int32_t kRepeatForever = 2147483647;

// The three box patterns: first corner or x/y, then width and height or second corner.
void AddBoxSteps(TQvGDICommand* c, char APattern) {
    // Pattern 'C' binds the corner to the object's x and y values, the others to its first
    // coordinate. Pattern 'B' differs from 'A' in the prompt alone: the second step is still a
    // width and height step bound to width and height, even though the text asks for a corner. The
    // ids must exist on the created object, or ResolveValue throws.
    TQvGDICommandSteps& s = c->Steps();
    if (APattern == 'C')
        s.AddStepPlace("Enter first corner <X>,<Y>", "x", "y");
    else
        s.AddStepPlace("Enter first corner <X>,<Y>", "coords[0].x", "coords[0].y");
    if (APattern == 'B')
        s.AddStepWidthHeight("Enter second corner <X>,<Y>", "width", "height");
    else
        s.AddStepWidthHeight("Enter width and height <Width>,<Height>", "width", "height");
}

// Appends the two angle steps, so it has to be called after the centre and radius steps for the
// prompts to come in that order. AStart and ASweep are passed on as the steps' own numbers; the
// callers here use 225 and 270.
void AddArcSteps(TQvGDICommand* c, double AStart, double ASweep) {
    c->Steps().AddStepStartAngle("Enter arc start angle", "startangle", AStart);
    c->Steps().AddStepSweepAngle("Enter arc sweep angle", "sweepangle", ASweep);
}

bool HasFill(TQvGDIObject* o) {
    return dynamic_cast<TQvGDIFillObject*>(o) != nullptr;
}

} // namespace

// The returned pointer is borrowed: FCommands owns the command through a unique_ptr. Because the
// command itself lives on the heap, the pointer stays valid when the vector grows or is sorted,
// and lasts until AddCommands clears the table.
TQvGDICommand* TQvGDICommandProcessor::AddCommand(TQvGDICommandType AType, const char* ACmd,
                                                  const char* AShortCmd, const char* ADescription,
                                                  const char* ADisplay) {
    FCommands.push_back(
        std::make_unique<TQvGDICommand>(this, AType, ACmd, AShortCmd, ADescription, ADisplay));
    return FCommands.back().get();
}

// Same ownership as AddCommand, but makes a command that holds a list of segment commands. The
// path command is the one that needs it.
TQvGDICommand* TQvGDICommandProcessor::AddSubCommand(TQvGDICommandType AType, const char* ACmd,
                                                     const char* AShortCmd,
                                                     const char* ADescription,
                                                     const char* ADisplay) {
    FCommands.push_back(
        std::make_unique<TQvGDISubCommand>(this, AType, ACmd, AShortCmd, ADescription, ADisplay));
    return FCommands.back().get();
}

// Rebuilds the whole table. Clearing destroys the old commands, so this must not run while
// FCurrent or FLast points at one of them; the constructor calls it before any command can have
// started.
void TQvGDICommandProcessor::AddCommands() {
    FCommands.clear();
    AddDrawCommands();
    AddControlCommands();
    AddPathCommand();
    AddEditCommands();
    AddSystemCommands();
    // The sorted order is what DoHelp prints and what Find searches, ignoring case. A stable sort
    // keeps commands with equal names in the order they were added: of the two named Grid, the one
    // from AddControlCommands stays ahead of the one from AddSystemCommands, so Find returns it
    // for that name.
    std::stable_sort(FCommands.begin(), FCommands.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(
            a->Cmd().begin(), a->Cmd().end(), b->Cmd().begin(), b->Cmd().end(), [](char x, char y) {
                // The cast matters for characters above 127: tolower has undefined behaviour for
                // negative values other than EOF, and char may be signed.
                return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
            });
    });
}

// Steps are asked in the order they are added. A step with ids is tied to the values of those
// names on the new object by ResolveValues; a step without ids keeps its answer to itself, and
// other code reads it by index. Moving a step therefore also means checking the Items(n) calls in
// CreateObject, HandlePolyNSidesRadius and CheckCopies.
void TQvGDICommandProcessor::AddDrawCommands() {
    TQvGDICommand* c =
        AddCommand(qgctInsertLine, "Line", "L", "Create a line between two points", "Line");
    c->Steps().AddStepPlace("Enter first point <X>,<Y>", "coords[0].x", "coords[0].y");
    c->Steps().AddStepCoord("Enter second point <X>,<Y>", "coords[1].x", "coords[1].y");
    AddBoxSteps(AddCommand(qgctInsertRect, "Rectangle", "R", "Create a rectangle", "Rectangle"),
                'A');
    AddBoxSteps(AddCommand(qgctInsertRoundedRect, "RoundedRectangle", "RR",
                           "Create a rounded rectangle", "Rounded rectangle"),
                'B');
    // The braced list needs entries of one type. Each tuple deduces to the command type and four
    // const char pointers, so an entry with a std::string or a missing field would not compile.
    for (auto [type, name, shortcut, help, display] :
         {std::tuple{qgctInsertPolyline, "Polyline", "PL", "Create a line between multiple points",
                     "Polyline"},
          std::tuple{qgctInsertPolygon, "Polygon", "PG", "Create a polygon object", "Polygon"}}) {
        c = AddCommand(type, name, shortcut, help, display);
        c->Steps().AddStepPlace("Enter first point <X>,<Y>", "coords[0].x", "coords[0].y");
        // The repeated step starts on coords[1], which exists because CreateObject makes these
        // objects with two points. When points are taken back, Undo and RemoveRubberBand tie the
        // step to the coordinate that is then last.
        c->Steps().AddStepCoord("Enter next point <X>,<Y> Escape to end.", "coords[1].x",
                                "coords[1].y", kRepeatForever);
    }
    c = AddCommand(qgctInsertPolyNSides, "PolygonNSides", "PN", "Create a N sides polygon",
                   "Polygon N sides");
    // The number of sides comes first because CreateObject reads it from step 0 when the polygon
    // is made. Centre and radius are steps 1 and 2 and carry no ids, since HandlePolyNSidesRadius
    // computes the corners from them instead of storing them in the object.
    c->Steps().AddStep(qgcstPositiveInteger, "Enter number of sides", 5, 3, 1000);
    c->Steps().AddStepPlace("Enter polygon center point <X>,<Y>");
    c->Steps().AddStepRadius("Enter polygon radius (<R>).", "", 50);
    c = AddCommand(qgctInsertCircle, "Circle", "C", "Create a circle", "Circle");
    c->Steps().AddStepPlace("Enter circle center point <X>,<Y>", "coords[0].x", "coords[0].y");
    c->Steps().AddStepRadius("Enter circle radius (<R>).", "r", 50);
    c = AddCommand(qgctInsertCircle3pt, "Circle3", "C3", "Create a 3 points circle",
                   "Circle 3 points");
    // No ids here: the three points are not values of a circle, which has a centre and a radius.
    // The steps hold the points, and CurrStepMove fits the circle to them once the third step,
    // index 2, is current.
    c->Steps().AddStepPlace("Enter circle first point <X>,<Y>");
    c->Steps().AddStepCoord("Enter circle second point <X>,<Y>");
    c->Steps().AddStepCoord("Enter circle third point <X>,<Y>");
    c = AddCommand(qgctInsertEllipse, "Ellipse", "E", "Create an ellipse", "Ellipse");
    c->Steps().AddStepPlace("Enter first corner <X>,<Y>", "coords[0].x", "coords[0].y");
    c->Steps().AddStepCoord("Enter second corner <X>,<Y>", "coords[1].x", "coords[1].y");
    c = AddCommand(qgctInsertArc, "Arc", "A", "Create an arc", "Arc");
    c->Steps().AddStepPlace("Enter arc center point <X>,<Y>", "coords[0].x", "coords[0].y");
    c->Steps().AddStepRadius("Enter arc radius", "r", 50);
    AddArcSteps(c, 225, 270);
    c = AddCommand(qgctInsertArcR2, "Arc2", "A2", "Create a 2 radius arc", "Arc, 2 radius");
    c->Steps().AddStepPlace("Enter arc center point <X>,<Y>", "coords[0].x", "coords[0].y");
    c->Steps().AddStepRadius("Enter arc first radius", "r", 50);
    // The second radius has its own id, r2, so that both radius steps can write to the same arc
    // without overwriting each other.
    c->Steps().AddStepRadius("Enter arc second radius", "r2", 75);
    AddArcSteps(c, 225, 270);
    c = AddCommand(qgctInsertImage, "Image", "IM", "Insert a cat image", "Image");
    // The file name has to be the first step. StartCommand asks for it before any click, and
    // CreateObject reads it from step 0 when the point is placed. An empty answer ends the command
    // with no image made.
    c->Steps().AddStep(qgcstFilename, "Enter filename");
    c->Steps().AddStepPlace("Enter image coords <X>,<Y>", "coords[0].x", "coords[0].y");
    c = AddCommand(qgctInsertText, "Text", "T", "Insert text", "Text");
    // The text is typed while no object exists yet. It waits in the step until InitPlace creates
    // the object, and ResolveValue then copies it into the object's text value.
    c->Steps().AddStepText("Enter text", "text");
    c->Steps().AddStepPlace("Enter text point <X>,<Y>", "coords[0].x", "coords[0].y");
    c = AddCommand(qgctInsertArcScale, "ArcScale", "AS", "Create an arc scale", "Arc scale");
    c->Steps().AddStepPlace("Enter arc center point <X>,<Y>", "coords[0].x", "coords[0].y");
    c->Steps().AddStepRadius("Enter radius", "r", 100);
    AddArcSteps(c, 225, 270);
    AddBoxSteps(
        AddCommand(qgctInsertLinScale, "LinScale", "LS", "Create a linear scale", "Linear scale"),
        'B');
    AddBoxSteps(AddCommand(qgctInsertScrollScale, "ScrollScale", "SS", "Create a scroll scale",
                           "Scroll scale"),
                'B');
    AddBoxSteps(AddCommand(qgctInsertLayout, "Layout", "Lay", "Create a layout object", "Layout"),
                'C');
    AddBoxSteps(AddCommand(qgctInsertBitmapGroup, "Bitmap group", "BG", "Create a bitmap group",
                           "Bitmap group"),
                'C');
    // Group and UnGroup have no steps, so StartCommand carries them out at once and they never
    // become the running command.
    AddCommand(qgctInsertGroup, "Group", "G", "Create a group of selected objects", "Group");
    AddCommand(qgctInsertUnGroup, "UnGroup", "UG", "Split selected group", "Un group");
    c = AddCommand(qgctInsertGear, "Gear", "Gear", "Create a gear", "Gear");
    // Diameter is step 0 and teeth step 1. Both come before the centre because CreateObject
    // generates the whole gear from them at the moment it is placed.
    c->Steps().AddStep(qgcstPositiveValue, "Enter diameter", 100);
    c->Steps().AddStep(qgcstPositiveInteger, "Enter teeth", 10, 4, 10000);
    // The gear is a group without a point of its own: the centre is a value of the step.
    c->Steps().AddStepPlace("Enter gear center <X>,<Y>");
    // Counts as an insert command but creates nothing: InitPlace returns early for it, and the
    // point stays in the step.
    c = AddCommand(qgctInsertPivot, "Pivot", "Piv", "Set pivot point for object", "Pivot point");
    c->Steps().AddStepPlace("Enter pivot point <X>,<Y>");
    AddCommand(qgctInsertFunction, "Function", "FN", "Add a function object", "Function");
}

// The prompts differ by pattern: grid and chart ask for a second corner, the other controls for a
// width and height. In both cases the object gets its position through coords[0] and its size
// through width and height.
void TQvGDICommandProcessor::AddControlCommands() {
    AddBoxSteps(AddCommand(qgctInsertControl, "Control", "Ctrl", "Create a control", "Control"),
                'A');
    AddBoxSteps(AddCommand(qgctInsertGrid, "Grid", "Grid", "Create a grid", "Grid"), 'B');
    AddBoxSteps(AddCommand(qgctInsertChart, "Chart", "Chart", "Create a chart", "Chart"), 'B');
    for (auto [type, name, shortcut, help, display] :
         {std::tuple{qgctInsertCtrlButton, "Button", "CTB", "Create a Button control", "Button"},
          std::tuple{qgctInsertCtrlCheckBox, "Check box", "CTC", "Create a Check box control",
                     "Check box"},
          std::tuple{qgctInsertCtrlEdit, "Edit", "CTE", "Create a Edit control", "Edit"},
          std::tuple{qgctInsertCtrlSpinEdit, "SpinEdit", "CTSE", "Create a Spin edit control",
                     "Spin edit"},
          std::tuple{qgctInsertCtrlListBox, "List box", "CTB", "Create a List box control",
                     "List box"},
          std::tuple{qgctInsertCtrlVListBox, "Virtual list box", "VTB",
                     "Create a Virtual list box control", "Virtual list box"},
          std::tuple{qgctInsertCtrlSpinSelect, "Spin select", "CSS", "Create a Spin select control",
                     "Spin select"},
          std::tuple{qgctInsertCtrlBarCode, "Barcode", "CTBC", "Create a Barcode control",
                     "Barcode"}})
        AddBoxSteps(AddCommand(type, name, shortcut, help, display), 'A');
}

// The outer command has a single step for the first point. Once the path object exists,
// TQvGDISubCommand answers with the steps of the current segment command instead, so the lists
// below take over the prompts. Move must stay the first segment, since Init starts at index 0.
void TQvGDICommandProcessor::AddPathCommand() {
    TQvGDICommand* c = AddSubCommand(
        qgctInsertPath, "Path", "P",
        "Create a path. (M)ove, (L)ine, (A)rc, (B)ezier, (Q)uadratic bezier, (C)lose.", "Path");
    c->Steps().AddStepPlace("Move. Enter first point <X>,<Y>", "coords[0].x", "coords[0].y");
    // The move segment follows the cursor like the others (its point is the path's own).
    c->AddSubCommand(qgctSubPathMove, "Move", "M", "Move to")
        ->Steps()
        .AddStepPath("Move. Enter first point <X>,<Y>");
    c->AddSubCommand(qgctSubPathLine, "Line", "L", "Line path segment")
        ->Steps()
        .AddStepPath("Line. Enter next point <X>,<Y>");
    // The end point is asked before the two control points, so the curve can follow the cursor
    // from the start. NextStep relies on this count: index 2 means the last control point was
    // given and a new curve begins.
    TQvGDICommand* b =
        c->AddSubCommand(qgctSubPathBezier, "Bezier", "B", "Bezier curve path segment");
    b->Steps().AddStepPath("Bezier. Enter end point <X>,<Y>");
    b->Steps().AddStepPath("Bezier. Enter first control point <X>,<Y>");
    b->Steps().AddStepPath("Bezier. Enter second control point <X>,<Y>");
    // Same order with one control point, so the curve is complete at index 1 instead of 2. Adding
    // or removing a step here means changing that test in NextStep.
    TQvGDICommand* q =
        c->AddSubCommand(qgctSubPathQBezier, "QBezier", "Q", "Qubic bezier curve path segment");
    q->Steps().AddStepPath("QBezier. Enter end point <X>,<Y>");
    q->Steps().AddStepPath("QBezier. Enter control point <X>,<Y>");
    c->AddSubCommand(qgctSubPathArc, "Arc", "A", "Arc path segment")
        ->Steps()
        .AddStepPath("Arc. Enter next point <X>,<Y>");
    // Closing needs no point and has no steps. TryAnswer finishes the command as soon as this
    // segment is chosen.
    c->AddSubCommand(qgctSubPathClose, "Close", "C", "Close path");
}

// Edit commands work on the selection: Init refuses to start them while it is empty. Their steps
// have no object of their own to write to, so ids are left empty and the answers are kept in the
// steps.
void TQvGDICommandProcessor::AddEditCommands() {
    TQvGDICommand* c = AddCommand(qgctEditMove, "Move", "M", "Move object");
    c->Steps().AddStepSelection(FSelections, "Enter distance", 0);
    c = AddCommand(qgctEditFillet, "Fillet", "FI", "Fillet path corners");
    c->Steps().AddStepSelection(FSelections, "Enter fillet distance", 20);
    c = AddCommand(qgctEditChamfer, "Chamfer", "CH", "Chamfer path corners");
    c->Steps().AddStepSelection(FSelections, "Enter chamfer distance", 20);
    c = AddCommand(qgctEditRectArray, "RectArray", "RA", "Rectangular array of objects");
    // Columns must stay step 0 and rows step 1. While rows are being entered, CheckCopies
    // multiplies them by the value of step 0.
    c->Steps().AddStep(qgcstPositiveInteger, "Enter number of columns", 5);
    c->Steps().AddStep(qgcstPositiveInteger, "Enter number of rows", 5);
    c->Steps().AddStepPlace("Enter array start <X>,<Y>");
    c->Steps().AddStepWidthHeight("Enter size <Width>,<Height>", "", "");
    c = AddCommand(qgctEditPolarArray, "PolarArray", "PA", "Polar array of objects");
    // The number of objects must stay step 0, because CheckCopies tests the limit for this command
    // only at that index.
    c->Steps().AddStep(qgcstPositiveValue, "Enter number of objects", 5);
    c->Steps().AddStepBoolean("Rotate objects", true);
    c->Steps().AddStepPlace("Enter array center point <X>,<Y>");
    c->Steps().AddStepRadius("Enter array radius", "", 100);
    // Starting at 0 with a sweep of 360 spreads the array over the full circle unless the user
    // enters something else.
    c->Steps().AddStepStartAngle("Enter arc start angle", "", 0);
    c->Steps().AddStepSweepAngle("Enter arc sweep angle", "", 360);
    c = AddCommand(qgctEditMirror, "Mirror", "M", "Mirror objects");
    c->Steps().AddStepBoolean("Delete source objects", false);
    c->Steps().AddStepPlace("Enter first point of mirror line <X>,<Y>");
    c->Steps().AddStepCoord("Enter second point of mirror line <X>,<Y>");
    c = AddCommand(qgctEditRotate, "Rotate", "R", "Rotate objects");
    c->Steps().AddStepPlace("Enter rotation center <X>,<Y>");
    c->Steps().AddStepStartAngle("Enter rotation angle ", "", 180);
    c = AddCommand(qgctEditScale, "Scale", "S", "Scale object");
    c->Steps().AddStep(qgcstPositiveValue, "Enter scale value %", 200);
    // Asks nothing. After the percentage is entered, NextStep moves here and Done reports true
    // because of the step's kind, so the command ends at once. FinishCommand then calls the end
    // hook of this last step, not that of the percentage step.
    c->Steps().AddStep(qgcstDone, "");
    c = AddCommand(qgctEditPointer, "Pointer", "PT", "Set pointer for scale object");
    c->Steps().AddStepSelectObject("Select a pointer object with pivot point");
}

// None of these has steps, so starting one never leaves a command running. Undo and Delete are
// carried out in StartCommand and Help in TryCommand. The key names are ordinary shortcuts to
// Find, so typing del gives Delete.
void TQvGDICommandProcessor::AddSystemCommands() {
    for (auto [type, name, shortcut, help] :
         {std::tuple{qgctHelp, "Help", "?", "Available commands"},
          std::tuple{qgctSysEditUndo, "Undo", "Ctrl+Z", "Undo edit"},
          std::tuple{qgctSysEditDelete, "Delete", "Del", "Delete selected objects"},
          std::tuple{qgctSysEditEditObject, "EditObj", "F3",
                     "Edit selected object in structure tree"},
          std::tuple{qgctSysEditGrid, "Grid", "F7", "Show grid"},
          std::tuple{qgctSysEditSnap, "Snap", "F9", "Snap to grid"},
          std::tuple{qgctSysEditOrtho, "Ortho", "F8", "Ortho mode"},
          std::tuple{qgctViewZoomIn, "Zoom", "PageDown", "Zoom in"},
          std::tuple{qgctViewZoomOut, "ZoomOut", "PageUp", "Zoom out"},
          std::tuple{qgctViewPanLeft, "PanLeft", "Ctrl+Arrow left", "Pan left"},
          std::tuple{qgctViewPanRight, "PanRight", "Ctrl+Arrow right", "Pan right"},
          std::tuple{qgctViewPanUp, "PanUp", "Ctrl+Arrow up", "Pan up"},
          std::tuple{qgctViewPanDown, "PanDown", "Ctrl+Arrow down", "Pan down"}})
        AddCommand(type, name, shortcut, help);
}

// ---- Objects of the drawing commands ---------------------------------------------------------

namespace {

// Gives a new scale two ticks, both set to leading alignment when ALeading is true. It hands the
// scale back as a plain object so that CreateObject can create, equip and return it in one
// expression.
TQvGDIObject* AddScaleTicks(TQvGDIScaleObject* AScale, bool ALeading) {
    for (int i = 0; i < 2; ++i) {
        TQvGDITick* t = AScale->Ticks().Add();
        if (ALeading && t) t->Align->SetValueEnum(qgaLeading);
    }
    return AScale;
}

// Makes the object with a provisional size at the origin; InitPlace then ties the steps to it and
// moves it to the point. Answers to steps before the place step are already there and are read by
// index. The object is added to G, which is also where FreeObject deletes it from. Null means the
// kind has no object to create.
TQvGDIObject* CreateObject(TQvGDICommand& C, TQvGDIGroupObject* G) {
    switch (C.Type_()) {
    case qgctInsertLine:
        return G->AddLine();
    case qgctInsertRect:
        return G->AddRect(0, 0, 25, 25);
    case qgctInsertRoundedRect:
        return G->AddRoundedRect(0, 0, 25, 25, 5, 5);
    case qgctInsertCircle:
        return G->AddCircle(0, 0, 25);
    case qgctInsertCircle3pt: {
        TQvGDICircleObject* c = G->AddCircle(0, 0, 25);
        // One point does not define a circle, so it stays hidden until the third point is being
        // entered and a circle can be fitted.
        c->Visible()->SetAsBoolean(false);
        return c;
    }
    case qgctInsertEllipse:
        return G->AddEllipse();
    case qgctInsertArc:
        return G->AddArc(0, 0, 25, 0, 0);
    case qgctInsertArcR2:
        return G->AddArcR2(0, 0, 0, 25, 0, 0);
    case qgctInsertPolyline:
        // Two points from the start: the one just placed and one that follows the cursor.
        return G->AddPolyline(2);
    case qgctInsertPolygon:
        return G->AddPolygon(2);
    case qgctInsertPolyNSides:
        return G->AddPolygonNSides(0, 0, 50, C.Steps().Items(0)->AsInteger());
    case qgctInsertImage:
        return G->AddImage(0, 0, C.Steps().Items(0)->Text());
    case qgctInsertText:
        return G->AddText();
    case qgctInsertArcScale:
        return AddScaleTicks(G->AddArcScale(0, 0, 100, 225, 270), false);
    case qgctInsertLinScale:
        return AddScaleTicks(G->AddLineScale(0, 0, 25, 100), true);
    case qgctInsertScrollScale:
        return G->AddScrollScale(0, 0, 25, 100);
    case qgctInsertLayout:
        return G->AddLayout(0, 0, 25, 100);
    case qgctInsertBitmapGroup:
        return G->AddBitmapGroup(0, 0, 25, 100);
    case qgctInsertControl:
        return G->AddControl(0, 0, 25, 25);
    case qgctInsertGrid:
        return G->AddGrid(0, 0, 25, 25);
    case qgctInsertChart: {
        TQvGDIChartObject* chart = G->AddChart(0, 0, 25, 25);
        // A new chart starts with one bar series marked as default. Add may return null, and the
        // chart is then returned without it.
        if (TQvGDIChartSerie* s = chart->Series().Add(qgskBar)) s->SetDefault(true);
        return chart;
    }
    case qgctInsertGear:
        // Teeth come from step 1 and the diameter from step 0, halved because the generator works
        // with a radius: an entered diameter of 100 passes 50.
        return QvGDIGenerateGear(G, C.Steps().Items(1)->AsInteger(),
                                 C.Steps().Items(0)->AsFloat() * 0.5, false, 27);
    case qgctInsertCtrlButton:
        return G->AddCtrlButton(0, 0, 25, 15);
    case qgctInsertCtrlEdit:
        return G->AddCtrlEdit(0, 0, 25, 15);
    case qgctInsertCtrlSpinEdit:
        return G->AddCtrlSpinEdit(0, 0, 25, 15);
    case qgctInsertCtrlBarCode:
        return G->AddCtrlBarCode(0, 0, 25, 15);
    case qgctInsertCtrlCheckBox:
        return G->AddCtrlCheckBox(0, 0, 15, 15);
    case qgctInsertCtrlListBox:
        return G->AddCtrlListBox(0, 0, 25, 50);
    case qgctInsertCtrlVListBox:
        return G->AddCtrlVirtualListBox(0, 0, 25, 50);
    case qgctInsertCtrlSpinSelect:
        return G->AddCtrlSpinSelect(0, 0, 15, 50);
    default:
        // Reached by kinds such as Group or Function, which do not start from a point. InitPlace
        // turns the null into an exception.
        return nullptr;
    }
}

} // namespace

// Creates the object when the first point is given. The order counts: FObject is set before
// ResolveValues, so if an id is unknown and that throws, FailCommand can still find the half-made
// object and delete it.
void TQvGDICommand::InitPlace(double AX, double AY) {
    if (!IsInsert() || FType == qgctInsertPivot) return; // edit kinds and the pivot keep values
    // CurrGroup is null when TryCommand was given no group. Throwing here, before anything is
    // created, leaves nothing to undo.
    TQvGDIGroupObject* group = FOwner->CurrGroup();
    if (!group) throw QvGDIException("No drawing to draw in");
    FObject = CreateObject(*this, group);
    if (!FObject) throw QvGDIException("__TODO__");
    ResolveValues();
    if (dynamic_cast<TQvGDIGroupObject*>(FObject)) {
        // groups carry no colours of their own: their children keep theirs
    } else if (auto* f = dynamic_cast<TQvGDIFillObject*>(FObject); f && HasFill(FObject)) {
        // A fill object has an outline as well, so both default colours are set here. The branch
        // below serves objects that have a stroke but no fill.
        f->Fill()->Color()->SetValue(FOwner->DefFillColor());
        f->Stroke()->Color()->SetValue(FOwner->DefStrokeColor());
    } else if (auto* s = dynamic_cast<TQvGDIStrokeObject*>(FObject)) {
        s->Stroke()->Color()->SetValue(FOwner->DefStrokeColor());
    }
    // The object was built around the origin, so the point is also the distance to move: a circle
    // made at 0,0 ends up with its centre at 30,40 for a click there.
    FObject->Move(AX, AY);
}
