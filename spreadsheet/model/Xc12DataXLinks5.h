// The external links of a workbook: for each external-link part the other workbook's file
// name, sheet names, defined names and the cell values cached from it, or a DDE link, or an
// OLE link. The cached values are the only values a formula sees of another workbook.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

enum TXc12XCellType : std::uint8_t { x12ctNil, x12ctBoolean, x12ctError, x12ctFloat, x12ctString };

// One cached value by kind; only the member of the kind counts. The text is the record's own.
struct TXc12XCellData {
    TXc12XCellType Type_ = x12ctFloat;
    bool valBoolean = false;
    TXc12CellError valError = errUnknown;
    double valFloat = 0;
    std::string valString;
};

// A cached value, the number 0 when new or cleared. Reading converts between kinds:
// a number is true when not 0 and a text when it reads "TRUE" in any case; a Boolean is 1 or
// 0; a text that is no number in AFormat is 0; an error reads as errUnknown but through
// GetAsError and as its text; a number is written in the general form of AFormat.
class TXc12XCellValue {
public:
    const TXc12XCellData& Data() const { return FData; }
    TXc12XCellType Type_() const { return FData.Type_; }
    void Clear() { FData = TXc12XCellData(); }

    bool GetAsBoolean() const;
    TXc12CellError GetAsError() const;
    double GetAsFloat(const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::User()) const;
    std::string
    GetAsString(const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::User()) const;
    bool GetAsNil() const { return FData.Type_ == x12ctNil; }
    void SetAsBoolean(bool AValue);
    void SetAsError(TXc12CellError AValue);
    void SetAsFloat(double AValue);
    void SetAsString(std::string_view AValue);
    // True: the value becomes nil; false: it is only cleared (the number 0).
    void SetAsNil(bool AValue);

private:
    TXc12XCellData FData;
};

// A cached cell of an external sheet.
class TXc12XCell : public TXc12XCellValue {
public:
    // The cell as relative A1 text; setting parses it (a text that does not parse leaves the
    // cell where it was).
    std::string GetCellRef() const { return ColRowToRefStr(Col, Row); }
    void SetCellRef(std::string_view ARef);

    int32_t Col = 0, Row = 0; // zero-based
    int32_t ValueMetadata = 0;
};

class TXc12XRow : public TXc12List<TXc12XCell> {
public:
    TXc12XCell* GetCells(int32_t AIndex) const { return &Items(AIndex); }
    int32_t Row = 0; // zero-based
};

class TXc12XSheetData : public TXc12List<TXc12XRow> {
public:
    TXc12XRow* GetRows(int32_t AIndex) const { return &Items(AIndex); }
    // The first cell of the column in a row of that number (later rows of the same number
    // searched too); AValue gets a copy of its value. False when there is none.
    bool FindCell(int32_t ACol, int32_t ARow, TXc12XCellData& AValue) const;

    int32_t SheetId = 0; // the sheet's position among the book's sheet names
    bool RefreshError = false;
};

class TXc12XSheetDataSet : public TXc12List<TXc12XSheetData> {
public:
    TXc12XSheetData* GetSheetData(int32_t AIndex) const { return &Items(AIndex); }
    // The first sheet data with that SheetId, or nullptr.
    TXc12XSheetData* FindSheet(int32_t ASheet) const;
};

struct TXc12XDefinedName {
    std::string Name, RefersTo;
    int32_t SheetId = -1; // the sheet's position among the book's sheet names; -1: the book's
};
using TXc12XDefinedNames = TXc12List<TXc12XDefinedName>;

class TXc12XExternalBook {
public:
    // The position of the first sheet name equal to AName with every letter folded; -1.
    int32_t FindSheetName(std::string_view AName) const;

    std::vector<std::string> SheetNames;
    TXc12XDefinedNames DefinedNames;
    TXc12XSheetDataSet SheetDataSet;
    std::string Filename; // the other workbook's file name or path as the link records it
};

class TXc12DdeValue : public TXc12XCellValue {};
class TXc12DdeValues : public TXc12List<TXc12DdeValue> {
public:
    int32_t Cols = 0, Rows = 0; // the shape of the value array
};
struct TXc12DdeItem {
    std::string Name;
    bool Ole = false, Advise = false, PreferPic = false;
    TXc12DdeValues Values;
};
class TXc12DdeLink : public TXc12List<TXc12DdeItem> {
public:
    std::string DdeService, DdeTopic;
};

struct TXc12OleItem {
    std::string Name;
    bool Icon = false, Advice = false, PreferPic = false;
};
class TXc12OleLink : public TXc12List<TXc12OleItem> {
public:
    std::string Filename, ProgId;
};

// One external-link part: the content decides which of the three is filled.
struct TXc12ExternalLink {
    TXc12XExternalBook ExternalBook;
    TXc12DdeLink DdeLink;
    TXc12OleLink OleLink;
};

// The links in the order of the workbook's external references: a link's position is its
// book index in compiled formulas.
class TXc12DataXLinks : public TXc12Data, public TXc12List<TXc12ExternalLink> {
public:
    TXc12ExternalLink* GetItems(int32_t AIndex) const { return &Items(AIndex); }
    // The link of a reference's book: a whole number N from 1 to Count gives N - 1; else the
    // first link whose file name (after the last "/" or "\") equals AName, letters folded.
    // -1 when none.
    int32_t FindBook(std::string_view AName) const;
    // The cached value of a cell of the sheet at a position in the book's sheet data; false
    // for a book or sheet position outside the lists or a cell not cached.
    bool GetValue(int32_t ABook, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                  TXc12XCellData& AValue) const;
    // A link to a book with the file name and the sheet names in order.
    TXc12ExternalLink* AddExternalBook(std::string_view AFilename,
                                       const std::vector<std::string>& ASheets);
};

} // namespace xls
