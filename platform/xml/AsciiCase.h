#pragma once
// Letter case of the names in XML and CSS, which compare without case in ASCII only: every
// byte outside A-Z, UTF-8 included, stays as it is.
#include <string>
#include <string_view>

// AText with A-Z made a-z.
inline std::string AsciiLower(std::string_view AText) {
    std::string r(AText);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return r;
}
