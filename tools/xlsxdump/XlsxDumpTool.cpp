// zv_xlsxdump FILE.xlsx
// Prints the archive's entries, the content types, the relationship tree (Id, type, target
// and the part it resolves to) and any warnings met while reading.
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/OPC_XLSX.h"

#include <cstdio>
#include <string>

namespace {

// Walks depth first: a relationship is printed before those of the part it leads to, which come
// one step deeper. The recursion ends at an item whose Count is zero.
void PrintTree(const TOPCItem* AItem, int ADepth) {
    for (int i = 0; i < AItem->Count(); ++i) {
        const TOPCItem* child = AItem->GetItems(i);
        std::string type = child->Type_();
        // The type is cut to what follows its last slash, so a type ending in
        // "/relationships/worksheet" prints as "worksheet". One with no slash prints whole.
        std::size_t slash = type.rfind('/');
        std::string where =
            child->TargetMode() == otmExternal ? "(external)" : "-> " + child->AbsoluteTarget();
        // The "%*s" with an empty string pads to ADepth * 2 blanks, so depth 1 indents by two and
        // depth 2 by four.
        std::printf("%*s%s %s %s %s\n", ADepth * 2, "", child->GetId().c_str(),
                    type.substr(slash == std::string::npos ? 0 : slash + 1).c_str(),
                    child->GetTarget().c_str(), where.c_str());
        PrintTree(child, ADepth + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_xlsxdump FILE.xlsx\n");
        return 2;
    }
    try {
        // Declared before the package that reads from it, so the stream is destroyed last, also
        // when an exception leaves the block.
        rtl::TFileStream file(argv[1], rtl::TFileStream::fmOpenRead);
        TOPC_XLSX xlsx;
        xlsx.OpenRead(file);
        auto* zip = static_cast<TXLSZipArchiveIntfPlatform*>(xlsx.Zip());
        std::printf("Parts:\n");
        for (int i = 0; i < zip->Count(); ++i)
            std::printf("  %s\n", zip->EntryName(i).c_str());
        std::printf("Content types:\n");
        for (int i = 0; i < xlsx.ContentTypes().Count(); ++i) {
            const TOPC_ContentType& ct = xlsx.ContentTypes().GetItems(i);
            std::printf("  %s %s %s\n", ct.IsDefault() ? "Default" : "Override",
                        ct.IsDefault() ? ct.Extension.c_str() : ct.PartName.c_str(),
                        ct.ContentType.c_str());
        }
        std::printf("Relationships:\n");
        PrintTree(xlsx.Root(), 1);
        for (const std::string& w : xlsx.Warnings())
            std::printf("Warning: %s\n", w.c_str());
        xlsx.Close();
    } catch (const std::exception& e) {
        // Whatever was printed before the exception stays on stdout; exit code 1 tells the listing
        // is incomplete.
        std::fprintf(stderr, "zv_xlsxdump: %s\n", e.what());
        return 1;
    }
    return 0;
}
