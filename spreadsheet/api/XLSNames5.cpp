// Defined names: adding with the naming rules, compiling and classifying definitions, their
// texts for the user and the package writer, hits, and following inserted or deleted sheets.
#include "spreadsheet/api/XLSNames5.h"

#include "platform/rtl/StrUtils.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

namespace xls {

namespace {

// A reference of the area's encoding: "$" before an absolute column (bit 15) or row (bit 31).
std::string CellText(int32_t ACol, int32_t ARow) {
    // The marks are masked off before the numbers are used: 0x8001 is column 1 with the absolute
    // bit. Bit 31 is the sign bit, so an absolute row is negative as an int32_t.
    return ColRowToRefStr(ACol & 0x7FFF, ARow & 0x7FFFFFFF, (ACol & 0x8000) != 0,
                          (ARow & static_cast<int32_t>(0x80000000u)) != 0);
}

// The area of a name in the form other programs read: whole columns as $B:$B and whole rows
// as $3:$3 (relative full extent, as the formula engine gives them), other areas with both
// corners.
std::string AreaText(const TXLS3dCellArea& A) {
    constexpr int32_t kRowAbs = static_cast<int32_t>(0x80000000u);
    // Compared with the marks left in, so rows carrying the absolute mark fail the test. A
    // relative area over the whole sheet is written as columns, since this test comes first.
    if (A.Row1 == 0 && A.Row2 == XLS_MAXROW)
        return ColToRefStr(A.Col1 & 0x7FFF, (A.Col1 & 0x8000) != 0) + ":" +
               ColToRefStr(A.Col2 & 0x7FFF, (A.Col2 & 0x8000) != 0);
    if (A.Col1 == 0 && A.Col2 == XLS_MAXCOL)
        return RowToRefStr(A.Row1 & 0x7FFFFFFF, (A.Row1 & kRowAbs) != 0) + ":" +
               RowToRefStr(A.Row2 & 0x7FFFFFFF, (A.Row2 & kRowAbs) != 0);
    return CellText(A.Col1, A.Row1) + ":" + CellText(A.Col2, A.Row2);
}

// The largest sheet index the compiled form of a reference holds.
constexpr int32_t kTokenSheetMax = 0xFF;

// "Sheet!$A$1" or "'Sheet name'!$A$1:$B$2" naming a sheet of the workbook: the area with the
// absolute marks in the names' encoding; false for any other text.
bool ParseSheetArea(TXc12Manager& AManager, std::string_view AText, TXLS3dCellArea& AArea,
                    bool& AIsArea) {
    std::string_view t = rtl::TrimView(AText);
    if (!t.empty() && t.front() == '=') t.remove_prefix(1);
    // The last "!" separates sheet and reference, so a quoted sheet name may hold one itself.
    std::size_t bang = t.rfind('!');
    if (bang == std::string_view::npos) return false;
    std::string sheet(t.substr(0, bang));
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        std::string inner;
        // Drops the outer quotes and halves doubled ones: "'It''s'" becomes "It's".
        for (std::size_t i = 1; i + 1 < sheet.size(); ++i) {
            inner += sheet[i];
            if (sheet[i] == '\'' && sheet[i + 1] == '\'') ++i;
        }
        sheet = inner;
    }
    int32_t index = AManager.Worksheets().Find(sheet);
    if (index < 0) return false;
    std::string_view ref = t.substr(bang + 1);
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    bool ac1 = false, ar1 = false, ac2 = false, ar2 = false;
    // Written before the reference is known to be good, so it means something only when the result
    // is true.
    AIsArea = ref.find(':') != std::string_view::npos;
    if (AIsArea ? !AreaStrToColRow(ref, c1, r1, c2, r2, ac1, ar1, ac2, ar2)
                : !RefStrToColRow(ref, c1, r1, ac1, ar1))
        return false;
    // A single cell is stored as an area with equal corners, marks included.
    if (!AIsArea) c2 = c1, r2 = r1, ac2 = ac1, ar2 = ar1;
    auto col = [](int32_t C, bool A) { return A ? C | 0x8000 : C; };
    auto row = [](int32_t R, bool A) {
        return A ? static_cast<int32_t>(static_cast<uint32_t>(R) | 0x80000000u) : R;
    };
    AArea = {index, row(r1, ar1), row(r2, ar2), col(c1, ac1), col(c2, ac2)};
    return true;
}

} // namespace

// ---- A name ---------------------------------------------------------------------------------

void TXLSName::SetNameText(std::string_view AValue) {
    if (FParent->Find(AValue)) {
        FParent->Report(4032, std::string(AValue));
        return;
    }
    SetName(AValue);
    // The look-up may still know the old name until its hash is dropped.
    FParent->InvalidateHash();
}

// Compile encodes only with no tokens and outside the error state, so both have to be reset before
// a new definition can take effect.
void TXLSName::ClearDefinition() {
    Ptgs.clear();
    SimpleName = xsntNone;
}

void TXLSName::Compile() {
    TXLSFormulaHandler* h = FParent->Formulas();
    // A name kept as its area, or whose sheet went, has nothing left to compile.
    if (Ptgs.empty() && h && !OrigContent().empty() && SimpleName != xsntError && !BeyondTokens()) {
        TXLSPtgBytes ptgs;
        int32_t size = 0;
        try {
            size = h->EncodeFormula(OrigContent(), ptgs, -1);
        } catch (const EXLSError&) {
            // A refused text is not final: it may still be a reference to a sheet the tokens
            // cannot number.
            size = 0;
        }
        TXLS3dCellArea area;
        bool isArea = false;
        if (size > 0) {
            Ptgs.assign(ptgs.begin(), ptgs.begin() + size);
        } else if (FParent->Manager() &&
                   ParseSheetArea(*FParent->Manager(), OrigContent(), area, isArea) &&
                   area.SheetIndex > kTokenSheetMax) {
            // A reference to a sheet with index 256 or above is kept as an area and Ptgs stays
            // empty, so later edits have to follow the area and not tokens.
            SimpleArea = area;
            SimpleName = isArea ? xsntArea : xsntRef;
            return;
        } else {
            // The name stays in the list after this report, and Text goes on giving its original
            // content.
            FParent->Report(4011);
        }
    }
    Update();
}

void TXLSName::Update() {
    if (SimpleName == xsntError) return; // its sheet is gone; the tokens no longer count
    if (BeyondTokens()) return;          // the area is all there is
    SimpleName = Ptgs.empty() ? xsntNone
                              : IsSimpleName(FParent->Manager(), Ptgs.data(), PtgsSz(), SimpleArea);
}

void TXLSName::SetDefinition(std::string_view AValue) {
    // Without the clearing first, Compile would find the old tokens and keep them.
    ClearDefinition();
    SetContent(std::string(AValue));
    Compile();
}

const TXLS3dCellArea* TXLSName::Area() const {
    // A name in the error state still gives a pointer, so a caller has to look at the kind or the
    // sheet index too.
    return SimpleName == xsntNone ? nullptr : &SimpleArea;
}

// A simple name is written from SimpleArea and needs no tokens, which is what gives a name beyond
// the tokens its text. AFileForm matters only for definitions decoded from tokens.
std::string TXLSName::Text(bool AFileForm) const {
    switch (SimpleName) {
    case xsntError:
        return "#REF!";
    case xsntRef:
    case xsntArea: {
        TXc12DataWorksheets& sheets = FParent->Manager()->Worksheets();
        if (SimpleArea.SheetIndex < 0 || SimpleArea.SheetIndex >= sheets.Count()) break;
        return sheets.GetItems(SimpleArea.SheetIndex).GetQuotedName() + "!" +
               (SimpleName == xsntArea ? AreaText(SimpleArea)
                                       : CellText(SimpleArea.Col1, SimpleArea.Row1));
    }
    default:
        break;
    }
    // A definition that never compiled keeps the text it was given or read with.
    if (Ptgs.empty() || !FParent->Formulas()) return OrigContent();
    return FParent->Formulas()->DecodeFormula(nullptr, -1, Ptgs.data(), PtgsSz(), AFileForm);
}

std::string TXLSName::GetDefinition() const {
    return Text(false);
}

std::string TXLSName::GetContent() const {
    return Text(true);
}

bool TXLSName::Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
    if (Deleted || (SimpleName != xsntRef && SimpleName != xsntArea)) return false;
    if (ASheetIndex != SheetIndex()) return false;
    return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

// ---- The list -------------------------------------------------------------------------------

TXLSNames::TXLSNames(TXLSClassFactory* AClassFactory) : TXc12DefinedNames(AClassFactory) {}

void TXLSNames::Report(int32_t ANumber, const std::string& AText) const {
    if (FManager && FManager->Errors()) FManager->Errors()->Error(AText, ANumber);
}

TXLSName* TXLSNames::Find(std::string_view AName) {
    int32_t i = FindId(AName, -1);
    // Deleted names stay in the list, so the index can still lead to one; it counts as not found.
    return i < 0 || GetItems(i)->Deleted ? nullptr : Items(i);
}

TXLSName* TXLSNames::DoAdd(std::string_view AName, std::string_view ADefinition,
                           int32_t ALocalSheetId) {
    if (rtl::TrimView(AName).empty()) {
        Report(4031);
        return nullptr;
    }
    // A local name is refused when its sheet already has it, and also when Find gets a hit, the
    // same test as for a workbook name.
    if ((ALocalSheetId >= 0 && FindIdInSheet(AName, ALocalSheetId) >= 0) || Find(AName)) {
        Report(4032, std::string(AName));
        return nullptr;
    }
    auto* n = static_cast<TXLSName*>(TXc12DefinedNames::Add(AName, ALocalSheetId));
    // A definition that does not compile is reported, yet the name is added and returned all the
    // same.
    n->SetDefinition(ADefinition);
    return n;
}

TXLSName* TXLSNames::Add(std::string_view AName, std::string_view ADefinition,
                         int32_t ALocalSheetId) {
    return DoAdd(AName, ADefinition, ALocalSheetId);
}

TXLSName* TXLSNames::Add(std::string_view AName, std::string_view ADefinition,
                         std::string_view ASheetName) {
    // Here the sheet gives the name its scope; in the two overloads below it only goes into the
    // definition, and the scope is the workbook (-1).
    int32_t sheet = FManager->Worksheets().Find(ASheetName);
    if (sheet < 0) {
        Report(4016, std::string(ASheetName));
        return nullptr;
    }
    return DoAdd(AName, ADefinition, sheet);
}

TXLSName* TXLSNames::Add(std::string_view AName, std::string_view ASheetName, int32_t ACol,
                         int32_t ARow) {
    int32_t sheet = FManager->Worksheets().Find(ASheetName);
    if (sheet < 0) {
        Report(4016, std::string(ASheetName));
        return nullptr;
    }
    // The definition is built as text and compiled like one a caller typed, so the sheet name is
    // taken in its quoted form to be read back. Column 0 and row 0 give "$A$1".
    std::string def = FManager->Worksheets().GetItems(sheet).GetQuotedName() + "!" +
                      CellText(ACol | 0x8000, ARow | static_cast<int32_t>(0x80000000u));
    return DoAdd(AName, def, -1);
}

TXLSName* TXLSNames::Add(std::string_view AName, std::string_view ASheetName, int32_t ACol1,
                         int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    int32_t sheet = FManager->Worksheets().Find(ASheetName);
    if (sheet < 0) {
        Report(4016, std::string(ASheetName));
        return nullptr;
    }
    const int32_t absRow = static_cast<int32_t>(0x80000000u);
    std::string def = FManager->Worksheets().GetItems(sheet).GetQuotedName() + "!" +
                      CellText(ACol1 | 0x8000, ARow1 | absRow) + ":" +
                      CellText(ACol2 | 0x8000, ARow2 | absRow);
    return DoAdd(AName, def, -1);
}

void TXLSNames::ToStrings(int32_t ASheetId, rtl::TStringList& AList, bool ASetObject) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TXLSName* n = Items(i);
        // A LocalSheetId of -1 marks workbook scope: such names are listed whatever the sheet, a
        // local one only for its own.
        if (n->Deleted || (n->LocalSheetId != -1 && n->LocalSheetId != ASheetId)) continue;
        if (ASetObject)
            AList.AddObject(n->Name(), n);
        else
            AList.Add(n->Name());
    }
}

void TXLSNames::DumpNames(rtl::TStringList& AList) const {
    for (int32_t i = 0; i < Count(); ++i) {
        TXLSName* n = Items(i);
        if (n->Deleted) continue;
        std::string scope = "Workbook";
        if (n->LocalSheetId >= 0 && n->LocalSheetId < FManager->Worksheets().Count())
            scope = FManager->Worksheets().GetItems(n->LocalSheetId).Name;
        AList.Add("\"" + n->Name() + "\",\"" + n->GetDefinition() + "\",\"" + scope + "\"");
    }
}

TXLSName* TXLSNames::Hit(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Hit(ASheetIndex, ACol, ARow)) return Items(i);
    return nullptr;
}

// ---- The workbook's operations --------------------------------------------------------------

void TXLSNames_Int::AfterRead() {
    // Needs the sheets to be in place, since a definition may be resolved by sheet name; names
    // that already have tokens are only classified.
    for (int32_t i = 0; i < Count(); ++i)
        if (!Items(i)->Deleted) Items(i)->Compile();
}

void TXLSNames_Int::AdjustSheetIndex(int32_t ASheetIndex, int32_t ACount) {
    if (ACount == 0) return;
    for (int32_t i = 0; i < Count(); ++i) {
        TXLSName& n = *Items(i);
        if (n.Deleted) continue;
        // ACount below 0 means sheets are going: with ASheetIndex 2 and ACount -2 the names local
        // to sheets 2 and 3 are marked, and one local to sheet 5 becomes local to sheet 3 further
        // down. Workbook names hold -1 and match neither test.
        if (ACount < 0 && n.LocalSheetId >= ASheetIndex && n.LocalSheetId < ASheetIndex - ACount) {
            n.Deleted = true; // its sheet is gone: the writer and the look-ups skip it
            InvalidateHash();
            continue;
        }
        if (n.LocalSheetId >= ASheetIndex) n.LocalSheetId += ACount;
        // Tokens and SimpleArea each hold the sheet, so both are adjusted in this loop; changing
        // one alone would leave the name with two different targets.
        if (!n.Ptgs.empty() && Formulas())
            Formulas()->AdjustSheetIndex(n.Ptgs.data(), n.PtgsSz(), ASheetIndex, ACount);
        if (n.SimpleName != xsntRef && n.SimpleName != xsntArea) continue;
        int32_t sheet = 0;
        if (n.SheetIndex() >= ASheetIndex &&
            !CheckAdjustSheetIndex(n.SheetIndex(), ASheetIndex, ACount, sheet)) {
            // From now on Text gives "#REF!", and Compile and Update leave the name alone.
            n.SimpleName = xsntError;
            n.SimpleArea.SheetIndex = -1;
        } else if (n.SheetIndex() >= ASheetIndex) {
            n.SimpleArea.SheetIndex = sheet;
            // Pushed past what the tokens hold: the area alone goes on.
            if (sheet > kTokenSheetMax) n.Ptgs.clear();
        }
    }
}

void TXLSNames_Int::AdjustBeyondTokens(bool ARows, int32_t ASheetIndex, int32_t AAt,
                                       int32_t ACount) {
    // These names have no tokens the engine could rewrite when rows or columns come or go, so one
    // is built for the call, adjusted and read back.
    if (ACount == 0 || !Formulas()) return;
    for (int32_t i = 0; i < Count(); ++i) {
        TXLSName& n = *Items(i);
        if (n.Deleted || !n.BeyondTokens() || n.SheetIndex() != ASheetIndex) continue;
        // The area as a reference of the sheet itself, rewritten by the engine.
        TXLSPtgsArea a{xptgArea, static_cast<uint32_t>(n.SimpleArea.Row1),
                       static_cast<uint32_t>(n.SimpleArea.Row2),
                       static_cast<uint16_t>(n.SimpleArea.Col1),
                       static_cast<uint16_t>(n.SimpleArea.Col2)};
        std::uint8_t ptgs[sizeof(TXLSPtgsArea)] = {};
        const int32_t size = 21;
        WritePtg(ptgs, a);
        if (ARows)
            Formulas()->AdjustCellRowsChanged(ptgs, size, ASheetIndex, AAt, ACount);
        else
            Formulas()->AdjustCellColsChanged(ptgs, size, ASheetIndex, AAt, ACount);
        a = ReadPtg<TXLSPtgsArea>(ptgs);
        // A changed id is how the engine tells that nothing of the area is left.
        if (a.Id != xptgArea) {
            n.SimpleName = xsntError; // the cells are gone
            n.SimpleArea.SheetIndex = -1;
            continue;
        }
        // SimpleName is not touched: a single cell went in as an area with equal corners and stays
        // xsntRef.
        n.SimpleArea = {ASheetIndex, static_cast<int32_t>(static_cast<uint32_t>(a.Row1)),
                        static_cast<int32_t>(static_cast<uint32_t>(a.Row2)), a.Col1, a.Col2};
    }
}

} // namespace xls
