// The print tests' fixture.
#include "tests/app/print/PrintTestEnv.h"

#include "app/documents/ZorvSVGImageView.h"
#include "app/settings/IniKeys.h"
#include "app/settings/SysVar.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/Exception.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Gives the print tests a waybill or CMR document on test data, fixed texts to fill it with, and a
// print window wired to it. SetUp readies the registers, drawing services and number series;
// ShowWaybill or ShowCMR must then make the document before a helper reaches through it.
// ConnectDoc joins window and document by callbacks, and teardown runs in the opposite order
// because those hold plain pointers. The override here makes painting fail on a page the test
// picks. The remaining helpers read label layouts back, take values in two processes at once and
// handle files.
void TTestWaybill::SelectPage(int page) {
    // Thrown before the base class is called, so the document has not yet moved to the failing
    // page.
    if (page == FFailOnPage) throw rtl::Exception("painting failed");
    TZorvDocWaybill::SelectPage(page);
}

void PrintTest::SetUp() {
    RegistersTest::SetUp();
    QvGDIRegisterServices();
    DM1 = FDM.get();
    // Written anew for each test, so numbers taken by one test do not shift those of the next.
    std::ofstream(ProgDataPath + "Zorvand.ini", std::ios::binary)
        << "[Nummerserie]\nFörsta=200000000\nAntal=10000\nNuvarande=200000000\n";
}

void PrintTest::TearDown() {
    FDoc.reset(); // the documents' views refer to FView
    FCMR.reset();
    FView.reset();
    // DM1 only borrows the pointer held by FDM, so it is cleared before the base class tears down.
    DM1 = nullptr;
    RegistersTest::TearDown();
}

// Returns false when the document could not be made, which leaves the caller to fail or skip the
// test.
bool PrintTest::ShowWaybill() {
    FDoc = MakeDoc<TTestWaybill>("QvWaybill.svg", "Waybill");
    if (!FDoc) return false;
    FDoc->Show();
    return true;
}

bool PrintTest::ShowCMR() {
    FCMR = MakeDoc<TZorvDocCMR>("QvCMR.svg", "CMR");
    if (!FCMR) return false;
    fs::create_directories(ProgDataPath + "CMR");
    // The sender is on disk before Show is called below. The temporary stream closes at the end of
    // the statement, so the text is flushed by then.
    std::ofstream(ProgDataPath + "SysVar.ini", std::ios::binary)
        << "[Sender]\nName=Åkeri Göteborg\nAddress=Hamngatan 4\nZip=411 04\nCity=Göteborg\n"
           "Country=Sverige\n";
    FCMR->FFormat = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8");
    FCMR->Show();
    return true;
}

void PrintTest::SetEdit(const char* name, const std::string& text) const {
    auto* edit = qobject_cast<QLineEdit*>(Control(name));
    // A failed ASSERT returns from this helper only; the test that called it carries on and is
    // marked as failed.
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(QString::fromStdString(text));
}

// Looks in the waybill only, so ShowWaybill must have succeeded; controls of the CMR document are
// not reached from here.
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
    // Comes after the goods rows are typed, so that the totals include them.
    FDoc->SumAll();
    qobject_cast<QCheckBox*>(Control("cbAvsBet"))->setChecked(true);
    FDoc->SetDangerous(true);
    qobject_cast<QPlainTextEdit*>(Control("memFarligt"))->setPlainText("UN 1203 Bensin\nKlass 3");
}

// A missing label gives an empty string, so a comparison with a page number fails instead of
// crashing.
std::string PrintTest::PageText() const {
    auto* text = dynamic_cast<TQvGDITextObject*>(FView->SVG()->Find("lblPage"));
    return text ? text->GetPlainText() : std::string();
}

void PrintWindowTest::SetUp() {
    PrintTest::SetUp();
    FWindow = std::make_unique<TfrmPrintDoc>();
}

void PrintWindowTest::TearDown() {
    // The window goes first, because its callbacks hold a raw pointer to the document that the
    // base teardown destroys.
    FWindow.reset();
    PrintTest::TearDown();
}

// Without an argument the window is tied to the waybill. The lambdas copy the raw pointer, so the
// document must outlive their use.
void PrintWindowTest::ConnectDoc(TZorvDoc* doc) {
    if (!doc) doc = FDoc.get();
    FWindow->FDocPageEvent = [doc](void* s, const std::string& n, TQvGDIManager* m, int p) {
        doc->HandleGetPrintPage(s, n, m, p);
    };
    FWindow->FLabelPageEvent = [doc](void* s, const std::string& n, TQvGDIManager* m, int i) {
        doc->HandleGetPrintLabel(s, n, m, i);
    };
    FWindow->FLabelCheckEvent = [doc](const std::string& n) { return doc->LabelsRefused(n); };
    // The read-only state is captured here, before BeforeBrint runs and before any printing, so
    // restoring brings back what held when the window was connected.
    FWindow->FDocRestoreEvent = [doc, readOnly = doc->ReadOnly()] {
        doc->SelectPage(0);
        doc->SetReadOnly(readOnly);
    };
    doc->BeforeBrint();
}

// Entry i sets row i, so the vector may not be longer than the list; rows beyond its end keep
// their state. {true, false, false, false} ticks only the first copy.
void PrintWindowTest::CheckPages(std::vector<bool> on) const {
    for (int i = 0; i < int(on.size()); ++i)
        Child<QListWidget>("clbPages")->item(i)->setCheckState(on[i] ? Qt::Checked : Qt::Unchecked);
}

std::string PrintWindowTest::Ini() const {
    return FileText(ProgDataPath + PrintSettingsIni::File);
}

void TLabelLayoutProbe::Load(const std::string& name, const std::string& file) {
    FName = name;
    // A fresh manager each time, so no objects of an earlier layout can be found by mistake.
    FLayout = std::make_unique<TQvGDIManager>();
    ASSERT_TRUE(fs::exists(file)) << file;
    TQvGDIReadSVG(FLayout.get(), 96, 96).LoadFromFile(file);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; "<missing>" then
// shows up in the caller's comparison.
std::string TLabelLayoutProbe::Text(const std::string& id) const {
    auto* t = dynamic_cast<TQvGDITextObject*>(FLayout->Find(id));
    EXPECT_NE(t, nullptr) << id;
    return t ? t->GetPlainText() : "<missing>";
}

std::string TLabelLayoutProbe::Bar(const std::string& id) const {
    auto* b = dynamic_cast<TQvGDICtrlBarCodeObject*>(FLayout->Find(id));
    EXPECT_NE(b, nullptr) << id;
    return b ? b->Value()->GetAsString() : "<missing>";
}

// Makes one label per expected parcel, so the list must follow the order in which the labels come.
// Text and bar code carry the same number in two forms: a Pid of 123 is expected as "(00)123" and
// "00123".
void TLabelLayoutProbe::ExpectParcels(TZorvDoc& doc, std::initializer_list<TParcel> expected) {
    for (const TParcel& e : expected) {
        Label(doc);
        EXPECT_EQ(Text("xedKolli"), e.Parcel);
        EXPECT_EQ(Text("sedSTE_KolliNr"), std::string("(00)") + e.Pid);
        EXPECT_EQ(Bar("barSTE_KolliNr"), std::string("00") + e.Pid);
        EXPECT_EQ(Text("edWeight"), e.Weight) << e.Parcel;
    }
}

std::string CarriedFile(const std::string& name) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/resources/templates/" + name;
}

// Returns an empty string when the template is not there. Overwriting is allowed because copy_file
// would otherwise report an existing target as an error.
std::string CarriedTemplate(const std::string& name) {
    const std::string carried = CarriedFile(name);
    if (!fs::exists(carried)) return {};
    const std::string file = ProgDataPath + name;
    fs::copy_file(carried, file, fs::copy_options::overwrite_existing);
    return file;
}

// Both children are started before either is waited for, so their calls to take can overlap. On
// success the result holds the first child's values, then the second's: with each at 50, that is
// 100 values. A failed fork or child gives nullopt.
std::optional<std::vector<std::string>>
TakeInTwoProcesses(int each, const std::function<std::optional<std::string>()>& take) {
    std::vector<std::pair<pid_t, std::string>> children;
    for (int p = 0; p < 2; ++p) {
        const std::string out = ProgDataPath + "taken" + std::to_string(p) + ".txt";
        const pid_t pid = fork();
        if (pid == 0) {
            std::ofstream file(out);
            int code = 0;
            for (int i = 0; i < each; ++i) {
                const std::optional<std::string> value = take();
                // A failed take does not end the loop; the exit code carries the failure to the
                // parent.
                if (!value) code = 1;
                file << value.value_or("none") << "\n";
            }
            // _exit runs no destructors, so the file has to be closed by hand or buffered values
            // would be lost. Returning instead would let the child run on into the rest of the
            // test.
            file.close();
            _exit(code);
        }
        if (pid < 0) return std::nullopt;
        children.emplace_back(pid, out);
    }
    bool ok = true;
    std::vector<std::string> taken;
    for (const auto& [pid, out] : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::ifstream in(out);
        // Reading splits at white space, so a value containing a space would count as two.
        for (std::string value; in >> value;)
            taken.push_back(value);
    }
    if (!ok) return std::nullopt;
    return taken;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string FileText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void KeepForViewing(const std::string& bytes, const std::string& name) {
    // Does nothing unless ZV_TEST_KEEP names a folder, which must already exist, as it is not
    // created here.
    if (const char* folder = std::getenv("ZV_TEST_KEEP"))
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << bytes;
}
