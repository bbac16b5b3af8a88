// xlsxcopy [--recalc] [--name NAME=DEFINITION]... [--set REF=VALUE]...
//          [--insert-rows|--delete-rows|--insert-cols|--delete-cols SHEET AT COUNT]... IN OUT
// Reads a workbook through the package reader into the model and writes it back through the
// package writer, as the spreadsheet component opens and saves a file; with --recalc every
// formula is recalculated between the two. --name adds a workbook name through the interface
// (all names first); --set writes a cell of the first worksheet (a VALUE starting with '=' is a
// formula, a number a number, anything else a text; a REF that names no cell of the sheet is an
// error); the structure edits insert or delete COUNT rows (columns) of the named sheet from the
// 1-based row (column) AT on, through the worksheet interface. Cells and edits are applied in the
// order given, all before the save. OUT is written through a temporary file and a rename. A file it
// cannot read or write, or an edit it cannot make: the message on stderr, exit 1; bad arguments:
// the usage, exit 2. What the read left out or kept without reading it (warning 2002) is printed on
// stderr.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One step applied to the model before the save, in command-line order.
struct TStep {
    enum TKind { Set, InsertRows, DeleteRows, InsertCols, DeleteCols } Kind = Set;
    std::string Sheet, Ref, Value; // Sheet for the edits; Ref and Value for Set
    int32_t At = 0, Count = 0;     // 1-based first line and line count of the edits
};

constexpr std::pair<std::string_view, TStep::TKind> EDIT_OPTIONS[] = {
    {"--insert-rows", TStep::InsertRows},
    {"--delete-rows", TStep::DeleteRows},
    {"--insert-cols", TStep::InsertCols},
    {"--delete-cols", TStep::DeleteCols},
};

// "A=B" split at the first '='; false without one.
bool Split(const char* AText, std::pair<std::string, std::string>& APair) {
    const char* eq = std::strchr(AText, '=');
    if (!eq || eq == AText) return false;
    APair = {std::string(AText, eq), std::string(eq + 1)};
    return true;
}

// A whole positive decimal number; false for anything else.
bool Positive(std::string_view AText, int32_t& AValue) {
    auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
    return ec == std::errc() && end == AText.data() + AText.size() && AValue > 0;
}

void SetCell(xls::TXLSWorksheet& ASheet, const std::string& ARef, const std::string& AValue) {
    int32_t col = 0, row = 0;
    if (!xls::RefStrToColRow(ARef, col, row))
        throw std::runtime_error("--set " + ARef +
                                 ": no cell of the sheet (columns A to XFD, rows 1 to 1048576)");
    double number = 0;
    auto [end, ec] = std::from_chars(AValue.data(), AValue.data() + AValue.size(), number);
    if (!AValue.empty() && AValue.front() == '=')
        ASheet.SetAsFormulaRef(ARef, AValue.substr(1));
    else if (ec == std::errc() && end == AValue.data() + AValue.size() && !AValue.empty())
        ASheet.SetAsFloatRef(ARef, number);
    else
        ASheet.SetAsStringRef(ARef, AValue);
}

xls::TXLSWorksheet& SheetNamed(xls::TTabulon5& ABook, const std::string& AName) {
    for (int32_t i = 0; i < ABook.Count(); ++i)
        if (ABook.Items(i)->Name() == AName) return *ABook.Items(i);
    throw std::runtime_error("no worksheet named " + AName);
}

void Apply(xls::TTabulon5& ABook, const TStep& AStep) {
    if (AStep.Kind == TStep::Set) {
        if (ABook.Count() == 0) throw std::runtime_error("no worksheet to set " + AStep.Ref);
        SetCell(*ABook.Items(0), AStep.Ref, AStep.Value);
        return;
    }
    xls::TXLSWorksheet& sheet = SheetNamed(ABook, AStep.Sheet);
    // Lines past the sheet's edge are refused; a count reaching past it stops at the edge.
    const bool rows = AStep.Kind == TStep::InsertRows || AStep.Kind == TStep::DeleteRows;
    const int32_t lines = rows ? xls::XLS_MAXROW + 1 : xls::XLS_MAXCOL + 1;
    if (AStep.At > lines)
        throw std::runtime_error((rows ? "row " : "column ") + std::to_string(AStep.At) +
                                 " is outside the sheet");
    const int32_t first = AStep.At - 1, count = std::min(AStep.Count, lines - first);
    const int32_t last = first + count - 1;
    switch (AStep.Kind) {
    case TStep::InsertRows:
        sheet.InsertRows(first, count);
        break;
    case TStep::DeleteRows:
        sheet.DeleteRows(first, last);
        break;
    case TStep::InsertCols:
        sheet.InsertColumns(first, count);
        break;
    case TStep::DeleteCols:
        sheet.DeleteColumns(first, last);
        break;
    case TStep::Set:
        break;
    }
}

// The option at argv[AIndex] as an edit step; false when it is none or its values are bad.
bool ParseEdit(char** AArgv, int AIndex, TStep& AStep) {
    for (const auto& [option, kind] : EDIT_OPTIONS) {
        if (option != AArgv[AIndex]) continue;
        AStep.Kind = kind;
        AStep.Sheet = AArgv[AIndex + 1];
        return Positive(AArgv[AIndex + 2], AStep.At) && Positive(AArgv[AIndex + 3], AStep.Count);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    bool recalc = false;
    std::vector<std::pair<std::string, std::string>> names;
    std::vector<TStep> steps;
    int i = 1;
    for (; i + 2 < argc; ++i) {
        std::pair<std::string, std::string> pair;
        TStep step;
        if (std::strcmp(argv[i], "--recalc") == 0) {
            recalc = true;
        } else if (std::strcmp(argv[i], "--name") == 0 && Split(argv[i + 1], pair)) {
            names.push_back(pair), ++i;
        } else if (std::strcmp(argv[i], "--set") == 0 && Split(argv[i + 1], pair)) {
            steps.push_back({TStep::Set, {}, pair.first, pair.second}), ++i;
        } else if (i + 5 < argc && ParseEdit(argv, i, step)) {
            steps.push_back(std::move(step)), i += 3;
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        std::fprintf(stderr,
                     "usage: xlsxcopy [--recalc] [--name NAME=DEFINITION]... [--set REF=VALUE]... "
                     "[--insert-rows|--delete-rows|--insert-cols|--delete-cols SHEET AT COUNT]... "
                     "IN.xlsx OUT.xlsx\n");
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
        for (const TStep& step : steps)
            Apply(book, step);
        if (recalc) book.Calculate();
        book.SaveToFile(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
