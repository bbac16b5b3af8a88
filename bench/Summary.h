// The line bench/run.sh gathers from every benchmark into its table: "summary: BENCH ITEM:
// ours/peer MEASURE RATIO  checked: equal" (or "DIFFER" when the sides' results were compared
// and disagree). BENCH is the program's name without "bench_".
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace benchsummary {

inline const char* BenchName() {
    const char* name = program_invocation_short_name;
    return std::strncmp(name, "bench_", 6) == 0 ? name + 6 : name;
}

// AChecked says what was compared where it is not the whole result ("anchor counts equal"), or
// that nothing was ("timing only").
inline void PrintChecked(const std::string& AItem, const char* AMeasure, double AOurs, double APeer,
                         const char* AChecked) {
    std::printf("summary: %s %s: ours/peer %s %.3f  checked: %s\n", BenchName(), AItem.c_str(),
                AMeasure, APeer > 0 ? AOurs / APeer : 0.0, AChecked);
}

inline void Print(const std::string& AItem, const char* AMeasure, double AOurs, double APeer,
                  bool AEqual) {
    PrintChecked(AItem, AMeasure, AOurs, APeer, AEqual ? "equal" : "DIFFER");
}

} // namespace benchsummary
