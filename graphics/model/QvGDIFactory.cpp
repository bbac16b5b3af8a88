// The group's factories and making objects by kind.
#include "graphics/model/QvGDIFactory.h"

#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"

// Makes drawing objects and hands them to a group. The switch turns an existing object's kind into
// a new object that is in no child list, while the group's Add methods return a raw pointer to an
// object the group has taken over through AddNew. Add methods without geometry go through Make,
// which builds in the group's arena. Those with geometry either start from such a bare object,
// which is then already a child while its values are set, or fill a unique_ptr first and call
// AddNew last. Small helpers set stroke, fill and box, so what an overload does not set stays as
// the constructor left it.
std::unique_ptr<TQvGDIObject> QvGDICreateObjectLike(const TQvGDIObject* AObject, TQvGDIManager* m,
                                                    TQvGDIGroupObject* g) {
    // Only the kind, and for two kinds the number of points, is read from AObject. No coordinates,
    // colours or other values are copied, so the result has the start values of its constructor
    // and the caller has to assign the rest.
    switch (AObject->Type()) {
    case qgotUse:
        return std::make_unique<TQvGDIUseObject>(m, g);
    case qgotGroup:
        return std::make_unique<TQvGDIGroupObject>(m, g);
    case qgotBrush:
        return std::make_unique<TQvGDIBrushObject>(m, g);
    case qgotLine:
        return std::make_unique<TQvGDILineObject>(m, g);
    case qgotRect:
        return std::make_unique<TQvGDIRectObject>(m, g);
    case qgotRoundRect:
        return std::make_unique<TQvGDIRoundRectObject>(m, g);
    case qgotEllipse:
        return std::make_unique<TQvGDIEllipseObject>(m, g);
    case qgotCircle:
        return std::make_unique<TQvGDICircleObject>(m, g);
    case qgotArcR2:
        return std::make_unique<TQvGDIArcR2Object>(m, g);
    case qgotPolyline:
        // The cast is unchecked and relies on the kind: an object that reports qgotPolyline must
        // derive from TQvGDICoordObject. A source with 5 points gives a new polyline constructed
        // with size 5, ready to receive the source's coordinates.
        return std::make_unique<TQvGDIPolylineObject>(
            m, g, static_cast<const TQvGDICoordObject*>(AObject)->Count());
    case qgotPolygon:
        // The polygon follows the polyline: the size has to be passed at construction, because
        // nothing later in this function would adjust the number of points.
        return std::make_unique<TQvGDIPolygonObject>(
            m, g, static_cast<const TQvGDICoordObject*>(AObject)->Count());
    case qgotPath:
        return std::make_unique<TQvGDIPathObject>(m, g);
    case qgotText:
        return std::make_unique<TQvGDITextObject>(m, g);
    case qgotImage:
        return std::make_unique<TQvGDIImageObject>(m, g);
    case qgotLayout:
        return std::make_unique<TQvGDILayoutObject>(m, g);
    case qgotBitmapGroup:
        return std::make_unique<TQvGDIBitmapGroupObject>(m, g);
    case qgotControl:
        return std::make_unique<TQvGDIControlObject>(m, g);
    case qgotTextRect:
        return std::make_unique<TQvGDITextRectObject>(m, g);
    case qgotArcScale:
        return std::make_unique<TQvGDIArcScaleObject>(m, g);
    case qgotCtrlBarCode:
        return std::make_unique<TQvGDICtrlBarCodeObject>(m, g);
    default:
        throw QvGDIException("__TODO__");
    }
}

// ---- Bare factories --------------------------------------------------------------------------

namespace {
// The shared way of the bare factories: construct, note the value count, then add. Extra arguments
// follow the manager and the group in the constructor call, so Make<TQvGDIPolylineObject>(this, 5)
// calls the constructor with (manager, group, 5).
template <class T, class... A> T* Make(TQvGDIGroupObject* AGroup, A&&... AArgs) {
    // A kind with a member of stricter alignment, such as alignas(16), would be misplaced by the
    // arena; this stops it at compile time.
    static_assert(alignof(T) <= 8, "the arena aligns to 8 bytes");
    // In the arena of the group's drawing, where its values are. Until it is added nothing
    // observes the new object: its start values need no change cycle.
    std::unique_ptr<T> object;
    {
        // The scope lives only inside the inner braces. It has ended by the time the count is
        // noted and AddNew runs, so adding the object to the group is not part of the building
        // phase.
        TQvGDIManagerIntf::TBuildScope building(AGroup->Manager());
        // The arena goes to the class's own operator new, which std::make_unique has no way to
        // pass on. The unique_ptr takes the object at once, so an exception before the move into
        // AddNew still destroys it.
        object.reset(new (AGroup->ValueArena())
                         T(AGroup->Manager(), AGroup, std::forward<A>(AArgs)...));
    }
    // A group may have no manager, and then the count is skipped. It is read after construction so
    // that it includes the values the constructors made, and it is filed under the kind the object
    // reports rather than under T, since one class can serve several kinds.
    if (TQvGDIManager* m = AGroup->Manager())
        m->NoteValueCount(object->Type(), object->ValueCount());
    // The move leaves the local pointer empty. From here on the caller works with the raw pointer
    // that AddNew returns, which keeps the concrete type T.
    return AGroup->AddNew(std::move(object));
}

// Takes the stroke level of the class chain, so shapes with a fill, a font or markers can be
// passed as well. Both colour and width are overwritten; factories that want the start width set
// the colour alone.
void SetStroke(TQvGDIStrokeObject* AObject, uint32_t AColor, double AWidth) {
    AObject->Stroke()->Color()->SetAsInteger(static_cast<int32_t>(AColor));
    AObject->Stroke()->Width()->SetAsFloat(AWidth);
}

// The colour as it stands: through a signed integer, "none" (0xFF000000) would widen into
// another colour.
void SetFill(TQvGDIFillObject* AObject, uint32_t AColor) {
    // As a signed 32-bit integer 0xFF000000 is -16777216, and widened to 64 bits it becomes
    // 0xFFFFFFFFFF000000, which no longer equals NoColor. Passing the unsigned value on directly
    // avoids that.
    AObject->Fill()->Color()->SetValue(AColor);
}

// Point 0, width and height of an object placed by a box (rectangle, area group, line scale).
template <class T> void SetBox(T* AObject, double AX, double AY, double AWidth, double AHeight) {
    // The box is kept as a corner and a size, not as two corners: x 10, y 20, width 30, height 40
    // stores point 0 at (10, 20) and the sizes 30 and 40. The right edge at 40 is stored nowhere.
    // T needs SetCoords, Width and Height; an ellipse is placed by two points instead.
    AObject->SetCoords(0, AX, AY);
    AObject->Width()->SetAsFloat(AWidth);
    AObject->Height()->SetAsFloat(AHeight);
}

// Black is plain zero, so zero cannot stand for "not painted"; that is what NoColor is for.
constexpr uint32_t Black = 0;
constexpr uint32_t NoColor = 0xFF000000;
} // namespace

// The factories without geometry return an object that is already a child of this group but still
// has its start values. Callers, among them the overloads further down, fill it in afterwards.
TQvGDIGroupObject* TQvGDIGroupObject::AddGroup() {
    return Make<TQvGDIGroupObject>(this);
}
TQvGDISvgObject* TQvGDIGroupObject::AddSvg() {
    return Make<TQvGDISvgObject>(this);
}
TQvGDIClipRectObject* TQvGDIGroupObject::AddClipRect() {
    return Make<TQvGDIClipRectObject>(this);
}
TQvGDIClipPathObject* TQvGDIGroupObject::AddClipPath() {
    return Make<TQvGDIClipPathObject>(this, false);
}
TQvGDILineObject* TQvGDIGroupObject::AddLine() {
    return Make<TQvGDILineObject>(this);
}
TQvGDIRectObject* TQvGDIGroupObject::AddRect() {
    return Make<TQvGDIRectObject>(this);
}
TQvGDIRoundRectObject* TQvGDIGroupObject::AddRoundedRect() {
    return Make<TQvGDIRoundRectObject>(this);
}
TQvGDICircleObject* TQvGDIGroupObject::AddCircle() {
    return Make<TQvGDICircleObject>(this);
}
TQvGDIEllipseObject* TQvGDIGroupObject::AddEllipse() {
    return Make<TQvGDIEllipseObject>(this);
}
TQvGDITestDebugObject* TQvGDIGroupObject::AddTestDebug() {
    return Make<TQvGDITestDebugObject>(this);
}
TQvGDIArcObject* TQvGDIGroupObject::AddArc() {
    return Make<TQvGDIArcObject>(this);
}
TQvGDIArcR2Object* TQvGDIGroupObject::AddArcR2() {
    return Make<TQvGDIArcR2Object>(this);
}
TQvGDIPathObject* TQvGDIGroupObject::AddPath() {
    return Make<TQvGDIPathObject>(this);
}
TQvGDIPatternObject* TQvGDIGroupObject::AddPattern() {
    return Make<TQvGDIPatternObject>(this);
}
TQvGDITextObject* TQvGDIGroupObject::AddText() {
    return Make<TQvGDITextObject>(this);
}
TQvGDIZeroTextObject* TQvGDIGroupObject::AddZeroText() {
    return Make<TQvGDIZeroTextObject>(this);
}
TQvGDITextPathObject* TQvGDIGroupObject::AddTextPath() {
    return Make<TQvGDITextPathObject>(this);
}
TQvGDITextRectObject* TQvGDIGroupObject::AddTextRect() {
    return Make<TQvGDITextRectObject>(this);
}
TQvGDIFunctionObject* TQvGDIGroupObject::AddFunction() {
    return Make<TQvGDIFunctionObject>(this);
}
TQvGDIUseObject* TQvGDIGroupObject::AddUse() {
    return Make<TQvGDIUseObject>(this);
}
// Make passes just the manager and the group, so the constructor's default kind qgotView applies.
TQvGDIViewObject* TQvGDIGroupObject::AddView() {
    return Make<TQvGDIViewObject>(this);
}
TQvGDILayoutObject* TQvGDIGroupObject::AddLayout() {
    return Make<TQvGDILayoutObject>(this);
}
TQvGDIBitmapGroupObject* TQvGDIGroupObject::AddBitmapGroup() {
    return Make<TQvGDIBitmapGroupObject>(this);
}
TQvGDIBrushObject* TQvGDIGroupObject::AddBrush() {
    return Make<TQvGDIBrushObject>(this);
}
TQvGDIControlObject* TQvGDIGroupObject::AddControl() {
    return Make<TQvGDIControlObject>(this);
}
TQvGDIImageObject* TQvGDIGroupObject::AddImage() {
    return Make<TQvGDIImageObject>(this);
}
// The shared pointer is moved through Make into the constructor call, so the image shares the
// bitmap with its other holders instead of getting pixels of its own.
TQvGDIImageObject* TQvGDIGroupObject::AddImage(std::shared_ptr<TQvGDIBitmap> ABitmap) {
    return Make<TQvGDIImageObject>(this, std::move(ABitmap));
}

TQvGDIImageObject* TQvGDIGroupObject::AddImage(double AX, double AY, const std::string& AFilename) {
    const TQvGDIBitmapServices& services = QvGDIBitmapServices();
    // Both services are needed, one to read the file and one to learn its size. The test comes
    // before anything is loaded or created, so the exception leaves the group unchanged.
    if (!services.Load || !services.Info) throw QvGDIException("No bitmap support");
    std::shared_ptr<TQvGDIBitmap> bitmap = services.Load(AFilename);
    int32_t w = 0, h = 0;
    std::string name;
    // Info has to run while this function still holds the bitmap, because the next statement moves
    // the pointer away. The name is required by the call but not used afterwards.
    services.Info(*bitmap, w, h, name);
    auto image = std::make_unique<TQvGDIImageObject>(FManager, this, std::move(bitmap));
    // The image gets the size reported for the bitmap, one unit per pixel: a 640 by 480 file gives
    // width 640 and height 480 with its corner at (AX, AY).
    SetBox(image.get(), AX, AY, w, h);
    return AddNew(std::move(image));
}

// ASize fixes the number of points at construction. The star factories pass 0, because AddStar
// supplies the points itself.
TQvGDIPolylineObject* TQvGDIGroupObject::AddPolyline(int ASize) {
    return Make<TQvGDIPolylineObject>(this, ASize);
}
TQvGDIPolygonObject* TQvGDIGroupObject::AddPolygon(int ASize) {
    return Make<TQvGDIPolygonObject>(this, ASize);
}

TQvGDIMarkerDefObject* TQvGDIGroupObject::AddMarker(const std::string& AId) {
    auto marker = std::make_unique<TQvGDIMarkerDefObject>(FManager, this);
    // The id is set before AddNew, so whatever adding does with the object already sees its final
    // id. Keep this order; the same holds for symbols.
    marker->ObjectId()->SetAsString(AId);
    return AddNew(std::move(marker));
}

TQvGDISymbolObject* TQvGDIGroupObject::AddSymbol(const std::string& AId) {
    auto symbol = std::make_unique<TQvGDISymbolObject>(FManager, this);
    symbol->ObjectId()->SetAsString(AId);
    return AddNew(std::move(symbol));
}

// ---- Factories with geometry -----------------------------------------------------------------

TQvGDILineObject* TQvGDIGroupObject::AddLine(double AX1, double AY1, double AX2, double AY2) {
    TQvGDILineObject* line = AddLine();
    // Only the colour is set, so the stroke width stays at its start value. The overload with
    // AStrokeWidth sets both.
    line->Stroke()->Color()->SetAsInteger(Black);
    line->SetCoords(0, AX1, AY1);
    line->SetCoords(1, AX2, AY2);
    return line;
}

TQvGDILineObject* TQvGDIGroupObject::AddLine(double AX1, double AY1, double AX2, double AY2,
                                             uint32_t AStroke, double AStrokeWidth) {
    TQvGDILineObject* line = AddLine();
    line->SetCoords(0, AX1, AY1);
    line->SetCoords(1, AX2, AY2);
    SetStroke(line, AStroke, AStrokeWidth);
    return line;
}

TQvGDIRectObject* TQvGDIGroupObject::AddRect(double AX, double AY, double AWidth, double AHeight) {
    TQvGDIRectObject* rect = AddRect();
    // This short form sets the outline colour and leaves the fill and the stroke width as
    // constructed.
    rect->Stroke()->Color()->SetAsInteger(Black);
    SetBox(rect, AX, AY, AWidth, AHeight);
    return rect;
}

TQvGDIRectObject* TQvGDIGroupObject::AddRect(double AX, double AY, double AWidth, double AHeight,
                                             uint32_t AFill, uint32_t AStroke,
                                             double AStrokeWidth) {
    TQvGDIRectObject* rect = AddRect();
    SetBox(rect, AX, AY, AWidth, AHeight);
    SetFill(rect, AFill);
    SetStroke(rect, AStroke, AStrokeWidth);
    return rect;
}

TQvGDIRoundRectObject* TQvGDIGroupObject::AddRoundedRect(double AX, double AY, double AWidth,
                                                         double AHeight, double ARx, double ARy) {
    // Built with std::make_unique and added at the end, so the group receives a finished shape.
    // This path skips Make, and with it the building scope and the noting of the value count. No
    // colour is set here, unlike in the plain AddRect with a box.
    auto rect = std::make_unique<TQvGDIRoundRectObject>(FManager, this);
    SetBox(rect.get(), AX, AY, AWidth, AHeight);
    rect->RX()->SetAsFloat(ARx);
    rect->RY()->SetAsFloat(ARy);
    return AddNew(std::move(rect));
}

TQvGDIRoundRectObject* TQvGDIGroupObject::AddRoundedRect(double AX, double AY, double AWidth,
                                                         double AHeight, double ARadius,
                                                         uint32_t AFill, uint32_t AStroke,
                                                         double AStrokeWidth) {
    TQvGDIRoundRectObject* rect = AddRoundedRect();
    SetBox(rect, AX, AY, AWidth, AHeight);
    // One radius serves both directions, so the corners are circular. The overload without colours
    // takes separate radii for elliptical corners.
    rect->RX()->SetAsFloat(ARadius);
    rect->RY()->SetAsFloat(ARadius);
    SetFill(rect, AFill);
    SetStroke(rect, AStroke, AStrokeWidth);
    return rect;
}

TQvGDICircleObject* TQvGDIGroupObject::AddCircle(double ACx, double ACy, double AR) {
    TQvGDICircleObject* c = AddCircle();
    c->SetCoords(0, ACx, ACy);
    c->R()->SetAsFloat(AR);
    // The short circle is a filled one: black fill, stroke untouched. The short rectangle and line
    // set a black stroke instead.
    SetFill(c, Black);
    return c;
}

TQvGDICircleObject* TQvGDIGroupObject::AddCircle(double ACx, double ACy, double AR, uint32_t AFill,
                                                 uint32_t AStroke, double AStrokeWidth) {
    TQvGDICircleObject* c = AddCircle();
    c->SetCoords(0, ACx, ACy);
    c->R()->SetAsFloat(AR);
    SetFill(c, AFill);
    SetStroke(c, AStroke, AStrokeWidth);
    return c;
}

TQvGDICircleObject* TQvGDIGroupObject::AddStrokeCircle(double ACx, double ACy, double AR,
                                                       uint32_t AColor) {
    TQvGDICircleObject* c = AddCircle();
    c->SetCoords(0, ACx, ACy);
    c->R()->SetAsFloat(AR);
    // Without a fill only the ring remains. Its width is whatever the constructor gave the stroke.
    SetFill(c, NoColor);
    c->Stroke()->Color()->SetAsInteger(static_cast<int32_t>(AColor));
    return c;
}

TQvGDIEllipseObject* TQvGDIGroupObject::AddEllipse(double ACx, double ACy, double ARx, double ARy) {
    TQvGDIEllipseObject* e = AddEllipse();
    // Centre and radii are turned into two opposite corners, and the centre itself is not stored.
    // Centre (50, 40) with radii 20 and 10 gives (30, 30) and (70, 50). A later move must
    // therefore shift both points.
    e->SetCoords(0, ACx - ARx, ACy - ARy);
    e->SetCoords(1, ACx + ARx, ACy + ARy);
    SetFill(e, Black);
    return e;
}

TQvGDIArcObject* TQvGDIGroupObject::AddArc(double ACx, double ACy, double AR, double AStart,
                                           double ASweep) {
    TQvGDIArcObject* a = AddArc();
    a->SetCoords(0, ACx, ACy);
    a->R()->SetAsFloat(AR);
    // The angles are stored as passed, with no reduction to one turn and no exchange for a
    // negative sweep.
    a->StartAngle()->SetAsFloat(AStart);
    a->SweepAngle()->SetAsFloat(ASweep);
    a->Stroke()->Color()->SetAsInteger(Black);
    return a;
}

TQvGDIArcR2Object* TQvGDIGroupObject::AddArcR2(double ACx, double ACy, double AR1, double AR2,
                                               double AStart, double ASweep) {
    TQvGDIArcR2Object* a = AddArcR2();
    a->SetCoords(0, ACx, ACy);
    a->R()->SetAsFloat(AR1);
    // The second radius is what this kind has beyond the plain arc; the rest of the setup is the
    // same, including the black stroke and the untouched fill.
    a->R2()->SetAsFloat(AR2);
    a->StartAngle()->SetAsFloat(AStart);
    a->SweepAngle()->SetAsFloat(ASweep);
    a->Stroke()->Color()->SetAsInteger(Black);
    return a;
}

TQvGDIPathObject* TQvGDIGroupObject::AddPath(double AX, double AY) {
    auto path = std::make_unique<TQvGDIPathObject>(FManager, this);
    // The path begins with a move, so segments the caller appends start from (AX, AY).
    path->GetPath()->MoveTo(AX, AY);
    path->Stroke()->Color()->SetAsInteger(Black);
    // A path under construction is usually open, and a fill would paint its interior; a caller who
    // wants one sets it on the returned object.
    SetFill(path.get(), NoColor);
    return AddNew(std::move(path));
}

TQvGDIPolylineObject* TQvGDIGroupObject::AddPolyline(const std::vector<double>& AValues) {
    // Size 0 because the points come from AValues through SetCoords. The object is filled and
    // coloured before it joins the group.
    auto p = std::make_unique<TQvGDIPolylineObject>(FManager, this, 0);
    p->SetCoords(AValues);
    p->Stroke()->Color()->SetAsInteger(Black);
    SetFill(p.get(), NoColor);
    return AddNew(std::move(p));
}

TQvGDIPolygonObject* TQvGDIGroupObject::AddPolygon(const std::vector<double>& AValues) {
    auto p = std::make_unique<TQvGDIPolygonObject>(FManager, this, 0);
    p->SetCoords(AValues);
    p->Stroke()->Color()->SetAsInteger(Black);
    // Unlike the polyline made from values, the polygon starts with a visible fill.
    SetFill(p.get(), 0x000000FF);
    return AddNew(std::move(p));
}

TQvGDIPolylineObject* TQvGDIGroupObject::AddPolylineStar(double ACx, double ACy, double AR1,
                                                         double AR2, int n) {
    // Starting from no points, the result has exactly the star's points: n = 5 gives 10. With n
    // below 3 AddStar does nothing, and the caller still gets a valid but empty polyline that is
    // already in the group. Stroke and fill keep their start values.
    TQvGDIPolylineObject* p = AddPolyline(0);
    p->AddStar(ACx, ACy, AR1, AR2, n);
    return p;
}

TQvGDIPolygonObject* TQvGDIGroupObject::AddPolygonStar(double ACx, double ACy, double AR1,
                                                       double AR2, int n) {
    // The same steps as for the polyline star, on the closed kind; n below 3 likewise leaves an
    // empty polygon in the group.
    TQvGDIPolygonObject* p = AddPolygon(0);
    p->AddStar(ACx, ACy, AR1, AR2, n);
    return p;
}

TQvGDIPolygonObject* TQvGDIGroupObject::AddPolygonNSides(double ACx, double ACy, double AR,
                                                         int ASides) {
    TQvGDIPolygonObject* p = AddPolygon(0);
    // ASides = 6 gives 6 corners, while 2 gives none. The return value does not tell the cases
    // apart; Count() does.
    p->AddNSides(ACx, ACy, AR, ASides);
    return p;
}

TQvGDITextObject* TQvGDIGroupObject::AddText(double AX, double AY, const std::string& AText) {
    TQvGDITextObject* t = AddText();
    t->SetCoords(0, AX, AY);
    t->Text()->SetValue(AText);
    return t;
}

TQvGDITextObject* TQvGDIGroupObject::AddText(double AX, double AY, const std::string& AText,
                                             const std::string& AFontName, double AFontSize,
                                             bool ABold, bool AItalic) {
    // The text overloads build on each other: this one adds the font to the text and position set
    // by the shorter one, and the longest adds colour and alignment. A change in the shortest
    // therefore reaches the other two.
    TQvGDITextObject* t = AddText(AX, AY, AText);
    t->Font()->Name()->SetValue(AFontName);
    t->Font()->Size()->SetAsFloat(AFontSize);
    t->Font()->Bold()->SetAsBoolean(ABold);
    t->Font()->Italic()->SetAsBoolean(AItalic);
    return t;
}

TQvGDITextObject* TQvGDIGroupObject::AddText(double AX, double AY, const std::string& AText,
                                             const std::string& AFontName, double AFontSize,
                                             uint32_t AColor, bool ABold, bool AItalic,
                                             TQvGDIAlign AHorz, TQvGDIVertAlign AVert) {
    TQvGDITextObject* t = AddText(AX, AY, AText, AFontName, AFontSize, ABold, AItalic);
    // The colour of a text is its fill; the stroke is left alone.
    SetFill(t, AColor);
    t->HAlign()->SetValue(AHorz);
    t->VAlign()->SetValue(AVert);
    return t;
}

TQvGDILayoutObject* TQvGDIGroupObject::AddLayout(double AX, double AY, double AWidth,
                                                 double AHeight) {
    auto l = std::make_unique<TQvGDILayoutObject>(FManager, this);
    // The box is set before the layout joins the group, so AddNew sees it at its final place and
    // size. The bitmap group below is made the same way.
    SetBox(l.get(), AX, AY, AWidth, AHeight);
    return AddNew(std::move(l));
}

TQvGDIBitmapGroupObject* TQvGDIGroupObject::AddBitmapGroup(double AX, double AY, double AWidth,
                                                           double AHeight) {
    auto b = std::make_unique<TQvGDIBitmapGroupObject>(FManager, this);
    SetBox(b.get(), AX, AY, AWidth, AHeight);
    return AddNew(std::move(b));
}

TQvGDIControlObject* TQvGDIGroupObject::AddControl(double AX, double AY, double AWidth,
                                                   double AHeight) {
    TQvGDIControlObject* c = AddControl();
    c->Stroke()->Color()->SetAsInteger(Black);
    SetBox(c, AX, AY, AWidth, AHeight);
    return c;
}

// ---- Gauges, controls, chart and grid --------------------------------------------------------

namespace {
// The common outline of the three scale kinds: black and one unit wide, set explicitly so that it
// does not depend on the start values.
void SetGaugeStroke(TQvGDIStrokeObject* AObject) {
    SetStroke(AObject, Black, 1);
}

// Sets the box and returns its argument with its concrete type, so creating, placing and returning
// fit in one statement. The object is already in the group when its box is set.
template <class T> T* Placed(T* AObject, double AX, double AY, double AWidth, double AHeight) {
    SetBox(AObject, AX, AY, AWidth, AHeight);
    return AObject;
}
} // namespace

TQvGDIArcScaleObject* TQvGDIGroupObject::AddArcScale() {
    return Make<TQvGDIArcScaleObject>(this);
}

TQvGDIArcScaleObject* TQvGDIGroupObject::AddArcScale(double ACx, double ACy, double AR,
                                                     double AStart, double ASweep) {
    TQvGDIArcScaleObject* s = AddArcScale();
    s->SetCoords(0, ACx, ACy);
    s->R()->SetAsFloat(AR);
    s->StartAngle()->SetAsFloat(AStart);
    s->SweepAngle()->SetAsFloat(ASweep);
    SetGaugeStroke(s);
    // The name is formed before Add runs, hence the + 1: on an empty list Count() is 0 and the
    // first pointer is "Pointer #1". Pointers the constructor might make would be counted too.
    s->Pointers().Add("Pointer #" + std::to_string(s->Pointers().Count() + 1));
    return s;
}

TQvGDILineScaleObject* TQvGDIGroupObject::AddLineScale() {
    return Make<TQvGDILineScaleObject>(this);
}

TQvGDILineScaleObject* TQvGDIGroupObject::AddLineScale(double AX, double AY, double AWidth,
                                                       double AHeight) {
    TQvGDILineScaleObject* s = Placed(AddLineScale(), AX, AY, AWidth, AHeight);
    SetGaugeStroke(s);
    // Like the arc scale, a placed line scale gets one pointer from the factory; the bare
    // AddLineScale adds none here.
    s->Pointers().Add("Pointer #" + std::to_string(s->Pointers().Count() + 1));
    return s;
}

TQvGDIScrollScaleObject* TQvGDIGroupObject::AddScrollScale() {
    return Make<TQvGDIScrollScaleObject>(this);
}

TQvGDIScrollScaleObject* TQvGDIGroupObject::AddScrollScale(double AX, double AY, double AWidth,
                                                           double AHeight) {
    // A scroll scale shares the box and the outline with the line scale, but no pointer is added
    // here.
    TQvGDIScrollScaleObject* s = Placed(AddScrollScale(), AX, AY, AWidth, AHeight);
    SetGaugeStroke(s);
    return s;
}

TQvGDIChartObject* TQvGDIGroupObject::AddChart(double AX, double AY, double AWidth,
                                               double AHeight) {
    // The chart and the controls below get nothing but their box from the factory; colours and
    // contents stay as their constructors set them. A new kind can join this pattern if it has
    // point 0, Width and Height.
    return Placed(Make<TQvGDIChartObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlButtonObject* TQvGDIGroupObject::AddCtrlButton(double AX, double AY, double AWidth,
                                                         double AHeight) {
    return Placed(Make<TQvGDICtrlButtonObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlCheckBoxObject* TQvGDIGroupObject::AddCtrlCheckBox(double AX, double AY, double AWidth,
                                                             double AHeight) {
    return Placed(Make<TQvGDICtrlCheckBoxObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlEditObject* TQvGDIGroupObject::AddCtrlEdit(double AX, double AY, double AWidth,
                                                     double AHeight) {
    return Placed(Make<TQvGDICtrlEditObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlSpinEditObject* TQvGDIGroupObject::AddCtrlSpinEdit(double AX, double AY, double AWidth,
                                                             double AHeight) {
    return Placed(Make<TQvGDICtrlSpinEditObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlListBoxObject* TQvGDIGroupObject::AddCtrlListBox(double AX, double AY, double AWidth,
                                                           double AHeight) {
    return Placed(Make<TQvGDICtrlListBoxObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlVirtualListBoxObject*
TQvGDIGroupObject::AddCtrlVirtualListBox(double AX, double AY, double AWidth, double AHeight) {
    return Placed(Make<TQvGDICtrlVirtualListBoxObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlBarCodeObject* TQvGDIGroupObject::AddCtrlBarCode(double AX, double AY, double AWidth,
                                                           double AHeight) {
    return Placed(Make<TQvGDICtrlBarCodeObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlSpinSelectObject* TQvGDIGroupObject::AddCtrlSpinSelect(double AX, double AY,
                                                                 double AWidth, double AHeight) {
    return Placed(Make<TQvGDICtrlSpinSelectObject>(this), AX, AY, AWidth, AHeight);
}
TQvGDICtrlSpinKeyboardObject* TQvGDIGroupObject::AddCtrlSpinKeyboard() {
    // The one control factory here without a box, so position and size are left to the constructor
    // and the caller.
    return Make<TQvGDICtrlSpinKeyboardObject>(this);
}

TQvGDIGridObject* TQvGDIGroupObject::AddGrid(double AX, double AY, double AWidth, double AHeight) {
    TQvGDIGridObject* grid = Make<TQvGDIGridObject>(this);
    // The grid gets 4 rows and 6 columns before its box, so width and height are set on a grid
    // that already has them. Callers can choose other numbers on the returned object.
    grid->SetRowsCols(4, 6);
    return Placed(grid, AX, AY, AWidth, AHeight);
}
