// A small finite-impulse-response filter: windowless sinc designs (low-pass, high-pass,
// band-stop, band-pass) and sample-by-sample filtering through a delay line.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <vector>

// A design the filter refuses (tap count, frequencies, kind): the message says why.
class EQvGDIDigiFilter : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Frequencies are fractions of the sampling rate, 0 to 0.5. Every design has linear phase:
// its N coefficients are symmetric about (N - 1) / 2. A refused design throws EQvGDIDigiFilter
// and leaves the filter as it was; a design with fewer than 2 taps does nothing.
class TQvGDIDigiFilterFIR {
public:
    static constexpr int32_t MaxTaps = 4096;

    void Lowpass(int32_t M, double f);
    // M must be odd: an even symmetric filter has zero gain at half the sampling rate.
    void Highpass(int32_t M, double f);
    // Band-stop between f1 < f2; M must be odd, as for Highpass.
    void Stopband(int32_t M, double f1, double f2);
    // Band-pass between f1 < f2.
    void Passband(int32_t M, double f1, double f2);

    // Feeds one sample and returns the filtered value: the sum of FCoeff[k] times the k-th
    // newest sample (0 before any design). A new design starts from an empty (zero) delay line.
    double Filter(double AValue);

    int32_t Taps() const { return FTaps; }
    const std::vector<double>& Coeff() const { return FCoeff; }

private:
    enum class TKind { Lowpass, Highpass, Stopband, Passband };
    void Design(TKind AKind, int32_t M, double f1, double f2);

    int32_t FTaps = 0;
    std::vector<double> FCoeff; // FTaps coefficients
    // Delay line as a ring of FTaps samples stored twice (FBuff[i] == FBuff[i + FTaps]), so
    // the FTaps newest samples are always FBuff[FPos .. FPos + FTaps - 1], newest first.
    std::vector<double> FBuff;
    int32_t FPos = 0;
};
