// The columns of a worksheet: widths, hidden state, outline level, collapse state and cell
// format kept in the column records of the data worksheet (one record per run of alike
// columns, sorted, never overlapping, each holding one use of its cell format), the
// structural edits of those records, and one column object re-pointed on every access.
#pragma once

#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace xls {

class TXLSColumns;

// Pieces of column records cut or copied out of a list, in column order; each holds one use
// of its cell format until it is put into a list or released.
using TXLSColumnPieces = std::vector<TXc12Column>;

class TXLSColumn : public TXLSFormattedObj {
public:
    explicit TXLSColumn(TXLSColumns* AOwner);
    int32_t Index() const { return FColIndex; }
    // 1/256 of a standard-font character.
    int32_t Width() const;
    void SetWidth(int32_t AValue);
    double CharWidth() const;
    void SetCharWidth(double AValue);
    // Writing stores a width whose PixelWidth reads the value written.
    int32_t PixelWidth() const;
    void SetPixelWidth(int32_t AValue);
    int32_t PixelWidth2() const;
    void SetPixelWidth2(int32_t AValue) { SetPixelWidth(AValue); }
    double WidthPt() const;
    void SetWidthPt(double AValue);
    bool Hidden() const { return Option(xcoHidden); }
    void SetHidden(bool AValue) { SetOptionFlag(xcoHidden, AValue); }
    int32_t OutlineLevel() const;
    void SetOutlineLevel(int32_t AValue);
    bool CollapsedOutline() const { return Option(xcoCollapsed); }
    void SetCollapsedOutline(bool AValue) { SetOptionFlag(xcoCollapsed, AValue); }

protected:
    void StyleChanged() override;

private:
    friend class TXLSColumns;
    void Changed(int32_t AIndex);
    const TXc12Column* Record() const;
    bool Option(TXc12ColumnOption O) const;
    void SetOptionFlag(TXc12ColumnOption O, bool AValue);

    TXLSColumns* FOwner; // not owned
    int32_t FColIndex = 0;
};

class TXLSColumns {
public:
    static constexpr int32_t MaxCol = 0x3FFF;
    using TTwoIntegerEvent =
        std::function<void(TXLSColumns* ASender, int32_t AValue1, int32_t AValue2)>;

    TXLSColumns(TXc12Columns* AColumns, TXc12DataStyleSheet* AStyles);
    ~TXLSColumns();
    TXLSColumns(const TXLSColumns&) = delete;
    TXLSColumns& operator=(const TXLSColumns&) = delete;

    // The column object re-pointed at the column (0..16,383).
    TXLSColumn& Items(int32_t AIndex);
    TXLSColumn& operator[](int32_t AIndex) { return Items(AIndex); }
    TXc12DataStyleSheet* Styles() const { return FStyles; }
    TXc12Columns& Records() const { return *FCols; }
    int32_t DefaultWidth() const { return FDefaultWidth; }
    void SetDefaultWidth(int32_t AValue);
    int32_t DefaultPixelWidth() const;
    int32_t GetColWidth(int32_t ACol) { return Items(ACol).Width(); }
    int32_t GetColWidthPixels(int32_t ACol) { return Items(ACol).PixelWidth(); }
    // The maximum digit width of the style sheet's default font in pixels at 96 dpi.
    int32_t StdFontWidth() const;
    TTwoIntegerEvent OnColWidthChange;

    void Clear();
    void Assign(const TXLSColumns& AColumns);
    // Range operations raise "Invalid columns" for a range outside 0..16,383 or inverted.
    void SetColWidth(int32_t ACol1, int32_t ACol2, int32_t AValue);
    // False when one record for the range was appended with AStyle; else APieces cover the
    // range exactly, each with its settings; the caller restyles them and calls EndSetStyle.
    bool BeginSetStyle(int32_t ACol1, int32_t ACol2, TXc12XF* AStyle, TXLSColumnPieces& APieces);
    void EndSetStyle(TXLSColumnPieces& APieces);
    void ClearColumns(int32_t ACol1, int32_t ACol2);
    void DeleteColumns(int32_t ACol1, int32_t ACol2);
    void InsertColumns(int32_t ACol, int32_t AColCount);
    void InsertColumnsKeepFmt(int32_t ACol, int32_t AColCount);
    void CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
    void MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
    TXLSColumnPieces CutHitList(int32_t ACol1, int32_t ACol2);
    TXLSColumnPieces CopyHitList(int32_t ACol1, int32_t ACol2);
    void OffsetList(TXLSColumnPieces& AList, int32_t AOffset);
    // The pieces go into the list (which takes their uses); the list is sorted and compacted.
    void InsertList(TXLSColumnPieces& AList);
    // Gives back the uses of pieces that are not put into a list.
    void ReleaseList(TXLSColumnPieces& AList);
    void ToggleGrouped(int32_t ACol);
    void ToggleGroupedAll(int32_t ALevel);
    void AddIfNone(int32_t, int32_t) {}
    // The record covering the column, nullptr when none does.
    const TXc12Column* FindRecord(int32_t ACol) const;

private:
    friend class TXLSColumn;
    using TRecs = std::vector<TXc12Column>;
    TRecs Load() const;
    void Store(TRecs& ARecs);
    static int32_t Find(const TRecs& ARecs, int32_t ACol);
    void Use(TXc12XF* AXF);
    void Free(TXc12XF* AXF);
    static void CheckRange(int32_t ACol1, int32_t ACol2);
    static void Sort(TRecs& ARecs);
    void Compact(TRecs& ARecs);
    // The record covering exactly ACol: made (default settings, format 0) or split out.
    int32_t Own(TRecs& ARecs, int32_t ACol);
    int32_t Split(TRecs& ARecs, int32_t AIndex, int32_t ACol);
    // Removes [A, B] from the records; with APieces, the removed parts are copied there.
    void Cut(TRecs& ARecs, int32_t A, int32_t B, TXLSColumnPieces* APieces);
    void FillGaps(TXLSColumnPieces& AList, int32_t A, int32_t B);
    void ClearRange(TRecs& ARecs, int32_t A, int32_t B);
    void Changed(int32_t ACol);

    TXc12Columns* FCols; // not owned
    std::unique_ptr<TXLSColumn> FTheColumn;
    TXc12DataStyleSheet* FStyles; // not owned
    int32_t FDefaultWidth = 2340;
};

} // namespace xls
