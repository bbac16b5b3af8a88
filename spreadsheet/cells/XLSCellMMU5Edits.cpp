// The cell store's many-cell operations: row and column edits, row headers, copying and moving
// single cells, walking the cells and the used area.
#include "spreadsheet/cells/XLSCellMMU5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace xls {

namespace {

// Copies the value out byte by byte, so p needs no alignment; fields in packed headers and cell
// data can start at odd offsets, as the style at header offset 1 does.
template <class T> T Get(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Both ends are inclusive and XLS_MAXROW is itself a valid index. A reversed range is refused, so
// callers can rely on ARow2 - ARow1 + 1 being at least 1.
bool ValidRows(int32_t ARow1, int32_t ARow2) {
    return ARow1 >= 0 && ARow2 <= XLS_MAXROW && ARow1 <= ARow2;
}

bool ValidCols(int32_t ACol1, int32_t ACol2) {
    return ACol1 >= 0 && ACol2 <= XLS_MAXCOL && ACol1 <= ACol2;
}

// The style index is the 16-bit value one byte into the items header. Callers that drop or
// overwrite a header read it first, to give back the use the row holds on that style.
uint16_t HeaderStyle(const std::uint8_t* AHeader) {
    return Get<uint16_t>(AHeader + 1);
}

} // namespace

// ---- Rows -----------------------------------------------------------------------------------

// Every later row moves to the row AMap gives. A vector with an allocation of its own (or a long
// row) moves by its address. Most of a new block's rows in the area usually come from one old block
// (a shift by less than a block): that block's area becomes the new block's area, its staying
// vectors keep their bytes (packed down only where a leaving vector left a hole) and only the rows
// that cross a block boundary are copied in. An area is taken over only after every other new block
// has copied its leaving rows out of it. The blocks before AFirstBlock, whose rows AMap keeps, stay
// as they are.
void TXLSCellMMU::RebuildRows(const std::function<int32_t(int32_t)>& AMap,
                              std::size_t AFirstBlock) {
    // One row's journey: old block, vector within it, new sheet row, and either its byte size in
    // the area or its detached memory. Size 0 keeps own vectors out of the byte counts that pick a
    // home and reserve space.
    struct TMove {
        int32_t Src, Vector, Row, Size; // Size 0 for an own vector or a long row
        TXLSMMUBlock::TOwnRow Own;
    };
    const std::size_t srcCount = FBlocks.size();
    AFirstBlock = std::min(AFirstBlock, srcCount);
    // Indexed by new block. Starting with at least one entry means the rebuilt store has a block
    // even when no row is left. AMap must not send a row to a block before AFirstBlock, because
    // those entries are not built.
    std::vector<std::vector<TMove>> into(std::max<std::size_t>(AFirstBlock, 1));
    for (std::size_t b = AFirstBlock; b < srcCount; ++b) {
        TXLSMMUBlock& src = *FBlocks[b];
        for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v) {
            if (src.VectorsOffs[v] == -1) continue;
            int32_t row = AMap(static_cast<int32_t>(b) * MMU_ROWS_PER_BLOCK + v);
            // A negative result from AMap drops the row. Just its memory is freed here; string and
            // style uses must already have been released by the caller.
            if (row < 0) {
                if (src.IsOwn(v)) TXLSMMUBlock::FreeOwn(src.ReleaseOwn(v));
                continue;
            }
            std::size_t nb = static_cast<std::size_t>(row / MMU_ROWS_PER_BLOCK);
            // Blocks skipped over by a large shift get empty entries here and are later built as
            // empty blocks, so FBlocks ends up without null pointers.
            if (into.size() <= nb) into.resize(nb + 1);
            if (src.IsOwn(v))
                into[nb].push_back({static_cast<int32_t>(b), v, row, 0, src.ReleaseOwn(v)});
            else
                into[nb].push_back(
                    {static_cast<int32_t>(b),
                     v,
                     row,
                     TXLSMMUBlockManager::MemorySize(src.Memory + src.VectorsOffs[v]),
                     {}});
        }
    }
    // Each new block's home: the old block giving it the most bytes, unless another took it.
    const std::size_t dstCount = into.size();
    std::vector<int32_t> home(dstCount, -1), homeOf(srcCount, -1);
    for (std::size_t nb = AFirstBlock; nb < dstCount; ++nb) {
        // The moves were gathered block by block, so those from one old block lie next to each
        // other and comparing with the last entry is enough to sum them.
        std::vector<std::pair<int32_t, int64_t>> bytes; // old block, bytes given
        for (const TMove& m : into[nb]) {
            if (bytes.empty() || bytes.back().first != m.Src) bytes.push_back({m.Src, 0});
            bytes.back().second += m.Size;
        }
        int32_t best = -1;
        int64_t most = 0;
        // A tie goes to the earlier old block. A block that gives nothing but own vectors gives 0
        // bytes and cannot become a home, since n must exceed most.
        for (auto [src, n] : bytes)
            if (n > most && homeOf[static_cast<std::size_t>(src)] < 0) best = src, most = n;
        if (best < 0) continue;
        home[nb] = best;
        homeOf[static_cast<std::size_t>(best)] = static_cast<int32_t>(nb);
    }
    // A new block reading rows from another's home must be built before that home is taken.
    std::vector<std::vector<std::size_t>> readers(dstCount);
    for (std::size_t nb = AFirstBlock; nb < dstCount; ++nb)
        for (const TMove& m : into[nb]) {
            int32_t owner = homeOf[static_cast<std::size_t>(m.Src)];
            // Own vectors are skipped because their memory already travels in the move and no
            // longer depends on the old block. As nb rises steadily, checking the last reader is
            // enough to avoid duplicates.
            if (!m.Own.Memory && owner >= 0 && static_cast<std::size_t>(owner) != nb &&
                (readers[static_cast<std::size_t>(owner)].empty() ||
                 readers[static_cast<std::size_t>(owner)].back() != nb))
                readers[static_cast<std::size_t>(owner)].push_back(nb);
        }
    std::vector<std::unique_ptr<TXLSMMUBlock>> blocks(dstCount);
    for (std::size_t nb = 0; nb < AFirstBlock; ++nb)
        blocks[nb] = std::move(FBlocks[nb]);
    auto build = [&](std::size_t nb) {
        std::unique_ptr<TXLSMMUBlock> dst;
        int64_t total = 0;
        for (const TMove& m : into[nb])
            total += m.Size;
        // Dropping the home here is harmless to the build order: the old block stays in FBlocks,
        // so both this build and others can still copy from it.
        if (home[nb] >= 0 && total > FBlocks[static_cast<std::size_t>(home[nb])]->Capacity)
            home[nb] = -1;   // the area would be copied to grow: each vector is copied once instead
        if (home[nb] >= 0) { // the staying vectors packed down in their order in the area
            // From here FBlocks holds null at this index, so a block that still had to read rows
            // from it would dereference null. The readers check before build prevents that.
            dst = std::move(FBlocks[static_cast<std::size_t>(home[nb])]);
            std::vector<std::pair<int32_t, const TMove*>> stay; // old offset, move
            for (const TMove& m : into[nb])
                if (m.Src == home[nb] && !m.Own.Memory)
                    stay.push_back({dst->VectorsOffs[m.Vector], &m});
            // Going through the vectors by rising old offset makes each one slide down or stay
            // put, so none lands on bytes not yet moved. For example, vectors at 40 (30 bytes) and
            // 100 (20 bytes) go to 0 and 30. The old offsets were saved in stay, as the table is
            // cleared next.
            std::sort(stay.begin(), stay.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            dst->VectorsOffs.fill(-1);
            int32_t end = 0;
            for (auto [off, m] : stay) {
                if (off != end)
                    std::memmove(dst->Memory + end, dst->Memory + off, std::size_t(m->Size));
                dst->VectorsOffs[m->Row % MMU_ROWS_PER_BLOCK] = end;
                end += m->Size;
            }
            dst->MemSize = end;
            dst->Holes = 0;
        } else {
            dst = std::make_unique<TXLSMMUBlock>();
        }
        // Room for the staying and the incoming vectors is reserved together, since the copies
        // below write straight to the end of the area without checking capacity.
        if (total > 0) dst->Reserve(static_cast<int32_t>(total));
        for (const TMove& m : into[nb]) {
            if (m.Own.Memory) {
                dst->AdoptOwn(m.Row % MMU_ROWS_PER_BLOCK, m.Own);
                continue;
            }
            // Vectors from the home block were already placed by the packing above. With no home,
            // home[nb] is -1 and matches no source, so everything in an area is copied.
            if (m.Src == home[nb]) continue;
            const TXLSMMUBlock& src = *FBlocks[static_cast<std::size_t>(m.Src)];
            dst->VectorsOffs[m.Row % MMU_ROWS_PER_BLOCK] = dst->MemSize;
            std::memcpy(dst->Memory + dst->MemSize, src.Memory + src.VectorsOffs[m.Vector],
                        std::size_t(m.Size));
            dst->MemSize += m.Size;
        }
        dst->Trim(false); // own vectors and long rows move as they are
        blocks[nb] = std::move(dst);
    };
    // Shifts chain the new blocks one way: passes alternate direction until all are built; a
    // block whose home is still read by a block waiting on it gets a fresh area instead.
    std::vector<char> built(dstCount, 0);
    std::size_t left = dstCount - AFirstBlock;
    // True once the blocks that copy rows out of nb's home are built. A block without a home need
    // not wait, because it takes over no area.
    auto ready = [&](std::size_t nb) {
        for (std::size_t r : readers[nb])
            if (!built[r]) return false;
        return true;
    };
    // An insertion sends rows to later blocks, so a later block reads from an earlier one's home
    // and the descending pass fits. A deletion is the reverse and is mostly settled by the
    // ascending pass that follows.
    for (bool down = true; left > 0; down = !down) {
        std::size_t done = 0;
        for (std::size_t i = AFirstBlock; i < dstCount; ++i) {
            // With AFirstBlock 2 and dstCount 5, the descending pass visits 4, 3, 2 and the
            // ascending one 2, 3, 4.
            std::size_t nb = down ? dstCount - 1 - (i - AFirstBlock) : i;
            if (built[nb] || (home[nb] >= 0 && !ready(nb))) continue;
            build(nb);
            built[nb] = 1, ++done, --left;
        }
        if (done == 0 && !down) // no order works (not for shifts): break the first wait
            for (std::size_t nb = AFirstBlock; nb < dstCount; ++nb)
                if (!built[nb]) {
                    // A block still unbuilt at this point must have a home, or the pass would have
                    // built it, so the index is valid. Without the home it is ready at once in the
                    // next pass, which guarantees progress.
                    homeOf[static_cast<std::size_t>(home[nb])] = -1;
                    home[nb] = -1;
                    break;
                }
    }
    // After the swap the local vector holds what is left of the old blocks and destroys them on
    // return, so FBM must let go of whichever block it was pointing at.
    FBlocks.swap(blocks);
    FBM.SetBlock(nullptr);
    // A block taken over holds other rows now.
    for (std::size_t b = AFirstBlock; b < FBlocks.size(); ++b)
        if (FBlocks[b]) FBlocks[b]->Layout = MMUNewLayout();
}

// Moves row ARow and those after it down by ACount; the gap gets no rows of its own. Bad
// arguments, or no rows from ARow on, change nothing.
void TXLSCellMMU::InsertRows(int32_t ARow, int32_t ACount) {
    if (ARow < 0 || ARow > XLS_MAXROW || ACount <= 0) return;
    int32_t last = GetLastRow();
    if (last < ARow) return;
    // Checked before anything moves, so a throw leaves the store as it was. The sum is done in 64
    // bits because a large ACount could overflow int32_t.
    if (int64_t(last) + ACount > XLS_MAXROW)
        throw EXLSError("Inserting rows would push cells past the last row of the sheet");
    RebuildRows([&](int32_t r) { return r >= ARow ? r + ACount : r; },
                static_cast<std::size_t>(ARow / MMU_ROWS_PER_BLOCK));
}

// Gives back what the row's cells and its header use, but leaves the vector itself for the caller
// to free. FBM must already be set to the row's block, and the vector must exist.
void TXLSCellMMU::ReleaseRow(int32_t AVector) {
    int32_t col = 0;
    std::uint8_t x;
    // GetNextItem moves col on to the item it finds, so gaps are jumped and the increment
    // continues just past that item.
    while (TMMUPtr p = FBM.GetNextItem(AVector, col, x)) {
        ReleaseUses(TXLSCellItem{x, p});
        ++col;
    }
    FStyles->XFEditor().FreeStyle(HeaderStyle(FBM.GetItemsHeader(AVector)));
}

// Empty blocks at the end go; the store keeps at least one block.
void TXLSCellMMU::TrimEndBlocks() {
    while (FBlocks.size() > 1 && FBlocks.back()->Empty())
        FBlocks.pop_back();
    // FBM may still point at a block that was just destroyed.
    FBM.SetBlock(nullptr);
}

// Empties the rows without moving later ones up. Rows beyond the last block are ignored.
void TXLSCellMMU::DeleteRows(int32_t ARow1, int32_t ARow2) {
    if (!ValidRows(ARow1, ARow2)) return;
    int32_t b1 = ARow1 / MMU_ROWS_PER_BLOCK, b2 = ARow2 / MMU_ROWS_PER_BLOCK;
    for (int32_t b = b1; b <= b2 && b < BlockCount(); ++b) {
        TXLSMMUBlock* blk = FBlocks[static_cast<std::size_t>(b)].get();
        FBM.SetBlock(blk);
        // Clips the range to this block. If blocks held 8 rows, deleting 5 to 18 would give
        // vectors 5 to 7 in block 0, 0 to 7 in block 1 and 0 to 2 in block 2.
        int32_t v1 = std::max(ARow1 - b * MMU_ROWS_PER_BLOCK, 0);
        int32_t v2 = std::min(ARow2 - b * MMU_ROWS_PER_BLOCK, MMU_ROWS_PER_BLOCK - 1);
        for (int32_t v = v1; v <= v2; ++v)
            if (FBM.GetVector(v)) ReleaseRow(v);
        // Uses were released in the loop above, so the block can be replaced without freeing
        // vector by vector. FBM is detached first because the assignment destroys the block it
        // points at.
        if (v1 == 0 && v2 == MMU_ROWS_PER_BLOCK - 1) { // the whole block at once
            FBM.SetBlock(nullptr);
            FBlocks[static_cast<std::size_t>(b)] = std::make_unique<TXLSMMUBlock>();
            continue;
        }
        for (int32_t v = v1; v <= v2; ++v)
            FBM.FreeVector(v);
    }
    TrimEndBlocks();
}

void TXLSCellMMU::DeleteAndShiftRows(int32_t ARow1, int32_t ARow2) {
    if (!ValidRows(ARow1, ARow2)) return;
    // Deleting first empties the target rows. The map below leaves rows up to ARow2 in place, so
    // any that survived would collide with the rows moving up.
    DeleteRows(ARow1, ARow2);
    int32_t n = ARow2 - ARow1 + 1;
    // Deleting rows 3 to 5 gives n = 3, so row 6 becomes row 3 and row 10 becomes row 7. With
    // nothing after ARow2 there is nothing to shift.
    if (GetLastRow() > ARow2)
        RebuildRows([&](int32_t r) { return r > ARow2 ? r - n : r; },
                    static_cast<std::size_t>(ARow1 / MMU_ROWS_PER_BLOCK));
    TrimEndBlocks();
}

// Puts the rows back to the default header. A row without cells loses its vector altogether, while
// a row with cells keeps them and changes just its header.
void TXLSCellMMU::ClearRowHeaders(int32_t ARow1, int32_t ARow2) {
    if (!ValidRows(ARow1, ARow2)) return;
    for (int32_t r = NextRow(ARow1); r >= 0 && r <= ARow2; r = NextRow(r + 1)) {
        std::uint8_t* h = FindRow(r);
        if (!h) continue;
        int32_t v = r % MMU_ROWS_PER_BLOCK;
        FStyles->XFEditor().FreeStyle(HeaderStyle(h));
        // The header sits MMU_VECTOR_PREFIX bytes into the vector, so stepping back gives the
        // vector start that ItemCount expects. FreeVector relies on FindRow having left FBM on
        // this row's block.
        if (TXLSMMUBlockManager::ItemCount(h - MMU_VECTOR_PREFIX) == 0) {
            FBM.FreeVector(v);
        } else {
            std::memcpy(h, FDefaultHeader, MMU_ITEMS_HEADER);
            // The default header refers to a style too, so the use given back above is replaced by
            // one on the default.
            FStyles->XFEditor().UseDefault();
        }
    }
}

void TXLSCellMMU::CopyRowHeaders(int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
    CopyRowHeaders(*this, ARow1, ARow2, ADestRow);
}

// Only the offsets where the source row or the destination row has a vector change anything;
// they are found by walking the rows that exist. Within one store a copy to later rows runs
// from the last row back, so no source row is overwritten before it is read.
void TXLSCellMMU::CopyRowHeaders(const TXLSCellMMU& ASrcMMU, int32_t ARow1, int32_t ARow2,
                                 int32_t ADestRow) {
    if (!ValidRows(ARow1, ARow2) || ADestRow < 0) return;
    // Cuts the copy off at the last sheet row. With ADestRow two rows before XLS_MAXROW, at most 3
    // headers are copied.
    int32_t n = std::min(ARow2 - ARow1, XLS_MAXROW - ADestRow) + 1;
    bool backwards = &ASrcMMU == this && ADestRow > ARow1;
    std::vector<int32_t> offsets;
    for (int32_t r = ASrcMMU.NextRow(ARow1); r >= 0 && r - ARow1 < n; r = ASrcMMU.NextRow(r + 1))
        offsets.push_back(r - ARow1);
    // Destination rows matter even where the source has none, because their headers must then be
    // reset.
    for (int32_t r = NextRow(ADestRow); r >= 0 && r - ADestRow < n; r = NextRow(r + 1))
        offsets.push_back(r - ADestRow);
    // An offset present on both sides was pushed twice; handling it once keeps the style uses
    // balanced.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // Copying rows 1 to 3 onto row 2 runs through offsets 2, 1, 0: row 3 goes to 4, then 2 to 3,
    // then 1 to 2.
    if (backwards) std::reverse(offsets.begin(), offsets.end());
    for (int32_t k : offsets) {
        std::uint8_t src[MMU_ITEMS_HEADER];
        const std::uint8_t* s = ASrcMMU.FindRow(ARow1 + k);
        // The header is taken into a local buffer because, within one store, SetRowHeader changes
        // the same store that s points into. Afterwards s serves just as a flag that the source
        // row exists.
        if (s) std::memcpy(src, s, MMU_ITEMS_HEADER);
        int32_t dest = ADestRow + k;
        std::uint8_t* d = FindRow(dest);
        if (s) {
            SetRowHeader(dest, TXLSMMURowHeader::Read(src));
        } else if (d) {
            // The source row does not exist, so the destination goes back to the default in the
            // same way as in ClearRowHeaders.
            FStyles->XFEditor().FreeStyle(HeaderStyle(d));
            if (TXLSMMUBlockManager::ItemCount(d - MMU_VECTOR_PREFIX) == 0) {
                FBM.FreeVector(dest % MMU_ROWS_PER_BLOCK); // no cells, no header of its own
            } else {
                std::memcpy(d, FDefaultHeader, MMU_ITEMS_HEADER);
                FStyles->XFEditor().UseDefault();
            }
        }
    }
}

// ---- Columns --------------------------------------------------------------------------------

void TXLSCellMMU::EditColumns(
    const std::function<void(std::vector<TXLSMMUBlockManager::TSlotRef>&)>& AEdit) {
    // Runs AEdit over the slots of the rows in each block that is not empty. AEdit may remove
    // slots or change their columns, and must itself release the uses of cells it removes.
    for (auto& b : FBlocks) {
        if (b->Empty()) continue;
        FBM.SetBlock(b.get());
        FBM.EditRows([&](int32_t, const std::uint8_t* AHeader, auto& ASlots) {
            AEdit(ASlots);
            // A row left without slots under a header identical to the default carries no
            // information: it gives up its use of style 0 and returns true. A row with a header of
            // its own returns false even when it has no cells.
            if (!ASlots.empty() || std::memcmp(AHeader, FDefaultHeader, MMU_ITEMS_HEADER) != 0)
                return false;
            FStyles->XFEditor().FreeStyle(0);
            return true;
        });
    }
    FBM.SetBlock(nullptr);
}

void TXLSCellMMU::InsertColumns(int32_t ACol, int32_t ACount) {
    if (ACol < 0 || ACol > XLS_MAXCOL || ACount <= 0) return;
    // The whole store is checked before the first edit, so a throw leaves no block half shifted.
    for (auto& b : FBlocks) { // every row's last item must stay on the sheet
        FBM.SetBlock(b.get());
        for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v)
            if (TMMUPtr vec = FBM.GetVector(v);
                vec && TXLSMMUBlockManager::ItemCount(vec) > ACol &&
                int64_t(TXLSMMUBlockManager::ItemCount(vec)) - 1 + ACount > XLS_MAXCOL)
                throw EXLSError("Inserting columns would push cells past the last column");
    }
    EditColumns([&](auto& slots) {
        for (auto& s : slots)
            if (s.Col >= ACol) s.Col += ACount;
    });
}

// The cells of the columns release their uses as they go, in the one pass that rewrites the rows.
void TXLSCellMMU::DeleteColumns(int32_t ACol1, int32_t ACol2) {
    if (!ValidCols(ACol1, ACol2)) return;
    EditColumns([&](auto& slots) {
        // The predicate runs once per slot, so a removed cell gives back its uses exactly once,
        // while its data can still be read.
        std::erase_if(slots, [&](const TXLSMMUBlockManager::TSlotRef& s) {
            if (s.Col < ACol1 || s.Col > ACol2) return false;
            ReleaseUses({s.XLate, const_cast<std::uint8_t*>(s.Data)});
            return true;
        });
    });
}

void TXLSCellMMU::DeleteAndShiftColumns(int32_t ACol1, int32_t ACol2) {
    if (!ValidCols(ACol1, ACol2)) return;
    int32_t n = ACol2 - ACol1 + 1;
    EditColumns([&](auto& slots) {
        std::erase_if(slots, [&](const TXLSMMUBlockManager::TSlotRef& s) {
            if (s.Col < ACol1 || s.Col > ACol2) return false;
            ReleaseUses({s.XLate, const_cast<std::uint8_t*>(s.Data)});
            return true;
        });
        // The deleted range is already free of slots, so the shifted ones cannot meet another
        // cell. Deleting columns 2 to 4 gives n = 3 and moves column 5 to column 2.
        for (auto& s : slots)
            if (s.Col > ACol2) s.Col -= n;
    });
}

// ---- Single cells ---------------------------------------------------------------------------

TXLSCellCopy TXLSCellMMU::CopyCell(int32_t ACol, int32_t ARow) {
    TXLSCellItem c;
    TXLSCellCopy copy;
    // With no cell at the position the copy keeps XLate 0, which FreeCell, InsertCell and MoveCell
    // take to mean empty.
    if (!FindCell(ACol, ARow, c)) return copy;
    // With the high bit set, the data starts with a 16-bit length that does not count its own two
    // bytes: a stored 30 means 32 bytes to copy. Other items have a fixed size looked up by XLate.
    std::size_t size =
        (c.XLate & 0x80) ? 2u + Get<uint16_t>(c.Data) : std::size_t(L_SizeXLate[c.XLate]);
    copy.XLate = c.XLate;
    copy.Bytes.assign(c.Data, c.Data + size);
    // The copy holds a string use of its own, so the string outlives the source cell. Each copy
    // must therefore end in FreeCell.
    if (int32_t s = GetStringSST(c); s >= 0) FSST->UsesString(s);
    return copy;
}

void TXLSCellMMU::FreeCell(TXLSCellCopy& ACell) {
    if (ACell.XLate == 0) return;
    if (int32_t s = GetStringSST({ACell.XLate, ACell.Bytes.data()}); s >= 0) FSST->ReleaseString(s);
    // Resetting to the empty state makes a second FreeCell on the same copy do nothing, so the
    // string is not released twice.
    ACell = {};
}

// Writes a copy into the sheet without using it up: the copy keeps its own string use and the
// caller still has to free it. An empty copy deletes the target cell.
void TXLSCellMMU::InsertCell(int32_t ACol, int32_t ARow, const TXLSCellCopy& ACell) {
    if (ACell.XLate == 0) return DeleteCell(ACol, ARow);
    TXLSCellItem src{ACell.XLate, const_cast<std::uint8_t*>(ACell.Bytes.data())};
    if (IsFormula(src)) {
        RetriveFormula(src);
        // The target position is set after the source formula has been read into the helper path,
        // and before StoreFormula, which does the storing. The steps below are for other cells.
        FFormulaHelper->SetCol(ACol);
        FFormulaHelper->SetRow(ARow);
        return StoreFormula();
    }
    // Position and style are checked before the old cell's uses are released, so a refusal here
    // leaves that cell intact.
    CheckPosition(ACol, ARow);
    int32_t style = GetStyle(src);
    CheckStyle(style);
    TXLSCellItem old;
    if (FindCell(ACol, ARow, old)) ReleaseUses(old);
    // Alloc receives the style as an argument, so a style stored in the first two bytes of the
    // copy is skipped. A 10-byte copy with the style flag thus writes 8 bytes.
    std::size_t head = (ACell.XLate & XLS_STYLE_FLAG) ? 2 : 0;
    TMMUPtr p = Alloc(ACol, ARow, style, ACell.XLate & 0x1F);
    std::memcpy(p, ACell.Bytes.data() + head, ACell.Bytes.size() - head);
    if (int32_t s = GetStringSST(src); s >= 0) FSST->UsesString(s);
}

void TXLSCellMMU::MoveCell(int32_t ASrcCol, int32_t ASrcRow, int32_t ADestCol, int32_t ADestRow) {
    // Without this test the cell would be written onto itself and then deleted as the source.
    if (ASrcCol == ADestCol && ASrcRow == ADestRow) return;
    TXLSCellCopy copy = CopyCell(ASrcCol, ASrcRow);
    // An empty source skips the insertion, so whatever is in the destination stays there.
    if (copy.XLate != 0) {
        try {
            InsertCell(ADestCol, ADestRow, copy);
        } catch (...) {
            // The copy's string use must be given back before the exception leaves. The source has
            // not been deleted yet at this point.
            FreeCell(copy);
            throw;
        }
    }
    DeleteCell(ASrcCol, ASrcRow);
    FreeCell(copy);
}

void TXLSCellMMU::ExchangeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (ACol1 == ACol2 && ARow1 == ARow2) return;
    CheckPosition(ACol1, ARow1);
    CheckPosition(ACol2, ARow2);
    // Both cells are copied before either is written, since the first insertion overwrites one of
    // them. If one side is empty, its copy deletes the other position and the swap still holds.
    TXLSCellCopy a = CopyCell(ACol1, ARow1), b = CopyCell(ACol2, ARow2);
    InsertCell(ACol1, ARow1, b);
    InsertCell(ACol2, ARow2, a);
    FreeCell(a);
    FreeCell(b);
}

// ---- Walking --------------------------------------------------------------------------------

void TXLSCellMMU::BeginIterateRow(int32_t ARow) {
    // Places the walk on ARow itself, so the next IterateNextRow looks from ARow + 1 on. LastRow
    // is fixed here, and rows added after it during the walk are not visited.
    FIterate = {};
    FIterate.Row = ARow;
    FIterate.LastRow = GetLastRow();
    FIterate.Ended = false;
}

bool TXLSCellMMU::BeginIterate(int32_t ARow) {
    // Starting one row earlier makes ARow the first candidate. The result is false when no row
    // exists from there on.
    BeginIterateRow(ARow - 1);
    return IterateNextRow();
}

// Finds the next row that has a vector, including rows with a header but no cells, and resets the
// cell position for IterateNextCol.
bool TXLSCellMMU::IterateNextRow() {
    if (FIterate.Ended) return false;
    int32_t r = FIterate.Row + 1;
    while (r >= 0 && r <= FIterate.LastRow && r / MMU_ROWS_PER_BLOCK < BlockCount()) {
        TXLSMMUBlock* blk = FBlocks[static_cast<std::size_t>(r / MMU_ROWS_PER_BLOCK)].get();
        int32_t base = r - r % MMU_ROWS_PER_BLOCK;
        if (blk->Empty()) {
            // An empty block is passed in one step by jumping to the first row of the next.
            r = base + MMU_ROWS_PER_BLOCK;
            continue;
        }
        FBM.SetBlock(blk);
        for (int32_t v = r - base; v < MMU_ROWS_PER_BLOCK && base + v <= FIterate.LastRow; ++v)
            if (std::uint8_t* h = FBM.GetItemsHeader(v)) {
                FIterate.Row = base + v;
                FIterate.RowHeader = h;
                // Column -1 makes the first IterateNextCol search from column 0.
                FIterate.Col = -1;
                FIterate.Cell = {};
                return true;
            }
        r = base + MMU_ROWS_PER_BLOCK;
    }
    FIterate.Row = -1;
    FIterate.Ended = true;
    return false;
}

bool TXLSCellMMU::IterateNextCol() {
    if (FIterate.Ended || FIterate.Row < 0) return false;
    // FBM is shared with the other operations and may have been set to another block since the
    // last step, so it is set again here.
    FBM.SetBlock(FBlocks[static_cast<std::size_t>(FIterate.Row / MMU_ROWS_PER_BLOCK)].get());
    int32_t col = FIterate.Col + 1;
    std::uint8_t x;
    TMMUPtr p = FBM.GetNextItem(FIterate.Row % MMU_ROWS_PER_BLOCK, col, x);
    // At the end of the row the current column and cell stay at the last one found.
    if (!p) return false;
    FIterate.Col = col;
    FIterate.Cell = {x, p};
    return true;
}

bool TXLSCellMMU::IterateNext() {
    while (!FIterate.Ended) {
        // Row ends and rows without cells both give false here and lead on to the next row, so a
        // caller sees the cells row by row.
        if (IterateNextCol()) return true;
        if (!IterateNextRow()) return false;
    }
    return false;
}

std::uint8_t TXLSCellMMU::IterFormulaType() const {
    if (!IsFormula(FIterate.Cell)) throw EXLSError("Cell is not formula");
    return FIterate.Cell.Data[2];
}

double TXLSCellMMU::IterGetFloat() const {
    std::uint8_t k = FIterate.Cell.XLate;
    // Accepts low five bits from 2 to 8 without the high bit: 0x05 passes, 0x85 and 0x01 throw.
    if ((k & 0x80) || (k & 0x1F) < 2 || (k & 0x1F) > 8) throw EXLSError("Invalid float XLate");
    return GetFloat(FIterate.Cell);
}

int32_t TXLSCellMMU::IterGetStringIndex() const {
    int32_t s = GetStringSST(FIterate.Cell);
    // GetStringSST answers with a negative index for an item that has no shared string.
    if (s < 0) throw EXLSError("Invalid string XLate");
    return s;
}

// ---- Dimensions -----------------------------------------------------------------------------

bool TXLSCellMMU::CalcDimensions() {
    // Returns true when the store has no cells. The extreme start values let the first row and
    // column found replace them without a special case.
    int32_t r1 = INT32_MAX, r2 = -1, c1 = INT32_MAX, c2 = -1;
    for (std::size_t b = 0; b < FBlocks.size(); ++b) {
        if (FBlocks[b]->Empty()) continue;
        FBM.SetBlock(FBlocks[b].get());
        for (int32_t v = 0; v < MMU_ROWS_PER_BLOCK; ++v) {
            TMMUPtr vec = FBM.GetVector(v);
            if (!vec) continue;
            int32_t row = static_cast<int32_t>(b) * MMU_ROWS_PER_BLOCK + v;
            r1 = std::min(r1, row);
            r2 = std::max(r2, row);
            // A row with just a header widens the row range but not the columns. A bare header in
            // row 2 and cells in row 5, columns 1 to 3, give rows 2 to 5 and columns 1 to 3.
            if (TXLSMMUBlockManager::ItemCount(vec) == 0) continue;
            c1 = std::min(c1, FBM.FirstItem(v));
            c2 = std::max(c2, TXLSMMUBlockManager::ItemCount(vec) - 1);
        }
    }
    // No cell was found, so the area is set to zeros even if some rows have headers.
    if (c2 < 0) {
        FDimension = {0, 0, 0, 0};
        return true;
    }
    FDimension = {r1, r2, c1, c2};
    return false;
}

void TXLSCellMMU::CalcRowDimensions(int32_t ARow, int32_t& ACol1, int32_t& ACol2) const {
    // Both columns stay -1 when the row does not exist or has no cells.
    ACol1 = ACol2 = -1;
    std::uint8_t* h = FindRow(ARow);
    if (!h || TXLSMMUBlockManager::ItemCount(h - MMU_VECTOR_PREFIX) == 0) return;
    // FirstItem takes the vector number alone and so depends on FindRow having set FBM to the
    // row's block.
    ACol1 = FBM.FirstItem(ARow % MMU_ROWS_PER_BLOCK);
    ACol2 = TXLSMMUBlockManager::ItemCount(h - MMU_VECTOR_PREFIX) - 1;
}

} // namespace xls
