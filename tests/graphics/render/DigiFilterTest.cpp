// FIR filter: linear-phase designs against scipy.signal.firwin, refusals, and filtering
// against scipy.signal.lfilter.
#include "graphics/render/QvGDIDigiFilter.h"

#include "RenderTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One filter design kept as data, so that DesignBy can run it through the C++ filter and Line can
// write the same values as text for the Python oracle. The frequencies are fractions of the sample
// rate, with 0.5 the upper limit. f2 counts only for the two band kinds; the tables put 0 there
// for the others.
struct TDesign {
    std::string kind;
    int32_t n;
    double f1, f2;
};

// Any kind other than the three named is designed as a pass-band, so the strings in the tables
// must be spelt exactly.
void DesignBy(TQvGDIDigiFilterFIR& AFir, const TDesign& d) {
    if (d.kind == "lowpass")
        AFir.Lowpass(d.n, d.f1);
    else if (d.kind == "highpass")
        AFir.Highpass(d.n, d.f1);
    else if (d.kind == "stopband")
        AFir.Stopband(d.n, d.f1, d.f2);
    else
        AFir.Passband(d.n, d.f1, d.f2);
}

// Seventeen significant digits carry a double through text and back unchanged, so both sides
// design from the same cut-off. The number of fields depends on the kind: "highpass 5 0.125" has
// one frequency, a band kind has two.
std::string Line(const TDesign& d) {
    std::ostringstream s;
    s.precision(17);
    s << d.kind << ' ' << d.n << ' ' << d.f1;
    if (d.kind == "stopband" || d.kind == "passband") s << ' ' << d.f2;
    return s.str();
}

} // namespace

TEST(DigiFilter, LowpassIsSymmetricWithAllTaps) {
    TQvGDIDigiFilterFIR fir;
    fir.Lowpass(5, 0.2);
    ASSERT_EQ(fir.Taps(), 5);
    const std::vector<double>& h = fir.Coeff();
    // Tap k is sin(2 pi f m) / (pi m), with m its distance from the centre. For f = 0.2, m = 2
    // gives sin(0.8 pi) / (2 pi) = 0.0935, m = 1 gives sin(0.4 pi) / pi = 0.3027, and the centre
    // takes the limit 2f = 0.4.
    EXPECT_NEAR(h[0], 0.0935489283788639, 1e-15);
    EXPECT_NEAR(h[1], 0.3027306914562629, 1e-15);
    EXPECT_DOUBLE_EQ(h[2], 0.4);
    // The mirrored taps must be equal to the last bit, not merely close.
    EXPECT_EQ(h[3], h[1]);
    EXPECT_EQ(h[4], h[0]);
    fir.Lowpass(4, 0.25); // even: centre between taps 1 and 2
    ASSERT_EQ(fir.Taps(), 4);
    // Taps 1 and 2 lie half a sample from the centre, so m = 0.5 and the value is sin(pi / 4) /
    // (pi / 2), about 0.450.
    EXPECT_NEAR(fir.Coeff()[1], 1 / (std::numbers::pi * 0.5) * std::sin(std::numbers::pi / 4),
                1e-15);
    EXPECT_EQ(fir.Coeff()[0], fir.Coeff()[3]);
    EXPECT_EQ(fir.Coeff()[1], fir.Coeff()[2]);
}

TEST(DigiFilter, RefusedDesignsLeaveTheFilterAsItWas) {
    struct Case {
        TDesign d;
        const char* message;
    } cases[] = {
        {{"highpass", 32, 0.1, 0}, "odd number of taps"},
        {{"stopband", 10, 0.1, 0.2}, "odd number of taps"},
        {{"passband", 11, 0.2, 0.2}, "lower edge"},
        {{"stopband", 11, 0.3, 0.2}, "lower edge"},
        {{"lowpass", 11, 0.7, 0}, "outside 0 to 0.5"},
        {{"lowpass", 11, -0.1, 0}, "outside 0 to 0.5"},
        {{"passband", 11, 0.1, NAN}, "outside 0 to 0.5"},
        {{"lowpass", 4097, 0.1, 0}, "at most 4096"},
        {{"highpass", 1000000000, 0.1, 0}, "at most 4096"},
    };
    // The message text pins which check fires: 1000000000 taps is also an even high-pass, yet the
    // tap limit must be the one reported. NAN has to be refused although every ordered comparison
    // with it is false.
    for (const Case& c : cases) {
        TQvGDIDigiFilterFIR fir;
        // A known three-tap design goes in first, so a refusal that had already touched the
        // coefficients would show in the comparison after the catch.
        fir.Lowpass(3, 0.25);
        std::vector<double> before = fir.Coeff();
        try {
            DesignBy(fir, c.d);
            ADD_FAILURE() << Line(c.d) << " was designed";
        } catch (const EQvGDIDigiFilter& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << Line(c.d) << ": " << e.what();
        }
        EXPECT_EQ(fir.Coeff(), before) << Line(c.d);
    }
    TQvGDIDigiFilterFIR fir;
    fir.Lowpass(1, 0.25); // fewer than two taps: nothing designed
    EXPECT_EQ(fir.Taps(), 0);
    EXPECT_EQ(fir.Filter(1.0), 0.0);
    fir.Lowpass(4096, 0.1);
    EXPECT_EQ(fir.Taps(), 4096);
}

TEST(DigiFilter, ImpulseResponseIsTheCoefficientsAndANewDesignStartsClean) {
    TQvGDIDigiFilterFIR fir;
    EXPECT_EQ(fir.Filter(1.0), 0.0); // before any design
    fir.Highpass(7, 0.15);
    for (int i = 0; i < 5; ++i)
        fir.Filter(100.0 + i); // samples of an earlier run stay out of the next design
    fir.Passband(6, 0.1, 0.3);
    std::vector<double> impulse;
    // Output i is the sum of h[k] * x[i - k], so a single 1 followed by zeros reads out the taps
    // one by one, then zeros once it has passed all six. Samples left from the high-pass run would
    // add to these outputs.
    for (int i = 0; i < 9; ++i)
        impulse.push_back(fir.Filter(i == 0 ? 1.0 : 0.0));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(impulse[i], fir.Coeff()[i]) << i;
    for (int i = 6; i < 9; ++i)
        EXPECT_EQ(impulse[i], 0.0) << i;
}

// Coefficients for odd N from 5 to 101 and several cut-offs equal firwin's with a boxcar
// window and no scaling; even-N high-pass is refused by both.
TEST(DigiFilter, DesignsMatchScipyFirwin) {
    if (!zvtest::HasPythonModule("scipy")) GTEST_SKIP() << "python3-scipy not installed";
    std::vector<TDesign> designs;
    // Steps of 8 from 5 keep n odd, which the high-pass and stop-band designs require.
    for (int32_t n = 5; n <= 101; n += 8) {
        for (double f : {0.05, 0.125, 0.3, 0.45}) {
            designs.push_back({"lowpass", n, f, 0});
            designs.push_back({"highpass", n, f, 0});
        }
        designs.push_back({"passband", n, 0.1, 0.2});
        designs.push_back({"passband", n, 0.02, 0.41});
        designs.push_back({"stopband", n, 0.1, 0.2});
        designs.push_back({"stopband", n, 0.25, 0.48});
    }
    designs.push_back({"lowpass", 32, 0.2, 0});
    designs.push_back({"passband", 16, 0.15, 0.35});
    designs.push_back({"highpass", 32, 0.1, 0});
    fs::path dir = zvtest::FreshDir("firwin");
    std::string in = (dir / "designs.txt").string();
    {
        // The inner scope closes the file, so its contents are flushed before Python reads it.
        std::ofstream f(in);
        for (const TDesign& d : designs)
            f << Line(d) << '\n';
    }
    bool ok = false;
    std::istringstream out(zvtest::RunCommand("/usr/bin/python3 " + zvtest::SourceDir() +
                                                  "/tests/graphics/render/fir_oracle.py design < " +
                                                  in,
                                              &ok));
    ASSERT_TRUE(ok);
    std::string line;
    for (const TDesign& d : designs) {
        // Answers are paired with designs by position alone, one line each, including the refused
        // ones.
        ASSERT_TRUE(std::getline(out, line)) << Line(d);
        TQvGDIDigiFilterFIR fir;
        if (line == "refused") {
            EXPECT_THROW(DesignBy(fir, d), EQvGDIDigiFilter) << Line(d);
            continue;
        }
        DesignBy(fir, d);
        std::istringstream values(line);
        std::vector<double> want;
        double v;
        while (values >> v)
            want.push_back(v);
        ASSERT_EQ(want.size(), fir.Coeff().size()) << Line(d);
        for (size_t k = 0; k < want.size(); ++k)
            ASSERT_NEAR(fir.Coeff()[k], want[k], 1e-12) << Line(d) << " tap " << k;
    }
    // A failed ASSERT returns before this, so the directory then stays behind with the oracle's
    // input.
    fs::remove_all(dir);
}

TEST(DigiFilter, FilterMatchesScipyLfilter) {
    if (!zvtest::HasPythonModule("scipy")) GTEST_SKIP() << "python3-scipy not installed";
    TQvGDIDigiFilterFIR fir;
    fir.Passband(63, 0.05, 0.2);
    std::mt19937_64 rng(47);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> x(100000), y(x.size());
    for (double& v : x)
        v = u(rng);
    // The filter keeps its past samples between calls, so each sample goes in once and in order.
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = fir.Filter(x[i]);
    fs::path dir = zvtest::FreshDir("lfilter");
    // Raw doubles in the machine's byte order, with no header. The temporary stream closes at the
    // end of the statement, so the file is complete before the oracle starts.
    auto write = [](const fs::path& p, const std::vector<double>& v) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
    };
    write(dir / "h.bin", fir.Coeff());
    write(dir / "x.bin", x);
    bool ok = false;
    zvtest::RunCommand("/usr/bin/python3 " + zvtest::SourceDir() +
                           "/tests/graphics/render/fir_oracle.py lfilter " +
                           (dir / "h.bin").string() + " " + (dir / "x.bin").string() + " " +
                           (dir / "y.bin").string(),
                       &ok);
    ASSERT_TRUE(ok);
    // Starts as zeros, so a short result file shows up as differences in the missing samples.
    std::vector<double> want(x.size());
    std::ifstream(dir / "y.bin", std::ios::binary)
        .read(reinterpret_cast<char*>(want.data()), want.size() * sizeof(double));
    double worst = 0;
    for (size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, std::abs(y[i] - want[i]));
    EXPECT_LT(worst, 1e-12);
    fs::remove_all(dir);
}
