// One pivot cache part read and written back.
#include "tools/pivotcache/PivotParts.h"

#include "platform/rtl/Streams.h"

TPivotPart::TPivotPart() {
    // The handler captures this, so reports land in this object's own list and the object has to
    // stay at its address while Doc can report.
    Doc.Errors().SetErrorEvent(
        [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
}

void TPivotPart::Load(const std::string& ABytes) {
    // The top element's local name decides (any prefix).
    std::size_t p = ABytes.find("pivotCacheRecords");
    std::size_t q = ABytes.find("pivotCacheDefinition");
    // The name found first in the bytes wins, so a later mention of the other one does not matter.
    // Bytes holding neither name are read as a definition.
    IsRecords = p != std::string::npos && (q == std::string::npos || p < q);
    rtl::TMemoryStream in;
    in.WriteBuffer(ABytes.data(), ABytes.size());
    // Writing leaves the position at the end, so it goes back to the start for the read.
    in.SetPosition(0);
    Doc.Reader().SetDirectReading(DirectReading);
    if (IsRecords)
        Doc.LoadRecords(in, Records);
    else
        Doc.LoadDefinition(in, Definition);
}

std::string TPivotPart::Save() {
    rtl::TMemoryStream out;
    if (IsRecords)
        Doc.SaveRecords(out, Records);
    else
        Doc.SaveDefinition(out, Definition);
    return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}
