// The one start-up registration: formulas evaluate after it, and a drawing whose formulas meet
// no engine says so through its error event instead of keeping its values silently.
#include "graphics/model/QvGDIFormulaIntf.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "tools/svgdump/SvgDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kDrawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
                             "height=\"100\"><rect id=\"r1\" x=\"10\" y=\"0\" width=\"20\" "
                             "height=\"20\"/><rect id=\"r2\" x=\"=r1.x+50\" y=\"0\" "
                             "width=\"20\" height=\"20\"/></svg>";

struct TLoadResult {
    std::string Dump;
    std::vector<std::string> Errors;
};

TLoadResult Load() {
    TLoadResult result;
    TQvGDIManager manager;
    manager.ErrorSink()->SetOnError(
        [&](const std::string& AText) { result.Errors.push_back(AText); });
    TQvGDIReadSVG reader(&manager, 96, 96);
    EXPECT_TRUE(reader.LoadFromBytes(kDrawing));
    manager.Evaluate();
    result.Dump = QvGDIDumpDrawing(manager);
    return result;
}

TEST(Services, WithoutTheRegistrationFormulasReportTheMissingEngine) {
    TQvGDIFormulaEngineFactory saved = QvGDIFormulaEngineFactory();
    QvGDIFormulaEngineFactory() = nullptr;
    const TLoadResult r = Load();
    QvGDIFormulaEngineFactory() = saved;
    ASSERT_EQ(r.Errors.size(), 1u) << r.Dump;
    EXPECT_NE(r.Dump.find("bounds=0.0,0.0,20.0"), std::string::npos) << r.Dump;
    EXPECT_NE(r.Errors[0].find("no formula engine"), std::string::npos) << r.Errors[0];
}

TEST(Services, TheOneCallEvaluatesFormulas) {
    QvGDIRegisterServices();
    QvGDIRegisterServices(); // a second call is harmless
    const TLoadResult r = Load();
    EXPECT_TRUE(r.Errors.empty()) << r.Errors.front();
    // r2 sits 50 to the right of r1: bounds 60-80, not 0-20.
    EXPECT_NE(r.Dump.find("Rect r2 size=20.0x20.0 fill=#000000 stroke=none bounds=60.0,0.0,80.0"),
              std::string::npos)
        << r.Dump;
}

} // namespace
