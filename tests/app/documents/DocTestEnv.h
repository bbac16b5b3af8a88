// Shared fixture of the document tests: an open database in a temporary data folder, a document
// view made of a plain widget over a drawing read from a small waybill-like template (live
// controls made from its control placeholders), and the waybill shown on it.
#pragma once

#include "app/documents/ZorvDocView.h"
#include "app/documents/ZorvDocWaybill.h"
#include "graphics/model/QvGDIManager.h"
#include "tests/app/RegistersTestEnv.h"

#include <QWidget>

#include <memory>
#include <string>

class QLineEdit;

// The document view of the tests: a widget holding the controls made for the placeholders.
class TTestView : public TZorvDocView {
public:
    TTestView();
    QWidget* Widget() const override { return FWidget.get(); }
    TQvGDIManager& Drawing() const override { return *FDrawing; }
    void LoadTemplate(const std::string& fileName) override;
    void InsertControls(const std::function<void(QObject*)>& onAdd,
                        const std::function<void(QWidget*, QFont&)>& font = {}) override;
    void RemoveControls() override;

private:
    std::unique_ptr<QWidget> FWidget;
    std::unique_ptr<TQvGDIManager> FDrawing;
};

// A template with the waybill's control names, the three total texts, the logo image and
// the goods rectangle; written into `folder` as "QvWaybill.svg" and returned as its path.
std::string WriteTestWaybill(const std::string& folder);

class DocTest : public RegistersTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the settings file text of the data folder (before ShowWaybill).
    void WriteIni(const std::string& file, const std::string& text) const;
    // Creates the waybill over a test view and shows it.
    void ShowWaybill();
    // The same over the waybill template the program carries; false (nothing shown) when the
    // source folder is not known.
    bool ShowCarriedWaybill();
    QLineEdit* Edit(const std::string& name) const;
    std::string TotalText(const char* id) const;
    // Types `text` into the edit as the user would (typing events fire).
    void Type(const std::string& name, const std::string& text) const;

    void ShowWaybillFrom(const std::string& templateFile);

    std::unique_ptr<TZorvDocWaybill> FDoc;
    TTestView* FView = nullptr;
};
