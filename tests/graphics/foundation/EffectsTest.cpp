// The filter-effect chain and its typed properties.
#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/foundation/QvGDIUtils.h"

#include <gtest/gtest.h>

// Pins one enumerator of each list to its number. Adding or removing an entry before it would
// shift the value and fail here.
TEST(Effects, EnumerationSizes) {
    EXPECT_EQ(int(qgetUnPremultiply), 40);
    EXPECT_EQ(int(qgeptYChannelSelector), 93);
    EXPECT_EQ(int(qgepvtMatrix), 10);
    EXPECT_EQ(int(qgepbmtDivision), 25);
}

TEST(Effects, ColorProperty) {
    TQvGDIEffect e(qgetFlood);
    auto* c = e.AddPropColor(qgeptColor, 0xFF8000u, 0.5);
    EXPECT_EQ(c->ValueType(), qgepvtColor);
    EXPECT_DOUBLE_EQ(c->R(), 1);
    EXPECT_DOUBLE_EQ(c->G(), 128 / 255.0);
    EXPECT_DOUBLE_EQ(c->B(), 0);
    EXPECT_DOUBLE_EQ(c->A(), 0.5);
    // The packed form rounds alpha to a byte: 0.5*255 = 127.5 becomes 128, or 0x80. A() still
    // returns the 0.5 it was given.
    EXPECT_EQ(c->ARGB(), 0x80FF8000u);
}

TEST(Effects, MatrixProperties) {
    TQvGDIEffect e(qgetColorMatrix);
    auto* m = e.AddPropColorMatrix(qgeptColorMatrix, 4, 5);
    EXPECT_EQ(m->Rows(), 4);
    EXPECT_EQ(m->Columns(), 5);
    // Indices count from zero, so 3, 4 is the last cell of a 4 by 5 matrix. The two throwing calls
    // below each step one past an edge, first in rows and then in columns.
    m->SetValues(3, 4, 2.5);
    EXPECT_EQ(m->GetValues(3, 4), 2.5);
    EXPECT_EQ(m->GetValues(0, 0), 0);
    EXPECT_THROW(m->SetValues(4, 0, 1), QvGDIException);
    EXPECT_THROW(m->GetValues(0, 5), QvGDIException);
    // With no rows the column count is dropped too, so an empty matrix reports 0 by 0 rather than
    // 0 by 5.
    auto* empty = e.AddPropColorMatrix(qgeptColorMatrix, 0, 5);
    EXPECT_EQ(empty->Rows(), 0);
    EXPECT_EQ(empty->Columns(), 0);

    auto* t = e.AddPropTranslate(3, 4);
    EXPECT_EQ(t->Type_(), qgeptTransformMatrix3x2);
    EXPECT_EQ(t->Op(), moTranslate);
    // The property keeps the operands of the operation, not a finished matrix: the shift 3, 4 sits
    // in V21 and V22 and the rest is 0. A reader must look at Op() before using the cells.
    EXPECT_EQ((std::vector<double>{t->V11(), t->V12(), t->V21(), t->V22(), t->V31(), t->V32()}),
              (std::vector<double>{0, 0, 3, 4, 0, 0}));
    auto* r = e.AddPropRotate(30, 1, 2);
    EXPECT_EQ(r->Op(), moRotate);
    // Likewise V11 holds the angle of 30 itself, not a cosine, and V22 the last argument.
    EXPECT_EQ(r->V11(), 30);
    EXPECT_EQ(r->V22(), 2);
    auto* v = e.AddPropMatrix(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(v->Op(), moValue);
    EXPECT_EQ(v->V32(), 6);
    EXPECT_EQ(e.AddPropScale(2, 3)->Op(), moScale);
    EXPECT_EQ(e.AddPropSkew(2, 3)->Op(), moSkew);
    // Both colour matrices count although they share an id: adding a property appends and doesn't
    // replace an earlier one.
    EXPECT_EQ(e.PropCount(), 7);
    EXPECT_THROW(e.GetProps(7), QvGDIException);
}

TEST(Effects, TypedAddsPickTheirIds) {
    TQvGDIEffect e(qgetBlend);
    EXPECT_EQ(e.AddProp(qgeptClampOutput, true)->ValueType(), qgepvtBoolean);
    // The argument's type chooses the overload and so the kind of property. The cast makes the
    // integer choice explicit.
    EXPECT_EQ(e.AddProp(qgeptSeed, int32_t(7))->Value(), 7);
    EXPECT_EQ(e.AddProp(qgeptAngle, 12.5)->Value(), 12.5);
    EXPECT_EQ(e.AddProp(qgeptOffset, 1.0, 2.0)->ValueType(), qgepvtPoint2d);
    EXPECT_EQ(e.AddProp(qgeptLightPosition, 1.0, 2.0, 3.0)->Z(), 3);
    EXPECT_EQ(e.AddProp(qgeptRect, 1.0, 2.0, 3.0, 4.0)->X2(), 3);
    // Here the enumeration alone settles the property id. Edge modes and channel selectors below
    // serve more than one property, so their id is passed as well.
    auto* b = e.AddProp(qgepbmtScreen);
    EXPECT_EQ(b->Type_(), qgeptBlendMode);
    EXPECT_EQ(b->Value(), 1);
    EXPECT_EQ(e.AddProp(qgeptBorderEdgeModeY, qgepbemtMirror)->Type_(), qgeptBorderEdgeModeY);
    EXPECT_EQ(e.AddProp(qgeptXChannelSelector, qgepcstA)->Value(), 3);
    EXPECT_EQ(e.AddProp(qgepmmtDilate)->Type_(), qgeptMorphologyMode);
    EXPECT_EQ(e.AddProp(qgeptntTurbulence)->Type_(), qgeptNoise);
    EXPECT_EQ(e.AddProp(qgepimCubic)->Type_(), qgeptInterpolationMode);
    int tag = 0;
    // The tag is a local variable, so the effect may hold the pointer but must not free it.
    e.SetData(&tag);
    EXPECT_EQ(e.Data(), &tag);
}

TEST(Effects, Chain) {
    TQvGDIEffects chain(true);
    EXPECT_TRUE(chain.Simplify());
    EXPECT_THROW(chain.Last(), QvGDIException);
    TQvGDIEffect* blur = chain.GaussianBlur(3);
    EXPECT_EQ(blur->Type_(), qgetGaussianBlur);
    // The cast is unchecked and relies on GaussianBlur adding its float property first.
    EXPECT_EQ(static_cast<TQvGDIEffectPropFloat*>(blur->GetProps(0))->Value(), 3);
    // The last argument picks the arithmetic composite; false gives the plain one. A null input is
    // accepted and kept as null.
    auto* comp = chain.AddComposite(blur, nullptr, true);
    EXPECT_EQ(comp->Type_(), qgetArithmeticComposite);
    EXPECT_EQ(comp->Input1(), blur);
    EXPECT_EQ(comp->Input2(), nullptr);
    EXPECT_EQ(chain.AddComposite(nullptr, nullptr, false)->Type_(), qgetComposite);
    EXPECT_EQ(chain.AddBlend(blur, comp)->Type_(), qgetBlend);
    EXPECT_EQ(chain.Morphology(2, 3, true)->PropCount(), 2);
    TQvGDIEffect* dil = chain.Morphology(2, 3, false);
    // With false a third property holding 1 is added. With true it is left out, so there are only
    // two.
    ASSERT_EQ(dil->PropCount(), 3);
    EXPECT_EQ(static_cast<TQvGDIEffectPropInteger*>(dil->GetProps(2))->Value(), 1);
    EXPECT_EQ(chain.AddHueRotate()->Type_(), qgetHueRotation);
    EXPECT_EQ(chain.DiffuseLighting()->Type_(), qgetDistantDiffuse);
    EXPECT_EQ(chain.SpecularLighting()->Type_(), qgetSpotSpecular);
    EXPECT_EQ(chain.Last()->Type_(), qgetSpotSpecular);
    // Each call above added exactly one effect, in call order, so index 0 is still the blur and 9
    // is one past the end.
    EXPECT_EQ(chain.Count(), 9);
    EXPECT_EQ(chain.GetItems(0), blur);
    EXPECT_THROW(chain.GetItems(9), QvGDIException);
    chain.Clear();
    EXPECT_EQ(chain.Count(), 0);
}
