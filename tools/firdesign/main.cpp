// Developer driver for the FIR filter: prints the coefficients of a design one per line with
// 17 significant digits, or filters a column of numbers read from standard input.
// Usage: zv_firdesign [--filter] lowpass|highpass|stopband|passband N F1 [F2]
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/render/QvGDIDigiFilter.h"
#include "platform/rtl/StrUtils.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int Usage(const char* AProgram) {
    std::fprintf(stderr, "usage: %s [--filter] lowpass|highpass|stopband|passband N F1 [F2]\n",
                 AProgram);
    return 2;
}

bool ToNumber(std::string_view AText, double& AValue) {
    return XmlTryStrToFloat(rtl::TrimView(AText), AValue);
}

// Designs per the arguments (kind, N, f1[, f2]); false with a message on bad arguments.
bool Design(TQvGDIDigiFilterFIR& AFir, int argc, char** argv) {
    std::string kind = argv[0];
    double n = 0, f1 = 0, f2 = 0;
    bool band = kind == "stopband" || kind == "passband";
    if (argc != (band ? 4 : 3) || !ToNumber(argv[1], n) || !ToNumber(argv[2], f1) ||
        (band && !ToNumber(argv[3], f2))) {
        std::fprintf(stderr, "bad arguments for %s\n", kind.c_str());
        return false;
    }
    if (n != static_cast<int32_t>(n) || n < 2) {
        std::fprintf(stderr, "N must be a whole number of at least 2\n");
        return false;
    }
    int32_t taps = static_cast<int32_t>(n);
    if (kind == "lowpass")
        AFir.Lowpass(taps, f1);
    else if (kind == "highpass")
        AFir.Highpass(taps, f1);
    else if (kind == "stopband")
        AFir.Stopband(taps, f1, f2);
    else if (kind == "passband")
        AFir.Passband(taps, f1, f2);
    else {
        std::fprintf(stderr, "unknown kind: %s\n", kind.c_str());
        return false;
    }
    return true;
}

int FilterStdin(TQvGDIDigiFilterFIR& AFir) {
    std::string line;
    int lineNo = 0;
    while (std::getline(std::cin, line)) {
        ++lineNo;
        double x = 0;
        if (rtl::TrimView(line).empty()) continue;
        if (!ToNumber(line, x)) {
            std::fprintf(stderr, "line %d: not a number\n", lineNo);
            return 1;
        }
        std::printf("%.17g\n", AFir.Filter(x));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool filter = argc > 1 && std::strcmp(argv[1], "--filter") == 0;
    int first = filter ? 2 : 1;
    if (argc - first < 3) return Usage(argv[0]);
    TQvGDIDigiFilterFIR fir;
    try {
        if (!Design(fir, argc - first, argv + first)) return 2;
    } catch (const EQvGDIDigiFilter& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (filter) return FilterStdin(fir);
    for (double c : fir.Coeff())
        std::printf("%.17g\n", c);
    return 0;
}
