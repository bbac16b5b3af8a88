// Label-sheet register: list display, the edit window's defaults and its preview.
#include "app/registers/frmLabels.h"
#include "tests/app/RegistersTestEnv.h"

#include "platform/rtl/NumText.h"

#include <QImage>
#include <QPainter>
#include <QSpinBox>

namespace {

QImage Preview(const TfrmPropsLabel& w) {
    QImage img(300, 420, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    w.PaintPreview(p, 300, 420);
    return img;
}

const QRgb Red = qRgb(0xFF, 0, 0), White = qRgb(0xFF, 0xFF, 0xFF);

std::string Dec(double v) {
    return rtl::Format(rtl::TFormatSettings::User(), "%.2f", v);
}

} // namespace

TEST_F(RegistersTest, LabelSheetListShowsTheDefaultSheetsInTableOrder) {
    TfrmLabels w(*FDM);
    auto& rows = w.List().Rows();
    ASSERT_EQ(rows.Count(), 5);
    EXPECT_EQ(rows[0]->GetText(0), "130x100x2");
    EXPECT_EQ(rows[2]->GetText(1), Dec(6.6));
    EXPECT_EQ(rows[2]->GetText(2), Dec(3.4));
    EXPECT_EQ(rows[2]->GetText(3), "3");
    EXPECT_EQ(rows[2]->GetText(4), "8");
    EXPECT_EQ(rows[2]->Tag(), 3);
    EXPECT_EQ(w.List().Columns()[1]->Alignment(), TQvFMXTextAlign::Trailing);
}

TEST_F(RegistersTest, NewLabelSheetShowsTheCrossUntilBothCountsAreSet) {
    TfrmPropsLabel w(*FDM);
    w.LoadEntry(-1);
    EXPECT_EQ(w.windowTitle(), "Nytt etikettark");
    EXPECT_EQ(Text(&w, "PaperWidth"), Dec(21));
    EXPECT_EQ(Text(&w, "XOffs"), "2");
    QImage img = Preview(w);
    EXPECT_EQ(img.pixel(150, 210), Red); // the diagonals cross in the middle
    EXPECT_EQ(img.pixel(150, 5), White);

    w.findChild<QSpinBox*>("ColCount")->setValue(1);
    w.findChild<QSpinBox*>("RowCount")->setValue(1);
    img = Preview(w);
    EXPECT_NE(img.pixel(150, 210), Red);
    // Offsets of 2 cm put the guide crossing 2 cm (page scale) from the corner.
    const double pageW = 420 / (29.7 / 21);
    const int gx = static_cast<int>(2 / 21.0 * pageW), gy = static_cast<int>(2 / 29.7 * 420);
    auto navyNear = [&](int x, int y) { // the outline lies within a pixel of its position
        for (int dx = -1; dx <= 1; ++dx)
            if (img.pixel(x + dx, y) == qRgb(0, 0, 0x80)) return true;
        return false;
    };
    EXPECT_TRUE(navyNear(gx, gy + 40)); // the first label's left edge, not 4 cm in
    EXPECT_FALSE(navyNear(2 * gx, gy + 40));
    EXPECT_EQ(img.pixel(299, 100), qRgb(0xC0, 0xC0, 0xC0));

    // A text that is no number never raises while painting: the cross again, no message.
    SetText(&w, "XOffs", "2,,5x");
    img = Preview(w);
    EXPECT_EQ(img.pixel(150, 210), Red);
    EXPECT_TRUE(FMessages.empty());
    w.grab(); // the real paint event as well
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(RegistersTest, LabelSheetIsSavedWithItsMeasuresAndNamesAreUnique) {
    TfrmPropsLabel w(*FDM);
    w.LoadEntry(-1);
    SetText(&w, "Name", "Lager");
    SetText(&w, "Width", Dec(7.25));
    // Refused, each with its message, until the sheet is whole: a measure that is no number
    // (never stored as 0), no rows, labels wider than the paper.
    SetText(&w, "XOffs", "nonsense");
    w.findChild<QSpinBox*>("ColCount")->setValue(2);
    w.btnOkClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    SetText(&w, "XOffs", "0");
    w.btnOkClick();
    w.findChild<QSpinBox*>("RowCount")->setValue(1);
    SetText(&w, "Width", Dec(11));
    w.btnOkClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    ASSERT_EQ(FMessages.size(), 3u);
    EXPECT_EQ(FMessages[0], "\"nonsense\" är inget tal. Fältet \"Förskj. horisontellt\" ska vara "
                            "ett tal, till exempel " +
                                Dec(1.5).substr(0, 3) + ".");
    EXPECT_EQ(FMessages[1],
              "Ogiltigt etikettark. Antal kolumner och antal rader måste vara minst 1.");
    EXPECT_EQ(FMessages[2], "Ogiltigt etikettark. Kolumnerna får inte plats på papperets bredd.");
    SetText(&w, "Width", Dec(7.25));
    w.btnOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Sql("Labels.dat", "select Name, Width, Height, PaperWidth, PaperHeight, XOffs, "
                                "ColCount, RowCount from Labels where Id = 6"),
              "Lager|7.25|10.0|21.0|29.7|0.0|2|1\n");
    FMessages.clear();

    TfrmPropsLabel dup(*FDM);
    dup.LoadEntry(-1);
    SetText(&dup, "Name", "stE_a4");
    dup.btnOkClick();
    EXPECT_NE(dup.result(), QDialog::Accepted);
    EXPECT_EQ(FMessages, std::vector<std::string>{"Namnet \"stE_a4\" finns redan."});

    TfrmPropsLabel e(*FDM);
    e.LoadEntry(4); // "STE x 2": every field from the record
    EXPECT_EQ(Text(&e, "Height"), Dec(15.2));
    EXPECT_EQ(Text(&e, "XOffs"), Dec(0.32));
    EXPECT_EQ(e.findChild<QSpinBox*>("ColCount")->value(), 2);
}
