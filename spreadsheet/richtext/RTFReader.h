// The small RTF reader: an RTF document into its plain text and the font runs of that text
// (where each font starts, with family, size, bold, italic and underline). Table-driven in the
// classic scheme: a keyword table says what each control word is, a property table which field a
// property keyword sets, and a stack saves the reading state at every "{". Independent of the
// rich-text document and of its reader; its names live in their own namespace.
#pragma once

#include "spreadsheet/richtext/RtfCodePages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class TStream;
}

namespace xls::smallrtf {

enum TRDS : uint8_t { rdsNorm, rdsSkip, rdsFontTbl, rdsFont };
enum TRIS : uint8_t { risNorm, risBin, risHex, risColorTbl };
enum TJust : uint8_t { justL, justR, justC, justF };
enum TSBK : uint8_t { sbkNon, sbkCol, sbkEvn, sbkOdd, sbkPg };
enum TPGN : uint8_t { pgDec, pgURom, pgLRom, pgULtr, pgLLtr };
enum TIPROP : uint8_t {
    ipropBold,
    ipropItalic,
    ipropUnderline,
    ipropFontSize,
    ipropLeftInd,
    ipropRightInd,
    ipropFirstInd,
    ipropCols,
    ipropPgnX,
    ipropPgnY,
    ipropXaPage,
    ipropYaPage,
    ipropXaLeft,
    ipropXaRight,
    ipropYaTop,
    ipropYaBottom,
    ipropPgnStart,
    ipropSbk,
    ipropPgnFormat,
    ipropFacingp,
    ipropLandscape,
    ipropJust,
    ipropPard,
    ipropPlain,
    ipropSectd,
    ipropMax
};
enum TACTN : uint8_t { actnSpec, actnByte, actnWord };
enum TPROPTYPE : uint8_t { propChp, propPap, propSep, propDop };
enum TIPFN : uint8_t { ipfnBin, ipfnHex, ipfnSkipDest };
enum TIDEST : uint8_t {
    idestPict,
    idestSkip,
    idestFont,
    idestFontTbl,
    idestColorTbl,
    idestFontColor,
    idestCharSet,
    idestAnsiCpg
};
// kwdFtnRef: an automatic footnote reference, output as the footnote's number.
enum TKWD : uint8_t { kwdChar, kwdUnicode, kwdUnicodeGroup, kwdDest, kwdProp, kwdSpec, kwdFtnRef };

// Character properties; a flag is on only when it holds exactly 1.
struct TCHP {
    uint8_t fBold = 0, fUnderline = 0, fItalic = 0;
    int32_t FontSize = 0;   // half-points
    uint32_t FontColor = 0; // 0x00BBGGRR from the colour table
    std::string FontName;
    int32_t CodePage = 0; // of the font's character set; 0 for the document's
};
struct TPAP {
    int32_t xaLeft = 0, xaRight = 0, xaFirst = 0; // twips
    TJust JUST = justL;
};
struct TSEP {
    int32_t cCols = 0;
    TSBK SBK = sbkNon;
    int32_t xaPgn = 0, yaPgn = 0;
    TPGN pgnFormat = pgDec;
};
struct TDOP {
    int32_t xaPage = 0, yaPage = 0, xaLeft = 0, yaTop = 0, xaRight = 0, yaBottom = 0;
    int32_t pgnStart = 0;
    uint8_t fFacingp = 0, fLandscape = 0;
};

class TRTFReader;
// One row of the property table: how and into which record a property keyword stores.
struct TPROP {
    TACTN ACTN;
    TPROPTYPE prop;
    void (*PData)(TRTFReader& AReader, int32_t AValue); // null for actnSpec
};

// One row of the keyword table.
struct TSYM {
    const char* szKeyword; // lower case
    int32_t dflt;
    bool fPassDflt; // the default always, whatever the parameter
    TKWD kwd;
    int32_t idx; // TIPROP, TIDEST, TIPFN or the character, by kind
};
extern const std::array<TSYM, 94> rgsymRtf;

// A font run: the style and where in Text it begins (a UTF-16 position).
struct TIndexFont {
    std::string Family;
    double Size = 12; // points
    bool Bold = false, Italic = false, Underline = false;
    int32_t Index = 0;

    bool Equal(const TIndexFont& AFont) const {
        return Bold == AFont.Bold && Italic == AFont.Italic && Underline == AFont.Underline &&
               Size == AFont.Size && Family == AFont.Family;
    }
    std::string AsRTF() const;
};

class TIndexFontList {
public:
    TIndexFont* AddFont();
    TIndexFont* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TIndexFont>> FItems;
};

struct TRtfFont {
    explicit TRtfFont(int32_t AId) : FId(AId) {}
    int32_t FId;
    int32_t FCharSet = 0;
    int32_t FCodePage = 0; // from "fcharset"; 0 for the document's
    std::string FName;
};

// The font table; looked up by id (sorted when a look-up follows an addition).
class TRtfFonts {
public:
    TRtfFont* Add(int32_t AId);
    TRtfFont* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TRtfFont* GetItems(int32_t AId);
    TRtfFont* GetItemByIndex(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TRtfFont>> FItems;
    bool FSortDirty = false;
};

struct TRTFStackItem {
    TRDS RDS;
    TRIS RIS;
    TCHP CHP;
    TPAP PAP;
    TSEP SEP;
    TDOP DOP;
    bool OutputText; // text in the group is output like the text around it
    int32_t Uc;      // fallback characters after a "u" keyword
};

class TRTFStack {
public:
    void Push(const TRTFStackItem& AItem) { FItems.push_back(AItem); }
    // False when empty.
    bool Pop(TRTFStackItem& AItem);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TRTFStackItem> FItems;
};

// The 1-based position of the first ACh in AS, -1 when there is none.
int32_t CPos(char ACh, std::string_view AS);
// The text before the first ACh; AS keeps the text after it (or becomes empty without one).
std::string GetFirstWord(char ACh, std::string& AS);

class TRTFReader {
public:
    TRTFReader();

    // Reads the document from the stream's position to its end. A malformed document raises
    // ERtfReadError with its code; Text and FontRuns then hold what was read before it.
    void LoadFromStream(rtl::TStream& AStream);
    void LoadFromFile(const std::string& AFilename);

    const std::string& Text() const { return FText; } // UTF-8; paragraph ends as LF
    const TIndexFontList& FontRuns() const { return FFontRuns; }
    const TRtfFonts& Fonts() const { return FFonts; }
    const std::vector<uint32_t>& ColorTable() const { return FColorTable; }
    // On (the default): text is output from the document's start, also before the first
    // "pard" or font; off: only after "pard" or a character or font keyword.
    bool IncludeAllText() const { return FIncludeAllText; }
    void SetIncludeAllText(bool AValue) { FIncludeAllText = AValue; }

    TCHP FCHP;
    TPAP FPAP;
    TSEP FSEP;
    TDOP FDOP;

private:
    struct TInput;
    int32_t ecRtfParse(TInput& AIn);
    int32_t ecParseRtfKeyword(TInput& AIn);
    int32_t ecTranslateKeyword(std::string_view AKeyword, int32_t AParam, bool AHasParam);
    int32_t ecApplyPropChange(TIPROP AProp, int32_t AValue);
    void ecParseSpecialProperty(TIPROP AProp);
    int32_t ecChangeDest(TIDEST ADest);
    int32_t ecParseSpecialKeyword(TIPFN AIpfn);
    void ecParseChar(uint8_t AByte);
    void ecPrintChar(char32_t ACh);
    int32_t CurrCodePage() const;
    // The bytes of text waiting for their code page's decoding, into the text.
    void FlushBytes();
    std::string FontName(const TRtfFont& AFont);
    int32_t ecPushRtfState();
    int32_t ecPopRtfState();
    void ecEndGroupAction();
    int32_t ecReadColorTbl(TInput& AIn);
    void FontChanged();

    std::array<TPROP, ipropMax> FrgProp;
    TRTFStack FStack;
    int32_t cGroup = 0;
    bool fSkipDestIfUnk = false;
    int32_t cbBin = 0;
    int32_t lParam = 0;
    TRDS FRDS = rdsNorm;
    TRIS FRIS = risNorm;
    int32_t FUc = 1;        // fallback characters after a "u" keyword
    int32_t FUcSkip = 0;    // fallback characters still to skip
    int32_t FFootnotes = 0; // automatic footnote references met
    char16_t FHighSurrogate = 0;
    bool FOutputText = false;
    bool FIncludeAllText = true;
    bool FFontNameDone = false; // the font entry's name ended at its ";"
    std::string FText;
    int32_t FCurrTextPos = 0, FLastTextPos = 0; // UTF-16 units
    std::string FStringParam;
    TRtfFonts FFonts;
    TIndexFont FCurrFont;
    TIndexFontList FFontRuns;
    std::vector<uint32_t> FColorTable;
    int32_t FHexValue = 0, FHexDigits = 0;
    int32_t FAnsiCpg = 1252; // the document's code page ("ansicpg")
    std::string FBytes;      // bytes of text not yet decoded, in FBytesCodePage
    int32_t FBytesCodePage = 0;
    TRtfDecoder FDecoder;
};

} // namespace xls::smallrtf
