#pragma once
// The random edits the fuzz loops of the readers make to their seed texts.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// What a loop's edits may do: the fragments they insert, how long a copied stretch may be and
// whether an edit may cut the text off.
struct TFuzzEdits {
    const std::vector<std::string>& Fragments;
    std::size_t CopyMax; // a copied stretch is shorter than this
    bool Cut;
};

// AText after one to six edits, each at a random place: a byte overwritten, a fragment
// inserted, up to seven bytes erased, the rest cut off (where AEdits.Cut) or a stretch of the
// text copied in. The same seed of ARng gives the same edits.
inline std::string MutateText(std::string AText, std::mt19937& ARng, const TFuzzEdits& AEdits) {
    enum { eOverwrite, eInsert, eErase, eCut, eCopy };
    int steps = 1 + int(ARng() % 6);
    for (int i = 0; i < steps; ++i) {
        std::size_t pos = AText.empty() ? 0 : ARng() % (AText.size() + 1);
        auto edit = ARng() % (AEdits.Cut ? 5 : 4);
        if (!AEdits.Cut && edit == eCut)
            edit = eCopy; // four kinds: the copy takes the cut's number
        switch (edit) {
        case eOverwrite:
            if (pos < AText.size()) AText[pos] = char(ARng());
            break;
        case eInsert:
            AText.insert(pos, AEdits.Fragments[ARng() % AEdits.Fragments.size()]);
            break;
        case eErase:
            AText.erase(pos, ARng() % 8);
            break;
        case eCut:
            AText.resize(pos);
            break;
        case eCopy:
            AText.insert(pos, AText.substr(pos / 2, ARng() % AEdits.CopyMax));
            break;
        }
    }
    return AText;
}

// How long a loop runs, from its arguments [iterations] [seed] [seconds]: the iterations given,
// or with 0 iterations as many as the seconds allow.
class TFuzzRun {
public:
    TFuzzRun(int argc, char** argv, long ADefaultIterations, unsigned ADefaultSeed = 12345u)
        : FIterations(argc > 1 ? std::atol(argv[1]) : ADefaultIterations),
          FSeed(argc > 2 ? unsigned(std::atol(argv[2])) : ADefaultSeed),
          FUntil(std::chrono::steady_clock::now() +
                 std::chrono::seconds(argc > 3 ? std::atol(argv[3]) : 0)) {}
    unsigned Seed() const { return FSeed; }
    // True while another input is to be run; counts it.
    bool Next() {
        if (FIterations == 0 ? std::chrono::steady_clock::now() >= FUntil : FDone >= FIterations)
            return false;
        ++FDone;
        return true;
    }
    // The number of the input being run, from 0.
    long Index() const { return FDone - 1; }
    long Done() const { return FDone; }

private:
    long FIterations;
    unsigned FSeed;
    std::chrono::steady_clock::time_point FUntil;
    long FDone = 0;
};

// The loop of the fuzz targets that read a part and write it back: every mutated seed that reads
// must be written to a text that reads again and is written the same. AWritten(input, read)
// returns what was written and sets read. Arguments as TFuzzRun; returns the exit status.
template <class TWritten>
int RunWriteBackFuzz(const char* AName, int argc, char** argv,
                     const std::vector<std::string>& ASeeds,
                     const std::vector<std::string>& AFragments, TWritten AWritten) {
    TFuzzRun run(argc, argv, 2000, 4711u);
    std::mt19937 rng(run.Seed());
    long read = 0;
    while (run.Next()) {
        const std::string input = MutateText(ASeeds[std::size_t(run.Index()) % ASeeds.size()], rng,
                                             {AFragments, 24, true});
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        const std::string once = AWritten(input, ok);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
            std::fprintf(stderr, "slow input (over 1 s):\n%s\n", input.c_str());
        if (!ok || once.empty()) continue;
        ++read;
        bool again = false;
        const std::string twice = AWritten(once, again);
        if (!again || twice != once) {
            std::fprintf(stderr, "written text %s\n--- input\n%s\n--- written\n%s\n--- again\n%s\n",
                         again ? "is not stable" : "does not read", input.c_str(), once.c_str(),
                         twice.c_str());
            return 1;
        }
    }
    std::printf("%s: %ld inputs, %ld read and written back stable\n", AName, run.Done(), read);
    return 0;
}
