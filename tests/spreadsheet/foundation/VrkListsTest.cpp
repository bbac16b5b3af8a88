// Typed value lists: delimited texts in and out, errors reported per item, writing.
#include "spreadsheet/foundation/vrkPLists.h"

#include "platform/rtl/Exception.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <gtest/gtest.h>

namespace {

// With a handler set, SetDelimitedText reports a bad item, leaves it out and goes on, so the
// result is the number of bad items.
template <class L> int Errors(L& AList, std::string_view AText) {
    int errors = 0;
    AList.OnError = [&](TBaseVrkList*) { ++errors; };
    AList.SetDelimitedText(AText);
    return errors;
}

// The writer starts with the XML declaration, which ends in a carriage return; the text up to and
// including the first one is cut off. Flush has to come before the stream is read, or buffered
// output could be missing.
std::string WrittenBy(const std::function<void(TVrkWriteXML&)>& AWrite) {
    rtl::TMemoryStream s;
    TVrkWriteXML w;
    w.SaveToStream(&s);
    AWrite(w);
    w.Flush();
    return s.DataString().substr(s.DataString().find('\r') + 1);
}

} // namespace

TEST(VrkLists, IntegersAndLongwords) {
    TIntegerVrkList ints;
    EXPECT_EQ(Errors(ints, "1 2 3"), 0);
    EXPECT_EQ(ints.Count(), 3);
    EXPECT_EQ(ints.DelimitedText(), "1 2 3");
    // Two spaces enclose an empty item, which is no integer: one error, and the items around it
    // are kept. The new text replaces the earlier items and is not added to them.
    EXPECT_EQ(Errors(ints, "1  2"), 1);
    EXPECT_EQ(ints.DelimitedText(), "1 2");
    // AddText throws to its caller for a bad item.
    EXPECT_THROW(ints.AddText("x"), rtl::EConvertError);
    TLongwordVrkList words;
    // The items are 64-bit and unsigned, so -1 wraps round to the largest value and is written
    // back as that.
    EXPECT_EQ(Errors(words, "18446744073709551615 -1 0"), 0);
    EXPECT_EQ(words.Items(0), words.Items(1));
    EXPECT_EQ(words.DelimitedText(), "18446744073709551615 18446744073709551615 0");
}

TEST(VrkLists, FloatsBooleansDates) {
    TFloatVrkList floats;
    floats.Add(0.5);
    floats.Add(2);
    EXPECT_EQ(floats.DelimitedText(), "0.5 2");
    // Only a point separates decimals. "1,5" is dropped as a whole, which makes 2.5 the first
    // item.
    EXPECT_EQ(Errors(floats, "1,5 2.5"), 1);
    EXPECT_EQ(floats.Items(0), 2.5);
    TBooleanVrkList bools;
    // "0" and "T" are accepted besides the full words, but writing gives "true" and "false" in
    // full; "no" is the one error.
    EXPECT_EQ(Errors(bools, "true 0 T no"), 1);
    EXPECT_EQ(bools.Count(), 3);
    EXPECT_EQ(bools.AsString(0), "true");
    EXPECT_EQ(bools.DelimitedText(), "true false true");
    EXPECT_THROW(bools.AddText("maybe"), EVrkXmlError);
    TTDateTimeVrkList dates;
    dates.AddText("2021-03-04T05:06:07Z");
    EXPECT_EQ(dates.DelimitedText(), "2021-03-04T05:06:07Z");
    // Dates can be added one at a time, but a delimited text is refused even when it holds a
    // single valid date.
    EXPECT_THROW(dates.SetDelimitedText("2021-03-04T05:06:07Z"), EVrkXmlError);
}

TEST(VrkLists, Enumerations) {
    static const std::vector<TVrkEnumName> names = {{"stA", 0}, {"stB", 1}};
    // The prefix "st" is left out in delimited texts, so "B" stands for "stB"; AsString still
    // gives the full name.
    TEnumVrkList list(names, "st");
    EXPECT_EQ(Errors(list, "B A"), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), 1);
    EXPECT_EQ(list.AsString(0), "stB");
    EXPECT_EQ(list.DelimitedText(), "B A");
    EXPECT_EQ(Errors(list, "C"), 1);
    EXPECT_EQ(list.Count(), 0);
    // Adding by number throws even for a value the names include; items come in as text.
    EXPECT_THROW(list.Add(1), rtl::Exception);
}

TEST(VrkLists, Strings) {
    TStringVrkList list;
    list.Add("a b");
    list.Add("c");
    EXPECT_EQ(list.DelimitedText(), "\"a b\" c");
    // Inside quotes a doubled quote stands for one. The two spaces before "w" enclose an empty
    // item, which a string list keeps, so there are four items.
    list.SetDelimitedText("x \"y \"\"z\"\"\"  w");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(1), "y \"z\"");
    EXPECT_EQ(list.Items(2), "");
    EXPECT_EQ(list.IndexOf("W"), 3);
    TStringVrkList attrs;
    attrs.AddNameValue("xmlns:r", "http://x/\"q\"");
    // The item is stored ready for writing, with its quotes escaped and a space at the end; Text
    // adds a line feed after it.
    EXPECT_EQ(attrs.Items(0), "xmlns:r=\"http://x/&quot;q&quot;\" ");
    EXPECT_EQ(attrs.Text(), "xmlns:r=\"http://x/&quot;q&quot;\" \n");
}

TEST(VrkLists, Writing) {
    TStringVrkList list;
    list.Add("x");
    list.Add("y");
    EXPECT_EQ(WrittenBy([&](TVrkWriteXML& w) { list.WriteElements(w, "v"); }),
              "<v>x</v>\r<v>y</v>\r");
    EXPECT_EQ(WrittenBy([&](TVrkWriteXML& w) { list.Write(w, "v"); }), "<v>x y</v>\r");
    TIntegerVrkList empty;
    // An empty list writes nothing at all, not an empty element.
    EXPECT_EQ(WrittenBy([&](TVrkWriteXML& w) { empty.Write(w, "v"); }), "");
}
