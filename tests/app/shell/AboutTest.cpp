// The About window and the main window's Help entry that opens it.
#include "app/shell/frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(About, ShowsTheVersionAndClosesWithOK) {
    TfrmAbout w;
    EXPECT_EQ(w.windowTitle(), "Om Quenvo Zorvand");
    EXPECT_EQ(w.size(), QSize(426, 234));
    EXPECT_TRUE(w.lblVer->text().isEmpty());
    bool shown = false;
    QTimer::singleShot(0, &w, [&] {
        shown = w.isVisible() && w.isModal();
        w.findChild<QWidget*>("btnOK")->metaObject()->invokeMethod(w.findChild<QWidget*>("btnOK"),
                                                                   "click");
    });
    EXPECT_TRUE(w.Execute());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.lblVer->text(), "5.00.21");
    EXPECT_TRUE(w.lblWeb->text().contains(TfrmAbout::HomePage));
    // One logo, the one of the user's language.
    EXPECT_NE(w.findChild<QLabel*>("imgSVE")->isHidden(),
              w.findChild<QLabel*>("imgENG")->isHidden());
}

} // namespace
