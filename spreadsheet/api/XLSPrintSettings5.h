// The worksheet's print settings over the data worksheet's print records (page setup, margins,
// print options, header and footer, page breaks) and its print area and titles, which the
// workbook keeps as built-in defined names local to the sheet.
#pragma once

#include "spreadsheet/model/Xc12SheetView5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xls {

class TXc12DataWorksheet;
class TXc12DefinedName;
class TXc12DefinedNames;

// Print options (a set of bits 1 << option). psoLeftToRight is never reported, ignored when
// set.
enum TPrintSetupOption : std::uint8_t {
    psoLeftToRight,
    psoPortrait,
    psoNoColor,
    psoDraftQuality,
    psoNotes,
    psoRowColHeading,
    psoGridlines,
    psoHorizCenter,
    psoVertCenter
};
using TPrintSetupOptions = std::uint32_t;

// The header and footer texts and flags of the sheet.
class TXLSHeaderFooter {
public:
    explicit TXLSHeaderFooter(TXc12HeaderFooter* AHeaderFooter) : F(AHeaderFooter) {}
    // Flags false, false, true, true; every text empty.
    void Clear() { F->Clear(); }
#define XLS_HF_PROPERTY(T, N)                                                                      \
    T N() const {                                                                                  \
        return F->N;                                                                               \
    }                                                                                              \
    void Set##N(T AValue) {                                                                        \
        F->N = std::move(AValue);                                                                  \
    }
    XLS_HF_PROPERTY(bool, DifferentOddEven)
    XLS_HF_PROPERTY(bool, DifferentFirst)
    XLS_HF_PROPERTY(bool, ScaleWithDoc)
    XLS_HF_PROPERTY(bool, AlignWithMargins)
    XLS_HF_PROPERTY(std::string, OddHeader)
    XLS_HF_PROPERTY(std::string, OddFooter)
    XLS_HF_PROPERTY(std::string, EvenHeader)
    XLS_HF_PROPERTY(std::string, EvenFooter)
    XLS_HF_PROPERTY(std::string, FirstHeader)
    XLS_HF_PROPERTY(std::string, FirstFooter)
#undef XLS_HF_PROPERTY

private:
    TXc12HeaderFooter* F; // not owned
};

// A page break over a model break: the row (column) it stands at and the span of columns
// (rows) it covers. An item is a view, copied freely; it stays valid while its break is in the
// list.
class TXLSPagebreak {
public:
    explicit TXLSPagebreak(TXc12Break* ABreak) : FXc12PageBreak(ABreak) {}
    TXc12Break& Xc12PageBreak() const { return *FXc12PageBreak; }

protected:
    TXc12Break* FXc12PageBreak; // not owned
};

// A row break: the row, and the first and last column it spans.
class TXLSHorizPagebreak : public TXLSPagebreak {
public:
    using TXLSPagebreak::TXLSPagebreak;
    int32_t Row() const { return FXc12PageBreak->Id; }
    void SetRow(int32_t AValue) { FXc12PageBreak->Id = AValue; }
    int32_t Col1() const { return FXc12PageBreak->Min; }
    void SetCol1(int32_t AValue) { FXc12PageBreak->Min = AValue; }
    int32_t Col2() const { return FXc12PageBreak->Max; }
    void SetCol2(int32_t AValue) { FXc12PageBreak->Max = AValue; }
};

// A column break: the column, and the first and last row it spans.
class TXLSVertPagebreak : public TXLSPagebreak {
public:
    using TXLSPagebreak::TXLSPagebreak;
    int32_t Col() const { return FXc12PageBreak->Id; }
    void SetCol(int32_t AValue) { FXc12PageBreak->Id = AValue; }
    int32_t Row1() const { return FXc12PageBreak->Min; }
    void SetRow1(int32_t AValue) { FXc12PageBreak->Min = AValue; }
    int32_t Row2() const { return FXc12PageBreak->Max; }
    void SetRow2(int32_t AValue) { FXc12PageBreak->Max = AValue; }
};

// The row (TXLSHorizPagebreaks) or column (TXLSVertPagebreaks) page breaks of the sheet, as
// items over the model's list. Breaks read from a file keep their manual mark as read (a
// read and written file keeps its automatic breaks automatic); breaks added here are manual.
template <class TItem> class TXLSPagebreakList {
public:
    // AMax: the last column (row breaks) or row (column breaks), the end of a new break's span.
    TXLSPagebreakList(TXc12PageBreaks* ABreaks, int32_t AMax) : FBreaks(ABreaks), FMax(AMax) {}
    int32_t Count() const { return FBreaks->Count(); }
    // An index outside the list raises the list's index error.
    TItem Items(int32_t AIndex) const { return TItem(&FBreaks->Items(AIndex)); }
    // A manual break at position 0 spanning the whole other axis.
    TItem Add() {
        TXc12Break* b = FBreaks->Add();
        b->Min = 0;
        b->Max = FMax;
        b->Man = true;
        return TItem(b);
    }
    // Add, then the break moved to APosition (its row or column).
    TItem Add(int32_t APosition) {
        TItem item = Add();
        item.Xc12PageBreak().Id = APosition;
        return item;
    }
    // The first break at the position, in list order; -1 / none when there is none.
    int32_t FindIndex(int32_t APosition) const { return FBreaks->Find(APosition); }
    std::optional<TItem> Find(int32_t APosition) const {
        const int32_t i = FindIndex(APosition);
        if (i < 0) return std::nullopt;
        return Items(i);
    }
    void Clear() { FBreaks->Clear(); }

private:
    TXc12PageBreaks* FBreaks; // not owned
    int32_t FMax;
};
using TXLSHorizPagebreaks = TXLSPagebreakList<TXLSHorizPagebreak>;
using TXLSVertPagebreaks = TXLSPagebreakList<TXLSVertPagebreak>;

class TXLSPrintSettings {
public:
    // ASheetIndex is the sheet's position, the local sheet of its print names.
    TXLSPrintSettings(TXc12DataWorksheet* ASheet, TXc12DefinedNames* ANames, int32_t ASheetIndex);
    ~TXLSPrintSettings();
    TXLSPrintSettings(const TXLSPrintSettings&) = delete;
    TXLSPrintSettings& operator=(const TXLSPrintSettings&) = delete;

    void SetSheetIndex(int32_t AIndex) { FSheetIndex = AIndex; }

    // The print area as 'Sheet'!$A$1:$D$20 (apostrophes in the name doubled).
    void PrintArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
    // False, the arguments untouched, without a print area of one area.
    bool GetPrintArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const;
    void ClearPrintArea();
    // Columns and rows repeated on every page; a pair with a -1 is left out, both left out
    // clear the titles.
    void PrintTitles(int32_t ACol1, int32_t ACol2, int32_t ARow1, int32_t ARow2);
    // True when the titles are rows only or columns only.
    bool GetPrintTitles(int32_t& ACol1, int32_t& ACol2, int32_t& ARow1, int32_t& ARow2) const;
    bool GetPrintTitlesRows(int32_t& ARow1, int32_t& ARow2) const;
    bool GetPrintTitlesCols(int32_t& ACol1, int32_t& ACol2) const;
    void ClearPrintTitles();
    // Page setup, header and footer, margins, breaks and print options to their defaults; the
    // print area and titles cleared.
    void Clear();

    TPrintSetupOptions Options() const;
    void SetOptions(TPrintSetupOptions AValue);
    // Width and height in centimetres of the paper size; 0 x 0 for sizes not in the table.
    std::pair<double, double> PaperSizeDim() const;

    TXc12PageSetup& PageSetup() const;
    TXc12PageMargins& Margins() const;
    // Margins in centimetres (stored in inches).
    double MarginCm(double TXc12PageMargins::*AMargin) const;
    void SetMarginCm(double TXc12PageMargins::*AMargin, double AValue);

    // The page setup's values under their print-settings names. Resolution is the horizontal
    // dots per inch only; the paper size reads the low 8 bits of the paper code.
#define XLS_PAGE_PROPERTY(N, FIELD)                                                                \
    int32_t N() const {                                                                            \
        return PageSetup().FIELD;                                                                  \
    }                                                                                              \
    void Set##N(int32_t AValue) {                                                                  \
        PageSetup().FIELD = AValue;                                                                \
    }
    XLS_PAGE_PROPERTY(Copies, Copies)
    XLS_PAGE_PROPERTY(ScalingFactor, Scale)
    XLS_PAGE_PROPERTY(StartingPage, FirstPageNumber)
    XLS_PAGE_PROPERTY(Resolution, HorizontalDpi)
    XLS_PAGE_PROPERTY(FitWidth, FitToWidth)
    XLS_PAGE_PROPERTY(FitHeight, FitToHeight)
#undef XLS_PAGE_PROPERTY
    TXc12PaperSize PaperSize() const {
        return static_cast<TXc12PaperSize>(PageSetup().PaperSize & 0xFF);
    }
    void SetPaperSize(TXc12PaperSize AValue) {
        PageSetup().PaperSize = AValue;
    }

    // The six margins in inches and, with the suffix Cm, in centimetres.
#define XLS_MARGIN_PROPERTY(N, FIELD)                                                              \
    double N() const {                                                                             \
        return Margins().FIELD;                                                                    \
    }                                                                                              \
    void Set##N(double AValue) {                                                                   \
        Margins().FIELD = AValue;                                                                  \
    }                                                                                              \
    double N##Cm() const {                                                                         \
        return MarginCm(&TXc12PageMargins::FIELD);                                                 \
    }                                                                                              \
    void Set##N##Cm(double AValue) {                                                               \
        SetMarginCm(&TXc12PageMargins::FIELD, AValue);                                             \
    }
    XLS_MARGIN_PROPERTY(MarginLeft, Left)
    XLS_MARGIN_PROPERTY(MarginRight, Right)
    XLS_MARGIN_PROPERTY(MarginTop, Top)
    XLS_MARGIN_PROPERTY(MarginBottom, Bottom)
    XLS_MARGIN_PROPERTY(HeaderMargin, Header)
    XLS_MARGIN_PROPERTY(FooterMargin, Footer)
#undef XLS_MARGIN_PROPERTY
    TXLSHeaderFooter& HeaderFooter() {
        return FHeaderFooter;
    }
    TXLSHorizPagebreaks& HorizPagebreaks() {
        return FHorizPagebreaks;
    }
    TXLSVertPagebreaks& VertPagebreaks() {
        return FVertPagebreaks;
    }

private:
    TXc12DefinedName* FindName(TXc12BuiltInName AKind) const;
    void SetName(TXc12BuiltInName AKind, const std::string& AContent);
    // The corners of the name's one area; false when it has none.
    bool NameArea(TXc12BuiltInName AKind, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                  int32_t& ARow2) const;

    TXc12DataWorksheet* FSheet; // not owned
    TXc12DefinedNames* FNames;  // not owned
    int32_t FSheetIndex;
    TXLSHeaderFooter FHeaderFooter;
    TXLSHorizPagebreaks FHorizPagebreaks;
    TXLSVertPagebreaks FVertPagebreaks;
};

} // namespace xls
