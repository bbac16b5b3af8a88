// Times the list view and a QTableView over a QSortFilterProxyModel on the same job: fill
// 100,000 rows of three columns, filter column 0 for a substring (case folded), sort by
// column 1 in Swedish collation without regard to case, paint one frame. Prints the median of
// each phase over several runs and the ratio ours / peer (at most 1 is the target).
#include "graphics/controls/QvFMXListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStringMatcher>
#include <QTableView>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
const char* const kFilter = "AN";

using TRow = std::array<std::string, 3>;
using TClock = std::chrono::steady_clock;

// Deterministic names and cities with Swedish letters in both cases.
std::vector<TRow> MakeData() {
    static const char* const syllables[] = {"an", "Ber", "ka",  "Ås", "ström", "li", "Ör", "ne",
                                            "ja", "Än",  "gel", "sa", "ö",     "må", "Ek"};
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto word = [&](int parts) {
        std::string s;
        for (int i = 0; i < parts; ++i)
            s += syllables[next() % std::size(syllables)];
        return s;
    };
    std::vector<TRow> rows(kRows);
    for (int i = 0; i < kRows; ++i)
        rows[i] = {word(2 + next() % 2), word(2), std::to_string(next() % 100000)};
    return rows;
}

struct TTimes {
    double fill = 0, filter = 0, sort = 0, paint = 0;
    double Total() const { return fill + filter + sort + paint; }
};

double Ms(TClock::time_point a, TClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The first column-1 texts of the visible rows, case folded, to check both did the same.
using TSample = std::vector<QString>;

TTimes RunOurs(const std::vector<TRow>& AData, TSample& ASample, int& AVisible) {
    TTimes t;
    TQvFMXListView list;
    list.resize(600, 400);
    for (int c = 0; c < 3; ++c)
        list.Columns().Add();
    list.SetShowColumns(true);
    list.show();
    auto t0 = TClock::now();
    list.BeginUpdate();
    for (const TRow& row : AData)
        list.Add({row[0], row[1], row[2]}, false);
    list.EndUpdate();
    auto t1 = TClock::now();
    AVisible = list.Filter(kFilter, 0);
    auto t2 = TClock::now();
    list.SortRows(1, true);
    auto t3 = TClock::now();
    list.grab();
    auto t4 = TClock::now();
    t = {Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4)};
    ASample.clear();
    for (int i = 0; i < list.Rows().Count() && ASample.size() < 50; ++i)
        if (list.Rows()[i]->Visible())
            ASample.push_back(QString::fromStdString(list.Rows()[i]->GetText(1)).toCaseFolded());
    return t;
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
// that setFilterFixedString builds).
class TPeerProxy : public QSortFilterProxyModel {
public:
    void SetNeedle(const QString& ANeedle) {
        FMatcher = QStringMatcher(ANeedle, Qt::CaseInsensitive);
        FActive = !ANeedle.isEmpty();
        invalidateFilter();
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

TTimes RunPeer(const std::vector<TRow>& AData, TSample& ASample, int& AVisible) {
    TTimes t;
    TPeerModel model;
    TPeerProxy proxy;
    proxy.setSourceModel(&model);
    proxy.setSortLocaleAware(true);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.resize(600, 400);
    view.setModel(&proxy);
    view.show();
    auto t0 = TClock::now();
    model.Fill(AData);
    auto t1 = TClock::now();
    proxy.SetNeedle(QString::fromUtf8(kFilter));
    AVisible = proxy.rowCount();
    auto t2 = TClock::now();
    proxy.sort(1, Qt::AscendingOrder);
    auto t3 = TClock::now();
    view.grab();
    auto t4 = TClock::now();
    t = {Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4)};
    ASample.clear();
    for (int i = 0; i < proxy.rowCount() && ASample.size() < 50; ++i)
        ASample.push_back(proxy.index(i, 1).data().toString().toCaseFolded());
    return t;
}

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

TTimes MedianOf(const std::vector<TTimes>& ARuns) {
    auto pick = [&](double TTimes::*field) {
        std::vector<double> v;
        for (const TTimes& r : ARuns)
            v.push_back(r.*field);
        return Median(v);
    };
    return {pick(&TTimes::fill), pick(&TTimes::filter), pick(&TTimes::sort), pick(&TTimes::paint)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden)); // the peer's collation

    const std::vector<TRow> data = MakeData();
    std::vector<TTimes> ours, peer;
    TSample sampleOurs, samplePeer;
    int visibleOurs = 0, visiblePeer = 0;
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(RunOurs(data, sampleOurs, visibleOurs));
        peer.push_back(RunPeer(data, samplePeer, visiblePeer));
    }
    if (visibleOurs != visiblePeer || sampleOurs != samplePeer) {
        std::fprintf(stderr, "results differ: %d vs %d visible rows\n", visibleOurs, visiblePeer);
        return 1;
    }
    const TTimes o = MedianOf(ours), p = MedianOf(peer);
    std::printf("%d rows, filter \"%s\" on column 0 leaves %d, sort by column 1; median of %d "
                "runs in ms\n",
                kRows, kFilter, visibleOurs, kRuns);
    std::printf("%-8s %10s %10s %8s\n", "phase", "listview", "qtableview", "ratio");
    auto line = [](const char* name, double a, double b) {
        std::printf("%-8s %10.1f %10.1f %8.2f\n", name, a, b, b > 0 ? a / b : 0.0);
    };
    line("fill", o.fill, p.fill);
    line("filter", o.filter, p.filter);
    line("sort", o.sort, p.sort);
    line("paint", o.paint, p.paint);
    line("total", o.Total(), p.Total());
    std::printf("ratio listview / qtableview (total): %.2f (target <= 1)\n", o.Total() / p.Total());
    return 0;
}
