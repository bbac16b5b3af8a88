// Label printing from the print window: the sheet preview and its start position, labels placed
// on a sheet across pages (to a PDF file and to a real CUPS queue), one label per page, and the
// barcodes and positions judged by poppler and zbar on the printed job.
#include "app/common/PaintBox.h"
#include "app/data/DM1.h"
#include "app/print/frmPrintDoc.h"
#include "app/settings/IniKeys.h"
#include "app/settings/SysVar.h"
#include "platform/db/Table.h"
#include "platform/gui/Printer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "tests/app/print/CupsServer.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/app/print/ZbarCode39.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using zvpdftest::RunTool;
using zvpdftest::TTempFile;

namespace {

constexpr const char* kLabelQueue = "zvlabels";

std::string LabelJobFile() {
    return CupsJobFile(kLabelQueue);
}

const auto* kLabelEnv =
    ::testing::AddGlobalTestEnvironment(new TCupsQueueEnvironment(kLabelQueue, false));

// One word of `pdftotext -bbox`: its box in points from the page's top-left corner.
struct TWord {
    int Page = 0;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::string Text;
};

std::vector<TWord> Words(const std::string& pdf) {
    const std::string html = RunTool("pdftotext -bbox " + pdf + " -").Out;
    std::vector<TWord> words;
    int page = 0;
    const std::regex item(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
                          R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        words.push_back({page, std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)),
                         std::stod(m.str(4)), m.str(5)});
    }
    return words;
}

// The codes zbar reads on one label of the job: its rectangle (centimetres from the paper's
// corner, 10 x 15.2 cm) of page `page` (1-based) rendered at 300 dpi.
std::set<std::string> Barcodes(const std::string& pdf, int page, double x, double y) {
    TTempFile png("label");
    const auto px = [](double cm) { return std::to_string(int(std::lround(cm / 2.54 * 300))); };
    const std::string p = std::to_string(page);
    RunTool("pdftoppm -r 300 -gray -png -singlefile -f " + p + " -l " + p + " -x " + px(x) +
            " -y " + px(y) + " -W " + px(10) + " -H " + px(15.2) + " " + pdf + " " +
            png.Path.string());
    std::set<std::string> codes;
    std::istringstream out(
        RunTool("{ zbarimg -q --raw " + png.Path.string() + ".png 2>/dev/null; }").Out);
    for (std::string line; std::getline(out, line);)
        if (!line.empty()) codes.insert(line);
    return codes;
}

int PageCount(const std::string& pdf) {
    const std::string info = RunTool("pdfinfo " + pdf).Out;
    std::smatch m;
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m.str(1)) : -1;
}

class LabelPrintTest : public PrintWindowTest {
protected:
    void SetUp() override {
        PrintWindowTest::SetUp();
        const std::string failure = TCupsServer::Instance().Failure();
        if (!failure.empty()) GTEST_SKIP() << "no CUPS print server: " << failure;
        std::ofstream(ProgDataPath + "Zorvand.ini", std::ios::binary)
            << "[Nummerserie]\nFörsta=123456789\nAntal=10000\nNuvarande=123456789\n"
               "[Organisationsnummer]\nNummer=556677\n";
        for (const char* layout : {"Label100152STE.svg", "Label066034E.svg"})
            ASSERT_FALSE(CarriedTemplate(layout).empty()) << layout;
        std::filesystem::remove(LabelJobFile());
        ShowLabelledDoc();
    }
    // Shows the document whose labels are printed, with its parcels, and connects the window.
    virtual void ShowLabelledDoc() {
        ASSERT_TRUE(ShowWaybill()) << "no waybill template";
        SetEdit("edMotAdr1", "Byggcenter");
        SetEdit("edMotPostnummer", "972 38");
        SetEdit("edC2R1", "2");
        SetEdit("edC6R1", "18");
        SetEdit("edC2R2", "1");
        SetEdit("edC6R2", "30");
        FDoc->SumAll();
        ConnectDoc();
        FLabelled = FDoc.get();
    }
    // Opens the window on the document and chooses the label queue, the layout and the sheet.
    void Choose(const std::string& sheet, const std::string& layout = "Etikett 100 x 152 STE") {
        FWindow->Prepare(FLabelled->PageNames(), FLabelled->UserName(), FLabelled->LabelCount(),
                         true);
        for (auto [name, text] :
             {std::pair{"cbLabelPrinter", std::string(kLabelQueue)}, std::pair{"cbLabels", layout},
              std::pair{"cbLabelSheets", sheet}}) {
            auto* combo = Child<QComboBox>(name);
            combo->setCurrentIndex(combo->findText(QString::fromStdString(text)));
            ASSERT_GE(combo->currentIndex(), 0) << text << " is not offered";
        }
    }
    // The preview as the window paints it.
    QImage Preview() const {
        auto* box = Child<TPaintBox>("PBox");
        box->resize(270, 375);
        QImage image = box->grab().toImage();
        if (const char* keep = std::getenv("ZV_TEST_KEEP"))
            image.save(QString::fromStdString(std::string(keep) + "/label-preview.png"));
        return image;
    }
    // The words of the receiver's name on the job, in page order.
    static std::vector<TWord> Receivers(const std::string& pdf) {
        std::vector<TWord> found;
        for (const TWord& w : Words(pdf))
            if (w.Text == "Byggcenter") found.push_back(w);
        return found;
    }
    // The label's barcodes: parcel id and postcode.
    std::set<std::string> LabelCodes(int package) const {
        const std::string no = FDoc->FindControlDef("edZorvNr");
        return {Code39WithCheck("00556677" + no.substr(no.size() - 6, 5) +
                                rtl::Format("%.3d", package)),
                Code39WithCheck("42097238")};
    }

    TZorvDoc* FLabelled = nullptr;
};

// The same printing for the CMR note's labels.
class CMRLabelPrintTest : public LabelPrintTest {
protected:
    void ShowLabelledDoc() override {
        ASSERT_TRUE(ShowCMR()) << "no CMR template";
        for (auto [name, text] : {std::pair{"ConsigneeAddr1", "Byggcenter"},
                                  {"ConsigneeAddr3", "0150 Oslo"},
                                  {"edC2R1", "1"},
                                  {"edC2R2", "1"}})
            qobject_cast<QLineEdit*>(FCMR->FindControl(name))->setText(QString::fromUtf8(text));
        ConnectDoc(FCMR.get());
        FLabelled = FCMR.get();
    }
};

// Where the receiver's name of a label at (x, y) cm lies: the text starts 12 px (at 96 dpi)
// right of the label's edge.
constexpr double kPt = 72 / 2.54;
constexpr double kHalfMm = 0.05 * kPt;

} // namespace

TEST_F(LabelPrintTest, ThreeLabelsFromPositionTwoMakeATwoPageJobToPdf) {
    Choose("STE x 2");
    // The preview: both positions free; a click on the second makes it the start.
    Preview();
    ASSERT_EQ(FWindow->FPBoxClickRects.size(), 2u);
    const TPreviewRect r = FWindow->FPBoxClickRects[1];
    FWindow->PBoxMouseDown((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 2);
    Preview(); // the first position crossed out, the second numbered 1

    TTempFile pdf("labels.pdf");
    FWindow->Printer().SetOutputFileName(pdf.Path.string());
    FWindow->PrintLabels();
    KeepForViewing(FileText(pdf.Path.string()), "labels.pdf");
    ASSERT_EQ(PageCount(pdf.Path.string()), 2);
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 1);
    EXPECT_EQ(FWindow->FLastUsedLabelSheet, "STE x 2");

    EXPECT_EQ(Barcodes(pdf.Path.string(), 1, 10.37, 1), LabelCodes(1));
    EXPECT_EQ(Barcodes(pdf.Path.string(), 2, 0.32, 1), LabelCodes(2));
    EXPECT_EQ(Barcodes(pdf.Path.string(), 2, 10.37, 1), LabelCodes(3));

    // Positions: column 2 of the first sheet, then columns 1 and 2 of the second, 1 cm down.
    const std::vector<TWord> names = Receivers(pdf.Path.string());
    ASSERT_EQ(names.size(), 3u);
    const struct {
        int Page;
        double X;
    } expected[] = {{1, 10.37}, {2, 0.32}, {2, 10.37}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i].Page, expected[i].Page) << i;
        EXPECT_NEAR(names[i].XMin, expected[i].X * kPt + 9, kHalfMm) << i;
        // The 16 px name's baseline lies 116 px (87 pt) below the label's top edge; poppler's
        // box runs from the font's ascent to its descent around it.
        const double baseline = 1.0 * kPt + 87;
        EXPECT_LT(names[i].YMin, baseline) << i;
        EXPECT_GT(names[i].YMax, baseline) << i;
        EXPECT_NEAR(names[i].YMin, baseline - 0.905 * 12, kHalfMm) << i;
    }
}

TEST_F(LabelPrintTest, OkPrintsTheLabelsOnTheCupsQueueAndStoresTheNextPosition) {
    Choose("STE x 2");
    FWindow->FNextLabelOnSheet = 2;
    FWindow->FLastUsedLabelSheet = "STE x 2";
    Child<QCheckBox>("cbPrintDoc")->setChecked(false);
    Child<QCheckBox>("cbPrintLabels")->setChecked(true);
    auto* doc = Child<QComboBox>("cbDocPrinter");
    doc->setCurrentIndex(doc->findText(kLabelQueue));
    ASSERT_TRUE(FWindow->OkClose()) << ::testing::PrintToString(FMessages);
    ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kLabelQueue));
    ASSERT_EQ(PageCount(LabelJobFile()), 2);
    EXPECT_EQ(Barcodes(LabelJobFile(), 1, 10.37, 1), LabelCodes(1));
    EXPECT_EQ(Barcodes(LabelJobFile(), 2, 0.32, 1), LabelCodes(2));
    EXPECT_EQ(Barcodes(LabelJobFile(), 2, 10.37, 1), LabelCodes(3));
    const std::string ini = FileText(ProgDataPath + PrintSettingsIni::File);
    EXPECT_NE(ini.find("LastOnSheet=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("LastUsedSheet=STE x 2"), std::string::npos) << ini;
}

TEST_F(LabelPrintTest, WithoutASheetEachLabelHasAPageAtTheCorner) {
    Choose("Inget (en etikett per ark)");
    EXPECT_FALSE(Child<TPaintBox>("PBox")->isVisibleTo(FWindow.get()));
    FWindow->FNextLabelOnSheet = 2;
    TTempFile pdf("labels.pdf");
    FWindow->Printer().SetOutputFileName(pdf.Path.string());
    FWindow->PrintLabels();
    ASSERT_EQ(PageCount(pdf.Path.string()), 3);
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 2); // the sheet's state is not touched
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(Barcodes(pdf.Path.string(), p, 0, 0), LabelCodes(p)) << p;
    for (const TWord& w : Receivers(pdf.Path.string()))
        EXPECT_NEAR(w.XMin, 9, kHalfMm);
}

TEST_F(CMRLabelPrintTest, EachParcelsLabelCarriesItsRunningNumberAndThePostcode) {
    Choose("Inget (en etikett per ark)");
    TTempFile pdf("cmrlabels.pdf");
    FWindow->Printer().SetOutputFileName(pdf.Path.string());
    FWindow->PrintLabels();
    KeepForViewing(FileText(pdf.Path.string()), "cmr-labels.pdf");
    ASSERT_EQ(PageCount(pdf.Path.string()), 2);
    for (int p = 1; p <= 2; ++p)
        EXPECT_EQ(Barcodes(pdf.Path.string(), p, 0, 0),
                  (std::set<std::string>{Code39WithCheck("0000" + std::to_string(p)),
                                         Code39WithCheck("4200150")}))
            << p;
    EXPECT_EQ(Receivers(pdf.Path.string()).size(), 2u);
}

TEST_F(LabelPrintTest, AStartPastTheSheetAsksForANewSheet) {
    Choose("STE x 2");
    FWindow->FNextLabelOnSheet = 3;
    TTempFile pdf("labels.pdf");
    FWindow->Printer().SetOutputFileName(pdf.Path.string());
    FWindow->PrintLabels();
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "FEL. Sätt in ett nytt etikettark.");
    EXPECT_EQ(PageCount(pdf.Path.string()), 2);
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 2);
}

TEST_F(LabelPrintTest, ASheetWithoutRowsShowsTheRedCrossAndIsRefused) {
    db::TTable& t = DM1->tblLabels;
    t.Insert();
    t.FieldByName("Name").SetAsString("Trasigt");
    for (const char* f : {"Width", "Height", "PaperWidth", "PaperHeight"})
        t.FieldByName(f).SetAsFloat(10);
    t.FieldByName("ColCount").SetAsInteger(2);
    t.FieldByName("RowCount").SetAsInteger(0);
    t.Post();
    Choose("Trasigt");
    const QImage image = Preview();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2 - 1);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 100);
    EXPECT_TRUE(FWindow->FPBoxClickRects.empty());
    try {
        FWindow->PrintLabels();
        ADD_FAILURE() << "printed on a sheet without rows";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Ogiltigt etikettark.");
    }
}

TEST_F(LabelPrintTest, AnotherSheetStartsAtItsFirstPosition) {
    Choose("STE x 2");
    FWindow->FLastUsedLabelSheet = "STE x 2";
    FWindow->FNextLabelOnSheet = 2;
    FWindow->cbLabelSheetsChange(); // the sheet last printed on keeps its position
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 2);
    auto* sheets = Child<QComboBox>("cbLabelSheets");
    sheets->setCurrentIndex(sheets->findText("66x34x24"));
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 1);
    sheets->setCurrentIndex(sheets->findText("STE x 2"));
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 1);
}

TEST_F(LabelPrintTest, AWaybillWithoutNumberIsRefusedBeforeAnythingPrints) {
    Choose("STE x 2");
    SetEdit("edZorvNr", "");
    Child<QCheckBox>("cbPrintLabels")->setChecked(true);
    auto* doc = Child<QComboBox>("cbDocPrinter");
    doc->setCurrentIndex(doc->findText(kLabelQueue));
    const int jobs = TCupsServer::Instance().JobCount(kLabelQueue);
    EXPECT_FALSE(FWindow->OkClose());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_NE(FMessages[0].find("för kort för kolli-id"), std::string::npos) << FMessages[0];
    EXPECT_EQ(TCupsServer::Instance().JobCount(kLabelQueue), jobs);
}

TEST_F(LabelPrintTest, AMissingLayoutLeavesThePreviewEmptyAndIsReportedOnPrinting) {
    Choose("STE x 2", "Etikett 105 x 297 STE"); // its file is not in the data folder
    Preview();
    Preview();
    EXPECT_TRUE(FMessages.empty()) << ::testing::PrintToString(FMessages);
    EXPECT_EQ(FWindow->FPBoxClickRects.size(), 2u);
    const int jobs = TCupsServer::Instance().JobCount(kLabelQueue);
    EXPECT_THROW(FWindow->PrintLabels(), std::exception);
    EXPECT_EQ(TCupsServer::Instance().JobCount(kLabelQueue), jobs);
}
