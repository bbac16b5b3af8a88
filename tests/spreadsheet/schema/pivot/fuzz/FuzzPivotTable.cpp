// Fuzz loop of the pivot table part: mutated table parts must read (or raise an XML error),
// never crash; what was read must be written as a part that reads back and writes the same text
// again, and reading the plain items straight from the bytes must give what the rules give.
//   fuzz_pivot_table [iterations] [seed]
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/schema/fuzz/FuzzLoadSave.h"

#include <string>
#include <vector>

namespace {

// Puts mutated pivot table parts through a load and a save in memory. main gives RunWriteBackFuzz
// the seeds, the fragments and Written, which passes its input on with WrittenAs as the function
// that does one reading in the mode ADirect names. Each WrittenAs call has its own table object
// and streams, so readings share no state except the AReports string the caller supplies. A result
// is made of the written text, ARead and the collected reports.
const std::vector<std::string> kSeeds = {
    "<?xml version=\"1.0\"?><x:pivotTableDefinition xmlns:x=\"http://schemas.openxmlformats.org/"
    "spreadsheetml/2006/main\" name=\"P\" cacheId=\"1\" dataCaption=\"V\" showMissing=\"yes\" "
    "indent=\"0\"><x:location ref=\"A3:C9\" firstHeaderRow=\"1\" firstDataRow=\"2\" "
    "firstDataCol=\"1\"/><x:pivotFields count=\"2\"><x:pivotField axis=\"axisRow\" showAll=\"0\">"
    "<x:items count=\"2\"><x:item x=\"0\"/><x:item t=\"default\"/></x:items><x:autoSortScope>"
    "<x:pivotArea type=\"data\"><x:references count=\"1\"><x:reference field=\"4294967294\">"
    "<x:x v=\"0\"/></x:reference></x:references></x:pivotArea></x:autoSortScope></x:pivotField>"
    "<x:pivotField dataField=\"1\"/></x:pivotFields><x:rowFields><x:field x=\"0\"/></x:rowFields>"
    "<x:rowItems count=\"2\"><x:i><x:x/></x:i><x:i t=\"grand\"><x:x/></x:i></x:rowItems>"
    "<x:colFields count=\"1\"><x:field x=\"-2\"/></x:colFields><x:pageFields count=\"1\">"
    "<x:pageField fld=\"0\" hier=\"-1\"/></x:pageFields><x:dataField fld=\"1\"/><x:dataFields "
    "count=\"1\"><x:dataField name=\"S\" fld=\"1\" baseField=\"0\" baseItem=\"0\"/>"
    "</x:dataFields><x:formats count=\"1\"><x:format dxfId=\"0\"><x:pivotArea/></x:format>"
    "</x:formats><x:conditionalFormats count=\"1\"><x:conditionalFormat priority=\"1\">"
    "<x:pivotAreas count=\"1\"><x:pivotArea type=\"all\"/></x:pivotAreas></x:conditionalFormat>"
    "</x:conditionalFormats><x:chartFormats count=\"1\"><x:chartFormat chart=\"0\" format=\"1\">"
    "<x:pivotArea/></x:chartFormat></x:chartFormats><x:pivotHierarchies count=\"1\">"
    "<x:pivotHierarchy caption=\"c\"><x:mps count=\"1\"><x:mp name=\"m\" field=\"1\"/></x:mps>"
    "<x:members count=\"1\"><x:member name=\"a\"/></x:members></x:pivotHierarchy>"
    "</x:pivotHierarchies><x:pivotTableStyleInfo name=\"S\" showRowHeaders=\"1\"/><x:filters "
    "count=\"1\"><x:filter fld=\"0\" type=\"count\" id=\"1\"><x:autoFilter ref=\"A1\">"
    "<x:filterColumn colId=\"0\"><x:top10 val=\"5\"/></x:filterColumn></x:autoFilter></x:filter>"
    "</x:filters><x:rowHierarchiesUsage count=\"1\"><x:rowHierarchyUsage hierarchyUsage=\"-2\"/>"
    "</x:rowHierarchiesUsage><x:extLst><x:ext uri=\"u\"><q:p xmlns:q=\"urn:q\"/></x:ext>"
    "</x:extLst></x:pivotTableDefinition>",
    // Items and row items, most of them plain.
    "<pivotTableDefinition xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "name=\"P\" cacheId=\"1\" dataCaption=\"V\"><pivotFields count=\"1\"><pivotField "
    "axis=\"axisRow\"><items count=\"3\"><item x=\"0\"/><item n=\"a\" x=\"1\" h=\"1\">"
    "</item>\n<item t=\"default\"/></items></pivotField></pivotFields><rowItems count=\"3\"><i>"
    "<x/></i><i r=\"1\" i=\"0\"><x v=\"1\"/> <x v=\"2\"></x><x v=\"3\"/></i><i t=\"grand\">"
    "<x/></i></rowItems><colItems count=\"1\"><i/></colItems></pivotTableDefinition>",
};

// The two large numbers sit just past the integer limits: 2147483648 is 2^31, one above the signed
// 32-bit maximum, and 4294967296 is 2^32, one above the unsigned one. Pieces with and without the
// x: prefix are both present because the first seed uses the prefix and the second the default
// namespace; a piece with x: put into the second seed has no binding for its prefix.
const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "</",
                                             "\"",
                                             "=",
                                             "&amp;",
                                             " ",
                                             "x:",
                                             "<x:i>",
                                             "</x:i>",
                                             "<x:x v=\"",
                                             "<x:item ",
                                             "<item ",
                                             "<i>",
                                             "</i>",
                                             "<x v=\"",
                                             "</x:item>",
                                             "<x:x/>",
                                             "<x:field x=\"",
                                             "<x:dataField fld=\"",
                                             "<x:pivotArea/>",
                                             "count=\"",
                                             "t=\"",
                                             "v=\"",
                                             "type=\"",
                                             "xmlns:x=\"u\" ",
                                             "<x:ext uri=\"a\">",
                                             "</x:ext>",
                                             "-2",
                                             "2147483648",
                                             "4294967296",
                                             "yes"};

// Reads AInput (plain items read directly or not); when it reads, returns the written part and
// the reports, else the XML error.
std::string WrittenAs(const std::string& AInput, bool& ARead, bool ADirect, std::string& AReports) {
    // Stays false on both failure paths below, the false return and the XML error.
    ARead = false;
    pivot::TCT_pivotTableDefinitions tables;
    // The reader belongs to the owner object inside tables, so the mode has to be set there, and
    // before LoadFromStream starts reading.
    tables.FOwner.Reader().SetDirectReading(ADirect);
    // Captures AReports by reference and adds one line per call, so the texts arrive in the order
    // the loader reports them and remain there even if the load fails later.
    const auto report = [&AReports](TVrkPErrors* AErrors) {
        AReports += AErrors->LastErrorText() + "\n";
    };
    rtl::TMemoryStream in(AInput);
    try {
        // A load can fail without an exception. The caller then sees the same as for an XML error,
        // ARead false and an empty result, with only the reported lines in AReports.
        if (!tables.LoadFromStream(in, report)) return {};
    } catch (const EVrkXmlError& e) {
        // Adds to the text, since report may already have put lines there during this load;
        // assigning would lose them.
        AReports += e.what();
        return {};
    }
    // From here on the input counts as read, so an exception from SaveToStream leaves ARead true.
    ARead = true;
    rtl::TMemoryStream out;
    tables.SaveToStream(out, 0, nullptr);
    // Built from pointer and size, so a zero byte in the output does not cut the text short. The
    // string is a copy, which is needed because out is destroyed on return.
    return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}

// The written part; stops the loop when reading the plain items directly gives anything other
// than the rules give.
std::string Written(const std::string& AInput, bool& ARead) {
    return WrittenBothWays("fuzz_pivot_table", AInput, ARead, WrittenAs);
}

} // namespace

int main(int argc, char** argv) {
    return RunWriteBackFuzz("fuzz_pivot_table", argc, argv, kSeeds, kFragments, Written);
}
