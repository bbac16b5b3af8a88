// The worksheet's display text (a cell's value as its number format shows it), the cell as
// formatted text, RTF and HTML, and hyperlinks set on cells.
#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSHyperlinks5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMask5.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/XLSFormattedText.h"
#include "spreadsheet/richtext/XLSRTFWriter.h"

#include <cmath>

namespace xls {

namespace {

// This is a range test on the enum, so the formula kinds must stay next to each other between
// these two values; a kind added outside the range would not show its formula.
bool IsFormulaKind(TXLSCellType AType) {
    return AType >= xctFloatFormula && AType <= xctErrorFormula;
}

// AValue with ADecimals decimals and the thousands grouped, in the settings' separators.
std::string ThousandsText(double AValue, int32_t ADecimals, const rtl::TFormatSettings& AFs) {
    // Grouping counts digits from the right. With two decimals 1234567.5 gives "1234567.50"; six
    // digits are left after the 1 and three after the 4, so the result is "1,234,567.50" when the
    // separators are a comma and a point.
    std::string s = rtl::Format("%.*f", std::min(ADecimals, 18), AValue); // '.' decimal
    const std::size_t dot = s.find('.');
    std::size_t intEnd = dot == std::string::npos ? s.size() : dot;
    // The minus sign is copied before the loop. Treated as a digit, the sign of "-123" would have
    // three digits left after it and the text would become "-,123".
    const std::size_t intBegin = s[0] == '-' ? 1 : 0;
    std::string out = s.substr(0, intBegin);
    for (std::size_t i = intBegin; i < intEnd; ++i) {
        out += s[i];
        const std::size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0) out += AFs.ThousandSeparator;
    }
    if (dot != std::string::npos) out += AFs.DecimalSeparator + s.substr(dot + 1);
    return out;
}

// The interface's hyperlink list, which the component's class factory makes for every sheet.
TXLSHyperlinks& Links(TXc12Hyperlinks* AList) {
    // A null list fails the cast too, so the caller gets the exception and never a null reference.
    auto* links = dynamic_cast<TXLSHyperlinks*>(AList);
    if (!links) throw EXLSError("The sheet's hyperlinks are not the workbook interface's");
    return *links;
}

} // namespace

// The order decides the result: the three ids bound to the user's settings come first, then the
// format's own code through the mask, then the plain number.
std::string TXLSWorksheet::FormatNumber(double AValue, int32_t AStyle) const {
    const rtl::TFormatSettings& fs = FormatSettings();
    // A negative style counts as style 0.
    const TXc12XF* xf = FManager->StyleSheet().XFs().Items(std::max(AStyle, 0));
    const TXc12NumberFormat* nf = xf ? xf->NumFmt() : nullptr;
    const int32_t id = nf ? nf->Index() : 0;
    // Formats 14, 20 and 22 follow the user's own date and time forms.
    if (id == 14) return rtl::FormatDateTime("ddddd", AValue, fs);
    if (id == 20) return rtl::FormatDateTime("tt", AValue, fs);
    if (id == 22) return rtl::FormatDateTime("c", AValue, fs);
    if (nf && !nf->Value.empty()) {
        TExcelMask mask(fs);
        try {
            mask.SetMask(nf->Value);
            return mask.FormatNumber(AValue);
        } catch (const EXLSError&) {
            // A code the mask cannot read shows the number in the general form.
        }
    }
    // A negative FDefDecimals means no fixed number of decimals; zero or more gives grouped
    // thousands with that many decimals.
    if (FDefDecimals < 0) return rtl::FloatToStr(AValue, fs);
    return ThousandsText(AValue, FDefDecimals, fs);
}

// Number formats apply to the two float kinds alone; booleans, errors and strings return their own
// text. AColor may be null; otherwise it is set before the first return, so an empty cell sets it
// too.
std::string TXLSWorksheet::GetFormatString(const TXLSCellItem& ACell, uint32_t* AColor) const {
    if (AColor) *AColor = 0xFF000000;
    if (!ACell.Data) return {};
    const TXLSCellType type = FCells->CellType(ACell);
    // With ShowFormulas on, a formula cell shows its formula instead of its result. A formula that
    // is not compiled has no tokens to decode, so its source text is used.
    if (FOwner->ShowFormulas && IsFormulaKind(type)) {
        if (!FCells->IsFormulaCompiled(ACell)) return FormulaSourceText(FCells->GetFormula(ACell));
        const std::uint8_t* ptgs = nullptr;
        const int32_t size = FCells->GetFormulaPtgs(ACell, ptgs);
        std::vector<std::uint8_t> copy(ptgs, ptgs + size); // the decoder may read other cells
        return FOwner->Formulas()->DecodeFormula(FCells, Index(), copy.data(), size, false);
    }
    switch (type) {
    case xctBoolean:
        return FCells->GetBoolean(ACell) ? G_StrTRUE : G_StrFALSE;
    case xctBooleanFormula:
        return FCells->GetFormulaValBoolean(ACell) ? G_StrTRUE : G_StrFALSE;
    case xctError:
        return CellErrorToErrorText(FCells->GetError(ACell));
    case xctErrorFormula:
        return CellErrorToErrorText(FCells->GetFormulaValError(ACell));
    case xctString:
        return FCells->GetString(ACell);
    case xctStringFormula:
        return FCells->GetFormulaValString(ACell);
    case xctFloat:
        return FormatNumber(FCells->GetFloat(ACell), FCells->GetStyle(ACell));
    case xctFloatFormula:
        return FormatNumber(FCells->GetFormulaValFloat(ACell), FCells->GetStyle(ACell));
    default:
        // A kind not listed above, such as a blank cell, shows as empty text.
        return {};
    }
}

std::string TXLSWorksheet::AsFmtString(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    return FindItem(ACol, ARow, c) ? GetFormatString(c, nullptr) : std::string();
}

// A reference that does not parse and a cell that does not exist both give empty text, so the
// caller cannot tell them apart.
std::string TXLSWorksheet::AsFmtStringRef(std::string_view ARef) const {
    int32_t col = 0, row = 0;
    return ParseRef(ARef, col, row) ? AsFmtString(col, row) : std::string();
}

// ---- Formatted text ---------------------------------------------------------------------------

std::unique_ptr<TXLSFormattedText>
TXLSWorksheet::MakeFormattedText(const TXLSCellItem& ACell) const {
    auto text = std::make_unique<TXLSFormattedText>();
    // The font comes from the cell's style and stays null when the style has no XF record; both
    // ways of adding text below pass it on.
    const TXc12XF* xf = FManager->StyleSheet().XFs().Items(std::max(FCells->GetStyle(ACell), 0));
    TXc12Font* font = xf ? xf->Font() : nullptr;
    TXc12DynFontRunArray runs;
    const std::string s = GetRichString(ACell, runs);
    // A string with font runs keeps its own text and runs. Any other cell takes the path below,
    // where the display text carries the cell's one font.
    if (!runs.empty()) {
        text->Add(s, font, runs);
        return text;
    }
    text->FFirstFont = font;
    text->Add(GetFormatString(ACell, nullptr), font);
    return text;
}

bool TXLSWorksheet::MakeFormattedText(int32_t ACol, int32_t ARow,
                                      std::unique_ptr<TXLSFormattedText>& AFormattedText) const {
    TXLSCellItem c;
    // On false AFormattedText is left as it was, so callers must test the result before they use
    // it.
    if (!FindItem(ACol, ARow, c)) return false;
    AFormattedText = MakeFormattedText(c);
    return true;
}

std::string TXLSWorksheet::AsRichText(int32_t ACol, int32_t ARow) const {
    std::unique_ptr<TXLSFormattedText> text;
    if (!MakeFormattedText(ACol, ARow, text)) return {};
    // The writer works on a raw pointer, so text must stay alive until GetRTF has returned.
    return TXLSRTFWriter(text.get()).GetRTF();
}

std::string TXLSWorksheet::AsHTML(int32_t ACol, int32_t ARow) const {
    std::unique_ptr<TXLSFormattedText> text;
    return MakeFormattedText(ACol, ARow, text) ? text->AsHTML(false) : std::string();
}

// ---- Hyperlinks -----------------------------------------------------------------------------

std::string TXLSWorksheet::AsHyperlink(int32_t ACol, int32_t ARow) const {
    const TXLSHyperlink* link = Links(FHyperlinks).Find(ACol, ARow);
    return link ? link->Address() : std::string();
}

// A link already found at the cell is given the new address, so setting an address twice does not
// add a second link.
void TXLSWorksheet::SetAsHyperlink(int32_t ACol, int32_t ARow, std::string_view AAddress) {
    CheckWrite(ACol, ARow);
    TXLSHyperlinks& links = Links(FHyperlinks);
    TXLSHyperlink* link = links.Find(ACol, ARow);
    if (!link) link = links.AddLink();
    // The test ignores case and looks at the first three characters alone. Any other address is
    // stored just as it is given.
    const bool web = AAddress.size() >= 3 && rtl::LowerCase(AAddress.substr(0, 3)) == "www";
    link->SetAddress(web ? "http://" + std::string(AAddress) : std::string(AAddress));
    link->SetSize(ACol, ARow);
}

void TXLSWorksheet::MakeHyperlink(int32_t ACol, int32_t ARow, std::string_view AAddress,
                                  std::string_view AText) {
    SetAsHyperlink(ACol, ARow, AAddress);
    // The text is written before the font is changed, so the colour and underline go to a cell
    // that already holds its value.
    SetAsString(ACol, ARow, AText);
    // The cell object is fetched anew for each change: a format change may move the cell.
    Cell(ACol, ARow)->SetFontColor(0x0000FF);
    Cell(ACol, ARow)->SetFontUnderline(xulSingle);
}

void TXLSWorksheet::MakeHyperlink(int32_t ACol, int32_t ARow, std::string_view AAddress,
                                  std::string_view AText, std::string_view ATooltip) {
    MakeHyperlink(ACol, ARow, AAddress, AText);
    // The call above has just set a link on this cell, which is why the result of Find is used
    // without a null test.
    Links(FHyperlinks).Find(ACol, ARow)->SetToolTip(ATooltip);
}

} // namespace xls
