// Formats 1,000,000 values with "#,##0.00" and with "yyyy-mm-dd hh:mm", through one mask and
// through a fresh mask per value (as callers do), and, as the peers, with std::to_chars (two
// decimals) plus thousands grouping and with gmtime_r plus strftime. Before timing, every value's
// text of each mask is compared with its peer's; the benchmark fails when one differs. Each side's
// runs (medians of 7) print wall time, CPU time, page faults and ns per value, with the ratios ours
// / peer; the timed runs also compare a digest of every text they made.
#include "bench/Measure.h"
#include "spreadsheet/model/XLSMask5.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 1000000;
const char* const kCodes[] = {"#,##0.00", "yyyy-mm-dd hh:mm"};

const std::vector<double>& Values(int ACode) {
    static std::vector<double> v[2];
    if (v[ACode].empty()) {
        uint64_t s = 12345;
        for (int i = 0; i < kValues; ++i) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            double u = double(s >> 11) / double(1ull << 53);
            v[ACode].push_back(ACode == 0 ? (u - 0.3) * 2e6 : 36526 + u * 10000);
        }
    }
    return v[ACode];
}

// The peer on its fast path: the value with two decimals by std::to_chars (exact, as
// printf's "%.2f"), then a comma every three integer digits, laid out in one buffer.
std::string Grouped(double v) {
    char digits[400], out[560];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2).ptr;
    const char* first = digits + (digits[0] == '-' ? 1 : 0);
    const char* dot = std::find(first, end, '.');
    char* o = out;
    if (first != digits) *o++ = '-';
    for (const char* p = first; p < dot; ++p) {
        *o++ = *p;
        const long left = dot - p - 1;
        if (left > 0 && left % 3 == 0) *o++ = ',';
    }
    o = std::copy(dot, end, o);
    return std::string(out, o);
}

// The date peer: the date-time (days since 1899-12-30) to the nearest second, as UTC.
std::string DateText(double v) {
    const time_t t = time_t(std::llround((v - 25569) * 86400));
    tm parts{};
    gmtime_r(&t, &parts);
    char buf[32];
    return std::string(buf, std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &parts));
}

std::string PeerText(int ACode, double v) {
    return ACode == 0 ? Grouped(v) : DateText(v);
}

// A digest of one run's texts: their hashes and lengths summed.
struct TDigest {
    std::size_t Hash = 0, Bytes = 0;
    void Add(const std::string& AText) {
        Hash += std::hash<std::string>{}(AText);
        Bytes += AText.size();
    }
    std::string Text() const { return std::to_string(Hash) + "/" + std::to_string(Bytes); }
};

// Every value's text through the mask against the peer's; prints the first few that differ.
bool SameTexts() {
    bool same = true;
    for (int code = 0; code < 2; ++code) {
        xls::TExcelMask mask(rtl::TFormatSettings::Invariant());
        mask.SetMask(kCodes[code]);
        int differ = 0;
        for (double v : Values(code)) {
            const std::string ours = mask.FormatNumber(v), peer = PeerText(code, v);
            if (ours != peer && ++differ <= 5)
                std::fprintf(stderr, "%s of %.17g: ours \"%s\", peer \"%s\"\n", kCodes[code], v,
                             ours.c_str(), peer.c_str());
        }
        if (differ)
            std::fprintf(stderr, "%s: %d of %d texts differ\n", kCodes[code], differ, kValues);
        same = same && differ == 0;
    }
    return same;
}

} // namespace

int main() {
    if (!SameTexts()) return 1;
    constexpr int kRuns = 7;
    bool ok = true;
    for (int code = 0; code < 2; ++code) {
        const auto& vals = Values(code);
        TDigest d;
        auto digest = [&] { return d.Text(); };
        auto reset = [&] { d = {}; };
        std::vector<measure::TStats> sides;
        sides.push_back(measure::Run(
            "onemask", kRuns, reset,
            [&] {
                xls::TExcelMask mask(rtl::TFormatSettings::Invariant());
                mask.SetMask(kCodes[code]);
                for (double v : vals)
                    d.Add(mask.FormatNumber(v));
            },
            digest, ok));
        sides.push_back(measure::Run(
            "peer", kRuns, reset,
            [&] {
                for (double v : vals)
                    d.Add(PeerText(code, v));
            },
            digest, ok));
        measure::Print(kCodes[code], sides, ok);
        std::vector<measure::TStats> fresh;
        fresh.push_back(measure::Run(
            "freshmask", kRuns, reset,
            [&] {
                for (double v : vals) {
                    xls::TExcelMask mask(rtl::TFormatSettings::Invariant());
                    mask.SetMask(kCodes[code]);
                    d.Add(mask.FormatNumber(v));
                }
            },
            digest, ok));
        fresh.push_back(sides.back());
        measure::Print(kCodes[code], fresh, ok);
        for (const auto* s : {&sides[0], &fresh[0], &sides[1]})
            std::printf("%-18s %-10s %6.1f ns/value (CPU)\n", kCodes[code], s->Side.c_str(),
                        s->CpuMs * 1e6 / kValues);
    }
    if (!ok) std::fprintf(stderr, "FAILED: the sides' results differ\n");
    return ok ? 0 : 1;
}
