/*
 * Checks the affine matrix wrapper by what it does to points rather than by its coefficients. A
 * table pairs each operation with one point and its expected image, and each row starts from a
 * fresh identity matrix. A second test covers the saved-state stack, copying and the scale
 * factors.
 */
#include "graphics/foundation/QvGDIAffine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// One row: Apply changes the matrix, then X, Y must map to ExpectX, ExpectY. Name appears in the
// failure message.
struct TAffineCase {
    const char* Name;
    std::function<void(TQvGDIMatrixAffine&)> Apply;
    double X, Y, ExpectX, ExpectY;
};

// Each operation maps one point; composed operations nest like SVG transforms (the later
// operation acts first on the point).
TEST(Affine, OperationsMapPoints) {
    const TAffineCase cases[] = {
        {"translate", [](auto& m) { m.Translate(5, -3); }, 1, 2, 6, -1},
        {"scale", [](auto& m) { m.Scale(2, 3); }, 1, 2, 2, 6},
        {"rotate about the origin", [](auto& m) { m.Rotate(90, 0, 0); }, 1, 0, 0, 1},
        {"rotate about a point keeps it", [](auto& m) { m.Rotate(37, 10, 20); }, 10, 20, 10, 20},
        {"rotate about a point", [](auto& m) { m.Rotate(180, 10, 10); }, 0, 0, 20, 20},
        {"skew x", [](auto& m) { m.SkewX(45); }, 0, 2, 2, 2},
        {"skew y", [](auto& m) { m.SkewY(45); }, 3, 0, 3, 3},
        {"reflect across a vertical line", [](auto& m) { m.Reflect(4, 0, 4, 9); }, 1, 5, 7, 5},
        {"reflect across a horizontal line", [](auto& m) { m.Reflect(0, 2, 9, 2); }, 1, 5, 1, -1},
        {"reflect across the diagonal", [](auto& m) { m.Reflect(0, 0, 1, 1); }, 3, 1, 1, 3},
        {"matrix", [](auto& m) { m.Matrix(1, 2, 3, 4, 5, 6); }, 1, 1, 9, 12},
        {"translate then scale",
         [](auto& m) {
             // The point 1 1 is scaled to 2 2 first and then shifted to 12 2. The other order
             // would give 22 2.
             m.Translate(10, 0);
             m.Scale(2, 2);
         },
         1, 1, 12, 2},
    };
    for (const auto& c : cases) {
        TQvGDIMatrixAffine m;
        c.Apply(m);
        TQvGDIPointF p = m.FMatrix.Map(c.X, c.Y);
        // Angles pass through sine and cosine, so results such as 0 are only nearly exact and need
        // the tolerance.
        EXPECT_NEAR(p.X, c.ExpectX, 1e-12) << c.Name;
        EXPECT_NEAR(p.Y, c.ExpectY, 1e-12) << c.Name;
    }
}

TEST(Affine, StackAssignAndScale) {
    TQvGDIMatrixAffine m, other;
    m.Scale(2, 4);
    EXPECT_EQ(m.ScaleX(), 2);
    EXPECT_EQ(m.ScaleY(), 4);
    EXPECT_EQ(m.FMatrix.Determinant(), 8);
    // Pop must bring back the matrix as it was here, undoing the rotation.
    m.Push();
    m.Rotate(30, 1, 1);
    EXPECT_FALSE(m.FMatrix.AxisAligned());
    m.Pop();
    EXPECT_TRUE(m.FMatrix.AxisAligned());
    other.Assign(&m);
    EXPECT_EQ(other.ScaleY(), 4);
    other.Clear();
    EXPECT_TRUE(other.FMatrix.IsIdentity());
    // Nothing was pushed on this object, so Pop has no state to restore and must throw.
    EXPECT_THROW(other.Pop(), std::runtime_error);
}

} // namespace
