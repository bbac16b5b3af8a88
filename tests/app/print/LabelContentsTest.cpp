// The waybill's address labels: texts, barcode data, weight pictogram and the walk through the
// goods rows, one label per parcel, on the label layouts the program carries.
#include "app/documents/ZorvLabels.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDICoordObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/Exception.h"
#include "tests/app/print/PrintTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The tests fill in the waybill form, load a label layout into FProbe and let the document write a
// parcel's data into it, then read texts and barcode data back by object id. Where a label's
// contents are read, BeforeBrint comes after Load and before the first label, since it starts the
// walk through the goods rows. The fixture supplies the organisation number that begins the parcel
// ids. The last test needs no form and checks the text and id helpers directly.
class LabelContentsTest : public PrintTest {
protected:
    // Zorvand.ini is written before the waybill is shown. A missing template is a fatal failure
    // here, which keeps gtest from running the test body. The decimal separator is fixed to a
    // comma so that "12,5" is read as 12.5.
    void SetUp() override {
        PrintTest::SetUp();
        std::ofstream(ProgDataPath + "Zorvand.ini", std::ios::binary)
            << "[Nummerserie]\nFörsta=123456789\nAntal=10000\nNuvarande=123456789\n"
               "[Organisationsnummer]\nNummer=556677\n";
        ASSERT_TRUE(ShowWaybill()) << "no waybill template";
        FDoc->FFormat.DecimalSeparator = ',';
    }
    void Load(const std::string& name) { FProbe.Load(name, CarriedFile(name + ".svg")); }
    void Label() { FProbe.Label(*FDoc); }
    std::string Text(const std::string& id) const { return FProbe.Text(id); }
    std::string Bar(const std::string& id) const { return FProbe.Bar(id); }
    // The waybill number is left out, so each test sets its own. The postcode has a space, which
    // shows where a label keeps it and where it is stripped.
    void Receiver() {
        SetEdit("edAvsAdr1", "Norrviks Trävaror AB");
        SetEdit("edMotAdr1", "Byggcenter i Luleå AB");
        SetEdit("edMotPostnummer", "123 45");
        SetEdit("edMotOrt", "LULEÅ");
        SetEdit("edMotRef", "Order 77");
        SetEdit("edAvsGAN", "7350000000001");
    }

    TLabelLayoutProbe FProbe;
};

} // namespace

TEST_F(LabelContentsTest, EveryParcelGetsOneLabelAndEmptyRowsAreSkipped) {
    Receiver();
    SetEdit("edZorvNr", "1234567897");
    SetEdit("edC2R1", "2");
    SetEdit("edC6R1", "12,5");
    SetEdit("edC2R2", "0"); // no parcel: no label
    // This weight still counts in the total though its row gets no label: 12.5 + 7 + 28 = 47.5,
    // which rounds to the 48 shown on each label.
    SetEdit("edC6R2", "7");
    SetEdit("edC2R4", "1");
    SetEdit("edC6R4", "28");
    FDoc->SumAll();
    // Rows 1, 2 and 4 give 2 + 0 + 1 parcels. The "1 / 2" text counts within a row, while the last
    // three digits of the parcel id run on across rows, so row 4's only parcel is "1 / 1" with
    // 003.
    ASSERT_EQ(FDoc->LabelCount(), 3);
    Load("Label100152STE");
    FDoc->BeforeBrint();
    // 12.5 rounds to even.
    FProbe.ExpectParcels(*FDoc, {{"1 / 2", "55667756789001", "12 / 48"},
                                 {"2 / 2", "55667756789002", "12 / 48"},
                                 {"1 / 1", "55667756789003", "28 / 48"}});
    EXPECT_EQ(Text("sedSTE_Postnumm"), "12345");
    // The barcode data is the prefix 420 followed by the postcode without its space.
    EXPECT_EQ(Bar("barSTE_Postnummer"), "42012345");
    EXPECT_EQ(Text("edMotAdr1"), "Byggcenter i Luleå AB");
    EXPECT_EQ(Text("edZorvNr"), "1234567897");
    EXPECT_EQ(Text("edUtskriftDat"), FDoc->LabelDate());
}

TEST_F(LabelContentsTest, TheTwoPartLabelCarriesNumberSenderAndPostcode) {
    Receiver();
    SetEdit("edZorvNr", "1234567897");
    SetEdit("edC2R1", "1");
    Load("Label105297STE");
    FDoc->BeforeBrint();
    Label();
    // The readable text puts the prefix in parentheses; the barcode data below has the same digits
    // without them.
    EXPECT_EQ(Text("sedSTE_Postnumm"), "(420)12345");
    EXPECT_EQ(Bar("barSTE_Postnummer"), "42012345");
    EXPECT_EQ(Text("edZorvNr_2"), "(93)1234567897");
    EXPECT_EQ(Bar("barSTE_Zorvnr"), "931234567897");
    EXPECT_EQ(Text("edAvsGAN"), "(96)7350000000001");
    // One barcode joins two values, each after its own prefix: 93 with the waybill number, then 96
    // with the sender's number.
    EXPECT_EQ(Bar("barSTE_AvsGAN"), "93123456789796"
                                    "7350000000001");
    EXPECT_EQ(Text("sedSTE_KolliNr2"), "(00)55667756789001");
    EXPECT_EQ(Text("edMotRef_2"), "Order 77");
    EXPECT_EQ(Text("edMotPostnr_2"), "123 45");
    EXPECT_EQ(Text("xedKolli_2"), "1 / 1");
}

TEST_F(LabelContentsTest, SmallLayoutsShowTheRowWeightAsTyped) {
    Receiver();
    SetEdit("edZorvNr", "1234567897");
    SetEdit("edC2R1", "3");
    SetEdit("edC6R1", "12,5");
    for (const char* layout : {"Label130100E", "Label066034E"}) {
        Load(layout);
        // Starting the walk again makes the second layout show parcel 1 of 3 too, instead of going
        // on to parcel 2.
        FDoc->BeforeBrint();
        Label();
        EXPECT_EQ(Text("xedKolli"), "1 av 3") << layout;
        EXPECT_EQ(Text("edWeight"), "12,5") << layout;
        EXPECT_EQ(Text("edMotOrt"), "LULEÅ") << layout;
    }
    // The probe still holds the layout loaded last in the loop, the 66 x 34 one.
    EXPECT_EQ(FProbe.Layout().Find("barNr"), nullptr) << "the 66 x 34 layout has no barcode";
    Load("Label130100E");
    FDoc->BeforeBrint();
    Label();
    EXPECT_EQ(Bar("barNr"), "1234567897");
}

// The box is white at 15, black at 20, and black with both cross bars visible at 30. A weight that
// is no number is treated like a light one.
TEST_F(LabelContentsTest, WeightPictogramByRowWeight) {
    SetEdit("edZorvNr", "1234567897");
    const struct {
        const char* Weight;
        uint32_t Fill;
        bool Cross;
    } cases[] = {
        {"15", 0xFFFFFF, false}, {"20", 0, false}, {"30", 0, true}, {"x", 0xFFFFFF, false}};
    for (const auto& c : cases) {
        SetEdit("edC2R1", "1");
        SetEdit("edC6R1", c.Weight);
        Load("Label100152STE");
        FDoc->BeforeBrint();
        Label();
        TQvGDIObject* box = FProbe.Layout().FindLocal("grpWeight.rectBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->FindValue("fill")->GetAsInteger(), int32_t(c.Fill)) << c.Weight;
        for (const char* bar : {"grpWeight.polyX1", "grpWeight.polyX2"})
            EXPECT_EQ(FProbe.Layout().FindLocal(bar)->FindValue("visibility")->GetAsBoolean(),
                      c.Cross)
                << c.Weight;
    }
}

// The parcel id uses the five digits before the number's last one, so six digits are the least
// that will do: "12345" is refused and "123456" passes. The 66 x 34 layout is accepted whatever
// the number.
TEST_F(LabelContentsTest, ANumberTooShortForTheParcelIdIsRefused) {
    SetEdit("edC2R1", "1");
    for (const char* number : {"", "12345"}) {
        SetEdit("edZorvNr", number);
        EXPECT_FALSE(FDoc->LabelsRefused("Label100152STE").empty()) << number;
        EXPECT_FALSE(FDoc->LabelsRefused("Label105297STE").empty()) << number;
        EXPECT_TRUE(FDoc->LabelsRefused("Label066034E").empty()) << number;
        Load("Label100152STE");
        EXPECT_THROW(Label(), rtl::Exception) << number;
    }
    SetEdit("edZorvNr", "123456");
    EXPECT_TRUE(FDoc->LabelsRefused("Label100152STE").empty());
}

TEST_F(LabelContentsTest, FieldsNotWrittenPrintEmptyNotTheirId) {
    SetEdit("edZorvNr", "1234567897");
    SetEdit("edC2R1", "1");
    // A layout in the form the original tools made: each text shows its own id.
    const std::string file = ProgDataPath + "Label100152STEZorvNr.svg";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // probe loads it.
    std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="378" height="574">
<text id="edMotAdr1" x="10" y="20">edMotAdr1</text>
<text id="edUnknownField" x="10" y="40">edUnknownField</text>
<text id="caption" x="10" y="60">Kolli</text></svg>)";
    FProbe.Load("Label100152STEZorvNr", file);
    FDoc->BeforeBrint();
    Label();
    EXPECT_EQ(Text("edMotAdr1"), ""); // the receiver was not filled in
    EXPECT_EQ(Text("edUnknownField"), "");
    EXPECT_EQ(Text("caption"), "Kolli"); // a caption is no placeholder
}

TEST(LabelTexts, StripBlankRoundingAndParcelIds) {
    EXPECT_EQ(StripBlank("123 45", ','), "12345");
    // Only digits and the given decimal separator survive; letters, hyphen, space and full stop
    // are dropped.
    EXPECT_EQ(StripBlank("SE-123 45,5.", ','), "12345,5");
    // Halves go to the even neighbour, so 12.5 goes down and 13.5 goes up.
    EXPECT_EQ(RoundedWeight(12.5), "12");
    EXPECT_EQ(RoundedWeight(13.5), "14");
    EXPECT_EQ(WeightText(12.5, 40.5), "12 / 40");
    EXPECT_EQ(WaybillParcelId("556677", "1234567897", 3), "55667756789003");
    // Parcel numbers are padded to three digits but not cut: 1234 keeps all four and the id grows
    // by one character.
    EXPECT_EQ(WaybillParcelId("556677", "1234567897", 1234), "556677567891234");
    // A number that is too short gives an empty id.
    EXPECT_EQ(WaybillParcelId("556677", "12345", 3), "");
    EXPECT_EQ(CMRParcelId(7), "007");
    // A longer name that begins with a known layout's name still maps to that layout.
    EXPECT_EQ(LabelLayoutOf("Label100152STEZorvNr"), zllA);
    EXPECT_EQ(LabelLayoutOf("Label105297STE"), zllB);
    EXPECT_EQ(LabelLayoutOf("Label130100E"), zllC);
    EXPECT_EQ(LabelLayoutOf("Label066034E"), zllD);
}
