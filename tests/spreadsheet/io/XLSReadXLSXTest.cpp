// The package reader on small packages built in memory: cells of every kind and their
// positions, rows, columns, formulas, styles and shared strings, and the refusals.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSReadXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "tests/spreadsheet/io/ReadTestBook.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace xls;

namespace {

// Adds short views of the first worksheet to the reading book, so that a test can compare a whole
// cell, with kind, value and formula, as one text.
struct TBook : test::TReadBook {
    TXLSCellMMU& Cells() { return Manager.Worksheets().GetItems(0).Cells(); }
    // The cell as "kind:value" (formulas "kind:value=formula"); "" when there is none.
    std::string Cell(const std::string& ARef) {
        // The reference is turned into column and row counted from 0, so "A1" is 0, 0.
        int32_t c = 0, r = 0;
        RefStrToColRow(ARef, c, r);
        TXLSCellItem item;
        if (!Cells().FindCell(c, r, item)) return "";
        // Cells without a formula are done with in this switch. The default leaves it for the
        // formula kinds, whose text has to be found before their value can be given.
        switch (Cells().CellType(item)) {
        case xctBlank:
            return "blank";
        case xctBoolean:
            return std::string("b:") + (Cells().GetBoolean(item) ? "1" : "0");
        case xctError:
            return "e:" + CellErrorToErrorText(Cells().GetError(item));
        case xctString:
            return "s:" + Cells().GetString(item);
        case xctFloat:
            // std::to_string gives six decimals, so 4 reads as "n:4.000000"; expected texts must
            // have the same form, which N provides.
            return "n:" + std::to_string(Cells().GetFloat(item));
        default:
            break;
        }
        std::string f;
        TXLSCellFormulaType ft = Cells().FormulaType(item);
        // Tested first, because such a cell belongs to a formula that its master cell holds.
        // "child" stands in for the formula text.
        if (ft == xcftArrayChild || ft == xcftDataTableChild) {
            f = "child";
        } else if (Cells().IsFormulaCompiled(item)) {
            // A compiled formula is held as tokens: the call sets p to them and returns their
            // length, and the decoder makes text of them again. Otherwise the cell holds the text
            // itself.
            const std::uint8_t* p = nullptr;
            int32_t n = Cells().GetFormulaPtgs(item, p);
            f = Formulas.DecodeFormula(&Cells(), 0, p, n, true);
        } else {
            f = Cells().GetFormula(item);
        }
        // The kind is asked again, now for the cached result. What is left for the default is a
        // formula with an error as its value.
        switch (Cells().CellType(item)) {
        case xctFloatFormula:
            return "fn:" + std::to_string(Cells().GetFormulaValFloat(item)) + "=" + f;
        case xctStringFormula:
            return "fs:" + Cells().GetFormulaValString(item) + "=" + f;
        case xctBooleanFormula:
            return std::string("fb:") + (Cells().GetFormulaValBoolean(item) ? "1" : "0") + "=" + f;
        default:
            return "fe:" + CellErrorToErrorText(Cells().GetFormulaValError(item)) + "=" + f;
        }
    }
};

std::string N(double v) {
    return "n:" + std::to_string(v);
}

} // namespace

TEST(ReadCells, ValuesByType) {
    // K1 stands before I1 and J1 in the row, so this also shows that cells out of column order all
    // arrive at their own places.
    TBook b;
    b.Read(test::ReadTestPackage(
        "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>TRUE</v></c><c r=\"B1\" t=\"b\"><v>yes</v></c>"
        "<c r=\"C1\"><v>1.5E3</v></c><c r=\"D1\"><v>1,5</v></c>"
        "<c r=\"E1\" t=\"e\"><v>#N/A</v></c><c r=\"F1\" t=\"str\"><v>x</v></c>"
        "<c r=\"G1\" t=\"s\"><v>1</v></c><c r=\"H1\" s=\"0\"/>"
        "<c r=\"K1\" t=\"e\"><v>#CALC!</v></c>"
        "<c r=\"I1\" t=\"d\"><v>2024-01-02T12:00:00</v></c>"
        "<c r=\"J1\" t=\"inlineStr\"><is><r><t>ab</t></r><r><rPr><b/></rPr><t>cd</t></r></is></c>"
        "</row>",
        "", "<si><t>zero</t></si><si><t>one</t></si>"));
    // "yes" is no Boolean and gives 0, and "1,5" is no number and gives 0. The date becomes a
    // serial number: 2 January 2024 is day 45293, and noon adds 0.5. G1 takes the shared string
    // with index 1, counted from 0, and the two runs of J1 are joined into one text.
    std::map<std::string, std::string> want = {
        {"A1", "b:1"},      {"B1", "b:0"},    {"C1", N(1500)},   {"D1", N(0)},
        {"E1", "e:#N/A"},   {"F1", "s:x"},    {"G1", "s:one"},   {"H1", "blank"},
        {"I1", N(45293.5)}, {"J1", "s:abcd"}, {"K1", "e:#CALC!"}};
    for (const auto& [ref, value] : want)
        EXPECT_EQ(b.Cell(ref), value) << ref;
}

TEST(ReadCells, PositionsWithoutReferenceAndOutsideTheSheet) {
    TBook b;
    // A cell without a reference goes to the right of the one before it, so the first row fills
    // A2, B2, E2, F2, and a row without a number follows the last one as row 3. XFE is one column
    // past the last, XFD, and there is no row 0.
    b.Read(test::ReadTestPackage(
        "<row r=\"2\"><c><v>1</v></c><c><v>2</v></c><c r=\"E2\"><v>3</v></c><c><v>4</v></c></row>"
        "<row><c><v>5</v></c></row>"
        "<row r=\"5\"><c r=\"XFE5\"><v>6</v></c><c r=\"A0\"><v>7</v></c><c "
        "r=\"B5\"><v>8</v></c></row>"));
    EXPECT_EQ(b.Cell("A2"), N(1));
    EXPECT_EQ(b.Cell("B2"), N(2));
    EXPECT_EQ(b.Cell("E2"), N(3));
    EXPECT_EQ(b.Cell("F2"), N(4));
    EXPECT_EQ(b.Cell("A3"), N(5));
    EXPECT_EQ(b.Cell("B5"), N(8));
    // One warning for each of the two cells with a bad reference, which are skipped; B5 after them
    // is still read.
    EXPECT_EQ(b.Warnings.size(), 2u);
    // The used area comes from the cells, whatever the part states.
    TXLSCellArea d = b.Manager.Worksheets().GetItems(0).GetDimension();
    // Counted from 0: columns 0 to 5 are A to F, rows 1 to 4 are 2 to 5. The skipped cell in XFE5
    // does not widen the area.
    EXPECT_EQ((std::array{d.Col1, d.Row1, d.Col2, d.Row2}), (std::array{0, 1, 5, 4}));
}

TEST(ReadCells, IndexesOutsideTheirListsWarnAndFallBack) {
    TBook b;
    b.Read(test::ReadTestPackage(
        "<row r=\"1\"><c r=\"A1\" s=\"99\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>1000000000</v></c>"
        "</row>",
        "", "<si><t>a</t></si>"));
    EXPECT_EQ(b.Cell("A1"), N(1));
    // Style 99 falls back to style 0 and the value is kept. A string index outside the table
    // leaves a blank cell and not an empty string.
    EXPECT_EQ(b.Cells().GetStyle(0, 0), 0);
    EXPECT_EQ(b.Cell("B1"), "blank");
    EXPECT_EQ(b.Warnings.size(), 2u);
}

TEST(ReadCells, Formulas) {
    TBook b;
    // The shared group 0 has its master in B1 and the area B1:B3, so B2 is inside and B4 outside.
    // C4 names a group that was never opened, with an index far too large to be used as a list
    // size.
    b.Read(test::ReadTestPackage(
        "<row r=\"1\"><c r=\"A1\"><v>2</v></c>"
        "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>4</v></c>"
        "<c r=\"C1\"><f>A1+1</f></c><c r=\"D1\" t=\"e\"><f>X()</f><v>#SPILL!</v></c>"
        "<c r=\"E1\"><f t=\"array\" ref=\"E1:F1\">A1:B1</f><v>2</v></c><c r=\"F1\"><v>4</v></c>"
        "</row><row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
        "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>7</v></c>"
        "<c r=\"C4\"><f t=\"shared\" si=\"2000000000\"/><v>8</v></c></row>"));
    EXPECT_EQ(b.Cell("B1"), "fn:4.000000=A1*2");
    // The master's A1*2 is moved down by one row and becomes A2*2.
    EXPECT_EQ(b.Cell("B2"), "fn:0.000000=A2*2");
    EXPECT_EQ(b.Cell("B4"), N(7));       // outside the master's area: its value only
    EXPECT_EQ(b.Cell("C4"), N(8));       // a group without master
    // Nothing is calculated during the read: A1+1 would be 3, but a formula without a cached value
    // keeps an empty string.
    EXPECT_EQ(b.Cell("C1"), "fs:=A1+1"); // no cached value
    EXPECT_EQ(b.Cell("D1"), "fe:#SPILL!=X()");
    EXPECT_EQ(b.Cell("E1"), "fn:2.000000=A1:B1");
    // F1 has no formula of its own in the file; it becomes a child because it lies in the area
    // E1:F1 of the array formula, and it keeps its own value.
    EXPECT_EQ(b.Cell("F1"), "fn:4.000000=child");
}

TEST(ReadRows, HeadersClampedAndColumnsChecked) {
    TBook b;
    b.Read(test::ReadTestPackage(
        "<row r=\"1\" ht=\"12.75\" spans=\"2:9\"/><row r=\"2\" ht=\"500\" outlineLevel=\"9\" "
        "spans=\"5\"/>"));
    TXLSMMURowHeader h;
    ASSERT_TRUE(b.Cells().GetRowHeader(0, h));
    // Heights are held in twentieths of a point: 12.75 * 20 = 255. The second row's 500 points
    // would be 10000 and are cut to 8190, which is 409.5 points.
    EXPECT_EQ(h.Height, 255);
    EXPECT_EQ(h.SpanC1, 2);
    EXPECT_EQ(h.SpanC2, 9);
    ASSERT_TRUE(b.Cells().GetRowHeader(1, h));
    EXPECT_EQ(h.Height, 8190);
    // Outline levels end at 7, so the 9 of the file is cut to that.
    EXPECT_EQ(h.OutlineLevel, 7);
    EXPECT_EQ(h.SpanC1, 5);
    // The spans text "5" has a start but no end, and the end then reads 0xFFFF. A user of the span
    // must be ready for that value.
    EXPECT_EQ(h.SpanC2, 0xFFFF);
}

TEST(ReadStyles, FontsRunsAndPalette) {
    TBook b;
    // The second font has b with val="0", which switches bold off, and i without a value, which
    // switches italic on. Both cell formats use this font; one has a fill id and the other a
    // number format id outside the lists.
    std::string styles =
        "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><b val=\"0\"/><i/><sz val=\"10\"/></font></fonts>"
        "<cellXfs><xf fontId=\"1\" fillId=\"7\"/><xf fontId=\"1\" "
        "numFmtId=\"2000000000\"/></cellXfs>"
        "<colors><indexedColors><rgbColor rgb=\"FF102030\"/></indexedColors></colors>";
    std::string sst = "<si><r><t>plain </t></r><r><rPr><b val=\"0\"/><color rgb=\"FFFF0000\"/>"
                      "<sz val=\"11\"/><rFont val=\"Calibri\"/></rPr><t>red</t></r></si>";
    b.Read(
        test::ReadTestPackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", styles, sst));
    TXc12DataStyleSheet& s = b.Manager.StyleSheet();
    // Taking the mere presence of the b element as bold would fail here.
    EXPECT_FALSE(s.Fonts().Items(1)->Has(xfsBold));
    EXPECT_TRUE(s.Fonts().Items(1)->Has(xfsItalic));
    EXPECT_EQ(s.XFs().Items(0)->Fill(), s.Fills().Items(0)); // fillId 7 outside: fill 0
    EXPECT_EQ(s.XFs().Items(1)->NumFmt(), s.NumFmts().DefaultNumFmt());
    // The palette is as long as the file's own list, here one colour, and is not filled up to a
    // standard length.
    EXPECT_EQ(s.InxColors().Count(), 1);
    TXc12DynFontRunArray runs;
    TXLSCellItem item;
    ASSERT_TRUE(b.Cells().FindCell(0, 0, item));
    EXPECT_EQ(b.Cells().GetString(item, runs), "plain red");
    // The text before the first run with properties needs no run of its own, so two pieces of text
    // give one font run, for "red".
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(b.Warnings.empty());
}

TEST(ReadPackage, Refusals) {
    struct TCase {
        std::string Bytes;
        std::string Message;
    };
    // The kind of file by the component's rule (XLSUtils5): a compound document by its first
    // six bytes, a zip archive only by a local file header.
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound += std::string(512, '\0');
    // The same first six bytes with other bytes after them, so the file must still be taken for a
    // compound document.
    std::string compound6("\xD0\xCF\x11\xE0\xA1\xB1\0\0", 8);
    compound6 += std::string(512, '\0');
    std::string emptyZip("PK\x05\x06", 4); // an end record alone: an archive without entries
    // An end record is 22 bytes long: the signature of 4 and these 18 zeros, which state no
    // entries and no comment.
    emptyZip += std::string(18, '\0');
    for (const TCase& c :
         {TCase{"just some text", "XLSX File read error."},
          TCase{compound, "Can not read encrypted file"},
          TCase{compound6, "Can not read encrypted file"}, TCase{emptyZip, "XLSX File read error."},
          TCase{test::ReadTestPackage("", "", "", true), "More than one workbook in OPC"}}) {
        // A new book for each case, so that nothing a refused read left behind can reach the next
        // one.
        TBook b;
        try {
            b.Read(c.Bytes);
            // Reached only when the read did not throw, which would mean that the package was
            // accepted.
            ADD_FAILURE() << c.Message;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(ReadSharedStrings, UniqueCountIsOnlyAHint) {
    // Texts of many lengths (some over a kilobyte, so records take blocks of their own and
    // cross from block to block), every fifth beyond ASCII, under counts right, missing, too
    // small, absurd and negative; and empty tables. The index never takes more room than the
    // part can hold strings, and after the read none is left over.
    std::string items;
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) {
        // Lengths run from 0 to 1499 and jump about: i = 40 gives 1480, i = 41 gives 17. As 37 and
        // 1500 share no factor, no two of the 600 lengths are equal, so all texts differ and none
        // can be merged with another.
        std::string t(static_cast<std::size_t>(i * 37 % 1500), static_cast<char>('a' + i % 26));
        if (i % 5 == 0) t += "\xc3\x96\xe2\x82\xac";
        // The "&" at the end is written as an entity in the part, so each text also goes through
        // decoding, and even the one of length 0 is not empty.
        texts.push_back(t + "&");
        items += "<si><t>" + t + "&amp;</t></si>";
    }
    struct TCase {
        std::string Attributes, Items;
        std::size_t Strings;
    };
    const std::vector<TCase> cases = {
        {" count=\"600\" uniqueCount=\"600\"", items, 600},
        {"", items, 600},
        {" uniqueCount=\"10\"", items, 600},
        {" uniqueCount=\"2147483647\"", items, 600},
        {" uniqueCount=\"-5\"", items, 600},
        {"", "", 0},
        {" uniqueCount=\"2147483647\"", "", 0},
        {" uniqueCount=\"2147483647\"", "<si/>", 1},
    };
    for (const TCase& k : cases) {
        const std::string part =
            "<sst xmlns=\"" + test::kReadTestMain + "\"" + k.Attributes + ">" + k.Items + "</sst>";
        test::TReadBook b;
        // The part is read directly from a stream, without a package around it, so only the string
        // table is at work.
        rtl::TMemoryStream s(part);
        TXLSReadXLSX reader(b.Manager, &b.Formulas);
        reader.ReadSharedStrings(s);
        TXc12DataSST& sst = b.Manager.SST();
        ASSERT_EQ(sst.Count(), static_cast<int32_t>(k.Strings)) << k.Attributes;
        // The shortest item, <si/>, takes 5 bytes, so a part of n bytes can hold at most n / 5
        // strings. The 256 allows a small starting size for short parts. A stated count of
        // 2147483647 must not get past this.
        EXPECT_LE(sst.IndexCapacity(), std::max<std::size_t>(part.size() / 5, 256)) << k.Attributes;
        // The texts are compared only where the full list was read; with 0 or 1 strings the
        // condition ends the loop at once.
        for (std::size_t i = 0; i < k.Strings && k.Strings == texts.size(); ++i)
            ASSERT_EQ(sst.GetItemText(static_cast<int32_t>(i)), texts[i]) << k.Attributes << i;
        b.Manager.AfterRead();
        // AfterRead brings the index down to the exact number of strings, which is 0 for an empty
        // table.
        EXPECT_EQ(sst.IndexCapacity(), k.Strings) << k.Attributes;
        if (k.Strings == texts.size()) {
            // Adding a text that is already there must give its old index and not 600. It is tried
            // after the trimming, so the lookup must still work on the shortened index.
            EXPECT_EQ(sst.AddString(texts[599]), 599) << k.Attributes; // found through the hash
        }
    }
}

// Runs start at their text's position in UTF-16 units: a letter of two bytes or three counts
// one, one of four bytes two; text after a run without properties goes back to the default
// font; a shorter rich string after a longer one keeps nothing of it.
TEST(ReadSharedStrings, RichRunsStartAtUtf16Positions) {
    // In these literals a \x escape takes in every hex digit that follows, so the character right
    // after one must not be 0 to 9 or a to f; the "x" and "<" used here end it.
    const std::string part =
        "<sst xmlns=\"" + test::kReadTestMain +
        "\"><si><r><t>ab\xe2\x82\xac</t></r><r><rPr><b/></rPr><t>\xf0\x9f\x98\x80x</t></r>"
        "<r><t>\xc3\xa9</t></r></si><si><r><rPr><i/></rPr><t>z</t></r></si><si><t>q</t></si>"
        "</sst>";
    test::TReadBook b;
    rtl::TMemoryStream s(part);
    TXLSReadXLSX reader(b.Manager, &b.Formulas);
    reader.ReadSharedStrings(s);
    TXc12DataSST& sst = b.Manager.SST();
    ASSERT_EQ(sst.Count(), 3);
    EXPECT_EQ(sst.GetItemText(0), "ab\xe2\x82\xac\xf0\x9f\x98\x80x\xc3\xa9");
    const TXc12DynFontRunArray first = sst.GetFontRuns(sst.GetItems(0));
    ASSERT_EQ(first.size(), 2u);
    // "ab" and the euro sign are 3 units though they take 5 bytes, so bold starts at 3. The emoji
    // counts 2 and "x" 1, which puts the next run at 6.
    EXPECT_EQ(first[0].Index, 3);
    EXPECT_TRUE(first[0].Font->Has(xfsBold));
    EXPECT_EQ(first[1].Index, 6);
    // The last run has no properties, but it needs an entry to end the bold; it gets the default
    // font and not a null pointer.
    EXPECT_EQ(first[1].Font, b.Manager.StyleSheet().Fonts().DefaultFont());
    EXPECT_EQ(sst.GetItemText(1), "z");
    const TXc12DynFontRunArray second = sst.GetFontRuns(sst.GetItems(1));
    // One run, not two: the list gathered for the first string must be emptied before the next
    // one. A run with properties at the very start is kept, with index 0.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Index, 0);
    EXPECT_TRUE(second[0].Font->Has(xfsItalic));
    // The plain string comes after two rich ones and must not take over the runs of either.
    EXPECT_FALSE(sst.GetIsFormatted(2));
    EXPECT_EQ(sst.GetItemText(2), "q");
}
