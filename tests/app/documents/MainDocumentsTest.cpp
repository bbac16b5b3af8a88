// The CMR note and the delivery note through the main window, as the user reaches them: the kind
// opens with its number, "Spara som PDF" writes its pages, "Spara" files it under its number in
// its folder and its saved list, and a double click on the saved entry reopens it read-only with
// the same number.
#include "app/data/DM1.h"
#include "app/documents/ZorvDocFactory.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvFMXListView.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/db/Table.h"
#include "platform/gui/FileDialogs.h"
#include "tests/app/AppTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>

namespace fs = std::filesystem;

namespace {

using apptest::SourceFile;
using zvpdftest::RunTool;

// A data folder holding the carried template and a SysVar.ini that opens the given kind first.
void PrepareDataFolder(const std::string& AData, const char* ATemplate, int ALast,
                       const std::string& AMoreIni = "") {
    fs::create_directories(AData);
    fs::copy_file(SourceFile(std::string("resources/templates/") + ATemplate), AData + ATemplate);
    apptest::WriteText(AData + "SysVar.ini",
                       "[Doc]\nLast=" + std::to_string(ALast) + "\n" + AMoreIni);
}

bool HasTemplate(const char* ATemplate) {
    return fs::exists(SourceFile(std::string("resources/templates/") + ATemplate));
}

// The main window over a fresh data folder that holds ATemplate and opens its kind first; the
// messages the window shows are collected in Log.
struct TKindWindow {
    apptest::TTempHome Home;
    apptest::TMessageLog Log;
    std::unique_ptr<TfrmMain> Window;

    TKindWindow(const char* ATemplate, int ALast, const std::string& AMoreIni = "") {
        PrepareDataFolder(Home.DataFolder(), ATemplate, ALast, AMoreIni);
        Window = std::make_unique<TfrmMain>(CreateZorvDoc);
    }
};

} // namespace

TEST(MainDocuments, TheCMRNoteAndTheDeliveryNoteSaveReopenAndWritePdf) {
    const struct {
        const char* Template;
        int Last;
        TZorvDocType Kind;
        const char* Consignee;
        const char* Folder;
        const char* Number; // the pattern of the first note's number
        int Pages;
    } kinds[] = {{"QvCMR.svg", 2, zdtCMR, "ConsigneeAddr1", "CMR", "CMR[0-9]{14}", 5},
                 {"QvDeliveryNote.svg", 3, zdtDeliveryNote, "edMotAdr1", "Eget", "1000", 1}};
    QvGDIRegisterServices();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Template);
        ASSERT_TRUE(HasTemplate(k.Template)) << "no template " << k.Template;
        TKindWindow w(k.Template, k.Last, "[Sender]\nName=Åkeri Göteborg\n");
        TfrmMain& window = *w.Window;
        const std::string data = w.Home.DataFolder();
        TZorvDoc* doc = window.CurrDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->Type_(), k.Kind);
        const std::string number = doc->DocNumber();
        EXPECT_TRUE(std::regex_match(number, std::regex(k.Number))) << number;
        auto* view = window.findChild<TQvSVGImage*>("SVGImage");
        auto consignee = [view, &k] {
            return view->findChild<QLineEdit*>(k.Consignee, Qt::FindDirectChildrenOnly);
        };
        ASSERT_NE(consignee(), nullptr);
        consignee()->setText("Kund AB");

        // "Spara som PDF": the first page, read by poppler.
        const std::string pdf = w.Home.Path() + "note.pdf";
        const gui::TFileDialogHook old =
            gui::SetFileDialogHook([&pdf](const gui::TFileDialogRequest&) { return pdf; });
        window.findChild<QAction*>("acDocSavePdf")->trigger();
        gui::SetFileDialogHook(old);
        EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
        const std::string text = RunTool("pdftotext '" + pdf + "' -").Out;
        EXPECT_NE(text.find("Kund AB"), std::string::npos) << text;
        EXPECT_NE(text.find("Åkeri Göteborg"), std::string::npos) << text;
        EXPECT_EQ(doc->SaveToStreamPDF().size(), std::size_t(k.Pages));

        // "Spara": the file under the number, the saved list's entry, and a new note.
        window.findChild<QAction*>("acDocSave")->trigger();
        const std::string file = std::string(k.Folder) + "/" + number + ".xml";
        EXPECT_TRUE(fs::exists(data + file)) << file;
        EXPECT_NE(doc->DocNumber(), number);
        EXPECT_TRUE(consignee()->text().isEmpty());
        auto* saved = window.findChild<TQvFMXListView*>("lvSaved");
        ASSERT_EQ(saved->Rows().Count(), 1);
        EXPECT_EQ(saved->Rows()[0]->GetText(2), number + ".xml");

        // A double click reopens it as saved.
        saved->SetFocused(saved->Rows()[0]);
        saved->OnDblClick(saved);
        EXPECT_TRUE(doc->ReadOnly());
        EXPECT_EQ(doc->DocNumber(), number);
        EXPECT_EQ(consignee()->text(), "Kund AB");
        for (const std::string& m : w.Log.Messages)
            ADD_FAILURE() << m;
    }
}

// The count column of the CMR note and the delivery note sums nothing while typing: typing a
// count, a letter included, leaves the text as typed and raises no error.
TEST(MainDocuments, TypingACountInTheCMRNoteAndTheDeliveryNoteRaisesNoError) {
    const struct {
        const char* Template;
        int Last;
    } kinds[] = {{"QvCMR.svg", 2}, {"QvDeliveryNote.svg", 3}};
    QvGDIRegisterServices();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Template);
        ASSERT_TRUE(HasTemplate(k.Template)) << "no template " << k.Template;
        TKindWindow w(k.Template, k.Last);
        TfrmMain& window = *w.Window;
        auto* view = window.findChild<TQvSVGImage*>("SVGImage");
        for (const char* name : {"edC2R1", "edC2R2"}) {
            auto* count = view->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
            ASSERT_NE(count, nullptr) << name;
            for (const char* text : {"3", "3x"}) {
                count->setText(text);
                emit count->textEdited(text);
                EXPECT_EQ(count->text(), text);
            }
        }
        for (const std::string& m : w.Log.Messages)
            ADD_FAILURE() << m;
    }
}

// The drawing's own buttons ("Spara som mall", "Ändra dokument", "Spara") are small boxes in
// the drawing: each caption fits its box, in the drawing's font size.
TEST(MainDocuments, TheDrawingsButtonsShowTheirCaptionsWhole) {
    const struct {
        const char* Template;
        int Last;
    } kinds[] = {{"QvWaybill.svg", 1}, {"QvCMR.svg", 2}, {"QvDeliveryNote.svg", 3}};
    QvGDIRegisterServices();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Template);
        ASSERT_TRUE(HasTemplate(k.Template)) << "no template " << k.Template;
        TKindWindow w(k.Template, k.Last); // the waybill's first start tells of its number series
        TfrmMain& window = *w.Window;
        auto* view = window.findChild<TQvSVGImage*>("SVGImage");
        const QList<QPushButton*> buttons =
            view->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
        EXPECT_GE(buttons.size(), 4);
        for (const QPushButton* button : buttons) {
            const std::string name = button->objectName().toStdString();
            const int need = button->fontMetrics().horizontalAdvance(button->text()) + 4;
            EXPECT_LE(need, button->width()) << name;
            EXPECT_EQ(button->font().pixelSize(), 9) << name; // the templates' font size
        }
    }
}

// Picking goods with the mouse: the first click on the floating goods list must leave the focus
// in the goods edit (losing it hides the list), so that a double click fills the row.
TEST(MainDocuments, ADoubleClickOnTheGoodsListFillsTheRow) {
    QvGDIRegisterServices();
    TKindWindow w("QvWaybill.svg", 1);
    TfrmMain& window = *w.Window;
    ASSERT_NE(DM1, nullptr);
    db::TTable& items = DM1->tblItems;
    items.Insert();
    items.FieldByName("PackingMark").SetAsString("Pall");
    items.FieldByName("Items").SetAsInteger(2);
    items.FieldByName("ItemType").SetAsString("Mjöl");
    items.Post();
    items.Tag = 1; // the goods register changed: the list is filled again when it opens
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* view = window.findChild<TQvSVGImage*>("SVGImage");
    auto* edit = view->findChild<QLineEdit*>("edC1R1", Qt::FindDirectChildrenOnly);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QApplication::processEvents();
    TQvFMXListView* list = nullptr;
    for (TQvFMXListView* l : view->findChildren<TQvFMXListView*>(Qt::FindDirectChildrenOnly))
        if (l->isVisible()) list = l;
    ASSERT_NE(list, nullptr) << "the goods list did not open";
    const QPoint row(40, int(list->HeaderHeight() + list->RowHeight() / 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(list->isVisible());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(edit->text(), "Pall");
    EXPECT_EQ(view->findChild<QLineEdit*>("edC4R1")->text(), "Mjöl");
}

// The goods edits show the goods font of the settings, the other edits 0.9 x their
// placeholder's size in bold, the dangerous goods text 16 pixels.
TEST(MainDocuments, GoodsEditsShowTheGoodsFontOfTheSettings) {
    QvGDIRegisterServices();
    ASSERT_TRUE(HasTemplate("QvWaybill.svg")) << "no template QvWaybill.svg";
    apptest::TTempHome home;
    apptest::TMessageLog log;
    PrepareDataFolder(home.DataFolder(), "QvWaybill.svg", 1);
    apptest::WriteText(home.DataFolder() + "Zorvand.ini", "[Items]\nFontsize=13\nFontBold=0\n");
    TfrmMain window(CreateZorvDoc);
    auto* view = window.findChild<TQvSVGImage*>("SVGImage");
    ASSERT_NE(view, nullptr);
    auto edit = [view](const char* name) {
        return view->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
    };
    for (const char* name : {"edC1R1", "edC2R1", "edC7R2"}) {
        ASSERT_NE(edit(name), nullptr) << name;
        EXPECT_EQ(edit(name)->font().pixelSize(), 13) << name;
        EXPECT_FALSE(edit(name)->font().bold()) << name;
    }
    ASSERT_NE(edit("edAvsAdr1"), nullptr);
    EXPECT_EQ(edit("edAvsAdr1")->font().pixelSize(), 10);
    EXPECT_TRUE(edit("edAvsAdr1")->font().bold());
    auto* memo = view->findChild<QWidget*>("memFarligt", Qt::FindDirectChildrenOnly);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->font().pixelSize(), 16); // the dangerous goods text in its own size
}
