// bench_xlsxpkg [MB]
// Writes a package of about 50 MB (compressed) with the workbook package writer, then times, each
// run a fresh process, alternating:
// (a) opening it: ours opens the package (content types and every relationship part read and
//     parsed into the item tree); the peer opens it with libzip in its process, inflates
//     "[Content_Types].xml" and every "_rels/*.rels" entry and parses each with libxml2
//     (xmlReadMemory), counting the Default and Override elements and the Relationship elements.
//     Both sides must count the same entries, content types and relationships.
// (b) opening it and reading every part: ours through each entry's stream in 64 KB pieces; the
//     peer libzip reading each entry whole into a buffer of its size, and a streaming peer libzip
//     reading each entry in 64 KB pieces. All must read the same bytes (a sum over them).
// Prints the medians of time and peak memory with the ratios, and the peak memory's growth
// against the largest part (target: opening within 1.5x of libzip; memory independent of the
// parts' sizes).
#include "bench/ColdRun.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/OPC_XLSX.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>

namespace {

std::string SheetXml(std::mt19937& ARng, std::size_t ABytes) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<sheetData>";
    std::uniform_real_distribution<double> value(0, 1e6);
    for (long r = 1; s.size() < ABytes; ++r) {
        std::string n = std::to_string(r);
        s += "<row r=\"" + n + "\">";
        for (char col = 'A'; col <= 'H'; ++col)
            s += std::string("<c r=\"") + col + n + "\"><v>" + std::to_string(value(ARng)) +
                 "</v></c>";
        s += "</row>";
    }
    return s + "</sheetData></worksheet>";
}

void WritePackage(const std::string& APath, std::size_t AMB) {
    std::mt19937 rng(7);
    TOPC_XLSX xlsx;
    xlsx.OpenWriteFile(APath);
    TOPCItem* book = xlsx.CreateWorkbook(false);
    std::string sheets;
    const int count = 8;
    for (int i = 1; i <= count; ++i) {
        TOPCItem* sheet = xlsx.CreateSheet(i);
        rtl::TMemoryStream data(SheetXml(rng, (AMB << 20) * 36 / 10 / count));
        xlsx.ItemWrite(sheet, data);
        sheets += "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) +
                  "\" r:id=\"" + sheet->GetId() + "\"/>";
    }
    rtl::TMemoryStream bookXml("<workbook><sheets>" + sheets + "</sheets></workbook>");
    xlsx.ItemWrite(book, bookXml);
    xlsx.Close();
}

constexpr std::size_t kPiece = 64 * 1024;

// The bytes read and the sum of their values, the same whatever the pieces' sizes (a check
// cheap beside inflating, so that it does not hide the readers' differences).
struct TByteSum {
    long Bytes = 0, Sum = 0;
    void Add(const unsigned char* AData, std::size_t ACount) {
        Sum += std::accumulate(AData, AData + ACount, 0L);
        Bytes += long(ACount);
    }
};

long CountRels(const TOPCItem& AItem) {
    long n = AItem.Count();
    for (int i = 0; i < AItem.Count(); ++i)
        n += CountRels(*AItem.GetItems(i));
    return n;
}

// Ours: the package opened on the file (content types and relationships read), then, unless
// AOpenOnly, every entry read through its stream in pieces. Counts: entries, content types,
// relationships, then the bytes read and their sum.
int Ours(const std::string& APath, bool AOpenOnly) {
    std::unique_ptr<TOPC_XLSX> xlsx;
    long entries = 0, types = 0, rels = 0;
    TByteSum read;
    return coldrun::TimeLoadCountFree(
        [&] {
            rtl::TFileStream file(APath, rtl::TFileStream::fmOpenRead);
            xlsx = std::make_unique<TOPC_XLSX>();
            xlsx->OpenRead(file);
            auto* zip = static_cast<TXLSZipArchiveIntfPlatform*>(xlsx->Zip());
            entries = zip->Count();
            types = xlsx->ContentTypes().Count();
            rels = CountRels(*xlsx->Root());
            std::vector<unsigned char> piece(kPiece);
            for (int i = 0; i < zip->Count() && !AOpenOnly; ++i) {
                std::unique_ptr<rtl::TStream> s = zip->OpenStream(zip->EntryName(i));
                for (std::size_t n; (n = s->Read(piece.data(), piece.size())) > 0;)
                    read.Add(piece.data(), n);
            }
            return true;
        },
        [&] {
            return std::vector<long>{entries, types, rels, read.Bytes, read.Sum};
        },
        [&] { xlsx.reset(); });
}

// Elements named ALocal anywhere under ANode.
long CountElements(xmlNode* ANode, const char* ALocal) {
    long n = 0;
    for (xmlNode* c = ANode; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) {
            if (std::strcmp(reinterpret_cast<const char*>(c->name), ALocal) == 0) ++n;
            n += CountElements(c->children, ALocal);
        }
    return n;
}

// An entry read whole into a buffer of its stated size.
bool ReadWhole(zip_t* AArchive, zip_int64_t AIndex, std::string& AData) {
    zip_stat_t st;
    if (zip_stat_index(AArchive, zip_uint64_t(AIndex), 0, &st) != 0) return false;
    AData.assign(st.size, '\0');
    zip_file_t* f = zip_fopen_index(AArchive, zip_uint64_t(AIndex), 0);
    const bool ok = f && zip_fread(f, AData.data(), st.size) == zip_int64_t(st.size);
    if (f) zip_fclose(f);
    return ok;
}

// The peers: libzip on the file in this process. Opening: the content types' and the
// relationship entries inflated and parsed by libxml2. Reading: every entry whole into a buffer
// of its size or, with AStream, in pieces of kPiece bytes.
int Peer(const std::string& APath, bool AOpenOnly, bool AStream) {
    zip_t* archive = nullptr;
    long entries = 0, types = 0, rels = 0;
    TByteSum read;
    return coldrun::TimeLoadCountFree(
        [&] {
            int error = 0;
            archive = zip_open(APath.c_str(), ZIP_RDONLY, &error);
            if (!archive) return false;
            entries = zip_get_num_entries(archive, 0);
            std::string data;
            for (zip_int64_t i = 0; i < entries; ++i) {
                const std::string name = zip_get_name(archive, zip_uint64_t(i), 0);
                const bool isTypes = name == "[Content_Types].xml";
                const bool isRels =
                    name.ends_with(".rels") && name.find("_rels/") != std::string::npos;
                if (!isTypes && !isRels) continue;
                if (!ReadWhole(archive, i, data)) return false;
                xmlDoc* doc = xmlReadMemory(data.data(), int(data.size()), name.c_str(), nullptr,
                                            XML_PARSE_NONET);
                if (!doc) return false;
                xmlNode* root = xmlDocGetRootElement(doc);
                if (isTypes)
                    types = CountElements(root, "Default") + CountElements(root, "Override");
                else
                    rels += CountElements(root, "Relationship");
                xmlFreeDoc(doc);
            }
            std::vector<unsigned char> piece(kPiece);
            for (zip_int64_t i = 0; i < entries && !AOpenOnly; ++i) {
                if (!AStream) {
                    if (!ReadWhole(archive, i, data)) return false;
                    read.Add(reinterpret_cast<const unsigned char*>(data.data()), data.size());
                    continue;
                }
                zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
                if (!f) return false;
                zip_int64_t n;
                while ((n = zip_fread(f, piece.data(), piece.size())) > 0)
                    read.Add(piece.data(), std::size_t(n));
                zip_fclose(f);
                if (n < 0) return false;
            }
            return true;
        },
        [&] {
            return std::vector<long>{entries, types, rels, read.Bytes, read.Sum};
        },
        [&] { zip_close(archive); });
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) {
        const std::string side = argv[2];
        const bool open = side.ends_with("-open");
        if (side.starts_with("ours")) return Ours(argv[3], open);
        return Peer(argv[3], open, side.starts_with("libzip-stream"));
    }
    std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zv-bench-pkg-" + std::to_string(getpid()) + ".xlsx"))
                           .string();
    WritePackage(path, mb);
    long largest = 0;
    if (zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, nullptr)) {
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0)
                largest = std::max(largest, long(st.size));
        }
        zip_close(z);
    }
    std::printf("package: %.1f MB, largest part %.1f MB inflated; medians of 5 cold runs, "
                "alternating\n",
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20),
                double(largest) / (1 << 20));
    bool ok = true;
    const std::vector<std::vector<std::string>> steps = {{"ours-open", "libzip-open"},
                                                         {"ours", "libzip", "libzip-stream"}};
    for (const auto& names : steps) {
        std::vector<coldrun::TSummary> sides;
        ok = ok && coldrun::RunSides(names, path, 5, sides);
        if (!ok) break;
        const bool open = names[0] == "ours-open";
        std::printf("%s (%ld entries, %ld content types, %ld relationships, %.1f MB read)\n",
                    open ? "open: content types and relationships parsed"
                         : "open and read every part",
                    sides[0].Counts[0], sides[0].Counts[1], sides[0].Counts[2],
                    double(sides[0].Counts[3]) / (1 << 20));
        coldrun::PrintTable(sides, 1);
        if (!open)
            for (const coldrun::TSummary& s : sides)
                std::printf("%-14s peak growth %.1f MB: %.2f x the largest part\n", s.Name.c_str(),
                            s.GrowthMb, s.GrowthMb * (1 << 20) / double(largest));
    }
    std::filesystem::remove(path);
    return ok ? 0 : 1;
}
