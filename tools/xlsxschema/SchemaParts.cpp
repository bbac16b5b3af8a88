// Reading and writing back one schema part.
#include "tools/xlsxschema/SchemaParts.h"

#include "platform/rtl/Streams.h"

namespace {

// The local name of the first element of an XML text.
std::string_view TopElement(std::string_view ABytes) {
    std::size_t i = 0;
    while ((i = ABytes.find('<', i)) != std::string_view::npos) {
        ++i;
        // A declaration, comment or doctype is passed over by searching on for the next '<'. For
        // `<?xml version="1.0"?><x:sst count="1">` the first hit is dropped, the second gives
        // "x:sst", and the prefix is cut to leave "sst".
        if (i < ABytes.size() && (ABytes[i] == '?' || ABytes[i] == '!')) continue;
        std::size_t end = ABytes.find_first_of(" \t\r\n/>", i);
        // With no delimiter left, end is npos and the length is huge; substr clamps it, so the
        // name runs to the end of the text. The result is a view into ABytes and lives no longer
        // than those bytes.
        std::string_view name = ABytes.substr(i, end - i);
        std::size_t colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    // The empty name equals none of the names in Known, so text without an element counts as
    // unknown.
    return {};
}

} // namespace

namespace {

// A write event handing out copies of AItems one at a time.
template <class T, class TList> TWriteElementEvent HandOut(const TList& AItems) {
    // The position sits on the heap because the event outlives this call, and copies of the event
    // must go on from the same place. AItems is held by reference, so the list has to outlive the
    // event and stay unchanged while writing.
    auto next = std::make_shared<std::size_t>(0);
    return [&AItems, next](void* ASender, bool& AWrite) {
        // When the list is used up AWrite is left as the caller set it; it becomes true just when
        // an item was handed out.
        if (*next >= AItems.size()) return;
        static_cast<T*>(ASender)->Assign(*AItems[(*next)++]);
        AWrite = true;
    };
}

} // namespace

// Decides by the top element's local name alone; prefix and namespace play no part, and case
// matters ("Properties" has a capital). The element must begin within the first 4096 bytes,
// otherwise the part is unknown and the caller copies it as it is.
bool TSchemaPart::Known(std::string_view ABytes) {
    std::string_view top = TopElement(ABytes.substr(0, 4096));
    for (std::string_view name :
         {"workbook", "styleSheet", "sst", "worksheet", "chartsheet", "dialogsheet", "comments",
          "table", "externalLink", "Properties", "chartSpace", "theme", "wsDr", "userShapes"})
        if (top == name) return true;
    return false;
}

// Picks one document class by the top element and keeps the document in its member, which Save and
// Counts later test to find what was loaded. The lists filled while reading are appended to, not
// reset, so use a new object for each part. False means the name is unknown or the reader did not
// mark its root as read.
bool TSchemaPart::Load(const std::string& ABytes) {
    if (!Known(ABytes)) return false;
    rtl::TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), ABytes.size());
    // Writing left the position at the end; without the rewind the readers would start there and
    // find nothing.
    stream.SetPosition(0);
    // Copies the message text at the moment of the report. It is attached before loading, in each
    // branch, so that errors met while reading are caught, and it holds this, so the object must
    // stay where it is.
    auto report = [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); };
    if (TopElement(ABytes.substr(0, 4096)) == "Properties") {
        FApp = std::make_unique<docprops::TVRKDocDocPropsApp>();
        FApp->Errors().SetErrorEvent(report);
        FApp->LoadFromStream(stream);
        return FApp->Properties().FWasRead;
    }
    if (TopElement(ABytes.substr(0, 4096)) == "externalLink") {
        FXLink = std::make_unique<xlink::TVRKDocXLink>();
        FXLink->Errors().SetErrorEvent(report);
        FXLink->LoadFromStream(stream);
        return FXLink->ExternalLink().FWasRead;
    }
    if (TopElement(ABytes.substr(0, 4096)) == "chartSpace") {
        FChart = std::make_unique<chart::TVRKDocXLSXChart>();
        FChart->Errors().SetErrorEvent(report);
        FChart->LoadFromStream(stream);
        return FChart->GetChartSpace() != nullptr;
    }
    if (TopElement(ABytes.substr(0, 4096)) == "wsDr" ||
        TopElement(ABytes.substr(0, 4096)) == "userShapes") {
        FDrawing = std::make_unique<xdr::TVRKDocXLSXDrawing>();
        FDrawing->Errors().SetErrorEvent(report);
        // The flag tells the reader which of the two roots to expect; Save asks the document for
        // it again so the part is written under the same root.
        FDrawing->_LoadFromStream(stream, TopElement(ABytes.substr(0, 4096)) == "userShapes");
        return FDrawing->Root().FWsDr.FWasRead;
    }
    if (TopElement(ABytes.substr(0, 4096)) == "theme") {
        FTheme = std::make_unique<chart::TVRKDocTheme>();
        FTheme->Errors().SetErrorEvent(report);
        FTheme->LoadFromStream(stream);
        return FTheme->GetTheme() != nullptr;
    }
    // What remains of the known names are the SpreadsheetML roots, which share one document class.
    FSml = std::make_unique<sml::TVRKDocXLSX>();
    FSml->Errors().SetErrorEvent(report);
    FSml->Reader().SetDirectReading(DirectReading);
    sml::TVRKDocXLSX* doc = FSml.get();
    // The sender belongs to the document, so a copy is kept for Save to hand back. The handlers
    // below for names and comments work alike, and list order is reading order.
    doc->Sst().FOnReadSi = [this, doc](TVRKBase* ASender) {
        FStrings.push_back(std::make_unique<sml::TCT_Rst>(doc));
        FStrings.back()->Assign(*static_cast<sml::TCT_Rst*>(ASender));
    };
    doc->Workbook().FDefinedNames.FOnReadDefinedName = [this, doc](TVRKBase* ASender) {
        FNames.push_back(std::make_unique<sml::TCT_DefinedName>(doc));
        FNames.back()->Assign(*static_cast<sml::TCT_DefinedName*>(ASender));
    };
    // Remembered apart from the names themselves, because an empty FNames cannot tell a
    // defined-names element without entries from no element at all.
    doc->Workbook().FOnReadDefinedNames = [this](TVRKBase*) { FHadDefinedNames = true; };
    doc->Comments().FCommentList.FOnReadComment = [this, doc](TVRKBase* ASender) {
        FComments.push_back(std::make_unique<sml::TCT_Comment>(doc));
        FComments.back()->Assign(*static_cast<sml::TCT_Comment*>(ASender));
    };
    // The handlers have to be in place before loading, as rows and cells are delivered during the
    // read.
    WatchWorksheet(*doc);
    doc->LoadFromStream(stream);
    // Finds the root that was read. FPart points into FSml, is valid as long as that document, and
    // is compared by address in Save and Counts to tell the kind of part.
    for (const TVRKBase* part :
         {static_cast<const TVRKBase*>(&doc->StyleSheet()),
          static_cast<const TVRKBase*>(&doc->Sst()), static_cast<const TVRKBase*>(&doc->Workbook()),
          static_cast<const TVRKBase*>(&doc->Worksheet()),
          static_cast<const TVRKBase*>(&doc->Chartsheet()),
          static_cast<const TVRKBase*>(&doc->Dialogsheet()),
          static_cast<const TVRKBase*>(&doc->Comments()),
          static_cast<const TVRKBase*>(&doc->Table())})
        if (part->FWasRead) FPart = part;
    return FPart != nullptr;
}

// Tests the documents in the order Load tries them. The first five write themselves; the
// SpreadsheetML document gets its repeated elements back from the lists through write events.
// Without a loaded document the result is empty.
std::string TSchemaPart::Save() {
    rtl::TMemoryStream out;
    if (FApp) {
        FApp->SaveToStream(out);
        return out.DataString();
    }
    if (FXLink) {
        FXLink->SaveToStream(out);
        return out.DataString();
    }
    if (FChart) {
        FChart->SaveToStream(out);
        return out.DataString();
    }
    if (FDrawing) {
        FDrawing->SaveToStream(out, FDrawing->IsUserShapes());
        return out.DataString();
    }
    if (FTheme) {
        FTheme->SaveToStream(out);
        return out.DataString();
    }
    if (!FSml || !FPart) return {};
    sml::TVRKDocXLSX* doc = FSml.get();
    // These counters are locals held by reference, so the handlers using them work just during
    // this call. A further Save sets new handlers and starts from zero. With two strings, the
    // first two calls hand out items 0 and 1 and the third leaves AWrite alone.
    std::size_t next = 0;
    doc->Sst().FOnWriteSi = [this, &next](void* ASender, bool& AWrite) {
        if (next >= FStrings.size()) return;
        static_cast<sml::TCT_Rst*>(ASender)->Assign(*FStrings[next++]);
        AWrite = true;
    };
    std::size_t name = 0;
    bool namesDone = false;
    doc->Workbook().FDefinedNames.FOnWriteDefinedName = [this, &name](void* ASender, bool& AWrite) {
        if (name >= FNames.size()) return;
        static_cast<sml::TCT_DefinedName*>(ASender)->Assign(*FNames[name++]);
        AWrite = true;
    };
    // The first call answers whether the element was in the source; later calls answer false, so
    // it is written at most once.
    doc->Workbook().FOnWriteDefinedNames = [this, &namesDone](void*, bool& AWrite) {
        AWrite = FHadDefinedNames && !namesDone;
        namesDone = true;
    };
    // The worksheet handlers are needed for that kind of part alone; other parts leave its lists
    // empty.
    if (FPart == &doc->Worksheet()) ReplayWorksheet(*doc);
    doc->Comments().FCommentList.FOnWriteComment = HandOut<sml::TCT_Comment>(FComments);
    doc->SaveToStream(out, FPart);
    return out.DataString();
}

// Attaches the read events that move a sheet's repeated elements into this object's lists. Cells
// arrive before the event of their row, so they wait in FPendingCells until that row takes them.
void TSchemaPart::WatchWorksheet(sml::TVRKDocXLSX& ADoc) {
    sml::TCT_Worksheet& ws = ADoc.Worksheet();
    sml::TVRKDocXLSX* doc = &ADoc;
    ws.FSheetData.FRow.FOnReadC = [this, doc](TVRKBase* ASender) {
        FPendingCells.push_back(std::make_unique<sml::TCT_Cell>(doc));
        FPendingCells.back()->Assign(*static_cast<sml::TCT_Cell*>(ASender));
        // Counted here because the cells end up spread over the rows; Counts can then report the
        // total without walking them.
        ++FCellCount;
    };
    ws.FSheetData.FOnReadRow = [this, doc](TVRKBase* ASender) {
        TRow row{std::make_unique<sml::TCT_Row>(doc), std::move(FPendingCells)};
        row.Row->Assign(*static_cast<sml::TCT_Row*>(ASender));
        // A moved-from vector has no guaranteed content, so it is emptied before the next row's
        // cells arrive.
        FPendingCells.clear();
        FRows.push_back(std::move(row));
    };
    ADoc.FOnReadWorksheetColsCol = [this, doc, &ws](TVRKBase* ASender) {
        // The cols element the column belongs to: the one whose reused column it is.
        std::size_t at = 0;
        for (int i = 0; i < ws.FColsVrkList.Count(); ++i)
            if (&ws.FColsVrkList[i]->FCol == ASender) at = static_cast<std::size_t>(i);
        // The index follows the position in FColsVrkList, which ReplayWorksheet looks up in the
        // same way. A column of the second cols element has at = 1, so FCols grows to two lists,
        // and the first may stay empty.
        if (FCols.size() <= at) FCols.resize(at + 1);
        FCols[at].push_back(std::make_unique<sml::TCT_Col>(doc));
        FCols[at].back()->Assign(*static_cast<sml::TCT_Col*>(ASender));
    };
    ws.FMergeCells.FOnReadMergeCell = [this, doc](TVRKBase* ASender) {
        FMerges.push_back(std::make_unique<sml::TCT_MergeCell>(doc));
        FMerges.back()->Assign(*static_cast<sml::TCT_MergeCell*>(ASender));
    };
    ws.FHyperlinks.FOnReadHyperlink = [this, doc](TVRKBase* ASender) {
        FLinks.push_back(std::make_unique<sml::TCT_Hyperlink>(doc));
        FLinks.back()->Assign(*static_cast<sml::TCT_Hyperlink*>(ASender));
    };
}

// The counterpart of WatchWorksheet: it attaches write events that hand the stored elements back
// in reading order. Rows and cells share two positions, which are on the heap because the handlers
// run after this method has returned.
void TSchemaPart::ReplayWorksheet(sml::TVRKDocXLSX& ADoc) {
    sml::TCT_Worksheet& ws = ADoc.Worksheet();
    auto row = std::make_shared<std::size_t>(0);
    auto cell = std::make_shared<std::size_t>(0);
    ws.FSheetData.FOnWriteRow = [this, row, cell](void* ASender, bool& AWrite) {
        if (*row >= FRows.size()) return;
        static_cast<sml::TCT_Row*>(ASender)->Assign(*FRows[(*row)++].Row);
        *cell = 0;
        AWrite = true;
    };
    ws.FSheetData.FRow.FOnWriteC = [this, row, cell](void* ASender, bool& AWrite) {
        // The row event has already advanced the row position, hence the minus one: while the
        // first row is written *row is 1 and its cells are in FRows[0]. A cell event before any
        // row event would make the index wrap.
        const auto& cells = FRows[*row - 1].Cells;
        if (*cell >= cells.size()) return;
        static_cast<sml::TCT_Cell*>(ASender)->Assign(*cells[(*cell)++]);
        AWrite = true;
    };
    // Each cols element gives back the columns read into it (known by its reused column).
    struct TColCursor {
        // The sender served last; it is compared as an address and not dereferenced.
        const void* Cols = nullptr;
        std::size_t Next = 0;
    };
    auto cursor = std::make_shared<TColCursor>();
    ADoc.FOnWriteWorksheetColsCol = [this, &ws, cursor](void* ASender, bool& AWrite) {
        // A new sender means the next cols element has begun, so counting restarts at its first
        // column. Repeated calls with the same sender go on from Next.
        if (cursor->Cols != ASender) *cursor = {ASender, 0};
        // Starts as "not found": if no cols element owns the sender, the check below returns
        // without writing a column.
        std::size_t at = FCols.size();
        for (int i = 0; i < ws.FColsVrkList.Count(); ++i)
            if (&ws.FColsVrkList[i]->FCol == ASender) at = static_cast<std::size_t>(i);
        if (at >= FCols.size() || cursor->Next >= FCols[at].size()) return;
        static_cast<sml::TCT_Col*>(ASender)->Assign(*FCols[at][cursor->Next++]);
        AWrite = true;
    };
    ws.FMergeCells.FOnWriteMergeCell = HandOut<sml::TCT_MergeCell>(FMerges);
    // Answers from the stored list, since the merged cells are kept here, and does not advance the
    // position used for handing them out. The hyperlinks below follow the same pattern.
    ws.FMergeCells.FOnAnyMergeCell = [this] { return !FMerges.empty(); };
    ws.FHyperlinks.FOnWriteHyperlink = HandOut<sml::TCT_Hyperlink>(FLinks);
    ws.FHyperlinks.FOnAnyHyperlink = [this] { return !FLinks.empty(); };
}

// Gives labelled totals in a fixed order for the kind of part loaded, with the number of reports
// first. The documents are tested in the same order as in Save, and the first one present decides
// the labels.
std::vector<std::pair<std::string, int>> TSchemaPart::Counts() const {
    std::vector<std::pair<std::string, int>> out;
    out.emplace_back("reports", static_cast<int>(Reports.size()));
    if (FApp) {
        const auto& p = FApp->Properties();
        out.emplace_back("heading pairs",
                         static_cast<int>(p.FHeadingPairs.FVt_Vector.FVt_VariantVrkList.Count()));
        out.emplace_back("titles of parts",
                         static_cast<int>(p.FTitlesOfParts.FVt_Vector.FVt_LpstrVrkList.size()));
        return out;
    }
    if (FXLink) {
        const xlink::TCT_ExternalLink& l = FXLink->ExternalLink();
        // Totals over the cached data of all sheets in the external book, not per sheet.
        int rows = 0, cells = 0;
        for (const auto& data : l.FExternalBook.FSheetDataSet.FSheetDataVrkList)
            for (const auto& row : data->FRowVrkList) {
                ++rows;
                cells += row->FCellVrkList.Count();
            }
        out.emplace_back("sheet names", l.FExternalBook.FSheetNames.FSheetNameVrkList.Count());
        out.emplace_back("defined names",
                         l.FExternalBook.FDefinedNames.FDefinedNameVrkList.Count());
        out.emplace_back("cached rows", rows);
        out.emplace_back("cached cells", cells);
        out.emplace_back("DDE items", l.FDdeLink.FDdeItems.FDdeItemVrkList.Count());
        out.emplace_back("OLE items", l.FOleLink.FOleItems.FOleItemVrkList.Count());
        return out;
    }
    if (FChart) {
        // The plot area keeps axes and chart groups in one list, so axes are sorted out before
        // series are counted. A group of two series, a group of one and two axes give 2 groups, 3
        // series and 2 axes. If the chart or plot area is absent, all three stay zero.
        int groups = 0, axes = 0, series = 0;
        const chart::TCT_ChartSpace* space = FChart->GetChartSpace();
        if (space && space->FChart && space->FChart->FPlotArea)
            for (const auto& item : space->FChart->FPlotArea->FItems) {
                if (chart::IsAxisKind(item.Kind)) {
                    ++axes;
                    continue;
                }
                ++groups;
                series += chart::SeriesCount(item.Kind, item.Object.get());
            }
        out.emplace_back("chart groups", groups);
        out.emplace_back("series", series);
        out.emplace_back("axes", axes);
        return out;
    }
    if (FDrawing) {
        static const char* const kinds[] = {"two-cell anchors", "one-cell anchors",
                                            "absolute anchors", "relative-size anchors",
                                            "absolute-size anchors"};
        // Five slots for the named kinds, in the order of their Kind values, and a sixth for
        // everything from 5 up: Kind 1 adds to "one-cell anchors", Kind 7 to "kept as read".
        // Reordering the labels would misname the totals.
        int counts[6] = {};
        for (const auto& item : FDrawing->GetWsDr().FAnchors)
            ++counts[item.Kind < 5 ? item.Kind : 5];
        for (int i = 0; i < 5; ++i)
            out.emplace_back(kinds[i], counts[i]);
        out.emplace_back("kept as read", counts[5]);
        return out;
    }
    if (FTheme) {
        const chart::TCT_OfficeStyleSheet* theme = FTheme->GetTheme();
        // Theme, elements and format scheme may each be missing; a gap at any level yields a count
        // of zero.
        const dml::TCT_BaseStyles* base = theme ? theme->FA_ThemeElements.get() : nullptr;
        int fills = 0;
        if (base && base->FA_FmtScheme && base->FA_FmtScheme->FA_FillStyleLst)
            fills = base->FA_FmtScheme->FA_FillStyleLst->FA_Fills.Count();
        out.emplace_back("colour schemes", base && base->FA_ClrScheme ? 1 : 0);
        out.emplace_back("fill styles", fills);
        return out;
    }
    // Reached with no document when Load was not called or did not know the part; the result then
    // holds just the report count.
    if (!FSml) return out;
    if (FPart == &FSml->Sst())
        out.emplace_back("shared strings", static_cast<int>(FStrings.size()));
    if (FPart == &FSml->Workbook()) {
        out.emplace_back("sheets", FSml->Workbook().FSheets.FSheetVrkList.Count());
        out.emplace_back("defined names", static_cast<int>(FNames.size()));
    }
    if (FPart == &FSml->Worksheet()) {
        // Columns are stored per cols element, so the lists are added up.
        std::size_t cols = 0;
        for (const auto& c : FCols)
            cols += c.size();
        out.emplace_back("rows", static_cast<int>(FRows.size()));
        out.emplace_back("cells", static_cast<int>(FCellCount));
        out.emplace_back("columns", static_cast<int>(cols));
        out.emplace_back("merged cells", static_cast<int>(FMerges.size()));
        out.emplace_back("hyperlinks", static_cast<int>(FLinks.size()));
    }
    if (FPart == &FSml->Comments()) {
        out.emplace_back("authors",
                         static_cast<int>(FSml->Comments().FAuthors.FAuthorVrkList.size()));
        out.emplace_back("comments", static_cast<int>(FComments.size()));
    }
    if (FPart == &FSml->Table())
        out.emplace_back("table columns", FSml->Table().FTableColumns.FTableColumnVrkList.Count());
    if (FPart == &FSml->Chartsheet())
        out.emplace_back("sheet views", FSml->Chartsheet().FSheetViews.FSheetViewVrkList.Count());
    if (FPart == &FSml->StyleSheet()) {
        // Style entries have no read events attached in Load, so they are counted in the
        // document's own lists.
        const sml::TCT_Stylesheet& s = FSml->StyleSheet();
        out.emplace_back("number formats", s.FNumFmts.FNumFmtVrkList.Count());
        out.emplace_back("fonts", s.FFonts.FFontVrkList.Count());
        out.emplace_back("fills", s.FFills.FFillVrkList.Count());
        out.emplace_back("borders", s.FBorders.FBorderVrkList.Count());
        out.emplace_back("cell formats", s.FCellXfs.FXfVrkList.Count());
        out.emplace_back("differential formats", s.FDxfs.FDxfVrkList.Count());
    }
    // A dialog sheet has no branch above and returns with the report count alone.
    return out;
}
