// External links: cached values with their conversions, and the look-ups of books, sheets
// and cells.
#include "spreadsheet/model/Xc12DataXLinks5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

namespace xls {

bool TXc12XCellValue::GetAsBoolean() const {
    switch (FData.Type_) {
    case x12ctBoolean:
        return FData.valBoolean;
    case x12ctFloat:
        return FData.valFloat != 0;
    case x12ctString:
        return rtl::UpperCase(FData.valString) == G_StrTRUE;
    default:
        return false;
    }
}

TXc12CellError TXc12XCellValue::GetAsError() const {
    return FData.Type_ == x12ctError ? FData.valError : errUnknown;
}

double TXc12XCellValue::GetAsFloat(const rtl::TFormatSettings& AFormat) const {
    switch (FData.Type_) {
    case x12ctBoolean:
        return FData.valBoolean ? 1 : 0;
    case x12ctFloat:
        return FData.valFloat;
    case x12ctString:
        return rtl::StrToFloatDef(FData.valString, 0, AFormat);
    default:
        return 0;
    }
}

std::string TXc12XCellValue::GetAsString(const rtl::TFormatSettings& AFormat) const {
    switch (FData.Type_) {
    case x12ctBoolean:
        return std::string(FData.valBoolean ? G_StrTRUE : G_StrFALSE);
    case x12ctError:
        return CellErrorToErrorText(FData.valError);
    case x12ctFloat:
        return rtl::FloatToStr(FData.valFloat, AFormat);
    case x12ctString:
        return FData.valString;
    default:
        return {};
    }
}

void TXc12XCellValue::SetAsBoolean(bool AValue) {
    Clear();
    FData.Type_ = x12ctBoolean;
    FData.valBoolean = AValue;
}

void TXc12XCellValue::SetAsError(TXc12CellError AValue) {
    Clear();
    FData.Type_ = x12ctError;
    FData.valError = AValue;
}

void TXc12XCellValue::SetAsFloat(double AValue) {
    Clear();
    FData.valFloat = AValue;
}

void TXc12XCellValue::SetAsString(std::string_view AValue) {
    Clear();
    FData.Type_ = x12ctString;
    FData.valString = std::string(AValue);
}

void TXc12XCellValue::SetAsNil(bool AValue) {
    Clear();
    if (AValue) FData.Type_ = x12ctNil;
}

void TXc12XCell::SetCellRef(std::string_view ARef) {
    int32_t c, r;
    if (RefStrToColRow(ARef, c, r)) {
        Col = c;
        Row = r;
    }
}

bool TXc12XSheetData::FindCell(int32_t ACol, int32_t ARow, TXc12XCellData& AValue) const {
    for (const auto& row : FItems) {
        if (row->Row != ARow) continue;
        for (int32_t i = 0; i < row->Count(); ++i)
            if (row->GetCells(i)->Col == ACol) {
                AValue = row->GetCells(i)->Data();
                return true;
            }
    }
    return false;
}

TXc12XSheetData* TXc12XSheetDataSet::FindSheet(int32_t ASheet) const {
    for (const auto& sheet : FItems)
        if (sheet->SheetId == ASheet) return sheet.get();
    return nullptr;
}

int32_t TXc12XExternalBook::FindSheetName(std::string_view AName) const {
    for (std::size_t i = 0; i < SheetNames.size(); ++i)
        if (rtl::SameText(SheetNames[i], AName)) return static_cast<int32_t>(i);
    return -1;
}

int32_t TXc12DataXLinks::FindBook(std::string_view AName) const {
    int n = 0;
    if (rtl::TryStrToInt(AName, n)) return n >= 1 && n <= Count() ? n - 1 : -1;
    for (int32_t i = 0; i < Count(); ++i) {
        std::string_view file = Items(i).ExternalBook.Filename;
        std::size_t sep = file.find_last_of("/\\");
        if (sep != std::string_view::npos) file.remove_prefix(sep + 1);
        if (rtl::SameText(file, AName)) return i;
    }
    return -1;
}

bool TXc12DataXLinks::GetValue(int32_t ABook, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                               TXc12XCellData& AValue) const {
    if (ABook < 0 || ABook >= Count()) return false;
    const TXc12XSheetDataSet& set = Items(ABook).ExternalBook.SheetDataSet;
    if (ASheetIndex < 0 || ASheetIndex >= set.Count()) return false;
    return set.GetSheetData(ASheetIndex)->FindCell(ACol, ARow, AValue);
}

TXc12ExternalLink* TXc12DataXLinks::AddExternalBook(std::string_view AFilename,
                                                    const std::vector<std::string>& ASheets) {
    TXc12ExternalLink* link = Add();
    link->ExternalBook.Filename = std::string(AFilename);
    link->ExternalBook.SheetNames = ASheets;
    return link;
}

} // namespace xls
