// The package reader's filters, rules, tables and links: a sheet's autofilter and sort state
// (also those of tables and custom views), its conditional formats with colour scales, data
// bars, icon sets and value objects, its table parts with a kept query-table part, and the
// workbook's external-link parts. Enumerations go by position (the schema and the model list
// them in the same order). A differential format id outside the style sheet's list gives no
// format and a warning; the read goes on.
#include "spreadsheet/io/XLSReadXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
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

#include <charconv>
#include <cmath>

namespace xls {

namespace {

// A table column's name as its header cell holds it: other programs write a line break (or
// another character an attribute cannot keep) as "_xHHHH_", "Purchase_x000a_price".
std::string TableColumnName(std::string_view AName) {
    // The loop goes byte by byte. EscapedUnit gives the unit of an escape that starts at i, and a
    // negative number means none starts there. "Purchase_x000a_price" comes out as "Purchase", a
    // line feed and "price". The input size is enough to reserve, since an escape of seven bytes
    // yields at most three bytes of UTF-8.
    std::string s;
    s.reserve(AName.size());
    for (std::size_t i = 0; i < AName.size();) {
        const int u = EscapedUnit(AName, i);
        // Surrogate halves stay as the literal escape text: a half on its own has no valid UTF-8
        // form, so appending it would spoil the string.
        if (u < 0 || (u >= 0xD800 && u <= 0xDFFF)) {
            s += AName[i++];
            continue;
        }
        rtl::AppendUtf8(s, static_cast<char32_t>(u));
        // Seven is the length of "_xHHHH_", so the scan goes on behind the closing underscore.
        i += 7;
    }
    return s;
}

// The invariant number of a cached value ('.' decimals); false when the text is none.
bool CachedNumber(std::string_view s, double& v) {
    // from_chars takes neither leading blanks nor a plus sign, so both go before the parse.
    while (!s.empty() && (s.front() == ' ' || s.front() == '+'))
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    double r = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), r);
    // The whole text must be used up: "12abc" fails although from_chars reads 12 from it. "1e999"
    // fails as out of range, and "inf" or "nan", which from_chars does accept, fail at isfinite.
    bool ok = !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(r);
    // A failure leaves 0 in v, not the caller's old value. CachedValue ignores the result and
    // relies on this.
    v = ok ? r : 0;
    return ok;
}

// "true", "1", "t" and "false", "0", "f" in any case; false for anything else.
bool CachedBoolean(std::string_view s, bool& v) {
    // The lowering is done by hand for A to Z, so the program's locale has no say in it.
    std::string l(s);
    for (char& c : l)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // v is false both for "false" and for a text such as "maybe"; the return value tells the two
    // apart, and CachedValue turns it into its bad-Boolean flag.
    v = l == "true" || l == "1" || l == "t";
    return v || l == "false" || l == "0" || l == "f";
}

} // namespace

// The one place that resolves a differential format id; DxfIdAt and DxfIdText go through it, so
// they share its range check and warning. A negative id means that no format was named and gives
// null without a warning. AWhat names the user of the format at the start of the warning. Callers
// must accept null.
TXc12DXF* TXLSReadXLSX::DxfAt(int64_t AId, const char* AWhat) {
    if (AId < 0) return nullptr;
    TXc12DXFs& dxfs = FManager.StyleSheet().DXFs();
    // The comparison is made on 64 bits, before the cast below: an id of 4294967297 is refused
    // here, where a cast made first would have turned it into 1. With an empty list, id 0 is
    // already outside.
    if (AId >= dxfs.Count()) {
        Warn(std::string(AWhat) + " differential format " + std::to_string(AId) +
             " outside the list");
        return nullptr;
    }
    return dxfs[static_cast<int32_t>(AId)];
}

// A format id kept as a number (sort conditions) or a text (tables): as read when it names a
// format of the list, else none (-1 / empty) with a warning.
int32_t TXLSReadXLSX::DxfIdAt(int64_t AId, const char* AWhat) {
    // The pointer serves as a test here; the caller keeps the number, not the format.
    return DxfAt(AId, AWhat) ? static_cast<int32_t>(AId) : -1;
}

// An empty text means no format and comes back without a warning. A text that names a format comes
// back exactly as read, not rebuilt from the parsed number. Two warnings are possible: one for a
// text that is no index, such as "5x" or "-3", and the one of DxfAt for an index outside the list.
std::string TXLSReadXLSX::DxfIdText(const std::string& AId, const char* AWhat) {
    if (AId.empty()) return AId;
    int64_t id = -1;
    auto [end, ec] = std::from_chars(AId.data(), AId.data() + AId.size(), id);
    // The end test refuses trailing characters. Negative numbers are caught here because DxfAt
    // would take them for "no format" and stay silent.
    if (ec != std::errc() || end != AId.data() + AId.size() || id < 0) {
        Warn(std::string(AWhat) + " differential format \"" + AId + "\" is no index");
        return {};
    }
    return DxfAt(id, AWhat) ? AId : std::string();
}

// ---- Autofilter and sort state ---------------------------------------------------------

void TXLSReadXLSX::ReadSheetAutoFilter(const sml::TCT_AutoFilter& E, TXc12AutoFilter& M) {
    M.Ref = AreaStrToCellArea(E.FRef);
    const auto& columns = E.FFilterColumnVrkList;
    for (int i = 0; i < columns.Count(); ++i) {
        const sml::TCT_FilterColumn& e = *columns[i];
        TXc12FilterColumn& c = *M.FilterColumns().Add();
        // The cap is applied while the value is still unsigned: 4294967295 cast directly would
        // become -1, and here it becomes XLS_MAXCOL. The same pattern guards the other unsigned
        // numbers of this reader.
        c.ColId = static_cast<int32_t>(std::min<uint32_t>(e.FColId, XLS_MAXCOL));
        c.HiddenButton = e.FHiddenButton;
        c.ShowButton = e.FShowButton;
        const sml::TCT_Filters& f = e.FFilters;
        c.Filters.Blank = f.FBlank;
        c.Filters.CalendarType = static_cast<TXc12CalendarType>(f.FCalendarType);
        for (int k = 0; k < f.FFilterVrkList.Count(); ++k)
            c.Filters.Filter.Add(f.FFilterVrkList[k]->FVal);
        for (int k = 0; k < f.FDateGroupItemVrkList.Count(); ++k) {
            const sml::TCT_DateGroupItem& g = *f.FDateGroupItemVrkList[k];
            sml::Carry(g, *c.Filters.DateGroupItems.Add());
        }
        // Assigned records that the element was there. Without it the model could not tell an
        // element holding just default values from a missing one.
        if (e.FTop10.FWasRead) {
            c.Top10.Assigned = true;
            sml::Carry(e.FTop10, c.Top10);
        }
        const auto& custom = e.FCustomFilters.FCustomFilterVrkList;
        // Presence is judged by the conditions, not by the element: custom filters without a
        // condition leave Assigned untouched. The model has two slots, so a third condition would
        // not be taken over, and with a single one Filter2 keeps its initial state.
        if (custom.Count() > 0) {
            c.CustomFilters.Assigned = true;
            c.CustomFilters.And_ = e.FCustomFilters.FAnd;
            c.CustomFilters.Filter1.Operator_ =
                static_cast<TXc12FilterOperator>(custom[0]->FOperator);
            c.CustomFilters.Filter1.Val = custom[0]->FVal;
            if (custom.Count() > 1) {
                c.CustomFilters.Filter2.Operator_ =
                    static_cast<TXc12FilterOperator>(custom[1]->FOperator);
                c.CustomFilters.Filter2.Val = custom[1]->FVal;
            }
        }
        if (e.FDynamicFilter.FWasRead) {
            c.DynamicFilter.Type_ = static_cast<std::uint8_t>(e.FDynamicFilter.FType);
            c.DynamicFilter.Val = e.FDynamicFilter.FVal;
            c.DynamicFilter.MaxVal = e.FDynamicFilter.FMaxVal;
        }
        if (e.FColorFilter.FWasRead) {
            // DXF is null when the id is negative or outside the list; the colour filter itself is
            // still filled in.
            c.ColorFilter.DXF = DxfAt(e.FColorFilter.FDxfId, "Colour filter");
            c.ColorFilter.CellColor = e.FColorFilter.FCellColor;
        }
        if (e.FIconFilter.FWasRead) {
            c.IconFilter.IconSet = static_cast<TXc12IconSetType>(e.FIconFilter.FIconSet);
            c.IconFilter.IconId =
                static_cast<int32_t>(std::min<uint32_t>(e.FIconFilter.FIconId, 255));
        }
    }
    if (E.FSortState.FWasRead) ReadSheetSortState(E.FSortState, M.SortState());
}

// Called for the sheet, for tables and for the state nested in an autofilter. The conditions keep
// the order of the part, which is their sort priority.
void TXLSReadXLSX::ReadSheetSortState(const sml::TCT_SortState& E, TXc12SortState& M) {
    sml::Carry(E, M);
    M.Ref = AreaStrToCellArea(E.FRef);
    for (int i = 0; i < E.FSortConditionVrkList.Count(); ++i) {
        const sml::TCT_SortCondition& e = *E.FSortConditionVrkList[i];
        TXc12SortCondition& c = *M.SortConditions.Add();
        sml::Carry(e, c);
        // Set after Carry so that the checked values stand, whatever Carry has put there: an id
        // outside the list ends as -1, an icon id of 300 as 255.
        c.DxfId = DxfIdAt(e.FDxfId, "Sort condition");
        c.IconId = static_cast<int32_t>(std::min<uint32_t>(e.FIconId, 255));
    }
}

// ---- Conditional formats ---------------------------------------------------------------

void TXLSReadXLSX::ReadSheetCfvo(const sml::TCT_Cfvo& E, TXc12Cfvo& M) {
    // 255 is held apart as "no type", and casting it would give the model a value outside its
    // enumeration. M.Type then keeps the value it was created with.
    if (E.FType != static_cast<sml::TST_CfvoType>(255))
        M.Type = static_cast<TXc12CfvoType>(E.FType);
    sml::Carry(E, M);
}

// Turns one block, a set of areas with its rules, into the model. The rules are added in the order
// read, and each takes over just the visual parts (colour scale, data bar, icon set) whose
// elements were read. The caller has already added M to the sheet.
void TXLSReadXLSX::ReadSheetCondFmt(const sml::TCT_ConditionalFormatting& E,
                                    TXc12ConditionalFormatting& M) {
    M.Pivot = E.FPivot;
    if (!E.FSqref.empty()) M.SQRef.SetDelimitedText(E.FSqref);
    for (int i = 0; i < E.FCfRuleVrkList.Count(); ++i) {
        const sml::TCT_CfRule& e = *E.FCfRuleVrkList[i];
        TXc12CfRule& r = *M.CfRules.Add();
        r.Type_ = static_cast<std::uint8_t>(e.FType);
        // The rule is kept even when its format cannot be found; DXF is then null.
        r.DXF = DxfAt(e.FDxfId, "Conditional format");
        sml::Carry(e, r);
        r.Operator = static_cast<std::uint8_t>(e.FOperator);
        r.TimePeriod = static_cast<std::uint8_t>(e.FTimePeriod);
        // The model's rank is signed, so the cap is the largest 32-bit signed number.
        r.Rank = static_cast<int32_t>(std::min<uint32_t>(e.FRank, 0x7FFFFFFF));
        // Formula slots are numbered 0 to 2. The second bound keeps a fourth formula from reaching
        // SetFormulas with index 3.
        for (std::size_t k = 0; k < e.FFormulaVrkList.size() && k < 3; ++k)
            r.SetFormulas(static_cast<int32_t>(k), e.FFormulaVrkList[k]);
        if (e.FColorScale.FWasRead) {
            // Value objects and colours go into two separate lists that belong together by
            // position, so both loops must keep the order of the part: with three points, colour 1
            // goes with value object 1.
            for (int k = 0; k < e.FColorScale.FCfvoVrkList.Count(); ++k)
                ReadSheetCfvo(*e.FColorScale.FCfvoVrkList[k], *r.ColorScale.Cfvos.Add());
            for (int k = 0; k < e.FColorScale.FColorVrkList.Count(); ++k)
                r.ColorScale.Colors.Add(GetColor(*e.FColorScale.FColorVrkList[k]));
        }
        if (e.FDataBar.FWasRead) {
            // Both lengths are held to at most 100, so 250 becomes 100. No lower bound is needed,
            // the source being unsigned.
            r.DataBar.MinLength =
                static_cast<int32_t>(std::min<uint32_t>(e.FDataBar.FMinLength, 100));
            r.DataBar.MaxLength =
                static_cast<int32_t>(std::min<uint32_t>(e.FDataBar.FMaxLength, 100));
            r.DataBar.ShowValue = e.FDataBar.FShowValue;
            // A data bar has two fixed value objects in the model, unlike the open lists of colour
            // scales and icon sets. The count is tested for each one, so a bar with a single value
            // object leaves Cfvo2 as it was created.
            const auto& cfvos = e.FDataBar.FCfvoVrkList;
            if (cfvos.Count() > 0) ReadSheetCfvo(*cfvos[0], r.DataBar.Cfvo1);
            if (cfvos.Count() > 1) ReadSheetCfvo(*cfvos[1], r.DataBar.Cfvo2);
            if (e.FDataBar.FColor.FWasRead) r.DataBar.Color = GetColor(e.FDataBar.FColor);
        }
        if (e.FIconSet.FWasRead) {
            sml::Carry(e.FIconSet, r.IconSet);
            for (int k = 0; k < e.FIconSet.FCfvoVrkList.Count(); ++k)
                ReadSheetCfvo(*e.FIconSet.FCfvoVrkList[k], *r.IconSet.Cfvos.Add());
        }
        ReadExtensionList(e.FExtLst, r.Extensions);
    }
}

// ---- The sheet's filters, rules and tables ---------------------------------------------

void TXLSReadXLSX::ReadSheetFilters(sml::TCT_Worksheet& AWs) {
    TXc12DataWorksheet& m = *FCurrSheet;
    if (AWs.FAutoFilter.FWasRead) ReadSheetAutoFilter(AWs.FAutoFilter, m.Autofilter());
    if (AWs.FSortState.FWasRead) ReadSheetSortState(AWs.FSortState, m.SortState());
    const auto& views = AWs.FCustomSheetViews.FCustomSheetViewVrkList;
    // View i of the part belongs to view i of the model. The second bound matters when the model
    // holds fewer views than were read.
    for (int i = 0; i < views.Count() && i < m.CustomSheetViews().Count(); ++i)
        if (views[i]->FAutoFilter.FWasRead)
            ReadSheetAutoFilter(views[i]->FAutoFilter, m.CustomSheetViews()[i].AutoFilter);
    const auto& blocks = AWs.FConditionalFormattingVrkList;
    for (int i = 0; i < blocks.Count(); ++i)
        ReadSheetCondFmt(*blocks[i], *m.ConditionalFormatting().AddCF());
    const auto& parts = AWs.FTableParts.FTablePartVrkList;
    for (int i = 0; i < parts.Count(); ++i)
        ReadTable(parts[i]->FR_Id);
}

// ---- Tables ----------------------------------------------------------------------------

void TXLSReadXLSX::ReadTable(const std::string& ARId) {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    std::unique_ptr<rtl::TStream> data;
    try {
        data = opc.ReadTable(ARId);
    } catch (const std::exception& e) {
        Warn(std::string("Table part \"") + ARId + "\" skipped: " + e.what());
        // The guard below does not exist yet at this point, so the table is closed by hand.
        opc.CloseTable();
        return;
    }
    // Closes the package's table on every way out from here, exceptions included. It is declared
    // after data and before doc, so on leaving, doc goes first, then the table is closed, and the
    // stream is freed last.
    struct TClose {
        TOPC_XLSX& Package;
        ~TClose() { Package.CloseTable(); }
    } close{opc};
    std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
    if (data) doc->LoadFromStream(*data);
    const sml::TCT_Table& e = doc->Table();
    TXc12Table& t = *FCurrSheet->Tables().Add();
    // Carry comes first and the checked format ids after it, so that an id outside the list ends
    // as an empty text whatever Carry has copied.
    sml::Carry(e, t);
    t.HeaderRowDxfId = DxfIdText(e.FHeaderRowDxfId, "Table");
    t.DataDxfId = DxfIdText(e.FDataDxfId, "Table");
    t.TotalsRowDxfId = DxfIdText(e.FTotalsRowDxfId, "Table");
    t.HeaderRowBorderDxfId = DxfIdText(e.FHeaderRowBorderDxfId, "Table");
    t.TableBorderDxfId = DxfIdText(e.FTableBorderDxfId, "Table");
    t.TotalsRowBorderDxfId = DxfIdText(e.FTotalsRowBorderDxfId, "Table");
    if (e.FAutoFilter.FWasRead) ReadSheetAutoFilter(e.FAutoFilter, t.AutoFilter());
    if (e.FSortState.FWasRead) ReadSheetSortState(e.FSortState, t.SortState());
    const auto& columns = e.FTableColumns.FTableColumnVrkList;
    for (int i = 0; i < columns.Count(); ++i) {
        const sml::TCT_TableColumn& ce = *columns[i];
        TXc12TableColumn& c = *t.TableColumns().Add();
        sml::Carry(ce, c);
        // Must follow Carry, which fills c.Name with the text still escaped.
        c.Name = TableColumnName(c.Name);
        c.HeaderRowDxfId = DxfIdText(ce.FHeaderRowDxfId, "Table column");
        c.DataDxfId = DxfIdText(ce.FDataDxfId, "Table column");
        c.TotalsRowDxfId = DxfIdText(ce.FTotalsRowDxfId, "Table column");
        // The formula is copied only when its element was read; otherwise the column keeps the
        // empty formula it was created with.
        if (ce.FCalculatedColumnFormula.FWasRead) {
            c.CalculatedColumnFormula.Array_ = ce.FCalculatedColumnFormula.FArray;
            c.CalculatedColumnFormula.Content = ce.FCalculatedColumnFormula.FContent;
        }
        if (ce.FTotalsRowFormula.FWasRead) {
            c.TotalsRowFormula.Array_ = ce.FTotalsRowFormula.FArray;
            c.TotalsRowFormula.Content = ce.FTotalsRowFormula.FContent;
        }
        if (ce.FXmlColumnPr.FWasRead) {
            c.XmlColumnPr.MapId =
                static_cast<int32_t>(std::min<uint32_t>(ce.FXmlColumnPr.FMapId, 0x7FFFFFFF));
            c.XmlColumnPr.Xpath = ce.FXmlColumnPr.FXpath;
            c.XmlColumnPr.Denormalized = ce.FXmlColumnPr.FDenormalized;
            // As with value objects, 255 means that no type was given, and the model's own default
            // stays.
            if (ce.FXmlColumnPr.FXmlDataType != static_cast<sml::TST_XmlDataType>(255))
                c.XmlColumnPr.XmlDataType =
                    static_cast<TXc12XmlDataType>(ce.FXmlColumnPr.FXmlDataType);
        }
    }
    if (e.FTableStyleInfo.FWasRead) sml::Carry(e.FTableStyleInfo, t.TableStyleInfo());
    ReadExtensionList(e.FExtLst, t.Extensions);
    // The parsed document is no longer needed and is freed before the query table is loaded, so
    // the two are not held in memory together. Nothing below may use e or columns, which refer
    // into it.
    doc.reset();
    // This has to happen before the guard closes the table at the end of the method. A null stream
    // means that the table has no query-table part.
    if (std::unique_ptr<rtl::TStream> query = opc.ReadQueryTable())
        t.QueryTable().LoadFromStream(query.get());
}

// ---- External links --------------------------------------------------------------------

namespace {

// A cached cell value by its type and text.
void CachedValue(xlink::TST_ExternalCellType AType, const std::string& AText,
                 TXc12XCellValue& AValue, bool& ABadBoolean) {
    // Both start at the value used for unreadable text, so a bad number is cached as 0 and a bad
    // Boolean as false. ABadBoolean is set but not cleared here, which lets the caller gather it
    // over a whole link and warn once.
    double d = 0;
    bool b = false;
    switch (AType) {
    case xlink::stectB:
        if (!CachedBoolean(AText, b)) ABadBoolean = true;
        AValue.SetAsBoolean(b);
        break;
    case xlink::stectE:
        AValue.SetAsError(ErrorTextToCellError(AText));
        break;
    case xlink::stectStr:
        AValue.SetAsString(AText);
        break;
    case xlink::stectN:
        CachedNumber(AText, d);
        AValue.SetAsFloat(d);
        break;
    default: // shared or inline strings have no place in a cache
        AValue.SetAsNil(true);
    }
}

// Lets DDE values share CachedValue with the cells of external books. Nil has no cell type of its
// own, so it is mapped to stectS, which CachedValue sends to its default branch and stores as nil.
xlink::TST_ExternalCellType DdeCellType(xlink::TST_DdeValueType AType) {
    switch (AType) {
    case xlink::stdvtB:
        return xlink::stectB;
    case xlink::stdvtE:
        return xlink::stectE;
    case xlink::stdvtStr:
        return xlink::stectStr;
    case xlink::stdvtN:
        return xlink::stectN;
    default:
        return xlink::stectS; // nil
    }
}

} // namespace

// A part that cannot be found keeps its place as an empty link: formulas count links by
// position.
void TXLSReadXLSX::ReadXLink(const std::string& ARId) {
    // The link is added before anything can fail, and this is what keeps the positions right: if
    // the second of three parts is missing, the third is still link 3.
    TXc12ExternalLink& link = *FManager.XLinks().Add();
    TOPC_XLSX& opc = FManager.FileData().OPC();
    std::unique_ptr<rtl::TStream> data;
    try {
        data = opc.ReadXLink(ARId);
    } catch (const std::exception& e) {
        Warn(std::string("External link \"") + ARId + "\" kept empty: " + e.what());
        return;
    }
    if (!data) return;
    xlink::TVRKDocXLink doc;
    try {
        doc.LoadFromStream(*data);
    } catch (const std::exception& e) {
        // No return here: what the parser had filled in before the error is still taken over
        // below.
        Warn(std::string("External link \"") + ARId + "\" not read: " + e.what());
    }
    const xlink::TCT_ExternalLink& e = doc.ExternalLink();
    // The link's relationships hang on its own package item, which is found among those of the
    // workbook.
    TOPCItem* part = opc.Workbook() ? opc.Workbook()->Find(ARId) : nullptr;
    // Gives the target of a relationship of the link part, or an empty text when the part, the id
    // or the relationship is missing. A link without a target therefore keeps its names and cached
    // values.
    auto target = [&](const std::string& AId) -> std::string {
        TOPCItem* rel = part && !AId.empty() ? part->Find(AId) : nullptr;
        return rel ? rel->GetTarget() : std::string();
    };
    bool badBoolean = false;
    // A link is one of three kinds; the first one read, in the order book, DDE, OLE, is taken and
    // the others are not looked at.
    if (e.FExternalBook.FWasRead) {
        const xlink::TCT_ExternalBook& b = e.FExternalBook;
        TXc12XExternalBook& m = link.ExternalBook;
        m.Filename = target(b.FR_Id);
        for (int i = 0; i < b.FSheetNames.FSheetNameVrkList.Count(); ++i)
            m.SheetNames.push_back(b.FSheetNames.FSheetNameVrkList[i]->FVal);
        for (int i = 0; i < b.FDefinedNames.FDefinedNameVrkList.Count(); ++i) {
            const xlink::TCT_ExternalDefinedName& n = *b.FDefinedNames.FDefinedNameVrkList[i];
            TXc12XDefinedName& d = *m.DefinedNames.Add();
            d.Name = n.FName;
            d.RefersTo = n.FRefersTo;
            // -1 stands for a name without a sheet id. It cannot collide with a real one, as those
            // read are unsigned and capped at 65535.
            d.SheetId =
                n.FSheetId ? static_cast<int32_t>(std::min<uint32_t>(*n.FSheetId, 0xFFFF)) : -1;
        }
        const auto& sheets = b.FSheetDataSet.FSheetDataVrkList;
        for (int i = 0; i < sheets.Count(); ++i) {
            const xlink::TCT_ExternalSheetData& s = *sheets[i];
            TXc12XSheetData& sd = *m.SheetDataSet.Add();
            sd.SheetId = static_cast<int32_t>(std::min<uint32_t>(s.FSheetId, 0xFFFF));
            sd.RefreshError = s.FRefreshError;
            for (int r = 0; r < s.FRowVrkList.Count(); ++r) {
                const xlink::TCT_ExternalRow& re = *s.FRowVrkList[r];
                TXc12XRow& row = *sd.Add();
                // Rows count from 1 in the part and from 0 in the model: row 5 becomes 4, and the
                // last valid number, XLS_MAXROW + 1, becomes XLS_MAXROW.
                row.Row = re.FR >= 1 && re.FR <= static_cast<uint32_t>(XLS_MAXROW) + 1
                              ? static_cast<int32_t>(re.FR) - 1
                              : 0;
                for (int c = 0; c < re.FCellVrkList.Count(); ++c) {
                    const xlink::TCT_ExternalCell& ce = *re.FCellVrkList[c];
                    TXc12XCell& cell = *row.Add();
                    cell.Row = row.Row;
                    cell.SetCellRef(ce.FR);
                    cell.ValueMetadata =
                        static_cast<int32_t>(std::min<uint32_t>(ce.FVm, 0x7FFFFFFF));
                    // A text cell passes even without read bit 3 and is cached as a text. A cell
                    // of another type without that bit becomes nil, so that a missing number is
                    // not mistaken for 0.
                    if (ce.FRd.test(3) || ce.FT == xlink::stectStr)
                        CachedValue(ce.FT, ce.FV, cell, badBoolean);
                    else
                        cell.SetAsNil(true); // no value: nothing cached
                }
            }
        }
    } else if (e.FDdeLink.FWasRead) {
        const xlink::TCT_DdeLink& d = e.FDdeLink;
        link.DdeLink.DdeService = d.FDdeService;
        link.DdeLink.DdeTopic = d.FDdeTopic;
        for (int i = 0; i < d.FDdeItems.FDdeItemVrkList.Count(); ++i) {
            const xlink::TCT_DdeItem& ie = *d.FDdeItems.FDdeItemVrkList[i];
            TXc12DdeItem& item = *link.DdeLink.Add();
            item.Name = ie.FName;
            item.Ole = ie.FOle;
            item.Advise = ie.FAdvise;
            item.PreferPic = ie.FPreferPic;
            // The two sizes are stored as given, up to 65535. The values themselves follow as one
            // flat list in the order of the part.
            item.Values.Rows = static_cast<int32_t>(std::min<uint32_t>(ie.FValues.FRows, 0xFFFF));
            item.Values.Cols = static_cast<int32_t>(std::min<uint32_t>(ie.FValues.FCols, 0xFFFF));
            for (int k = 0; k < ie.FValues.FValueVrkList.Count(); ++k) {
                const xlink::TCT_DdeValue& v = *ie.FValues.FValueVrkList[k];
                CachedValue(DdeCellType(v.FT), v.FVal, *item.Values.Add(), badBoolean);
            }
        }
    } else if (e.FOleLink.FWasRead) {
        const xlink::TCT_OleLink& o = e.FOleLink;
        link.OleLink.Filename = target(o.FR_Id);
        link.OleLink.ProgId = o.FProgId;
        for (int i = 0; i < o.FOleItems.FOleItemVrkList.Count(); ++i) {
            const xlink::TCT_OleItem& ie = *o.FOleItems.FOleItemVrkList[i];
            TXc12OleItem& item = *link.OleLink.Add();
            item.Name = ie.FName;
            item.Icon = ie.FIcon;
            item.Advice = ie.FAdvise;
            item.PreferPic = ie.FPreferPic;
        }
    }
    // One warning for the whole link, however many of its cells or DDE values were affected.
    if (badBoolean) Warn("External link \"" + ARId + "\": a cached Boolean is no Boolean text");
}

} // namespace xls
