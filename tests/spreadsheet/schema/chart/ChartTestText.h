// Text helpers of the chart tests: the written part as plain XML, counting occurrences.
#pragma once

#include <string>
#include <utility>

namespace chart::test {

// The written text without the writer's blank before "/>" and ">" and its carriage returns, and
// &apos; as "'", so cases read as their XML.
inline std::string Flat(std::string AText) {
    for (auto [from, to] : {std::pair<std::string, std::string>{" />", "/>"},
                            {"\" >", "\">"},
                            {"&apos;", "'"},
                            {"\r", ""}})
        for (auto i = AText.find(from); i != std::string::npos; i = AText.find(from, i))
            AText.replace(i, from.size(), to);
    return AText;
}

inline int Count(const std::string& AText, const std::string& AWhat) {
    int n = 0;
    for (auto i = AText.find(AWhat); i != std::string::npos; i = AText.find(AWhat, i + 1))
        ++n;
    return n;
}

} // namespace chart::test
