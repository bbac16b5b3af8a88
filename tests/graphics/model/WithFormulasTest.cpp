// The drawing cycle on the real formula language: binding names to values of other objects,
// evaluation into the values, and the plotted functions.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Formulas that reach themselves are reported with their circle and keep their last values;
// the formulas around them go on.
TEST_F(WithFormulas, CircularReferencesAreReportedAndKeepTheirValues) {
    TQvGDIRectObject* a = m->RootSVG()->AddRect();
    a->ObjectId()->SetAsString("a");
    TQvGDIRectObject* b = m->RootSVG()->AddRect();
    b->ObjectId()->SetAsString("b");
    TQvGDIRectObject* c = m->RootSVG()->AddRect();
    c->ObjectId()->SetAsString("c");
    a->Width()->SetAsFloat(5);
    b->Width()->SetAsFloat(7);
    a->Height()->SetAsFloat(3);
    m->BeginUpdate();
    a->Width()->SetExpression("b.width+1");
    b->Width()->SetExpression("a.width+1");
    a->Height()->SetExpression("a.height*2");
    c->Width()->SetExpression("a.width+b.width");
    m->EndUpdate();
    m->Evaluate();
    EXPECT_EQ(errors,
              (std::vector<std::string>{"Circular reference: a.width \u2192 b.width \u2192 a.width",
                                        "Circular reference: a.height \u2192 a.height"}));
    EXPECT_DOUBLE_EQ(a->Width()->GetAsFloat(), 5);
    EXPECT_DOUBLE_EQ(b->Width()->GetAsFloat(), 7);
    EXPECT_DOUBLE_EQ(a->Height()->GetAsFloat(), 3);
    EXPECT_DOUBLE_EQ(c->Width()->GetAsFloat(), 12);

    // Broken up, the circle evaluates again (a pass in list order, so twice to settle).
    m->BeginUpdate();
    b->Width()->SetExpression("c.height");
    m->EndUpdate();
    m->Evaluate();
    m->Evaluate();
    EXPECT_DOUBLE_EQ(a->Width()->GetAsFloat(), b->Width()->GetAsFloat() + 1);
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

// Byte code holds pointers to the values it binds: freeing their object (through the manager,
// a group or Clear) must leave no formula able to read them.
TEST_F(WithFormulas, FreedObjectsLeaveNoBoundValuesBehind) {
    TQvGDIRectObject* keep = m->RootSVG()->AddRect();
    keep->ObjectId()->SetAsString("keep");
    keep->Width()->SetAsFloat(3);
    TQvGDIGroupObject* g = m->RootSVG()->AddGroup();
    TQvGDIRectObject* gauge = g->AddRect();
    gauge->ObjectId()->SetAsString("gauge");
    gauge->Width()->SetAsFloat(20);
    TQvGDIRectObject* r = m->RootSVG()->AddRect();
    TQvGDIFunctionObject* f = m->RootSVG()->AddFunction();
    m->BeginUpdate();
    r->Width()->SetExpression("gauge.width*2");
    r->Height()->SetExpression("keep.width+1");
    m->EndUpdate();
    f->XFunction()->SetAsString("gauge.width*_inc");
    f->YFunction()->SetAsString("keep.width*_inc");
    m->Evaluate();
    EXPECT_EQ(r->Width()->GetAsFloat(), 40);

    m->Delete(g); // the group and with it the bound rectangle
    errors.clear();
    keep->Width()->SetAsFloat(5);
    m->Evaluate();
    EXPECT_EQ(r->Width()->GetAsFloat(), 40); // no longer bound: keeps its content
    EXPECT_EQ(r->Height()->GetAsFloat(), 6); // bound again to what remains
    f->Calculate();
    ASSERT_EQ(f->Count(), 11);
    EXPECT_EQ(f->X(10), 0); // the x formula waits for a "gauge" again
    EXPECT_NEAR(f->Y(10), 5, 1e-9);

    // A new "gauge" binds at the next compile; removing it from its group unbinds it again.
    TQvGDIRectObject* again = m->RootSVG()->AddRect();
    again->ObjectId()->SetAsString("gauge");
    again->Width()->SetAsFloat(7);
    m->Compile();
    m->Evaluate();
    EXPECT_EQ(r->Width()->GetAsFloat(), 14);
    m->RootSVG()->Delete(again);
    m->Evaluate();
    EXPECT_EQ(r->Width()->GetAsFloat(), 14);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Unknown value \"width\" in object gauge"),
              errors.end());
    m->Clear();
    m->Evaluate();
}

// Values can be freed while their object lives on (here a pointer removed from its scale).
TEST_F(WithFormulas, FreedValuesLeaveNoBoundValuesBehind) {
    TQvGDIScaleObject* scale = m->RootSVG()->AddArcScale();
    scale->ObjectId()->SetAsString("gauge");
    scale->Pointers().Add("p1")->Value->SetAsFloat(30);
    TQvGDIPointer* kept = scale->Pointers().Add("p2");
    kept->Value->SetAsFloat(4);
    TQvGDIRectObject* r = m->RootSVG()->AddRect();
    TQvGDIFunctionObject* f = m->RootSVG()->AddFunction();
    m->BeginUpdate();
    r->Width()->SetExpression("gauge.p1.value*2");
    r->Height()->SetExpression("gauge.p2.value+1");
    m->EndUpdate();
    f->YFunction()->SetAsString("gauge.p1.value*_inc");
    m->Evaluate();
    EXPECT_EQ(r->Width()->GetAsFloat(), 60);

    scale->Pointers().RemoveObj(scale->Pointers().Items(0));
    kept->Value->SetAsFloat(5);
    m->Evaluate();
    EXPECT_EQ(r->Width()->GetAsFloat(), 60); // no longer bound: keeps its content
    EXPECT_EQ(r->Height()->GetAsFloat(), 6); // bound again to what remains
    f->Calculate();
    ASSERT_EQ(f->Count(), 11);
    EXPECT_EQ(f->Y(10), 0);
}

TEST_F(WithFormulas, FreedObjectsLeaveNoUseOrPointerReferencesBehind) {
    TQvGDIGroupObject* g = m->Defs()->AddGroup();
    TQvGDIRectObject* shape = g->AddRect();
    TQvGDIRectObject* needle = m->RootSVG()->AddRect();
    TQvGDIUseObject* use = m->RootSVG()->AddUse();
    use->SetRefObj(shape);
    TQvGDIPointer* pointer = m->RootSVG()->AddArcScale()->Pointers().Add("p1");
    pointer->Object()->SetValue(needle);
    TQvGDIUseObject* other = m->RootSVG()->AddUse();
    other->SetRefObj(needle);

    m->Delete(g);
    EXPECT_EQ(use->RefObj(), nullptr);
    EXPECT_EQ(other->RefObj(), needle);
    m->RootSVG()->Delete(needle);
    EXPECT_EQ(other->RefObj(), nullptr);
    EXPECT_EQ(pointer->Object()->Value(), nullptr);
    EXPECT_EQ(pointer->GetRotate(), nullptr);
    EXPECT_EQ(pointer->Object()->GetAsString(), "None");
}

} // namespace
