// Trimming as the run-time library does it: blanks and control characters (<= ' ') go.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

inline std::string_view TrimLeftView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    return s;
}
inline std::string_view TrimRightView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}
inline std::string_view TrimView(std::string_view s) {
    return TrimRightView(TrimLeftView(s));
}

// 1-based byte position of the first c in text; -1 when it does not occur.
inline int CPos(char c, std::string_view text) {
    const std::size_t p = text.find(c);
    return p == std::string_view::npos ? -1 : static_cast<int>(p) + 1;
}

inline std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}
inline std::string TrimLeft(std::string_view s) {
    return std::string(TrimLeftView(s));
}
inline std::string TrimRight(std::string_view s) {
    return std::string(TrimRightView(s));
}

} // namespace rtl
