// Adds 1,000,000 strings (30 % repeats of earlier ones) to the shared-string table and, as the
// peer, interns them in a std::unordered_map<std::string, int> with an id-to-text table beside
// it, ids given in increasing order. Each side's runs (medians of 7) print wall time, CPU time,
// page faults, ns per string and the heap bytes it holds at the end (glibc's mallinfo2), with
// the ratios ours / peer. The sides must hand out the same ids and read the same texts back.
#include "bench/Measure.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kStrings = 1000000, kRuns = 7;

const std::vector<std::string>& Texts() {
    static std::vector<std::string> t;
    if (t.empty()) {
        uint64_t s = 99;
        int distinct = 0;
        for (int i = 0; i < kStrings; ++i) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            if ((s >> 33) % 10 < 3 && distinct > 0)
                t.push_back("Customer " + std::to_string((s >> 13) % distinct) + " Road");
            else
                t.push_back("Customer " + std::to_string(distinct++) + " Road");
        }
    }
    return t;
}

// Large areas malloc maps directly (the index and hash arrays) count too.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The ids handed out (summed with their positions) and a digest of the texts read back by id.
std::string Digest(const std::vector<int32_t>& AIds,
                   const std::function<std::string(int32_t)>& AText, int32_t ACount) {
    uint64_t ids = 0;
    for (std::size_t i = 0; i < AIds.size(); ++i)
        ids += uint64_t(AIds[i]) * (i % 1000 + 1);
    std::size_t texts = 0;
    for (int32_t id = 0; id < ACount; ++id)
        texts += std::hash<std::string>{}(AText(id));
    return std::to_string(ACount) + " " + std::to_string(ids) + " " + std::to_string(texts);
}

// The peer: the map finds a text's id; the table gives an id's text.
struct TPeer {
    std::unordered_map<std::string, int32_t> Ids;
    std::vector<const std::string*> Texts;
    int32_t Add(const std::string& AText) {
        auto [it, added] = Ids.try_emplace(AText, int32_t(Texts.size()));
        if (added) Texts.push_back(&it->first);
        return it->second;
    }
};

} // namespace

int main() {
    const auto& texts = Texts();
    bool ok = true;
    std::vector<int32_t> ids(texts.size());
    double heap[2] = {};
    std::size_t before = 0;
    xls::TXc12DataStyleSheet styles;
    std::unique_ptr<xls::TXc12DataSST> sst;
    std::unique_ptr<TPeer> peer;
    std::vector<measure::TStats> sides;
    sides.push_back(measure::Run(
        "sst", kRuns,
        [&] {
            sst.reset();
            before = HeapInUse();
        },
        [&] {
            sst = std::make_unique<xls::TXc12DataSST>(&styles);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                ids[i] = sst->AddString(texts[i]);
                sst->UsesString(ids[i]);
            }
        },
        [&] {
            heap[0] = double(HeapInUse() - before);
            return Digest(
                ids, [&](int32_t id) { return sst->GetItemText(id); }, sst->Count());
        },
        ok));
    sst.reset();
    sides.push_back(measure::Run(
        "map", kRuns,
        [&] {
            peer.reset();
            before = HeapInUse();
        },
        [&] {
            peer = std::make_unique<TPeer>();
            for (std::size_t i = 0; i < texts.size(); ++i)
                ids[i] = peer->Add(texts[i]);
        },
        [&] {
            heap[1] = double(HeapInUse() - before);
            return Digest(
                ids, [&](int32_t id) { return *peer->Texts[std::size_t(id)]; },
                int32_t(peer->Texts.size()));
        },
        ok));
    measure::Print("add", sides, ok);
    std::printf("%-12s sst %.1f ns/string %.1f MB  map %.1f ns/string %.1f MB  memory ratio %.2f\n",
                "per string", sides[0].CpuMs * 1e6 / kStrings, heap[0] / 1e6,
                sides[1].CpuMs * 1e6 / kStrings, heap[1] / 1e6, heap[0] / heap[1]);
    if (!ok) std::fprintf(stderr, "FAILED: the sides' results differ\n");
    return ok ? 0 : 1;
}
