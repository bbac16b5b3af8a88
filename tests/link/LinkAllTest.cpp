// Links every library of the project whole (see CMakeLists.txt) and uses, side by side, the
// helpers whose names the program and the graphics library once both defined.
#include "app/common/AppHelpers.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/services/QvGDIServices.h"

#include <cstdio>
#include <string>

bool CheckTwoFormulaEngines(); // TwoFormulaEngines.cpp
bool CheckTwoSchemaUnits();    // TwoSchemaUnits.cpp

int main() {
    QvGDIRegisterServices();
    const std::string number = XmlFloatToStr(0.5);
    const std::string date = XmlDateTimeToStr(0);
    const int pos = CPos('b', "abc");
    const std::string path = app::ITPD("/tmp");
    const bool ok = number == "0.5" && date == "1899-12-30T00:00:00Z" && pos == 2 &&
                    path == "/tmp/" && CheckTwoFormulaEngines() && CheckTwoSchemaUnits();
    std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
    return ok ? 0 : 1;
}
