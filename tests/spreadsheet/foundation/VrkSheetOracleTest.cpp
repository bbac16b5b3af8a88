// A worksheet part of about 10 MB written by openpyxl (made by make_sheet.py at test time) is
// read with its chunks cut inside CDATA sections, entity references, attribute values holding
// "/>" and end tags; the (r, value) pairs must equal those lxml reads, also when the reader
// stops after every row and resumes.
#include "tests/spreadsheet/foundation/XmlTestUtil.h"

#include "platform/rtl/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string Escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 32) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Collects "r TAB value TAB x" per cell, as make_sheet.py writes them.
class TPairReader : public TVrkReadXML {
public:
    std::string Pairs;
    bool StopEveryRow = false;
    int Rows = 0;

    void BeginTag() override {
        if (QNameIsC() && CmpTag("c")) {
            FR = Attr("r");
            FX = Attr("x");
            FValue.clear();
        } else if (CmpTag("v") || CmpTag("t")) {
            FValue = Text();
        }
    }
    void EndTag() override {
        if (CmpTag("c")) Pairs += FR + "\t" + Escaped(FValue) + "\t" + Escaped(FX) + "\n";
        if (CmpTag("row")) {
            ++Rows;
            if (StopEveryRow) RequestStop();
        }
    }

private:
    std::string Attr(std::string_view AName) {
        TVrkXMLAttributeList& a = Attributes();
        for (int i = 0; i < a.Count(); ++i)
            if (a.GetAttributes(i) == AName) return a.GetValues(i);
        return {};
    }
    std::string FR, FX, FValue;
};

// Hands the bytes out in chunks that end exactly at the given offsets.
class TCutStream : public rtl::TMemoryStream {
public:
    TCutStream(std::string ABytes, std::vector<std::size_t> ACuts)
        : rtl::TMemoryStream(std::move(ABytes)), FCuts(std::move(ACuts)) {}
    std::size_t Read(void* ABuffer, std::size_t ACount) override {
        std::size_t pos = static_cast<std::size_t>(Position());
        for (std::size_t cut : FCuts)
            if (cut > pos) {
                ACount = std::min(ACount, cut - pos);
                break;
            }
        return rtl::TMemoryStream::Read(ABuffer, ACount);
    }

private:
    std::vector<std::size_t> FCuts;
};

struct TSheet {
    std::string xml, pairs;
};

// Made once per build folder: openpyxl takes several seconds for it.
const TSheet* Sheet() {
    static TSheet sheet;
    static bool made = false;
    if (made) return sheet.xml.empty() ? nullptr : &sheet;
    made = true;
    const char* src = std::getenv("ZV_SOURCE_DIR");
    const char* bin = std::getenv("ZV_BINARY_DIR");
    if (!src || !bin || std::system("/usr/bin/python3 -c 'import openpyxl, lxml' 2>/dev/null"))
        return nullptr;
    std::filesystem::path dir = std::filesystem::path(bin) / "tests" / "sheet-oracle";
    std::filesystem::create_directories(dir);
    std::string xml = (dir / "sheet1.xml").string(), pairs = (dir / "pairs.txt").string();
    if (!std::filesystem::exists(pairs)) {
        std::string cmd = "/usr/bin/python3 " + std::string(src) +
                          "/tests/spreadsheet/foundation/make_sheet.py " + xml + ".tmp " + pairs +
                          ".tmp && mv " + xml + ".tmp " + xml + " && mv " + pairs + ".tmp " + pairs;
        if (std::system(cmd.c_str()) != 0) return nullptr;
    }
    sheet.xml = rtl::ReadFileBytes(xml);
    sheet.pairs = rtl::ReadFileBytes(pairs);
    return &sheet;
}

// Cuts about every 1.4 MB, each inside the next of: a CDATA start, an attribute value's "/>",
// an entity reference, an end tag.
std::vector<std::size_t> CutsInsideConstructs(const std::string& AXml) {
    const std::pair<const char*, std::size_t> targets[] = {
        {"<![CDATA[", 4}, {"c/>\"", 2}, {"&amp;", 1}, {"&gt;", 2}, {"</row>", 3}};
    std::vector<std::size_t> cuts;
    for (std::size_t k = 1; k * 1400000 < AXml.size(); ++k) {
        auto [what, into] = targets[k % std::size(targets)];
        std::size_t at = AXml.find(what, k * 1400000);
        if (at != std::string::npos) cuts.push_back(at + into);
    }
    return cuts;
}

} // namespace

TEST(VrkSheetOracle, PairsEqualLxmlAcrossChunkBoundaries) {
    const TSheet* sheet = Sheet();
    if (!sheet) GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl and lxml";
    ASSERT_GT(sheet->xml.size(), 9u << 20);
    std::vector<std::size_t> cuts = CutsInsideConstructs(sheet->xml);
    ASSERT_GE(cuts.size(), 6u);

    TPairReader plain;
    rtl::TMemoryStream whole(sheet->xml);
    plain.LoadFromStream(&whole);
    EXPECT_TRUE(plain.Pairs == sheet->pairs) << "whole-buffer read differs from lxml";

    TPairReader cut;
    TCutStream cutStream(sheet->xml, cuts);
    cut.LoadFromStream(&cutStream);
    EXPECT_TRUE(cut.Pairs == sheet->pairs) << "read cut inside constructs differs from lxml";

    TPairReader rows;
    rows.StopEveryRow = true;
    TCutStream rowStream(sheet->xml, cuts);
    rows.LoadFromStream(&rowStream);
    int calls = 1;
    while (rows.Rows == calls) {
        rows.LoadFromStream(nullptr, true);
        ++calls;
    }
    EXPECT_GT(rows.Rows, 20000);
    EXPECT_TRUE(rows.Pairs == sheet->pairs) << "stop and resume per row differs from lxml";
}
