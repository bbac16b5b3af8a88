// A text for the rich-text tools' printouts: in double quotes, with line ends, tabs, quotes and
// backslashes shown as escapes.
#pragma once

#include <string>

inline std::string Quoted(const std::string& AText) {
    std::string s = "\"";
    for (char c : AText) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\t')
            s += "\\t";
        else if (c == '"' || c == '\\')
            s += std::string("\\") + c;
        else
            s += c;
    }
    return s + "\"";
}
