// Formulas bound to real values of the object model, as a drawing binds them.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIValue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

TEST(FormulaModelBinding, EvaluatesAgainstCurrentValuesOfObjects) {
    QvGDIRegisterFormulaEngine();
    TQvGDIErrorManager errors;
    auto engine = QvGDICreateFormulaEngine(&errors);
    ASSERT_TRUE(engine);

    TQvGDIValue width(nullptr, 40.0, qgvtFloat);
    TQvGDIValue visible(nullptr, true, qgvtBoolean);
    std::map<std::string, TQvGDIValue*> names = {{"rect1.width", &width},
                                                 {"rect1.visibility", &visible}};
    // The drawing's value callback: numbers of numeric kinds, "__TODO__" for the others.
    engine->SetValueEvent([](TQvGDIValue* AValue, double& AResult) {
        if (AValue->Type() != qgvtFloat && AValue->Type() != qgvtInteger)
            throw QvGDIException("__TODO__");
        AResult = AValue->GetAsFloat();
    });
    auto resolver = [&names](const std::string& AName) -> TQvGDIValue* {
        auto it = names.find(AName);
        return it == names.end() ? nullptr : it->second;
    };

    TQvGDIFormula f;
    f.FExpr = "Rect1.Width*2+5";
    ASSERT_TRUE(engine->Compile(&errors, f, resolver));
    EXPECT_EQ(engine->Evaluate(f), 85);
    width.SetAsFloat(10);
    EXPECT_EQ(engine->Evaluate(f), 25);

    // A value without a number makes this formula's result an error, not a failure.
    f.FExpr = "rect1.visibility+1";
    ASSERT_TRUE(engine->Compile(&errors, f, resolver));
    EXPECT_FALSE(engine->Evaluate(f).has_value());

    // A name bound later compiles then.
    f.FExpr = "rect2.x+1";
    EXPECT_FALSE(engine->Compile(&errors, f, resolver));
    TQvGDIValue x(nullptr, 3.0, qgvtFloat);
    names["rect2.x"] = &x;
    ASSERT_TRUE(engine->Compile(&errors, f, resolver));
    EXPECT_EQ(engine->Evaluate(f), 4);
}
