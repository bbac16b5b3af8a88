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
    return ColRowToRefStr(ACol & 0x7FFF, ARow & 0x7FFFFFFF, (ACol & 0x8000) != 0,
                          (ARow & static_cast<int32_t>(0x80000000u)) != 0);
}

} // namespace

// ---- A name ---------------------------------------------------------------------------------

void TXLSName::SetNameText(std::string_view AValue) {
    if (FParent->Find(AValue)) {
        FParent->Report(4032, std::string(AValue));
        return;
    }
    SetName(AValue);
    FParent->InvalidateHash();
}

void TXLSName::ClearDefinition() {
    Ptgs.clear();
    SimpleName = xsntNone;
}

void TXLSName::Compile() {
    TXLSFormulaHandler* h = FParent->Formulas();
    if (Ptgs.empty() && h && !OrigContent().empty()) {
        TXLSPtgBytes ptgs;
        int32_t size = 0;
        try {
            size = h->EncodeFormula(OrigContent(), ptgs, -1);
        } catch (const EXLSError&) {
            size = 0;
        }
        if (size > 0)
            Ptgs.assign(ptgs.begin(), ptgs.begin() + size);
        else
            FParent->Report(4011);
    }
    Update();
}

void TXLSName::Update() {
    if (SimpleName == xsntError) return; // its sheet is gone; the tokens no longer count
    SimpleName = Ptgs.empty() ? xsntNone
                              : IsSimpleName(FParent->Manager(), Ptgs.data(), PtgsSz(), SimpleArea);
}

void TXLSName::SetDefinition(std::string_view AValue) {
    ClearDefinition();
    SetContent(std::string(AValue));
    Compile();
}

const TXLS3dCellArea* TXLSName::Area() const {
    return SimpleName == xsntNone ? nullptr : &SimpleArea;
}

std::string TXLSName::Text(bool AFileForm) const {
    switch (SimpleName) {
    case xsntError:
        return "#REF!";
    case xsntRef:
    case xsntArea: {
        TXc12DataWorksheets& sheets = FParent->Manager()->Worksheets();
        if (SimpleArea.SheetIndex < 0 || SimpleArea.SheetIndex >= sheets.Count()) break;
        std::string s = sheets.GetItems(SimpleArea.SheetIndex).GetQuotedName() + "!" +
                        CellText(SimpleArea.Col1, SimpleArea.Row1);
        if (SimpleName == xsntArea) s += ":" + CellText(SimpleArea.Col2, SimpleArea.Row2);
        return s;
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
    return i < 0 || GetItems(i)->Deleted ? nullptr : Items(i);
}

TXLSName* TXLSNames::DoAdd(std::string_view AName, std::string_view ADefinition,
                           int32_t ALocalSheetId) {
    if (rtl::TrimView(AName).empty()) {
        Report(4031);
        return nullptr;
    }
    if ((ALocalSheetId >= 0 && FindIdInSheet(AName, ALocalSheetId) >= 0) || Find(AName)) {
        Report(4032, std::string(AName));
        return nullptr;
    }
    auto* n = static_cast<TXLSName*>(TXc12DefinedNames::Add(AName, ALocalSheetId));
    n->SetDefinition(ADefinition);
    return n;
}

TXLSName* TXLSNames::Add(std::string_view AName, std::string_view ADefinition,
                         int32_t ALocalSheetId) {
    return DoAdd(AName, ADefinition, ALocalSheetId);
}

TXLSName* TXLSNames::Add(std::string_view AName, std::string_view ADefinition,
                         std::string_view ASheetName) {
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
    for (int32_t i = 0; i < Count(); ++i)
        if (!Items(i)->Deleted) Items(i)->Compile();
}

void TXLSNames_Int::AdjustSheetIndex(int32_t ASheetIndex, int32_t ACount) {
    if (ACount == 0) return;
    for (int32_t i = 0; i < Count(); ++i) {
        TXLSName& n = *Items(i);
        if (n.Deleted) continue;
        if (ACount < 0 && n.LocalSheetId >= ASheetIndex && n.LocalSheetId < ASheetIndex - ACount) {
            n.Deleted = true; // its sheet is gone: the writer and the look-ups skip it
            InvalidateHash();
            continue;
        }
        if (n.LocalSheetId >= ASheetIndex) n.LocalSheetId += ACount;
        if (!n.Ptgs.empty() && Formulas())
            Formulas()->AdjustSheetIndex(n.Ptgs.data(), n.PtgsSz(), ASheetIndex, ACount);
        if (n.SimpleName != xsntRef && n.SimpleName != xsntArea) continue;
        int32_t sheet = 0;
        if (n.SheetIndex() >= ASheetIndex &&
            !CheckAdjustSheetIndex(n.SheetIndex(), ASheetIndex, ACount, sheet)) {
            n.SimpleName = xsntError;
            n.SimpleArea.SheetIndex = -1;
        } else if (n.SheetIndex() >= ASheetIndex) {
            n.SimpleArea.SheetIndex = sheet; // kept beyond the tokens' one-byte sheet index
        }
    }
}

} // namespace xls
