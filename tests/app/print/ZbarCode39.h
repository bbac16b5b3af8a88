// Code 39 data as zbar reads it from a printed label: the data and the symbol's modulo-43 check
// character, which the label barcodes carry and zbar passes on.
#pragma once

#include <cstddef>
#include <string>

inline std::string Code39WithCheck(const std::string& data) {
    static const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::size_t sum = 0;
    for (char c : data)
        sum += chars.find(c);
    return data + chars[sum % 43];
}
