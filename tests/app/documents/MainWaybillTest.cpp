// The main window with the program's documents: choosing the waybill opens the template the
// program carries in the document view with live fields, a number, seek lists and totals.
#include "app/documents/ZorvDocFactory.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmMain.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/services/QvGDIServices.h"
#include "tests/app/AppTestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string CarriedTemplate() {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/resources/templates/QvWaybill.svg";
}

// A first start in a temporary home with the waybill template and a series in place.
struct TWaybillWindow {
    apptest::TTempHome Home;
    apptest::TMessageLog Log;
    std::unique_ptr<TfrmMain> Window;

    explicit TWaybillWindow(const std::string& zorvandIni = {}) {
        QvGDIRegisterServices();
        fs::create_directories(Home.DataFolder());
        fs::copy_file(CarriedTemplate(), Home.DataFolder() + "QvWaybill.svg");
        apptest::WriteText(Home.DataFolder() + "Zorvand.ini",
                           zorvandIni.empty() ? "[Nummerserie]\nFörsta=300000000\nAntal=1000\n"
                                                "Nuvarande=300000000\n"
                                              : zorvandIni);
        apptest::WriteText(Home.DataFolder() + "SysVar.ini", "[Doc]\nLast=1\n");
        Window = std::make_unique<TfrmMain>(CreateZorvDoc);
    }
    TZorvDocWaybill* Doc() const { return dynamic_cast<TZorvDocWaybill*>(Window->CurrDoc()); }
    TQvSVGImage* View() const { return Window->findChild<TQvSVGImage*>("SVGImage"); }
    QLineEdit* Edit(const char* name) const {
        return View()->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
    }
};

TEST(MainWaybill, TheWaybillOpensWithItsLiveFields) {
    ASSERT_TRUE(fs::exists(CarriedTemplate())) << "no waybill template";
    TWaybillWindow w;
    ASSERT_NE(w.Doc(), nullptr);
    EXPECT_TRUE(w.Log.Messages.empty()) << w.Log.Messages.front();
    for (const char* name : {"edAvsAdr1", "edMotAdr1", "edZorvNr", "edC1R1", "edC7R20"})
        EXPECT_NE(w.Edit(name), nullptr) << name;
    EXPECT_EQ(w.Edit("edZorvNr")->text(), "3000000012");
    EXPECT_EQ(w.Doc()->SeekList()->parentWidget(), w.View());

    // Typing a count sums into the drawing's total.
    w.Edit("edC2R3")->setText("4");
    emit w.Edit("edC2R3")->textEdited("4");
    auto* count = dynamic_cast<TQvGDITextObject*>(w.View()->SVG()->Find("fmCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetPlainText(), "4");

    // "Nytt" asks about the typed count, and on "Nej" draws the next number; hiding leaves no
    // live controls.
    apptest::TMessageLog no(gui::TMsgDlgBtn::mbNo);
    w.Window->findChild<QAction*>("acDocNew")->trigger();
    EXPECT_EQ(no.Messages, std::vector<std::string>{"Spara ändringar i Zorvand 3000000012?"});
    EXPECT_EQ(w.Edit("edZorvNr")->text(), "3000000020");
    EXPECT_EQ(w.Edit("edC2R3")->text(), "");
    // Showing it again replaces the floating lists instead of adding to them.
    const auto lists = w.View()->findChildren<TQvFMXListView*>(Qt::FindDirectChildrenOnly).size();
    w.Window->ShowDoc(w.Doc());
    EXPECT_EQ(w.View()->findChildren<TQvFMXListView*>(Qt::FindDirectChildrenOnly).size(), lists);
    EXPECT_EQ(w.Edit("edZorvNr")->text(), "3000000038");
    w.Doc()->Hide();
    EXPECT_EQ(w.Edit("edZorvNr"), nullptr);
}

TEST(MainWaybill, TheLogoIsPlacedInCentimetresAt96UnitsPerInch) {
    ASSERT_TRUE(fs::exists(CarriedTemplate())) << "no waybill template";
    apptest::TTempHome home;
    const std::string logo = home.Path() + "logo.png";
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(logo)));
    const std::string ini = "[Nummerserie]\nFörsta=300000000\nAntal=1000\nNuvarande=300000000\n"
                            "[Logotype]\nFilename=" +
                            logo + "\nHoriz=1\nVert=0,5\nWidth=2\nHeight=1\n";
    TWaybillWindow w(ini);
    auto* img = dynamic_cast<TQvGDIImageObject*>(w.View()->SVG()->Find("imgLogo"));
    ASSERT_TRUE(img) << "the template has no imgLogo image";
    EXPECT_NEAR(img->Width()->GetAsFloat(), 75.59, 0.01); // 2 cm
    EXPECT_NEAR(img->Height()->GetAsFloat(), 37.80, 0.01);
    EXPECT_NEAR(img->X(0), 37.80, 0.01);
    EXPECT_TRUE(img->Visible()->GetAsBoolean());
}

} // namespace

namespace {

TEST(MainWaybill, AMissingTemplateIsNamedAndSpendsNoNumber) {
    apptest::TTempHome home;
    apptest::TMessageLog log;
    fs::create_directories(home.DataFolder());
    apptest::WriteText(home.DataFolder() + "Zorvand.ini",
                       "[Nummerserie]\nFörsta=300000000\nAntal=1000\nNuvarande=300000000\n");
    apptest::WriteText(home.DataFolder() + "SysVar.ini", "[Doc]\nLast=1\n");
    // The start puts a missing template in place, so a folder of its name stands for one that
    // cannot be read.
    fs::create_directories(home.DataFolder() + "QvWaybill.svg");
    TfrmMain window(CreateZorvDoc);
    ASSERT_FALSE(log.Messages.empty());
    EXPECT_NE(log.Messages[0].find("QvWaybill.svg"), std::string::npos) << log.Messages[0];
    window.findChild<QAction*>("acDocNew")->trigger();
    EXPECT_EQ(apptest::ReadText(home.DataFolder() + "Zorvand.ini"),
              "[Nummerserie]\nFörsta=300000000\nAntal=1000\nNuvarande=300000000\n");
}

} // namespace
