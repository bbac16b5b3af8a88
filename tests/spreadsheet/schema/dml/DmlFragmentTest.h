// Fragments of the DrawingML family read and written back in tests: the declarations they
// need, and the written text without declarations, line ends and the writer's blanks.
#pragma once

#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include <string>
#include <vector>

namespace dmltest {

inline const std::string kA = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
inline const std::string kMc =
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
inline const std::string kR =
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
inline const std::string kXdr =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"";
inline const std::string kCdr =
    "xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\"";
inline const std::string kC = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";

struct TFragment {
    explicit TFragment(xls::TXc12GraphicManager* AManager = nullptr) : Doc(AManager) {
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
    }
    dml::TVRKDocDrawingFragment Doc;
    std::vector<std::string> Reports;
};

// The written element without the declaration, the root's declarations, line ends and the
// blanks before ">" and "/>" the writer leaves.
inline std::string Plain(std::string AXml) {
    if (AXml.rfind("<?xml", 0) == 0) AXml.erase(0, AXml.find("?>") + 2);
    for (const std::string& d : {" " + kA, " " + kR, " " + kXdr, " " + kC, " " + kCdr}) {
        std::size_t at = AXml.find(d);
        if (at != std::string::npos) AXml.erase(at, d.size());
    }
    std::string out;
    for (std::size_t i = 0; i < AXml.size(); ++i) {
        if (AXml[i] == '\r') continue; // the writer's line ends
        if (AXml[i] == ' ' && i + 1 < AXml.size() && (AXml[i + 1] == '>' || AXml[i + 1] == '/'))
            continue;
        out += AXml[i];
    }
    return out;
}

// Puts the declarations on the fragment's first element.
inline std::string Declared(const std::string& AXml) {
    std::size_t end = AXml.find_first_of(" />", 1);
    return AXml.substr(0, end) + " " + kA + " " + kR + AXml.substr(end);
}

inline std::string RoundTrip(TFragment& AFrag, const std::string& AXml) {
    AFrag.Doc.LoadFromString(Declared(AXml));
    return Plain(AFrag.Doc.SaveToString());
}

} // namespace dmltest
