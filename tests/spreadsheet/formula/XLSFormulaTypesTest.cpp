// The function table and the token size table.
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

#include <set>

namespace xls {

TEST(FunctionTable, OneListGivesTableArgumentRowsAndLookup) {
    // The sizes follow the list: one id per row, a class row for each row that names classes,
    // the look-up as long as the last id.
    const TXLSExcelFuncNames& f = G_XLSExcelFuncNames();
    const TXc12FuncData& last = Xc12Functions.back();
    EXPECT_EQ(f.Count(), last.Id + 1);
    EXPECT_EQ(f.Count(), XLS_FUNCTION_ID_COUNT);
    std::size_t withClasses = 0, listed = 0;
    for (const TXc12FuncData& r : Xc12Functions)
        withClasses += r.Args != nullptr;
    for (int32_t id = 0; id < f.Count(); ++id)
        listed += f.GetItems(id) != nullptr;
    EXPECT_EQ(listed, Xc12Functions.size());
    EXPECT_EQ(withClasses, Xc12FunctionArgs.size());
    EXPECT_GT(Xc12FunctionArgs.size(), Xc12Functions.size() / 2);
    struct {
        const char* Name;
        int32_t Id;
    } finds[] = {{"SUM", 4},     {"sUm", 4},     {"T.DIST.2T", 800}, {"_xlfn.T.DIST.2T", -1},
                 {"NOSUCH", -1}, {"EDATE", 873}, {"log10", 23}};
    for (auto& c : finds)
        EXPECT_EQ(f.FindId(c.Name), c.Id) << c.Name;
    EXPECT_EQ(f.FindName(53), "");
    EXPECT_EQ(f.FindName(873), "EDATE");
    EXPECT_EQ(f.FindName(last.Id), last.Name);
    EXPECT_THROW(f.FindName(last.Id + 1), EXLSError);
    int32_t mn = 0, mx = 0;
    EXPECT_FALSE(f.ArgCount(4, mn, mx));
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(mx, 254);
    EXPECT_TRUE(f.FixedArgs(15));
    try {
        f.FixedArgs(53);
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_NE(std::string(e.what()).find("53"), std::string::npos);
    }
    // Argument classes linked from the rows: IF is V:VRR, MINVERSE returns an array, SUM any.
    const TXc12FuncData* iff = f.GetItems(1);
    ASSERT_TRUE(iff && iff->Args);
    EXPECT_EQ(iff->Args->ArgCount, 3);
    EXPECT_EQ(iff->Args->Args[1], xefatRef);
    EXPECT_EQ(f.GetItems(164)->Type_, xeftArray);
    EXPECT_EQ(f.GetItems(4)->Args->ArgCount, 255);
    EXPECT_EQ(f.GetItems(359)->Args, nullptr); // HYPERLINK has no class row
    // Ids strictly ascending; every class row belongs to an existing function.
    for (std::size_t i = 1; i < Xc12Functions.size(); ++i)
        EXPECT_LT(Xc12Functions[i - 1].Id, Xc12Functions[i].Id);
    for (auto& a : Xc12FunctionArgs)
        EXPECT_NE(f.GetItems(a.FuncId), nullptr) << a.FuncId;
}

TEST(FunctionTable, PackagePrefixForLaterFunctionsOnly) {
    std::set<std::string> bare = {"IFERROR",      "SUMIFS",           "COUNTIFS",
                                  "AVERAGEIF",    "AVERAGEIFS",       "ISO.CEILING",
                                  "WORKDAY.INTL", "NETWORKDAYS.INTL", "WORKDAY"};
    for (auto& r : Xc12Functions) {
        if (r.Id < 800 || bare.count(std::string(r.Name))) {
            EXPECT_FALSE(r.Prefixed) << r.Name;
        }
    }
    EXPECT_TRUE(G_XLSExcelFuncNames().GetItems(819)->Prefixed); // STDEV.S
}

TEST(TokenSizes, TableAndLengthFields) {
    EXPECT_EQ(G_XLSPtgsSize[xptgRefErr], 11);
    EXPECT_EQ(G_XLSPtgsSize[xptgAreaErr], 21);
    for (int id : {0xB9, 0xFD, 0x8A, 0xF2, 0x00, 0x17, 0x19, 0xA1})
        EXPECT_EQ(G_XLSPtgsSize[id], -1) << id;
    EXPECT_EQ(G_XLSPtgsSize[0xFE], 1);
    EXPECT_EQ(G_XLSPtgsSize[xptgISect], 2);
    EXPECT_EQ(G_XLSPtgsSize[0x44], 5); // the value form of a 97 reference
    std::uint8_t str[] = {xptgStr, 3, 0, 'a', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(PtgSize(str, sizeof str), 9);
    EXPECT_EQ(PtgSize(str, 8), -1); // cut short
    std::uint8_t uf[16] = {xptgUserFunc, 1, 6, 0};
    EXPECT_EQ(PtgSize(uf, sizeof uf), 16);
    // $C$5: row 4 with bit 31, column 2 with bit 15.
    TXLSPtgsRef r{xptgRef, 4 | XLS_ROW_ABS, 2 | XLS_COL_ABS};
    std::uint8_t buf[11];
    WritePtg(buf, r);
    EXPECT_EQ(ReadPtg<TXLSPtgsRef>(buf).Row & XLS_ROW_MASK, 4u);
    EXPECT_EQ(buf[9], 2);
    EXPECT_EQ(buf[10], 0x80);
}

} // namespace xls
