// The value bag, transform lists, gradients and paints.
#include "FakeDrawing.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueArena.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

namespace {

// Runs the action and returns the message of the exception it throws, so one comparison checks
// both that something was thrown and what it said. An action that ends normally gives an empty
// text, and an exception not derived from std::exception passes through to the test.
std::string MessageOf(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(ValueBag, CopyByPosition) {
    TQvGDIValues a, b, shorter, mixed;
    a.AddValueFloat(nullptr, 12);
    a.AddValueBoolean(nullptr, false);
    a.AddValueString(nullptr, "x");
    // The flags follow from the start values: 12 differs from the zero store and is flagged, while
    // false equals it and is not.
    EXPECT_TRUE(a.Values(0)->Assigned());
    EXPECT_FALSE(a.Values(1)->Assigned());

    b.AddValueFloat(nullptr, 0);
    b.AddValueBoolean(nullptr, true);
    b.Assign(&a); // a has one more value: ignored
    EXPECT_EQ(b.Values(0)->GetAsFloat(), 12);
    // The source's false was never flagged, yet it replaces the true in b. A plain Assign copies
    // regardless of the flags, unlike AssignConditional.
    EXPECT_FALSE(b.Values(1)->GetAsBoolean());

    shorter.AddValueFloat(nullptr, 1);
    // The counts are compared before any value is touched, so a source that is too short leaves
    // the target as it was.
    EXPECT_EQ(MessageOf([&] { b.Assign(&shorter); }), "Values size missmatch");
    EXPECT_EQ(b.Values(0)->GetAsFloat(), 12); // nothing copied

    mixed.AddValueFloat(nullptr, 7);
    mixed.AddValueString(nullptr, "y");
    // Kinds are checked one position at a time during the copy: the float 7 goes over first, and
    // then the string meets a boolean and stops the rest.
    EXPECT_EQ(MessageOf([&] { b.Assign(&mixed); }), "Value type missmatch");
    EXPECT_EQ(b.Values(0)->GetAsFloat(), 7); // positions before the failure stay copied
}

TEST(ValueBag, ConditionalCopySkipsUnassignedButChecksKinds) {
    TQvGDIValues src, dst;
    src.AddValueFloat(nullptr, 3);
    src.AddValueFloat(nullptr, 0); // not flagged
    src.AddValueBoolean(nullptr, true);
    dst.AddValueFloat(nullptr, 1);
    dst.AddValueFloat(nullptr, 9);
    dst.AddValueFloat(nullptr, 0);
    // Position 0 is flagged and copied, position 1 is skipped so the 9 stays, and at position 2 a
    // boolean meets a float and raises the error. As with Assign, what was copied before the error
    // remains.
    EXPECT_EQ(MessageOf([&] { dst.AssignConditional(&src); }), "Value type missmatch");
    EXPECT_EQ(dst.Values(0)->GetAsFloat(), 3);
    EXPECT_EQ(dst.Values(1)->GetAsFloat(), 9);
}

TEST(ValueBag, FreeValueUpdateAndMargins) {
    TQvGDIValues bag;
    TQvGDIValue* first = bag.AddValueFloat(nullptr, 1);
    TQvGDIValue* second = bag.AddValueFloat(nullptr, 2);
    TQvGDIValue* third = bag.AddValueFloat(nullptr, 3);
    // Removing a value closes the gap and keeps the order, so indexes taken earlier are no longer
    // valid: second moves from 1 to 0.
    bag.FreeValue(first);
    TQvGDIValue foreign(nullptr, qgvtFloat);
    // A value that is not in the bag is ignored. This one lives on the stack, so freeing it would
    // be an error.
    bag.FreeValue(&foreign);
    ASSERT_EQ(bag.ValueCount(), 2);
    EXPECT_EQ(bag.Values(0), second);
    EXPECT_EQ(bag.Values(1), third);
    // The result tells whether the value belongs to the bag, and the value itself is not altered.
    EXPECT_TRUE(bag.Update(second));
    EXPECT_FALSE(bag.Update(&foreign));
    EXPECT_EQ(second->GetAsFloat(), 2);

    // The margins put their four values, each side one, into the bag they are given, so the count
    // goes from 2 to 6.
    TQvGDIMargins margins(bag, nullptr);
    EXPECT_EQ(margins.Left()->GetAsFloat(), 5);
    EXPECT_EQ(margins.Right()->GetAsFloat(), 5);
    EXPECT_EQ(bag.ValueCount(), 6);
    EXPECT_EQ(MessageOf([&] { bag.AddValueEnum(nullptr, qgvetChartSerieKind, 0); }), "__TODO__");
    EXPECT_EQ(bag.ValueCount(), 6);
}

// Builds a transform list from SVG transform text through Add(name, numbers), as the reader does.
void AddSvgTransforms(TQvGDITransforms& AList, const std::string& AText) {
    size_t pos = 0;
    while (true) {
        const size_t open = AText.find('(', pos);
        if (open == std::string::npos) break;
        const size_t close = AText.find(')', open);
        // From the second function on, the text before the parenthesis starts with the space that
        // separates it from the previous one, as in " scale". List names have to match exactly, so
        // the leading blanks are removed.
        std::string name = AText.substr(pos, open - pos);
        name.erase(0, name.find_first_not_of(' '));
        TDynDoubleArray nums;
        // The numbers lie strictly between the parentheses: for "scale(2)" they are at 5 and 7,
        // which leaves the one character at 6.
        SvgStrToFloatArray(AText.substr(open + 1, close - open - 1), nums, 1);
        AList.Add(name, nums);
        pos = close + 1;
    }
}

TQvGDIPointF Map(const TQvGDIMatrix& M, TQvGDIPointF p) {
    // Points are row vectors multiplied from the left, so the translation sits in the third row,
    // m31 and m32. With the columns and rows exchanged, the rotations in the table below would
    // turn the other way.
    return {M.m11 * p.X + M.m21 * p.Y + M.m31, M.m12 * p.X + M.m22 * p.Y + M.m32};
}

// Expected points computed with python3-svgelements' Matrix(transform).point_in_matrix_space.
TEST(TransformList, ComposesAsSvg) {
    // The rightmost function acts on the point first. For "translate(10,0) scale(2)" the point (1,
    // 1) is scaled to (2, 2) and then moved to (12, 2); for "scale(2,3) translate(5,-4)" it is
    // moved to (6, -3) and then scaled to (12, -9).
    const struct {
        const char* name;
        const char* transform;
        TQvGDIPointF p1, p2; // images of (1, 1) and (-3.5, 7)
    } cases[] = {
        {"translate", "translate(10,0) scale(2)", {12.000000, 2.000000}, {3.000000, 14.000000}},
        {"rotate about pivot", "rotate(90 10 10)", {19.000000, 1.000000}, {13.000000, -3.500000}},
        {"scale then translate",
         "scale(2,3) translate(5,-4)",
         {12.000000, -9.000000},
         {3.000000, 9.000000}},
        {"rotate then translate",
         "rotate(30) translate(10 20)",
         {-0.973721, 23.686533},
         {-7.870835, 26.632686}},
        {"skewX then translate",
         "skewX(30) translate(3,4)",
         {6.886751, 5.000000},
         {5.850853, 11.000000}},
        {"skewY then uniform scale",
         "skewY(-20) scale(1.5)",
         {1.500000, 0.954045},
         {-5.250000, 12.410844}},
        {"matrix then pivot rotate",
         "matrix(1,2,3,4,5,6) rotate(45, 7, 8)",
         {9.129942, 16.644661},
         {4.887302, 6.038059}},
        {"four functions",
         "translate(-5 7) rotate(-60) skewX(15) scale(0.5 2)",
         {-2.750000, 7.102886},
         {8.125000, 12.266833}},
        {"pivot rotate, matrix, skewY",
         "rotate(45 5 5) matrix(0.8 0.1 -0.2 1.1 3 -2) skewY(10)",
         {7.949183, 0.021045},
         {0.935754, 0.470677}},
    };
    for (const auto& c : cases) {
        TQvGDITransforms list(nullptr);
        AddSvgTransforms(list, c.transform);
        const TQvGDIMatrix m = list.AsMatrix();
        // The point (1, 1) alone could not show an exchange of its x and y parts, so a second
        // point with unequal coordinates and a negative one is mapped as well.
        const TQvGDIPointF q1 = Map(m, {1, 1}), q2 = Map(m, {-3.5, 7});
        // The expected numbers are rounded to six decimals, so the results are compared with a
        // tolerance.
        EXPECT_NEAR(q1.X, c.p1.X, 1e-4) << c.name;
        EXPECT_NEAR(q1.Y, c.p1.Y, 1e-4) << c.name;
        EXPECT_NEAR(q2.X, c.p2.X, 1e-4) << c.name;
        EXPECT_NEAR(q2.Y, c.p2.Y, 1e-4) << c.name;
    }
}

TEST(TransformList, ApplyComposesAfterWhatTheMatrixHolds) {
    // An object's list inside a group's: the object's transforms act first.
    TQvGDITransforms group(nullptr), object(nullptr);
    // A single number scales both axes, which is why y is doubled as well in the result.
    group.AddScale()->SetValues(std::vector<double>{2});
    object.AddTranslate()->SetValues(std::vector<double>{10, 0});
    TQvGDIMatrix m;
    // The outer list has to be applied first. Here (1, 1) is moved to (11, 1) and then scaled to
    // (22, 2); with the two calls exchanged it would be scaled first and end at (12, 2).
    group.Apply(m);
    object.Apply(m);
    const TQvGDIPointF p = Map(m, {1, 1});
    EXPECT_FLOAT_EQ(p.X, 22); // translate first, then the group's scale
    EXPECT_FLOAT_EQ(p.Y, 2);
}

TEST(TransformList, AddFromSvgNamesAndCounts) {
    TFakeDrawing drawing;
    TFakeOwner owner(&drawing);
    TQvGDITransforms list(&owner);
    // A rotation may be given with its angle alone; the pivot is then the origin.
    auto* r = static_cast<TQvGDITransformRotate*>(list.Add("rotate", {30}));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PivX()->GetAsFloat(), 0);
    EXPECT_FALSE(r->Angle()->GetCanAnimate());
    // A wrong count of numbers and an unknown name both return null and report a text to the
    // drawing, without an exception. Names must match in case too, so "Scale" is unknown.
    EXPECT_EQ(list.Add("rotate", {30, 10}), nullptr);
    EXPECT_EQ(list.Add("Scale", {2}), nullptr);
    EXPECT_EQ(drawing.Errors,
              (std::vector<std::string>{"Invalid number of arguments (2) in Transform/rotate",
                                        "Unknown function Scale in Transform"}));
    auto* t = static_cast<TQvGDITransformTranslate*>(list.Add("translate", {5}));
    EXPECT_EQ(t->Y()->GetAsFloat(), 0);
    // The two ways of passing one number differ. Add follows SVG, where translate(5) leaves y at
    // 0, whereas SetValues uses the one number for both.
    t->SetValues(std::vector<double>{5});
    EXPECT_EQ(t->Y()->GetAsFloat(), 5);
    auto* s = static_cast<TQvGDITransformScale*>(list.Add("scale", {2}));
    EXPECT_EQ(s->ScaleY()->GetAsFloat(), 2);
    // The two refused calls left nothing behind: only the rotate, the translate and the scale are
    // in the list.
    EXPECT_EQ(list.Count(), 3);

    TQvGDITransforms m(nullptr);
    // The six numbers come in SVG's order, so the last two are the translation and end up in the
    // third row.
    m.Add("matrix", {1, 0, 0, 1, 10, 20});
    const TQvGDIMatrix mm = m.AsMatrix();
    EXPECT_EQ(mm.m31, 10);
    EXPECT_EQ(mm.m32, 20);
    EXPECT_EQ(mm.m33, 1);
}

TEST(TransformList, FindRotateAndNames) {
    TQvGDITransforms list(nullptr);
    list.AddTranslate();
    auto* r = list.AddRotate();
    list.AddSkewX();
    // Asking for this kind with 0 returns the first item, which is a translate, so the result must
    // not be taken for a matrix without looking at its type.
    EXPECT_EQ(list.Find(qgmtMatrix, 0), list.Items(0));
    // A path names the transform first and the value inside it second. The name of the transform
    // has to match in case: "skewX" is found and "skewx" is not.
    EXPECT_EQ(list.FindValue("rotate.angle"), r->Angle());
    EXPECT_EQ(list.FindValue("skewx.angle"), nullptr);
    EXPECT_EQ(list.FindValue("skewX.angle"), list.Items(2)->FindValue("angle"));
    EXPECT_EQ(r->FindValueName(r->PivX()), "x");

    TQvGDITransformRotate* tagged = list.Rotate(45, 5, 5, 7);
    // The last argument marks the rotation. The first call with 7 adds an item, and the second
    // finds it and only changes its numbers, so the count grows from 3 to 4 and not to 5.
    EXPECT_EQ(list.Rotate(60, 1, 2, 7), tagged);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(tagged->Angle()->GetAsFloat(), 60);
    EXPECT_EQ(list.GetRotate(), 60);
    // Only the rotation marked 7 goes; the one added without a mark stays, leaving translate,
    // rotate and skewX in the order the copy is checked for.
    list.Remove(qgmtRotate, 7);
    EXPECT_EQ(list.Count(), 3);

    TQvGDITransforms copy(nullptr);
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Items(2)->Type(), qgmtSkewX);
    EXPECT_EQ(copy.Items(0)->AsText(), "X:  Y: ");
}

TEST(Gradients, DefaultsNamesAndCopies) {
    TQvGDILinearGradient lin(nullptr);
    EXPECT_EQ(lin.Y1()->GetAsFloat(), 0.5);
    EXPECT_EQ(lin.X2()->GetAsFloat(), 1);
    // The units are on from the start, so the default coordinates above are fractions of the
    // object's bounding box.
    EXPECT_TRUE(lin.BoundingBoxUnits()->GetAsBoolean());
    EXPECT_EQ(lin.Spread()->Value(), 0);
    TQvGDIRadialGradient rad(nullptr);
    EXPECT_EQ(rad.FindValue("r"), rad.R());
    EXPECT_EQ(rad.FindValue("fr"), rad.FR());
    EXPECT_EQ(rad.FindValue("R"), nullptr);
    EXPECT_EQ(rad.FR()->GetAsFloat(), 0);

    // One colour gives two stops: the colour itself and a lighter one derived from it. The lighter
    // stop sits at 1 in a linear gradient and at 0.5 in a radial one.
    lin.AddStops(0x336699);
    ASSERT_EQ(lin.Stops().Count(), 2);
    EXPECT_EQ(lin.Stops()[1]->Offset()->GetAsFloat(), 1);
    EXPECT_EQ(lin.Stops()[1]->Color()->Value(), GetHighLightColor(0x336699, 100));
    rad.AddStops(0x336699);
    EXPECT_EQ(rad.Stops()[1]->Offset()->GetAsFloat(), 0.5);

    lin.Stops()[1]->Opacity()->SetAsFloat(0.4);
    // The factor multiplies what each stop already has and does not replace it: the first goes
    // from 1 to 0.5, the second from 0.4 to 0.2.
    lin.MultOpapcity(0.5);
    EXPECT_DOUBLE_EQ(lin.Stops()[0]->Opacity()->GetAsFloat(), 0.5);
    EXPECT_DOUBLE_EQ(lin.Stops()[1]->Opacity()->GetAsFloat(), 0.2);

    rad.Spread()->SetValue(2);
    rad.AddTransform()->AddScale();
    lin.X1()->SetAsFloat(0.25);
    lin.Assign(rad); // stops, spread, units, transform; x1..y2 stay
    EXPECT_EQ(lin.Spread()->Value(), 2);
    ASSERT_NE(lin.Transform(), nullptr);
    EXPECT_EQ(lin.Transform()->Count(), 1);
    EXPECT_EQ(lin.X1()->GetAsFloat(), 0.25);

    TQvGDIGradientItem item(nullptr), empty(nullptr);
    item.AddRadialGradient();
    // An empty source does not clear the target, so assigning cannot be used to remove a gradient.
    item.Assign(empty);
    EXPECT_NE(item.Gradient(), nullptr);
}

TEST(Gradients, SameKindCopiesGeometry) {
    TQvGDILinearGradient from(nullptr), to(nullptr);
    EXPECT_EQ(from.FindValue("y2"), from.Y2());
    from.X1()->SetAsFloat(0.25);
    from.Y2()->SetAsFloat(0.75);
    // Between gradients of the same kind the coordinates are copied too; between a linear and a
    // radial one only the parts they share are.
    to.Assign(from);
    EXPECT_EQ(to.X1()->GetAsFloat(), 0.25);
    EXPECT_EQ(to.Y2()->GetAsFloat(), 0.75);

    TQvGDIRadialGradient src(nullptr), dst(nullptr);
    src.CX()->SetAsFloat(0.1);
    // Writing 0.1 set the flag, and it is taken away again here. The source then differs from the
    // target's 0.5 without being flagged, which proves that the flag decides and not the number.
    src.CX()->SetAssigned(false);
    src.FY()->SetAsFloat(0.9);
    src.FY()->SetAssigned(true);
    dst.AssignConditional(src); // only the flagged values
    EXPECT_EQ(dst.CX()->GetAsFloat(), 0.5);
    EXPECT_EQ(dst.FY()->GetAsFloat(), 0.9);
}

TEST(Paints, AssignedFlagsAndArgb) {
    TQvGDIValues bag;
    TQvGDIBrush brush(bag, nullptr);
    EXPECT_FALSE(brush.Assigned()); // black, but not flagged
    // A gradient alone makes the brush count as assigned; its colour has still not been written.
    brush.AddLinearGradient();
    EXPECT_TRUE(brush.Assigned());
    // The top byte becomes the opacity, 0x80 = 128 giving 128 / 255, and the lower three bytes the
    // colour. Packing them again must return the same number, so the opacity has to be rounded
    // back to 128 exactly.
    brush.SetColorARGB(0x80FF0000);
    EXPECT_DOUBLE_EQ(brush.Opacity()->GetAsFloat(), 128 / 255.0);
    EXPECT_EQ(brush.Color()->Value(), 0xFF0000u);
    EXPECT_EQ(brush.GetColorARGB(), 0x80FF0000u);

    TQvGDIStroke stroke(nullptr);
    EXPECT_FALSE(stroke.Assigned());
    // Black is a colour like the others: writing 0 makes the stroke assigned, so 0 cannot be used
    // to mean no colour.
    stroke.Color()->SetValue(0);
    EXPECT_TRUE(stroke.Assigned());

    TQvGDIStroke half(nullptr);
    half.Opacity()->SetAsFloat(0.5);
    stroke.Assign(half);
    EXPECT_EQ(stroke.Opacity()->GetAsFloat(), 0.5); // the opacity is copied too
}

TEST(Paints, StrokeLineDashes) {
    TQvGDIStrokeLine line(nullptr);
    EXPECT_TRUE(line.IsDefault());
    line.SetAsString("5,3 2");
    EXPECT_EQ(line.Dashes()->Values(), (std::vector<double>{5, 3, 2}));
    // A single number, a list with something unreadable in it and a word all leave the three
    // dashes alone. In "5 x 3" the readable numbers are not stored either, so there is no
    // half-read pattern.
    for (const char* unchanged : {"5", "5 x 3", "none"}) {
        line.SetAsString(unchanged);
        EXPECT_EQ(line.Count(), 3) << unchanged;
    }
    line.SetStdDash(qgsldDashDot);
    EXPECT_EQ(line.Dashes()->Values(), (std::vector<double>{10, 3, 3, 3}));
    EXPECT_FALSE(line.IsDefault());
    EXPECT_EQ(line.GetAsString(), "10 3 3 3");
}

TEST(Paints, FontNames) {
    TQvGDIValues bag;
    TQvGDIFont font(bag, nullptr);
    // Both names lead to the same value, so a change made under one is seen under the other.
    EXPECT_EQ(font.FindValue("font-weight"), font.FindValue("bold"));
    EXPECT_EQ(font.FindValue("qv:fontcolor"), nullptr);
    EXPECT_EQ(font.Size()->GetAsFloat(), 12);
    TQvGDIFontColor colored(bag, nullptr);
    EXPECT_EQ(colored.FindValue("qv:fontcolor"), colored.Color());
    EXPECT_EQ(bag.ValueCount(), 9);
}

} // namespace

// Values made in an arena go back to it when freed, by whichever owner frees them, and the
// next value of the same size takes the freed chunk; values on the heap are freed there.
TEST(ValueArena, FreedValuesServeTheNextOfTheirSize) {
    // The arena is declared before the bag so that it is destroyed after it, since the bag's
    // values give their chunks back when they are freed.
    TQvGDIValueArena arena;
    TQvGDIValues bag;
    bag.SetValueArena(&arena);
    // A text of this length normally makes std::string allocate memory of its own, so freeing the
    // value has to run its destructor and not just take back the chunk.
    TQvGDIValueString* text = bag.AddValueString(nullptr, "a text longer than a short string");
    TQvGDIValue* number = bag.AddValueFloat(nullptr, 2.5);
    TQvGDIValueColor* colour = bag.AddValueColor(nullptr, 0xFF0000);
    EXPECT_EQ(arena.BlockCount(), 1u);

    bag.FreeValue(text);
    EXPECT_EQ(bag.AddValueString(nullptr, "b"), static_cast<void*>(text));
    bag.FreeValue(number);
    // A colour is larger than a plain number: it does not take the number's chunk.
    TQvGDIValueColor* colour2 = bag.AddValueColor(nullptr, 0x00FF00);
    EXPECT_NE(static_cast<void*>(colour2), static_cast<void*>(number));
    // A boolean and a float are both plain values of the same size, so the boolean gets the chunk
    // the number left.
    EXPECT_EQ(bag.AddValueBoolean(nullptr, true), number);
    EXPECT_EQ(colour->Value(), 0xFF0000u);

    // A value of the arena held by a pointer of its own, and one made on the heap.
    std::unique_ptr<TQvGDIValue> own = bag.MakeValue<TQvGDIValueString>(nullptr, "own");
    auto heap = std::make_unique<TQvGDIValueString>(nullptr, "heap");
    TQvGDIValues plain;
    EXPECT_EQ(plain.ValueArena(), nullptr);
    plain.AddValueString(nullptr, "on the heap");
    // The address is noted before the value is freed and is only compared afterwards, never read
    // through.
    void* ownChunk = own.get();
    own.reset();
    EXPECT_EQ(bag.AddValueString(nullptr, "c"), ownChunk);
}

// A bag given an arena after it holds values keeps them and makes the next ones there.
TEST(ValueArena, ABagMovesToAnArenaWithItsValues) {
    TQvGDIValueArena arena;
    TQvGDIValues bag;
    TQvGDIValue* first = bag.AddValueFloat(nullptr, 1.5);
    bag.SetValueArena(&arena);
    EXPECT_EQ(bag.ValueArena(), &arena);
    EXPECT_EQ(arena.BlockCount(), 1u); // the list moved
    // Enough values are added to make the list grow after its move; the value made earlier on the
    // heap must keep its place and address.
    for (int i = 0; i < 20; ++i)
        bag.AddValueFloat(nullptr, i);
    ASSERT_EQ(bag.ValueCount(), 21);
    EXPECT_EQ(bag.Values(0), first);
    EXPECT_EQ(first->GetAsFloat(), 1.5);
    // Index 0 belongs to the value made before the arena was set, so index 20 holds the last
    // number of the loop, 19.
    EXPECT_EQ(bag.Values(20)->GetAsFloat(), 19);
}

// A drawing whose objects are freed and made again reuses their values' memory.
TEST(ValueArena, DrawingReusesTheMemoryOfFreedObjects) {
    TQvGDIManager m(false);
    auto fill = [&] {
        for (int i = 0; i < 2000; ++i)
            m.RootSVG()->AddRect(i, 0, 10, 10);
    };
    fill();
    // The count is taken after the first fill, as the measure for the later rounds. If freed
    // chunks were not reused, three more fills would need further blocks.
    const std::size_t blocks = m.ValueArena()->BlockCount();
    // With a single block the comparison at the end could succeed merely because there was room
    // left, so the fill must need more than one.
    EXPECT_GT(blocks, 1u);
    for (int round = 0; round < 3; ++round) {
        m.Clear();
        fill();
    }
    EXPECT_EQ(m.ValueArena()->BlockCount(), blocks);
    EXPECT_EQ(m.RootSVG()->Count(), 2000);
}

// The blocks of a freed arena are kept for the next arena of the process, up to a bound, and
// memory from a kept block serves as new.
TEST(ValueArena, FreedArenasLeaveTheirBlocksToTheNext) {
    auto fill = [](TQvGDIValueArena& AArena, std::size_t ABytes) {
        for (std::size_t n = 0; n < ABytes; n += 1024)
            std::memset(AArena.Allocate(1024), 0x5a, 1024);
    };
    auto first = std::make_unique<TQvGDIValueArena>();
    fill(*first, 3 << 20);
    first.reset();
    const std::size_t kept = TQvGDIValueArena::KeptBytes();
    if constexpr (!TQvGDIValueArena::KeepsFreedBlocks) { // a build whose arenas use the heap
        EXPECT_EQ(kept, 0u);
        return;
    }
    // The amount belongs to the whole process and other tests may have left blocks too, so only a
    // lower limit can be checked.
    EXPECT_GE(kept, 3u << 20);

    TQvGDIValueArena second;
    fill(second, 3 << 20);
    EXPECT_LE(TQvGDIValueArena::KeptBytes(), kept - (3u << 20)); // taken again
    auto* chunk = static_cast<unsigned char*>(second.Allocate(64));
    // Writing and reading the last byte shows that the whole chunk can be used after blocks have
    // been taken over.
    std::memset(chunk, 1, 64);
    EXPECT_EQ(chunk[63], 1);

    auto large = std::make_unique<TQvGDIValueArena>();
    // This arena holds 80 MiB, well above the 32 MiB that may be kept, so freeing it must give the
    // excess back.
    fill(*large, 80 << 20);
    large.reset();
    EXPECT_LE(TQvGDIValueArena::KeptBytes(), 32u << 20);
}
