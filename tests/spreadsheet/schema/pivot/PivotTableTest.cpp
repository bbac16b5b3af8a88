// The pivot table part and the part collections: what was read written back, counts as the
// number of items, names by namespace, the cache id from the linked cache, the item look-ups,
// items read straight from the bytes as the rules read them, and the collections' reads of
// parts of the wrong kind.
#include "platform/rtl/Streams.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pivot;

namespace {

// Holds the default namespace declaration with no blank at either end, so each root that uses it
// supplies its own. The last test also searches for this exact text in a written root, so its
// spelling is part of what is checked there.
constexpr const char* kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Writing leaves the position at the end of the text, so it is set back to 0; otherwise a reader
// would start behind the last byte and find nothing.
rtl::TMemoryStream Stream(const std::string& AText) {
    rtl::TMemoryStream s;
    s.WriteBuffer(AText.data(), AText.size());
    s.SetPosition(0);
    return s;
}

// Brings written bytes into the compact form in which the expectations are spelled: no line ends
// and no blank before a closing bracket, so <field x="0" /> becomes <field x="0"/>. It works on
// the plain text and not on the XML, so a value holding " >" would lose its blank too. A test that
// checks the layout itself must use the raw bytes.
std::string Text(const rtl::TMemoryStream& AStream) {
    std::string s(AStream.Memory(), static_cast<std::size_t>(AStream.Size()));
    std::erase(s, '\r');
    std::erase(s, '\n');
    // The writer puts a blank after each attribute.
    for (std::size_t p; (p = s.find(" >")) != std::string::npos;)
        s.erase(p, 1);
    // The loop above misses these, because in " />" the slash stands between the blank and the
    // bracket. Each pass shortens the text, so both loops end.
    for (std::size_t p; (p = s.find(" />")) != std::string::npos;)
        s.erase(p, 1);
    return s;
}

// Wraps a body in the smallest root the tests need. Tests rely on the fixed values: name T is
// compared after each case of the first test, and cacheId 3 is expected back while no cache is
// linked. AAttrs follows a closing quote directly, so it must start with a blank.
std::string Table(const std::string& ABody, const std::string& AAttrs = "") {
    return std::string("<pivotTableDefinition ") + kNs +
           " name=\"T\" cacheId=\"3\" dataCaption=\"V\"" + AAttrs + ">" + ABody +
           "</pivotTableDefinition>";
}

// Pairs a collection with the error texts its reads produced. Reports grows over all loads of one
// object, so a test that compares the whole list needs a fresh TTables or must count the earlier
// loads in.
struct TTables {
    TCT_pivotTableDefinitions Tables;
    std::vector<std::string> Reports;

    // Gives the table read, or nullptr when the root is of another kind. The handler copies the
    // text out at the moment of each error, since LastErrorText speaks only of the latest one. It
    // captures this and is meant to live only as long as the read.
    TCT_pivotTableDefinition* Load(const std::string& AXml) {
        auto s = Stream(AXml);
        return Tables.LoadFromStream(
            s, [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
    }
    // AIndex is the position in the collection, so a table added by code after one load is saved
    // with 1.
    std::string Save(int AIndex = 0) {
        rtl::TMemoryStream s;
        Tables.SaveToStream(s, AIndex, nullptr);
        return Text(s);
    }
};

// A part read and written back: what must and must not stand in the output, and the reports.
struct TCase {
    const char* Name;
    std::string Body;
    // Both lists hold plain substrings looked for in the whole normalized part. A HasNot entry
    // must therefore be absent everywhere, in names and attribute values as well as in tags.
    std::vector<std::string> Has, HasNot;
    // Compared as a whole and in order, so an empty list demands that the read reported nothing.
    std::vector<std::string> Reports;
};

TEST(PivotTablePart, WritesBackWhatWasRead) {
    // Three cases together pin down the count rule: a count of 9 over one format is written as 1,
    // a count of 3 with no formats stays 3, and one data field under the root plus one in the list
    // give 2. The filter case shows that type names are matched without regard to case, while a
    // name outside the list is written as "unknown" and brings no report.
    const std::vector<TCase> cases = {
        {"mp caption is not showTip",
         "<pivotHierarchies count=\"1\"><pivotHierarchy><mps count=\"1\">"
         "<mp name=\"P\" caption=\"C\" field=\"1\"/></mps></pivotHierarchy></pivotHierarchies>",
         {"<mp name=\"P\" field=\"1\"/>"},
         {"showTip", "caption"},
         {"Row 0: Unknown Attribute caption"}},
        {"a stray child is skipped with its attributes",
         "<location ref=\"A3:B7\" firstHeaderRow=\"1\" firstDataRow=\"2\" firstDataCol=\"1\"/>"
         "<foo name=\"Stray\"><bar name=\"Deeper\"/></foo>",
         {"name=\"T\"", "<location ref=\"A3:B7\""},
         {"Stray", "Deeper", "foo"},
         {"Row 0: Unknown Element foo"}},
        {"a prefixed child of another namespace is unknown",
         "<z:location xmlns:z=\"urn:other\" ref=\"A1\"/>",
         {},
         {"location"},
         {"Row 0: Unknown Element z:location"}},
        {"format with an empty pivot area",
         "<formats count=\"1\"><format dxfId=\"4\"><pivotArea/></format></formats>",
         {"<formats count=\"1\"><format dxfId=\"4\"><pivotArea/></format></formats>"},
         {},
         {}},
        {"chart format keeps its pivot area",
         "<chartFormats count=\"1\"><chartFormat chart=\"0\" format=\"2\" series=\"1\">"
         "<pivotArea/></chartFormat></chartFormats>",
         {"<chartFormat chart=\"0\" format=\"2\" series=\"1\"><pivotArea/></chartFormat>"},
         {},
         {}},
        {"stale counts become the number of items",
         "<formats count=\"9\"><format><pivotArea type=\"all\"/></format></formats>"
         "<rowFields count=\"5\"><field x=\"0\"/></rowFields>",
         {"<formats count=\"1\">", "<rowFields count=\"1\">"},
         {"count=\"9\"", "count=\"5\""},
         {}},
        {"a count read without items is kept",
         "<formats count=\"3\"/><conditionalFormats count=\"0\"/>",
         {"<formats count=\"3\"/>", "<conditionalFormats count=\"0\"/>"},
         {},
         {}},
        {"items at their defaults are written back with their count",
         "<pivotFields count=\"1\"><pivotField showAll=\"0\"><items count=\"2\"><item/><item/>"
         "</items></pivotField></pivotFields>",
         {"<pivotField showAll=\"0\"><items count=\"2\"><item/><item/></items></pivotField>"},
         {},
         {}},
        {"what was read at its default is written",
         "<pivotFields count=\"1\"><pivotField itemPageCount=\"10\" dataSourceSort=\"0\"/>"
         "</pivotFields>",
         {"itemPageCount=\"10\"", "dataSourceSort=\"0\""},
         {},
         {}},
        {"countASubtotal and stdDevSubtotal are two attributes",
         "<pivotFields count=\"1\"><pivotField countASubtotal=\"1\" stdDevSubtotal=\"1\"/>"
         "</pivotFields>",
         {"countASubtotal=\"1\"", "stdDevSubtotal=\"1\""},
         {},
         {}},
        {"data fields straight under the root join the data field list",
         "<dataField fld=\"1\"/><dataFields count=\"1\"><dataField name=\"S\" fld=\"2\"/>"
         "</dataFields>",
         {"<dataFields count=\"2\"><dataField fld=\"1\"/><dataField name=\"S\" fld=\"2\"/>"
          "</dataFields>"},
         {},
         {}},
        {"the data pseudo-field and item indexes",
         "<colFields count=\"1\"><field x=\"-2\"/></colFields><colItems count=\"2\"><i><x/></i>"
         "<i i=\"1\"><x v=\"1\"/></i></colItems>",
         {"<field x=\"-2\"/>", "<i><x/></i><i i=\"1\"><x v=\"1\"/></i>"},
         {},
         {}},
        {"filter type as read, unknown names as unknown",
         "<filters count=\"2\"><filter fld=\"0\" type=\"CAPTIONBEGINSWITH\" evalOrder=\"0\" "
         "id=\"1\""
         " stringValue1=\"a\"><autoFilter ref=\"A1\"><filterColumn colId=\"0\"/></autoFilter>"
         "</filter><filter fld=\"1\" type=\"between\" id=\"2\"/></filters>",
         {"type=\"captionBeginsWith\"", "evalOrder=\"0\"",
          "<autoFilter ref=\"A1\"><filterColumn colId=\"0\"/></autoFilter>", "type=\"unknown\""},
         {},
         {}},
        {"hierarchy usages keep -2",
         "<rowHierarchiesUsage count=\"1\"><rowHierarchyUsage hierarchyUsage=\"-2\"/>"
         "</rowHierarchiesUsage>",
         {"<rowHierarchiesUsage count=\"1\"><rowHierarchyUsage hierarchyUsage=\"-2\"/>"},
         {},
         {}},
        {"items keep every attribute as read, at its default too",
         "<pivotFields count=\"1\"><pivotField><items count=\"3\"><item n=\"Own\" t=\"sum\" "
         "h=\"0\" s=\"1\" sd=\"1\" f=\"0\" m=\"1\" c=\"0\" x=\"4\" d=\"1\" e=\"1\"/>"
         "<item n=\"\" q=\"9\"/><item sd=\"0\" e=\"0\" x=\"0\"/></items></pivotField>"
         "</pivotFields>",
         {"<items count=\"3\"><item n=\"Own\" t=\"sum\" h=\"0\" s=\"1\" sd=\"1\" f=\"0\" "
          "m=\"1\" c=\"0\" x=\"4\" d=\"1\" e=\"1\"/><item n=\"\"/>"
          "<item sd=\"0\" x=\"0\" e=\"0\"/></items>"},
         {"q="},
         {"Row 0: Unknown Attribute q"}},
        {"row items keep their indexes in order, more than two too",
         "<rowItems count=\"3\"><i t=\"default\" r=\"0\" i=\"2\"><x v=\"0\"/><x/><x v=\"7\"/>"
         "<x v=\"3\" w=\"1\"/><y/></i><i/><i r=\"1\"><x v=\"5\"/></i></rowItems>",
         {"<rowItems count=\"3\"><i t=\"default\" r=\"0\" i=\"2\"><x v=\"0\"/><x/><x v=\"7\"/>"
          "<x v=\"3\"/></i><i></i><i r=\"1\"><x v=\"5\"/></i></rowItems>"},
         {"w=", "<y"},
         {"Row 0: Unknown Attribute w", "Row 0: Unknown Element y"}},
        {"style information with tri-state flags",
         "<pivotTableStyleInfo showRowHeaders=\"0\"/>",
         {"<pivotTableStyleInfo showRowHeaders=\"0\"/>"},
         {"showColHeaders"},
         {}},
    };
    for (const TCase& c : cases) {
        // A fresh collection for each case keeps the reports apart and makes index 0 the table
        // just read.
        TTables t;
        // A failed ASSERT leaves the whole test, so the cases behind it do not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_NE(t.Load(Table(c.Body)), nullptr) << c.Name;
        std::string out = t.Save();
        for (const std::string& s : c.Has)
            EXPECT_NE(out.find(s), std::string::npos) << c.Name << ": no " << s << " in " << out;
        for (const std::string& s : c.HasNot)
            EXPECT_EQ(out.find(s), std::string::npos) << c.Name << ": " << s << " in " << out;
        EXPECT_EQ(t.Reports, c.Reports) << c.Name;
        // Guards against attributes of skipped or nested elements landing on the root: the case
        // with a stray foo carries name="Stray", and the table must still be called T.
        EXPECT_EQ(t.Tables[0]->FName, "T") << c.Name;
    }
}

// Covers lists changed after the read and lists made entirely by code. In both the written count
// follows the items, so the page fields read with count 1 are written with 2 after one Add.
TEST(PivotTablePart, WrappersCountTheirItemsAfterAdd) {
    TTables t;
    TCT_pivotTableDefinition* d = t.Load(Table("<pageFields count=\"1\"><pageField fld=\"0\"/>"
                                               "</pageFields>"));
    ASSERT_NE(d, nullptr);
    d->FPageFields->Add()->FFld = 2;
    // The format gets no attribute and no pivot area content, which sets up the check below that
    // the area is still written.
    d->Create_Formats()->FFormatVrkList.Add();
    d->Create_Filters()->FFilterVrkList.Add()->FFld = 1; // type never set
    std::string out = t.Save();
    EXPECT_NE(out.find("<pageFields count=\"2\"><pageField fld=\"0\"/><pageField fld=\"2\"/>"),
              std::string::npos)
        << out;
    // A required pivot area is written even at its defaults.
    EXPECT_NE(out.find("<formats count=\"1\"><format><pivotArea/></format></formats>"),
              std::string::npos)
        << out;
    // A type that was never set is left out altogether, unlike a type read with an unlisted name,
    // which is written as "unknown".
    EXPECT_NE(out.find("<filters count=\"1\"><filter fld=\"1\"/></filters>"), std::string::npos)
        << out;
}

// Follows the cache id through its two sources: the number read from the part serves while FCache
// is empty, and the linked cache's own number takes over once it is set.
TEST(PivotTablePart, CacheIdComesFromTheLinkedCache) {
    TCT_PivotCacheDefinitions caches;
    caches.Add();
    TCT_pivotCacheDefinition* cache = caches.Add();
    // Numbers the caches by position, so the second one added gets 1. Find looks up that number
    // and gives nullptr for one that no cache has.
    caches.Enumerate();
    EXPECT_EQ(caches.Find(1), cache);
    EXPECT_EQ(caches.Find(7), nullptr);

    TTables t;
    TCT_pivotTableDefinition* read = t.Load(Table(""));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(t.Save().find("cacheId=\"3\""), std::string::npos); // as read, no cache
    read->FCache = cache;
    // The table was read with cacheId 3; the link to the second cache now decides, and 1 is
    // written.
    EXPECT_NE(t.Save().find("cacheId=\"1\""), std::string::npos);
    EXPECT_EQ(t.Tables.FindByCache(cache), read);
    // The first cache exists but no table links to it, so a look-up by cache finds nothing.
    EXPECT_EQ(t.Tables.FindByCache(caches[0]), nullptr);

    // Made by code without a cache: refused, nothing written.
    TCT_pivotTableDefinition* made = t.Tables.Add();
    made->FName = "New";
    rtl::TMemoryStream s;
    EXPECT_THROW(t.Tables.SaveToStream(s, 1, nullptr), xls::EXLSError);
    // A size of 0 shows that the missing cache is noticed before the first byte goes out, so a
    // refused save leaves no half-written part.
    EXPECT_EQ(s.Size(), 0);
    made->FCache = caches[0];
    // Index 1, because the table read earlier still holds index 0. With a cache linked, the same
    // table that was refused can now be saved.
    std::string out = t.Save(1);
    EXPECT_NE(out.find("name=\"New\" cacheId=\"0\" dataCaption=\"\""), std::string::npos) << out;
}

// Follows a row item to its cached value: the index in x picks an item of the pivot field, and
// that item's own x picks a shared item of the cache field. Wherever a step has no target the
// look-up gives nullptr and does not throw.
TEST(PivotTablePart, ItemLookUpsGiveNoneOffTheirPath) {
    // Declared before the tables and so destroyed after them, which keeps the cache alive as long
    // as a table points to it.
    TCT_PivotCacheDefinitions caches;
    auto def = Stream(std::string("<pivotCacheDefinition ") + kNs +
                      "><cacheFields count=\"2\"><cacheField name=\"A\"><sharedItems>"
                      "<s v=\"x\"/><s v=\"y\"/></sharedItems></cacheField><cacheField name=\"B\">"
                      "<sharedItems><n v=\"1\"/><n v=\"2\"/></sharedItems></cacheField>"
                      "</cacheFields></pivotCacheDefinition>");
    TCT_pivotCacheDefinition* cache = caches.LoadFromStream(def);
    ASSERT_NE(cache, nullptr);
    TTables t;
    // Row field 0 is pivot field 0, whose items point to shared items 1 and 0, the reverse of the
    // cache's order. The five row items then cover two hits and three misses: item 2 is the
    // subtotal, r="1" asks for a second row field where there is only one, and the last is the
    // grand total.
    TCT_pivotTableDefinition* d = t.Load(Table(
        "<pivotFields count=\"2\"><pivotField axis=\"axisRow\"><items count=\"3\"><item x=\"1\"/>"
        "<item x=\"0\"/><item t=\"default\"/></items></pivotField><pivotField dataField=\"1\"/>"
        "</pivotFields><rowFields count=\"1\"><field x=\"0\"/></rowFields><rowItems count=\"5\">"
        "<i><x/></i><i><x v=\"1\"/></i><i><x v=\"2\"/></i><i r=\"1\"><x/></i><i t=\"grand\">"
        "<x/></i></rowItems>"
        "<colFields count=\"1\"><field x=\"-2\"/></colFields><colItems count=\"1\"><i><x/></i>"
        "</colItems>"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetRowItemValue(0), nullptr); // no cache linked yet
    d->FCache = cache;
    ASSERT_NE(d->GetRowItemValue(0), nullptr);
    // Row item 0 has an x without v, which means 0. Item 0 of the field has x="1", and shared item
    // 1 of field A is "y". Row item 1 goes through item 1 with x="0" and so gives "x".
    EXPECT_EQ(d->GetRowItemValue(0)->GetAsString(), "y");
    EXPECT_EQ(d->GetRowItemValue(1)->GetAsString(), "x");
    // Negative, the subtotal item (no x), r past the fields, the grand total, past the end.
    for (int i : {-1, 2, 3, 4, 5, 1000})
        EXPECT_EQ(d->GetRowItemValue(i), nullptr) << i;
    EXPECT_EQ(d->GetColItemValue(0), nullptr); // the data pseudo-field
    // The column items stay behind when their fields go, so the look-up has to cope with an item
    // whose field list is a null pointer.
    d->Delete_ColFields();
    EXPECT_EQ(d->FColFields, nullptr);
    EXPECT_EQ(d->GetColItemValue(0), nullptr);
}

// The items start with x equal to their position, so after Exchange(0, 2) the order 0, 1, 2 must
// read 2, 1, 0.
TEST(PivotTablePart, ItemsExchangeKeepsTheirIndexes) {
    TTables t;
    TCT_pivotTableDefinition* d =
        t.Load(Table("<pivotFields count=\"1\"><pivotField><items count=\"3\"><item x=\"0\"/>"
                     "<item x=\"1\"/><item x=\"2\"/></items></pivotField></pivotFields>"));
    ASSERT_NE(d, nullptr);
    TCT_Items& items = *d->FPivotFields->GetItems(0)->FItems;
    items.Exchange(0, 2);
    EXPECT_EQ(*items[0]->FX, 2u);
    EXPECT_EQ(*items[2]->FX, 0u);
    // Three items make 2 the last valid index. The check after this one shows that the refused
    // call had not moved the valid one of the two items.
    EXPECT_THROW(items.Exchange(0, 3), std::out_of_range);
    EXPECT_EQ(*items[0]->FX, 2u);
}

// Checks that item pointers survive growth, that Assign copies down to the innermost index list,
// and that what is saved at the end has been through two such copies.
TEST(PivotTablePart, ItemsMadeByCodeStayPutAndCopyWhole) {
    TCT_PivotCacheDefinitions caches;
    TCT_pivotTableDefinitions tables;
    TCT_pivotTableDefinition* d = tables.Add();
    // Saving refuses a table without a cache, so one is linked although the test reads nothing
    // from it.
    d->FCache = caches.Add();
    TCT_RowColItems& rows = *d->Create_RowItems();
    TCT_I* first = rows.Add();
    first->FT = stitDefault;
    // Three indexes, with a fourth added later, go past the two that the usual small item needs,
    // and the 0 in the middle tests the value that is written without v.
    for (int v : {4, 0, 9})
        first->FXVrkList.Add()->FV = v;
    // Row item i holds the index i, so any item can be checked by its position, as is done with
    // 999 at the end of the list.
    for (int i = 1; i < 1000; ++i)
        rows.Add()->FXVrkList.Add()->FV = i;
    EXPECT_EQ(first, rows[0]); // adding more moved no item
    // Grows the first item's list after 999 neighbours were added behind it, so its indexes become
    // 4, 0, 9, 2 and must not run into those of the next item.
    first->FXVrkList.Add()->FV = 2;
    TCT_Items& items = *d->Create_PivotFields()->Add()->Create_Items();
    items.Add()->FX = 1;
    // The name is set through the list with the item's position, not through a field of the item.
    items.FItems.SetName(0, "Mine");
    items.Add()->FT = stitDefault;

    TCT_RowColItems copy(&tables.FOwner);
    copy.Assign(rows);
    // Changing an inner value and then clearing the source proves the copy is deep: a shared index
    // list would show 77, or nothing, where the copy must still have 0.
    rows.GetItems(0)->FXVrkList[1]->FV = 77;
    rows.FItems.Clear();
    ASSERT_EQ(copy.Count(), 1000);
    ASSERT_EQ(copy[0]->FXVrkList.Count(), 4);
    EXPECT_EQ(copy[0]->FXVrkList[1]->FV, 0);
    EXPECT_EQ(copy[0]->FXVrkList[3]->FV, 2);
    EXPECT_EQ(copy[999]->FXVrkList[0]->FV, 999);
    // The source was emptied above, so everything saved below comes from the copy.
    rows.Assign(copy);

    rtl::TMemoryStream s;
    tables.SaveToStream(s, 0, nullptr);
    const std::string out = Text(s);
    EXPECT_NE(out.find("<items count=\"2\"><item n=\"Mine\" x=\"1\"/><item t=\"default\"/>"
                       "</items>"),
              std::string::npos)
        << out;
    // The index 0 set by code comes out as a bare x. An x read with v="0" keeps its attribute,
    // because there the writer repeats what was read.
    EXPECT_NE(out.find("<rowItems count=\"1000\"><i t=\"default\"><x v=\"4\"/><x/><x v=\"9\"/>"
                       "<x v=\"2\"/></i><i><x v=\"1\"/></i>"),
              std::string::npos)
        << out.substr(0, 600);
    EXPECT_NE(out.find("<i><x v=\"999\"/></i></rowItems>"), std::string::npos);
}

// Gives each collection a part whose root belongs to the other one. The read returns nullptr, adds
// no item and reports the root alone, not its children.
TEST(PivotCollections, PartsOfAnotherKindAddNothing) {
    TTables t;
    const std::string cachePart = std::string("<pivotCacheDefinition ") + kNs +
                                  " xmlns:r=\"urn:r\" r:id=\"rId1\"><cacheFields count=\"0\"/>"
                                  "</pivotCacheDefinition>";
    EXPECT_EQ(t.Load(cachePart), nullptr);
    EXPECT_EQ(t.Tables.Count(), 0);
    EXPECT_EQ(t.Reports, std::vector<std::string>{"Row 0: Unknown Element pivotCacheDefinition"});
    // The read's sink is gone after it, also when the read throws on bad XML.
    EXPECT_FALSE(t.Tables.FOwner.Errors().OnError);
    // The text stops inside a tag, which is an XML error and not merely an unknown element. The
    // count of 0 below shows that the table begun before the error does not stay in the
    // collection.
    EXPECT_ANY_THROW(t.Load("<pivotTableDefinition " + std::string(kNs) + "><location"));
    EXPECT_EQ(t.Tables.Count(), 0);
    EXPECT_FALSE(t.Tables.FOwner.Errors().OnError);

    TCT_PivotCacheDefinitions caches;
    std::vector<std::string> reports;
    auto s = Stream(Table(""));
    EXPECT_EQ(caches.LoadFromStream(
                  s, [&](TVrkPErrors* AErrors) { reports.push_back(AErrors->LastErrorText()); }),
              nullptr);
    EXPECT_EQ(caches.Count(), 0);
    EXPECT_EQ(reports, std::vector<std::string>{"Row 0: Unknown Element pivotTableDefinition"});
    // Two streams with the same text, since a read uses up its stream. Equal parts are not merged:
    // each adds its own cache, in the order of reading.
    auto a = Stream(cachePart), b = Stream(cachePart);
    TCT_pivotCacheDefinition* first = caches.LoadFromStream(a);
    TCT_pivotCacheDefinition* second = caches.LoadFromStream(b);
    ASSERT_EQ(caches.Count(), 2);
    EXPECT_EQ(first, caches[0]);
    EXPECT_EQ(second, caches[1]);
}

// A part that binds the main namespace to a prefix may keep unprefixed extension elements in
// no namespace; the written part declares the main namespace as default, so they must say they
// have none, and a second write gives the same text.
TEST(PivotTablePart, ExtensionElementsInNoNamespaceStayInNone) {
    TTables t;
    ASSERT_NE(t.Load("<x:pivotTableDefinition xmlns:x=\"http://schemas.openxmlformats.org/"
                     "spreadsheetml/2006/main\" name=\"T\" cacheId=\"1\" dataCaption=\"V\">"
                     "<x:location ref=\"A1\" firstHeaderRow=\"1\" firstDataRow=\"1\" "
                     "firstDataCol=\"1\"/><x:extLst><x:ext uri=\"u\"><p a=\"1\"><q/></p></x:ext>"
                     "</x:extLst></x:pivotTableDefinition>"),
              nullptr);
    const std::string first = t.Save();
    // Only p needs the empty declaration, because q inside it inherits having no namespace. The
    // empty q is written with a start and an end tag.
    EXPECT_NE(first.find("<ext uri=\"u\"><p xmlns=\"\" a=\"1\"><q></q></p></ext>"),
              std::string::npos)
        << first;
    TTables again;
    ASSERT_NE(again.Load(first), nullptr);
    // Comparing the whole text, not a part of it, would catch a declaration that is added again on
    // each round.
    EXPECT_EQ(again.Save(), first);
}

// Items are laid out by hand in blocks; the bytes are the writer's own layout of the same
// elements (a blank after each attribute, CR after each tag).
TEST(PivotTablePart, ItemsAreWrittenInTheWritersLayout) {
    TTables t;
    ASSERT_NE(
        t.Load(Table("<pivotFields count=\"1\"><pivotField><items count=\"4\"><item/><item "
                     "n=\"a&lt;b\" t=\"default\" h=\"1\" sd=\"0\" x=\"7\" e=\"0\"/><item x=\"0\"/>"
                     "<item s=\"0\" f=\"0\" m=\"0\" c=\"0\" d=\"0\"/></items></pivotField>"
                     "</pivotFields><rowItems count=\"3\"><i/><i t=\"grand\" r=\"2\" i=\"1\"><x/>"
                     "<x v=\"0\"/><x v=\"-2\"/></i><i><x v=\"12\"/></i></rowItems>")),
        nullptr);
    rtl::TMemoryStream s;
    t.Tables.SaveToStream(s, 0, nullptr);
    // Takes the bytes as they are, because Text would remove the very blanks and CRs under test.
    // An element without attributes has no blank before its end, an empty i still gets a start and
    // an end tag, and the name read as a<b is escaped again.
    const std::string out(s.Memory(), static_cast<std::size_t>(s.Size()));
    for (const char* want :
         {"<items count=\"4\" >\r<item/>\r<item n=\"a&lt;b\" t=\"default\" h=\"1\" sd=\"0\" "
          "x=\"7\" e=\"0\" />\r<item x=\"0\" />\r<item s=\"0\" f=\"0\" m=\"0\" c=\"0\" d=\"0\" "
          "/>\r</items>\r",
          "<rowItems count=\"3\" >\r<i>\r</i>\r<i t=\"grand\" r=\"2\" i=\"1\" >\r<x/>\r<x v=\"0\" "
          "/>\r<x v=\"-2\" />\r</i>\r<i>\r<x v=\"12\" />\r</i>\r</rowItems>\r"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\nin\n" << out;
}

// A table part read with the plain items and row items taken straight from the part's bytes or
// all through the rules: the part written back, the reports, an XML error, the bytes taken
// directly.
struct TReading {
    // Holds the saved part, or "error " and the message if the read threw, or nothing if no table
    // came back. One comparison thus covers all three outcomes.
    std::string Written;
    std::vector<std::string> Reports;
    // Counts the part's bytes that were taken without the rules; it shows which way was used,
    // which the written text alone cannot.
    std::int64_t DirectBytes = 0;
};

TReading ReadAs(const std::string& AXml, bool ADirect) {
    TTables t;
    // Has to come before Load, since it decides how that read treats plain items.
    t.Tables.FOwner.Reader().SetDirectReading(ADirect);
    TReading r;
    try {
        if (t.Load(AXml)) r.Written = t.Save();
    } catch (const EVrkXmlError& e) {
        r.Written = std::string("error ") + e.what();
    }
    // Stands behind the catch so that a failed read also hands back the reports and bytes gathered
    // up to the error.
    r.Reports = t.Reports;
    r.DirectBytes = t.Tables.FOwner.Reader().DirectBytes();
    return r;
}

// Reads each text twice, once with direct reading off as the yardstick and once with it on, and
// wants no difference but the byte count.
TEST(PivotTablePart, ItemsReadDirectlyGiveWhatTheRulesGive) {
    // Each case follows a plain item or i in its list, and one follows it; it is read directly
    // or handed to the rules, and either way the table, reports and errors are the rules' own.
    struct TItemCase {
        const char* Name;
        bool RowItems; // an i of rowItems, else an item of a field's items
        std::string Xml;
        // Tells whether Xml itself is expected to be read from the bytes; the plain elements
        // around it are counted apart from this.
        bool Direct;
    };
    const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
    // The cases mark where direct reading gives way: twelve attributes are still taken and
    // thirteen are not, an unknown attribute is fine but a prefixed one is not, and an unknown
    // child, text, a comment or a reference in a value sends the element to the rules.
    const std::vector<TItemCase> cases = {
        {"every item attribute", false,
         "<item n=\"a\" t=\"sum\" h=\"1\" s=\"0\" sd=\"0\" f=\"1\" m=\"1\" c=\"1\" x=\"3\" "
         "d=\"1\" e=\"0\"/>",
         true},
        {"unknown attribute, type not in the list", false, "<item x=\"1\" q=\"2\" t=\"max\"/>",
         true},
        {"start and end tag, blanks and quotes", false, "<item\n x='4'\t></item >\r\n<item/>",
         true},
        {"twelve attributes", false,
         "<item n=\"a\" t=\"data\" h=\"0\" s=\"0\" sd=\"1\" f=\"0\" m=\"0\" c=\"0\" x=\"1\" "
         "d=\"0\" e=\"1\" q=\"1\"/>",
         true},
        {"thirteen attributes", false,
         "<item n=\"a\" t=\"data\" h=\"0\" s=\"0\" sd=\"1\" f=\"0\" m=\"0\" c=\"0\" x=\"1\" "
         "d=\"0\" e=\"1\" q=\"1\" r=\"1\"/>",
         false},
        {"entity in a name", false, "<item n=\"a&amp;b\" x=\"1\"/>", false},
        {"blank around equals", false, "<item x = \"1\"/>", false},
        {"prefixed attribute", false, "<item x=\"1\" q:a=\"1\" xmlns:q=\"urn:q\"/>", false},
        {"other namespace", false, "<item xmlns=\"urn:o\" x=\"1\"/>", false},
        {"child of an item", false, "<item x=\"1\"><foo a=\"1\"/></item>", false},
        {"text in an item", false, "<item x=\"1\">t</item>", false},
        {"comment in an item", false, "<item x=\"1\"><!-- c --></item>", false},
        {"row item in items", false, "<i/>", false},
        {"markup compatibility", false,
         "<mc:AlternateContent xmlns:mc=\"" + mc +
             "\"><mc:Choice Requires=\"q\"><item x=\"7\"/></mc:Choice><mc:Fallback><item "
             "x=\"8\"/></mc:Fallback></mc:AlternateContent>",
         false},
        {"end tag of another element", false, "<item x=\"1\"></i>", false},
        {"indexes past two", true,
         "<i r=\"1\" i=\"2\" t=\"data\"><x v=\"3\"/><x/><x v=\"-2\"/></i>", true},
        {"empty items", true, "<i/><i t=\"grand\"></i>", true},
        {"x with end tags and blanks", true, "<i>\n <x v='1'></x>\n <x\tv=\"2\" />\n</i >", true},
        {"unknown attributes", true, "<i q=\"1\"><x v=\"1\" w=\"2\"/></i>", true},
        {"unknown child", true, "<i><x v=\"1\"/><y a=\"1\"/></i>", false},
        {"child of an x", true, "<i><x v=\"1\"><x/></x></i>", false},
        {"reference in a value", true, "<i><x v=\"&#49;\"/></i>", false},
        {"x declaring the main namespace", true,
         "<i><x xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "v=\"1\"/></i>",
         false},
        {"CDATA in an i", true, "<i><![CDATA[a]]><x/></i>", false},
        {"i left open", true, "<i><x v=\"1\"/></rowItems>", false},
    };
    for (const TItemCase& k : cases) {
        // The plain neighbour is 13 bytes for an item and 17 for an i, which are the fixed shares
        // in the sum below.
        const std::string first = k.RowItems ? "<i><x v=\"1\"/></i>" : "<item x=\"0\"/>";
        const std::string list = k.RowItems ? "rowItems" : "items";
        std::string body = "<" + list + ">" + first + k.Xml + first + "</" + list + ">";
        // Items are only read inside a pivot field, so they need two more wrappers, while rowItems
        // stands directly under the root.
        if (!k.RowItems) body = "<pivotFields><pivotField>" + body + "</pivotField></pivotFields>";
        const std::string xml = Table(body);
        const TReading rules = ReadAs(xml, false), direct = ReadAs(xml, true);
        EXPECT_EQ(direct.Written, rules.Written) << k.Name;
        EXPECT_EQ(direct.Reports, rules.Reports) << k.Name;
        // Makes sure the yardstick really went through the rules; otherwise the comparison would
        // set direct reading against itself.
        EXPECT_EQ(rules.DirectBytes, 0) << k.Name;
        // The last plain one is read directly too, unless an error ended the read.
        const bool ends = rules.Written.starts_with("error");
        // For the item with thirteen attributes both neighbours count and the case does not: 2 *
        // 13 = 26. With the wrong end tag the read stops before the second neighbour, which leaves
        // 13. A direct case adds its full length, including blanks between its elements.
        const std::size_t taken = (ends ? 1 : 2) * first.size() + (k.Direct ? k.Xml.size() : 0);
        EXPECT_EQ(direct.DirectBytes, static_cast<std::int64_t>(taken)) << k.Name;
    }
    // Parts under a prefix, and indented ones, are read directly.
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::vector<std::string> parts = {
        "<x:pivotTableDefinition xmlns:x=\"" + main +
            "\" name=\"T\" cacheId=\"1\" dataCaption=\"V\"><x:pivotFields count=\"1\">"
            "<x:pivotField axis=\"axisRow\"><x:items count=\"2\"><x:item x=\"0\"/><x:item "
            "t=\"default\"/></x:items></x:pivotField></x:pivotFields><x:rowItems count=\"2\">"
            "<x:i><x:x/></x:i><x:i t=\"grand\"><x:x/></x:i></x:rowItems>"
            "</x:pivotTableDefinition>",
        Table("\n <pivotFields count=\"1\">\n  <pivotField axis=\"axisRow\">\n   <items "
              "count=\"2\">\n    <item x=\"0\"/>\n    <item t=\"default\"/>\n   </items>\n  "
              "</pivotField>\n </pivotFields>\n <colItems count=\"1\">\n  <i>\n   <x/>\n  </i>\n"
              " </colItems>\n"),
    };
    for (const std::string& xml : parts) {
        const TReading rules = ReadAs(xml, false), direct = ReadAs(xml, true);
        EXPECT_EQ(direct.Written, rules.Written) << xml;
        EXPECT_EQ(direct.Reports, rules.Reports) << xml;
        // A lower bound is enough here. No single item or i in these parts reaches 30 bytes, the
        // prefixed grand total being the longest with 27, so passing takes more than one element
        // read directly.
        EXPECT_GT(direct.DirectBytes, 30) << xml;
    }
}

// A table made by code with nothing set but its cache is written as a single empty root. The match
// runs up to the closing "/>", so any optional attribute or child written by default would make it
// fail.
TEST(PivotTablePart, NewDefinitionWritesItsRequiredAttributesOnly) {
    TCT_PivotCacheDefinitions caches;
    TCT_pivotTableDefinitions tables;
    TCT_pivotTableDefinition* d = tables.Add();
    d->FCache = caches.Add();
    rtl::TMemoryStream s;
    tables.SaveToStream(s, 0, nullptr);
    std::string out = Text(s);
    EXPECT_NE(out.find(std::string("<pivotTableDefinition ") + kNs +
                       " name=\"\" cacheId=\"0\" dataCaption=\"\"/>"),
              std::string::npos)
        << out;
}

} // namespace
