// Reads an RTF file into the rich-text model and writes it back, timed; run.sh times unrtf and
// pandoc on the same file and prints the ratios.
//   bench_rtf FILE.rtf [REPEATS]      prints read and read+write times (medians) in ms, the
//                                     paragraph count and the words "Paragraph" in the text
//   bench_rtf FILE.rtf --once         one read, for the peak-memory measurement
//   bench_rtf FILE.rtf --text OUT     one read, its plain text written to OUT (for run.sh to
//                                     compare with the peers' texts)
#include "platform/rtl/Streams.h"
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/QVRWriteRTF.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace xls;

namespace {

double Millis(std::chrono::steady_clock::time_point AStart) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - AStart)
        .count();
}

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_rtf FILE.rtf [REPEATS | --once | --text OUT]\n");
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "--once") == 0) {
        TQVRLogDocEditor doc;
        TQVRReadRTF reader(&doc);
        reader.LoadFromFile(argv[1]);
        return doc.FParas->Count() > 0 ? 0 : 1;
    }
    if (argc > 3 && std::strcmp(argv[2], "--text") == 0) {
        TQVRLogDocEditor doc;
        TQVRReadRTF reader(&doc);
        reader.LoadFromFile(argv[1]);
        std::string text = doc.GetPLainText();
        std::replace(text.begin(), text.end(), '\r', '\n');
        std::FILE* out = std::fopen(argv[3], "wb");
        if (!out) return 1;
        const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        return std::fclose(out) == 0 && ok ? 0 : 1;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<double> reads, both;
    std::size_t paragraphs = 0, words = 0, written = 0;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        TQVRLogDocEditor doc;
        {
            TQVRReadRTF reader(&doc);
            reader.LoadFromFile(argv[1]);
        }
        reads.push_back(Millis(start));
        rtl::TMemoryStream out;
        TQVRWriteRTF writer(&doc);
        writer.SaveToStream(out);
        both.push_back(Millis(start));
        written = std::size_t(out.Size());
        const std::string text = doc.GetPLainText();
        paragraphs = std::size_t(std::count(text.begin(), text.end(), '\r'));
        words = 0;
        for (std::size_t at = text.find("Paragraph"); at != std::string::npos;
             at = text.find("Paragraph", at + 1))
            ++words;
    }
    std::printf("read %.1f ms, read+write %.1f ms, written %zu bytes, %zu line ends, %zu "
                "\"Paragraph\"\n",
                Median(reads), Median(both), written, paragraphs, words);
    return 0;
}
