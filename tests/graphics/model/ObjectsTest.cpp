// Graphic objects: ids, value order, bounds, geometry, groups, texts, plots and references.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Corners are kept in the order GetBounds writes them, so x1 may be greater than x2, as for an
// ellipse with swapped corners or a polygon without points.
struct TBounds {
    double x1, y1, x2, y2;
};

// Reports a failed GetBounds without stopping, because a helper that returns a value can't use
// ASSERT. The corners start at 0, so a test about what a failing call writes has to call GetBounds
// itself.
TBounds BoundsOf(TQvGDIObject* AObject) {
    TBounds b{};
    EXPECT_TRUE(AObject->GetBounds(b.x1, b.y1, b.x2, b.y2));
    return b;
}

// Compares corner by corner without sorting them, so the expected order matters. AWhat names the
// case in the output where one test checks several shapes.
void ExpectBounds(TQvGDIObject* AObject, TBounds AExpected, const char* AWhat = "") {
    const TBounds b = BoundsOf(AObject);
    EXPECT_NEAR(b.x1, AExpected.x1, 1e-4) << AWhat;
    EXPECT_NEAR(b.y1, AExpected.y1, 1e-4) << AWhat;
    EXPECT_NEAR(b.x2, AExpected.x2, 1e-4) << AWhat;
    EXPECT_NEAR(b.y2, AExpected.y2, 1e-4) << AWhat;
}

class ObjectsTest : public ::testing::Test {
protected:
    // The manager must stay declared before root, which is initialised from it. Each test gets a
    // new fixture, so generated ids start again from the same number.
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    std::vector<std::string> errors;
    void SetUp() override {
        // Reported errors are collected here, so a test can check both that a message came and
        // that no others did.
        m.Errors().SetOnError([this](const std::string& AText) { errors.push_back(AText); });
    }
};

TEST_F(ObjectsTest, NewDrawingAndGeneratedIds) {
    EXPECT_EQ(root->Id(), "svg1");
    EXPECT_EQ(root->Type(), qgotSvg);
    EXPECT_EQ(m.Find("DEFS"), m.Defs());
    EXPECT_EQ(m.Find("clip paths"), m.ClipPaths());
    EXPECT_EQ(m.Defs()->Group(), root);
    EXPECT_EQ(root->Count(), 0); // the hidden groups are not children of the root
    EXPECT_EQ(root->FontSize()->GetAsFloat(), 12);

    // One counter serves all kinds: group, rect, clip group and test object take 6, 7, 8 and 9 in
    // a row.
    EXPECT_EQ(root->AddGroup()->Id(), "group6");
    EXPECT_EQ(root->AddRect()->Id(), "rect7");
    EXPECT_EQ(root->AddClipPath()->Id(), "clipgroup8");
    EXPECT_EQ(root->AddTestDebug()->Id(), "testdebug9");

    // Taken ids give way to generated ones; look-ups ignore case.
    TQvGDIRectObject* weight = root->AddRect();
    weight->ObjectId()->SetAsString("Weight");
    TQvGDIRectObject* other = root->AddRect();
    // The id differs from "Weight" only in case, so it counts as taken. The two rectangles had
    // used up 10 and 11 when they were added, and the replacement draws a new number, 12, instead
    // of going back to 11.
    other->ObjectId()->SetAsString("weight");
    EXPECT_EQ(weight->Id(), "Weight");
    EXPECT_EQ(other->Id(), "rect12");
    EXPECT_EQ(m.Find("WEIGHT"), weight);
    // Renaming must also remove the old id from the look-up, or Find would still return the object
    // under a name it has given up.
    weight->ObjectId()->SetAsString("b");
    EXPECT_EQ(m.Find("weight"), nullptr);
    EXPECT_EQ(m.Find("B"), weight);
}

TEST_F(ObjectsTest, ValueOrderOfTheChain) {
    TQvGDIRectObject* rect = root->AddRect();
    // Positions are part of the contract: the three values common to objects come first, then the
    // fill's, then the rectangle's own. A value inserted in the middle shifts all those behind it.
    ASSERT_EQ(rect->ValueCount(), 7);
    EXPECT_EQ(rect->Values(0), rect->Visible());
    EXPECT_EQ(rect->Values(1), rect->LocalId());
    EXPECT_EQ(rect->Values(2), rect->ObjectId());
    EXPECT_EQ(rect->Values(3), rect->Fill()->Color());
    EXPECT_EQ(rect->Values(5), rect->Width());
    EXPECT_EQ(rect->FindValue("x"), rect->GetCoordX(0));
    // A rectangle has one coordinate pair, so index 0 is found and index 1 gives null. Asking for
    // a part that was not made, such as the rotation, gives null too and does not create it.
    EXPECT_EQ(rect->FindValue("coords[0].y"), rect->GetCoordY(0));
    EXPECT_EQ(rect->FindValue("coords[1].y"), nullptr);
    EXPECT_EQ(rect->FindValue("transform.rotate.angle"), nullptr);
    EXPECT_EQ(rect->FindValueName(rect->Visible()), "visibility");

    TQvGDITextObject* text = root->AddText();
    EXPECT_EQ(text->ValueCount(), 3 + 2 + 4 + 5);
    // Several spellings can lead to one value, but FindValueName gives a single one back. Finding
    // and naming are separate directions: "valign" is what the value is called, yet it is not
    // accepted as a name to look up.
    EXPECT_EQ(text->FindValue("font-weight"), text->FindValue("bold"));
    EXPECT_EQ(text->FindValueName(text->FindValue("bold")), "font-weight");
    EXPECT_EQ(text->FindValueName(text->VAlign()), "valign");
    EXPECT_EQ(text->FindValue("valign"), nullptr);

    TQvGDILineObject* line = root->AddLine();
    EXPECT_EQ(line->FindValue("x1"), line->GetCoordX(0));
    EXPECT_EQ(line->FindValueName(line->GetCoordX(0)), "");
    EXPECT_EQ(line->FindValue("stroke-dashoffset"), nullptr);
    // The dash offset belongs to the stroke's line part, so its name can be found once that part
    // exists.
    line->Stroke()->AddLine();
    EXPECT_NE(line->FindValue("stroke-dashoffset"), nullptr);
}

TEST_F(ObjectsTest, BasicShapeBounds) {
    ExpectBounds(root->AddRect(), {0, 0, 0, 0}, "new rect");
    // The width runs left from x = 5 to 5 - 10 = -5, and a rectangle's bounds come out sorted. The
    // ellipse below keeps its corners as given, so its width is 4 - 10 = -6.
    ExpectBounds(root->AddRect(5, 0, -10, 4), {-5, 0, 5, 4}, "negative width");
    TQvGDIEllipseObject* e = root->AddEllipse();
    e->SetCoords(std::vector<double>{10, 0, 4, 6});
    ExpectBounds(e, {10, 0, 4, 6}, "ellipse keeps order");
    EXPECT_EQ(e->Width(), -6);
    TQvGDILineObject* line = root->AddLine(0, 0, 10, 0, 0, 2);
    // The bounds grow by the full stroke width of 2 on every side, not by half of it.
    ExpectBounds(line, {-2, -2, 12, 2}, "line with stroke");
    TQvGDICircleObject* c = root->AddCircle(0, 0, 5);
    // A circle has one radius and takes the x factor for it: 5 * 2 = 10. The y factor of 3 has no
    // effect.
    c->Scale(2, 3);
    EXPECT_EQ(c->R()->GetAsFloat(), 10);
    ExpectBounds(c, {-10, -10, 10, 10}, "circle");
    // Without points the bounds keep the inverted extremes, and GetBounds still returns true. An
    // empty group behaves differently: it returns false and zeros.
    ExpectBounds(root->AddPolygon(0), {2147483647, 2147483647, -2147483647, -2147483647},
                 "empty polygon");
    // Five numbers make two points; the last one has no partner and is dropped.
    EXPECT_EQ(root->AddPolyline(std::vector<double>{1, 2, 3, 4, 5})->Count(), 2);
}

TEST_F(ObjectsTest, ArcBounds) {
    const struct {
        double start, sweep;
        // The outer radius is 50 plus half the stroke, 51, and corners are rounded to whole
        // numbers. For 0 to 45 degrees, 100 + 51 * cos(45) = 136.06 gives 136. An axis crossed on
        // the way counts as well: 350 to 370 degrees ends at x = 150 on both sides but reaches 151
        // at 0 degrees.
        TBounds expected;
    } cases[] = {
        {0, 45, {136, 100, 151, 136}},
        {0, 180, {49, 100, 151, 151}},
        {100, 350, {49, 49, 151, 151}},
        {350, 20, {150, 91, 151, 109}},
    };
    for (const auto& c : cases) {
        TQvGDIArcObject* arc = root->AddArc(100, 100, 50, c.start, c.sweep);
        arc->Stroke()->Width()->SetAsFloat(2);
        ExpectBounds(arc, c.expected, std::to_string(c.start).c_str());
    }
    ExpectBounds(root->AddArc(), {0, 0, 0, 0}, "new arc");
    TQvGDIArcR2Object* r2 = root->AddArcR2();
    // The second name "r1" belongs to the arc with two radii; a plain arc must not answer to it.
    EXPECT_EQ(r2->FindValue("r1"), r2->FindValue("r"));
    EXPECT_EQ(root->AddArc()->FindValue("r1"), nullptr);
}

TEST_F(ObjectsTest, CoordinateOperations) {
    // Five tips give ten points that alternate between radius 10 and radius 5, 36 degrees apart:
    // the first at 126 degrees, the second at 162.
    TQvGDIPolygonObject* star = root->AddPolygonStar(0, 0, 10, 5, 5);
    ASSERT_EQ(star->Count(), 10);
    EXPECT_NEAR(star->X(0), 10 * std::cos(DegtoRad(126)), 1e-9);
    EXPECT_NEAR(star->Y(1), 5 * std::sin(DegtoRad(162)), 1e-9);
    TQvGDIPolygonObject* tri = root->AddPolygonNSides(0, 0, 1, 3);
    EXPECT_NEAR(tri->Y(2), -1, 1e-9); // 270 degrees

    TQvGDIPolylineObject* p = root->AddPolyline(std::vector<double>{0, 0, 10, 0, 10, 5});
    // DBL_MAX means that no axis is given, so the points are mirrored within their own bounds.
    // With x from 0 to 10, each x becomes 10 - x.
    p->FlipX(DBL_MAX);
    EXPECT_EQ(p->X(0), 10);
    EXPECT_EQ(p->X(1), 0);
    TQvGDIRectObject* r = root->AddRect(0, 0, 10, 20);
    r->Stroke()->Width()->SetAsFloat(2);
    // A new matrix is the identity, so setting m11 alone makes a mirror. The width is multiplied
    // with its sign, 10 * -1 = -10, while the stroke factor is (-1 + 0 + 0 + 1) / 2.
    TQvGDIMatrix mirror;
    mirror.m11 = -1;
    r->Matrix(mirror);
    EXPECT_EQ(r->Stroke()->Width()->GetAsFloat(), 0); // the factor (m11+m21+m12+m22)/2 is 0
    EXPECT_EQ(r->Width()->GetAsFloat(), -10);
}

TEST_F(ObjectsTest, GroupBoundsFollowTheChildren) {
    TQvGDIGroupObject* g = root->AddGroup();
    TQvGDIRectObject* a = g->AddRect(10, 10, 10, 10);
    TQvGDIRectObject* b = g->AddRect(10, 10, 10, 10);
    // The group takes the child's bounds with its transform applied: b covers 110 to 120 in x, and
    // together with a that makes 10 to 120.
    b->AddTransforms()->AddTranslate()->SetValues(std::vector<double>{100, 0});
    ExpectBounds(g, {10, 10, 120, 20}, "translated child");
    ExpectBounds(a, {10, 10, 20, 20}, "first child alone");
    b->RemoveTransforms();
    // From here on both children count at the same plain place again, so one box describes the
    // whole group in the steps below. Each step builds on the result of the one before.
    g->InvalidateBounds();

    g->Move(5, -5);
    ExpectBounds(g, {15, 5, 25, 15}, "moved");
    // The corner (15, 5) stays and the size grows from 10 x 10 to 20 x 30.
    g->Scale(2, 3); // rectangles grow from their corners
    ExpectBounds(g, {15, 5, 35, 35}, "scaled");
    g->Rotate(90, 25, 5); // only the corners turn: (15, 5) -> (25, -5)
    ExpectBounds(g, {25, -5, 45, 25}, "rotated");
    // Again the corner alone is mirrored, from x = 25 to -25, and the width of 20 still runs to
    // the right, which gives -25 to -5.
    g->Mirror(0, 0, 0, 1); // about the y axis
    ExpectBounds(g, {-25, -5, -5, 25}, "mirrored");

    TQvGDIGroupObject* h = root->AddGroup();
    h->AddRect(50, 60, 30, 30);
    // The group is shifted by (-50, -60), so that the top left corner of its bounds lands on the
    // given point.
    h->MoveAbs(0, 0);
    ExpectBounds(h, {0, 0, 30, 30}, "move abs");
    TQvGDIGroupObject* empty = root->AddGroup();
    // Starting from 1 shows that the failing call writes zeros itself; starting from 0 would prove
    // nothing.
    double x1 = 1, y1 = 1, x2 = 1, y2 = 1;
    EXPECT_FALSE(empty->GetBounds(x1, y1, x2, y2));
    EXPECT_EQ(x1 + y1 + x2 + y2, 0);
}

TEST_F(ObjectsTest, GroupBoundsOfRotatedAndMirroredShapes) {
    TQvGDIGroupObject* g = root->AddGroup();
    // A polygon is used because each of its points turns, unlike a rectangle, which keeps its size
    // and moves its corner.
    g->AddPolygon(std::vector<double>{0, 0, 10, 0, 10, 20, 0, 20});
    g->Rotate(90, 0, 0); // (x, y) -> (-y, x)
    ExpectBounds(g, {-20, 0, 0, 10}, "rotated polygon");
    g->Mirror(0, 0, 1, 0); // about the x axis
    ExpectBounds(g, {-20, -10, 0, 0}, "mirrored polygon");
    // Each x becomes -20 - x, so the bounds stay the same and prove nothing alone. The first point
    // is checked below for that reason.
    g->FlipX(DBL_MAX); // within its own bounds
    ExpectBounds(g, {-20, -10, 0, 0}, "flipped polygon");
    auto* poly = static_cast<TQvGDIPolygonObject*>(g->Items(0));
    EXPECT_NEAR(poly->X(0), -20, 1e-9); // (0, 0) went to the other side
}

TEST_F(ObjectsTest, CloneAndAssign) {
    TQvGDIGroupObject* g = root->AddGroup();
    TQvGDIRectObject* r = g->AddRect(1, 2, 3, 4);
    r->Fill()->Color()->SetAsString("red");
    r->AddTransforms()->AddScale();
    // The clone belongs to the returned pointer, not to the drawing's tree, but its children are
    // registered with the manager under ids of their own. The cg and cr pointers live as long as
    // copy does.
    auto copy = g->Clone();
    auto* cg = static_cast<TQvGDIGroupObject*>(copy.get());
    ASSERT_EQ(cg->Count(), 1);
    auto* cr = static_cast<TQvGDIRectObject*>(cg->Items(0));
    EXPECT_EQ(cr->Fill()->Color()->Value(), 0xFF0000u);
    EXPECT_EQ(cr->Height()->GetAsFloat(), 4);
    ASSERT_NE(cr->Transforms(), nullptr);
    EXPECT_NE(cr->Id(), r->Id()); // a copied id that is taken gives way
    EXPECT_EQ(m.Find(cr->Id()), cr);

    TQvGDICircleObject* circle = root->AddCircle();
    circle->Assign(r); // a longer source list is fine as long as the kinds agree
    // Assigning between kinds is not symmetric: the circle accepts the rectangle's values, but the
    // rectangle refuses the circle's. Some kinds, such as the arc, refuse to be cloned as well.
    EXPECT_THROW(r->Assign(circle), QvGDIException);
    EXPECT_THROW(root->AddArc()->Clone(), QvGDIException);
}

// The parts few objects have (alignment, pivot, description, mouse events) are made on first
// use; a copy takes the alignment over both ways, also from an object that never made one.
TEST_F(ObjectsTest, RarePartsAreMadeOnFirstUseAndCopied) {
    TQvGDIRectObject* a = root->AddRect();
    TQvGDIRectObject* b = root->AddRect();
    // These getters must work without creating the part: they give a default or null. Align(), in
    // contrast, makes the alignment when it is called.
    EXPECT_EQ(a->AlignValue(), qglaNone);
    EXPECT_EQ(a->Pivot(), nullptr);
    EXPECT_EQ(a->MouseEvents(), nullptr);
    EXPECT_EQ(a->Description(), "");
    EXPECT_FALSE(a->HasMouseEvent());

    a->Align()->SetValue(qglaClient);
    EXPECT_EQ(a->AlignValue(), qglaClient);
    b->Assign(a);
    EXPECT_EQ(b->AlignValue(), qglaClient);
    b->Assign(root->AddRect()); // a source without an alignment gives none
    EXPECT_EQ(b->AlignValue(), qglaNone);
    EXPECT_EQ(b->Align()->Value(), qglaNone);

    a->SetDescription("box");
    a->SetPivotPoint(3, 4);
    EXPECT_EQ(a->Description(), "box");
    EXPECT_EQ(a->FindValue("pivot.x")->GetAsFloat(), 3);
    EXPECT_EQ(a->AlignValue(), qglaClient); // the other parts stay
}

TEST_F(ObjectsTest, FreeingTakesIdsAndFormulasAlong) {
    int deleted = 0;
    m.OnObjectDeleted = [&](TQvGDIObject*) { ++deleted; };
    TQvGDIGroupObject* g = root->AddGroup();
    TQvGDIRectObject* r = g->AddRect();
    r->ObjectId()->SetAsString("inner");
    // An expression puts the value on the manager's list of formulas to compile. Freeing the
    // object has to take it off again, or the list would point to a value that is gone.
    r->Width()->SetExpression("1+1");
    ASSERT_EQ(m.ToCompile().size(), 1u);
    // Deleting the group frees its child too, and the callback runs for both, hence the count of
    // 2.
    m.Delete(g);
    m.OnObjectDeleted = nullptr; // the counter dies with this test, the drawing later
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(m.Find("inner"), nullptr);
    EXPECT_TRUE(m.ToCompile().empty());
}

TEST_F(ObjectsTest, SetExtText) {
    TQvGDITextObject* t = root->AddText(10, 20, "");
    // Text without codes stays in the object itself. In this markup \B and \b switch bold on and
    // off and \n starts a line; spans are made for what follows the first piece.
    t->SetExtText("Hello");
    EXPECT_EQ(t->TextValue(), "Hello");
    EXPECT_EQ(t->Count(), 0);
    t->SetExtText("\\BHello\\b");
    EXPECT_EQ(t->TextValue(), "Hello");
    EXPECT_TRUE(t->Font()->Bold()->GetAsBoolean());
    // The bold was set on the text's own font, so it is reset before the cases below, which expect
    // plain text beside bold.
    t->Font()->Bold()->SetAsBoolean(false);

    t->SetExtText("A\\nB");
    ASSERT_EQ(t->Count(), 1);
    EXPECT_EQ(t->TextValue(), "A");
    EXPECT_EQ(t->Items(0)->TextValue(), "B");
    // A new line lies one font size lower: 20 + 12 = 32. SetLines uses a wider step.
    EXPECT_EQ(t->Items(0)->Y(0), 32);

    t->SetExtText("A\\BB\\bC");
    ASSERT_EQ(t->Count(), 2);
    EXPECT_TRUE(t->Items(0)->Font()->Bold()->GetAsBoolean());
    EXPECT_FALSE(t->Items(1)->Font()->Bold()->GetAsBoolean());
    EXPECT_EQ(t->Items(1)->TextValue(), "C");
    EXPECT_EQ(t->Items(1)->X(0), 10);
    EXPECT_EQ(t->GetPlainText(), "ABC");
    // Bold and plain spans hold the line's start without owning it: they continue the line
    // after the text before them, also after the text is moved; a new line owns its x.
    t->Move(5, 5);
    EXPECT_EQ(t->Items(0)->X(0), 15);
    for (int i : {0, 1}) {
        EXPECT_FALSE(t->Items(i)->GetCoordX(0)->GetAssigned()) << i;
        EXPECT_TRUE(t->Items(i)->GetCoordY(0)->GetAssigned()) << i;
    }
    t->SetExtText("A\\nB");
    EXPECT_TRUE(t->Items(0)->GetCoordX(0)->GetAssigned());

    // An unknown code is reported and kept; the object stays whole.
    t->SetExtText("A\\xB");
    EXPECT_EQ(t->GetPlainText(), "A\\xB");
    EXPECT_EQ(t->Count(), 0);
    // Exactly one error also shows that the valid markup above was accepted without a message.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\\x"), std::string::npos);

    // Odd inputs leave a whole text behind.
    for (const char* odd : {"\\", "\\\\", "A\\", "\\n\\n\\n", "\\B", "\\b\\B", "\\Bx\\b\\b"}) {
        t->SetExtText(odd);
        // Three spans is the most these inputs may leave, as with three line breaks in a row. The
        // target must be null afterwards, so that nothing still points to a span from the parsing.
        EXPECT_LE(t->Count(), 3) << odd;
        EXPECT_EQ(t->Target(), nullptr) << odd;
    }
}

TEST_F(ObjectsTest, SetLinesAndSetLinesEx) {
    TQvGDITextObject* t = root->AddText(10, 100, "old");
    // Each line becomes a span and the object's own text is emptied. The first line keeps the
    // text's y, so the third is at 100 + 2 * 15 = 130.
    t->SetLines({"one", "two", "three"});
    EXPECT_EQ(t->TextValue(), "");
    ASSERT_EQ(t->Count(), 3);
    EXPECT_EQ(t->Items(2)->Y(0), 130); // 1.25 x 12 apart
    EXPECT_EQ(t->Items(1)->TextValue(), "two");

    // The codes \r, \c and \l start a new part aligned right, centred or left. The first part
    // stands at the text's own x and the next at 300, so one position allows two parts per line:
    // "c" and "d" are dropped, which leaves 2 + 2 spans.
    t->SetLinesEx({"Name\\rSum", "a\\cb\\rc\\ld"}, {300});
    ASSERT_EQ(t->Count(), 4); // parts beyond the positions + 1 are dropped
    EXPECT_EQ(t->Items(0)->TextValue(), "Name");
    EXPECT_EQ(t->Items(0)->X(0), 10);
    EXPECT_EQ(t->Items(0)->HAlign()->ValueEnum(), qgaLeading);
    EXPECT_EQ(t->Items(1)->TextValue(), "Sum");
    EXPECT_EQ(t->Items(1)->X(0), 300);
    EXPECT_EQ(t->Items(1)->HAlign()->ValueEnum(), qgaTrailing);
    EXPECT_EQ(t->Items(3)->TextValue(), "b");
    EXPECT_EQ(t->Items(3)->Y(0), 115);
    EXPECT_EQ(t->Items(3)->HAlign()->ValueEnum(), qgaCenter);
}

TEST_F(ObjectsTest, SpanTreeTextTargetAndBounds) {
    TQvGDITextObject* t = root->AddText();
    t->Add()->Text()->SetValue("A");
    TQvGDITextSpanObject* b = t->Add();
    b->Text()->SetValue("B");
    b->Add()->Text()->SetValue("C");
    t->Add()->Text()->SetValue("D");
    // A span's own text comes before its children's, and those before its next sibling, so the
    // nested C is read between B and D.
    EXPECT_EQ(t->GetPlainText(), "ABCD");
    EXPECT_EQ(t->FindText(std::string("C")), b->Items(0));
    t->SetPlainText("X");
    EXPECT_EQ(t->Items(0)->TextValue(), "X");
    EXPECT_TRUE(t->SetTarget("D"));
    // SetLines frees the old spans, b among them. The target has to be reset with them, or the
    // next SetPlainText would write to a freed span; without a target the first span takes the
    // text.
    t->SetLines({"1"}); // the target went with the spans
    t->SetPlainText("Y");
    EXPECT_EQ(t->Items(0)->TextValue(), "Y");

    TQvGDITextObject* base = root->AddText(0, 100, "x");
    base->SetBounds(40, 20);
    // The y of a text is its baseline, not its top: of the height of 20, 16 lie above y = 100 and
    // 4 below. Centring then moves the box left by half the width of 40.
    ExpectBounds(base, {0, 84, 40, 104}, "baseline");
    base->HAlign()->SetValue(qgaCenter);
    ExpectBounds(base, {-20, 84, 20, 104}, "centred");

    TQvGDITextObject* s = root->AddText(5, 5, "");
    s->Add()->Text()->SetValue("only");
    // A single span adds nothing over the text itself, so its content is folded into the object
    // and the span goes.
    s->Simplify();
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->TextValue(), "only");
}

TEST_F(ObjectsTest, PathObject) {
    TQvGDIPathObject* p = root->AddPath(10, 0);
    p->GetPath()->LineTo(20, 0);
    TQvGDIValue x(nullptr, qgvtFloat);
    x.SetAsFloat(5);
    // The given value is added to the coordinate, 10 + 5 = 15, and the whole path moves along, so
    // the line's end goes from 20 to 25.
    EXPECT_TRUE(p->UpdateValue(p->GetCoordX(0), &x));
    EXPECT_EQ(p->PathValue()->GetAsString(), "M 15 0 L 25 0");
    EXPECT_EQ(p->FindValue("d"), p->PathValue());

    TQvGDIPathObject* arc = root->AddPath(0, 0);
    arc->GetPath()->SetAsString("A 5 7 30 0 1 10 0");
    // The arc is item 1, after the starting move. Its end point turns from (10, 0) to (0, 10),
    // while the radius and the arc's own angle are left as they were.
    arc->Rotate(90, 0, 0);
    const auto& v = arc->GetPath()->Items(1)->FValues;
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[2], 30);
    EXPECT_NEAR(v[5], 0, 1e-5);
    EXPECT_NEAR(v[6], 10, 1e-5);
}

TEST_F(ObjectsTest, FunctionAndUse) {
    TQvGDIFunctionObject* f = root->AddFunction();
    EXPECT_TRUE(f->Stroke()->Assigned());
    f->XFunction()->SetAsString("100*_inc");
    f->Calculate();
    EXPECT_EQ(f->Count(), 11); // no formula library: every point at (0, 0)
    f->Increment()->SetAsFloat(2);
    f->Calculate();
    EXPECT_EQ(f->Count(), 1);
    // An increment of 0 would never reach the end of the range, so the calculation has to stop
    // after one point.
    f->Increment()->SetAsFloat(0);
    f->Calculate();
    EXPECT_EQ(f->Count(), 1);
    EXPECT_EQ(f->HandleFormulaName("_inc"), f->CurrInc());

    TQvGDIUseObject* u = root->AddUse();
    ExpectBounds(u, {0, 0, 0, 0}, "new use");
    u->SetCoords(0, 10, 10);
    u->Width()->SetAsFloat(50);
    u->Height()->SetAsFloat(20);
    auto inst = std::make_unique<TQvGDIRectObject>(&m, root);
    inst->Width()->SetAsFloat(30);
    inst->Height()->SetAsFloat(40);
    u->SetInstObj(std::move(inst));
    // The bounds join the use's own box, 10 to 60 by 10 to 30, with the copy's, 0 to 30 by 0 to
    // 40. The copy counts at its own place, not moved by the position of the use.
    ExpectBounds(u, {0, 0, 60, 40}, "use with copy");
}

// Objects made as lines have no fill: "none" itself, not a colour it widens into (which the
// painter filled black and the writer wrote as "#ff000000").
TEST_F(ObjectsTest, LinesAreMadeWithoutAFill) {
    // The calls return different kinds, held through their common base with a fill. A new function
    // that makes line-like objects belongs in this list.
    const TQvGDIFillObject* made[] = {root->AddFunction(), root->AddStrokeCircle(1, 2, 3, 0xFF),
                                      root->AddPath(1, 2), root->AddPolyline({0, 0, 1, 1})};
    for (const TQvGDIFillObject* o : made)
        EXPECT_EQ(o->Fill()->Color()->Value(), QvGDIColorNone) << o->Type();
}

TEST_F(ObjectsTest, ImageWithoutBitmap) {
    // Without a bitmap the getters still have to answer: the aspect is 0 and the file name empty.
    TQvGDIImageObject* img = root->AddImage();
    EXPECT_EQ(img->Aspect(), 0);
    EXPECT_EQ(img->GetFilename(), "");
    EXPECT_EQ(img->FindValue("opacity"), img->Opacity());
    EXPECT_EQ(img->Opacity()->GetAsFloat(), 1);
}

} // namespace

namespace {

TEST(ObjectKinds, TypeNamesAndUnits) {
    // The names matter beyond display: generated ids are built from them in lower case, as the
    // last check here shows, so changing one changes the ids of new objects.
    EXPECT_STREQ(QvGDIObjectTypeName[qgotClipPath], "ClipGroup");
    EXPECT_STREQ(QvGDIObjectTypeName[qgotCtrlVListBox], "CtrlVirtualListBox");
    EXPECT_STREQ(QvGDIObjectTypeName[qgotTemp], "__temp__");
    const auto& units = G_StrToUnit();
    EXPECT_EQ(units.size(), 25u);
    EXPECT_EQ(units.at("px"), qgvuPx);
    EXPECT_EQ(units.at("%"), qgvuPercent);
    // "pix" is an entry of its own with the default unit, not another spelling of "px". Unlike
    // object ids, units are looked up with their case.
    EXPECT_EQ(units.at("pix"), qgvuDefault);
    EXPECT_EQ(units.at("???"), qgvuUnknown);
    EXPECT_FALSE(units.contains("PX"));

    TQvGDIManager m;
    EXPECT_TRUE(m.RootSVG()->AddCtrlVirtualListBox()->Id().starts_with("ctrlvirtuallistbox"));
}

TEST(ClipPaths, ClampKeepsChildrenInRange) {
    TQvGDIManager m;
    TQvGDIClipPathObject* clip = m.ClipPaths()->AddClipPath();
    TQvGDIRectObject* r = clip->AddRect(-5, 2, 20, 20);
    TQvGDICircleObject* c = clip->AddCircle(5, 5, 30);
    // The rectangle covers -5 to 15 by 2 to 22 and is cut to 0 to 10 by 2 to 10; the circle's
    // radius is limited to 10. A kind that Clamp can't handle, like the arc, makes it throw.
    clip->Clamp(0, 10);
    EXPECT_EQ(r->X(0), 0);
    EXPECT_EQ(r->GetX2(), 10);
    EXPECT_EQ(r->GetY2(), 10);
    EXPECT_EQ(c->R()->GetAsFloat(), 10);
    clip->AddArc();
    EXPECT_THROW(clip->Clamp(0, 10), QvGDIException);
}

} // namespace

namespace {

// An object owns a clip path of its own and only refers to one of the drawing's list: replacing
// or freeing the object frees its own once and never the drawing's.
TEST(ObjectClipPath, OwnsItsOwnAndRefersToTheDrawings) {
    TQvGDIManager m;
    TQvGDIRectObject* rect = m.RootSVG()->AddRect(0, 0, 10, 10);
    auto own = std::make_unique<TQvGDIClipPathObject>(&m, nullptr, true);
    // The raw pointer is kept for comparison, because own is empty after the move. It is dead once
    // the clip path is replaced below and must not be followed from then on.
    TQvGDIClipPathObject* ownRaw = own.get();
    rect->SetClipPath(std::move(own));
    EXPECT_EQ(rect->ClipPath(), ownRaw);
    TQvGDIClipPathObject* shared = m.ClipPaths()->AddClipPath();
    shared->AddRect(0, 0, 5, 5);
    rect->SetClipPath(shared); // the own one goes
    EXPECT_EQ(rect->ClipPath(), shared);
    // This frees rect as well, so the variable is given a new object before it is used again.
    // Reading the shared path's count shows that it outlived the object that referred to it.
    m.RootSVG()->ClearItems(); // the drawing's clip path stays
    EXPECT_EQ(shared->Count(), 1);
    rect = m.RootSVG()->AddRect(0, 0, 10, 10);
    rect->SetClipPath(std::make_unique<TQvGDIClipPathObject>(&m, nullptr, true));
    rect->SetClipPath(nullptr);
    EXPECT_EQ(rect->ClipPath(), nullptr);
}

} // namespace
