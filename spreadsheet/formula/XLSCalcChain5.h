// The calculation chain: every formula cell of a workbook in an order in which each comes after
// the formula cells it reads. The builder keeps the dependency store the order was made from:
// formula cells by sheet, column and row; a reference is an edge to one cell, an area one edge
// to the few nodes of a segment tree over each column's formula cells that cover it (so running
// totals cost n log n edges, not n²/2); loops are the strongly connected components of the graph.
#pragma once

#include "spreadsheet/formula/XLSTSort.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace xls {

class TXc12Manager;
class TXLSCellMMU;

class TXLSCalcChain {
public:
    void Add(const TXLS3dCompactRef& ARef) { FItems.push_back(ARef); }
    void Reserve(std::size_t ACount) { FItems.reserve(ACount); }
    void Append(const TXLSCalcChain& AChain);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const TXLS3dCompactRef* GetItems(int32_t AIndex) const { return &FItems[AIndex]; }
    void Clear() { FItems = {}; }
    void Done() { FItems.shrink_to_fit(); }

private:
    std::vector<TXLS3dCompactRef> FItems;
};

// A formula cell and the formula cells it depends on (entry 0 the cell itself), for diagnosis
// and for the text of a loop.
class TDepRefsItem {
public:
    explicit TDepRefsItem(const TXLS3dCompactRef* ADep = nullptr) {
        if (ADep) FData.push_back(*ADep);
    }
    void AddRef(const TXLS3dCompactRef& ADep) { FData.push_back(ADep); }
    void EndAddRefs() { FData.shrink_to_fit(); }
    int32_t Count() const { return static_cast<int32_t>(FData.size()); }
    const TXLS3dCompactRef& GetItems(int32_t AIndex) const { return FData[AIndex]; }
    // "0!B2->0!A1": each cell as sheet index, "!" and its A1 reference.
    std::string AsText() const;
    // The text of a loop's warning: each cell as the formula names it ("Sheet1!B2", "'My
    // Sheet'!A1"); a loop of more than 20 cells is cut to its first and last ten, with the
    // count of the cells left out between them.
    std::string LoopText(const TXc12Manager& AManager) const;
    static constexpr int32_t kLoopTextEnds = 10;

private:
    std::vector<TXLS3dCompactRef> FData;
};

class TDepRefsItems {
public:
    TDepRefsItem& Add(const TXLS3dCompactRef& ADep);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const TDepRefsItem& GetItems(int32_t AIndex) const { return FItems[AIndex]; }
    TDepRefsItem& Last() { return FItems.back(); }
    void Clear() { FItems.clear(); }
    // Every item's text followed by "\r\n".
    std::string AsText() const;

private:
    std::vector<TDepRefsItem> FItems;
};

class TXLSCalcChainBuilder {
public:
    explicit TXLSCalcChainBuilder(TXc12Manager* AManager) : FManager(AManager) {}

    // Fills AChain with every formula cell once (the cells of array formulas and data tables
    // but their anchors left out), each after the formula cells it reads; the cells of a loop are
    // left out, reported as warning 3002 each loop once, and the cells reading them follow.
    // False when a loop was found. A token array the walk cannot read adds no dependency.
    bool Build(TXLSCalcChain& AChain);
    void Clear();
    // Each formula that depends on formula cells, as TDepRefsItems.AsText.
    std::string DepListAsText() const;
    // The edges of the last Build's graph (a size check: areas must not multiply them).
    int64_t EdgeCount() const { return static_cast<int64_t>(FEdges.size() + 2 * FSegEdges.size()); }
    // The loops of the last Build.
    const TDepRefsItems& Circular() const { return FCircular; }

    // ---- The store, for the recalculation
    int32_t FormulaCount() const { return static_cast<int32_t>(FFormulas.size()); }
    const TXLS3dCompactRef& Formula(int32_t ANode) const { return FFormulas[ANode]; }
    // The node of each chain entry, in chain order.
    const std::vector<int32_t>& Order() const { return FOrder; }
    // Whether the node is a cell of a loop.
    bool InLoop(int32_t ANode) const { return FInLoop[ANode] != 0; }
    // The node of the formula cell at the position (an array formula's or data table's member
    // cell gives its anchor), -1 when there is none.
    int32_t FindFormula(int32_t ASheet, int32_t ACol, int32_t ARow) const;
    // Calls AVisit(node) for every formula cell inside the area (members as their anchors).
    template <class F>
    void ForEachFormula(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                        F AVisit) const;
    // The formula cells AFrom read, directly or through others, AFrom included, in chain order
    // (a loop's cells left out).
    void Closure(const std::vector<int32_t>& AFrom, std::vector<int32_t>& AOut) const;
    // The sheet of a cell store, -1 for one the workbook does not hold.
    int32_t SheetOf(const TXLSCellMMU* ACells) const;

private:
    // One sheet's formula cells by column: the columns in order, each one's run of rows (in
    // order) and nodes, and the lazily made segment-tree nodes over each run.
    struct TSheetIndex {
        std::vector<int32_t> Cols, ColStart; // ColStart has one more entry than Cols
        std::vector<int32_t> Rows, Nodes, Seg;
    };

    void Collect();
    void AddFormulaRefs(int32_t ANode, int32_t ASheet, int32_t ACol, int32_t ARow,
                        const std::uint8_t* APtgs, int32_t APtgsSize, bool ANested, int32_t ADepth);
    void AddNameRefs(int32_t ANode, int32_t ASheet, int32_t ACol, int32_t ARow, int32_t ANameId,
                     int32_t ADepth);
    void AddArea(int32_t ANode, int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                 int32_t ARow2);
    int32_t SegNode(TSheetIndex& AIndex, int32_t AOffset, int32_t ASize, int32_t AIdx);
    void AddEdge(int32_t ANode, int32_t ATarget) {
        if (ANode != ATarget) FEdges.push_back(ATarget);
    }
    // The formula cells a node stands for (a segment node's leaves), appended to AOut.
    void Leaves(int32_t ANode, std::vector<int32_t>& AOut) const;

    TXc12Manager* FManager;                  // not owned
    std::vector<TXLS3dCompactRef> FFormulas; // node → cell, in key order
    std::vector<TSheetIndex> FSheets;
    std::vector<const TXLSCellMMU*> FCells;             // sheet → cell store
    std::vector<int32_t> FStart;                        // formula node → first edge in FEdges
    std::vector<int32_t> FEdges;                        // the formulas' edges, then nothing
    std::vector<std::pair<int32_t, int32_t>> FSegEdges; // segment node - formulas → children
    std::vector<int32_t> FOrder;
    std::vector<int32_t> FPos; // node → its place in FOrder
    std::vector<std::uint8_t> FInLoop;
    TDepRefsItems FCircular;
};

template <class F>
void TXLSCalcChainBuilder::ForEachFormula(int32_t ASheet, int32_t ACol1, int32_t ARow1,
                                          int32_t ACol2, int32_t ARow2, F AVisit) const {
    if (ASheet < 0 || ASheet >= static_cast<int32_t>(FSheets.size())) return;
    const TSheetIndex& s = FSheets[ASheet];
    auto c = std::lower_bound(s.Cols.begin(), s.Cols.end(), ACol1);
    for (; c != s.Cols.end() && *c <= ACol2; ++c) {
        const auto k = c - s.Cols.begin();
        const auto b = s.Rows.begin() + s.ColStart[k], e = s.Rows.begin() + s.ColStart[k + 1];
        for (auto r = std::lower_bound(b, e, ARow1); r != e && *r <= ARow2; ++r)
            AVisit(s.Nodes[r - s.Rows.begin()]);
    }
}

} // namespace xls
