// The relationship and content-type parsers, part names and the part tree.
#include "spreadsheet/foundation/OPCContainer.h"
#include "spreadsheet/foundation/vrkParseContentType.h"
#include "spreadsheet/foundation/vrkParseOPC.h"

#include <gtest/gtest.h>

namespace {

// ADoc keeps what was loaded after the stream is gone, so callers can look at the lists once this
// returns.
void Load(TVRKDocOPC& ADoc, const std::string& AXml) {
    rtl::TMemoryStream s(AXml);
    ADoc.LoadFromStream(s);
}

} // namespace

TEST(OpcParsers, Relationships) {
    TVRKDocOPC doc;
    int errors = 0;
    // The handler counts reports, so the test can tell one reported problem from several;
    // LastErrorText alone would show just the last.
    doc.Errors().SetErrorEvent([&](TVrkPErrors*) { ++errors; });
    Load(doc, "<?xml version=\"1.0\"?><Relationships xmlns=\"p\">"
              "<Relationship Id=\"rId1\" Type=\"t1\" Target=\"a.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"t2\" Target=\"http://x\" TargetMode=\"external\">"
              "<Extra Foo=\"1\"/></Relationship>"
              "<Relationship Id=\"rId3\" Type=\"t3\" Target=\"b\" TargetMode=\"Internal\"/>"
              "</Relationships>");
    TCT_RelationshipVrkList& list = doc.GetRelationships().FRelationshipVrkList;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItems(0)->FAssigneds, xaRead);
    EXPECT_EQ(list.GetItems(0)->FTarget, "a.xml");
    // An absent TargetMode stays kVrkEnumUnset and is not turned into sttmInternal, so a reader of
    // the list has to handle three states. The two values given here also show that "external" and
    // "Internal" are both recognised, whatever the case of the first letter.
    EXPECT_EQ(list.GetItems(0)->FTargetMode, kVrkEnumUnset);
    EXPECT_EQ(list.GetItems(1)->FTargetMode, sttmExternal);
    EXPECT_EQ(list.GetItems(2)->FTargetMode, sttmInternal);
    // The unknown child falls to its relationship and its attribute is reported.
    EXPECT_EQ(errors, 1);
    // The row counts from zero, and the input holds no line feed, hence "Row 0".
    EXPECT_EQ(doc.Errors().LastErrorText(), "Row 0: Unknown Attribute Foo");

    TVRKDocOPC prefixed;
    // Elements are matched by their name as written. With the prefix the root is unknown even
    // though the prefix is declared, and the Relationship inside it is not added to the list.
    Load(prefixed, "<r:Relationships xmlns:r=\"p\"><Relationship Id=\"rId1\"/></r:Relationships>");
    EXPECT_EQ(prefixed.GetRelationships().FRelationshipVrkList.Count(), 0);
    EXPECT_EQ(prefixed.Errors().LastErrorText(), "Row 0: Unknown Element r:Relationships");

    // Matched by name: "Tpye" has the byte sum of "Type" but is not taken for it.
    TVRKDocOPC lookalike;
    Load(lookalike, "<Relationships><Relationship Id=\"a\" Tpye=\"x\"/></Relationships>");
    EXPECT_EQ(lookalike.GetRelationships().FRelationshipVrkList.GetItems(0)->FType, "");
}

TEST(OpcParsers, WritesRelationshipsInTheFixedOrder) {
    TVRKDocOPC doc;
    // The namespace is not supplied by the writer; it has to be put in the root attributes before
    // saving.
    doc.Root().FRootAttributes.AddNameValue("xmlns", opc::kNsRelationships);
    TCT_Relationship* r = doc.GetRelationships().FRelationshipVrkList.Add();
    r->FId = "rId1";
    r->FType = "t";
    r->FTarget = "a&b.xml";
    rtl::TMemoryStream out;
    doc.SaveToStream(out);
    // Target, Type and Id come out in the writer's order, not in the order they were set above,
    // and the unset TargetMode is left out. The space and line feed before the root's ">" come
    // from the text of the attribute list, which ends each item that way.
    EXPECT_EQ(out.DataString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r"
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
              "relationships\" \n>\r<Relationship Target=\"a&amp;b.xml\" Type=\"t\" Id=\"rId1\" "
              "/>\r</Relationships>\r");
    TVRKDocOPC again;
    Load(again, out.DataString());
    EXPECT_EQ(again.GetRelationships().FRelationshipVrkList.GetItems(0)->FTarget, "a&b.xml");
}

TEST(OpcParsers, ContentTypes) {
    TVRKDocContentType doc;
    rtl::TMemoryStream s(std::string(
        "<Types xmlns=\"c\"><Default Extension=\"rels\" ContentType=\"r\"/><Default "
        "Extension=\"xml\" ContentType=\"x\"/><Default Extension=\"png\" ContentType=\"p\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"w\"/><Override "
        "PartName=\"/docProps/app.xml\" ContentType=\"a\"/></Types>"));
    doc.LoadFromStream(s);
    // Defaults and overrides go to separate lists, each indexed from zero in document order, so
    // index 1 below is the second Override and not the second child of Types.
    EXPECT_EQ(doc.GetTypes().FDefaultVrkList.Count(), 3);
    EXPECT_EQ(doc.GetTypes().FOverrideVrkList.Count(), 2);
    EXPECT_EQ(doc.GetTypes().FOverrideVrkList.GetItems(1)->FPartName, "/docProps/app.xml");
}

TEST(OpcTree, TargetsAndRelationshipPartNames) {
    TOPCContainer c;
    TOPCItem* book = c.Root()->AddNew("wb", "xl/workbook.xml");
    // A target is resolved against the folder of the parent part: the workbook lies in "xl", which
    // gives "xl/worksheets/sheet1.xml". For the drawing, ".." leaves "xl/worksheets" for "xl". A
    // leading slash, as for the styles, starts at the package root instead.
    TOPCItem* sheet = book->AddNew("ws", "worksheets/sheet1.xml");
    TOPCItem* drawing = sheet->AddNew("dr", "../drawings/drawing1.xml");
    TOPCItem* styles = book->AddNew("st", "/xl/styles.xml");
    TOPCItem* top = c.Root()->AddNew("x", "book.xml");
    EXPECT_EQ(sheet->AbsoluteTarget(), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(drawing->AbsoluteTarget(), "xl/drawings/drawing1.xml");
    EXPECT_EQ(styles->AbsoluteTarget(), "xl/styles.xml");
    EXPECT_EQ(sheet->RelsName(), "xl/worksheets/_rels/sheet1.xml.rels");
    EXPECT_EQ(top->RelsName(), "_rels/book.xml.rels");
    // The root has no part name of its own, so only the folder and the ".rels" ending remain.
    EXPECT_EQ(c.Root()->RelsName(), "_rels/.rels");
    EXPECT_EQ(book->AbsolutePath(), "xl");
    EXPECT_EQ(top->AbsolutePath(), "");
    // A target the parent already has returns the existing child, even when the type asked for
    // differs.
    EXPECT_EQ(book->AddNew("other", "worksheets/sheet1.xml"), sheet);
    // The sheet took rId1 and the styles rId2. The repeated target above used up no id, so this
    // child gets rId3.
    EXPECT_EQ(book->AddNew("ss", "sharedStrings.xml")->GetId(), "rId3");
    // Ids are looked up without regard to case.
    EXPECT_EQ(book->Find("RID1"), sheet);
    // From "xl/worksheets" two ".." reach the package root and the third leaves it. The child is
    // still created, so callers have to ask InsidePackage before using its target.
    EXPECT_FALSE(sheet->AddNew("x", "../../../etc/passwd")->InsidePackage());
    EXPECT_EQ(XMLExpandPath("xl/worksheets/../drawings/d.xml"), "xl/drawings/d.xml");
    bool outside = false;
    XMLExpandPath("xl/../../x", &outside);
    EXPECT_TRUE(outside);
    // The comma operator adds a second "ws" child first. FindByType then throws, as the type no
    // longer names a single child.
    EXPECT_THROW((void)(book->AddNew("ws", "worksheets/sheet2.xml"), book->FindByType("ws")),
                 EOPCError);
}

// The hashed target look-up follows targets set again: the first child with a target is
// found, and a renamed child hands its old target on to the next child that has it.
TEST(OpcTree, FindByTargetFollowsChangedTargets) {
    TOPCContainer c;
    TOPCItem* a = c.Root()->AddNew("t", "a.xml");
    TOPCItem* b = c.Root()->AddNewExternal("t", "a.xml"); // an external child may repeat it
    EXPECT_EQ(c.Root()->FindByTarget("a.xml"), a);
    a->SetTarget("dir/c.xml");
    EXPECT_EQ(c.Root()->FindByTarget("a.xml"), b);
    EXPECT_EQ(c.Root()->FindByTarget("dir/c.xml"), a);
    b->SetTarget("dir/c.xml");
    // Both children now have this target, and the earlier child wins.
    EXPECT_EQ(c.Root()->FindByTarget("dir/c.xml"), a);
    EXPECT_EQ(c.Root()->FindByTarget("a.xml"), nullptr);
    EXPECT_EQ(c.Root()->AddNew("t", "dir/c.xml"), a);
}

TEST(OpcTree, ContentTypeList) {
    TOPC_ContentTypes types;
    // Set the mode before SetDefault: the list then gets nine entries, against eight for the list
    // below that leaves it alone.
    types.XLSXMode = true;
    types.SetDefault();
    EXPECT_EQ(types.Count(), 9);
    EXPECT_EQ(types.GetItems(0).Extension, "bin");
    types.AddOverride("xl/workbook.xml", "first");
    // The missing slash was added to the first name, so both calls name the same part. The second
    // adds nothing and the first type stays.
    types.AddOverride("/xl/workbook.xml", "second");
    EXPECT_EQ(types.Count(), 10);
    EXPECT_EQ(types.GetItems(9).PartName, "/xl/workbook.xml");
    EXPECT_EQ(types.GetItems(9).ContentType, "first");
    // The look-up needs no leading slash and ignores case. A part without an override, like the
    // image below, gets the default of its extension.
    EXPECT_EQ(types.TypeOf("XL/Workbook.xml"), "first");
    EXPECT_EQ(types.TypeOf("xl/media/image1.PNG"), "image/png");
    // With true as the last argument the type already held for "bin" is replaced.
    types.AddDefault("bin", "vba", true);
    EXPECT_EQ(types.TypeOf("xl/vbaProject.bin"), "vba");
    TOPC_ContentTypes other;
    other.SetDefault();
    EXPECT_EQ(other.Count(), 8);
    EXPECT_EQ(other.FindDefault("bmp"), 5);
}
