// bench_sheetschema [CELLS [PEER_FOLDER]]   (run.sh gives the folder of the peers' scripts)
// Writes a worksheet part of 1,000,000 cells (four a row: a styled number, a shared-string
// index, a formula with its value, a plain number) and a package holding it, then times (CPU
// medians of 5 runs, with wall time and page faults): reading the part through OnReadC/OnReadRow
// with handlers keeping nothing (plain cells read directly, and all through the element rules),
// beside the bare streaming reader walking it; the package read
// into a workbook, every cell kept in the cell store by the package reader's own handlers,
// beside opening the package with the same zip layer, inflating the sheet and walking it bare;
// writing the part back through OnWriteRow/OnWriteC from cells kept in a compact buffer; the
// workbook read saved as a package. The peers do the same steps on the package, warm, medians of
// 5: openpyxl (read-only iter_rows(values_only=True), write-only mode) and SheetJS (npm "xlsx",
// installed into this folder by run.sh; dense sheets, no cell texts) reading it and writing
// their model back as a package; their read and write are held against our package read and
// our workbook saved. Fails when a reader saw other numbers of cells and formulas, or when the
// written parts and packages differ (bench/part_compare.py, after the clocks): the part written
// back element by element against the part read; the cells of every package written (ours,
// openpyxl's, SheetJS's) one by one against the package read: each cell's reference and value,
// strings by their text however stored, formula cells by their formula (styles aside: openpyxl's
// read-only values drop them). Targets:
// reading and writing each 3x faster than the fastest peer, reading within 1.3x of the bare
// reader.
#include "bench/ColdRun.h"
#include "bench/Measure.h"
#include "bench/SheetPackage.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
    std::string Text() const {
        return std::to_string(Cells) + " cells " + std::to_string(Formulas) + " formulas";
    }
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

// The package opened with the zip layer the package reader uses, the sheet inflated as it is
// walked by the bare reader: what reading the package costs before anything is kept.
TCount BarePackage(const std::string& APath) {
    const int fd = ::open(APath.c_str(), O_RDONLY | O_CLOEXEC);
    TZipReader zip;
    zip.OpenFile(fd);
    ::close(fd);
    std::unique_ptr<TZipEntryReader> sheet = zip.OpenEntry(zip.Find("xl/worksheets/sheet1.xml"));
    TBare bare;
    bare.LoadFromStream(sheet.get());
    return bare.R;
}

// The package read into a workbook: the package reader's own handlers keep every cell in the
// cell store (shared strings, styles and formulas as a workbook opened by the program has them).
void ReadBook(const std::string& APath, std::unique_ptr<xls::TTabulon5>& ABook) {
    ABook = std::make_unique<xls::TTabulon5>(rtl::TFormatSettings::Invariant());
    ABook->LoadFromFile(APath);
}

TCount KeptCells(xls::TTabulon5& ABook) {
    TCount r;
    xls::TXLSCellMMU& cells = ABook.Manager()->Worksheets().GetItems(0).Cells();
    cells.ForEachCell([&](int32_t, int32_t, const xls::TXLSCellItem& c) {
        ++r.Cells;
        if (cells.CellType(c) >= xls::xctFloatFormula) ++r.Formulas;
    });
    return r;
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

// The schema classes with handlers that keep nothing: the cost of reading alone. ADirect off:
// every cell through the element rules, none read directly (as before the direct reading).
TCount EventsOnly(const std::string& APath, bool ADirect = true) {
    auto t0 = Clock::now();
    sml::TVRKDocXLSX doc;
    doc.Reader().SetDirectReading(ADirect);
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
    const char* File = ""; // the package it wrote, in the bench's folder
};

TPeer Peer(const std::string& ACommand, const char* AFile) {
    TPeer p;
    p.File = AFile;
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
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench_sheetschema." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string part = dir + "/sheet1.xml", pkg = dir + "/sheet.xlsx", back = dir + "/back.xml";
    std::string xml = MakePart(cells);
    {
        rtl::TFileStream f(part, rtl::TFileStream::fmCreate);
        f.WriteBuffer(xml.data(), xml.size());
    }
    benchpkg::WriteSheetPackage(pkg, xml, MakeStrings());
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();

    constexpr int kRuns = 5;
    bool ok = true;
    TCount got;
    auto result = [&] { return got.Text(); };
    auto none = [] {};
    measure::TStats events = measure::Run(
        "events", kRuns, none, [&] { got = EventsOnly(part); }, result, ok);
    measure::TStats rules = measure::Run(
        "rules", kRuns, none, [&] { got = EventsOnly(part, false); }, result, ok);
    measure::TStats bare = measure::Run(
        "bare", kRuns, none, [&] { got = Bare(part); }, result, ok);
    std::unique_ptr<xls::TTabulon5> book;
    measure::TStats kept = measure::Run(
        "ours", kRuns, [&] { book.reset(); }, [&] { ReadBook(pkg, book); },
        [&] {
            got = KeptCells(*book);
            return result();
        },
        ok);
    const std::string saved = dir + "/ours.xlsx";
    measure::TStats savedPkg = measure::Run(
        "ours", kRuns, none, [&] { book->SaveToFile(saved); },
        [&] {
            got = BarePackage(saved); // what was saved reads the same
            return result();
        },
        ok);
    book.reset();
    measure::TStats barePkg = measure::Run(
        "barepkg", kRuns, none, [&] { got = BarePackage(pkg); }, result, ok);
    // The writer's input: the cells kept in a compact buffer through the events (untimed).
    TSheet sheet;
    TCount ours = Read(part, sheet);
    rtl::TMemoryStream out;
    measure::TStats written = measure::Run(
        "ours", kRuns,
        [&] {
            out.SetSize(0);
            out.SetPosition(0);
        },
        [&] { Write(sheet, out); },
        [&] {
            rtl::TFileStream f(back, rtl::TFileStream::fmCreate);
            f.WriteBuffer(out.DataString().data(), out.DataString().size());
            got = Bare(back); // what was written reads the same
            return result();
        },
        ok);
    TPeer py =
        Peer("/usr/bin/python3 " + here + "/openpyxl_sheet.py " + pkg + " " + dir + " 2>/dev/null",
             "/openpyxl.xlsx");
    TPeer js = Peer("node " + here + "/sheetjs_sheet.js " + pkg + " " + dir + " 2>/dev/null",
                    "/sheetjs.xlsx");
    // The written part and packages, compared after every clock.
    auto compare = [&](const std::string& AName, const std::string& AOurs, const std::string& APeer,
                       const char* AOptions) {
        return std::system(("/usr/bin/python3 " + here + "/../part_compare.py '" + AName + "' " +
                            AOurs + " " + APeer + " " + AOptions)
                               .c_str()) == 0;
    };
    const bool partSame = compare("part written back (the part read)", back, part, "");
    const bool savedSame = compare("workbook saved (the package read)", saved, pkg, "--cells");

    std::printf("part: %zu bytes, %s\n", xml.size(), bare.Result.c_str());
    measure::Print("events", {events, rules, bare}, ok);
    measure::Print("package", {kept, barePkg}, ok);
    measure::Print("write", {written}, ok);
    measure::Print("save", {savedPkg}, ok);
    bool agree = ok && ours.Text() == bare.Result && written.Result == bare.Result &&
                 savedPkg.Result == bare.Result && partSame && savedSame;
    const double readSeconds = kept.WallMs / 1e3, writeSeconds = savedPkg.WallMs / 1e3;
    double bestRead = 0, bestWrite = 0;
    for (const auto& [name, peer] : {std::pair{"openpyxl", py}, std::pair{"SheetJS", js}}) {
        if (peer.Read.Seconds <= 0) {
            std::printf("%-14s not available\n", name);
            continue;
        }
        std::printf("%-14s read %7.3f s  %ld cells  %ld formulas  (ratio %.2f); write %7.3f s "
                    "(ratio %.2f)\n",
                    name, peer.Read.Seconds, peer.Read.Cells, peer.Read.Formulas,
                    peer.Read.Seconds / readSeconds, peer.WriteSeconds,
                    peer.WriteSeconds / writeSeconds);
        const std::string file = dir + peer.File;
        const bool same =
            peer.Read.Text() == bare.Result &&
            compare(std::string("package written (") + name + ")", saved, file, "--cells");
        agree = agree && same;
        benchsummary::Print(std::string("package read (") + name + ")", "wall", readSeconds,
                            peer.Read.Seconds, same);
        benchsummary::Print(std::string("workbook saved (") + name + ")", "wall", writeSeconds,
                            peer.WriteSeconds, same);
        if (bestRead == 0 || peer.Read.Seconds < bestRead) bestRead = peer.Read.Seconds;
        if (bestWrite == 0 || peer.WriteSeconds < bestWrite) bestWrite = peer.WriteSeconds;
    }
    if (bestRead > 0)
        std::printf("fastest peer / ours (wall): read %.2f, write %.2f (target 3)\n",
                    bestRead / readSeconds, bestWrite / writeSeconds);
    std::printf("cpu: events / bare reader %.2f (target 1.3; every cell through the element "
                "rules %.2f); package read keeping every cell / bare package walk %.2f\n",
                events.CpuMs / bare.CpuMs, rules.CpuMs / bare.CpuMs, kept.CpuMs / barePkg.CpuMs);
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
