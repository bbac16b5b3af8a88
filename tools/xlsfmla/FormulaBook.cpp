// The formula engine's stand-alone workbook model.
#include "tools/xlsfmla/FormulaBook.h"

#include "platform/rtl/NumText.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12Graphics.h"

namespace xlsfmla {

using namespace xls;

// Cuts at raw tabs first and unescapes each piece afterwards, so a tab written as an escape stays
// inside its field. There is at least one field: an empty line gives one empty string, and a
// trailing tab adds an empty last field. LoadContext relies on this when it reads f[0] and counts
// fields.
std::vector<std::string> SplitFields(std::string_view ALine) {
    std::vector<std::string> f;
    std::size_t s = 0;
    for (;;) {
        std::size_t t = ALine.find('\t', s);
        f.emplace_back(UnescapeField(ALine.substr(s, t == std::string_view::npos ? t : t - s)));
        if (t == std::string_view::npos) return f;
        s = t + 1;
    }
}

std::string UnescapeField(std::string_view AText) {
    std::string s;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char c = AText[i];
        // A backslash takes the next character with it; t, n and r become control characters, and
        // any other character stands for itself, which also turns a doubled backslash into one. A
        // lone backslash at the end of the text is kept.
        if (c == '\\' && i + 1 < AText.size()) {
            char n = AText[++i];
            c = n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        }
        s += c;
    }
    return s;
}

// The manager is given the addresses of FFactory and FErrors. Both are declared before FManager in
// the class, so they exist before it is built and outlive it; keep that order.
TFormulaBook::TFormulaBook(const rtl::TFormatSettings& AFormat)
    : FManager(std::make_unique<TXc12Manager>(&FFactory, &FErrors, AFormat)) {
    FManager->CreateMembers();
}

void TFormulaBook::AddSheet(std::string_view AName) {
    FManager->Worksheets().Add()->Name = std::string(AName);
}

void TFormulaBook::AddName(std::string_view AName, int32_t AScope, std::string_view AText) {
    TXc12DefinedName* n = FManager->Workbook().DefinedNames().Add(AName, AScope);
    n->SetContent(std::string(AText));
}

void TFormulaBook::AddTable(int32_t ASheet, std::string_view AName, int32_t ACol1, int32_t ARow1,
                            int32_t ACol2, int32_t ARow2, int32_t AHeaderRows, int32_t ATotalsRows,
                            const std::vector<std::string>& AColumns) {
    TXc12Table* t = FManager->Worksheets()[ASheet].Tables().Add();
    t->Name = t->DisplayName = std::string(AName);
    // The area is filled with both rows before both columns, while the parameters come as column
    // and row pairs.
    t->Ref = TXLSCellArea{ARow1, ARow2, ACol1, ACol2};
    t->HeaderRowCount = AHeaderRows;
    t->TotalsRowCount = ATotalsRows;
    // Column ids run from 1 in the order of AColumns.
    int32_t id = 0;
    for (const std::string& c : AColumns) {
        TXc12TableColumn* col = t->TableColumns().Append(std::make_unique<TXc12TableColumn>());
        col->Id = ++id;
        col->Name = c;
    }
}

void TFormulaBook::AddBook(std::string_view AFilename, const std::vector<std::string>& ASheets) {
    FManager->XLinks().AddExternalBook(AFilename, ASheets);
}

// Stops at the first bad line, but what earlier lines added stays in the book and in Formulas.
bool TFormulaBook::LoadContext(std::string_view AText, std::string& AError) {
    int32_t lineNo = 0;
    // Text that is not a number becomes -1, which is also the scope of a workbook-level name.
    auto num = [](const std::string& s) { return rtl::StrToIntDef(s, -1); };
    for (std::size_t s = 0; s < AText.size();) {
        std::size_t e = AText.find('\n', s);
        if (e == std::string_view::npos) e = AText.size();
        std::string_view line = AText.substr(s, e - s);
        s = e + 1;
        ++lineNo;
        // Empty lines are skipped but counted, so the number in AError matches the text.
        if (line.empty()) continue;
        std::vector<std::string> f = SplitFields(line);
        const std::string& k = f[0];
        bool ok = true;
        if (k == "sheet" && f.size() == 2) {
            AddSheet(f[1]);
        } else if (k == "name" && f.size() == 4) {
            AddName(f[2], num(f[1]), f[3]);
        } else if (k == "table" && f.size() >= 9 && num(f[1]) >= 0 &&
                   num(f[1]) < FManager->Worksheets().Count()) {
            // The sheet index has been checked against the sheets added so far, so a table line
            // must follow its sheet's line.
            AddTable(num(f[1]), f[2], num(f[3]), num(f[4]), num(f[5]), num(f[6]), num(f[7]),
                     num(f[8]), std::vector<std::string>(f.begin() + 9, f.end()));
        } else if (k == "book" && f.size() >= 2) {
            AddBook(f[1], std::vector<std::string>(f.begin() + 2, f.end()));
        } else if (k == "formula" && (f.size() == 6 || f.size() == 9)) {
            // With six fields the master cell stays at -1 and Expected stays empty.
            TFormulaEntry fe;
            fe.Origin = f[1], fe.Sheet = num(f[2]), fe.Col = num(f[3]), fe.Row = num(f[4]);
            fe.Text = f[5];
            if (f.size() == 9)
                fe.MasterCol = num(f[6]), fe.MasterRow = num(f[7]), fe.Expected = f[8];
            Formulas.push_back(std::move(fe));
        } else {
            ok = false;
        }
        if (!ok) {
            AError = "line " + std::to_string(lineNo) + ": " + std::string(line.substr(0, 80));
            return false;
        }
    }
    return true;
}

} // namespace xlsfmla
