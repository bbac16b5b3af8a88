// Goods-group membership text and goods labels.
#include "app/registers/GoodsGroups.h"

#include "platform/rtl/NumText.h"

#include <algorithm>

// Turns a goods group's Ids into one string of 8-digit hexadecimal pieces and back, and picks the
// label of a goods entry. Ids 26 and 255 become "0000001A000000FF", which reading cuts at
// positions 0 and 8.
std::string GroupItemsToText(const std::vector<std::int64_t>& ids) {
    std::string text;
    text.reserve(ids.size() * 8);
    for (std::int64_t id : ids)
        text += rtl::Format("%.8X", id);
    return text;
}

namespace {

std::int64_t HexPiece(std::string_view piece) {
    std::int64_t v = 0;
    for (char c : piece) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        // One bad character voids the whole piece, and its -1 still takes a place in the result.
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return piece.empty() ? -1 : v;
}

} // namespace

std::vector<std::int64_t> GroupItemsFromText(std::string_view text) {
    std::vector<std::int64_t> ids;
    for (std::size_t pos = 0; pos < text.size(); pos += 8)
        ids.push_back(HexPiece(text.substr(pos, 8)));
    return ids;
}

std::string GoodsLabel(const std::string& itemType, const std::string& packingMark) {
    if (!itemType.empty()) return itemType;
    if (!packingMark.empty()) return packingMark;
    return "[Gods]";
}
