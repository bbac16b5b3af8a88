// The points of a chart's data caches: plain points read straight from the part's bytes give
// the store, reports and errors the element rules give, and points laid out straight into the
// writer come out as the element writes them.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chart;

namespace {

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<c:chart><c:plotArea><c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/>"
    "<c:order val=\"0\"/>";
const std::string kTail = "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"
                          "</c:plotArea></c:chart></c:chartSpace>";

// A series whose category and value caches are of the kinds ACat and AVal, holding APoints.
std::string Part(const std::string& ACat, const std::string& AVal, const std::string& APoints) {
    std::string cat, val;
    if (ACat == "strCache")
        cat = "<c:strRef><c:f>Sheet1!$A$2:$A$9</c:f><c:strCache><c:ptCount val=\"9\"/>" + APoints +
              "</c:strCache></c:strRef>";
    else if (ACat == "strLit")
        cat = "<c:strLit>" + APoints + "</c:strLit>";
    if (AVal == "numCache")
        val = "<c:numRef><c:f>Sheet1!$B$2:$B$9</c:f><c:numCache><c:formatCode>General"
              "</c:formatCode><c:ptCount val=\"9\"/>" +
              APoints + "</c:numCache></c:numRef>";
    else if (AVal == "numLit")
        val = "<c:numLit>" + APoints + "</c:numLit>";
    return kHead + (cat.empty() ? "" : "<c:cat>" + cat + "</c:cat>") +
           (val.empty() ? "" : "<c:val>" + val + "</c:val>") + kTail;
}

std::vector<TCT_NumData*> NumCaches(TVRKDocXLSXChart& ADoc) {
    std::vector<TCT_NumData*> out;
    for (const auto& item : ADoc.GetChartSpace()->FChart->FPlotArea->FItems)
        for (const TChartSeriesView& s : SeriesOf(item.Kind, item.Object.get())) {
            if (s.Val && s.Val->FNumRef && s.Val->FNumRef->FNumCache)
                out.push_back(s.Val->FNumRef->FNumCache.get());
            if (s.Val && s.Val->FNumLit) out.push_back(s.Val->FNumLit.get());
        }
    return out;
}

std::vector<TCT_StrData*> StrCaches(TVRKDocXLSXChart& ADoc) {
    std::vector<TCT_StrData*> out;
    for (const auto& item : ADoc.GetChartSpace()->FChart->FPlotArea->FItems)
        for (const TChartSeriesView& s : SeriesOf(item.Kind, item.Object.get())) {
            if (s.Cat && s.Cat->FStrRef && s.Cat->FStrRef->FStrCache)
                out.push_back(s.Cat->FStrRef->FStrCache.get());
            if (s.Cat && s.Cat->FStrLit) out.push_back(s.Cat->FStrLit.get());
        }
    return out;
}

std::string Replace(std::string AText, const std::string& AFrom, const std::string& ATo) {
    for (auto i = AText.find(AFrom); i != std::string::npos; i = AText.find(AFrom, i + ATo.size()))
        AText.replace(i, AFrom.size(), ATo);
    return AText;
}

template <class TData> void Dump(const TData& AData, std::string& AOut) {
    const TChartPoints& p = AData.FPoints;
    AOut += "cache " + std::to_string(p.Count()) + "\n";
    for (int i = 0; i < p.Count(); ++i)
        AOut += (p.Idx(i) ? std::to_string(*p.Idx(i)) : "-") + " " + std::to_string(p.Rd(i)) +
                " [" + std::string(p.V(i)) + "] [" + std::string(p.FormatCode(i)) + "]\n";
}

// Hands the points to the element one at a time, as a user's event would: every point then goes
// through the element's own writing.
template <class TData> void ThroughTheElement(TData& AData) {
    AData.FOnWritePt = [&AData](void* APoint, bool& AMore) {
        AMore = AData.FWriteAt < AData.FPoints.Count();
        if (AMore) AData.FPoints.Get(AData.FWriteAt++, *static_cast<decltype(&AData.FPt)>(APoint));
    };
}

struct TTrace {
    std::string Points, Out, Stream, ByElement, Error;
    std::vector<std::string> Reports;
    std::int64_t DirectBytes = 0;
};

// The store, the reports and an XML error of a read with the direct reading on or off, and the
// part written back: to a text, to a stream, and with every point through the element.
TTrace Trace(const std::string& AXml, bool ADirect) {
    TTrace t;
    TVRKDocXLSXChart doc;
    doc.Reader().SetDirectReading(ADirect);
    doc.Errors().SetErrorEvent(
        [&t](TVrkPErrors* AErrors) { t.Reports.push_back(AErrors->LastErrorText()); });
    try {
        doc.LoadFromString(AXml);
    } catch (const EVrkXmlError& e) {
        t.Error = e.what();
        return t;
    }
    t.DirectBytes = doc.Reader().DirectBytes();
    for (TCT_NumData* c : NumCaches(doc))
        Dump(*c, t.Points);
    for (TCT_StrData* c : StrCaches(doc))
        Dump(*c, t.Points);
    t.Out = doc.SaveToString();
    rtl::TMemoryStream stream;
    doc.SaveToStream(stream);
    t.Stream = stream.DataString();
    for (TCT_NumData* c : NumCaches(doc))
        ThroughTheElement(*c);
    for (TCT_StrData* c : StrCaches(doc))
        ThroughTheElement(*c);
    t.ByElement = doc.SaveToString();
    return t;
}

void ExpectSame(const TTrace& ARules, const TTrace& ADirect, const std::string& AName) {
    EXPECT_EQ(ADirect.Error, ARules.Error) << AName;
    EXPECT_EQ(ADirect.Reports, ARules.Reports) << AName;
    EXPECT_EQ(ADirect.Points, ARules.Points) << AName;
    EXPECT_EQ(ADirect.Out, ARules.Out) << AName;
    EXPECT_EQ(ARules.Stream, ARules.Out) << AName;
    EXPECT_EQ(ARules.ByElement, ARules.Out) << AName;
    EXPECT_EQ(ARules.DirectBytes, 0) << AName;
}

} // namespace

TEST(ChartPoints, PointsReadDirectlyAndLaidOutGiveWhatTheElementGives) {
    // Each item follows a plain point and comes before one; it is read directly or handed to
    // the rules, and either way the store, every report and error, and the written part are the
    // rules' own, in each kind of cache.
    struct TCase {
        const char* Name;
        std::string Item;
        bool Direct;
    };
    const std::vector<TCase> cases = {
        {"plain", "<c:pt idx=\"5\"><c:v>1.5</c:v></c:pt>", true},
        {"format code", "<c:pt idx=\"5\" formatCode=\"0.0%\"><c:v>2</c:v></c:pt>", true},
        {"empty format code", "<c:pt idx=\"5\" formatCode=\"\"><c:v>2</c:v></c:pt>", true},
        {"blanks and quotes", "<c:pt  idx='5' ><c:v >3</c:v ></c:pt >", true},
        {"line ends", "<c:pt idx=\"5\">\r\n  <c:v>4</c:v>\n</c:pt>", true},
        {"blanks around =", "<c:pt idx = \"5\"><c:v>4</c:v></c:pt>", false},
        {"kept blanks", "<c:pt idx=\"5\"><c:v xml:space=\"preserve\"> 3 </c:v></c:pt>", false},
        {"blanks without xml:space", "<c:pt idx=\"5\"><c:v> 4 </c:v></c:pt>", true},
        {"references", "<c:pt idx=\"5\"><c:v>a&amp;b&lt;&#x41;&#13;</c:v></c:pt>", true},
        {"escapes and non-ASCII",
         "<c:pt idx=\"5\"><c:v>_x0041_ \xc3\x96 \xe2\x82\xac\ta</c:v></c:pt>", true},
        {"empty forms",
         "<c:pt idx=\"5\"/><c:pt idx=\"6\"></c:pt><c:pt idx=\"7\"><c:v/></c:pt>"
         "<c:pt idx=\"8\"><c:v></c:v></c:pt>",
         true},
        {"no idx", "<c:pt><c:v>10</c:v></c:pt>", true},
        {"idx not a count",
         "<c:pt idx=\"x\"><c:v>1</c:v></c:pt><c:pt idx=\"-1\"><c:v>2</c:v>"
         "</c:pt><c:pt idx=\"4294967296\"><c:v>3</c:v></c:pt>",
         true},
        {"unknown attribute", "<c:pt idx=\"5\" foo=\"bar\"><c:v>11</c:v></c:pt>", true},
        {"reference in idx", "<c:pt idx=\"&#53;\"><c:v>1</c:v></c:pt>", false},
        {"text beside the value", "<c:pt idx=\"5\"><c:v>1</c:v>tail</c:pt>", true},
        {"two values", "<c:pt idx=\"5\"><c:v>1</c:v><c:v>2</c:v></c:pt>", false},
        {"comment", "<c:pt idx=\"5\"><!-- c --><c:v>1</c:v></c:pt>", false},
        {"CDATA", "<c:pt idx=\"5\"><c:v><![CDATA[x<y]]></c:v></c:pt>", false},
        {"element in the value", "<c:pt idx=\"5\"><c:v>2<c:x/>2</c:v></c:pt>", false},
        {"unknown child", "<c:pt idx=\"5\"><c:extLst/></c:pt>", false},
        {"attribute of the value", "<c:pt idx=\"5\"><c:v foo=\"1\">1</c:v></c:pt>", false},
        {"namespace declared", "<c:pt idx=\"5\" xmlns:q=\"urn:q\"><c:v>1</c:v></c:pt>", false},
        {"other prefix", "<c:pt idx=\"5\"><a:v>1</a:v></c:pt>", false},
        {"kept alternate content",
         "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
         "2006\"><mc:Choice Requires=\"a\"><c:pt idx=\"5\"><c:v>9</c:v></c:pt></mc:Choice>"
         "</mc:AlternateContent>",
         false},
        {"bad reference", "<c:pt idx=\"5\"><c:v>&#0;</c:v></c:pt>", false},
        {"end tag of another element", "<c:pt idx=\"5\"><c:v>1</c:x></c:pt>", false},
    };
    const std::string first = "<c:pt idx=\"0\"><c:v>0.5</c:v></c:pt>";
    const std::string last = "<c:pt idx=\"9\"><c:v>last</c:v></c:pt>";
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"", "numCache"}, {"", "numLit"}, {"strCache", ""}, {"strLit", ""}};
    for (const TCase& k : cases)
        for (const auto& [cat, val] : kinds) {
            const std::string name = std::string(k.Name) + " in " + cat + val;
            const std::string xml = Part(cat, val, first + k.Item + last);
            const TTrace rules = Trace(xml, false), direct = Trace(xml, true);
            ExpectSame(rules, direct, name);
            // The last plain point is read directly too, unless an error ended the read.
            if (!rules.Error.empty()) continue;
            const std::size_t taken = first.size() + last.size() + (k.Direct ? k.Item.size() : 0);
            EXPECT_EQ(direct.DirectBytes, static_cast<std::int64_t>(taken)) << name;
        }
}

TEST(ChartPoints, LargeCachesAcrossTheReadersBufferAndOtherPrefixes) {
    // Points of every length, some odd among them, in caches far larger than the reader's
    // buffer (points it cuts off go to the rules); a part in the default namespace and one
    // under another prefix.
    std::string num, str;
    for (int i = 0; i < 60000; ++i) {
        const std::string v =
            std::to_string(i * 0.37) + std::string(static_cast<std::size_t>(i % 53), '7');
        const std::string pt =
            i % 101 == 0 ? "<c:pt idx=\"" + std::to_string(i) + "\"><c:v xml:space=\"preserve\"> " +
                               v + "</c:v></c:pt>"
            : i % 37 == 0
                ? "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>a&amp;" + v + "</c:v></c:pt>\n"
                : "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v + "</c:v></c:pt>";
        num += i % 211 == 0 ? "<c:pt idx=\"" + std::to_string(i) + "\" formatCode=\"0.0\"><c:v>" +
                                  v + "</c:v></c:pt>"
                            : pt;
        str += pt;
    }
    std::string other =
        Part("strCache", "numCache",
             "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>&amp;</c:v></c:pt>");
    std::string unprefixed = Replace(Replace(other, "xmlns:c=", "xmlns="), "c:", "");
    other = Replace(Replace(other, "xmlns:c=", "xmlns:ch="), "c:", "ch:");
    const std::vector<std::string> parts = {Part("strCache", "", str), Part("", "numCache", num),
                                            other, unprefixed};
    for (const std::string& xml : parts) {
        const TTrace rules = Trace(xml, false), direct = Trace(xml, true);
        ExpectSame(rules, direct, xml.substr(0, 300));
        EXPECT_GT(direct.DirectBytes,
                  static_cast<std::int64_t>(xml.size() > 1000 ? xml.size() / 2 : 30));
    }
}

TEST(ChartPoints, PointsMadeByCodeAreWrittenAsTheElementWritesThem) {
    // Values with blanks at either end take xml:space, an empty one is left out, texts are
    // escaped; the laid-out points and those through the element agree.
    TVRKDocXLSXChart doc;
    doc.LoadFromString(Part("strLit", "numLit", "<c:pt idx=\"0\"><c:v>1</c:v></c:pt>"));
    const std::vector<std::string> values = {"2",          " 3",  "4 ",       "",
                                             "a&b<\"c\">", "\t5", "x_x0041_", "6"};
    for (TCT_NumData* c : NumCaches(doc))
        for (std::size_t i = 0; i < values.size(); ++i)
            c->FPoints.Add(static_cast<std::uint32_t>(i + 1), values[i]);
    for (TCT_StrData* c : StrCaches(doc))
        for (std::size_t i = 0; i < values.size(); ++i)
            c->FPoints.Add(static_cast<std::uint32_t>(i + 1), values[i]);
    const std::string laidOut = doc.SaveToString();
    for (TCT_NumData* c : NumCaches(doc))
        ThroughTheElement(*c);
    for (TCT_StrData* c : StrCaches(doc))
        ThroughTheElement(*c);
    EXPECT_EQ(laidOut, doc.SaveToString());
    EXPECT_NE(laidOut.find("<c:pt idx=\"2\" >\r<c:v xml:space=\"preserve\" > 3</c:v>"),
              std::string::npos)
        << laidOut;
    EXPECT_NE(laidOut.find("<c:pt idx=\"4\" />\r"), std::string::npos) << laidOut;
    EXPECT_NE(laidOut.find("<c:v>a&amp;b&lt;&quot;c&quot;&gt;</c:v>"), std::string::npos)
        << laidOut;
}
