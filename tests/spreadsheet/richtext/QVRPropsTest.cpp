// Property bags: masters and defaults, typed properties, copying, borders and lists.
#include "platform/rtl/Exception.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"

#include <functional>

#include <gtest/gtest.h>

using namespace xls;

namespace {

// Checks the formatting property bags of characters, paragraphs and tables, and the borders,
// integer lists and section sizes that go with them. The tests call the setters and getters
// directly, with no reader or writer between, so a failure points at the bag itself. The bag tests
// follow a value from where it is set to where a getter finds it: the bag, its direct master, or
// the built-in default. Where a call is expected to throw, the helper below runs it and turns the
// exception into its text, which the test compares.
std::string Message(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const std::exception& e) {
        return e.what();
    }
    // An action that does not throw gives an empty text, so a comparison with an expected message
    // fails then too.
    return "";
}

} // namespace

TEST(QVRProps, GettersFallBackToTheMasterOneLevelThenToTheDefaults) {
    TQVRCHP grand, master(&grand), bag(&master);
    EXPECT_EQ(bag.GetSize(), 10);
    EXPECT_EQ(bag.GetFontName(), "Arial");
    EXPECT_EQ(bag.GetColor(), 0u);
    EXPECT_EQ(bag.GetFillColor(), 0xFFFFFFu);
    EXPECT_FALSE(bag.GetBold());
    EXPECT_EQ(bag.GetUnderline(), qvcuNone);
    EXPECT_EQ(bag.GetSubSuperscript(), qvcssNone);
    grand.SetSize(14);
    // The lookup is bag, then master, then default: the 14 in grand is two levels up, so the
    // default 10 is returned.
    EXPECT_EQ(bag.GetSize(), 10) << "the master's master is never consulted";
    master.SetSize(12);
    master.SetFontName("Courier");
    EXPECT_EQ(bag.GetSize(), 12);
    EXPECT_EQ(bag.GetFontName(), "Courier");
    bag.SetSubSuperscript(qvcssSuperscript);
    bag.SetFillColor(0x123456);
    EXPECT_EQ(bag.GetSubSuperscript(), qvcssSuperscript);

    TQVRPAP pap;
    EXPECT_EQ(pap.GetColor(), 0xFFFFFFu);
    EXPECT_EQ(pap.GetLineSpacing(), 1);
    TQVRTAP tap;
    EXPECT_EQ(tap.GetCellMargLeft(), 5.6);
    EXPECT_EQ(tap.GetCellMargTop(), 0);
}

TEST(QVRProps, OnePropertyPerIdentifierOfOneKind) {
    TQVRCHP bag;
    bag.SetBold(true);
    bag.SetBold(false);
    // Setting false overwrites the stored true. It neither adds a second entry nor removes the
    // first.
    EXPECT_EQ(bag.Count(), 1);
    bag.AddInteger(12, 5);
    // An identifier keeps the kind it was first stored with, so 12 holds an integer and refuses a
    // boolean. GetColor then reads the untouched 5, which shows that 12 is the colour's
    // identifier.
    EXPECT_EQ(Message([&] { bag.AddBoolean(12, true); }), "Invalid QVR Prop");
    EXPECT_EQ(bag.GetColor(), 5u);
    bag.AddString(qvciSize, "x");
    // A typed getter throws when the stored property is of another kind; it does not fall back to
    // the default size.
    EXPECT_EQ(Message([&] { bag.GetSize(); }), "Invalid QVR Prop");
    int32_t i = 7;
    EXPECT_FALSE(bag.FindInteger(qvciUnderline, i));
    // A failed find leaves the output argument alone, so callers can preset it with their own
    // default.
    EXPECT_EQ(i, 7);
    bag.Remove(12);
    EXPECT_EQ(bag.Find(12), -1);
}

TEST(QVRProps, StylesAreTheBagsOwnAndCopiedByReferenceBordersByValue) {
    // Declared first and so destroyed last: the bags below hold plain pointers to a style created
    // in this document.
    TQVRLogDocEditor doc;
    TQVRCharStyle* style = doc.FStyles->AddChar("Link");
    TQVRCHP master, bag(&master);
    master.SetStyle(style);
    // Unlike size or font name, a style set on the master is not inherited.
    EXPECT_EQ(bag.GetStyle(), nullptr);

    TQVRCHP source;
    source.SetBold(true);
    source.SetStyle(style);
    source.AddBorder()->SetVals(1.5, 0xFF, stbDouble, 2);
    source.SetFontName("Times");
    TQVRCHP copy;
    copy.Assign(source);
    EXPECT_TRUE(copy.SameProps(source));
    EXPECT_EQ(copy.GetStyle(), style);
    EXPECT_EQ(copy.GetFontName(), "Times");
    TQVRObject* a = nullptr;
    TQVRObject* b = nullptr;
    ASSERT_TRUE(copy.FindObject(qvciBorder, a));
    ASSERT_TRUE(source.FindObject(qvciBorder, b));
    EXPECT_NE(a, b) << "an owned border is copied, not shared";
    EXPECT_TRUE(static_cast<TQVRDocPropBorder*>(a)->Equal(*static_cast<TQVRDocPropBorder*>(b)));
    // A replaced owned border is freed (the sanitizer build sees a leak otherwise).
    copy.AddOwnedObject(qvciBorder, std::make_unique<TQVRDocPropBorder>());
    copy.SetStyle(nullptr);
    EXPECT_EQ(copy.GetStyle(), nullptr);
}

TEST(QVRProps, BordersOfParagraphsAndTables) {
    TQVRPAP pap;
    TQVRDocPropBorder* top = pap.AddBorderTop();
    // Adding a side that already exists returns the same object, so earlier pointers stay valid
    // and no settings are lost.
    EXPECT_EQ(pap.AddBorderTop(), top);
    EXPECT_EQ(top->FStyle, stbSingle);
    EXPECT_EQ(top->FWidth, 0);
    EXPECT_EQ(top->FColor, 0u);
    TQVRTAP tap;
    // A new table border starts as stbNil, while a new paragraph border above starts as stbSingle.
    EXPECT_EQ(tap.AddBorderTop()->FStyle, stbNil);
    // This also changes the top border that was already there, from stbNil to a single line of
    // 0.5. The inside borders are not created.
    tap.SetDefaultBorders();
    for (TQVRDocPropBorder* b :
         {tap.GetBorderLeft(), tap.GetBorderTop(), tap.GetBorderRight(), tap.GetBorderBottom()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->FStyle, stbSingle);
        EXPECT_EQ(b->FWidth, 0.5);
    }
    EXPECT_EQ(tap.GetBorderInsideVert(), nullptr);

    TQVRDocPropBorder border;
    border.Clear();
    EXPECT_EQ(border.FColor, QVR_NO_COLOR);
    EXPECT_FALSE(border.Assigned());
    border.FStyle = stbSingle;
    EXPECT_TRUE(border.Assigned());
    EXPECT_EQ(TST_Border(190), stbZigZagStitch);
    EXPECT_EQ(TST_Border(27), stbApples);

    TQVRDocPropBorders box(true, false);
    EXPECT_TRUE(box.AllEqual());
    delete box.FTop;
    // The pointer is cleared along with the delete, so that no dangling address is left. A missing
    // side makes the four unequal.
    box.FTop = nullptr;
    EXPECT_FALSE(box.AllEqual());
}

TEST(QVRProps, BorderListsGroupSidesFourByFour) {
    TQVRDocPropBordersList list;
    list.AddLeft();
    list.AddTop();
    list.AddRight();
    list.AddBottom();
    // The first four calls fill item 0. Its left side is taken by now, so this call opens item 1,
    // with the other sides still null.
    TQVRDocPropBorder* left = list.AddLeft();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItems(1)->FLeft, left);
    EXPECT_EQ(list.GetItems(1)->FTop, nullptr);
    EXPECT_EQ(list.FLastAdded, left);
    TQVRDocPropBordersList twice;
    // In a group that is not yet full, asking for the same side again returns the border already
    // there.
    EXPECT_EQ(twice.AddLeft(), twice.AddLeft());
    EXPECT_EQ(twice.Count(), 1);
    TQVRDocPropBordersList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.GetItems(1)->FLeft, left);
}

TEST(QVRProps, IntegerListsFromAndToText) {
    struct Case {
        const char* Text;
        std::vector<int32_t> Values;
    };
    // An empty place between commas becomes QVR_EMPTY_INT, but a trailing comma adds nothing. Text
    // that is not wholly a number counts as 0, so "12a" does not give 12.
    for (const Case& c : std::vector<Case>{{"1,,2", {1, QVR_EMPTY_INT, 2}},
                                           {"1,", {1}},
                                           {"x", {0}},
                                           {"-5,12a", {-5, 0}},
                                           {"", {}}}) {
        TQVRIntegerList list;
        list.SetAsString(c.Text);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < list.Count(); ++i)
            got.push_back(list.GetItems(i));
        EXPECT_EQ(got, c.Values) << c.Text;
    }
    TQVRIntegerList list;
    // Grows the list to three items, each filled with 1. Item 0 keeps that value in the text
    // below.
    list.SetMinSize(3, 1);
    list.SetItems(1, 2);
    list.SetItems(2, 3);
    EXPECT_EQ(list.GetAsString(), "1,2,3");
    EXPECT_THROW(list.GetItems(3), rtl::Exception);
}

TEST(QVRProps, SectionOrientation) {
    TQVRSEP sep;
    sep.FPageWidth = 595;
    sep.FPageHeight = 842;
    EXPECT_FALSE(sep.GetLandscape());
    sep.SetLandscape(true);
    EXPECT_EQ(sep.FPageWidth, 842);
    EXPECT_EQ(sep.FPageHeight, 595);
    // Width and height are swapped only when the orientation changes, so a repeated call must not
    // turn 842 by 595 back.
    sep.SetLandscape(true);
    EXPECT_EQ(sep.FPageWidth, 842);
    sep.SetLandscape(false);
    EXPECT_EQ(sep.FPageWidth, 595);
    sep.FPageHeight = 595;
    // A square page counts as portrait, since landscape needs a width greater than the height.
    EXPECT_FALSE(sep.GetLandscape());
}
