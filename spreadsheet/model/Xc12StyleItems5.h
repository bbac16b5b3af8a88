// The parts a cell format points at, each kept once in its list of the style sheet: fonts,
// fills (pattern or gradient), borders and number formats (position = id); and the small
// colour lists (recent colours, the workbook's custom palette).
#pragma once

#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12Common5.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dml {
class TCT_TextCharacterProperties;
}

namespace xls {

enum TXc12CellBorderStyle : std::uint8_t {
    cbsNone,
    cbsThin,
    cbsMedium,
    cbsDashed,
    cbsDotted,
    cbsThick,
    cbsDouble,
    cbsHair,
    cbsMediumDashed,
    cbsDashDot,
    cbsMediumDashDot,
    cbsDashDotDot,
    cbsMediumDashDotDot,
    cbsSlantedDashDot
};
enum TXc12CellBorderOption : std::uint8_t { ecboDiagonalDown, ecboDiagonalUp, ecboOutline };
using TXc12CellBorderOptions = std::uint8_t; // bit n: option n
enum TXc12FillPattern : std::uint8_t {
    efpNone,
    efpSolid,
    efpMediumGray,
    efpDarkGray,
    efpLightGray,
    efpDarkHorizontal,
    efpDarkVertical,
    efpDarkDown,
    efpDarkUp,
    efpDarkGrid,
    efpDarkTrellis,
    efpLightHorizontal,
    efpLightVertical,
    efpLightDown,
    efpLightUp,
    efpLightGrid,
    efpLightTrellis,
    efpGray125,
    efpGray0625
};
enum TXc12GradientFillType : std::uint8_t { gftLinear, gftPath };
enum TXc12GradientFillCorners : std::uint8_t { gfcLeft, gfcRight, gfcTop, gfcBottom };
enum TXc12FontStyle : std::uint8_t {
    xfsBold,
    xfsItalic,
    xfsStrikeOut,
    xfsOutline,
    xfsShadow,
    xfsCondense,
    xfsExtend
};
using TXc12FontStyles = std::uint8_t; // bit n: style n
constexpr TXc12FontStyles FontStyleBit(TXc12FontStyle s) {
    return static_cast<TXc12FontStyles>(1u << s);
}
enum TXc12Underline : std::uint8_t {
    xulNone,
    xulSingle,
    xulDouble,
    xulSingleAccount,
    xulDoubleAccount
};
enum TXc12SubSuperscript : std::uint8_t { xssNone, xssSuperscript, xssSubscript };
enum TXc12FontScheme : std::uint8_t { efsNone, efsMajor, efsMinor };

class TXc12Font;

// One formatting run of rich text: from character Index on, the font (not owned; the holder
// keeps one use of it). 16 bytes: Index, 4 unused bytes, the font reference.
struct TXc12FontRun {
    int32_t Index = 0;
    TXc12Font* Font = nullptr;
};
static_assert(sizeof(TXc12FontRun) == 16);
using TXc12DynFontRunArray = std::vector<TXc12FontRun>;

// ---- Borders --------------------------------------------------------------------------------

struct TXc12BorderPr {
    TXc12Color Color = MakeXc12ColorAuto(0);
    TXc12CellBorderStyle Style = cbsNone;

    void Clear() {
        Style = cbsNone;
        Color.ColorType = exctAuto;
    }
    bool Equal(const TXc12BorderPr& A) const {
        return Xc12ColorEqual(Color, A.Color) && Style == A.Style;
    }
    uint64_t CalcHash() const { return Xc12ColorHash(Color) + Style; }
    uint32_t ColorRGB(const TXc12ColorTables& T = TXc12ColorTables::Defaults()) const {
        return Xc12ColorToRGB(Color, 0, T);
    }
    void SetColorRGB(uint32_t ARGB) { RGBColorToXc12(Color, ARGB); }
};

class TXc12Border : public TXLSStyleObject {
public:
    enum TLine { Left, Top, Right, Bottom, Diagonal, Horizontal, Vertical };
    TXc12CellBorderOptions Options = 0;
    std::array<TXc12BorderPr, 7> Lines; // in TLine order

    void Clear();
    void Assign(const TXc12Border& A);
    bool Equal(const TXc12Border& A) const;
    uint64_t CalcHash() const;
};

class TXc12Borders : public TXLSStyleList<TXc12Border> {
public:
    TXc12Borders() { Clear(); }
    TXc12Border* Add() { return TXLSStyleList::Add(std::make_unique<TXc12Border>()); }
    using TXLSStyleList::Add;
    TXc12Border* DefaultBorder() const { return Items(0); }
    // Empties the list and adds border 0 (empty, locked).
    void Clear();
};

// ---- Fills ----------------------------------------------------------------------------------

struct TXc12GradientStop {
    TXc12Color Color = MakeXc12ColorAuto(0);
    double Position = 0; // 0..1
};

class TXc12GradientFill {
public:
    std::vector<TXc12GradientStop> Stops;
    TXc12GradientFillType GradientType = gftLinear;
    double Degree = 0;
    std::array<double, 4> Edges{}; // by TXc12GradientFillCorners, 0..1
    std::array<bool, 4> Corners{}; // the edge was given

    void SetEdge(TXc12GradientFillCorners ACorner, double AValue) {
        Edges[ACorner] = AValue;
        Corners[ACorner] = true;
    }
    void Clear() { *this = TXc12GradientFill{}; }
    void Assign(const TXc12GradientFill& A);
    bool Equal(const TXc12GradientFill& A) const;
};

class TXc12Fill : public TXLSStyleObject {
public:
    TXc12FillPattern PatternType = efpNone;
    TXc12Color FgColor = MakeXc12ColorAuto(0);
    TXc12Color BgColor = MakeXc12ColorAuto(0);

    bool IsGradientFill() const { return FGradientFill != nullptr; }
    // true creates a gradient when there is none; false frees it.
    void SetIsGradientFill(bool AValue);
    TXc12GradientFill* GradientFill() const { return FGradientFill.get(); }

    void Clear();
    void Assign(const TXc12Fill& A);
    bool Equal(const TXc12Fill& A) const;
    uint64_t CalcHash() const;

private:
    std::unique_ptr<TXc12GradientFill> FGradientFill;
};

class TXc12Fills : public TXLSStyleList<TXc12Fill> {
public:
    TXc12Fills() { Clear(); }
    TXc12Fill* Add() { return TXLSStyleList::Add(std::make_unique<TXc12Fill>()); }
    using TXLSStyleList::Add;
    TXc12Fill* DefaultFill() const { return Items(0); }
    // Empties the list and adds fill 0 (no pattern) and fill 1 (gray 12.5 %), both locked.
    void Clear();
    // Indexed colours take their palette value; returns how many indexes lay beyond it.
    int FixupColors(const TXc12ColorTables& T);
};

// ---- Fonts ----------------------------------------------------------------------------------

// The text-run properties a font takes from a DrawingML run (a:rPr): what
// TXc12Font::Assign(const dml::TCT_TextCharacterProperties*) reads of them.
struct TXc12RunProperties {
    int32_t Sz = 0; // hundredths of a point; 0 or >= 100,000: not given
    bool B = false, I = false;
    TXc12Underline U = xulNone; // xulNone: not given
    std::string LatinTypeface;  // empty: not given
};

class TXc12Font : public TXLSStyleObject {
public:
    std::string Name;
    int32_t Charset = 0;
    int32_t Family = 0;
    TXc12FontStyles Style = 0;
    TXc12Underline Underline = xulNone;
    TXc12SubSuperscript SubSuperscript = xssNone;
    TXc12Color Color = MakeXc12ColorAuto(0);
    double Size = 0; // points
    TXc12FontScheme Scheme = efsNone;

    bool Has(TXc12FontStyle s) const { return Style & FontStyleBit(s); }
    void Clear();
    void Assign(const TXc12Font& A);
    // Size (hundredths below 100,000), bold and italic added, single or double underline and
    // the latin typeface as given; the rest stays. Nothing for nullptr.
    void Assign(const TXc12RunProperties* ARPr);
    // The same from a DrawingML run's properties (a:rPr); defined with the DrawingML text
    // classes (zv_schema_dml), which a caller links.
    void Assign(const dml::TCT_TextCharacterProperties* ARPr);
    bool Equal(const TXc12Font& A) const;
    uint64_t CalcHash() const;
    int32_t Use() { return IncRef(); }
    std::string CSSSelector() const { return "Font" + std::to_string(Index() + 1); }
    // CSS with '.' decimals whatever the locale.
    std::string AsCSS(bool AWriteSelector,
                      const TXc12ColorTables& T = TXc12ColorTables::Defaults()) const;
};

class TXc12Fonts : public TXLSStyleList<TXc12Font> {
public:
    TXc12Fonts() { Clear(); }
    TXc12Font* Add() { return TXLSStyleList::Add(std::make_unique<TXc12Font>()); }
    using TXLSStyleList::Add;
    TXc12Font* DefaultFont() const { return Items(0); }
    // Empties the list and adds font 0: Calibri 11, theme colour dk1, family 2 (locked).
    void Clear();
    // "Tahoma" 8 (or the name and size given), black, family 2; an equal font of the list is
    // used instead when there is one. The font is locked; no reference is taken.
    TXc12Font* MakeCommentFont(bool ABold);
    TXc12Font* MakeCommentFont(const std::string& AName, double ASize, bool ABold, bool AItalic);
    int FixupColors(const TXc12ColorTables& T);

    int32_t StdFontWidth = 0;
    int32_t StdFontHeight = 0;
};

// ---- Number formats -------------------------------------------------------------------------

constexpr int32_t XC12_BUILTIN_NUMFMTS = 50;
extern const char* const ExcelStandardNumFormats[XC12_BUILTIN_NUMFMTS];

class TXc12NumberFormat : public TXLSStyleObject {
public:
    std::string Value; // the format code
    bool IsDateTimeFlag = false;
    bool StdRedefined = false; // a file gave its own text for a built-in id
    // The id a differential format's number format had in its file (it stands in no list);
    // -1 when it came from no file.
    int32_t FileId = -1;

    // A locked (built-in) format keeps its text.
    void Assign(const TXc12NumberFormat& A) {
        if (!Locked()) Value = A.Value;
    }
    bool Equal(const TXc12NumberFormat& A) const { return Value == A.Value; }
    uint64_t CalcHash() const;
    // Not empty and, for a built-in id, not the built-in text.
    bool Assigned() const;
    // By the id alone: 14-22, 14-17, 18-21.
    bool IsDateTime() const { return Index() >= 14 && Index() <= 22; }
    bool IsDate() const { return Index() >= 14 && Index() <= 17; }
    bool IsTime() const { return Index() >= 18 && Index() <= 21; }
};

// Number formats by id. The 50 built-ins are a list; ids from 50 on, as files give them, are
// kept sparse (an id of two billion holds one format, not two billion empty ones).
class TXc12NumberFormats {
public:
    TXc12NumberFormats() { Clear(); }
    void Clear();
    // One past the highest id.
    int32_t Count() const;
    // The format with an id, nullptr for an id without one; a negative id raises.
    TXc12NumberFormat* Items(int32_t AId) const;
    TXc12NumberFormat* operator[](int32_t AId) const { return Items(AId); }
    // A new empty format at id Count().
    TXc12NumberFormat* Add();
    TXc12NumberFormat* AddDefault(const std::string& AValue, bool ALocked);
    // A format read from a file: a built-in id takes the text (StdRedefined), another id
    // holds it; a negative id raises.
    TXc12NumberFormat* Add(const std::string& AValue, int32_t AId);
    int32_t BuiltInCount() const { return XC12_BUILTIN_NUMFMTS; }
    TXc12NumberFormat* DefaultNumFmt() const { return Items(0); }
    // First format with the same text, in id order.
    TXc12NumberFormat* Find(const TXc12NumberFormat& A) const;
    int32_t DefaultCount() const;
    template <class F> void ForEach(F f) const {
        for (const auto& [id, nf] : FItems)
            f(*nf);
    }

private:
    TXc12NumberFormat* Put(int32_t AId, std::unique_ptr<TXc12NumberFormat> AItem);
    std::map<int32_t, std::unique_ptr<TXc12NumberFormat>> FItems;
};

// ---- Colour lists ---------------------------------------------------------------------------

class TXc12ColorObj : public TXLSStyleObject {
public:
    TXc12Color Color;
    bool Equal(const TXc12ColorObj& A) const { return Xc12ColorEqual(Color, A.Color); }
    void Assign(const TXc12ColorObj& A) { Color = A.Color; }
};

class TXc12ColorObjs : public TXLSStyleList<TXc12ColorObj> {
public:
    TXc12ColorObj* Add(const TXc12Color& AColor = TXc12Color{});
    void Clear() { ClearItems(); }
    int FixupColors(const TXc12ColorTables& T);
};

class TXc12IndexColorObj : public TXLSStyleObject {
public:
    uint64_t RGB = 0;
    bool Equal(const TXc12IndexColorObj& A) const { return RGB == A.RGB; }
    void Assign(const TXc12IndexColorObj& A) { RGB = A.RGB; }
};

class TXc12IndexColorObjs : public TXLSStyleList<TXc12IndexColorObj> {
public:
    TXc12IndexColorObj* Add(uint64_t ARGB = 0);
    void Clear() { ClearItems(); }
};

} // namespace xls
