// Scanning helpers of the hand-written readers that take plain elements straight from a part's
// bytes (a row's cells, the shared strings), with the streaming reader's own name rules.
#pragma once

#include <cstring>
#include <string_view>

namespace sml::direct {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

// The bytes that end a name in a tag, as the streaming reader has them.
inline bool EndsName(char c) {
    return IsBlank(c) || c == '>' || c == '/' || c == '=' || c == '?' || c == '"' || c == '\'' ||
           c == '<';
}

// Whether p begins with APrefix and the local name ALocal ending there.
inline bool IsName(const char* p, const char* end, std::string_view APrefix,
                   std::string_view ALocal) {
    if (end - p <= static_cast<std::ptrdiff_t>(APrefix.size() + ALocal.size())) return false;
    if (!APrefix.empty() && std::memcmp(p, APrefix.data(), APrefix.size()) != 0) return false;
    p += APrefix.size();
    return std::memcmp(p, ALocal.data(), ALocal.size()) == 0 && EndsName(p[ALocal.size()]);
}

// The end tag of APrefix ALocal at p; the position after it, or nullptr.
inline const char* ScanEnd(const char* p, const char* end, std::string_view APrefix,
                           std::string_view ALocal) {
    if (end - p < 2 || p[0] != '<' || p[1] != '/' || !IsName(p + 2, end, APrefix, ALocal))
        return nullptr;
    p = SkipBlanks(p + 2 + APrefix.size() + ALocal.size(), end);
    return p < end && *p == '>' ? p + 1 : nullptr;
}

} // namespace sml::direct
