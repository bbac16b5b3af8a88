// Extension lists kept as read, between a part's extLst element and the model: each extension's
// uri and its content as XML, written back in their order. An extension that cites a
// relationship the written part lacks (its part is gone) is left out, so no reference dangles.
#pragma once

#include "spreadsheet/foundation/OPCContainer.h"
#include "spreadsheet/model/Xc12SheetExtensions5.h"
#include "spreadsheet/schema/sml/SmlCommon.h"

#include <algorithm>
#include <string>
#include <vector>

namespace xls {

inline void ReadExtensionList(const sml::TCT_ExtensionList& AList, TXc12SheetExtensions& AExts) {
    AExts.clear();
    const auto& exts = AList.FExtVrkList;
    for (int i = 0; i < exts.Count(); ++i)
        AExts.push_back({exts[i]->FUri, std::string(exts[i]->FAny.view())});
}

// APart: the part the list is written into, whose relationships the extensions may cite;
// nullptr when they cite none.
inline void WriteExtensionList(const TXc12SheetExtensions& AExts, sml::TCT_ExtensionList& AList,
                               const TOPCItem* APart) {
    for (const TXc12SheetExtension& x : AExts) {
        const std::vector<std::string> ids = ExtensionRelIds(x.Xml);
        if (std::any_of(ids.begin(), ids.end(),
                        [&](const std::string& AId) { return !APart || !APart->Find(AId); }))
            continue;
        sml::TCT_Extension* ext = AList.FExtVrkList.Add();
        ext->FUri = x.Uri;
        if (!x.Xml.empty()) ext->FAny.Text() = x.Xml;
    }
}

} // namespace xls
