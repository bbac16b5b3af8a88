// Shared fixture of the print and PDF tests: an open database in a temporary data folder and the
// waybill shown on the program's document view with the template the program carries.
#pragma once

#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/documents/ZorvSVGImageView.h"
#include "app/print/frmPrintDoc.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/model/QvGDIManager.h"
#include "tests/app/RegistersTestEnv.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Copies the template or layout `name` the program carries (resources/templates) into the data
// folder; its path there, or "" when there is no such file.
std::string CarriedTemplate(const std::string& name);

// The waybill, with one copy whose selection fails (as a painting error would) when asked.
class TTestWaybill : public TZorvDocWaybill {
public:
    using TZorvDocWaybill::TZorvDocWaybill;
    void SelectPage(int page) override;
    int FFailOnPage = -1;
};

class PrintTest : public RegistersTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A document of kind T on a fresh view with the carried template `file`, copied into the
    // data folder; null (test skipped) when the program carries no such template.
    template <class T> std::unique_ptr<T> MakeDoc(const std::string& file, const char* resource) {
        const std::string path = CarriedTemplate(file);
        if (path.empty()) return nullptr;
        FView = std::make_unique<TQvSVGImage>();
        FView->resize(800, 1130);
        return std::make_unique<T>(std::make_unique<TZorvSVGImageView>(FView.get()), path,
                                   resource);
    }
    // Shows the waybill on a fresh view; false (test skipped) without the carried template.
    bool ShowWaybill();
    // Shows the CMR note (Swedish number format, the sender of SysVar.ini) on a fresh view;
    // false (test skipped) without the carried template.
    bool ShowCMR();
    // A filled-in waybill: sender, receiver, goods rows, payer marks and dangerous goods.
    void FillWaybill();
    void SetEdit(const char* name, const std::string& text) const;
    QWidget* Control(const char* name) const;
    std::string PageText() const; // "lblPage" of the shown drawing

    std::unique_ptr<TQvSVGImage> FView;
    std::unique_ptr<TTestWaybill> FDoc;
    std::unique_ptr<TZorvDocCMR> FCMR;
};

// The print window over the shown document, connected as the main window's print action does.
class PrintWindowTest : public PrintTest {
protected:
    void SetUp() override;
    void TearDown() override;
    template <class T> T* Child(const char* name) const {
        T* w = FWindow->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The document's page and label callbacks and the restore after printing (the waybill
    // when no document is given); the document's label counters are reset.
    void ConnectDoc(TZorvDoc* doc = nullptr);
    // Checks the page list's entries as given.
    void CheckPages(std::vector<bool> on) const;
    // The print settings file as written.
    std::string Ini() const;

    std::unique_ptr<TfrmPrintDoc> FWindow;
};

// A label layout loaded as the print window loads it, and what a label callback wrote into it.
class TLabelLayoutProbe {
public:
    // Loads the layout file `file` as the layout `name`.
    void Load(const std::string& name, const std::string& file);
    // One label of `doc` into the layout.
    void Label(TZorvDoc& doc) { doc.HandleGetPrintLabel(nullptr, FName, FLayout.get(), 1); }
    std::string Text(const std::string& id) const;
    std::string Bar(const std::string& id) const;
    TQvGDIManager& Layout() const { return *FLayout; }
    // The next labels of `doc` on the 100 x 152 layout, one per row of `expected`: its parcel
    // text, its parcel id as text and as barcode data, and its weights.
    struct TParcel {
        const char *Parcel, *Pid, *Weight;
    };
    void ExpectParcels(TZorvDoc& doc, std::initializer_list<TParcel> expected);

private:
    std::string FName;
    std::unique_ptr<TQvGDIManager> FLayout;
};

// The path of a file the program carries in resources/templates.
std::string CarriedFile(const std::string& name);
// Runs `take` `each` times in each of two forked processes at once; every value taken, or
// nothing when a process failed (a take that gave nothing fails it).
std::optional<std::vector<std::string>>
TakeInTwoProcesses(int each, const std::function<std::optional<std::string>()>& take);

// The text of a file ("" when missing) and whether the file is there.
std::string FileText(const std::string& fileName);
// With ZV_TEST_KEEP set to a folder, the bytes are also written there to be looked at.
void KeepForViewing(const std::string& bytes, const std::string& name);
