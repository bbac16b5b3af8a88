// What a clerk saves is what comes back: typed text → saved text → reopened text for every field
// kind, numbers never rounded by loading, invalid numbers refused with the field named, long
// texts whole, damaged files refused with the form kept, the encoding of undeclared files, blank
// forms not saved, and the organisation number of the parcel ids kept with the document.
#include "app/common/ZorvFile.h"
#include "app/documents/ZorvLabels.h"
#include "platform/xml/XmlDoc.h"
#include "tests/app/documents/DocTestEnv.h"

#include <QCheckBox>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

namespace {

void Spit(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A version-5.00 file whose page holds `page`.
std::string V5File(const std::string& page) {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<metadata><formdata "
           "docType=\"waybill\" appName=\"Quenvo Zorvand\" version=\"5.00\" "
           "date=\"2026-01-02T03:04:05Z\"/></metadata>\n<page1>" +
           page + "</page1>\n";
}

} // namespace

class DocKeepTest : public DocTest {
protected:
    void ShowWithDecimals(int decimals) {
        FDoc.reset();
        const std::string d = std::to_string(decimals);
        WriteIni("SysVar.ini", "[Doc]\nDecimalsWeight=" + d + "\nDecimalsVolume=" + d +
                                   "\nDecimalsSumWeight=0\nDecimalsSumVolume=0\n");
        ShowWaybill();
    }
    // Types `text` and leaves the field, as the user does.
    void TypeAndLeave(const std::string& name, const std::string& text) {
        Type(name, text);
        FDoc->HandleEditEnter(Edit(name));
        FDoc->HandleEditExit(Edit(name));
    }
    std::string Folder() const { return FDoc->Path(); }
    // The page of a saved file, as its elements' names, attributes and texts.
    static std::string PageOf(const std::string& file) {
        TXmlDoc doc;
        ReadZorvFile(file, doc);
        const TXmlNode* page = ZorvFilePage(doc);
        std::string text;
        if (!page) return text;
        for (const auto& node : page->ChildNodes)
            text += node->Name + " " + node->GetAttr("type") + " " + node->GetAttr("col") + " [" +
                    node->Text + "]\n";
        return text;
    }
    static std::string FormData(const std::string& file, const char* attr) {
        TXmlDoc doc;
        ReadZorvFile(file, doc);
        const TXmlNode* formdata = ZorvFilePage(doc)->Parent->FindPath("metadata/formdata");
        return formdata ? formdata->GetAttr(attr) : "<none>";
    }
};

TEST_F(DocKeepTest, TypedSavedAndReopenedTextsOfEveryFieldKind) {
    const struct {
        const char* Field;
        std::string Typed;
        const char* Saved;
        const char* Reopened[2]; // at 0 and at 2 decimals
    } cases[] = {
        {"edMotAdr1", "Åkeri & Söner <AB>", "Åkeri & Söner <AB>", {"Åkeri & Söner <AB>", ""}},
        {"edC2R1", "3", "3", {"3", ""}},
        {"edC2R2", "1 200", "1200", {"1200", ""}},
        {"edC6R1", "12,5", nullptr, {"13", "12,50"}}, // rounded when left, as the clerk sees
        {"edC6R2", "3,456", nullptr, {"3", "3,46"}},
        {"edC7R1", "0,5", nullptr, {"1", "0,50"}},
        {"edC6R3", "1234567,25", nullptr, {"1234567", "1234567,25"}},
    };
    for (int decimals : {0, 2}) {
        SCOPED_TRACE(decimals);
        ShowWithDecimals(decimals);
        for (const auto& c : cases)
            TypeAndLeave(c.Field, c.Typed);
        FDoc->FindAndSetCheckBox("cbAvsBet", true);
        const std::string number = Edit("edZorvNr")->text().toStdString();
        ASSERT_TRUE(FDoc->Save());
        const std::string file = Folder() + number + ".xml";
        TXmlDoc doc;
        ReadZorvFile(file, doc);
        const TXmlNode* page = ZorvFilePage(doc);
        ASSERT_NE(page, nullptr);
        FDoc->LoadFromFile(file, true);
        for (const auto& c : cases) {
            const std::string reopened = c.Reopened[decimals == 2 && *c.Reopened[1] ? 1 : 0];
            // What was shown when saved is what the file holds and what comes back.
            const std::string saved = c.Saved ? std::string(c.Saved) : [&] {
                std::string s = reopened;
                std::replace(s.begin(), s.end(), ',', '.');
                if (s.find('.') != std::string::npos)
                    while (s.back() == '0')
                        s.pop_back();
                if (s.back() == '.') s.pop_back();
                return s;
            }();
            EXPECT_EQ(page->FindPathTextDef(c.Field), saved) << c.Field;
            EXPECT_EQ(Edit(c.Field)->text().toStdString(), reopened) << c.Field;
        }
        EXPECT_TRUE(qobject_cast<QCheckBox*>(FDoc->FindControl("cbAvsBet"))->isChecked());
        EXPECT_TRUE(FMessages.empty()) << FMessages.front();
    }
}

// Loading shows a saved number as saved: the configured decimals only pad it. Saving the
// reopened document again writes the same page, whatever the decimals were in between.
TEST_F(DocKeepTest, AReopenedDocumentKeepsItsNumbersAndSavesTheSamePage) {
    for (int saveAt : {0, 2})
        for (int reopenAt : {0, 2}) {
            SCOPED_TRACE(std::to_string(saveAt) + " " + std::to_string(reopenAt));
            ShowWithDecimals(saveAt);
            const std::string number = Edit("edZorvNr")->text().toStdString();
            const std::string file = Folder() + number + ".xml";
            Type("edMotAdr1", "  Kund med blanker  ");
            Type("edC2R1", "2");
            Type("edC6R1", "450,5"); // saved before the field was left
            Type("edC6R2", "1,2");
            Type("edC7R1", "20,5");
            Type("edC7R2", "0,001");
            ASSERT_TRUE(FDoc->Save());
            const std::string first = PageOf(file);
            EXPECT_NE(first.find("edC6R1 numedit 6 [450.5]"), std::string::npos) << first;

            ShowWithDecimals(reopenAt);
            FDoc->LoadFromFile(file, true);
            EXPECT_EQ(Edit("edC6R1")->text(), reopenAt ? "450,50" : "450,5");
            EXPECT_EQ(Edit("edC6R2")->text(), reopenAt ? "1,20" : "1,2");
            EXPECT_EQ(Edit("edC7R2")->text(), "0,001");
            EXPECT_EQ(TotalText("fmWeight"), "452"); // 451,7: the saved values, not 450 + 1
            ASSERT_TRUE(FDoc->Save());
            EXPECT_EQ(PageOf(file), first);
            EXPECT_TRUE(FMessages.empty()) << FMessages.front();
        }
}

// Rounding to the configured decimals goes by the number as typed, halves away from zero: the
// binary value of 2,675 lies just below the half, and halves to even would show 12,5 as 12.
TEST_F(DocKeepTest, NumbersRoundAsTypedWithHalvesAwayFromZero) {
    const struct {
        int Decimals;
        const char* Typed;
        const char* Shown;
    } cases[] = {
        {0, "12,5", "13"},  {0, "0,5", "1"},      {0, "2,4999", "2"},   {1, "2,25", "2,3"},
        {1, "0,05", "0,1"}, {2, "2,675", "2,68"}, {2, "1,005", "1,01"}, {2, "2,674", "2,67"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        ShowWithDecimals(c.Decimals);
        TypeAndLeave("edC6R1", c.Typed);
        EXPECT_EQ(Edit("edC6R1")->text().toStdString(), c.Shown);
    }
    ShowWithDecimals(1); // the weight total keeps its own 0 decimals
    TypeAndLeave("edC6R1", "450,5");
    EXPECT_EQ(TotalText("fmWeight"), "451");
}

// Totals round as the clerk adds up the rows: a sum or product whose binary value lies just below
// a half (2,3499999…, 0,4499999…) still rounds up, as the rows themselves would.
TEST_F(DocKeepTest, TotalsRoundAsTheRowsAddUp) {
    const struct {
        bool Multiply;
        const char* Weights[2];
        const char* Counts[2];
        const char* Total;
    } cases[] = {
        {false, {"0,01", "2,34"}, {"", ""}, "2,4"}, {true, {"0,15", ""}, {"3", ""}, "0,5"},
        {true, {"1,15", ""}, {"3", ""}, "3,5"},     {false, {"450,5", ""}, {"", ""}, "450,5"},
        {false, {"0,04", "0,01"}, {"", ""}, "0,1"}, {false, {"0,2", "0,24"}, {"", ""}, "0,4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Weights[0]) + " " + c.Weights[1]);
        FDoc.reset();
        WriteIni("SysVar.ini", std::string("[Doc]\nDecimalsWeight=2\nDecimalsSumWeight=1\n") +
                                   "MultWeightVolume=" + (c.Multiply ? "1" : "0") + "\n");
        ShowWaybill();
        for (int row = 0; row < 2; ++row) {
            TypeAndLeave("edC2R" + std::to_string(row + 1), c.Counts[row]);
            TypeAndLeave("edC6R" + std::to_string(row + 1), c.Weights[row]);
        }
        EXPECT_EQ(TotalText("fmWeight"), c.Total);
    }
}

// A row rounded when it is left counts in the totals as it is shown, saved and reopened: 12,4 and
// 12,4 at 0 decimals show 12 and 12 and add up to 24 (typing alone summed 24,8 to 25).
TEST_F(DocKeepTest, ATotalAddsUpTheRowsAsShownBeforeAndAfterSaving) {
    ShowWithDecimals(0);
    const std::string file = Folder() + Edit("edZorvNr")->text().toStdString() + ".xml";
    TypeAndLeave("edC6R1", "12,4");
    TypeAndLeave("edC6R2", "12,4");
    TypeAndLeave("edC7R1", "0,4");
    TypeAndLeave("edC7R2", "0,4");
    EXPECT_EQ(Edit("edC6R2")->text(), "12");
    EXPECT_EQ(TotalText("fmWeight"), "24");
    EXPECT_EQ(TotalText("fmVolume"), "0");
    ASSERT_TRUE(FDoc->Save());
    FDoc->LoadFromFile(file, true);
    EXPECT_EQ(TotalText("fmWeight"), "24");
    EXPECT_EQ(TotalText("fmVolume"), "0");
}

TEST_F(DocKeepTest, AFieldThatIsNoValidNumberStopsTheSaveAndIsNamed) {
    ShowWithDecimals(1);
    const struct {
        const char* Field;
        const char* Typed;
        const char* Message; // part of the message
    } cases[] = {
        {"edC6R3", "12 kg", "Vikt på rad 3 är inget tal: \"12 kg\""},
        {"edC7R4", "ett", "Volym på rad 4 är inget tal: \"ett\""},
        {"edC2R2", "2,5", "Antal på rad 2 ska vara ett heltal: \"2,5\""},
        {"edC2R5", "x", "Antal på rad 5 är inget tal: \"x\""},
        {"edC6R2", "1234567890,123456",
         "Vikt på rad 2 har fler än 15 siffror: \"1234567890,123456\""},
        {"edC2R3", "12345678901234567", "Antal på rad 3 har fler än 15 siffror"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        FMessages.clear();
        FDoc->NewDoc();
        Type("edMotAdr1", "Kund");
        TypeAndLeave(c.Field, c.Typed);
        EXPECT_EQ(Edit(c.Field)->text(), c.Typed); // kept as typed, marked
        EXPECT_EQ(Edit(c.Field)->property("styleLookup").toString(), kEditStyleInvalid);
        const std::string number = Edit("edZorvNr")->text().toStdString();
        EXPECT_FALSE(FDoc->Save());
        ASSERT_EQ(FMessages.size(), 1u);
        EXPECT_NE(FMessages[0].find(c.Message), std::string::npos) << FMessages[0];
        EXPECT_FALSE(std::filesystem::exists(Folder() + number + ".xml"));
        EXPECT_EQ(Edit("edMotAdr1")->text(), "Kund"); // the form is kept
        EXPECT_EQ(FDM->tblWaybill.RecordCount(), 0);
        EXPECT_ANY_THROW(FDoc->SaveToFile(Folder() + "t.tpl", false)); // nor as a template
        EXPECT_FALSE(std::filesystem::exists(Folder() + "t.tpl"));
    }
}

TEST_F(DocKeepTest, ADamagedFileIsRefusedAndTheFormKept) {
    ShowWithDecimals(0);
    const std::string whole = V5File("<edMotOrt type=\"edit\">Borås</edMotOrt>"
                                     "<edC6R1 type=\"numedit\" col=\"6\">5</edC6R1>");
    const std::string cases[] = {
        whole.substr(0, whole.find("</metadata>") + 11),  // cut after the metadata
        whole.substr(0, whole.find("<edC6R1")),           // cut inside the page
        whole.substr(0, whole.find("</page1>") + 3),      // cut inside the closing tag
        V5File("").substr(0, V5File("").find("<page1>")), // no page
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<metadata><formdata "
        "version=\"4.00\"/></metadata><page1/>", // unknown version
        "not xml at all <<<",
        "",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        FMessages.clear();
        Edit("edMotAdr1")->setText("osparat");
        const std::string number = Edit("edZorvNr")->text().toStdString();
        Spit(Folder() + "bad.xml", bytes);
        FDoc->LoadFromFile(Folder() + "bad.xml", true);
        ASSERT_EQ(FMessages.size(), 1u);
        EXPECT_EQ(FMessages[0], "Ogiltig fil");
        EXPECT_EQ(Edit("edMotAdr1")->text(), "osparat");
        EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), number);
        EXPECT_FALSE(FDoc->ReadOnly());
        FDoc->LoadFromFile(Folder() + "bad.xml", false); // as a template: no number drawn
        EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), number);
    }
    Spit(Folder() + "good.xml", whole);
    FDoc->LoadFromFile(Folder() + "good.xml", true);
    EXPECT_EQ(Edit("edMotOrt")->text(), "Borås");
}

// A text longer than an edit takes by default (32,767 characters) is neither cut on opening nor
// in the file saved again.
TEST_F(DocKeepTest, ALongTextIsKeptWhole) {
    ShowWithDecimals(0);
    const std::string text = std::string(40000, 'x') + "slut";
    const std::string number = Edit("edZorvNr")->text().toStdString();
    Spit(Folder() + number + ".xml",
         V5File("<edZorvNr type=\"edit\">" + number + "</edZorvNr><edLevAnv1 type=\"edit\">" +
                text + "</edLevAnv1>"));
    FDoc->LoadFromFile(Folder() + number + ".xml", true);
    EXPECT_EQ(Edit("edLevAnv1")->text().toStdString(), text);
    ASSERT_TRUE(FDoc->Save());
    TXmlDoc doc;
    ReadZorvFile(Folder() + number + ".xml", doc);
    EXPECT_EQ(ZorvFilePage(doc)->FindPathTextDef("edLevAnv1"), text);
    EXPECT_TRUE(FMessages.empty());
}

// A text the program fills in (a pick from a list, a reopened file) shows its beginning when it is
// wider than its field, not its end.
TEST_F(DocKeepTest, ATextFilledInByTheProgramShowsItsBeginning) {
    ShowWithDecimals(0);
    FDoc->FindAndSetEdit("edC3R1", "EUR-pall, halvpall och lastbärare"); // as a pick fills it
    EXPECT_EQ(Edit("edC3R1")->cursorPosition(), 0);
    Spit(Folder() + "long.xml", V5File("<edC4R1 type=\"edit\">Gipsskivor 13 mm, 2400 x 1200, "
                                       "vita</edC4R1>"));
    FDoc->LoadFromFile(Folder() + "long.xml", true);
    EXPECT_EQ(Edit("edC4R1")->cursorPosition(), 0);
}

// A file without an encoding declaration is UTF-8 when its bytes are; Windows-1252 otherwise
// and whenever another encoding is declared.
TEST_F(DocKeepTest, TheEncodingOfAFileWithoutDeclaration) {
    ShowWithDecimals(0);
    const std::string page = "<edMotOrt type=\"edit\">G\xC3\xB6teborg</edMotOrt>";
    const std::string meta = "<metadata><formdata version=\"5.00\"/></metadata>";
    const struct {
        std::string Bytes;
        const char* City;
    } cases[] = {
        {meta + "<page1>" + page + "</page1>", "Göteborg"},
        {meta + "<page1><edMotOrt type=\"edit\">G\xF6teborg</edMotOrt></page1>", "Göteborg"},
        {"<?xml version=\"1.0\"?>" + meta + "<page1>" + page + "</page1>", "Göteborg"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + meta + "<page1>" + page + "</page1>",
         "GÃ¶teborg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        Spit(Folder() + "enc.xml", c.Bytes);
        FDoc->LoadFromFile(Folder() + "enc.xml", true);
        EXPECT_EQ(Edit("edMotOrt")->text().toStdString(), c.City);
    }
    EXPECT_TRUE(FMessages.empty());
}

// A reopened document shows what its file holds: a field the file does not hold stays empty,
// also where a new document takes a value from the settings.
TEST_F(DocKeepTest, AFieldTheFileDoesNotHoldStaysEmpty) {
    WriteIni("SysVar.ini", "[Sender]\nName=Avsändaren AB\nPallregNo=PR-77\n");
    ShowWaybill();
    EXPECT_EQ(Edit("edAvsPallregNr")->text(), "PR-77"); // a new document gets the settings'
    Spit(Folder() + "old.xml", V5File("<edMotOrt type=\"edit\">Borås</edMotOrt>"));
    FDoc->LoadFromFile(Folder() + "old.xml", true);
    EXPECT_EQ(Edit("edAvsPallregNr")->text(), "");
    EXPECT_EQ(Edit("edAvsAdr1")->text(), "");
    EXPECT_EQ(Edit("edMotOrt")->text(), "Borås");
}

TEST_F(DocKeepTest, ABlankDocumentIsNotSaved) {
    ShowWithDecimals(0);
    const std::string number = Edit("edZorvNr")->text().toStdString();
    EXPECT_TRUE(FDoc->IsBlank());
    EXPECT_FALSE(FDoc->Modified());
    EXPECT_FALSE(FDoc->Save());
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FDM->tblWaybill.RecordCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() + number + ".xml"));
    EXPECT_EQ(Edit("edZorvNr")->text().toStdString(), number); // no number spent

    Type("edMotOrt", "Borås");
    EXPECT_TRUE(FDoc->Modified());
    Edit("edMotOrt")->clear();
    EXPECT_FALSE(FDoc->Modified()); // back to the blank form
}

// The parcel ids of a waybill use the organisation number read when its number was drawn; the
// saved document keeps it, so a reprint after the settings changed gives the same ids.
TEST_F(DocKeepTest, ParcelIdsOfAReopenedWaybillStayTheSame) {
    WriteIni("Zorvand.ini", "[Nummerserie]\nFörsta=200000000\nAntal=10000\n"
                            "Nuvarande=200000000\n[Organisationsnummer]\nNummer=5560001234\n");
    ShowWithDecimals(0);
    const std::string number = Edit("edZorvNr")->text().toStdString();
    Type("edMotAdr1", "Kund");
    Type("edC2R1", "2");
    const std::string before = WaybillParcelId(FDoc->OrgNumber(), number, 1);
    ASSERT_TRUE(FDoc->Save());
    EXPECT_EQ(FormData(Folder() + number + ".xml", "orgNumber"), "5560001234");

    WriteIni("Zorvand.ini", "[Nummerserie]\nFörsta=200000000\nAntal=10000\n"
                            "Nuvarande=200000009\n[Organisationsnummer]\nNummer=9990009999\n");
    FDoc.reset(); // a later program run
    ShowWaybill();
    FDoc->LoadFromFile(Folder() + number + ".xml", true);
    EXPECT_EQ(WaybillParcelId(FDoc->OrgNumber(), number, 1), before);
}
