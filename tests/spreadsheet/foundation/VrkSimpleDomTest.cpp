// The simple DOM: building from XML, path look-ups, copies, moves and writing back.
#include "spreadsheet/foundation/vrkPSimpleDOM.h"

#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/foundation/vrkPUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

// Small XML texts are loaded, or nodes are built by hand, and the resulting tree is checked
// through Root(), Items() and Find(). Root() stands above the document element, so the outermost
// element is Root()->Items(0) and look-up paths begin with its name. Loading again replaces the
// earlier tree, which lets one TVrkSimpleDOM serve several loads in a test. Nodes taken out or
// cloned are held by unique_ptr and have no parent until they are inserted somewhere.
TEST(VrkSimpleDom, BuildsTheTree) {
    TVrkSimpleDOM dom;
    // The CR LF inside y counts as one line end and is then read as one blank, so the value is "p
    // q" with a single space.
    dom.LoadFromString("<a x=\"1\" y=\"p\r\nq\">t<b/></a>");
    ASSERT_EQ(dom.Root()->Count(), 1);
    TVrkDOMNode* a = dom.Root()->Items(0);
    EXPECT_EQ(a->QName(), "a");
    EXPECT_EQ(a->Content(), "t");
    EXPECT_EQ(a->Attributes().FindValue("x"), "1");
    EXPECT_EQ(a->Attributes().FindValue("y"), "p q");
    ASSERT_EQ(a->Count(), 1);
    EXPECT_EQ(a->Items(0)->QName(), "b");
    EXPECT_EQ(a->Items(0)->Parent(), a);

    // Neither the indentation nor the text after the child becomes content: "tail" is found in
    // neither a nor b.
    dom.LoadFromString("<a>\n  <b/>tail\n</a>");
    EXPECT_EQ(dom.Root()->Count(), 1);
    EXPECT_EQ(dom.Root()->Items(0)->Content(), "");
    EXPECT_EQ(dom.Root()->Items(0)->Items(0)->Content(), ""); // <b/> has no text
    // Set before the load because spaces are dropped or kept while reading; the blank text in
    // front of b then becomes the content of a.
    dom.PreserveSpaces = true;
    dom.LoadFromString("<a>\n  <b/></a>");
    EXPECT_EQ(dom.Root()->Items(0)->Content(), "\n  ");
}

TEST(VrkSimpleDom, FindAndFindAll) {
    TVrkSimpleDOM dom;
    dom.LoadFromString("<r><a><b i=\"1\"/></a><a><b i=\"2\"/><b i=\"3\"/><c>x</c></a></r>");
    TVrkDOMNode* r = dom.Root()->Find("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Find("a/b")->Attributes().FindValue("i"), "1");
    EXPECT_EQ(r->Find("a/c"), nullptr); // only the first a is searched
    try {
        // With true as second argument a missing node throws, and the message names the step that
        // failed ("c"), not the whole path.
        r->Find("a/c", true);
        FAIL();
    } catch (const EVrkXmlError& e) {
        EXPECT_STREQ(e.what(), "XML error: Can not find expected node \"c\"");
    }
    // Unlike Find, FindAll follows both a elements: one b from the first and two from the second
    // make 3, in document order.
    TVrkDOMNodeList all = r->FindAll("a/b");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->Attributes().FindValue("i"), "3");
    TVrkDOMNode* found = nullptr;
    // The names are alternatives, not a path. "z" has no match and "c" has, so the result is 1,
    // the place of "c" in the list, even though a b child stands earlier in the tree.
    EXPECT_EQ(r->Items(1)->Find({"z", "c", "b"}, false, found), 1);
    EXPECT_EQ(found->Content(), "x");
    EXPECT_THROW(r->Items(1)->Find({"z"}, true, found), EVrkXmlError);
    EXPECT_EQ(r->Items(1)->FindChildWithAttrValue("i", "3")->Index(), 1);
    EXPECT_EQ(r->Items(1)->GetContent("c"), "x");
}

TEST(VrkSimpleDom, CloneDetachInsert) {
    TVrkSimpleDOM dom;
    dom.LoadFromString("<r><a k=\"v\"><b/><c>t</c></a><d/></r>");
    TVrkDOMNode* r = dom.Root()->Items(0);
    // The copy is deep and belongs to no tree: it has no parent and index -1, while its own
    // children are numbered and point to the copy instead of the source.
    std::unique_ptr<TVrkDOMNode> copy = r->Items(0)->Clone();
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Index(), -1);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->Items(1)->Index(), 1);
    EXPECT_EQ(copy->Items(1)->Parent(), copy.get());
    EXPECT_EQ(copy->Items(1)->Content(), "t");
    EXPECT_EQ(copy->Attributes().FindValue("k"), "v");

    std::unique_ptr<TVrkDOMNode> d = r->Detach(1);
    EXPECT_EQ(d->Parent(), nullptr);
    EXPECT_EQ(r->Count(), 1);
    // Detach handed over ownership, so the node has to be moved in. It lands after b and c as the
    // third child.
    copy->Insert(std::move(d));
    EXPECT_EQ(copy->Items(2)->QName(), "d");
    EXPECT_EQ(copy->Items(2)->PrevSibling()->QName(), "c");
    EXPECT_EQ(copy->Items(2)->NextSibling(), nullptr);
    // Again a list of alternatives: there is no x, so b goes. With d removed next, 3 children
    // shrink to 1.
    EXPECT_TRUE(copy->DeleteChildFirst(std::vector<std::string>{"x", "b"}));
    EXPECT_EQ(copy->DeleteChildAll("d"), 1);
    EXPECT_EQ(copy->Count(), 1);
}

TEST(VrkSimpleDom, WritesBack) {
    TVrkSimpleDOM dom;
    TVrkDOMNode* n = dom.Root()->AddChild("n");
    n->AddAttribute("a", "x\"y");
    n->AddChild("leaf", "x<y");
    n->AddChild("flag", true);
    n->AddChild("num", 0.1 + 0.2);
    n->AddChild("empty");
    // CheckChild finds the existing leaf instead of adding a second one. Its text "x<y" is
    // replaced by "1", whereas AddChild with a bool writes "true"; AsBoolean reads the "1" back as
    // true.
    n->CheckChild("leaf")->SetAsBoolean(true);
    n->SetContent("lost"); // a node with children writes its children only
    dom.Root()->AddChild("second");
    std::string text = dom.SaveToString();
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r"
                    "<n a=\"x&quot;y\" >\r<leaf>1</leaf>\r<flag>true</flag>\r"
                    "<num>0.30000000000000004</num>\r<empty/>\r</n>\r");
    TVrkSimpleDOM again;
    again.LoadFromString(text);
    // Compared exactly, not nearly: the 17 digits in the text are what bring back the same double.
    EXPECT_EQ(again.Root()->Find("n/num")->AsFloat(), 0.1 + 0.2);
    EXPECT_TRUE(again.Root()->Find("n/leaf")->AsBoolean());
    // Loading and saving again gives the same bytes, so the CR after each tag must not come back
    // as content.
    EXPECT_EQ(again.SaveToString(), text);
    EXPECT_THROW(again.Root()->Find("n/num")->AsDateTime(), EVrkXmlError);

    // The process id in the name keeps test runs going on at the same time off each other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("zv-vrkdom-save-" + std::to_string(getpid()) + ".xml");
    dom.SaveToFile(path.string());
    EXPECT_EQ(rtl::ReadFileBytes(path.string()), text);
    std::filesystem::remove(path);
}

TEST(VrkSimpleDom, AttributesHelpers) {
    TVrkDOMAttributes a;
    a.Add("i", 12);
    a.Add("h", "FF0000");
    a.Add("b", true);
    a.Add("f", 2.5);
    a.Add("l", "x \"y z\" w");
    // Update changes the existing i instead of adding another, which is why the count below is 5.
    a.Update("i", 13);
    EXPECT_EQ(a.FindValueInt("i"), 13);
    // "FF0000" is no decimal number, so the default 7 comes back; the hex form reads the same
    // text.
    EXPECT_EQ(a.FindValueIntDef("h", 7), 7);
    EXPECT_EQ(a.FindValueHexDef("h", 0), 0xFF0000);
    EXPECT_TRUE(a.FindValueBool("b"));
    EXPECT_EQ(a.FindValueFloatDef("f", 0), 2.5);
    EXPECT_EQ(a.FindValueFloatDef("none", 3), 3.0);
    // The quoted part "y z" counts as one item despite its blank, and the second argument is put
    // in front of it: "p" and "y z" give "py z".
    EXPECT_TRUE(a.EqualValue("l", "p", "py z"));
    EXPECT_FALSE(a.EqualValue("l", "p", "y"));
    EXPECT_EQ(a.Clone()->Count(), 5);
    TVrkDOMAttribute b64("d", "TWFu");
    EXPECT_EQ(b64.AsBase64(), "Man");
}

TEST(VrkSimpleDom, LoadFromBufferStopsAtTheFirstOtherByte) {
    // The block is zero beyond the XML. Reading has to end at the first zero byte and report the
    // bytes used, 17 of 32768.
    char block[32768];
    std::memset(block, 0, sizeof block);
    const char* xml = "<a>\r\n<b>x</b></a>";
    std::memcpy(block, xml, std::strlen(xml));
    TVrkSimpleDOM dom;
    EXPECT_EQ(dom.LoadFromBuffer(block, sizeof block), std::strlen(xml));
    EXPECT_EQ(dom.Root()->Find("a/b")->Content(), "x");
}

TEST(VrkSimpleDom, ErrorsLeaveWhatWasBuilt) {
    TVrkSimpleDOM dom;
    // </a> arrives while c is open, so the load throws, yet the nodes made before that stay
    // reachable. The next load starts from an empty tree.
    EXPECT_THROW(dom.LoadFromString("<a><b/><c></a>"), EVrkXmlError);
    EXPECT_EQ(dom.Root()->Find("a/b")->QName(), "b");
    dom.LoadFromString("<z/>");
    EXPECT_EQ(dom.Root()->Count(), 1);
}
