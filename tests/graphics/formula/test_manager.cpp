// The formula cycle of a drawing: values of one object computed from values of others.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FormulaDrawing, ValuesFollowTheObjectsTheyName) {
    QvGDIRegisterFormulaEngine();
    TQvGDIManager drawing;
    std::vector<std::string> reports;
    drawing.ErrorSink()->SetOnError([&](const std::string& s) { reports.push_back(s); });
    ASSERT_TRUE(drawing.FormulaEngine());

    drawing.BeginUpdate();
    TQvGDIRectObject* a = drawing.RootSVG()->AddRect(10, 20, 40, 30);
    a->SetId("rect1");
    TQvGDIRectObject* b = drawing.RootSVG()->AddRect();
    b->SetId("rect2");
    b->Width()->SetExpression("rect1.width*2+ROUND(rect1.x/3,0)");
    // Named before the object it names exists: compiled once that object is there.
    b->FindValue("height")->SetExpression("rect3.height+1");
    // A number for a Boolean value and a Boolean value as an operand: no failure, no change.
    b->FindValue("visibility")->SetExpression("rect1.width");
    b->FindValue("x")->SetExpression("rect1.visibility+1");
    drawing.EndUpdate();
    EXPECT_NO_THROW(drawing.Evaluate());
    EXPECT_EQ(b->Width()->GetAsFloat(), 83);
    EXPECT_TRUE(b->FindValue("visibility")->GetAsBoolean());
    EXPECT_EQ(b->FindValue("x")->GetAsFloat(), 0);

    a->Width()->SetAsFloat(5);
    drawing.Evaluate();
    EXPECT_EQ(b->Width()->GetAsFloat(), 13);
    EXPECT_FALSE(b->FindValue("height")->Formula()->Compiled());

    drawing.BeginUpdate();
    TQvGDIRectObject* c = drawing.RootSVG()->AddRect(0, 0, 1, 7);
    c->SetId("rect3");
    drawing.EndUpdate();
    drawing.Compile(); // compiles again what produced no byte code
    drawing.Evaluate();
    EXPECT_EQ(b->FindValue("height")->GetAsFloat(), 8);
    EXPECT_NEAR(drawing.EvaluateAsFloat("rect3.height/2"), 3.5, 1e-12);
}
