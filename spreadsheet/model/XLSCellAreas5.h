// Lists of rectangular cell areas that follow a sheet's edits: hyperlinks, the ranges of
// conditional formats and data validations and selections (TCellAreas, areas may overlap) and
// merged cells (TSolidCellAreas, areas never overlap). Text form: A1 references separated by
// a blank ("A1 B2:C3"). Columns and rows are zero-based.
#pragma once

#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

enum TCellEdge : std::uint8_t { ceLeft, ceTop, ceRight, ceBottom };
// A set of TCellEdge: bit (1 << edge).
using TCellEdges = std::uint8_t;

// The span First..Last after deleting lines D1..D2: moved up by the lines deleted before it,
// shortened by those deleted in it. False when every line of the span is deleted.
bool AdjustDeleteRowsCols(int32_t& AFirst, int32_t& ALast, int32_t AD1, int32_t AD2);

class TCellRef {
public:
    int32_t Col() const { return FCol; }
    int32_t Row() const { return FRow; }
    void SetCol(int32_t A) { FCol = A; }
    void SetRow(int32_t A) { FRow = A; }
    std::string AsString() const { return ColRowToRefStr(FCol, FRow); }
    // Text that does not parse leaves the reference as it was.
    void SetAsString(std::string_view A) { RefStrToColRow(A, FCol, FRow); }
    void Clear() { FCol = FRow = 0; }

private:
    int32_t FCol = 0, FRow = 0;
};

class TCellRefs {
public:
    TCellRef* Add(std::string_view ARef);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TCellRef& Items(int32_t AIndex) const;

private:
    std::vector<std::unique_ptr<TCellRef>> FItems;
};

// An area; descendants keep the four coordinates in a record of their own.
class TCellArea {
public:
    virtual ~TCellArea() = default;
    virtual int32_t GetCol1() const = 0;
    virtual int32_t GetRow1() const = 0;
    virtual int32_t GetCol2() const = 0;
    virtual int32_t GetRow2() const = 0;
    virtual void SetCol1(int32_t A) = 0;
    virtual void SetRow1(int32_t A) = 0;
    virtual void SetCol2(int32_t A) = 0;
    virtual void SetRow2(int32_t A) = 0;

    int32_t Col1() const { return GetCol1(); }
    int32_t Row1() const { return GetRow1(); }
    int32_t Col2() const { return GetCol2(); }
    int32_t Row2() const { return GetRow2(); }
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t A) { FTag = A; }
    // Any object the owner of the list ties to the area; never owned.
    void* Obj() const { return FObject; }
    void SetObj(void* A) { FObject = A; }

    void SetSize(int32_t ACol, int32_t ARow) { SetSize(ACol, ARow, ACol, ARow); }
    void SetSize(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // The coordinates and Obj; not Tag.
    void Assign(const TCellArea& ASource);
    void Normalize();
    // The area lies inside the rectangle.
    bool InArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    bool CornerInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    bool CornerInArea(const TCellArea& AArea) const;
    bool CellInArea(int32_t ACol, int32_t ARow) const;
    // The cell lies strictly inside, not on the edge.
    bool FullInside(int32_t ACol, int32_t ARow) const;
    bool Equal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    // Shares at least one cell with the rectangle.
    bool Intersects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    int64_t CellCount() const { return int64_t(Width()) * Height(); }
    int32_t Width() const { return Col2() - Col1() + 1; }
    int32_t Height() const { return Row2() - Row1() + 1; }
    bool IsColumn() const { return Row1() == 0 && Row2() == XLS_MAXROW; }
    bool IsRow() const { return Col1() == 0 && Col2() == XLS_MAXCOL; }
    TCellEdges Edges(int32_t ACol, int32_t ARow) const;
    TXLSCellArea AsRecArea() const { return {Row1(), Row2(), Col1(), Col2()}; }
    void SetAsRecArea(const TXLSCellArea& A) { SetSize(A.Col1, A.Row1, A.Col2, A.Row2); }
    std::string AsString() const;
    std::string AsStringAbs() const;

private:
    int32_t FTag = 0;
    void* FObject = nullptr;
};

class TCellAreaImpl : public TCellArea {
public:
    int32_t GetCol1() const override { return FCol1; }
    int32_t GetRow1() const override { return FRow1; }
    int32_t GetCol2() const override { return FCol2; }
    int32_t GetRow2() const override { return FRow2; }
    void SetCol1(int32_t A) override { FCol1 = A; }
    void SetRow1(int32_t A) override { FRow1 = A; }
    void SetCol2(int32_t A) override { FCol2 = A; }
    void SetRow2(int32_t A) override { FRow2 = A; }

private:
    int32_t FCol1 = 0, FRow1 = 0, FCol2 = 0, FRow2 = 0;
};

// The owning list of areas with hit tests, extent and text form. The edit operations are the
// list kind's own.
class TBaseCellAreas {
public:
    TBaseCellAreas() = default;
    virtual ~TBaseCellAreas() = default;
    TBaseCellAreas(const TBaseCellAreas&) = delete;
    TBaseCellAreas& operator=(const TBaseCellAreas&) = delete;

    // The item class of the list.
    virtual std::unique_ptr<TCellArea> CreateObject() const;
    virtual void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow);
    virtual void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
    // Adjusts every area for deleted rows ARow1..ARow2 and deleted columns ACol1..ACol2; a
    // negative range stands for no lines in that direction (DeleteAndAdjustRows/Columns).
    virtual void DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    virtual void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) = 0;
    virtual void Move(int32_t ADeltaCol, int32_t ADeltaRow) = 0;
    virtual void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) = 0;
    void DeleteAndAdjustRows(int32_t ARow1, int32_t ARow2) {
        DeleteAndAdjust(-1, ARow1, -1, ARow2);
    }
    void DeleteAndAdjustColumns(int32_t ACol1, int32_t ACol2) {
        DeleteAndAdjust(ACol1, -1, ACol2, -1);
    }

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises the list index error outside the list.
    TCellArea& Items(int32_t AIndex) const;
    TCellArea& Last() const { return Items(Count() - 1); }
    void Clear() { FItems.clear(); }
    void Remove(int32_t AIndex);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t A) { FTag = A; }
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char A) { FDelimiter = A; }

    void Assign(const TBaseCellAreas& AAreas);
    TCellArea* Add();
    // One area text ("B2", "A1:C3", "A:C", "Sheet1!$A$1"); nullptr when it does not parse.
    TCellArea* Add(std::string_view ARef);
    TCellArea* Add(const TXLSCellArea& AArea);
    TCellArea* Add(int32_t ACol, int32_t ARow) { return Add(ACol, ARow, ACol, ARow); }
    TCellArea* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // The rectangle once for every area of AAreas lying inside it.
    void Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
             const TBaseCellAreas& AAreas);

    int64_t CellCount() const;
    TXLSCellArea TotExtent() const;
    void NormalizeAll();
    int32_t MaxWidth() const;
    int32_t MaxHeight() const;
    bool AreaInAreas(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    bool AreaInAreas(const TCellArea& AArea) const;
    // Appends the common part of each area with the rectangle; with AObject each new item
    // gets it as Obj and the index of its area as Tag.
    bool FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                            TBaseCellAreas& AList, void* AObject = nullptr) const;
    // The same, each part moved so that the rectangle's corner lands on ADestCol/ADestRow.
    bool FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                            int32_t ADestCol, int32_t ADestRow, TBaseCellAreas& AList) const;
    bool FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                     TBaseCellAreas& AList) const;
    int32_t FindArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
    int32_t FindArea(int32_t ACol, int32_t ARow) const;
    int32_t CellInAreas(int32_t ACol, int32_t ARow) const { return FindArea(ACol, ARow); }
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view AText);

protected:
    std::vector<std::unique_ptr<TCellArea>> FItems;

private:
    int32_t FTag = 0;
    char FDelimiter = ' ';
};

// Areas that may overlap.
class TCellAreas : public TBaseCellAreas {
public:
    void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    // Every area sharing cells with the rectangle is replaced by its pieces outside it.
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    // Every area is cut down to its common part with the rectangle.
    void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;

private:
    // Puts a moved or copied rectangle into the list: an area that can take it grows,
    // otherwise its place is cleared and it is appended.
    void PutBack(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    bool Combine(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
};

// Merged cells: areas never overlap. A refused edit raises EXLSError and changes nothing.
class TSolidCellAreas : public TBaseCellAreas {
public:
    void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    // Adds the rectangle, absorbing every area it (or what it has grown to) meets.
    void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    bool CopyFailed() const { return FCopyFailed; }

private:
    bool FCopyFailed = false;
};

} // namespace xls
