// zv_xlsxml PART.xml [--counts] [--pairs] [--stop-rows]
// Streams an XML part of a spreadsheet package (for example `unzip -p book.xlsx
// xl/worksheets/sheet1.xml > s.xml`) and prints how often each element occurs and, per cell,
// its reference and value text. --stop-rows reads it row by row through stop and resume.
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

class TWalker : public TVrkReadXML {
public:
    std::map<std::string, long> Counts;
    bool Pairs = false;
    bool StopRows = false;

    void BeginTag() override {
        ++Counts[QName()];
        if (CmpTag("c")) {
            FRef = Attributes().AsString("r");
            FValue.clear();
        } else if (CmpTag("v") || CmpTag("t")) {
            FValue = Text();
        }
    }
    void EndTag() override {
        if (Pairs && CmpTag("c")) std::printf("%s\t%s\n", FRef.c_str(), FValue.c_str());
        if (StopRows && CmpTag("row")) RequestStop();
    }

private:
    std::string FRef, FValue;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_xlsxml PART.xml [--counts] [--pairs] [--stop-rows]\n");
        return 2;
    }
    TWalker walker;
    bool counts = argc == 2;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        counts |= arg == "--counts";
        walker.Pairs |= arg == "--pairs";
        walker.StopRows |= arg == "--stop-rows";
    }
    try {
        rtl::TFileStream file(argv[1], rtl::TFileStream::fmOpenRead);
        std::int64_t taken = walker.LoadFromStream(&file);
        while (walker.Suspended())
            taken = walker.LoadFromStream(nullptr, true);
        if (counts) {
            for (const auto& [name, n] : walker.Counts)
                std::printf("%8ld %s\n", n, name.c_str());
            std::printf("%lld bytes\n", static_cast<long long>(taken));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zv_xlsxml: %s\n", e.what());
        return 1;
    }
    return 0;
}
