// The drawing cycle on the real formula language: binding names to values of other objects,
// evaluation into the values, and the plotted functions.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIManager.h"

#include <gtest/gtest.h>

namespace {

class WithFormulas : public ::testing::Test {
protected:
    void SetUp() override {
        QvGDIRegisterFormulaEngine();
        m = std::make_unique<TQvGDIManager>();
        m->Errors().SetOnError([this](const std::string& AText) { errors.push_back(AText); });
    }
    void TearDown() override {
        m.reset();
        QvGDIFormulaEngineFactory() = nullptr;
    }
    std::unique_ptr<TQvGDIManager> m;
    std::vector<std::string> errors;
};

TEST_F(WithFormulas, ValuesFollowTheirExpressions) {
    TQvGDIRectObject* gauge = m->RootSVG()->AddRect();
    gauge->ObjectId()->SetAsString("Gauge1");
    gauge->Width()->SetAsFloat(20);
    TQvGDIRectObject* r = m->RootSVG()->AddRect();
    m->SetAutoRepaint(true);
    int repaints = 0;
    m->OnRepaint = [&](void*) { ++repaints; };

    m->BeginUpdate();
    r->Width()->SetExpression("Gauge1.Width*2+1");
    r->Height()->SetExpression("nobody.width");
    m->EndUpdate(); // compiles, evaluates and repaints once
    EXPECT_EQ(repaints, 1);
    EXPECT_DOUBLE_EQ(r->Width()->GetAsFloat(), 41);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "Unknown value \"width\" in object nobody");

    gauge->Width()->SetAsFloat(5); // stored first, so the repaint sees the new result
    EXPECT_DOUBLE_EQ(r->Width()->GetAsFloat(), 11);
    EXPECT_DOUBLE_EQ(m->EvaluateAsFloat("gauge1.width/2"), 2.5);
}

TEST_F(WithFormulas, FunctionPlot) {
    TQvGDIFunctionObject* f = m->RootSVG()->AddFunction();
    f->XFunction()->SetAsString("100*_inc");
    f->YFunction()->SetAsString("100*_inc*_inc");
    f->Calculate();
    ASSERT_EQ(f->Count(), 11);
    EXPECT_DOUBLE_EQ(f->X(0), 0);
    EXPECT_NEAR(f->X(10), 100, 1e-6);
    EXPECT_NEAR(f->Y(5), 25, 1e-6);
    EXPECT_NEAR(f->Y(10), 100, 1e-6);
}

} // namespace
