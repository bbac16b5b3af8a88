// Evaluator and function library of the graphic formula language.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/formula/QvGDIFormulaTypes.h"
#include "graphics/formula/QvGDITokenizer.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Expected result of one call.
struct TExpect {
    // Decides which of the other fields Check compares; the rest keep their defaults and are
    // ignored.
    TXLSFormulaValueType Type;
    double Num = 0;
    std::string Str;
    TXc12CellError Err = errUnknown;
};
TExpect N(double v) {
    return {xfvtFloat, v, "", errUnknown};
}
// The truth value travels as 1 or 0 in Num, and Check turns it back by comparing with 0.
TExpect B(bool v) {
    return {xfvtBoolean, v ? 1.0 : 0.0, "", errUnknown};
}
TExpect S(const char* v) {
    return {xfvtString, 0, v, errUnknown};
}
// Finds the error by its displayed text, so the cases can be written as a spreadsheet shows them.
// The index in the name table is also the error's value: "#N/A" is found at 7. An unknown text is
// recorded as a failure without stopping, because a fatal assertion cannot be used in a function
// that returns a value.
TExpect E(const char* text) {
    for (int i = 1; i <= 8; ++i)
        if (std::string(Xc12CellErrorNames[i]) == text)
            return {xfvtError, 0, "", static_cast<TXc12CellError>(i)};
    ADD_FAILURE() << "no such error " << text;
    return {};
}

struct TCase {
    // Both the formula and the label that a failed check prints.
    const char* Text;
    TExpect Expect;
};

// A drawing's formula side: names bound to numbers, one evaluator, reports collected.
struct TFormulaDoc {
    // Compiled code points straight at these numbers. Map nodes do not move, so a test may add
    // names or change a value after compiling and the code still reads the right place.
    std::map<std::string, double> Values;
    std::vector<std::string> Reports;
    // Has to stand before Evaluator, which is given its address: members are built in this order
    // and destroyed in reverse.
    TQvGDIErrorManager Errors;
    TXLSFormulaEvaluator Evaluator{&Errors};

    TFormulaDoc() {
        Errors.SetOnError([this](const std::string& s) { Reports.push_back(s); });
        // Reads the number behind the opaque pointer. This fits because the resolver in Compile
        // hands out only addresses of doubles in Values; a test that binds something else has to
        // replace this callback.
        Evaluator.SetOnGDIValue([](TQvGDIValue* AValue, double& AResult) {
            AResult = *reinterpret_cast<double*>(AValue);
        });
        // Fixes the number format, so that texts such as "1.5" or "1,234.5" do not depend on the
        // settings of the user who runs the tests.
        Evaluator.Stack().SetFormatSettings(rtl::TFormatSettings::Invariant());
    }
    // A failed compile is recorded and the formula returned anyway, since a fatal assertion is not
    // possible in a function with a result. The test then goes on with whatever code the formula
    // holds.
    TQvGDIFormula Compile(const std::string& AText) {
        TQvGDIFormula f;
        f.FExpr = AText;
        bool ok = QvGDICompileFormula(&Errors, f, [this](const std::string& AName) {
            auto it = Values.find(AName);
            return it == Values.end() ? nullptr : reinterpret_cast<TQvGDIValue*>(&it->second);
        });
        EXPECT_TRUE(ok) << AText;
        return f;
    }
    // Compiles anew at each call. The formula dies on return, so a later call may place other byte
    // code at the same address, and the evaluator must not mistake it for the earlier one.
    TXLSFormulaValue Eval(const std::string& AText) {
        TQvGDIFormula f = Compile(AText);
        return Evaluator.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz);
    }
};

void Check(const TXLSFormulaValue& v, const TExpect& e, const std::string& AText) {
    // The type is settled first because the fields read below belong to one type each. The
    // assertion leaves only this function; the caller continues with its next case.
    ASSERT_EQ(v.ValType, e.Type) << AText << " gave " << v.vStr << v.vFloat << "/" << int(v.vErr);
    switch (e.Type) {
    case xfvtFloat:
        // The tolerance is relative for large numbers and absolute below 1: a result of 44197 may
        // be off by about 0.000044, one of 0.5 by 0.000000001.
        EXPECT_NEAR(v.vFloat, e.Num, 1e-9 * std::max(1.0, std::fabs(e.Num))) << AText;
        break;
    case xfvtBoolean:
        EXPECT_EQ(v.vBool, e.Num != 0) << AText;
        break;
    case xfvtString:
        EXPECT_EQ(v.vStr, e.Str) << AText;
        break;
    case xfvtError:
        EXPECT_EQ(v.vErr, e.Err) << AText << " gave " << Xc12CellErrorNames[v.vErr];
        break;
    default:
        break;
    }
}

void CheckAll(const std::vector<TCase>& ACases) {
    // One document serves the whole list, so the cases also run on an evaluator that has been used
    // before, with whatever the previous formula left in its stack.
    TFormulaDoc doc;
    doc.Values["rect1.x"] = 21;
    for (const TCase& c : ACases)
        Check(doc.Eval(c.Text), c.Expect, c.Text);
}

} // namespace

// Expected values from a spreadsheet (written once with @formulajs/formulajs as the oracle;
// dates as serial numbers).
TEST(FormulaFunctions, AgreeWithSpreadsheetOracle) {
    // Some rows pin a choice between possible rules. ROUND(1.005,2) is 1.01 although the nearest
    // double lies just below 1.005. FLOOR(-2.5,2) goes down to -4, but with the step -2 it goes
    // towards zero, to -2. CEILING mirrors this with -2 and -4. DDB(2400,300,10,1) is 2400*2/10,
    // or 480. DATE(2020,13,1) carries the thirteenth month into the next year, and IF(1>2,5) gives
    // FALSE because the third argument is absent.
    CheckAll({
        {"ABS(-3.5)", N(3.5)},
        {"SQRT(16)", N(4.0)},
        {"SQRT(2)", N(1.4142135623730951)},
        {"SQRT(-1)", E("#NUM!")},
        {"EXP(1)", N(2.718281828459045)},
        {"EXP(-2.5)", N(0.0820849986238988)},
        {"LN(10)", N(2.302585092994046)},
        {"LN(0)", E("#NUM!")},
        {"LOG10(100)", N(2.0)},
        {"LOG(8,2)", N(3.0)},
        {"LOG(100)", N(2.0)},
        {"SIN(1)", N(0.8414709848078965)},
        {"COS(1)", N(0.5403023058681398)},
        {"TAN(0.5)", N(0.5463024898437905)},
        {"ATAN(1)", N(0.7853981633974483)},
        {"ASIN(0.5)", N(0.5235987755982989)},
        {"ACOS(0.5)", N(1.0471975511965979)},
        {"ASIN(2)", E("#NUM!")},
        {"ATAN2(1,1)", N(0.7853981633974483)},
        {"SINH(1)", N(1.1752011936438014)},
        {"COSH(1)", N(1.5430806348152437)},
        {"TANH(0.5)", N(0.46211715726000974)},
        {"ASINH(1)", N(0.8813735870195429)},
        {"ACOSH(2)", N(1.3169578969248166)},
        {"ATANH(0.5)", N(0.5493061443340548)},
        {"PI()", N(3.141592653589793)},
        {"INT(-2.5)", N(-3.0)},
        {"INT(2.5)", N(2.0)},
        {"INT(-0.1)", N(-1.0)},
        {"SIGN(-4)", N(-1.0)},
        {"SIGN(0)", N(0.0)},
        {"SIGN(3)", N(1.0)},
        {"ROUND(2.5,0)", N(3.0)},
        {"ROUND(-2.5,0)", N(-3.0)},
        {"ROUND(0.125,2)", N(0.13)},
        {"ROUND(1.005,2)", N(1.01)},
        {"ROUND(1234,-2)", N(1200.0)},
        {"ROUND(1250,-2)", N(1300.0)},
        {"ROUND(-1.2345,3)", N(-1.235)},
        {"ROUND(2.675,2)", N(2.68)},
        {"ROUNDUP(-2.1,0)", N(-3.0)},
        {"ROUNDUP(1234,-2)", N(1300.0)},
        {"ROUNDUP(3.14159,3)", N(3.142)},
        {"ROUNDDOWN(3.14159,3)", N(3.141)},
        {"ROUNDDOWN(-3.14159,1)", N(-3.1)},
        {"ROUNDDOWN(1999,-3)", N(1000.0)},
        {"TRUNC(-2.7)", N(-2.0)},
        {"TRUNC(123.456,1)", N(123.4)},
        {"TRUNC(123.456,-2)", N(100.0)},
        {"TRUNC(1.987654321987,8)", N(1.98765432)},
        {"MOD(-7,3)", N(2.0)},
        {"MOD(7,3)", N(1.0)},
        {"MOD(5,0)", E("#DIV/0!")},
        {"MOD(5.5,2)", N(1.5)},
        {"EVEN(1.5)", N(2.0)},
        {"EVEN(3)", N(4.0)},
        {"EVEN(-1)", N(-2.0)},
        {"EVEN(0)", N(0.0)},
        {"ODD(3)", N(3.0)},
        {"ODD(2)", N(3.0)},
        {"ODD(1.5)", N(3.0)},
        {"ODD(2.5)", N(3.0)},
        {"ODD(-2)", N(-3.0)},
        {"ODD(0)", N(1.0)},
        {"FLOOR(2.95,1)", N(2.0)},
        {"FLOOR(2.5,1)", N(2.0)},
        {"FLOOR(-2.5,2)", N(-4.0)},
        {"FLOOR(-2.5,-2)", N(-2.0)},
        {"FLOOR(5,-1)", E("#NUM!")},
        {"FLOOR(0.234,0.01)", N(0.23)},
        {"CEILING(2.05,1)", N(3.0)},
        {"CEILING(2.3,1)", N(3.0)},
        {"CEILING(-2.5,2)", N(-2.0)},
        {"CEILING(-2.5,-2)", N(-4.0)},
        {"CEILING(4.42,0.05)", N(4.45)},
        {"CEILING.PRECISE(4.3)", N(5.0)},
        {"CEILING.PRECISE(-4.3)", N(-4.0)},
        {"CEILING.PRECISE(4.3,-2)", N(6.0)},
        {"FLOOR.PRECISE(-3.2,-1)", N(-4.0)},
        {"FLOOR.PRECISE(3.2)", N(3.0)},
        {"ISO.CEILING(4.3,2)", N(6.0)},
        {"POWER(2,10)", N(1024.0)},
        {"POWER(-8,2)", N(64.0)},
        {"POWER(4,0.5)", N(2.0)},
        {"POWER(-8,1/3)", E("#NUM!")},
        {"RADIANS(180)", N(3.141592653589793)},
        {"DEGREES(PI())", N(180.0)},
        {"QUOTIENT(7,2)", N(3.0)},
        {"QUOTIENT(-7,2)", N(-3.0)},
        {"SUM(1,2,3)", N(6.0)},
        {"SUM(1.5,-2.25)", N(-0.75)},
        {"AVERAGE(1,2,3,4)", N(2.5)},
        {"MIN(4,-2,7)", N(-2.0)},
        {"MAX(-5,-3)", N(-3.0)},
        {"PRODUCT(2,3,4)", N(24.0)},
        {"PRODUCT(0.5,8)", N(4.0)},
        {"STDEV(2,4,4,4,5,5,7,9)", N(2.138089935299395)},
        {"STDEVP(2,4,4,4,5,5,7,9)", N(2.0)},
        {"VAR(1,2,3,4)", N(1.6666666666666667)},
        {"VARP(1,2,3,4)", N(1.25)},
        {"STDEV.S(1,3,5)", N(2.0)},
        {"STDEV.P(1,3,5)", N(1.632993161855452)},
        {"VAR.S(1,3,5,8)", N(8.916666666666666)},
        {"VAR.P(1,3,5,8)", N(6.6875)},
        {"MEDIAN(4,1,3,2)", N(2.5)},
        {"MEDIAN(5,1,3)", N(3.0)},
        {"MODE(1,2,2)", N(2.0)},
        {"MODE.SNGL(4,4,1,9)", N(4.0)},
        {"AVEDEV(4,5,6,7,5,4,3)", N(1.0204081632653061)},
        {"DEVSQ(4,5,8,7,11,4,3)", N(48.0)},
        {"GEOMEAN(4,5,8,7,11,4,3)", N(5.476986969656962)},
        {"HARMEAN(4,5,8,7,11,4,3)", N(5.028375962061728)},
        {"SUMSQ(3,4)", N(25.0)},
        {"KURT(3,4,5,2,3,4,5,6,4,7)", N(-0.15179963720841538)},
        {"SKEW(3,4,5,2,3,4,5,6,4,7)", N(0.3595430714067974)},
        {"LARGE(5,1)", N(5.0)},
        {"SMALL(5,1)", N(5.0)},
        {"PERCENTILE(7,0.3)", N(7.0)},
        {"QUARTILE(7,2)", N(7.0)},
        {"STANDARDIZE(42,40,1.5)", N(1.3333333333333333)},
        {"FISHER(0.75)", N(0.9729550745276566)},
        {"FISHERINV(0.972955)", N(0.7499999673941484)},
        {"AVERAGEA(2,4,TRUE)", N(2.3333333333333335)},
        {"MAXA(-1,FALSE)", N(0.0)},
        {"MINA(5,TRUE)", N(1.0)},
        {"STDEVA(1,3,TRUE)", N(1.1547005383792517)},
        {"STDEVPA(1,3,TRUE)", N(0.9428090415820634)},
        {"VARA(1,3,TRUE)", N(1.3333333333333335)},
        {"VARPA(1,3,TRUE)", N(0.888888888888889)},
        {"SUBTOTAL(9,1,2)", N(3.0)},
        {"SUBTOTAL(1,4,8)", N(6.0)},
        {"SUBTOTAL(104,4,8)", N(8.0)},
        {"AGGREGATE(9,0,1,2)", N(3.0)},
        {"AGGREGATE(4,0,3,7)", N(7.0)},
        {"COUNT(1,2,\"a\")", N(2.0)},
        {"NPV(0.1,100,100)", N(173.55371900826447)},
        {"NPV(0.08,-1000,300,400,500)", N(16.323542970903475)},
        {"PV(0.05,10,-100)", N(772.1734929184819)},
        {"PV(0.05/12,60,-500,0,1)", N(26605.750466805093)},
        {"FV(0.06/12,10,-200,-500,1)", N(2581.4033740601362)},
        {"FV(0.05,10,-100)", N(1257.7892535548842)},
        {"FV(0,10,-100,-1000)", N(2000.0)},
        {"NPER(0.12/12,-100,-1000,10000,1)", N(59.67386567429457)},
        {"NPER(0.01,-100,1000)", N(10.58864445942323)},
        {"PMT(0.08/12,10,10000)", N(-1037.0320893591643)},
        {"PMT(0,10,1000)", N(-100.0)},
        {"PMT(0.05,12,-1000,0,1)", N(107.45277144839555)},
        {"RATE(12,-100,1000)", N(0.029228540769133747)},
        {"RATE(48,-200,8000)", N(0.007701472488202071)},
        {"IPMT(0.1/12,1,36,8000)", N(-66.66666666666667)},
        {"IPMT(0.1,3,3,8000)", N(-292.4471299093658)},
        {"IPMT(0.05,2,10,1000,0,1)", N(-43.833115477835406)},
        {"PPMT(0.1/12,1,24,2000)", N(-75.62318600836667)},
        {"PPMT(0.08,10,10,200000)", N(-27598.053462421354)},
        {"ISPMT(0.1,1,3,300)", N(-20.000000000000004)},
        {"SLN(30000,7500,10)", N(2250.0)},
        {"SYD(1000,100,5,1)", N(300.0)},
        {"SYD(30000,7500,10,10)", N(409.09090909090907)},
        {"DDB(2400,300,10,1)", N(480.0)},
        {"DDB(2400,300,10,2,1.5)", N(306.0)},
        {"DB(1000000,100000,6,1,7)", N(186083.33333333334)},
        {"DB(1000000,100000,6,2,7)", N(259639.41666666666)},
        {"DATE(2020,13,1)", N(44197)},
        {"DATE(2020,3,0)", N(43890)},
        {"DATE(2024,2,29)", N(45351)},
        {"DATE(2021,-1,15)", N(44150)},
        {"TIME(13,30,0)", N(0.5625)},
        {"TIME(0,0,1)", N(1.1574074074074073e-05)},
        {"TIME(0,-1,0)", E("#NUM!")},
        {"NETWORKDAYS(DATE(2023,3,15),DATE(2023,3,28))", N(10.0)},
        {"NETWORKDAYS(DATE(2023,1,1),DATE(2023,12,31))", N(260.0)},
        {"NETWORKDAYS(DATE(2023,3,15),DATE(2023,3,28),DATE(2023,3,17))", N(9.0)},
        {"WORKDAY(DATE(2023,3,17),1)", N(45005)},
        {"WORKDAY(DATE(2023,3,15),5,DATE(2023,3,17))", N(45008)},
        {"WORKDAY(DATE(2023,3,15),-10)", N(44986)},
        {"WORKDAY(DATE(2023,3,18),0)", N(45003)},
        {"LEN(\"abc\")", N(3.0)},
        {"LEN(\"\")", N(0.0)},
        {"LEFT(\"abcdef\",2)", S("ab")},
        {"LEFT(\"abc\")", S("a")},
        {"RIGHT(\"abc\",10)", S("abc")},
        {"RIGHT(\"abcdef\",3)", S("def")},
        {"MID(\"abcdef\",2,3)", S("bcd")},
        {"MID(\"abcdef\",7,2)", S("")},
        {"UPPER(\"abc\")", S("ABC")},
        {"LOWER(\"ABC\")", S("abc")},
        {"PROPER(\"this is a TITLE\")", S("This Is A Title")},
        {"CONCATENATE(\"a\",\"b\",\"c\")", S("abc")},
        {"CONCATENATE(\"x\",1)", S("x1")},
        {"REPT(\"ab\",3)", S("ababab")},
        {"REPT(\"ab\",0)", S("")},
        {"EXACT(\"Word\",\"word\")", B(false)},
        {"EXACT(\"w\",\"w\")", B(true)},
        {"SUBSTITUTE(\"aaa\",\"aa\",\"b\")", S("ba")},
        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", S("a+b+c")},
        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", S("a-b+c")},
        {"REPLACE(\"abcdef\",3,2,\"XY\")", S("abXYef")},
        {"REPLACE(\"abc\",10,1,\"X\")", S("abcX")},
        {"FIND(\"c\",\"abcabc\",4)", N(6.0)},
        {"FIND(\"B\",\"abc\")", E("#VALUE!")},
        {"SEARCH(\"B\",\"abc\")", N(2.0)},
        {"SEARCH(\"cd\",\"abcdef\",2)", N(3.0)},
        {"CHAR(65)", S("A")},
        {"CODE(\"A\")", N(65.0)},
        {"CODE(\"abc\")", N(97.0)},
        {"VALUE(\"123.5\")", N(123.5)},
        {"ROMAN(1994)", S("MCMXCIV")},
        {"ROMAN(499)", S("CDXCIX")},
        {"T(\"abc\")", S("abc")},
        {"T(5)", S("")},
        {"N(7)", N(7.0)},
        {"TYPE(\"a\")", N(2.0)},
        {"TYPE(1)", N(1.0)},
        {"TYPE(TRUE)", N(4.0)},
        {"ERROR.TYPE(NA())", N(7.0)},
        {"ERROR.TYPE(5)", E("#N/A")},
        {"ISNUMBER(1)", B(true)},
        {"ISNUMBER(\"1\")", B(false)},
        {"ISTEXT(\"a\")", B(true)},
        {"ISERR(NA())", B(false)},
        {"ISERROR(NA())", B(true)},
        {"ISNA(NA())", B(true)},
        {"ISNA(1)", B(false)},
        {"ISLOGICAL(TRUE)", B(true)},
        {"ISNONTEXT(1)", B(true)},
        {"IF(1>2,5)", B(false)},
        {"IF(TRUE,1,1/0)", N(1.0)},
        {"IF(0,\"a\",\"b\")", S("b")},
        {"AND(TRUE,FALSE)", B(false)},
        {"AND(1,2)", B(true)},
        {"OR(FALSE,0)", B(false)},
        {"OR(FALSE,1)", B(true)},
        {"NOT(0)", B(true)},
        {"CHOOSE(2,\"a\",\"b\")", S("b")},
        {"CHOOSE(3,\"a\",\"b\")", E("#VALUE!")},
        {"IFERROR(3,5)", N(3.0)},
    });
}

TEST(FormulaEvaluate, OperatorsAndConversions) {
    // Negation binds tighter than the power, so -2^2 is 4, and powers group from the left: 2^3^2
    // is 8^2, or 64. With two faulty operands the left one decides, so 1/0+NA() is #DIV/0!. Text
    // that reads as a number is converted for arithmetic but not for comparison: "3"+1 is 4, while
    // any text here ranks above a number. Results beyond the range of a double give #NUM! and not
    // infinity.
    CheckAll({
        {"1+2*3", N(7)},
        {"(1+2)*3", N(9)},
        {"5/0", E("#DIV/0!")},
        {"1+NA()", E("#N/A")},
        {"1/0+NA()", E("#DIV/0!")},
        {"0^0", N(1)},
        {"2^-1", N(0.5)},
        {"-2^2", N(4)},
        {"(-8)^2", N(64)},
        {"(-8)^3", N(-512)},
        {"(-8)^(1/3)", E("#NUM!")},
        {"0^-1", E("#DIV/0!")},
        {"10^400", E("#NUM!")},
        {"1E300*1E300", E("#NUM!")},
        {"TRUE+1", N(2)},
        {"\"3\"+1", N(4)},
        {"\"abc\"+1", E("#VALUE!")},
        {"\"abc\"<1", B(false)},
        {"\"abc\">1", B(true)},
        {"TRUE=\"x\"", B(true)},
        {"\"A\"=\"a\"", B(true)},
        {"\"a\"<\"b\"", B(true)},
        {"\"ab\"<\"abc\"", B(true)},
        {"-\"2\"", N(-2)},
        {"50%", N(0.5)},
        {"+\"x\"", S("x")},
        {"1&2", S("12")},
        {"TRUE&1", S("TRUE1")},
        {"1.5&\"\"", S("1.5")},
        {"1<2=TRUE", B(true)},
        {"2^3^2", N(64)},
        {"rect1.x*2", N(42)},
    });
}

// Results the plain rules would get wrong; each is the spreadsheet answer.
TEST(FormulaEvaluate, SpreadsheetAnswers) {
    // MOD takes the sign of the divisor and FMOD that of the dividend: for -7 and 3 they give 2
    // and -1. A text may have 32767 characters: REPT("ab",16383) makes 32766 and passes, while
    // 16384 repeats make 32768 and fail. The rows that start with "1+" put an operand below a call
    // with a wrong argument count or an unsupported mode; the sum has to receive the call's error
    // and not a misplaced operand.
    CheckAll({
        {"INT(-2.5)", N(-3)},
        {"ROUND(0.125,2)", N(0.13)},
        {"ROUND(2.5,0)", N(3)},
        {"ROUND(1,21)", E("#VALUE!")},
        {"FLOOR(2.95,1)", N(2)},
        {"FLOOR(5,0)", E("#DIV/0!")},
        {"CEILING(2.05,1)", N(3)},
        {"PROPER(\"2-way street\")", S("2-Way Street")},
        {"PROPER(\"76BudGet\")", S("76Budget")},
        {"PROPER(\"åsa ÖBERG\")", S("Åsa Öberg")},
        {"UPPER(\"åäö\")", S("ÅÄÖ")},
        {"CLEAN(\"a b\"&CHAR(9)&\"c\"&CHAR(10))", S("a bc")},
        {"NETWORKDAYS(DATE(2023,3,28),DATE(2023,3,15))", N(-10)},
        {"NETWORKDAYS(1,14)", N(10)},
        {"WORKDAY(DATE(2023,3,17),1)", N(45005)},
        {"TIME(25,0,0)", N(1.0 / 24)},
        {"TIME(0,-1,0)", E("#NUM!")},
        {"ODD(2.5)", N(3)},
        {"MOD(-7,3)", N(2)},
        {"FMOD(-7,3)", N(-1)},
        {"FMOD(7.5,2)", N(1.5)},
        {"ISERR(NA())", B(false)},
        {"ISERR(1/0)", B(true)},
        {"ATAN2(-1,0)", N(M_PI)},
        {"1+2*SUBTOTAL(12,1)", E("#VALUE!")},
        {"3+SUBTOTAL(12,1)*0+1", E("#VALUE!")},
        {"TEXT(1,\"0\")", E("#VALUE!")},
        {"PERCENTILE.INC(1,0.5)", E("#N/A")},
        {"DAY(1)", E("#N/A")},
        {"MYFUNC(1,2)", E("#N/A")},
        {"1+LEFT()", E("#VALUE!")},
        {"1+ROUND(1)", E("#VALUE!")},
        {"1+DB(1000,100)", E("#VALUE!")},
        {"1+PPMT(0.1)", E("#VALUE!")},
        {"1+PV(0.1,2)", E("#VALUE!")},
        {"1+FV(0.1,2)", E("#VALUE!")},
        {"1+NPER(0.1,2)", E("#VALUE!")},
        {"LEN(REPT(\"ab\",16383))", N(32766)},
        {"REPT(\"ab\",16384)", E("#VALUE!")},
        {"REPT(\"x\",2000000000)", E("#VALUE!")},
        {"LEN(REPT(\"x\",32767)&\"y\")", E("#VALUE!")},
    });
}

TEST(FormulaEvaluate, EdgeCasesOfTheFunctions) {
    // In SUM and OR the last argument decides between two faults or answers: SUM(1/0,NA()) is
    // #N/A, OR(TRUE,NA()) is #N/A, but OR(NA(),TRUE) is TRUE. SUM takes only the number from 1,
    // TRUE and "2". DDB(1000,100,2,1) would be 1000 at the rate 2/2, but stops at cost less
    // salvage, 900, which leaves 0 for the second period. The ACCRINT row is 1000*0.1*73/365, or
    // 20. AGGREGATE with option 6 skips the error among its values.
    CheckAll({
        {"IF(\"x\",1,2)", E("#VALUE!")},
        {"IF(TRUE,1,1/0)", N(1)},
        {"MID(\"abcdef\",0,2)", S("ab")},
        {"LEFT(\"abc\",-1)", S("")},
        {"CODE(\"\")", E("#VALUE!")},
        {"CHAR(65601)", E("#VALUE!")}, // one UTF-16 unit: 1 to 65535, no wrapping
        {"TRIM(\"  a  b  \")", S("a  b")},
        {"T(5)", S("")},
        {"N(TRUE)", N(0)},
        {"NOT(\"abc\")", E("#VALUE!")},
        {"SUM(1,TRUE,\"2\")", N(1)},
        {"STDEV(1,TRUE,\"2\",\"x\")", N(0.5773502691896258)},
        {"AVERAGE(\"a\")", E("#DIV/0!")},
        {"AVERAGEA(\"a\",\"b\")", N(0)},
        {"SUM(1,NA(),2)", E("#N/A")},
        {"SUM(1/0,NA())", E("#N/A")},
        {"STDEVP(5)", E("#DIV/0!")},
        {"VARP(5)", N(0)},
        {"VAR(5)", E("#DIV/0!")},
        {"MODE(3,1,3,1)", N(1)},
        {"MODE(1,2)", E("#N/A")},
        {"PERCENTILE(7,1.2)", E("#NUM!")},
        {"QUARTILE(7,5)", E("#NUM!")},
        {"QUARTILE(7,2.9)", N(7)},
        {"TRIMMEAN(5,0.2)", N(5)},
        {"TRIMMEAN(5,1)", E("#NUM!")},
        {"LARGE(5,2)", E("#NUM!")},
        {"LARGE(5,0)", E("#VALUE!")},
        {"HARMEAN(0)", E("#NUM!")},
        {"HARMEAN(\"a\")", E("#N/A")},
        {"GEOMEAN(\"a\")", E("#NUM!")},
        {"PROB(2,0.5,1,3)", N(0.5)},
        {"PROB(2,1.5,1,3)", E("#NUM!")},
        {"SUBTOTAL(109,1,2)", N(3)},
        {"AGGREGATE(14,0,5)", E("#VALUE!")},
        {"AGGREGATE(9,8,1)", E("#VALUE!")},
        {"AGGREGATE(9,6,1,NA())", N(1)},
        {"AGGREGATE(18,0,1,2)", E("#N/A")},
        {"PERCENTILE.EXC(1,0.5)", E("#N/A")},
        {"PV(0.05,0,100)", E("#DIV/0!")},
        {"RATE(12.5,-100.5,1000)", N(0.03006321623355261)},
        {"RATE(12.6,-100.5,1000)", N(0.04057281541975176)},
        {"DDB(1000,100,2,1)", N(900)},
        {"DDB(1000,100,2,2)", N(0)},
        {"DDB(1000,100,5,6)", E("#NUM!")},
        {"VDB(1000,100,5,0,1)", N(400)},
        {"DB(1000,100,1,1)", E("#VALUE!")},
        {"DB(1000000,100000,6,7,7)", N(15845.098473848343)},
        {"DB(1000,1,2000000000,2000000000)", N(0)},
        {"DATE(2020,-2147483647,1)", E("#NUM!")},
        {"ACCRINT(1,1,30,0.1,1000,3)", E("#NUM!")},
        {"ACCRINT(DATE(2023,1,1),1,DATE(2023,1,1)+73,0.1,1000,1,3)", N(20)},
        {"DATE(-1,1,1)", E("#NUM!")},
        {"MIRR(1,0.1,0.1)", E("#VALUE!")},
        {"NETWORKDAYS(3,-5)", E("#VALUE!")},
        {"NETWORKDAYS.INTL(1,2)", E("#N/A")},
        {"SEARCH(\"a*\",\"abc\")", E("#VALUE!")},
        {"SEARCH(\"\",\"abc\")", E("#VALUE!")},
        {"SUBSTITUTE(\"aaa\",\"aa\",\"b\",2)", S("ab")},
        {"SUBSTITUTE(\"abc\",\"x\",\"y\")", S("abc")},
        {"ROMAN(10,3)", S("X")},
        {"ROMAN(0)", S("")},
        {"CHOOSE(1.9,\"a\",\"b\")", S("a")},
        {"AND(TRUE,\"x\")", E("#VALUE!")},
        {"OR(TRUE,NA())", E("#N/A")},
        {"OR(NA(),TRUE)", B(true)},
        {"ERROR.TYPE(1/0)", N(2)},
        {"IFERROR(1/0,5)", N(5)},
        {"CONCATENATE(\"a\",1.5,TRUE,NA())", S("a1.5TRUE")},
        {"DATEVALUE(\"2024-02-29\")", N(45351)},
        {"TIMEVALUE(\"13:30\")", N(0.5625)},
        {"VALUE(\"12:00\")", N(0.5)},
        {"FIXED(1234.5,1)", S("1,234.5")},
        {"FIXED(1234.5,1,TRUE)", S("1234.5")},
        {"FIXED(1234.5,1,FALSE)", S("1,234.5")},
        {"FIXED(-1234.567,-2)", S("-1,200")},
        {"HYPERLINK(\"http://x\",\"name\")", S("name")},
        {"ISBLANK(1)", B(false)},
        {"SQRT(-1)", E("#NUM!")},
        {"LN(0)", E("#NUM!")},
    });
}

TEST(FormulaEvaluate, ByteCodeFaultsThrow) {
    // Works without an error manager, so faults in the byte code must come out as exceptions.
    TXLSFormulaEvaluator ev(nullptr);
    // Takes the bytes by value, so the buffer lives until the evaluation has ended.
    auto run = [&ev](std::vector<uint8_t> code) {
        ev.Evaluate(0, 0, 0, code.data(), static_cast<int32_t>(code.size()));
    };
    auto message = [&run](std::vector<uint8_t> code) -> std::string {
        try {
            run(std::move(code));
        } catch (const QvGDIException& e) {
            return e.what();
        }
        // Differs from each message expected below, so code that is accepted by mistake shows up
        // as a mismatch.
        return "no exception";
    };
    EXPECT_EQ(message({0x00}), "Illegal ptgs");
    EXPECT_EQ(message({0x89, 1, 0, 0, 0, 0x80, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}), "Invalid ptgs: 80");
    // An operator on an empty stack and one with a single operand are told apart by their
    // messages, here and in the next check.
    EXPECT_EQ(message({0x03}), "Missing operand in expression.");
    EXPECT_EQ(message({0x89, 1, 0, 0, 0, 0x03}), "Empty stack");
    // Empty code has no result to return, which is reported like a missing operand and does not
    // give 0.
    EXPECT_EQ(message({}), "Empty stack");
    // The number token needs 5 bytes and has 3. In the next check the text claims 5 characters, or
    // 10 bytes, and brings one. Both must be refused before anything is read past the end of the
    // code.
    EXPECT_EQ(message({0x89, 1, 0}), "Invalid ptgs: 89");
    EXPECT_EQ(message({0x8A, 5, 0, 'a', 0}), "Invalid ptgs: 8A");
}

// The fast path for numbers and truth values gives what the general interpreter gives.
TEST(FormulaEvaluate, FastPathAgreesWithTheInterpreter) {
    // Chosen for the borders: 0 for divisions and logarithms, a negative number for roots and
    // powers, truth values for conversions, and 1E308 because a sum or product with it soon
    // overflows.
    const std::vector<std::string> atoms = {"1",   "2.5",  "0",     "-3",    "a.x",
                                            "a.y", "TRUE", "FALSE", "1E308", "PI()"};
    const std::vector<std::string> ops = {"+", "-", "*", "/", "^", "<", "<=", "=", ">=", ">", "<>"};
    const std::vector<std::string> funcs = {"SQRT", "LN", "INT", "ABS", "SIN", "ACOS", "SIGN"};
    const std::vector<std::string> funcs2 = {"MOD", "FMOD", "POWER",   "ATAN2", "MAX",
                                             "MIN", "SUM",  "AVERAGE", "IF"};
    std::mt19937 rng(7);
    // A std::function because the generator calls itself, which a plain lambda cannot do by name.
    std::function<std::string(int)> gen = [&](int depth) -> std::string {
        // From depth 4 on only atoms are produced, which ends the recursion. Above that, two of
        // the six draws give an atom as well.
        int k = depth > 3 ? 0 : static_cast<int>(rng() % 6);
        switch (k) {
        case 0:
        case 1:
            return atoms[rng() % atoms.size()];
        case 2:
            // The operands of + may be evaluated in either order, so the random draws, and with
            // them the texts, can differ between compilers in spite of the fixed seed. The failure
            // output therefore names the text.
            return "(" + gen(depth + 1) + ops[rng() % ops.size()] + gen(depth + 1) + ")";
        case 3:
            return funcs[rng() % funcs.size()] + "(" + gen(depth + 1) + ")";
        case 4:
            return "-" + gen(depth + 1) + (rng() % 2 ? "%" : "");
        default:
            return funcs2[rng() % funcs2.size()] + "(" + gen(depth + 1) + "," + gen(depth + 1) +
                   ")";
        }
    };
    // Each document has its own values, so the same text compiles to different addresses in the
    // two; both maps are filled alike below.
    TFormulaDoc fast, slow;
    slow.Evaluator.SetFastPath(false);
    for (TFormulaDoc* d : {&fast, &slow}) {
        d->Values["a.x"] = 0.5;
        d->Values["a.y"] = -2;
    }
    for (int n = 0; n < 3000; ++n) {
        std::string text = gen(0);
        TXLSFormulaValue a = fast.Eval(text), b = slow.Eval(text);
        // The drawing's path, with the program kept in the formula, gives the same number.
        TQvGDIFormula f = fast.Compile(text);
        std::optional<double> seam = fast.Evaluator.EvaluateNumber(f);
        // A number comes back exactly when the general result is a number; a truth value or an
        // error gives an empty result, not a 0 or 1.
        ASSERT_EQ(seam.has_value(), b.ValType == xfvtFloat) << text;
        if (seam) {
            ASSERT_EQ(*seam, b.vFloat) << text;
        }
        ASSERT_EQ(a.ValType, b.ValType) << text;
        if (a.ValType == xfvtFloat) {
            // Compared without a tolerance: both ways must do the same arithmetic in the same
            // order, down to the last bit.
            ASSERT_EQ(a.vFloat, b.vFloat) << text;
        } else if (a.ValType == xfvtBoolean) {
            ASSERT_EQ(a.vBool, b.vBool) << text;
        } else if (a.ValType == xfvtError) {
            ASSERT_EQ(a.vErr, b.vErr) << text;
        }
    }
}

// Steps whose numbers overflow, and the steps after them that could hide it, give what the
// general interpreter gives.
TEST(FormulaEvaluate, FastPathAgreesWhereNumbersOverflow) {
    // No expected results are listed, since the evaluator with the fast path switched off supplies
    // them. The later step is what matters: in plain floating point 1/(1E308*10) would be 0 and
    // ATAN of it about 1.57, so an overflow could vanish before the end. The IF rows place the
    // overflow in the condition, in the chosen branch and in the branch passed over.
    const char* texts[] = {
        "1E308*10",
        "1E308*10-1E308*10",
        "0*(1E308*10)",
        "1/(1E308*10)",
        "(1E308*10)>1",
        "(1E308*10)=(1E308*10)",
        "IF(1E308*10,1,2)",
        "IF(0,1E308*10,2)",
        "IF(1,2,1E308*10)",
        "IF(1,1E308*10,2)",
        "MIN(1E308*10,1)",
        "MAX(1,-1E308*10)",
        "ATAN(1E308*10)",
        "SIGN(-1E308*10)",
        "EXP(-1E308*10)",
        "SUM(1E308,1E308)",
        "SUM(1E308,1E308)-1E308",
        "AVERAGE(1E308,1E308)",
        "-(1E308*10)%",
        "(1E308*10)^0",
        "POWER(1E308*10,0)",
        "MOD(1E308*10,2)",
        "FMOD(2,1E308*10)",
        "ATAN2(1E308*10,1)",
        "EXP(1000)*0",
        "1E308+1E308-1E308",
        "a.x/0",
        "IF(a.x>0,1)+1",
        "IF(a.x,TRUE,1)",
        "IF(a.x<0,1)",
        "SQRT(-a.x)",
        "LN(0)",
        "c.nan",
        "c.inf*0",
        "IF(1,2,c.nan)",
        "IF(c.nan,1,2)",
        "1/c.inf",
        "c.inf>1",
        "MIN(c.inf,1)",
        "SUM(c.inf,1)-c.inf",
        // IF of a comparison of values or constants is one step: it gives up as the comparison
        // does, and picks the branch the comparison picks
        "IF(c.nan>1,1,2)",
        "IF(a.x<c.inf,1,2)",
        "IF(a.x>=0.5,c.inf,2)",
        "IF(a.x<>0.5,c.inf,2)",
        "IF(a.x=0.5,1+a.x,c.nan)",
        "IF(1<=a.x,1)",
        "IF(a.x>0,a.x*a.x)*2",
        "IF(TRUE=FALSE,1,2)",
    };
    TFormulaDoc fast, slow;
    slow.Evaluator.SetFastPath(false);
    for (TFormulaDoc* d : {&fast, &slow}) {
        d->Values["a.x"] = 0.5;
        // These two enter through a bound value and not through a calculation, so the check on
        // values that are read is tested apart from the check on results.
        d->Values["c.nan"] = NAN;
        d->Values["c.inf"] = INFINITY;
    }
    for (const char* text : texts) {
        TXLSFormulaValue a = fast.Eval(text), b = slow.Eval(text);
        TQvGDIFormula f = fast.Compile(text);
        std::optional<double> seam = fast.Evaluator.EvaluateNumber(f);
        EXPECT_EQ(seam.has_value(), b.ValType == xfvtFloat) << text;
        // Both conditions are needed because the check above does not stop the test: a mismatch
        // there would otherwise lead to reading an empty result.
        if (seam && b.ValType == xfvtFloat) {
            EXPECT_EQ(*seam, b.vFloat) << text;
        }
        ASSERT_EQ(a.ValType, b.ValType) << text;
        if (a.ValType == xfvtFloat) {
            EXPECT_EQ(a.vFloat, b.vFloat) << text;
        } else if (a.ValType == xfvtBoolean) {
            EXPECT_EQ(a.vBool, b.vBool) << text;
        } else if (a.ValType == xfvtError) {
            EXPECT_EQ(a.vErr, b.vErr) << text;
        }
    }
}

// A compiled formula is decoded once and kept; it still reads its values on every evaluation and
// follows byte code that changes where it lies.
TEST(FormulaEvaluate, FastPathFollowsValuesAndByteCode) {
    TFormulaDoc doc;
    doc.Values["a.x"] = 0.5;
    int reads = 0;
    // Counts the reads and still delivers the current number, so the test can tell a kept program
    // from a kept value.
    doc.Evaluator.SetOnGDIValue([&reads](TQvGDIValue* AValue, double& AResult) {
        ++reads;
        AResult = *reinterpret_cast<double*>(AValue);
    });
    TQvGDIFormula f = doc.Compile("a.x*a.x+a.x");
    auto eval = [&](const TQvGDIFormula& AFormula) {
        return doc.Evaluator.Evaluate(0, 0, 0, AFormula.FPtgs.data(), AFormula.FPtgsSz).vFloat;
    };
    // 0.5*0.5+0.5; the next evaluation, with 2, has to give 2*2+2 = 6 from the same byte code.
    EXPECT_EQ(eval(f), 0.75);
    EXPECT_EQ(reads, 1); // each bound value once per evaluation
    doc.Values["a.x"] = 2;
    EXPECT_EQ(eval(f), 6);
    // Has the same length as f and differs only in its last operator. Copied over f's bytes, it
    // keeps address and size the same, so a cache that looked at nothing else would still answer 6
    // where 2*2-2 = 2 is right.
    TQvGDIFormula g = doc.Compile("a.x*a.x-a.x");
    // Guards the copy below, which writes into f's buffer without resizing it.
    ASSERT_EQ(g.FPtgsSz, f.FPtgsSz);
    std::copy(g.FPtgs.begin(), g.FPtgs.end(), f.FPtgs.begin());
    EXPECT_EQ(eval(f), 2);
    // A callback that gives nothing gives 0.
    doc.Evaluator.SetOnGDIValue([](TQvGDIValue*, double&) {});
    EXPECT_EQ(eval(f), 0);
    doc.Evaluator.SetOnGDIValue(
        [](TQvGDIValue* AValue, double& AResult) { AResult = *reinterpret_cast<double*>(AValue); });
    // More formulas than the cache has entries, evaluated in turns.
    std::vector<TQvGDIFormula> many;
    // The whole list is built before the first evaluation, because a growing vector moves its
    // formulas.
    for (int i = 0; i < 600; ++i)
        many.push_back(doc.Compile("a.x+" + std::to_string(i)));
    // The second round comes back to formulas whose entries others have pushed out in the
    // meantime; they must be decoded again and not answered with another formula's program.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ(eval(many[i]), 2 + i) << i;
}

// Reading a bound value may evaluate formulas with the same evaluator: the formula being
// evaluated, or byte code at the same address (its first steps); the outer evaluation still gets
// its own result.
TEST(FormulaEvaluate, FastPathAllowsEvaluationWhileReadingValues) {
    TFormulaDoc doc;
    doc.Values["a.x"] = 0.5;
    doc.Values["b.f"] = 0;
    // The entry exists already, so operator[] gives the same address that the resolver binds, and
    // the callback can recognise b.f by its pointer.
    TQvGDIValue* bf = reinterpret_cast<TQvGDIValue*>(&doc.Values["b.f"]);
    TQvGDIFormula outer = doc.Compile("a.x*4+b.f");
    TQvGDIFormula head = doc.Compile("a.x*4");
    // The code of "a.x*4" must be the opening bytes of the longer formula. Evaluating the outer
    // buffer with the shorter size is then a valid formula at the same address.
    ASSERT_TRUE(std::equal(head.FPtgs.begin(), head.FPtgs.end(), outer.FPtgs.begin()));
    int depth = 0, innerSize = 0;
    // Reading b.f in the outer run starts a nested evaluation of the same buffer. If that one
    // reads b.f too, depth is above 0 and it gets 10, which ends the recursion after one level.
    doc.Evaluator.SetOnGDIValue([&](TQvGDIValue* AValue, double& AResult) {
        if (AValue != bf) {
            AResult = *reinterpret_cast<double*>(AValue);
        } else if (depth > 0) {
            AResult = 10;
        } else {
            ++depth;
            AResult = doc.Evaluator.Evaluate(0, 0, 0, outer.FPtgs.data(), innerSize).vFloat;
            --depth;
        }
    });
    auto eval = [&] {
        return doc.Evaluator.Evaluate(0, 0, 0, outer.FPtgs.data(), outer.FPtgsSz).vFloat;
    };
    innerSize = outer.FPtgsSz;
    // The nested run gives 0.5*4+10 = 12, and the outer one adds its own 0.5*4, which makes 14.
    EXPECT_EQ(eval(), 14);
    innerSize = head.FPtgsSz;
    // With the shorter size the nested run gives only 0.5*4 = 2, so the outer result is 2+2.
    EXPECT_EQ(eval(), 4);
    // Repeated because the nested run has just used this address with another size; the outer
    // formula must still find its own program.
    EXPECT_EQ(eval(), 4);
}

// Byte code of more calls than the fast path's program can index (here 22,000 SUMs of
// three bound values, the first 200 of another value) is still evaluated right.
TEST(FormulaEvaluate, FastPathOfAHugeFormulaAgrees) {
    double x = 0.5, y = 2;
    // Writes the token of a bound value by hand: the code byte 0xFD and the eight bytes of the
    // address, lowest first. The compiler is not used, since it refuses formulas far shorter than
    // this one.
    auto ref = [](double& AValue) {
        std::vector<uint8_t> t = {0xFD};
        auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&AValue));
        for (int i = 0; i < 8; ++i)
            t.push_back(uint8_t(bits >> (8 * i)));
        return t;
    };
    std::vector<uint8_t> code;
    for (int k = 0; k < 22000; ++k) {
        for (int i = 0; i < 3; ++i) {
            // The two values make a wrong index visible: a read that wrapped round to the start
            // would find 0.5 in place of 2 and change the total.
            std::vector<uint8_t> t = ref(k < 200 ? x : y);
            code.insert(code.end(), t.begin(), t.end());
        }
        code.insert(code.end(), {0x82, 3, 4, 0}); // SUM with three arguments
        // Adding after each SUM but the first keeps the stack low, with one running total and
        // three arguments at most, so the test is about the length of the code and not the depth
        // of the stack.
        if (k > 0) code.push_back(0x03);          // +
    }
    TXLSFormulaEvaluator fast(nullptr), slow(nullptr);
    slow.SetFastPath(false);
    for (TXLSFormulaEvaluator* ev : {&fast, &slow})
        ev->SetOnGDIValue([](TQvGDIValue* AValue, double& AResult) {
            AResult = *reinterpret_cast<double*>(AValue);
        });
    auto size = int32_t(code.size());
    // A SUM of three times 0.5 is 1.5 and one of three times 2 is 6; 300 and 130,800 make 131,100,
    // which a double holds exactly, so no tolerance is needed.
    EXPECT_EQ(fast.Evaluate(0, 0, 0, code.data(), size).vFloat, 200 * 1.5 + 21800 * 6.0);
    EXPECT_EQ(slow.Evaluate(0, 0, 0, code.data(), size).vFloat, 200 * 1.5 + 21800 * 6.0);
}

TEST(FormulaEvaluate, StackGrowsInStepsAndKeepsItsCapacity) {
    TFormulaDoc doc;
    std::string text = "SUM(";
    // The 200 arguments wait on the stack together until SUM runs, which forces it to grow.
    for (int i = 0; i < 200; ++i)
        text += i ? ",1" : "1";
    text += ")";
    Check(doc.Eval(text), N(200), text);
    EXPECT_EQ(doc.Evaluator.Stack().Capacity(), 254);
    Check(doc.Eval("1"), N(1), "1");
    // The short formula needs one place, but the stack keeps its size, so changing between long
    // and short formulas does not allocate each time.
    EXPECT_EQ(doc.Evaluator.Stack().Capacity(), 254);
}

TEST(FormulaEvaluate, TypedArgumentReads) {
    TValueStack s(nullptr);
    int32_t i;
    std::string t;
    double d;
    s.Push(0.0);
    // Says that one value on the stack is the function's argument; the PopRes calls below count
    // against this number.
    s.SetResult(1);
    // The second argument is the least value allowed, so 0 is refused. The failure itself leaves
    // #VALUE! as the result, and the function has only to return.
    EXPECT_FALSE(s.PopResPosInt(i, 1));
    EXPECT_EQ(s.Peek(0).vErr, errValue);
    s.Clear();
    s.Push(1.9);
    s.SetResult(1);
    EXPECT_TRUE(s.PopResPosInt(i, 1));
    // The fraction is cut off and not rounded: 1.9 counts as 1.
    EXPECT_EQ(i, 1);
    s.Clear();
    s.Push(std::string());
    s.SetResult(1);
    // The false asks for a text that is not empty; the empty one is refused with #VALUE!.
    EXPECT_FALSE(s.PopResStr(t, false));
    EXPECT_EQ(s.Peek(0).vErr, errValue);
    for (double v : {0.5, 2958465.0, 2958465.5}) {
        s.Clear();
        s.Push(v);
        s.SetResult(1);
        // Only the middle value is accepted: 0.5 is too small, and half a day past 2958465 is
        // already too large.
        EXPECT_EQ(s.PopResDateTime(d), v == 2958465.0) << v;
    }
    // Past its arguments a function reads empty values, never the operands below.
    s.Clear();
    s.Push(7.0);
    s.Push(1.0);
    // Two values lie on the stack but only the upper one is the argument, so the second PopRes
    // must give an empty value and leave the 7 alone.
    s.SetResult(1);
    s.PopRes();
    EXPECT_EQ(s.PopRes().ValType, xfvtUnknown);
}

TEST(FormulaEvaluate, ArgumentCountErrorsAreReported) {
    TFormulaDoc doc;
    Check(doc.Eval("LEFT()"), E("#VALUE!"), "LEFT()");
    Check(doc.Eval("SUM(1,2)+ROUND(1,2,3)"), E("#VALUE!"), "ROUND(1,2,3)");
    // The number in brackets is the limit that was broken: LEFT needs at least 1 argument, ROUND
    // takes at most 2. SUM(1,2) in the same formula causes no report.
    EXPECT_EQ(doc.Reports,
              (std::vector<std::string>{"Error 4020: LEFT(1)", "Error 4021: ROUND(2)"}));
}

// Every function with every argument count its route allows, and with one too few and one too
// many, replaces its arguments by exactly one value.
TEST(FormulaEvaluate, EveryFunctionLeavesExactlyOneValue) {
    // One token of each kind, so that functions also meet arguments of a type they do not expect.
    const std::vector<std::vector<uint8_t>> args = {
        {0x89, 2, 0, 0, 0},                   // 2
        {0x1F, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, // 0.5
        {0x8A, 1, 0, 'a', 0},                 // "a"
        {0x1D, 1},                            // TRUE
        {0x1C, 7},                            // #N/A
        {0xF1},                               // missing
        {0x89, 0x40, 0x9C, 0, 0},             // 40000 (a date)
    };
    TXLSFormulaEvaluator ev(nullptr);
    ev.SetFastPath(false); // the stack below the result is the general interpreter's
    for (const TXc12FuncData& f : Xc12Functions()) {
        // Caps the range for functions that take many arguments. SUM allows 1 to 254, and here it
        // is called with 0 to 6.
        int hi = std::min(f.Max, f.Min + 4);
        for (int n = std::max(0, f.Min - 1); n <= hi + 1; ++n) {
            for (std::size_t kind = 0; kind < args.size(); ++kind) {
                // A number the function must not touch: its bytes 0x11 and 0x03 make 3*256+17 =
                // 785.
                std::vector<uint8_t> code = {0x89, 0x11, 0x03, 0, 0}; // sentinel 785 below
                for (int a = 0; a < n; ++a) {
                    // Starts at a different kind in each round and goes on in turn: with kind 5
                    // and three arguments the call gets a missing one, a date and the 2.
                    const auto& arg = args[(kind + a) % args.size()];
                    code.insert(code.end(), arg.begin(), arg.end());
                }
                // Follows the compiler's choice: a function of fixed count called with that count
                // needs no count byte, and any other call carries one. The id goes in low byte
                // first.
                if (n == f.Min && f.Min == f.Max)
                    code.insert(code.end(), {0x81, uint8_t(f.Id), uint8_t(f.Id >> 8)});
                else
                    code.insert(code.end(), {0x82, uint8_t(n), uint8_t(f.Id), uint8_t(f.Id >> 8)});
                TXLSFormulaValue v;
                ASSERT_NO_THROW(v = ev.Evaluate(0, 0, 0, code.data(), int32_t(code.size())))
                    << f.Name << " with " << n;
                ASSERT_EQ(ev.Stack().StackSize(), 0) << f.Name << " with " << n;
                // A function that took one value too many would have removed the 785, and one that
                // took too few would have left an argument on top of it.
                ASSERT_EQ(ev.Stack().Peek(0).vFloat, 785) << f.Name << " with " << n;
                if (v.ValType == xfvtFloat) {
                    // An infinite or undefined number must have been turned into an error before
                    // it is returned.
                    ASSERT_TRUE(std::isfinite(v.vFloat)) << f.Name;
                }
            }
        }
    }
}

TEST(FormulaEvaluate, BoundValuesAndTheirFailures) {
    TFormulaDoc doc;
    doc.Values["a.x"] = 3;
    doc.Values["b.flag"] = 1;
    doc.Values["c.bad"] = NAN;
    TQvGDIValue* flag = reinterpret_cast<TQvGDIValue*>(&doc.Values["b.flag"]);
    doc.Evaluator.SetOnGDIValue([flag](TQvGDIValue* AValue, double& AResult) {
        // The message decides what happens: this text makes the value a #VALUE! error inside the
        // formula, whereas the "broken" thrown further down passes through Evaluate to the caller.
        if (AValue == flag) throw QvGDIException("__TODO__");
        AResult = *reinterpret_cast<double*>(AValue);
    });
    Check(doc.Eval("a.x*2"), N(6), "a.x*2");
    Check(doc.Eval("a.x+b.flag"), E("#VALUE!"), "a.x+b.flag");
    // The failed read is an ordinary error value, so the formula can catch it and go on with 7.
    Check(doc.Eval("IFERROR(b.flag,7)"), N(7), "IFERROR(b.flag,7)");
    // A bound value that is not a number becomes #NUM! instead of spreading through the sum.
    Check(doc.Eval("c.bad+1"), E("#NUM!"), "c.bad+1");
    doc.Evaluator.SetOnGDIValue([](TQvGDIValue*, double&) { throw QvGDIException("broken"); });
    TQvGDIFormula f = doc.Compile("a.x");
    EXPECT_THROW(doc.Evaluator.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz), QvGDIException);
}

TEST(FormulaEvaluate, UserFunctionsGoThroughTheCallback) {
    TFormulaDoc doc;
    doc.Evaluator.SetOnUserFunction([](const std::string& AName, TXLSUserFuncData& AData) {
        // For other names and counts the callback returns without setting a result.
        if (AName == "TWICE" && AData.ArgCount() == 1)
            AData.SetResultAsFloat(2 * AData.GetAsFloat(0));
    });
    Check(doc.Eval("1+TWICE(4)"), N(9), "TWICE");
    // No result from the callback means that the name is unknown, hence #NAME?. Without a callback
    // an unknown function gives #N/A, as the MYFUNC row of the spreadsheet answers shows.
    Check(doc.Eval("OTHER(1,2)"), E("#NAME?"), "OTHER");
    TXLSUserFuncData data;
    // Data without arguments has no index 0, and asking for it throws instead of giving a default.
    EXPECT_THROW(data.GetAsFloat(0), QvGDIException);
}

TEST(FormulaEvaluate, VolatileFunctionsAreMarked) {
    TFormulaDoc doc;
    // A formula without such functions goes first, to show that the mark is not simply set from
    // the start.
    doc.Eval("1+1");
    EXPECT_FALSE(doc.Evaluator.Volatile());
    TXLSFormulaValue v = doc.Eval("RAND()");
    EXPECT_TRUE(doc.Evaluator.Volatile());
    EXPECT_GE(v.vFloat, 0);
    EXPECT_LE(v.vFloat, 1);
    // Depends on the computer's clock: the serial number of the current day has to lie above this
    // one.
    EXPECT_GT(doc.Eval("NOW()").vFloat, 45000);
    EXPECT_EQ(doc.Eval("TODAY()").vFloat, std::floor(doc.Eval("TODAY()").vFloat));
}

// Number text follows the locale: the Swedish decimal comma both ways.
TEST(FormulaLocale, DecimalCommaBothWays) {
    rtl::TFormatSettings sv = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8");
    // Tells by the separator whether the locale could be loaded, and skips on machines that lack
    // it.
    if (sv.DecimalSeparator != ',') GTEST_SKIP() << "sv_SE.UTF-8 is not installed";
    TFormulaDoc doc;
    doc.Evaluator.Stack().SetFormatSettings(sv);
    Check(doc.Eval("1.5&\"\""), S("1,5"), "1.5&\"\"");
    // The formula itself keeps its point and its comma between arguments; only the conversion
    // between text and number follows the locale. Here "1,5" is read as 1.5, and in the next check
    // 1.5 becomes the three characters "1,5".
    Check(doc.Eval("\"1,5\"*2"), N(3), "\"1,5\"*2");
    Check(doc.Eval("LEN(1.5)"), N(3), "LEN(1.5)");
    // With a decimal comma the text "1.5" is no number, and it must not be read as 15 or as 1.5.
    Check(doc.Eval("VALUE(\"1.5\")"), E("#VALUE!"), "VALUE(\"1.5\")");
}

// Run by its own ctest entry with LC_ALL=sv_SE.UTF-8: the evaluator takes the user's settings.
TEST(FormulaLocale, UserSettingsFromTheEnvironment) {
    const char* lc = std::getenv("LC_ALL");
    // The null test has to come first, since a std::string cannot be made from a null pointer.
    if (!lc || std::string(lc) != "sv_SE.UTF-8") GTEST_SKIP() << "needs LC_ALL=sv_SE.UTF-8";
    TQvGDIErrorManager errors;
    TXLSFormulaEvaluator ev(&errors);
    TQvGDIFormula f;
    f.FExpr = "1.5&\"\"";
    // The formula contains no names, so no resolver is passed.
    ASSERT_TRUE(QvGDICompileFormula(&errors, f, nullptr));
    // No format settings are given to this evaluator, so the comma can only come from the
    // environment.
    EXPECT_EQ(ev.EvaluateStr(0, 0, 0, f.FPtgs.data(), f.FPtgsSz), "1,5");
    // Outside strict mode the tokenizer reads the user's separators.
    TXLSTokenizer tokenizer(&errors);
    // Has to precede the parse. With the user's separators "1,5;2" holds two arguments, 1.5 and 2,
    // because the comma is the decimal sign and the semicolon parts them.
    tokenizer.SetStrictMode(false);
    tokenizer.SetFormula("SUM(1,5;2)");
    auto tokens = tokenizer.Parse();
    ASSERT_TRUE(tokens);
    std::vector<std::string> lines;
    tokens->Dump(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"[function] SUM", "[const num] 1.5", "[arg sep]",
                                               "[const num] 2", "[)]"}));
}

TEST(FormulaEngine, RegisteredEngineCompilesAndEvaluates) {
    // Must come before the engine is created, as the checks rely on QvGDICreateFormulaEngine
    // giving back an engine.
    QvGDIRegisterFormulaEngine();
    TQvGDIErrorManager errors;
    std::vector<std::string> reports;
    errors.SetOnError([&](const std::string& s) { reports.push_back(s); });
    auto engine = QvGDICreateFormulaEngine(&errors);
    ASSERT_TRUE(engine);
    double width = 40;
    engine->SetValueEvent(
        [](TQvGDIValue* AValue, double& AResult) { AResult = *reinterpret_cast<double*>(AValue); });
    auto resolver = [&width](const std::string& AName) -> TQvGDIValue* {
        return AName == "rect1.width" ? reinterpret_cast<TQvGDIValue*>(&width) : nullptr;
    };
    TQvGDIFormula f;
    f.FExpr = "rect1.width/2+1";
    ASSERT_TRUE(engine->Compile(&errors, f, resolver));
    EXPECT_EQ(engine->Evaluate(f), 21);
    width = 10;
    // The code holds the address of width and not its value, so the change from 40 to 10 shows
    // without compiling again: 10/2+1 = 6.
    EXPECT_EQ(engine->Evaluate(f), 6);
    f.FExpr = "\"text\"";
    ASSERT_TRUE(engine->Compile(&errors, f, resolver));
    // A text has no numeric value, so the result is empty although the formula compiled and ran.
    EXPECT_FALSE(engine->Evaluate(f).has_value());
    // Too large to encode: reported, not thrown.
    f.FExpr = "1";
    for (int i = 0; i < 10000; ++i)
        f.FExpr += "+1";
    // The engine turns the exception that QvGDICompileFormula raises for such a text into a false
    // result and a report, so its callers need no handler.
    EXPECT_FALSE(engine->Compile(&errors, f, resolver));
    EXPECT_EQ(reports.back(), "Out of memory in Encode Formula");
    // The failed compile must not leave code behind that could still be evaluated to a number.
    EXPECT_FALSE(engine->Evaluate(f).has_value());
}
