// xlsxcopy IN.xlsx OUT.xlsx
// Reads a workbook through the package reader into the model and writes it back through the
// package writer, as the spreadsheet component opens and saves a file. OUT is written through
// a temporary file and a rename. A file it cannot read or write: the message on stderr, exit 1.
#include "spreadsheet/api/Tabulon5.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsxcopy IN.xlsx OUT.xlsx\n");
        return 2;
    }
    try {
        xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.LoadFromFile(argv[1]);
        book.SaveToFile(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
