// Steps of the schema fuzz loops whose documents read from and write to a string.
#pragma once

#include "spreadsheet/foundation/vrkPXML.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Reads AInput into a new TDoc; when it reads (ARead), returns what the document writes; an XML
// error gives the empty text.
template <class TDoc> std::string LoadAndSave(const std::string& AInput, bool& ARead) {
    ARead = false;
    TDoc doc;
    try {
        doc.LoadFromString(AInput);
    } catch (const EVrkXmlError&) {
        return {};
    }
    ARead = true;
    return doc.SaveToString();
}

// The written part of a loop whose part can be read directly or through the element rules:
// AWrittenAs(input, read, direct, reports) reads and writes one way. Stops the loop when the two
// readings differ in what is written, whether the input reads, or the reports.
template <class TWrittenAs>
std::string WrittenBothWays(const char* ALoop, const std::string& AInput, bool& ARead,
                            TWrittenAs AWrittenAs) {
    std::string reports, rulesReports;
    bool rulesRead = false;
    std::string out = AWrittenAs(AInput, ARead, true, reports);
    if (AWrittenAs(AInput, rulesRead, false, rulesReports) != out || rulesRead != ARead ||
        rulesReports != reports) {
        std::fprintf(stderr, "%s: direct reading differs from the rules on:\n%s\n", ALoop,
                     AInput.c_str());
        std::abort();
    }
    return out;
}
