// The step of the schema fuzz loops whose document reads from and writes to a string.
#pragma once

#include "spreadsheet/foundation/vrkPXML.h"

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
