// The print window: its settings file, its checks on OK, and printing the chosen pages and
// copies of a waybill to a real CUPS queue that keeps each job as a PDF file.
#include "app/common/FreightLang.h"
#include "app/documents/ZorvDocDeliveryNote.h"
#include "app/print/frmPrintDoc.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "platform/gui/Printer.h"
#include "tests/app/AppTestEnv.h"
#include "tests/app/print/CupsServer.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using zvpdftest::RunTool;

namespace {

constexpr const char* kQueue = "zvqueue";

std::string JobFile() {
    return CupsJobFile(kQueue);
}

// The print server is stopped after the last test.
const auto* kCupsEnv = ::testing::AddGlobalTestEnvironment(new TCupsQueueEnvironment(kQueue, true));

const std::vector<std::string> kPages = {"1, Transportinstruktioner",
                                         "2, Transportföretagets utlämningskvitto",
                                         "3, Mottagarens blad", "4, Avsändarens blad"};

bool IniHas(const std::string& ini, const std::string& line) {
    return ini.find(line + "\n") != std::string::npos ||
           ini.find(line + "\r\n") != std::string::npos;
}

// Prepares AWindow for the example pages in ALang (the window takes its captions there).
void PrepareIn(TfrmPrintDoc& AWindow, TQvFreightLang ALang, int ALabelCount) {
    const TQvFreightLang old = G_CurrLang;
    G_CurrLang = ALang;
    AWindow.Prepare(kPages, "Zorvand", ALabelCount, true);
    G_CurrLang = old;
}

} // namespace

TEST_F(PrintWindowTest, StoredChoicesComeBackAndUnknownOnesAreDropped) {
    apptest::WriteText(ProgDataPath + PrintSettingsIni::File,
                       "[Document]\nPrinter=Gone printer\nPrintDoc=0\nCopies=3\n"
                       "[Label]\nLastOnSheet=5\nLastUsedSheet=Gone sheet\n"
                       "[PrintPages]\nPage3=0\n");
    FWindow->Prepare(kPages, "Zorvand", 4, true);
    EXPECT_EQ(Child<QComboBox>("cbDocPrinter")->currentIndex(), -1);
    EXPECT_FALSE(Child<QCheckBox>("cbPrintDoc")->isChecked());
    EXPECT_EQ(Child<QSpinBox>("sbCopies")->value(), 3);
    EXPECT_EQ(FWindow->FCopies, 3);
    EXPECT_EQ(FWindow->FNextLabelOnSheet, 1); // the sheet it counted on is no longer offered
    auto* pages = Child<QListWidget>("clbPages");
    ASSERT_EQ(pages->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages->item(i)->checkState() == Qt::Checked, i != 2) << i;
    EXPECT_TRUE(Child<QCheckBox>("cbPrintLabels")->isChecked());
    EXPECT_EQ(FWindow->width(), 615);
}

TEST_F(PrintWindowTest, WithoutLabelsTheWindowIsSmallAndStoresNoLabelPrinting) {
    FWindow->Prepare({"Sida 1"}, "Följesedel", 0, false);
    EXPECT_EQ(FWindow->width(), 335);
    EXPECT_EQ(FWindow->height(), 262);
    EXPECT_EQ(Child<QPushButton>("btnOk")->y(), 192);
    EXPECT_FALSE(Child<QCheckBox>("cbPrintLabels")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("cbPrintLabels")->isEnabled());
    // Only the document part shows: nothing of the label part, nothing cut by the edge.
    for (const char* name : {"cbPrintLabels", "lblLabelCount", "cbLabelPrinter", "PBox"})
        EXPECT_FALSE(Child<QWidget>(name)->isVisibleTo(FWindow.get())) << name;
    for (const QWidget* w : FWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(FWindow.get()) && w->geometry().intersects(FWindow->rect())) {
            EXPECT_TRUE(FWindow->rect().contains(w->geometry())) << w->objectName().toStdString();
        }
    }
    FWindow->WriteIni();
    const std::string ini = Ini();
    EXPECT_TRUE(IniHas(ini, "PrintLabel=0")) << ini;
    EXPECT_TRUE(IniHas(ini, "Page1=1")) << ini;
    EXPECT_TRUE(IniHas(ini, "Copies=1")) << ini;
}

TEST_F(PrintWindowTest, OkWithoutADocumentPrinterKeepsTheWindowOpen) {
    FWindow->Prepare(kPages, "Zorvand", 0, true);
    Child<QComboBox>("cbDocPrinter")->setCurrentIndex(-1);
    EXPECT_FALSE(FWindow->OkClose());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "Ingen skrivare för dokument angiven.");
    EXPECT_FALSE(std::filesystem::exists(ProgDataPath + PrintSettingsIni::File));
}

// Every caption of the window is readable whole in the place it is given, with the
// largest label count a sheet run gives and in both languages.
TEST_F(PrintWindowTest, CaptionsFitTheirLabels) {
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        TfrmPrintDoc window;
        PrepareIn(window, lang, 99);
        EXPECT_EQ(apptest::ClippedLabels(window), std::vector<std::string>{}) << lang;
    }
}

// The page list is narrow: every page name reads whole (a long one wraps onto a second line)
// with all pages in view; and the 100 x 152 STE layout is the default in both languages.
TEST_F(PrintWindowTest, PageNamesReadWholeAndTheDefaultLayoutIsChosenInBothLanguages) {
    for (TQvFreightLang lang : {qflSVE, qflENG}) {
        TfrmPrintDoc window;
        PrepareIn(window, lang, 2);
        window.show(); // lays the list out
        auto* pages = window.findChild<QListWidget*>("clbPages");
        EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0) << lang;
        EXPECT_EQ(pages->verticalScrollBar()->maximum(), 0) << lang;
        const QFontMetrics metrics(pages->font());
        const int checkBox = pages->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
        for (int i = 0; i < pages->count(); ++i) {
            const QString text = pages->item(i)->text();
            const QRect row = pages->visualItemRect(pages->item(i));
            EXPECT_TRUE(pages->viewport()->rect().contains(row)) << i;
            const int lines = metrics.horizontalAdvance(text) > row.width() - checkBox ? 2 : 1;
            EXPECT_GE(row.height(), lines * metrics.lineSpacing()) << text.toStdString();
        }
        EXPECT_EQ(window.findChild<QComboBox*>("cbLabels")->currentText(),
                  lang == qflSVE ? "Etikett 100 x 152 STE" : "Label 100 x 152 STE");
    }
}

// ---- On the CUPS queue ----

class CupsPrintTest : public PrintWindowTest {
protected:
    void SetUp() override {
        PrintWindowTest::SetUp();
        const std::string failure = TCupsServer::Instance().Failure();
        if (!failure.empty()) GTEST_SKIP() << "no CUPS print server: " << failure;
        std::filesystem::remove(JobFile());
    }
    // Prints through OK with the given pages and copies; true when the window closed.
    bool PrintOk(std::vector<bool> pages, int copies, TZorvDoc* doc = nullptr) {
        if (!doc) doc = FDoc.get();
        FWindow->Prepare(doc->PageNames(), doc->UserName(), doc->LabelCount(), true);
        auto* printer = Child<QComboBox>("cbDocPrinter");
        printer->setCurrentIndex(printer->findText(kQueue));
        EXPECT_GE(printer->currentIndex(), 0) << "the queue is not offered";
        Child<QCheckBox>("cbPrintLabels")->setChecked(false);
        Child<QSpinBox>("sbCopies")->setValue(copies);
        CheckPages(pages);
        return FWindow->OkClose();
    }
    std::string JobInfo() const { return RunTool("pdfinfo " + JobFile()).Out; }
    std::string JobText(int page) const {
        const std::string p = std::to_string(page);
        return RunTool("pdftotext -f " + p + " -l " + p + " " + JobFile() + " -").Out;
    }
};

TEST_F(CupsPrintTest, PagesTwoAndThreeMakeATwoPageJob) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    ConnectDoc();
    ASSERT_TRUE(PrintOk({false, true, true, false}, 1)) << ::testing::PrintToString(FMessages);
    ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kQueue));
    KeepForViewing(FileText(JobFile()), "job.pdf");
    const std::string info = JobInfo();
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    const std::string first = JobText(1), second = JobText(2);
    EXPECT_NE(first.find("kvitto"), std::string::npos) << first;
    EXPECT_NE(first.find("Åkeri Göteborg"), std::string::npos) << first;
    EXPECT_NE(first.find("UN 1203 Bensin"), std::string::npos) << first;
    EXPECT_NE(second.find("Mottagarens"), std::string::npos) << second;
    EXPECT_EQ(second.find("kvitto"), std::string::npos) << second;

    const std::string ini = Ini();
    for (const char* line :
         {"Page1=0", "Page2=1", "Page3=1", "Page4=0", "PrintDoc=1", "Copies=1", "PrintLabel=0"})
        EXPECT_TRUE(IniHas(ini, line)) << line << "\n" << ini;
    EXPECT_TRUE(IniHas(ini, std::string("Printer=") + kQueue)) << ini;
    // The document shows its first copy, read-only, as printed.
    EXPECT_EQ(PageText(), "1");
    EXPECT_TRUE(FDoc->ReadOnly());
}

TEST_F(CupsPrintTest, TheCopiesCountRepeatsTheChosenPages) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    ConnectDoc();
    ASSERT_TRUE(PrintOk({true, false, false, true}, 2));
    ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kQueue));
    const std::string info = JobInfo();
    EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
    EXPECT_NE(JobText(3).find("underlag)"), std::string::npos);
    EXPECT_NE(JobText(4).find("Avsändarens"), std::string::npos);
}

TEST_F(CupsPrintTest, TheCMRNotesLastTwoCopiesMakeATwoPageJob) {
    ASSERT_TRUE(ShowCMR()) << "no CMR template";
    qobject_cast<QLineEdit*>(FCMR->FindControl("ConsigneeAddr1"))->setText("Kund AB");
    ConnectDoc(FCMR.get());
    ASSERT_TRUE(PrintOk({false, false, false, true, true}, 1, FCMR.get()))
        << ::testing::PrintToString(FMessages);
    ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kQueue));
    const std::string info = JobInfo();
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    const std::string first = JobText(1), second = JobText(2);
    for (const char* expected : {"Fraktbolagets", "Carrier's copy", "Kund AB", "Åkeri Göteborg"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    for (const char* expected : {"Kopia", "Copy", "Kund AB"})
        EXPECT_NE(second.find(expected), std::string::npos) << expected << "\n" << second;
    EXPECT_TRUE(IniHas(Ini(), "Page5=1")) << Ini();
}

TEST_F(CupsPrintTest, TheDeliveryNotePrintsItsOnePageWithoutLabels) {
    const std::unique_ptr<TZorvDocDeliveryNote> note =
        MakeDoc<TZorvDocDeliveryNote>("QvDeliveryNote.svg", "DeliveryNote");
    ASSERT_TRUE(note) << "no delivery-note template";
    note->Show();
    qobject_cast<QLineEdit*>(note->FindControl("edMotAdr1"))->setText("Kund AB");
    qobject_cast<QLineEdit*>(note->FindControl("edC2R1"))->setText("4");
    ConnectDoc(note.get());
    FWindow->Prepare(note->PageNames(), note->UserName(), note->LabelCount(), false);
    EXPECT_FALSE(Child<QCheckBox>("cbPrintLabels")->isChecked());
    auto* printer = Child<QComboBox>("cbDocPrinter");
    printer->setCurrentIndex(printer->findText(kQueue));
    ASSERT_TRUE(FWindow->OkClose()) << ::testing::PrintToString(FMessages);
    ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kQueue));
    EXPECT_NE(JobInfo().find("Pages:           1"), std::string::npos) << JobInfo();
    const std::string text = JobText(1);
    for (const char* expected : {"FÖLJESEDEL", "1000", "Kund AB"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    FWindow.reset(); // the window's callbacks refer to the note
}

TEST_F(CupsPrintTest, AnErrorWhilePaintingAbortsTheJob) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    ConnectDoc();
    const int jobs = TCupsServer::Instance().JobCount(kQueue);
    FDoc->FFailOnPage = 2;
    EXPECT_FALSE(PrintOk({false, true, true, false}, 1));
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "painting failed");
    ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kQueue));
    EXPECT_EQ(TCupsServer::Instance().JobCount(kQueue), jobs); // nothing was sent
    EXPECT_FALSE(std::filesystem::exists(JobFile()));
    EXPECT_FALSE(std::filesystem::exists(ProgDataPath + PrintSettingsIni::File));
    EXPECT_FALSE(FDoc->ReadOnly());
    EXPECT_EQ(PageText(), "1");
}

// A job the print server does not take names the printer and the server's reason, in the
// user's language; the window stays open and nothing is stored.
TEST_F(CupsPrintTest, AJobTheServerRefusesNamesThePrinterAndTheReason) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    ConnectDoc();
    ASSERT_EQ(RunTool(std::string("cupsreject -r 'Papper slut' ") + kQueue).Status, 0);
    const bool closed = PrintOk({true, false, false, false}, 1);
    RunTool(std::string("cupsaccept ") + kQueue);
    EXPECT_FALSE(closed);
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(
        FMessages[0].rfind(std::string("Skrivaren ") + kQueue + " tog inte emot utskriften: ", 0),
        0u)
        << FMessages[0];
    EXPECT_FALSE(std::filesystem::exists(ProgDataPath + PrintSettingsIni::File));
}

// A queue whose printer cannot print the paper's top 12.7 mm (36 pt): the server reports that
// margin, and the form is laid out inside the printable area with the page set-up's margins
// added (10 pt by default, 20 mm chosen), as the job's text positions show.
TEST_F(CupsPrintTest, TheFormLiesInsideThePrintersPrintableArea) {
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
    constexpr const char* kMarginQueue = "zvmarginq";
    const std::string job = CupsJobFile(kMarginQueue);
    ASSERT_TRUE(TCupsServer::Instance().AddQueue(kMarginQueue, job, 36))
        << TCupsServer::Instance().Failure();
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    FillWaybill();
    ConnectDoc();
    // The top and the left of the words of the job's first page, in points.
    auto topLeft = [&job] {
        const std::string out = RunTool("pdftotext -f 1 -l 1 -bbox '" + job + "' -").Out;
        static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)")re");
        double top = 1e9, left = 1e9;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), word);
             it != std::sregex_iterator(); ++it) {
            left = std::min(left, std::stod((*it)[1]));
            top = std::min(top, std::stod((*it)[2]));
        }
        return std::pair{top, left};
    };
    for (double setupMm : {-1.0, 20.0}) { // -1: the page set-up's own 10 pt
        SCOPED_TRACE(setupMm);
        std::filesystem::remove(job);
        FWindow->Prepare(FDoc->PageNames(), FDoc->UserName(), 0, true);
        gui::TPrinterService& service = FWindow->Printer();
        if (setupMm > 0) {
            QPageLayout layout = service.PageLayout();
            layout.setUnits(QPageLayout::Millimeter);
            ASSERT_TRUE(layout.setMargins(QMarginsF(setupMm, setupMm, setupMm, setupMm)));
            service.SetPageLayout(layout);
        }
        auto* printer = Child<QComboBox>("cbDocPrinter");
        printer->setCurrentIndex(printer->findText(kMarginQueue));
        ASSERT_GE(printer->currentIndex(), 0) << "the queue is not offered";
        Child<QCheckBox>("cbPrintLabels")->setChecked(false);
        CheckPages({true, false, false, false});
        ASSERT_TRUE(FWindow->OkClose()) << ::testing::PrintToString(FMessages);
        EXPECT_NEAR(service.PrintableMargins().top(), 36, 0.5);
        EXPECT_NEAR(service.PrintableMargins().left(), 0, 0.5);
        ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kMarginQueue));
        KeepForViewing(FileText(job), setupMm > 0 ? "job-margin-20mm.pdf" : "job-margin.pdf");
        const auto [top, left] = topLeft();
        const double setup = setupMm > 0 ? setupMm * 72 / 25.4 : 10;
        EXPECT_GE(top, 36 + setup - 0.5);
        EXPECT_GE(left, setup - 0.5);
        EXPECT_NE(RunTool("pdftotext '" + job + "' -").Out.find("Åkeri Göteborg"),
                  std::string::npos);
        FDoc->SetReadOnly(false);
    }
    RunTool(std::string("lpadmin -x ") + kMarginQueue);
    std::filesystem::remove(job);
}

TEST_F(PrintWindowTest, NoPrinterFoundSaysWhatToDo) {
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    ConnectDoc();
    FWindow->Prepare(FDoc->PageNames(), FDoc->UserName(), 0, true);
    Child<QComboBox>("cbDocPrinter")->clear(); // a computer without printers
    EXPECT_FALSE(FWindow->OkClose());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "Ingen skrivare hittades. Lägg till en skrivare i datorns "
                            "skrivarinställningar och försök sedan igen.");
}

// ---- Fitted texts: whole and inside their boxes on paper and in PDF ----

namespace {

// A visible one-line field of the shown form with its box in drawing units.
struct TFitField {
    QLineEdit* Edit;
    QRectF Box;
    std::string Text;
};

// Every visible line edit of the form gets its own text, one word, as wide as 100 to 150 % of
// its box at the field's print size (less where that would need a size below 6 pt): "K<n>-"
// and the issue's Hungarian reference, ending in a "Z" whose loss shows.
std::vector<TFitField> FillAtWidth(QWidget& view, TQvGDIManager& drawing) {
    std::vector<TFitField> fields;
    const QString base = QStringLiteral("Őrség–Győr-rendelés-2026/17-GmbH&Co.KG-G13-1200-2500-F");
    for (QLineEdit* edit : view.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        auto* placeholder =
            dynamic_cast<TQvGDIControlObject*>(drawing.Find(edit->objectName().toStdString()));
        if (edit->isHidden() || !placeholder) continue;
        const QRectF box(placeholder->X(0), placeholder->Y(0), placeholder->Width()->GetAsFloat(),
                         placeholder->Height()->GetAsFloat());
        const QFont& f = edit->font();
        const double size = (f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96 / 72) * 1.25;
        std::string family = placeholder->Font()->Name()->GetAsString();
        if (family.empty()) family = f.family().toStdString();
        QFont font(QString::fromStdString(family));
        font.setPixelSize(100);
        font.setBold(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF metrics(font);
        const double room = box.width() - 2;
        const double ratio = std::min(1.0 + 0.5 * double(fields.size() % 5) / 4, size / 8.4);
        QString text = QStringLiteral("K%1-").arg(fields.size());
        for (int i = 0; metrics.horizontalAdvance(text + "Z") * size / 100 < room * ratio; ++i)
            text += base[i % base.size()];
        text += QLatin1Char('Z');
        edit->setText(text);
        fields.push_back({edit, box, text.toStdString()});
    }
    return fields;
}

struct TWordBox {
    double XMin, XMax;
};

// The words pdftotext finds on the first page of `pdf`, with their horizontal extent in points.
std::map<std::string, TWordBox> PdfWords(const std::string& pdf) {
    const std::string out = RunTool("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -").Out;
    std::map<std::string, TWordBox> words;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator();
         ++it) {
        std::string text = (*it)[3];
        for (const auto& [entity, ch] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}})
            for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
                text.replace(at, std::strlen(entity), ch);
        words[text] = {std::stod((*it)[1]), std::stod((*it)[2])};
    }
    return words;
}

// Each field's text is one whole word of the page, lying inside its box: a drawing unit is
// `scale` points from `offset`.
void ExpectWholeInside(const std::vector<TFitField>& fields, const std::string& pdf, double offset,
                       double scale) {
    const std::map<std::string, TWordBox> words = PdfWords(pdf);
    for (const TFitField& f : fields) {
        const auto it = words.find(f.Text);
        if (it == words.end()) {
            ADD_FAILURE() << f.Edit->objectName().toStdString() << ": \"" << f.Text
                          << "\" is not whole in " << pdf;
            continue;
        }
        const double left = offset + f.Box.left() * scale, right = offset + f.Box.right() * scale;
        EXPECT_GE(it->second.XMin, left - 0.5) << f.Text;
        EXPECT_LE(it->second.XMax, right + 0.5) << f.Text << " in " << pdf;
    }
}

} // namespace

// A text 100-150 % of its field's width is drawn smaller and whole, inside its box, in the saved
// PDF and in the printed job of each document kind (the job draws the form at 95 % inside
// 10 pt margins).
TEST_F(CupsPrintTest, TextsWiderThanTheirFieldsComeOutWholeInsideTheirBoxes) {
    if (!zvpdftest::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
    ASSERT_TRUE(ShowWaybill()) << "no waybill template";
    const std::string pdf = FDir + "/fit.pdf";
    auto check = [&](TZorvDoc& doc, const char* kind) {
        SCOPED_TRACE(kind);
        const std::vector<TFitField> fields = FillAtWidth(*FView, *FView->SVG());
        ASSERT_GT(fields.size(), 10u);
        EXPECT_TRUE(doc.CutTexts().empty()) << ::testing::PrintToString(doc.CutTexts());
        doc.SavePagesToFilePDF(pdf, {0});
        ExpectWholeInside(fields, pdf, 0, 0.75);
        std::filesystem::remove(JobFile());
        ConnectDoc(&doc);
        std::vector<bool> pages(std::size_t(doc.PageCount()), false);
        pages[0] = true;
        ASSERT_TRUE(PrintOk(pages, 1, &doc)) << ::testing::PrintToString(FMessages);
        ASSERT_TRUE(TCupsServer::Instance().WaitIdle(kQueue));
        ExpectWholeInside(fields, JobFile(), 10, 0.75 * 0.95);
        doc.SetReadOnly(false);
    };
    check(*FDoc, "waybill");
    FDoc.reset();
    ASSERT_TRUE(ShowCMR());
    check(*FCMR, "cmr");
    FCMR.reset();
    auto note = MakeDoc<TZorvDocDeliveryNote>("QvDeliveryNote.svg", "DeliveryNote");
    ASSERT_NE(note, nullptr);
    note->Show();
    check(*note, "deliverynote");
    FWindow.reset(); // the window's callbacks refer to the note
}
