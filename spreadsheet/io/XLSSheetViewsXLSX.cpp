// The sheet part's views and print settings, both ways. Each pair of functions maps one
// element to its model object; the two directions stand next to each other so they stay alike.
#include "spreadsheet/io/XLSSheetViewsXLSX.h"

#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>
#include <cstdint>

namespace xls {

namespace {

constexpr int32_t kPaperA4 = 9;

// The schema leaves an unset axis at 255; the model calls it x12aUnknown.
TXc12Axis AxisOf(sml::TST_Axis A) {
    return A <= sml::staAxisValues ? static_cast<TXc12Axis>(A) : x12aUnknown;
}
sml::TST_Axis AxisOf(TXc12Axis A) {
    return A <= x12aAxisValues ? static_cast<sml::TST_Axis>(A) : static_cast<sml::TST_Axis>(255);
}

uint32_t NonNegative(int32_t A) {
    return static_cast<uint32_t>(std::max(A, 0));
}

} // namespace

// ---- Panes and selections ------------------------------------------------------------------

void ReadSheetPane(const sml::TCT_Pane& E, TXc12Pane& P) {
    P.XSplit = E.FXSplit;
    P.YSplit = E.FYSplit;
    P.TopLeftCell = AreaStrToCellArea(E.FTopLeftCell);
    P.ActivePane = static_cast<TXc12PaneEnum>(E.FActivePane);
    P.State = static_cast<TXc12PaneState>(E.FState);
}

void WriteSheetPane(const TXc12Pane& P, sml::TCT_Pane& E) {
    E.FXSplit = P.XSplit;
    E.FYSplit = P.YSplit;
    E.FTopLeftCell = CellAreaToAreaStr(P.TopLeftCell);
    E.FActivePane = static_cast<sml::TST_Pane>(P.ActivePane);
    E.FState = static_cast<sml::TST_PaneState>(P.State);
}

void ReadSheetSelection(const sml::TCT_Selection& E, TXc12Selection& S) {
    S.Pane = static_cast<TXc12PaneEnum>(E.FPane);
    S.ActiveCell = AreaStrToCellArea(E.FActiveCell);
    S.ActiveCellId = static_cast<int32_t>(E.FActiveCellId);
    if (!E.FSqref.empty()) S.SQRef.SetDelimitedText(E.FSqref);
}

void WriteSheetSelection(const TXc12Selection& S, sml::TCT_Selection& E) {
    E.FPane = static_cast<sml::TST_Pane>(S.Pane);
    E.FActiveCell = CellAreaToAreaStr(S.ActiveCell);
    E.FActiveCellId = NonNegative(S.ActiveCellId);
    if (S.SQRef.Count() > 0) E.FSqref = S.SQRef.DelimitedText();
}

// ---- Pivot selections ----------------------------------------------------------------------

namespace {

void ReadPivotSelection(const sml::TCT_PivotSelection& E, TXc12PivotSelection& S) {
    S.Pane = static_cast<TXc12PaneEnum>(E.FPane);
    S.ShowHeader = E.FShowHeader;
    S.Label_ = E.FLabel;
    S.Data = E.FData;
    S.Extendable = E.FExtendable;
    S.Axis = AxisOf(E.FAxis);
    S.Dimension = static_cast<int32_t>(E.FDimension);
    S.Start = static_cast<int32_t>(E.FStart);
    S.Min = static_cast<int32_t>(E.FMin);
    S.Max = static_cast<int32_t>(E.FMax);
    S.ActiveRow = static_cast<int32_t>(E.FActiveRow);
    S.ActiveCol = static_cast<int32_t>(E.FActiveCol);
    S.PreviousRow = static_cast<int32_t>(E.FPreviousRow);
    S.PreviousCol = static_cast<int32_t>(E.FPreviousCol);
    S.Click = static_cast<int32_t>(E.FClick);
    S.RId = E.FR_Id;
    const sml::TCT_PivotArea& a = E.FPivotArea;
    TXc12PivotArea& m = S.PivotArea;
    m.Field = a.FField;
    m.Type_ = static_cast<TXc12PivotAreaType>(a.FType);
    m.DataOnly = a.FDataOnly;
    m.LabelOnly = a.FLabelOnly;
    m.GrandRow = a.FGrandRow;
    m.GrandCol = a.FGrandCol;
    m.CacheIndex = a.FCacheIndex;
    m.Outline = a.FOutline;
    m.Offset = AreaStrToCellArea(a.FOffset);
    m.CollapsedLevelsAreSubtotals = a.FCollapsedLevelsAreSubtotals;
    m.Axis = AxisOf(a.FAxis);
    m.FieldPosition = static_cast<int32_t>(a.FFieldPosition);
    const auto& refs = a.FReferences.FReferenceVrkList;
    for (int i = 0; i < refs.Count(); ++i) {
        const sml::TCT_PivotAreaReference& r = *refs[i];
        TXc12PivotAreaReference* mr = m.References.Add();
        mr->Field = static_cast<int32_t>(r.FField);
        mr->Selected = r.FSelected;
        mr->ByPosition = r.FByPosition;
        mr->Relative = r.FRelative;
        mr->DefaultSubtotal = r.FDefaultSubtotal;
        mr->SumSubtotal = r.FSumSubtotal;
        mr->CountASubtotal = r.FCountASubtotal;
        mr->AvgSubtotal = r.FAvgSubtotal;
        mr->MaxSubtotal = r.FMaxSubtotal;
        mr->MinSubtotal = r.FMinSubtotal;
        mr->ProductSubtotal = r.FProductSubtotal;
        mr->CountSubtotal = r.FCountSubtotal;
        mr->StdDevSubtotal = r.FStdDevSubtotal;
        mr->StdDevPSubtotal = r.FStdDevPSubtotal;
        mr->VarSubtotal = r.FVarSubtotal;
        mr->VarPSubtotal = r.FVarPSubtotal;
        for (int j = 0; j < r.FXVrkList.Count(); ++j)
            mr->Values.Add(r.FXVrkList[j]->FV);
    }
}

void WritePivotSelection(const TXc12PivotSelection& S, sml::TCT_PivotSelection& E) {
    E.FPane = static_cast<sml::TST_Pane>(S.Pane);
    E.FShowHeader = S.ShowHeader;
    E.FLabel = S.Label_;
    E.FData = S.Data;
    E.FExtendable = S.Extendable;
    E.FAxis = AxisOf(S.Axis);
    E.FDimension = NonNegative(S.Dimension);
    E.FStart = NonNegative(S.Start);
    E.FMin = NonNegative(S.Min);
    E.FMax = NonNegative(S.Max);
    E.FActiveRow = NonNegative(S.ActiveRow);
    E.FActiveCol = NonNegative(S.ActiveCol);
    E.FPreviousRow = NonNegative(S.PreviousRow);
    E.FPreviousCol = NonNegative(S.PreviousCol);
    E.FClick = NonNegative(S.Click);
    E.FR_Id = S.RId;
    const TXc12PivotArea& m = S.PivotArea;
    sml::TCT_PivotArea& a = E.FPivotArea;
    a.FField = m.Field;
    a.FType = static_cast<sml::TST_PivotAreaType>(m.Type_);
    a.FDataOnly = m.DataOnly;
    a.FLabelOnly = m.LabelOnly;
    a.FGrandRow = m.GrandRow;
    a.FGrandCol = m.GrandCol;
    a.FCacheIndex = m.CacheIndex;
    a.FOutline = m.Outline;
    a.FOffset = CellAreaToAreaStr(m.Offset);
    a.FCollapsedLevelsAreSubtotals = m.CollapsedLevelsAreSubtotals;
    a.FAxis = AxisOf(m.Axis);
    a.FFieldPosition = NonNegative(m.FieldPosition);
    for (const auto& mr : m.References) {
        sml::TCT_PivotAreaReference* r = a.FReferences.FReferenceVrkList.Add();
        r->FField = NonNegative(mr->Field);
        r->FSelected = mr->Selected;
        r->FByPosition = mr->ByPosition;
        r->FRelative = mr->Relative;
        r->FDefaultSubtotal = mr->DefaultSubtotal;
        r->FSumSubtotal = mr->SumSubtotal;
        r->FCountASubtotal = mr->CountASubtotal;
        r->FAvgSubtotal = mr->AvgSubtotal;
        r->FMaxSubtotal = mr->MaxSubtotal;
        r->FMinSubtotal = mr->MinSubtotal;
        r->FProductSubtotal = mr->ProductSubtotal;
        r->FCountSubtotal = mr->CountSubtotal;
        r->FStdDevSubtotal = mr->StdDevSubtotal;
        r->FStdDevPSubtotal = mr->StdDevPSubtotal;
        r->FVarSubtotal = mr->VarSubtotal;
        r->FVarPSubtotal = mr->VarPSubtotal;
        for (int32_t j = 0; j < mr->Values.Count(); ++j) {
            sml::TCT_Index* x = r->FXVrkList.Add();
            x->FV = mr->Values.Items(j);
        }
    }
}

} // namespace

// ---- Sheet views ---------------------------------------------------------------------------

void ReadSheetView(const sml::TCT_SheetViews& E, TXc12SheetViews& AViews) {
    AViews.Clear();
    const auto& list = E.FSheetViewVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_SheetView& e = *list[i];
        TXc12SheetView* v = AViews.Add();
        v->WindowProtection = e.FWindowProtection;
        v->ShowFormulas = e.FShowFormulas;
        v->ShowGridLines = e.FShowGridLines;
        v->ShowRowColHeaders = e.FShowRowColHeaders;
        v->ShowZeros = e.FShowZeros;
        v->RightToLeft = e.FRightToLeft;
        v->TabSelected = e.FTabSelected;
        v->ShowRuler = e.FShowRuler;
        v->ShowOutlineSymbols = e.FShowOutlineSymbols;
        v->DefaultGridColor = e.FDefaultGridColor;
        v->ShowWhiteSpace = e.FShowWhiteSpace;
        v->View = static_cast<TXc12SheetViewType>(e.FView);
        v->TopLeftCell = AreaStrToCellArea(e.FTopLeftCell);
        v->ColorId = static_cast<int32_t>(e.FColorId);
        v->ZoomScale = static_cast<int32_t>(e.FZoomScale);
        v->ZoomScaleNormal = static_cast<int32_t>(e.FZoomScaleNormal);
        v->ZoomScaleSheetLayoutView = static_cast<int32_t>(e.FZoomScaleSheetLayoutView);
        v->ZoomScalePageLayoutView = static_cast<int32_t>(e.FZoomScalePageLayoutView);
        v->WorkbookViewId = static_cast<int32_t>(e.FWorkbookViewId);
        if (e.FPane.FWasRead) ReadSheetPane(e.FPane, v->Pane);
        for (int j = 0; j < e.FSelectionVrkList.Count(); ++j)
            ReadSheetSelection(*e.FSelectionVrkList[j], *v->Selection.Add());
        for (int j = 0; j < e.FPivotSelectionVrkList.Count(); ++j)
            ReadPivotSelection(*e.FPivotSelectionVrkList[j], *v->PivotSelection.Add());
    }
}

void WriteSheetViews(const TXc12SheetViews& AViews, sml::TCT_SheetViews& E) {
    for (const auto& v : AViews) {
        sml::TCT_SheetView* e = E.FSheetViewVrkList.Add();
        e->FWindowProtection = v->WindowProtection;
        e->FShowFormulas = v->ShowFormulas;
        e->FShowGridLines = v->ShowGridLines;
        e->FShowRowColHeaders = v->ShowRowColHeaders;
        e->FShowZeros = v->ShowZeros;
        e->FRightToLeft = v->RightToLeft;
        e->FTabSelected = v->TabSelected;
        e->FShowRuler = v->ShowRuler;
        e->FShowOutlineSymbols = v->ShowOutlineSymbols;
        e->FDefaultGridColor = v->DefaultGridColor;
        e->FShowWhiteSpace = v->ShowWhiteSpace;
        e->FView = static_cast<sml::TST_SheetViewType>(v->View);
        e->FTopLeftCell = CellAreaToAreaStr(v->TopLeftCell);
        e->FColorId = NonNegative(v->ColorId);
        e->FZoomScale = NonNegative(v->ZoomScale);
        e->FZoomScaleNormal = NonNegative(v->ZoomScaleNormal);
        e->FZoomScaleSheetLayoutView = NonNegative(v->ZoomScaleSheetLayoutView);
        e->FZoomScalePageLayoutView = NonNegative(v->ZoomScalePageLayoutView);
        e->FWorkbookViewId = NonNegative(v->WorkbookViewId);
        WriteSheetPane(v->Pane, e->FPane);
        for (const auto& s : v->Selection)
            WriteSheetSelection(*s, *e->FSelectionVrkList.Add());
        for (const auto& s : v->PivotSelection)
            WritePivotSelection(*s, *e->FPivotSelectionVrkList.Add());
    }
}

// ---- Print settings ------------------------------------------------------------------------

void ReadSheetPrintOptions(const sml::TCT_PrintOptions& E, TXc12PrintOptions& O) {
    O.HorizontalCentered = E.FHorizontalCentered;
    O.VerticalCentered = E.FVerticalCentered;
    O.Headings = E.FHeadings;
    O.GridLines = E.FGridLines;
    O.GridLinesSet = E.FGridLinesSet;
}

void WriteSheetPrintOptions(const TXc12PrintOptions& O, sml::TCT_PrintOptions& E) {
    E.FHorizontalCentered = O.HorizontalCentered;
    E.FVerticalCentered = O.VerticalCentered;
    E.FHeadings = O.Headings;
    E.FGridLines = O.GridLines;
    E.FGridLinesSet = O.GridLinesSet;
}

void ReadSheetPageMargins(const sml::TCT_PageMargins& E, TXc12PageMargins& M) {
    M.Left = E.FLeft;
    M.Right = E.FRight;
    M.Top = E.FTop;
    M.Bottom = E.FBottom;
    M.Header = E.FHeader;
    M.Footer = E.FFooter;
}

void WriteSheetPageMargins(const TXc12PageMargins& M, sml::TCT_PageMargins& E) {
    E.FLeft = M.Left;
    E.FRight = M.Right;
    E.FTop = M.Top;
    E.FBottom = M.Bottom;
    E.FHeader = M.Header;
    E.FFooter = M.Footer;
    // Margins of 0 are margins too: without the element a reader takes its own defaults.
    for (std::size_t i = 0; i < 6; ++i)
        E.FRd.set(i);
}

void ReadSheetPageSetup(const sml::TCT_PageSetup& E, TXc12PageSetup& P) {
    P.PaperSize = static_cast<int32_t>(E.FPaperSize);
    P.Scale = static_cast<int32_t>(E.FScale);
    P.FirstPageNumber = static_cast<int32_t>(E.FFirstPageNumber);
    P.FitToWidth = static_cast<int32_t>(E.FFitToWidth);
    P.FitToHeight = static_cast<int32_t>(E.FFitToHeight);
    P.PageOrder = static_cast<TXc12PageOrder>(E.FPageOrder);
    P.Orientation = static_cast<TXc12Orientation>(E.FOrientation);
    P.UsePrinterDefaults = E.FUsePrinterDefaults;
    P.BlackAndWhite = E.FBlackAndWhite;
    P.Draft = E.FDraft;
    P.CellComments = static_cast<TXc12CellComments>(E.FCellComments);
    P.UseFirstPageNumber = E.FUseFirstPageNumber;
    P.Errors = static_cast<TXc12PrintError>(E.FErrors);
    P.HorizontalDpi = static_cast<int32_t>(E.FHorizontalDpi);
    P.VerticalDpi = static_cast<int32_t>(E.FVerticalDpi);
    P.Copies = static_cast<int32_t>(E.FCopies);
}

void WriteSheetPageSetup(const TXc12PageSetup& P, sml::TCT_PageSetup& E) {
    E.FPaperSize = P.PaperSize > 0 ? static_cast<uint32_t>(P.PaperSize) : kPaperA4;
    E.FScale = NonNegative(P.Scale);
    E.FFirstPageNumber = NonNegative(P.FirstPageNumber);
    E.FFitToWidth = NonNegative(P.FitToWidth);
    E.FFitToHeight = NonNegative(P.FitToHeight);
    E.FPageOrder = static_cast<sml::TST_PageOrder>(P.PageOrder);
    E.FOrientation = static_cast<sml::TST_Orientation>(P.Orientation);
    E.FUsePrinterDefaults = P.UsePrinterDefaults;
    E.FBlackAndWhite = P.BlackAndWhite;
    E.FDraft = P.Draft;
    E.FCellComments = static_cast<sml::TST_CellComments>(P.CellComments);
    E.FUseFirstPageNumber = P.UseFirstPageNumber;
    E.FErrors = static_cast<sml::TST_PrintError>(P.Errors);
    E.FHorizontalDpi = NonNegative(P.HorizontalDpi);
    E.FVerticalDpi = NonNegative(P.VerticalDpi);
    E.FCopies = NonNegative(P.Copies);
}

void ReadSheetHeaderFooter(const sml::TCT_HeaderFooter& E, TXc12HeaderFooter& H) {
    H.DifferentOddEven = E.FDifferentOddEven;
    H.DifferentFirst = E.FDifferentFirst;
    H.ScaleWithDoc = E.FScaleWithDoc;
    H.AlignWithMargins = E.FAlignWithMargins;
    H.OddHeader = E.FOddHeader;
    H.OddFooter = E.FOddFooter;
    H.EvenHeader = E.FEvenHeader;
    H.EvenFooter = E.FEvenFooter;
    H.FirstHeader = E.FFirstHeader;
    H.FirstFooter = E.FFirstFooter;
}

void WriteSheetHeaderFooter(const TXc12HeaderFooter& H, sml::TCT_HeaderFooter& E) {
    E.FDifferentOddEven = H.DifferentOddEven;
    E.FDifferentFirst = H.DifferentFirst;
    E.FScaleWithDoc = H.ScaleWithDoc;
    E.FAlignWithMargins = H.AlignWithMargins;
    E.FOddHeader = H.OddHeader;
    E.FOddFooter = H.OddFooter;
    E.FEvenHeader = H.EvenHeader;
    E.FEvenFooter = H.EvenFooter;
    E.FFirstHeader = H.FirstHeader;
    E.FFirstFooter = H.FirstFooter;
}

void ReadSheetPageBreak(const sml::TCT_PageBreak& E, TXc12PageBreaks& B) {
    for (int i = 0; i < E.FBrkVrkList.Count(); ++i) {
        const sml::TCT_Break& e = *E.FBrkVrkList[i];
        TXc12Break* b = B.Add();
        b->Id = static_cast<int32_t>(e.FId);
        b->Min = static_cast<int32_t>(e.FMin);
        b->Max = static_cast<int32_t>(e.FMax);
        b->Man = e.FMan;
        b->Pt = e.FPt;
    }
}

void WriteSheetPageBreak(const TXc12PageBreaks& B, sml::TCT_PageBreak& E) {
    E.FManualBreakCount = 0;
    for (const auto& b : B) {
        sml::TCT_Break* e = E.FBrkVrkList.Add();
        e->FId = NonNegative(b->Id);
        e->FMin = NonNegative(b->Min);
        e->FMax = NonNegative(b->Max);
        e->FMan = b->Man;
        e->FPt = b->Pt;
        if (b->Man) ++E.FManualBreakCount;
    }
    E.FCount = static_cast<uint32_t>(B.Count());
}

// ---- Custom views --------------------------------------------------------------------------

void ReadSheetCustomSheetViews(const sml::TCT_CustomSheetViews& E, TXc12CustomSheetViews& AViews) {
    const auto& list = E.FCustomSheetViewVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_CustomSheetView& e = *list[i];
        TXc12CustomSheetView* v = AViews.Add();
        v->GUID = e.FGuid;
        v->Scale = static_cast<int32_t>(e.FScale);
        v->ColorId = static_cast<int32_t>(e.FColorId);
        v->ShowPageBreaks = e.FShowPageBreaks;
        v->ShowFormulas = e.FShowFormulas;
        v->ShowGridLines = e.FShowGridLines;
        v->ShowRowCol = e.FShowRowCol;
        v->OutlineSymbols = e.FOutlineSymbols;
        v->ZeroValues = e.FZeroValues;
        v->FitToPage = e.FFitToPage;
        v->PrintArea = e.FPrintArea;
        v->Filter = e.FFilter;
        v->ShowAutoFilter = e.FShowAutoFilter;
        v->HiddenRows = e.FHiddenRows;
        v->HiddenColumns = e.FHiddenColumns;
        v->State = static_cast<TXc12SheetState>(e.FState);
        v->FilterUnique = e.FFilterUnique;
        v->View = static_cast<TXc12SheetViewType>(e.FView);
        v->ShowRuler = e.FShowRuler;
        v->TopLeftCell = AreaStrToCellArea(e.FTopLeftCell);
        if (e.FPane.FWasRead) ReadSheetPane(e.FPane, v->Pane);
        if (e.FSelection.FWasRead) ReadSheetSelection(e.FSelection, v->Selection);
        ReadSheetPageBreak(e.FRowBreaks, v->RowBreaks);
        ReadSheetPageBreak(e.FColBreaks, v->ColBreaks);
        if (e.FPageMargins.FWasRead) ReadSheetPageMargins(e.FPageMargins, v->PageMargins);
        if (e.FPrintOptions.FWasRead) ReadSheetPrintOptions(e.FPrintOptions, v->PrintOptions);
        if (e.FPageSetup.FWasRead) ReadSheetPageSetup(e.FPageSetup, v->PageSetup);
        if (e.FHeaderFooter.FWasRead) ReadSheetHeaderFooter(e.FHeaderFooter, v->HeaderFooter);
    }
}

void WriteSheetCustomSheetViews(const TXc12CustomSheetViews& AViews, sml::TCT_CustomSheetViews& E) {
    for (const auto& v : AViews) {
        sml::TCT_CustomSheetView* e = E.FCustomSheetViewVrkList.Add();
        e->FGuid = v->GUID;
        e->FScale = NonNegative(v->Scale);
        e->FColorId = NonNegative(v->ColorId);
        e->FShowPageBreaks = v->ShowPageBreaks;
        e->FShowFormulas = v->ShowFormulas;
        e->FShowGridLines = v->ShowGridLines;
        e->FShowRowCol = v->ShowRowCol;
        e->FOutlineSymbols = v->OutlineSymbols;
        e->FZeroValues = v->ZeroValues;
        e->FFitToPage = v->FitToPage;
        e->FPrintArea = v->PrintArea;
        e->FFilter = v->Filter;
        e->FShowAutoFilter = v->ShowAutoFilter;
        e->FHiddenRows = v->HiddenRows;
        e->FHiddenColumns = v->HiddenColumns;
        e->FState = static_cast<sml::TST_SheetState>(v->State);
        e->FFilterUnique = v->FilterUnique;
        e->FView = static_cast<sml::TST_SheetViewType>(v->View);
        e->FShowRuler = v->ShowRuler;
        e->FTopLeftCell = CellAreaToAreaStr(v->TopLeftCell);
        WriteSheetPane(v->Pane, e->FPane);
        WriteSheetSelection(v->Selection, e->FSelection);
        if (v->RowBreaks.Count() > 0) WriteSheetPageBreak(v->RowBreaks, e->FRowBreaks);
        if (v->ColBreaks.Count() > 0) WriteSheetPageBreak(v->ColBreaks, e->FColBreaks);
        WriteSheetPageMargins(v->PageMargins, e->FPageMargins);
        WriteSheetPrintOptions(v->PrintOptions, e->FPrintOptions);
        WriteSheetPageSetup(v->PageSetup, e->FPageSetup);
        WriteSheetHeaderFooter(v->HeaderFooter, e->FHeaderFooter);
    }
}

// ---- Smart tags ----------------------------------------------------------------------------

void ReadSheetSmartTags(const sml::TCT_SmartTags& E, TXc12SmartTags& ATags) {
    const auto& cells = E.FCellSmartTagsVrkList;
    for (int i = 0; i < cells.Count(); ++i) {
        const sml::TCT_CellSmartTags& c = *cells[i];
        TXc12CellSmartTags* mc = ATags.Add();
        mc->Ref.SetAsString(c.FR);
        for (int j = 0; j < c.FCellSmartTagVrkList.Count(); ++j) {
            const sml::TCT_CellSmartTag& t = *c.FCellSmartTagVrkList[j];
            TXc12CellSmartTag* mt = mc->Add();
            mt->Type_ = static_cast<int32_t>(t.FType);
            mt->Deleted = t.FDeleted;
            mt->XmlBased = t.FXmlBased;
            for (int k = 0; k < t.FCellSmartTagPrVrkList.Count(); ++k) {
                TXc12CellSmartTagPr* p = mt->Add();
                p->Key = t.FCellSmartTagPrVrkList[k]->FKey;
                p->Val = t.FCellSmartTagPrVrkList[k]->FVal;
            }
        }
    }
}

void WriteSheetSmartTags(const TXc12SmartTags& ATags, sml::TCT_SmartTags& E) {
    for (const auto& mc : ATags) {
        sml::TCT_CellSmartTags* c = E.FCellSmartTagsVrkList.Add();
        c->FR = mc->Ref.AsString();
        for (const auto& mt : *mc) {
            sml::TCT_CellSmartTag* t = c->FCellSmartTagVrkList.Add();
            t->FType = NonNegative(mt->Type_);
            t->FDeleted = mt->Deleted;
            t->FXmlBased = mt->XmlBased;
            for (const auto& p : *mt) {
                sml::TCT_CellSmartTagPr* e = t->FCellSmartTagPrVrkList.Add();
                e->FKey = p->Key;
                e->FVal = p->Val;
            }
        }
    }
}

void ReadWebPublishItems(const sml::TCT_WebPublishItems& AElement, TXc12WebPublishItems& AItems) {
    const auto& items = AElement.FWebPublishItemVrkList;
    for (int i = 0; i < items.Count(); ++i) {
        const sml::TCT_WebPublishItem& w = *items[i];
        TXc12WebPublishItem* p = AItems.Add();
        p->Id = static_cast<int32_t>(w.FId);
        p->DivId = w.FDivId;
        p->SourceType = static_cast<TXc12WebSourceType>(w.FSourceType);
        p->SourceRef.SetAsString(w.FSourceRef);
        p->SourceObject = w.FSourceObject;
        p->DestinationFile = w.FDestinationFile;
        p->Title = w.FTitle;
        p->AutoRepublish = w.FAutoRepublish;
    }
}

void WriteWebPublishItems(const TXc12WebPublishItems& AItems, sml::TCT_WebPublishItems& AElement) {
    for (const auto& w : AItems) {
        sml::TCT_WebPublishItem* x = AElement.FWebPublishItemVrkList.Add();
        x->FId = static_cast<uint32_t>(std::max(w->Id, 0));
        x->FDivId = w->DivId;
        x->FSourceType = static_cast<sml::TST_WebSourceType>(w->SourceType);
        x->FSourceRef = w->SourceRef.AsString();
        x->FSourceObject = w->SourceObject;
        x->FDestinationFile = w->DestinationFile;
        x->FTitle = w->Title;
        x->FAutoRepublish = w->AutoRepublish;
    }
    AElement.FCount = static_cast<uint32_t>(AElement.FWebPublishItemVrkList.Count());
}

} // namespace xls
