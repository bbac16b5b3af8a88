// The carried templates: a first start in an empty home puts them in the data folder, a user's
// changed template survives the next start, and the e-mail body template fills its fields.
#include "app/common/TemplateFiles.h"
#include "app/settings/EmailTemplate.h"
#include "app/shell/frmMain.h"
#include "tests/app/AppTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using apptest::ReadText;
using apptest::TTempHome;
using apptest::WriteText;

namespace {

// Falls back to the working directory when ZV_SOURCE_DIR is unset, so a run by hand must then
// start in the source root.
std::string SourceFile(const std::string& ARelative) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/" + ARelative;
}

TEST(TemplateFiles, TheProgramCarriesEveryTemplateLayoutAndTheMailText) {
    // The comparison is by order as well as by name: capitals sort before small letters, which
    // puts email_template.txt last. A newly carried file has to be added here at its sorted place.
    EXPECT_EQ(CarriedTemplateFiles(),
              (std::vector<std::string>{
                  "CMRLanguages.xlsx", "Label066034E.svg", "Label100152STE.svg",
                  "Label100152STEZorvNr.svg", "Label105297STE.svg", "Label130100E.svg", "QvCMR.svg",
                  "QvDeliveryNote.svg", "QvWaybill.svg", "email_template.txt"}));
}

TEST(TemplateFiles, FirstStartPutsThemInPlaceAndKeepsTheUsersOwn) {
    TTempHome home;
    { TfrmMain w; }
    for (const std::string& name : CarriedTemplateFiles()) {
        // The layouts lie in resources/templates, the workbook and the mail text directly in
        // resources.
        const std::string carried = name.find(".svg") == std::string::npos
                                        ? SourceFile("resources/" + name)
                                        : SourceFile("resources/templates/" + name);
        EXPECT_EQ(ReadText(home.DataFolder() + name), ReadText(carried)) << name;
    }
    // The user's changed waybill stays; a deleted layout comes back.
    const std::string mine = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    WriteText(home.DataFolder() + "QvWaybill.svg", mine);
    fs::remove(home.DataFolder() + "Label066034E.svg");
    { TfrmMain w; }
    EXPECT_EQ(ReadText(home.DataFolder() + "QvWaybill.svg"), mine);
    EXPECT_TRUE(fs::exists(home.DataFolder() + "Label066034E.svg"));
    // The second start has already brought the deleted label back, so nothing is left to install
    // and the returned list is empty.
    EXPECT_EQ(InstallTemplates(home.DataFolder()), std::vector<std::string>{});
}

TEST(TemplateFiles, AMissingFolderGetsNothing) {
    TTempHome home;
    EXPECT_TRUE(InstallTemplates(home.Path() + "nowhere/").empty());
    EXPECT_FALSE(fs::exists(home.Path() + "nowhere"));
}

TEST(EmailTemplate, PlaceholdersAreFilledOnceAndOtherTextStays) {
    // The sender's name holds a placeholder itself: filling the result a second time would turn it
    // into "Norrviks Zorvand AB".
    const TEmailFields f{"Zorvand", "1000000019", "Norrviks {DocName} AB"};
    EXPECT_EQ(FillEmailTemplate("{DocName} {DocNumber} från {SenderName}", f),
              "Zorvand 1000000019 från Norrviks {DocName} AB");
    // An unknown name, a blank one and a brace that is never closed are all copied as they stand.
    EXPECT_EQ(FillEmailTemplate("{Okänd} { } {DocNumber", f), "{Okänd} { } {DocNumber");
    EXPECT_EQ(FillEmailTemplate("", f), "");
    // A number that begins with the kind's name names it for both, where they stand together.
    const TEmailFields cmr{"CMR", "CMR20260314-0001", "Åkeri"};
    // "CMR20260314-0001" begins with "CMR", so the adjoining pair becomes the number alone instead
    // of "CMR CMR20260314-0001"; the last {DocName} has no number after it and still gives "CMR".
    EXPECT_EQ(
        FillEmailTemplate("Här kommer {DocName} {DocNumber} från {SenderName}. {DocName}", cmr),
        "Här kommer CMR20260314-0001 från Åkeri. CMR");
}

TEST(EmailTemplate, TheCarriedTextUsesOnlyKnownPlaceholders) {
    const std::string text = ReadText(SourceFile("resources/email_template.txt"));
    ASSERT_FALSE(text.empty());
    const std::string filled = FillEmailTemplate(text, {"CMR", "", "Avsändaren AB"});
    // Unknown placeholders survive filling and none of the values given holds a brace, so one
    // found here comes from the carried text.
    EXPECT_EQ(filled.find('{'), std::string::npos) << filled;
    EXPECT_NE(filled.find("CMR"), std::string::npos);
    EXPECT_NE(filled.find("Avsändaren AB"), std::string::npos);
}

} // namespace
