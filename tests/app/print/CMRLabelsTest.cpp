// The CMR note's address labels: the note's own field names mapped onto each layout, the
// parcel id without a waybill number, and one label per parcel.
#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvSVGImageView.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "tests/app/print/PrintTestEnv.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CMRLabelsTest : public PrintTest {
protected:
    // The note must be shown before the fields are set, since Set looks them up in FCMR. Goods row
    // 1 has two parcels of 20,5 and row 3 one of 30, with row 2 left empty, so the parcel walk has
    // to pass over a gap.
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_TRUE(ShowCMR()) << "no CMR template";
        // Spelling out std::pair in the first entry gives the list its element type; the bare
        // braces after it could not be deduced.
        for (auto [name, text] : {std::pair{"SenderAddr1", "Åkeri Göteborg"},
                                  {"SenderAddr3", "411 04 Göteborg"},
                                  {"ConsigneeAddr1", "Mottagare AS"},
                                  {"ConsigneeAddr3", "0150"},
                                  {"ConsigneeAddr4", "Oslo"},
                                  {"PlaceDel1", "Oslo hamn"},
                                  {"SendersInst1", "Ring före"},
                                  {"edC2R1", "2"},
                                  {"edC6R1", "20,5"},
                                  {"edC2R3", "1"},
                                  {"edC6R3", "30"}})
            Set(name, text);
    }
    // The assertion leaves only this function: a wrong field name is reported and the remaining
    // fields are still set.
    void Set(const char* name, const char* text) const {
        auto* edit = qobject_cast<QLineEdit*>(FCMR->FindControl(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(QString::fromUtf8(text));
    }
    // Call this before Label, and again for each new layout. The next label then starts from the
    // first parcel, as the second test relies on when every layout shows parcel 1 of 2.
    void Load(const std::string& name) {
        FProbe.Load(name, CarriedFile(name + ".svg"));
        FCMR->BeforeBrint();
    }
    void Label() { FProbe.Label(*FCMR); }
    std::string Text(const std::string& id) const { return FProbe.Text(id); }
    std::string Bar(const std::string& id) const { return FProbe.Bar(id); }

    TLabelLayoutProbe FProbe;
};

} // namespace

TEST_F(CMRLabelsTest, The100x152LabelWalksTheParcelsWithTheRunningNumberAsId) {
    // Two parcels from row 1 and one from row 3.
    ASSERT_EQ(FCMR->LabelCount(), 3);
    // The total is 20.5 + 30 = 50.5, which also rounds to the even neighbour, hence the 50 on each
    // label.
    Load("Label100152STE");
    // 20.5 rounds to even.
    FProbe.ExpectParcels(
        *FCMR,
        {{"1 / 2", "001", "20 / 50"}, {"2 / 2", "002", "20 / 50"}, {"1 / 1", "003", "30 / 50"}});
    EXPECT_EQ(Text("edAvsAdr1"), "Åkeri Göteborg");
    EXPECT_EQ(Text("edAvsOrt"), "411 04 Göteborg");
    EXPECT_EQ(Text("edMotAdr1"), "Mottagare AS");
    EXPECT_EQ(Text("edMotOrt"), "Oslo");
    EXPECT_EQ(Text("edLevAnv1"), "Ring före");
    EXPECT_EQ(Text("edZorvNr"), "");
    EXPECT_EQ(Text("sedSTE_Postnumm"), "0150");
    // The bar code holds 420 followed by the postal code 0150, without the parentheses that
    // another layout prints in its text.
    EXPECT_EQ(Bar("barSTE_Postnummer"), "4200150");
}

TEST_F(CMRLabelsTest, OtherLayoutsTakeTheirOwnFields) {
    Load("Label105297STE");
    Label();
    EXPECT_EQ(Text("edMotAdr1_3"), "Mottagare AS");
    EXPECT_EQ(Text("edAvsOrt_2"), "411 04 Göteborg");
    EXPECT_EQ(Text("sedSTE_Postnumm"), "(420)0150");
    // The note supplies no value here, so the prefix stands alone.
    EXPECT_EQ(Text("edAvsGAN"), "(96)");
    EXPECT_EQ(Text("edZorvNr_2"), "");
    // This layout pads the running number to five digits, where the 100x152 label shows three.
    EXPECT_EQ(Bar("barSTE_KolliNr"), "00001");
    EXPECT_EQ(Bar("barSTE_Zorvnr"), "");
    EXPECT_EQ(Text("xedKolli_2"), "1 / 2");

    Load("Label130100E");
    Label();
    EXPECT_EQ(Text("edMotOrt"), "Oslo hamn"); // the place of delivery
    EXPECT_EQ(Text("edAvsAdr3"), "411 04 Göteborg");
    EXPECT_EQ(Text("xedKolli"), "1 av 2");
    // The weight keeps its decimal here instead of being rounded.
    EXPECT_EQ(Text("edWeight"), "20,5");

    Load("Label066034E");
    Label();
    EXPECT_EQ(Text("edMotOrt"), "Oslo");
    EXPECT_EQ(Text("edMotPostnummer"), "0150");
}
