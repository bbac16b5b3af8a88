// The RTF reader: a byte loop with a stack of saved states, a keyword table for look-up and
// dispatch, destination objects for the font, colour and style tables, fields, annotations and
// pictures, and a second stack for nested tables. It fills a rich-text document.
// Input is bounded: group depth, table nesting, keyword numbers and binary lengths each end the
// read with an error of their own.
#pragma once

#include "platform/rtl/Exception.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"
#include "spreadsheet/richtext/RtfCodePages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rtl {
class TStream;
}

namespace xls {

enum TRtfKWD : uint8_t { kwdChar, kwdDest, kwdProp, kwdSpec };
enum TRtfIPFN : uint8_t { ipfnBin, ipfnHex, ipfnSkipDest };
enum TRtfRDS : uint8_t { rdsNorm, rdsSkip };
enum TRtfRIS : uint8_t { risNorm, risBin, risHex };

enum TRtfIDEST : uint8_t {
    idestNil,
    idestSkip,
    idestFontTbl,
    idestColorTbl,
    idestPict,
    idestShpPict,
    idestNonShpPict,
    idestBlipUid,
    idestNestTableProps,
    idestNoNestTables,
    idestField,
    idestFieldInstr,
    idestFieldResult,
    idestStylesheet,
    idestAnnotation,
    idestAnnStart,
    idestAnnEnd,
    idestAnnRef,
    idestAnnTime,
    idestAnnDate,
    idestAnnAuthor,
    idestAnnInitials,
    idestAnnParent,
    idestAnnIcon,
    idestGenerator,
    idestBullet
};

enum TRtfULType : uint8_t {
    rultNone,
    rultW,
    rultDB,
    rultTH,
    rultD,
    rultThD,
    rultDash,
    rultThDash,
    rultLDash,
    rultThLDash,
    rultDashD,
    rultThDashD,
    rultDashDD,
    rultThDashDD,
    rultWave,
    rultHWave,
    rultUlDbWave
};

// What a property keyword changes, named after it.
enum TRtfIPROP : uint8_t {
    ipropNil,
    ipropPlain,
    ipropBold,
    ipropItalic,
    ipropUnderline,
    ipropUnderlineNone,
    ipropUnderlineColor,
    ipropULType,
    ipropStrikeTrough,
    ipropSub,
    ipropSuper,
    ipropNoSuperSub,
    ipropFontSize,
    ipropFontColor,
    ipropFont,
    ipropCharSet,
    ipropChBrdr,
    ipropChCbPat,
    ipropLeftInd,
    ipropRightInd,
    ipropFirstInd,
    ipropListLevel,
    ipropJust,
    ipropSpaceBefore,
    ipropSpaceAfter,
    ipropLineSpacing,
    ipropRTL,
    ipropParaColor,
    ipropBrdrt,
    ipropBrdrb,
    ipropBrdrl,
    ipropBrdrr,
    ipropBrdrbtw,
    ipropBrdrbar,
    ipropBox,
    ipropBrdrw,
    ipropBrdrcf,
    ipropBrsp,
    ipropBrdrnil,
    ipropBrdrtbl,
    ipropBorderStyle,
    ipropLS,
    ipropCols,
    ipropSbk,
    ipropPgnX,
    ipropPgnY,
    ipropPgnFormat,
    ipropXaPage,
    ipropYaPage,
    ipropXaLeft,
    ipropXaRight,
    ipropYaTop,
    ipropYaBottom,
    ipropPgnStart,
    ipropFacingp,
    ipropLandscape,
    ipropPard,
    ipropPar,
    ipropTab,
    ipropPageBreak,
    ipropLineBreak,
    ipropUnicode,
    ipropUnicodeGroup,
    ipropRed,
    ipropGreen,
    ipropBlue,
    ipropIntbl,
    ipropITap,
    ipropTrowD,
    ipropCell,
    ipropNestCell,
    ipropRow,
    ipropNestRow,
    ipropLastRow,
    ipropCellX,
    ipropTblBorderIH,
    ipropTblBorderIV,
    ipropTblBorderL,
    ipropTblBorderT,
    ipropTblBorderR,
    ipropTblBorderB,
    ipropTblCellMargL,
    ipropTblCellMargT,
    ipropTblCellMargR,
    ipropTblCellMargB,
    ipropCellBorderL,
    ipropCellBorderT,
    ipropCellBorderR,
    ipropCellBorderB,
    ipropCellColor,
    ipropCellNoShading,
    ipropCellVAlign,
    ipropRowHeight,
    ipropTabPos,
    ipropTabR,
    ipropTabC,
    ipropTabDec,
    ipropTabLDot,
    ipropTabLHyph,
    ipropTabLULine,
    ipropTabLThick,
    ipropPicture,
    ipropPicW,
    ipropPicH,
    ipropPicWGoal,
    ipropPicHGoal,
    ipropPicScaleX,
    ipropPicScaleY,
    ipropPicCropT,
    ipropPicCropB,
    ipropPicCropL,
    ipropPicCropR,
    ipropBlipTag,
    ipropBkmkColFirst,
    ipropBkmkColLast,
    ipropParaStyle,
    ipropCharRunStyle,
    ipropTableStyle,
    ipropSectStyle,
    ipropDataField,
    ipropAnsiCpg,
    ipropDefFont,
    ipropFontCpg,
    ipropUp,
    ipropDown,
    ipropFootnoteRef,
    ipropSectd,
    ipropMax
};

// One row of the keyword table.
struct TRtfSymbol {
    const char* FKeyword;
    int32_t FDefault;
    TRtfKWD FKind;
    int32_t FIndex;
};

// The reader's error codes; "Error while reading RTF document (%d)" names them.
enum TRtfError : int32_t {
    ecOK = 0,
    ecStackUnderflow = 1, // a "}" with no open group
    ecStackOverflow = 2,  // groups nested deeper than RTF_MAX_GROUP_DEPTH
    ecUnmatchedBrace = 3, // the stream ends while groups are open
    ecInvalidHex = 4,     // a hexadecimal escape with a character that is no hexadecimal digit
    ecBadTable = 5,       // a keyword row of an unknown kind
    ecAssertion = 6,      // an input state that cannot occur
    ecEndOfFile = 7,      // the stream ends inside a control word or escape
    ecTableTooDeep = 8,   // tables nested deeper than RTF_MAX_TABLE_NESTING
    ecBadNumber = 9,      // a keyword number of more than 10 digits or beyond 32 bits
    ecBinaryPastEnd = 10, // "bin" announces more bytes than the stream holds
};

inline constexpr int32_t RTF_MAX_GROUP_DEPTH = 1000;
inline constexpr int32_t RTF_MAX_TABLE_NESTING = 32;

// What went wrong, in a sentence, for tools and logs.
const char* RtfErrorText(int32_t ACode);

class ERtfReadError : public rtl::Exception {
public:
    explicit ERtfReadError(int32_t ACode);
    int32_t FCode;
};

class TRtfDestination;
class TRtfDestColorTable;
class TRtfDestFontTable;

// Character properties while reading: the bag plus the font number (for the code page of bytes)
// and the character border being read.
class TRtfCHP : public TQVRCHP {
public:
    TRtfCHP(TQVRCHP* AMaster, TRtfDestColorTable* AColorTable, TRtfDestFontTable* AFontTable)
        : TQVRCHP(AMaster), FColorTable(AColorTable), FFontTable(AFontTable) {}
    void Clear() override;
    // Copies the properties, the font number and the border being read.
    void Assign(const TRtfCHP& ACHP);
    TQVRDocPropBorder* AddCurrBorder();
    // True when the keyword is a character property.
    bool ApplyKeyword(TRtfIPROP AProp, int32_t AValue);

    std::unique_ptr<TQVRDocPropBorder> FCurrBorder;
    TRtfDestColorTable* FColorTable; // not owned
    TRtfDestFontTable* FFontTable;   // not owned
    int32_t FFontNum = -1;           // the RTF font number; -1: the default font
};

// Paragraph properties while reading: the bag plus table state and the border side being read.
class TRtfPAP : public TQVRPAP {
public:
    TRtfPAP(TQVRPAP* AMaster, TRtfDestColorTable* AColorTable)
        : TQVRPAP(AMaster), FColorTable(AColorTable) {}
    void Clear() override;
    void Assign(const TRtfPAP& APAP);
    // True when the keyword is a paragraph property.
    bool ApplyKeyword(TRtfIPROP AProp, int32_t AValue);
    // Selects the bag's own border of the side (added when absent) and returns it.
    TQVRDocPropBorder* DoBorders(TRtfIPROP AProp);
    // The border side selected last, in this bag; none after Clear.
    TQVRDocPropBorder* CurrBorder() const;

    bool FInTable = false;
    int32_t FTblNesting = 1;
    int32_t FCurrBorderId = -1;      // the TQVRPapId of the selected side; -1 none
    TRtfDestColorTable* FColorTable; // not owned
};

// The section and document states of the sample reader, saved with every group.
struct TRtfSEP {
    int32_t cCols = 1, sbk = 0, xaPgn = 0, yaPgn = 0, pgnFormat = 0;
};
struct TRtfDOP {
    int32_t xaPage = 12240, yaPage = 15480, xaLeft = 1800, yaTop = 1440, xaRight = 1800,
            yaBottom = 1440, pgnStart = 1;
    bool fFacingp = false, fLandscape = false;
};

// One saved state: pushed at "{", restored at "}".
class TRTFStackItem {
public:
    TRTFStackItem(const TRtfCHP& ACHP, const TRtfPAP& APAP);
    TRtfRDS FRDS = rdsNorm;
    TRtfRIS FRIS = risNorm;
    TRtfCHP FCHP;
    TRtfPAP FPAP;
    TRtfSEP FSEP;
    TRtfDOP FDOP;
    int32_t FUc = 1;                             // fallback characters after "u" in this group
    TRtfDestination* FDest = nullptr;            // the destination this group started
    std::unique_ptr<TRtfDestination> FOwnedDest; // that destination, unless it is persistent
};

// The definitions of the row being read.
class TRtfTableStackItem {
public:
    void Clear();
    void Assign(const TRtfTableStackItem& AItem);

    TQVRTableCell* FCell = nullptr;  // the cell that was current when a nested table started
    TQVRIntegerList FCellX;          // right cell edges, twips
    TQVRIntegerList FCellColor;      // colour-table index per cell, -1 no shading
    TQVRDocPropBordersList FBorders; // up to four borders per cell
    double FRowHeight = 0;           // points
};

class TQVRReadRTF {
public:
    explicit TQVRReadRTF(TQVRLogDocEditor* ADoc);
    ~TQVRReadRTF();
    TQVRReadRTF(const TQVRReadRTF&) = delete;
    TQVRReadRTF& operator=(const TQVRReadRTF&) = delete;

    // Clears the document's body and reads the stream from its position to its end. Raises
    // ERtfReadError "Error while reading RTF document (N)"; the document keeps what was stored.
    void LoadFromStream(rtl::TStream& AStream);
    void LoadFromFile(const std::string& AFilename);

    // The keyword table, in order.
    static const std::vector<TRtfSymbol>& Symbols();

    // ---- State shared with the destinations ----
    TQVRLogDocEditor* FDoc; // not owned
    std::unique_ptr<TRtfDestFontTable> FFontTable;
    std::unique_ptr<TRtfDestColorTable> FColorTable;
    TQVRCharRunType FCharRunType = qcrtText;
    TQVRHyperlink* FCurrHyperlink = nullptr;
    std::string FExText;                             // put in front of the next stored text
    std::string FGenerator;                          // text of the generator group
    std::unordered_map<int32_t, TQVRStyle*> FStyles; // RTF style number -> document style
    std::vector<std::string> FComments;              // annotations' lists (never filled)
    int32_t FAnsiCpg = 1252;
    int32_t FDefFont = 0;

private:
    class TInput;
    friend class TRtfParser;

    int32_t Parse(TInput& AIn);
    int32_t ParseKeyword(TInput& AIn);
    int32_t TranslateKeyword(const std::string& AKeyword, bool AHasParam, int32_t AParam,
                             TInput& AIn);
    int32_t PushState();
    int32_t PopState();
    void ChangeDest(TRtfIDEST ADest);
    int32_t ApplyPropChange(TRtfIPROP AProp, int32_t AValue);
    bool ApplyDocKeyword(TRtfIPROP AProp, int32_t AValue);
    bool ApplyTableKeyword(TRtfIPROP AProp, int32_t AValue);
    void ApplyBorderKeyword(TRtfIPROP AProp, int32_t AValue);
    void ParseByte(uint8_t AByte);
    void FlushBytes();
    void PutUnicode(int32_t AValue);
    void Deliver(std::string_view AText);
    void AddText();
    void AddSpecialRun(TQVRCharRun* ARun, char ACh);
    std::shared_ptr<const TQVRCHP> SharedCHPX();
    TQVRLogPara* GetPara();
    int32_t CheckTable();
    void AddTable(TQVRLogParas* AList);
    void CheckCell();
    void ApplyOnRow(TQVRTableRow* ARow);
    void PopTableEntry();
    TQVRDocPropBorder* CurrBorder() const;
    TRtfDestination* CurrDest() const { return FCurrDest; }
    void FindCurrDest();
    TRtfDestination* EnclosingDest() const;
    int32_t CurrCodePage() const;

    std::vector<std::unique_ptr<TRTFStackItem>> FStack;
    TRtfDestination* FCurrDest = nullptr; // of the innermost group that has one
    std::vector<std::unique_ptr<TRtfTableStackItem>> FTableStack;
    TRtfTableStackItem FCurrItem; // the definitions of the row being read
    int32_t cGroup = 0;
    bool fSkipDestIfUnk = false;
    int32_t cbBin = 0;
    int32_t lParam = 0;
    TRtfRDS FRDS = rdsNorm;
    TRtfRIS FRIS = risNorm;
    std::unique_ptr<TRtfCHP> FCHP;
    std::unique_ptr<TRtfPAP> FPAP;
    TRtfSEP FSEP;
    TRtfDOP FDOP;
    std::string FText; // text read and not yet stored, UTF-8
    TQVRTabStopLeader FTabLeader = qtslNone;
    TQVRTabStopAlignment FTabAlignment = qtsaLeft;
    TQVRLogPara* FCurrPara = nullptr;
    TQVRTableCell* FCurrCell = nullptr;
    TQVRTableRow* FCurrRow = nullptr;
    TQVRTable* FCurrTable = nullptr;
    bool FInheritPara = true;
    // Which border the border keywords change: a side of FPAP, FCHP's border, or the side the
    // row definitions added last.
    enum TBorderOwner : uint8_t { cbNone, cbPara, cbChar, cbCell } FCurrBorderOwner = cbNone;
    int32_t FUc = 1;        // "uc" of the current group
    int32_t FUcSkip = 0;    // fallback characters still to skip after a "u"
    int32_t FFootnotes = 0; // automatic footnote references met
    char16_t FHighSurrogate = 0;
    std::string FBytes; // bytes waiting to be decoded through FBytesCodePage
    int32_t FBytesCodePage = 0;
    TRtfDecoder FDecoder;
    std::array<std::shared_ptr<const TQVRCHP>, 16> FRecentCHPX; // bags runs may share
    std::size_t FRecentNext = 0;
};

} // namespace xls
