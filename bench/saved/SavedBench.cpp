// Times the saved-documents window over 2,000 saved waybills: opening it (reading the table,
// parsing every file, filling and painting the list) and filtering it by a search text. The
// reference, in the same run, is the list view itself filled with the same rows from memory
// and filtered the same way, so the ratio shows what reading the documents costs on top of
// the list: an overhead on our own code, not a ratio to a peer. Target: opening under 0.5 s.
#include "app/data/DM1.h"
#include "app/documents/ZorvDocWaybill.h"
#include "app/settings/SysVar.h"
#include "app/shell/frmSavedDocs.h"
#include "bench/Summary.h"
#include "graphics/controls/QvFMXListView.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kDocs = 2000;
constexpr int kRuns = 7;
constexpr double kTargetMs = 500;
const char* const kSearch = "lund";

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point a, TClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kNames[] = {"Åkeri",  "Bygg",   "Trä",     "Stål", "Frukt",
                              "Möbler", "Papper", "Verktyg", "Sten", "Glas"};
const char* const kCities[] = {"Lund",  "Malmö",  "Göteborg",   "Umeå",  "Luleå", "Örebro",
                               "Visby", "Kalmar", "Lundsbrunn", "Borås", "Växjö"};

// Appends one stored control as the program writes it.
void Element(std::string& page, const std::string& name, const char* type, const std::string& text,
             const char* col = nullptr) {
    page.append("  <").append(name).append(" type=\"").append(type).append("\"");
    if (col) page.append(" col=\"").append(col).append("\"");
    page.append(">").append(text).append("</").append(name).append(">\n");
}

// A saved waybill as the program writes it: the receiver block and a few goods rows.
std::string WaybillFile(int i, const std::string& number) {
    std::string page;
    std::string name = kNames[i % std::size(kNames)];
    name.append(" ").append(std::to_string(i)).append(" AB");
    Element(page, "edMotAdr1", "edit", name);
    Element(page, "edMotAdr2", "edit", std::string("Storgatan ").append(std::to_string(i % 97)));
    Element(page, "edMotPostnummer", "edit", std::to_string(10000 + i * 37 % 89999));
    Element(page, "edMotOrt", "edit", kCities[i % std::size(kCities)]);
    Element(page, "edTranspFrtg", "edit", "Mälardalens Åkeri");
    Element(page, "edZorvNr", "edit", number);
    for (int row = 1; row <= 1 + i % 4; ++row) {
        const std::string r = std::string("R").append(std::to_string(row));
        Element(page, "edC1" + r, "edit", std::string("Märkning ").append(std::to_string(row)));
        Element(page, "edC2" + r, "numedit", std::to_string(row), "2");
        Element(page, "edC4" + r, "edit", "Pallar med varor");
        Element(page, "edC6" + r, "numedit", "12.5", "6");
    }
    std::string file = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<metadata>\n"
                       "  <formdata docType=\"waybill\" appName=\"Quenvo Zorvand\" "
                       "version=\"5.00\" date=\"2026-12-14T10:00:00Z\"/>\n</metadata>\n<page1>\n";
    file.append(page).append("</page1>\n");
    return file;
}

// The saved documents: files in the kind's folder and one table row each, in one transaction.
void MakeDocuments(TDM1& dm, const std::string& folder) {
    db::TTable& t = dm.tblWaybill;
    t.StartTransaction();
    for (int i = 0; i < kDocs; ++i) {
        const std::string number = std::to_string(3000000000LL + i * 10);
        std::ofstream(folder + number + ".xml", std::ios::binary) << WaybillFile(i, number);
        t.Insert();
        t.FieldByName("Number").SetAsString(number);
        t.FieldByName("Date").SetAsDateTime(rtl::EncodeDate(2026, 1 + i % 12, 1 + i % 28));
        t.FieldByName("Filename").SetAsString(number + ".xml");
        t.FieldByName("Name").SetAsString("x");
        t.Post();
    }
    t.Commit();
}

struct TTimes {
    double open = 0, filter = 0;
    int rows = 0, visible = 0;
};

TTimes RunWindow(TDM1& dm, TZorvDoc& doc, std::vector<std::vector<std::string>>& texts) {
    TTimes r;
    const auto t0 = TClock::now();
    TfrmSavedDocs window(dm);
    window.FillDocs({&doc, nullptr, nullptr});
    window.show();
    window.grab();
    const auto t1 = TClock::now();
    window.Search()->setText(kSearch);
    window.edSearchTyping();
    window.grab();
    const auto t2 = TClock::now();
    r.open = Ms(t0, t1), r.filter = Ms(t1, t2);
    const TQvFMXRows& rows = window.Docs()->Rows();
    r.rows = rows.Count();
    for (int i = 0; i < rows.Count(); ++i)
        r.visible += rows[i]->Visible();
    if (texts.empty())
        for (int i = 0; i < rows.Count(); ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < 9; ++c)
                row.push_back(rows[i]->GetText(c));
            texts.push_back(std::move(row));
        }
    return r;
}

// The reference: the list view with the window's columns, filled with the same texts.
TTimes RunList(const std::vector<std::vector<std::string>>& texts) {
    TTimes r;
    const auto t0 = TClock::now();
    TQvFMXListView list;
    list.resize(925, 320);
    for (int c = 0; c < 9; ++c)
        list.Columns().Add("Kolumn", c == 8 ? 0 : 100);
    list.SetShowColumns(true);
    list.BeginUpdate();
    for (const auto& row : texts)
        list.Add(std::vector<std::string>(row), false);
    list.EndUpdate();
    list.show();
    list.grab();
    const auto t1 = TClock::now();
    r.visible = list.Filter(kSearch, {1, 2, 3, 4, 5, 6, 7});
    list.grab();
    const auto t2 = TClock::now();
    r.open = Ms(t0, t1), r.filter = Ms(t1, t2), r.rows = list.Rows().Count();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string data = dir.path().toStdString() + "/Data/";
    TDM1 dm(data);
    dm.VerifyDatabase(data);
    dm.OpenTables(true);
    if (!dm.FIsOpen) {
        std::fprintf(stderr, "the tables could not be opened\n");
        return 1;
    }
    DM1 = &dm;
    TZorvDocWaybill doc(nullptr, "", "Waybill");
    std::filesystem::create_directories(doc.Path());
    MakeDocuments(dm, doc.Path());

    std::vector<std::vector<std::string>> texts;
    std::vector<double> open, filter, listOpen, listFilter;
    for (int run = 0; run < kRuns; ++run) {
        const TTimes w = RunWindow(dm, doc, texts);
        const TTimes l = RunList(texts);
        if (w.rows != kDocs || l.rows != kDocs || w.visible != l.visible) {
            std::fprintf(stderr, "results differ: %d/%d rows, %d/%d visible\n", w.rows, l.rows,
                         w.visible, l.visible);
            return 1;
        }
        open.push_back(w.open), filter.push_back(w.filter);
        listOpen.push_back(l.open), listFilter.push_back(l.filter);
    }
    const double o = Median(open), f = Median(filter);
    const double lo = Median(listOpen), lf = Median(listFilter);
    std::printf("saved-documents window, %d waybills, median of %d runs (ms)\n", kDocs, kRuns);
    std::printf("%-10s %12s %16s %8s\n", "phase", "window", "list view alone", "ratio");
    std::printf("%-10s %12.1f %16.1f %8.2f\n", "open", o, lo, o / lo);
    std::printf("%-10s %12.1f %16.1f %8.2f\n", "filter", f, lf, f / lf);
    std::printf("open %s the %.0f ms target\n", o < kTargetMs ? "meets" : "MISSES", kTargetMs);
    // Reaching here means both sides had every row and the same visible rows after the filter.
    // The reference is our own list view, not a peer: the rows are the window's overhead on it.
    benchsummary::Print("open, overhead of the window over our own list view (no peer)", "wall", o,
                        lo, true);
    benchsummary::Print("filter, overhead of the window over our own list view (no peer)", "wall",
                        f, lf, true);
    DM1 = nullptr;
    return 0;
}
