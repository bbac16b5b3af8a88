// Fuzz loop of the pivot cache parts: mutated definition and records parts must read (or raise
// an XML error), never crash; what was read must be written as a part that reads back and
// writes the same text again; records read directly must give what the rules give.
//   fuzz_pivot [iterations] [seed]
#include "spreadsheet/foundation/vrkPUtils.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/schema/fuzz/FuzzLoadSave.h"
#include "tools/pivotcache/PivotParts.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Puts mutated pivot cache parts through a load and a save. main hands the seeds, the fragments
// and Written to RunWriteBackFuzz, and Written passes its input on together with WrittenAs, whose
// ADirect flag picks the reading mode, so that one text can be read in both modes. WrittenAs
// builds a new part object on each call, so no reading sees what an earlier one left behind. Its
// result is the returned text, ARead and AReports taken together.
const std::vector<std::string> kSeeds = {
    "<?xml version=\"1.0\"?><x:pivotCacheDefinition xmlns:x=\"http://schemas.openxmlformats.org/"
    "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships\" r:id=\"rId1\" refreshedDate=\"4.5E4\" recordCount=\"2\"><x:cacheSource "
    "type=\"worksheet\"><x:worksheetSource ref=\"A1:B3\" sheet=\"S\"/></x:cacheSource>"
    "<x:cacheFields count=\"2\"><x:cacheField name=\"a\" numFmtId=\"14\"><x:sharedItems "
    "containsDate=\"1\" minDate=\"2016-01-04T00:00:00\"><x:d v=\"2016-01-04T00:00:00\"/><x:m/>"
    "<x:n v=\"1.5\" u=\"1\"><x:x v=\"2\"/></x:n><x:b v=\"1\"/><x:e v=\"#REF!\"/></x:sharedItems>"
    "<x:fieldGroup par=\"1\" base=\"0\"><x:rangePr groupBy=\"months\" startDate=\"2016-01-01T00:"
    "00:00\"/><x:discretePr count=\"1\"><x:x v=\"0\"/></x:discretePr><x:groupItems count=\"2\">"
    "<x:s v=\"&lt;1\"/><x:n v=\"2\"/></x:groupItems></x:fieldGroup><x:mpMap v=\"1\"/>"
    "</x:cacheField><x:cacheField name=\"b\"/></x:cacheFields><x:tupleCache><x:entries "
    "count=\"2\"><x:n v=\"1\"><x:tpls c=\"1\"><x:tpl fld=\"0\" item=\"1\"/></x:tpls></x:n>"
    "<x:s v=\"s\"/></x:entries><x:sets><x:set maxRank=\"1\" setDefinition=\"q\" sortType=\""
    "ascending\"><x:tpls><x:tpl item=\"0\"/></x:tpls><x:sortByTuple c=\"1\"/></x:set></x:sets>"
    "</x:tupleCache><x:extLst><x:ext uri=\"u\"><q:p xmlns:q=\"urn:q\" v=\"1\">t</q:p></x:ext>"
    "</x:extLst></x:pivotCacheDefinition>",
    "<pivotCacheRecords xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "count=\"3\"><r><x v=\"0\"/><n v=\"-2\"/><s v=\"t\"/></r><r><m/><b v=\"0\"/><d v=\"2020-02-"
    "29T12:00:00\"/></r><r><e v=\"#N/A\"/><n v=\"1\" c=\"c\"><x v=\"1\"/></n><x/></r>"
    "</pivotCacheRecords>",
    "<x:pivotCacheRecords xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "count=\"3\"><x:r>\n <x:x v=\"0\"/><x:s v=\"a&amp;&#229;\tb\"/><x:b v=\"1\"></x:b></x:r>"
    "<x:r/><x:r><x:n v=\"1E-300\" /><x:e v=\"#REF!\"></x:e><x:m/><x:d/></x:r>"
    "</x:pivotCacheRecords>",
};

// Some pieces break the markup by themselves, such as a lone quote or the unfinished character
// reference &#. Others strain the values: 2147483648 is one more than a signed 32-bit integer
// holds, 1E308 is near the largest double, and xmlns:x="u" binds the prefix x to another
// namespace.
const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "</",
                                             "\"",
                                             "=",
                                             "&amp;",
                                             " ",
                                             "x:",
                                             "<r>",
                                             "</r>",
                                             "<x v=\"",
                                             "<n v=\"",
                                             "<s v=\"",
                                             "<m/>",
                                             "<x/>",
                                             "<d v=\"",
                                             "v=\"",
                                             "u=\"yes\" ",
                                             "<x:tpls>",
                                             "</x:tpls>",
                                             "xmlns:x=\"u\" ",
                                             "<ext uri=\"a\">",
                                             "</ext>",
                                             "1E308",
                                             "-0",
                                             "NaN",
                                             "2147483648",
                                             "&#",
                                             "\n",
                                             "<x:r>",
                                             "</x:r>",
                                             "<x:x v=\"1\"/>"};

// Reads AInput (plain records read directly or not); when it reads, returns the written part
// and the reports, else the XML error.
std::string WrittenAs(const std::string& AInput, bool& ARead, bool ADirect, std::string& AReports) {
    // Cleared first, so every way out before the load has succeeded leaves it false.
    ARead = false;
    TPivotPart part;
    // Has to be set before Load, which does the reading that this flag switches.
    part.DirectReading = ADirect;
    try {
        part.Load(AInput);
    } catch (const EVrkXmlError& e) {
        // Replaces the text instead of adding to it, so a refused input yields the error text
        // alone, without reports the part gathered before the error. Exceptions of other types are
        // not caught here and pass on to the caller.
        AReports = e.what();
        return {};
    }
    // Set before Save, so an exception while writing leaves it true: the input did read.
    ARead = true;
    // One line per report, in the order held, added after whatever AReports already contains.
    for (const std::string& r : part.Reports)
        AReports += r + "\n";
    return part.Save();
}

// The written part; stops the loop when reading records directly gives anything other than the
// rules give.
std::string Written(const std::string& AInput, bool& ARead) {
    return WrittenBothWays("fuzz_pivot", AInput, ARead, WrittenAs);
}

} // namespace

int main(int argc, char** argv) {
    return RunWriteBackFuzz("fuzz_pivot", argc, argv, kSeeds, kFragments, Written);
}
