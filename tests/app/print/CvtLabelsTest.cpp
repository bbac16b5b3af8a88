// The layouts' maintenance copy: every fill-in placeholder becomes a bold text showing its id.
#include "app/print/frmPrintDoc.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/print/PrintTestEnv.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Runs TfrmPrintDoc::CvtLabels over the label layouts in ProgDataPath and checks the copies it
// writes to another folder. One layout is first overwritten with a small SVG holding two
// placeholders, so the conversion has something to turn into text. Each result is then loaded
// again through the SVG reader and compared as an object tree, and a last run with one layout
// removed checks the error.
const char* const kLayouts[] = {"Label066034E", "Label100152STE", "Label100152STEZorvNr",
                                "Label105297STE", "Label130100E"};

// The two controls differ in height and stand on either side of an ordinary text, so the test can
// tell whether size, position and order follow each placeholder.
constexpr const char* kPlaceholders = R"(<?xml version="1.0" encoding="utf-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" width="250" height="130">
  <rect id="frame" x="0" y="0" width="250" height="130" stroke="black" fill="none"/>
  <qv:control id="edMotAdr1" x="10" y="20" width="200" height="21" value="TEdit"/>
  <text id="caption" x="10" y="60">Mottagare</text>
  <qv:control id="edZorvNr" x="10" y="80" width="120" height="30" value="TEdit"/>
</svg>
)";

std::unique_ptr<TQvGDIManager> ReadLayout(const std::string& file) {
    auto m = std::make_unique<TQvGDIManager>();
    TQvGDIReadSVG(m.get(), 96, 96).LoadFromFile(file);
    return m;
}

} // namespace

TEST_F(PrintTest, CvtLabelsTurnsPlaceholdersIntoTextsShowingTheirIds) {
    // All layouts must be there before the conversion runs, since a single missing one makes
    // CvtLabels throw, as the end of this test shows.
    for (const char* name : kLayouts)
        if (CarriedTemplate(std::string(name) + ".svg").empty())
            GTEST_SKIP() << "the carried label layouts are missing";
    apptest::WriteText(ProgDataPath + "Label066034E.svg", kPlaceholders);
    const std::string out = FTmp.path().toStdString() + "/cvt";
    std::filesystem::create_directory(out);

    TfrmPrintDoc::CvtLabels(out);

    for (const char* name : kLayouts) {
        SCOPED_TRACE(name);
        const std::string file = out + "/" + name + ".svg";
        ASSERT_TRUE(std::filesystem::exists(file));
        // The exit status is 0 only when xmllint ran and could parse the file.
        EXPECT_EQ(std::system(("xmllint --noout '" + file + "' 2>/dev/null").c_str()), 0);
        EXPECT_EQ(apptest::ReadText(file).find("qv:control"), std::string::npos);
        // The carried layouts hold no placeholders: their objects come through one for one.
        auto before = ReadLayout(ProgDataPath + name + ".svg");
        auto after = ReadLayout(file);
        EXPECT_EQ(after->RootSVG()->Count(), before->RootSVG()->Count());
    }

    auto m = ReadLayout(out + "/Label066034E.svg");
    TQvGDIGroupObject* root = m->RootSVG();
    ASSERT_EQ(root->Count(), 4);
    const struct {
        int index;
        const char* id;
        double x, bottom, height;
    } placed[] = {{1, "edMotAdr1", 10, 41, 21}, {3, "edZorvNr", 10, 110, 30}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.id);
        auto* text = dynamic_cast<TQvGDITextObject*>(root->Items(p.index));
        ASSERT_NE(text, nullptr) << "the text stands where the placeholder stood";
        EXPECT_EQ(text->Id(), p.id);
        EXPECT_EQ(text->GetPlainText(), p.id);
        // The font size follows the placeholder's height: 21 gives 16.002, rounded to 16, and 30
        // gives 22.86, rounded to 23.
        const double size = std::round(p.height * 0.762);
        EXPECT_DOUBLE_EQ(text->Font()->Size()->GetAsFloat(), size);
        EXPECT_TRUE(text->Font()->Bold()->GetAsBoolean());
        EXPECT_EQ(text->Font()->Name()->Value(), "Arial");
        EXPECT_NEAR(text->X(0), p.x, 1e-9);
        // The baseline lies 0.35 of the font size above the placeholder's bottom: 41 - 5.6 = 35.4
        // for the first and 110 - 8.05 = 101.95 for the second.
        EXPECT_NEAR(text->Y(0), p.bottom - 0.35 * size, 1e-9);
    }
    // The ordinary text keeps its place between the two converted ones.
    EXPECT_EQ(root->Items(2)->Id(), "caption");

    // A layout that is missing is named in the error.
    std::filesystem::remove(ProgDataPath + "Label130100E.svg");
    try {
        TfrmPrintDoc::CvtLabels(out);
        ADD_FAILURE() << "a missing layout went unnoticed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Label130100E"), std::string::npos) << e.what();
    }
}
