// The sheet part's views and print settings, both ways: sheet views with panes, selections and
// pivot selections, custom views, print options, margins, page setup, header and footer, page
// breaks and cell smart tags. Values are copied one to one, enumerations by position (the
// schema and the model list them in the same order); reference texts become cell areas and
// back. The element classes leave out what equals its default.
#pragma once

#include "spreadsheet/model/Xc12SheetView5.h"

namespace sml {
class TCT_SheetViews;
class TCT_CustomSheetViews;
class TCT_Pane;
class TCT_Selection;
class TCT_PrintOptions;
class TCT_PageMargins;
class TCT_PageSetup;
class TCT_HeaderFooter;
class TCT_PageBreak;
class TCT_SmartTags;
class TCT_WebPublishItems;
} // namespace sml

namespace xls {

// Reading: the model lists are replaced (views) or appended to (custom views, breaks, tags).
void ReadSheetView(const sml::TCT_SheetViews& AElement, TXc12SheetViews& AViews);
void ReadSheetPane(const sml::TCT_Pane& AElement, TXc12Pane& APane);
void ReadSheetSelection(const sml::TCT_Selection& AElement, TXc12Selection& ASelection);
void ReadSheetCustomSheetViews(const sml::TCT_CustomSheetViews& AElement,
                               TXc12CustomSheetViews& AViews);
void ReadSheetPrintOptions(const sml::TCT_PrintOptions& AElement, TXc12PrintOptions& AOptions);
void ReadSheetPageMargins(const sml::TCT_PageMargins& AElement, TXc12PageMargins& AMargins);
// Every value but the printer settings, which the package reader loads.
void ReadSheetPageSetup(const sml::TCT_PageSetup& AElement, TXc12PageSetup& ASetup);
void ReadSheetHeaderFooter(const sml::TCT_HeaderFooter& AElement, TXc12HeaderFooter& AHF);
void ReadSheetPageBreak(const sml::TCT_PageBreak& AElement, TXc12PageBreaks& ABreaks);
void ReadSheetSmartTags(const sml::TCT_SmartTags& AElement, TXc12SmartTags& ATags);
// Appended to the list.
void ReadWebPublishItems(const sml::TCT_WebPublishItems& AElement, TXc12WebPublishItems& AItems);

// Writing into cleared elements.
void WriteSheetViews(const TXc12SheetViews& AViews, sml::TCT_SheetViews& AElement);
void WriteSheetPane(const TXc12Pane& APane, sml::TCT_Pane& AElement);
void WriteSheetSelection(const TXc12Selection& ASelection, sml::TCT_Selection& AElement);
void WriteSheetCustomSheetViews(const TXc12CustomSheetViews& AViews,
                                sml::TCT_CustomSheetViews& AElement);
void WriteSheetPrintOptions(const TXc12PrintOptions& AOptions, sml::TCT_PrintOptions& AElement);
// All six margins, when any of them is not 0.
void WriteSheetPageMargins(const TXc12PageMargins& AMargins, sml::TCT_PageMargins& AElement);
// Every value but r:id. A paper size of 0, which no reader knows, is written as A4 (9).
void WriteSheetPageSetup(const TXc12PageSetup& ASetup, sml::TCT_PageSetup& AElement);
void WriteSheetHeaderFooter(const TXc12HeaderFooter& AHF, sml::TCT_HeaderFooter& AElement);
// count is the number of breaks, manualBreakCount that of the manual ones.
void WriteSheetPageBreak(const TXc12PageBreaks& ABreaks, sml::TCT_PageBreak& AElement);
void WriteSheetSmartTags(const TXc12SmartTags& ATags, sml::TCT_SmartTags& AElement);
// One item per model item, and the count.
void WriteWebPublishItems(const TXc12WebPublishItems& AItems, sml::TCT_WebPublishItems& AElement);

} // namespace xls
