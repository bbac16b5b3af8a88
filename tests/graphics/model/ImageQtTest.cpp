// Image objects on real bitmaps: the GUI layer's bitmap registered with the model.
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/qt/QvGDIBitmapServicesQt.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs image objects against real bitmaps: it writes a small PNG to a temporary folder, loads it
// through the model and checks the size taken from it. QvGDIRegisterBitmapServices comes first
// because the model loads bitmaps through what it registers.
TEST(ImageObject, LoadsItsBitmapAndTakesItsSize) {
    QvGDIRegisterBitmapServices();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("logo.png").toStdString();
    QImage pixels(40, 10, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(QString::fromStdString(file)));

    TQvGDIManager m;
    TQvGDIImageObject* img = m.RootSVG()->AddImage(5, 6, file);
    EXPECT_EQ(img->Width()->GetAsFloat(), 40);
    EXPECT_EQ(img->Height()->GetAsFloat(), 10);
    // Width over height: 40 / 10.
    EXPECT_EQ(img->Aspect(), 4);
    EXPECT_EQ(img->GetFilename(), file);

    // Counted before the failing load, to show that the exception leaves no half-made image in the
    // tree.
    const int before = m.RootSVG()->Count();
    EXPECT_ANY_THROW(m.RootSVG()->AddImage(0, 0, dir.filePath("missing.png").toStdString()));
    EXPECT_EQ(m.RootSVG()->Count(), before); // nothing added

    TQvGDIImageObject* empty = m.RootSVG()->AddImage();
    empty->AddBMP();
    TQvGDIBitmap* first = empty->BMP();
    // A second call keeps the existing bitmap, so pointers to it stay good.
    empty->AddBMP();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(empty->BMP(), first);
    // A bitmap without pixels has no ratio and answers 0.
    EXPECT_EQ(empty->Aspect(), 0);
}

} // namespace
