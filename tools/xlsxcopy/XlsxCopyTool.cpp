// xlsxcopy [--recalc] [--name NAME=DEFINITION]... [--set REF=VALUE]... IN.xlsx OUT.xlsx
// Reads a workbook through the package reader into the model and writes it back through the
// package writer, as the spreadsheet component opens and saves a file; with --recalc every
// formula is recalculated between the two. --name adds a workbook name through the interface,
// --set writes a cell of the first worksheet (a VALUE starting with '=' is a formula, a number
// a number, anything else a text), both before the save. OUT is written through a temporary
// file and a rename. A file it cannot read or write: the message on stderr, exit 1. What the read
// left out or kept without reading it (warning 2002) is printed on stderr.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

// "A=B" split at the first '='; false without one.
bool Split(const char* AText, std::pair<std::string, std::string>& APair) {
    const char* eq = std::strchr(AText, '=');
    if (!eq || eq == AText) return false;
    APair = {std::string(AText, eq), std::string(eq + 1)};
    return true;
}

void SetCell(xls::TXLSWorksheet& ASheet, const std::string& ARef, const std::string& AValue) {
    double number = 0;
    auto [end, ec] = std::from_chars(AValue.data(), AValue.data() + AValue.size(), number);
    if (!AValue.empty() && AValue.front() == '=')
        ASheet.SetAsFormulaRef(ARef, AValue.substr(1));
    else if (ec == std::errc() && end == AValue.data() + AValue.size() && !AValue.empty())
        ASheet.SetAsFloatRef(ARef, number);
    else
        ASheet.SetAsStringRef(ARef, AValue);
}

} // namespace

int main(int argc, char** argv) {
    bool recalc = false;
    std::vector<std::pair<std::string, std::string>> names, cells;
    int i = 1;
    for (; i + 2 < argc; ++i) {
        std::pair<std::string, std::string> pair;
        if (std::strcmp(argv[i], "--recalc") == 0) {
            recalc = true;
        } else if (std::strcmp(argv[i], "--name") == 0 && Split(argv[i + 1], pair)) {
            names.push_back(pair), ++i;
        } else if (std::strcmp(argv[i], "--set") == 0 && Split(argv[i + 1], pair)) {
            cells.push_back(pair), ++i;
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        std::fprintf(stderr, "usage: xlsxcopy [--recalc] [--name NAME=DEFINITION]... "
                             "[--set REF=VALUE]... IN.xlsx OUT.xlsx\n");
        return 2;
    }
    const char* in = argv[argc - 2];
    const char* out = argv[argc - 1];
    try {
        xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
        // Errors still end the copy as they would without the event.
        book.Errors().OnError = [](xls::TXLSErrorManager*, xls::TXLSErrorLevel ALevel,
                                   const std::string& AText) {
            if (ALevel >= xls::xelError) throw xls::EXLSError(AText);
            if (AText.rfind("W" + std::to_string(xls::XLS_LEFT_OUT_WARNING) + ":", 0) == 0)
                std::fprintf(stderr, "xlsxcopy: %s\n", AText.c_str());
        };
        book.LoadFromFile(in);
        for (const auto& [name, definition] : names)
            if (!book.NamesInt() || !book.NamesInt()->Add(name, definition, -1))
                throw std::runtime_error("the name " + name + " was not added");
        for (const auto& [ref, value] : cells) {
            if (book.Count() == 0) throw std::runtime_error("no worksheet to set " + ref);
            SetCell(*book.Items(0), ref, value);
        }
        if (recalc) book.Calculate();
        book.SaveToFile(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
