// xlsxcells [--warnings] [--recalc | --verify] FILE.xlsx
// Reads a workbook through the component (and so the package reader) and prints every worksheet's
// cells, merged areas and the defined names as text, one record a line (UTF-8):
//   #sheet<TAB>NAME                      per worksheet in workbook order (chart sheets left out)
//   REF<TAB>KIND<TAB>VALUE[<TAB>=FORMULA] per cell holding a value or formula, row by row;
//                                         KIND n, s, b, e, or - (formula without cached value)
//   #merged<TAB>A1:B2                     per merged area, sorted as text
//   #name<TAB>NAME<TAB>SCOPE<TAB>TEXT     after all sheets, sorted by name, then scope (the
//                                         built-in names of print areas and filters left out)
// Numbers are the shortest text that reads back to the same double, written as Python
// prints a float without a trailing ".0"; \, TAB, LF and CR in texts are escaped.
// A file it cannot read: the message on stderr, exit 1. What the read left out or kept without
// reading it (warning 2002) is always printed on stderr. --warnings prints every warning of the
// reader (problems skipped inside parts) and the peak resident memory on stderr.
// --recalc recalculates the workbook before the dump. --verify recalculates it comparing each
// new value with the cached one and prints, instead of the dump, the reports of the
// recalculation (loops, cells whose value differs, the closing count), one a line.
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

using namespace xls;

namespace {

std::string Escaped(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\':
            r += "\\\\";
            break;
        case '\t':
            r += "\\t";
            break;
        case '\n':
            r += "\\n";
            break;
        case '\r':
            r += "\\r";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// The shortest digits that read back to v, laid out as Python's repr of a float, without a
// trailing ".0".
std::string Number(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    std::string sign;
    if (s[0] == '-') sign = "-", s.erase(0, 1);
    std::size_t e = s.find('e');
    int exp = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    int decpt = exp + 1;
    if (decpt > 16 || decpt < -3) {
        std::string m = digits.substr(0, 1);
        if (digits.size() > 1) m += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        return sign + m + ex;
    }
    std::string r;
    if (decpt <= 0)
        r = "0." + std::string(static_cast<std::size_t>(-decpt), '0') + digits;
    else if (static_cast<std::size_t>(decpt) >= digits.size())
        r = digits + std::string(static_cast<std::size_t>(decpt) - digits.size(), '0');
    else
        r = digits.substr(0, static_cast<std::size_t>(decpt)) + "." + digits.substr(decpt);
    return sign + r;
}

std::string ErrorText(TXc12CellError e) {
    return CellErrorToErrorText(e);
}

void DumpSheet(TXc12Manager& AManager, TXLSFormulaHandler& AFormulas, int32_t AIndex,
               std::string& AOut) {
    TXc12DataWorksheet& sheet = AManager.Worksheets().GetItems(AIndex);
    TXLSCellMMU& cells = sheet.Cells();
    AOut += "#sheet\t" + Escaped(sheet.Name) + "\n";
    cells.ForEachCell([&](int32_t col, int32_t row, const TXLSCellItem& item) {
        TXLSCellType t = cells.CellType(item);
        std::string kind, value, formula;
        bool isFormula = t >= xctFloatFormula;
        bool child = false;
        if (isFormula) {
            TXLSCellFormulaType ft = cells.FormulaType(item);
            child = ft == xcftArrayChild || ft == xcftDataTableChild || ft == xcftArrayChild97;
            if (!child) {
                const std::uint8_t* ptgs = nullptr;
                if (cells.IsFormulaCompiled(item)) {
                    int32_t n = cells.GetFormulaPtgs(item, ptgs);
                    formula = AFormulas.DecodeFormula(&cells, AIndex, ptgs, n, true);
                } else {
                    formula = cells.GetFormula(item);
                }
                formula = "\t=" + Escaped(formula);
            }
        }
        switch (t) {
        case xctBlank:
        case xctNone:
            return;
        case xctBoolean:
            kind = "b", value = cells.GetBoolean(item) ? "TRUE" : "FALSE";
            break;
        case xctError:
            kind = "e", value = ErrorText(cells.GetError(item));
            break;
        case xctString:
            kind = "s", value = Escaped(cells.GetString(item));
            break;
        case xctFloat:
            kind = "n", value = Number(cells.GetFloat(item));
            break;
        case xctFloatFormula:
            kind = "n", value = Number(cells.GetFormulaValFloat(item));
            break;
        case xctBooleanFormula:
            kind = "b", value = cells.GetFormulaValBoolean(item) ? "TRUE" : "FALSE";
            break;
        case xctErrorFormula:
            kind = "e", value = ErrorText(cells.GetFormulaValError(item));
            break;
        case xctStringFormula:
            value = cells.GetFormulaValString(item);
            if (value.empty() && child) return; // a member of an array area not yet calculated
            kind = value.empty() ? "-" : "s";
            value = Escaped(value);
            break;
        }
        AOut += ColRowToRefStr(col, row) + "\t" + kind + "\t" + value + formula + "\n";
    });
    std::vector<std::string> merged;
    TXc12MergedCells& m = sheet.MergedCells();
    for (int32_t i = 0; i < m.Count(); ++i) {
        const TXc12MergedCell& a = m.GetItems(i);
        merged.push_back(AreaToRefStr(a.Col1(), a.Row1(), a.Col2(), a.Row2()));
    }
    std::sort(merged.begin(), merged.end());
    for (const std::string& a : merged)
        AOut += "#merged\t" + a + "\n";
}

void DumpNames(TXc12Manager& AManager, std::string& AOut) {
    std::vector<std::tuple<std::string, std::string, std::string>> names;
    TXc12DefinedNames& list = AManager.Workbook().DefinedNames();
    TXc12DataWorksheets& sheets = AManager.Worksheets();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TXc12DefinedName* n = list[i];
        // Built-in names are the sheets' print areas, titles and filters, not listed.
        if (n->Deleted || n->BuiltIn != bnNone) continue;
        const std::string& name = n->Name();
        std::string scope;
        if (n->LocalSheetId >= 0 && n->LocalSheetId < sheets.Count())
            scope = sheets.GetItems(n->LocalSheetId).Name;
        names.emplace_back(name, scope, n->OrigContent());
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& [name, scope, text] : names)
        AOut += "#name\t" + Escaped(name) + "\t" + Escaped(scope) + "\t" + Escaped(text) + "\n";
}

// The process's resident high-water mark (VmHWM), 0 where /proc has none.
long PeakKB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

enum TMode { kDump, kRecalc, kVerify };

int Run(const char* AFile, bool AWarnings, TMode AMode) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    TXLSErrorManager& errors = book.Errors();
    errors.SaveToList = true; // formula problems are reported, never end the dump
    if (AWarnings) {
        errors.IgnoreXMLWarnings = false;
        errors.OnError = [](TXLSErrorManager*, TXLSErrorLevel, const std::string& AText) {
            std::fprintf(stderr, "%s\n", AText.c_str());
        };
    }
    // What the read or a recalculation left out or kept as read, from the entry AFrom on.
    auto sayLeftOut = [&](std::size_t AFrom) {
        if (AWarnings) return; // printed as they came
        for (std::size_t i = AFrom; i < errors.ErrorList().size(); ++i)
            if (errors.ErrorList()[i].Number == XLS_LEFT_OUT_WARNING)
                std::fprintf(stderr, "%s\n", errors.ErrorList()[i].Text.c_str());
    };
    book.LoadFromFile(AFile);
    sayLeftOut(0);
    TXc12Manager& manager = *book.Manager();
    std::string out;
    if (AMode != kDump) {
        book.CompileFormulas();
        const std::size_t first = errors.ErrorList().size();
        if (AMode == kRecalc) {
            book.Calculate();
            sayLeftOut(first);
        } else {
            book.Formulas()->CalculateAndVerify();
            for (std::size_t i = first; i < errors.ErrorList().size(); ++i)
                out += Escaped(errors.ErrorList()[i].Text) + "\n";
            std::fwrite(out.data(), 1, out.size(), stdout);
            return 0;
        }
    }
    for (int32_t i = 0; i < manager.Worksheets().Count(); ++i)
        if (!manager.Worksheets().GetItems(i).IsChartSheet)
            DumpSheet(manager, *book.Formulas(), i, out);
    DumpNames(manager, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (AWarnings) std::fprintf(stderr, "peak memory: %ld KB\n", PeakKB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool warnings = false, usage = argc < 2;
    TMode mode = kDump;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--warnings")
            warnings = true;
        else if (a == "--recalc" && mode == kDump)
            mode = kRecalc;
        else if (a == "--verify" && mode == kDump)
            mode = kVerify;
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: xlsxcells [--warnings] [--recalc | --verify] FILE.xlsx\n");
        return 2;
    }
    try {
        return Run(argv[argc - 1], warnings, mode);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
