// Helpers of the rich-text tests.
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

namespace rtftest {

// Flattens a document into text that can be compared or searched. Runs supplies the runs, those in
// nested tables included, and Chp the formatting in effect, so a run that inherits a property from
// the master gives the same line as one that sets it. Table structure leaves no trace here, so
// tests must check it separately.
std::string DescribeRuns(const xls::TQVRLogDocEditor& ADoc) {
    std::string s;
    for (const xls::TQVRCharRun* run : Runs(ADoc)) {
        const xls::TQVRCHP& chp = Chp(ADoc, *run);
        s += std::to_string(run->Type_()) + " b" + std::to_string(chp.GetBold()) + " i" +
             std::to_string(chp.GetItalic()) + " u" + std::to_string(chp.GetUnderline()) + " s" +
             std::to_string(chp.GetStrikeTrough()) + " ss" +
             std::to_string(chp.GetSubSuperscript()) + " " + std::to_string(chp.GetSize()) + " " +
             std::to_string(chp.GetColor()) + " " + chp.GetFontName();
        if (run->Type_() == xls::qcrtHyperlink) {
            // The writer quotes addresses, with a quote inside written as %22.
            std::string url = static_cast<const xls::TQVRCharRunHyperlink*>(run)->FHyperlink->FURL;
            for (std::size_t at = url.find('"'); at != std::string::npos; at = url.find('"', at))
                url.replace(at, 1, "%22");
            s += " -> " + url;
        }
        s += " [" + run->FText + "]\n";
    }
    return s;
}

} // namespace rtftest
