// Fuzz loop of the RTF reader and writer: mutated documents must read or fail with the reader's
// error; whatever reads must write RTF that reads back to the same text and runs, and from the
// second writing on to the same bytes. The small reader reads every input, and what reads goes
// into one cell and into an area of cells, with runs in order inside their text.
//   fuzz_rtf [iterations] [seed] [seconds]   (stops at whichever limit comes first; prints the
//   slowest input's time; ZV_FUZZ_DUMP=N writes input N to the standard error). Seeds: the fixtures
//   under tests/fixtures/richtext (ZV_SOURCE_DIR).
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSDocToWorksheet5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/richtext/RTFReader.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace xls;

namespace {

const std::vector<std::string> kFragments = {"{",
                                             "}",
                                             "\\",
                                             "\\'",
                                             "\\'e9",
                                             "\\u233?",
                                             "\\u-10179?",
                                             "\\uc0",
                                             "\\uc3",
                                             "\\par ",
                                             "\\tab ",
                                             "\\line ",
                                             "\\b ",
                                             "\\cf1 ",
                                             "\\f1 ",
                                             "\\fs21 ",
                                             "\\intbl ",
                                             "\\itap2 ",
                                             "\\cell ",
                                             "\\nestcell ",
                                             "\\row ",
                                             "\\nestrow ",
                                             "\\trowd\\cellx1000 ",
                                             "\\clbrdrl\\brdrs ",
                                             "\\pard ",
                                             "\\plain ",
                                             "{\\*\\x ",
                                             "{\\field{\\*\\fldinst HYPERLINK \"h\"}{\\fldrslt ",
                                             "\\bin3 ",
                                             "\\bin999999 ",
                                             "{\\pict ",
                                             "{\\colortbl;\\red9;",
                                             "{\\fonttbl{\\f1\\fcharset204 C;}",
                                             "\\chbrdr\\brdrw9 ",
                                             "\\brdrt\\brdrs ",
                                             "\\cs10 ",
                                             "{\\stylesheet{\\*\\cs10 L;}",
                                             ";",
                                             "\xe9",
                                             "\\ansicpg932 \x83"};

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds = {
        "{\\rtf1 \\b bold\\b0  \\u8364\\'80\\par\\pard\\intbl A\\cell B\\cell\\row}",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\pard\\qc{\\cf1 "
        "red}\\tab x\\par\\intbl\\itap2 n\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}"
        "\\pard\\intbl\\itap1\\cell\\row}"};
    const char* root = std::getenv("ZV_SOURCE_DIR");
    for (const char* name : {"lo-odt", "lo-html", "pandoc-html", "pandoc-odt", "cp1251", "uc",
                             "lo-cells", "pandoc-cells", "lo-small"}) {
        rtl::TMemoryStream file;
        try {
            file.LoadFromFile(std::string(root ? root : ".") + "/tests/fixtures/richtext/" + name +
                              ".rtf");
            seeds.push_back(file.DataString());
        } catch (const rtl::Exception&) {
        }
    }
    return seeds;
}

// Font runs in order and inside their text.
void CheckRuns(const std::vector<int32_t>& AStarts, std::size_t ALength, const std::string& AInput,
               const char* AWhat) {
    for (std::size_t i = 0; i < AStarts.size(); ++i)
        if (AStarts[i] < 0 || std::size_t(AStarts[i]) >= std::max<std::size_t>(ALength, 1) ||
            (i && AStarts[i] <= AStarts[i - 1])) {
            std::fprintf(stderr, "%s: run %zu at %d of %zu\n--- input\n%s\n", AWhat, i, AStarts[i],
                         ALength, AInput.c_str());
            std::abort();
        }
}

// The small reader on any input; a document read: one cell's runs and the area import.
void CheckCells(const std::string& AInput, TQVRLogDocEditor* ADoc) {
    smallrtf::TRTFReader small;
    rtl::TMemoryStream stream(AInput);
    try {
        small.LoadFromStream(stream);
        std::vector<int32_t> starts;
        for (int32_t i = 0; i < small.FontRuns().Count(); ++i)
            starts.push_back(small.FontRuns().GetItems(i)->Index);
        CheckRuns(starts, rtl::Utf16Length(small.Text()), AInput, "small reader");
    } catch (const rtl::Exception&) {
    }
    if (!ADoc) return;
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXc12DynFontRunArray runs;
    QVRDocToDynFontRuns(book.Manager(), ADoc, runs);
    std::vector<int32_t> starts;
    for (const TXc12FontRun& r : runs)
        starts.push_back(r.Index);
    CheckRuns(starts, rtl::Utf16Length(QVRDocToCellText(*ADoc)), AInput, "cell runs");
    int32_t row = 0;
    try {
        QVRDocToWorksheet(book.Manager(), ADoc, book[0], 0, row);
    } catch (const EXLSError&) {
        // a text too long for a cell
    }
}

void Check(const std::string& AInput, long& ARead) {
    TQVRLogDocEditor first;
    try {
        if (rtftest::Load(first, AInput) != 0) return CheckCells(AInput, nullptr);
    } catch (const rtl::Exception&) {
        return CheckCells(AInput, nullptr); // a conversion or stream error of its own
    }
    CheckCells(AInput, &first);
    ++ARead;
    const std::string written = rtftest::Save(first);
    TQVRLogDocEditor second;
    if (const int32_t ec = rtftest::Load(second, written); ec != 0) {
        std::fprintf(stderr, "written RTF does not read (%d)\n--- input\n%s\n--- written\n%s\n", ec,
                     AInput.c_str(), written.c_str());
        std::abort();
    }
    if (second.GetPLainText() != first.GetPLainText() ||
        rtftest::DescribeRuns(second) != rtftest::DescribeRuns(first)) {
        std::fprintf(stderr,
                     "written RTF reads back otherwise\n--- input\n%s\n--- written\n%s\n"
                     "--- runs read\n%s--- runs read back\n%s",
                     AInput.c_str(), written.c_str(), rtftest::DescribeRuns(first).c_str(),
                     rtftest::DescribeRuns(second).c_str());
        std::abort();
    }
    // The first reading keeps what the source left unset; from then on writing is stable.
    const std::string again = rtftest::Save(second);
    TQVRLogDocEditor third;
    if (rtftest::Load(third, again) != 0 || rtftest::Save(third) != again) {
        std::fprintf(stderr, "writing is not stable\n--- input\n%s\n", AInput.c_str());
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    const long iterations = argc > 1 ? std::atol(argv[1]) : 3000;
    std::mt19937 rng(argc > 2 ? unsigned(std::atol(argv[2])) : 12345u);
    const double budget = argc > 3 ? std::atof(argv[3]) : 1e18;
    const std::vector<std::string> seeds = Seeds();
    // ZV_FUZZ_DUMP=N writes input N to the standard error, to study a slow or failing one.
    const long dumpAt = std::getenv("ZV_FUZZ_DUMP") ? std::atol(std::getenv("ZV_FUZZ_DUMP")) : -1;
    const auto begin = std::chrono::steady_clock::now();
    long read = 0, done = 0, slowestAt = 0;
    double slowest = 0;
    for (long i = 0; i < iterations; ++i, ++done) {
        if (i % 64 == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() >
                budget)
            break;
        std::string input =
            MutateText(seeds[std::size_t(i) % seeds.size()], rng, {kFragments, 64, true});
        if (i == dumpAt) std::fwrite(input.data(), 1, input.size(), stderr);
        const auto start = std::chrono::steady_clock::now();
        Check(input, read);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took > slowest) {
            slowest = took;
            slowestAt = i;
        }
    }
    std::printf("fuzz_rtf: %ld inputs from %zu seeds, %ld read, slowest %.4f s (input %ld)\n", done,
                seeds.size(), read, slowest, slowestAt);
    return 0;
}
