// Merged cells, hyperlinks, conditional formats and data validations: members through the
// class factory, defaults and copies.
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"

#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <charconv>

namespace xls {

// ---- Merged cells -----------------------------------------------------------------------------

std::unique_ptr<TXc12MergedCell> TXc12MergedCells::CreateMember() const {
    // FClassFactory is dereferenced without a test, so the list needs a factory that is not null
    // and outlives it.
    return CreateAClassAs<TXc12MergedCell>(*FClassFactory, xcftMergedCellsMember);
}

// The rule that merged areas do not overlap rests on the caller here: with A1:B2 in the list,
// adding B2:C3 would store both, although they share B2.
TXc12MergedCell* TXc12MergedCells::Add(const TXLSCellArea& AArea) {
    auto m = CreateMember();
    m->Ref = AArea;
    TXc12MergedCell* p = m.get();
    FItems.push_back(std::move(m));
    return p;
}

// ---- Hyperlinks -------------------------------------------------------------------------------

void TXc12Hyperlink::Clear() {
    HyperlinkType = xhltUnknown;
    Display.clear();
    FAddress.clear();
    Location.clear();
    Tooltip.clear();
    ReadExternal.reset();
    Ref = TXLSCellArea();
}

// Copies FAddress and ReadExternal as they are instead of going through SetAddress, which would
// reset ReadExternal and lose how the link has to be written back. Nothing is parsed either; the
// type and location come over from the source.
void TXc12Hyperlink::Assign(const TXc12Hyperlink& ASource) {
    HyperlinkType = ASource.HyperlinkType;
    Display = ASource.Display;
    FAddress = ASource.FAddress;
    ReadExternal = ASource.ReadExternal;
    Location = ASource.Location;
    Ref = ASource.Ref;
    Tooltip = ASource.Tooltip;
    TargetFrame = ASource.TargetFrame;
    ScreenTip = ASource.ScreenTip;
    HyperlinkEnc = ASource.HyperlinkEnc;
}

std::unique_ptr<TXc12Hyperlink> TXc12Hyperlinks::CreateMember() {
    return CreateAClassAs<TXc12Hyperlink>(*FClassFactory, xcftHyperlinksMember, this);
}

TXc12Hyperlink* TXc12Hyperlinks::Add() {
    auto h = CreateMember();
    // Clear does not reach TargetFrame, ScreenTip and HyperlinkEnc, so those stay as the factory
    // made them.
    h->Clear();
    // Taken before the move, because h is empty afterwards. The list owns the object and the
    // caller only borrows it.
    TXc12Hyperlink* p = h.get();
    FItems.push_back(std::move(h));
    return p;
}

// ASource has to be another list, since this one is emptied before the source is read. Each copy
// is made by Add and so comes from this list's own factory.
void TXc12Hyperlinks::Assign(const TXc12Hyperlinks& ASource) {
    Clear();
    for (int32_t i = 0; i < ASource.Count(); ++i)
        Add()->Assign(ASource.GetItems(i));
}

// ---- Value objects and their lists ------------------------------------------------------------

void TXc12Ptgs::CopyFrom(const TXc12Ptgs& A) {
    // Size counts bytes and has to match the buffer, because it alone decides how much is
    // allocated and copied.
    if (!A.Ptgs || A.Size < 1) return;
    Ptgs = std::make_unique<std::uint8_t[]>(std::size_t(A.Size));
    std::copy(A.Ptgs.get(), A.Ptgs.get() + A.Size, Ptgs.get());
    Size = A.Size;
}

void TXc12Cfvo::Clear(TXc12CfvoType AType, std::string AVal, bool AGte) {
    Type = AType;
    Val = std::move(AVal);
    Gte = AGte;
}

void TXc12Cfvo::Assign(const TXc12Cfvo& ASource) {
    Type = ASource.Type;
    Val = ASource.Val;
    Gte = ASource.Gte;
    Ptgs.CopyFrom(ASource.Ptgs);
}

// The whole text has to be a number: "12.5" gives 12.5, while "12x" stops before the end and gives
// 0. Empty text, a leading space or plus sign and a value out of range give 0 too, so a result of
// 0 does not prove that Val holds a zero.
double TXc12Cfvo::GetAsFloat() const {
    double v = 0;
    const char* b = Val.data();
    const char* e = b + Val.size();
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e ? v : 0;
}

void TXc12Cfvo::SetAsFloat(double AValue) {
    Val = XmlFloatToStr(AValue);
}

TXc12Cfvo* TXc12Cfvos::Add(TXc12CfvoType AType, std::string AVal, bool AGte) {
    TXc12Cfvo* c = Add();
    c->Clear(AType, std::move(AVal), AGte);
    return c;
}

// Returns the index of the new entry, 0 for the first. Equal colours are not merged, so adding one
// twice gives two indexes.
int32_t TXc12Colors::Add(const TXc12Color& AColor) {
    FItems.push_back(AColor);
    return Count() - 1;
}

int32_t TXc12Colors::Add(uint32_t ARGB) {
    return Add(RGBColorToXc12(ARGB));
}

TXc12Color TXc12Colors::GetItems(int32_t AIndex) const {
    // Tested while the index is still signed; converted to size_t first, -1 would become a huge
    // position.
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)];
}

void TXc12ColorScale::Assign(const TXc12ColorScale& ASource) {
    Clear();
    Cfvos.Assign(ASource.Cfvos);
    Colors.Assign(ASource.Colors);
}

// Also run by the constructor, so a new data bar and a cleared one have the same settings. Both
// value objects go back to an empty number with Gte true, but keep any compiled tokens.
void TXc12DataBar::Clear() {
    MinLength = 10;
    MaxLength = 90;
    ShowValue = true;
    Color = TXc12Color();
    Cfvo1.Clear();
    Cfvo2.Clear();
}

void TXc12DataBar::Assign(const TXc12DataBar& ASource) {
    MinLength = ASource.MinLength;
    MaxLength = ASource.MaxLength;
    ShowValue = ASource.ShowValue;
    Color = ASource.Color;
    Cfvo1.Assign(ASource.Cfvo1);
    Cfvo2.Assign(ASource.Cfvo2);
}

void TXc12IconSet::Clear() {
    IconSet = x12ist3TrafficLights1;
    ShowValue = Percent = true;
    Reverse = false;
}

void TXc12IconSet::Assign(const TXc12IconSet& ASource) {
    IconSet = ASource.IconSet;
    ShowValue = ASource.ShowValue;
    Percent = ASource.Percent;
    Reverse = ASource.Reverse;
    Cfvos.Assign(ASource.Cfvos);
}

// ---- Rules ------------------------------------------------------------------------------------

void TXc12CfRule::CheckIndex(int32_t AIndex) {
    // Accepts 0 to 2, the slots of both FFormula and FPtgs. The accessors call this before they
    // convert the index to an unsigned type.
    if (AIndex < 0 || AIndex >= FormulaMaxCount()) throw EXLSError("Index out of range");
}

const std::string& TXc12CfRule::GetFormulas(int32_t AIndex) const {
    CheckIndex(AIndex);
    return FFormula[std::size_t(AIndex)];
}

void TXc12CfRule::SetFormulas(int32_t AIndex, std::string AText) {
    CheckIndex(AIndex);
    FFormula[std::size_t(AIndex)] = std::move(AText);
    // The old tokens belong to the old text. Set the text first and the tokens after it, as the
    // reverse order throws the new tokens away.
    FPtgs[std::size_t(AIndex)].Reset();
}

// The rule keeps ownership. The pointer is null when the slot has no tokens, and it dangles once
// SetFormulas or SetPtgs replaces them.
std::uint8_t* TXc12CfRule::GetPtgs(int32_t AIndex) const {
    CheckIndex(AIndex);
    return FPtgs[std::size_t(AIndex)].Ptgs.get();
}

// Only the buffer changes hands; the size stays as it was, so a call of SetPtgsSz with the
// matching length has to go with it.
void TXc12CfRule::SetPtgs(int32_t AIndex, std::unique_ptr<std::uint8_t[]> APtgs) {
    CheckIndex(AIndex);
    FPtgs[std::size_t(AIndex)].Ptgs = std::move(APtgs);
}

int32_t TXc12CfRule::GetPtgsSz(int32_t AIndex) const {
    CheckIndex(AIndex);
    return FPtgs[std::size_t(AIndex)].Size;
}

void TXc12CfRule::SetPtgsSz(int32_t AIndex, int32_t ASize) {
    CheckIndex(AIndex);
    FPtgs[std::size_t(AIndex)].Size = ASize;
}

void TXc12CfRule::Clear() {
    // Zero cannot stand for not set, since it is a real value in each of the three enums:
    // x12ctExpression, x12cfoLessThan and x12tpToday.
    Type_ = XC12_NOT_SET;
    // Only the pointer is dropped; the format itself belongs to the style sheet.
    DXF = nullptr;
    Priority = 0;
    StopIfTrue = false;
    AboveAverage = true;
    Percent = Bottom = false;
    Operator = XC12_NOT_SET;
    Text.clear();
    TimePeriod = XC12_NOT_SET;
    Rank = StdDev = 0;
    EqualAverage = false;
    ColorScale.Clear();
    DataBar.Clear();
    IconSet.Clear();
    Extensions.clear();
}

void TXc12CfRule::Assign(const TXc12CfRule& ASource, TXc12DXFs* ATarget) {
    FFormula = ASource.FFormula;
    // Copied slot by slot because each slot owns its buffer through a unique_ptr, which the array
    // cannot copy as a whole. The two rules then share no token memory.
    for (std::size_t i = 0; i < FPtgs.size(); ++i)
        FPtgs[i].CopyFrom(ASource.FPtgs[i]);
    Type_ = ASource.Type_;
    // Without a target the copy points to the source's own format, which is right only while both
    // rules use the same style sheet.
    DXF = CopyDXFInto(ASource.DXF, ATarget);
    Priority = ASource.Priority;
    StopIfTrue = ASource.StopIfTrue;
    AboveAverage = ASource.AboveAverage;
    Percent = ASource.Percent;
    Bottom = ASource.Bottom;
    Operator = ASource.Operator;
    Text = ASource.Text;
    TimePeriod = ASource.TimePeriod;
    Rank = ASource.Rank;
    StdDev = ASource.StdDev;
    EqualAverage = ASource.EqualAverage;
    ColorScale.Assign(ASource.ColorScale);
    DataBar.Assign(ASource.DataBar);
    IconSet.Assign(ASource.IconSet);
    Extensions = ASource.Extensions;
}

// Rules keep their order. ASource must be another list, as this one is cleared first.
void TXc12CfRules::Assign(const TXc12CfRules& ASource, TXc12DXFs* ATarget) {
    Clear();
    for (const auto& r : ASource)
        Add()->Assign(*r, ATarget);
}

// All rules get the same target, so two rules with equal formats end up sharing one entry there:
// the second look-up finds what the first one added.
void TXc12ConditionalFormatting::Assign(const TXc12ConditionalFormatting& ASource,
                                        TXc12DXFs* ATarget) {
    Pivot = ASource.Pivot;
    SQRef.Assign(ASource.SQRef);
    CfRules.Assign(ASource.CfRules, ATarget);
}

void TXc12ConditionalFormattings::Assign(const TXc12ConditionalFormattings& ASource) {
    Clear();
    // Without a sheet or its styles the target is null and the copies keep pointing to the
    // source's formats. Call SetXc12Sheet before copying from another style sheet.
    TXc12DXFs* target =
        FXc12Sheet && FXc12Sheet->Styles() ? &FXc12Sheet->Styles()->DXFs() : nullptr;
    for (int32_t i = 0; i < ASource.Count(); ++i)
        AddCF()->Assign(ASource.GetItems(i), target);
}

// ---- Data validations -------------------------------------------------------------------------

void TXc12DataValidation::Clear() {
    Type_ = x12dvtNone;
    ErrorStyle = x12dvesStop;
    ImeMode = x12dvimNoControl;
    Operator_ = x12dvoBetween;
    AllowBlank = ShowDropDown = ShowInputMessage = ShowErrorMessage = false;
    ErrorTitle.clear();
    Error.clear();
    PromptTitle.clear();
    Prompt.clear();
    Sqref.Clear();
    Formula1.clear();
    Formula2.clear();
}

void TXc12DataValidation::Assign(const TXc12DataValidation& ASource) {
    Type_ = ASource.Type_;
    ErrorStyle = ASource.ErrorStyle;
    ImeMode = ASource.ImeMode;
    Operator_ = ASource.Operator_;
    AllowBlank = ASource.AllowBlank;
    ShowDropDown = ASource.ShowDropDown;
    ShowInputMessage = ASource.ShowInputMessage;
    ShowErrorMessage = ASource.ShowErrorMessage;
    ErrorTitle = ASource.ErrorTitle;
    Error = ASource.Error;
    PromptTitle = ASource.PromptTitle;
    Prompt = ASource.Prompt;
    Sqref.Assign(ASource.Sqref);
    Formula1 = ASource.Formula1;
    Formula2 = ASource.Formula2;
}

std::unique_ptr<TXc12DataValidation> TXc12DataValidations::CreateMember() {
    return CreateAClassAs<TXc12DataValidation>(*FClassFactory, xcftDataValidationsMember);
}

void TXc12DataValidations::Clear() {
    // Qualified because a plain Clear() would call this method again without end.
    TXLSMoveCopyList::Clear();
    DisablePrompts = false;
    XWindow = YWindow = 0;
}

// Members are made by AddDV, hence by this list's factory. ASource must be another list, since
// clearing comes first.
void TXc12DataValidations::Assign(const TXc12DataValidations& ASource) {
    Clear();
    for (int32_t i = 0; i < ASource.Count(); ++i)
        AddDV()->Assign(ASource.GetItems(i));
}

} // namespace xls
