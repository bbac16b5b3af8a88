// bench_sstschema [STRINGS [PEER_FOLDER]]   (run.sh gives the folder of the peers' scripts)
// Writes a shared-strings part of 1,000,000 strings (every tenth rich, two formatted runs) and
// a package holding it, then times: reading the part through OnReadSi (texts kept in one
// buffer, rich strings as runs with pooled run properties, as a workbook's string table keeps
// them) and writing it back through OnWriteSi; the bare streaming reader decoding every t;
// openpyxl's read_string_table and SheetJS (npm "xlsx", installed into this folder by run.sh)
// on the package. Checks that every side read the same number of strings and characters and
// that the part written back reads to them, and prints the times, the ratios and the heap the
// read kept against the part's size. Targets: 3x faster than the faster peer, within 1.3x of
// the bare reader, the heap kept at most the part's size.
#include "bench/ColdRun.h"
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
#include <unordered_map>
#include <vector>

namespace {

using coldrun::Clock;
using coldrun::Since;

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

// The strings as a workbook's string table keeps them: every text one after another in one
// buffer; a rich string as its runs, each the end of its text and its run properties, which
// are pooled (a workbook's runs share a few fonts, as the style sheet pools them). A rich string
// with phonetic data is kept whole.
struct TKept {
    struct TRun {
        std::uint32_t End;  // end of the run's text in RichText
        std::int32_t Props; // index into Props, -1 for a run without properties
    };
    std::string Text;                // plain strings
    std::string RichText;            // the runs of rich strings
    std::vector<std::uint32_t> Ends; // plain strings: end of the text
    std::vector<TRun> Runs;
    std::vector<std::uint32_t> RichEnds;   // rich strings: end of their runs in Runs
    std::vector<std::uint32_t> RichStarts; // rich strings: start of their text in Text
    std::vector<std::unique_ptr<sml::TCT_RPrElt>> Props;
    std::unordered_map<std::string, std::int32_t> PropIds; // props as written -> index
    std::vector<std::unique_ptr<sml::TCT_Rst>> Whole;
    std::vector<std::int32_t> Where; // >= 0 plain; -1 - rich index; kWhole + whole index
    static constexpr std::int32_t kWhole = -(1 << 30);
    rtl::TMemoryStream FKey; // run properties as written, the pool's key
    TVrkWriteXML FKeyWriter;

    std::int32_t PropsId(const sml::TCT_RPrElt& AProps, TVRKDocBase* AOwner) {
        FKey.Clear();
        FKeyWriter.SaveToStream(&FKey);
        const_cast<sml::TCT_RPrElt&>(AProps).CheckAssigned();
        AProps.Write(FKeyWriter);
        FKeyWriter.Flush();
        auto [it, added] =
            PropIds.emplace(FKey.DataString(), static_cast<std::int32_t>(Props.size()));
        if (added) {
            Props.push_back(std::make_unique<sml::TCT_RPrElt>(AOwner));
            Props.back()->Assign(AProps);
        }
        return it->second;
    }
    void Keep(sml::TCT_Rst& ASi, TVRKDocBase* AOwner) {
        if (ASi.FRVrkList.Count() == 0) {
            Where.push_back(static_cast<std::int32_t>(Ends.size()));
            Text += ASi.FT;
            Ends.push_back(static_cast<std::uint32_t>(Text.size()));
            return;
        }
        if (ASi.FRPhVrkList.Count() > 0 || ASi.FPhoneticPr.Assigned()) {
            Where.push_back(kWhole + static_cast<std::int32_t>(Whole.size()));
            Whole.push_back(std::make_unique<sml::TCT_Rst>(AOwner));
            Whole.back()->Assign(ASi);
            return;
        }
        Where.push_back(-1 - static_cast<std::int32_t>(RichEnds.size()));
        RichStarts.push_back(static_cast<std::uint32_t>(RichText.size()));
        for (const auto& run : ASi.FRVrkList) {
            RichText += run->FT;
            Runs.push_back({static_cast<std::uint32_t>(RichText.size()),
                            run->FRPr.FWasRead ? PropsId(run->FRPr, AOwner) : -1});
        }
        RichEnds.push_back(static_cast<std::uint32_t>(Runs.size()));
    }
    // Fills the reused string ASi with the kept string AIndex.
    void Give(std::size_t AIndex, sml::TCT_Rst& ASi) const {
        const std::int32_t w = Where[AIndex];
        ASi.Clear();
        if (w >= 0) {
            const std::uint32_t from = w ? Ends[w - 1] : 0;
            ASi.FT.assign(Text, from, Ends[w] - from);
        } else if (w >= -static_cast<std::int32_t>(RichEnds.size())) {
            const std::size_t rich = static_cast<std::size_t>(-1 - w);
            const std::uint32_t from = rich ? RichEnds[rich - 1] : 0;
            std::uint32_t text = RichStarts[rich];
            ASi.FWasRead = true; // read without a t before its runs: written without one
            for (std::uint32_t i = from; i < RichEnds[rich]; ++i) {
                sml::TCT_RElt* run = ASi.FRVrkList.Add();
                run->FT.assign(RichText, text, Runs[i].End - text);
                if (Runs[i].Props >= 0) run->FRPr.Assign(*Props[Runs[i].Props]);
                text = Runs[i].End;
            }
        } else {
            ASi.Assign(*Whole[w - kWhole]);
        }
    }
};

// The schema classes: read with OnReadSi, then write back with OnWriteSi.
TResult Schema(const std::string& APath, double& AWriteSeconds, std::size_t& AHeap,
               std::string& AWritten) {
    std::size_t heap0 = mallinfo2().uordblks;
    auto t0 = Clock::now();
    sml::TVRKDocXLSX doc;
    TKept kept;
    TResult r;
    doc.Sst().FOnReadSi = [&](TVRKBase* ASender) {
        auto* si = static_cast<sml::TCT_Rst*>(ASender);
        ++r.Strings;
        r.Chars += static_cast<long>(si->FT.size());
        for (const auto& run : si->FRVrkList)
            r.Chars += static_cast<long>(run->FT.size());
        kept.Keep(*si, &doc);
    };
    {
        rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
        doc.LoadFromStream(f);
    }
    r.Seconds = Since(t0);
    AHeap = mallinfo2().uordblks - heap0;
    // The output sized beforehand: the writer is timed, not a growing buffer.
    rtl::TMemoryStream out;
    out.SetSize(static_cast<std::int64_t>(std::filesystem::file_size(APath)) * 2);
    out.SetPosition(0);
    auto t1 = Clock::now();
    std::size_t next = 0;
    doc.Sst().FOnWriteSi = [&](void* ASender, bool& AWrite) {
        if (next >= kept.Where.size()) return;
        kept.Give(next++, *static_cast<sml::TCT_Rst*>(ASender));
        AWrite = true;
    };
    doc.SaveToStream(out, &doc.Sst());
    AWriteSeconds = Since(t1);
    out.SetSize(out.Position());
    AWritten = out.DataString();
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
    std::string written;
    TResult ours = Schema(part, write, heap, written);
    // The part written back reads to the same strings and characters.
    TResult again;
    {
        rtl::TMemoryStream m(written);
        TBare b;
        b.LoadFromStream(&m);
        again = b.R;
    }
    TResult py = Peer("/usr/bin/python3 " + here + "/openpyxl_strings.py " + pkg + " 2>/dev/null");
    TResult js = Peer("node " + here + "/sheetjs_strings.js " + pkg + " 2>/dev/null");

    std::printf("part: %zu bytes, %d strings\n", xml.size(), count);
    std::printf("schema read    %7.3f s  %ld strings  %ld chars  heap kept %.0f%% of the part\n",
                ours.Seconds, ours.Strings, ours.Chars, 100.0 * double(heap) / double(xml.size()));
    std::printf("schema write   %7.3f s\n", write);
    std::printf("schema events  %7.3f s  (read, the handler keeping nothing)\n", events.Seconds);
    std::printf("bare reader    %7.3f s  %ld strings  %ld chars\n", bare.Seconds, bare.Strings,
                bare.Chars);
    std::printf("written back   %ld strings  %ld chars\n", again.Strings, again.Chars);
    bool agree = ours.Strings == bare.Strings && ours.Chars == bare.Chars &&
                 again.Strings == bare.Strings && again.Chars == bare.Chars &&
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
    std::printf("schema read / bare reader: %.2f (events only %.2f)\n", ours.Seconds / bare.Seconds,
                events.Seconds / bare.Seconds);
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
