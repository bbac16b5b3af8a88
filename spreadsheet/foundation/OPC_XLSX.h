// The package of a spreadsheet workbook: for every kind of part the relationship type that
// leads to it, the part name under which it is created and its content type, and the parts
// being worked on (workbook, current sheet, drawing, chart, table).
#pragma once

#include "spreadsheet/foundation/OPCContainer.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TOPC_XLSX : public TOPCContainer {
public:
    TOPC_XLSX();

    // Throws EOPCError "Can not find workbook in OPC" / "More than one workbook in OPC". The
    // calc chain (under the workbook part, or the root) is checked out so it is not kept.
    void OpenRead(rtl::TStream& AStream, bool AUseAlternateZip = true) override;
    void OpenWrite(rtl::TStream& AStream, bool AUseAlternateZip = true) override;
    void Close() override;
    void Clear() override;

    TOPCItem* Workbook() const { return FWorkbook; }
    TOPCItem* CurrSheet() const { return FCurrSheet; }
    TOPCItem* CurrDrawing() const { return FCurrDrawing; }
    // The drawing part that pictures and charts being written are related from (a chart's
    // user shapes make theirs current for a while).
    void SetCurrDrawing(TOPCItem* AItem) { FCurrDrawing = AItem; }

    // Reading: a new stream on the part's bytes (the caller owns it), or null when absent.
    using TStreamPtr = std::unique_ptr<rtl::TStream>;
    TStreamPtr ReadWorkbook();
    TStreamPtr ReadDocPropsCore();
    TStreamPtr ReadDocPropsApp();
    TStreamPtr ReadStyles();
    TStreamPtr ReadSST();
    TStreamPtr ReadConnections();
    TStreamPtr ReadTheme();
    TStreamPtr ReadVBA();
    TStreamPtr ReadXLink(std::string_view AId);
    TStreamPtr ReadPivotCacheDefinition(std::string_view AId);
    TStreamPtr ReadPivotCacheRecords(std::string_view AOwnerId, std::string_view AId);
    bool SheetIsChartSheet(std::string_view AId);
    bool SheetIsDialogSheet(std::string_view AId);
    TStreamPtr OpenAndReadSheet(std::string_view AId);
    TStreamPtr OpenAndReadChartSheet(std::string_view AId);
    TStreamPtr ReadComments(std::string_view ASheetId);
    TStreamPtr ReadPrinterSettings(std::string_view AId);
    // ARels gets "type&target" per relationship of the VML part.
    TStreamPtr ReadVmlDrawing(std::string_view AId, std::vector<std::string>& ARels);
    TStreamPtr ReadPivotTable(std::string_view AId);
    TStreamPtr ReadTable(std::string_view AId);
    TStreamPtr ReadQueryTable();
    TStreamPtr OpenAndReadDrawing(std::string_view AId);
    TOPCItem* FindAndOpenChart(std::string_view AId);
    TStreamPtr ReadChart(std::string_view AId);
    TStreamPtr ReadChartStyle(TOPCItem* AChart, std::string_view AId);
    TStreamPtr ReadChartColors(TOPCItem* AChart, std::string_view AId);
    // Internal image: its data and ATarget; external: null and ATarget empty.
    TStreamPtr ReadDrawingMedia(std::string_view AId, std::string& ATarget);
    TStreamPtr ReadAny(TOPCItem* AItem);

    bool GetDrawingImages(std::vector<std::string>& AList);
    bool GetSheetPivotTables(std::vector<std::string>& AList);
    std::string FindSheetItemTarget(std::string_view ASheetId, std::string_view AItemId);
    TOPCItem* FindSheet(int AIndex);
    TOPCItem* FindSheetBin(int AIndex);
    std::string FindDrawingId(TOPCItem* AOPCSheet);
    std::string FindVmlDrawingId(TOPCItem* AOPCSheet);
    std::string FindPrinterSettingsId(TOPCItem* AOPCSheet);
    std::string FindPictureId(TOPCItem* AOPCSheet, int AIndex);
    std::string FindTableId(TOPCItem* AOPCSheet, std::string_view ATarget);
    void CloseSheet();
    void CloseDrawing();
    void CloseTable();
    void CloseChart(TOPCItem* AItem);

    // Writing: each returns the new part, open for writing.
    TOPCItem* CreateWorkbook(bool AMacroEnabled);
    TOPCItem* CreateSST();
    TOPCItem* CreateConnections();
    TOPCItem* CreateStyles();
    TOPCItem* CreateSheet(int AIndex);
    TOPCItem* CreateChartSheet(int AIndex);
    TOPCItem* CreateXLink(int AIndex);
    TOPCItem* CreatePivotCacheDefinition(TOPCItem* AOwner, int AIndex);
    TOPCItem* CreatePivotCacheRecords(TOPCItem* AOwner, int AIndex);
    TOPCItem* CreateComment(TOPCItem* AOwner, int AIndex);
    TOPCItem* CreateTable(TOPCItem* AOwner);
    TOPCItem* CreateQueryTable(TOPCItem* AOwner);
    TOPCItem* CreatePivotTable();
    TOPCItem* CreateDrawing(TOPCItem* AOwner, int AIndex);
    TOPCItem* CreateVmlDrawing(TOPCItem* AOwner, int AIndex);
    TOPCItem* CreateChart();
    TOPCItem* CreateChartStyle(TOPCItem* AOwner);
    TOPCItem* CreateChartColors(TOPCItem* AOwner);
    TOPCItem* CreateChartUserShapes(TOPCItem* AOwner, int AIndex);
    TOPCItem* CreateImage(int AIndex, std::string_view AImageExt);
    // A hyperlink relationship of AOwner; one that is not external (a place inside the package,
    // "#Sheet2!A1") is written without a target mode and names no part.
    TOPCItem* CreateHyperlink(TOPCItem* AOwner, std::string_view ATarget, bool AExternal = true);
    TOPCItem* CreateXLinkPath(TOPCItem* AOwner, std::string_view AFilename);
    TOPCItem* AddDocPropsCore(rtl::TStream& AStream);
    TOPCItem* AddDocPropsApp(rtl::TStream& AStream);
    TOPCItem* AddTheme(rtl::TStream& AStream, int AIndex);
    // Writes printer settings under AOwner; returns the relationship Id.
    std::string WritePrinterSettings(TOPCItem* AOwner, rtl::TStream& AStream);

private:
    TStreamPtr DataOf(TOPCItem* AItem, bool AKeepOpen = false);
    TStreamPtr ByType(TOPCItem* AOwner, std::string_view AKind);
    TOPCItem* RequireWorkbook();
    TOPCItem* AddWhole(TOPCItem* AOwner, std::string_view AType, std::string_view ATarget,
                       std::string_view AContentType, rtl::TStream& AStream);
    bool IdsOfType(TOPCItem* AOwner, std::string_view AKind, std::vector<std::string>& AList);
    std::string IdOfType(TOPCItem* AOwner, std::string_view AKind);
    static void PartNames(const TOPCItem* AItem, std::set<std::string>& ANames, int ADepth);

    TOPCItemList FResultList;
    TOPCItem* FWorkbook = nullptr;
    TOPCItem* FCurrSheet = nullptr;
    TOPCItem* FCurrChart = nullptr;
    TOPCItem* FCurrDrawing = nullptr;
    TOPCItem* FCurrTable = nullptr;
    int FPrinterSettingsCount = 0;
    int FChartCount = 0;
    int FTableCount = 0;
    int FQueryTableCount = 0;
    int FPivotTableCount = 0;
    // The pictures of this save: "index.ext" to the number of their media/imageN part, and the
    // folded names those parts took.
    std::map<std::string, int> FImageNumbers;
    std::set<std::string> FImageNames;
};
