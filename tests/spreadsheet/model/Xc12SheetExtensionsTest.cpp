// The kept extension list of a worksheet: its xm:sqref and xm:f texts follow an edit, objects
// whose cells went are dropped, and what no edit touches stays byte for byte.
#include "spreadsheet/model/Xc12SheetExtensions5.h"

#include <gtest/gtest.h>

#include <string>

using namespace xls;

namespace {

// Declares the xm prefix. The texts to follow are found by this namespace, so it must stand in the
// test XML.
const std::string kXm = "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"";

// Wraps the lines in one group. The colour element stays beside the list, so a group that loses
// its last sparkline is not empty, yet must still go.
std::string Sparklines(const std::string& ALines) {
    return "<x14:sparklineGroups xmlns:x14=\"urn:x14\" " + kXm +
           "><x14:sparklineGroup><x14:colorSeries rgb=\"FF376092\"/><x14:sparklines>" + ALines +
           "</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups>";
}

// One sparkline: xm:f holds the cells it draws and xm:sqref the cell it sits in.
std::string Line(const std::string& AData, const std::string& ACell) {
    return "<x14:sparkline><xm:f>" + AData + "</xm:f><xm:sqref>" + ACell +
           "</xm:sqref></x14:sparkline>";
}

// Row 3 deleted on Frakt: cells below move up, D3 goes.
std::string DeleteRow3(const std::string& AText) {
    if (AText == "D3") return "";
    if (AText == "D4") return "D3";
    return AText;
}

// The same for xm:f texts. The second key holds a plain & and <, so it matches just when the text
// was unescaped before the call.
std::string DataFollows(const std::string& AText) {
    if (AText == "Frakt!B4:C4") return "Frakt!B3:C3";
    if (AText == "'A&B'!A1<2") return "'A&B'!A2<2";
    // Frakt!B3:C3 comes back unchanged; its sparkline goes because of its cell D3, not because of
    // its data.
    return AText;
}

} // namespace

TEST(SheetExtensions, RangesFollowAndGoneCellsTakeTheirObjects) {
    struct TCase {
        const char* Name;
        std::string In, Out;
        bool Left;
    };
    // In the second case D2 stays, D3 goes, and D4 becomes D3 while its data B4:C4 becomes B3:C3.
    // In the third the single sparkline goes and takes its group and the outer element along,
    // which leaves an empty text and the result false.
    const TCase cases[] = {
        {"untouched text stays byte for byte",
         Sparklines(Line("Frakt!B2:C2", "D2")) + "<!-- a <note> -->",
         Sparklines(Line("Frakt!B2:C2", "D2")) + "<!-- a <note> -->", true},
        {"a sparkline whose cell went goes, the next moves up",
         Sparklines(Line("Frakt!B2:C2", "D2") + Line("Frakt!B3:C3", "D3") +
                    Line("Frakt!B4:C4", "D4")),
         Sparklines(Line("Frakt!B2:C2", "D2") + Line("Frakt!B3:C3", "D3")), true},
        {"a group without sparklines goes, and the content with it",
         Sparklines(Line("Frakt!B3:C3", "D3")), "", false},
        {"escaped formula text is read and written escaped",
         "<x14:dataValidation " + kXm +
             "><x14:formula1><xm:f>'A&amp;B'!A1&lt;2</xm:f>"
             "</x14:formula1><xm:sqref>D2</xm:sqref></x14:dataValidation>",
         "<x14:dataValidation " + kXm +
             "><x14:formula1><xm:f>'A&amp;B'!A2&lt;2</xm:f>"
             "</x14:formula1><xm:sqref>D2</xm:sqref></x14:dataValidation>",
         true},
        {"another prefix for the namespace",
         "<x14:conditionalFormatting xmlns:q=\"http://schemas.microsoft.com/office/excel/2006/"
         "main\"><x14:cfRule type=\"dataBar\"/><q:sqref>D3</q:sqref></x14:conditionalFormatting>"
         "<x14:conditionalFormatting><x14:cfRule/><q:sqref>D4</q:sqref>"
         "</x14:conditionalFormatting>",
         "<x14:conditionalFormatting><x14:cfRule/><q:sqref>D3</q:sqref>"
         "</x14:conditionalFormatting>",
         true},
        {"an unclosed element leaves the text as it is", "<a><xm:sqref>D3</xm:sqref>",
         "<a><xm:sqref>D3</xm:sqref>", true},
    };
    for (const TCase& c : cases) {
        // The text is edited in place, so each case works on a copy.
        std::string xml = c.In;
        EXPECT_EQ(FollowExtensionRanges(xml, DeleteRow3, DataFollows), c.Left) << c.Name;
        EXPECT_EQ(xml, c.Out) << c.Name;
    }
}

TEST(SheetExtensions, RelationshipIdsAreFoundInTheirNamespace) {
    const std::string xml =
        "<x14:slicerList xmlns:x14=\"urn:x14\"><x14:slicer "
        "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "rel:id=\"rId7\"/><x14:slicer r:id=\"rId8\"/></x14:slicerList>";
    // The prefix rel is bound to the relationships namespace, so rId7 counts. Nothing in the text
    // declares r, so r:id with rId8 is not taken.
    EXPECT_EQ(ExtensionRelIds(xml), std::vector<std::string>{"rId7"});
    EXPECT_TRUE(ExtensionRelIds(Sparklines(Line("A1:B1", "C1"))).empty());
}
