// bench_chartpart [SERIES] [POINTS] [FOLDER OF openpyxl_chart.py] [CORPUS FILES FOLDER]
// A chart part of SERIES line series with POINTS cached values each read into its tree and
// written back (best wall time and median CPU time of five runs), beside the bare streaming reader
// walking the same bytes and openpyxl's ChartSpace.from_tree and to_tree on them; then the same
// over the corpus's chart parts. Both sides count the cached points of the values; the counts must
// agree. The parts both sides wrote back are compared element by element (bench/part_compare.py:
// every element's path, attributes and text, numbers by value, prefixes and attribute order
// aside) over what openpyxl writes back as it read it: each series' index, order and text, and
// its categories and values (the formula, the format code, the point count and every cached
// point); the generated part written back by ours is also compared whole with the part read. The
// bench fails when they differ. Peak memory is the growth of the process's peak while the generated
// part is read and written, against the part's size.
#include "bench/BareWalk.h"
#include "bench/ColdRun.h"
#include "bench/Measure.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/vrkPXML.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MakePart(int ASeries, int APoints) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/"
                    "chart\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                    "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>";
    for (int s = 0; s < ASeries; ++s) {
        std::string n = std::to_string(s), col(1, char('B' + s % 24));
        x += "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/><c:val><c:numRef><c:f>" +
             "Sheet1!$" + col + "$2:$" + col + "$" + std::to_string(APoints + 1) +
             "</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" +
             std::to_string(APoints) + "\"/>";
        for (int p = 0; p < APoints; ++p)
            x += "<c:pt idx=\"" + std::to_string(p) + "\"><c:v>" + std::to_string(p * 0.5 + s) +
                 "</c:v></c:pt>";
        x += "</c:numCache></c:numRef></c:val></c:ser>";
    }
    return x + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart><c:catAx><c:axId val=\"1\"/>"
               "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:crossAx "
               "val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>";
}

using coldrun::PeakKb;

using coldrun::Since;

long Points(const chart::TVRKDocXLSXChart& ADoc) {
    long n = 0;
    const chart::TCT_ChartSpace* space = ADoc.GetChartSpace();
    if (!space || !space->FChart || !space->FChart->FPlotArea) return 0;
    for (const auto& item : space->FChart->FPlotArea->FItems)
        for (const chart::TChartSeriesView& s : chart::SeriesOf(item.Kind, item.Object.get()))
            for (const chart::TCT_NumDataSource* src : {s.Val, s.YVal})
                if (src && src->FNumRef && src->FNumRef->FNumCache)
                    n += src->FNumRef->FNumCache->FPoints.Count();
    return n;
}

struct TTimes {
    double Read = 1e9, Write = 1e9, Bare = 1e9;
    double CpuOurs = 0, CpuBare = 0; // medians
    long Points = 0;
};

// Best wall time and median CPU time of five runs: ours reading and writing each part, the
// bare walk of each.
// AOut, when given, takes each part written back (after the clocks of the last run).
TTimes Time(const std::vector<std::string>& AParts, const std::vector<std::string>& AOut = {}) {
    TTimes t;
    std::vector<double> cpuOurs, cpuBare;
    for (int run = 0; run < 5; ++run) {
        double read = 0, write = 0, bare = 0, cpuO = 0, cpuB = 0;
        long points = 0;
        for (std::size_t i = 0; i < AParts.size(); ++i) {
            const std::string& part = AParts[i];
            double c0 = measure::CpuSeconds();
            auto t0 = coldrun::Clock::now();
            chart::TVRKDocXLSXChart doc;
            try {
                doc.LoadFromString(part);
            } catch (const std::exception&) {
                continue;
            }
            read += Since(t0);
            points += Points(doc);
            t0 = coldrun::Clock::now();
            std::string out = doc.SaveToString();
            write += Since(t0);
            cpuO += measure::CpuSeconds() - c0;
            c0 = measure::CpuSeconds();
            t0 = coldrun::Clock::now();
            // The same bytes read in place, as LoadFromString reads them (no copy on either side).
            xls::TPointerMemoryStream in;
            in.SetStreamData(part.data(), part.size());
            coldrun::TBareWalk walk;
            walk.LoadFromStream(&in, false);
            bare += Since(t0);
            cpuB += measure::CpuSeconds() - c0;
            if (run == 4 && i < AOut.size()) std::ofstream(AOut[i], std::ios::binary) << out;
        }
        cpuOurs.push_back(cpuO);
        cpuBare.push_back(cpuB);
        t.Read = std::min(t.Read, read);
        t.Write = std::min(t.Write, write);
        t.Bare = std::min(t.Bare, bare);
        t.Points = points;
    }
    t.CpuOurs = measure::Median(cpuOurs);
    t.CpuBare = measure::Median(cpuBare);
    return t;
}

// What openpyxl writes back as it read it: the series' text, categories and values. It numbers
// the series of a plot area afresh (the second chart of a combined chart starts at 0), so their
// index and order are compared with the part read alone.
#define SERIES_DATA                                                                                \
    "c:(tx|cat|val|xVal|yVal)/c:(numRef|strRef)/"                                                  \
    "(c:f|c:(numCache|strCache)/(c:formatCode|c:ptCount|c:pt|c:pt/c:v))"
constexpr const char* kShared = "/c:ser/" SERIES_DATA "$";
constexpr const char* kSeries = "/c:ser/(c:idx|c:order|" SERIES_DATA ")$";

// ADir holds the parts read, and the folders ours/ and openpyxl/ the parts written back go to.
bool Report(const char* AName, const TTimes& AOurs, const std::string& AHere,
            const std::string& AFiles, const std::string& ADir) {
    double pyRead = 0, pyWrite = 0;
    long pyPoints = -1, pyUnwritable = 0;
    std::string cmd = "/usr/bin/python3 " + AHere + "/openpyxl_chart.py " + ADir + "/openpyxl" +
                      AFiles + " 2>/dev/null";
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%lf %lf %ld %ld", &pyRead, &pyWrite, &pyPoints, &pyUnwritable) != 4)
            pyRead = 0;
        pclose(f);
    }
    double ours = AOurs.Read + AOurs.Write;
    std::printf("%s: %ld cached points\n", AName, AOurs.Points);
    std::printf("  schema   read %8.4f s  write %8.4f s\n", AOurs.Read, AOurs.Write);
    std::printf("  bare     walk %8.4f s   schema read+write / bare walk %.2f (target 3)\n",
                AOurs.Bare, ours / AOurs.Bare);
    std::printf("  cpu medians: schema read+write %.4f s, bare walk %.4f s: %.2f (target 3)\n",
                AOurs.CpuOurs, AOurs.CpuBare, AOurs.CpuOurs / AOurs.CpuBare);
    if (pyRead <= 0) {
        std::printf("  openpyxl not available\n");
        return true;
    }
    std::printf("  openpyxl read %8.4f s  write %8.4f s  %ld points\n", pyRead, pyWrite, pyPoints);
    std::printf("  openpyxl / schema: %.1f (target 5)\n", (pyRead + pyWrite) / ours);
    const std::string compare = "/usr/bin/python3 " + AHere + "/../part_compare.py '" + AName;
    const bool same = pyPoints == AOurs.Points &&
                      std::system((compare + " written back (the parts read)' " + ADir + "/ours " +
                                   ADir + " --only '" + kSeries + "'")
                                      .c_str()) == 0 &&
                      std::system(("/usr/bin/python3 " + AHere + "/../part_compare.py '" + AName +
                                   " written back (openpyxl)' " + ADir + "/ours " + ADir +
                                   "/openpyxl --only '" + kShared + "'")
                                      .c_str()) == 0;
    benchsummary::Print(std::string(AName) + " read and written (openpyxl)", "wall", ours,
                        pyRead + pyWrite, same);
    return same;
}

std::vector<std::string> CorpusParts(const std::string& ADir, const std::string& AOut,
                                     std::string& AFiles) {
    std::vector<std::string> parts;
    if (!std::filesystem::exists(ADir)) return parts;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(ADir))
        if (e.path().extension() == ".xlsx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        try {
            TZipReader zip;
            zip.Open(bytes.str());
            for (int i = 0; i < zip.Count(); ++i)
                if (zip.Name(i).rfind("xl/charts/chart", 0) == 0) {
                    parts.push_back(zip.Read(i));
                    std::string p = AOut + "/c" + std::to_string(parts.size()) + ".xml";
                    std::ofstream(p, std::ios::binary) << parts.back();
                    AFiles += " " + p;
                }
        } catch (const std::exception&) {
        }
    }
    return parts;
}

} // namespace

int main(int argc, char** argv) {
    int series = argc > 1 ? std::atoi(argv[1]) : 20;
    int points = argc > 2 ? std::atoi(argv[2]) : 20000;
    std::string here = argc > 3 ? argv[3] : std::filesystem::path(__FILE__).parent_path().string();
    std::string corpus = argc > 4 ? argv[4] : "";
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench_chartpart." + std::to_string(getpid()));
    // gen/ and corpus/ each hold the parts read, and ours/ and openpyxl/ the parts written back.
    for (const char* sub : {"/gen/ours", "/gen/openpyxl", "/corpus/ours", "/corpus/openpyxl"})
        std::filesystem::create_directories(dir + sub);
    std::string part = MakePart(series, points), file = dir + "/gen/chart.xml";
    std::ofstream(file, std::ios::binary) << part;

    // Peak growth of one read and write of the generated part (first thing measured).
    const long peak0 = PeakKb();
    long growth = 0;
    {
        chart::TVRKDocXLSXChart doc;
        doc.LoadFromString(part);
        std::string out = doc.SaveToString();
        growth = PeakKb() - peak0;
    }
    TTimes big = Time({part}, {dir + "/gen/ours/chart.xml"});
    std::printf("part: %zu bytes, %d series x %d points\n", part.size(), series, points);
    std::printf("  schema peak growth (the part's text, tree and written text) %ld KB = %.2f x "
                "the part (target 3)\n",
                growth, growth * 1024.0 / double(part.size()));
    bool agree = big.Points == long(series) * points;
    // Ours written back whole against the part read.
    agree = std::system(("/usr/bin/python3 " + here + "/../part_compare.py 'generated part " +
                         "written back (the part read)' " + dir + "/gen/ours/chart.xml " + file)
                            .c_str()) == 0 &&
            agree;
    agree = Report("generated part", big, here, " " + file, dir + "/gen") && agree;

    std::string files;
    std::vector<std::string> parts = CorpusParts(corpus, dir + "/corpus", files);
    if (!parts.empty()) {
        std::vector<std::string> written;
        for (std::size_t i = 1; i <= parts.size(); ++i)
            written.push_back(dir + "/corpus/ours/c" + std::to_string(i) + ".xml");
        TTimes all = Time(parts, written);
        std::printf("corpus: %zu chart parts\n", parts.size());
        agree = Report("corpus chart parts", all, here, files, dir + "/corpus") && agree;
    }
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
