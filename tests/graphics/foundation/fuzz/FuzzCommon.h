#pragma once
// A tiny deterministic mutator for the bounded fuzz runs of the foundation's readers: each run
// takes an iteration count and a seed from the command line (defaults for ctest), so a longer
// run under -DZV_SANITIZE=ON is just a larger count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct TFuzzRandom {
    uint64_t State;
    explicit TFuzzRandom(uint64_t ASeed) : State(ASeed * 2862933555777941757ULL + 3037000493ULL) {}
    uint32_t Next() {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(State >> 33);
    }
    size_t Below(size_t n) { return n ? Next() % n : 0; }
};

// Flips, overwrites, cuts, duplicates and splices bytes of ABase (and of ADictionary words).
inline std::string Mutate(TFuzzRandom& R, const std::string& ABase,
                          const std::vector<std::string>& ADictionary) {
    std::string s = ABase;
    const int edits = 1 + static_cast<int>(R.Below(6));
    for (int e = 0; e < edits; ++e) {
        switch (R.Below(6)) {
        case 0:
            if (!s.empty()) s[R.Below(s.size())] = static_cast<char>(R.Next());
            break;
        case 1:
            s.resize(R.Below(s.size() + 1));
            break;
        case 2:
            if (!ADictionary.empty())
                s.insert(R.Below(s.size() + 1), ADictionary[R.Below(ADictionary.size())]);
            break;
        case 3:
            if (!s.empty()) {
                const size_t at = R.Below(s.size());
                s.insert(at, s.substr(at, R.Below(16)));
            }
            break;
        case 4:
            if (!s.empty()) s.erase(R.Below(s.size()), R.Below(8));
            break;
        default:
            s += std::string(R.Below(32), static_cast<char>(R.Next()));
        }
    }
    return s;
}

inline void FuzzArgs(int argc, char** argv, long& AIterations, unsigned long& ASeed) {
    if (argc > 1) AIterations = std::strtol(argv[1], nullptr, 10);
    if (argc > 2) ASeed = std::strtoul(argv[2], nullptr, 10);
}
