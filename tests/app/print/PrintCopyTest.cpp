// The print copy of a page: the drawing copied into a fresh manager with every live control
// replaced by static objects, the editing aids hidden, the document left read-only; and the
// PDF page, which is painted from it, looks like the copy rendered by the SVG renderer.
#include "app/common/FreightLang.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/db/Table.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using zvpdftest::RunTool;
using zvpdftest::TTempFile;

namespace {

// The texts the copy added (after the template's own objects), by their plain text.
std::map<std::string, TQvGDITextObject*> AddedTexts(TQvGDIManager& copy, int templateCount) {
    std::map<std::string, TQvGDITextObject*> texts;
    TQvGDIGroupObject* root = copy.RootSVG();
    for (int i = templateCount; i < root->Count(); ++i)
        if (auto* t = dynamic_cast<TQvGDITextObject*>(root->Items(i))) texts[t->GetPlainText()] = t;
    return texts;
}

bool Visible(TQvGDIManager& m, const char* id) {
    TQvGDIObject* o = m.Find(id);
    return o && o->Visible()->GetAsBoolean();
}

} // namespace

TEST_F(PrintTest, ThePrintCopyReplacesControlsByStaticObjects) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    const int templateCount = FView->SVG()->RootSVG()->Count();
    TQvGDIManager copy;
    FDoc->HandleGetPrintPage(nullptr, "Zorvand", &copy, 1);

    // Every placeholder of the root is hidden; the copy is the second one.
    for (TQvGDIObject* o : copy.Find(qgotControl))
        EXPECT_FALSE(o->Visible()->GetAsBoolean()) << o->Id();
    auto* margin = dynamic_cast<TQvGDITextObject*>(copy.Find("lblLMargId"));
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->GetPlainText(), "Tu");
    for (const char* id : {"rectSender", "rectReceiver", "rectGoods", "rectDangerous"})
        EXPECT_FALSE(Visible(copy, id)) << id;

    const auto texts = AddedTexts(copy, templateCount);
    ASSERT_TRUE(texts.count("Åkeri Göteborg"));
    auto* name = texts.at("Åkeri Göteborg");
    auto* edit = dynamic_cast<TQvGDIControlObject*>(copy.Find("edAvsAdr1"));
    EXPECT_DOUBLE_EQ(name->X(0), edit->X(0));
    EXPECT_DOUBLE_EQ(name->Y(0), edit->Y(0) + 0.9 * edit->Height()->GetAsFloat());
    EXPECT_TRUE(name->Font()->Bold()->GetAsBoolean());
    // A right-aligned count ends at the edit's right edge.
    ASSERT_TRUE(texts.count("12"));
    auto* count = dynamic_cast<TQvGDIControlObject*>(copy.Find("edC2R1"));
    EXPECT_EQ(texts.at("12")->HAlign()->GetAsInteger(), qgaTrailing);
    EXPECT_DOUBLE_EQ(texts.at("12")->X(0), count->X(0) + count->Width()->GetAsFloat());
    // An empty edit adds nothing; the memo gives its lines.
    EXPECT_FALSE(texts.count(""));
    EXPECT_FALSE(texts.count("Hamngatan 4") == 0);

    // The payer mark: a drawn check box 2 pixels inside the control, outlined, checked.
    std::vector<TQvGDICtrlCheckBoxObject*> boxes;
    for (TQvGDIObject* o : copy.Find(qgotCtrlCheckBox))
        boxes.push_back(static_cast<TQvGDICtrlCheckBoxObject*>(o));
    ASSERT_EQ(boxes.size(), 5u);
    auto* payer = dynamic_cast<TQvGDIControlObject*>(copy.Find("cbAvsBet"));
    int checked = 0;
    for (auto* b : boxes)
        if (b->Checked()->GetAsBoolean()) {
            ++checked;
            EXPECT_DOUBLE_EQ(b->X(0), payer->X(0) + 2);
            EXPECT_DOUBLE_EQ(b->Width()->GetAsFloat(), payer->Width()->GetAsFloat() - 4);
            EXPECT_DOUBLE_EQ(b->Stroke()->Width()->GetAsFloat(), 1.0);
        }
    EXPECT_EQ(checked, 1);

    // The document is left read-only: only "Ändra dokument" shows.
    EXPECT_TRUE(FDoc->ReadOnly());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(Control("edAvsAdr1"))->isReadOnly());
    EXPECT_FALSE(Control("btnEditDoc")->isHidden());
    EXPECT_TRUE(Control("btnSaveSender")->isHidden());
    EXPECT_TRUE(Control("btnSaveDangerous")->isHidden());
    EXPECT_FALSE(Visible(*FView->SVG(), "rectSender"));
    // "Ändra dokument" makes it editable again, with a new number.
    const std::string number = qobject_cast<QLineEdit*>(Control("edZorvNr"))->text().toStdString();
    qobject_cast<QPushButton*>(Control("btnEditDoc"))->click();
    EXPECT_FALSE(FDoc->ReadOnly());
    EXPECT_TRUE(Control("btnEditDoc")->isHidden());
    EXPECT_FALSE(Control("btnSaveSender")->isHidden());
    EXPECT_TRUE(Visible(*FView->SVG(), "rectSender"));
    EXPECT_NE(qobject_cast<QLineEdit*>(Control("edZorvNr"))->text().toStdString(), number);
}

// Texts too long for their fields even at the smallest size are named by field, as the clerk
// knows it (the form's caption, the line of a stacked field, a goods row's column and row; the
// text's start where the form gives no caption), in the drawing's order, in either language;
// texts that fit are not named.
TEST_F(PrintTest, CutTextsAreNamedByTheirFields) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    const std::string longText(200, 'W');
    SetEdit("edTranspFrtg", longText);
    SetEdit("edMotOrt", longText);
    SetEdit("edC4R2", longText);
    SetEdit("edMotAdr1", "Ica Nord"); // fits
    const std::vector<std::string> sve = FDoc->CutTexts();
    G_CurrLang = qflENG;
    const std::vector<std::string> eng = FDoc->CutTexts();
    G_CurrLang = qflSVE;
    EXPECT_EQ(sve, (std::vector<std::string>{"Transportföretag",
                                             "Mottagare (namn, adress, postnummer och ort), rad 3",
                                             "Varuslag på rad 2"}));
    EXPECT_EQ(eng, (std::vector<std::string>{"Transportföretag",
                                             "Mottagare (namn, adress, postnummer och ort), line 3",
                                             "Goods type in row 2"}));
}

TEST_F(PrintTest, EachCopyShowsItsOwnCaptionsAndMarks) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    struct TCase {
        int Page;
        const char* Id;
        std::vector<const char*> Shown, Hidden;
    };
    const TCase cases[] = {
        {0,
         "Ti",
         {"lblStamp", "lblTiEjGenomskrivning", "polyTiArrowCode"},
         {"lblA_Viktigt", "lblM_Kontant"}},
        {1, "Tu", {"lblA_Viktigt", "lblTuM_Kvittens", "lineTuM_Mid"}, {"lblStamp", "lblM_Kontant"}},
        {2, "M", {"lblM_Kontant", "lblTuM_Kvittens"}, {"lblA_Viktigt", "lblStamp"}},
        {3, "A", {"lblStamp", "lblKoder"}, {"lblTiEjGenomskrivning", "lblTuM_Kvittens"}},
        {7, "A", {}, {"lblStamp", "lblKoder", "lblM_Kontant"}}, // no such copy: marks hidden
    };
    TQvGDIManager& drawing = *FView->SVG();
    for (const TCase& c : cases) {
        FDoc->SelectPage(c.Page);
        EXPECT_EQ(PageText(), std::to_string(c.Page + 1));
        auto* id = dynamic_cast<TQvGDITextObject*>(drawing.Find("lblLMargId"));
        EXPECT_EQ(id->GetPlainText(), c.Id) << c.Page;
        for (const char* mark : c.Shown)
            EXPECT_TRUE(Visible(drawing, mark)) << c.Page << " " << mark;
        for (const char* mark : c.Hidden)
            EXPECT_FALSE(Visible(drawing, mark)) << c.Page << " " << mark;
    }
}

TEST_F(PrintTest, ThePdfPageLooksLikeThePrintCopyRendered) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    const char* binary = std::getenv("ZV_BINARY_DIR");
    const std::string svgrender = std::string(binary ? binary : ".") + "/tools/svgrender/svgrender";
    if (!zvpdftest::HaveTool("pdftoppm") || !zvpdftest::HaveTool("compare") ||
        !std::filesystem::exists(svgrender))
        GTEST_SKIP() << "pdftoppm, ImageMagick or svgrender missing";
    FillWaybill();
    TTempFile pdf("page.pdf");
    FDoc->SaveToFilePDF(pdf.Path.string());
    TQvGDIManager copy;
    FDoc->HandleGetPrintPage(nullptr, "Zorvand", &copy, 0);
    const std::string dir = pdf.Dir.string();
    TQvGDIWriteSVG(&copy).SaveToFile(dir + "/copy.svg");
    ASSERT_EQ(RunTool("'" + svgrender + "' '" + dir + "/copy.svg' '" + dir + "/copy.png'").Status,
              0);
    ASSERT_EQ(
        RunTool("pdftoppm -r 96 -png -singlefile '" + pdf.Path.string() + "' '" + dir + "/pdf'")
            .Status,
        0);
    // Both in grey on white at one size, softened by a blur, since line edges and text
    // antialiasing differ between the two rasterisers: then only a few hundred pixels differ by
    // more than a quarter; one missing word adds some 600 more.
    const std::string flat = " -background white -flatten -resize 794x1123! -colorspace gray "
                             "-blur 0x1.5 ";
    RunTool("convert '" + dir + "/copy.png'" + flat + "'" + dir + "/a.png'");
    RunTool("convert '" + dir + "/pdf.png'" + flat + "'" + dir + "/b.png'");
    const auto r =
        RunTool("compare -fuzz 25% -metric AE '" + dir + "/a.png' '" + dir + "/b.png' null:");
    double differing = 1e9;
    std::sscanf(r.Out.c_str(), "%lf", &differing);
    KeepForViewing(FileText(dir + "/copy.png"), "copy.png");
    KeepForViewing(FileText(dir + "/pdf.png"), "pdf.png");
    EXPECT_LT(differing, 1200) << r.Out;
}

// Goods picked from the register are shown, printed and saved alike, with the settings'
// decimals (on a first start weights none, volumes two: 0,05 m³ is not 0), and the totals add up
// what the rows show.
TEST_F(PrintTest, PickedGoodsShowPrintAndSaveAlike) {
    db::TTable& items = FDM->tblItems;
    const struct { double Weight, Volume; } goods[] = {{12.5, 0.05}, {450.5, 0.4}, {0, 1.25}};
    for (const auto& g : goods) {
        items.Insert();
        items.FieldByName("ItemType").SetAsString("Gipsskivor");
        items.FieldByName("Items").SetAsInteger(1);
        items.FieldByName("Weight").SetAsFloat(g.Weight);
        items.FieldByName("Volume").SetAsFloat(g.Volume);
        items.Post();
    }
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FDoc->FFormat = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8"); // "0,05" on a Swedish desk
    for (int row = 1; row <= 3; ++row)
        FDoc->AddGoodsRow(row, row);
    FDoc->SumAll();
    const std::map<std::string, std::string> shown = {{"edC6R1", "13"},  {"edC7R1", "0,05"},
                                                      {"edC6R2", "451"}, {"edC7R2", "0,40"},
                                                      {"edC6R3", ""},    {"edC7R3", "1,25"}};
    for (const auto& [name, text] : shown)
        EXPECT_EQ(qobject_cast<QLineEdit*>(Control(name.c_str()))->text().toStdString(), text)
            << name;

    const int templateCount = FView->SVG()->RootSVG()->Count();
    TQvGDIManager copy;
    FDoc->HandleGetPrintPage(nullptr, "Zorvand", &copy, 0);
    const auto texts = AddedTexts(copy, templateCount);
    for (const char* text : {"13", "0,05", "451", "0,40", "1,25"})
        EXPECT_TRUE(texts.count(text)) << text;
    for (const auto& [id, total] : {std::pair{"fmWeight", "464"}, {"fmVolume", "1,70"}}) {
        auto* t = dynamic_cast<TQvGDITextObject*>(copy.Find(id));
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->GetPlainText(), total) << id;
    }
    FDoc->SetReadOnly(false);
    const std::string file = FDir + "/goods.xml";
    FDoc->SaveToFile(file, true);
    const std::string xml = FileText(file);
    for (const char* saved : {">13<", ">0.05<", ">451<", ">0.4<", ">1.25<"})
        EXPECT_NE(xml.find(saved), std::string::npos) << saved << "\n" << xml;
}
