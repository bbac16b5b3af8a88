// Fuzz loop of the schema parts: mutated workbook, styles, shared-strings, worksheet, comments,
// table, chart-sheet, external-link and extended-properties parts must read or raise an XML error,
// never crash; what was read must be written as a part that reads back and writes the same text
// again; a row's plain cells read directly must give what the rules give.
//   fuzz_schema [iterations] [seed]
#include "spreadsheet/foundation/vrkPUtils.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/schema/fuzz/FuzzLoadSave.h"
#include "tools/xlsxschema/SchemaParts.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Runs mutated spreadsheet parts through TSchemaPart twice, with direct reading on and then off.
// RunWriteBackFuzz gets Written, which passes WrittenAs to WrittenBothWays; that compares the text
// written, whether the input was read, and the reports, and aborts on a difference. The result
// handed back is that of the direct reading. The two readings share no part object, so a
// difference points to the switch. The seeds vary in their top element, which gives Load several
// kinds of part to take, and a comma between literals is what separates one seed from the next.
const std::vector<std::string> kSeeds = {
    // Blanks around hex digits, a misspelt relationships namespace on the hyperlink's id.
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.oiceDocument/2006/relationships\"><sheetPr>"
    "<tabColor rgb=\"FF00FF00 \"/></sheetPr><sheetData><row r=\"2\"><c r=\"B2\"><f "
    "t=\"share\" si=\"0\"/></c></row></sheetData><hyperlinks><hyperlink ref=\"A1\" "
    "r:id=\"rId1\"/></hyperlinks></worksheet>",
    "<?xml version=\"1.0\"?><x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/"
    "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" xmlns:q=\"urn:q\" "
    "mc:Ignorable=\"q\"><x:workbookPr date1904=\"1\" q:a=\"1\"/><mc:AlternateContent><mc:Choice "
    "Requires=\"q\"><q:z/></mc:Choice><mc:Fallback><x:fileVersion appName=\"a\"/></mc:Fallback>"
    "</mc:AlternateContent><x:sheets><x:sheet name=\"A&amp;B\" sheetId=\"1\" r:id=\"rId1\"/>"
    "</x:sheets><x:definedNames><x:definedName name=\"n\" localSheetId=\"0\">A!$A$1"
    "</x:definedName></x:definedNames><x:extLst><x:ext uri=\"u\"><q:p v=\"1\">t</q:p></x:ext>"
    "</x:extLst></x:workbook>",
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts "
    "count=\"1\"><font><b/><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"C\"/><u/></font>"
    "</fonts><fills><fill><patternFill patternType=\"solid\"><fgColor theme=\"1\" tint=\"-0.5\"/>"
    "</patternFill></fill></fills><borders><border><left style=\"thin\"><color auto=\"1\"/></left>"
    "</border></borders><cellXfs><xf numFmtId=\"0\" applyFont=\"1\"><alignment wrapText=\"1\"/>"
    "</xf></cellXfs></styleSheet>",
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\"><si><t "
    "xml:space=\"preserve\"> a </t></si><si><r><rPr><i/></rPr><t>b</t></r><rPh sb=\"0\" eb=\"1\">"
    "<t>c</t></rPh><phoneticPr fontId=\"1\"/></si></sst>",
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Company>c"
    "</Company><Pages>3</Pages><HeadingPairs><vt:vector size=\"2\" "
    "baseType=\"variant\"><vt:variant>"
    "<vt:lpstr>W</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector>"
    "</HeadingPairs><TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>S</vt:lpstr>"
    "</vt:vector></TitlesOfParts></Properties>",
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetPr "
    "codeName=\"S\"><tabColor rgb=\"FF00FF00\"/></sheetPr><dimension ref=\"A1:C2\"/><sheetViews>"
    "<sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" state=\"frozen\"/>"
    "<selection pane=\"bottomLeft\" sqref=\"A2 B3\"/></sheetView></sheetViews><cols><col min=\"1\" "
    "max=\"2\" width=\"9.5\"/></cols><sheetData><row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\">"
    "<v>0</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1+1</f><v>1</v></c><c "
    "r=\"C1\" t=\"inlineStr\"><is><t>x</t></is></c></row><row r=\"2\"><c r=\"B2\"><f "
    "t=\"shared\" si=\"0\"/></c></row></sheetData><sheetProtection hashValue=\"h\" sheet=\"1\"/>"
    "<autoFilter ref=\"A1:C2\"><filterColumn colId=\"0\"><filters><filter val=\"a\"/></filters>"
    "</filterColumn></autoFilter><mergeCells count=\"1\"><mergeCell ref=\"A2:C2\"/></mergeCells>"
    "<conditionalFormatting sqref=\"A1\"><cfRule type=\"cellIs\" priority=\"1\" operator=\"equal\">"
    "<formula>1</formula></cfRule></conditionalFormatting><dataValidations count=\"1\">"
    "<dataValidation type=\"list\" sqref=\"A1\"><formula1>\"a,b\"</formula1></dataValidation>"
    "</dataValidations><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks><pageMargins "
    "left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "<headerFooter><oddHeader>&amp;C h</oddHeader></headerFooter><rowBreaks count=\"1\"><brk "
    "id=\"1\" max=\"16383\" man=\"1\"/></rowBreaks></worksheet>",
    "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>"
    "<author>A</author><author/></authors><commentList><comment ref=\"A1\" authorId=\"1\" "
    "guid=\"{1}\"><text><r><rPr><b/></rPr><t>x</t></r></text></comment><comment ref=\"B2\" "
    "authorId=\"0\"/></commentList></comments>",
    "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" "
    "name=\"T\" displayName=\"T\" ref=\"A1:B3\" totalsRowCount=\"1\" dataDxfId=\"2\">"
    "<autoFilter ref=\"A1:B2\"/><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"a\" "
    "totalsRowLabel=\"S\"><calculatedColumnFormula>T[b]</calculatedColumnFormula></tableColumn>"
    "<tableColumn id=\"2\" name=\"b\" totalsRowFunction=\"sum\"><xmlColumnPr mapId=\"1\" "
    "xpath=\"/a\" xmlDataType=\"int\"/></tableColumn></tableColumns><tableStyleInfo "
    "name=\"S\" showRowStripes=\"1\"/></table>",
    "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetPr "
    "published=\"0\"><tabColor rgb=\"FF0000FF\"/></sheetPr><sheetViews><sheetView "
    "zoomScale=\"90\" workbookViewId=\"0\"/></sheetViews><sheetProtection password=\"CC1A\" "
    "content=\"1\"/><pageSetup orientation=\"landscape\"/><drawing r:id=\"rId1\"/>"
    "</chartsheet>",
    "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" s=\"1\"><x:v>1</x:v></x:c><x:c r=\"B1\" "
    "t='str'>\n <x:f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1&amp;\"x\"</x:f><x:v>1x</x:v></x:c>"
    "<x:c r=\"C1\"/></x:row><x:row r=\"2\"><x:c r=\"B2\"><x:f t=\"shared\" si=\"0\"/></x:c>"
    "</x:row></x:sheetData></x:worksheet>",
    "<x:externalLink xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<x:externalBook r:id=\"rId1\"><x:sheetNames><x:sheetName val=\"S\"/></x:sheetNames>"
    "<x:definedNames><x:definedName name=\"n\" refersTo=\"S!$A$1\" sheetId=\"0\"/>"
    "</x:definedNames><x:sheetDataSet><x:sheetData sheetId=\"0\"><x:row r=\"1\"><x:cell "
    "r=\"A1\" t=\"str\"><x:v> a </x:v></x:cell></x:row></x:sheetData></x:sheetDataSet>"
    "</x:externalBook><x:ddeLink ddeService=\"s\" ddeTopic=\"t\"><x:ddeItems><x:ddeItem>"
    "<x:values><x:value t=\"n\"><x:val>1</x:val></x:value></x:values></x:ddeItem></x:ddeItems>"
    "</x:ddeLink></x:externalLink>",
    // A long run's finding: the default namespace bound to another namespace than the root's.
    "<x:externalLink xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<x:externalBook r:id=\"rId1\"><x:sheetNames><x:sheetName val=\"S\"/></x:sheetNames>"
    "</x:externalBook></x:externalLink>",
};

// Pieces that leave the markup open or unbalanced stand beside complete ones such as <b/> and a
// whole plain cell. xmlns:x="u" rebinds a prefix that several seeds use for the main namespace, so
// the same names below it mean other elements. vt and mc are declared by one seed each; elsewhere
// those prefixes are unbound. rgb="ZZ" is not hex, and the attributes ending in a blank can be
// followed by another one without touching it. Requires="x" names a prefix that some seeds bind
// and others do not.
const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "</",
                                             "\"",
                                             "=",
                                             "&amp;",
                                             " ",
                                             "x:",
                                             "vt:",
                                             "mc:",
                                             "<t>",
                                             "</t>",
                                             "<si>",
                                             "</si>",
                                             "<row>",
                                             "</row>",
                                             "<c r=\"A1\">",
                                             "</c>",
                                             "<v>",
                                             "</v>",
                                             "<f>",
                                             "</f>",
                                             "<c r=\"B1\" s=\"2\"/>",
                                             " t=\"s\"",
                                             "<font>",
                                             "</font>",
                                             "<b/>",
                                             "<comment ref=\"C3\">",
                                             "</comment>",
                                             "<cell r=\"A1\">",
                                             "<tableColumn id=\"3\" name=\"c\">",
                                             "<vt:variant>",
                                             "</vt:variant>",
                                             "<mc:AlternateContent>",
                                             "<mc:Choice Requires=\"x\">",
                                             "</mc:Choice>",
                                             "xmlns:x=\"u\" ",
                                             "<ext uri=\"a\">",
                                             "</ext>",
                                             "<q:n xmlns:q=\"v\"/>",
                                             "val=\"",
                                             "rgb=\"ZZ\" "};

// Reads AInput (plain cells read directly or not); when it reads, returns the written part
// (empty when it does not read) and the reports, else the XML error.
std::string WrittenAs(const std::string& AInput, bool& ARead, bool ADirect, std::string& AReports) {
    // Cleared before anything can fail, since both early returns rely on it: the caller's flag
    // might still hold the answer for an earlier input.
    ARead = false;
    // A new part for each call starts without the reports or content of the reading before, which
    // the comparison in WrittenBothWays depends on.
    TSchemaPart part;
    // Has to be set before Load, because it decides how Load takes the plain cells. True and false
    // must give the same text, flag and reports.
    part.DirectReading = ADirect;
    try {
        // Load has two ways to refuse: false, which leaves AReports as the caller passed it, and
        // an XML error, whose message is stored below. If one reading returned false and the other
        // raised an error, the flags would agree but the reports would not, and the loop would
        // stop.
        if (!part.Load(AInput)) return {};
    } catch (const EVrkXmlError& e) {
        // Reports gathered before the error are not added, so for a rejected input the two
        // readings are told apart by the error message alone. It must therefore have the same
        // wording in both, including a position if it names one.
        AReports = e.what();
        return {};
    }
    // Set once Load has succeeded and before Save, which stands outside the try block: an XML
    // error raised while writing leaves this function and is not counted as a rejected input.
    ARead = true;
    // The line feed keeps neighbouring reports apart, and their order is part of the result.
    // Reports p and q give p, line feed, q, line feed; the same two in the other order give a
    // different text and count as a difference.
    for (const std::string& r : part.Reports)
        AReports += r + "\n";
    // ARead, not the text, tells an accepted part from a rejected one, should the written text be
    // empty.
    return part.Save();
}

// The written part; stops the loop when reading the plain cells directly gives anything other
// than the rules give.
std::string Written(const std::string& AInput, bool& ARead) {
    // WrittenAs fits the call made by WrittenBothWays, whose arguments come in the order input,
    // read flag, direct, reports. The first call sets the caller's ARead with direct reading on;
    // the second uses a flag of its own, so ARead keeps the direct reading's answer.
    return WrittenBothWays("fuzz_schema", AInput, ARead, WrittenAs);
}

} // namespace

int main(int argc, char** argv) {
    // Written takes the place that LoadAndSave has in a loop with one way of reading: the same two
    // parameters, input and read flag, and the written text as the result. The extra comparison
    // happens inside it, so the general loop needs no knowledge of it.
    return RunWriteBackFuzz("fuzz_schema", argc, argv, kSeeds, kFragments, Written);
}
