// The external link document.
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

namespace xlink {

namespace {

constexpr TVrkDeclaration kMain{"xmlns",
                                "http://schemas.openxmlformats.org/spreadsheetml/2006/main"};
constexpr TVrkDeclaration kRel{
    "xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"};

} // namespace

// externalLink is written without a prefix and r:id with r: both are declared unless the part
// read declared them.
void T__ROOT__::Write(TVrkWriteXML& AWriter) const {
    if (!FTop.Assigned()) return;
    if (FTop.FExternalBook.Assigned() || FTop.FOleLink.Assigned())
        WriteTop(AWriter, {kMain, kRel});
    else
        WriteTop(AWriter, {kMain});
}

} // namespace xlink
