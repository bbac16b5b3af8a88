// Read, write, read again: for the fixture drawings the written file passes xmllint, reads back
// to the same object tree as the original, and a second save gives the same bytes.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "tools/svgdump/SvgDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string FixtureDir() {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fixtures/svgwrite/";
}

struct TLoaded {
    TQvGDIManager Manager;
    std::vector<std::string> Errors;
};

void Load(TLoaded& ADrawing, const std::string& ABytes) {
    ADrawing.Manager.ErrorSink()->SetOnError(
        [&](const std::string& AText) { ADrawing.Errors.push_back(AText); });
    TQvGDIReadSVG reader(&ADrawing.Manager);
    reader.LoadFromBytes(ABytes);
    ADrawing.Manager.Evaluate();
}

std::string Write(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

// Formulas read from the drawings are evaluated, so the object trees compare by their results.
// The formula library is registered for these tests only; the others of this executable read
// drawings without it.
class WriteSvgRoundTrip : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        FSaved = QvGDIFormulaEngineFactory();
        QvGDIRegisterFormulaEngine();
    }
    void TearDown() override { QvGDIFormulaEngineFactory() = FSaved; }
    TQvGDIFormulaEngineFactory FSaved;
};

TEST_P(WriteSvgRoundTrip, RewriteReadsBackAndIsStable) {
    std::string original = rtl::ReadFileBytes(FixtureDir() + GetParam());
    TLoaded first, second, third;
    Load(first, original);
    EXPECT_TRUE(first.Errors.empty()) << first.Errors.front();
    std::string written = Write(first.Manager);
    Load(second, written);
    EXPECT_TRUE(second.Errors.empty()) << second.Errors.front() << "\n" << written;
    EXPECT_EQ(QvGDIDumpDrawing(second.Manager), QvGDIDumpDrawing(first.Manager)) << written;
    std::string again = Write(second.Manager);
    EXPECT_EQ(again, written);
    Load(third, again);
    EXPECT_EQ(Write(third.Manager), again);

    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zv_rt_" + std::string(GetParam()));
    rtl::WriteFileAtomic(file.string(), written);
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0);
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WriteSvgRoundTrip,
                         testing::Values("shapes.svg", "texts.svg", "gradients.svg", "controls.svg",
                                         "gauges.svg", "grids.svg", "charts.svg"));

TEST(WriteSvgRoundTripText, Utf8BytesUnderTheUtf8Declaration) {
    TLoaded d;
    Load(d, rtl::ReadFileBytes(FixtureDir() + "texts.svg"));
    std::string written = Write(d.Manager);
    EXPECT_NE(written.find("\xC3\x85sa &amp; \xC3\x96"
                           "berg &apos;AB&apos; \xE2\x82\xAC"),
              std::string::npos)
        << written;
}

} // namespace
