// The fast path's program kept in a formula: made on the first evaluation, dropped with the byte
// code it was decoded from, never shared by a copy.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

// Names bound to numbers and one evaluator reading them through the value callback.
struct TProgramDoc {
    std::map<std::string, double> Values = {{"a.x", 0.5}, {"a.y", 4}};
    int Reads = 0;
    TXLSFormulaEvaluator Evaluator{nullptr};

    TProgramDoc() {
        Evaluator.SetOnGDIValue([this](TQvGDIValue* AValue, double& AResult) {
            ++Reads;
            AResult = *reinterpret_cast<double*>(AValue);
        });
    }
    void Compile(TQvGDIFormula& AFormula, const std::string& AText) {
        AFormula.FExpr = AText;
        ASSERT_TRUE(QvGDICompileFormula(nullptr, AFormula, [this](const std::string& AName) {
            auto it = Values.find(AName);
            return it == Values.end() ? nullptr : reinterpret_cast<TQvGDIValue*>(&it->second);
        })) << AText;
    }
    TQvGDIFormula Compile(const std::string& AText) {
        TQvGDIFormula f;
        Compile(f, AText);
        return f;
    }
};

} // namespace

TEST(FormulaProgram, MadeOnceAndReadsEachValueOncePerEvaluation) {
    TProgramDoc doc;
    TQvGDIFormula f = doc.Compile("a.x*a.x+a.x+a.y");
    EXPECT_EQ(f.FProgram.Get(), nullptr);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 4.75);
    TQvGDIFormulaProgram* prog = f.FProgram.Get();
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(doc.Reads, 2);
    doc.Values["a.x"] = 2;
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 10);
    EXPECT_EQ(f.FProgram.Get(), prog);
    EXPECT_EQ(doc.Reads, 4);
}

TEST(FormulaProgram, NewByteCodeDropsTheProgram) {
    TProgramDoc doc;
    TQvGDIFormula f = doc.Compile("a.x+1");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 1.5);
    doc.Compile(f, "a.x-1");
    EXPECT_EQ(f.FProgram.Get(), nullptr);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), -0.5);
    f.ClearPtgs();
    EXPECT_EQ(f.FProgram.Get(), nullptr);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), std::nullopt);
    doc.Compile(f, "a.y*2");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 8);
}

TEST(FormulaProgram, ACopyDecodesItsOwn) {
    TProgramDoc doc;
    TQvGDIFormula f = doc.Compile("a.x+1");
    TQvGDIFormula g = doc.Compile("a.y*3");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 1.5);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(g), 12);
    TQvGDIFormula copy = f;
    EXPECT_EQ(copy.FProgram.Get(), nullptr);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(copy), 1.5);
    EXPECT_NE(copy.FProgram.Get(), f.FProgram.Get());
    g = f; // g's program belonged to its old byte code
    EXPECT_EQ(g.FProgram.Get(), nullptr);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(g), 1.5);
    // Changing the copy leaves the original alone.
    doc.Compile(copy, "a.x*10");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(copy), 5);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 1.5);
}

TEST(FormulaProgram, AMoveTakesItAlong) {
    TProgramDoc doc;
    TQvGDIFormula f = doc.Compile("a.x+1");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 1.5);
    TQvGDIFormulaProgram* prog = f.FProgram.Get();
    TQvGDIFormula moved = std::move(f);
    EXPECT_EQ(moved.FProgram.Get(), prog);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(moved), 1.5);
    TQvGDIFormula g = doc.Compile("a.y");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(g), 4);
    g = std::move(moved);
    EXPECT_EQ(g.FProgram.Get(), prog);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(g), 1.5);
}

// Only numbers come back: truth values, texts and error values give nothing.
TEST(FormulaProgram, OnlyNumbersComeBack) {
    TProgramDoc doc;
    for (const char* text : {"a.x>0", "a.x/0", "\"t\"&a.x", "SQRT(-a.y)", "1E308*10"}) {
        TQvGDIFormula f = doc.Compile(text);
        EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), std::nullopt) << text;
        EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), std::nullopt) << text; // with its program
    }
}

// Reading a value may evaluate the same formula again: that one goes the general way and the
// outer evaluation still gets its own result.
TEST(FormulaProgram, EvaluatedAgainWhileReadingItsValues) {
    TProgramDoc doc;
    TQvGDIFormula f = doc.Compile("a.x*4+a.y");
    int depth = 0;
    doc.Evaluator.SetOnGDIValue([&](TQvGDIValue* AValue, double& AResult) {
        AResult = *reinterpret_cast<double*>(AValue);
        if (AValue == reinterpret_cast<TQvGDIValue*>(&doc.Values["a.y"]) && depth == 0) {
            ++depth;
            AResult = doc.Evaluator.EvaluateNumber(f).value_or(-1); // 2 + 4
            --depth;
        }
    });
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 8);
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 8);
}

// With the fast path off, no program is made and the result is the same.
TEST(FormulaProgram, NoneWithoutTheFastPath) {
    TProgramDoc doc;
    doc.Evaluator.SetFastPath(false);
    TQvGDIFormula f = doc.Compile("a.x*a.x+a.y");
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 4.25);
    EXPECT_EQ(f.FProgram.Get(), nullptr);
}

TEST(FormulaProgram, ValuesReadThroughAPlainFunction) {
    TProgramDoc doc;
    TQvGDIFormula f = doc.Compile("SQRT(a.x*a.x+a.y*a.y)");
    TQvGDIFormula g = doc.Compile("a.x+a.y&\"\""); // text: the general path
    struct TReader {
        int Reads = 0;
        bool Fail = false;
        static void Read(void* AReader, TQvGDIValue* AValue, double& AResult) {
            auto* self = static_cast<TReader*>(AReader);
            if (self->Fail) throw QvGDIException("__TODO__");
            ++self->Reads;
            AResult = *reinterpret_cast<double*>(AValue);
        }
    } reader;
    doc.Values["a.x"] = 3;
    doc.Evaluator.SetOnGDIValue(TQvGDIFormulaValueReader{TReader::Read, &reader});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), 5);
    EXPECT_EQ(doc.Evaluator.EvaluateStr(0, 0, 0, g.FPtgs.data(), g.FPtgsSz), "7");
    EXPECT_EQ(reader.Reads, 6);
    EXPECT_EQ(doc.Reads, 0);
    reader.Fail = true; // a value without a number gives the general path's error value
    EXPECT_EQ(doc.Evaluator.EvaluateNumber(f), std::nullopt);
    EXPECT_EQ(doc.Evaluator.EvaluateStr(0, 0, 0, f.FPtgs.data(), f.FPtgsSz), "#VALUE!");
    doc.Evaluator.SetOnGDIValue(TQvGDIFormulaValueReader{}); // no callback: #REF!
    EXPECT_EQ(doc.Evaluator.EvaluateStr(0, 0, 0, f.FPtgs.data(), f.FPtgsSz), "#REF!");
}
