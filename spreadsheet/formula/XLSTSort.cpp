// Tarjan's strongly connected components, iterative: a component is complete when the walk
// leaves its root, after every component it reaches, so the components come out with what they
// read first. That is the calculation order, and the loops fall out of the same walk.
#include "spreadsheet/formula/XLSTSort.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace xls {

void TTopoSort::Clear() {
    FOutput.clear();
    FCircular.clear();
}

std::string TTopoSort::AsText(const std::function<std::string(int32_t)>& ACellText) const {
    std::string text;
    for (const int32_t n : FOutput) {
        if (!text.empty()) text += "->";
        text += ACellText(n);
    }
    return text;
}

namespace {

// The cells of a loop (the nodes of a component, ANodes) in the order they read each other: from
// its first cell by position, a walk along what each node reads that stays in the component and
// lists each cell when it first reaches it. A plain ring of cells comes out around the ring, each
// cell reading the next. AMark (one byte per node, zero outside a walk) is the walk's.
std::vector<int32_t> LoopOrder(const TDepGraph& AGraph, std::span<const int32_t> ANodes,
                               int32_t ACellCount, int32_t ACells,
                               std::vector<std::uint8_t>& AMark) {
    constexpr std::uint8_t kIn = 1, kSeen = 2;
    AMark.resize(static_cast<std::size_t>(AGraph.NodeCount()));
    int32_t start = -1;
    for (const int32_t n : ANodes) {
        AMark[n] = kIn;
        if (n < ACellCount && (start < 0 || n < start)) start = n;
    }
    std::vector<int32_t> loop;
    loop.reserve(static_cast<std::size_t>(ACells));
    std::vector<std::pair<int32_t, int32_t>> frames{{start, AGraph.Start[start]}};
    AMark[start] = kSeen;
    loop.push_back(start);
    while (!frames.empty()) {
        auto& [v, e] = frames.back();
        if (e == AGraph.Start[v + 1]) {
            frames.pop_back();
            continue;
        }
        const int32_t w = AGraph.Edges[e++];
        if (AMark[w] != kIn) continue;
        AMark[w] = kSeen;
        if (w < ACellCount) loop.push_back(w);
        frames.emplace_back(w, AGraph.Start[w]);
    }
    for (const int32_t n : ANodes)
        AMark[n] = 0;
    return loop;
}

} // namespace

bool TTopoSort::Sort(const TDepGraph& AGraph, int32_t ACellCount) {
    Clear();
    const int32_t n = AGraph.NodeCount();
    constexpr int32_t kUnseen = -1, kDone = 0x7FFFFFFF;
    // Index: kUnseen, the visit number while the node's component is open, kDone after.
    std::vector<int32_t> index(static_cast<std::size_t>(n), kUnseen);
    std::vector<int32_t> low(static_cast<std::size_t>(n), 0);
    std::vector<int32_t> open;                       // nodes of components not yet complete
    std::vector<std::pair<int32_t, int32_t>> frames; // node and its next edge
    FOutput.reserve(static_cast<std::size_t>(ACellCount));
    std::vector<std::uint8_t> mark; // LoopOrder's, sized at the first loop
    int32_t counter = 0;
    for (int32_t root = 0; root < n; ++root) {
        if (index[root] != kUnseen) continue;
        frames.emplace_back(root, AGraph.Start[root]);
        index[root] = low[root] = counter++;
        open.push_back(root);
        while (!frames.empty()) {
            auto& [v, e] = frames.back();
            if (e < AGraph.Start[v + 1]) {
                const int32_t w = AGraph.Edges[e++];
                if (index[w] == kUnseen) {
                    index[w] = low[w] = counter++;
                    open.push_back(w);
                    frames.emplace_back(w, AGraph.Start[w]);
                } else if (index[w] != kDone) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            const int32_t node = v;
            frames.pop_back();
            if (!frames.empty()) {
                const int32_t parent = frames.back().first;
                low[parent] = std::min(low[parent], low[node]);
            }
            if (low[node] != index[node]) continue;
            // node is the root of a complete component: the open nodes from it up.
            auto first = std::find(open.rbegin(), open.rend(), node).base() - 1;
            int32_t cells = 0;
            for (auto it = first; it != open.end(); ++it)
                if (*it < ACellCount) ++cells;
            if (cells > 1) {
                FCircular.push_back(LoopOrder(AGraph, {&*first, std::size_t(open.end() - first)},
                                              ACellCount, cells, mark));
            } else if (cells == 1) {
                for (auto it = first; it != open.end(); ++it)
                    if (*it < ACellCount) FOutput.push_back(*it);
            }
            for (auto it = first; it != open.end(); ++it)
                index[*it] = kDone;
            open.erase(first, open.end());
        }
    }
    return FCircular.empty();
}

} // namespace xls
