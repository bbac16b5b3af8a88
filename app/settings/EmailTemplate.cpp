// Filling the e-mail body template in one pass over the text.
#include "app/settings/EmailTemplate.h"

std::string FillEmailTemplate(std::string_view ATemplate, const TEmailFields& AFields) {
    const std::string_view values[] = {AFields.DocName, AFields.DocNumber, AFields.SenderName};
    std::string out;
    out.reserve(ATemplate.size());
    size_t i = 0;
    while (i < ATemplate.size()) {
        bool replaced = false;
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
        if (!replaced) out += ATemplate[i++];
    }
    return out;
}
