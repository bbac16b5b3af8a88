// bench_xlsfmla COUNT OUT CTX...: the formulas of the corpus contexts (extract.py), each compiled
// in its own workbook and decoded in the package form, COUNT texts in all (the corpus repeated).
// Prints the time per text; OUT receives each distinct text and what it came back as ("=IN\tOUT"
// lines, OUT empty when it did not compile), for run.sh to hold against the peer's.
#include "bench/ColdRun.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace xls;

namespace {

struct TBook {
    std::unique_ptr<xlsfmla::TFormulaBook> Book;
    std::unique_ptr<TXLSFormulaHandler> Handler;
};

std::string Esc(const std::string& S) {
    std::string s;
    for (char c : S)
        s += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_xlsfmla COUNT OUT CTX...\n");
        return 2;
    }
    const long count = std::atol(argv[1]);
    std::vector<TBook> books;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        TBook b{std::make_unique<xlsfmla::TFormulaBook>(), nullptr};
        std::string err;
        if (!b.Book->LoadContext(ss.str(), err)) continue;
        b.Book->Errors().SaveToList = true;
        b.Handler = std::make_unique<TXLSFormulaHandler>(&b.Book->Manager(),
                                                         rtl::TFormatSettings::Invariant());
        books.push_back(std::move(b));
    }
    struct TJob {
        TBook* B;
        const xlsfmla::TFormulaEntry* E;
    };
    std::vector<TJob> jobs;
    for (auto& b : books)
        for (auto& e : b.Book->Formulas)
            if (e.Origin != "dep" && !e.Text.empty()) jobs.push_back({&b, &e});
    if (jobs.empty()) return 1;
    std::vector<std::string> outs(jobs.size());
    TXLSPtgBytes p;
    std::size_t chars = 0;
    auto t0 = coldrun::Clock::now();
    for (long k = 0; k < count; ++k) {
        TJob& j = jobs[k % jobs.size()];
        TXLSFormulaHandler& h = *j.B->Handler;
        int32_t sheet = j.E->Sheet;
        h.SetTables(sheet >= 0 ? &j.B->Book->Manager().Worksheets()[sheet].Tables() : nullptr);
        j.B->Book->Errors().ErrorList().clear();
        int32_t n = h.EncodeFormula(j.E->Text, p, sheet, j.E->Col, j.E->Row, true);
        std::string& out = outs[k % jobs.size()];
        out = n > 0 ? h.DecodeFormula(nullptr, sheet, p.data(), n, true) : std::string();
        chars += out.size();
    }
    double s = coldrun::Since(t0);
    std::printf("ours: %ld texts in %.3f s, %.0f ns/text (%zu distinct, %zu chars out)\n", count, s,
                s * 1e9 / double(count), jobs.size(), chars);
    std::ofstream o(argv[2], std::ios::binary);
    for (std::size_t i = 0; i < jobs.size(); ++i)
        o << "=" << Esc(jobs[i].E->Text) << "\t" << (outs[i].empty() ? "" : "=") << Esc(outs[i])
          << "\n";
    return 0;
}
