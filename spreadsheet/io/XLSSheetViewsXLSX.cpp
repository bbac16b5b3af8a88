// The sheet part's views and print settings, both ways. Each pair of functions maps one
// element to its model object; the two directions stand next to each other so they stay alike.
#include "spreadsheet/io/XLSSheetViewsXLSX.h"

#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/sml/SmlModel.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>
#include <cstdint>

namespace xls {

namespace {

// The schema leaves an unset axis at 255; the model calls it x12aUnknown.
TXc12Axis AxisOf(sml::TST_Axis A) {
    // Converts by position, which holds only while both enums list the axes in the same order.
    // Values up to staAxisValues keep their number; anything above, the schema's 255 included,
    // becomes x12aUnknown.
    return A <= sml::staAxisValues ? static_cast<TXc12Axis>(A) : x12aUnknown;
}
sml::TST_Axis AxisOf(TXc12Axis A) {
    // The way back must end at 255 again, not at the number x12aUnknown happens to have, or an
    // axis that was unset when read would not be unset when written.
    return A <= x12aAxisValues ? static_cast<sml::TST_Axis>(A) : static_cast<sml::TST_Axis>(255);
}

uint32_t NonNegative(int32_t A) {
    // Clamps before the cast, because -1 cast directly would come out as 4294967295.
    return static_cast<uint32_t>(std::max(A, 0));
}

} // namespace

// ---- Panes and selections ------------------------------------------------------------------

void ReadSheetPane(const sml::TCT_Pane& E, TXc12Pane& P) {
    sml::Carry(E, P);
}

void WriteSheetPane(const TXc12Pane& P, sml::TCT_Pane& E) {
    sml::Put(P, E);
}

void ReadSheetSelection(const sml::TCT_Selection& E, TXc12Selection& S) {
    sml::Carry(E, S);
    // The reference text has to be parsed into areas, so it is handled apart from the plain
    // values. An empty text is not parsed and leaves SQRef as the caller passed it in.
    if (!E.FSqref.empty()) S.SQRef.SetDelimitedText(E.FSqref);
}

void WriteSheetSelection(const TXc12Selection& S, sml::TCT_Selection& E) {
    sml::Put(S, E);
    // With no areas FSqref is not assigned, so an element reused without clearing would keep its
    // old reference.
    if (S.SQRef.Count() > 0) E.FSqref = S.SQRef.DelimitedText();
}

// ---- Pivot selections ----------------------------------------------------------------------

namespace {

void ReadPivotSelection(const sml::TCT_PivotSelection& E, TXc12PivotSelection& S) {
    sml::Carry(E, S);
    // The unset value differs between the two enums, so both axes, here and in the pivot area
    // below, go through AxisOf.
    S.Axis = AxisOf(E.FAxis);
    const sml::TCT_PivotArea& a = E.FPivotArea;
    TXc12PivotArea& m = S.PivotArea;
    sml::Carry(a, m);
    m.Axis = AxisOf(a.FAxis);
    const auto& refs = a.FReferences.FReferenceVrkList;
    // References are appended to the area without clearing it. That suits ReadSheetView, which
    // passes in a newly added selection.
    for (int i = 0; i < refs.Count(); ++i) {
        const sml::TCT_PivotAreaReference& r = *refs[i];
        TXc12PivotAreaReference* mr = m.References.Add();
        sml::Carry(r, *mr);
        // The schema wraps each number in an element of its own; the model keeps the bare numbers
        // in the same order.
        for (int j = 0; j < r.FXVrkList.Count(); ++j)
            mr->Values.Add(r.FXVrkList[j]->FV);
    }
}

void WritePivotSelection(const TXc12PivotSelection& S, sml::TCT_PivotSelection& E) {
    sml::Put(S, E);
    E.FAxis = AxisOf(S.Axis);
    const TXc12PivotArea& m = S.PivotArea;
    sml::TCT_PivotArea& a = E.FPivotArea;
    sml::Put(m, a);
    a.FAxis = AxisOf(m.Axis);
    // Mirrors the reading loops, so references and their values go out in the order they were
    // read.
    for (const auto& mr : m.References) {
        sml::TCT_PivotAreaReference* r = a.FReferences.FReferenceVrkList.Add();
        sml::Put(*mr, *r);
        for (int32_t j = 0; j < mr->Values.Count(); ++j) {
            sml::TCT_Index* x = r->FXVrkList.Add();
            x->FV = mr->Values.Items(j);
        }
    }
}

} // namespace

// ---- Sheet views ---------------------------------------------------------------------------

void ReadSheetView(const sml::TCT_SheetViews& E, TXc12SheetViews& AViews) {
    // Reading replaces what the model held, including any view it started with; without this a
    // second read would double the views.
    AViews.Clear();
    const auto& list = E.FSheetViewVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_SheetView& e = *list[i];
        TXc12SheetView* v = AViews.Add();
        sml::Carry(e, *v);
        // The entry is added first and then filled in place, so the model's selections stand in
        // file order.
        for (int j = 0; j < e.FSelectionVrkList.Count(); ++j)
            ReadSheetSelection(*e.FSelectionVrkList[j], *v->Selection.Add());
        for (int j = 0; j < e.FPivotSelectionVrkList.Count(); ++j)
            ReadPivotSelection(*e.FPivotSelectionVrkList[j], *v->PivotSelection.Add());
    }
}

void WriteSheetViews(const TXc12SheetViews& AViews, sml::TCT_SheetViews& E) {
    // Appends to the element's list and does not empty it, so the caller must pass a cleared
    // element.
    for (const auto& v : AViews) {
        sml::TCT_SheetView* e = E.FSheetViewVrkList.Add();
        sml::Put(*v, *e);
        for (const auto& s : v->Selection)
            WriteSheetSelection(*s, *e->FSelectionVrkList.Add());
        for (const auto& s : v->PivotSelection)
            WritePivotSelection(*s, *e->FPivotSelectionVrkList.Add());
    }
}

// ---- Print settings ------------------------------------------------------------------------

void ReadSheetPrintOptions(const sml::TCT_PrintOptions& E, TXc12PrintOptions& O) {
    sml::Carry(E, O);
}

void WriteSheetPrintOptions(const TXc12PrintOptions& O, sml::TCT_PrintOptions& E) {
    sml::Put(O, E);
}

void ReadSheetPageMargins(const sml::TCT_PageMargins& E, TXc12PageMargins& M) {
    sml::Carry(E, M);
}

void WriteSheetPageMargins(const TXc12PageMargins& M, sml::TCT_PageMargins& E) {
    // The loop below marks the six margins as present whatever their values, so the result does
    // not depend on what Put makes of a 0.
    sml::Put(M, E);
    // Margins of 0 are margins too: without the element a reader takes its own defaults.
    for (std::size_t i = 0; i < 6; ++i)
        E.FRd.set(i);
}

void ReadSheetPageSetup(const sml::TCT_PageSetup& E, TXc12PageSetup& P) {
    sml::Carry(E, P);
    // The size is unsigned in the schema and signed in the model. One above 2147483647 turns
    // negative here, and WriteSheetPageSetup then puts it out as 0.
    P.PaperSize = static_cast<int32_t>(E.FPaperSize);
}

void WriteSheetPageSetup(const TXc12PageSetup& P, sml::TCT_PageSetup& E) {
    sml::Put(P, E);
    // A negative size becomes 0 instead of wrapping round to a huge unsigned number.
    E.FPaperSize = static_cast<uint32_t>(std::max(P.PaperSize, 0));
}

void ReadSheetHeaderFooter(const sml::TCT_HeaderFooter& E, TXc12HeaderFooter& H) {
    sml::Carry(E, H);
}

void WriteSheetHeaderFooter(const TXc12HeaderFooter& H, sml::TCT_HeaderFooter& E) {
    sml::Put(H, E);
}

void ReadSheetPageBreak(const sml::TCT_PageBreak& E, TXc12PageBreaks& B) {
    // Goes by the breaks actually in the list; the counts stored in the element are not consulted.
    for (int i = 0; i < E.FBrkVrkList.Count(); ++i)
        sml::Carry(*E.FBrkVrkList[i], *B.Add());
}

void WriteSheetPageBreak(const TXc12PageBreaks& B, sml::TCT_PageBreak& E) {
    // Starts from 0 because the loop increments it. Three breaks of which two are manual give a
    // manual count of 2 and a count of 3.
    E.FManualBreakCount = 0;
    for (const auto& b : B) {
        sml::Put(*b, *E.FBrkVrkList.Add());
        if (b->Man) ++E.FManualBreakCount;
    }
    E.FCount = static_cast<uint32_t>(B.Count());
}

// ---- Custom views --------------------------------------------------------------------------

void ReadSheetCustomSheetViews(const sml::TCT_CustomSheetViews& E, TXc12CustomSheetViews& AViews) {
    const auto& list = E.FCustomSheetViewVrkList;
    // Unlike ReadSheetView this adds to the views already there, so reading twice into one model
    // doubles them.
    for (int i = 0; i < list.Count(); ++i) {
        const sml::TCT_CustomSheetView& e = *list[i];
        TXc12CustomSheetView* v = AViews.Add();
        sml::Carry(e, *v);
        // FWasRead tells an absent child element from one that was read. For an absent one the new
        // view keeps the values it was created with.
        if (e.FSelection.FWasRead) ReadSheetSelection(e.FSelection, v->Selection);
        // Breaks need no such check: an absent element has an empty list, and the loop adds
        // nothing.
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
        sml::Put(*v, *e);
        WriteSheetSelection(v->Selection, e->FSelection);
        // With no breaks the element is left untouched, counts included.
        if (v->RowBreaks.Count() > 0) WriteSheetPageBreak(v->RowBreaks, e->FRowBreaks);
        if (v->ColBreaks.Count() > 0) WriteSheetPageBreak(v->ColBreaks, e->FColBreaks);
        // Since WriteSheetPageMargins marks all six values, a custom view that was read without
        // margins is written with those of its model object.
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
        // The model nests lists directly: the cell entry is itself the list of its tags, and a tag
        // is itself the list of its properties. Hence the Add calls on mc and mt.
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
            // A negative type in the model goes out as 0.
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
        sml::Carry(w, *p);
        // The text is handed over even when it is empty, unlike the sqref in ReadSheetSelection.
        p->SourceRef.SetAsString(w.FSourceRef);
    }
}

void WriteWebPublishItems(const TXc12WebPublishItems& AItems, sml::TCT_WebPublishItems& AElement) {
    for (const auto& w : AItems) {
        sml::TCT_WebPublishItem* x = AElement.FWebPublishItemVrkList.Add();
        sml::Put(*w, *x);
        x->FSourceRef = w->SourceRef.AsString();
    }
    // Taken after the loop from the element's own list, so the count matches what that list holds
    // even if it was not empty at the start.
    AElement.FCount = static_cast<uint32_t>(AElement.FWebPublishItemVrkList.Count());
}

} // namespace xls
