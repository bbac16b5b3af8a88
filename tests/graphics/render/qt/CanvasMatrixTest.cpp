// Drawing and gradient matrices and bitmap targets of the canvas back-end.
#include "CanvasFixture.h"

#include <QPainter>

// Checks the order in which matrix calls combine and that pushed state comes back. A later call
// acts on the point first, as in an SVG transform list. Setting a bitmap target saves the painter
// and matrix, and a null target restores them, so sets and nulls must pair up.
TEST_F(CanvasTest, DrawingMatrixComposesLikeAnSvgTransformList) {
    auto* m = GDI->DrawingMatrix();
    EXPECT_TRUE(m->Get().isIdentity()) << "no half-pixel shift on creation";
    m->Translate(10, 0);
    m->Scale(2, 2);
    // The point is scaled first, then moved: 1 x 2 + 10 = 12. The other order would give 22.
    EXPECT_EQ(m->Apply(1, 0), QPointF(12, 0));
    m->Clear();
    EXPECT_TRUE(m->Get().isIdentity());
    m->SkewX(45);
    EXPECT_NEAR(m->Apply(0, 10).x(), 10, 1e-9);
    EXPECT_EQ(m->Apply(10, 0), QPointF(10, 0));
    m->Identity();
    m->SkewY(45);
    EXPECT_NEAR(m->Apply(10, 0).y(), 10, 1e-9);
    m->Identity();
    m->Rotate(90, 10, 10);
    // The point 10 right of the centre (10, 10) turns to 10 below it, as y grows downwards.
    QPointF p = m->Apply(20, 10);
    EXPECT_NEAR(p.x(), 10, 1e-9);
    EXPECT_NEAR(p.y(), 20, 1e-9) << "positive angles turn clockwise on the page";
    m->Identity();
    m->Reflect(50, 0, 50, 10);
    EXPECT_NEAR(m->Apply(40, 5).x(), 60, 1e-9);
}

TEST_F(CanvasTest, GradientMatrixComposesAndPushResets) {
    auto* g = GDI->GradientMatrix();
    g->Rotate(90, 0, 0);
    g->Translate(10, 0);
    // The origin moves to (10, 0) and is then turned to (0, 10).
    QPointF p = g->FMatrix.map(QPointF(0, 0));
    EXPECT_NEAR(p.x(), 0, 1e-9);
    EXPECT_NEAR(p.y(), 10, 1e-9);
    g->Push();
    EXPECT_TRUE(g->FMatrix.isIdentity());
}

TEST_F(CanvasTest, MatrixStackAndBitmapTargetsBalance) {
    auto* m = GDI->DrawingMatrix();
    m->Translate(5, 5);
    TQvGDIBitmap a, b;
    a.Bitmap() = QImage(20, 20, QImage::Format_ARGB32_Premultiplied);
    a.Bitmap().fill(Qt::transparent);
    b.Bitmap() = a.Bitmap().copy();
    QPainter* start = GDI->Canvas();
    GDI->SetBitmapTarget(&a);
    EXPECT_TRUE(m->Get().isIdentity()) << "a fresh bitmap starts from the identity";
    RedFill();
    GDI->FillRectangle(0, 0, 10, 10);
    GDI->SetBitmapTarget(&b);
    // Two nulls undo the two targets, b then a, back to the first painter and its translation by
    // 5; a third has nothing to undo and throws.
    GDI->SetBitmapTarget(nullptr);
    GDI->SetBitmapTarget(nullptr);
    EXPECT_EQ(GDI->Canvas(), start);
    EXPECT_EQ(m->Apply(0, 0), QPointF(5, 5));
    EXPECT_EQ(a.Bitmap().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_THROW(GDI->SetBitmapTarget(nullptr), std::runtime_error);
    EXPECT_THROW(m->Pop(), std::runtime_error);
}

TEST_F(CanvasTest, EmptyPaintRectangleStaysBalanced) {
    // The fixture's own BeginPaint is still open. If the empty one were not counted, this EndPaint
    // would close the outer one and End would throw.
    GDI->BeginPaint(0, 0, 0, 10, false);
    GDI->EndPaint();
    End();
    TQvGDIBitmap bmp;
    bmp.Bitmap() = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&bmp);
    EXPECT_THROW(gdi->EndPaint(), std::runtime_error);
}
