// Fill-in texts stay inside their fields' boxes on the printed and PDF page: every field of
// every form gets a text far wider than its box; the page is painted through the document's PDF
// output (the print copy the printer paints too) and rasterised by pdftoppm, and every pixel
// the texts darken must lie inside the box of a field that was filled. Fields are filled in a
// checkerboard, so a text running into its neighbour's box is caught as well.
#include "app/documents/ZorvDocDeliveryNote.h"
#include "graphics/model/QvGDIContainers.h"
#include "tests/app/print/PrintTestEnv.h"
#include "tests/graphics/pdf/PdfTestUtil.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

struct TField {
    QWidget* Edit = nullptr; // a line edit or a memo
    QRectF Box;              // drawing units: one pixel per unit at 96 dpi
    int Group = 0;
};

// The form's visible fill-in edits with their boxes, in a checkerboard of two groups by their
// rows (equal top) and their order within a row.
std::vector<TField> Fields(QWidget& view, TQvGDIManager& drawing) {
    std::vector<TField> fields;
    for (QWidget* edit : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* placeholder =
            dynamic_cast<TQvGDIControlObject*>(drawing.Find(edit->objectName().toStdString()));
        if (edit->isHidden() || !placeholder ||
            !(qobject_cast<QLineEdit*>(edit) || qobject_cast<QPlainTextEdit*>(edit)))
            continue;
        fields.push_back(
            {edit,
             QRectF(placeholder->X(0), placeholder->Y(0), placeholder->Width()->GetAsFloat(),
                    placeholder->Height()->GetAsFloat()),
             0});
    }
    std::sort(fields.begin(), fields.end(), [](const TField& a, const TField& b) {
        return std::lround(a.Box.top()) != std::lround(b.Box.top()) ? a.Box.top() < b.Box.top()
                                                                    : a.Box.left() < b.Box.left();
    });
    int row = 0, inRow = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0 && std::lround(fields[i].Box.top()) != std::lround(fields[i - 1].Box.top())) {
            ++row;
            inRow = 0;
        }
        fields[i].Group = (row + inRow++) % 2;
    }
    return fields;
}

QImage Raster(const std::string& pdf, const std::string& stem) {
    std::ofstream(stem + ".pdf", std::ios::binary) << pdf;
    const auto r = zvpdftest::RunTool("pdftoppm -r 96 -gray -png -singlefile '" + stem + ".pdf' '" +
                                      stem + "'");
    EXPECT_EQ(r.Status, 0) << r.Out;
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Pixels darkened from `blank` to `filled` outside every box of `group` (grown by `slack`),
// with the first few places.
std::string Outside(const QImage& blank, const QImage& filled, const std::vector<TField>& fields,
                    int group, double slack) {
    int count = 0;
    std::string where;
    for (int y = 0; y < std::min(blank.height(), filled.height()); ++y) {
        const uchar* a = blank.constScanLine(y);
        const uchar* b = filled.constScanLine(y);
        for (int x = 0; x < std::min(blank.width(), filled.width()); ++x) {
            if (a[x] - b[x] < 96) continue;
            const QPointF p(x + 0.5, y + 0.5);
            const bool inside = std::any_of(fields.begin(), fields.end(), [&](const TField& f) {
                return f.Group == group && f.Box.adjusted(-slack, -slack, slack, slack).contains(p);
            });
            if (inside) continue;
            if (++count <= 5) where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    }
    return count ? std::to_string(count) + " pixels:" + where : std::string();
}

} // namespace

class BoxesTest : public PrintTest {
protected:
    // An edit gets the text; a memo gets it on forty lines.
    static void SetText(QWidget* w, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            memo->setPlainText(text.isEmpty() ? text : (text + "\n").repeated(40));
    }
    void Check(TZorvDoc& doc, const char* name) {
        SCOPED_TRACE(name);
        const std::vector<TField> fields = Fields(*FView, *FView->SVG());
        ASSERT_GT(fields.size(), 20u);
        for (const TField& f : fields)
            SetText(f.Edit, {});
        const std::string stem = FDir + "/" + name;
        const QImage blank = Raster(doc.PdfOfPages({0}), stem + "-blank");
        ASSERT_FALSE(blank.isNull());
        // Wider than any box: a goods name of the register's longest kind, twice over.
        const QString text = QStringLiteral("Gipsskivor 13 mm WÅÄÖ Gipsskivor 13 mm WÅÄÖ "
                                            "Gipsskivor 13 mm WÅÄÖ Gipsskivor 13 mm WÅÄÖ");
        for (int group : {0, 1}) {
            for (const TField& f : fields)
                SetText(f.Edit, f.Group == group ? text : QString());
            const QImage filled = Raster(doc.PdfOfPages({0}), stem + "-" + std::to_string(group));
            EXPECT_NE(filled, blank) << "the texts were not painted";
            EXPECT_EQ(Outside(blank, filled, fields, group, 2.0), "") << "group " << group;
        }
    }
};

TEST_F(BoxesTest, NoFillInTextLeavesItsBox) {
    if (!zvpdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "no pdftoppm";
    ASSERT_TRUE(ShowWaybill()) << "no carried waybill template";
    Check(*FDoc, "waybill");
    FDoc->SetDangerous(true); // the dangerous-goods memo over the lower goods rows
    Check(*FDoc, "waybill-dangerous");
    FDoc.reset();
    ASSERT_TRUE(ShowCMR());
    Check(*FCMR, "cmr");
    FCMR.reset();
    auto note = MakeDoc<TZorvDocDeliveryNote>("QvDeliveryNote.svg", "DeliveryNote");
    ASSERT_NE(note, nullptr);
    note->Show();
    Check(*note, "deliverynote");
}
