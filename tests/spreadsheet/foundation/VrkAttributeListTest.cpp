// The attribute list: by index with hashes, by name, snatch mode and prefixes.
#include "tests/spreadsheet/foundation/XmlTestUtil.h"

#include "spreadsheet/foundation/vrkPUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs AOnTag on the attribute list of the first start tag of AXml.
void OnFirstTag(const std::string& AXml, std::function<void(TVrkReadXML&)> AOnTag) {
    // The callback has to run inside BeginTag, while the list holds the attributes of that tag.
    // The flag keeps later tags from running it again.
    struct TFirst : TVrkReadXML {
        std::function<void(TVrkReadXML&)> on;
        bool done = false;
        void BeginTag() override {
            if (!done) on(*this);
            done = true;
        }
    } r;
    r.on = std::move(AOnTag);
    rtl::TMemoryStream s(AXml);
    r.LoadFromStream(&s);
}

} // namespace

TEST(VrkAttributeList, ByIndexWithHashes) {
    OnFirstTag("<c r=\"A1\" s=\"3\" t=\"s\" xml:space='preserve'/>", [](TVrkReadXML& r) {
        auto& a = r.Attributes();
        ASSERT_EQ(a.Count(), 4);
        EXPECT_EQ(a.GetAttributes(0), "r");
        // Hash A is the sum of the bytes of the name, so for "r" it is the letter's own code, 114.
        EXPECT_EQ(a.GetHashA(0), 114u);
        EXPECT_EQ(a.GetValues(2), "s");
        // A prefixed name is hashed whole, with its prefix and colon.
        EXPECT_EQ(a.GetHashA(3), CalcHash_A("xml:space"));
        EXPECT_EQ(a.GetHashB(3), CalcHash_B("xml:space"));
        // Values are written in double quotes whichever quotes the input used.
        EXPECT_EQ(a.AsXmlText(), "r=\"A1\" s=\"3\" t=\"s\" xml:space=\"preserve\"");
        EXPECT_GE(a.Find("xml:space"), 0);
        // Unlike the part names in the part tree, attribute names are matched with their case.
        EXPECT_EQ(a.Find("R"), -1);
    });
}

TEST(VrkAttributeList, TypedGetters) {
    OnFirstTag("<a n=\"unbounded\" x=\"abc\" b1=\"TRUE\" b2=\"1\" b3='maybe' s=\" v \" "
               "e=\"two\" u=\"\xC3\xA9\"/>",
               [](TVrkReadXML& r) {
                   auto& a = r.Attributes();
                   // The word "unbounded" is read as the largest 32-bit signed integer and not as
                   // a failed conversion. Text that is no number gives the default, just as a
                   // missing attribute does.
                   EXPECT_EQ(a.AsIntegerDef("n", 0), 2147483647);
                   EXPECT_EQ(a.AsIntegerDef("x", 5), 5);
                   EXPECT_EQ(a.AsIntegerDef("missing", 6), 6);
                   EXPECT_TRUE(a.AsBoolDef("b1", false));
                   EXPECT_TRUE(a.AsBoolDef("b2", false));
                   // Asked with both defaults, because a value that is neither true nor false must
                   // return whichever default was passed.
                   EXPECT_TRUE(a.AsBoolDef("b3", true));
                   EXPECT_FALSE(a.AsBoolDef("b3", false));
                   // Surrounding blanks are trimmed from the value.
                   EXPECT_EQ(a.AsString("s"), "v");
                   EXPECT_EQ(a.AsStringDef("none", "d"), "d");
                   // The result is the position in the list of names, here 1 for "two"; 9 would
                   // mean no match.
                   EXPECT_EQ(a.AsEnumDef("e", {"one", "two"}, 9), 1);
                   EXPECT_EQ(a.AsString("u"), "\xC3\xA9");
               });
}

TEST(VrkAttributeList, SnatchModeAndEnumErrors) {
    OnFirstTag("<a x=\"1\" y=\"2\" e=\"bad\" r:id=\"7\" r:x=\"8\"/>", [](TVrkReadXML& r) {
        auto& a = r.Attributes();
        // From here on, each attribute asked for counts as used, and EndSnatch returns the names
        // of the rest. Find takes "x", AsEnumDef takes "e" although its value is unknown, and
        // CollectPrefixed takes both "r:" names, which leaves "y".
        a.BeginSnatch();
        a.Find("x");
        EXPECT_EQ(a.AsEnumDef("e", {"one"}, 0), 0);
        rtl::TStringList prefixed;
        a.CollectPrefixed("r", prefixed);
        EXPECT_EQ(prefixed.Count(), 2);
        // Collected items have the form name=value, with the prefix kept and no quotes.
        EXPECT_EQ(prefixed[0], "r:id=7");
        rtl::TStringList bad;
        a.EndSnatch(bad);
        ASSERT_EQ(bad.Count(), 1);
        EXPECT_EQ(bad[0], "y");
        EXPECT_EQ(a.EnumError(), "bad");
        // Reading the failed value also clears it, so it can be fetched once; keep it if it is
        // needed again.
        EXPECT_EQ(a.EnumError(), "");
    });
}

TEST(VrkAttributeList, ClearNamespaceAndAssign) {
    OnFirstTag("<a r:id=\"1\" val=\"2\"/>", [](TVrkReadXML& r) {
        auto& a = r.Attributes();
        // The prefix is cut from the stored name and the hash is computed again. With the old
        // hash, a look-up comparing hashes could not match "id". A name without a prefix stays as
        // it was.
        a.ClearNamespace();
        EXPECT_EQ(a.GetAttributes(0), "id");
        EXPECT_EQ(a.GetHashA(0), CalcHash_A("id"));
        EXPECT_EQ(a.GetAttributes(1), "val");
        EXPECT_GE(a.Find("id"), 0);
        TVrkXMLAttributeList copy;
        copy.Assign(a);
        copy.Add("z", "q\"");
        // Two attributes came from the source list and one was added to the copy.
        EXPECT_EQ(copy.Count(), 3);
        EXPECT_EQ(copy.AsXmlText2(2), "z=\"q\"\"");
        EXPECT_EQ(copy.AsString("val"), "2");
    });
}
