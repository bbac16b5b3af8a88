// An autofilter as the sheet part's autoFilter element holds it: the filtered area, each
// column's filter (values with date groups, top 10, two custom comparisons, dynamic, colour and
// icon filters) and the sort state with its conditions. Only stored here; nothing is filtered
// or sorted.
#pragma once

#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include "platform/rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace xls {

class TXc12DXF;
class TXc12DXFs;

enum TXc12SortBy : std::uint8_t { x12sbValue, x12sbCellColor, x12sbFontColor, x12sbIcon };
enum TXc12IconSetType : std::uint8_t {
    x12ist3Arrows,
    x12ist3ArrowsGray,
    x12ist3Flags,
    x12ist3TrafficLights1,
    x12ist3TrafficLights2,
    x12ist3Signs,
    x12ist3Symbols,
    x12ist3Symbols2,
    x12ist4Arrows,
    x12ist4ArrowsGray,
    x12ist4RedToBlack,
    x12ist4Rating,
    x12ist4TrafficLights,
    x12ist5Arrows,
    x12ist5ArrowsGray,
    x12ist5Rating,
    x12ist5Quarters
};
// 255 (outside the values) stands for no type.
enum TXc12DynamicFilterType : std::uint8_t {
    x12dftNull,
    x12dftAboveAverage,
    x12dftBelowAverage,
    x12dftTomorrow,
    x12dftToday,
    x12dftYesterday,
    x12dftNextWeek,
    x12dftThisWeek,
    x12dftLastWeek,
    x12dftNextMonth,
    x12dftThisMonth,
    x12dftLastMonth,
    x12dftNextQuarter,
    x12dftThisQuarter,
    x12dftLastQuarter,
    x12dftNextYear,
    x12dftThisYear,
    x12dftLastYear,
    x12dftYearToDate,
    x12dftQ1,
    x12dftQ2,
    x12dftQ3,
    x12dftQ4,
    x12dftM1,
    x12dftM2,
    x12dftM3,
    x12dftM4,
    x12dftM5,
    x12dftM6,
    x12dftM7,
    x12dftM8,
    x12dftM9,
    x12dftM10,
    x12dftM11,
    x12dftM12
};
constexpr std::uint8_t XC12_DYNAMIC_FILTER_NONE = 255;
enum TXc12FilterOperator : std::uint8_t {
    x12foEqual,
    x12foLessThan,
    x12foLessThanOrEqual,
    x12foNotEqual,
    x12foGreaterThanOrEqual,
    x12foGreaterThan
};
// The 13 calendar types of ECMA-376 (ST_CalendarType), in its order.
enum TXc12CalendarType : std::uint8_t {
    x12ctNone,
    x12ctGregorian,
    x12ctGregorianUs,
    x12ctJapan,
    x12ctTaiwan,
    x12ctKorea,
    x12ctHijri,
    x12ctThai,
    x12ctHebrew,
    x12ctGregorianMeFrench,
    x12ctGregorianArabic,
    x12ctGregorianXlitEnglish,
    x12ctGregorianXlitFrench
};
enum TXc12DateTimeGrouping : std::uint8_t {
    x12dtgYear,
    x12dtgMonth,
    x12dtgDay,
    x12dtgHour,
    x12dtgMinute,
    x12dtgSecond
};
enum TXc12SortMethod : std::uint8_t { x12smStroke, x12smPinYin, x12smNone };

// The differential format of a copy: a copy within one list shares the source's format; a copy
// into another list (ATarget, the copy's own style sheet's formats) takes an equal format of
// that list or a new copy added to it. ATarget nullptr: the copy lives with the source.
TXc12DXF* CopyDXFInto(TXc12DXF* ASource, TXc12DXFs* ATarget);

struct TXc12IconFilter {
    TXc12IconSetType IconSet = x12ist3Arrows;
    int32_t IconId = -1;
    void Clear() { *this = TXc12IconFilter(); }
    void Assign(const TXc12IconFilter& A) { *this = A; }
};

struct TXc12ColorFilter {
    TXc12DXF* DXF = nullptr; // a format of the sheet's style sheet, not owned; no use taken
    bool CellColor = true;   // by cell colour, else by font colour
    void Clear() { *this = TXc12ColorFilter(); }
    // See CopyDXFInto for the format.
    void Assign(const TXc12ColorFilter& A, TXc12DXFs* ATarget = nullptr);
};

struct TXc12DynamicFilter {
    std::uint8_t Type_ = XC12_DYNAMIC_FILTER_NONE; // a TXc12DynamicFilterType, 255: none
    double Val = 0, MaxVal = 0;
    void Clear() { *this = TXc12DynamicFilter(); }
    void Assign(const TXc12DynamicFilter& A) { *this = A; }
};

struct TXc12CustomFilter {
    TXc12FilterOperator Operator_ = x12foEqual;
    std::string Val;
    void Clear() { *this = TXc12CustomFilter(); }
    void Assign(const TXc12CustomFilter& A) { *this = A; }
    std::string OperatorAsString() const;
    // Case-sensitive; a text that is none of the six leaves the operator as it was.
    void SetOperatorAsString(std::string_view A);
};

struct TXc12CustomFilters {
    bool Assigned = false;
    TXc12CustomFilter Filter1, Filter2;
    bool And_ = false; // both must hold, else either
    void Clear() { *this = TXc12CustomFilters(); }
    void Assign(const TXc12CustomFilters& A) { *this = A; }
};

struct TXc12DateGroupItem {
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    TXc12DateTimeGrouping DateTimeGrouping = x12dtgYear;
    void Clear() { *this = TXc12DateGroupItem(); }
    void Assign(const TXc12DateGroupItem& A) { *this = A; }
};

class TXc12DateGroupItems : public TXc12List<TXc12DateGroupItem> {
public:
    void Assign(const TXc12DateGroupItems& A) { AssignItems(A); }
};

struct TXc12Filters {
    bool Blank = false; // blank cells pass
    TXc12CalendarType CalendarType = x12ctNone;
    rtl::TStringList Filter; // the values that pass
    TXc12DateGroupItems DateGroupItems;
    void Clear();
    void Assign(const TXc12Filters& A);
};

struct TXc12Top10 {
    bool Assigned = false;
    bool Top = true; // else bottom
    bool Percent = false;
    double Val = 0;       // the count or percentage
    double FilterVal = 0; // the threshold found
    void Clear() { *this = TXc12Top10(); }
    void Assign(const TXc12Top10& A) { *this = A; }
};

// A filter column (kind xcftAutofilterColumn of the class factory).
class TXc12FilterColumn : public TXc12Data {
public:
    int32_t ColId = 0; // zero-based column within the filtered area
    bool HiddenButton = false;
    bool ShowButton = true;
    TXc12Filters Filters;
    TXc12Top10 Top10;
    TXc12CustomFilters CustomFilters;
    TXc12DynamicFilter DynamicFilter;
    TXc12ColorFilter ColorFilter;
    TXc12IconFilter IconFilter;

    void Clear();
    void Assign(const TXc12FilterColumn& A, TXc12DXFs* ATarget = nullptr);
};

class TXc12FilterColumns : public TXc12List<TXc12FilterColumn> {
public:
    explicit TXc12FilterColumns(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
    // A new column made by the class factory, appended.
    TXc12FilterColumn* Add();
    TXc12FilterColumn* Find(int32_t ACol) const;
    // Removes the first column of that id; false when none.
    bool Remove(int32_t ACol);
    void Assign(const TXc12FilterColumns& A, TXc12DXFs* ATarget = nullptr);

private:
    TXLSClassFactory* FClassFactory;
};

struct TXc12SortCondition {
    bool Descending = false;
    TXc12SortBy SortBy = x12sbValue;
    TXLSCellArea Ref{0, 0, 0, 0}; // the cells of the sort key
    std::string CustomList;
    int32_t DxfId = -1;
    TXc12IconSetType IconSet = x12ist3Arrows;
    int32_t IconId = 0;
    void Clear() { *this = TXc12SortCondition(); }
    void Assign(const TXc12SortCondition& A) { *this = A; }
};

class TXc12SortConditions : public TXc12List<TXc12SortCondition> {
public:
    void Assign(const TXc12SortConditions& A) { AssignItems(A); }
};

// A new sort state equals a cleared one: no method, no area.
class TXc12SortState {
public:
    bool ColumnSort = false; // columns, else rows
    bool CaseSensitive = false;
    TXc12SortMethod SortMethod = x12smNone;
    TXLSCellArea Ref;
    TXc12SortConditions SortConditions;
    void Clear();
    void Assign(const TXc12SortState& A);
};

// Kind xcftAutofilter of the class factory (a worksheet's); tables and custom sheet views make
// theirs directly.
class TXc12AutoFilter : public TXc12Data {
public:
    explicit TXc12AutoFilter(TXLSClassFactory* AClassFactory);

    TXc12FilterColumns& FilterColumns() { return FFilterColumns; }
    const TXc12FilterColumns& FilterColumns() const { return FFilterColumns; }
    TXc12SortState& SortState() { return FSortState; }
    const TXc12SortState& SortState() const { return FSortState; }
    TXLSCellArea Ref; // the filtered area, header row included

    // The area is assigned.
    bool Active() const { return Ref.Col1 >= 0 && Ref.Row1 >= 0; }
    void Clear();
    // ATarget: the copy's own differential formats when it lies in another style sheet.
    void Assign(const TXc12AutoFilter& A, TXc12DXFs* ATarget = nullptr);

private:
    TXc12FilterColumns FFilterColumns;
    TXc12SortState FSortState;
};

} // namespace xls
