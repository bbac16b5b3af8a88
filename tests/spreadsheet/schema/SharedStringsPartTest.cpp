// The shared-strings part: plain strings read straight from the part's bytes give the events,
// reports and errors the element rules give.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct TTrace {
    std::vector<std::string> Log;
    std::int64_t DirectBytes = 0;
};

// Every si event (flags, t read and xml:space, the text, runs and phonetic runs), every report
// and an XML error of a read with the direct reading on or off; AStopEach stops the read at
// each string and resumes it.
TTrace Trace(const std::string& AXml, bool ADirect, bool AStopEach) {
    TTrace t;
    sml::TVRKDocXLSX doc;
    doc.Reader().SetDirectReading(ADirect);
    doc.Errors().SetErrorEvent(
        [&t](TVrkPErrors* AErrors) { t.Log.push_back("report " + AErrors->LastErrorText()); });
    doc.Sst().FOnReadSi = [&](TVRKBase* ASender) {
        auto& si = *static_cast<sml::TCT_Rst*>(ASender);
        t.Log.push_back("si " + std::to_string(si.FAssigneds) + (si.FWasRead ? " read " : " ") +
                        std::to_string(si.FRd.to_ulong()) + " [" + si.FT + "] " +
                        std::to_string(si.FRVrkList.Count()) + " " +
                        std::to_string(si.FRPhVrkList.Count()) +
                        (si.FPhoneticPr.FWasRead ? " pr" : ""));
        if (AStopEach) doc.Reader().RequestStop();
    };
    rtl::TMemoryStream s(AXml);
    try {
        doc.LoadFromStream(s);
        while (doc.Reader().Suspended()) {
            t.Log.push_back("stop");
            doc.LoadFromStream(s, true);
        }
    } catch (const EVrkXmlError& e) {
        t.Log.push_back(std::string("error ") + e.what());
    }
    t.Log.push_back("count " + std::to_string(doc.Sst().FCount) + " unique " +
                    std::to_string(doc.Sst().FUniqueCount));
    t.DirectBytes = doc.Reader().DirectBytes();
    return t;
}

} // namespace

TEST(SharedStringsPart, StringsReadDirectlyGiveWhatTheRulesGive) {
    // Each string follows a plain one; it is read directly or handed to the rules (which then
    // read it as before), and either way every event, report and error is the rules' own.
    struct TCase {
        const char* Name;
        std::string Item;
        bool Direct;
    };
    const std::vector<TCase> cases = {
        {"plain", "<si><t>Customer 12 Road</t></si>", true},
        {"kept blanks", "<si><t xml:space=\"preserve\"> a\t</t></si>", true},
        {"other space value", "<si>\n  <t xml:space='default'>a</t>\r\n</si >", true},
        {"empty forms",
         "<si/><si></si><si><t/></si><si><t></t></si><si ><t xml:space=\"preserve\"/></si>", true},
        {"entities and line ends", "<si><t>a&amp;b &#x41;&lt;\r\nc</t></si>", true},
        {"non-ASCII and escapes", "<si><t>\xc3\x96l \xe2\x82\xac _x0041_</t></si>", true},
        {"runs", "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>a</t></r><r><t> b</t></r></si>", false},
        {"text before runs", "<si><t>a</t><r><t>b</t></r></si>", false},
        {"phonetic text",
         "<si><t>a</t><rPh sb=\"0\" eb=\"1\"><t>b</t></rPh><phoneticPr fontId=\"1\"/></si>", false},
        {"attribute of si", "<si foo=\"1\"><t>a</t></si>", false},
        {"other attribute of t", "<si><t foo=\"1\">a</t></si>", false},
        {"reference in xml:space", "<si><t xml:space=\"pr&#101;serve\"> a</t></si>", false},
        {"two texts", "<si><t>a</t><t>b</t></si>", false},
        {"text beside t", "<si>x<t>a</t></si>", false},
        {"CDATA", "<si><t><![CDATA[<x>]]></t></si>", false},
        {"comment", "<si><!-- c --><t>a</t></si>", false},
        {"unknown child", "<si><q>9</q><t>a</t></si>", false},
        {"namespace rebound", "<si xmlns=\"urn:other\"><t>a</t></si>", false},
        {"other prefix", "<x:si xmlns:x=\"" + kMain + "\"><x:t>a</x:t></x:si>", false},
        {"extension list", "<extLst><ext uri=\"{X}\"/></extLst>", false},
        {"bad reference", "<si><t>&#0;</t></si>", false},
        {"end tag of another element", "<si><t>a</r></si>", false},
    };
    const std::string first = "<si><t>first</t></si>";
    for (const TCase& k : cases) {
        const std::string xml = "<?xml version=\"1.0\"?>\n<sst xmlns=\"" + kMain +
                                "\" count=\"9\" uniqueCount=\"3\">" + first + k.Item + first +
                                "</sst>";
        for (bool stop : {false, true}) {
            TTrace rules = Trace(xml, false, stop), direct = Trace(xml, true, stop);
            EXPECT_EQ(direct.Log, rules.Log) << k.Name;
            EXPECT_EQ(rules.DirectBytes, 0) << k.Name;
            // The last plain string is read directly too, unless an error ended the read.
            const bool ends = k.Name == std::string("end tag of another element") ||
                              k.Name == std::string("bad reference");
            const std::size_t taken =
                (ends ? 1 : 2) * first.size() + (k.Direct ? k.Item.size() : 0);
            EXPECT_EQ(direct.DirectBytes, static_cast<std::int64_t>(taken)) << k.Name;
        }
    }
}

TEST(SharedStringsPart, PrefixedAndLargePartsAreReadDirectly) {
    // A prefixed root's strings; and strings of every length, so that many cross the ends of
    // the reader's buffer (those it cuts off go to the rules).
    std::string large = "<sst xmlns=\"" + kMain + "\">\n";
    for (int i = 0; i < 20000; ++i)
        large += "<si><t>" + std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26) +
                 (i % 5 ? "" : "&amp;") + "</t></si>\n";
    large += "</sst>";
    const std::vector<std::string> parts = {
        "<x:sst xmlns:x=\"" + kMain +
            "\"><x:si><x:t>a</x:t></x:si><x:si><x:r><x:t>b</x:t></x:r></x:si>"
            "<x:si><x:t xml:space=\"preserve\">c </x:t></x:si></x:sst>",
        large,
    };
    for (const std::string& xml : parts) {
        TTrace rules = Trace(xml, false, false), direct = Trace(xml, true, false);
        EXPECT_EQ(direct.Log, rules.Log);
        EXPECT_GT(direct.DirectBytes, static_cast<std::int64_t>(xml.size() / 4));
    }
}
