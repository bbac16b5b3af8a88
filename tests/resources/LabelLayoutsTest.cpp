// The five label layouts: their sizes, the texts and barcodes the label printing fills by id,
// blank until filled, Code 39 barcodes whose narrow bar is at least 0.25 mm for the data they
// carry, and the weight pictogram addressed by local ids.
#include "tests/resources/TemplateTestEnv.h"

#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIBarcode.h"
#include "graphics/render/QvGDIBarcodeDraw.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct TLabelCase {
    const char* File;
    double Width, Height;
    std::vector<std::string> Texts;
    std::map<std::string, size_t> Barcodes; // id and the length of the data it carries
    bool Pictogram;
};

// The text ids of the 100 x 152 mm layouts besides their parcel or waybill number text.
std::vector<std::string> SteTexts(const std::string& ANumberText) {
    return {"edAvsAdr1", "edAvsAdr2",       "edAvsOrt", "edAvsTfn",  "edUtskriftDat", "edMotAdr1",
            "edMotAdr2", "edMotPostnummer", "edMotOrt", "edLevAnv1", "edLevAnv2",     "edZorvNr",
            ANumberText, "sedSTE_Postnumm", "xedKolli", "edWeight"};
}

// Data lengths: a parcel id "00" + organisation number (10) + 5 + 3 digits; "420" + postcode;
// the waybill number (10) alone or after "93"; "93" + number + "96" + a customer number (7).
const std::vector<TLabelCase> kLabels = {
    {"Label066034E.svg",
     250,
     130,
     {"edAvsAdr1", "edMotAdr1", "edMotAdr2", "edMotPostnummer", "edMotOrt", "xedKolli", "edWeight"},
     {},
     false},
    {"Label100152STE.svg",
     378,
     574,
     SteTexts("sedSTE_KolliNr"),
     {{"barSTE_KolliNr", 20}, {"barSTE_Postnummer", 8}},
     true},
    {"Label100152STEZorvNr.svg", 378, 574, SteTexts("sedSTE_ZorvNr"), {}, true},
    {"Label105297STE.svg",
     410,
     1060,
     {"edAvsAdr1",       "edAvsAdr2",       "edAvsOrt",        "edAvsTfn",    "edAvsAdr1_2",
      "edAvsAdr2_2",     "edAvsOrt_2",      "edUtskriftDat",   "edMotAdr1",   "edMotAdr2",
      "edMotPostnummer", "edMotOrt",        "edMotAdr1_2",     "edMotAdr2_2", "edMotPostnr_2",
      "edMotOrt_2",      "edMotAdr1_3",     "edEfterkravKr",   "edGironr",    "edLevAnv1",
      "edLevAnv2",       "edZorvNr_1",      "edZorvNr_2",      "edZorvNr_3",  "edMotRef_1",
      "edMotRef_2",      "sedSTE_KolliNr1", "sedSTE_KolliNr2", "edAvsGAN",    "sedSTE_Postnumm",
      "xedKolli_1",      "xedKolli_2",      "edWeight_1",      "edWeight_2"},
     {{"barSTE_KolliNr", 20},
      {"barSTE_AvsGAN", 21},
      {"barSTE_Postnummer", 8},
      {"barSTE_Zorvnr", 12}},
     true},
    {"Label130100E.svg",
     495,
     370,
     {"edAvsAdr1", "edAvsAdr2", "edAvsAdr3", "edAvsGAN", "edTranspFrtg", "edMotAdr1", "edMotAdr2",
      "edMotPostnummer", "edMotOrt", "edMotGAN", "edBestOrt", "_edBestOrtKod", "edLevAnv1",
      "edLevAnv2", "edAvisering", "edZorvNr", "xedKolli", "edWeight"},
     {{"barNr", 10}},
     false},
};

class LabelLayouts : public ::testing::TestWithParam<TLabelCase> {};

TEST_P(LabelLayouts, LoadWithTheirSizeAndWithoutErrors) {
    auto t = LoadTemplate(GetParam().File);
    ASSERT_TRUE(t->Loaded);
    std::string errors;
    for (const std::string& e : t->Errors)
        errors += e + "\n";
    EXPECT_EQ(errors, "");
    EXPECT_DOUBLE_EQ(t->Width, GetParam().Width);
    EXPECT_DOUBLE_EQ(t->Height, GetParam().Height);
}

// A text the printing does not write (a CMR label leaves several) must print nothing.
TEST_P(LabelLayouts, EveryFilledTextExistsAndIsBlankUntilFilled) {
    auto t = LoadTemplate(GetParam().File);
    for (const std::string& id : GetParam().Texts) {
        auto* text = dynamic_cast<TQvGDITextObject*>(t->Manager->Find(id));
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(text->Type(), qgotText) << id;
        EXPECT_EQ(text->GetPlainText().find_first_not_of(" \xC2\xA0"), std::string::npos)
            << id << " shows \"" << text->GetPlainText() << "\"";
        EXPECT_TRUE(t->Manager->ObjSetValue(id, "text", std::string("x"))) << id;
    }
}

// Every barcode is one the label printing writes, is Code 39, and keeps its narrow bar at
// 0.25 mm or more with all bars on the label for the data it carries.
TEST_P(LabelLayouts, BarcodesAreWrittenCode39WithBarsOfAQuarterMillimetre) {
    auto t = LoadTemplate(GetParam().File);
    const auto found = t->Manager->Find(qgotCtrlBarCode);
    EXPECT_EQ(found.size(), GetParam().Barcodes.size());
    for (TQvGDIObject* obj : found) {
        auto* bar = static_cast<TQvGDICtrlBarCodeObject*>(obj);
        auto want = GetParam().Barcodes.find(bar->Id());
        ASSERT_NE(want, GetParam().Barcodes.end()) << "not written: " << bar->Id();
        EXPECT_EQ(bar->BCType()->GetAsInteger(), qbct39) << bar->Id();
        TQvGDIBarcode code;
        code.SetType(qbct39);
        code.SetText(std::string(want->second, '7'));
        const std::string pattern = code.MakeData();
        ASSERT_TRUE(code.Valid());
        std::vector<int32_t> lines;
        code.DoLines(pattern, lines);
        const double x = bar->GetCoordX(0)->GetAsFloat(), y = bar->GetCoordY(0)->GetAsFloat();
        const double w = bar->Width()->GetAsFloat(), h = bar->Height()->GetAsFloat();
        const TQvGDIBarLayout layout = QvGDILayoutBars(code, lines, x, y, w, h);
        const double narrowMm = layout.Pitch * code.Modules()[0] * 25.4 / 96;
        EXPECT_GE(narrowMm, 0.25) << bar->Id();
        ASSERT_FALSE(layout.Bars.empty());
        EXPECT_GE(layout.Bars.front().X1, 0) << bar->Id();
        EXPECT_LE(layout.Bars.back().X2, t->Width) << bar->Id();
        EXPECT_GE(y, 0) << bar->Id();
        EXPECT_LE(y + h, t->Height) << bar->Id();
    }
}

TEST_P(LabelLayouts, WeightPictogramIsReachedByLocalIds) {
    auto t = LoadTemplate(GetParam().File);
    TQvGDIManager& m = *t->Manager;
    if (!GetParam().Pictogram) {
        EXPECT_EQ(m.Find("grpWeight"), nullptr);
        return;
    }
    ASSERT_NE(m.Find("grpWeight"), nullptr);
    EXPECT_TRUE(m.ObjSetValueLI("grpWeight.rectBox", "fill", 0));
    for (const char* bar : {"grpWeight.polyX1", "grpWeight.polyX2"}) {
        TQvGDIObject* x = m.FindLocal(bar);
        ASSERT_NE(x, nullptr) << bar;
        EXPECT_EQ(x->Type(), qgotPolygon);
        EXPECT_FALSE(x->Visible()->GetAsBoolean()) << bar;
        EXPECT_TRUE(m.ObjSetValueLI(bar, "visibility", true)) << bar;
    }
    EXPECT_EQ(m.FindLocal("grpWeight.rectBox")->Type(), qgotRect);
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelLayouts, ::testing::ValuesIn(kLabels), [](const auto& AInfo) {
    std::string n = AInfo.param.File;
    return n.substr(0, n.find('.'));
});

} // namespace
