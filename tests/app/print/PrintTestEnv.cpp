// The print tests' fixture.
#include "tests/app/print/PrintTestEnv.h"

#include "app/SysVar.h"
#include "app/documents/ZorvSVGImageView.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/services/QvGDIServices.h"
#include "platform/rtl/Exception.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void TTestWaybill::SelectPage(int page) {
    if (page == FFailOnPage) throw rtl::Exception("painting failed");
    TZorvDocWaybill::SelectPage(page);
}

void PrintTest::SetUp() {
    RegistersTest::SetUp();
    QvGDIRegisterServices();
    DM1 = FDM.get();
    std::ofstream(ProgDataPath + "Zorvand.ini", std::ios::binary)
        << "[Nummerserie]\nFörsta=200000000\nAntal=10000\nNuvarande=200000000\n";
}

void PrintTest::TearDown() {
    FDoc.reset(); // the documents' views refer to FView
    FCMR.reset();
    FView.reset();
    DM1 = nullptr;
    RegistersTest::TearDown();
}

bool PrintTest::ShowWaybill() {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    const std::string carried =
        std::string(source ? source : ".") + "/resources/templates/QvWaybill.svg";
    if (!fs::exists(carried)) return false;
    const std::string file = ProgDataPath + "QvWaybill.svg";
    fs::copy_file(carried, file, fs::copy_options::overwrite_existing);
    FView = std::make_unique<TQvSVGImage>();
    FView->resize(800, 1130);
    FDoc = std::make_unique<TTestWaybill>(std::make_unique<TZorvSVGImageView>(FView.get()), file,
                                          "Waybill");
    FDoc->Show();
    return true;
}

bool PrintTest::ShowCMR() {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    const std::string carried =
        std::string(source ? source : ".") + "/resources/templates/QvCMR.svg";
    if (!fs::exists(carried)) return false;
    const std::string file = ProgDataPath + "QvCMR.svg";
    fs::copy_file(carried, file, fs::copy_options::overwrite_existing);
    fs::create_directories(ProgDataPath + "CMR");
    std::ofstream(ProgDataPath + "SysVar.ini", std::ios::binary)
        << "[Sender]\nName=Åkeri Göteborg\nAddress=Hamngatan 4\nZip=411 04\nCity=Göteborg\n"
           "Country=Sverige\n";
    FView = std::make_unique<TQvSVGImage>();
    FView->resize(800, 1130);
    FCMR = std::make_unique<TZorvDocCMR>(std::make_unique<TZorvSVGImageView>(FView.get()), file,
                                         "CMR");
    FCMR->FFormat = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8");
    FCMR->Show();
    return true;
}

void PrintTest::SetEdit(const char* name, const std::string& text) const {
    auto* edit = qobject_cast<QLineEdit*>(Control(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(QString::fromStdString(text));
}

QWidget* PrintTest::Control(const char* name) const {
    return FDoc->FindControl(name);
}

void PrintTest::FillWaybill() {
    SetEdit("edAvsAdr1", "Åkeri Göteborg");
    SetEdit("edAvsAdr2", "Hamngatan 4");
    SetEdit("edMotAdr1", "Mottagare AB");
    SetEdit("edMotOrt", "Oslo, Norge");
    SetEdit("edC1R1", "Pall");
    SetEdit("edC2R1", "12");
    SetEdit("edC6R1", "340");
    SetEdit("edC4R2", "Skruv");
    FDoc->SumAll();
    qobject_cast<QCheckBox*>(Control("cbAvsBet"))->setChecked(true);
    FDoc->SetDangerous(true);
    qobject_cast<QPlainTextEdit*>(Control("memFarligt"))->setPlainText("UN 1203 Bensin\nKlass 3");
}

std::string PrintTest::PageText() const {
    auto* text = dynamic_cast<TQvGDITextObject*>(FView->SVG()->Find("lblPage"));
    return text ? text->GetPlainText() : std::string();
}

std::string FileText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void KeepForViewing(const std::string& bytes, const std::string& name) {
    if (const char* folder = std::getenv("ZV_TEST_KEEP"))
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << bytes;
}
