// Times the list view and a QTableView over a QSortFilterProxyModel on the same job: fill
// 100,000 rows of three columns, filter column 0 for a substring (case folded), sort by
// column 1 in Swedish collation without regard to case, paint one frame. Two data sets: few
// distinct texts (cities, goods types) and a distinct text in every row (a register of names).
//
// Every run is a fresh process (this program started again with --run), so each side starts
// cold and its peak memory is its own. The parent checks that both sides kept the same rows
// in the same order (visible count, first and last texts, and a digest of every visible row's
// texts in order, taken after the clock), prints the median of each phase
// (wall clock and CPU time), the peak memory and the ratio ours / peer (at most 1 is the
// target).
#include "bench/ColdRun.h"
#include "graphics/controls/QvFMXListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStringMatcher>
#include <QTableView>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
const char* const kFilter = "AN";

using TRow = std::array<std::string, 3>;
using TClock = std::chrono::steady_clock;

const char* const kSyllables[] = {"an", "Ber", "ka",  "Ås", "ström", "li", "Ör", "ne",
                                  "ja", "Än",  "gel", "sa", "ö",     "må", "Ek"};
constexpr uint32_t kSyllableCount = std::size(kSyllables);

// Deterministic names with Swedish letters in both cases. AData "few": column 1 is one of
// 225 two-syllable words; "distinct": column 1 is a name made unique by the row number
// spelt in syllables.
std::vector<TRow> MakeData(bool ADistinct) {
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto word = [&](int parts) {
        std::string s;
        for (int i = 0; i < parts; ++i)
            s += kSyllables[next() % kSyllableCount];
        return s;
    };
    auto unique = [](uint32_t n) {
        std::string s;
        do {
            s += kSyllables[n % kSyllableCount];
            n /= kSyllableCount;
        } while (n > 0);
        return s;
    };
    std::vector<TRow> rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        std::string first = word(2 + next() % 2);
        std::string second = ADistinct ? word(2) + " " + unique(i) : word(2);
        rows[i] = {std::move(first), std::move(second), std::to_string(next() % 100000)};
    }
    return rows;
}

double Ms(TClock::time_point a, TClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A moment on the wall clock and on the process's CPU clock. The CPU time is printed beside
// the wall time: on a loaded machine it is the steadier figure of the two.
struct TStamp {
    TClock::time_point wall;
    double cpu; // ms
};

TStamp Now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return {TClock::now(), ts.tv_sec * 1e3 + ts.tv_nsec / 1e6};
}

// What one run measured and what it kept: phase times, visible rows, first and last row's
// texts of columns 0 and 1 (case folded), peak memory of the process before and after.
struct TResult {
    double fill = 0, filter = 0, sort = 0, paint = 0;
    double fillCpu = 0, filterCpu = 0, sortCpu = 0, paintCpu = 0;
    int visible = 0;
    std::string first, last, order;  // order: a digest of every visible row's key in order
    long rssBefore = 0, rssPeak = 0; // KiB
    double Total() const { return fill + filter + sort + paint; }
    double TotalCpu() const { return fillCpu + filterCpu + sortCpu + paintCpu; }
    // Phase times from the stamps before fill, filter, sort, paint and after paint.
    void SetTimes(const TStamp (&AAt)[5]) {
        fill = Ms(AAt[0].wall, AAt[1].wall), filter = Ms(AAt[1].wall, AAt[2].wall);
        sort = Ms(AAt[2].wall, AAt[3].wall), paint = Ms(AAt[3].wall, AAt[4].wall);
        fillCpu = AAt[1].cpu - AAt[0].cpu, filterCpu = AAt[2].cpu - AAt[1].cpu;
        sortCpu = AAt[3].cpu - AAt[2].cpu, paintCpu = AAt[4].cpu - AAt[3].cpu;
    }
};

std::string Key(const QString& A0, const QString& A1) {
    return (A0.toCaseFolded() + u'|' + A1.toCaseFolded()).toStdString();
}

// FNV-1a over the keys in order, each ended by a newline.
struct TOrder {
    uint64_t H = 1469598103934665603ull;
    void Add(const std::string& AKey) {
        for (unsigned char c : AKey + '\n')
            H = (H ^ c) * 1099511628211ull;
    }
    std::string Text() const { return std::to_string(H); }
};

TResult RunOurs(const std::vector<TRow>& AData) {
    TResult r;
    TStamp at[5];
    TQvFMXListView list;
    list.resize(600, 400);
    for (int c = 0; c < 3; ++c)
        list.Columns().Add();
    list.SetShowColumns(true);
    list.show();
    at[0] = Now();
    list.BeginUpdate();
    for (const TRow& row : AData)
        list.Add({row[0], row[1], row[2]}, false);
    list.EndUpdate();
    at[1] = Now();
    r.visible = list.Filter(kFilter, 0);
    at[2] = Now();
    list.SortRows(1, true);
    at[3] = Now();
    list.grab();
    at[4] = Now();
    r.SetTimes(at);
    auto key = [](const TQvFMXRowItem* row) {
        return Key(QString::fromStdString(row->GetText(0)),
                   QString::fromStdString(row->GetText(1)));
    };
    if (const TQvFMXRowItem* row = list.Rows().FirstVisible()) r.first = key(row);
    if (const TQvFMXRowItem* row = list.Rows().LastVisible()) r.last = key(row);
    TOrder order;
    for (int i = 0; i < list.Rows().Count(); ++i)
        if (const TQvFMXRowItem* row = list.Rows().Item(i); row->Visible()) order.Add(key(row));
    r.order = order.Text();
    return r;
}

class TPeerModel : public QAbstractTableModel {
public:
    void Fill(const std::vector<TRow>& AData) {
        beginResetModel();
        FRows.clear();
        FRows.reserve(AData.size());
        for (const TRow& row : AData)
            FRows.push_back({QString::fromStdString(row[0]), QString::fromStdString(row[1]),
                             QString::fromStdString(row[2])});
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return FRows[index.row()][index.column()];
    }

private:
    std::vector<std::array<QString, 3>> FRows;
};

// Fixed-string, case-insensitive filter on one column (cheaper than the regular expression
// that setFilterFixedString builds). invalidate() rebuilds the mapping in one reset; the
// filter-only refresh removes rows range by range from an attached view, which takes seconds
// and is not how a list is refiltered for speed.
class TPeerProxy : public QSortFilterProxyModel {
public:
    void SetNeedle(const QString& ANeedle) {
        FMatcher = QStringMatcher(ANeedle, Qt::CaseInsensitive);
        FActive = !ANeedle.isEmpty();
        invalidate();
    }

protected:
    bool filterAcceptsRow(int ARow, const QModelIndex& AParent) const override {
        if (!FActive) return true;
        const QString text = sourceModel()->index(ARow, 0, AParent).data().toString();
        return FMatcher.indexIn(text) >= 0;
    }

private:
    QStringMatcher FMatcher;
    bool FActive = false;
};

TResult RunPeer(const std::vector<TRow>& AData) {
    TResult r;
    TStamp at[5];
    TPeerModel model;
    TPeerProxy proxy;
    proxy.setSourceModel(&model);
    proxy.setSortLocaleAware(true);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.resize(600, 400);
    view.setModel(&proxy);
    view.show();
    at[0] = Now();
    model.Fill(AData);
    at[1] = Now();
    proxy.SetNeedle(QString::fromUtf8(kFilter));
    r.visible = proxy.rowCount();
    at[2] = Now();
    proxy.sort(1, Qt::AscendingOrder);
    at[3] = Now();
    view.grab();
    at[4] = Now();
    r.SetTimes(at);
    auto key = [&](int row) {
        return Key(proxy.index(row, 0).data().toString(), proxy.index(row, 1).data().toString());
    };
    if (r.visible > 0) r.first = key(0), r.last = key(r.visible - 1);
    TOrder order;
    for (int i = 0; i < r.visible; ++i)
        order.Add(key(i));
    r.order = order.Text();
    return r;
}

// Child: one run of one side on one data set, printed as one line for the parent.
int RunChild(bool AOurs, bool ADistinct) {
    const std::vector<TRow> data = MakeData(ADistinct);
    // The font database loads once per process, at the first use of font metrics (tens of
    // milliseconds), and text shaping sets itself up at the first text measured. The peer's
    // view does both while it is built (its headers measure their texts), before its clock
    // starts; the list view first at its paint. Both sides start with them done, as in a
    // program whose window has shown text before the list fills.
    {
        QLabel label(QStringLiteral("Mottagare"));
        label.grab();
    }
    const long before = coldrun::PeakKb();
    TResult r = AOurs ? RunOurs(data) : RunPeer(data);
    std::printf("%f %f %f %f %f %f %f %f %d %ld %ld\n%s\n%s\n%s\n", r.fill, r.filter, r.sort,
                r.paint, r.fillCpu, r.filterCpu, r.sortCpu, r.paintCpu, r.visible, before,
                coldrun::PeakKb(), r.first.c_str(), r.last.c_str(), r.order.c_str());
    return 0;
}

bool RunInChild(const char* ASelf, bool AOurs, bool ADistinct, TResult& AOut) {
    const std::string command = std::string("'") + ASelf + "' --run " + (AOurs ? "ours" : "peer") +
                                (ADistinct ? " distinct" : " few");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[4096];
    bool ok =
        std::fgets(line, sizeof line, pipe) &&
        std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %d %ld %ld", &AOut.fill, &AOut.filter,
                    &AOut.sort, &AOut.paint, &AOut.fillCpu, &AOut.filterCpu, &AOut.sortCpu,
                    &AOut.paintCpu, &AOut.visible, &AOut.rssBefore, &AOut.rssPeak) == 11;
    for (std::string* text : {&AOut.first, &AOut.last, &AOut.order}) {
        ok = ok && std::fgets(line, sizeof line, pipe);
        if (ok) *text = std::string(line, std::strcspn(line, "\n"));
    }
    return pclose(pipe) == 0 && ok;
}

double MedianOf(const std::vector<TResult>& ARuns, double (*AField)(const TResult&)) {
    std::vector<double> v;
    for (const TResult& r : ARuns)
        v.push_back(AField(r));
    return coldrun::Median(v);
}

// Runs both sides kRuns times each, alternating, checks they agree and prints the table.
bool BenchDataSet(const char* ASelf, bool ADistinct) {
    std::vector<TResult> ours, peer;
    for (int run = 0; run < kRuns; ++run) {
        TResult o, p;
        if (!RunInChild(ASelf, true, ADistinct, o) || !RunInChild(ASelf, false, ADistinct, p)) {
            std::fprintf(stderr, "a run failed\n");
            return false;
        }
        if (o.visible != p.visible || o.first != p.first || o.last != p.last ||
            o.order != p.order) {
            std::fprintf(stderr,
                         "results differ: %d vs %d visible rows, first %s vs %s, last %s vs %s, "
                         "order digest %s vs %s\n",
                         o.visible, p.visible, o.first.c_str(), p.first.c_str(), o.last.c_str(),
                         p.last.c_str(), o.order.c_str(), p.order.c_str());
            return false;
        }
        ours.push_back(o);
        peer.push_back(p);
    }
    std::printf("\n%s: %d rows, filter \"%s\" on column 0 leaves %d, sort by column 1 "
                "(first \"%s\"); median of %d cold runs\n",
                ADistinct ? "all-distinct texts" : "few distinct texts", kRows, kFilter,
                ours[0].visible, ours[0].first.c_str(), kRuns);
    std::printf("%-22s %10s %10s %8s\n", "phase", "listview", "qtableview", "ratio");
    auto line = [&](const char* name, double (*field)(const TResult&)) {
        const double a = MedianOf(ours, field), b = MedianOf(peer, field);
        std::printf("%-22s %10.1f %10.1f %8.2f\n", name, a, b, b > 0 ? a / b : 0.0);
        return b > 0 ? a / b : 0.0;
    };
    line("fill ms", [](const TResult& r) { return r.fill; });
    line("filter ms", [](const TResult& r) { return r.filter; });
    line("sort ms", [](const TResult& r) { return r.sort; });
    line("paint ms", [](const TResult& r) { return r.paint; });
    const double total = line("total ms", [](const TResult& r) { return r.Total(); });
    line("fill cpu ms", [](const TResult& r) { return r.fillCpu; });
    line("filter cpu ms", [](const TResult& r) { return r.filterCpu; });
    line("sort cpu ms", [](const TResult& r) { return r.sortCpu; });
    line("paint cpu ms", [](const TResult& r) { return r.paintCpu; });
    line("total cpu ms", [](const TResult& r) { return r.TotalCpu(); });
    line("peak MiB", [](const TResult& r) { return r.rssPeak / 1024.0; });
    line("peak growth MiB", [](const TResult& r) { return (r.rssPeak - r.rssBefore) / 1024.0; });
    std::printf("ratio listview / qtableview (total time): %.2f (target <= 1)\n", total);
    benchsummary::Print(std::string(ADistinct ? "all-distinct texts" : "few distinct texts") +
                            " fill+filter+sort+paint (QTableView)",
                        "wall", total, 1.0, true); // the runs' rows and order were compared
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
        QApplication app(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden)); // the peer's collation
        return RunChild(std::strcmp(argv[2], "ours") == 0, std::strcmp(argv[3], "distinct") == 0);
    }
    const char* self = "/proc/self/exe";
    char path[4096];
    const ssize_t n = readlink(self, path, sizeof path - 1);
    if (n <= 0) return 1;
    path[n] = '\0';
    for (bool distinct : {false, true})
        if (!BenchDataSet(path, distinct)) return 1;
    return 0;
}
