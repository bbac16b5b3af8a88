// The rich-text document.
#include "spreadsheet/richtext/QVRLogDocEditor.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace xls {

// ---- Styles ---------------------------------------------------------------------------------

TQVRCharStyle::TQVRCharStyle(TQVRStyles* AStyles)
    : TQVRStyle(AStyles), FCHPX(&AStyles->FRootData->FMasterCHP) {}

// The bag's master is the document's paragraph master, reached through the style list, so
// FRootData must be set and must outlive each style.
TQVRParaStyle::TQVRParaStyle(TQVRStyles* AStyles)
    : TQVRStyle(AStyles), FPAPX(&AStyles->FRootData->FMasterPAP) {}

// Identifiers are compared in lower case, so "Body" and "BODY" collide. FId gets the suffix while
// FName keeps the given name, which is why two styles may share a name but not an identifier.
TQVRStyle* TQVRStyles::Add(std::string_view AName, TQVRStyleType AKind) {
    std::string id(AName);
    for (int counter = 1; FIndex.count(rtl::LowerCase(id)); ++counter) {
        // Suffixes pile up on the same string: with "Body" taken the next try is "Body1", and with
        // that taken too it is "Body12", then "Body123".
        id += std::to_string(counter);
        if (counter > 1000) throw rtl::Exception("Can not create style id");
    }
    std::unique_ptr<TQVRStyle> style;
    if (AKind == qstCharRun)
        style = std::make_unique<TQVRCharStyle>(this);
    else
        style = std::make_unique<TQVRParaStyle>(this);
    style->FId = id;
    style->FName = AName;
    // Count() is still the size before the push, which is the position the new style is about to
    // take. Indexing after the push would be off by one.
    FIndex.emplace(rtl::LowerCase(id), Count());
    FItems.push_back(std::move(style));
    return FItems.back().get();
}

TQVRCharStyle* TQVRStyles::AddChar(std::string_view AName) {
    return static_cast<TQVRCharStyle*>(Add(AName, qstCharRun));
}

TQVRParaStyle* TQVRStyles::AddPara(std::string_view AName) {
    return static_cast<TQVRParaStyle*>(Add(AName, qstPara));
}

// Names need not be unique and are not indexed, so this walks the list in order of creation. A
// character style and a paragraph style of the same name are told apart by AType.
TQVRStyle* TQVRStyles::FindByName(std::string_view AName, TQVRStyleType AType) const {
    for (const auto& s : FItems)
        if (s->Type_() == AType && rtl::SameText(s->FName, AName)) return s.get();
    return nullptr;
}

int32_t TQVRStyles::IndexOfId(std::string_view AId) const {
    auto it = FIndex.find(rtl::LowerCase(AId));
    return it == FIndex.end() ? -1 : it->second;
}

// An unknown identifier gives null, whereas GetItems raises on a bad index.
TQVRStyle* TQVRStyles::FindById(std::string_view AId) const {
    const int32_t i = IndexOfId(AId);
    return i < 0 ? nullptr : FItems[std::size_t(i)].get();
}

TQVRStyle* TQVRStyles::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

TQVRStyleEntries TQVRStyles::GetAllStyles() const {
    TQVRStyleEntries entries;
    for (const auto& s : FItems)
        entries.emplace_back(s->FId, s.get());
    return entries;
}

// The index holds positions in FItems, so both are emptied together. Style pointers handed out
// earlier, FBasedOn links among them, are dead after this.
void TQVRStyles::Clear() {
    FItems.clear();
    FIndex.clear();
}

// ---- Runs -----------------------------------------------------------------------------------

void* TQVRRunPool::Allocate() {
    // A freed block is reused before a new one is cut. Its first bytes hold the address of the
    // next free block, which becomes the new head of the list.
    if (void* block = FFree) {
        FFree = *static_cast<void**>(block);
        return block;
    }
    // Both counters start at 0, so the first call lands here too and makes a chunk.
    if (FUsed == FChunkBlocks) {
        // Chunks grow with the document: a short text takes little, a long one few chunks.
        FChunkBlocks = std::clamp<std::size_t>(FChunkBlocks * 2, 16, 4096);
        // The sizes run 16, 32, 64 and so on up to 4096 blocks, so the first chunk takes 16 * 48 =
        // 768 bytes. The memory is left uninitialised because each run is constructed in place.
        FChunks.push_back(std::make_unique_for_overwrite<std::byte[]>(FChunkBlocks * BlockSize));
        FUsed = 0;
    }
    // BlockSize is a multiple of 16, so blocks after the first keep the alignment of the chunk's
    // start on platforms where that is 16 or less.
    return FChunks.back().get() + BlockSize * FUsed++;
}

// The object in the block must already be destroyed, since the link to the next free block
// overwrites its first bytes. Chunks go back to the heap only with the pool itself.
void TQVRRunPool::Free(void* ABlock) {
    *static_cast<void**>(ABlock) = FFree;
    FFree = ABlock;
}

TQVRCHP* TQVRCharRun::AddCHPX() {
    // With a single owner the bag can be changed in place. A pointer returned here should not be
    // kept for later changes: once another run shares the bag, writing through it would change
    // both runs.
    if (FCHPX && FCHPX.use_count() == 1) return const_cast<TQVRCHP*>(FCHPX.get());
    auto own = std::make_shared<TQVRCHP>(&Parent()->FRootData->FMasterCHP);
    // The shared bag's contents are copied before this run lets go of it, and the other runs keep
    // the old bag unchanged.
    if (FCHPX) own->Assign(*FCHPX);
    FCHPX = own;
    return own.get();
}

// Runs are built by placement new in pool blocks, so they are destroyed by hand and then given
// back. The root data with its pool must still be alive at this point.
TQVRCharRuns::~TQVRCharRuns() {
    for (TQVRCharRun* run : FItems) {
        run->~TQVRCharRun();
        FRootData->FRunPool.Free(run);
    }
}

template <class T> T* TQVRCharRuns::Append() {
    // A new kind of run with more fields fails to compile here instead of overrunning its block.
    static_assert(sizeof(T) <= TQVRRunPool::BlockSize && alignof(T) <= alignof(std::max_align_t));
    FItems.reserve(FItems.size() + 1); // before the run exists, so that nothing leaks
    // The constructor sets the run's text to an empty slice at the current end of FText. New runs
    // go last in FItems as well, so slices and runs stay in the same order, which Replace relies
    // on.
    T* run = new (FRootData->FRunPool.Allocate()) T(this);
    FItems.push_back(run);
    return run;
}

TQVRCharRun* TQVRCharRuns::Add() {
    return Append<TQVRCharRun>();
}

TQVRCharRunTab* TQVRCharRuns::AddTab() {
    return Append<TQVRCharRunTab>();
}

TQVRCharRunBreak* TQVRCharRuns::AddBreak(TVRCharRunBreakType AKind) {
    TQVRCharRunBreak* run = Append<TQVRCharRunBreak>();
    run->FBreakType = AKind;
    return run;
}

// The run shares the given bag instead of copying it; a later AddCHPX on the run makes a copy if
// others still hold it. The hyperlink is only pointed to.
TQVRCharRunHyperlink* TQVRCharRuns::AddHyperlink(std::shared_ptr<const TQVRCHP> ACHP,
                                                 TQVRHyperlink* AHyperlink) {
    TQVRCharRunHyperlink* run = Append<TQVRCharRunHyperlink>();
    run->FCHPX = std::move(ACHP);
    run->FHyperlink = AHyperlink;
    return run;
}

// Meant for a finished paragraph. Runs and text can still be added afterwards, at the cost of a
// new allocation. Text views taken earlier may no longer be valid.
void TQVRCharRuns::ShrinkToFit() {
    FItems.shrink_to_fit();
    FText.shrink_to_fit();
}

// Assigning passes AKeep 0 and appending passes the current length, so AKeep never exceeds the
// slice. Views of any run in the paragraph may be invalid afterwards, because the shared buffer
// can move or shift.
void TQVRCharRuns::Replace(TQVRRunText& ARunText, std::size_t AKeep, std::string_view AText) {
    const std::size_t length = AKeep + AText.size();
    // Starts and lengths are 32 bits wide, so the size of the whole buffer after the change is
    // checked, and before anything is modified.
    if (FText.size() - ARunText.FLength + length > UINT32_MAX)
        throw rtl::Exception("Paragraph text too long");
    // With runs "ab", "cde" and "f" the buffer is "abcdef" and the starts are 0, 2, 5. Assigning
    // "xyz" to the first run gives "xyzcdef", and the later starts become 3 and 6.
    FText.replace(ARunText.FStart + AKeep, ARunText.FLength - AKeep, AText);
    const uint32_t old = ARunText.FLength;
    ARunText.FLength = static_cast<uint32_t>(length);
    if (ARunText.FLength == old) return;
    // The texts of the runs after this one move; the last run is the one usually written.
    for (auto it = FItems.rbegin(); it != FItems.rend() && &(*it)->FText != &ARunText; ++it)
        (*it)->FText.FStart += ARunText.FLength - old;
}

TQVRCharRun* TQVRCharRuns::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)];
}

// Stops stay in the order of the calls, not sorted by position. Each is a separate heap object, so
// the returned pointer survives further additions.
TQVRTabStop* TQVRTabStops::Add(double APosition, TQVRTabStopAlignment AAlignment) {
    FItems.push_back(std::make_unique<TQVRTabStop>());
    FItems.back()->FPosition = APosition;
    FItems.back()->FAlignment = AAlignment;
    return FItems.back().get();
}

TQVRTabStop* TQVRTabStops::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

// ---- Paragraphs -----------------------------------------------------------------------------

TQVRLogPara::TQVRLogPara(TQVRLogParas* AParent)
    : TQVRLogParaItem(AParent), FRuns(AParent->FRootData) {}

// FPAPX stays null until a property is first wanted, so null means that the paragraph has nothing
// of its own.
TQVRPAP* TQVRLogPara::AddPAPX() {
    if (!FPAPX) FPAPX = std::make_unique<TQVRPAP>(&FParent->FRootData->FMasterPAP);
    return FPAPX.get();
}

TQVRTabStops* TQVRLogPara::AddTabStops() {
    if (!FTabs) FTabs = std::make_unique<TQVRTabStops>();
    return FTabs.get();
}

// Fields that neither the paragraph's bag nor its styles set keep the value AData had on entry.
void TQVRLogPara::SetupParaData(TQVRParaData& AData) const {
    AData.Reset(FParent->FRootData->FMasterPAP);
    if (FPAPX) AData.Apply(*FPAPX);
}

// The runs' texts already lie one after another in the buffer, so no walk over the runs is needed.
// Tabs and breaks show up only if their runs were given text.
std::string TQVRLogPara::GetPlainText() const {
    return std::string(FRuns.Text());
}

// The paragraph has this list as parent but is not in it; the caller owns it. Its runs still come
// from the document's pool, so it must not outlive the document.
std::unique_ptr<TQVRLogPara> TQVRLogParas::CreatePara() {
    return std::make_unique<TQVRLogPara>(this);
}

TQVRLogPara* TQVRLogParas::AppendPara() {
    FItems.push_back(CreatePara());
    return static_cast<TQVRLogPara*>(FItems.back().get());
}

TQVRTable* TQVRLogParas::AddTable() {
    FItems.push_back(std::make_unique<TQVRTable>(this));
    return static_cast<TQVRTable*>(FItems.back().get());
}

// Only the last item is looked at. If that is a table whose last row or last cell is empty, the
// result is null even when paragraphs stand before the table.
TQVRLogPara* TQVRLogParas::Last() const {
    const TQVRLogParaItem* item = _Last();
    if (!item) return nullptr;
    if (item->Type_() == qlptPara)
        return const_cast<TQVRLogPara*>(static_cast<const TQVRLogPara*>(item));
    return static_cast<const TQVRTable*>(item)->LastPara();
}

TQVRLogParaItem* TQVRLogParas::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

TQVRLogPara* TQVRLogParas::GetPara(int32_t AIndex) const {
    TQVRLogParaItem* item = GetItems(AIndex);
    if (item->Type_() != qlptPara) throw rtl::Exception("Item is not para");
    return static_cast<TQVRLogPara*>(item);
}

TQVRTable* TQVRLogParas::GetTable(int32_t AIndex) const {
    TQVRLogParaItem* item = GetItems(AIndex);
    if (item->Type_() != qlptTable) throw rtl::Exception("Item is not table");
    return static_cast<TQVRTable*>(item);
}

std::string TQVRLogParas::GetPlainText() const {
    std::string s;
    for (const auto& item : FItems)
        s += item->GetPlainText();
    return s;
}

// ---- Tables ---------------------------------------------------------------------------------

TQVRTableBorderProps::~TQVRTableBorderProps() {
    // The four sides are given up through FBorders, the inside borders by hand. Borders that were
    // never added are null, which delete ignores.
    FBorders.Clear();
    delete FBorderInsideH;
    delete FBorderInsideV;
}

// The pointer is taken by reference so that the new border lands in the member itself, where the
// destructor finds it.
TQVRDocPropBorder* TQVRTableBorderProps::AddOwn(TQVRDocPropBorder*& ABorder) {
    if (!ABorder) ABorder = new TQVRDocPropBorder();
    return ABorder;
}

// Sets the four outer sides alike; the inside borders are left as they are.
void TQVRTableBorderProps::AddBorders(double AWidth, uint32_t AColor, TST_Border AStyle,
                                      double ASpace) {
    for (TQVRDocPropBorder* b :
         {AddBorderLeft(), AddBorderTop(), AddBorderRight(), AddBorderBottom()})
        b->SetVals(AWidth, AColor, AStyle, ASpace);
}

// Merges instead of replacing: a border the source lacks stays as it is here. Each border is
// copied into an object of this one's own, so the two never share a pointer that both would
// delete.
void TQVRTableBorderProps::Assign(const TQVRTableBorderProps& AProps) {
    const TQVRDocPropBorders& src = AProps.FBorders;
    if (src.FTop) AddBorderTop()->Assign(*src.FTop);
    if (src.FLeft) AddBorderLeft()->Assign(*src.FLeft);
    if (src.FBottom) AddBorderBottom()->Assign(*src.FBottom);
    if (src.FRight) AddBorderRight()->Assign(*src.FRight);
    if (AProps.FBorderInsideH) AddBorderInsideH()->Assign(*AProps.FBorderInsideH);
    if (AProps.FBorderInsideV) AddBorderInsideV()->Assign(*AProps.FBorderInsideV);
}

TQVRTableCellProps::~TQVRTableCellProps() {
    delete FBorderTl2br;
    delete FBorderTr2bl;
}

// Borders are merged as in the base, but the fill colour and margins are always overwritten, even
// by an unset colour or zero margins.
void TQVRTableCellProps::Assign(const TQVRTableCellProps& AProps) {
    TQVRTableBorderProps::Assign(AProps);
    if (AProps.FBorderTl2br) AddBorderTl2br()->Assign(*AProps.FBorderTl2br);
    if (AProps.FBorderTr2bl) AddBorderTr2bl()->Assign(*AProps.FBorderTr2bl);
    FFillColor = AProps.FFillColor;
    FMargLeft = AProps.FMargLeft;
    FMargTop = AProps.FMargTop;
    FMargRight = AProps.FMargRight;
    FMargBottom = AProps.FMargBottom;
}

TQVRTableCell::TQVRTableCell(TQVRTableRow* ARow)
    : FRow(ARow), FParas(std::make_unique<TQVRLogParas>(ARow->Table()->FParent->FRootData)) {}

// Defined here because TQVRLogParas is still incomplete where the header declares the cell, and
// the unique_ptr needs the full type to delete it.
TQVRTableCell::~TQVRTableCell() = default;

TQVRTableCellProps* TQVRTableCell::AddProps() {
    if (!FProps) FProps = std::make_unique<TQVRTableCellProps>();
    return FProps.get();
}

TQVRTableCell* TQVRTableRow::Add() {
    FItems.push_back(std::make_unique<TQVRTableCell>(this));
    return FItems.back().get();
}

TQVRTableCell* TQVRTableRow::GetCells(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

// The row's parent is the row list, and the list's parent is the table.
TQVRTable* TQVRTableRow::Table() const {
    return FParent->FParent;
}

// Null when the row has no cells or its last cell has no paragraph at its end; earlier cells are
// not tried.
TQVRLogPara* TQVRTableRow::LastPara() const {
    const TQVRTableCell* cell = Last();
    return cell ? cell->FParas->Last() : nullptr;
}

std::string TQVRTableRow::GetPlainText() const {
    std::string s;
    for (const auto& cell : FItems)
        s += cell->FParas->GetPlainText();
    return s;
}

TQVRTableRow* TQVRTableRows::Add() {
    FItems.push_back(std::make_unique<TQVRTableRow>(this));
    return FItems.back().get();
}

TQVRTableRow* TQVRTableRows::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[std::size_t(AIndex)].get();
}

// The rows keep a pointer back to this table, so it must stay at one address; the paragraph list
// holds it by unique_ptr. Nested tables take the same root data, and so share one set of masters
// and one run pool.
TQVRTable::TQVRTable(TQVRLogParas* AParent)
    : TQVRLogParaItem(AParent), FRows(this), FTAPX(&AParent->FRootData->FMasterTAP) {}

TQVRTableCell* TQVRTable::LastCell() const {
    const TQVRTableRow* row = FRows.Last();
    return row ? row->Last() : nullptr;
}

TQVRLogPara* TQVRTable::LastPara() const {
    const TQVRTableRow* row = FRows.Last();
    return row ? row->LastPara() : nullptr;
}

std::string TQVRTable::GetPlainText() const {
    std::string s;
    for (int32_t i = 0; i < FRows.Count(); ++i)
        s += FRows.GetItems(i)->GetPlainText();
    return s;
}

// ---- Resolved data --------------------------------------------------------------------------

void TQVRFontData::Clear() {
    FName = "Times New Roman";
    FSize = 12;
    FRotation = 0;
    FBold = FItalic = false;
    FUnderline = qvcuNone;
    FULColor = 0;
    FULPos = FULSize = 0;
    FCharSet = 0;
    FStrikeOut = false;
    FSubSuperOffs = 0;
    FSuperscript = false;
    FSubSuperscript = qvcssNone;
    FColor = FFillColor = 0;
    FBorder = nullptr;
}

// Only properties present in the bag are written and the rest keep their value, so bags go from
// the most general to the most specific.
void TQVRFontDataDoc::Apply(const TQVRCHP& ACHP) {
    Apply(ACHP.GetStyle());
    for (int32_t i = 0; i < ACHP.Count(); ++i) {
        const TQVRProp& p = ACHP.GetItems(i);
        switch (p.FId) {
        case qvciBold:
            FBold = p.GetAsBoolean();
            break;
        case qvciItalic:
            FItalic = p.GetAsBoolean();
            break;
        case qvciStrikeTrough:
            FStrikeOut = p.GetAsBoolean();
            break;
        case qvciColor:
            FColor = uint32_t(p.GetAsInteger());
            break;
        case qvciFillColor:
            FFillColor = uint32_t(p.GetAsInteger());
            break;
        case qvciUnderline:
            FUnderline = TQVRChpUnderline(uint8_t(p.GetAsInteger()));
            break;
        case qvciUnderlineColor:
            FULColor = uint32_t(p.GetAsInteger());
            break;
        case qvciSubSuperscript:
            FSubSuperscript = TQVRChpSubSuperscript(uint8_t(p.GetAsInteger()));
            break;
        case qvciSize:
            FSize = p.GetAsFloat();
            break;
        case qvciFontName:
            FName = p.GetAsString();
            break;
        default:
            break;
        }
    }
    // This waits until the loop is done because the size and the script position may come in
    // either order in the bag.
    if (FSubSuperscript == qvcssSubscript || FSubSuperscript == qvcssSuperscript) {
        // The offset is taken from the full size, before it shrinks: a 12 point subscript moves
        // down 4.2 points and is set at 7.8. A second Apply without Clear would scale the 7.8
        // again unless its bag sets a size.
        FSubSuperOffs = FSize * (FSubSuperscript == qvcssSubscript ? 0.35 : -0.35);
        FSize *= 0.65;
    }
}

void TQVRParaData::Apply(const TQVRStyle* AStyle) {
    if (!AStyle) return;
    // The base style goes first so that the derived style overrides it. A style based on itself
    // skips this step, which would otherwise recurse without end.
    if (AStyle->FBasedOn && AStyle->FBasedOn != AStyle) Apply(AStyle->FBasedOn);
    // A character style adds nothing here itself, though the styles it is based on are still
    // visited.
    if (AStyle->Type_() == qstPara) Apply(static_cast<const TQVRParaStyle*>(AStyle)->FPAPX);
}

void TQVRParaData::Apply(const TQVRPAP& APAP) {
    // The style goes first, so the bag's own properties win. The two overloads call each other,
    // since a style's properties are a bag too.
    Apply(APAP.GetStyle());
    for (int32_t i = 0; i < APAP.Count(); ++i) {
        const TQVRProp& p = APAP.GetItems(i);
        switch (p.FId) {
        case qvpiAlignment:
            FAlignment = APAP.GetAlignment();
            break;
        case qvpiColor:
            FColor = APAP.GetColor();
            break;
        case qvpiIndentLeft:
            FIndentLeft = APAP.GetIndentLeft();
            break;
        case qvpiIndentRight:
            FIndentRight = APAP.GetIndentRight();
            break;
        case qvpiIndentFirstLine:
            FIndentFirstLine = APAP.GetIndentFirstLine();
            break;
        case qvpiIndentHanging:
            FIndentHanging = APAP.GetIndentHanging();
            break;
        case qvpiLineSpacing:
            FLineSpacing = APAP.GetLineSpacing();
            break;
        case qvpiSpaceBefore:
            FSpaceBefore = APAP.GetSpaceBefore();
            break;
        case qvpiSpaceAfter:
            FSpaceAfter = APAP.GetSpaceAfter();
            break;
        case qvpiBorderLeft:
            // Only the pointer is taken, so the resolved data must not be used after the bag that
            // owns the border is gone.
            FBorders.FLeft = APAP.GetBorderLeft();
            break;
        case qvpiBorderTop:
            FBorders.FTop = APAP.GetBorderTop();
            break;
        case qvpiBorderRight:
            FBorders.FRight = APAP.GetBorderRight();
            break;
        case qvpiBorderBottom:
            FBorders.FBottom = APAP.GetBorderBottom();
            break;
        default:
            break;
        }
    }
    // An explicit "no colour" resolves to white. This also runs for each style's bag on the way,
    // before the more specific bag is read.
    if (FColor == QVR_NO_COLOR) FColor = 0xFFFFFF;
}

// ---- Document -------------------------------------------------------------------------------

TQVRLogDocEditor::TQVRLogDocEditor()
    : FRootData(std::make_unique<TQVRRootData>()), FSEP(std::make_unique<TQVRSEP>()),
      FStyles(std::make_unique<TQVRStyles>(FRootData.get())),
      FHyperlinks(std::make_unique<TQVRHyperlinks>()),
      FParas(std::make_unique<TQVRLogParas>(FRootData.get())) {}

// Paragraphs return their runs to the pool in FRootData as they die, so they go first, whatever
// the order of the members.
TQVRLogDocEditor::~TQVRLogDocEditor() {
    FParas.reset();
}

} // namespace xls
