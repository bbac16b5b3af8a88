// Every id the documents and the label printing address exists in the carried templates, with
// the kind of object the code expects, and every template loads without an error event.
#include "tests/resources/TemplateTestEnv.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDICoordObject.h"
#include "graphics/model/QvGDIText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// What an id must be: a fill-in field of a control class, or a drawing object of a kind.
struct TIdKind {
    std::string Id;
    std::string Control; // "TEdit", "TMemo", "TCheckBox", "TButton"; empty: Kind
    // Left at its default by entries that give only an id and a control class, as the goods rows
    // do. The kind is compared for every entry, so a field passes only if its object is a control.
    TQvGDIObjectType Kind = qgotControl;
};

using TIds = std::vector<TIdKind>;

// A string as the last argument selects this overload, an object type the one below. Both append
// and drop no duplicates, so a name listed twice is just checked twice.
void Add(TIds& AIds, const std::vector<std::string>& ANames, const std::string& AControl) {
    for (const std::string& n : ANames)
        AIds.push_back({n, AControl, qgotControl});
}

// The empty control class makes the test compare only the object's type.
void Add(TIds& AIds, const std::vector<std::string>& ANames, TQvGDIObjectType AKind) {
    for (const std::string& n : ANames)
        AIds.push_back({n, "", AKind});
}

// Rows count from 1 and each row adds its columns in the given order: {1, 2, 4} with 21 rows gives
// 63 ids, from "edC1R1" to "edC4R21".
void AddGoods(TIds& AIds, const std::vector<int>& ACols, int ARows) {
    for (int r = 1; r <= ARows; ++r)
        for (int c : ACols)
            AIds.push_back({"edC" + std::to_string(c) + "R" + std::to_string(r), "TEdit"});
}

// The buttons all three documents carry. The waybill and the CMR add "btnSaveDangerous"
// themselves, since the delivery note's list does not ask for it.
const std::vector<std::string> kButtons = {"btnSaveTemplate", "btnSaveSender", "btnSaveReceiver",
                                           "btnSaveGoods", "btnEditDoc"};

TIds WaybillIds() {
    TIds ids;
    // The document's own fields, and every field the label layouts read from the waybill.
    Add(ids,
        {"edAvsAdr1",     "edAvsAdr2",      "edAvsPostnummer", "edAvsOrt",     "edAvsTfn",
         "edAvsGAN",      "edAvsPallregNr", "edMotAdr1",       "edMotAdr2",    "edMotPostnummer",
         "edMotOrt",      "edMotGAN",       "edMotTfn",        "edMotRegNr",   "edBestOrt",
         "edLevAnv1",     "edLevAnv2",      "edAvisering",     "edTranspFrtg", "edZorvNr",
         "edUtskriftDat", "edMotRef",       "edEfterkravKr",   "edGironr"},
        "TEdit");
    Add(ids, {"cbAvisTfn", "cbAvisFax", "cbAvsBet", "cbMotBet", "cbAnnanBet"}, "TCheckBox");
    Add(ids, {"memFarligt"}, "TMemo");
    Add(ids, kButtons, "TButton");
    Add(ids, {"btnSaveDangerous"}, "TButton");
    AddGoods(ids, {1, 2, 3, 4, 5, 6, 7}, 20);
    Add(ids,
        {"fmCount",
         "fmWeight",
         "fmVolume",
         "lblFarligt",
         "lblPage",
         "lblLMargId",
         "lblLMargText",
         "lblTiEjGenomskrivning",
         "lblA_Viktigt",
         "lblTiA_Arrow",
         "lblStamp",
         "lblKoder",
         "lblTuM_Kvittens",
         "lblTuM_Datum",
         "lblTuM_Namnteckning",
         "lblTuM_AviserasNamn",
         "lblTuM_AviserasDatum",
         "lblTuM_AviserasKlocka",
         "lblTuM_AviserasSign",
         "lblTuM_Mottagen",
         "lblM_Kontant"},
        qgotText);
    Add(ids, {"lineTuM_Mid", "lineTuM_H1", "lineTuM_H2", "lineTiA_H1", "lineTiA_H2"}, qgotLine);
    Add(ids, {"polyTiArrowCode"}, qgotPolygon);
    Add(ids, {"rectGoods", "rectDangerous", "rectSender", "rectReceiver"}, qgotRect);
    Add(ids, {"imgLogo"}, qgotImage);
    return ids;
}

TIds CmrIds() {
    TIds ids;
    Add(ids,
        {"SenderAddr1", "SenderAddr2", "SenderAddr3", "SenderAddr4", "ConsigneeAddr1",
         "ConsigneeAddr2", "ConsigneeAddr3", "ConsigneeAddr4", "PlaceDel1", "Note1", "Note2",
         "SendersInst1", "SendersInst2"},
        "TEdit");
    // Eight fields, "edChargSend1" to "edChargSend4" and "edChargCons1" to "edChargCons4".
    for (int i = 1; i <= 4; ++i)
        Add(ids, {"edChargSend" + std::to_string(i), "edChargCons" + std::to_string(i)}, "TEdit");
    AddGoods(ids, {1, 2, 3, 4, 5, 6, 7}, 6);
    Add(ids, kButtons, "TButton");
    Add(ids, {"btnSaveDangerous"}, "TButton");
    Add(ids, {"lblChargeSend", "lblChargeCons", "lblPageNo", "lblPageNameR1", "lblPageNameR2"},
        qgotText);
    // The caption of every box key of the language workbook, in both caption lines.
    for (const char* key :
         {"1",   "2",   "3",   "4",   "5",   "6",   "6A",      "6B",      "6C",  "6D", "7",
          "8",   "9",   "10",  "11",  "12",  "13",  "14",      "15",      "16",  "17", "18",
          "19",  "19A", "19B", "19C", "19D", "19E", "19F",     "19G",     "19H", "20", "21",
          "21A", "22",  "23",  "24",  "24A", "24B", "Heading", "HeadingA"})
        Add(ids, {std::string("lbl") + key + "R1", std::string("lbl") + key + "R2"}, qgotText);
    Add(ids, {"rectGoods", "rectSender", "rectReceiver"}, qgotRect);
    Add(ids, {"imgLogo"}, qgotImage);
    return ids;
}

TIds DeliveryNoteIds() {
    TIds ids;
    Add(ids,
        {"edAvsAdr1", "edMotAdr1", "edMotAdr2", "edMotPostnummer", "edMotOrt", "edBuyer",
         "edBestAdr1", "edBestPostnr", "edBestOrt", "edDatum"},
        "TEdit");
    // The list has no goods column 3. The columns and row count are the same as in this document's
    // goods column case further down, so a change to the grid concerns both places.
    AddGoods(ids, {1, 2, 4}, 21);
    Add(ids, kButtons, "TButton");
    Add(ids,
        {"lblftgadr1", "lblftglogo", "lblftgadr2", "lblftgadr3", "lblftgtelefon", "lblftgfax",
         "lblftgepost", "lblNummer"},
        qgotText);
    Add(ids, {"rectGoods", "rectSender", "rectReceiver"}, qgotRect);
    Add(ids, {"imgLogo"}, qgotImage);
    return ids;
}

struct TKindCase {
    const char* File;
    // A function rather than a finished list, so the ids are built when the test body runs and not
    // while the tests are registered.
    TIds (*Ids)();
};

class TemplateIds : public ::testing::TestWithParam<TKindCase> {};

// The check runs one way: each listed id must be in the template, but an object that no list names
// passes unnoticed. A new id used by the code therefore has to be added to its list to be covered.
TEST_P(TemplateIds, LoadsWithoutErrorsAndHoldsEveryIdWithItsKind) {
    auto t = LoadTemplate(GetParam().File);
    ASSERT_TRUE(t->Loaded) << GetParam().File;
    // Joined into one string, so that a failure prints all load errors together.
    std::string errors;
    for (const std::string& e : t->Errors)
        errors += e + "\n";
    EXPECT_EQ(errors, "");
    for (const TIdKind& want : GetParam().Ids()) {
        TQvGDIObject* obj = t->Manager->Find(want.Id);
        // Ends the test for this document at the first missing id, because the lines below
        // dereference the object.
        ASSERT_NE(obj, nullptr) << want.Id;
        EXPECT_EQ(obj->Type(), want.Kind) << want.Id;
        // A wrong type above is reported without stopping the test, so the type is asked again
        // before the static_cast, which is valid only for a control.
        if (!want.Control.empty() && obj->Type() == qgotControl) {
            EXPECT_EQ(static_cast<TQvGDIControlObject*>(obj)->Control()->GetAsString(),
                      want.Control)
                << want.Id;
        }
    }
}

// A lookup by id returns a single object, so the test above cannot notice a second field with the
// same id. Only controls are compared here; texts and shapes are not.
TEST_P(TemplateIds, FieldIdsAreUnique) {
    auto t = LoadTemplate(GetParam().File);
    std::set<std::string> seen;
    for (TQvGDIObject* obj : t->Manager->Find(qgotControl))
        EXPECT_TRUE(seen.insert(obj->Id()).second) << "twice: " << obj->Id();
}

INSTANTIATE_TEST_SUITE_P(Documents, TemplateIds,
                         ::testing::Values(TKindCase{"QvWaybill.svg", WaybillIds},
                                           TKindCase{"QvCMR.svg", CmrIds},
                                           TKindCase{"QvDeliveryNote.svg", DeliveryNoteIds}),
                         [](const auto& AInfo) {
                             // A parameterised test's name may hold only letters, digits and
                             // underscores, so the extension is cut off: "QvCMR.svg" gives
                             // "QvCMR".
                             std::string n = AInfo.param.File;
                             return n.substr(0, n.find('.'));
                         });

// The goods columns lie under the columns of the floating goods list, which the document
// places at a fixed x with fixed widths.
struct TGoodsColumns {
    const char* File;
    double X;
    // The order is that of the list on the page, not of the column numbers, because each column's
    // left edge is the sum of the widths before it. The delivery note starts with column 4.
    std::vector<std::pair<int, double>> Columns; // goods column and list width, left to right
    int Rows;
    int SearchColumn; // the column whose first row opens the goods list
};

class GoodsColumns : public ::testing::TestWithParam<TGoodsColumns> {};

TEST_P(GoodsColumns, LineUpWithTheGoodsList) {
    auto t = LoadTemplate(GetParam().File);
    for (int r = 1; r <= GetParam().Rows; ++r) {
        double x = GetParam().X;
        for (auto [col, width] : GetParam().Columns) {
            const std::string id = "edC" + std::to_string(col) + "R" + std::to_string(r);
            auto* c = dynamic_cast<TQvGDIControlObject*>(t->Manager->Find(id));
            ASSERT_NE(c, nullptr) << id;
            const TFieldBox b = BoxOf(c);
            EXPECT_GE(b.X, x) << id;
            EXPECT_LE(b.X, x + 4) << id;
            EXPECT_LE(b.X + b.W, x + width) << id;
            EXPECT_GE(b.X + b.W, x + width - 4) << id;
            // Advances by the list's width, not the field's, so the small gaps do not add up from
            // column to column. Waybill column 2 is measured from 248.7 wherever field 1 ends.
            x += width;
        }
    }
}

// Entering a row moves the row mark to the edit's y - 5 and the save button to the edit's y: in
// the template they stand where the first row puts them, so nothing jumps on the first entry.
TEST_P(GoodsColumns, RowMarkAndSaveButtonStartAtTheFirstRow) {
    auto t = LoadTemplate(GetParam().File);
    // "edC4R1" on the delivery note, "edC1R1" on the other two.
    const std::string id = "edC" + std::to_string(GetParam().SearchColumn) + "R1";
    auto* edit = dynamic_cast<TQvGDIControlObject*>(t->Manager->Find(id));
    auto* mark = dynamic_cast<TQvGDICoordObject*>(t->Manager->Find("rectGoods"));
    auto* button = dynamic_cast<TQvGDIControlObject*>(t->Manager->Find("btnSaveGoods"));
    // A dynamic_cast gives null for a missing object as well as for one of another class, so this
    // one check covers both before the pointers are used.
    ASSERT_TRUE(edit && mark && button) << id;
    // No tolerance beyond floating-point rounding: with the edit at y 100 the mark must stand at
    // 95 and the button at 100.
    EXPECT_DOUBLE_EQ(mark->Y(0), BoxOf(edit).Y - 5);
    EXPECT_DOUBLE_EQ(BoxOf(button).Y, BoxOf(edit).Y);
}

// The row counts 20, 6 and 21 match those in the id lists above. A smaller number here would not
// fail but leave the lower rows unmeasured.
INSTANTIATE_TEST_SUITE_P(
    Documents, GoodsColumns,
    ::testing::Values(
        TGoodsColumns{"QvWaybill.svg",
                      90.7,
                      {{1, 158}, {2, 43}, {3, 45}, {4, 187}, {5, 66}, {6, 82}, {7, 80}},
                      20,
                      1},
        TGoodsColumns{"QvCMR.svg",
                      68,
                      {{1, 115}, {2, 102}, {3, 95}, {4, 101}, {5, 83}, {6, 85}, {7, 83}},
                      6,
                      1},
        TGoodsColumns{"QvDeliveryNote.svg", 56, {{4, 460}, {1, 148}, {2, 80}}, 21, 4}),
    [](const auto& AInfo) {
        std::string n = AInfo.param.File;
        return n.substr(0, n.find('.'));
    });

} // namespace
