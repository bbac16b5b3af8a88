// Cold runs for the benchmarks: each side of a comparison runs in a fresh process (the bench
// starts itself again as "SELF --side NAME ARG"), does its work once and reports one line:
// the time of the work, the process's peak memory before and after it, and counts of what it
// produced. The parent alternates the sides, fails when their counts differ and prints the
// medians with the ratios.
#pragma once

#include "bench/Summary.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace coldrun {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point AFrom, Clock::time_point ATo) {
    return std::chrono::duration<double>(ATo - AFrom).count();
}

// Seconds from AFrom until now.
inline double Since(Clock::time_point AFrom) {
    return Seconds(AFrom, Clock::now());
}

// The peak resident memory of this process so far, in KiB.
inline long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What one side reports from its process.
struct TSide {
    double Seconds = 0;  // the timed work, teardown included
    double Teardown = 0; // the part of it spent freeing what was built
    long PeakBeforeKb = 0;
    long PeakKb = 0;
    std::vector<long> Counts;
};

// In the child: prints the line the parent reads; returns the exit code.
inline int Report(const TSide& ASide) {
    std::printf("%.9f %.9f %ld %ld", ASide.Seconds, ASide.Teardown, ASide.PeakBeforeKb,
                coldrun::PeakKb());
    for (long c : ASide.Counts)
        std::printf(" %ld", c);
    std::printf("\n");
    return 0;
}

// In the child: times one side that builds a tree, counts in it and frees it. The build and
// the teardown are timed, the counting is not; `ALoad` returns false when the input is refused.
template <class Load, class Count, class Free>
int TimeLoadCountFree(Load ALoad, Count ACount, Free AFree) {
    TSide r;
    r.PeakBeforeKb = PeakKb();
    const auto t0 = Clock::now();
    if (!ALoad()) return 1;
    const auto t1 = Clock::now();
    r.Counts = ACount();
    const auto t2 = Clock::now();
    AFree();
    const auto t3 = Clock::now();
    r.Teardown = Seconds(t2, t3);
    r.Seconds = Seconds(t0, t1) + r.Teardown;
    return Report(r);
}

// The path of this program.
inline std::string Self() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, std::size_t(n));
}

// Runs ASide in a fresh process of ASelf with the argument AArg.
inline bool RunSide(const std::string& ASelf, const std::string& ASide, const std::string& AArg,
                    TSide& AOut) {
    const std::string command = "'" + ASelf + "' --side " + ASide + " '" + AArg + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[4096];
    bool ok = std::fgets(line, sizeof line, pipe) != nullptr;
    if (ok) {
        char* p = line;
        char* end = nullptr;
        AOut.Seconds = std::strtod(p, &end);
        AOut.Teardown = std::strtod(end, &end);
        AOut.PeakBeforeKb = std::strtol(end, &end, 10);
        AOut.PeakKb = std::strtol(end, &end, 10);
        ok = end != p;
        AOut.Counts.clear();
        for (p = end;; p = end) {
            long c = std::strtol(p, &end, 10);
            if (end == p) break;
            AOut.Counts.push_back(c);
        }
    }
    return pclose(pipe) == 0 && ok;
}

inline double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? 0 : AValues[AValues.size() / 2];
}

// The medians of one side over its runs.
struct TSummary {
    std::string Name;
    double Seconds = 0, Teardown = 0, PeakMb = 0, GrowthMb = 0;
    std::vector<long> Counts;
};

// Runs every side ARuns times, alternating so that changes of the machine's load hit all of
// them; false (with a message) when a run fails or two sides report different counts.
inline bool RunSides(const std::vector<std::string>& ASides, const std::string& AArg, int ARuns,
                     std::vector<TSummary>& AOut) {
    const std::string self = Self();
    std::vector<std::vector<TSide>> runs(ASides.size());
    for (int run = 0; run < ARuns; ++run) {
        for (std::size_t s = 0; s < ASides.size(); ++s) {
            TSide side;
            if (!RunSide(self, ASides[s], AArg, side)) {
                std::fprintf(stderr, "side %s failed\n", ASides[s].c_str());
                return false;
            }
            if (!(s == 0 && run == 0) && side.Counts != runs[0].front().Counts) {
                auto text = [](const std::vector<long>& ACounts) {
                    std::string t;
                    for (long c : ACounts) {
                        t += ' ';
                        t += std::to_string(c);
                    }
                    return t;
                };
                std::fprintf(stderr, "results differ: %s counts%s, %s counts%s\n",
                             ASides[0].c_str(), text(runs[0].front().Counts).c_str(),
                             ASides[s].c_str(), text(side.Counts).c_str());
                return false;
            }
            runs[s].push_back(side);
        }
    }
    AOut.clear();
    for (std::size_t s = 0; s < ASides.size(); ++s) {
        std::vector<double> t, d, peak, growth;
        for (const TSide& r : runs[s]) {
            t.push_back(r.Seconds);
            d.push_back(r.Teardown);
            peak.push_back(double(r.PeakKb) / 1024);
            growth.push_back(double(r.PeakKb - r.PeakBeforeKb) / 1024);
        }
        AOut.push_back({ASides[s], Median(t), Median(d), Median(peak), Median(growth),
                        runs[s].front().Counts});
    }
    return true;
}

// One table line per side with its ratios to the side ABase, then a summary line for each side
// after the first (ours) against it; RunSides has compared their counts.
inline void PrintTable(const std::vector<TSummary>& ASides, std::size_t ABase) {
    const TSummary& base = ASides[ABase];
    std::printf("%-12s %10s %12s %10s %12s %10s %10s\n", "side", "ms", "teardown ms", "peak MB",
                "growth MB", "time x", "peak x");
    for (const TSummary& s : ASides)
        std::printf("%-12s %10.2f %12.2f %10.1f %12.1f %10.2f %10.2f\n", s.Name.c_str(),
                    s.Seconds * 1000, s.Teardown * 1000, s.PeakMb, s.GrowthMb,
                    base.Seconds > 0 ? s.Seconds / base.Seconds : 0.0,
                    base.PeakMb > 0 ? s.PeakMb / base.PeakMb : 0.0);
    for (std::size_t i = 1; i < ASides.size(); ++i)
        benchsummary::Print(ASides[i].Name, "wall", ASides[0].Seconds, ASides[i].Seconds, true);
}

} // namespace coldrun
