// The corpus round trip of xlsfmla (see Roundtrip.cpp).
#pragma once

#include <string>
#include <vector>

namespace xlsfmla {

int RunRoundtrip(const std::vector<std::string>& AFiles);

} // namespace xlsfmla
