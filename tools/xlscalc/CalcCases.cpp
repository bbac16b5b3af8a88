// Formula cases evaluated against small workbooks built in memory.
#include "tools/xlscalc/CalcCases.h"

#include "platform/rtl/NumText.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace xlscalc {

using namespace xls;

namespace {

// Turns the lines of a case file into cases, evaluates each in a workbook of its own and writes
// the values as text. ParseCases makes the cases; RunCase hands one to Evaluate, which stores
// plain values, names and hidden rows as it meets them but holds formula cells back until the
// names are compiled. The case's own formula is encoded and evaluated last, and ValueResult turns
// each value into a kind letter and a text for ResultLines. Input that cannot be used comes back
// as a result of kind x.
std::vector<std::string> SplitInputs(std::string_view AText) {
    std::vector<std::string> items;
    std::string cur;
    bool quoted = false;
    for (char c : AText) {
        // A doubled quote flips the state twice and so leaves it unchanged: the ";" in A1="a"";b"
        // does not split. The quotes stay in the item, as StoreInput needs them to recognise a
        // text.
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A ";" at the very end adds no item, but ";;" in between gives an empty one, which StoreInput
    // rejects for lack of "=".
    if (!cur.empty()) items.push_back(cur);
    return items;
}

// Index of the named sheet, added when missing; the new index relies on AddSheet appending at the
// end.
int32_t SheetOf(xlsfmla::TFormulaBook& ABook, std::string_view AName) {
    TXc12DataWorksheets& sheets = ABook.Manager().Worksheets();
    int32_t i = sheets.Find(AName);
    if (i < 0) {
        ABook.AddSheet(AName);
        i = sheets.Count() - 1;
    }
    return i;
}

// Stores one REF=VALUE item; false when it does not read.
bool StoreInput(xlsfmla::TFormulaBook& ABook, std::string_view AItem,
                const rtl::TFormatSettings& AFormat) {
    // The first "=" splits the item, so the value may contain more of them.
    const std::size_t eq = AItem.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view ref = AItem.substr(0, eq), value = AItem.substr(eq + 1);
    int32_t sheet = 0;
    const std::size_t bang = ref.rfind('!');
    if (bang != std::string_view::npos) {
        sheet = SheetOf(ABook, ref.substr(0, bang));
        ref = ref.substr(bang + 1);
    }
    int32_t col, row;
    if (!RefStrToColRow(ref, col, row)) return false;
    TXLSCellMMU& cells = ABook.Manager().Worksheets()[sheet].Cells();
    // Tested only after the reference was read, so a bad one still fails, and a sheet named here
    // has been added even though no cell is stored.
    if (value.empty()) return true; // an empty cell
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string text;
        // Walks between the outer quotes and skips the second of each doubled quote: "a""b" is
        // stored as a"b.
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            text += value[i];
            if (value[i] == '"' && value[i + 1] == '"') ++i;
        }
        cells.UpdateString(col, row, text, 0);
        return true;
    }
    // The match is exact; a lower-case true falls through to the number parser.
    if (value == "TRUE" || value == "FALSE") {
        cells.UpdateBoolean(col, row, value == "TRUE", 0);
        return true;
    }
    // Needs the error codes to be consecutive and to index the name table.
    for (int e = errNull; e <= errGettingData; ++e)
        if (value == Xc12CellErrorNames[e]) {
            cells.UpdateError(col, row, static_cast<TXc12CellError>(e), 0);
            return true;
        }
    double d;
    if (!rtl::TryStrToFloat(value, d, AFormat)) return false;
    cells.UpdateFloat(col, row, d, 0);
    return true;
}

// "N:M" (or "N"): rows N to M (1-based) of the first sheet hidden.
bool HideRows(xlsfmla::TFormulaBook& ABook, std::string_view AText) {
    const std::size_t colon = AText.find(':');
    int32_t r1 = 0, r2 = 0;
    const std::string_view a = AText.substr(0, colon);
    // Without a colon both ends read the same text, so "3" hides row 3 alone.
    const std::string_view b = colon == std::string_view::npos ? a : AText.substr(colon + 1);
    if (std::from_chars(a.data(), a.data() + a.size(), r1).ec != std::errc() ||
        std::from_chars(b.data(), b.data() + b.size(), r2).ec != std::errc() || r1 < 1 || r2 < r1 ||
        r2 > XLS_MAXROW + 1)
        return false;
    TXLSCellMMU& cells = ABook.Manager().Worksheets()[0].Cells();
    // From 1-based inclusive to 0-based with an open end: "2:4" visits r = 1, 2 and 3.
    for (int32_t r = r1 - 1; r < r2; ++r) {
        TXLSMMURowHeader h;
        // The header is read first so that setting the hidden bit keeps its other options.
        cells.GetRowHeader(r, h);
        h.Options |= 1u << xroHidden;
        cells.SetRowHeader(r, h);
    }
    return true;
}

// REF==FORMULA: the formula compiled and evaluated in its cell and stored with its value.
bool StoreFormula(xlsfmla::TFormulaBook& ABook, TXLSFormulaHandler& AHandler,
                  const std::string& AItem, bool AStrict) {
    // Evaluate passes only items whose first "=" is followed by another, so the mark is found, and
    // a later "==" inside the formula does no harm.
    const std::size_t eq = AItem.find("==");
    std::string_view ref = std::string_view(AItem).substr(0, eq);
    int32_t sheet = 0;
    const std::size_t bang = ref.rfind('!');
    if (bang != std::string_view::npos) {
        sheet = SheetOf(ABook, ref.substr(0, bang));
        ref = ref.substr(bang + 1);
    }
    int32_t col, row;
    if (!RefStrToColRow(ref, col, row)) return false;
    TXLSPtgBytes ptgs;
    const int32_t n = AHandler.EncodeFormula(AItem.substr(eq + 2), ptgs, sheet, col, row, AStrict);
    if (n <= 0) return false;
    // This value may be provisional, as formula cells later in the list are not stored yet; the
    // Calculate call in Evaluate follows once all of them are.
    const TXLSFormulaValue v = AHandler.EvaluateFormula(sheet, col, row, ptgs.data(), n);
    TXLSCellMMU& cells = ABook.Manager().Worksheets()[sheet].Cells();
    // The type of the last argument picks the AddFormula overload, and with it the kind of value
    // cached in the cell.
    switch (v.ValType) {
    case xfvtString:
        cells.AddFormula(col, row, 0, ptgs.data(), n, std::string_view(v.vStr));
        break;
    case xfvtBoolean:
        cells.AddFormula(col, row, 0, ptgs.data(), n, v.vBool);
        break;
    case xfvtError:
        cells.AddFormula(col, row, 0, ptgs.data(), n, v.vErr);
        break;
    default:
        // A result that is none of the four kinds is cached as 0.
        cells.AddFormula(col, row, 0, ptgs.data(), n, v.ValType == xfvtFloat ? v.vFloat : 0.0);
        break;
    }
    return true;
}

// Kind starts as n, which the float and default branches keep; a value that is none of the four
// kinds is reported as the number 0.
TCalcResult ValueResult(const std::string& AKey, const TXLSFormulaValue& AValue,
                        const TValueStack& AStack) {
    TCalcResult r{AKey, 'n', ""};
    TXLSFormulaValue v = AValue;
    // Has to precede the switch, because it overrides whatever ValType the value carries.
    if (v.RefType != xfrtNone && v.RefType != xfrtRef) {
        v.ValType = xfvtError; // an area list or an area that was not reduced to one cell
        v.vErr = errValue;
    }
    switch (v.ValType) {
    case xfvtString:
        r.Kind = 's';
        r.Value = v.vStr;
        break;
    case xfvtBoolean:
        r.Kind = 'b';
        r.Value = v.vBool ? "TRUE" : "FALSE";
        break;
    case xfvtError:
        r.Kind = 'e';
        r.Value = Xc12CellErrorNames[v.vErr];
        break;
    case xfvtFloat:
        r.Value = ShortestNumber(v.vFloat);
        break;
    default:
        r.Value = "0";
        break;
    }
    (void)AStack;
    return r;
}

// The element of an array result for a cell of the area: a dimension of size 1 repeats, a
// position past the array's end is #N/A.
TXLSFormulaValue AreaElement(const TXLSFormulaValue& AResult, int32_t ACol, int32_t ARow) {
    // A result that is no array is the same for every cell of the area.
    if (AResult.RefType != xfrtArray) return AResult;
    const TXLSArrayItem& a = *AResult.Array();
    // For an array 3 wide and 1 high, the row index is 0 in every row, so the row repeats
    // downwards; a fourth column gives c = 3, which is not below 3 and falls through to errNA.
    const int32_t c = a.Width() == 1 ? 0 : ACol, r = a.Height() == 1 ? 0 : ARow;
    if (c < a.Width() && r < a.Height()) return a.GetAsFormulaValue(c, r);
    TXLSFormulaValue na;
    na.ValType = xfvtError;
    na.vErr = errNA;
    return na;
}

std::vector<TCalcResult> Evaluate(const TCalcCase& ACase, const rtl::TFormatSettings& AFormat) {
    xlsfmla::TFormulaBook book(AFormat);
    book.AddSheet("Sheet1");
    // Compares addresses, not contents: a caller must pass the Invariant() object itself, as a
    // copy with equal settings would turn strict off.
    const bool strict = &AFormat == &rtl::TFormatSettings::Invariant();
    TXLSFormulaHandler handler(&book.Manager(), AFormat);
    std::vector<std::string> formulas;
    for (const std::string& item : SplitInputs(ACase.Inputs)) {
        // Names are tested first, so their text may itself contain "==" without being taken for a
        // formula cell.
        if (!item.empty() && item[0] == '@') {
            const std::size_t eq = item.find('=');
            if (eq == std::string::npos) return {{ACase.Id, 'x', "bad name input " + item}};
            // For @Rate=5 the "=" is at index 5, so the name is the 4 characters after "@".
            book.AddName(item.substr(1, eq - 1), -1, item.substr(eq + 1));
            continue;
        }
        if (item.starts_with("hide=")) {
            if (!HideRows(book, item.substr(5))) return {{ACase.Id, 'x', "bad input " + item}};
            continue;
        }
        // Only the first "=" counts: A1="x==y" has a quote after it and remains a text.
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos && item.compare(eq, 2, "==") == 0) {
            formulas.push_back(item);
            continue;
        }
        if (!StoreInput(book, item, AFormat)) return {{ACase.Id, 'x', "bad input " + item}};
    }
    // Names compile after every sheet exists.
    TXc12DefinedNames& names = book.Manager().Workbook().DefinedNames();
    for (int32_t i = 0; i < names.Count(); ++i) {
        TXc12DefinedName& n = *names[i];
        TXLSPtgBytes ptgs;
        // A name that does not compile is left without Ptgs and does not fail the case here.
        if (handler.EncodeFormula(n.OrigContent(), ptgs, 0, 0, 0, strict) > 0) {
            n.Ptgs = ptgs;
            n.SimpleName =
                IsSimpleName(&book.Manager(), ptgs.data(), int32_t(ptgs.size()), n.SimpleArea);
        }
    }
    // Formula cells in the order given, each with its value cached; then the workbook is
    // recalculated, so each one is computed after the formula cells it reads.
    for (const std::string& item : formulas)
        if (!StoreFormula(book, handler, item, strict))
            return {{ACase.Id, 'x', "bad formula input " + item}};
    if (!formulas.empty()) handler.Calculate();
    // Zero-based column 25 and row 98 are Z99, the cell used when the area is empty.
    int32_t c1 = 25, r1 = 98, c2 = 25, r2 = 98;
    // The colon decides, not the size: C5:C5 is evaluated as an array formula and reported with an
    // "ID@C5" key.
    const bool array = ACase.Area.find(':') != std::string::npos;
    if (!ACase.Area.empty() && !AreaStrToColRow(ACase.Area, c1, r1, c2, r2))
        return {{ACase.Id, 'x', "bad area " + ACase.Area}};
    std::string text = ACase.Formula;
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    TXLSPtgBytes ptgs;
    if (handler.EncodeFormula(text, ptgs, 0, c1, r1, strict) <= 0)
        return {{ACase.Id, 'x', "does not compile"}};
    TXLSFormulaEvaluator& ev = handler.Evaluator();
    if (!array)
        return {ValueResult(ACase.Id,
                            handler.EvaluateFormula(0, c1, r1, ptgs.data(), int32_t(ptgs.size())),
                            ev.Stack())};
    const TXLSFormulaArea area{c1, r1, c2, r2};
    // Evaluated once for the whole area; the loops then pick each cell's element by its offset
    // from the first cell, row by row.
    const TXLSFormulaValue v = ev.EvaluateArray(0, c1, r1, ptgs.data(), int32_t(ptgs.size()), area);
    std::vector<TCalcResult> out;
    for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c)
            out.push_back(ValueResult(ACase.Id + "@" + ColRowToRefStr(c, r),
                                      AreaElement(v, c - c1, r - r1), ev.Stack()));
    return out;
}

} // namespace

// On failure ACases keeps the cases read before the bad line.
bool ParseCases(std::string_view AText, std::vector<TCalcCase>& ACases, std::string& AError) {
    int32_t lineNo = 0;
    for (std::size_t s = 0; s < AText.size();) {
        std::size_t e = AText.find('\n', s);
        if (e == std::string_view::npos) e = AText.size();
        std::string_view line = AText.substr(s, e - s);
        // For a last line without a line break, e is the text's size, so s passes it and the loop
        // ends.
        s = e + 1;
        // Counted before blank and comment lines are skipped, so the number matches the file.
        ++lineNo;
        // Drops the CR of a CRLF line end, which would otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = xlsfmla::SplitFields(line);
        if (f.size() < 3 || f[2].empty()) {
            AError = "line " + std::to_string(lineNo) + ": ID, INPUTS and FORMULA expected";
            return false;
        }
        ACases.push_back({f[0], f[1], f[2], f.size() > 3 ? f[3] : std::string(), lineNo});
    }
    return true;
}

// Turns an exception into an x result, so one failing case does not stop the cases after it.
std::vector<TCalcResult> RunCase(const TCalcCase& ACase, const rtl::TFormatSettings& AFormat) {
    try {
        return Evaluate(ACase, AFormat);
    } catch (const std::exception& e) {
        return {{ACase.Id, 'x', e.what()}};
    }
}

// Lets to_chars find the shortest digits that read back to the same double, then lays them out by
// hand from digits and exponent.
std::string ShortestNumber(double AValue) {
    // Also catches negative zero, which therefore loses its sign.
    if (AValue == 0) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const std::size_t ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string mant = sci.substr(0, ePos);
    const bool neg = mant[0] == '-';
    // The sign is taken off so that the digit positions below count from the first digit; the
    // return puts it back.
    if (neg) mant.erase(0, 1);
    // Skips the point at index 1; a one-digit mantissa such as "1" has none.
    std::string digits = mant.substr(0, 1) + (mant.size() > 2 ? mant.substr(2) : "");
    std::string out;
    if (exponent >= -4 && exponent < 16) {
        // Fixed notation, as Python's repr between 1e-05 (exclusive) and 1e16.
        if (exponent < 0) {
            // 0.00012 has digits 12 and exponent -4, so 3 zeros go between the point and the
            // digits.
            out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            // 45000 has digits 45 and exponent 4: 5 places less 2 digits leaves 3 zeros to append.
            out = digits + std::string(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
        } else {
            // 123.45 has digits 12345 and exponent 2, so the point goes after the third digit.
            out = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                  digits.substr(static_cast<std::size_t>(exponent + 1));
        }
    }
    // Still empty only when the exponent is outside the fixed range. The exponent gets at least
    // two digits: 1.5e-07.
    if (out.empty()) {
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out = mant + e;
    }
    return neg ? "-" + out : out;
}

// Keeps a value within one field of one line. The backslash is escaped as well, so that a real
// line break differs from a backslash followed by n.
std::string EscapeText(std::string_view AText) {
    std::string s;
    for (char c : AText) {
        switch (c) {
        case '\\':
            s += "\\\\";
            break;
        case '\t':
            s += "\\t";
            break;
        case '\n':
            s += "\\n";
            break;
        case '\r':
            s += "\\r";
            break;
        default:
            s += c;
        }
    }
    return s;
}

std::string ResultLine(const TCalcResult& AResult) {
    return AResult.Key + "\t" + AResult.Kind + "\t" + EscapeText(AResult.Value);
}

std::vector<std::string> ResultLines(const std::vector<TCalcResult>& AResults) {
    // A case that failed before its area was evaluated has one x result with a plain id as key, so
    // it is printed as an ordinary line.
    const bool array = !AResults.empty() && AResults[0].Key.find('@') != std::string::npos;
    if (!array) {
        std::vector<std::string> lines;
        for (const TCalcResult& r : AResults)
            lines.push_back(ResultLine(r));
        return lines;
    }
    const std::string& first = AResults[0].Key;
    std::string line = first.substr(0, first.find('@')) + "\ta\t";
    for (std::size_t i = 0; i < AResults.size(); ++i) {
        const TCalcResult& r = AResults[i];
        if (i > 0) line += ';';
        line += r.Key.substr(r.Key.find('@') + 1) + ':';
        // Only texts get quotes, which tells the text "1" from the number 1.
        if (r.Kind != 's') {
            line += EscapeText(r.Value);
            continue;
        }
        line += '"';
        // Quotes are doubled after escaping; EscapeText leaves them alone, so the two steps do not
        // interfere.
        for (char c : EscapeText(r.Value))
            line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return {line};
}

} // namespace xlscalc
