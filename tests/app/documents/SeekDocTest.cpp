// The two windows that no part of the program opens yet: the document search window and the
// PDF report window. Each shows modally and reports true however it was closed.
#include "app/shell/frmReportPdf.h"
#include "app/shell/frmSeekDoc.h"
#include "tests/app/RegistersTestEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

class SeekDocTest : public RegistersTest {};

TEST_F(SeekDocTest, TheSearchWindowCollectsItsTwoValuesAndReportsTrue) {
    for (const bool ok : {true, false}) {
        TfrmSeekDoc window;
        EXPECT_EQ(window.windowTitle(), "Sök");
        EXPECT_EQ(window.findChild<QLabel*>("lblText")->text(), "Söktext");
        EXPECT_EQ(window.findChild<QCheckBox*>("cbLines")->text(), "Sök i godsfältet");
        RegistersTest::AnswerModal([ok](QDialog* w) {
            SetText(w, "edText", "Göteborg");
            w->findChild<QCheckBox*>("cbLines")->setChecked(true);
            w->findChild<QPushButton*>(ok ? "btnOk" : "btnCancel")->click();
        });
        EXPECT_TRUE(window.Execute());
        EXPECT_EQ(window.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(window.SearchText(), "Göteborg");
        EXPECT_TRUE(window.SearchLines());
    }
}

TEST_F(SeekDocTest, TheReportWindowIsEmptyAndReportsTrue) {
    TfrmReportPdf window;
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    RegistersTest::AnswerModal([](QDialog* w) { w->reject(); });
    EXPECT_TRUE(window.Execute());
}

} // namespace
