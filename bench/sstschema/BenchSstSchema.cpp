// bench_sstschema [STRINGS [PEER_FOLDER]]   (run.sh gives the folder of the peers' scripts)
// Writes a shared-strings part of 1,000,000 strings (every tenth rich, two formatted runs) and
// a package holding it, then times: reading the part through OnReadSi (plain texts kept as
// strings, rich ones as copies) and writing it back through OnWriteSi; the bare streaming
// reader decoding every t; openpyxl's read_string_table and SheetJS (npm "xlsx", installed into
// this folder by run.sh) on the package. Checks that every side read the same number of strings
// and characters, and prints the times, the ratios and the heap the read kept against the
// part's size. Targets: 3x faster than the faster peer, within 1.3x of the bare reader.
#include "bench/SheetPackage.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point A) {
    return std::chrono::duration<double>(Clock::now() - A).count();
}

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

TResult Bare(const std::string& APath) {
    auto t0 = Clock::now();
    rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
    TBare bare;
    bare.LoadFromStream(&f);
    bare.R.Seconds = Since(t0);
    return bare.R;
}

// The schema classes: read with OnReadSi, then write back with OnWriteSi.
TResult Schema(const std::string& APath, double& AWriteSeconds, std::size_t& AHeap) {
    std::size_t heap0 = mallinfo2().uordblks;
    auto t0 = Clock::now();
    sml::TVRKDocXLSX doc;
    // Plain texts one after another in one buffer; rich strings as copies.
    std::string plain;
    std::vector<std::uint32_t> ends;
    std::vector<std::unique_ptr<sml::TCT_Rst>> rich;
    std::vector<int> where; // >= 0: plain index; < 0: -1 - rich index
    TResult r;
    doc.Sst().FOnReadSi = [&](TVRKBase* ASender) {
        auto* si = static_cast<sml::TCT_Rst*>(ASender);
        ++r.Strings;
        if (si->FRVrkList.Count() == 0) {
            r.Chars += static_cast<long>(si->FT.size());
            where.push_back(static_cast<int>(ends.size()));
            plain += si->FT;
            ends.push_back(static_cast<std::uint32_t>(plain.size()));
            return;
        }
        for (const auto& run : si->FRVrkList)
            r.Chars += static_cast<long>(run->FT.size());
        // The runs read are taken over, not copied: the reused string starts empty again.
        where.push_back(-1 - static_cast<int>(rich.size()));
        rich.push_back(std::make_unique<sml::TCT_Rst>(&doc));
        std::swap(rich.back()->FRVrkList, si->FRVrkList);
        rich.back()->FPhoneticPr.Assign(si->FPhoneticPr);
    };
    {
        rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
        doc.LoadFromStream(f);
    }
    r.Seconds = Since(t0);
    AHeap = mallinfo2().uordblks - heap0;
    auto t1 = Clock::now();
    std::size_t next = 0;
    doc.Sst().FOnWriteSi = [&](void* ASender, bool& AWrite) {
        if (next >= where.size()) return;
        auto* si = static_cast<sml::TCT_Rst*>(ASender);
        int w = where[next++];
        if (w >= 0)
            si->FT.assign(plain, w ? ends[w - 1] : 0, ends[w] - (w ? ends[w - 1] : 0));
        else
            si->Assign(*rich[-1 - w]);
        AWrite = true;
    };
    rtl::TMemoryStream out;
    doc.SaveToStream(out, &doc.Sst());
    AWriteSeconds = Since(t1);
    return r;
}

// The schema classes with a handler that keeps nothing: the cost of reading alone.
TResult SchemaEventsOnly(const std::string& APath) {
    auto t0 = Clock::now();
    sml::TVRKDocXLSX doc;
    TResult r;
    doc.Sst().FOnReadSi = [&r](TVRKBase* ASender) {
        auto* si = static_cast<sml::TCT_Rst*>(ASender);
        ++r.Strings;
        r.Chars += static_cast<long>(si->FT.size());
        for (const auto& run : si->FRVrkList)
            r.Chars += static_cast<long>(run->FT.size());
    };
    rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
    doc.LoadFromStream(f);
    r.Seconds = Since(t0);
    return r;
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
    std::string dir = std::filesystem::temp_directory_path() / "bench_sstschema";
    std::filesystem::create_directories(dir);
    std::string part = dir + "/sharedStrings.xml", pkg = dir + "/strings.xlsx";
    std::string xml = MakePart(count);
    {
        rtl::TFileStream f(part, rtl::TFileStream::fmCreate);
        f.WriteBuffer(xml.data(), xml.size());
    }
    benchpkg::WriteSheetPackage(pkg,
                                "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas."
                                "openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
                                "</worksheet>",
                                xml);
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();

    TResult bare = Bare(part);
    TResult events = SchemaEventsOnly(part);
    double write = 0;
    std::size_t heap = 0;
    TResult ours = Schema(part, write, heap);
    TResult py = Peer("/usr/bin/python3 " + here + "/openpyxl_strings.py " + pkg + " 2>/dev/null");
    TResult js = Peer("node " + here + "/sheetjs_strings.js " + pkg + " 2>/dev/null");

    std::printf("part: %zu bytes, %d strings\n", xml.size(), count);
    std::printf("schema read    %7.3f s  %ld strings  %ld chars  heap kept %.0f%% of the part\n",
                ours.Seconds, ours.Strings, ours.Chars, 100.0 * double(heap) / double(xml.size()));
    std::printf("schema write   %7.3f s\n", write);
    std::printf("schema events  %7.3f s  (read, the handler keeping nothing)\n", events.Seconds);
    std::printf("bare reader    %7.3f s  %ld strings  %ld chars\n", bare.Seconds, bare.Strings,
                bare.Chars);
    bool agree = ours.Strings == bare.Strings && ours.Chars == bare.Chars &&
                 events.Strings == bare.Strings && events.Chars == bare.Chars;
    for (const auto& [name, peer] : {std::pair{"openpyxl", py}, std::pair{"SheetJS", js}}) {
        if (peer.Seconds <= 0) {
            std::printf("%-14s not available\n", name);
            continue;
        }
        std::printf("%-14s %7.3f s  %ld strings  %ld chars  ratio %.2f\n", name, peer.Seconds,
                    peer.Strings, peer.Chars, peer.Seconds / ours.Seconds);
        agree = agree && peer.Strings == ours.Strings && peer.Chars == ours.Chars;
    }
    std::printf("schema read / bare reader: %.2f\n", ours.Seconds / bare.Seconds);
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
