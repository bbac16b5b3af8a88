// The extended document properties document.
#include "spreadsheet/schema/docprops/vrkParseDocPropsApp.h"

namespace docprops {

// Properties is written without a prefix and its values with vt: both namespaces are declared
// whatever the part was read under.
void T__ROOT__::Write(TVrkWriteXML& AWriter) const {
    WriteTop(
        AWriter,
        {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
         {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}});
}

} // namespace docprops
