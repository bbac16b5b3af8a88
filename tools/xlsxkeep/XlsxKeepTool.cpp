// xlsxkeep IN.xlsx OUT.xlsx
// Opens a package through the workbook's file-data keeper, takes what a reader takes (the
// workbook, styles, shared strings and sheets, with the sheets' printer settings and external
// links) as read, keeps the rest, and writes a package of the taken parts' bytes and the kept
// parts, each under the relationship id and part name it had. Prints what was kept and the
// keeper's warnings.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12FileData5.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace xls;

namespace {

// A part a reader took, or a link of a sheet (a hyperlink, an outside target): written back as
// it was, a link with its target mode.
struct TTaken {
    std::string Type, Target, Id, Content, Bytes;
    bool Link = false, External = false;
    std::vector<TTaken> Childs;
};

std::string Bytes(std::unique_ptr<rtl::TStream> AStream) {
    std::string s;
    if (!AStream) return s;
    s.resize(static_cast<std::size_t>(AStream->Size()));
    AStream->SetPosition(0);
    if (!s.empty()) AStream->ReadBuffer(s.data(), s.size());
    return s;
}

TTaken Taken(TOPC_XLSX& APackage, TOPCItem* AItem, std::string ABytes) {
    TTaken part;
    part.Type = AItem->Type_();
    part.Target = AItem->GetTarget();
    part.Id = AItem->GetId();
    part.Content = APackage.ContentTypes().TypeOf(AItem->AbsoluteTarget());
    part.Bytes = std::move(ABytes);
    return part;
}

// A sheet with its printer settings and its links (hyperlinks, also to places in the
// workbook), which the model holds and the writer writes again.
TTaken TakeSheet(TOPC_XLSX& APackage, TOPCItem* ASheet) {
    bool chart = ASheet->Type_() == opc::RType("chartsheet");
    std::string id = ASheet->GetId();
    TTaken sheet =
        Taken(APackage, ASheet,
              Bytes(chart ? APackage.OpenAndReadChartSheet(id) : APackage.OpenAndReadSheet(id)));
    for (int i = 0; i < ASheet->Count(); ++i) {
        TOPCItem* child = ASheet->GetItems(i);
        if (child->IsLink()) {
            TTaken link;
            link.Type = child->Type_();
            link.Target = child->GetTarget();
            link.Id = child->GetId();
            link.Link = true;
            link.External = child->TargetMode() == otmExternal;
            sheet.Childs.push_back(std::move(link));
        } else if (child->Type_() == opc::RType("printerSettings"))
            sheet.Childs.push_back(
                Taken(APackage, child, Bytes(APackage.ReadPrinterSettings(child->GetId()))));
    }
    APackage.CloseSheet();
    return sheet;
}

TOPCItem* WriteTaken(TOPC_XLSX& APackage, TOPCItem* AParent, const TTaken& APart) {
    if (APart.Link) return AParent->AddLink(APart.Id, APart.Type, APart.Target, APart.External);
    TOPCItem* part = TXc12FileData::CreatePart(APackage, AParent, APart.Type, APart.Target,
                                               APart.Content, APart.Id);
    rtl::TMemoryStream bytes(APart.Bytes);
    APackage.ItemWrite(part, bytes);
    APackage.ItemClose(part);
    for (const TTaken& child : APart.Childs)
        WriteTaken(APackage, part, child);
    return part;
}

void PrintKept(const TXLSSavedFileDataList& AList, int ADepth) {
    for (int32_t i = 0; i < AList.Count(); ++i) {
        const TXLSSavedFileData& p = AList.Items(i);
        std::printf("%*s%s %s (%lld bytes)\n", ADepth * 2, "", p.Id.c_str(), p.Target.c_str(),
                    static_cast<long long>(p.Data ? p.Data->Size() : 0));
        if (p.Childs) PrintKept(*p.Childs, ADepth + 1);
    }
}

int Run(const std::string& AIn, const std::string& AOut) {
    TXLSErrorManager errors;
    errors.OnError = [](TXLSErrorManager*, TXLSErrorLevel, const std::string& AText) {
        std::fprintf(stderr, "%s\n", AText.c_str());
    };
    TXc12ColorTables colors = TXc12ColorTables::Defaults();
    TXc12FileData keeper(&errors);
    keeper.SetColorTables(&colors);
    rtl::TMemoryStream input;
    input.LoadFromFile(AIn);
    keeper.LoadFromStream(input);
    TOPC_XLSX& opc = keeper.OPC();

    std::string workbookBytes = Bytes(opc.ReadWorkbook());
    TOPCItem* wb = opc.Workbook();
    if (!wb) throw rtl::Exception("no workbook part");
    std::vector<TTaken> taken;
    if (auto styles = opc.ReadStyles())
        taken.push_back(Taken(opc, wb->FindByType(opc::RType("styles")), Bytes(std::move(styles))));
    if (auto sst = opc.ReadSST())
        taken.push_back(
            Taken(opc, wb->FindByType(opc::RType("sharedStrings")), Bytes(std::move(sst))));
    std::vector<TTaken> sheets;
    for (int i = 0; i < wb->Count(); ++i) {
        TOPCItem* child = wb->GetItems(i);
        if (child->TargetMode() == otmInternal && (child->Type_() == opc::RType("worksheet") ||
                                                   child->Type_() == opc::RType("chartsheet"))) {
            keeper.AddSaveSheet(child->GetId());
            sheets.push_back(TakeSheet(opc, child));
        }
    }
    keeper.ReadUnusedData();
    std::printf("kept at root:\n");
    PrintKept(keeper.SavedRoot(), 1);
    std::printf("kept below the workbook:\n");
    PrintKept(keeper.SavedWorkbook(), 1);
    for (int32_t i = 0; i < keeper.SavedSheetCount(); ++i)
        if (const TXLSSavedFileDataSheet* s = keeper.SavedSheet(i)) {
            std::printf("kept below sheet %d:\n", i + 1);
            PrintKept(s->SheetData, 1);
            PrintKept(s->TableData, 1);
        }

    rtl::TMemoryStream output;
    keeper.BeginSaveToStream(output);
    TOPCItem* written = opc.CreateWorkbook(keeper.GetHasMacros());
    keeper.ClaimWorkbookIds();
    rtl::TMemoryStream wbBytes(workbookBytes);
    opc.ItemWrite(written, wbBytes);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        TOPCItem* sheet = WriteTaken(opc, written, sheets[i]);
        keeper.WriteUnusedDataSheet(static_cast<int32_t>(i), sheet);
    }
    for (const TTaken& part : taken)
        WriteTaken(opc, written, part);
    keeper.CommitSaveToStream();
    output.SaveToFile(AOut);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsxkeep IN.xlsx OUT.xlsx\n");
        return 2;
    }
    try {
        return Run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxkeep: %s\n", e.what());
        return 1;
    }
}
