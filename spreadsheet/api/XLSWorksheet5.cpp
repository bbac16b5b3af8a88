// The programmer's worksheet over a data worksheet and its cell store.
#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSAutofilter5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSPane5.h"
#include "spreadsheet/api/XLSPrintSettings5.h"
#include "spreadsheet/api/XLSRange5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSSelectedAreas5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSPivotTables5.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMask5.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <climits>
#include <cmath>

namespace xls {

namespace {

// The test is a range check, so it relies on the formula kinds standing next to each other in
// TXLSCellType, with xctFloatFormula first and xctErrorFormula last. A new formula kind placed
// outside that span would be read as a plain cell by GetAsFormula, FormulaType and GetAsString.
bool IsFormulaKind(TXLSCellType AType) {
    return AType >= xctFloatFormula && AType <= xctErrorFormula;
}

// Quotes inside a text doubled, so the array constant reads back as the same texts.
std::string DoubleQuotes(const std::string& S) {
    std::string r;
    r.reserve(S.size());
    // Going byte by byte is sound for UTF-8, since the quote byte cannot occur inside a multi-byte
    // character. The text a"b comes out as a""b.
    for (char c : S) {
        r += c;
        if (c == '"') r += '"';
    }
    return r;
}

} // namespace

// The sheet is a layer over a model it does not own: it keeps pointers to the data worksheet's
// cells, columns, comments and filter, so the model must outlive it. The casts to references throw
// std::bad_cast when the model's parts were built by a factory for other classes. Helpers are made
// in dependency order, as the drawing needs the columns and rows to exist.
TXLSWorksheet::TXLSWorksheet(TXLSClassFactory* AClassFactory, TXLSWorkbook* AOwner,
                             TXc12Manager* AManager, TXc12DataWorksheet* AXc12Sheet)
    : FManager(AManager), FClassFactory(AClassFactory), FOwner(AOwner), FXc12Sheet(AXc12Sheet),
      FCells(&AXc12Sheet->Cells()),
      FMergedCells(&dynamic_cast<TXLSMergedCells&>(AXc12Sheet->MergedCells())),
      FValidations(&dynamic_cast<TXLSDataValidations&>(AXc12Sheet->DataValidations())),
      FHyperlinks(&AXc12Sheet->Hyperlinks()),
      FCondFormats(&dynamic_cast<TXLSConditionalFormats&>(AXc12Sheet->ConditionalFormatting())),
      FAutofilter(&AXc12Sheet->Autofilter()) {
    // A model without a view is left that way: the substitute view belongs to this object and is
    // not added to the model's list. Otherwise the first view is the one used.
    if (AXc12Sheet->SheetViews().Count() == 0) {
        FOwnSheetView = std::make_unique<TXc12SheetView>();
        FXc12SheetView = FOwnSheetView.get();
    } else {
        FXc12SheetView = &AXc12Sheet->SheetViews().Items(0);
    }
    TXc12DataStyleSheet* styles = &AManager->StyleSheet();
    FRows = std::make_unique<TXLSRows>(FCells, styles);
    FColumns = std::make_unique<TXLSColumns>(&AXc12Sheet->Columns(), styles);
    // The columns object reports width changes through this callback, which passes them on to the
    // notes. Capturing this is sound because the sheet owns the columns object.
    FColumns->OnColWidthChange = [this](TXLSColumns*, int32_t ACol, int32_t AWidth) {
        ColWidthChanged(ACol, AWidth);
    };
    FCell = std::make_unique<TXLSCell>(styles, FCells);
    FFormattedCell = std::make_unique<TXLSFormattedCell>();
    FRange = std::make_unique<TXLSRange>(AManager, this);
    FComments = std::make_unique<TXLSComments>(AManager, &AXc12Sheet->Comments());
    // The notes and the autofilter follow the sheet's structure edits.
    AddEditHook([this](const TXLSSheetEdit& E) { FComments->FollowEdit(E); });
    AddEditHook([this](const TXLSSheetEdit& E) {
        // For a pointer the cast gives null when the model's filter is of another class, and the
        // edit then passes it by.
        if (auto* filter = dynamic_cast<TXLSAutofilter*>(FAutofilter)) filter->FollowEdit(E);
    });
    // The drawing objects stand on the model's drawing tree; a model whose factory made a
    // drawing without one gets a tree of the sheet's own, which is not saved.
    TXLSSheetDrawingDoc* doc = SheetDrawingDoc(AXc12Sheet->Drawing());
    if (!doc) {
        auto own = std::make_unique<TXLSSheetDrawingDoc>(&AManager->GrManager());
        doc = own.get();
        // Moving the owner does not move the tree, so doc still points at it for the lines below.
        FOwnDrawingDoc = std::move(own);
    }
    // The drawing works on the tree's address, so the tree must stay alive as long as it does,
    // whether the model holds it or FOwnDrawingDoc does.
    FDrawing = std::make_unique<TXLSDrawing>(AManager, &doc->GetWsDr(), AManager->Errors());
    FDrawing->SetProps(FColumns.get(), FRows.get());
    FDrawing->OnAddImage97 = [this](xdr::TCT_TwoCellAnchor* AAnchor) {
        DrawingAddImage97(AAnchor);
        return true;
    };
    AddEditHook([this](const TXLSSheetEdit& AEdit) { FDrawing->SheetEdited(AEdit); });
    // A sheet without a paper size (new, or read without one) prints on the workbook's
    // default paper.
    TXc12PageSetup& page = AXc12Sheet->PageSetup();
    // This writes into the model itself, so the page setup from now on holds a real paper size. A
    // size that was already set is kept.
    if (page.PaperSize == psNone) page.PaperSize = AOwner->DefaultPaperSize;
}

// Hands out inner objects by exact type; a derived or base type of those listed gives null. The
// caller must cast the untyped pointer back to the very type it asked for. That is why the
// selected areas are first cast to TCellAreas: the base part may lie at another address than the
// whole object, and a void pointer cannot correct for that. Asking for the areas also creates them
// if they do not exist yet.
void* TXLSWorksheet::RequestObject(const std::type_info& AClass) {
    if (AClass == typeid(TXc12DataWorksheet)) return FXc12Sheet;
    if (AClass == typeid(TCellAreas)) return static_cast<TCellAreas*>(&SelectedAreas());
    if (AClass == typeid(TXLSColumns)) return FColumns.get();
    if (AClass == typeid(TXLSRows)) return FRows.get();
    return nullptr;
}

void TXLSWorksheet::ColWidthChanged(int32_t ACol, int32_t AWidth) {
    FComments->ColWidthChanged(ACol, AWidth);
}

void TXLSWorksheet::DrawingAddImage97(xdr::TCT_TwoCellAnchor* AAnchor) {
    FOwner->AddImage97(AAnchor, Index());
}

void TXLSWorksheet::AfterRead() {
    FDrawing->AfterRead();
}

// Cursors made over this worksheet (while reading or by a caller) outlive it with their owners:
// they are unbound first and keep their texts.
TXLSWorksheet::~TXLSWorksheet() {
    // This runs before the members are destroyed, so the list and the rest of the sheet are still
    // intact while the cursors are unbound.
    for (TXLSRelCellsImpl* range : FBoundRanges) {
        range->FSheet = nullptr;
        range->SetCommand(nullptr); // the workbook's, which may be going too
    }
}

const std::string& TXLSWorksheet::Name() const {
    return FXc12Sheet->Name;
}

const rtl::TFormatSettings& TXLSWorksheet::FormatSettings() const {
    return FOwner->FormatSettings();
}

// The value writers call this before they touch anything, so a refused position leaves both the
// cell store and the workbook's calculation flag as they were.
void TXLSWorksheet::CheckWrite(int32_t ACol, int32_t ARow) {
    if (!InsideExtent(ACol, ARow)) throw EXLSError("Range is outside sheet limits");
}

// It leaves by throwing in every case, which is why the readers can end a switch branch with it
// and return nothing there.
void TXLSWorksheet::RaiseWrongType() {
    throw EXLSError("Cell is missing/is of wrong type");
}

// The extent is tested first, so a position such as (-1, -1) counts as a missing cell and does not
// reach the store. ACell is meaningful just when the result is true.
bool TXLSWorksheet::FindItem(int32_t ACol, int32_t ARow, TXLSCellItem& ACell) const {
    return InsideExtent(ACol, ARow) && FCells->FindCell(ACol, ARow, ACell);
}

// Picks the format for a new cell by rank: the workbook's default format if one is set, then the
// column's style, then the row's. Column style 0 counts as no choice, so a column with style 0
// crossing a row with style 7 gives 7, while a column with style 3 gives 3.
int32_t TXLSWorksheet::DefaultStyle(int32_t ACol, int32_t ARow) const {
    if (const TXLSDefaultFormat* d = FOwner->DefaultFormat()) return d->XF()->Index();
    const TXc12Column* c = FColumns->FindRecord(ACol);
    if (c && c->Style && c->Style->Index() != 0) return c->Style->Index();
    return FCells->GetRowStyle(ARow);
}

// ---- Reading --------------------------------------------------------------------------------

bool TXLSWorksheet::GetAsBlank(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // True for a cell that is stored and blank, for instance one that just carries a format. A
    // position with no cell gives false here but true in GetAsEmpty.
    return FindItem(ACol, ARow, c) && FCells->CellType(c) == xctBlank;
}

bool TXLSWorksheet::GetAsEmpty(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return !FindItem(ACol, ARow, c) || FCells->CellType(c) == xctBlank;
}

// Clamps to the 32-bit range before rounding, so the cast cannot overflow: 3e9 gives 2147483647
// and -3e9 gives -2147483648. The negated test also catches NaN, which fails both comparisons and
// ends up as INT32_MAX. Missing cells and unreadable texts give 0 through GetAsFloat.
int32_t TXLSWorksheet::GetAsInteger(int32_t ACol, int32_t ARow) const {
    double v = GetAsFloat(ACol, ARow);
    if (!(v >= INT32_MIN && v <= INT32_MAX)) return v < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(rtl::Round(v));
}

double TXLSWorksheet::GetAsFloat(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    if (!FindItem(ACol, ARow, c)) return 0;
    switch (FCells->CellType(c)) {
    case xctFloat:
        return FCells->GetFloat(c);
    case xctFloatFormula:
        return FCells->GetFormulaValFloat(c);
    case xctString:
        // Text is read as a number under the workbook's format settings, so its decimal separator
        // decides what parses. What does not parse gives 0, the same as a missing cell, a boolean
        // or an error; callers that need to tell these apart must ask CellType.
        return rtl::StrToFloatDef(FCells->GetString(c), 0, FormatSettings());
    case xctStringFormula:
        return rtl::StrToFloatDef(FCells->GetFormulaValString(c), 0, FormatSettings());
    default:
        return 0;
    }
}

std::string TXLSWorksheet::GetAsString(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    if (!FindItem(ACol, ARow, c)) return {};
    // With ShowFormulas on, a formula cell yields its formula instead of its result. GetAsArray
    // and FindText read through this method, so the switch changes what they return and search
    // too.
    if (FOwner->ShowFormulas && IsFormulaKind(FCells->CellType(c))) return GetAsFormula(ACol, ARow);
    std::string s;
    FCells->AsString(ACol, ARow, s, FormatSettings());
    return s;
}

bool TXLSWorksheet::GetAsBoolean(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // Unlike the number and text readers, this one throws for a missing cell, since false would
    // look like a real value.
    if (!FindItem(ACol, ARow, c)) RaiseWrongType();
    switch (FCells->CellType(c)) {
    case xctBoolean:
        return FCells->GetBoolean(c);
    case xctBooleanFormula:
        return FCells->GetFormulaValBoolean(c);
    case xctString: {
        // Upper-casing lets the texts true, True and TRUE all pass. Any other text throws, and so
        // does a formula with a text result, which falls to the default branch.
        std::string s = rtl::UpperCase(FCells->GetString(c));
        if (s == "TRUE") return true;
        if (s == "FALSE") return false;
        RaiseWrongType();
    }
    default:
        RaiseWrongType();
    }
}

TXc12CellError TXLSWorksheet::GetAsError(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    if (!FindItem(ACol, ARow, c)) RaiseWrongType();
    switch (FCells->CellType(c)) {
    case xctError:
        return FCells->GetError(c);
    case xctErrorFormula:
        return FCells->GetFormulaValError(c);
    default:
        RaiseWrongType();
    }
}

TXLSVariant TXLSWorksheet::GetAsVariant(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // Missing and blank cells both come back as the integer 0, not as an empty variant. A numeric
    // cell holding 0 comes back as a double, so the type held by the variant tells the two apart.
    if (!FindItem(ACol, ARow, c)) return int64_t{0};
    switch (FCells->CellType(c)) {
    case xctBoolean:
        return FCells->GetBoolean(c);
    case xctBooleanFormula:
        return FCells->GetFormulaValBoolean(c);
    case xctError:
        // Errors are returned as their display names, so to the caller they look like text;
        // GetAsError gives the code itself. The code is used directly as an index into the name
        // table.
        return std::string(Xc12CellErrorNames[FCells->GetError(c)]);
    case xctErrorFormula:
        return std::string(Xc12CellErrorNames[FCells->GetFormulaValError(c)]);
    case xctString:
        return FCells->GetString(c);
    case xctStringFormula:
        return FCells->GetFormulaValString(c);
    case xctFloat:
        return FCells->GetFloat(c);
    case xctFloatFormula:
        return FCells->GetFormulaValFloat(c);
    default:
        return int64_t{0};
    }
}

std::string TXLSWorksheet::GetAsFormula(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    if (!FindItem(ACol, ARow, c) || !IsFormulaKind(FCells->CellType(c))) RaiseWrongType();
    // A formula is stored in one of two forms. Compiled tokens are decoded back into text, while a
    // formula that is still source text is returned as such, with a leading link number replaced
    // by the file name.
    if (FCells->IsFormulaCompiled(c)) {
        const std::uint8_t* ptgs = nullptr;
        int32_t size = FCells->GetFormulaPtgs(c, ptgs);
        std::vector<std::uint8_t> copy(ptgs, ptgs + size); // the decoder may read other cells
        return FOwner->Formulas()->DecodeFormula(FCells, Index(), copy.data(), size, false);
    }
    return FormulaSourceText(FCells->GetFormula(c));
}

// A source text "[n]..." names external link n (from 1): the link's file name takes its place.
std::string TXLSWorksheet::FormulaSourceText(std::string AText) const {
    if (AText.empty() || AText[0] != '[') return AText;
    std::size_t close = AText.find(']', 1);
    if (close == std::string::npos) return AText;
    // With link 2 naming Book.xlsx, [2]Sheet1!A1 becomes [Book.xlsx]Sheet1!A1: the closing bracket
    // is at index 2, the number between is 2, and the item read is 1. Brackets holding something
    // other than a number give -1, which fails the range test below, so a text that already names
    // a file is returned unchanged.
    int n = rtl::StrToIntDef(std::string_view(AText).substr(1, close - 1), -1);
    TXc12DataXLinks& links = FManager->XLinks();
    if (n < 1 || n > links.Count()) return AText;
    return "[" + links.GetItems(n - 1)->ExternalBook.Filename + "]" + AText.substr(close + 1);
}

bool TXLSWorksheet::GetIsDateTime(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // The answer rests on the cell's number format and not on its content, so text in a date
    // format also counts. Blank cells are ruled out whatever their format.
    if (!FindItem(ACol, ARow, c) || FCells->CellType(c) == xctBlank) return false;
    return IsDateTimeStyle(FCells->GetStyle(c));
}

bool TXLSWorksheet::IsDateTimeStyle(int32_t AStyle) const {
    TXc12XF* xf = FManager->StyleSheet().XFs().Items(AStyle);
    const TXc12NumberFormat* nf = xf ? xf->NumFmt() : nullptr;
    if (!nf) return false;
    // The format's own flag settles the matter first. Otherwise its mask is parsed, and an empty
    // mask or one that cannot be parsed counts as no date.
    if (nf->IsDateTime()) return true;
    if (nf->Value.empty()) return false;
    TExcelMask mask(FormatSettings());
    try {
        mask.SetMask(nf->Value);
    } catch (const EXLSError&) {
        return false;
    }
    return mask.IsDateTime();
}

std::string TXLSWorksheet::GetAsArray(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                      int32_t AMaxLength) const {
    // The separators are held as single UTF-16 units and the result is UTF-8, so they are
    // converted once before the loops. With comma and semicolon, a two by two block reads
    // {"a","b";"c","d"}. Numbers are quoted as well, since the values come from GetAsString.
    std::string colSep = rtl::Utf16ToUtf8(std::u16string(1, FManager->ColSeparator()));
    std::string rowSep = rtl::Utf16ToUtf8(std::u16string(1, FManager->RowSeparator()));
    std::string s = "{";
    for (int32_t r = ARow1; r <= ARow2; ++r) {
        for (int32_t c = ACol1; c <= ACol2; ++c) {
            s += '"' + DoubleQuotes(GetAsString(c, r)) + '"';
            if (c < ACol2) s += colSep;
            // The limit is tested after a value has been added and counts bytes, so the result can
            // run past AMaxLength by that value and the closing brace. The test is repeated below
            // because this break leaves just the inner loop.
            if (static_cast<int64_t>(s.size()) > AMaxLength) break;
        }
        if (r < ARow2) s += rowSep;
        if (static_cast<int64_t>(s.size()) > AMaxLength) break;
    }
    return s + "}";
}

// ---- Writing --------------------------------------------------------------------------------

void TXLSWorksheet::SetAsBlank(int32_t ACol, int32_t ARow, bool) {
    CheckWrite(ACol, ARow);
    FOwner->SetCalcPending(true);
    FCells->UpdateBlankOF(ACol, ARow, DefaultStyle(ACol, ARow));
}

void TXLSWorksheet::SetAsInteger(int32_t ACol, int32_t ARow, int32_t AValue) {
    // A double holds every 32-bit integer exactly, so nothing is lost by storing it as a float
    // cell.
    SetAsFloat(ACol, ARow, AValue);
}

void TXLSWorksheet::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
    CheckWrite(ACol, ARow);
    FOwner->SetCalcPending(true);
    FCells->UpdateFloatOF(ACol, ARow, AValue, DefaultStyle(ACol, ARow));
}

void TXLSWorksheet::SetAsString(int32_t ACol, int32_t ARow, std::string_view AValue) {
    CheckWrite(ACol, ARow);
    FOwner->SetCalcPending(true);
    FCells->UpdateStringOF(ACol, ARow, AValue, DefaultStyle(ACol, ARow));
}

void TXLSWorksheet::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
    CheckWrite(ACol, ARow);
    FOwner->SetCalcPending(true);
    FCells->UpdateBooleanOF(ACol, ARow, AValue, DefaultStyle(ACol, ARow));
}

void TXLSWorksheet::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    CheckWrite(ACol, ARow);
    FOwner->SetCalcPending(true);
    FCells->UpdateErrorOF(ACol, ARow, AValue, DefaultStyle(ACol, ARow));
}

// The format the cell takes for a date-time value: its own (or the new-cell default) with the
// built-in number format 22 (date and time), 14 (date) or 20 (time), found or added through
// the cell-format editor.
int32_t TXLSWorksheet::DateTimeStyle(int32_t ACol, int32_t ARow, double AValue) {
    double day = std::trunc(AValue);
    // The whole part is the day and the rest the time: 45000.5 gives 22, 45000 gives 14 and 0.25
    // gives 20. A plain 0 has no day part and so takes the time format too.
    int32_t id = day != 0 ? (AValue - day != 0 ? 22 : 14) : 20;
    TXLSCellItem c;
    int32_t style =
        FCells->FindCell(ACol, ARow, c) ? FCells->GetStyle(c) : DefaultStyle(ACol, ARow);
    TXc12DataStyleSheet& styles = FManager->StyleSheet();
    TXc12XF* xf = styles.XFs().Items(style);
    // A cell that already has the right number format keeps its style, and the editor is not
    // started.
    if (xf && xf->NumFmt() && xf->NumFmt()->Index() == id) return style;
    TXc12XFEditor& editor = styles.XFEditor();
    // Editing begins from the cell's current format and sets just the number format on it. The
    // text of that format is looked up by its built-in number.
    editor.BeginEdit(xf);
    editor.SetNumberFormat(styles.NumFmts().Items(id)->Value);
    return editor.EndEdit()->Index();
}

void TXLSWorksheet::SetAsDateTime(int32_t ACol, int32_t ARow, double AValue) {
    CheckWrite(ACol, ARow);
    FOwner->SetCalcPending(true);
    if (const TXLSDefaultFormat* d = FOwner->DefaultFormat()) {
        // The default format stands for the caller's choice: no date format is picked.
        FCells->UpdateFloatOF(ACol, ARow, AValue, d->XF()->Index());
        return;
    }
    int32_t style = DateTimeStyle(ACol, ARow, AValue);
    TXLSCellItem c;
    // A cell that is already there is restyled before the value is written. A missing cell takes
    // the style from the call below.
    if (FCells->FindCell(ACol, ARow, c) && FCells->GetStyle(c) != style)
        FCells->SetStyle(ACol, ARow, c, style);
    FCells->UpdateFloatOF(ACol, ARow, AValue, style);
}

void TXLSWorksheet::SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariant& AValue) {
    struct TVisit {
        TXLSWorksheet* S;
        int32_t C, R;
        // An empty variant writes an empty text, not a blank cell.
        void operator()(std::monostate) const { S->SetAsString(C, R, {}); }
        void operator()(bool V) const { S->SetAsBoolean(C, R, V); }
        // Cells hold numbers as doubles, so integers beyond 2^53 in size may be rounded.
        void operator()(int64_t V) const { S->SetAsFloat(C, R, static_cast<double>(V)); }
        void operator()(double V) const { S->SetAsFloat(C, R, V); }
        void operator()(const TXLSDateValue& V) const { S->SetAsDateTime(C, R, V.Value); }
        void operator()(const std::string& V) const { S->SetAsString(C, R, V); }
    };
    std::visit(TVisit{this, ACol, ARow}, AValue);
}

void TXLSWorksheet::SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariantArray& AValues) {
    // The values run down one column, so the last row decides whether they fit: three values from
    // row 5 end at row 7. Checking it first keeps a run that is too long from being partly
    // written. An empty array still has its start position checked.
    CheckWrite(ACol, ARow + static_cast<int32_t>(AValues.size()) - (AValues.empty() ? 0 : 1));
    for (std::size_t k = 0; k < AValues.size(); ++k)
        SetAsVariant(ACol, ARow + static_cast<int32_t>(k), AValues[k]);
}

void TXLSWorksheet::SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariantArray2D& AValues) {
    // The outer index is the column and the inner one the row. Columns may differ in length, so
    // the longest gives the height of the block, and its far corner is checked before the first
    // write.
    std::size_t rows = 0;
    for (const auto& col : AValues)
        rows = std::max(rows, col.size());
    if (!AValues.empty() && rows > 0)
        CheckWrite(ACol + static_cast<int32_t>(AValues.size()) - 1,
                   ARow + static_cast<int32_t>(rows) - 1);
    // Writes row by row across the columns. Where a column is shorter than the tallest one, the
    // cells below its end are left untouched.
    for (std::size_t k = 0; k < rows; ++k)
        for (std::size_t j = 0; j < AValues.size(); ++j)
            if (k < AValues[j].size())
                SetAsVariant(ACol + static_cast<int32_t>(j), ARow + static_cast<int32_t>(k),
                             AValues[j][k]);
}

void TXLSWorksheet::SetAsFormula(int32_t ACol, int32_t ARow, std::string_view AValue) {
    CheckWrite(ACol, ARow);
    int32_t style = DefaultStyle(ACol, ARow);
    TXLSPtgBytes ptgs;
    // The last argument asks for strict parsing unless the workbook accepts localized formulas.
    int32_t size = EncodeCellFormula(AValue, ptgs, ACol, ARow, !FOwner->LocalizedFormulas);
    // When encoding yields no tokens, the cell keeps its previous content and no recalculation is
    // requested.
    if (size <= 0) return;
    // The formula is stored with the result 0, which is what the readers see until a calculation
    // or one of the formula value setters replaces it.
    FCells->AddFormula(ACol, ARow, style, ptgs.data(), size, 0.0);
    FOwner->SetCalcPending(true);
}

void TXLSWorksheet::SetAsNumFormulaValue(int32_t ACol, int32_t ARow, double AValue) {
    TXLSCellItem c;
    // The formula value setters fill in the result of a cell that already exists. A missing cell
    // is passed over without an error, and the calculation flag is not raised, so a stored result
    // does not by itself ask for a recalculation.
    if (FindItem(ACol, ARow, c)) FCells->AddFormulaVal(c, ACol, ARow, AValue);
}

void TXLSWorksheet::SetAsStrFormulaValue(int32_t ACol, int32_t ARow, std::string_view AValue) {
    TXLSCellItem c;
    if (FindItem(ACol, ARow, c)) FCells->AddFormulaVal(c, ACol, ARow, AValue);
}

void TXLSWorksheet::SetAsBoolFormulaValue(int32_t ACol, int32_t ARow, bool AValue) {
    TXLSCellItem c;
    if (FindItem(ACol, ARow, c)) FCells->AddFormulaVal(c, ACol, ARow, AValue);
}

// ---- By A1 reference ------------------------------------------------------------------------

bool TXLSWorksheet::ParseRef(std::string_view ARef, int32_t& ACol, int32_t& ARow) const {
    if (RefStrToColRow(ARef, ACol, ARow)) return true;
    ACol = ARow = -1; // outside the sheet: every reader gives its empty value
    return false;
}

bool TXLSWorksheet::ParseWriteRef(std::string_view ARef, int32_t& ACol, int32_t& ARow) const {
    if (RefStrToColRow(ARef, ACol, ARow)) return true;
    // A reference that does not parse is reported as a warning and the write is dropped, whereas a
    // parsed position outside the sheet makes the writer throw.
    FManager->Errors()->Warning(std::string(ARef), 3004);
    return false;
}

// ParseRef's result is ignored on purpose: after a failure the position is (-1, -1), which the
// reader treats as a missing cell. Numbers then give 0 and text is empty, but the boolean, error
// and formula readers throw.
#define ZV_REF_READ(TYPE, NAME)                                                                    \
    TYPE TXLSWorksheet::Get##NAME##Ref(std::string_view ARef) const {                              \
        int32_t c, r;                                                                              \
        ParseRef(ARef, c, r);                                                                      \
        return Get##NAME(c, r);                                                                    \
    }
#define ZV_REF_WRITE(TYPE, NAME)                                                                   \
    void TXLSWorksheet::Set##NAME##Ref(std::string_view ARef, TYPE AValue) {                       \
        int32_t c, r;                                                                              \
        if (ParseWriteRef(ARef, c, r)) Set##NAME(c, r, AValue);                                    \
    }
// Each line defines one method: the read macro with AsFloat makes GetAsFloatRef, which calls
// GetAsFloat. Date-times and the three formula values have writers alone. To add a pair, the
// column and row versions must exist under the same name.
ZV_REF_READ(bool, AsBlank)
ZV_REF_WRITE(bool, AsBlank)
ZV_REF_READ(int32_t, AsInteger)
ZV_REF_WRITE(int32_t, AsInteger)
ZV_REF_READ(double, AsFloat)
ZV_REF_WRITE(double, AsFloat)
ZV_REF_WRITE(double, AsDateTime)
ZV_REF_READ(std::string, AsString)
ZV_REF_WRITE(std::string_view, AsString)
ZV_REF_READ(bool, AsBoolean)
ZV_REF_WRITE(bool, AsBoolean)
ZV_REF_READ(TXc12CellError, AsError)
ZV_REF_WRITE(TXc12CellError, AsError)
ZV_REF_READ(TXLSVariant, AsVariant)
ZV_REF_WRITE(const TXLSVariant&, AsVariant)
ZV_REF_READ(std::string, AsFormula)
ZV_REF_WRITE(std::string_view, AsFormula)
ZV_REF_WRITE(double, AsNumFormulaValue)
ZV_REF_WRITE(std::string_view, AsStrFormulaValue)
ZV_REF_WRITE(bool, AsBoolFormulaValue)
#undef ZV_REF_READ
#undef ZV_REF_WRITE

// ---- Kind and format ------------------------------------------------------------------------

TXLSCellType TXLSWorksheet::CellType(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindItem(ACol, ARow, c) ? FCells->CellType(c) : xctNone;
}

TXLSCellFormulaType TXLSWorksheet::FormulaType(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // A missing cell reports the normal type, while an existing cell without a formula throws.
    if (!FindItem(ACol, ARow, c)) return xcftNormal;
    if (!IsFormulaKind(FCells->CellType(c))) throw EXLSError("Cell is not formula");
    return FCells->FormulaType(c);
}

TXLSFormattedCell& TXLSWorksheet::CellFormat(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    // A missing cell shows style 0 here, not the column or row style that DefaultStyle would give
    // it on its first write.
    int32_t style = FindItem(ACol, ARow, c) ? FCells->GetStyle(c) : 0;
    // One shared object is pointed at the requested format, so a reference kept from an earlier
    // call shows the newest cell's format after the next call.
    FFormattedCell->SetXF(FManager->StyleSheet().XFs().Items(style));
    return *FFormattedCell;
}

TXLSCell* TXLSWorksheet::Cell(int32_t ACol, int32_t ARow) const {
    return FCell->Items(ACol, ARow);
}

TXLSRange& TXLSWorksheet::Range(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    return FRange->Items(ACol1, ARow1, ACol2, ARow2);
}

TXLSRange& TXLSWorksheet::RangeRef(std::string_view ARef) const {
    return FRange->ItemsRef(ARef);
}

TXLSSelectedAreas& TXLSWorksheet::SelectedAreas() {
    // Made on first use, so sheets on which nobody asks for a selection carry none.
    if (!FSelectedAreas) FSelectedAreas = std::make_unique<TXLSSelectedAreas>();
    return *FSelectedAreas;
}

bool TXLSWorksheet::FindCell(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindItem(ACol, ARow, c);
}

// ---- Used area ------------------------------------------------------------------------------

int32_t TXLSWorksheet::FirstRow() const {
    // The four edge methods read the area as the store holds it and do not recalculate it. Call
    // CalcDimensions or CalcDimensionsEx first when an exact area is needed.
    return FCells->Dimension().Row1;
}
int32_t TXLSWorksheet::LastRow() const {
    return FCells->Dimension().Row2;
}
int32_t TXLSWorksheet::FirstCol() const {
    return FCells->Dimension().Col1;
}
int32_t TXLSWorksheet::LastCol() const {
    return FCells->Dimension().Col2;
}

void TXLSWorksheet::CalcDimensions() {
    FCells->CalcDimensions();
}

void TXLSWorksheet::CalcDimensionsEx() {
    TXLSCellArea a{INT32_MAX, -2147483646, INT32_MAX, -2147483646};
    FCells->ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
        // Blank cells are skipped, so cells that just carry a format do not stretch the used area.
        if (FCells->CellType(ACell) == xctBlank) return;
        a.Col1 = std::min(a.Col1, ACol);
        a.Col2 = std::max(a.Col2, ACol);
        a.Row1 = std::min(a.Row1, ARow);
        a.Row2 = std::max(a.Row2, ARow);
    });
    // If the sheet has no cell with content, the starting values are stored as they stand, so
    // callers should not take the edges for real positions without checking.
    FCells->SetDimension(a);
}

bool TXLSWorksheet::IsEmpty() {
    // The answer comes from recalculating the used area, so this call also replaces an area set by
    // CalcDimensionsEx.
    return FCells->CalcDimensions();
}

void TXLSWorksheet::BeginIterate() {
    // The walk's position is kept in the cell store, not here, so a sheet has one walk at a time
    // and starting another loses the first. Call BeginIterate, then IterateNext, and read
    // IteratePos while IterateNext returns true.
    FCells->BeginIterate(0);
}

bool TXLSWorksheet::IterateNext() {
    return FCells->IterateNext();
}

void TXLSWorksheet::IteratePos(int32_t& ACol, int32_t& ARow) const {
    ACol = FCells->IterCellCol();
    ARow = FCells->IterCellRow();
}

// ---- Bulk writers ---------------------------------------------------------------------------

namespace {
// The last cell of a run of ACount values from (ACol, ARow) across or down.
void CheckRun(int32_t ACol, int32_t ARow, std::size_t ACount, bool AAcross) {
    // An empty run passes whatever its start position, since nothing will be written.
    if (ACount == 0) return;
    // The end is worked out in 64 bits and capped at INT32_MAX before it is narrowed, so a huge
    // count cannot wrap round to a valid position. Three values across from column 2 give last = 2
    // and an end column of 4. The extent is a rectangle, so testing both ends covers the cells
    // between.
    int64_t last = static_cast<int64_t>(ACount) - 1;
    if (!InsideExtent(ACol, ARow) ||
        !InsideExtent(
            static_cast<int32_t>(std::min<int64_t>(ACol + (AAcross ? last : 0), INT32_MAX)),
            static_cast<int32_t>(std::min<int64_t>(ARow + (AAcross ? 0 : last), INT32_MAX))))
        throw EXLSError("Range is outside sheet limits");
}
} // namespace

void TXLSWorksheet::InsertFloatRowValues(int32_t ACol, int32_t ARow,
                                         const std::vector<double>& AValues) {
    // Checking the whole run up front means one that does not fit is refused before its first
    // value is written. The other bulk writers do the same.
    CheckRun(ACol, ARow, AValues.size(), true);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        SetAsFloat(ACol + static_cast<int32_t>(i), ARow, AValues[i]);
}

void TXLSWorksheet::InsertStringRowValues(int32_t ACol, int32_t ARow,
                                          const std::vector<std::string>& AValues) {
    CheckRun(ACol, ARow, AValues.size(), true);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        SetAsString(ACol + static_cast<int32_t>(i), ARow, AValues[i]);
}

void TXLSWorksheet::InsertRowValues(int32_t ACol, int32_t ARow, const TXLSVariantArray& AValues) {
    CheckRun(ACol, ARow, AValues.size(), true);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        SetAsVariant(ACol + static_cast<int32_t>(i), ARow, AValues[i]);
}

// The column writers keep the column fixed and step the row, which is what the false passed to
// CheckRun stands for.
void TXLSWorksheet::InsertFloatColValues(int32_t ACol, int32_t ARow,
                                         const std::vector<double>& AValues) {
    CheckRun(ACol, ARow, AValues.size(), false);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        SetAsFloat(ACol, ARow + static_cast<int32_t>(i), AValues[i]);
}

void TXLSWorksheet::InsertStringColValues(int32_t ACol, int32_t ARow,
                                          const std::vector<std::string>& AValues) {
    CheckRun(ACol, ARow, AValues.size(), false);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        SetAsString(ACol, ARow + static_cast<int32_t>(i), AValues[i]);
}

void TXLSWorksheet::InsertColValues(int32_t ACol, int32_t ARow, const TXLSVariantArray& AValues) {
    // The layout matches SetAsVariant with a one-dimensional array, except that an empty list is
    // accepted here at any position.
    CheckRun(ACol, ARow, AValues.size(), false);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        SetAsVariant(ACol, ARow + static_cast<int32_t>(i), AValues[i]);
}

// ---- Formulas -------------------------------------------------------------------------------

void TXLSWorksheet::CompileFormulas() {
    // The positions first: storing tokens ends a walk of the store.
    std::vector<std::pair<int32_t, int32_t>> texts;
    FCells->ForEachFormula([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
        // Formulas that already have tokens are left out, so a repeated call works just on those
        // that are still text.
        if (!FCells->IsFormulaCompiled(ACell)) texts.emplace_back(ACol, ARow);
    });
    if (texts.empty()) return;
    const TXLSFormulaHandler& handler = *FOwner->Formulas();
    for (auto [col, row] : texts) {
        TXLSCellItem c;
        // The lookup is made afresh for each position, since storing tokens for earlier cells may
        // have changed the store.
        if (!FCells->FindCell(col, row, c)) continue;
        std::string text = FCells->GetFormula(c);
        TXLSPtgBytes ptgs;
        int32_t size = 0;
        try {
            size = EncodeCellFormula(text, ptgs, col, row);
        } catch (const EXLSError&) {
            size = 0; // a text that does not compile stays as it is
        }
        using TLimit = TXc12DataWorksheet::TFormulaLimit;
        // The handler's limit flags describe its latest encoding, so they must be read before the
        // next formula is encoded. When both are set, the sheet limit is the one recorded. The key
        // is row first, unlike the column-first order of the calls around it.
        if (size <= 0 && (handler.SheetPastLimit() || handler.TextPastLimit()))
            FXc12Sheet->FormulasPastLimit[{row, col}] =
                handler.SheetPastLimit() ? TLimit::Sheet : TLimit::Length;
        else
            FXc12Sheet->FormulasPastLimit.erase({row, col});
        // The cell is looked up again because encoding has run since the first lookup. Without
        // tokens the source text stays in place and the next call tries it again.
        if (size > 0 && FCells->FindCell(col, row, c))
            FCells->SetFormulaPtgs(col, row, c, ptgs.data(), size);
    }
}

int32_t TXLSWorksheet::EncodeCellFormula(std::string_view AText, TXLSPtgBytes& APtgs, int32_t ACol,
                                         int32_t ARow, bool AStrict) {
    TXLSFormulaHandler& handler = *FOwner->Formulas();
    if (FXc12Sheet->Tables().Count() == 0)
        return handler.EncodeFormula(AText, APtgs, Index(), ACol, ARow, AStrict);
    struct TTablesSet { // the handler's table list is this sheet's for the one call
        TXLSFormulaHandler& H;
        TXc12Tables* Old;
        // Restoring in a destructor puts the old list back even when encoding throws.
        // CompileFormulas catches such errors and goes on using the same handler, so a list left
        // behind would affect the formulas that follow.
        ~TTablesSet() { H.SetTables(Old); }
    } guard{handler, handler.CurrTables()};
    handler.SetTables(&FXc12Sheet->Tables());
    return handler.EncodeFormula(AText, APtgs, Index(), ACol, ARow, AStrict);
}

// ---- Find -----------------------------------------------------------------------------------

void TXLSWorksheet::BeginFindText() {
    // FindText searches inside the stored used area, so that area is brought up to date before the
    // search starts.
    CalcDimensions();
    // The find position counts from 1 and a value below 1 means there is no current match.
    FCurrFindPos = -1;
    FCurrFindCol = 0;
    FCurrFindRow = 0;
}

// Walks the stored cells from the find position on (every position without a cell holds an
// empty text, which never matches), so a sparse sheet is searched by its cells, not its area.
bool TXLSWorksheet::FindText(std::string_view AText, bool ACaseInsensitive) {
    // Moves one place past the start of the last match, not past its end, so overlapping matches
    // are found: searching aa in aaa gives position 1, then 2, then nothing more in that cell.
    if (FCurrFindPos >= 1) ++FCurrFindPos;
    std::u16string wanted = rtl::Utf8ToUtf16(ACaseInsensitive ? rtl::UpperCase(AText) : AText);
    const TXLSCellArea& dim = FCells->Dimension();
    if (wanted.empty() || FCurrFindRow > dim.Row2) return false;
    struct TPos {
        int32_t Col, Row;
    };
    std::vector<TPos> cells;
    FCells->ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem&) {
        // Cells before the current one in row order are skipped. The current cell itself stays in,
        // because it may hold further matches.
        if (ARow < FCurrFindRow || (ARow == FCurrFindRow && ACol < FCurrFindCol)) return;
        if (ARow > dim.Row2 || ACol > dim.Col2) return;
        cells.push_back({ACol, ARow});
    });
    for (const TPos& p : cells) {
        // The position carries over just within the cell of the last match. On moving to another
        // cell it is reset, so that cell's text is searched from its start.
        if (p.Row != FCurrFindRow || p.Col != FCurrFindCol) FCurrFindPos = -1;
        FCurrFindCol = p.Col;
        FCurrFindRow = p.Row;
        std::string text = GetAsString(p.Col, p.Row);
        std::u16string hay = rtl::Utf8ToUtf16(ACaseInsensitive ? rtl::UpperCase(text) : text);
        // Turns the position counted from 1 into an index counted from 0: after a match at 1 the
        // position has become 2 and the search resumes at index 1.
        std::size_t from = FCurrFindPos >= 1 ? static_cast<std::size_t>(FCurrFindPos - 1) : 0;
        std::size_t at = from <= hay.size() ? hay.find(wanted, from) : std::u16string::npos;
        if (at != std::u16string::npos) {
            FCurrFindPos = static_cast<int32_t>(at) + 1;
            return true;
        }
        FCurrFindPos = -1;
    }
    // Past the last row: further calls return false at once.
    FCurrFindPos = -1;
    FCurrFindCol = dim.Col1;
    // One row below the used area satisfies the early exit at the top, and BeginFindText is what
    // starts a new search.
    FCurrFindRow = dim.Row2 + 1;
    return false;
}

void TXLSWorksheet::GetFindData(int32_t& ACol, int32_t& ARow, int32_t& ATextPos,
                                std::string& AText) const {
    // Valid after a FindText that returned true. The cell is checked as well, since it may have
    // been removed after the match.
    if (FCurrFindPos < 1 || !FindCell(FCurrFindCol, FCurrFindRow))
        throw EXLSError("There is no text found");
    ACol = FCurrFindCol;
    ARow = FCurrFindRow;
    ATextPos = FCurrFindPos;
    // The text is read again now, so a cell changed since the match gives its new content.
    AText = GetAsString(ACol, ARow);
}

void TXLSWorksheet::ApplyAutofilter() {
    // A filter of another class than TXLSAutofilter gives null here, and the call then does
    // nothing.
    if (auto* filter = dynamic_cast<TXLSAutofilter*>(FAutofilter))
        ApplyAutofilterToCells(*filter, *FCells);
}

} // namespace xls
