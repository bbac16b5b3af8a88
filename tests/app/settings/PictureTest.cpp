// The logo window on a kind's settings file.
#include "app/settings/frmPicture.h"
#include "tests/app/AppTestEnv.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the picture window against a real settings file in a temporary folder. Setup composes the
// ini path and saves a 40 by 20 red PNG, while the ini text itself is written by each test before
// it runs the window. A queued callback then plays the user by editing fields and clicking
// buttons, and the string that Execute returns is compared along with what the file holds
// afterwards.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ini = tmp.path().toStdString() + "/Zorvand.ini";
        picture = tmp.path().toStdString() + "/logo.png";
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(QString::fromStdString(picture)));
    }
    // Runs the window on the settings file; `act` plays the user once it shows.
    std::string Run(const std::function<void(TfrmPicture&)>& act) {
        TfrmPicture w;
        // Queued before Execute because that call does not return until the window closes; the
        // zero timer fires once events are being handled. A callback that leaves the window open
        // would hang the test.
        QTimer::singleShot(0, &w, [&] { act(w); });
        return w.Execute(ini);
    }

    apptest::TTempHome home;
    QTemporaryDir tmp;
    std::string ini, picture;
};

TEST_F(PictureTest, OpensWithTheDefaultsAndOKWritesTheSection) {
    apptest::WriteText(ini, "[Nummerserie]\nNuvarande=5\n");
    std::string shown;
    EXPECT_EQ(Run([&](TfrmPicture& w) {
                  for (QLineEdit* e : {w.edFilename, w.edHoriz, w.edVert, w.edWidth, w.edHeight})
                      shown += e->text().toStdString() + ";";
                  w.edFilename->setText(QString::fromStdString(picture));
                  // Blanks around the number are accepted: " 3 " must end up as Width=3.
                  w.edWidth->setText(" 3 ");
                  w.btnOk->click();
              }),
              picture);
    // The file has no logo section yet, so the name is empty and the places and sizes show their
    // defaults.
    EXPECT_EQ(shown, ";1;1;2;2;");
    const std::string text = apptest::ReadText(ini);
    EXPECT_NE(text.find("Nuvarande=5"), std::string::npos); // other sections stay
    EXPECT_NE(text.find("Filename=" + picture), std::string::npos) << text;
    EXPECT_NE(text.find("Width=3"), std::string::npos) << text;
    // Opened again: the picture shows; Cancel writes nothing and gives nothing.
    bool preview = false;
    EXPECT_EQ(Run([&](TfrmPicture& w) {
                  preview = !w.imgPreview->pixmap().isNull();
                  w.edHeight->setText("9");
                  w.btnCancel->click();
              }),
              "");
    EXPECT_TRUE(preview);
    // The whole file is compared, so the 9 typed before Cancel must not reach it.
    EXPECT_EQ(apptest::ReadText(ini), text);
}

TEST_F(PictureTest, AMissingPictureKeepsItsNameAndLettersAreNoSize) {
    apptest::WriteText(ini, "[Logotype]\nFilename=/nowhere/logo.png\nWidth=4\n");
    apptest::TMessageLog log;
    std::string kept;
    // Both flags start opposite to the expected result, so a callback that never ran would fail
    // the test.
    bool preview = true, stayed = false;
    EXPECT_EQ(Run([&](TfrmPicture& w) {
                  kept = w.edFilename->text().toStdString();
                  preview = !w.imgPreview->pixmap().isNull();
                  w.edFilename->clear();
                  w.edWidth->setText("abc");
                  w.btnOk->click(); // refused: the window stays open
                  stayed = w.isVisible();
                  w.edWidth->setText("5");
                  w.btnOk->click();
              }),
              "");
    EXPECT_EQ(kept, "/nowhere/logo.png");
    EXPECT_FALSE(preview);
    EXPECT_TRUE(stayed);
    // One message in total: the refused "abc" gives it, and the second OK with 5 adds none.
    ASSERT_EQ(log.Messages.size(), 1u);
    EXPECT_NE(log.Messages[0].find("abc"), std::string::npos);
    // Without a file name OK gives nothing, but the places and sizes are written.
    EXPECT_NE(apptest::ReadText(ini).find("Width=5"), std::string::npos);
}

} // namespace
