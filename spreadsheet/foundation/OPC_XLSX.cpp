// The spreadsheet package: reading parts by relationship type or Id, creating parts with their
// names and content types.
#include "spreadsheet/foundation/OPC_XLSX.h"

#include <cctype>
#include <string_view>
#include <utility>

using opc::RType;

namespace {

// SmlType appends a kind and "+xml" to this prefix, so SmlType("styles") gives
// "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml". Drawings, charts and
// themes use other families, so their content types are written out in full.
const std::string kSml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

std::string SmlType(std::string_view AKind) {
    return kSml + std::string(AKind) + "+xml";
}

// Fills a part name pattern: "worksheets/sheet%d.xml" with 3 gives "worksheets/sheet3.xml". Only
// the first "%d" is replaced. A pattern without one makes find return npos, and replace then
// throws std::out_of_range.
std::string Numbered(std::string_view APattern, int ANumber) {
    std::string out(APattern);
    out.replace(out.find("%d"), 2, std::to_string(ANumber));
    return out;
}

} // namespace

TOPC_XLSX::TOPC_XLSX() {
    ContentTypes().XLSXMode = true;
    ContentTypes().SetDefault();
    AutoCheckout = true;
    Xmlns = opc::kNsRelationships;
}

// The base class must open the package first, because the search starts from the root item. Zero
// or several officeDocument parts are refused before FWorkbook is set. After a successful return
// the methods that call RequireWorkbook work without a prior ReadWorkbook.
void TOPC_XLSX::OpenRead(rtl::TStream& AStream, bool AUseAlternateZip) {
    TOPCContainer::OpenRead(AStream, AUseAlternateZip);
    TOPCItemList books;
    Root()->FindByType(RType("officeDocument"), books, true);
    if (books.empty()) throw EOPCError("Can not find workbook in OPC");
    if (books.size() > 1) throw EOPCError("More than one workbook in OPC");
    FWorkbook = books.front();
    // Both possible owners are searched, the root and the workbook part. The result list is
    // declared inside the loop, so each owner starts with an empty one.
    for (TOPCItem* owner : {Root(), FWorkbook}) {
        TOPCItemList chains;
        owner->FindByType(RType("calcChain"), chains, true);
        for (TOPCItem* chain : chains)
            chain->Checkout();
    }
}

// The picture maps describe one save only. Kept over, they would give a picture the number of a
// part from an earlier package. The printer settings counter is raised before use, so the first
// part of each save is printerSettings1.bin.
void TOPC_XLSX::OpenWrite(rtl::TStream& AStream, bool AUseAlternateZip) {
    TOPCContainer::OpenWrite(AStream, AUseAlternateZip);
    FPrinterSettingsCount = 0;
    FImageNumbers.clear();
    FImageNames.clear();
}

// CreateWorkbook throws while FWorkbook is set, so this reset is what lets the same object start
// another package.
void TOPC_XLSX::Close() {
    FWorkbook = nullptr;
    TOPCContainer::Close();
}

// These members point to items of the package and do not own them, so they are dropped together
// with the base container's contents.
void TOPC_XLSX::Clear() {
    TOPCContainer::Clear();
    FResultList.clear();
    FWorkbook = FCurrSheet = FCurrChart = FCurrDrawing = FCurrTable = nullptr;
}

// Turns an opened part into a stream. Null passes through as null, so a lookup can be nested in
// the call without a check. With AKeepOpen the item stays open, for parts that become the current
// sheet, drawing or table; the matching Close method ends them.
TOPC_XLSX::TStreamPtr TOPC_XLSX::DataOf(TOPCItem* AItem, bool AKeepOpen) {
    if (!AItem) return nullptr;
    TStreamPtr data = ItemOpenStream(AItem);
    if (!AKeepOpen) ItemClose(AItem);
    return data;
}

// Reads a part that is found by its type alone, without an Id. AKind must be the full relationship
// type, from RType or an opc constant, whereas IdsOfType and IdOfType take the short name and
// expand it themselves.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ByType(TOPCItem* AOwner, std::string_view AKind) {
    if (!AOwner) return nullptr;
    return DataOf(ItemOpenRead(AOwner, AKind));
}

// Sets FWorkbook again from the lookup. If nothing is found it becomes null, and later calls to
// RequireWorkbook throw.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadWorkbook() {
    FWorkbook = ItemOpenRead(Root(), RType("officeDocument"));
    return DataOf(FWorkbook);
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadDocPropsCore() {
    return ByType(Root(), opc::kCoreProperties);
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadDocPropsApp() {
    return ByType(Root(), RType("extended-properties"));
}

// Styles, shared strings, connections, theme and VBA are optional: a missing part, or no workbook,
// gives null instead of an exception.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadStyles() {
    return ByType(FWorkbook, RType("styles"));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadSST() {
    return ByType(FWorkbook, RType("sharedStrings"));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadConnections() {
    return ByType(FWorkbook, RType("connections"));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadTheme() {
    return ByType(FWorkbook, RType("theme"));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadVBA() {
    return ByType(FWorkbook, opc::kVbaProject);
}

// A link is asked for by its Id, so failing to find it is an error, unlike the optional parts
// above that just give null.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadXLink(std::string_view AId) {
    TOPCItem* item = ItemOpenRead(RequireWorkbook(), RType("externalLink"), AId);
    if (!item) throw EOPCError("Can not find ExternalLink in OPC");
    return DataOf(item);
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadPivotCacheDefinition(std::string_view AId) {
    TOPCItem* item = ItemOpenRead(RequireWorkbook(), RType("pivotCacheDefinition"), AId);
    if (!item) throw EOPCError("Can not find pivotCacheDefintion " + std::string(AId) + " in OPC");
    return DataOf(item);
}

// Works in two steps, because the records are related from their cache definition and not from the
// workbook. AId is looked up only among the relationships of the definition AOwnerId.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadPivotCacheRecords(std::string_view AOwnerId,
                                                       std::string_view AId) {
    TOPCItem* owner = ItemOpenRead(RequireWorkbook(), RType("pivotCacheDefinition"), AOwnerId);
    if (!owner)
        throw EOPCError("Can not find pivotCacheDefintion " + std::string(AOwnerId) + " in OPC");
    TOPCItem* item = ItemOpenRead(owner, RType("pivotCacheRecords"), AId);
    if (!item) throw EOPCError("Can not find pivotCacheRecords " + std::string(AId) + " in OPC");
    return DataOf(item);
}

// Looks at the relationship type without opening the part. It lets a caller choose between
// OpenAndReadSheet and OpenAndReadChartSheet, which each search for one type and throw on the
// other. An unknown Id gives false.
bool TOPC_XLSX::SheetIsChartSheet(std::string_view AId) {
    TOPCItem* item = FWorkbook ? FWorkbook->Find(AId) : nullptr;
    return item && item->Type_() == RType("chartsheet");
}

bool TOPC_XLSX::SheetIsDialogSheet(std::string_view AId) {
    TOPCItem* item = FWorkbook ? FWorkbook->Find(AId) : nullptr;
    return item && item->Type_() == RType("dialogsheet");
}

// The sheet stays open as FCurrSheet, and the readers for printer settings, VML, pivot tables,
// tables and drawings look for their parts under it. Call this before them and CloseSheet after
// them. When the Id is not found, FCurrSheet is already null as the exception leaves.
TOPC_XLSX::TStreamPtr TOPC_XLSX::OpenAndReadSheet(std::string_view AId) {
    FCurrSheet = ItemOpenRead(RequireWorkbook(), RType("worksheet"), AId);
    if (!FCurrSheet) throw EOPCError("Can not find worksheet in OPC");
    return DataOf(FCurrSheet, true);
}

// Uses the same FCurrSheet slot as a worksheet, so the later readers and CloseSheet work alike for
// both kinds.
TOPC_XLSX::TStreamPtr TOPC_XLSX::OpenAndReadChartSheet(std::string_view AId) {
    FCurrSheet = ItemOpenRead(RequireWorkbook(), RType("chartsheet"), AId);
    if (!FCurrSheet) throw EOPCError("Can not find worksheet in OPC");
    return DataOf(FCurrSheet, true);
}

// Takes the sheet by Id and leaves FCurrSheet unchanged. The sheet's own data is not needed, only
// its relationships, so it is closed before the comments are looked up. A missing sheet or
// comments part gives null.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadComments(std::string_view ASheetId) {
    TOPCItem* sheet = FWorkbook ? ItemOpenRead(FWorkbook, RType("worksheet"), ASheetId) : nullptr;
    if (!sheet) return nullptr;
    ItemClose(sheet);
    return ByType(sheet, RType("comments"));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadPrinterSettings(std::string_view AId) {
    return DataOf(ItemOpenRead(FCurrSheet, RType("printerSettings"), AId));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadVmlDrawing(std::string_view AId,
                                                std::vector<std::string>& ARels) {
    TOPCItem* item = ItemOpenRead(FCurrSheet, RType("vmlDrawing"), AId);
    if (!item) throw EOPCError("Can not find VmlDrawing " + std::string(AId) + " in OPC");
    // The relationships are added to what ARels already holds, and they are collected before
    // DataOf closes the item.
    for (int i = 0; i < item->Count(); ++i)
        ARels.push_back(item->GetItems(i)->Type_() + "&" + item->GetItems(i)->GetTarget());
    return DataOf(item);
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadPivotTable(std::string_view AId) {
    TOPCItem* item = ItemOpenRead(FCurrSheet, RType("pivotTable"), AId);
    if (!item) throw EOPCError("Can not find pivotTable " + std::string(AId) + " in OPC");
    item->CheckoutAll();
    return DataOf(item);
}

// The table is kept open as FCurrTable because ReadQueryTable searches under it. CloseTable ends
// it.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadTable(std::string_view AId) {
    FCurrTable = ItemOpenRead(FCurrSheet, RType("table"), AId);
    if (!FCurrTable) throw EOPCError("Can not find Table in OPC");
    return DataOf(FCurrTable, true);
}

// Needs a preceding ReadTable. With no current table, or a table without a query, the result is
// null.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadQueryTable() {
    return ByType(FCurrTable, RType("queryTable"));
}

// A drawing that is not found gives null and also leaves FCurrDrawing null; unlike a missing sheet
// it does not throw.
TOPC_XLSX::TStreamPtr TOPC_XLSX::OpenAndReadDrawing(std::string_view AId) {
    FCurrDrawing = ItemOpenRead(FCurrSheet, RType("drawing"), AId);
    return DataOf(FCurrDrawing, true);
}

// Leaves the chart open and hands it to the caller, who can pass it to ReadChartStyle and
// ReadChartColors and then to CloseChart. FCurrChart is not set here, as it serves writing.
// ReadChart does the same lookup but closes the part at once.
TOPCItem* TOPC_XLSX::FindAndOpenChart(std::string_view AId) {
    TOPCItem* chart = ItemOpenRead(FCurrDrawing, RType("chart"), AId);
    if (!chart) throw EOPCError("Can not find Chart in OPC");
    return chart;
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadChart(std::string_view AId) {
    return DataOf(FindAndOpenChart(AId));
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadChartStyle(TOPCItem* AChart, std::string_view AId) {
    TOPCItem* item = ItemOpenRead(AChart, opc::kChartStyle, AId);
    if (!item) throw EOPCError("Can not find chart style " + std::string(AId) + " in OPC");
    return DataOf(item);
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadChartColors(TOPCItem* AChart, std::string_view AId) {
    TOPCItem* item = ItemOpenRead(AChart, opc::kChartColorStyle, AId);
    if (!item) throw EOPCError("Can not find chart colors " + std::string(AId) + " in OPC");
    return DataOf(item);
}

TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadDrawingMedia(std::string_view AId, std::string& ATarget) {
    TOPCItem* item = ItemOpenRead(FCurrDrawing, RType("image"), AId);
    if (!item) throw EOPCError("Can not find Image in OPC");
    // Cleared only after the lookup has succeeded, so a throw leaves the caller's string as it
    // was.
    ATarget.clear();
    // A linked picture has no bytes in the package. The lookup has opened the item all the same,
    // so it is closed before the early return.
    if (item->TargetMode() == otmExternal) {
        ItemClose(item);
        return nullptr;
    }
    ATarget = item->GetTarget();
    return DataOf(item);
}

// For an item the caller already holds, so no lookup by type or Id opens it and the read state is
// set by hand. AItem must not be null: it is used before DataOf makes its null check.
TOPC_XLSX::TStreamPtr TOPC_XLSX::ReadAny(TOPCItem* AItem) {
    AItem->SetState(opcsRead);
    return DataOf(AItem);
}

// Appends the Ids of the parts of one type under AOwner. The result covers the whole list, entries
// from before the call included, so pass an empty list if it is to tell whether this owner has
// such parts.
bool TOPC_XLSX::IdsOfType(TOPCItem* AOwner, std::string_view AKind,
                          std::vector<std::string>& AList) {
    if (AOwner && AOwner->FindByType(RType(AKind), FResultList, true))
        for (TOPCItem* item : FResultList)
            AList.push_back(item->GetId());
    return !AList.empty();
}

bool TOPC_XLSX::GetDrawingImages(std::vector<std::string>& AList) {
    return IdsOfType(FCurrDrawing, "image", AList);
}

bool TOPC_XLSX::GetSheetPivotTables(std::vector<std::string>& AList) {
    return IdsOfType(FCurrSheet, "pivotTable", AList);
}

// Resolves a target from two Ids without opening either part. Only an unknown sheet throws here;
// an unknown item is left to FindTarget.
std::string TOPC_XLSX::FindSheetItemTarget(std::string_view ASheetId, std::string_view AItemId) {
    TOPCItem* sheet = FWorkbook ? FWorkbook->Find(ASheetId) : nullptr;
    if (!sheet) throw EOPCError("Can not find worksheet in OPC");
    return sheet->FindTarget(AItemId);
}

// AIndex is the number in the part name, not a relationship Id: 2 looks for
// "worksheets/sheet2.xml", the name CreateSheet(2) gives. The sheet is not opened.
TOPCItem* TOPC_XLSX::FindSheet(int AIndex) {
    return FWorkbook ? FWorkbook->FindByTarget(Numbered("worksheets/sheet%d.xml", AIndex))
                     : nullptr;
}

TOPCItem* TOPC_XLSX::FindSheetBin(int AIndex) {
    return FWorkbook ? FWorkbook->FindByTarget(Numbered("worksheets/sheet%d.bin", AIndex))
                     : nullptr;
}

// An empty string stands for both a null owner and a missing part, so callers test the Id before
// opening the part with it.
std::string TOPC_XLSX::IdOfType(TOPCItem* AOwner, std::string_view AKind) {
    TOPCItem* item = AOwner ? AOwner->FindByType(RType(AKind)) : nullptr;
    return item ? item->GetId() : std::string();
}

std::string TOPC_XLSX::FindDrawingId(TOPCItem* AOPCSheet) {
    return IdOfType(AOPCSheet, "drawing");
}

std::string TOPC_XLSX::FindVmlDrawingId(TOPCItem* AOPCSheet) {
    return IdOfType(AOPCSheet, "vmlDrawing");
}

std::string TOPC_XLSX::FindPrinterSettingsId(TOPCItem* AOPCSheet) {
    return IdOfType(AOPCSheet, "printerSettings");
}

// The Id found is that of a VML drawing part: index 1 searches for "../drawings/vmlDrawing1.vml".
// FindTableId serves here because it matches the target alone.
std::string TOPC_XLSX::FindPictureId(TOPCItem* AOPCSheet, int AIndex) {
    return FindTableId(AOPCSheet, Numbered("../drawings/vmlDrawing%d.vml", AIndex));
}

// The relationship type is not checked, so any kind of part can be found. ATarget must have the
// form seen from the sheet, such as "../tables/table1.xml".
std::string TOPC_XLSX::FindTableId(TOPCItem* AOPCSheet, std::string_view ATarget) {
    TOPCItem* item = AOPCSheet ? AOPCSheet->FindByTarget(ATarget) : nullptr;
    return item ? item->GetId() : std::string();
}

// The item may have been closed by another reader, ReadComments for example, so its state is
// checked first. The pointer is reset in either case, and a second call does nothing.
void TOPC_XLSX::CloseSheet() {
    if (FCurrSheet && FCurrSheet->State() != opcsClosed) ItemClose(FCurrSheet);
    FCurrSheet = nullptr;
}

void TOPC_XLSX::CloseDrawing() {
    if (FCurrDrawing && FCurrDrawing->State() != opcsClosed) ItemClose(FCurrDrawing);
    FCurrDrawing = nullptr;
}

void TOPC_XLSX::CloseTable() {
    if (FCurrTable && FCurrTable->State() != opcsClosed) ItemClose(FCurrTable);
    FCurrTable = nullptr;
}

// FCurrChart is reset whichever chart is passed. While it is set, CreateImage puts pictures under
// the chart and not the drawing, so a written chart must be closed before the drawing's next
// picture.
void TOPC_XLSX::CloseChart(TOPCItem* AItem) {
    if (AItem && AItem->State() != opcsClosed) ItemClose(AItem);
    FCurrChart = nullptr;
}

TOPCItem* TOPC_XLSX::RequireWorkbook() {
    if (!FWorkbook) throw EOPCError("OPC Workbook is not open.");
    return FWorkbook;
}

// Must come before the other parts of the workbook, and only after Close or Clear has released an
// earlier one. Both variants have the same name and relationship; only the content type marks a
// workbook with macros. Targets given later under this part are relative to xl/, so "styles.xml"
// means xl/styles.xml.
TOPCItem* TOPC_XLSX::CreateWorkbook(bool AMacroEnabled) {
    if (FWorkbook) throw EOPCError("OPC workbook is open");
    FWorkbook = ItemCreate(Root(), RType("officeDocument"), "xl/workbook.xml",
                           AMacroEnabled ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                                         : SmlType("sheet.main"));
    return FWorkbook;
}

TOPCItem* TOPC_XLSX::CreateSST() {
    return ItemCreate(RequireWorkbook(), RType("sharedStrings"), "sharedStrings.xml",
                      SmlType("sharedStrings"));
}

TOPCItem* TOPC_XLSX::CreateConnections() {
    return ItemCreate(RequireWorkbook(), RType("connections"), "connections.xml",
                      SmlType("connections"));
}

TOPCItem* TOPC_XLSX::CreateStyles() {
    return ItemCreate(RequireWorkbook(), RType("styles"), "styles.xml", SmlType("styles"));
}

// The new sheet becomes FCurrSheet, the owner CreatePivotTable uses. The caller picks AIndex and
// must not repeat it within a package, as it forms the part name.
TOPCItem* TOPC_XLSX::CreateSheet(int AIndex) {
    FCurrSheet = ItemCreate(FWorkbook, RType("worksheet"),
                            Numbered("worksheets/sheet%d.xml", AIndex), SmlType("worksheet"));
    return FCurrSheet;
}

// Chart sheets have a folder of their own, so "chartsheets/sheet1.xml" and "worksheets/sheet1.xml"
// can exist together.
TOPCItem* TOPC_XLSX::CreateChartSheet(int AIndex) {
    FCurrSheet = ItemCreate(FWorkbook, RType("chartsheet"),
                            Numbered("chartsheets/sheet%d.xml", AIndex), SmlType("Chartsheet"));
    return FCurrSheet;
}

TOPCItem* TOPC_XLSX::CreateXLink(int AIndex) {
    return ItemCreate(FWorkbook, RType("externalLink"),
                      Numbered("externalLinks/externalLink%d.xml", AIndex),
                      SmlType("externalLink"));
}

// A null AOwner means the workbook, which is also where ReadPivotCacheDefinition looks.
TOPCItem* TOPC_XLSX::CreatePivotCacheDefinition(TOPCItem* AOwner, int AIndex) {
    return ItemCreate(AOwner ? AOwner : FWorkbook, RType("pivotCacheDefinition"),
                      Numbered("pivotCache/pivotCacheDefinition%d.xml", AIndex),
                      SmlType("pivotCacheDefinition"));
}

// AOwner should be the cache definition. The target has no folder because it is relative to that
// part: records 1 end up beside it as xl/pivotCache/pivotCacheRecords1.xml.
TOPCItem* TOPC_XLSX::CreatePivotCacheRecords(TOPCItem* AOwner, int AIndex) {
    return ItemCreate(AOwner, RType("pivotCacheRecords"),
                      Numbered("pivotCacheRecords%d.xml", AIndex), SmlType("pivotCacheRecords"));
}

// The target is relative to the sheet's folder: from xl/worksheets, "../comments1.xml" is
// xl/comments1.xml.
TOPCItem* TOPC_XLSX::CreateComment(TOPCItem* AOwner, int AIndex) {
    return ItemCreate(AOwner, RType("comments"), Numbered("../comments%d.xml", AIndex),
                      SmlType("comments"));
}

// The counter runs across sheets, since all tables share one folder: a second sheet's first table
// follows the last number of the first sheet. It is raised before use, so numbering begins at 1.
TOPCItem* TOPC_XLSX::CreateTable(TOPCItem* AOwner) {
    return ItemCreate(AOwner, RType("table"), Numbered("../tables/table%d.xml", ++FTableCount),
                      SmlType("table"));
}

TOPCItem* TOPC_XLSX::CreateQueryTable(TOPCItem* AOwner) {
    return ItemCreate(AOwner, RType("queryTable"),
                      Numbered("../queryTables/queryTable%d.xml", ++FQueryTableCount),
                      SmlType("queryTable"));
}

// Has no owner parameter: the pivot table goes under FCurrSheet, so its sheet must be the one
// created last.
TOPCItem* TOPC_XLSX::CreatePivotTable() {
    return ItemCreate(FCurrSheet, RType("pivotTable"),
                      Numbered("../pivotTables/pivotTable%d.xml", ++FPivotTableCount),
                      SmlType("pivotTable"));
}

// The new drawing becomes FCurrDrawing, the owner of the charts and pictures created next.
TOPCItem* TOPC_XLSX::CreateDrawing(TOPCItem* AOwner, int AIndex) {
    FCurrDrawing =
        ItemCreate(AOwner, RType("drawing"), Numbered("../drawings/drawing%d.xml", AIndex),
                   "application/vnd.openxmlformats-officedocument.drawing+xml");
    return FCurrDrawing;
}

// Leaves FCurrDrawing alone, so charts and pictures created afterwards still go under the ordinary
// drawing.
TOPCItem* TOPC_XLSX::CreateVmlDrawing(TOPCItem* AOwner, int AIndex) {
    return ItemCreate(AOwner, RType("vmlDrawing"), Numbered("../drawings/vmlDrawing%d.vml", AIndex),
                      "");
}

// Goes under FCurrDrawing and becomes FCurrChart, which makes it the owner of new pictures until
// CloseChart.
TOPCItem* TOPC_XLSX::CreateChart() {
    FCurrChart =
        ItemCreate(FCurrDrawing, RType("chart"), Numbered("../charts/chart%d.xml", ++FChartCount),
                   "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    return FCurrChart;
}

// Reuses the number of the latest chart without raising it, so chart3.xml gets style3.xml and,
// below, colors3.xml. Call both before the next CreateChart or CreateChartUserShapes, which raise
// the counter.
TOPCItem* TOPC_XLSX::CreateChartStyle(TOPCItem* AOwner) {
    return ItemCreate(AOwner, opc::kChartStyle, Numbered("style%d.xml", FChartCount),
                      "application/vnd.ms-office.chartstyle+xml");
}

TOPCItem* TOPC_XLSX::CreateChartColors(TOPCItem* AOwner) {
    return ItemCreate(AOwner, opc::kChartColorStyle, Numbered("colors%d.xml", FChartCount),
                      "application/vnd.ms-office.chartcolorstyle+xml");
}

// Replaces FCurrDrawing, so a caller that goes on with the sheet's drawing has to keep
// CurrDrawing() and put it back with SetCurrDrawing. AIndex goes into the same name pattern as in
// CreateDrawing, so the two must not use the same number.
TOPCItem* TOPC_XLSX::CreateChartUserShapes(TOPCItem* AOwner, int AIndex) {
    ++FChartCount;
    FCurrDrawing =
        ItemCreate(AOwner, RType("chartUserShapes"), Numbered("../drawings/drawing%d.xml", AIndex),
                   "application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml");
    return FCurrDrawing;
}

namespace {

// The content type of a picture part by its extension (lower case, without the dot); a kind
// not listed is written as plain bytes, so the package still names a type for every part.
std::string_view ImageContentType(std::string_view AExt) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"png", "image/png"},          {"jpeg", "image/jpeg"},  {"jpg", "image/jpeg"},
        {"gif", "image/gif"},          {"bmp", "image/bmp"},    {"webp", "image/webp"},
        {"tif", "image/tiff"},         {"tiff", "image/tiff"},  {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"},        {"emz", "image/x-emz"},  {"wmz", "image/x-wmz"},
        {"svg", "image/svg+xml"},      {"ico", "image/x-icon"}, {"wdp", "image/vnd.ms-photo"},
        {"jxr", "image/vnd.ms-photo"}, {"pict", "image/pict"},
    };
    // The comparison is exact, so "PNG" would fall through to plain bytes. CreateImage lowers the
    // extension before it asks.
    for (const auto& [ext, type] : kTypes)
        if (ext == AExt) return type;
    return "application/octet-stream";
}

} // namespace

// A picture keeps the name it got first in this save; a new one takes the first number from
// AIndex on whose name no other part of the package holds (a kept sheet background or header
// picture may hold media/image1.jpeg already).
TOPCItem* TOPC_XLSX::CreateImage(int AIndex, std::string_view AImageExt) {
    // The leading dot is optional: ".png" and "png" lead to the same key and part name.
    std::string ext(AImageExt);
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    // An open chart takes precedence over the drawing, so a picture used as a chart fill is
    // related from the chart part.
    TOPCItem* owner = FCurrChart ? FCurrChart : FCurrDrawing;
    // The key joins index and extension. A second call with the same pair skips the search and
    // only adds a relationship to the same media part, so a drawing and a chart can share one
    // picture.
    const std::string key = std::to_string(AIndex) + "." + ext;
    auto at = FImageNumbers.find(key);
    if (at == FImageNumbers.end()) {
        // Joins the names given out in this save with those found in the package tree. The copy
        // keeps the names of other parts out of FImageNames.
        std::set<std::string> taken = FImageNames;
        PartNames(Root(), taken, 0);
        auto name = [&](int N) {
            return ZipFoldName("xl/media/image" + std::to_string(N) + "." + ext);
        };
        int n = AIndex;
        // Example: a kept part holds image1.png. Index 1 with "png" moves on to 2, and "1.png" is
        // remembered as 2. Index 2 with "png" then finds image2.png taken and gets 3. The
        // extension is part of the name, so image1.jpeg does not block image1.png.
        while (taken.count(name(n)))
            ++n;
        FImageNames.insert(name(n));
        at = FImageNumbers.emplace(key, n).first;
    }
    // Pictures are typed by extension; one the built-in list lacks (BMP, WebP, ...) gets its own.
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold. Only the content type uses the lowered form; the part
    // name keeps the extension as given.
    for (char c : ext)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ContentTypes().AddDefault(lower, ImageContentType(lower));
    // The number comes from the map and may differ from AIndex. The extension is added after the
    // number is filled in, so nothing in it is taken for the placeholder.
    return ItemCreate(owner, RType("image"), Numbered("../media/image%d.", at->second) + ext, "");
}

// The folded names of the internal parts from AItem down.
void TOPC_XLSX::PartNames(const TOPCItem* AItem, std::set<std::string>& ANames, int ADepth) {
    // The depth limit bounds the recursion for very long chains of relationships.
    if (!AItem || ADepth > 32) return;
    for (int i = 0; i < AItem->Count(); ++i) {
        const TOPCItem* child = AItem->GetItems(i);
        // External targets, and links written without a target mode, name no part of the package,
        // so they cannot occupy a name.
        if (child->TargetMode() != otmInternal) continue;
        // Only a name seen for the first time is followed further. Parts may refer to each other
        // in a circle or be shared by several owners, and this keeps them from being walked again.
        if (ANames.insert(ZipFoldName(child->AbsoluteTarget())).second)
            PartNames(child, ANames, ADepth + 1);
    }
}

// Adds a relationship only, by AddLink and not ItemCreate, since a hyperlink has no part or
// content type of its own.
TOPCItem* TOPC_XLSX::CreateHyperlink(TOPCItem* AOwner, std::string_view ATarget, bool AExternal) {
    return AOwner->AddLink({}, RType("hyperlink"), ATarget, AExternal);
}

TOPCItem* TOPC_XLSX::CreateXLinkPath(TOPCItem* AOwner, std::string_view AFilename) {
    return ItemCreateExternal(AOwner, RType("externalLinkPath"), AFilename);
}

// Creates a part and fills it from AStream in one step, for content that exists complete
// beforehand. AType is the full relationship type and ATarget is relative to AOwner.
TOPCItem* TOPC_XLSX::AddWhole(TOPCItem* AOwner, std::string_view AType, std::string_view ATarget,
                              std::string_view AContentType, rtl::TStream& AStream) {
    TOPCItem* item = ItemCreate(AOwner, AType, ATarget, AContentType);
    ItemWrite(item, AStream);
    return item;
}

TOPCItem* TOPC_XLSX::AddDocPropsCore(rtl::TStream& AStream) {
    return AddWhole(Root(), opc::kCoreProperties, "docProps/core.xml",
                    "application/vnd.openxmlformats-package.core-properties+xml", AStream);
}

TOPCItem* TOPC_XLSX::AddDocPropsApp(rtl::TStream& AStream) {
    return AddWhole(Root(), RType("extended-properties"), "docProps/app.xml",
                    "application/vnd.openxmlformats-officedocument.extended-properties+xml",
                    AStream);
}

// The theme hangs under the workbook, so CreateWorkbook must come first.
TOPCItem* TOPC_XLSX::AddTheme(rtl::TStream& AStream, int AIndex) {
    return AddWhole(FWorkbook, RType("theme"), Numbered("theme/theme%d.xml", AIndex),
                    "application/vnd.openxmlformats-officedocument.theme+xml", AStream);
}

// The caller needs the returned Id to refer to the settings from the sheet's XML. The item is
// still part of the package after ItemClose, so its Id can be read then.
std::string TOPC_XLSX::WritePrinterSettings(TOPCItem* AOwner, rtl::TStream& AStream) {
    ++FPrinterSettingsCount;
    TOPCItem* item =
        ItemCreate(AOwner, RType("printerSettings"),
                   Numbered("../printerSettings/printerSettings%d.bin", FPrinterSettingsCount), "");
    ItemWrite(item, AStream);
    ItemClose(item);
    return item->GetId();
}
