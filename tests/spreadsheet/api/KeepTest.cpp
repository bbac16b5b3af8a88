// What a save keeps of a workbook edited through the interface: names of whole rows and
// columns in their own form and calculated over, formulas written with their values, and row
// spans that edits moving cells leave behind. tests/spreadsheet/io/keep_judge.py judges the
// packages with openpyxl and LibreOffice.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <string>

using namespace xls;

namespace {

std::string Part(rtl::TMemoryStream& APackage, const std::string& AName) {
    std::string bytes = APackage.DataString();
    TZipReader zip;
    zip.Open(bytes);
    for (int i = 0; i < zip.Count(); ++i)
        if (zip.Name(i) == AName) return zip.Read(i);
    return {};
}

// A book whose sheet "Frakt" holds 1, 2 and 4 in B3:D3 and 10, 20 in B1:B2.
void Freight(TTabulon5& ABook) {
    ABook.Clear(1);
    TXLSWorksheet& s = *ABook.Items(0);
    s.SetName("Frakt");
    s.SetAsFloat(1, 2, 1);
    s.SetAsFloat(2, 2, 2);
    s.SetAsFloat(3, 2, 4);
    s.SetAsFloat(1, 0, 10);
    s.SetAsFloat(1, 1, 20);
}

} // namespace

// Names of whole rows and columns keep the form they were given in, relative or absolute, and
// formulas over them sum the right cells.
TEST(KeepNames, WholeRowsAndColumnsKeepTheirForm) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    Freight(book);
    TXLSWorksheet& s = *book.Items(0);
    const struct {
        const char *name, *definition, *content, *formula;
        double sum;
    } cases[] = {
        {"Rad", "Frakt!$3:$3", "Frakt!$3:$3", "SUM(Rad)", 7},
        {"Rader", "Frakt!3:4", "Frakt!3:4", nullptr, 0}, // relative: sums depend on the cell
        {"Kol", "Frakt!$B:$B", "Frakt!$B:$B", "SUM(Kol)", 31},
        {"Kols", "'Frakt'!C:D", "Frakt!C:D", "SUM(Kols)", 6},
        {"Cell", "Frakt!$B$1:$B$2", "Frakt!$B$1:$B$2", "SUM(Cell)", 30},
    };
    int32_t row = 10;
    for (const auto& c : cases) {
        TXLSName* n = book.NamesInt()->Add(c.name, c.definition, -1);
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(n->GetContent(), c.content) << c.name;
        if (c.formula) s.SetAsFormula(0, row++, c.formula);
    }
    book.Calculate();
    row = 10;
    for (const auto& c : cases) {
        if (c.formula) {
            EXPECT_EQ(s.GetAsFloat(0, row++), c.sum) << c.formula;
        }
    }

    rtl::TMemoryStream out;
    book.SaveToStream(out);
    const std::string wb = Part(out, "xl/workbook.xml");
    for (const auto& c : cases)
        EXPECT_NE(wb.find(std::string(">") + c.content + "</definedName>"), std::string::npos)
            << c.content << " in " << wb;
}

// A formula set through the interface is written with its value, calculated before the save,
// and the file does not ask its reader to calculate.
TEST(KeepValues, FormulaSetBeforeASaveIsWrittenWithItsValue) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    s.SetAsFormula(0, 0, "B5*2");
    s.SetAsFloat(1, 4, 12);
    rtl::TMemoryStream out;
    book.SaveToStream(out);
    const std::string sheet = Part(out, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<f>B5*2</f>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>24</v>"), std::string::npos) << sheet;
    EXPECT_EQ(Part(out, "xl/workbook.xml").find("fullCalcOnLoad"), std::string::npos);
    EXPECT_FALSE(book.CalcPending());

    // A value changed later is calculated into the next save too.
    s.SetAsFloat(1, 4, 5);
    rtl::TMemoryStream again;
    book.SaveToStream(again);
    EXPECT_NE(Part(again, "xl/worksheets/sheet1.xml").find("<v>10</v>"), std::string::npos);
}

// A row's span is written as the row header holds it, and edits that move cells within or out
// of a row clear it: it would name the wrong columns.
TEST(KeepSpans, EditsThatMoveCellsClearTheRowSpan) {
    const struct {
        const char* edit;
        void (*apply)(TXLSWorksheet&);
        bool cleared;
    } cases[] = {
        {"none", [](TXLSWorksheet&) {}, false},
        {"insert columns", [](TXLSWorksheet& S) { S.InsertColumns(0, 2); }, true},
        {"delete columns", [](TXLSWorksheet& S) { S.DeleteColumns(0, 0); }, true},
        {"move cells",
         [](TXLSWorksheet& S) { S.MoveCells(1, 3, 2, 3, 5, 3, CopyOpt(ccoCopyValues)); }, true},
        {"insert rows above", [](TXLSWorksheet& S) { S.InsertRows(0, 1); }, false},
    };
    for (const auto& c : cases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        s.SetAsFloat(1, 3, 1);
        s.SetAsFloat(2, 3, 2);
        TXLSMMURowHeader h;
        s.MMUCells().GetRowHeader(3, h);
        h.SpanC1 = 2;
        h.SpanC2 = 3;
        s.MMUCells().SetRowHeader(3, h);
        c.apply(s);
        rtl::TMemoryStream out;
        book.SaveToStream(out);
        const std::string sheet = Part(out, "xl/worksheets/sheet1.xml");
        EXPECT_EQ(sheet.find("spans=\"2:3\"") == std::string::npos, c.cleared)
            << c.edit << ": " << sheet;
    }
}

namespace {

// A package of one sheet with a dynamic array formula's cell metadata on B2 (cm) and a picture
// placed in C3 (vm), as a leading desktop program writes them.
std::string MetaBook() {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    auto rels = [&](const std::string& AItems) {
        return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
               "relationships\">" +
               AItems + "</Relationships>";
    };
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.Add("_rels/.rels", rels("<Relationship Id=\"rId1\" Type=\"" + rel +
                              "/officeDocument\" Target=\"xl/workbook.xml\"/>"));
    w.Add("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                 "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "</sheets></workbook>");
    w.Add("xl/_rels/workbook.xml.rels", rels("<Relationship Id=\"rId1\" Type=\"" + rel +
                                             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"));
    w.Add("xl/worksheets/sheet1.xml",
          "<worksheet xmlns=\"" + main +
              "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c "
              "r=\"B2\" cm=\"1\"><f t=\"array\" ref=\"B2\">A1*2</f><v>2</v></c></row><row "
              "r=\"3\"><c r=\"C3\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c></row></sheetData>"
              "</worksheet>");
    return w.Finish();
}

// The cells of the saved sheet that carry a metadata index, as "B2 cm=1".
std::string MetaCells(TTabulon5& ABook) {
    rtl::TMemoryStream out;
    ABook.SaveToStream(out);
    const std::string sheet = Part(out, "xl/worksheets/sheet1.xml");
    std::string found;
    for (std::size_t at = sheet.find("<c "); at != std::string::npos;
         at = sheet.find("<c ", at + 1)) {
        const std::string tag = sheet.substr(at, sheet.find('>', at) - at);
        const std::size_t r = tag.find(" r=\"") + 4;
        for (const char* attr : {" cm=\"", " vm=\""})
            if (std::size_t k = tag.find(attr); k != std::string::npos)
                found += (found.empty() ? "" : ", ") + tag.substr(r, tag.find('"', r) - r) + " " +
                         std::string(attr + 1, 2) + "=" +
                         tag.substr(k + 5, tag.find('"', k + 5) - k - 5);
    }
    return found;
}

} // namespace

// A cell's metadata indexes come back with it, follow it through every edit that moves it and
// go with it; a value typed over a picture's cell drops its index.
TEST(KeepCellMeta, IndexesFollowTheirCell) {
    const struct {
        const char* edit;
        void (*apply)(TXLSWorksheet&);
        const char* cells;
    } cases[] = {
        {"none", [](TXLSWorksheet&) {}, "B2 cm=1, C3 vm=1"},
        {"rows inserted above", [](TXLSWorksheet& S) { S.InsertRows(0, 2); }, "B4 cm=1, C5 vm=1"},
        {"a column inserted between", [](TXLSWorksheet& S) { S.InsertColumns(2, 1); },
         "B2 cm=1, D3 vm=1"},
        {"the formula's row deleted", [](TXLSWorksheet& S) { S.DeleteRows(1, 1); }, "C2 vm=1"},
        {"the picture's column deleted", [](TXLSWorksheet& S) { S.DeleteColumns(2, 2); },
         "B2 cm=1"},
        {"cells moved",
         [](TXLSWorksheet& S) { S.MoveCells(1, 1, 2, 2, 4, 5, CopyOpt(ccoCopyValues)); },
         "E6 cm=1, F7 vm=1"},
        {"the picture copied", [](TXLSWorksheet& S) { S.CopyCell(2, 2, 0, 5); },
         "B2 cm=1, C3 vm=1, A6 vm=1"},
        {"the picture's cell cleared", [](TXLSWorksheet& S) { S.DeleteCell(2, 2, XLS_DELETE_ALL); },
         "B2 cm=1"},
        {"a number typed over the picture", [](TXLSWorksheet& S) { S.SetAsFloat(2, 2, 5); },
         "B2 cm=1"},
        {"column C sorted",
         [](TXLSWorksheet& S) {
             S.SetAsFloat(2, 0, 9); // numbers, then errors, then empty cells
             S.Sort(2, 0, 2, 2, true, false);
         },
         "B2 cm=1, C2 vm=1"},
    };
    for (const auto& c : cases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        rtl::TMemoryStream in(MetaBook());
        book.LoadFromStream(in);
        c.apply(*book.Items(0));
        EXPECT_EQ(MetaCells(book), c.cells) << c.edit;
    }
}
