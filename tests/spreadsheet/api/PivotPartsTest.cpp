// Pivot caches and tables through the workbook model: read from a package into the pivot
// collections with their cache links and users, written back from them; a cache no table uses
// is not written. tests/spreadsheet/io/pivot_corpus_judge.py lets openpyxl and LibreOffice
// judge the copies of every corpus package with pivot tables.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

using namespace xls;
namespace fs = std::filesystem;

namespace {

pivot::TCT_pivotTableDefinitions& Tables(TTabulon5& ABook, int ASheet) {
    return dynamic_cast<pivot::TCT_pivotTableDefinitions&>(
        ABook.Items(ASheet)->Xc12Sheet()->PivotTables());
}

pivot::TCT_PivotCacheDefinitions& Caches(TTabulon5& ABook) {
    return dynamic_cast<pivot::TCT_PivotCacheDefinitions&>(
        ABook.Manager()->Workbook().PivotCaches());
}

// The written package's parts by name.
std::map<std::string, std::string> Parts(TTabulon5& ABook) {
    rtl::TMemoryStream out;
    ABook.SaveToStream(out);
    TZipReader zip;
    zip.Open(out.DataString());
    std::map<std::string, std::string> parts;
    for (int i = 0; i < zip.Count(); ++i)
        parts[zip.Name(i)] = zip.Read(i);
    return parts;
}

int Matches(const std::string& AText, const std::string& APattern) {
    std::regex re(APattern);
    return static_cast<int>(std::distance(std::sregex_iterator(AText.begin(), AText.end(), re),
                                          std::sregex_iterator()));
}

// A package of the conformance set, as ZV_REQUIRE_SHARED takes it.
const char kTwoTables[] =
    "conformance/xlsx-read/files/"
    "c-Other__PivotTableReferenceFiles__TwoPivotTablesWithSingleSource__input.xlsx";

} // namespace

TEST(PivotParts, TablesReadIntoTheModelShareTheirCache) {
    ZV_REQUIRE_SHARED(path, kTwoTables);
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(path.string());
    ASSERT_EQ(Caches(book).Count(), 1);
    int tables = 0;
    for (int s = 0; s < book.Count(); ++s) {
        for (int t = 0; t < Tables(book, s).Count(); ++t) {
            EXPECT_EQ(Tables(book, s)[t]->FCache, Caches(book)[0]);
            ++tables;
        }
    }
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(Caches(book)[0]->FUsageCount, 2);
    EXPECT_GT(Caches(book)[0]->FRecords.Count(), 0);

    // Written back: two table parts, each related to the one cache definition with records.
    std::map<std::string, std::string> parts = Parts(book);
    EXPECT_EQ(parts.count("xl/pivotCache/pivotCacheDefinition1.xml"), 1u);
    EXPECT_EQ(parts.count("xl/pivotCache/pivotCacheRecords1.xml"), 1u);
    int related = 0;
    for (const auto& [name, text] : parts)
        if (name.find("xl/pivotTables/_rels/") == 0)
            related += Matches(text, "Target=\"../pivotCache/pivotCacheDefinition1.xml\"");
    EXPECT_EQ(related, 2);
    EXPECT_EQ(Matches(parts["xl/workbook.xml"], "<pivotCache cacheId=\"0\" r:id=\"rId\\d+\""), 1);
}

TEST(PivotParts, CacheWithoutTablesIsNotWritten) {
    ZV_REQUIRE_SHARED(path, kTwoTables);
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(path.string());
    // One table left: the cache is written, related from that table only.
    int sheet = -1;
    for (int s = 0; s < book.Count() && sheet < 0; ++s)
        if (Tables(book, s).Count() > 0) sheet = s;
    ASSERT_GE(sheet, 0);
    Tables(book, sheet).Delete(0);
    std::map<std::string, std::string> parts = Parts(book);
    EXPECT_EQ(parts.count("xl/pivotCache/pivotCacheDefinition1.xml"), 1u);
    EXPECT_EQ(parts.count("xl/pivotTables/pivotTable1.xml"), 1u);
    EXPECT_EQ(parts.count("xl/pivotTables/pivotTable2.xml"), 0u);

    // No table left: no cache part, no pivotCache element, no relationship to one.
    for (int s = 0; s < book.Count(); ++s)
        Tables(book, s).Clear();
    parts = Parts(book);
    for (const auto& [name, text] : parts) {
        EXPECT_EQ(name.find("pivot"), std::string::npos) << name;
        EXPECT_EQ(text.find("pivotCache"), std::string::npos) << name;
    }
}
