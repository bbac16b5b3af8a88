#pragma once
// The grid object: a table of rows of cells inside a rectangle. The grid owns its rows and the
// rows their cells; neither is a child of any group.
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIShapes.h"

#include <memory>
#include <vector>

class TQvGDIGridObject;
class TQvGDITextObject;

// A cell: a small group (usually holding one text) with a width and a horizontal alignment.
class TQvGDICellObject : public TQvGDIGroupObject {
public:
    TQvGDICellObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIGridObject* AGrid);
    // The width (a share of the table's where a percentage) and the text's alignment.
    static const TQvGDIProperty<TQvGDICellObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // The first text among the children becomes the cell's text.
    void AssignText();
    TQvGDIGridObject* Owner() const { return FOwner; }
    TQvGDIValue* Width() const { return FWidth; }
    TQvGDIValueEnumAlign* HAlign() const { return FHAlign.get(); }
    TQvGDITextObject* Text() const { return FText; }

private:
    TQvGDIGridObject* FOwner;
    TQvGDIValue* FWidth;
    std::unique_ptr<TQvGDIValueEnumAlign> FHAlign; // outside the value list, no owner
    TQvGDITextObject* FText = nullptr;
};

class TQvGDIRowObject : public TQvGDIObject {
public:
    TQvGDIRowObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup, TQvGDIGridObject* AGrid);
    ~TQvGDIRowObject() override;
    // The height (a share of the table's where a percentage).
    static const TQvGDIProperty<TQvGDIRowObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // A new cell; with the grid's spreadsheet ids it is named "A1", "B1", ... "A2", ...
    TQvGDICellObject* AddCell();
    TQvGDICellObject* AddTextCell();
    TQvGDICellObject* LastCell() const { return FCells.at(FCells.size() - 1).get(); }
    int Count() const { return static_cast<int>(FCells.size()); }
    TQvGDICellObject* GetCells(int AIndex) const { return FCells.at(AIndex).get(); }
    TQvGDIValue* Height() const { return FHeight; }

private:
    TQvGDIGridObject* FOwner;
    std::vector<std::unique_ptr<TQvGDICellObject>> FCells;
    TQvGDIValue* FHeight;
};

class TQvGDIGridObject : public TQvGDIRectObject {
public:
    TQvGDIGridObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDIGridObject() override;
    // The box in plain numbers (no units, no percentages).
    static const TQvGDIProperty<TQvGDIGridObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;
    // A change of the row or column count rebuilds the table.
    void ValueChanged(TQvGDIValue* AValue) override;

    TQvGDIRowObject* AddRow();
    TQvGDIRowObject* LastRow() const { return FRows.at(FRows.size() - 1).get(); }
    int AddCol();
    // Rebuilds the table: ARows rows of ACols text cells reading "Cell".
    void SetRowsCols(int ARows, int ACols);
    int Count() const { return static_cast<int>(FRows.size()); }
    TQvGDIRowObject* GetRows(int AIndex) const { return FRows.at(AIndex).get(); }
    TQvGDICellObject* GetCells(int ACol, int ARow) const { return GetRows(ARow)->GetCells(ACol); }
    // The fill colour of every cell's text.
    void SetTextColor(uint32_t AColor);

    bool FExcelIDs = false;
    const std::vector<double>& Cols() const { return FCols; }
    TQvGDIValue* AutoSize() const { return FAutoSize; }
    TQvGDIValueInteger* RowCount() const { return FRowCount; }
    TQvGDIValueInteger* ColCount() const { return FColCount; }

private:
    std::vector<std::unique_ptr<TQvGDIRowObject>> FRows;
    std::vector<double> FCols;
    TQvGDIValue* FAutoSize = nullptr;
    TQvGDIValueInteger* FRowCount = nullptr;
    TQvGDIValueInteger* FColCount = nullptr;
    bool FRebuilding = false;
};
