// The extended document properties (docProps/app.xml) as the file-data keeper holds them: the
// root's namespace declarations. The package reader and writer fill and write the properties
// themselves through the schema's extended-properties document when it takes this place.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"

namespace xls {

class TXc12DocPropsApp {
public:
    // The node above Properties: the attributes of the root element, kept and written back.
    struct TRoot {
        TStringVrkList FRootAttributes;
        void Clear() { FRootAttributes.Clear(); }
    };
    TRoot& Root() { return FRoot; }

private:
    TRoot FRoot;
};

} // namespace xls
