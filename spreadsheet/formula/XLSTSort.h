// The order of a dependency graph: every node after the nodes it reads, and the strongly
// connected components (loops) found on the way, in time linear in nodes and edges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xls {

// A graph in compressed rows: the nodes that node n reads are AEdges[AStart[n] .. AStart[n+1]).
struct TDepGraph {
    std::vector<int32_t> Start; // node count + 1 entries
    std::vector<int32_t> Edges;
    int32_t NodeCount() const { return Start.empty() ? 0 : static_cast<int32_t>(Start.size()) - 1; }
};

class TTopoSort {
public:
    // Orders the nodes of AGraph. Nodes below ACellCount are cells, the others helper nodes
    // (they are ordered but not output). Output lists every cell after the cells it reads; a
    // component holding two or more cells is a loop: its cells go to Circular (in the order
    // they read each other, from the first cell by position) instead of Output, and the cells that
    // read them follow them in Output. A cell that reads only itself is no loop. Returns whether no
    // loop was found.
    bool Sort(const TDepGraph& AGraph, int32_t ACellCount);
    void Clear();

    const std::vector<int32_t>& Output() const { return FOutput; }
    // The output cells in calculation order, each named by ACellText(node), joined by "->" (for
    // diagnosis).
    std::string AsText(const std::function<std::string(int32_t)>& ACellText) const;
    const std::vector<std::vector<int32_t>>& Circular() const { return FCircular; }

private:
    std::vector<int32_t> FOutput;
    std::vector<std::vector<int32_t>> FCircular;
};

} // namespace xls
