// xlsxcopy [--recalc] IN.xlsx OUT.xlsx
// Reads a workbook through the package reader into the model and writes it back through the
// package writer, as the spreadsheet component opens and saves a file; with --recalc every
// formula is recalculated between the two. OUT is written through a temporary file and a
// rename. A file it cannot read or write: the message on stderr, exit 1.
#include "spreadsheet/api/Tabulon5.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    const bool recalc = argc == 4 && std::strcmp(argv[1], "--recalc") == 0;
    if (argc != 3 && !recalc) {
        std::fprintf(stderr, "usage: xlsxcopy [--recalc] IN.xlsx OUT.xlsx\n");
        return 2;
    }
    const char* in = argv[argc - 2];
    const char* out = argv[argc - 1];
    try {
        xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.LoadFromFile(in);
        if (recalc) book.Calculate();
        book.SaveToFile(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
