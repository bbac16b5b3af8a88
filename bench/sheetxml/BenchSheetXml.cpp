// bench_sheetxml [MB]
// Writes a worksheet part of about 200 MB to a temporary file, then streams it from the file
// with the spreadsheet XML reader and with libexpat (without namespace processing), each doing a
// sheet reader's work (every cell's reference and value text). Each side's five walks run in a
// child process so its peak RSS is its own. Prints the medians of wall time, CPU time and page
// faults, MB/s, the ratios ours / expat, and the peak RSS (target: no slower than expat, memory
// flat at under 64 MB beyond the reader's buffer); fails when the walks' work differs.
#include "bench/Measure.h"
#include "bench/Summary.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <expat.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void WriteSheet(const std::string& APath, std::size_t ABytes) {
    FILE* f = std::fopen(APath.c_str(), "wb");
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships\"><sheetData>";
    std::size_t written = 0;
    for (long r = 1; written < ABytes; ++r) {
        std::string n = std::to_string(r);
        s += "<row r=\"" + n + "\" spans=\"1:6\">";
        s += "<c r=\"A" + n + "\" s=\"1\"><v>" + n + "</v></c>";
        s += "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 977) + "</v></c>";
        s += "<c r=\"C" + n + "\"><v>" + std::to_string(r * 0.37) + "</v></c>";
        s += "<c r=\"D" + n + "\"><f>A" + n + "*C" + n + "</f><v>1.5</v></c>";
        s += "<c r=\"E" + n + "\" t=\"inlineStr\"><is><t>Kartong &amp; pall " + n + "</t></is></c>";
        s += "<c r=\"F" + n + "\" t=\"b\"><v>1</v></c></row>\n";
        if (s.size() > (1 << 20)) {
            std::fwrite(s.data(), 1, s.size(), f);
            written += s.size();
            s.clear();
        }
    }
    s += "</sheetData></worksheet>\n";
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

struct TWork {
    long cells = 0;
    std::size_t checksum = 0;
};

class TSheetWalk : public TVrkReadXML {
public:
    TWork Work;
    void BeginTag() override {
        if (QNameIsC() && CmpTag("c")) {
            ++Work.cells;
            TVrkXMLAttributeList& a = Attributes();
            if (a.Count() > 0) Work.checksum += a.GetValues(0).size();
        } else if (QNameIsV() && CmpTag("v")) {
            Work.checksum += Text().size();
        } else if (CmpTag("t")) {
            Work.checksum += Text().size();
        }
    }
};

TWork WalkOwn(const std::string& APath) {
    rtl::TFileStream file(APath, rtl::TFileStream::fmOpenRead);
    TSheetWalk walk;
    walk.LoadFromStream(&file);
    return walk.Work;
}

struct TExpatState {
    TWork work;
    std::string text, ref;
    bool inValue = false;
};

void XMLCALL ExpatStart(void* AData, const XML_Char* AName, const XML_Char** AAttrs) {
    auto* st = static_cast<TExpatState*>(AData);
    const char* local = AName;
    if (std::strcmp(local, "c") == 0) {
        ++st->work.cells;
        if (AAttrs[0]) st->ref = AAttrs[1], st->work.checksum += st->ref.size();
    } else if (std::strcmp(local, "v") == 0 || std::strcmp(local, "t") == 0) {
        st->inValue = true;
        st->text.clear();
    }
}

void XMLCALL ExpatEnd(void* AData, const XML_Char*) {
    auto* st = static_cast<TExpatState*>(AData);
    if (st->inValue) st->work.checksum += st->text.size();
    st->inValue = false;
}

void XMLCALL ExpatText(void* AData, const XML_Char* AText, int ALen) {
    auto* st = static_cast<TExpatState*>(AData);
    if (st->inValue) st->text.append(AText, static_cast<std::size_t>(ALen));
}

TWork WalkExpat(const std::string& APath) {
    XML_Parser p = XML_ParserCreate(nullptr);
    TExpatState st;
    XML_SetUserData(p, &st);
    XML_SetElementHandler(p, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(p, ExpatText);
    FILE* f = std::fopen(APath.c_str(), "rb");
    for (;;) {
        void* buf = XML_GetBuffer(p, 1 << 20);
        std::size_t n = std::fread(buf, 1, 1 << 20, f);
        if (XML_ParseBuffer(p, static_cast<int>(n), n == 0) == XML_STATUS_ERROR) {
            std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(p)));
            std::exit(1);
        }
        if (n == 0) break;
    }
    std::fclose(f);
    XML_ParserFree(p);
    return st.work;
}

// Runs AWalk five times in a child: the medians of its runs, the child's peak RSS and its work.
struct TResult {
    double WallMs = 0, CpuMs = 0, Faults = 0;
    long RssMB = 0;
    bool Same = true; // every run did the same work
    TWork Work;
};

TResult InChild(TWork (*AWalk)(const std::string&), const std::string& APath) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        TResult r;
        const measure::TStats s = measure::Run(
            "", 5, [] {}, [&] { r.Work = AWalk(APath); },
            [&] { return std::to_string(r.Work.cells) + "/" + std::to_string(r.Work.checksum); },
            r.Same);
        r.WallMs = s.WallMs, r.CpuMs = s.CpuMs, r.Faults = s.Faults;
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    TResult r;
    if (read(fds[0], &r, sizeof r) != sizeof r) std::exit(1);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    r.RssMB = use.ru_maxrss / 1024;
    close(fds[0]);
    close(fds[1]);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zv-bench-sheet-" + std::to_string(getpid()) + ".xml"))
                           .string();
    WriteSheet(path, mb << 20);
    double size = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    TResult own = InChild(WalkOwn, path);
    TResult expat = InChild(WalkExpat, path);
    std::filesystem::remove(path);
    if (!own.Same || !expat.Same || own.Work.cells != expat.Work.cells ||
        own.Work.checksum != expat.Work.checksum) {
        std::fprintf(stderr, "the walks disagree: %ld/%zu cells/bytes against %ld/%zu\n",
                     own.Work.cells, own.Work.checksum, expat.Work.cells, expat.Work.checksum);
        return 1;
    }
    std::printf("worksheet part: %.0f MB, %ld cells\n", size, own.Work.cells);
    for (const auto& [name, r] : {std::pair{"TVrkReadXML", &own}, std::pair{"libexpat", &expat}})
        std::printf(
            "%-12s wall %8.1f ms  cpu %8.1f ms  faults %7.0f  %7.1f MB/s  peak RSS %ld MB\n", name,
            r->WallMs, r->CpuMs, r->Faults, size / (r->WallMs / 1e3), r->RssMB);
    std::printf("ours/expat wall %.2f cpu %.2f\n", own.WallMs / expat.WallMs,
                own.CpuMs / expat.CpuMs);
    // Both walks' cell counts and checksums of every reference and value text agreed above.
    benchsummary::Print("worksheet part streamed (libexpat)", "wall", own.WallMs, expat.WallMs,
                        true);
    benchsummary::Print("worksheet part streamed (libexpat)", "cpu", own.CpuMs, expat.CpuMs, true);
    return 0;
}
