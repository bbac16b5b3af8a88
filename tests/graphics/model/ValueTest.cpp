// Typed values: the change cycle, the kinds' accessors and text forms, copying and cloning.
#include "FakeDrawing.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/model/QvGDIValueKinds.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// Every test of this executable runs under a Swedish locale (decimal comma) where one is
// installed, so the number texts of values are checked against a separator that is not '.'.
static const int G_Locale = (setenv("LC_ALL", "sv_SE.UTF-8", 1), 0);

namespace {

// The setter compares with the stored number before it does anything else. The writes 0, 2.5 and,
// after Clear, 2.5 again give one event in all, because the first equals the fresh store and the
// last equals what Clear left there.
TEST(ValueChange, OutsideADrawingRaisesOwnEventOnlyOnRealChanges) {
    TFakeOwner owner; // no drawing
    TQvGDIValue v(&owner, qgvtFloat);
    int changes = 0;
    v.SetOnChange([&](TQvGDIValue* AValue) {
        EXPECT_EQ(AValue, &v);
        ++changes;
    });
    v.SetAsFloat(0); // equals the zero store
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(v.Assigned());
    v.SetAsFloat(2.5);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(v.Assigned());
    // Clear drops the assigned flag but neither resets the stored 2.5 nor raises the event, so the
    // next write of 2.5 finds no difference and cannot bring the flag back.
    v.Clear();
    v.SetAsFloat(2.5); // unchanged: stays unassigned
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(v.Assigned());
    EXPECT_TRUE(owner.OwnLog.empty()); // the owner hears nothing outside a drawing
}

// The fake drawing logs the calls in the order they arrive, so comparing the whole list pins the
// sequence and not just the set of calls. The undo bracket has to be closed before the drawing is
// marked dirty.
TEST(ValueChange, InsideADrawingStoresBeforeMarkingDirty) {
    TFakeDrawing drawing;
    TFakeOwner owner(&drawing);
    TQvGDIValue base(&owner, qgvtFloat);
    TQvGDIValueInteger integer(&owner, 0);
    int ownEvents = 0;
    base.SetOnChange([&](TQvGDIValue*) { ++ownEvents; });

    // Undo is what adds the begin and end entries; with it switched off further down, a change
    // logs neither.
    drawing.Undo = true;
    base.SetAsFloat(3);
    EXPECT_EQ(drawing.Log, (std::vector<std::string>{"begin", "end", "dirty", "changed", "group"}));
    drawing.Log.clear();
    drawing.Undo = false;
    integer.SetValue(4); // kinds with their own store do not reach the group
    EXPECT_EQ(drawing.Log, (std::vector<std::string>{"dirty", "changed"}));
    // Within a drawing the value's own event stays silent: base did change from 0 to 3, yet the
    // counter is still 0, since the change is reported through the drawing and the owner.
    EXPECT_EQ(ownEvents, 0);
}

// A start value takes the same path as a later write. 1.0 differs from the zero store, so it sets
// the flag and logs one change; 0.0 equals the store and does neither, which is why the log holds
// a single set of entries for two values.
TEST(ValueChange, StartValuesThroughTheSetter) {
    TFakeDrawing drawing;
    TFakeOwner owner(&drawing);
    TQvGDIValue one(&owner, 1.0, qgvtFloat);
    TQvGDIValue zero(&owner, 0.0, qgvtFloat);
    EXPECT_TRUE(one.Assigned());
    EXPECT_FALSE(zero.Assigned());
    EXPECT_EQ(drawing.Log, (std::vector<std::string>{"dirty", "changed", "group"}));
}

TEST(BaseValue, AccessorsConvertToTheValueKind) {
    TQvGDIValue f(nullptr, qgvtFloat);
    f.SetAsInteger(3); // not a denormal: the integer is stored as a double
    EXPECT_EQ(f.GetAsFloat(), 3.0);
    f.SetAsBoolean(true);
    EXPECT_EQ(f.GetAsFloat(), 1.0);
    f.SetAsFloat(2.5);
    EXPECT_EQ(f.GetAsInteger(), 2); // halves to even
    EXPECT_TRUE(f.GetAsBoolean());
    // The boolean reading uses a tolerance and not a plain comparison with zero: 2.5 is true,
    // while 0.000001 already counts as false.
    f.SetAsFloat(0.000001);
    EXPECT_FALSE(f.GetAsBoolean());

    TQvGDIValue b(nullptr, qgvtBoolean);
    // The boolean kind does not keep the integer it was given: 7 becomes true and reads back as 1.
    b.SetAsInteger(7);
    EXPECT_TRUE(b.GetAsBoolean());
    EXPECT_EQ(b.GetAsInteger(), 1);
    EXPECT_EQ(b.GetAsString(), "true");

    TQvGDIValue s(nullptr, qgvtString);
    // A plain value tagged as a string has no number to offer, so the accessor throws instead of
    // returning 0. TQvGDIValueString does convert its text to a number.
    EXPECT_THROW(s.GetAsFloat(), QvGDIException);
}

// Numbers beyond an integer's range convert to its nearest end, NaN to 0: never undefined.
TEST(BaseValue, NumbersBeyondTheIntegerRangeSaturate) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows sit on both sides of each limit. 2147483647.4 still rounds to the largest integer,
    // 2147483648.0 is one too many and saturates, and -2147483648.0 is the smallest integer
    // itself. The last three rows show that halves go to the even neighbour for either sign.
    const struct {
        double In;
        int32_t Out;
    } cases[] = {{1e300, kMax},
                 {-1e300, kMin},
                 {inf, kMax},
                 {-inf, kMin},
                 {std::nan(""), 0},
                 {2147483647.4, kMax},
                 {2147483648.0, kMax},
                 {-2147483648.0, kMin},
                 {-2147483649.0, kMin},
                 {2.5, 2},
                 {-2.5, -2},
                 {3.5, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(QvGDIRoundEvenInt32(c.In), c.Out) << c.In;
        // The same number takes three routes that must agree: the rounding helper, a float value
        // converted when it is read, and an integer value converted when it is written.
        TQvGDIValue f(nullptr, qgvtFloat);
        f.SetAsFloat(c.In);
        EXPECT_EQ(f.GetAsInteger(), c.Out) << c.In;
        TQvGDIValueInteger i(nullptr, 0);
        i.SetAsFloat(c.In);
        EXPECT_EQ(i.GetAsInteger(), c.Out) << c.In;
        // Nothing is compared here. The call only has to run for infinities, NaN and huge numbers,
        // so that a throw or a sanitizer report would show up.
        TQvGDIValueColor colour(nullptr, 0);
        colour.SetAsFloat(c.In); // defined for every number
    }
    // The largest 64-bit integer has no exact double; the nearest one is 2^63, one above it, so
    // that number has to saturate just as 1e19 does. -2^63 is the smallest integer exactly and
    // 2^62 passes through unchanged.
    EXPECT_EQ(QvGDIRoundEven(1e19), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(QvGDIRoundEven(0x1p63), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(QvGDIRoundEven(-0x1p63), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(QvGDIRoundEven(-1e19), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(QvGDIRoundEven(0x1p62), int64_t(1) << 62);
}

TEST(BaseValue, BooleanFromText) {
    // The whole text has to match: a leading space is enough to turn "1" into false. Text that is
    // not recognised is stored as false and does not leave the old value in place.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"TRUE", true}, {"true", true}, {"1", true},
                 {" 1", false},  {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        TQvGDIValue b(nullptr, qgvtBoolean);
        // The value starts as the opposite of what is expected, so a setter that ignored the text
        // would fail in each row.
        b.SetAsBoolean(!c.expected);
        b.SetAsString(c.text);
        EXPECT_EQ(b.GetAsBoolean(), c.expected) << c.text;
    }
}

TEST(BaseValue, NumberTextReadsBackInTheUsersLocale) {
    // The separator is asked for at run time because the Swedish locale may not be installed. The
    // check of the exact text is then skipped, while the round trip is still tested.
    const char sep = rtl::TFormatSettings::User().DecimalSeparator;
    for (double x : {1.5, -0.25, 123456.789, 1e-5, 0.0}) {
        TQvGDIValue f(nullptr, qgvtFloat);
        f.SetAsFloat(x);
        const std::string text = f.GetAsString();
        if (sep != '.' && x == 1.5) {
            EXPECT_EQ(text, std::string("1") + sep + "5");
        }
        TQvGDIValue g(nullptr, qgvtFloat);
        g.SetAsString(text);
        // The comparison is exact, so the text must carry enough digits to give back the same
        // double, for example for 123456.789.
        EXPECT_EQ(g.GetAsFloat(), x) << text;
    }
    TQvGDIValue f(nullptr, qgvtFloat);
    f.SetAsString("2.75"); // the point form reads in every locale
    EXPECT_EQ(f.GetAsFloat(), 2.75);
    // Unreadable text overwrites the 2.75 stored just before with 0. The integer kind behaves
    // differently and keeps its number when the text is not an integer.
    f.SetAsString("abc");
    EXPECT_EQ(f.GetAsFloat(), 0.0);
}

TEST(ValueKinds, TextRoundTrip) {
    TQvGDIValueInteger i(nullptr, 0);
    i.SetAsString("-42");
    EXPECT_EQ(i.GetAsString(), "-42");
    i.SetAsString("4x"); // not an integer: unchanged
    EXPECT_EQ(i.Value(), -42);

    TQvGDIValueColor c(nullptr, 0);
    c.SetAsString("#0a0B0c");
    EXPECT_EQ(c.GetAsString(), "0A0B0C");
    // The text form has no leading mark, so "#" is put back before the parser sees the digits.
    c.SetAsString(c.GetAsString().insert(0, "#"));
    EXPECT_EQ(c.Value(), 0x0A0B0Cu);
    // "none" is a stored colour of its own, FF000000, which lies above the 24 bits of ordinary
    // colours and so stays distinct from black, 0.
    c.SetAsString("none");
    EXPECT_EQ(c.GetAsString(), "FF000000");

    TQvGDIValueString s(nullptr, "");
    // The number is held as text and parsed again on reading, so the form it is written in must be
    // one the same kind can read.
    s.SetAsFloat(2.5);
    EXPECT_EQ(s.GetAsFloat(), 2.5);

    TQvGDIValueFloatArray a(nullptr);
    a.SetValue({1.5, -2, 1e-5});
    TQvGDIValueFloatArray b(nullptr);
    // Only the round trip is checked and the text itself is not fixed. The array mixes a fraction,
    // a negative number and 1e-5, so separators, signs and small numbers must all survive.
    b.SetAsString(a.GetAsString());
    EXPECT_EQ(b.Values(), a.Values()) << a.GetAsString();
    EXPECT_EQ(a.GetItems(1), -2);
    // With three items, index 3 is the first one outside. Reading there throws, whereas writing
    // outside is dropped silently and does not lengthen the array.
    EXPECT_THROW(a.GetItems(3), QvGDIException);
    a.SetItems(5, 9); // outside: nothing
    EXPECT_EQ(a.Count(), 3);

    TQvGDIValueStringList l(nullptr);
    // The items cover the quoting rules: "b;c" contains the separator and is put in quotes, the
    // quote in "it's" is doubled as well, and the empty last item shows only as the trailing
    // semicolon.
    l.SetItems({"a", "b;c", "it's", ""});
    TQvGDIValueStringList m(nullptr);
    m.SetAsString(l.GetAsString());
    EXPECT_EQ(m.Items(), l.Items()) << l.GetAsString();
    EXPECT_EQ(l.GetAsString(), "a;'b;c';'it''s';");
    // A single empty item has no semicolon to reveal it, so it is written as a pair of quotes;
    // otherwise the text would be empty and the item would be lost from view.
    l.SetItems({""});
    EXPECT_EQ(l.GetAsString(), "''");

    TQvGDIValueZString z(nullptr);
    z.SetAsString("Tr\xC3\xA5UE"); // å keeps its low byte
    // In UTF-8 the letter å takes two bytes, so the text has six bytes, but the value counts five
    // characters because it keeps one byte for each. GetValue turns them into UTF-8 again.
    EXPECT_EQ(z.Length(), 5);
    EXPECT_EQ(z.GetValue(), "Tr\xC3\xA5UE");
    // SetAsString works for this kind but GetAsString does not; the text has to be read with
    // GetValue.
    EXPECT_THROW(z.GetAsString(), QvGDIException);
    z.SetAsString("TRUE");
    EXPECT_TRUE(z.GetAsBoolean());
    // This text differs from "true" in its last character only, so a comparison that stopped early
    // would be caught.
    z.SetAsString("trux");
    EXPECT_FALSE(z.ZCompareNC("true"));

    TQvGDIValueAnimate an(nullptr);
    an.SetAsString("7"); // clamped to 1
    EXPECT_EQ(an.GetAsString(), "1");
}

TEST(ValueKinds, Alignments) {
    TQvGDIValueEnumAlign h(nullptr, qgaLeading);
    h.SetAsString("middle");
    EXPECT_EQ(h.ValueEnum(), qgaCenter);
    h.SetAsString("Middle");
    EXPECT_EQ(h.ValueEnum(), qgaCenter);
    // The word used for setting is not remembered: "end" is stored as trailing and comes back that
    // way, in lower case from GetAsString and capitalised from EnumAsString.
    h.SetAsString("end");
    EXPECT_EQ(h.GetAsString(), "trailing");
    EXPECT_EQ(h.EnumAsString(), "Trailing");

    TQvGDIValueEnumVertAlign v(nullptr, qgvaLeading);
    v.SetAsString("Baseline");
    EXPECT_EQ(v.ValueEnum(), qgvaBaseline);
    v.SetAsString("bottom");
    EXPECT_EQ(v.ValueEnum(), qgvaTrailing);
    // The vertical kind does not know this word, so the trailing set by "bottom" stays.
    v.SetAsString("center");
    EXPECT_EQ(v.ValueEnum(), qgvaTrailing);

    TQvGDIValueEnumLineCap cap(nullptr, qglctTriangle);
    EXPECT_EQ(cap.EnumAsString(), "round");
    // The raw setter accepts a number that has no name, and the text form must then be empty.
    cap.SetRawValue(9);
    EXPECT_EQ(cap.EnumAsString(), "");
}

TEST(ColorText, ParseColorValue) {
    // Colour names match in any of the casings tried, but "none" only in lower case. Channels are
    // clamped, so rgb(300,-5,0) gives 255, 0, 0. In the short forms each digit is doubled: "#abcd"
    // becomes AA, BB, CC with an opacity of DD, or 221 / 255. A wrong count of digits or arguments
    // means not found.
    const struct {
        const char* text;
        bool found;
        uint64_t color;
        double opacity;
    } cases[] = {
        {"red", true, 0xFF0000, 1},
        {"RED", true, 0xFF0000, 1},
        {"#abc", true, 0xAABBCC, 1},
        {"#aabbcc", true, 0xAABBCC, 1},
        {"rgb(10%,20,30)", true, 0x1A141E, 1}, // 10% of 255 = 25.5, rounded to the even 26
        {"rgb(300,-5,0)", true, 0xFF0000, 1},
        {"rgba(1,2,3,0.5)", true, 0x010203, 0.5},
        {"none", true, 0xFF000000, 1},
        {"None", false, QvGDIColorUnset, 1},
        {"currentColor", false, QvGDIColorUnset, 1},
        {"#abcd", true, 0xAABBCC, 0xDD / 255.0},
        {"#abcde", false, QvGDIColorUnset, 1},
        {"transparent", true, 0xFF000000, 1},
        {"rgb(1,2)", false, QvGDIColorUnset, 1},
        {"", false, QvGDIColorUnset, 1},
        {"nocolour", false, QvGDIColorUnset, 1},
        {"#AaBbCc80", true, 0xAABBCC, 0x80 / 255.0},
        {"LightGoldenRodYellow", true, 0xFAFAD2, 1},
        {"lightgoldenrodyellowx", false, QvGDIColorUnset, 1},
        {"rgb(1,2,3,4)", false, QvGDIColorUnset, 1},
        {"rgba(1,2,3,0.5,6)", false, QvGDIColorUnset, 1},
        {"hsl(120,100%,25%,1)", false, QvGDIColorUnset, 1},
    };
    for (const auto& c : cases) {
        uint64_t color = 0;
        // No row expects an opacity of 0, so starting there shows that the parser writes its
        // outputs even when it returns false.
        double opacity = 0;
        EXPECT_EQ(ParseColorValue(c.text, color, opacity), c.found) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
        EXPECT_EQ(opacity, c.opacity) << c.text;
    }
    uint64_t color = 0;
    double opacity = 0;
    // There are two ways to fail. "#abcde" has a wrong length and returns false, whereas six
    // characters that are not hex digits raise a conversion error, so a caller needs to handle
    // both.
    EXPECT_THROW(ParseColorValue("#zzzzzz", color, opacity), rtl::EConvertError);
    try {
        ParseColorValue("#12345g", color, opacity);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'$12345g' is not a valid integer value");
    }
}

TEST(ColorText, ValueKeepsItsColourOnBadText) {
    // The start colour of this kind does not set the assigned flag, so a flag seen after a bad
    // text could only have come from that text.
    TQvGDIValueColor c(nullptr, 0x123456);
    for (const char* bad : {"currentColor", "None", "#abcde", "rgb(1,2)"}) {
        c.SetAsString(bad);
        EXPECT_EQ(c.Value(), 0x123456u) << bad;
        EXPECT_FALSE(c.Assigned()) << bad;
    }
    // The store is 64 bits wide and the sign fills its upper half; reading back as an integer
    // gives -1 again.
    c.SetAsInteger(-1); // sign-extended
    EXPECT_EQ(c.Value(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(c.GetAsInteger(), -1);
}

TEST(ValueCopy, AssignCopiesFlagsAndExpressionBeforeTheKindCheck) {
    // The kinds differ on purpose, a float into an integer. The expression and the percent flag
    // are copied before the exception, so a caller must not take a throw from Assign to mean that
    // the target is unchanged.
    TQvGDIValue src(nullptr, qgvtFloat);
    src.SetExpression("a.b + 1");
    src.SetValPercent(true);
    TQvGDIValueInteger dst(nullptr, 5);
    // EXPECT_THROW checks only the type of the exception, so the inner handler compares the
    // message and then throws it on.
    EXPECT_THROW(
        try { dst.Assign(&src); } catch (const QvGDIException& e) {
            EXPECT_STREQ(e.what(), "Invalid value type in Assign");
            throw;
        },
        QvGDIException);
    EXPECT_EQ(dst.GetExpression(), "a.b + 1");
    EXPECT_TRUE(dst.GetValPercent());
    EXPECT_EQ(dst.Formula()->FPtgsSz, 0); // stored, not compiled
}

TEST(ValueCopy, CloneKeepsContentFlagsAndExpression) {
    TQvGDIValue f(nullptr, qgvtFloat);
    f.SetAsFloat(2.5);
    f.SetExpression("x.y");
    auto g = f.Clone(nullptr);
    EXPECT_EQ(g->Type(), qgvtFloat);
    EXPECT_EQ(g->GetAsFloat(), 2.5);
    EXPECT_EQ(g->GetExpression(), "x.y");
    EXPECT_EQ(g->Flags(), f.Flags());

    TQvGDIValueEnumLineCap cap(nullptr, qglctRound);
    auto plain = cap.Clone(nullptr);
    // The clone of a line cap is not an enum value any more; only the number is carried over.
    // Casting such a clone to an enum class would give null here.
    EXPECT_EQ(dynamic_cast<TQvGDIValueEnum*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetAsInteger(), int(qglctRound));

    TQvGDIValueZString z(nullptr);
    EXPECT_THROW(z.Clone(nullptr), QvGDIException);
}

TEST(Formulas, ExpressionRegistersInTheDrawingAndLeavesItWhenFreed) {
    TFakeDrawing drawing;
    TFakeOwner owner(&drawing);
    {
        // The value lives in an inner scope so that its destructor runs while the drawing still
        // exists and its list can be looked at afterwards.
        TQvGDIValue v(&owner, qgvtFloat);
        v.SetExpression("=1+2");
        v.SetExpression("=2+3"); // listed once
        EXPECT_EQ(drawing.Compile, std::vector<TQvGDIValue*>{&v});
        // Setting an expression is enough to flag the value, even though its number was never
        // written.
        EXPECT_TRUE(v.Assigned());
        EXPECT_EQ(drawing.Log.back(), "dirty");
    }
    EXPECT_TRUE(drawing.Compile.empty()); // no dangling entry after the value is freed
}

// Events and expressions are kept apart from the values: each value keeps its own while others
// come and go (also at the address a freed one had), and a value that never had one has none.
TEST(Formulas, EventsAndExpressionsStayWithTheirValues) {
    TFakeOwner owner;
    std::vector<std::unique_ptr<TQvGDIValue>> values;
    std::vector<int> fired(64, 0);
    for (int i = 0; i < 64; ++i) {
        values.push_back(std::make_unique<TQvGDIValue>(&owner, qgvtFloat));
        // The two strides give the values all four combinations of event and expression: 0 has
        // both, 3 only an event, 2 only an expression and 1 neither.
        if (i % 3 == 0) values[i]->SetOnChange([&fired, i](TQvGDIValue*) { ++fired[i]; });
        if (i % 2 == 0) values[i]->SetExpression("=" + std::to_string(i));
    }
    // The freed values are 1, 5, 9 and so on. All are odd, so none had an expression, but 9, 21,
    // 33, 45 and 57 had an event. Those are the ones whose replacement would fire if something
    // were left over for the old address.
    for (int i = 1; i < 64; i += 4)
        values[i].reset();
    for (int i = 1; i < 64; i += 4) // freed chunks come back for new values without extras
        values[i] = std::make_unique<TQvGDIValue>(&owner, qgvtFloat);
    for (int i = 0; i < 64; ++i) {
        // Writing i + 1 avoids 0, which equals the fresh store and would raise no event for the
        // first value.
        values[i]->SetAsFloat(i + 1);
        const bool freed = i % 4 == 1;
        EXPECT_EQ(fired[i], i % 3 == 0 && !freed ? 1 : 0) << i;
        EXPECT_EQ(values[i]->GetExpression(), i % 2 == 0 ? "=" + std::to_string(i) : "") << i;
        EXPECT_EQ(values[i]->OnChange() != nullptr, i % 3 == 0 && !freed) << i;
    }
    // Value 0 has both an event and an expression, so removing each of them can be checked on it.
    values[0]->SetOnChange(nullptr);
    values[0]->RemoveFormula();
    EXPECT_EQ(values[0]->Formula(), nullptr);
    EXPECT_FALSE(values[0]->OnChange());
}

TEST(Formulas, FormulaValueWithoutEngineCalculatesZero) {
    TFakeDrawing drawing;
    TFakeOwner owner(&drawing);
    TQvGDIValueFormula f(&owner, nullptr);
    f.SetAsString("_inc * 100");
    EXPECT_EQ(f.GetAsString(), "_inc * 100");
    // The expression is kept as text and nothing evaluates it, so the result is 0 and not an
    // exception.
    EXPECT_EQ(f.Calculate(), 0.0);
    f.SetAsFloat(5); // does nothing
    EXPECT_EQ(f.GetAsFloat(), 0.0);
}

TEST(GeomValues, TransformValueFromNumbersAndTransforms) {
    TQvGDIValueTransform t(nullptr, qgmtRotate);
    TQvGDIValueFloatArray nums(nullptr);
    // The numbers follow the order of SVG's rotate: the angle first, then the pivot's x and y.
    nums.SetValue({30, 10, 20});
    t.Assign(&nums);
    EXPECT_EQ(t.AsText(), "X:  Y:  A: ");
    auto* rot = static_cast<TQvGDITransformRotate*>(t.Transform());
    EXPECT_EQ(rot->Angle()->GetAsFloat(), 30);
    EXPECT_EQ(rot->PivX()->GetAsFloat(), 10);
    EXPECT_EQ(rot->PivY()->GetAsFloat(), 20);

    TQvGDIValueTransform other(nullptr, qgmtRotate);
    other.Assign(&t);
    EXPECT_EQ(static_cast<TQvGDITransformRotate*>(other.Transform())->PivY()->GetAsFloat(), 20);
    TQvGDIValueTransform scale(nullptr, qgmtScale);
    scale.Assign(&t);                               // more parameters in the source are ignored
    EXPECT_THROW(t.Assign(&scale), QvGDIException); // two parameters into three
    // Only numbers and other transforms can be assigned to a transform value; a text is refused
    // even though it is a value too.
    TQvGDIValueString text(nullptr, "x");
    EXPECT_THROW(t.Assign(&text), QvGDIException);
}

// The value owns exactly the transform it holds: a transform handed in is the value's to free,
// the one it replaces is freed once (AddressSanitizer reports a leak or a double free).
TEST(GeomValues, TransformValueOwnsTheTransformItHolds) {
    TQvGDIValueTransform made(nullptr, qgmtRotate);
    std::unique_ptr<TQvGDITransform> next = QvGDICreateTransform(qgmtScale, nullptr);
    // The raw pointer is taken before the move, so the test can prove that the value holds this
    // very object and not a copy.
    TQvGDITransform* held = next.get();
    made.SetTransform(std::move(next));
    EXPECT_EQ(made.Transform(), held);
    EXPECT_EQ(made.Transform()->Type(), qgmtScale);
    // Null is allowed: the held transform is let go, and the text of a value without a transform
    // is empty.
    made.SetTransform(nullptr);
    EXPECT_EQ(made.Transform(), nullptr);
    EXPECT_EQ(made.AsText(), "");

    TQvGDIValueTransform empty(nullptr);
    EXPECT_EQ(empty.Transform(), nullptr);
    empty.SetTransform(QvGDICreateTransform(qgmtTranslate, nullptr));
    ASSERT_NE(empty.Transform(), nullptr);
    auto copy = empty.Clone(nullptr);
    // The clone must have a transform of its own. If both values held the same one, it would be
    // freed twice.
    EXPECT_NE(static_cast<TQvGDIValueTransform*>(copy.get())->Transform(), empty.Transform());
}

TEST(GeomValues, PathValueNotifiesThroughThePath) {
    TFakeDrawing drawing;
    TFakeOwner owner(&drawing);
    TQvGDIValuePath p(&owner);
    p.SetAsString("M 0 0 L 10 10");
    p.SetAsString("L 20 0"); // appends
    EXPECT_EQ(p.GetAsString(), "M 0 0 L 10 10 L 20 0");
    // The log is emptied so that it shows the edit of the point alone and not the two texts set
    // before.
    drawing.Log.clear();
    drawing.Undo = true;
    const double moved[] = {5, 5};
    // The edit bypasses the value and goes to the second item of its path, "L 10 10", yet the
    // value's full change cycle has to follow. That works only if the path reports its changes to
    // the value.
    p.Path()->Items(1)->SetValues(moved);
    EXPECT_EQ(drawing.Log, (std::vector<std::string>{"begin", "end", "dirty", "changed", "group"}));
    // Neither the texts nor the edited point has set the assigned flag of this kind.
    EXPECT_FALSE(p.Assigned());

    auto copy = p.Clone(nullptr);
    EXPECT_EQ(copy->GetAsString(), "M 0 0 L 5 5 L 20 0");
    TQvGDIValue f(nullptr, qgvtFloat);
    EXPECT_THROW(p.Assign(&f), QvGDIException);
}

TEST(GeomValues, Holders) {
    TQvGDIValues bag;
    TQvGDIValueRect rect(bag, nullptr);
    // Both sides of this fresh rect become 40, the smaller of the two numbers passed in.
    rect.KeepAspect(100, 40);
    EXPECT_EQ(rect.Width()->GetAsFloat(), 40);
    EXPECT_EQ(rect.Height()->GetAsFloat(), 40);
    EXPECT_EQ(bag.ValueCount(), 4);

    auto pivot = bag.AddValuePivotPoint(nullptr);
    // The two directions do not use the same names here: a value is reported as "pivotX" but is
    // found as "x", so a reported name cannot be used for a lookup.
    EXPECT_EQ(pivot->FindValueName(pivot->X()), "pivotX");
    EXPECT_EQ(pivot->FindValue("pivotX"), nullptr);
    EXPECT_EQ(pivot->FindValue("x"), pivot->X());

    auto m = bag.AddValueMatrix(nullptr, 4, 5);
    EXPECT_EQ(m->Rows(), 4);
    EXPECT_EQ(m->Columns(), 5);
    // A matrix without rows has no columns either, whatever was asked for, and adds nothing to the
    // bag.
    EXPECT_EQ(bag.AddValueMatrix(nullptr, 0, 5)->Columns(), 0);
    // The holders keep their values in the bag: four for the rect, two for the pivot and 4 * 5 =
    // 20 for the matrix, which makes 26.
    EXPECT_EQ(bag.ValueCount(), 4 + 2 + 20);
}

} // namespace
