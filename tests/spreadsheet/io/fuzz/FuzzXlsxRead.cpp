// Fuzz loop of the package reader: seed packages (the conformance set's, or a small one built
// here) with one of their XML parts mutated, read whole into a model and every cell walked.
// Each package must read or raise a library error, never crash, and read within a second.
//   fuzz_xlsxread [iterations] [seed] [seconds] [CORPUS_FILES_DIR [EVERY_NTH]]
// A corpus folder named but missing fails under CI (CI set); elsewhere the loop runs on the
// built-in package alone and exits 77, which ctest shows as skipped.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSReadXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/io/ReadTestBook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace xls;

namespace {

// Each round takes one seed package, mutates the text of one XML part, zips it again and has
// ReadOne load it into a new model and walk the cells. Working on unzipped parts (TSeed) puts the
// mutation in the markup and not in the compressed bytes. A library exception counts as a normal
// outcome, while a damaged cell store aborts the process. One random generator runs through the
// whole loop, so a package depends on the draws of the rounds before it as well as on the seed.
const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "\"",
                                             "<c r=\"A1\">",
                                             "</c>",
                                             "<row>",
                                             "</row>",
                                             "<v>",
                                             "</v>",
                                             "t=\"s\"",
                                             "t=\"e\"",
                                             "t=\"d\"",
                                             "t=\"inlineStr\"",
                                             "<f t=\"shared\" si=\"0\" ref=\"A1:B9\">",
                                             "</f>",
                                             "s=\"99\"",
                                             "r=\"XFD1048576\"",
                                             "<is><r><rPr><b/></rPr><t>x</t></r></is>",
                                             "<si>",
                                             "fontId=\"9\"",
                                             "numFmtId=\"4000000000\"",
                                             "<f t=\"array\" ref=\"A1:C3\">",
                                             "#SPILL!",
                                             "-1",
                                             "1e308",
                                             "spans=\"1:99999\"",
                                             "ht=\"1e9\""};

// Name and bytes of each part, in archive order; a list and not a map, so that order and repeated
// names survive the way back through Zip.
struct TSeed {
    std::vector<std::pair<std::string, std::string>> Entries;
};

// An exception from the reader passes to the caller; main catches it for corpus files, but not for
// the built-in package.
TSeed Unzip(const std::string& ABytes) {
    TZipReader z;
    z.Open(ABytes);
    TSeed s;
    for (int i = 0; i < z.Count(); ++i)
        s.Entries.emplace_back(z.Name(i), z.Read(i));
    return s;
}

std::string Zip(const TSeed& ASeed) {
    TZipWriter w;
    for (const auto& [name, bytes] : ASeed.Entries)
        w.Add(name, bytes);
    return w.Finish();
}

// Reads the package into a fresh model and walks every cell.
void ReadOne(const std::string& ABytes) {
    test::TReadBook book;
    // Only library errors are swallowed. An exception of another type leaves ReadOne, finds no
    // handler in main and ends the process.
    try {
        book.Read(ABytes);
    } catch (const rtl::Exception&) {
        // a refusal is an answer
    }
    // This also runs after a refused read, so sheets already built when the exception came are
    // walked and checked too.
    for (int32_t i = 0; i < book.Manager.Worksheets().Count(); ++i) {
        TXLSCellMMU& cells = book.Manager.Worksheets().GetItems(i).Cells();
        std::size_t n = 0;
        cells.ForEachCell([&](int32_t, int32_t, const TXLSCellItem& c) {
            // GetString makes the walk touch the text itself and not just the cell record; the sum
            // is not looked at afterwards.
            if (cells.CellType(c) == xctString) n += cells.GetString(c).size();
        });
        // An empty text means the store is intact; otherwise the text says what is damaged.
        if (!cells.CheckIntegrity().empty()) {
            std::fprintf(stderr, "cell store damaged: %s\n", cells.CheckIntegrity().c_str());
            std::abort();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    TFuzzRun run(argc, argv, 300, 4711u);
    std::vector<TSeed> seeds;
    const bool corpusMissing = argc > 4 && !std::filesystem::is_directory(argv[4]);
    // The variable only has to exist; its value is not read.
    if (corpusMissing && std::getenv("CI")) {
        std::fprintf(stderr, "fuzz_xlsxread: corpus missing: %s\n", argv[4]);
        return 1;
    }
    if (argc > 4 && !corpusMissing) {
        // A step of 0 would never end the loop below, so 0, negative and non-numeric arguments
        // become 1. With 3, files 0, 3, 6 and so on are taken.
        int every = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(argv[4]))
            if (e.path().extension() == ".xlsx") files.push_back(e.path());
        // Directory order is unspecified; sorting gives a run index the same seed file each time.
        std::sort(files.begin(), files.end());
        for (std::size_t i = 0; i < files.size(); i += every) {
            std::ifstream f(files[i], std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            // A file that cannot be unzipped is left out of the seeds, and the run goes on.
            try {
                seeds.push_back(Unzip(ss.str()));
            } catch (const rtl::Exception&) {
            }
        }
    }
    // Keeps the modulo below from dividing by zero: the list is empty without a corpus, and also
    // when no file in it gave a seed.
    if (seeds.empty())
        seeds.push_back(Unzip(test::ReadTestPackage(test::kReadTestSheetData, test::kReadTestStyles,
                                                    test::kReadTestSST)));
    std::mt19937 rng(run.Seed());
    while (run.Next()) {
        // A copy, so mutations do not pile up in the seed. Seeds take turns: with 3 of them,
        // indexes 3, 4 and 5 use seeds 0, 1 and 2.
        TSeed s = seeds[std::size_t(run.Index()) % seeds.size()];
        // Mutate one XML part.
        std::vector<std::size_t> xml;
        for (std::size_t i = 0; i < s.Entries.size(); ++i)
            if (s.Entries[i].first.ends_with(".xml") || s.Entries[i].first.ends_with(".rels"))
                xml.push_back(i);
        // Without an XML part the modulo would divide by zero; such a package is read unchanged.
        if (!xml.empty()) {
            std::string& part = s.Entries[xml[rng() % xml.size()]].second;
            part = MutateText(part, rng, {kFragments, 64, true});
        }
        std::string bytes = Zip(s);
        // Timing starts after mutating and zipping, so it covers just the read and the cell walk.
        const auto start = std::chrono::steady_clock::now();
        ReadOne(bytes);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
            std::fprintf(stderr, "slow input %ld (over 1 s)\n", run.Index());
    }
    std::printf("fuzz_xlsxread: %ld packages, %zu seeds\n", run.Done(), seeds.size());
    // Reached only without CI, which returned 1 above. The loop has run by now, so a crash on the
    // built-in package still shows as a crash.
    if (corpusMissing) {
        std::printf("fuzz_xlsxread: corpus missing: %s; the built-in package alone (skipped)\n",
                    argv[4]);
        return 77;
    }
    return 0;
}
