// Warm timing for the benchmarks: a step runs several times in this process, each run after an
// untimed set-up, and reports the medians of its wall time, its CPU time and the page faults it
// caused, with the result it computed. Every run of every side must compute the same result;
// a benchmark fails (exit status 1) when two differ.
#pragma once

#include "bench/Summary.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace measure {

// The medians of one side's runs of a step.
struct TStats {
    std::string Side;
    double WallMs = 0, CpuMs = 0, Faults = 0;
    std::string Result; // what the step computed, as text (compared between sides)
};

inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What a peer's command prints on standard output (empty when it cannot be run).
inline std::string Output(const std::string& ACommand) {
    std::string out;
    if (FILE* p = popen(ACommand.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

inline long Faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

inline double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? 0 : AValues[AValues.size() / 2];
}

// Runs ASetup, AStep (timed) and ACheck (the step's result as text), ARuns times. A run
// whose result differs from the first is reported on stderr and marks the side failed.
template <class Setup, class Step, class Check>
TStats Run(const std::string& ASide, int ARuns, Setup ASetup, Step AStep, Check ACheck, bool& AOk) {
    std::vector<double> wall, cpu, faults;
    TStats s;
    s.Side = ASide;
    for (int i = 0; i < ARuns; ++i) {
        ASetup();
        const long f0 = Faults();
        const double c0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        AStep();
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back((CpuSeconds() - c0) * 1e3);
        faults.push_back(double(Faults() - f0));
        wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        const std::string result = ACheck();
        if (i == 0)
            s.Result = result;
        else if (result != s.Result) {
            std::fprintf(stderr, "%s: run %d computed %s, run 0 %s\n", ASide.c_str(), i,
                         result.c_str(), s.Result.c_str());
            AOk = false;
        }
    }
    s.WallMs = Median(wall), s.CpuMs = Median(cpu), s.Faults = Median(faults);
    return s;
}

// Prints one line per side with its ratios to the first side (ours) in wall and CPU time (the
// CPU ratio is the steadier one on a loaded machine) and a summary line per peer, and fails
// (AOk false) when a side computed another result than the first.
inline void Print(const std::string& AStep, const std::vector<TStats>& ASides, bool& AOk) {
    const TStats& ours = ASides.front();
    for (const TStats& s : ASides) {
        std::printf("%-12s %-10s wall %9.3f ms  cpu %9.3f ms  faults %8.0f", AStep.c_str(),
                    s.Side.c_str(), s.WallMs, s.CpuMs, s.Faults);
        if (&s != &ours)
            std::printf("  ours/%s wall %7.2f cpu %7.2f", s.Side.c_str(),
                        s.WallMs > 0 ? ours.WallMs / s.WallMs : 0,
                        s.CpuMs > 0 ? ours.CpuMs / s.CpuMs : 0);
        std::printf("\n");
        if (s.Result != ours.Result) {
            std::fprintf(stderr, "%s: results differ: %s computed %s, %s %s\n", AStep.c_str(),
                         ours.Side.c_str(), ours.Result.c_str(), s.Side.c_str(), s.Result.c_str());
            AOk = false;
        }
    }
    for (const TStats& s : ASides)
        if (&s != &ours)
            benchsummary::Print(AStep + " (" + ours.Side + " / " + s.Side + ")", "cpu", ours.CpuMs,
                                s.CpuMs, s.Result == ours.Result);
}

} // namespace measure
