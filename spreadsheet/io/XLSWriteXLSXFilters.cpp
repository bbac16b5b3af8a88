// The package writer's filters, rules, tables and links: a sheet's autofilter and sort state
// (also those of tables and custom views), its conditional formats, its table parts with their
// query-table parts, and the workbook's external-link parts in the order formulas count them.
// Differential formats are written by the index they have after the style sheet's
// renumbering; numbers with the invariant settings.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkPXMLUtils.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/SmlModel.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

namespace xls {

namespace {

// A table column's name as the attribute keeps it: a control character (a line break in a
// header) as "_xhhhh_" as other programs write it ("Purchase_x000a_price"), and an underscore
// that would begin such an escape as "_x005F_".
std::string TableColumnNameText(std::string_view AName) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    s.reserve(AName.size());
    for (std::size_t i = 0; i < AName.size(); ++i) {
        // The cast to unsigned matters: where char is signed, a UTF-8 byte from 0x80 up would be
        // negative, pass the test below 0x20 and be escaped as a control character.
        const auto u = static_cast<unsigned char>(AName[i]);
        if (u < 0x20) {
            s += "_x00";
            // The two digits after "_x00" are the byte's high and low halves: a line feed, 0x0A,
            // gives 0 and 10, so the text is "_x000a_". Below 0x20 the first digit is 0 or 1.
            s += kHex[u >> 4];
            s += kHex[u & 15];
            s += '_';
        } else if (u == '_' && EscapedUnit(AName, i) >= 0) {
            // Only the underscore itself is replaced, and the characters after it follow in later
            // rounds of the loop. A header that really reads "_x000a_" becomes "_x005F_x000a_", so
            // a reader does not turn it into a line break.
            s += "_x005F_";
        } else {
            s += AName[i];
        }
    }
    return s;
}

// The bar colour written when a data bar has none (the schema requires one).
constexpr uint32_t kDefaultDataBarColor = 0xFF638EC6;

// The value's text as a cached value: numbers in the shortest exact invariant form,
// Booleans "1"/"0", nil none.
std::string CachedText(const TXc12XCellValue& AValue) {
    // The cases must agree with those of CellType and DdeType, since WriteXLink writes the type
    // from one and the text from the other. A type handled here but not there would go out
    // labelled as a number.
    const TXc12XCellData& d = AValue.Data();
    switch (d.Type_) {
    case x12ctBoolean:
        return d.valBoolean ? "1" : "0";
    case x12ctError:
        return CellErrorToErrorText(d.valError);
    case x12ctFloat:
        return XLSNumberText(d.valFloat);
    case x12ctString:
        return d.valString;
    default:
        return {};
    }
}

xlink::TST_ExternalCellType CellType(TXc12XCellType AType) {
    // Strings are typed as str because CachedText gives the text itself, not an index into a
    // string table. A nil value falls to the default and goes out as a number type with empty
    // text.
    switch (AType) {
    case x12ctBoolean:
        return xlink::stectB;
    case x12ctError:
        return xlink::stectE;
    case x12ctString:
        return xlink::stectStr;
    default:
        return xlink::stectN;
    }
}

xlink::TST_DdeValueType DdeType(TXc12XCellType AType) {
    // Unlike the cells of an external book, DDE values have a type of their own for nil, so an
    // empty place in the grid is still told apart from a number.
    switch (AType) {
    case x12ctNil:
        return xlink::stdvtNil;
    case x12ctBoolean:
        return xlink::stdvtB;
    case x12ctError:
        return xlink::stdvtE;
    case x12ctString:
        return xlink::stdvtStr;
    default:
        return xlink::stdvtN;
    }
}

} // namespace

// ---- Autofilter and sort state ---------------------------------------------------------

void TXLSWriteXLSX::WriteSheetAutoFilter(const TXc12AutoFilter& M, sml::TCT_AutoFilter& E) const {
    // The method is also called for a filter that is not active but has filter columns; the
    // reference is then empty and the columns are still written.
    E.FRef = M.Active() ? CellAreaToAreaStr(M.Ref) : std::string();
    const TXc12FilterColumns& columns = M.FilterColumns();
    for (int32_t i = 0; i < columns.Count(); ++i) {
        const TXc12FilterColumn& c = columns[i];
        sml::TCT_FilterColumn& e = *E.FFilterColumnVrkList.Add();
        // Clamped before the cast, since a negative id such as -1 would wrap to 4294967295 in the
        // unsigned field.
        e.FColId = static_cast<uint32_t>(std::max(c.ColId, 0));
        e.FRd.set(0); // a column without filters is still a column
        e.FHiddenButton = c.HiddenButton;
        e.FShowButton = c.ShowButton;
        e.FFilters.FBlank = c.Filters.Blank;
        // The enumerations in this writer are mostly cast by number, not mapped by name, so the
        // model's enumerators must keep the same values as the schema's. Inserting one in the
        // middle of either would silently write another setting.
        e.FFilters.FCalendarType = static_cast<sml::TST_CalendarType>(c.Filters.CalendarType);
        for (int k = 0; k < c.Filters.Filter.Count(); ++k) {
            sml::TCT_Filter& f = *e.FFilters.FFilterVrkList.Add();
            f.FVal = c.Filters.Filter[k];
            f.FRd.set(0);
        }
        for (int32_t k = 0; k < c.Filters.DateGroupItems.Count(); ++k) {
            const TXc12DateGroupItem& d = c.Filters.DateGroupItems[k];
            sml::Put(d, *e.FFilters.FDateGroupItemVrkList.Add());
        }
        // The Assigned flag lets a top-ten filter go out even when its value is 0; without the
        // flag, a value other than 0 is enough.
        if (c.Top10.Assigned || c.Top10.Val != 0) {
            sml::Put(c.Top10, e.FTop10);
            e.FTop10.FRd.set(2);
        }
        // An assigned custom filter is written even with an empty value ("not equal to
        // empty" is the non-blanks filter).
        const TXc12CustomFilters& cf = c.CustomFilters;
        if (cf.Assigned || !cf.Filter1.Val.empty()) {
            e.FCustomFilters.FAnd = cf.And_;
            for (const TXc12CustomFilter* f : {&cf.Filter1, &cf.Filter2}) {
                // An empty second filter with the equal operator stands for no second condition.
                // The non-blanks filter, "not equal" with an empty value in Filter1, thus gives
                // one element, while a second filter of "not equal" to empty is still written.
                if (f == &cf.Filter2 && f->Val.empty() && f->Operator_ == x12foEqual) break;
                sml::TCT_CustomFilter& x = *e.FCustomFilters.FCustomFilterVrkList.Add();
                x.FOperator = static_cast<sml::TST_FilterOperator>(f->Operator_);
                x.FVal = f->Val;
                x.FRd.set(1);
            }
        }
        if (c.DynamicFilter.Type_ != XC12_DYNAMIC_FILTER_NONE) {
            e.FDynamicFilter.FType = static_cast<sml::TST_DynamicFilterType>(c.DynamicFilter.Type_);
            e.FDynamicFilter.FVal = c.DynamicFilter.Val;
            e.FDynamicFilter.FMaxVal = c.DynamicFilter.MaxVal;
            e.FDynamicFilter.FRd.set(0);
        }
        // The rule holds a pointer to its differential format and asks for the index only now, so
        // the number fits the style sheet as it stands at writing. Without a format there is no
        // colour filter.
        if (c.ColorFilter.DXF) {
            e.FColorFilter.FDxfId = c.ColorFilter.DXF->Index();
            e.FColorFilter.FCellColor = c.ColorFilter.CellColor;
        }
        // A negative id means no icon filter; 0 is a valid icon and must pass the test.
        if (c.IconFilter.IconId >= 0) {
            e.FIconFilter.FIconSet = static_cast<sml::TST_IconSetType>(c.IconFilter.IconSet);
            e.FIconFilter.FIconId = static_cast<uint32_t>(c.IconFilter.IconId);
            e.FIconFilter.FRd.set(0);
        }
    }
    // A range alone is enough to write the sort state, even with no conditions left in it. A
    // negative Col1 marks a range that is not set.
    if (M.SortState().SortConditions.Count() > 0 || M.SortState().Ref.Col1 >= 0)
        WriteSheetSortState(M.SortState(), E.FSortState);
}

void TXLSWriteXLSX::WriteSheetSortState(const TXc12SortState& M, sml::TCT_SortState& E) const {
    sml::Put(M, E);
    E.FRef = M.Ref.Col1 >= 0 ? CellAreaToAreaStr(M.Ref) : std::string();
    E.FRd.set(3);
    // Sort conditions hold their differential format as a plain number, not a pointer, so it is
    // checked against the count. With 5 formats, 4 is kept and 5 becomes -1, which means no
    // format.
    const int32_t dxfs = FManager.StyleSheet().DXFs().Count();
    for (int32_t i = 0; i < M.SortConditions.Count(); ++i) {
        const TXc12SortCondition& c = M.SortConditions[i];
        sml::TCT_SortCondition& e = *E.FSortConditionVrkList.Add();
        sml::Put(c, e);
        // These assignments follow Put, so the checked format index and the clamped icon id stand
        // whatever Put has copied from the condition.
        e.FRd.set(2);
        e.FDxfId = c.DxfId < dxfs ? c.DxfId : -1;
        e.FIconId = static_cast<uint32_t>(std::max(c.IconId, 0));
    }
}

// ---- Conditional formats ---------------------------------------------------------------

void TXLSWriteXLSX::WriteSheetCfvo(const TXc12Cfvo& M, sml::TCT_Cfvo& E) {
    E.FType = static_cast<sml::TST_CfvoType>(M.Type);
    // The mark makes the type go out even where it equals the element's default, which would
    // otherwise be left out.
    E.FRd.set(0);
    sml::Put(M, E);
}

void TXLSWriteXLSX::WriteSheetCondFmt(const TXc12ConditionalFormatting& M,
                                      sml::TCT_ConditionalFormatting& E) const {
    E.FPivot = M.Pivot;
    E.FSqref = M.SQRef.DelimitedText();
    for (int32_t i = 0; i < M.CfRules.Count(); ++i) {
        const TXc12CfRule& r = M.CfRules[i];
        sml::TCT_CfRule& e = *E.FCfRuleVrkList.Add();
        e.FType = static_cast<sml::TST_CfType>(r.Type_);
        // As with colour filters, the index is taken from the linked format at writing time; -1
        // stands for a rule without one.
        e.FDxfId = r.DXF ? r.DXF->Index() : -1;
        sml::Put(r, e);
        e.FOperator = static_cast<sml::TST_ConditionalFormattingOperator>(r.Operator);
        e.FTimePeriod = static_cast<sml::TST_TimePeriod>(r.TimePeriod);
        e.FRank = static_cast<uint32_t>(std::max(r.Rank, 0));
        // Empty formula slots are skipped and the others close up in order: with text in slots 0
        // and 2, the file gets two formulas, the second coming from slot 2.
        for (int32_t k = 0; k < TXc12CfRule::FormulaMaxCount(); ++k)
            if (!r.GetFormulas(k).empty()) e.FFormulaVrkList.push_back(r.GetFormulas(k));
        // Only these three rule types have an element of their own inside the rule. The others are
        // fully described by the attributes and formulas already set above.
        switch (r.Type_) {
        case x12ctColorScale:
            // The value objects and the colours are two separate lists matched by position, so
            // both must keep the model's order.
            for (int32_t k = 0; k < r.ColorScale.Cfvos.Count(); ++k)
                WriteSheetCfvo(r.ColorScale.Cfvos[k], *e.FColorScale.FCfvoVrkList.Add());
            for (int32_t k = 0; k < r.ColorScale.Colors.Count(); ++k)
                PutColor(r.ColorScale.Colors.GetItems(k), *e.FColorScale.FColorVrkList.Add());
            break;
        case x12ctDataBar: {
            // Both value objects and the colour always: the schema requires them.
            const TXc12DataBar& b = r.DataBar;
            e.FDataBar.FMinLength = static_cast<uint32_t>(std::max(b.MinLength, 0));
            e.FDataBar.FMaxLength = static_cast<uint32_t>(std::max(b.MaxLength, 0));
            e.FDataBar.FShowValue = b.ShowValue;
            WriteSheetCfvo(b.Cfvo1, *e.FDataBar.FCfvoVrkList.Add());
            WriteSheetCfvo(b.Cfvo2, *e.FDataBar.FCfvoVrkList.Add());
            // The default is put into a copy, so writing leaves the model's colour unassigned.
            // Both RGB fields are set so that they agree whichever one is read.
            TXc12Color color = b.Color;
            if (color.ColorType == exctUnassigned) {
                color.ColorType = exctRgb;
                color.OrigRGB = color.ARGB = kDefaultDataBarColor;
            }
            PutColor(color, e.FDataBar.FColor);
            break;
        }
        case x12ctIconSet:
            sml::Put(r.IconSet, e.FIconSet);
            for (int32_t k = 0; k < r.IconSet.Cfvos.Count(); ++k)
                WriteSheetCfvo(r.IconSet.Cfvos[k], *e.FIconSet.FCfvoVrkList.Add());
            e.FIconSet.FRd.set(0);
            break;
        default:
            break;
        }
        WriteExtensionList(r.Extensions, e.FExtLst, nullptr);
    }
}

// ---- The sheet's filters, rules and tables ---------------------------------------------

void TXLSWriteXLSX::WriteSheetFilters(TXc12DataWorksheet& m, sml::TCT_Worksheet& AWs,
                                      TOPCItem* APart) const {
    TXc12AutoFilter& af = m.Autofilter();
    // Either an active filter or leftover filter columns cause the element to be written; the same
    // test applies to the custom views below.
    if (af.FilterColumns().Count() > 0 || af.Active()) WriteSheetAutoFilter(af, AWs.FAutoFilter);
    // This is the sheet's own sort state, apart from the one inside its autofilter. Here a range
    // alone is not enough: at least one condition is needed.
    if (m.SortState().SortConditions.Count() > 0)
        WriteSheetSortState(m.SortState(), AWs.FSortState);
    // The views are matched with the model by position, and WriteSheetElements must have added
    // them before this runs. Called earlier, the loop would find no views and their filters would
    // be missing from the file.
    const auto& views = AWs.FCustomSheetViews.FCustomSheetViewVrkList;
    for (int i = 0; i < views.Count() && i < m.CustomSheetViews().Count(); ++i) {
        const TXc12AutoFilter& v = m.CustomSheetViews()[i].AutoFilter;
        if (v.FilterColumns().Count() > 0 || v.Active())
            WriteSheetAutoFilter(v, views[i]->FAutoFilter);
    }
    TXc12ConditionalFormattings& cfs = m.ConditionalFormatting();
    // A format without rules or without cells, as edits can leave it, stays in the model but is
    // not written.
    for (int32_t i = 0; i < cfs.Count(); ++i)
        if (cfs.GetItems(i).CfRules.Count() > 0 && cfs.GetItems(i).SQRef.Count() > 0)
            WriteSheetCondFmt(cfs.GetItems(i), *AWs.FConditionalFormattingVrkList.Add());
    TXc12Tables& tables = m.Tables();
    // Each table is written as a complete part here, and the sheet keeps only the relationship id
    // that comes back.
    for (int32_t i = 0; i < tables.Count(); ++i)
        AWs.FTableParts.FTablePartVrkList.Add()->FR_Id = WriteSheetTable(tables.GetItems(i), APart);
    // Counted from the element list, not from the model: WriteObjects may already have added kept
    // table parts to it. With one kept part and two tables of the model the count is 3.
    AWs.FTableParts.FCount = static_cast<uint32_t>(AWs.FTableParts.FTablePartVrkList.Count());
}

// ---- Tables ----------------------------------------------------------------------------

std::string TXLSWriteXLSX::WriteSheetTable(TXc12Table& t, TOPCItem* ASheetPart) const {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    // The part is created under the sheet part, so the sheet part must still be open and the id
    // returned at the end is a relationship of that sheet.
    TOPCItem* part = opc.CreateTable(ASheetPart);
    sml::TVRKDocXLSX doc;
    sml::TCT_Table& e = doc.Table();
    sml::Put(t, e);
    e.FHeaderRowDxfId = t.HeaderRowDxfId;
    e.FDataDxfId = t.DataDxfId;
    e.FTotalsRowDxfId = t.TotalsRowDxfId;
    e.FHeaderRowBorderDxfId = t.HeaderRowBorderDxfId;
    e.FTableBorderDxfId = t.TableBorderDxfId;
    e.FTotalsRowBorderDxfId = t.TotalsRowBorderDxfId;
    // The marked attributes are written even when their values equal the defaults.
    e.FRd.set(0);
    e.FRd.set(2);
    e.FRd.set(4);
    // A table's filter is written only when active; filter columns alone do not suffice, unlike
    // for a sheet. Likewise its sort state needs a range, and conditions alone do not bring it
    // out.
    if (t.AutoFilter().Active()) WriteSheetAutoFilter(t.AutoFilter(), e.FAutoFilter);
    if (t.SortState().Ref.Col1 >= 0) WriteSheetSortState(t.SortState(), e.FSortState);
    const TXc12TableColumns& columns = t.TableColumns();
    e.FTableColumns.FCount = static_cast<uint32_t>(columns.Count());
    e.FTableColumns.FRd.set(0);
    for (int32_t i = 0; i < columns.Count(); ++i) {
        const TXc12TableColumn& c = columns[i];
        sml::TCT_TableColumn& ce = *e.FTableColumns.FTableColumnVrkList.Add();
        sml::Put(c, ce);
        // Set after Put so that the escaped text replaces any plain name Put has copied.
        ce.FName = TableColumnNameText(c.Name);
        ce.FRd.set(0);
        ce.FRd.set(2);
        ce.FHeaderRowDxfId = c.HeaderRowDxfId;
        ce.FDataDxfId = c.DataDxfId;
        ce.FTotalsRowDxfId = c.TotalsRowDxfId;
        // The formula's text decides whether the element exists; an array flag on an empty formula
        // writes nothing. The totals row formula follows the same rule.
        if (!c.CalculatedColumnFormula.Content.empty()) {
            ce.FCalculatedColumnFormula.FArray = c.CalculatedColumnFormula.Array_;
            ce.FCalculatedColumnFormula.FContent = c.CalculatedColumnFormula.Content;
        }
        if (!c.TotalsRowFormula.Content.empty()) {
            ce.FTotalsRowFormula.FArray = c.TotalsRowFormula.Array_;
            ce.FTotalsRowFormula.FContent = c.TotalsRowFormula.Content;
        }
        // The XML mapping counts as present only with a path. The map id is clamped at 0 and
        // marked, so that an id of 0 is not dropped as a default.
        if (!c.XmlColumnPr.Xpath.empty()) {
            ce.FXmlColumnPr.FMapId = static_cast<uint32_t>(std::max(c.XmlColumnPr.MapId, 0));
            ce.FXmlColumnPr.FXpath = c.XmlColumnPr.Xpath;
            ce.FXmlColumnPr.FDenormalized = c.XmlColumnPr.Denormalized;
            ce.FXmlColumnPr.FXmlDataType =
                static_cast<sml::TST_XmlDataType>(c.XmlColumnPr.XmlDataType);
            ce.FXmlColumnPr.FRd.set(0);
            ce.FXmlColumnPr.FRd.set(1);
            ce.FXmlColumnPr.FRd.set(3);
        }
    }
    sml::Put(t.TableStyleInfo(), e.FTableStyleInfo);
    WriteExtensionList(t.Extensions, e.FExtLst, part);

    // The element tree must be complete by now, extensions included, as it is saved in one go. The
    // table's stream is closed before the query table's is created, so the two are not open
    // together.
    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(part);
    doc.SaveToStream(*out, &e);
    opc.ItemCloseStream(part, std::move(out));
    // The query table is a child of the table part, so it has to be created and closed before the
    // table part is closed.
    if (!t.QueryTable().Empty()) {
        TOPCItem* query = opc.CreateQueryTable(part);
        std::unique_ptr<rtl::TStream> q = opc.ItemCreateStream(query);
        t.QueryTable().SaveToStream(q.get());
        opc.ItemCloseStream(query, std::move(q));
        opc.ItemClose(query);
    }
    opc.ItemClose(part);
    return part->GetId();
}

// ---- External links --------------------------------------------------------------------

std::string TXLSWriteXLSX::WriteXLink(int32_t AIndex) const {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TOPCItem* part = opc.CreateXLink(AIndex);
    // AIndex counts from 1, as the part number does, while the list counts from 0: link 1 is item
    // 0. The caller must keep it between 1 and the number of links.
    const TXc12ExternalLink& m = *FManager.XLinks().GetItems(AIndex - 1);
    xlink::TVRKDocXLink doc;
    xlink::TCT_ExternalLink& e = doc.ExternalLink();
    // A link is written as exactly one kind, tested in this order: a book with a file name, an OLE
    // link with a file name or items, and otherwise a DDE link.
    if (!m.ExternalBook.Filename.empty()) {
        const TXc12XExternalBook& b = m.ExternalBook;
        xlink::TCT_ExternalBook& be = e.FExternalBook;
        be.FR_Id = opc.CreateXLinkPath(part, b.Filename)->GetId();
        for (const std::string& name : b.SheetNames) {
            xlink::TCT_ExternalSheetName& s = *be.FSheetNames.FSheetNameVrkList.Add();
            s.FVal = name;
            s.FRd.set(0);
        }
        for (int32_t i = 0; i < b.DefinedNames.Count(); ++i) {
            const TXc12XDefinedName& n = b.DefinedNames[i];
            xlink::TCT_ExternalDefinedName& d = *be.FDefinedNames.FDefinedNameVrkList.Add();
            d.FName = n.Name;
            d.FRefersTo = n.RefersTo;
            // A negative sheet id means the name belongs to no single sheet, and the attribute is
            // left unset; 0 is a real sheet and is written.
            if (n.SheetId >= 0) d.FSheetId = static_cast<uint32_t>(n.SheetId);
        }
        for (int32_t i = 0; i < b.SheetDataSet.Count(); ++i) {
            const TXc12XSheetData& sd = b.SheetDataSet[i];
            xlink::TCT_ExternalSheetData& se = *be.FSheetDataSet.FSheetDataVrkList.Add();
            se.FSheetId = static_cast<uint32_t>(std::max(sd.SheetId, 0));
            se.FRd.set(0);
            se.FRefreshError = sd.RefreshError;
            for (int32_t r = 0; r < sd.Count(); ++r) {
                const TXc12XRow& row = sd[r];
                xlink::TCT_ExternalRow& re = *se.FRowVrkList.Add();
                // Rows count from 0 in the model and from 1 in the file, so row 0 is written as 1.
                re.FR = static_cast<uint32_t>(row.Row + 1);
                for (int32_t c = 0; c < row.Count(); ++c) {
                    const TXc12XCell& cell = row[c];
                    xlink::TCT_ExternalCell& ce = *re.FCellVrkList.Add();
                    ce.FR = cell.GetCellRef();
                    ce.FT = CellType(cell.Type_());
                    ce.FVm = static_cast<uint32_t>(std::max(cell.ValueMetadata, 0));
                    // A nil cell and an empty string both give empty text here. The mark set below
                    // for strings tells them apart: the empty string keeps its value element.
                    ce.FV = CachedText(cell);
                    if (cell.Type_() == x12ctString) ce.FRd.set(3); // an empty text too
                }
            }
        }
    } else if (!m.OleLink.Filename.empty() || m.OleLink.Count() > 0) {
        xlink::TCT_OleLink& oe = e.FOleLink;
        oe.FR_Id = opc.CreateXLinkPath(part, m.OleLink.Filename)->GetId();
        oe.FProgId = m.OleLink.ProgId;
        oe.FRd.set(0);
        oe.FRd.set(1);
        for (int32_t i = 0; i < m.OleLink.Count(); ++i) {
            const TXc12OleItem& o = m.OleLink[i];
            xlink::TCT_OleItem& ie = *oe.FOleItems.FOleItemVrkList.Add();
            ie.FName = o.Name;
            ie.FIcon = o.Icon;
            ie.FAdvise = o.Advice;
            ie.FPreferPic = o.PreferPic;
            ie.FRd.set(0);
        }
    } else {
        // A DDE link, also one without items; a link read from no part keeps its place as a
        // DDE link without service or topic.
        xlink::TCT_DdeLink& de = e.FDdeLink;
        de.FDdeService = m.DdeLink.DdeService;
        de.FDdeTopic = m.DdeLink.DdeTopic;
        de.FRd.set(0);
        de.FRd.set(1);
        for (int32_t i = 0; i < m.DdeLink.Count(); ++i) {
            const TXc12DdeItem& d = m.DdeLink[i];
            xlink::TCT_DdeItem& ie = *de.FDdeItems.FDdeItemVrkList.Add();
            ie.FName = d.Name;
            ie.FRd.set(0);
            ie.FOle = d.Ole;
            ie.FAdvise = d.Advise;
            ie.FPreferPic = d.PreferPic;
            // An item without cached values keeps its name and flags but gets no value grid.
            if (d.Values.Count() == 0) continue;
            // A row or column count of 0 or less is written as 1, since a grid that holds values
            // has at least one of each.
            ie.FValues.FRows = static_cast<uint32_t>(std::max(d.Values.Rows, 1));
            ie.FValues.FCols = static_cast<uint32_t>(std::max(d.Values.Cols, 1));
            ie.FValues.FRd.set(0);
            ie.FValues.FRd.set(1);
            for (int32_t k = 0; k < d.Values.Count(); ++k) {
                xlink::TCT_DdeValue& v = *ie.FValues.FValueVrkList.Add();
                v.FT = DdeType(d.Values[k].Type_());
                v.FVal = CachedText(d.Values[k]);
                v.FRd.set(0);
                v.FRd.set(1); // val is required, empty for nil
            }
        }
    }
    // The relationships to the linked files were created above, so their ids are already in the
    // elements when the document is saved.
    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(part);
    doc.SaveToStream(*out);
    opc.ItemCloseStream(part, std::move(out));
    opc.ItemClose(part);
    return part->GetId();
}

} // namespace xls
