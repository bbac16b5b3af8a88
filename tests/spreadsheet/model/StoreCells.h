// A small implementation of the relative cell cursor over one cell store, for the model's
// tests (the real one is the workbook interface's): the cells in Dates count as date-times,
// the formatted text of a number is its general text, applying commands records the area.
#pragma once

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSCmdFormatValues5.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace xls::test {

// Serves the cursor's reads and writes directly from one TXLSCellMMU, which it points to but does
// not own, so the store must outlive it and cursors over the same store see each other's writes.
// Writes first let Extend grow the cursor's area, then update the store. Whether a number is a
// date is kept in the cursor's Dates, not in the store. Applied and Widened record what commands
// and column fitting were asked for, so that a test can look at them. TSheet puts a store together
// with the styles and strings it needs and hands out cursors over it.
class TStoreCells final : public TXLSRelCells {
public:
    using TXLSRelCells::ClearAll;
    TStoreCells(TXLSCellMMU* ACells, std::string AName, int32_t ACol1 = 0, int32_t ARow1 = 0,
                int32_t ACol2 = 0, int32_t ARow2 = 0)
        : TXLSRelCells(ACol1, ARow1, ACol2, ARow2), FCells(ACells), FName(std::move(AName)) {}

    // The clone shares the store and the name but nothing else: its area is back at the default 0,
    // 0, 0, 0, and Dates, Widened and Applied start empty.
    std::unique_ptr<TXLSRelCells> Clone() const override {
        return std::make_unique<TStoreCells>(FCells, FName);
    }
    bool GetAsBoolean(int32_t c, int32_t r) const override {
        bool v = false;
        // False stands both for a stored FALSE and for a cell from which GetBoolean gets no
        // boolean.
        return FCells->GetBoolean(c, r, v) && v;
    }
    double GetAsFloat(int32_t c, int32_t r) const override { return FCells->GetFloat(c, r); }
    std::string GetAsString(int32_t c, int32_t r) const override {
        std::string s;
        FCells->AsString(c, r, s);
        return s;
    }
    TXc12CellError GetAsError(int32_t c, int32_t r) const override {
        // The answer if GetError leaves the variable untouched.
        TXc12CellError e = errUnknown;
        FCells->GetError(c, r, e);
        return e;
    }
    bool GetAsBlank(int32_t c, int32_t r) const override { return FCells->GetBlank(c, r); }
    bool GetAsEmpty(int32_t c, int32_t r) const override { return FCells->GetEmpty(c, r); }
    std::string GetAsFmtString(int32_t c, int32_t r) const override { return GetAsString(c, r); }
    std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItem(int32_t c, int32_t r) const override {
        // Formula cells give the same item as plain values of their result type. Null means that
        // the store has no such cell, which differs from a blank cell.
        switch (GetCellType(c, r)) {
        case xctNone:
            return nullptr;
        case xctBlank:
            return std::make_unique<TXLSSharedItemsValueBlank>();
        case xctString:
        case xctStringFormula:
            return std::make_unique<TXLSSharedItemsValueString>(GetAsString(c, r));
        case xctFloat:
        case xctFloatFormula:
            // The store knows only a number; an entry in Dates for this position turns it into a
            // date item.
            if (GetIsDateTime(c, r))
                return std::make_unique<TXLSSharedItemsValueDate>(GetAsFloat(c, r));
            return std::make_unique<TXLSSharedItemsValueNumeric>(GetAsFloat(c, r));
        case xctError:
        case xctErrorFormula:
            return std::make_unique<TXLSSharedItemsValueError>(GetAsError(c, r));
        // Takes every type not named above, so a new cell type needs its own case or it is read as
        // a boolean.
        default:
            return std::make_unique<TXLSSharedItemsValueBoolean>(GetAsBoolean(c, r));
        }
    }
    TXLSCellType GetCellType(int32_t c, int32_t r) const override {
        TXLSCellItem cell;
        return FCells->FindCell(c, r, cell) ? FCells->CellType(cell) : xctNone;
    }
    bool GetIsDateTime(int32_t c, int32_t r) const override { return Dates.count({c, r}) > 0; }
    void SetAsBoolean(int32_t c, int32_t r, bool v) override {
        Extend(c, r);
        FCells->UpdateBoolean(c, r, v, 0);
    }
    void SetAsFloat(int32_t c, int32_t r, double v) override {
        Extend(c, r);
        FCells->UpdateFloat(c, r, v, 0);
    }
    void SetAsString(int32_t c, int32_t r, std::string_view v) override {
        Extend(c, r);
        FCells->UpdateString(c, r, v, 0);
    }
    void SetAsError(int32_t c, int32_t r, TXc12CellError v) override {
        Extend(c, r);
        FCells->UpdateError(c, r, v, 0);
    }
    void SetAsBlank(int32_t c, int32_t r, bool) override {
        Extend(c, r);
        FCells->StoreBlank(c, r, 0);
    }
    void SetAsSharedItem(int32_t c, int32_t r, const TXLSSharedItemsValue& v) override {
        // The setters called below extend as well; this call matters for a blank item, which grows
        // the area but returns without touching the store.
        Extend(c, r);
        switch (v.Type_()) {
        case xsivtBoolean:
            return SetAsBoolean(c, r, v.GetAsBoolean());
        case xsivtDate:
            // Marks the position so that GetAsSharedItem gives a date back; the store itself
            // receives a plain number.
            Dates.insert({c, r});
            return SetAsFloat(c, r, v.GetAsDate());
        case xsivtError:
            return SetAsError(c, r, v.GetAsError());
        case xsivtBlank:
            return;
        case xsivtNumeric:
            return SetAsFloat(c, r, v.GetAsNumeric());
        case xsivtString:
            return SetAsString(c, r, v.GetAsString());
        }
    }
    // Both corners are included, and each position costs one call, so a whole column means
    // 1,048,576 deletions. Dates keeps its entries.
    void ClearAll(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c)
                FCells->DeleteCell(c, r);
    }
    void AutoWidthCol(int32_t c) override { Widened.push_back(c); }
    std::string SheetName() const override { return FName; }
    int32_t SheetIndex() const override { return 0; }
    // After this, an empty Applied means that no ApplyCommand has followed yet.
    void BeginCommand() override { Applied.clear(); }
    // This and the single-cell form end in the four-coordinate overload, the one place where the
    // area is recorded.
    void ApplyCommand() override { ApplyCommand(Col1(), Row1(), Col2(), Row2()); }
    void ApplyCommand(int32_t c, int32_t r) override { ApplyCommand(c, r, c, r); }
    void ApplyCommand(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
        // Overwrites the previous text, so only the last area applied can be seen.
        Applied = AreaToRefStr(c1, r1, c2, r2);
        if (Command()) Command()->Clear();
    }

    // Zero-based column and row pairs. Writing a plain number does not remove an entry, so a
    // position once marked keeps reading as a date.
    std::set<std::pair<int32_t, int32_t>> Dates;
    std::vector<int32_t> Widened;
    std::string Applied;

private:
    // With AutoExtend off, a write outside the area still reaches the store and the area stays as
    // it is.
    void Extend(int32_t c, int32_t r) {
        if (AutoExtend()) DoAutoExtend(c, r);
    }
    TXLSCellMMU* FCells;
    std::string FName;
};

struct TSheet {
    TXc12DataStyleSheet Styles;
    // Declaration order matters: Sst takes the address of Styles, and Cells takes both.
    // Destruction runs in reverse, so the store goes first.
    TXc12DataSST Sst{&Styles};
    TXLSCellMMU Cells{0, &Sst, &Styles};
    // The cursor holds a pointer to Cells, so it must not be used after the sheet is gone, nor may
    // the sheet be moved meanwhile.
    std::unique_ptr<TStoreCells> Cursor(std::string_view ARef, std::string AName = "Sheet1") {
        auto c = std::make_unique<TStoreCells>(&Cells, std::move(AName));
        c->SetRef(ARef);
        return c;
    }
};

} // namespace xls::test
