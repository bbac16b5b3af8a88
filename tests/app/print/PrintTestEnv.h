// Shared fixture of the print and PDF tests: an open database in a temporary data folder and the
// waybill shown on the program's document view with the template the program carries.
#pragma once

#include "app/documents/ZorvDocCMR.h"
#include "app/documents/ZorvDocWaybill.h"
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "tests/app/RegistersTestEnv.h"

#include <memory>
#include <string>

class TQvSVGImage;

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

// The text of a file ("" when missing) and whether the file is there.
std::string FileText(const std::string& fileName);
// With ZV_TEST_KEEP set to a folder, the bytes are also written there to be looked at.
void KeepForViewing(const std::string& bytes, const std::string& name);
