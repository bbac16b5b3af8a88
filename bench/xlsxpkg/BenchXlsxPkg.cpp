// bench_xlsxpkg [MB]
// Writes a package of about 50 MB (compressed) with the workbook package writer, then times
// opening it (content types and relationships read), and opening it and inflating every part,
// against libzip doing the same in its own process: opening the file and reading the content
// types' entry, or every entry into a buffer. Each run is a fresh process; both sides must
// find the same entries and inflate the same bytes. Prints the medians of time and peak memory
// with the ratios (target: within 1.5x of libzip, memory independent of the package's size).
#include "bench/ColdRun.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/OPC_XLSX.h"

#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Ours: the package opened on the file (content types and relationships read), then, unless
// AOpenOnly, every part inflated. Counts: the entries and the bytes inflated.
int Ours(const std::string& APath, bool AOpenOnly) {
    std::unique_ptr<TOPC_XLSX> xlsx;
    long entries = 0, bytes = 0;
    return coldrun::TimeLoadCountFree(
        [&] {
            rtl::TFileStream file(APath, rtl::TFileStream::fmOpenRead);
            xlsx = std::make_unique<TOPC_XLSX>();
            xlsx->OpenRead(file);
            auto* zip = static_cast<TXLSZipArchiveIntfPlatform*>(xlsx->Zip());
            entries = zip->Count();
            for (int i = 0; i < zip->Count() && !AOpenOnly; ++i)
                bytes += long(zip->OpenStream(zip->EntryName(i))->Size());
            return true;
        },
        [&] { return std::vector<long>{entries, AOpenOnly ? 0 : bytes}; },
        [&] { xlsx.reset(); });
}

// The peer: libzip on the file in this process, each entry read whole into a buffer of its
// size (the content types' entry only, with AOpenOnly).
int Peer(const std::string& APath, bool AOpenOnly) {
    zip_t* archive = nullptr;
    long entries = 0, bytes = 0;
    return coldrun::TimeLoadCountFree(
        [&] {
            int error = 0;
            archive = zip_open(APath.c_str(), ZIP_RDONLY, &error);
            if (!archive) return false;
            entries = zip_get_num_entries(archive, 0);
            for (zip_int64_t i = 0; i < entries; ++i) {
                const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
                if (AOpenOnly && std::strcmp(name, "[Content_Types].xml") != 0) continue;
                zip_stat_t st;
                zip_stat_index(archive, zip_uint64_t(i), 0, &st);
                std::string data(st.size, '\0');
                zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
                if (!f || zip_fread(f, data.data(), st.size) != zip_int64_t(st.size)) return false;
                zip_fclose(f);
                if (!AOpenOnly) bytes += long(st.size);
            }
            return true;
        },
        [&] { return std::vector<long>{entries, bytes}; }, [&] { zip_close(archive); });
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) {
        const std::string side = argv[2];
        const bool open = side.ends_with("-open");
        return side.starts_with("ours") ? Ours(argv[3], open) : Peer(argv[3], open);
    }
    std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zv-bench-pkg-" + std::to_string(getpid()) + ".xlsx"))
                           .string();
    WritePackage(path, mb);
    std::printf("package: %.1f MB; medians of 5 cold runs, alternating\n",
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20));
    bool ok = true;
    for (const char* step : {"-open", ""}) {
        std::vector<coldrun::TSummary> sides;
        ok = ok && coldrun::RunSides({std::string("ours") + step, std::string("libzip") + step},
                                     path, 5, sides);
        if (!ok) break;
        std::printf("%s (%ld entries, %.1f MB inflated)\n",
                    *step ? "open: content types and relationships" : "open and inflate every part",
                    sides[0].Counts[0], double(sides[0].Counts[1]) / (1 << 20));
        coldrun::PrintTable(sides, 1);
    }
    std::filesystem::remove(path);
    return ok ? 0 : 1;
}
