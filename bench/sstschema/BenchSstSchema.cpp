// bench_sstschema [STRINGS [PEER_FOLDER]]   (run.sh gives the folder of the peers' scripts)
// Writes a shared-strings part of 1,000,000 strings (every tenth rich, two formatted runs) and
// a package holding it, then times (CPU medians of 5 runs, with wall time and page faults; every
// side reads the part from the package, opened before the clock, inflating it as it reads):
// the package reader's own handler of OnReadSi keeping every string in the workbook's string
// table, and the package writer writing that table back through OnWriteSi; beside them the
// bare streaming reader decoding every t and the schema classes with a handler keeping
// nothing; openpyxl's read_string_table on the package's part and SheetJS (npm "xlsx", installed
// into this folder by run.sh) reading the package, each warm in one process (a first read before
// the clock), wall medians of 5. Fails when a side read another number of strings or
// characters, or when the part written back reads to others. Prints the ratios and the heap the
// string table holds against the part's size. Targets: 3x faster than the faster peer, within
// 1.3x of the bare reader, the heap kept at most the part's size.
#include "bench/Measure.h"
#include "bench/SheetPackage.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/io/XLSReadXLSX5.h"
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <fcntl.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MakePart(int ACount) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns="
                    "\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                    std::to_string(ACount) + "\" uniqueCount=\"" + std::to_string(ACount) + "\">";
    for (int i = 0; i < ACount; ++i) {
        std::string n = std::to_string(i);
        if (i % 10 == 0)
            s += "<si><r><rPr><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/><rFont val=\"Calibri\"/>"
                 "</rPr><t>Rich " +
                 n +
                 "</t></r><r><t xml:space=\"preserve\"> tail &amp; more</t>"
                 "</r></si>";
        else
            s += "<si><t>Customer " + n + " Road</t></si>";
    }
    return s + "</sst>";
}

struct TResult {
    double Seconds = 0;
    long Strings = 0;
    long Chars = 0; // bytes of the plain texts, runs joined
    std::string Text() const {
        return std::to_string(Strings) + " strings " + std::to_string(Chars) + " chars";
    }
};

// The bare streaming reader: every t decoded, nothing kept.
class TBare : public TVrkReadXML {
public:
    TResult R;
    void BeginTag() override {
        if (CmpTag("si")) ++R.Strings;
        if (CmpTag("t")) R.Chars += static_cast<long>(Text().size());
    }
};

TResult Bare(rtl::TStream& AData) {
    TBare bare;
    bare.LoadFromStream(&AData);
    return bare.R;
}

// The schema classes with a handler that keeps nothing: the cost of reading alone.
TResult EventsOnly(rtl::TStream& AData) {
    sml::TVRKDocXLSX doc;
    TResult r;
    doc.Sst().FOnReadSi = [&r](TVRKBase* ASender) {
        auto* si = static_cast<sml::TCT_Rst*>(ASender);
        ++r.Strings;
        r.Chars += static_cast<long>(si->FT.size());
        for (const auto& run : si->FRVrkList)
            r.Chars += static_cast<long>(run->FT.size());
    };
    doc.LoadFromStream(AData);
    return r;
}

// What the workbook's string table holds: its strings and the bytes of their texts.
TResult Held(const xls::TXc12DataSST& ASst) {
    TResult r;
    for (int32_t i = 0; i < ASst.Count(); ++i)
        if (const std::uint8_t* rec = ASst.GetItems(i)) {
            ++r.Strings;
            r.Chars += static_cast<long>(xls::TXc12DataSST::GetText(rec).size());
        }
    return r;
}

// Bytes in use on the heap, large areas malloc maps directly included.
std::size_t HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TResult Peer(const std::string& ACommand) {
    TResult r;
    if (FILE* p = popen(ACommand.c_str(), "r")) {
        if (std::fscanf(p, "%lf %ld %ld", &r.Seconds, &r.Strings, &r.Chars) != 3) r.Seconds = 0;
        pclose(p);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench_sstschema." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string pkg = dir + "/strings.xlsx";
    std::string xml = MakePart(count);
    benchpkg::WriteSheetPackage(pkg,
                                "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                                "openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
                                "</worksheet>",
                                xml);
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();
    constexpr int kRuns = 5;
    bool ok = true;

    // Every side reads the part from the package, opened before the clock, as openpyxl opens it;
    // the part is inflated as it is read, inside the clock.
    TZipReader zip;
    {
        const int fd = ::open(pkg.c_str(), O_RDONLY | O_CLOEXEC);
        zip.OpenFile(fd);
        ::close(fd);
    }
    const int entry = zip.Find("xl/sharedStrings.xml");
    std::unique_ptr<rtl::TStream> file;
    auto open = [&] { file = zip.OpenEntry(entry); };
    TResult got;
    auto result = [&] { return got.Text(); };
    measure::TStats bare = measure::Run(
        "bare", kRuns, open, [&] { got = Bare(*file); }, result, ok);
    measure::TStats events = measure::Run(
        "events", kRuns, open, [&] { got = EventsOnly(*file); }, result, ok);
    // The package reader's handler keeping every string in a fresh workbook's string table.
    std::unique_ptr<xls::TTabulon5> book;
    std::size_t heap0 = 0, heap = 0;
    measure::TStats read = measure::Run(
        "ours", kRuns,
        [&] {
            book.reset();
            open();
            book = std::make_unique<xls::TTabulon5>(rtl::TFormatSettings::Invariant());
            heap0 = HeapBytes();
        },
        [&] {
            xls::TXLSReadXLSX reader(*book->Manager(), nullptr);
            reader.ReadSharedStrings(*file);
        },
        [&] {
            heap = HeapBytes() - heap0;
            got = Held(book->Manager()->SST());
            return result();
        },
        ok);
    // The package writer writing the table back; the output sized beforehand, so the writer is
    // timed and not a growing buffer.
    rtl::TMemoryStream out;
    measure::TStats write = measure::Run(
        "ours", kRuns,
        [&] {
            out.SetSize(static_cast<std::int64_t>(xml.size()) * 2);
            out.SetPosition(0);
        },
        [&] {
            xls::TXLSWriteXLSX writer(*book->Manager(), nullptr);
            writer.WriteSharedStrings(out);
        },
        [&] {
            out.SetSize(out.Position());
            rtl::TMemoryStream m(out.DataString());
            got = Bare(m); // what was written reads to the same strings
            return result();
        },
        ok);
    TResult py = Peer("/usr/bin/python3 " + here + "/openpyxl_strings.py " + pkg + " 2>/dev/null");
    TResult js = Peer("node " + here + "/sheetjs_strings.js " + pkg + " 2>/dev/null");

    std::printf("part: %zu bytes, %d strings; %s\n", xml.size(), count, bare.Result.c_str());
    measure::Print("read", {read, bare, events}, ok);
    measure::Print("write", {write}, ok);
    if (write.Result != bare.Result) ok = false; // the part written back reads the same
    std::printf("heap the string table holds: %.0f%% of the part\n",
                100.0 * double(heap) / double(xml.size()));
    double fastest = 0;
    for (const auto& [name, peer] : {std::pair{"openpyxl", py}, std::pair{"SheetJS", js}}) {
        if (peer.Seconds <= 0) {
            std::printf("%-14s not available\n", name);
            continue;
        }
        std::printf("%-14s wall %7.3f s  %s  peer/ours wall %.2f\n", name, peer.Seconds,
                    peer.Text().c_str(), peer.Seconds * 1e3 / read.WallMs);
        if (peer.Text() != read.Result) ok = false;
        benchsummary::Print(std::string("read from the package (") + name + ")", "wall",
                            read.WallMs / 1e3, peer.Seconds, peer.Text() == read.Result);
        if (fastest == 0 || peer.Seconds < fastest) fastest = peer.Seconds;
    }
    std::printf(
        "ours read / bare reader: cpu %.2f, wall %.2f (target 1.3); events alone cpu %.2f\n",
        read.CpuMs / bare.CpuMs, read.WallMs / bare.WallMs, events.CpuMs / bare.CpuMs);
    if (fastest > 0)
        std::printf("fastest peer / ours read: %.2f (target 3)\n", fastest * 1e3 / read.WallMs);
    std::printf("results %s\n", ok ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
