// The drawing part: anchors and group members in document order, what the model lacks kept as
// read, the root's declarations, loads that replace, and the builders.
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Binds the prefixes xdr and a but neither r nor mc, so a fragment that uses those declares them
// on its own elements. Text built on this head has to end with kTail to be well formed.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
const std::string kTail = "</xdr:wsDr>";

// Builds one corner of an anchor; AName is the element's local name, "from" or "to". The column
// offset is fixed at 0. ARow and ARowOff are long long so that a case can pass 199752966000, which
// does not fit in 32 bits.
std::string Marker(const char* AName, int ACol, long long ARow, long long ARowOff = 0) {
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) +
           "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(ARow) +
           "</xdr:row><xdr:rowOff>" + std::to_string(ARowOff) + "</xdr:rowOff></xdr:" + AName + ">";
}

// AName goes into the attribute unescaped, so it must hold no quote or markup character. The tests
// give the shapes of one drawing different names and find them in the written text by name="...".
std::string Shape(int AId, const char* AName) {
    return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(AId) +
           "\" name=\"" + AName +
           "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/>"
           "</a:prstGeom></xdr:spPr></xdr:sp>";
}

// The blip declares the relationships namespace itself because kHead does not bind r. The fragment
// therefore reads the same under a root that binds r to something else.
std::string Pic(int AId, const char* AName) {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(AId) + "\" name=\"" + AName +
           "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
           "<xdr:blipFill><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships\" r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch>"
           "</xdr:blipFill><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
           "</xdr:pic>";
}

// The corners are fixed at column 1, row 1 and column 4, row 9. AAttrs is joined directly to the
// tag name, so a non-empty value has to begin with a blank.
std::string TwoCell(const std::string& AObject, const char* AAttrs = "") {
    return std::string("<xdr:twoCellAnchor") + AAttrs + ">" + Marker("from", 1, 1) +
           Marker("to", 4, 9) + AObject + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// The writer's output without its line ends and the blank before a tag's end, for matching.
std::string Flat(std::string AText) {
    // Carriage returns are dropped, while a line feed stays in the result. Needles searched in
    // flattened text must be written in the same form.
    std::string out;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] == '\r') continue;
        // Looks one character ahead: "<a:noFill />" becomes "<a:noFill/>", while the blank between
        // two attributes stays because a letter follows it. Element text gets the same treatment,
        // so "a /b" would come out as "a/b".
        if (AText[i] == ' ' && i + 1 < AText.size() && (AText[i + 1] == '>' || AText[i + 1] == '/'))
            continue;
        out += AText[i];
    }
    return out;
}

// Does the whole load and save in its constructor, so a test has only to look at the three members
// afterwards. Out is the flattened text, Reports holds one entry for each error event, and Doc
// stays usable for further edits and another save.
struct TRoundTrip {
    xdr::TVRKDocXLSXDrawing Doc;
    std::vector<std::string> Reports;
    std::string Out;
    explicit TRoundTrip(const std::string& AXml) {
        // The handler is set before the load so that what the load reports is recorded. It
        // captures this, so a copied or moved object would leave its handler pointing at the old
        // one; the tests keep each instance as a named local.
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
        Doc.LoadFromString(AXml);
        Out = Flat(Doc.SaveToString());
    }
};

// The positions of ANeedles in AText, in order; -1 for one not found after the one before.
bool InOrder(const std::string& AText, const std::vector<std::string>& ANeedles) {
    // The search position moves past the end of each match, so needles must follow one another
    // without overlapping. In "abc" the needles "ab" and "bc" fail, because the second search
    // starts at "c". An empty list gives true.
    std::size_t at = 0;
    for (const std::string& n : ANeedles) {
        at = AText.find(n, at);
        if (at == std::string::npos) return false;
        at += n.size();
    }
    return true;
}

// A shape whose properties hold mc:AlternateContent after their geometry.
std::string ShapeWithAlternate(const char* AName) {
    // The mc and a14 prefixes are declared inside the fragment, so the root needs to bind just xdr
    // and a. The geometry comes first so that a test can check that the kept content is written
    // directly after </a:prstGeom>.
    return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"5\" name=\"" +
           std::string(AName) +
           "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><mc:AlternateContent "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
           "Requires=\"a14\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></mc:Choice>"
           "<mc:Fallback><a:noFill/></mc:Fallback></mc:AlternateContent></xdr:spPr></xdr:sp>";
}

// Each search resumes one character after the start of the last match, so overlapping matches
// count: "aa" occurs twice in "aaa". A needle that begins with "<" counts an element once, as its
// closing tag begins with "</".
std::size_t Occurrences(const std::string& AText, const std::string& ANeedle) {
    std::size_t n = 0;
    for (std::size_t at = AText.find(ANeedle); at != std::string::npos;
         at = AText.find(ANeedle, at + 1))
        ++n;
    return n;
}

// Each case is one complete part with the pieces of text that must appear in its written form, in
// that order. Between them the cases cover modelled anchors and objects, content kept as read, and
// numbers near the limits of their types.
TEST(DrawingPart, KeepsDocumentOrderAndWhatTheModelLacks) {
    struct TCase {
        const char* Name;
        std::string Xml;
        std::vector<std::string> Order; // written in this order
    };
    const std::string absolute =
        "<xdr:absoluteAnchor><xdr:pos x=\"10\" y=\"20\"/><xdr:ext cx=\"30\" cy=\"40\"/>" +
        Shape(3, "Abs") + "<xdr:clientData/></xdr:absoluteAnchor>";
    // Has a from corner and a size but no to corner, and holds a picture where the absolute anchor
    // holds a shape. The mixed case thus varies the object along with the anchor kind.
    const std::string oneCell = "<xdr:oneCellAnchor>" + Marker("from", 2, 3) +
                                "<xdr:ext cx=\"5\" cy=\"6\"/>" + Pic(4, "One") +
                                "<xdr:clientData/></xdr:oneCellAnchor>";
    // Here a whole anchor sits inside mc:Choice, as a sibling of ordinary anchors. The later case
    // with ShapeWithAlternate puts the same element deeper, inside a shape's properties.
    const std::string alternate =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
        "2006\"><mc:Choice xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
        "Requires=\"a14\">" +
        TwoCell(Shape(7, "Choice")) + "</mc:Choice></mc:AlternateContent>";
    // The graphicData names the diagram namespace and holds four relationship ids instead of a
    // chart. The case looks for the first and the last id, r:dm and r:cs, in the output.
    const std::string smartArt =
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"8\" name=\"Diagram\"/>"
        "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/>"
        "<a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds "
        "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "r:dm=\"rId1\" r:lo=\"rId2\" r:qs=\"rId3\" r:cs=\"rId4\"/></a:graphicData></a:graphic>"
        "</xdr:graphicFrame>";
    // Row 1048575 is the last zero-based row of an xlsx sheet, which has 1048576 rows, and the
    // offset 199752966000 is far above the 32-bit limit of 4294967295. In the last case
    // 9223372036854775807 is the largest signed 64-bit value; its zero extents check that a zero
    // is written out and not left away.
    const TCase cases[] = {
        {"anchors of three kinds mixed",
         kHead + TwoCell(Shape(1, "A")) + absolute + oneCell + TwoCell(Shape(2, "B")) + kTail,
         {"name=\"A\"", "name=\"Abs\"", "name=\"One\"", "name=\"B\""}},
        {"a group's members mixed",
         kHead +
             TwoCell("<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"9\" name=\"G\"/><xdr:cNvGrpSpPr/>"
                     "</xdr:nvGrpSpPr><xdr:grpSpPr/>" +
                     Shape(10, "S1") + Pic(11, "P1") + Shape(12, "S2") + "</xdr:grpSp>") +
             kTail,
         {"name=\"G\"", "name=\"S1\"", "name=\"P1\"", "name=\"S2\"", "</xdr:grpSp>"}},
        {"markup-compatibility content between anchors",
         kHead + TwoCell(Shape(1, "A")) + alternate + TwoCell(Shape(2, "B")) + kTail,
         {"name=\"A\"", "<mc:AlternateContent", "Requires=\"a14\"", "name=\"Choice\"",
          "</mc:AlternateContent>", "name=\"B\""}},
        {"an unknown anchor",
         kHead + TwoCell(Shape(1, "A")) +
             "<xdr:futureAnchor kind=\"x\"><xdr:thing n=\"1\"/></xdr:futureAnchor>" +
             TwoCell(Shape(2, "B")) + kTail,
         {"name=\"A\"", "<xdr:futureAnchor", "kind=\"x\"", "<xdr:thing n=\"1\">", "name=\"B\""}},
        {"graphic data other than a chart",
         kHead + TwoCell(smartArt) + kTail,
         {"diagram\"", "<dgm:relIds", "r:dm=\"rId1\"", "r:cs=\"rId4\"", "</a:graphicData>"}},
        {"a chart reference read without its package",
         kHead +
             TwoCell("<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" "
                     "name=\"Chart 1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>"
                     "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic>"
                     "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
                     "chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/"
                     "2006/chart\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                     "2006/relationships\" r:id=\"rId7\"/></a:graphicData></a:graphic>"
                     "</xdr:graphicFrame>") +
             kTail,
         {"name=\"Chart 1\"", "<c:chart", "r:id=\"rId7\""}},
        {"a large row and a 64-bit offset, editAs and client data as read",
         kHead + "<xdr:twoCellAnchor editAs=\"absolute\">" + Marker("from", 0, 1048572) +
             Marker("to", 3, 1048575, 199752966000LL) + Shape(1, "Far") +
             "<xdr:clientData fLocksWithSheet=\"0\" fPrintsWithSheet=\"1\"/></xdr:twoCellAnchor>" +
             kTail,
         {"editAs=\"absolute\"", "<xdr:row>1048572</xdr:row>", "<xdr:rowOff>199752966000<",
          "fLocksWithSheet=\"0\"", "fPrintsWithSheet=\"1\""}},
        {"mc:AlternateContent inside a shape's properties",
         kHead + TwoCell(ShapeWithAlternate("Alt")) + kTail,
         {"name=\"Alt\"", "</a:prstGeom><mc:AlternateContent", "Requires=\"a14\"", "val=\"FF0000\"",
          "<mc:Fallback><a:noFill", "</mc:AlternateContent></xdr:spPr>"}},
        {"coordinates at the ends of their 64-bit range, and zero",
         kHead +
             TwoCell("<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"Far\"/><xdr:cNvSpPr/>"
                     "</xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"-9223372036854775807\" "
                     "y=\"9223372036854775807\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>"
                     "</xdr:spPr></xdr:sp>") +
             kTail,
         {"name=\"Far\"", "<a:off x=\"-9223372036854775807\" y=\"9223372036854775807\"/>",
          "<a:ext cx=\"0\" cy=\"0\"/>"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRoundTrip rt(c.Xml);
        EXPECT_TRUE(InOrder(rt.Out, c.Order)) << rt.Out;
        // Reports.front() is evaluated only when the expectation fails, since the macro streams
        // its message in the failing branch. An empty Reports is therefore not read here.
        EXPECT_TRUE(rt.Reports.empty()) << rt.Reports.front();
        // Written back, the part reads and writes the same again.
        TRoundTrip again(rt.Out);
        // The second text is compared with the first writing and not with the input, because the
        // writer may lay out tags and declarations differently from the source.
        EXPECT_EQ(again.Out, rt.Out);
    }
}

// Kept mc:AlternateContent belongs to its element: a load that replaces the content does not
// repeat it, a copy into another document keeps it after the source is gone, a cleared copy
// loses it.
TEST(DrawingPart, AlternateContentInsideAnObjectGoesWithIt) {
    const std::string xml = kHead + TwoCell(Shape(1, "A")) + TwoCell(ShapeWithAlternate("Alt")) +
                            TwoCell(Shape(2, "B")) + kTail;
    // Declared outside the loop so that it outlives each source document. It receives three Assign
    // calls in turn and must still hold a single mc:AlternateContent at the end.
    xdr::TVRKDocXLSXDrawing copy;
    // The counter is also the number of loads: the third turn loads the same text three times into
    // one document. If a load added to the kept content instead of replacing it, the count below
    // would be 3.
    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        xdr::TVRKDocXLSXDrawing doc;
        for (int i = 0; i < load; ++i)
            doc.LoadFromString(xml);
        EXPECT_EQ(Occurrences(doc.SaveToString(), "<mc:AlternateContent"), 1u);
        // doc is destroyed at the end of this turn, so the save after the loop shows that copy
        // keeps the content without its source.
        copy.GetWsDr().Assign(doc.GetWsDr());
    }
    std::string out = Flat(copy.SaveToString());
    EXPECT_EQ(Occurrences(out, "<mc:AlternateContent"), 1u);
    EXPECT_TRUE(InOrder(out, {"name=\"A\"", "name=\"Alt\"", "</a:prstGeom><mc:AlternateContent",
                              "</mc:AlternateContent></xdr:spPr>", "name=\"B\""}))
        << out;
    // The clear comes before a load of a drawing without alternate content, so an element found
    // afterwards could only be left over from the earlier copies. The needle below has no "<",
    // which makes it match closing tags as well.
    copy.GetWsDr().Clear();
    copy.LoadFromString(kHead + TwoCell(Shape(1, "A")) + kTail);
    EXPECT_EQ(Occurrences(copy.SaveToString(), "mc:AlternateContent"), 0u);
}

TEST(DrawingPart, RootKeepsItsDeclarationsAndALoadReplaces) {
    const std::string xml =
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" "
        "mc:Ignorable=\"a14\">" +
        TwoCell(Shape(1, "A")) + kTail;
    xdr::TVRKDocXLSXDrawing doc;
    doc.LoadFromString(xml);
    // The second load of the same text is what tests replacement: one anchor must remain, where
    // appending would give two.
    doc.LoadFromString(xml);
    std::string out = Flat(doc.SaveToString());
    EXPECT_EQ(doc.GetWsDr().FAnchors.Count(), 1);
    // xmlns:r is not in the source text, so the writer has to add it, while the other three come
    // from the source. Each must appear exactly once, because a repeated attribute would make the
    // root malformed XML.
    for (const char* decl : {"xmlns:a14=", "mc:Ignorable=\"a14\"", "xmlns:mc=", "xmlns:r="}) {
        std::size_t first = out.find(decl);
        EXPECT_NE(first, std::string::npos) << decl;
        // If the first search failed, first + 1 wraps round to 0 and this search finds nothing
        // either. Just the expectation above then reports the declaration.
        EXPECT_EQ(out.find(decl, first + 1), std::string::npos) << decl << " twice";
    }

    // A new drawing declares every prefix it is written with.
    xdr::TVRKDocXLSXDrawing made;
    EXPECT_FALSE(made.HasData());
    // The arguments are column and row of the from corner, then column and row of the to corner:
    // 2, 5 and 9, 19. The text expected below shows zero offsets in the from corner and a
    // clientData element that no call here set.
    made.GetWsDr().AddTwoCell(2, 5, 9, 19);
    EXPECT_TRUE(made.HasData());
    out = Flat(made.SaveToString());
    for (const char* decl : {"xmlns:xdr=", "xmlns:a=", "xmlns:r="})
        EXPECT_NE(out.find(decl), std::string::npos) << decl;
    EXPECT_TRUE(InOrder(out, {"<xdr:from><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff>"
                              "<xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>",
                              "<xdr:to><xdr:col>9</xdr:col>", "<xdr:row>19</xdr:row>",
                              "<xdr:clientData/>"}))
        << out;
}

// A top element that binds "r" to another namespace keeps that binding; a picture declares the
// relationships namespace on its own blip, so every later read finds its link.
TEST(DrawingPart, APictureKeepsItsLinkUnderARootThatBindsROtherwise) {
    std::string xml = kHead;
    // The inserted text ends in a blank so that it stays apart from the xmlns:a attribute it is
    // placed before. The lookup relies on kHead declaring that prefix.
    xml.insert(xml.find("xmlns:a="), "xmlns:r=\"urn:zorv:other\" ");
    xml += TwoCell(Pic(2, "Logo")) + kTail;
    std::string text = xml;
    // Each round reads what the round before wrote. A link that was read once but written under
    // the wrong namespace would therefore show in the second or third round.
    for (int round = 1; round <= 3; ++round) {
        TRoundTrip rt(text);
        EXPECT_TRUE(rt.Reports.empty()) << "round " << round << ": " << rt.Reports[0];
        EXPECT_NE(rt.Out.find("xmlns:r=\"urn:zorv:other\""), std::string::npos) << round;
        EXPECT_NE(rt.Out.find("<a:blip xmlns:r=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/relationships\" r:embed=\"rId1\""),
                  std::string::npos)
            << rt.Out;
        text = rt.Out;
    }
    // Under the usual root the blip declares nothing of its own.
    TRoundTrip plain(kHead + TwoCell(Pic(2, "Logo")) + kTail);
    // The check is made on the second writing, whose input is the writer's own text. The source
    // blip carries its own declaration, as Pic writes it, so the bare tag shows that this one is
    // not carried along.
    TRoundTrip again(plain.Out);
    EXPECT_NE(again.Out.find("<a:blip r:embed=\"rId1\""), std::string::npos) << again.Out;
}

TEST(DrawingPart, UserShapesReadAndWriteUnderTheirPrefix) {
    const std::string xml =
        "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<cdr:relSizeAnchor xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "chartDrawing\"><cdr:from><cdr:x>0.25</cdr:x><cdr:y>0.5</cdr:y></cdr:from><cdr:to>"
        "<cdr:x>0.75</cdr:x><cdr:y>0.875</cdr:y></cdr:to><cdr:sp macro=\"\" textlink=\"\">"
        "<cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"Note\"/><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr>"
        "<cdr:spPr/></cdr:sp></cdr:relSizeAnchor>"
        "<cdr:absSizeAnchor xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "chartDrawing\"><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.2</cdr:y></cdr:from>"
        "<cdr:ext cx=\"914400\" cy=\"457200\"/><cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr>"
        "<cdr:cNvPr id=\"3\" name=\"Fixed\"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr/></cdr:sp>"
        "</cdr:absSizeAnchor></c:userShapes>";
    TRoundTrip rt(xml);
    // The two answers differ although the part holds two anchors: HasData is false for user
    // shapes, so code that asks whether there is something to write must ask IsUserShapes as well.
    EXPECT_TRUE(rt.Doc.IsUserShapes());
    EXPECT_FALSE(rt.Doc.HasData());
    // In the source each anchor declares cdr for itself. The needles want xmlns:cdr ahead of an
    // anchor tag that closes without attributes, which means that the declaration has moved up to
    // the root.
    EXPECT_TRUE(InOrder(rt.Out, {"<c:userShapes", "xmlns:cdr=", "<cdr:relSizeAnchor>",
                                 "<cdr:x>0.25</cdr:x>", "<cdr:y>0.875</cdr:y>", "<cdr:sp",
                                 "<cdr:cNvPr id=\"2\" name=\"Note\"", "<cdr:absSizeAnchor>",
                                 "<cdr:ext cx=\"914400\" cy=\"457200\"", "name=\"Fixed\"",
                                 "</c:userShapes>"}))
        << rt.Out;
    EXPECT_TRUE(rt.Reports.empty()) << rt.Reports.front();

    // Text boxes: a second call adds a paragraph to the same shape.
    xdr::TCT_RelSizeAnchor* anchor = rt.Doc.GetWsDr().AddRelSize();
    anchor->AddTextBox("first");
    anchor->AddTextBox("second");
    std::string out = Flat(rt.Doc.SaveToString());
    EXPECT_TRUE(InOrder(out, {"name=\"Fixed\"",
                              "<cdr:relSizeAnchor><cdr:from><cdr:x>0.2</cdr:x>"
                              "<cdr:y>0.2</cdr:y></cdr:from><cdr:to><cdr:x>0.8</cdr:x><cdr:y>0.4",
                              "<cdr:cNvPr id=\"1\" name=\"TextBox\"", "txBox=\"1\"",
                              "<a:p><a:r><a:t>first</a:t></a:r></a:p>",
                              "<a:p><a:r><a:t>second</a:t></a:r></a:p>"}))
        << out;
    // Looks for a second shape of that name after the first one. The InOrder check above has
    // already required the first, so a lack of both cannot pass unnoticed.
    EXPECT_EQ(out.find("name=\"TextBox\"", out.find("name=\"TextBox\"") + 1), std::string::npos);
}

// A part that uses the prefix it is written with without declaring it reads as that part's
// namespace, so what is written reads back the same, kept content included.
TEST(DrawingPart, UndeclaredDocumentPrefixReadsAsThePartsNamespace) {
    // Uses cdr without declaring it, and so does the anchor built around it. The root text further
    // down binds only c, which leaves cdr unbound throughout the first case.
    const std::string sp = "<cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"1\" name=\"t\"/><cdr:cNvSpPr/>"
                           "</cdr:nvSpPr><cdr:spPr/></cdr:sp>";
    const std::string rel = "<cdr:relSizeAnchor><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.2</cdr:y>"
                            "</cdr:from><cdr:to><cdr:x>0.3</cdr:x><cdr:y>0.4</cdr:y></cdr:to>" +
                            sp + "</cdr:relSizeAnchor>";
    const std::string user =
        "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";
    struct TCase {
        std::string Xml;
        // Counts an unknown anchor too: the case with futureAnchor followed by a relSizeAnchor
        // expects 2.
        int Anchors;
        const char* Written; // in the first writing
    };
    // The second case cuts rel at its first ">" and puts a new start tag before the rest, so that
    // the anchor gains an xmlns:cr attribute. The third expects the kept futureAnchor to carry its
    // own cdr declaration. The fourth uses cdr in a sheet drawing, where it is read as the sheet
    // namespace and written back as xdr.
    const TCase cases[] = {
        {user + rel + "</c:userShapes>", 1, "<cdr:relSizeAnchor><cdr:from>"},
        // Another URI bound to an unused prefix does not bind cdr.
        {user +
             "<cdr:relSizeAnchor xmlns:cr=\"http://schemas.openxmlformats.org/drawingml/2006/"
             "chartDrawing\"" +
             rel.substr(rel.find('>')) + "</c:userShapes>",
         1, "<cdr:x>0.3</cdr:x>"},
        {user + "<cdr:futureAnchor><cdr:x>1</cdr:x></cdr:futureAnchor>" + rel + "</c:userShapes>",
         2,
         "<cdr:futureAnchor xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "chartDrawing\"><cdr:x>1</cdr:x></cdr:futureAnchor><cdr:relSizeAnchor>"},
        {kHead + "<xdr:oneCellAnchor>" + Marker("from", 1, 2) + "<xdr:ext cx=\"1\" cy=\"2\"/>" +
             Shape(1, "s") + "<xdr:clientData/></xdr:oneCellAnchor>" + "<cdr:twoCellAnchor>" +
             Marker("from", 3, 4) + Marker("to", 5, 6) + Shape(2, "u") +
             "<xdr:clientData/></cdr:twoCellAnchor>" + kTail,
         2, "<xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Xml);
        TRoundTrip first(c.Xml);
        EXPECT_EQ(first.Doc.GetWsDr().FAnchors.Count(), c.Anchors);
        EXPECT_NE(first.Out.find(c.Written), std::string::npos) << first.Out;
        TRoundTrip again(first.Out);
        EXPECT_EQ(again.Out, first.Out);
        // Reports are compared with those of the first reading and not required to be empty. A
        // case may report something, as long as the written text reports the same in the same
        // order.
        EXPECT_EQ(again.Reports, first.Reports);
    }
}

TEST(DrawingPart, MakeChartGivesAFrameWithItsChart) {
    xdr::TVRKDocXLSXDrawing doc;
    xdr::TCT_TwoCellAnchor* anchor = doc.GetWsDr().AddTwoCell(1, 11, 8, 26);
    anchor->FClientData.FFLocksWithSheet = false;
    anchor->FEG_ObjectChoices.Create_Pic(); // an anchor holds one object: the frame replaces it
    // MakeChart has to come before Get_GraphicFrame below, as it puts the frame in the place of
    // the picture.
    chart::TVRKDocXLSXChart* made = anchor->MakeChart();
    // An ASSERT ends the test on failure, so the frame is not touched when no chart was made.
    ASSERT_NE(made, nullptr);
    // Gives the frame the id 2 and the name that the output is searched for. The expectations
    // after it show that the object still counts as a chart.
    anchor->FEG_ObjectChoices.Get_GraphicFrame()->CreateDefault(2, "Chart 1");
    EXPECT_TRUE(anchor->FEG_ObjectChoices.IsChart());
    EXPECT_FALSE(anchor->FEG_ObjectChoices.IsPicture());
    std::string out = Flat(doc.SaveToString());
    EXPECT_TRUE(InOrder(out, {"<xdr:graphicFrame>", "<xdr:cNvPr id=\"2\" name=\"Chart 1\"",
                              "<xdr:cNvGraphicFramePr/>", "<xdr:xfrm><a:off x=\"0\" y=\"0\"",
                              "<a:ext cx=\"0\" cy=\"0\"",
                              "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"",
                              "<xdr:clientData/>"}))
        << out;
    // The order check cannot see surplus elements, so the replaced picture is looked for
    // separately.
    EXPECT_EQ(out.find("<xdr:pic"), std::string::npos) << out;
}

} // namespace
