// Cell formats and their list, differential formats, cell styles and table styles.
#include "spreadsheet/model/Xc12CellFormats5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

namespace xls {

namespace {

// A colour's key that agrees with Xc12ColorEqual (theme tints within 0.0001 are equal, so
// the tint is left out).
uint64_t ColorKey(const TXc12Color& C) {
    // The offsets keep the kinds apart: index 5 gives 0x105 and theme colour 5 gives 0x305. A
    // clash would cost one more Equal in TXc12XFs::Find, not a wrong match.
    switch (C.ColorType) {
    case exctIndexed:
        return 0x100u + C.Indexed;
    case exctRgb:
        return 0x200000000ull + C.OrigRGB;
    case exctTheme:
        return 0x300u + C.Theme;
    default:
        return C.ColorType;
    }
}

// The result depends on the order of mixing, so a fill with its two colours swapped normally gets
// another key.
uint64_t Mix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001B3ull + (h >> 29);
}

uint64_t FontKey(const TXc12Font& F) {
    // The name goes in upper case, so spellings that differ in case alone share a key and are left
    // for Equal to judge.
    uint64_t h = std::hash<std::string>()(rtl::UpperCase(F.Name));
    for (uint64_t v : {uint64_t(uint32_t(F.Charset)), uint64_t(uint32_t(F.Family)),
                       uint64_t(F.Style), uint64_t(F.Underline), uint64_t(F.SubSuperscript),
                       ColorKey(F.Color), std::hash<double>()(F.Size), uint64_t(F.Scheme)})
        h = Mix(h, v);
    return h;
}

uint64_t FillKey(const TXc12Fill& F) {
    // Gradient fills share one key; Equal has to tell them apart.
    if (F.IsGradientFill()) return 1;
    return Mix(Mix(F.PatternType + 2, ColorKey(F.FgColor)), ColorKey(F.BgColor));
}

uint64_t BorderKey(const TXc12Border& B) {
    uint64_t h = B.Options;
    for (const auto& l : B.Lines)
        h = Mix(Mix(h, l.Style), ColorKey(l.Color));
    return h;
}

// Returns the list's own equal part or appends a copy. The probe itself is not stored, so it may
// belong to another list.
template <class T> T* FindOrAppend(TXLSStyleList<T>& AList, const T& AProbe) {
    if (T* found = AList.Find(AProbe)) return found;
    auto copy = std::make_unique<T>();
    copy->Assign(AProbe);
    return AList.Add(std::move(copy));
}

// Compares with the first item alone, which must exist. Any other probe is appended, even when an
// equal part stands further down the list.
template <class T> T* DefaultOrAppend(TXLSStyleList<T>& AList, const T& AProbe) {
    if (AList.Items(0)->Equal(AProbe)) return AList.Items(0);
    auto copy = std::make_unique<T>();
    copy->Assign(AProbe);
    return AList.Add(std::move(copy));
}

TXc12NumberFormat* FindOrAppend(TXc12NumberFormats& AList, const TXc12NumberFormat& AProbe) {
    if (TXc12NumberFormat* found = AList.Find(AProbe)) return found;
    TXc12NumberFormat* f = AList.Add();
    f->Value = AProbe.Value;
    return f;
}

} // namespace

// ---- Alignment ------------------------------------------------------------------------------

bool TXc12CellAlignment::Equal(const TXc12CellAlignment& A) const {
    return HorizAlignment == A.HorizAlignment && VertAlignment == A.VertAlignment &&
           Rotation == A.Rotation && Options == A.Options && Indent == A.Indent &&
           RelativeIndent == A.RelativeIndent && ReadingOrder == A.ReadingOrder;
}

bool TXc12CellAlignment::IsWrapText() const {
    // Justified and distributed text wraps without the option being set; a rotated cell reports no
    // wrapping in either case.
    return Rotation == 0 && ((Options & (1u << foWrapText)) || HorizAlignment == chaJustify ||
                             HorizAlignment == chaDistributed);
}

uint64_t TXc12CellAlignment::HashKey() const {
    // A plain sum, so values that change places collide: with the other fields 0, rotation 1 and
    // indent 1 both give 1. ContentKey adds the rotation once more after multiplying by 31, which
    // makes these 32 and 31.
    return uint64_t(HorizAlignment) + VertAlignment + uint64_t(uint32_t(Rotation)) + Options +
           uint64_t(uint32_t(Indent)) + uint64_t(uint32_t(RelativeIndent)) + ReadingOrder;
}

// ---- Cell format ----------------------------------------------------------------------------

void TXc12XF::Touch() {
    // New contents mean a new key, so the list's index can no longer be used. A format without a
    // list has no index to drop.
    if (FList) FList->Invalidate();
}

// Takes over the pointers to the parts, so both formats then share one font, fill, border and
// number format.
void TXc12XF::Assign(const TXc12XF& A) {
    AssignProps(A);
    FNumFmt = A.FNumFmt;
    FFont = A.FFont;
    FFill = A.FFill;
    FBorder = A.FBorder;
    SetXF(A.FXF);
}

// Copies what a format holds by value. The parts and Apply are left to the caller, as CopyAndAdd
// shows.
void TXc12XF::AssignProps(const TXc12XF& A) {
    Touch();
    FAlignment = A.FAlignment;
    FProtection = A.FProtection;
    FQuotePrefix = A.FQuotePrefix;
    FPivotButton = A.FPivotButton;
}

bool TXc12XF::Equal(const TXc12XF& A) const {
    if (!FAlignment.Equal(A.FAlignment) || FProtection != A.FProtection) return false;
    // Follows the pointers, so both formats need all four parts. Contents are compared, which lets
    // parts from different lists match.
    if (!FNumFmt->Equal(*A.FNumFmt) || !FFont->Equal(*A.FFont) || !FFill->Equal(*A.FFill) ||
        !FBorder->Equal(*A.FBorder))
        return false;
    if (FQuotePrefix != A.FQuotePrefix || FPivotButton != A.FPivotButton) return false;
    // A missing FXF on either side counts as a match; two present ones are compared by position.
    // ContentKey leaves FXF out for this reason, since formats that are equal here must get the
    // same key.
    return !(FXF && A.FXF) || FXF->Index() == A.FXF->Index();
}

uint64_t TXc12XF::ContentKey() const {
    uint64_t h = Mix(FAlignment.HashKey() * 31 + FAlignment.Rotation, FProtection);
    h = Mix(h, std::hash<std::string>()(FNumFmt->Value));
    h = Mix(Mix(Mix(h, FontKey(*FFont)), FillKey(*FFill)), BorderKey(*FBorder));
    return Mix(h, uint64_t(FQuotePrefix) * 2 + FPivotButton);
}

// Joins width, line kind and colour: a thin line in automatic colour gives ".5pt solid
// windowtext;". For cbsNone the result is "none" without the semicolon; BordersAsCSS skips that
// style before it calls.
std::string TXc12XF::GetCSSBorder(const TXc12BorderPr& L, const TXc12ColorTables& T) {
    if (L.Style == cbsNone) return "none";
    std::string s;
    switch (L.Style) {
    case cbsMedium:
    case cbsMediumDashed:
    case cbsMediumDashDot:
    case cbsMediumDashDotDot:
        s = "1pt";
        break;
    case cbsThick:
    case cbsDouble:
        s = "1.5pt";
        break;
    default:
        s = ".5pt";
    }
    switch (L.Style) {
    case cbsThin:
    case cbsMedium:
    case cbsThick:
    case cbsHair:
        s += " solid";
        break;
    case cbsDashed:
    case cbsMediumDashed:
    case cbsDashDot:
    case cbsMediumDashDot:
    case cbsSlantedDashDot:
        s += " dashed";
        break;
    case cbsDotted:
    case cbsDashDotDot:
    case cbsMediumDashDotDot:
        s += " dotted";
        break;
    default:
        s += " double";
    }
    if (L.Color.ColorType == exctAuto) return s + " windowtext;";
    // The mask drops the top byte, so six digits hold the colour.
    return s + " #" + rtl::IntToHex(Xc12ColorToRGB(L.Color, 0, T) & 0xFFFFFF, 6) + ";";
}

std::string TXc12XF::BordersAsCSS(const TXc12ColorTables& T) const {
    static const std::pair<TXc12Border::TLine, const char*> kSides[] = {
        {TXc12Border::Top, "border-top:"},
        {TXc12Border::Right, "border-right:"},
        {TXc12Border::Bottom, "border-bottom:"},
        {TXc12Border::Left, "border-left:"}};
    std::string s;
    for (const auto& [line, name] : kSides)
        if (FBorder->Lines[line].Style != cbsNone)
            s += name + GetCSSBorder(FBorder->Lines[line], T);
    return s;
}

std::string TXc12XF::AsCSS(const TXc12ColorTables& T) const {
    std::string s = CSSSelector() + " {";
    if (FFont->Index() != 0) s += FFont->AsCSS(false, T);
    s += BordersAsCSS(T);
    const TXc12Color& fg = FFill->FgColor;
    // An automatic colour has two forms, the colour type and the index xcAutomatic; both leave the
    // background out.
    if (fg.ColorType != exctAuto && !(fg.ColorType == exctIndexed && fg.Indexed == xcAutomatic))
        s += "background: #" + rtl::IntToHex(Xc12ColorToRGB(fg, 0, T) & 0xFFFFFF, 6) + ";";
    switch (FAlignment.HorizAlignment) {
    case chaLeft:
        s += " text-align:left;";
        break;
    case chaCenter:
    case chaCenterContinuous:
    case chaDistributed:
        s += " text-align:center;";
        break;
    case chaRight:
        s += " text-align:right;";
        break;
    case chaJustify:
        s += " text-align:justify;";
        break;
    default:
        break;
    }
    if (FFont->SubSuperscript == xssSuperscript)
        s += " vertical-align:sup;";
    else if (FFont->SubSuperscript == xssSubscript)
        s += " vertical-align:sub;";
    else if (FAlignment.VertAlignment == cvaTop || FAlignment.VertAlignment == cvaJustify)
        s += " vertical-align:top;";
    else if (FAlignment.VertAlignment == cvaCenter || FAlignment.VertAlignment == cvaDistributed)
        s += " vertical-align:middle;";
    return s + "}";
}

// ---- Cell-format list -----------------------------------------------------------------------

TXc12XF* TXc12XFs::Add() {
    TXc12XF* xf = TXLSStyleList::Add(std::make_unique<TXc12XF>());
    Adopt(xf);
    Invalidate();
    return xf;
}

int32_t TXc12XFs::Add(std::unique_ptr<TXc12XF> AStyle) {
    TXc12XF* xf = TXLSStyleList::Add(std::move(AStyle));
    Adopt(xf);
    Invalidate();
    return xf->Index();
}

void TXc12XFs::Clear() {
    ClearItems();
    Invalidate();
    // The list was just emptied, so this becomes format 0, the one AddOrGetFree passes over by
    // starting at 1.
    TXc12XF* xf = Add();
    xf->SetLocked(true);
    FOwner->SetXFDefaultValues(*xf);
}

// Takes the first slot from 1 on that is empty or whose format is neither locked nor referenced,
// and gives it the default values; without one it appends. The result has to be referenced or
// locked before the next call, which could otherwise hand out the same format again.
TXc12XF* TXc12XFs::AddOrGetFree() {
    for (int32_t i = 1; i < Count(); ++i) {
        TXc12XF* xf = Items(i);
        if (xf && (xf->Locked() || xf->RefCount() > 0)) continue;
        if (!xf) {
            xf = PutAt(i, std::make_unique<TXc12XF>());
            Adopt(xf);
        }
        Invalidate();
        FOwner->SetXFDefaultValues(*xf);
        return xf;
    }
    // Appended with the default parts too, so no format of the list is ever without them.
    TXc12XF* xf = Add();
    FOwner->SetXFDefaultValues(*xf);
    return xf;
}

void TXc12XFs::FreeAndNil(TXc12XF* AXF) {
    if (!Contains(AXF)) return;
    // Empties the slot but keeps it, so the formats behind it keep their Index.
    Slot(AXF->Index()).reset();
    Invalidate();
}

void TXc12XFs::DeleteLast() {
    // The list must not be empty, as pop_back would then be undefined.
    FItems.pop_back();
    Invalidate();
}

TXc12XF* TXc12XFs::Find(const TXc12XF& AStyle) const {
    // The index is built at the first search after a change, so a run of edits costs one rebuild.
    // Empty slots and formats without all four parts are left out because ContentKey and Equal
    // follow those pointers; AStyle needs its parts for the same reason. The stored positions hold
    // until a slot changes, hence the Invalidate calls in the methods above.
    if (!FIndexValid) {
        FIndex.clear();
        for (const auto& xf : FItems)
            if (xf && xf->NumFmt() && xf->Font() && xf->Fill() && xf->Border())
                FIndex.emplace(xf->ContentKey(), xf->Index());
        FIndexValid = true;
    }
    TXc12XF* best = nullptr;
    auto [lo, hi] = FIndex.equal_range(AStyle.ContentKey());
    for (auto it = lo; it != hi; ++it) {
        TXc12XF* xf = FItems[static_cast<std::size_t>(it->second)].get();
        // Different contents can share a key, so Equal decides. Among equal formats the lowest
        // Index wins, whatever order the index holds them in.
        if (xf->Equal(AStyle) && (!best || xf->Index() < best->Index())) best = xf;
    }
    return best;
}

// Copies AStyle into a free slot; parts that differ from the owner's defaults are appended as new
// ones. AStyle must not itself be an unlocked, unreferenced format of this list: AddOrGetFree
// could pick it and reset it before it is read.
TXc12XF* TXc12XFs::CopyAndAdd(const TXc12XF& AStyle) {
    TXc12XF* xf = AddOrGetFree();
    xf->AssignProps(AStyle);
    TXc12NumberFormats& nfs = FOwner->NumFmts();
    if (nfs.DefaultNumFmt()->Equal(*AStyle.NumFmt())) {
        xf->SetNumFmt(nfs.DefaultNumFmt());
    } else {
        TXc12NumberFormat* nf = nfs.Add();
        nf->Value = AStyle.NumFmt()->Value;
        xf->SetNumFmt(nf);
    }
    xf->SetFont(DefaultOrAppend<TXc12Font>(FOwner->Fonts(), *AStyle.Font()));
    xf->SetBorder(DefaultOrAppend<TXc12Border>(FOwner->Borders(), *AStyle.Border()));
    xf->SetFill(DefaultOrAppend<TXc12Fill>(FOwner->Fills(), *AStyle.Fill()));
    xf->SetApply(AStyle.Apply());
    xf->SetXF(nullptr);
    return xf;
}

// Appends without looking for a free slot, but searches the owner's lists for equal parts, where
// CopyAndAdd compares with the defaults alone. The parts of AStyle are read and not kept, so they
// may belong to another owner.
TXc12XF* TXc12XFs::AddExtern(const TXc12XF& AStyle) {
    TXc12XF* xf = Add();
    xf->SetFill(FindOrAppend<TXc12Fill>(FOwner->Fills(), *AStyle.Fill()));
    xf->AssignProps(AStyle);
    xf->SetNumFmt(FindOrAppend(FOwner->NumFmts(), *AStyle.NumFmt()));
    xf->SetFont(FindOrAppend<TXc12Font>(FOwner->Fonts(), *AStyle.Font()));
    xf->SetBorder(FindOrAppend<TXc12Border>(FOwner->Borders(), *AStyle.Border()));
    return xf;
}

bool TXc12XFs::UsesPart(const void* APart) const {
    for (const auto& xf : FItems)
        if (xf && xf->UsesPart(APart)) return true;
    return false;
}

// ---- Differential formats -------------------------------------------------------------------

namespace {
// Makes the part at the first call and returns the same object afterwards; the unique_ptr keeps
// ownership.
template <class T> T* Ensure(std::unique_ptr<T>& p) {
    if (!p) p = std::make_unique<T>();
    return p.get();
}
// Both absent, or both present with equal contents.
template <class T, class Eq>
bool PartEqual(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b, Eq eq) {
    if (!a || !b) return !a && !b;
    return eq(*a, *b);
}
} // namespace

TXc12Font* TXc12DXF::AddFont() {
    return Ensure(Font);
}
TXc12NumberFormat* TXc12DXF::AddNumFmt() {
    return Ensure(NumFmt);
}
TXc12Fill* TXc12DXF::AddFill() {
    return Ensure(Fill);
}
TXc12CellAlignment* TXc12DXF::AddAlignment() {
    return Ensure(Alignment);
}
TXc12Border* TXc12DXF::AddBorder() {
    return Ensure(Border);
}

// Merges rather than replaces: parts that A lacks stay as they are here, while Protection is
// overwritten in any case. For an exact copy the target has to start without parts.
void TXc12DXF::Assign(const TXc12DXF& A) {
    if (A.Font) AddFont()->Assign(*A.Font);
    if (A.NumFmt) {
        TXc12NumberFormat* n = AddNumFmt();
        n->Value = A.NumFmt->Value;
        n->FileId = A.NumFmt->FileId;
    }
    if (A.Fill) AddFill()->Assign(*A.Fill);
    if (A.Border) AddBorder()->Assign(*A.Border);
    if (A.Alignment) *AddAlignment() = *A.Alignment;
    Protection = A.Protection;
}

// A part that is present with default values differs from an absent one.
bool TXc12DXF::Equal(const TXc12DXF& A) const {
    auto eq = [](const auto& x, const auto& y) { return x.Equal(y); };
    return PartEqual(Font, A.Font, eq) && PartEqual(NumFmt, A.NumFmt, eq) &&
           PartEqual(Fill, A.Fill, eq) && PartEqual(Border, A.Border, eq) &&
           PartEqual(Alignment, A.Alignment, eq) && Protection == A.Protection;
}

// ---- Cell styles ----------------------------------------------------------------------------

bool TXc12CellStyle::Equal(const TXc12CellStyle& A) const {
    if (BuiltInId != A.BuiltInId || CustomBuiltIn != A.CustomBuiltIn || Hidden != A.Hidden ||
        Level != A.Level || Name != A.Name)
        return false;
    // If either style has no cell format, the two match only when both have none.
    if (!XF || !A.XF) return XF == A.XF;
    return XF->Equal(*A.XF);
}

void TXc12CellStyle::Assign(const TXc12CellStyle& A) {
    BuiltInId = A.BuiltInId;
    CustomBuiltIn = A.CustomBuiltIn;
    Hidden = A.Hidden;
    Level = A.Level;
    Name = A.Name;
    // Both styles then point at the same cell format; it is not copied.
    XF = A.XF;
}

void TXc12CellStyles::Clear() {
    ClearItems();
    TXc12CellStyle* normal = Add();
    // The list is empty before this, so "Normal" becomes its first style.
    normal->Name = "Normal";
    normal->SetLocked(true);
}

// Ignores case for ASCII letters alone: 'n' (110) becomes 'N' (78), while the bytes of other
// letters must match exactly. The first match wins, and the list must hold no empty slot.
TXc12CellStyle* TXc12CellStyles::Find(std::string_view AName) const {
    auto asciiEq = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
            if (x != y) return false;
        }
        return true;
    };
    for (const auto& s : FItems)
        if (asciiEq(s->Name, AName)) return s.get();
    return nullptr;
}

TXc12CellStyle* TXc12CellStyles::AddOrGet(std::string_view AName) {
    // An existing style keeps its spelling: asking for "NORMAL" returns the style named "Normal".
    if (TXc12CellStyle* s = Find(AName)) return s;
    TXc12CellStyle* s = Add();
    s->Name = std::string(AName);
    return s;
}

// ---- Table styles ---------------------------------------------------------------------------

bool TXc12TableStyleElement::Equal(const TXc12TableStyleElement& A) const {
    if (Type_ != A.Type_ || Size != A.Size) return false;
    // Without a differential format on one side the elements match only if the other has none
    // either.
    if (!DXF || !A.DXF) return DXF == A.DXF;
    return DXF->Equal(*A.DXF);
}

void TXc12TableStyle::Clear() {
    TableStyleElements.clear();
    Name.clear();
    Pivot = Table = true;
}

bool TXc12TableStyle::Equal(const TXc12TableStyle& A) const {
    if (Name != A.Name || Pivot != A.Pivot || Table != A.Table ||
        TableStyleElements.size() != A.TableStyleElements.size())
        return false;
    // Compares position by position, so the same elements in another order make the styles differ.
    // The size test above keeps i inside both lists.
    for (std::size_t i = 0; i < TableStyleElements.size(); ++i)
        if (!TableStyleElements[i].Equal(A.TableStyleElements[i])) return false;
    return true;
}

void TXc12TableStyle::Assign(const TXc12TableStyle& A) {
    Name = A.Name;
    Pivot = A.Pivot;
    Table = A.Table;
    // The copied elements still refer to the same differential formats as those of A.
    TableStyleElements = A.TableStyleElements;
}

} // namespace xls
