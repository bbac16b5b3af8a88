// The cells of a workbook's first worksheet, read as text: what the options window (the CMR
// languages) needs of an XLSX workbook. Only values are read; styles, formulas and drawings
// are left alone.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class TVrkDOMNode;

class TSheetText {
public:
    // Reads the first worksheet of the XLSX workbook `fileName`. Throws rtl::Exception (or a
    // subclass) when the file cannot be read, is no workbook, or has no worksheet; the cells
    // read before are then gone.
    void Read(const std::string& fileName);

    // The last used row and column, zero-based: the sheet's stored dimension, or the last cell
    // when it states none; -1 for an empty sheet.
    int LastRow() const { return FLastRow; }
    int LastCol() const { return FLastCol; }
    // A cell's value as text (zero-based column and row): empty for no cell; a text cell's
    // text (blanks kept); a number in its shortest general form in the user's number format;
    // "TRUE"/"FALSE"; an error value by its name; a formula cell by its cached result.
    std::string GetAsString(int col, int row) const;

private:
    void ReadRows(const TVrkDOMNode& data, const std::vector<std::string>& shared);

    std::map<std::pair<int, int>, std::string> FCells; // (row, col) -> text
    int FLastRow = -1;
    int FLastCol = -1;
};

// The zero-based column and row of an A1 reference ("B4" -> 1, 3); false when it is none or
// lies outside the sheet (beyond column XFD or row 1048576).
bool ParseCellRef(const std::string& ref, int& col, int& row);
