// The rich-text document: a list of paragraphs and tables (tables nest through their cells),
// character runs with their own property bags, styles, hyperlinks and section properties, and the
// resolved font and paragraph data a writer reads.
// Run texts are UTF-8; positions in them count UTF-16 code units (rtl/Utf8.h).
#pragma once

#include "spreadsheet/richtext/QVRProps.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xls {

// Memory for a document's runs: blocks of one size cut from chunks that grow with the document,
// a freed block kept for the next run. A document holds many small runs, and a heap block each
// costs a run half as much again.
class TQVRRunPool {
public:
    static constexpr std::size_t BlockSize = 48; // fits every kind of run

    TQVRRunPool() = default;
    TQVRRunPool(const TQVRRunPool&) = delete;
    TQVRRunPool& operator=(const TQVRRunPool&) = delete;

    void* Allocate();
    void Free(void* ABlock);

private:
    std::vector<std::unique_ptr<std::byte[]>> FChunks;
    std::size_t FChunkBlocks = 0; // blocks of the last chunk
    std::size_t FUsed = 0;        // blocks taken from the last chunk
    void* FFree = nullptr;        // freed blocks, each holding the address of the next
};

// The document's master bags: every other bag of a kind has its kind's master as master. The
// document's runs live in its run pool.
class TQVRRootData {
public:
    TQVRCHP FMasterCHP;
    TQVRPAP FMasterPAP;
    TQVRTAP FMasterTAP;
    TQVRRunPool FRunPool;
};

enum TQVRStyleType : uint8_t { qstPara, qstCharRun, qstTable, qstNumbering };

class TQVRStyles;

class TQVRStyle : public TQVRObject {
public:
    explicit TQVRStyle(TQVRStyles* AStyles) : FStyles(AStyles) {}
    virtual TQVRStyleType Type_() const = 0;

    TQVRStyles* FStyles;
    std::string FId;   // unique in the list
    std::string FName; // as given
    TQVRStyle* FBasedOn = nullptr;
};

class TQVRCharStyle : public TQVRStyle {
public:
    explicit TQVRCharStyle(TQVRStyles* AStyles);
    TQVRStyleType Type_() const override { return qstCharRun; }
    TQVRCHP FCHPX;
};

class TQVRParaStyle : public TQVRStyle {
public:
    explicit TQVRParaStyle(TQVRStyles* AStyles);
    TQVRStyleType Type_() const override { return qstPara; }
    TQVRPAP FPAPX;
};

using TQVRStyleEntries = std::vector<std::pair<std::string, TQVRStyle*>>;

// The document's styles in order of creation, looked up by identifier ignoring case.
class TQVRStyles {
public:
    explicit TQVRStyles(TQVRRootData* ARootData) : FRootData(ARootData) {}

    TQVRRootData* FRootData; // not owned

    // A new style with a fresh identifier made from the name; raises "Can not create style id"
    // when a thousand suffixes are taken.
    TQVRStyle* Add(std::string_view AName, TQVRStyleType AKind);
    TQVRCharStyle* AddChar(std::string_view AName);
    TQVRParaStyle* AddPara(std::string_view AName);
    // The first style of the kind whose name equals AName ignoring case; none otherwise.
    TQVRStyle* FindByName(std::string_view AName, TQVRStyleType AType) const;
    TQVRStyle* FindById(std::string_view AId) const;
    int32_t IndexOfId(std::string_view AId) const;
    TQVRStyle* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Every identifier with its style, in order (the styles are shared, not copied).
    TQVRStyleEntries GetAllStyles() const;
    void Clear();

private:
    std::vector<std::unique_ptr<TQVRStyle>> FItems;
    std::unordered_map<std::string, int32_t> FIndex; // folded identifier -> position
};

enum TQVRCharRunType : uint8_t {
    qcrtText,
    qcrtTab,
    qcrtBreak,
    qcrtGraphic,
    qcrtPicture,
    qcrtHyperlink,
    qcrtSimpleField,
    qcrtLinked,
    qcrtFootnote,
    qcrtFootnoteRef
};

enum TVRCharRunBreakType : uint8_t {
    qcrbtLineBreak,
    qcrbtPageBreak,
    qcrbtColumn,
    qcrbtSeparator,
    qcrbtContinuationSeparator
};

class TQVRCharRuns;

// A run's text, UTF-8: a slice of its paragraph's text buffer, which holds the texts of the
// paragraph's runs one after another. It reads like a string; assigning or appending rewrites the
// slice and moves the texts of the runs after it. A string each would cost a run more than its
// text.
class TQVRRunText {
public:
    explicit TQVRRunText(TQVRCharRuns* ARuns);
    TQVRRunText(const TQVRRunText&) = delete;
    TQVRRunText& operator=(const TQVRRunText& AText) { return *this = AText.View(); }
    TQVRRunText& operator=(std::string_view AText);
    TQVRRunText& operator+=(std::string_view AText);
    void push_back(char ACh) { *this += std::string_view(&ACh, 1); }

    std::string_view View() const;
    operator std::string_view() const { return View(); }
    operator std::string() const { return std::string(View()); }
    bool empty() const { return FLength == 0; }
    std::size_t size() const { return FLength; }
    char back() const { return View().back(); }
    std::size_t rfind(std::string_view AText, std::size_t APos = std::string_view::npos) const {
        return View().rfind(AText, APos);
    }
    TQVRCharRuns* Owner() const { return FRuns; }

    friend bool operator==(const TQVRRunText& A, std::string_view B) { return A.View() == B; }
    friend std::string operator+(std::string_view A, const TQVRRunText& B) {
        return std::string(A).append(B.View());
    }
    friend std::string operator+(const TQVRRunText& A, std::string_view B) {
        return std::string(A.View()).append(B);
    }

private:
    friend class TQVRCharRuns;
    TQVRCharRuns* FRuns;
    uint32_t FStart;      // in the paragraph's buffer
    uint32_t FLength = 0; // bytes
};

// A run of text with its own character properties (what differs from the master). Runs are made
// by their paragraph's run list, in the document's run pool.
class TQVRCharRun {
public:
    explicit TQVRCharRun(TQVRCharRuns* AParent) : FText(AParent) {}
    TQVRCharRun(const TQVRCharRun&) = delete;
    TQVRCharRun& operator=(const TQVRCharRun&) = delete;
    virtual ~TQVRCharRun() = default;
    virtual TQVRCharRunType Type_() const { return qcrtText; }
    // The run's own bag, created on the master character bag when absent; a bag the run shares
    // is copied first, so that a change stays the run's own.
    TQVRCHP* AddCHPX();
    TQVRCharRuns* Parent() const { return FText.Owner(); }

    TQVRRunText FText;
    // The run's own character properties, none for the master's. Runs that format alike may
    // share one bag (the reader shares them), so a bag is changed only through AddCHPX.
    std::shared_ptr<const TQVRCHP> FCHPX;
};

class TQVRCharRunTab : public TQVRCharRun {
public:
    using TQVRCharRun::TQVRCharRun;
    TQVRCharRunType Type_() const override { return qcrtTab; }
};

class TQVRCharRunBreak : public TQVRCharRun {
public:
    using TQVRCharRun::TQVRCharRun;
    TQVRCharRunType Type_() const override { return qcrtBreak; }
    TVRCharRunBreakType FBreakType = qcrbtLineBreak;
};

class TQVRCharRunHyperlink : public TQVRCharRun {
public:
    using TQVRCharRun::TQVRCharRun;
    TQVRCharRunType Type_() const override { return qcrtHyperlink; }
    TQVRHyperlink* FHyperlink = nullptr; // in the document's hyperlink list
};

// The runs of a paragraph and the buffer of their texts, in order.
class TQVRCharRuns {
public:
    explicit TQVRCharRuns(TQVRRootData* ARootData) : FRootData(ARootData) {}
    ~TQVRCharRuns();
    TQVRCharRuns(const TQVRCharRuns&) = delete;
    TQVRCharRuns& operator=(const TQVRCharRuns&) = delete;

    TQVRRootData* FRootData; // not owned; its run pool holds the runs

    TQVRCharRun* Add();
    TQVRCharRunTab* AddTab();
    TQVRCharRunBreak* AddBreak(TVRCharRunBreakType AKind);
    TQVRCharRunHyperlink* AddHyperlink(std::shared_ptr<const TQVRCHP> ACHP,
                                       TQVRHyperlink* AHyperlink);
    TQVRCharRun* First() const { return FItems.empty() ? nullptr : FItems.front(); }
    TQVRCharRun* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Every run's text in order.
    std::string_view Text() const { return FText; }
    // Frees the room the lists keep for more runs and text (a paragraph that is complete).
    void ShrinkToFit();

private:
    friend class TQVRRunText;
    template <class T> T* Append();
    // Puts AText in place of the run text's bytes from AKeep on.
    void Replace(TQVRRunText& ARunText, std::size_t AKeep, std::string_view AText);

    std::vector<TQVRCharRun*> FItems; // blocks of the run pool
    std::string FText;
};

inline TQVRRunText::TQVRRunText(TQVRCharRuns* ARuns)
    : FRuns(ARuns), FStart(static_cast<uint32_t>(ARuns->FText.size())) {}

inline TQVRRunText& TQVRRunText::operator=(std::string_view AText) {
    FRuns->Replace(*this, 0, AText);
    return *this;
}

inline TQVRRunText& TQVRRunText::operator+=(std::string_view AText) {
    FRuns->Replace(*this, FLength, AText);
    return *this;
}

inline std::string_view TQVRRunText::View() const {
    return std::string_view(FRuns->FText.data() + FStart, FLength);
}

enum TQVRTabStopAlignment : uint8_t {
    qtsaClear,
    qtsaLeft,
    qtsaCenter,
    qtsaRight,
    qtsaDecimal,
    qtsaNum
};
enum TQVRTabStopLeader : uint8_t {
    qtslNone,
    qtslDot,
    qtslHyphen,
    qtslUnderscore,
    qtslHeavy,
    qtslMiddleDot
};

class TQVRTabStop {
public:
    double FPosition = 0; // points from the left edge
    TQVRTabStopAlignment FAlignment = qtsaLeft;
    TQVRTabStopLeader FLeader = qtslNone;
};

class TQVRTabStops {
public:
    TQVRTabStop* Add(double APosition, TQVRTabStopAlignment AAlignment);
    TQVRTabStop* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TQVRTabStop* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

private:
    std::vector<std::unique_ptr<TQVRTabStop>> FItems;
};

enum TQVRLogParaType : uint8_t { qlptPara, qlptTable };

class TQVRLogParas;
class TQVRLogPara;
class TQVRParaData;

class TQVRLogParaItem {
public:
    explicit TQVRLogParaItem(TQVRLogParas* AParent) : FParent(AParent) {}
    virtual ~TQVRLogParaItem() = default;
    virtual TQVRLogParaType Type_() const = 0;
    virtual std::string GetPlainText() const = 0;

    TQVRLogParas* FParent;
};

class TQVRLogPara : public TQVRLogParaItem {
public:
    explicit TQVRLogPara(TQVRLogParas* AParent);
    TQVRLogParaType Type_() const override { return qlptPara; }
    TQVRPAP* AddPAPX();
    TQVRTabStops* AddTabStops();
    // The paragraph's own properties over its style; the master takes no part.
    void SetupParaData(TQVRParaData& AData) const;
    std::string GetPlainText() const override;

    std::unique_ptr<TQVRPAP> FPAPX;
    TQVRCharRuns FRuns;
    std::unique_ptr<TQVRTabStops> FTabs;
};

enum TQVRTableCellFlag : uint8_t {
    qtcfSelected = 1,
    qtcfMerged = 2,
    qtcfMergedRoot = 4,
    qtcfMergedLast = 8
};
enum TQVRTableCellAlignVert : uint8_t { qtcavTop, qtcavCenter, qtcavBottom, qtcavBoth };

// Borders of a table or cell; the four sides of FBorders and the inside borders are owned here.
class TQVRTableBorderProps {
public:
    TQVRTableBorderProps() = default;
    virtual ~TQVRTableBorderProps();
    TQVRTableBorderProps(const TQVRTableBorderProps&) = delete;
    TQVRTableBorderProps& operator=(const TQVRTableBorderProps&) = delete;

    TQVRDocPropBorders FBorders{false, false};
    TQVRDocPropBorder* FBorderInsideH = nullptr;
    TQVRDocPropBorder* FBorderInsideV = nullptr;

    TQVRDocPropBorder* AddBorderLeft() { return FBorders.AddLeft(); }
    TQVRDocPropBorder* AddBorderTop() { return FBorders.AddTop(); }
    TQVRDocPropBorder* AddBorderRight() { return FBorders.AddRight(); }
    TQVRDocPropBorder* AddBorderBottom() { return FBorders.AddBottom(); }
    TQVRDocPropBorder* AddBorderInsideH() { return AddOwn(FBorderInsideH); }
    TQVRDocPropBorder* AddBorderInsideV() { return AddOwn(FBorderInsideV); }
    void AddBorders(double AWidth, uint32_t AColor, TST_Border AStyle, double ASpace);
    void Assign(const TQVRTableBorderProps& AProps);

protected:
    static TQVRDocPropBorder* AddOwn(TQVRDocPropBorder*& ABorder);
};

class TQVRTableCellProps : public TQVRTableBorderProps {
public:
    ~TQVRTableCellProps() override;

    TQVRDocPropBorder* FBorderTl2br = nullptr;
    TQVRDocPropBorder* FBorderTr2bl = nullptr;
    uint32_t FFillColor = QVR_NO_COLOR;
    double FMargLeft = 0, FMargTop = 0, FMargRight = 0, FMargBottom = 0; // points

    TQVRDocPropBorder* AddBorderTl2br() { return AddOwn(FBorderTl2br); }
    TQVRDocPropBorder* AddBorderTr2bl() { return AddOwn(FBorderTr2bl); }
    void Assign(const TQVRTableCellProps& AProps);
    bool HasBorders() const { return FBorders.Assigned(); }
    bool HasMargs() const { return FMargLeft || FMargTop || FMargRight || FMargBottom; }
};

class TQVRTableRow;
class TQVRTableRows;
class TQVRTable;

class TQVRTableCell {
public:
    explicit TQVRTableCell(TQVRTableRow* ARow);
    ~TQVRTableCell();
    TQVRTableCellProps* AddProps();

    uint8_t FFlags = 0; // TQVRTableCellFlag bits
    TQVRTableRow* FRow;
    std::unique_ptr<TQVRLogParas> FParas;
    std::unique_ptr<TQVRTableCellProps> FProps;
    TQVRTableCellAlignVert FAlignVert = qtcavTop;
    double FWidth = 0; // points; 0 when not set
};

class TQVRTableRow {
public:
    explicit TQVRTableRow(TQVRTableRows* AParent) : FParent(AParent) {}
    TQVRTableCell* Add();
    TQVRTableCell* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TQVRTableCell* GetCells(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TQVRTable* Table() const;
    TQVRLogPara* LastPara() const;
    std::string GetPlainText() const;

    TQVRTableRows* FParent;
    double FAHeight = 0; // points; 0 when not set

private:
    std::vector<std::unique_ptr<TQVRTableCell>> FItems;
};

class TQVRTableRows {
public:
    explicit TQVRTableRows(TQVRTable* AParent) : FParent(AParent) {}
    TQVRTableRow* Add();
    TQVRTableRow* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TQVRTableRow* GetItems(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

    TQVRTable* FParent;

private:
    std::vector<std::unique_ptr<TQVRTableRow>> FItems;
};

class TQVRTable : public TQVRLogParaItem {
public:
    explicit TQVRTable(TQVRLogParas* AParent);
    TQVRLogParaType Type_() const override { return qlptTable; }
    int32_t Count() const { return FRows.Count(); }
    TQVRTableRow* Add() { return FRows.Add(); }
    TQVRTableRow* GetItems(int32_t AIndex) const { return FRows.GetItems(AIndex); }
    TQVRTableCell* LastCell() const;
    TQVRLogPara* LastPara() const;
    std::string GetPlainText() const override;

    TQVRTableRows FRows;
    TQVRTAP FTAPX;
};

enum TQVRNumberingStyleType : uint8_t {
    qnstNone,
    qnstBullet,
    qnstDecimal,
    qnstLowerRoman,
    qnstUpperRoman,
    qnstLowerLetter,
    qnstUpperLetter
};

// Paragraphs and tables in order: the document's body or a table cell's content.
class TQVRLogParas {
public:
    explicit TQVRLogParas(TQVRRootData* ARootData) : FRootData(ARootData) {}

    TQVRRootData* FRootData; // not owned
    TQVRNumberingStyleType FAutoNumbering = qnstNone;

    std::unique_ptr<TQVRLogPara> CreatePara();
    TQVRLogPara* AppendPara();
    TQVRLogPara* _Add() { return AppendPara(); }
    TQVRTable* AddTable();
    TQVRLogParaItem* _Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    // The last paragraph reached from the end, descending into a last table's last cell.
    TQVRLogPara* Last() const;
    TQVRLogParaItem* GetItems(int32_t AIndex) const;
    // Raise "Item is not para" / "Item is not table" for an item of the other kind.
    TQVRLogPara* GetPara(int32_t AIndex) const;
    TQVRTable* GetTable(int32_t AIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }
    // Every run's text in document order, nothing between them.
    std::string GetPlainText() const;

private:
    std::vector<std::unique_ptr<TQVRLogParaItem>> FItems;
};

// Resolved character formatting of one run, filled from bags for writing.
class TQVRFontData {
public:
    TQVRFontData() { Clear(); }
    void Clear();
    void Assign(const TQVRFontData&) {}

    std::string FName;
    double FSize;
    int32_t FRotation;
    bool FBold, FItalic;
    TQVRChpUnderline FUnderline;
    uint32_t FULColor;
    double FULPos, FULSize;
    uint8_t FCharSet;
    bool FStrikeOut;
    double FSubSuperOffs; // points; positive moves down
    bool FSuperscript;
    TQVRChpSubSuperscript FSubSuperscript;
    uint32_t FColor, FFillColor;
    TQVRDocPropBorder* FBorder; // not owned
};

class TQVRFontDataDoc : public TQVRFontData {
public:
    // Copies what the bag itself holds, then shrinks the size for a sub- or superscript.
    void Apply(const TQVRCHP& ACHP);
    void Apply(const TQVRStyle*) {}
};

// Resolved formatting of one paragraph, filled from bags for writing.
class TQVRParaData {
public:
    void Reset(const TQVRPAP&) {}
    void Apply(const TQVRStyle* AStyle);
    void Apply(const TQVRPAP& APAP);
    double MargLeft() const { return 0; }
    double MargRight() const { return 0; }
    double MargHoriz() const { return 0; }
    bool HasBorders() const { return false; }

    TQVRPapTextAlign FAlignment = qvptaLeft;
    double FIndentLeft = 0, FIndentRight = 0, FIndentFirstLine = 0, FIndentHanging = 0;
    double FLineSpacing = 0, FSpaceBefore = 0, FSpaceAfter = 0;
    TQVRDocPropBorders FBorders{false, false}; // the sides belong to the paragraph's bags
    uint32_t FColor = 0;
};

class TQVRLogDocEditor {
public:
    TQVRLogDocEditor();
    ~TQVRLogDocEditor();
    TQVRLogDocEditor(const TQVRLogDocEditor&) = delete;
    TQVRLogDocEditor& operator=(const TQVRLogDocEditor&) = delete;

    // Empties the body; styles, hyperlinks, section and master properties stay.
    void Clear() { FParas->Clear(); }
    TQVRCHP* GetMasterCHP() { return &FRootData->FMasterCHP; }
    TQVRPAP* GetMasterPAP() { return &FRootData->FMasterPAP; }
    std::string GetPLainText() const { return FParas->GetPlainText(); }

    std::unique_ptr<TQVRRootData> FRootData;
    std::unique_ptr<TQVRSEP> FSEP;
    std::unique_ptr<TQVRStyles> FStyles;
    std::unique_ptr<TQVRHyperlinks> FHyperlinks;
    std::unique_ptr<TQVRLogParas> FParas;
};

} // namespace xls
