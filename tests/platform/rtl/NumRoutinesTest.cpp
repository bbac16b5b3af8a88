// DB and ACCRINT as both formula engines compute them: the shared routines with each engine's
// own rules passed in (the rounding of DB's rate and the shortest life it takes).
#include "platform/rtl/NumRoutines.h"
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace rtl;

namespace {

double Round3(double x) {
    return std::round(x * 1000) / 1000;
}

double Date(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

TEST(DepreciationDB, PeriodsAndDomain) {
    struct Case {
        double cost, salvage;
        int life, period, months, minLife;
        bool ok;
        double result;
    };
    const Case cases[] = {
        {1000000, 100000, 6, 1, 7, 1, true, 186083.33333333334}, // the first, short year
        {1000000, 100000, 6, 2, 7, 1, true, 259639.41666666666},
        {1000000, 100000, 6, 7, 7, 1, true, 15845.098473848343}, // the rest after the life
        {1000, 0, 5, 1, 12, 1, true, 1000 * Round3(1 - std::pow(0.001 / 1000, 0.2))},
        {1000, 100, 1, 1, 12, 1, true, 900}, // a one-year life where the engine takes it
        {1000, 100, 1, 1, 12, 2, false, 0},  // and where it does not
        {1000, 100, 5, 7, 12, 1, false, 0},  // past the year after the life
        {0, 0, 5, 1, 12, 1, false, 0},
        {100, 1000, 5, 1, 12, 1, false, 0},
        {1000, 100, 5, 1, 13, 1, false, 0},
    };
    for (const Case& c : cases) {
        double r = -1;
        EXPECT_EQ(
            DepreciationDB(c.cost, c.salvage, c.life, c.period, c.months, c.minLife, Round3, r),
            c.ok)
            << c.cost << " " << c.life << " " << c.period;
        if (c.ok)
            EXPECT_NEAR(r, c.result, std::fabs(c.result) * 1e-12) << c.cost << " " << c.period;
        else
            EXPECT_EQ(r, -1); // untouched
    }
}

TEST(DepreciationDB, RateGoesThroughTheEnginesRounding) {
    // 1 - 0.1^(1/6) = 0.3187...: rounded up by one rule and cut by another, the answers differ.
    double up = 0, cut = 0;
    ASSERT_TRUE(DepreciationDB(1000, 100, 6, 1, 12, 1, Round3, up));
    ASSERT_TRUE(DepreciationDB(
        1000, 100, 6, 1, 12, 1, [](double x) { return std::trunc(x * 100) / 100; }, cut));
    EXPECT_DOUBLE_EQ(up, 319);
    EXPECT_DOUBLE_EQ(cut, 310);
}

TEST(AccruedInterest, BasesAndDomain) {
    double r = 0;
    // 30/360 with February's short month: 28 days of 360.
    ASSERT_TRUE(AccruedInterest(Date(2023, 2, 10), Date(2023, 3, 10), 0.1, 1000, 1, 0, r));
    EXPECT_DOUBLE_EQ(r, 100.0 * 28 / 360);
    ASSERT_TRUE(AccruedInterest(Date(2023, 1, 1), Date(2023, 1, 1) + 73, 0.1, 1000, 1, 3, r));
    EXPECT_DOUBLE_EQ(r, 20);
    ASSERT_TRUE(AccruedInterest(Date(2024, 1, 1), Date(2024, 1, 1) + 183, 0.1, 1000, 4, 1, r));
    EXPECT_DOUBLE_EQ(r, 50);
    r = -1;
    EXPECT_FALSE(AccruedInterest(Date(2023, 1, 1), Date(2023, 5, 1), 0.1, 1000, 3, 0, r));
    EXPECT_FALSE(AccruedInterest(Date(2023, 1, 1), Date(2023, 5, 1), 0.1, 1000, 2, 5, r));
    EXPECT_FALSE(AccruedInterest(Date(2023, 1, 1), Date(2023, 5, 1), 0.1, 1000, 2, -1, r));
    EXPECT_FALSE(AccruedInterest(Date(2023, 1, 1), Date(2023, 5, 1), 0, 1000, 2, 0, r));
    EXPECT_FALSE(AccruedInterest(Date(2023, 1, 1), Date(2023, 5, 1), 0.1, 0, 2, 0, r));
    EXPECT_FALSE(AccruedInterest(Date(2023, 5, 1), Date(2023, 5, 1), 0.1, 1000, 2, 0, r));
    EXPECT_EQ(r, -1);
}

} // namespace
