// bench_xlinkschema [CELLS] [FOLDER OF openpyxl_links.py]
// An external-link part caching CELLS cells (two whole columns of another workbook: numbers in
// A, texts in B) read into its tree and written back, beside openpyxl loading the same package
// with keep_links and saving it. Both sides count the cached cells and the texts among them;
// the counts must agree. The parts written back are compared element by element
// (bench/part_compare.py: every element's path, attributes and text, numbers by value, prefixes
// and attribute order aside): ours with the part read and with the part in openpyxl's saved
// package; the bench fails when they differ. Peak memory of ours is the growth of the process's
// peak while the part is read from its file into the tree (it is not streamed) and written back to
// a file, against the part's size.
#include "bench/ColdRun.h"
#include "bench/Summary.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string MakePart(int ACells) {
    std::string x = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<externalLink xmlns=\"") +
                    kMain + "\"><externalBook xmlns:r=\"" + kRel +
                    "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Data\"/></sheetNames>"
                    "<sheetDataSet><sheetData sheetId=\"0\">";
    for (int r = 1; 2 * (r - 1) < ACells; ++r) {
        std::string n = std::to_string(r);
        x += "<row r=\"" + n + "\"><cell r=\"A" + n + "\"><v>" + std::to_string(r * 0.25) +
             "</v></cell><cell r=\"B" + n + "\" t=\"str\"><v>Item " + n + "</v></cell></row>";
    }
    return x + "</sheetData></sheetDataSet></externalBook></externalLink>";
}

void WritePackage(const std::string& APath, const std::string& ALink) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                             "2006/relationships\">";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    TZipWriter zip;
    zip.Add("[Content_Types].xml",
            head +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-"
                "package.relationships+xml\"/><Default Extension=\"xml\" "
                "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                "ContentType=\"" +
                ct + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" " +
                "ContentType=\"" + ct +
                "worksheet+xml\"/><Override PartName=\"/xl/externalLinks/externalLink1.xml\" "
                "ContentType=\"" +
                ct + "externalLink+xml\"/></Types>");
    zip.Add("_rels/.rels", head + rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                               "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.Add("xl/workbook.xml",
            head + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                "<externalReferences><externalReference r:id=\"rId2\"/></externalReferences>"
                "</workbook>");
    zip.Add("xl/_rels/workbook.xml.rels",
            head + rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                type +
                "externalLink\" Target=\"externalLinks/externalLink1.xml\"/>"
                "</Relationships>");
    zip.Add("xl/worksheets/sheet1.xml",
            head + "<worksheet xmlns=\"" + kMain +
                "\"><sheetData><row r=\"1\"><c r=\"A1\"><f>[1]Data!A1</f><v>0.25</v></c></row>"
                "</sheetData></worksheet>");
    zip.Add("xl/externalLinks/externalLink1.xml", ALink);
    zip.Add("xl/externalLinks/_rels/externalLink1.xml.rels",
            head + rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                "externalLinkPath\" Target=\"other.xlsx\" TargetMode=\"External\"/>"
                "</Relationships>");
    std::string bytes = zip.Finish();
    rtl::TFileStream f(APath, rtl::TFileStream::fmCreate);
    f.WriteBuffer(bytes.data(), bytes.size());
}

using coldrun::PeakKb;

using coldrun::Since;

struct TOurs {
    double Read = 0, Write = 0;
    long Cells = 0, Texts = 0, TreeKb = 0, GrowthKb = 0;
    std::size_t Written = 0;
};

// Reads the part file APath into a fresh document, counts its cached cells, writes it back into
// AOut (a file: the growth of the peak is the tree's and the writer's own).
TOurs Ours(const std::string& APath, const std::string& AOut) {
    TOurs o;
    const long peak0 = PeakKb();
    auto t0 = coldrun::Clock::now();
    xlink::TVRKDocXLink doc;
    doc.LoadFromFile(APath);
    o.Read = Since(t0);
    o.TreeKb = PeakKb() - peak0;
    for (const auto& data : doc.ExternalLink().FExternalBook.FSheetDataSet.FSheetDataVrkList)
        for (const auto& row : data->FRowVrkList)
            for (const auto& cell : row->FCellVrkList) {
                ++o.Cells;
                o.Texts += cell->FT == xlink::stectStr;
            }
    t0 = coldrun::Clock::now();
    {
        rtl::TFileStream out(AOut, rtl::TFileStream::fmCreate);
        doc.SaveToStream(out);
        o.Written = static_cast<std::size_t>(out.Size());
    }
    o.Write = Since(t0);
    o.GrowthKb = PeakKb() - peak0;
    return o;
}

} // namespace

int main(int argc, char** argv) {
    int cells = argc > 1 ? std::atoi(argv[1]) : 500000;
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench_xlinkschema." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string part = MakePart(cells), pkg = dir + "/links.xlsx", file = dir + "/link.xml";
    WritePackage(pkg, part);
    {
        rtl::TFileStream f(file, rtl::TFileStream::fmCreate);
        f.WriteBuffer(part.data(), part.size());
    }

    TOurs ours = Ours(file, dir + "/back.xml");
    for (int i = 0; i < 2; ++i) { // the best of three runs (the peak is the first run's)
        TOurs again = Ours(file, dir + "/back.xml");
        ours.Read = std::min(ours.Read, again.Read);
        ours.Write = std::min(ours.Write, again.Write);
    }
    double pyRead = 0, pyWrite = 0;
    long pyCells = -1, pyTexts = -1;
    std::string cmd =
        "/usr/bin/python3 " + here + "/openpyxl_links.py " + pkg + " " + dir + " 2>/dev/null";
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%lf %lf %ld %ld", &pyRead, &pyWrite, &pyCells, &pyTexts) != 4)
            pyRead = 0;
        pclose(f);
    }
    std::printf("part: %zu bytes, %ld cached cells (%ld texts)\n", part.size(), ours.Cells,
                ours.Texts);
    std::printf("schema   read %7.3f s  write %7.3f s  (%zu bytes)\n", ours.Read, ours.Write,
                ours.Written);
    std::printf("schema   peak growth: tree %ld KB = %.2f x the part, read and write %ld KB = "
                "%.2f x (target 4)\n",
                ours.TreeKb, ours.TreeKb * 1024.0 / double(part.size()), ours.GrowthKb,
                ours.GrowthKb * 1024.0 / double(part.size()));
    bool agree = ours.Cells == cells && ours.Written > 0;
    if (pyRead > 0) {
        std::printf("openpyxl read %7.3f s  write %7.3f s  %ld cells (%ld texts)\n", pyRead,
                    pyWrite, pyCells, pyTexts);
        std::printf("openpyxl / schema: read %.2f, write %.2f, both %.2f (target 3)\n",
                    pyRead / ours.Read, pyWrite / ours.Write,
                    (pyRead + pyWrite) / (ours.Read + ours.Write));
        const std::string compare = "/usr/bin/python3 " + here + "/../part_compare.py ";
        agree = agree && pyCells == ours.Cells && pyTexts == ours.Texts &&
                std::system((compare + "'link part written back (the part read)' " + dir +
                             "/back.xml " + file)
                                .c_str()) == 0 &&
                std::system((compare + "'link part written back (openpyxl)' " + dir + "/back.xml " +
                             dir + "/openpyxl.xlsx!xl/externalLinks/externalLink1.xml")
                                .c_str()) == 0;
        benchsummary::Print("read+write (openpyxl)", "wall", ours.Read + ours.Write,
                            pyRead + pyWrite, agree);
    } else {
        std::printf("openpyxl not available\n");
    }
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
