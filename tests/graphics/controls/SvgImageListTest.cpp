// Drawings as image sources: the image list and its icons, the list-box item, and images a
// drawing names, which load only from inside the drawing's folder.
#include "graphics/controls/QvGDISvgCompsFmx.h"
#include "graphics/controls/QvGDISvgImageList.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/services/QvGDIServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// The rectangle fills the whole drawing, so a sampled pixel is red at whatever size the list
// renders. Its id lets the hit test name the object it expects.
const std::string KRed = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                         "<rect id='r' x='0' y='0' width='20' height='20' fill='#ff0000'/></svg>";

class SvgImageListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QvGDIRegisterServices(); }
    std::string Write(const QString& AName, const std::string& AText) {
        const std::string path = Dir.filePath(AName).toStdString();
        std::ofstream(path, std::ios::binary) << AText;
        return path;
    }
    QTemporaryDir Dir;
};

TEST_F(SvgImageListTest, SourcesRenderAtExactlyTheSizeAsked) {
    TQvSVGImageList list;
    ASSERT_TRUE(list.Add("red").LoadFromBytes(KRed));
    // A source whose text fails to load stays in the list, which is why the count below is 2.
    EXPECT_FALSE(list.Add("broken").LoadFromBytes("<svg"));
    ASSERT_EQ(list.Count(), 2);
    for (QSize size : {QSize(16, 16), QSize(48, 32)}) {
        const QImage image = list.Bitmap(size, 0);
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    }
    // An index past the end gives a null image instead of an exception.
    EXPECT_TRUE(list.Bitmap(QSize(16, 16), 7).isNull());
    EXPECT_EQ(list.Find("red"), list.Source(0));

    const QIcon icon = list.Icon(0);
    const QPixmap pm = icon.pixmap(QSize(32, 32));
    EXPECT_EQ(pm.size(), QSize(32, 32));
    EXPECT_EQ(pm.toImage().pixelColor(16, 16), QColor(Qt::red));
}

TEST_F(SvgImageListTest, ListBoxItemHitTestsItsDrawingOnAClick) {
    TQvSVGListBoxItem item;
    item.resize(40, 40);
    ASSERT_TRUE(item.LoadFromFile(Write("item.svg", KRed)));
    void* hit = nullptr;
    item.OnHitTest = [&](void* ASender) { hit = ASender; };
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the click before it returns, so the handler has already run when the
    // result is read.
    QCoreApplication::sendEvent(&item, &click);
    // The point (10, 10) is inside the rectangle whether the 20 x 20 drawing keeps its size or is
    // stretched to the 40 x 40 item.
    EXPECT_EQ(hit, item.SVG()->Find("r"));
    EXPECT_EQ(item.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(SvgImageListTest, ImagesLoadOnlyFromInsideTheDrawingsFolder) {
    // Both images exist on disk, so a missing bitmap for "out" comes from the folder rule and not
    // from a missing file.
    QImage(4, 4, QImage::Format_RGB32).save(Dir.filePath("outside.png"));
    // The folder has to exist before the image and the drawing are written into it, as neither
    // write creates folders.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("doc"));
    QImage(4, 4, QImage::Format_RGB32).save(Dir.filePath("doc/inside.png"));
    const std::string file =
        Write("doc/form.svg", "<svg xmlns='http://www.w3.org/2000/svg' "
                              "xmlns:xlink='http://www.w3.org/1999/xlink' width='50' height='50'>"
                              "<image id='in' href='inside.png' width='4' height='4'/>"
                              "<image id='out' href='../outside.png' width='4' height='4'/>"
                              "</svg>");
    TQvSVGImage view;
    // A refused image does not fail the load: the drawing opens and the object stays in it without
    // a bitmap.
    ASSERT_TRUE(view.LoadFromFile(file));
    auto bmp = [&](const char* AId) {
        // The cast is not checked at run time. It holds because both ids belong to image elements.
        return static_cast<TQvGDIImageObject*>(view.SVG()->Find(AId))->BMP();
    };
    EXPECT_NE(bmp("in"), nullptr);
    EXPECT_EQ(bmp("out"), nullptr);
}

} // namespace
