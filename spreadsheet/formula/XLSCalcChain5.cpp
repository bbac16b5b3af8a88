// Building the calculation chain: formula cells collected in key order, their references turned
// into edges (areas through the segment trees of the sheet's columns), the graph ordered by
// TTopoSort and loops reported.
#include "spreadsheet/formula/XLSCalcChain5.h"

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/cells/XLSFormulaHelper.h"
#include "spreadsheet/formula/XLSDecodeFmla5.h"
#include "spreadsheet/formula/XLSEvaluator5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <cassert>

namespace xls {

namespace {

// Names nest at most as deep as the evaluator follows them.
constexpr int32_t kMaxNameDepth = 64;
// A run of at most this many cells is linked cell by cell rather than through the tree.
constexpr int32_t kDirectRun = 8;

// The mask strips the bits that are not part of the column number, and the clamp keeps a damaged
// reference from running past the last column.
int32_t Col(std::uint16_t A) {
    return std::min<int32_t>(A & XLS_COL_MASK, XLS_MAXCOL);
}
// The clamp is done on the 64-bit value before the cast, so a large row number becomes the last
// row instead of wrapping to a negative int32_t.
int32_t Row(std::uint64_t A) {
    return static_cast<int32_t>(std::min<std::uint64_t>(A & XLS_ROW_MASK, XLS_MAXROW));
}
// A coordinate of a reference inside a name, as the evaluator places it.
int32_t NameCol(std::uint16_t A, int32_t ABase) {
    return TXLSFormulaEvaluator::NameCoord(A, XLS_COL_ABS, XLS_COL_MASK, ABase, XLS_MAXCOL);
}
int32_t NameRow(std::uint64_t A, int32_t ABase) {
    return TXLSFormulaEvaluator::NameCoord(A, XLS_ROW_ABS, XLS_ROW_MASK, ABase, XLS_MAXROW);
}

std::string RefText(const TXLS3dCompactRef& ARef) {
    return std::to_string(ARef.SheetId) + "!" + ColRowToRefStr(ARef.Col, int32_t(ARef.Row));
}

// Order by sheet, then row, then column. Collect searches FFormulas with this comparison, so the
// cells have to be appended in the same order for its lower_bound to find an anchor.
bool KeyLess(const TXLS3dCompactRef& A, const TXLS3dCompactRef& B) {
    if (A.SheetId != B.SheetId) return A.SheetId < B.SheetId;
    if (A.Row != B.Row) return A.Row < B.Row;
    return A.Col < B.Col;
}

} // namespace

// ---- Chain and dependency items -------------------------------------------------------------

void TXLSCalcChain::Append(const TXLSCalcChain& AChain) {
    FItems.insert(FItems.end(), AChain.FItems.begin(), AChain.FItems.end());
}

std::string TDepRefsItem::AsText() const {
    std::string s;
    for (const auto& r : FData) {
        if (!s.empty()) s += "->";
        s += RefText(r);
    }
    return s;
}

std::string TDepRefsItem::LoopText(const TXc12Manager& AManager) const {
    const TXc12DataWorksheets& sheets = AManager.Worksheets();
    auto cell = [&](const TXLS3dCompactRef& ARef) {
        // A sheet index past the end of the workbook is printed as a number, so the text can still
        // be made for a reference that matches no sheet.
        std::string sheet = ARef.SheetId < sheets.Count()
                                ? TXLSFormulaDecoder::CheckNameChars(sheets[ARef.SheetId].Name)
                                : std::to_string(ARef.SheetId);
        return sheet + "!" + ColRowToRefStr(ARef.Col, int32_t(ARef.Row));
    };
    const auto n = static_cast<int32_t>(FData.size());
    // With kLoopTextEnds at 10, a loop of 20 cells is written in full. One of 25 writes entries 0
    // to 9, then "->... 5 cells ...", then jumps to i = 15 and writes entries 15 to 24.
    const bool cut = n > 2 * kLoopTextEnds;
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        if (cut && i == kLoopTextEnds) {
            s += "->... " + std::to_string(n - 2 * kLoopTextEnds) + " cells ...";
            i = n - kLoopTextEnds;
        }
        if (!s.empty()) s += "->";
        s += cell(FData[i]);
    }
    return s;
}

// The returned reference points into the vector, so the next Add may invalidate it. Callers finish
// filling one item before they add another.
TDepRefsItem& TDepRefsItems::Add(const TXLS3dCompactRef& ADep) {
    FItems.emplace_back(&ADep);
    return FItems.back();
}

std::string TDepRefsItems::AsText() const {
    std::string s;
    for (const auto& i : FItems)
        s += i.AsText() + "\r\n";
    return s;
}

// ---- Builder --------------------------------------------------------------------------------

void TXLSCalcChainBuilder::Clear() {
    // Node numbers are positions in these vectors, so they are emptied together; a number kept
    // from an earlier Build means nothing afterwards. The manager pointer stays, which lets the
    // same builder be used again.
    FFormulas = {};
    FSheets = {};
    FCells = {};
    FStart = {};
    FEdges = {};
    FSegEdges = {};
    FOrder = {};
    FPos = {};
    FInLoop = {};
    FCircular.Clear();
}

// The stores are compared by address with those noted by Collect, so before the first Build the
// answer is -1 for whatever store is asked about.
int32_t TXLSCalcChainBuilder::SheetOf(const TXLSCellMMU* ACells) const {
    for (std::size_t i = 0; i < FCells.size(); ++i)
        if (FCells[i] == ACells) return static_cast<int32_t>(i);
    return -1;
}

// Asks ForEachFormula for an area of one cell. When nothing is indexed there the visitor does not
// run and the initial -1 is returned.
int32_t TXLSCalcChainBuilder::FindFormula(int32_t ASheet, int32_t ACol, int32_t ARow) const {
    int32_t node = -1;
    ForEachFormula(ASheet, ACol, ARow, ACol, ARow, [&](int32_t N) { node = N; });
    return node;
}

// Every formula cell in key order; members of array formulas and data tables go into the index
// as their anchor.
void TXLSCalcChainBuilder::Collect() {
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    const int32_t count = sheets.Count();
    FSheets.resize(static_cast<std::size_t>(count));
    FCells.resize(static_cast<std::size_t>(count));
    struct TEntry {
        int32_t Col, Row, Node;
    };
    // Members are set aside during the walk and resolved once the sheet is done, when its anchors
    // have their node numbers and FFormulas has stopped growing for this sheet.
    struct TMember {
        int32_t Col, Row, ParentCol, ParentRow;
    };
    std::vector<TEntry> entries;
    std::vector<TMember> members;
    for (int32_t s = 0; s < count; ++s) {
        const TXLSCellMMU& cells = sheets[s].Cells();
        FCells[s] = &cells;
        entries.clear();
        members.clear();
        cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
            if (!cells.IsFormula(ACell)) return;
            const TXLSCellFormulaType t = cells.FormulaType(ACell);
            if (t == xcftArrayChild || t == xcftArrayChild97 || t == xcftDataTableChild) {
                const std::uint8_t* p = nullptr;
                // The length is checked before the parent's position is read from the tokens. A
                // member that is not compiled or is too short stays out of the index, so a
                // reference to it adds no edge.
                if (cells.IsFormulaCompiled(ACell) && cells.GetFormulaPtgs(ACell, p) >= 11) {
                    const auto c = ReadPtg<TXLSPtgsArrayChildFmla>(p);
                    members.push_back({ACol, ARow, c.ParentCol & XLS_COL_MASK,
                                       static_cast<int32_t>(c.ParentRow & XLS_ROW_MASK)});
                }
                return;
            }
            // The node number is the cell's place in FFormulas and runs on from sheet to sheet. If
            // the first sheet has 40 formulas, the second one's first formula is node 40.
            const auto node = static_cast<int32_t>(FFormulas.size());
            FFormulas.push_back({static_cast<uint16_t>(s), static_cast<uint16_t>(ACol),
                                 static_cast<uint32_t>(ARow)});
            entries.push_back({ACol, ARow, node});
        });
        // The sheet's own formulas are the tail of FFormulas, in key order.
        const auto first = FFormulas.begin() + (FFormulas.size() - entries.size());
        for (const TMember& m : members) {
            const TXLS3dCompactRef key{static_cast<uint16_t>(s), static_cast<uint16_t>(m.ParentCol),
                                       static_cast<uint32_t>(m.ParentRow)};
            // lower_bound gives the first cell not before the key, so the second test is needed to
            // tell a match from a mere neighbour. Members whose anchor is not a formula of this
            // sheet are dropped. A found member gets an entry with its own position but the
            // anchor's node, so a reference to it becomes an edge to the anchor.
            auto it = std::lower_bound(first, FFormulas.end(), key, KeyLess);
            if (it != FFormulas.end() && !KeyLess(key, *it))
                entries.push_back({m.Col, m.Row, static_cast<int32_t>(it - FFormulas.begin())});
        }
        // FFormulas runs row by row, while the index needs one unbroken run per column with rising
        // rows, because AddArea and ForEachFormula search it by halving.
        std::sort(entries.begin(), entries.end(), [](const TEntry& A, const TEntry& B) {
            return A.Col != B.Col ? A.Col < B.Col : A.Row < B.Row;
        });
        TSheetIndex& x = FSheets[s];
        x.Rows.reserve(entries.size());
        x.Nodes.reserve(entries.size());
        // Example: formulas at (column 0, row 0), (1, 0) and (0, 1) are nodes 0, 1 and 2. The
        // index becomes Cols {0, 1}, ColStart {0, 2, 3}, Rows {0, 1, 0} and Nodes {0, 2, 1}.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i == 0 || entries[i].Col != entries[i - 1].Col) {
                x.Cols.push_back(entries[i].Col);
                x.ColStart.push_back(static_cast<int32_t>(i));
            }
            x.Rows.push_back(entries[i].Row);
            x.Nodes.push_back(entries[i].Node);
        }
        // The closing entry lets ColStart[k + 1] serve as the end of the last column's run too. A
        // sheet without formulas gets the single entry 0.
        x.ColStart.push_back(static_cast<int32_t>(entries.size()));
    }
}

// The node of segment-tree position AIdx over the run [AOffset, AOffset + ASize) of a column:
// positions ASize and up are the run's cells, the ones below are made on first use, each
// reading its two children.
int32_t TXLSCalcChainBuilder::SegNode(TSheetIndex& AIndex, int32_t AOffset, int32_t ASize,
                                      int32_t AIdx) {
    if (AIdx >= ASize) return AIndex.Nodes[AOffset + AIdx - ASize];
    // One vector serves the trees of the whole sheet. A run of ASize cells has inner positions 1
    // to ASize - 1, which fit in the run's own ASize slots, so the columns do not overlap.
    if (AIndex.Seg.empty()) AIndex.Seg.assign(AIndex.Nodes.size(), -1);
    int32_t& slot = AIndex.Seg[AOffset + AIdx];
    if (slot >= 0) return slot;
    // The children are made before the node takes its number, so a segment node points only to
    // formula cells or to segment nodes with smaller numbers. That keeps the tree part of the
    // graph free of cycles, and GraphIsSound checks it.
    const int32_t left = SegNode(AIndex, AOffset, ASize, 2 * AIdx);
    const int32_t right = SegNode(AIndex, AOffset, ASize, 2 * AIdx + 1);
    // Segment nodes are numbered after the formulas: with 100 formulas and 3 segment nodes made,
    // the next is 103. FFormulas must therefore be complete before the first area is added, which
    // is why Build runs Collect first.
    const auto node = static_cast<int32_t>(FFormulas.size() + FSegEdges.size());
    FSegEdges.emplace_back(left, right);
    AIndex.Seg[AOffset + AIdx] = node; // the vector did not move: Seg is sized once
    return node;
}

void TXLSCalcChainBuilder::AddArea(int32_t ANode, int32_t ASheet, int32_t ACol1, int32_t ARow1,
                                   int32_t ACol2, int32_t ARow2) {
    // A sheet index outside the workbook adds no edges. The corners must come in order, since an
    // area whose first column or row is past its last one matches nothing here.
    if (ASheet < 0 || ASheet >= static_cast<int32_t>(FSheets.size())) return;
    TSheetIndex& s = FSheets[ASheet];
    // The loop steps through columns that hold formulas, not through the columns of the area, so a
    // reference to entire rows costs no more than the formula columns it crosses.
    auto c = std::lower_bound(s.Cols.begin(), s.Cols.end(), ACol1);
    for (; c != s.Cols.end() && *c <= ACol2; ++c) {
        const auto k = c - s.Cols.begin();
        const int32_t off = s.ColStart[k], size = s.ColStart[k + 1] - off;
        const auto b = s.Rows.begin() + off, e = b + size;
        // lo and hi are positions within the column's run, with hi one past the last cell inside
        // the area. Rows without a formula have no entry and so take no part.
        auto lo = static_cast<int32_t>(std::lower_bound(b, e, ARow1) - b);
        auto hi = static_cast<int32_t>(std::upper_bound(b, e, ARow2) - b);
        if (hi - lo <= kDirectRun) {
            for (int32_t j = lo; j < hi; ++j)
                AddEdge(ANode, s.Nodes[off + j]);
            continue;
        }
        // Bottom-up walk over the tree: an odd lo is a right child whose parent would reach too
        // far left, so it is taken itself, and likewise the node before an odd hi. Example: a run
        // of 10 cells read in full starts at lo = 10, hi = 20. The next level, 5 and 10, takes
        // node 5 (cells 0 and 1); the level 3 and 5 takes node 3 (cells 2 to 5) and node 4 (cells
        // 6 to 9). Three edges stand for ten cells.
        for (lo += size, hi += size; lo < hi; lo >>= 1, hi >>= 1) {
            if (lo & 1) AddEdge(ANode, SegNode(s, off, size, lo++));
            if (hi & 1) AddEdge(ANode, SegNode(s, off, size, --hi));
        }
    }
}

void TXLSCalcChainBuilder::AddNameRefs(int32_t ANode, int32_t ASheet, int32_t ACol, int32_t ARow,
                                       int32_t ANameId, int32_t ADepth) {
    TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
    // The depth limit ends the recursion between this method and AddFormulaRefs when names refer
    // to each other in a circle; past it no more edges are added.
    if (ANameId == 0xFFFF || ANameId >= names.Count() || ADepth >= kMaxNameDepth) return;
    const TXc12DefinedName& n = *names[ANameId];
    if (n.Deleted) return;
    const TXLS3dCellArea& a = n.SimpleArea;
    // Names that are a single reference or area are resolved from SimpleArea without walking
    // tokens. Their coordinates are placed from the cell that uses the name, so two formulas with
    // the same name may get different edges.
    switch (n.SimpleName) {
    case xsntRef: {
        const int32_t c = NameCol(uint16_t(a.Col1), ACol), r = NameRow(uint32_t(a.Row1), ARow);
        AddArea(ANode, a.SheetIndex, c, r, c, r);
        break;
    }
    case xsntArea: {
        const TXLSFormulaArea r = TXLSFormulaEvaluator::NameArea(
            uint16_t(a.Col1), uint32_t(a.Row1), uint16_t(a.Col2), uint32_t(a.Row2), ACol, ARow);
        AddArea(ANode, a.SheetIndex, r.Col1, r.Row1, r.Col2, r.Row2);
        break;
    }
    case xsntError:
        break;
    default:
        // Other names are walked as token arrays with the sheet and position of the using cell,
        // nested one level deeper.
        AddFormulaRefs(ANode, ASheet, ACol, ARow, n.Ptgs.data(), n.PtgsSz(), true, ADepth + 1);
    }
}

// The references of a token array as the evaluator resolves them (ANested: inside a name,
// where relative references are offsets from the evaluating cell).
void TXLSCalcChainBuilder::AddFormulaRefs(int32_t ANode, int32_t ASheet, int32_t ACol, int32_t ARow,
                                          const std::uint8_t* APtgs, int32_t APtgsSize,
                                          bool ANested, int32_t ADepth) {
    // Structured references: the items and columns of one table token, combined as DoTable does.
    bool hasItems = false, hasCols = false, thisRow = false;
    // Both boxes hold first column, first row, last column, last row. They fill up while the
    // tokens of a structured reference pass by, and the xptgTable token that follows uses them and
    // resets them.
    int32_t items[4] = {0, 0, 0, 0}, cols[4] = {0, 0, 0, 0};
    auto ref = [&](int32_t S, std::uint16_t C, std::uint64_t R) {
        if (ANested) {
            const int32_t c = NameCol(C, ACol), r = NameRow(R, ARow);
            AddArea(ANode, S, c, r, c, r);
        } else {
            AddArea(ANode, S, Col(C), Row(R), Col(C), Row(R));
        }
    };
    auto area = [&](int32_t S, const TXLSPtgsArea& A) {
        if (ANested) {
            const TXLSFormulaArea r =
                TXLSFormulaEvaluator::NameArea(A.Col1, A.Row1, A.Col2, A.Row2, ACol, ARow);
            AddArea(ANode, S, r.Col1, r.Row1, r.Col2, r.Row2);
        } else {
            AddArea(ANode, S, Col(A.Col1), Row(A.Row1), Col(A.Col2), Row(A.Row2));
        }
    };
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        const std::uint8_t* p = it.CurrPtgs();
        // Token kinds not listed here add no edges and are stepped over by the iterator.
        switch (p[0]) {
        case xptgRef: {
            const auto r = ReadPtg<TXLSPtgsRef>(p);
            ref(ASheet, r.Col, r.Row);
            break;
        }
        case xptgArea:
            area(ASheet, ReadPtg<TXLSPtgsArea>(p));
            break;
        case xptgRef1d: {
            const auto r = ReadPtg<TXLSPtgsRef1d>(p);
            ref(r.Sheet, r.Ref.Col, r.Ref.Row);
            break;
        }
        case xptgArea1d: {
            const auto a = ReadPtg<TXLSPtgsArea1d>(p);
            area(a.Sheet, a.Area);
            break;
        }
        case xptgRef3d: {
            const auto r = ReadPtg<TXLSPtgsRef3d>(p);
            // Both end sheets count: Sheet1 = 1 and Sheet2 = 3 add the same cell on sheets 1, 2
            // and 3.
            for (int32_t s = r.Sheet1; s <= r.Sheet2; ++s)
                AddArea(ANode, s, Col(r.Ref.Col), Row(r.Ref.Row), Col(r.Ref.Col), Row(r.Ref.Row));
            break;
        }
        case xptgArea3d: {
            const auto a = ReadPtg<TXLSPtgsArea3d>(p);
            for (int32_t s = a.Sheet1; s <= a.Sheet2; ++s)
                AddArea(ANode, s, Col(a.Area.Col1), Row(a.Area.Row1), Col(a.Area.Col2),
                        Row(a.Area.Row2));
            break;
        }
        case xptgName:
            // The depth is passed on unchanged; AddNameRefs raises it when it enters the name's
            // own tokens.
            AddNameRefs(ANode, ASheet, ACol, ARow, ReadPtg<TXLSPtgsName>(p).NameId, ADepth);
            break;
        case xptgTableSpecial: {
            const auto t = ReadPtg<TXLSPtgsTableSpecial>(p);
            if (t.Error != 0 || t.SpecialId > xtssThisRow) break;
            // For the this-row item the rows come from the formula's own cell and only the columns
            // from the token, so the edges differ from row to row of the table.
            const int32_t r1 = t.SpecialId == xtssThisRow ? ARow : Row(t.Area.Row1);
            const int32_t r2 = t.SpecialId == xtssThisRow ? ARow : Row(t.Area.Row2);
            thisRow = thisRow || t.SpecialId == xtssThisRow;
            // The first item sets the box and later ones widen it: rows 1 to 1 followed by rows 2
            // to 9 give rows 1 to 9.
            if (!hasItems) {
                items[0] = Col(t.Area.Col1), items[1] = r1, items[2] = Col(t.Area.Col2),
                items[3] = r2;
            } else {
                items[0] = std::min(items[0], Col(t.Area.Col1)), items[1] = std::min(items[1], r1);
                items[2] = std::max(items[2], Col(t.Area.Col2)), items[3] = std::max(items[3], r2);
            }
            hasItems = true;
            break;
        }
        case xptgTableCol: {
            if (p[5] != xptgArea) break; // a column that went reads nothing
            const auto t = ReadPtg<TXLSPtgsTableCol>(p);
            const int32_t c1 = Col(t.Area.Col1), c2 = Col(t.Area.Col2);
            // Several columns are joined to the box around them, so columns 2 and 4 become 2 to 4.
            if (!hasCols) {
                cols[0] = c1, cols[1] = Row(t.Area.Row1), cols[2] = c2, cols[3] = Row(t.Area.Row2);
            } else {
                cols[0] = std::min(cols[0], c1), cols[2] = std::max(cols[2], c2);
                cols[1] = std::min(cols[1], Row(t.Area.Row1));
                cols[3] = std::max(cols[3], Row(t.Area.Row2));
            }
            hasCols = true;
            break;
        }
        case xptgTable: {
            const auto t = ReadPtg<TXLSPtgsTable>(p);
            const int32_t sheet = t.Sheet < 256 ? int32_t(t.Sheet) : ASheet;
            if (p[6] != xptgArea) {
                // a table that went reads nothing
            } else if ((t.ArgCount & ~XLS_TABLE_IMPLICIT) == 0) {
                area(ASheet, t.Area);
            } else if (hasItems || hasCols) {
                // Columns come from the column tokens and rows from the item tokens; where one
                // kind is absent the other supplies both. Example: this-row in row 7 together with
                // column 2 reads the single cell at column 2, row 7.
                const int32_t* c = hasCols ? cols : items;
                const int32_t* r = hasItems ? items : cols;
                AddArea(ANode, sheet, c[0], r[1], c[2], r[3]);
            }
            // Without the reset, a second structured reference in the same formula would be
            // widened by the items and columns of the first.
            hasItems = hasCols = thisRow = false;
            break;
        }
        default:
            break;
        }
    }
    (void)thisRow;
}

namespace {

// For assertions: the graph as Build hands it to the sort. Start has an entry per node and one
// more, rising to the edge count; the formula cells come first (ACells of them), then the
// segment nodes with two edges each, to nodes made before them; every edge ends at a node.
[[maybe_unused]] bool GraphIsSound(const TDepGraph& AGraph, int32_t ACells) {
    const int32_t nodes = AGraph.NodeCount();
    if (nodes < ACells || AGraph.Start.empty() || AGraph.Start.front() != 0 ||
        AGraph.Start.back() != static_cast<int32_t>(AGraph.Edges.size()))
        return false;
    for (int32_t n = 0; n < nodes; ++n) {
        const int32_t b = AGraph.Start[n], e = AGraph.Start[n + 1];
        if (b > e || (n >= ACells && e - b != 2)) return false;
        for (int32_t i = b; i < e; ++i) {
            const int32_t t = AGraph.Edges[i];
            // A node with an edge to itself fails the check. AddEdge leaves such edges out, and a
            // segment node's children are older than it.
            if (t < 0 || t >= nodes || t == n || (n >= ACells && t >= n)) return false;
        }
    }
    return true;
}

// For assertions: each formula cell in the order comes after the cells it reads directly (a
// loop's cells, which are left out, aside); APos gives each node's place, -1 for none.
[[maybe_unused]] bool OrderIsSound(const std::vector<int32_t>& AStart,
                                   const std::vector<int32_t>& AEdges,
                                   const std::vector<int32_t>& APos, int32_t ACells) {
    for (int32_t n = 0; n < ACells; ++n) {
        if (APos[n] < 0) continue;
        for (int32_t i = AStart[n]; i < AStart[n + 1]; ++i) {
            const int32_t t = AEdges[i];
            // Targets that are segment nodes are passed over, as they have no place in APos. A
            // target in a loop has place -1, which is below any real place, so it passes.
            if (t < ACells && APos[t] >= APos[n]) return false;
        }
    }
    return true;
}

} // namespace

// Goes down left before right, so the cells of one segment node come out in the order its children
// were linked. A cell covered by two edges of a formula is appended twice by its callers' loops;
// nothing here removes duplicates.
void TXLSCalcChainBuilder::Leaves(int32_t ANode, std::vector<int32_t>& AOut) const {
    const auto cells = static_cast<int32_t>(FFormulas.size());
    if (ANode < cells) {
        AOut.push_back(ANode);
        return;
    }
    const auto& [l, r] = FSegEdges[ANode - cells];
    Leaves(l, AOut);
    Leaves(r, AOut);
}

bool TXLSCalcChainBuilder::Build(TXLSCalcChain& AChain) {
    AChain.Clear();
    Clear();
    Collect();
    FFormulas.shrink_to_fit(); // kept until the next build: no room left from its growth
    const auto cells = static_cast<int32_t>(FFormulas.size());
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    FStart.reserve(FFormulas.size() + 1);
    for (int32_t n = 0; n < cells; ++n) {
        // The start is noted before the cell is looked at, so a cell skipped below still has its
        // entry, with an empty run of edges. It remains a node of the graph.
        FStart.push_back(static_cast<int32_t>(FEdges.size()));
        const TXLS3dCompactRef& f = FFormulas[n];
        const TXLSCellMMU& store = sheets[f.SheetId].Cells();
        TXLSCellItem item;
        if (!store.FindCell(f.Col, int32_t(f.Row), item) || !store.IsFormulaCompiled(item))
            continue;
        const std::uint8_t* ptgs = nullptr;
        const int32_t size = store.GetFormulaPtgs(item, ptgs);
        // Edges added before the exception are cut off again, so a damaged formula has no edges
        // rather than a part of them. Segment nodes made meanwhile may stay: they describe a
        // column's cells, not this formula, and later areas can use them.
        const std::size_t mark = FEdges.size();
        try {
            AddFormulaRefs(n, f.SheetId, f.Col, int32_t(f.Row), ptgs, size, false, 0);
        } catch (const EXLSError&) {
            FEdges.resize(mark); // a damaged token array: the evaluation gives its error
        }
        TXLSFormulaArea t;
        // An area at column 0 or row 0 has no cells before it, and the subtractions would go
        // negative. Example: a target of columns 2 to 4, rows 3 to 6 reads columns 1 to 4 of row
        // 2, then column 1 of rows 3 to 6.
        if (store.FormulaType(item) == xcftDataTable && store.GetFormulaTargetArea(item, t) &&
            t.Col1 > 0 && t.Row1 > 0) {
            // A data table reads its formulas and input values: the row above and the column
            // left of its area, the corner included.
            AddArea(n, f.SheetId, t.Col1 - 1, t.Row1 - 1, t.Col2, t.Row1 - 1);
            AddArea(n, f.SheetId, t.Col1 - 1, t.Row1, t.Col1 - 1, t.Row2);
        }
    }
    // The closing entry makes FStart[n + 1] valid for the last formula as well.
    FStart.push_back(static_cast<int32_t>(FEdges.size()));

    TDepGraph graph;
    graph.Start = std::move(FStart);
    graph.Edges = std::move(FEdges);
    // The segment nodes follow the formulas in the numbering, so their edges go behind the
    // formulas' edges. Start already ends with a closing entry, so one push per node closes its
    // pair: after 5 formula edges the first segment node pushes 7.
    for (const auto& [l, r] : FSegEdges) {
        graph.Edges.push_back(l);
        graph.Edges.push_back(r);
        graph.Start.push_back(static_cast<int32_t>(graph.Edges.size()));
    }
    assert(GraphIsSound(graph, cells));
    TTopoSort sort;
    const bool ok = sort.Sort(graph, cells);
    // Kept for DepListAsText: the formulas' part of the graph.
    graph.Start.resize(static_cast<std::size_t>(cells) + 1);
    // Start has to be cut first: its last entry is then the number of formula edges, which gives
    // the length for Edges. The children of segment nodes remain in FSegEdges, where Closure and
    // Leaves look them up.
    graph.Edges.resize(static_cast<std::size_t>(graph.Start.back()));
    FStart = std::move(graph.Start);
    FEdges = std::move(graph.Edges);

    FOrder = sort.Output();
    // Cells that the sort leaves out keep -1, which Closure uses to recognise them.
    FPos.assign(static_cast<std::size_t>(cells), -1);
    for (std::size_t i = 0; i < FOrder.size(); ++i) {
        assert(FOrder[i] >= 0 && FOrder[i] < cells && FPos[FOrder[i]] == -1); // each cell once
        FPos[FOrder[i]] = static_cast<int32_t>(i);
    }
    assert(OrderIsSound(FStart, FEdges, FPos, cells));
    AChain.Reserve(FOrder.size()); // sized once: no doubling, no copy to trim it
    // The chain is filled in FOrder's order, so entry i of the chain is node FOrder[i].
    for (int32_t n : FOrder)
        AChain.Add(FFormulas[n]);
    FInLoop.assign(static_cast<std::size_t>(cells), 0);
    // The entries of a loop are used as indexes into FFormulas and FInLoop, so they must be
    // formula nodes, and a loop must have at least one.
    for (const auto& loop : sort.Circular()) {
        TDepRefsItem& item = FCircular.Add(FFormulas[loop[0]]);
        FInLoop[loop[0]] = 1;
        for (std::size_t i = 1; i < loop.size(); ++i) {
            item.AddRef(FFormulas[loop[i]]);
            FInLoop[loop[i]] = 1;
        }
        FManager->Errors()->Warning(item.LoopText(*FManager), 3002);
    }
    AChain.Done();
    return ok;
}

// Needs a finished Build. The walk keeps its own stack instead of recursing, so a long line of
// formulas, each reading the one before, does not use up the call stack.
void TXLSCalcChainBuilder::Closure(const std::vector<int32_t>& AFrom,
                                   std::vector<int32_t>& AOut) const {
    AOut.clear();
    const auto cells = static_cast<int32_t>(FFormulas.size());
    std::vector<bool> seen(FFormulas.size() + FSegEdges.size(), false);
    std::vector<int32_t> todo(AFrom.begin(), AFrom.end());
    while (!todo.empty()) {
        const int32_t n = todo.back();
        todo.pop_back();
        // Negative nodes are skipped, so a caller may pass the -1 of FindFormula. The seen marks
        // also make the walk end when it enters a loop.
        if (n < 0 || seen[static_cast<std::size_t>(n)]) continue;
        seen[static_cast<std::size_t>(n)] = true;
        // A segment node is replaced by its two children and does not appear in the result.
        if (n >= cells) {
            todo.push_back(FSegEdges[n - cells].first);
            todo.push_back(FSegEdges[n - cells].second);
            continue;
        }
        // A loop's cell is left out of the result, but its edges are still followed, so the cells
        // it reads are included.
        if (FPos[n] >= 0) AOut.push_back(n);
        for (int32_t e = FStart[n]; e < FStart[n + 1]; ++e)
            todo.push_back(FEdges[e]);
    }
    std::sort(AOut.begin(), AOut.end(), [&](int32_t A, int32_t B) { return FPos[A] < FPos[B]; });
}

std::string TXLSCalcChainBuilder::DepListAsText() const {
    TDepRefsItems list;
    std::vector<int32_t> deps;
    // Written as n + 1 so that an empty FStart, as it is before the first Build, gives no rounds.
    for (int32_t n = 0; n + 1 < static_cast<int32_t>(FStart.size()); ++n) {
        deps.clear();
        for (int32_t e = FStart[n]; e < FStart[n + 1]; ++e)
            Leaves(FEdges[e], deps);
        // A segment node can cover the formula's own cell even though AddEdge drops direct edges
        // to it, so the cell is taken out of its own list here.
        deps.erase(std::remove(deps.begin(), deps.end(), n), deps.end());
        if (deps.empty()) continue;
        TDepRefsItem& item = list.Add(FFormulas[n]);
        for (int32_t d : deps)
            item.AddRef(FFormulas[d]);
    }
    return list.AsText();
}

} // namespace xls
