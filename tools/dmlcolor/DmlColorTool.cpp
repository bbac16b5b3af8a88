// dmlcolor RRGGBB NAME=VAL ...
// Applies the colour transforms (lumMod=75000 lumOff=25000 hueOff=7200000 ...) in order to the
// colour and prints the result as RRGGBB. The transforms work on the packed form with red in
// the lowest byte; the tool converts to and from it.
#include "spreadsheet/schema/dml/DmlColors.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

bool ParseHex(std::string_view AText, std::uint32_t& AValue) {
    if (AText.size() != 6) return false;
    auto [p, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue, 16);
    return ec == std::errc() && p == AText.data() + AText.size();
}

// RRGGBB as written (red highest) to and from the packed form (red lowest).
std::uint32_t SwapRedBlue(std::uint32_t AValue) {
    return (AValue & 0xFF) << 16 | (AValue & 0xFF00) | (AValue >> 16 & 0xFF);
}

} // namespace

int main(int argc, char** argv) {
    std::uint32_t rgb = 0;
    if (argc < 2 || !ParseHex(argv[1], rgb)) {
        std::fprintf(stderr, "usage: dmlcolor RRGGBB NAME=VAL ...\n");
        return 2;
    }
    dml::TEG_ColorTransform transforms(nullptr);
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::size_t eq = arg.find('=');
        std::int32_t val = 0;
        std::string_view name = arg.substr(0, eq);
        if (eq == std::string_view::npos || dml::TEG_ColorTransform::KindOf(name) < 0) {
            std::fprintf(stderr, "dmlcolor: %s is not NAME=VAL with a transform name\n", argv[i]);
            return 2;
        }
        std::string_view text = arg.substr(eq + 1);
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), val);
        if (ec != std::errc() || p != text.data() + text.size()) {
            std::fprintf(stderr, "dmlcolor: %s: the value is not an integer\n", argv[i]);
            return 2;
        }
        // Each argument its own transform, in order (a name may come twice).
        transforms.FItems.push_back(
            {static_cast<std::uint8_t>(dml::TEG_ColorTransform::KindOf(name)), val});
    }
    std::uint32_t out = SwapRedBlue(transforms.Apply(SwapRedBlue(rgb)));
    std::printf("%06X\n", out & 0xFFFFFF);
    return 0;
}
