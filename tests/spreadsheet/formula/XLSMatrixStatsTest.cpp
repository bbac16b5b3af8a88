// The matrix functions, correlation and regression, and the statistical tests over small
// workbooks built in memory: numbers against numpy and scipy (to 1e-9 relative), errors exactly,
// and the mended rules (pivoting elimination, array arguments, the size limit, LINEST's const
// and stats flags, TREND's shape, T.TEST's tails and types, F.TEST on samples of any sizes).
#include "spreadsheet/formula/XLSMatrix5.h"
#include "spreadsheet/formula/XLSRegression5.h"
#include "tools/xlscalc/CalcCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace xls::test {

namespace {

struct TCase {
    const char* Formula;
    const char* Inputs;
    const char* Expected; // "KIND VALUE" per reported value, joined by " | "
    const char* Area = "";
};

std::vector<std::string> Split(const std::string& AText) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = AText.find(" | ", start);
        parts.push_back(AText.substr(start, bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 3;
    }
}

// Every reported value equals the expected one; numbers to 1e-9 relative.
void ExpectCases(const std::vector<TCase>& ACases) {
    for (const TCase& c : ACases) {
        const auto results = xlscalc::RunCase({"c", c.Inputs, c.Formula, c.Area, 0},
                                              rtl::TFormatSettings::Invariant());
        std::string got;
        for (const auto& r : results)
            got += (got.empty() ? "" : " | ") + std::string(1, r.Kind) + " " + r.Value;
        const auto want = Split(c.Expected);
        const auto have = Split(got);
        bool same = want.size() == have.size();
        for (std::size_t i = 0; same && i < want.size(); ++i) {
            if (want[i] == have[i]) continue;
            same = want[i][0] == 'n' && have[i][0] == 'n';
            if (!same) break;
            const double w = std::stod(want[i].substr(2)), h = std::stod(have[i].substr(2));
            same = std::fabs(w - h) <= 1e-9 * std::fabs(w);
        }
        EXPECT_TRUE(same) << "=" << c.Formula << " with " << c.Inputs << "\n  gives " << got
                          << "\n  want  " << c.Expected;
    }
}

// A 3 x 3 area with an empty cell (C2), a numeric text (A2) and TRUE (B2).
constexpr const char* kMixed3 = "A1=1;B1=2;C1=3;A2=\"2\";B2=TRUE;A3=7;B3=8;C3=10";
// Six pairs: x in A1:A6, y in B1:B6.
constexpr const char* kPairs = "A1=1;A2=2;A3=3;A4=4;A5=5;A6=6;"
                               "B1=2;B2=4.5;B3=5.9;B4=8.2;B5=9.7;B6=12.5";

} // namespace

TEST(XLSMatrix, EliminationAgreesWithNumpy) {
    // numpy: det [[0,2,1],[4,-6,0],[-2,7,3]] = -8; the zero first pivot needs an exchange.
    TXLSMatrix m(3, 3);
    const double rows[3][3] = {{0, 2, 1}, {4, -6, 0}, {-2, 7, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.SetItems(c, r, rows[r][c]);
    double det = 0;
    ASSERT_TRUE(m.Determ(det));
    EXPECT_NEAR(det, -8, 1e-12);
    const auto inv = m.Inverse();
    ASSERT_TRUE(inv);
    // inverse x matrix = identity
    const auto id = m.Mult(*inv);
    ASSERT_TRUE(id);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(id->GetItems(c, r), c == r ? 1 : 0, 1e-12);
    EXPECT_FALSE(TXLSMatrix(2, 3).Determ(det));
    EXPECT_FALSE(TXLSMatrix(2, 3).Inverse());
    EXPECT_FALSE(TXLSMatrix(3, 3).Inverse()); // singular
    EXPECT_FALSE(m.Mult(TXLSMatrix(2, 3)));   // 2 columns against 3 rows
    const auto minor = m.Minor(1, 0);
    ASSERT_TRUE(minor);
    EXPECT_EQ(minor->Cols(), 2);
    EXPECT_EQ(minor->GetItems(1, 1), 3);
    EXPECT_FALSE(m.Minor(3, 0));
    m.Swap(0, 0, 1, 0);
    EXPECT_EQ(m.GetItems(0, 0), 2);
    m.Diag();
    EXPECT_EQ(m.GetItems(2, 2), 1);
    EXPECT_EQ(m.GetItems(1, 2), 0);
}

TEST(XLSMatrix, WorksheetFunctions) {
    ExpectCases({
        // Blank 0, numeric text its number, TRUE 1 (numpy: -3).
        {"MDETERM(A1:C3)", kMixed3, "n -3"},
        {"MDETERM(A1:C2)", kMixed3, "e #VALUE!"},
        {"MDETERM(A1:C3)", "A1=1;B2=#N/A;C3=1", "e #VALUE!"},
        {"MDETERM(5)", "", "e #VALUE!"},
        {"MDETERM(\"x\")", "", "e #VALUE!"},
        // Arrays are taken.
        {"MDETERM({1,2;3,4})", "", "n -2"},
        {"MDETERM({1,2;3,#N/A})", "", "e #VALUE!"},
        {"MMULT({1,2},{3;4})", "", "n 11"},
        {"MMULT(A1:C2,E1:F3)", "A1=1;B1=2;C1=3;A2=4;B2=5;C2=6;E1=7;F1=8;E2=9;F2=10;E3=11;F3=12",
         "n 58 | n 64 | n 139 | n 154", "H1:I2"},
        {"MMULT(A1:C2,A1:C2)", "A1=1", "e #VALUE!"},
        {"MINVERSE(A1:B2)", "A1=1;B1=2;A2=2;B2=4", "e #VALUE!"},
        {"MINVERSE({4,7;2,6})", "", "n 0.6 | n -0.7 | n -0.2 | n 0.4", "D1:E2"},
        {"MINVERSE(A1:C3)", "A1=1;B2=1;C3=1", "n 1 | n 0 | n 0 | n 0 | n 1 | n 0 | n 0 | n 0 | n 1",
         "E1:G3"},
        // Whole columns: a non-square area is refused before it is built; one over ten million
        // elements is #NUM!.
        {"MDETERM(A:A)", "A1=2", "e #VALUE!"},
        {"MDETERM(A:J)", "A1=2", "e #NUM!"},
        {"MMULT(A:A,B1:K1)", "A1=2", "e #NUM!"},
    });
}

TEST(XLSRegression, PairFunctions) {
    ExpectCases({
        // numpy/scipy on the six pairs.
        {"CORREL(A1:A6,B1:B6)", kPairs, "n 0.9962707499518457"},
        {"PEARSON(B1:B6,A1:A6)", kPairs, "n 0.9962707499518457"},
        {"RSQ(B1:B6,A1:A6)", kPairs, "n 0.9925554072096131"},
        {"COVAR(A1:A6,B1:B6)", kPairs, "n 5.866666666666667"},
        {"COVARIANCE.P(A1:A6,B1:B6)", kPairs, "n 5.866666666666667"},
        {"COVARIANCE.S(A1:A6,B1:B6)", kPairs, "n 7.040000000000001"},
        {"SLOPE(B1:B6,A1:A6)", kPairs, "n 2.0114285714285716"},
        {"INTERCEPT(B1:B6,A1:A6)", kPairs, "n 0.09333333333333194"},
        {"FORECAST(7,B1:B6,A1:A6)", kPairs, "n 14.173333333333334"},
        {"STEYX(B1:B6,A1:A6)", kPairs, "n 0.3643650707215288"},
        // Shapes may differ when the cell counts agree: A1:A6 pairs with D1:E3 row by row.
        {"CORREL(A1:A6,D1:E3)",
         "A1=1;A2=2;A3=3;A4=4;A5=5;A6=6;D1=2;E1=4.5;D2=5.9;E2=8.2;D3=9.7;"
         "E3=12.5",
         "n 0.9962707499518457"},
        {"CORREL({1,2,3},{2,4,7})", "", "n 0.9933992677987828"},
        {"CORREL(A1:A3,B1:B4)", kPairs, "e #N/A"},
        {"CORREL(1,2)", "", "e #N/A"},
        // A text or an error leaves its pair out.
        {"CORREL(A1:A4,B1:B4)", "A1=1;A2=2;A3=3;A4=\"x\";B1=2;B2=4;B3=7;B4=100",
         "n 0.9933992677987828"},
        {"CORREL(A1:A4,B1:B4)", "A1=1;A2=2;A3=3;A4=#N/A;B1=2;B2=4;B3=7;B4=100",
         "n 0.9933992677987828"},
        {"CORREL(A1:A3,B1:B3)", "A1=1;A2=2;A3=3;B1=5;B2=5;B3=5", "e #DIV/0!"},
        {"RSQ(A1:A3,B1:B3)", "A1=1;A2=2;A3=3;B1=5;B2=5;B3=5", "e #DIV/0!"},
        {"CORREL(A1:A3,B1:B3)", "A1=\"a\"", "e #DIV/0!"},
        {"COVARIANCE.S(A1,B1)", "A1=1;B1=2", "e #DIV/0!"},
        {"COVARIANCE.P(A1,B1)", "A1=1;B1=2", "n 0"},
        {"SLOPE(B1:B3,A1:A3)", "A1=2;A2=2;A3=2;B1=1;B2=2;B3=3", "e #DIV/0!"},
        {"FORECAST(\"x\",B1:B6,A1:A3)", kPairs, "e #VALUE!"},
        // Mended: three pairs suffice; a straight line gives 0, not a rounding failure.
        {"STEYX(B1:B3,A1:A3)", "A1=1;A2=2;A3=3;B1=1;B2=3;B3=2", "n 1.224744871391589"},
        {"STEYX(B1:B2,A1:A2)", "A1=1;A2=2;B1=1;B2=3", "e #DIV/0!"},
        {"STEYX(B1:B4,A1:A4)", "A1=0.1;A2=0.2;A3=0.3;A4=0.4;B1=0.3;B2=0.6;B3=0.9;B4=1.2", "n 0"},
        {"STEYX(B1:B3,A1:A3)", "A1=1;A2=1;A3=1;B1=1;B2=3;B3=2", "e #DIV/0!"},
        {"STEYX(B1:B3,A1:A3)", "A1=1;A2=2;A3=3;B1=4;B2=4;B3=4", "n 0"},
    });
}

TEST(XLSRegression, LeastSquares) {
    ExpectCases({
        // numpy least squares with the statistics of the fit.
        {"LINEST(B1:B6,A1:A6,TRUE,TRUE)", kPairs,
         "n 2.0114285714285707 | n 0.0933333333333314 | n 0.08709991135370426 | "
         "n 0.339205420741352 | n 0.9925554072096127 | n 0.3643650707215291 | "
         "n 533.3027259684354 | n 4 | n 70.8022857142857 | n 0.5310476190476197",
         "D1:E5"},
        {"LINEST(B1:B6,A1:A6,FALSE,TRUE)", kPairs,
         "n 2.032967032967033 | n 0 | n 0.0344851903585223 | e #N/A | n 0.9985633525353151 | "
         "n 0.3289677495132012 | n 3475.324939073921 | n 5 | n 376.0989010989011 | "
         "n 0.5410989010989015",
         "D1:E5"},
        {"LOGEST(B1:B6,A1:A6,TRUE,TRUE)", kPairs,
         "n 1.4007884742116503 | n 1.8827575358349782 | n 0.04878713268353194 | "
         "n 0.18999858451610024 | n 0.9226670004098828 | n 0.20409121862762647 | "
         "n 47.72436115501692 | n 4 | n 1.9878735780312586 | n 0.1666129020836385",
         "D1:E5"},
        // Without statistics one row; the fit through the origin; the omitted x values 1..n.
        {"LINEST(B1:B6,A1:A6)", kPairs, "n 2.0114285714285707 | n 0.0933333333333314", "D1:E1"},
        {"INDEX(LINEST({1;2;3},{1;2;3.5},FALSE),1)", "", "n 0.898550724637681"},
        {"LINEST(B1:B6)", kPairs, "n 2.0114285714285707 | n 0.0933333333333314", "D1:E1"},
        {"LINEST(B1:B6,,TRUE,FALSE)", kPairs, "n 2.0114285714285707 | n 0.0933333333333314",
         "D1:E1"},
        {"LOGEST(B1:B6,A1:A6,FALSE)", kPairs, "n 1.621013570975333 | n 1", "D1:E1"},
        // Two points: the spread statistics have no degrees of freedom.
        {"LINEST(A1:A2,B1:B2,TRUE,TRUE)", "A1=1;A2=3;B1=1;B2=2",
         "n 2 | n -1 | e #NUM! | e #NUM! | n 1 | e #NUM! | e #NUM! | n 0 | n 2 | n 0", "D1:E5"},
        {"LINEST(A1:A3,B1:B4)", kPairs, "e #REF!"},
        {"LINEST(A1)", kPairs, "e #NUM!"},
        {"LINEST(A1:A3,B1:B3)", "A1=5;A2=5;A3=5;B1=1;B2=2;B3=3", "e #NUM!"},
        {"LINEST(A1:A3,B1:B3)", "A1=1;A2=#DIV/0!;A3=5;B1=1;B2=2;B3=3", "e #DIV/0!"},
        {"LINEST(A1:A3,B1:B3,\"x\")", kPairs, "e #VALUE!"},
        {"LOGEST(A1:A3,B1:B3)", "A1=1;A2=0;A3=5;B1=1;B2=2;B3=3", "e #NUM!"},
        {"GROWTH(A1:A3,B1:B3)", "A1=1;A2=-2;A3=5;B1=1;B2=2;B3=3", "e #NUM!"},
        {"LOGEST(A1:A3,B1:B3)", "A1=1;A2=2;A3=5;B1=1;B2=1;B3=1", "e #NUM!"},
        // TREND and GROWTH: the shape of the new x values.
        {"TREND(B1:B6,A1:A6,{7,8})", kPairs, "n 14.173333333333327 | n 16.184761904761896",
         "D1:E1"},
        {"TREND(B1:B6,A1:A6,C1:C2)",
         "A1=1;A2=2;A3=3;A4=4;A5=5;A6=6;B1=2;B2=4.5;B3=5.9;B4=8.2;"
         "B5=9.7;B6=12.5;C1=7;C2=8",
         "n 14.173333333333327 | n 16.184761904761896", "D1:D2"},
        {"TREND(B1:B6,A1:A6,7,FALSE)", kPairs, "n 14.23076923076923"},
        {"TREND(B1:B3,A1:A3,5)", "A1=1;A2=2;A3=3;B1=4;B2=4;B3=4", "n 4"},
        {"TREND(B1:B3,A1:A3,5)", "A1=2;A2=2;A3=2;B1=4;B2=5;B3=6", "e #DIV/0!"},
        {"TREND(B1:B3,A1:A3)", "A1=1;A2=2;A3=3;B1=2;B2=4;B3=6", "n 2 | n 4 | n 6", "D1:D3"},
        {"GROWTH(B1:B6,A1:A6,{7;8})", kPairs, "n 19.925182703980493 | n 27.910966278297202",
         "D1:D2"},
        {"GROWTH(B1:B3,A1:A3,4,FALSE)", "A1=1;A2=2;A3=3;B1=2;B2=4;B3=8", "n 16"},
    });
}

TEST(XLSRegression, LinEstRefusesLinesWithoutSpread) {
    TLinEstData lf;
    EXPECT_FALSE(LinEst({1, 2, 3}, {4, 4, 4}, lf, true));
    EXPECT_EQ(lf.B1, 0);
    EXPECT_FALSE(LogEst({1, -1, 3}, {1, 2, 3}, lf, false));
    ASSERT_TRUE(LinEst({1, 2, 3}, {1, 2, 3}, lf, true));
    EXPECT_EQ(lf.SSe, 0);
    EXPECT_EQ(lf.F0, 1.7E308);
    EXPECT_EQ(lf.sigma, 0);
}

TEST(XLSStatTests, AgreeWithScipy) {
    const char* ttest = "A1=3.1;A2=4.2;A3=5;A4=2.8;A5=6.1;A6=4.4;B1=4;B2=5.1;B3=6.3;B4=3.5;"
                        "B5=6.9;B6=5.2";
    const char* ztest = "A1=3;A2=6;A3=7;A4=8;A5=6;A6=5;A7=4;A8=2;A9=1;A10=9";
    ExpectCases({
        // Mended: tails and type are honoured, types 2 and 3 on samples of different sizes.
        {"T.TEST({1,2,3,4},{2,4,6,8,10},2,3)", "", "n 0.06913359319239236"},
        {"T.TEST({1,2,3,4},{2,4,6,8,10},2,2)", "", "n 0.07861923505869378"},
        {"TTEST({1,2,3,4},{2,4,6,8,10},1,2)", "", "n 0.03930961752934689"},
        {"T.TEST(A1:A6,B1:B6,2,1)", ttest, "n 0.00013462142380812265"},
        {"T.TEST(A1:A6,B1:B6,1,1)", ttest, "n 6.731071190406133e-05"},
        {"T.TEST(A1:A3,B1:B4,2,1)", ttest, "e #N/A"},
        {"T.TEST(A1:A3,B1:B3,3,2)", "A1=#N/A", "e #NUM!"},
        {"T.TEST(A1:A3,B1:B3,2,0)", "A1=#N/A", "e #NUM!"},
        {"T.TEST(A1:A3,B1:B3,2,2)", "A1=#N/A;B1=1", "e #N/A"},
        {"T.TEST({1},{2,3},2,2)", "", "e #N/A"},
        {"T.TEST({1,1},{2,2},2,2)", "", "e #DIV/0!"},
        {"T.TEST({1,2},{2,3},2,1)", "", "e #DIV/0!"},
        // Mended: a sigma of 1000 is a sigma.
        {"Z.TEST(A1:A10,4)", ztest, "n 0.09057419685136386"},
        {"ZTEST(A1:A10,4,1000)", ztest, "n 0.49861227991145834"},
        {"Z.TEST(A1:A10,6,2)", ztest, "n 0.9226355382573108"},
        {"Z.TEST(A1:A10,5.1)", ztest, "n 0.5"},
        {"Z.TEST(A1:A10,4,0)", ztest, "e #DIV/0!"},
        {"Z.TEST(A1:A10,4,-1)", ztest, "e #NUM!"},
        {"Z.TEST(A1,4)", ztest, "e #DIV/0!"},
        {"Z.TEST(A1,4,1)", ztest, "e #DIV/0!"},
        {"Z.TEST(C1:C5,4)", ztest, "e #N/A"},
        {"Z.TEST(A1:A3,\"x\")", ztest, "e #VALUE!"},
        // Mended: F.TEST compares the numbers of each range, whatever their sizes.
        {"F.TEST(A1:A5,B1:B5)", "A1=6;A2=7;A3=9;A4=15;A5=21;B1=20;B2=28;B3=31;B4=38;B5=40",
         "n 0.6483178467861745"},
        {"FTEST(A1:A5,B1:B7)",
         "A1=6;A2=7;A3=9;A4=15;A5=21;B1=20;B2=28;B3=31;B4=38;B5=40;B6=45;B7=12",
         "n 0.2545843099137286"},
        {"F.TEST({1,2,3},{2,3,4})", "", "n 1"},
        {"F.TEST(A1,B1:B3)", "A1=1;B1=1;B2=2", "e #DIV/0!"},
        {"F.TEST(A1:A3,B1:B3)", "A1=1;B1=1;B2=2;B3=3", "e #NUM!"},
        {"F.TEST(A1:A3,B1:B3)", "A1=1;A2=1;A3=1;B1=1;B2=2;B3=3", "e #N/A"},
        {"F.TEST(1,2)", "", "e #N/A"},
        // Chi-squared: degrees of freedom from the expected range's shape.
        {"CHISQ.TEST(A1:C2,E1:G2)",
         "A1=58;B1=35;C1=7;A2=11;B2=25;C2=14;E1=46;F1=40;G1=14;E2=23;F2=20;G2=7",
         "n 1.877184956402977e-05"},
        {"CHITEST({10,20,30,40},{25,25,25,25})", "", "n 0.00016974243555282632"},
        {"CHISQ.TEST({10;20;30;40},{25;25;25;25})", "", "n 0.00016974243555282632"},
        {"CHISQ.TEST({1,2},{1,2})", "", "n 1"},
        {"CHISQ.TEST({1,2},{0,2})", "", "e #DIV/0!"},
        {"CHISQ.TEST({1,2},{-1,2})", "", "e #NUM!"},
        {"CHISQ.TEST(1,1)", "", "e #N/A"},
        {"CHISQ.TEST({1,2},{1,2,3})", "", "e #N/A"},
    });
}

} // namespace xls::test
