// Fuzz loop of the chart part reader: mutated chart parts must read or raise an XML error, never
// crash; what was read must be written as a part that reads back and writes the same again.
//   fuzz_chart [iterations] [seed] [seconds]
// With 0 iterations it runs for the seconds instead; any input that took more than a second is
// named.
#include "spreadsheet/foundation/vrkPXML.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/schema/fuzz/FuzzLoadSave.h"

#include <string>
#include <vector>

namespace {

// Opens the root element and binds the prefixes c, a, r and mc for everything a seed puts after
// it. It has to be a macro that expands to string literals: the compiler joins adjacent literals,
// so HEAD followed by a seed's text becomes one string, which a std::string constant could not do
// without a plus sign. The tag is left open, so each seed must end with the closing chartSpace
// tag. Prefixes outside these four, such as c14 and c16, are declared in the seed on the element
// that uses them.
#define HEAD                                                                                       \
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "            \
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "                           \
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "             \
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"

// Two complete parts that share few elements. The first joins a bar chart to its axes by the ids 1
// and 2, and has alternate content, an extension and cached reference texts. The second puts
// doughnut, scatter and bubble groups in one plot area, with sparse data: a ptCount of 2 over a
// single point, a series with only an index, and a date axis with id 5 that no group names.
// References come as a quoted sheet name, a range, an external book index and a bare name. The
// comma after the first closing chartSpace separates the entries; without it both literals would
// join into one seed.
const std::vector<std::string> kSeeds = {
    HEAD "<c:date1904 val=\"0\"/><c:lang val=\"en-US\"/><mc:AlternateContent><mc:Choice "
         "Requires=\"c14\" xmlns:c14=\"urn:c14\"><c14:style val=\"102\"/></mc:Choice>"
         "<mc:Fallback><c:style val=\"2\"/></mc:Fallback></mc:AlternateContent><c:chart>"
         "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></c:tx>"
         "<c:overlay val=\"0\"/></c:title><c:plotArea><c:layout><c:manualLayout><c:xMode "
         "val=\"edge\"/><c:x val=\"0.1\"/></c:manualLayout></c:layout><c:barChart><c:barDir "
         "val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order "
         "val=\"0\"/><c:tx><c:strRef><c:f>'S 1'!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/>"
         "<c:pt idx=\"0\"><c:v>N</c:v></c:pt></c:strCache></c:strRef></c:tx><c:spPr><a:solidFill>"
         "<a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill></c:spPr>"
         "<c:cat><c:multiLvlStrRef><c:f>S!$A$2:$B$3</c:f><c:multiLvlStrCache><c:lvl><c:pt "
         "idx=\"0\"><c:v>a</c:v></c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>"
         "<c:val><c:numRef><c:f>S!$C$2:$C$3</c:f><c:numCache><c:formatCode>0.0</c:formatCode>"
         "<c:pt idx=\"1\" formatCode=\"0\"><c:v>1.5E-3</c:v></c:pt></c:numCache></c:numRef>"
         "</c:val><c:extLst><c:ext uri=\"u\" xmlns:c16=\"urn:c16\"><c16:uniqueId val=\"1\"/>"
         "</c:ext></c:extLst></c:ser><c:gapWidth val=\"150\"/><c:axId val=\"1\"/><c:axId "
         "val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation "
         "val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx "
         "val=\"2\"/><c:lblOffset val=\"100\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling>"
         "<c:max val=\"10\"/><c:min val=\"-1.5\"/></c:scaling><c:majorGridlines/><c:numFmt "
         "formatCode=\"General\" sourceLinked=\"1\"/><c:crossAx val=\"1\"/><c:crosses "
         "val=\"autoZero\"/><c:dispUnits><c:builtInUnit val=\"millions\"/></c:dispUnits>"
         "</c:valAx></c:plotArea><c:legend><c:legendPos val=\"r\"/><c:legendEntry><c:idx "
         "val=\"0\"/><c:delete val=\"1\"/></c:legendEntry></c:legend><c:plotVisOnly val=\"1\"/>"
         "</c:chart></c:chartSpace>",
    HEAD "<c:chart><c:plotArea><c:doughnutChart><c:varyColors val=\"1\"/><c:ser><c:idx "
         "val=\"0\"/><c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"
         "</c:numLit></c:val></c:ser><c:ser><c:idx val=\"1\"/></c:ser><c:firstSliceAng "
         "val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart><c:scatterChart><c:scatterStyle "
         "val=\"lineMarker\"/><c:ser><c:idx val=\"2\"/><c:marker><c:symbol val=\"none\"/>"
         "</c:marker><c:xVal><c:strLit><c:pt idx=\"0\"><c:v>x</c:v></c:pt></c:strLit></c:xVal>"
         "<c:yVal><c:numRef><c:f>[1]S!$A$1</c:f></c:numRef></c:yVal><c:smooth val=\"0\"/>"
         "</c:ser><c:axId val=\"3\"/><c:axId val=\"4\"/></c:scatterChart><c:dateAx><c:axId "
         "val=\"3\"/><c:baseTimeUnit val=\"days\"/></c:dateAx><c:valAx><c:axId val=\"4\"/>"
         "</c:valAx><c:dateAx><c:axId val=\"5\"/></c:dateAx><c:bubbleChart><c:ser><c:idx "
         "val=\"3\"/><c:bubbleSize><c:numRef><c:f>N</c:f></c:numRef></c:bubbleSize>"
         "<c:bubble3D val=\"0\"/></c:ser><c:sizeRepresents val=\"w\"/></c:bubbleChart>"
         "</c:plotArea></c:chart><c:userShapes r:id=\"rId2\"/></c:chartSpace>",
};

// Opening and closing tags are separate entries, so one of them alone unbalances the markup.
// Entries that stop after an opening quote, such as the one for c:idx, turn whatever follows them
// into the attribute's value. The numbers sit at the edges of parsing: 99999999999 is beyond a
// 32-bit integer, whose largest value is 2147483647, -1 is below any valid index, and 1e308 is
// just under the largest double. The q:x tags have a bound prefix only where the xmlns:q entry
// stands on an enclosing element or on the tag itself. Keep the comma after each entry, since two
// neighbours without one silently become a single fragment.
const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "</",
                                             "\"",
                                             "=",
                                             "&amp;",
                                             " ",
                                             "c:",
                                             "a:",
                                             "mc:",
                                             "<c:ser>",
                                             "</c:ser>",
                                             "<c:idx val=\"",
                                             "<c:f>",
                                             "</c:f>",
                                             "<c:pt idx=\"",
                                             "<c:v>",
                                             "</c:v>",
                                             "<c:extLst>",
                                             "</c:extLst>",
                                             "<c:ext uri=\"x\">",
                                             "</c:ext>",
                                             "<c:valAx>",
                                             "</c:valAx>",
                                             "<c:barChart>",
                                             "</c:barChart>",
                                             "val=\"",
                                             "99999999999",
                                             "-1",
                                             "1e308",
                                             "NaN",
                                             "<mc:AlternateContent>",
                                             "</mc:AlternateContent>",
                                             "<mc:Fallback>",
                                             "xmlns:q=\"urn:q\"",
                                             "<q:x>",
                                             "</q:x>"};

} // namespace

// Only the seeds, the fragments and the document class are particular to charts; the arguments go
// on untouched to the shared loop, whose result becomes the exit status. LoadAndSave is
// instantiated for the chart document class, which decides the reader and writer that each input
// goes through.
int main(int argc, char** argv) {
    return RunWriteBackFuzz("fuzz_chart", argc, argv, kSeeds, kFragments,
                            LoadAndSave<chart::TVRKDocXLSXChart>);
}
