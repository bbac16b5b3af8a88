/*
 * Turns SVG text into a painted drawing whose surface calls a test can query. Building a TPainted
 * loads the text into its manager; Paint then runs the painter over that model onto the recording
 * surface, and Named and One look up the recorded calls. Between the two steps a test may still
 * change the model or set GetText.
 */
#pragma once
// A drawing read from SVG text and painted onto a recording surface.
#include "RecordingSurface.h"

#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <gtest/gtest.h>

namespace zvtest {
// A drawing read from SVG text and painted onto a recording surface.
struct TPainted {
    TQvGDIManager Manager;
    std::unique_ptr<TRecordingSurface> Surface = MakeSurface();
    std::vector<std::string> Errors;
    TQvGDIGetTextEvent GetText;

    explicit TPainted(const std::string& ASvg) {
        QvGDIRegisterFormulaEngine();
        Manager.ErrorSink()->SetOnError([this](const std::string& t) { Errors.push_back(t); });
        TQvGDIReadSVG reader(&Manager);
        if (!ASvg.empty()) {
            EXPECT_TRUE(reader.LoadFromBytes(ASvg));
        }
        // Drops what loading reported, so Errors holds only what comes up afterwards.
        Errors.clear();
    }
    TPainted& Paint(double AWidth, double AHeight, bool AFit = false, double AScale = 1) {
        TQvGDIPaintObjects painter(Surface.get());
        painter.SetScale(AScale);
        painter.OnGetText = GetText;
        painter.Paint(0, 0, AWidth, AHeight, &Manager, false, AFit);
        return *this;
    }
    std::vector<TCall> Named(const std::string& AName) const { return Surface->Named(AName); }
    TCall One(const std::string& AName) const {
        auto calls = Named(AName);
        EXPECT_EQ(calls.size(), 1u) << AName;
        // EXPECT_EQ does not stop the test, so a missing call yields an empty TCall instead of an
        // access past the end.
        return calls.empty() ? TCall{} : calls[0];
    }
};

inline std::string Svg(const std::string& AAttrs, const std::string& ABody) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + AAttrs + ">" + ABody + "</svg>";
}

} // namespace zvtest
