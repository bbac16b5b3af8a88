// The handler: reference adjustment, the walker, name collection and strict mode per call.
#include "FormulaFixture.h"

#include "spreadsheet/model/XLSUtils5.h"

#include <functional>

namespace xls::test {

class Handler : public FormulaFixture {
protected:
    using Adjust = std::function<void(TXLSFormulaHandler&, std::uint8_t*, int32_t)>;
    // Compiles on Sheet1, adjusts, and gives the package text.
    std::string After(const std::string& AText, const Adjust& AAdjust) {
        TXLSPtgBytes p;
        int32_t n = Compile(AText, p);
        if (n == 0) return "E" + std::to_string(LastError());
        AAdjust(FormulaFixture::Handler, p.data(), n);
        return FormulaFixture::Handler.DecodeFormula(nullptr, 0, p.data(), n, true);
    }
    static Adjust Rows(int32_t ASheet, int32_t ARow, int32_t ADelta, bool AOwn = true) {
        return [=](TXLSFormulaHandler& h, std::uint8_t* p, int32_t n) {
            AOwn ? h.AdjustCellRowsChanged(p, n, ASheet, ARow, ADelta)
                 : h.AdjustCellRowsChanged1d(p, n, ASheet, ARow, ADelta);
        };
    }
    static Adjust Cols(int32_t ASheet, int32_t ACol, int32_t ADelta) {
        return [=](TXLSFormulaHandler& h, std::uint8_t* p, int32_t n) {
            h.AdjustCellColsChanged(p, n, ASheet, ACol, ADelta);
        };
    }
    static Adjust Cell(int32_t ADc, int32_t ADr, bool ALock) {
        return [=](TXLSFormulaHandler& h, std::uint8_t* p, int32_t n) {
            h.AdjustCell(p, n, ADc, ADr, ALock);
        };
    }
    static Adjust Sheets(int32_t AIndex, int32_t ACount) {
        return [=](TXLSFormulaHandler& h, std::uint8_t* p, int32_t n) {
            h.AdjustSheetIndex(p, n, AIndex, ACount);
        };
    }
};

TEST_F(Handler, AdjustersRewriteInPlace) {
    struct {
        const char* In;
        Adjust A;
        const char* Out;
    } cases[] = {
        {"A1", Cell(-1, 0, false), "#REF!"},
        {"$A$1+A1", Cell(5, 5, false), "$A$1+F6"},
        {"A1", Cell(1, 1, true), "B1"},
        {"A1:A10", Cell(0, 5, true), "A1:A15"},
        {"Sheet1!A1", Cell(0, -1, false), "#REF!"},
        // Three rows inserted at row 5 (zero-based 4).
        {"A5+A4+$A$5", Rows(0, 4, 3), "A8+A4+$A$8"},
        {"A5:A10+A1:A4+A3:A6", Rows(0, 4, 3), "A8:A13+A1:A4+A3:A9"},
        {"A1048576+A1048570:A1048576", Rows(0, 4, 3), "#REF!+#REF!"},
        // Rows 5 to 7 deleted.
        {"A6+A8", Rows(0, 4, -3), "#REF!+A5"},
        {"A5:A7+A2:A6+A6:A10+A7:A10+A1:A20", Rows(0, 4, -3), "#REF!+A2:A4+A5:A7+A5:A7+A1:A17"},
        {"A5:A10+A1:A5", Rows(0, 4, -1), "A5:A9+A1:A4"},
        // Other sheets: qualified references of the changed sheet move, own ones stay.
        {"Sheet1!A10+A10+Sheet2!A10", Rows(0, 0, 2), "Sheet1!A12+A12+Sheet2!A10"},
        {"Sheet2!A10+A10", Rows(1, 0, 2, false), "Sheet2!A12+A10"},
        {"Sheet2!A10+A10", Rows(2, 0, 2, false), "Sheet2!A10+A10"},
        {"Sheet1:Sheet2!A10+[1]Data!A10", Rows(0, 0, 2), "Sheet1:Sheet2!A10+[1]Data!A10"},
        // Columns C to D deleted; corners in order or the area dies.
        {"E1+C1:D1+B1:E1+D1:F1", Cols(0, 2, -2), "C1+#REF!+B1:C1+C1:D1"},
        // Whole columns and rows span the sheet: line edits across them neither move nor
        // cut them, a copy keeps them whole.
        {"SUM(C:C)+SUM($B:$C)+Sheet1!C:C+SUM(3:3)", Rows(0, 1, 3),
         "SUM(C:C)+SUM($B:$C)+Sheet1!C:C+SUM(6:6)"},
        {"SUM(C:C)+SUM(3:3)+SUM($1:$2)", Rows(0, 1, -1), "SUM(C:C)+SUM(2:2)+SUM($1:$1)"},
        {"SUM(C:C)+SUM(3:3)+SUM($B:$C)", Cols(0, 1, 1), "SUM(D:D)+SUM(3:3)+SUM($C:$D)"},
        {"SUM(C:C)+SUM(3:3)", Cols(0, 0, -1), "SUM(B:B)+SUM(3:3)"},
        {"SUM(C:C)+SUM(3:3)", Cell(1, 4, false), "SUM(D:D)+SUM(7:7)"},
        // Tables follow their own rows; their references never die.
        {"SUM(Table1[Price])", Rows(0, 0, 2), "SUM(Table1[Price])"},
        // A table on a deleted sheet: its references become #REF!.
        {"SUM(Other[B])+Table1[Tax]", Sheets(1, -1), "SUM(#REF!)+Table1[Tax]"},
        // Sheets 1 and 2 deleted of 0..3: 3 becomes 1 (named by the unchanged model here).
        {"'It''s'!A1+Sheet2!A1", Sheets(1, -2), "Sheet2!A1+#REF!"},
        {"'Sheet1:It''s'!A1+'Sheet2:My Sheet'!A1", Sheets(1, -2), "Sheet1:Sheet2!A1+#REF!"},
        {"'Sheet2:It''s'!A1", Sheets(1, -1), "'Sheet2:My Sheet'!A1"},
        {"Sheet1:Sheet2!A1+'Sheet1:My Sheet'!A1", Sheets(2, 1),
         "Sheet1:Sheet2!A1+'Sheet1:It''s'!A1"},
    };
    for (auto& c : cases)
        EXPECT_EQ(After(c.In, c.A), c.Out) << c.In;
    int32_t s;
    EXPECT_TRUE(CheckAdjustSheetIndex(4, 1, -2, s));
    EXPECT_EQ(s, 2);
    EXPECT_FALSE(CheckAdjustSheetIndex(2, 1, -2, s));
    EXPECT_TRUE(CheckAdjustSheetIndex(3, 2, 1, s));
    EXPECT_EQ(s, 4);
}

// Structured references follow a map of the tables' new positions: a column that went makes
// its reference #REF!, a run of columns shrinks to those left (#REF! when none is), a table that
// went makes every reference to it #REF!; kept ids leave the text.
TEST_F(Handler, TableReferencesFollowTheirMap) {
    TXLSTableMap map;
    map.Sheet = 0;
    map.Tables = {0};
    map.Columns = {{2, -1, 0}}; // Price moves to the end, Tax went, It's comes first
    auto tables = [&](bool AKeep) {
        return [&, AKeep](TXLSFormulaHandler& h, std::uint8_t* p, int32_t n) {
            h.AdjustTables(p, n, 0, map, AKeep);
        };
    };
    EXPECT_EQ(After("Table1[Price]+SUM(Table1[[#Headers],[It''s]])+Other[A]", tables(false)),
              "Table1[It''s]+SUM(Table1[[#Headers],[Price]])+Other[A]")
        << "the model's columns stay: new ids read the other names";
    EXPECT_EQ(After("Table1[Price]+SUM(Table1[Tax])+Table1[[Price]:[Tax]]", tables(true)),
              "Table1[Price]+SUM(#REF!)+Table1[[Price]:[Price]]");
    EXPECT_EQ(After("SUM(Table1[[Tax]:[Tax]])", tables(true)), "SUM(#REF!)");
    EXPECT_FALSE(map.Identity());
    map.Tables = {-1};
    EXPECT_EQ(After("Table1[]+Table1[Price]+Table1[#All]", tables(true)), "#REF!+#REF!+#REF!");
    map.Tables = {0};
    map.Columns = {{0, 1, 2}};
    EXPECT_TRUE(map.Identity());
}

TEST_F(Handler, TableAreasFollowInsertedRows) {
    TXLSPtgBytes p;
    int32_t n = Compile("Table1[Price]", p);
    ASSERT_EQ(n, 26 + 27);
    FormulaFixture::Handler.AdjustCellRowsChanged(p.data(), n, 0, 0, 2);
    auto col = ReadPtg<TXLSPtgsTableCol>(p.data());
    EXPECT_EQ(+col.Area.Row1, 5u); // data rows 3..9 moved down by two
    EXPECT_EQ(+col.Area.Row2, 11u);
}

TEST_F(Handler, WalkerChecksEveryToken) {
    std::uint8_t str8[] = {0x17, 2, 0, 'a', 'b', xptgAdd};
    std::uint8_t str16[] = {0x17, 1, 1, 'a', 0};
    TXLSIteratePtgs a(str8, sizeof str8), b(str16, sizeof str16);
    ASSERT_TRUE(a.Next());
    ASSERT_TRUE(a.Next());
    EXPECT_EQ(a.CurrPtgs()[0], xptgAdd);
    EXPECT_FALSE(a.Next());
    ASSERT_TRUE(b.Next());
    EXPECT_FALSE(b.Next());
    TXLSIteratePtgs empty(str8, 0);
    EXPECT_FALSE(empty.Next());
    std::uint8_t bad[] = {xptgAdd, 0x00}, nosize[] = {0xB9}, cut[] = {xptgRef, 0, 0};
    auto walk = [](std::uint8_t* p, int32_t n) {
        TXLSIteratePtgs it(p, n);
        while (it.Next()) {
        }
    };
    EXPECT_THROW(walk(bad, 2), EXLSError);
    try {
        walk(nosize, 1);
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_NE(std::string(e.what()).find("B9"), std::string::npos);
    }
    EXPECT_THROW(walk(cut, 3), EXLSError);
    // The adjusters let the walker's error pass and leave what came before adjusted.
    EXPECT_THROW(FormulaFixture::Handler.AdjustCell(cut, 3, 1, 1, false), EXLSError);
}

TEST_F(Handler, CollectNamesAndStrictPerCall) {
    TXLSPtgBytes p;
    int32_t n = Compile("Rate+Rate*2", p);
    TIntegerList names;
    EXPECT_TRUE(FormulaFixture::Handler.CollectNames(names, p.data(), n));
    EXPECT_EQ(names.Count(), 2);
    n = Compile("1+2", p);
    EXPECT_TRUE(FormulaFixture::Handler.CollectNames(names, p.data(), n));
    TIntegerList none;
    EXPECT_FALSE(FormulaFixture::Handler.CollectNames(none, p.data(), n));
    EXPECT_EQ(NameEncodeFormula(&Book.Manager(), "Sheet1!A1", p, -1), 12);
    EXPECT_EQ(p[0], xptgRef1d);
    // An empty or unreadable text leaves the caller's array alone.
    p = {9};
    EXPECT_EQ(FormulaFixture::Handler.EncodeFormula("", p, 0), 0);
    EXPECT_EQ(FormulaFixture::Handler.EncodeFormula("1+(", p, 0), 0);
    EXPECT_EQ(p, TXLSPtgBytes{9});
}

// One handler compiles formula after formula with the buffers of the one before: each gives
// the bytes a handler of its own gives, whatever came before (longer texts, letters beyond
// ASCII, a text that did not compile, function names in any case).
TEST_F(Handler, FormulasCompiledInARowAreEachTheirOwn) {
    const char* texts[] = {
        "VLOOKUP(MOD(A1,1000)+1,'My Sheet'!$A$1:$B$1000,2,FALSE)*LEN(\"long text here\")",
        "\"\u00C5r \u00F6ver\"&B2",
        "SUM(",
        "1",
        "sum(a1:b2)+Sum(C3)+TRUE",
        "'It''s'!A1&\"\u20AC\"",
        "A1*2",
        "FALSEX",
        "Nosuchfunction(1)"};
    TXLSPtgBytes shared;
    for (const char* t : texts) {
        const int32_t n = Compile(t, shared);
        const int32_t error = LastError();
        Book.Errors().Clear();
        Book.Errors().ErrorList().clear();
        TXLSFormulaHandler own(&Book.Manager(), rtl::TFormatSettings::Invariant());
        own.SetTables(&Book.Manager().Worksheets()[0].Tables());
        TXLSPtgBytes alone;
        EXPECT_EQ(n, own.EncodeFormula(t, alone, 0, 2, 4, true)) << t;
        EXPECT_EQ(error, LastError()) << t;
        if (n > 0) {
            EXPECT_EQ(shared, alone) << t;
        }
    }
}

TEST_F(Handler, TableReferences) {
    TXLSPtgBytes p;
    ASSERT_EQ(Compile("Table1[]", p), 27);
    auto t = ReadPtg<TXLSPtgsTable>(p.data());
    EXPECT_EQ(+t.Area.Row1, 3u);
    EXPECT_EQ(+t.Area.Row2, 9u);
    EXPECT_EQ(+t.ArgCount, 0);
    EXPECT_EQ(+t.Sheet, 0);
    ASSERT_GT(Compile("Other[#Totals]", p), 0);
    EXPECT_EQ(p[2], 4);                      // no totals row: #REF!
    ASSERT_GT(Compile("Other[B]", p, 0), 0); // another sheet's table
    EXPECT_EQ(+ReadPtg<TXLSPtgsTable>(p.data() + 26).Sheet, 1);
    EXPECT_EQ(+ReadPtg<TXLSPtgsTableCol>(p.data()).Area.Col1, 1);
    struct {
        const char* In;
        int Error;
    } bad[] = {{"Table1[[#Headers],[#Totals]]", 4026},
               {"Table1[[Price],[#Data]]", 4030},
               {"Table1[[#Headers]:[Price]]", 4028},
               {"Table1[Nope]", 4025},
               {"Nope[A]", 4024},
               {"Table1[#Nope]", 4026}};
    for (auto& c : bad) {
        EXPECT_EQ(Compile(c.In, p), 0) << c.In;
        EXPECT_EQ(LastError(), c.Error) << c.In;
    }
    EXPECT_GT(Compile("Table1[[#Data],[#Totals]]", p), 0);
    // Two references around an operator each keep their own items.
    EXPECT_EQ(Package("Table1[Price]+Other[A]*Table1[Tax]"), "Table1[Price]+Other[A]*Table1[Tax]");
}

// A file holds at most 8192 characters of formula text: a text is refused when it, or the text
// written for it, is longer, so that nothing typed is saved into a file that cannot hold it.
TEST_F(Handler, FormulasTheFileCannotHoldAreRefused) {
    auto joined = [](const std::string& AItem, std::size_t ACount) {
        std::string s = AItem;
        for (std::size_t i = 1; i < ACount; ++i)
            s += "+" + AItem;
        return s;
    };
    const std::string row = Package("[@Tax]");
    ASSERT_EQ(row, "Table1[[#This Row],[Tax]]");
    const std::string wide = Package("STDEV.S(1)");
    ASSERT_EQ(wide, "_xlfn.STDEV.S(1)");
    struct {
        std::string Item, Written;
        std::size_t Count;
        bool Fits;
    } cases[] = {
        {"1", "1", 4096, true},  // 8191 characters
        {"1", "1", 4097, false}, // 8193 characters, as typed
        {"[@Tax]", row, 8193 / (row.size() + 1), true},
        {"[@Tax]", row, 8193 / (row.size() + 1) + 1, false}, // short as typed, long as written
        {"STDEV.S(1)", wide, 8193 / (wide.size() + 1), true},
        {"STDEV.S(1)", wide, 8193 / (wide.size() + 1) + 1, false},
    };
    for (const auto& c : cases) {
        const std::string typed = joined(c.Item, c.Count);
        const std::string written = joined(c.Written, c.Count);
        ASSERT_LE(typed.size(), c.Item == "1" ? 8193u : 8192u);
        ASSERT_EQ(written.size() <= 8192, c.Fits) << c.Item << " x" << c.Count;
        const std::string got = Package(typed);
        if (c.Fits) {
            EXPECT_EQ(got, written) << c.Item << " x" << c.Count;
            EXPECT_EQ(Package(got), written) << c.Item << " x" << c.Count; // reads back
        } else {
            EXPECT_EQ(got, "E4006") << c.Item << " x" << c.Count;
        }
    }
}

} // namespace xls::test
