// Filling the e-mail body template in one pass over the text.
#include "app/settings/EmailTemplate.h"

#include <cctype>

namespace {

// True when the number names the kind itself ("CMR20260115…" of the kind "CMR").
bool NumberNamesKind(const std::string& AName, const std::string& ANumber) {
    // An empty kind would count as the beginning of any number, and a number shorter than the kind
    // would be read past its end below.
    if (AName.empty() || ANumber.size() < AName.size()) return false;
    for (size_t i = 0; i < AName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(AName[i])) !=
            std::tolower(static_cast<unsigned char>(ANumber[i])))
            return false;
    return true;
}

} // namespace

std::string FillEmailTemplate(std::string_view ATemplate, const TEmailFields& AFields) {
    // Same order as kEmailPlaceholders, because index k picks from both arrays.
    const std::string_view values[] = {AFields.DocName, AFields.DocNumber, AFields.SenderName};
    const bool numberNamesKind = NumberNamesKind(AFields.DocName, AFields.DocNumber);
    constexpr std::string_view kBoth = "{DocName} {DocNumber}";
    std::string out;
    out.reserve(ATemplate.size());
    size_t i = 0;
    while (i < ATemplate.size()) {
        bool replaced = false;
        // Tested before the single place-holders, or {DocName} would be replaced first. With the
        // kind "CMR" and the number "CMR20260115" the pair gives "CMR20260115", not "CMR
        // CMR20260115".
        if (ATemplate[i] == '{' && numberNamesKind && ATemplate.substr(i).starts_with(kBoth)) {
            out += AFields.DocNumber;
            i += kBoth.size();
            continue;
        }
        if (ATemplate[i] == '{') {
            for (size_t k = 0; k < std::size(kEmailPlaceholders); ++k) {
                if (ATemplate.substr(i).starts_with(kEmailPlaceholders[k])) {
                    out += values[k];
                    i += kEmailPlaceholders[k].size();
                    replaced = true;
                    break;
                }
            }
        }
        // A brace that starts no place-holder is copied like any other character, so each round
        // moves i forward and the loop ends.
        if (!replaced) out += ATemplate[i++];
    }
    return out;
}
