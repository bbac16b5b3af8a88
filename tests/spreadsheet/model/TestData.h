// Where the committed test tables live.
#pragma once

#include <cstdlib>
#include <string>

inline std::string SsModelDataDir() {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/spreadsheet/model/data/";
}
