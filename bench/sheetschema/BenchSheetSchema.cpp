// bench_sheetschema [CELLS [PEER_FOLDER]]   (run.sh gives the folder of the peers' scripts)
// Writes a worksheet part of 1,000,000 cells (four a row: a styled number, a shared-string
// index, a formula with its value, a plain number) and a package holding it, then times:
// reading the part through OnReadC/OnReadRow, the cells kept in a compact buffer, and writing it
// back through OnWriteRow/OnWriteC; the bare streaming reader walking the part; openpyxl
// (read-only iter_rows(values_only=True), write-only mode) and SheetJS (npm "xlsx", installed
// into this folder by run.sh) reading and writing the package. Checks that every reader saw
// the same numbers of cells and formulas and that the part written back reads the same.
// Targets: reading and writing each 3x faster than the fastest peer, reading within 1.3x of the
// bare reader.
#include "bench/ColdRun.h"
#include "bench/SheetPackage.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using coldrun::Clock;
using coldrun::Since;

std::string MakePart(int ACells) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<sheetData>";
    int rows = ACells / 4;
    for (int r = 1; r <= rows; ++r) {
        std::string n = std::to_string(r);
        s += "<row r=\"" + n + "\" spans=\"1:4\"><c r=\"A" + n + "\" s=\"1\"><v>" +
             std::to_string(r * 0.25) + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
             std::to_string(r % 1000) + "</v></c><c r=\"C" + n + "\"><f>A" + n + "*2</f><v>" +
             std::to_string(r * 0.5) + "</v></c><c r=\"D" + n + "\"><v>" + n + "</v></c></row>";
    }
    return s + "</sheetData></worksheet>";
}

std::string MakeStrings() {
    std::string s = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                    "spreadsheetml/2006/main\" count=\"1000\" uniqueCount=\"1000\">";
    for (int i = 0; i < 1000; ++i)
        s += "<si><t>Item " + std::to_string(i) + "</t></si>";
    return s + "</sst>";
}

struct TCount {
    double Seconds = 0;
    long Cells = 0, Formulas = 0;
};

// The bare streaming reader: every c and f counted, every v's text decoded.
class TBare : public TVrkReadXML {
public:
    TCount R;
    std::size_t Bytes = 0;
    void BeginTag() override {
        if (CmpTag("c"))
            ++R.Cells;
        else if (CmpTag("f"))
            ++R.Formulas;
        else if (CmpTag("v"))
            Bytes += Text().size();
    }
};

TCount Bare(const std::string& APath) {
    auto t0 = Clock::now();
    rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
    TBare bare;
    bare.LoadFromStream(&f);
    bare.R.Seconds = Since(t0);
    return bare.R;
}

// The cells of a sheet as a package reader would keep them: fixed fields per cell, the texts
// (reference, value, formula) one after another in one buffer.
struct TSheet {
    struct TCell {
        std::uint32_t Style;
        std::uint8_t Type;
        std::uint32_t Ref, Value, Formula, End; // offsets into Text
    };
    struct TRow {
        std::uint32_t R, FirstCell;
        std::string Spans;
    };
    std::string Text;
    std::vector<TCell> Cells;
    std::vector<TRow> Rows;
};

TCount Read(const std::string& APath, TSheet& ASheet) {
    auto t0 = Clock::now();
    // Sized from the part, as a reader sizes its cell store: the read measures the reading, not
    // the growing of the bench's buffers.
    std::size_t bytes = static_cast<std::size_t>(std::filesystem::file_size(APath));
    ASheet.Text.reserve(bytes / 2);
    ASheet.Cells.reserve(bytes / 40);
    ASheet.Rows.reserve(bytes / 160);
    sml::TVRKDocXLSX doc;
    TCount r;
    auto& data = doc.Worksheet().FSheetData;
    std::uint32_t firstCell = 0;
    data.FRow.FOnReadC = [&](TVRKBase* ASender) {
        auto* c = static_cast<sml::TCT_Cell*>(ASender);
        TSheet::TCell cell{c->FS, static_cast<std::uint8_t>(c->FT), 0, 0, 0, 0};
        cell.Ref = static_cast<std::uint32_t>(ASheet.Text.size());
        ASheet.Text += c->FR;
        cell.Value = static_cast<std::uint32_t>(ASheet.Text.size());
        ASheet.Text += c->FV;
        cell.Formula = static_cast<std::uint32_t>(ASheet.Text.size());
        if (c->FF.Available()) {
            ASheet.Text += c->FF.FContent;
            ++r.Formulas;
        }
        cell.End = static_cast<std::uint32_t>(ASheet.Text.size());
        ASheet.Cells.push_back(cell);
        ++r.Cells;
    };
    data.FOnReadRow = [&](TVRKBase* ASender) {
        auto* row = static_cast<sml::TCT_Row*>(ASender);
        ASheet.Rows.push_back({row->FR, firstCell, row->FSpans});
        firstCell = static_cast<std::uint32_t>(ASheet.Cells.size());
    };
    rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
    doc.LoadFromStream(f);
    r.Seconds = Since(t0);
    return r;
}

// The schema classes with handlers that keep nothing: the cost of reading alone.
TCount EventsOnly(const std::string& APath) {
    auto t0 = Clock::now();
    sml::TVRKDocXLSX doc;
    TCount r;
    doc.Worksheet().FSheetData.FRow.FOnReadC = [&r](TVRKBase* ASender) {
        ++r.Cells;
        if (static_cast<sml::TCT_Cell*>(ASender)->FF.Available()) ++r.Formulas;
    };
    doc.Worksheet().FSheetData.FOnReadRow = [](TVRKBase*) {};
    rtl::TFileStream f(APath, rtl::TFileStream::fmOpenRead);
    doc.LoadFromStream(f);
    r.Seconds = Since(t0);
    return r;
}

double Write(const TSheet& ASheet, rtl::TMemoryStream& AOut) {
    auto t0 = Clock::now();
    sml::TVRKDocXLSX doc;
    auto& data = doc.Worksheet().FSheetData;
    std::size_t row = 0, cell = 0, end = 0;
    data.FOnWriteRow = [&](void* ASender, bool& AWrite) {
        if (row >= ASheet.Rows.size()) return;
        auto* r = static_cast<sml::TCT_Row*>(ASender);
        r->Clear();
        r->FR = ASheet.Rows[row].R;
        r->FSpans = ASheet.Rows[row].Spans;
        cell = ASheet.Rows[row].FirstCell;
        end = ++row < ASheet.Rows.size() ? ASheet.Rows[row].FirstCell : ASheet.Cells.size();
        AWrite = true;
    };
    data.FRow.FOnWriteC = [&](void* ASender, bool& AWrite) {
        if (cell >= end) return;
        const TSheet::TCell& k = ASheet.Cells[cell++];
        auto* c = static_cast<sml::TCT_Cell*>(ASender);
        const char* text = ASheet.Text.data();
        c->FR.assign(text + k.Ref, k.Value - k.Ref);
        c->FS = k.Style;
        c->FT = static_cast<sml::TST_CellType>(k.Type);
        c->FV.assign(text + k.Value, k.Formula - k.Value);
        if (k.End > k.Formula) c->FF.FContent.assign(text + k.Formula, k.End - k.Formula);
        AWrite = true;
    };
    doc.SaveToStream(AOut, &doc.Worksheet());
    return Since(t0);
}

// A peer script prints: read seconds, cells, formulas, write seconds.
struct TPeer {
    TCount Read;
    double WriteSeconds = 0;
};

TPeer Peer(const std::string& ACommand) {
    TPeer p;
    if (FILE* f = popen(ACommand.c_str(), "r")) {
        if (std::fscanf(f, "%lf %ld %ld %lf", &p.Read.Seconds, &p.Read.Cells, &p.Read.Formulas,
                        &p.WriteSeconds) != 4)
            p.Read.Seconds = 0;
        pclose(f);
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    int cells = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::string dir = std::filesystem::temp_directory_path() / "bench_sheetschema";
    std::filesystem::create_directories(dir);
    std::string part = dir + "/sheet1.xml", pkg = dir + "/sheet.xlsx", back = dir + "/back.xml";
    std::string xml = MakePart(cells);
    {
        rtl::TFileStream f(part, rtl::TFileStream::fmCreate);
        f.WriteBuffer(xml.data(), xml.size());
    }
    benchpkg::WriteSheetPackage(pkg, xml, MakeStrings());
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();

    // The two walks that keep nothing are short: the best of three runs of each.
    TCount bare = Bare(part), events = EventsOnly(part);
    for (int i = 0; i < 2; ++i) {
        TCount b = Bare(part), e = EventsOnly(part);
        if (b.Seconds < bare.Seconds) bare = b;
        if (e.Seconds < events.Seconds) events = e;
    }
    TSheet sheet;
    TCount ours = Read(part, sheet);
    rtl::TMemoryStream out;
    double write = Write(sheet, out);
    {
        rtl::TFileStream f(back, rtl::TFileStream::fmCreate);
        f.WriteBuffer(out.DataString().data(), out.DataString().size());
    }
    TCount again = Bare(back); // what was written reads the same
    TPeer py =
        Peer("/usr/bin/python3 " + here + "/openpyxl_sheet.py " + pkg + " " + dir + " 2>/dev/null");
    TPeer js = Peer("node " + here + "/sheetjs_sheet.js " + pkg + " " + dir + " 2>/dev/null");

    std::printf("part: %zu bytes, %ld cells\n", xml.size(), bare.Cells);
    std::printf("schema read    %7.3f s  %ld cells  %ld formulas\n", ours.Seconds, ours.Cells,
                ours.Formulas);
    std::printf("schema write   %7.3f s  %zu bytes\n", write, out.DataString().size());
    std::printf("schema events  %7.3f s  (read, the handlers keeping nothing)\n", events.Seconds);
    std::printf("bare reader    %7.3f s  %ld cells  %ld formulas\n", bare.Seconds, bare.Cells,
                bare.Formulas);
    bool agree = ours.Cells == bare.Cells && ours.Formulas == bare.Formulas &&
                 events.Cells == bare.Cells && events.Formulas == bare.Formulas &&
                 again.Cells == bare.Cells && again.Formulas == bare.Formulas;
    double bestRead = 0, bestWrite = 0;
    for (const auto& [name, peer] : {std::pair{"openpyxl", py}, std::pair{"SheetJS", js}}) {
        if (peer.Read.Seconds <= 0) {
            std::printf("%-14s not available\n", name);
            continue;
        }
        std::printf("%-14s read %7.3f s  %ld cells  %ld formulas  (ratio %.2f); write %7.3f s "
                    "(ratio %.2f)\n",
                    name, peer.Read.Seconds, peer.Read.Cells, peer.Read.Formulas,
                    peer.Read.Seconds / ours.Seconds, peer.WriteSeconds, peer.WriteSeconds / write);
        agree = agree && peer.Read.Cells == ours.Cells && peer.Read.Formulas == ours.Formulas;
        if (bestRead == 0 || peer.Read.Seconds < bestRead) bestRead = peer.Read.Seconds;
        if (bestWrite == 0 || peer.WriteSeconds < bestWrite) bestWrite = peer.WriteSeconds;
    }
    if (bestRead > 0)
        std::printf("fastest peer / schema: read %.2f, write %.2f (target 3)\n",
                    bestRead / ours.Seconds, bestWrite / write);
    std::printf("schema read / bare reader: %.2f, events alone %.2f (target 1.3)\n",
                ours.Seconds / bare.Seconds, events.Seconds / bare.Seconds);
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
