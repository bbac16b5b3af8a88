// FIR design by the ideal (sinc) impulse response, truncated to N taps without a window.
#include "graphics/render/QvGDIDigiFilter.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <cmath>
#include <string>

namespace {

// Designs finite-impulse-response filters and runs samples through them. The public design methods
// pass their kind and edges to Design, which checks them, builds the coefficients from SincLow
// terms and clears the delay line. Filter then applies those coefficients to one sample per call,
// so its result depends on the samples fed since that design.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// sin(2 pi f t) / (pi t): the ideal low-pass of cut-off f at offset t; 2f at t = 0.
double SincLow(double f, double t) {
    // The formula below would divide 0 by 0 here; 2f is its limit.
    if (t == 0) return 2 * f;
    return static_cast<double>(std::sin(2 * kPi * f * t) / (kPi * t));
}

void CheckFrequency(const char* ARoutine, double f) {
    // The negated range test also refuses NaN, for which both comparisons are false.
    if (!(f >= 0 && f <= 0.5))
        throw EQvGDIDigiFilter(std::string(ARoutine) + ": frequency " + XmlFloatToStr(f) +
                               " is outside 0 to 0.5 of the sampling rate");
}

} // namespace

void TQvGDIDigiFilterFIR::Lowpass(int32_t M, double f) {
    Design(TKind::Lowpass, M, f, f);
}

void TQvGDIDigiFilterFIR::Highpass(int32_t M, double f) {
    Design(TKind::Highpass, M, f, f);
}

void TQvGDIDigiFilterFIR::Stopband(int32_t M, double f1, double f2) {
    Design(TKind::Stopband, M, f1, f2);
}

void TQvGDIDigiFilterFIR::Passband(int32_t M, double f1, double f2) {
    Design(TKind::Passband, M, f1, f2);
}

void TQvGDIDigiFilterFIR::Design(TKind AKind, int32_t M, double f1, double f2) {
    // The order must match TKind, whose value is the index.
    static const char* const kNames[] = {"Lowpass", "Highpass", "Stopband", "Passband"};
    const char* name = kNames[static_cast<int>(AKind)];
    if (M < 2) return;
    if (M > MaxTaps)
        throw EQvGDIDigiFilter(std::string(name) + ": " + std::to_string(M) + " taps, at most " +
                               std::to_string(MaxTaps) + " allowed");
    CheckFrequency(name, f1);
    CheckFrequency(name, f2);
    bool band = AKind == TKind::Stopband || AKind == TKind::Passband;
    if (band && !(f1 < f2))
        throw EQvGDIDigiFilter(std::string(name) + ": the lower edge must be below the upper");
    if ((AKind == TKind::Highpass || AKind == TKind::Stopband) && M % 2 == 0)
        throw EQvGDIDigiFilter(std::string(name) +
                               ": needs an odd number of taps (gain 1 at half the sampling rate)");
    FTaps = M;
    FCoeff.assign(M, 0.0);
    // M = 5 gives offsets t from -2 to 2, but M = 4 gives -1.5 to 1.5 and never 0, so an even
    // count would lose the all-pass term.
    double centre = (M - 1) / 2.0;
    for (int32_t k = 0; k < M; ++k) {
        double t = k - centre;
        // High-pass and band-stop add an all-pass (1 at t = 0, sin(pi t) = 0 at whole t).
        double allPass = t == 0 ? 1.0 : 0.0;
        switch (AKind) {
        case TKind::Lowpass:
            FCoeff[k] = SincLow(f1, t);
            break;
        case TKind::Highpass:
            // With M = 3 and f1 = 0.25 the coefficients are about -0.318, 0.5 and -0.318.
            FCoeff[k] = allPass - SincLow(f1, t);
            break;
        case TKind::Stopband:
            FCoeff[k] = allPass + SincLow(f1, t) - SincLow(f2, t);
            break;
        case TKind::Passband:
            FCoeff[k] = SincLow(f2, t) - SincLow(f1, t);
            break;
        }
    }
    FBuff.assign(2 * static_cast<size_t>(M), 0.0);
    FPos = 0;
}

double TQvGDIDigiFilterFIR::Filter(double AValue) {
    if (FTaps < 2) return 0;
    // Stepping down keeps older samples at higher indexes. With three taps the first sample goes
    // to 2 and 5 and the window is 2 to 4; the second goes to 1 and 4, and the window 1 to 3
    // starts with it, followed by the first.
    FPos = FPos == 0 ? FTaps - 1 : FPos - 1;
    FBuff[FPos] = AValue;
    FBuff[FPos + FTaps] = AValue;
    // Four partial sums let the compiler keep four multiply-adds in flight.
    const double* x = FBuff.data() + FPos;
    const double* h = FCoeff.data();
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int32_t k = 0;
    for (; k + 4 <= FTaps; k += 4) {
        s0 += h[k] * x[k];
        s1 += h[k + 1] * x[k + 1];
        s2 += h[k + 2] * x[k + 2];
        s3 += h[k + 3] * x[k + 3];
    }
    // Takes the up to three taps left over: 7 taps make one pass of four and three here.
    for (; k < FTaps; ++k)
        s0 += h[k] * x[k];
    return (s0 + s1) + (s2 + s3);
}
