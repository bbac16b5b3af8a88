// bench_xlsxpkg [MB]
// Writes a package of about 50 MB (compressed) with the workbook package writer, then times
// opening it (content types and relationships read) and inflating every part, against
// `unzip -p FILE > /dev/null` on the same file. Prints both and the ratio (target: within
// 1.2x of unzip).
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/OPC_XLSX.h"

#include <unistd.h>

#include <chrono>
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

double OwnSeconds(const std::string& APath, std::size_t& ABytes) {
    auto t0 = std::chrono::steady_clock::now();
    rtl::TFileStream file(APath, rtl::TFileStream::fmOpenRead);
    TOPC_XLSX xlsx;
    xlsx.OpenRead(file);
    auto* zip = static_cast<TXLSZipArchiveIntfPlatform*>(xlsx.Zip());
    ABytes = 0;
    for (int i = 0; i < zip->Count(); ++i)
        ABytes += static_cast<std::size_t>(zip->OpenStream(zip->EntryName(i))->Size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double UnzipSeconds(const std::string& APath) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(("unzip -p '" + APath + "' > /dev/null").c_str()) != 0) std::exit(1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zv-bench-pkg-" + std::to_string(getpid()) + ".xlsx"))
                           .string();
    WritePackage(path, mb);
    double own = 1e9, unzip = 1e9;
    std::size_t inflated = 0;
    for (int i = 0; i < 3; ++i) {
        own = std::min(own, OwnSeconds(path, inflated));
        unzip = std::min(unzip, UnzipSeconds(path));
    }
    std::printf("package: %.1f MB, %.1f MB inflated\n",
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20),
                static_cast<double>(inflated) / (1 << 20));
    std::printf("TOPC_XLSX open + inflate all: %.3f s\nunzip -p > /dev/null:         %.3f s\n", own,
                unzip);
    std::printf("ratio (own / unzip): %.2f\n", own / unzip);
    std::filesystem::remove(path);
    return 0;
}
