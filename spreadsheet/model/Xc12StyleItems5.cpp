// Fonts, fills, borders, number formats and the colour lists of the style sheet.
#include "spreadsheet/model/Xc12StyleItems5.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"

#include <cmath>

namespace xls {

// Holds the style sheet's lists of borders, fills, fonts, number formats and colours, with the
// comparing, hashing and copying their items need. Clear on the border, fill, font and number
// format lists puts locked default items back at the front. An item's Equal and CalcHash have to
// agree, since equal items with different hashes would be missed by a hashed look-up. FixupColors
// turns palette indexes into colour values once the palette is known. Number formats are kept by
// id with gaps allowed, and an entry's position in this table is its built-in format id, so
// entries must not be moved; an empty string marks an id without a text here.
const char* const ExcelStandardNumFormats[XC12_BUILTIN_NUMFMTS] = {"",
                                                                   "0",
                                                                   "0.00",
                                                                   "#,##0",
                                                                   "#,##0.00",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "0%",
                                                                   "0.00%",
                                                                   "0.00E+00",
                                                                   "# ?/?",
                                                                   "# ?\?/?\?",
                                                                   "m/d/yy",
                                                                   "d-mmm-y",
                                                                   "d-mmm",
                                                                   "mmmm-yy",
                                                                   "h:mm AM/PM",
                                                                   "h:mm:ss AM/PM",
                                                                   "h:mm",
                                                                   "h:mm:SS",
                                                                   "m/d/yy h:mm",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "_(#,##0_);(#,##0)",
                                                                   "_(#,##0_);[Red](#,##0)",
                                                                   "_(#,##0.00_);(#,##0.00)",
                                                                   "_(#,##0.00_);[Red](#,##0.00)",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "",
                                                                   "mm:ss",
                                                                   "[h]:mm:ss",
                                                                   "mm:ss.0",
                                                                   "# #0.0E+0",
                                                                   "@"};

namespace {

// The index colours of a colour list take their palette value; indexes beyond the palette
// keep theirs and are counted.
int FixupColor(TXc12Color& C, const TXc12ColorTables& T) {
    // Colours of the other types are left alone and do not count as bad.
    if (C.ColorType != exctIndexed) return 0;
    if (C.Indexed >= XC12_PALETTE_SIZE) return 1;
    // The value is copied, so the palette must be final before this runs; a later palette change
    // reaches the colour only through another pass. The colour type stays indexed, which makes
    // such a pass possible.
    C.ARGB = T.IndexRGB[C.Indexed];
    return 0;
}

// Adds up UTF-16 code units, so the order of characters does not matter: "AB" and "BA" both give
// 65 + 66 = 131. Such collisions are left to Equal to tell apart.
uint64_t Utf16Sum(std::string_view s) {
    uint64_t sum = 0;
    for (char16_t c : rtl::Utf8ToUtf16(s))
        sum += c;
    return sum;
}

} // namespace

// ---- Borders --------------------------------------------------------------------------------

void TXc12Border::Clear() {
    Options = 0;
    for (auto& l : Lines)
        l.Clear();
}

void TXc12Border::Assign(const TXc12Border& A) {
    Options = A.Options;
    Lines = A.Lines;
}

bool TXc12Border::Equal(const TXc12Border& A) const {
    if (Options != A.Options) return false;
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (!Lines[i].Equal(A.Lines[i])) return false;
    return true;
}

// XOR ignores which side a line is on, so a border with two of its lines swapped has the same
// hash, and two lines with equal hashes cancel out. Equal compares side by side and separates such
// borders.
uint64_t TXc12Border::CalcHash() const {
    uint64_t h = Options;
    for (const auto& l : Lines)
        h ^= l.CalcHash();
    return h;
}

void TXc12Borders::Clear() {
    ClearItems();
    // Leaves one locked default border, so index 0 is present after a Clear.
    Add()->SetLocked(true);
}

// ---- Fills ----------------------------------------------------------------------------------

void TXc12GradientFill::Assign(const TXc12GradientFill& A) {
    Stops = A.Stops;
    GradientType = A.GradientType;
    Degree = A.Degree;
    for (int c = 0; c < 4; ++c)
        SetEdge(static_cast<TXc12GradientFillCorners>(c), A.Edges[c]);
}

bool TXc12GradientFill::Equal(const TXc12GradientFill& A) const {
    // Positions, angle and edges are fractions that may differ slightly after being read and
    // written, so 0.5 and 0.5000005 count as equal.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6; };
    // Must come before the loop, which uses the same index in both stop lists. Stops are compared
    // in order, so the same stops in another order make a different fill.
    if (Stops.size() != A.Stops.size()) return false;
    for (std::size_t i = 0; i < Stops.size(); ++i)
        if (!Xc12ColorEqual(Stops[i].Color, A.Stops[i].Color) ||
            !near(Stops[i].Position, A.Stops[i].Position))
            return false;
    if (GradientType != A.GradientType || !near(Degree, A.Degree)) return false;
    for (int c = 0; c < 4; ++c)
        if (!near(Edges[c], A.Edges[c])) return false;
    return true;
}

// Switching on a fill that already has a gradient keeps its stops; switching off destroys the
// gradient, and pointers to it become invalid.
void TXc12Fill::SetIsGradientFill(bool AValue) {
    if (!AValue)
        FGradientFill.reset();
    else if (!FGradientFill)
        FGradientFill = std::make_unique<TXc12GradientFill>();
}

void TXc12Fill::Clear() {
    FGradientFill.reset();
    PatternType = efpNone;
    FgColor.ColorType = exctAuto;
    BgColor.ColorType = exctAuto;
}

void TXc12Fill::Assign(const TXc12Fill& A) {
    if (A.IsGradientFill()) {
        // Reuses a gradient object already present. The pattern type and colours of this fill stay
        // as they were, which does no harm to comparisons because Equal ignores them for gradient
        // fills.
        SetIsGradientFill(true);
        FGradientFill->Assign(*A.FGradientFill);
        return;
    }
    FGradientFill.reset();
    PatternType = A.PatternType;
    FgColor = A.FgColor;
    BgColor = A.BgColor;
}

bool TXc12Fill::Equal(const TXc12Fill& A) const {
    // Fills of different kinds are never equal. Past this test both have a gradient or neither
    // has, so the dereference on the next line is valid.
    if (IsGradientFill() != A.IsGradientFill()) return false;
    if (IsGradientFill()) return FGradientFill->Equal(*A.FGradientFill);
    return PatternType == A.PatternType && Xc12ColorEqual(FgColor, A.FgColor) &&
           Xc12ColorEqual(BgColor, A.BgColor);
}

uint64_t TXc12Fill::CalcHash() const {
    // Gradients are compared with a tolerance, so two equal ones could hash differently if their
    // numbers went in. One shared value avoids that and leaves the work to Equal.
    if (IsGradientFill()) return 0;
    return uint64_t(Xc12ColorHash(FgColor)) + Xc12ColorHash(BgColor) + PatternType;
}

void TXc12Fills::Clear() {
    ClearItems();
    // The order is fixed: the file format reserves fill 0 for no fill and fill 1 for the 12.5%
    // gray pattern, and cells refer to fills by index.
    Add()->SetLocked(true);
    TXc12Fill* gray = Add();
    gray->PatternType = efpGray125;
    gray->SetLocked(true);
}

// Counts colours, not fills: a fill whose foreground and background both lie beyond the palette
// adds 2. Pattern colours are handled for gradient fills too, followed by each stop.
int TXc12Fills::FixupColors(const TXc12ColorTables& T) {
    int bad = 0;
    for (const auto& f : FItems) {
        bad += FixupColor(f->FgColor, T) + FixupColor(f->BgColor, T);
        if (f->IsGradientFill())
            for (auto& s : f->GradientFill()->Stops)
                bad += FixupColor(s.Color, T);
    }
    return bad;
}

// ---- Fonts ----------------------------------------------------------------------------------

void TXc12Font::Clear() {
    Name.clear();
    Charset = Family = 0;
    Style = 0;
    Underline = xulNone;
    SubSuperscript = xssNone;
    Color = MakeXc12ColorAuto(0);
    Size = 0;
    Scheme = efsNone;
}

void TXc12Font::Assign(const TXc12Font& A) {
    Name = A.Name;
    Charset = A.Charset;
    Family = A.Family;
    Style = A.Style;
    Underline = A.Underline;
    SubSuperscript = A.SubSuperscript;
    Color = A.Color;
    Size = A.Size;
    Scheme = A.Scheme;
}

// Overlays what the text run states on the font as it stands. Bold and italic are only switched
// on, never off, and other underline kinds or an empty typeface leave the present value, so the
// font should hold its base settings beforehand. A null pointer changes nothing.
void TXc12Font::Assign(const TXc12RunProperties* ARPr) {
    if (!ARPr) return;
    // Sz is in hundredths of a point: 1100 becomes 11.0. Zero, negative values and those from
    // 100000 up are ignored.
    if (ARPr->Sz > 0 && ARPr->Sz < 100000) Size = ARPr->Sz / 100.0;
    if (ARPr->B) Style |= FontStyleBit(xfsBold);
    if (ARPr->I) Style |= FontStyleBit(xfsItalic);
    if (ARPr->U == xulSingle || ARPr->U == xulDouble) Underline = ARPr->U;
    if (!ARPr->LatinTypeface.empty()) Name = ARPr->LatinTypeface;
}

bool TXc12Font::Equal(const TXc12Font& A) const {
    // The numbers first and the names' letter case folded last: fonts are compared with every
    // font of the style sheet while rich text is read, and most differ in a number.
    return Charset == A.Charset && Family == A.Family && Style == A.Style &&
           Underline == A.Underline && SubSuperscript == A.SubSuperscript && Size == A.Size &&
           Scheme == A.Scheme && Xc12ColorEqual(Color, A.Color) &&
           (Name == A.Name || rtl::UpperCase(Name) == rtl::UpperCase(A.Name));
}

// The name is upper-cased because Equal ignores its letter case, so "Arial" and "ARIAL" must hash
// alike. The size is rounded to hundredths: 11.001 and 11.002 both contribute 1100, though Equal,
// which compares sizes exactly, keeps them apart.
uint64_t TXc12Font::CalcHash() const {
    return Utf16Sum(rtl::UpperCase(Name)) + uint64_t(Charset) + uint64_t(Family) + Style +
           Underline + SubSuperscript + Xc12ColorHash(Color) +
           static_cast<uint64_t>(std::llround(Size * 100)) + Scheme;
}

// Returns bare declarations, or a complete rule with selector and braces when AWriteSelector is
// true.
std::string TXc12Font::AsCSS(bool AWriteSelector, const TXc12ColorTables& T) const {
    // Invariant settings keep the decimal point a dot, as CSS requires; size 11 gives "11.0pt"
    // whatever the user's locale.
    const auto& inv = rtl::TFormatSettings::Invariant();
    // The mask drops the alpha byte, so six hex digits are enough.
    std::string hex = rtl::IntToHex(Xc12ColorToRGB(Color, 0, T) & 0xFFFFFF, 6);
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string s = AWriteSelector ? CSSSelector() + " {" : std::string();
    s += rtl::Format(inv, "font-family:%s;font-size:%.1fpt;color:#%s;", Name, Size, hex);
    if (Has(xfsBold)) s += "font-weight:bold;";
    if (Has(xfsItalic)) s += "font-style:italic;";
    if (AWriteSelector) s += "}";
    return s;
}

void TXc12Fonts::Clear() {
    ClearItems();
    // This becomes font 0, the default font of the workbook, and its colour follows the theme
    // instead of being a fixed value.
    TXc12Font* f = Add();
    f->Name = "Calibri";
    f->Size = 11;
    f->Color = ThemeColorToXc12(cscDk1, 0);
    f->Family = 2;
    f->SetLocked(true);
}

TXc12Font* TXc12Fonts::MakeCommentFont(bool ABold) {
    return MakeCommentFont("Tahoma", 8, ABold, false);
}

TXc12Font* TXc12Fonts::MakeCommentFont(const std::string& AName, double ASize, bool ABold,
                                       bool AItalic) {
    auto f = std::make_unique<TXc12Font>();
    f->Name = AName;
    f->Size = ASize;
    f->Color = RGBColorToXc12(0);
    f->Family = 2;
    if (ABold) f->Style |= FontStyleBit(xfsBold);
    if (AItalic) f->Style |= FontStyleBit(xfsItalic);
    // Looked up before adding, so repeated calls for the same comment style share one font. If a
    // match exists, the new object is freed on return.
    TXc12Font* used = Find(*f);
    if (!used) used = Add(std::move(f));
    // Locks a font that was already in the list as well, not just a new one. The list keeps
    // ownership of the returned pointer.
    used->SetLocked(true);
    return used;
}

int TXc12Fonts::FixupColors(const TXc12ColorTables& T) {
    int bad = 0;
    for (const auto& f : FItems)
        bad += FixupColor(f->Color, T);
    return bad;
}

// ---- Number formats -------------------------------------------------------------------------

uint64_t TXc12NumberFormat::CalcHash() const {
    std::u16string u = rtl::Utf8ToUtf16(Value);
    std::string bytes;
    for (char16_t c : u)
        bytes += static_cast<char>(c & 0xFF), bytes += static_cast<char>(c >> 8);
    return XLSCalcCRC32(bytes);
}

// Tells whether the format says more than its id already does. At index 2 the text "0.00" gives
// false and "0.000" gives true; past the built-in range any text that is not empty gives true.
bool TXc12NumberFormat::Assigned() const {
    if (Value.empty()) return false;
    return Index() >= XC12_BUILTIN_NUMFMTS || Value != ExcelStandardNumFormats[Index()];
}

void TXc12NumberFormats::Clear() {
    // Must come first: AddDefault takes its id from Count, so only an empty map makes the ids
    // start at 0 and match the table.
    FItems.clear();
    for (int32_t i = 0; i < XC12_BUILTIN_NUMFMTS; ++i)
        AddDefault(ExcelStandardNumFormats[i], true);
}

// One more than the highest id, not the number of formats: with ids 0 to 49 and 200 it returns
// 201. A loop up to Count must therefore expect nullptr from Items for the gaps.
int32_t TXc12NumberFormats::Count() const {
    return FItems.empty() ? 0 : FItems.rbegin()->first + 1;
}

TXc12NumberFormat* TXc12NumberFormats::Items(int32_t AId) const {
    if (AId < 0) RaiseListIndexError(AId);
    auto it = FItems.find(AId);
    return it == FItems.end() ? nullptr : it->second.get();
}

// Stores the format under the id and takes ownership. A format already there is destroyed, so
// pointers to it become invalid.
TXc12NumberFormat* TXc12NumberFormats::Put(int32_t AId, std::unique_ptr<TXc12NumberFormat> A) {
    A->FIndex = AId;
    auto& slot = FItems[AId];
    slot = std::move(A);
    return slot.get();
}

TXc12NumberFormat* TXc12NumberFormats::Add() {
    return Put(Count(), std::make_unique<TXc12NumberFormat>());
}

TXc12NumberFormat* TXc12NumberFormats::AddDefault(const std::string& AValue, bool ALocked) {
    TXc12NumberFormat* f = Add();
    f->Value = AValue;
    f->SetLocked(ALocked);
    return f;
}

// An existing format is changed in place, so pointers to it stay valid and see the new text.
TXc12NumberFormat* TXc12NumberFormats::Add(const std::string& AValue, int32_t AId) {
    if (AId < 0) RaiseListIndexError(AId);
    TXc12NumberFormat* f = Items(AId);
    if (!f) f = Put(AId, std::make_unique<TXc12NumberFormat>());
    f->Value = AValue;
    // Set for an id in the built-in range even when the text equals the standard one; Assigned is
    // the test that compares the texts.
    if (AId < XC12_BUILTIN_NUMFMTS) f->StdRedefined = true;
    return f;
}

// Walks in ascending id order, so among equal formats the one with the lowest id is returned.
TXc12NumberFormat* TXc12NumberFormats::Find(const TXc12NumberFormat& A) const {
    for (const auto& [id, f] : FItems)
        if (f->Equal(A)) return f.get();
    return nullptr;
}

// Length of the unbroken run of locked formats from id 0. With locked formats at 0, 1 and 3 it
// returns 2, because the gap at 2 ends the run.
int32_t TXc12NumberFormats::DefaultCount() const {
    int32_t n = 0;
    for (const auto& [id, f] : FItems) {
        if (id != n || !f->Locked()) break;
        ++n;
    }
    return n;
}

// ---- Colour lists ---------------------------------------------------------------------------

TXc12ColorObj* TXc12ColorObjs::Add(const TXc12Color& AColor) {
    // The list takes ownership first, and the colour is then filled in through the returned
    // pointer. No equal colour is looked for here.
    TXc12ColorObj* c = TXLSStyleList::Add(std::make_unique<TXc12ColorObj>());
    c->Color = AColor;
    return c;
}

int TXc12ColorObjs::FixupColors(const TXc12ColorTables& T) {
    int bad = 0;
    for (const auto& c : FItems)
        bad += FixupColor(c->Color, T);
    return bad;
}

TXc12IndexColorObj* TXc12IndexColorObjs::Add(uint64_t ARGB) {
    TXc12IndexColorObj* c = TXLSStyleList::Add(std::make_unique<TXc12IndexColorObj>());
    c->RGB = ARGB;
    return c;
}

} // namespace xls
