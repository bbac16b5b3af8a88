// Fuzz loop of the DrawingML fragment reader: mutated fills, lines, effects and colours must
// read or raise an XML error, never crash; what was read must be written as a fragment that
// reads back and writes the same text again.
//   fuzz_dml [iterations] [seed] [seconds]
// With 0 iterations it runs for the seconds instead; any input that took more than a second is
// named.
#include "spreadsheet/foundation/vrkPXML.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/schema/fuzz/FuzzLoadSave.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds mutated DrawingML text to the fragment document and checks what comes back. main hands
// RunWriteBackFuzz the seeds, the loose pieces and LoadAndSave, which turns one input into the
// text the document writes. An XML error while reading gives the empty text with the read flag
// false, so a rejected input counts as an answer, not as a failure. LoadAndSave builds a new
// document per call, so nothing read from one input can colour the next. The namespace macros
// exist for the seed literals, which need their declarations on the top element to be read alone.
#define NS_A "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
// The blank at the end of these macros lets the next attribute follow by literal joining:
// "<a:blipFill " NS_A NS_R "dpi=..." becomes one start tag. Without it two attributes would touch,
// which is not well-formed XML.
#define NS_R "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
#define NS_MC "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "

// A comma ends a seed; literals without one between them join, so a dropped comma would merge two
// documents into one with two top elements. Both spellings of a percentage occur, 75000
// (thousandths of a percent) on lumMod and 50% on alpha. The effectDag seed names itself n and
// refers to n from a nested container, and it is the one seed that declares mc.
const std::vector<std::string> kSeeds = {
    "<a:ln " NS_A "w=\"9525\" cap=\"flat\"><a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod "
    "val=\"75000\"/><a:comp/></a:schemeClr></a:solidFill><a:custDash><a:ds d=\"1\" sp=\"2\"/>"
    "</a:custDash><a:miter lim=\"8\"/><a:tailEnd type=\"arrow\"/><a:extLst><a:ext uri=\"u\">"
    "<q:p xmlns:q=\"urn:q\" v=\"1\">t</q:p></a:ext></a:extLst></a:ln>",
    "<a:gradFill " NS_A "rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\">"
    "<a:alpha val=\"50%\"/></a:srgbClr></a:gs><a:gs pos=\"100000\"><a:prstClr val=\"darkBlue\"/>"
    "</a:gs></a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\"/></a:path><a:tileRect/>"
    "</a:gradFill>",
    "<a:effectDag " NS_A NS_MC "name=\"n\" type=\"tree\"><a:glow rad=\"1\"><a:sysClr "
    "val=\"window\" lastClr=\"FFFFFF\"/></a:glow><a:cont><a:blur rad=\"2\"/><a:alphaMod><a:cont>"
    "<a:effect ref=\"n\"/></a:cont></a:alphaMod></a:cont><a:blend blend=\"screen\"/>"
    "<mc:AlternateContent><mc:Choice Requires=\"a\"><a:xfrm sx=\"1\"/></mc:Choice>"
    "</mc:AlternateContent></a:effectDag>",
    "<a:blipFill " NS_A NS_R "dpi=\"96\"><a:blip r:embed=\"rId1\" cstate=\"print\"><a:lum "
    "bright=\"1\"/><a:duotone><a:srgbClr val=\"000000\"/><a:hslClr hue=\"1\" sat=\"2\" "
    "lum=\"3\"/></a:duotone><a:clrChange><a:clrFrom><a:scrgbClr r=\"1\" g=\"2\" b=\"3\"/>"
    "</a:clrFrom></a:clrChange></a:blip><a:srcRect t=\"5\"/><a:tile tx=\"1\" sy=\"2\" "
    "flip=\"xy\"/></a:blipFill>",
    "<a:effectLst " NS_A "><a:outerShdw blurRad=\"1\" algn=\"tl\"><a:prstClr val=\"red\"/>"
    "</a:outerShdw><a:reflection stA=\"1\"/><a:softEdge rad=\"3\"/></a:effectLst>",
    "<xdr:sp " NS_A NS_R "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
    "spreadsheetDrawing\" macro=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"n\"><a:hlinkClick "
    "r:id=\"rId1\"/></xdr:cNvPr><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off "
    "x=\"1\" y=\"2\"/></a:xfrm><a:custGeom><a:ahLst><a:ahXY gdRefX=\"a\"><a:pos x=\"1\" "
    "y=\"b\"/></a:ahXY></a:ahLst><a:pathLst><a:path w=\"2\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
    "</a:moveTo><a:arcTo wR=\"1\" hR=\"1\" stAng=\"0\" swAng=\"cd2\"/><a:close/></a:path>"
    "</a:pathLst></a:custGeom></xdr:spPr><xdr:txBody><a:bodyPr><a:normAutofit "
    "fontScale=\"50%\"/></a:bodyPr><a:p><a:pPr><a:buChar char=\"*\"/><a:tabLst><a:tab "
    "pos=\"1\"/></a:tabLst></a:pPr><a:r><a:rPr sz=\"1100\" u=\"sng\"><a:latin "
    "typeface=\"A\" panose=\"020F0502020204030204\"/></a:rPr><a:t> x </a:t></a:r><a:br/>"
    "<a:fld id=\"f\"><a:t>1</a:t></a:fld></a:p></xdr:txBody></xdr:sp>",
    "<a:themeElements " NS_A "><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/>"
    "</a:dk1></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"L\"/>"
    "<a:font script=\"Jpan\" typeface=\"J\"/></a:majorFont></a:fontScheme><a:fmtScheme>"
    "<a:fillStyleLst><a:gradFill/><a:gradFill/></a:fillStyleLst><a:effectStyleLst>"
    "<a:effectStyle><a:effectLst/><a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig "
    "rig=\"threePt\" dir=\"t\"/></a:scene3d><a:sp3d><a:bevelT w=\"1\"/></a:sp3d>"
    "</a:effectStyle></a:effectStyleLst></a:fmtScheme></a:themeElements>",
};

// Many pieces are half of something: a start tag without its end, an attribute with its quote left
// open, a minus sign with no digits. They break nesting and quoting where random bytes rarely
// would. 99999999999 is beyond 32 bits, whose signed limit is 2147483647. fillOverlay, noFill and
// mc:Fallback occur in no seed, so these pieces are what brings them in. In a seed that does not
// declare mc, a piece with that prefix is unbound.
const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "</",
                                             "\"",
                                             "=",
                                             "&amp;",
                                             " ",
                                             "a:",
                                             "mc:",
                                             "<a:cont>",
                                             "</a:cont>",
                                             "<a:srgbClr val=\"0\">",
                                             "</a:srgbClr>",
                                             "<a:solidFill>",
                                             "</a:solidFill>",
                                             "<a:noFill/>",
                                             "<a:lumMod val=\"",
                                             "<mc:AlternateContent>",
                                             "</mc:AlternateContent>",
                                             "<mc:Fallback>",
                                             "<a:ext uri=\"a\">",
                                             "</a:ext>",
                                             "val=\"",
                                             "rad=\"-",
                                             "99999999999",
                                             "50%",
                                             "<a:fillOverlay blend=\"mult\">",
                                             "</a:fillOverlay>"};

} // namespace

int main(int argc, char** argv) {
    // The document type has to be named, as it appears in no parameter of LoadAndSave and cannot
    // be deduced. Writing happens outside its try block, so an XML error raised by the writer is
    // not taken for a rejected input.
    return RunWriteBackFuzz("fuzz_dml", argc, argv, kSeeds, kFragments,
                            LoadAndSave<dml::TVRKDocDrawingFragment>);
}
