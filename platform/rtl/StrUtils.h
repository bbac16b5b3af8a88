// Trimming as the run-time library does it: blanks and control characters (<= ' ') go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The words of a text separated by blanks (space, tab, CR, LF), in order, as views into it.
inline std::vector<std::string_view> BlankWords(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n";
    std::vector<std::string_view> words;
    for (std::size_t start = s.find_first_not_of(blanks); start != std::string_view::npos;) {
        std::size_t end = s.find_first_of(blanks, start);
        if (end == std::string_view::npos) end = s.size();
        words.push_back(s.substr(start, end - start));
        start = s.find_first_not_of(blanks, end);
    }
    return words;
}

} // namespace rtl
