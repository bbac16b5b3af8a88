// Worksheets: the members a sheet makes and clears, columns with their range classification,
// the sheet list's ids, look-ups and clearing.
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include "platform/rtl/Utf8.h"

namespace xls {

// ---- Columns ----------------------------------------------------------------------------------

void TXc12Column::Clear() {
    // Columns are zero-based, so a cleared record spans 0..0, which is the first column and not an
    // empty range.
    Min = Max = 0;
    Width = 0;
    Style = nullptr;
    OutlineLevel = 0;
    Options = 0;
}

void TXc12Column::Assign(const TXc12Column& AColumn) {
    Min = AColumn.Min;
    Max = AColumn.Max;
    Width = AColumn.Width;
    // Both records then share one format object. Only the pointer is copied, so the style sheet
    // behind it must outlive them both.
    Style = AColumn.Style;
    OutlineLevel = AColumn.OutlineLevel;
    Options = AColumn.Options;
}

bool TXc12Column::Equal(const TXc12Column& AColumn) const {
    return Min == AColumn.Min && Max == AColumn.Max && EqualProps(AColumn);
}

// Style is compared by address, so two separate format objects with the same settings count as
// different.
bool TXc12Column::EqualProps(const TXc12Column& AColumn) const {
    return Width == AColumn.Width && Style == AColumn.Style &&
           OutlineLevel == AColumn.OutlineLevel && Options == AColumn.Options;
}

TXc12ColumnHit TXc12Column::Hit(int32_t ACol) const {
    if (ACol < Min) return xchLess;
    if (ACol > Max) return xchGreater;
    return xchInside;
}

// The first test that fits wins, so the order matters. With Min 3 and Max 7, 1..5 gives xchCol2,
// 3..5 xchCol1Match, 1..9 xchTargetInside, 5..7 xchCol2Match and 5..9 xchCol1. The open cases go
// with their neighbours: 1..7 also gives xchCol2 and 3..9 gives xchCol1.
TXc12ColumnHit TXc12Column::Hit(int32_t A, int32_t B) const {
    const bool bIn = Min <= B && B <= Max;
    const bool aIn = Min <= A && A <= Max;
    if (A < Min && B < Min) return xchLess;
    if (A < Min && bIn) return xchCol2;
    // Must come before the xchCol1Match test, since B == Max also satisfies bIn. For the same
    // reason xchCol2Match is tested before xchInside.
    if (A == Min && B == Max) return xchMatch;
    if (A == Min && bIn) return xchCol1Match;
    if (A < Min && B > Max) return xchTargetInside;
    if (aIn && B == Max) return xchCol2Match;
    if (aIn && bIn) return xchInside;
    if (aIn && B > Max) return xchCol1;
    if (A > Max && B > Max) return xchGreater;
    // Reached only when A > B, for example 5..2 against 3..7. An inverted range with both ends
    // inside, such as 6..4, has already returned xchInside.
    throw EXLSError("Column hit error");
}

TXc12Column* TXc12Columns::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

// The records are held by pointer, so the returned address stays good when the vector grows.
TXc12Column* TXc12Columns::Add() {
    FItems.push_back(std::make_unique<TXc12Column>());
    return FItems.back().get();
}

// The new record still spans 0..0; the caller has to set Min and Max.
TXc12Column* TXc12Columns::Add(TXc12XF* AStyle) {
    TXc12Column* c = Add();
    c->Style = AStyle;
    return c;
}

// AStyle replaces whatever style the column carried, even when it is nullptr. AColumn itself must
// not be null.
int32_t TXc12Columns::Add(std::unique_ptr<TXc12Column> AColumn, TXc12XF* AStyle) {
    AColumn->Style = AStyle;
    FItems.push_back(std::move(AColumn));
    return Count() - 1;
}

void TXc12Columns::NilAndDelete(int32_t AIndex) {
    // Called only for its range check, which raises before the slot is touched.
    GetItems(AIndex);
    // The slot stays and Count does not change, so a caller looping by index can go on. Until Pack
    // runs, GetItems can return nullptr.
    FItems[std::size_t(AIndex)].reset();
}

// The order of the remaining records is kept but their indexes shift: with slot 1 of 4 emptied,
// the record at 3 moves to 2.
void TXc12Columns::Pack() {
    std::erase_if(FItems, [](const auto& c) { return !c; });
}

// ---- The worksheet ----------------------------------------------------------------------------

namespace {

// The cell store the factory makes for a sheet; raises when it makes none.
std::unique_ptr<TXc12CellStore> CellStoreOf(TXLSClassFactory& AFactory, int32_t AIndex,
                                            TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles) {
    std::unique_ptr<TXc12CellStore> store = AFactory.CreateCellStore(AIndex, ASST, AStyles);
    if (!store) throw EXLSError("Class factory made no cell store");
    return store;
}

} // namespace

// Members are initialised in the order the class declares them, so FCellStore must stay declared
// before FCells, which points into it. The autofilter receives this while later members are not
// yet built, so its constructor must not reach them. The factory is dereferenced at once and may
// not be null.
TXc12DataWorksheet::TXc12DataWorksheet(TXLSClassFactory* AClassFactory, int32_t AIndex,
                                       TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles)
    : FClassFactory(AClassFactory), FSST(ASST), FStyles(AStyles),
      FCellStore(CellStoreOf(*AClassFactory, AIndex, ASST, AStyles)), FCells(&FCellStore->Cells()),
      FComments(AStyles), FTables(AClassFactory),
      FDrawing(CreateAClassAs<TXc12SheetDrawing>(*AClassFactory, xcftDrawing)),
      FHyperlinks(CreateAClassAs<TXc12Hyperlinks>(*AClassFactory, xcftHyperlinks)),
      FMergedCells(CreateAClassAs<TXc12MergedCells>(*AClassFactory, xcftMergedCells)),
      FAutofilter(CreateAClassAs<TXc12AutoFilter>(*AClassFactory, xcftAutofilter, this)),
      FCustomSheetViews(AClassFactory), FPivotTables(AClassFactory->CreatePivotTables()),
      FConditionalFormatting(
          CreateAClassAs<TXc12ConditionalFormattings>(*AClassFactory, xcftConditionalFormats)),
      FDataValidations(CreateAClassAs<TXc12DataValidations>(*AClassFactory, xcftDataValidations)) {
    FConditionalFormatting->SetXc12Sheet(this);
    SetDefaultValues();
}

TXc12DataWorksheet::~TXc12DataWorksheet() = default;

// Clear empties an existing drawing without freeing it, so a reference obtained here lasts as long
// as the sheet.
TVrkSimpleDOM& TXc12DataWorksheet::VmlDrawing() {
    if (!FVmlDrawing) FVmlDrawing = std::make_unique<TVrkSimpleDOM>();
    return *FVmlDrawing;
}

void TXc12DataWorksheet::SetDefaultValues() {
    // This appends without checking for an existing view, so Clear empties the view list before
    // calling it again.
    FSheetViews.Add();
}

void TXc12DataWorksheet::Clear() {
    FCellStore->Clear();
    FColumns.Clear();
    FComments.Clear();
    FTables.Clear();
    FDrawing->ClearWsDr();
    // Tests the pointer instead of calling VmlDrawing(), which would create the drawing just to
    // empty it.
    if (FVmlDrawing) FVmlDrawing->Clear();
    FVmlDrawingRels.Clear();
    FHyperlinks->Clear();
    FMergedCells->Clear();
    FAutofilter->Clear();
    FCustomSheetViews.Clear();
    FSheetViews.Clear();
    FPivotTables->Clear();
    FSheetPr.Clear();
    FSheetFormatPr.Clear();
    FSheetCalcPr.Clear();
    FSheetProtection.Clear();
    FProtectedRanges.Clear();
    FScenarios.Clear();
    FSortState.Clear();
    FDataConsolidate.Clear();
    FPhoneticPr.Clear();
    FConditionalFormatting->Clear();
    FDataValidations->Clear();
    FPrintOptions.Clear();
    FPageMargins.Clear();
    FPageSetup.Clear();
    FHeaderFooter.Clear();
    FRowBreaks.Clear();
    FColBreaks.Clear();
    FCustomProperties.Clear();
    FCellWatches = TCellRefs();
    FIgnoredErrors.Clear();
    FSmartTags.Clear();
    FOleObjects.Clear();
    FControls.Clear();
    FWebPublishItems.Clear();
    KeptLinks = {};
    Extensions.clear();
    KeptAlternates.clear();
    CellMeta.clear();
    SetDefaultValues();
}

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters then digits ("A1", "XFD1048576"), or an R1C1 reference ("R", "C", "RC", "R1C1", "R2").
bool ReadsAsCellRef(std::string_view S) {
    std::size_t i = 0;
    while (i < S.size() && IsAsciiLetter(S[i]))
        ++i;
    // Since i < S.size() here, reaching the end in the digit loop means at least one digit
    // followed the letters.
    if (i > 0 && i <= 3 && i < S.size()) {
        std::size_t j = i;
        while (j < S.size() && IsAsciiDigit(S[j]))
            ++j;
        if (j == S.size()) return true;
    }
    i = 0;
    // Consumes the letter L in either case plus any digits after it; without a match i does not
    // move.
    auto part = [&](char L) {
        if (i < S.size() && (S[i] == L || S[i] == L + ('a' - 'A'))) {
            ++i;
            while (i < S.size() && IsAsciiDigit(S[i]))
                ++i;
            return true;
        }
        return false;
    };
    // Both parts are run before the test, since "r || part('C')" would skip the column part of
    // "R2C3". "Rate" stops after its R with i at 1, so it is no reference.
    const bool r = part('R');
    const bool c = part('C');
    return (r || c) && i == S.size();
}

} // namespace

// "Sheet1" stays as it is, "Tax2024" is quoted because it reads as a cell, "2024" because it
// starts with a digit, and "It's" becomes 'It''s'. Spaces, underscores and non-ASCII bytes also
// force quotes.
std::string TXc12DataWorksheet::GetQuotedName() const {
    bool plain = Name.empty() || (!IsAsciiDigit(Name[0]) && !ReadsAsCellRef(Name) &&
                                  std::all_of(Name.begin(), Name.end(), [](char c) {
                                      return IsAsciiLetter(c) || IsAsciiDigit(c);
                                  }));
    if (plain) return Name;
    std::string s = "'";
    for (char c : Name) {
        if (c == '\'') s += '\'';
        s += c;
    }
    return s + "'";
}

// ---- The list ---------------------------------------------------------------------------------

TXc12DataWorksheets::~TXc12DataWorksheets() = default;

// AAhead: how many sheets are made before this one to be inserted with it.
std::unique_ptr<TXc12DataWorksheet> TXc12DataWorksheets::MakeSheet(int32_t AAhead) {
    // Count does not grow while a batch is being made, so AAhead stands in for the sheets still
    // waiting. With 5 sheets in the list, a batch of 3 gets indexes 5, 6, 7 and sheet ids 6, 7, 8.
    auto s = std::make_unique<TXc12DataWorksheet>(FClassFactory, Count() + AAhead, FSST, FStyles);
    s->SheetId = Count() + AAhead + 1;
    return s;
}

TXc12DataWorksheet* TXc12DataWorksheets::Add(int32_t ASheetId) {
    auto s = MakeSheet();
    // Zero is taken as a given id; only a negative value keeps the one from MakeSheet.
    if (ASheetId >= 0) s->SheetId = ASheetId;
    return static_cast<TXc12DataWorksheet*>(TIndexObjectList::Add(std::move(s)));
}

TXc12DataWorksheet* TXc12DataWorksheets::Insert(int32_t AIndex) {
    auto* s = static_cast<TXc12DataWorksheet*>(TIndexObjectList::Insert(AIndex, MakeSheet()));
    // MakeSheet numbered the sheet as if appended, so the indexes are set anew from the actual
    // positions. Sheet ids are not changed by this class here.
    ReIndex();
    return s;
}

TXc12DataWorksheet* TXc12DataWorksheets::Insert(int32_t AIndex, int32_t ACount) {
    // AIndex equal to Count is allowed and appends. The check comes before any sheet is made.
    if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
    std::vector<std::unique_ptr<TIndexObject>> made;
    made.reserve(static_cast<std::size_t>(ACount));
    // All sheets are made before the list is touched, so if the factory raises midway the list is
    // unchanged.
    for (int32_t i = 0; i < ACount; ++i)
        made.push_back(MakeSheet(i));
    InsertMany(AIndex, std::move(made));
    return &GetItems(AIndex);
}

int32_t TXc12DataWorksheets::Find(std::string_view AName) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (rtl::SameText(GetItems(i).Name, AName)) return i;
    return -1;
}

TXc12DataWorksheet* TXc12DataWorksheets::FindSheetFromCells(const TXLSCellMMU* ACells) const {
    // Matches the store by address, not by content.
    for (int32_t i = 0; i < Count(); ++i)
        if (&GetItems(i).Cells() == ACells) return &GetItems(i);
    return nullptr;
}

void TXc12DataWorksheets::Clear() {
    // Sheets go first because their columns hold unowned pointers to formats, and their cell
    // stores were made with both shared tables. Either table may be nullptr here.
    TIndexObjectList::Clear();
    if (FSST) FSST->Clear();
    if (FStyles) FStyles->Clear();
}

} // namespace xls
