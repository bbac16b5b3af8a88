// One schema part read and written back: the SpreadsheetML workbook, styles and shared-strings
// parts and the extended properties. Streamed items (shared strings, defined names) are kept
// as copies while reading and handed back while writing.
#pragma once

#include "spreadsheet/schema/docprops/vrkParseDocPropsApp.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSchemaPart {
public:
    // Whether ABytes' top element is a part the schema knows (by its local name).
    static bool Known(std::string_view ABytes);
    // Reads the part; false when it is none the schema knows. Malformed XML throws.
    bool Load(const std::string& ABytes);
    // The part written back.
    std::string Save();
    // What was read, by element kind.
    std::vector<std::pair<std::string, int>> Counts() const;

    std::vector<std::string> Reports;

private:
    std::unique_ptr<sml::TVRKDocXLSX> FSml;
    std::unique_ptr<docprops::TVRKDocDocPropsApp> FApp;
    const TVRKBase* FPart = nullptr;
    std::vector<std::unique_ptr<sml::TCT_Rst>> FStrings;
    std::vector<std::unique_ptr<sml::TCT_DefinedName>> FNames;
    bool FHadDefinedNames = false;
};
