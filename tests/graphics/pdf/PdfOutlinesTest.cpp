// Destinations, outlines and viewer settings.
#include "PdfTestUtil.h"

#include "graphics/pdf/QvGDIPdfOutlines.h"

#include <gtest/gtest.h>

namespace {

// Checks how destinations, outline entries and catalog settings are stored and written. Small
// objects are serialized on their own through a helper and compared as exact text, while links
// between objects are looked for in the saved document. The fixture gives each test a new document
// with outlines on and one page, so object numbers are predictable and the expected strings can
// name the page as object 5.
std::string Written(const TPdfObject& AObject) {
    TPdfBuffer out;
    AObject.WriteToStream(out);
    return out;
}

struct OutlineFixture : ::testing::Test {
    TPdfDoc Doc;
    void SetUp() override {
        // The order of these calls decides the object numbers in the expected strings: 2 for the
        // outline root, 5 for the page.
        Doc.SetUseOutlines(true);
        Doc.NewDoc();
        Doc.AddPage();
    }
};

TEST_F(OutlineFixture, DestinationsWriteTheirArrays) {
    TPdfDestination* dest = Doc.CreateDestination();
    EXPECT_EQ(Written(*dest->GetValue()), "[5 0 R /XYZ 0 0 1 ]"); // the outline root is object 2
    // A top of -5 is stored as -1, and that value stays through the type changes below.
    dest->SetTop(-5);
    EXPECT_EQ(Written(*dest->GetValue()), "[5 0 R /XYZ 0 -1 1 ]");
    // The type picks which fields are written and in what order, here left, bottom, right, top.
    // The top of -1 comes out as null in this form, but as -1 under XYZ and FitH.
    dest->SetDestinationType(dtFitR);
    dest->SetRight(30);
    EXPECT_EQ(Written(*dest->GetValue()), "[5 0 R /FitR 0 0 30 null ]");
    dest->SetDestinationType(dtFitH);
    EXPECT_EQ(Written(*dest->GetValue()), "[5 0 R /FitH -1 ]");
    // The upper limit of 10 is itself allowed; values above it and negative ones throw.
    dest->SetZoom(10);
    EXPECT_THROW(dest->SetZoom(10.5), EPdfInvalidValue);
    EXPECT_THROW(dest->SetZoom(-1), EPdfInvalidValue);
    EXPECT_EQ(dest->PageHeight(), 842);
    // Neither NewDoc nor AddPage has run, so there is no page to point at and the constructor
    // throws.
    TPdfDoc empty;
    EXPECT_THROW(TPdfDestination{&empty}, EPdfInvalidOperation);
}

TEST_F(OutlineFixture, CountsCoverAllDescendants) {
    TPdfOutlineRoot* root = Doc.OutlineRoot();
    TPdfOutlineEntry* first = root->AddChild();
    first->SetTitle("Fraktsedel");
    first->SetDest(Doc.CreateDestination());
    TPdfOutlineEntry* second = root->AddChild();
    second->SetTitle("Följesedel");
    first->AddChild()->SetTitle("Sida 1");
    // Two children and one grandchild make 3, while the first entry counts just its own child.
    EXPECT_EQ(root->Count(), 3);
    EXPECT_EQ(first->Count(), 1);
    EXPECT_EQ(first->Next(), second);
    EXPECT_EQ(second->Prev(), first);
    std::string pdf = Doc.SaveToString();
    EXPECT_NE(pdf.find("/Type /Outlines\r\n/Count 3\r\n/First"), std::string::npos);
    // A negative count marks an entry shown closed: -1 is one descendant, hidden until the reader
    // opens it.
    EXPECT_NE(
        pdf.find("/Count -1\r\n/Title (Fraktsedel)\r\n/Dest [5 0 R /XYZ 0 0 1 ]\r\n/Parent 2 0 R"),
        std::string::npos);
    EXPECT_NE(pdf.find("/Title (F\xF6ljesedel)"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
    if (zvpdftest::HaveTool("qpdf")) {
        zvpdftest::TTempFile file("outlines.pdf");
        file.Write(pdf);
        // An independent reader has to reach the grandchild through the written links, which a
        // search of the raw bytes would not prove.
        auto r = zvpdftest::RunTool("qpdf --json --json-key=outlines '" + file.Path.string() + "'");
        EXPECT_NE(r.Out.find("Sida 1"), std::string::npos) << r.Out;
    }
}

TEST_F(OutlineFixture, ViewerSettingsLiveInTheCatalog) {
    TPdfCatalog* catalog = Doc.Root();
    EXPECT_EQ(catalog->PageLayout(), plSinglePage);
    catalog->SetPageLayout(plTwoColumnLeft);
    catalog->SetPageMode(pmUseOutlines);
    EXPECT_EQ(catalog->PageLayout(), plTwoColumnLeft);
    EXPECT_EQ(catalog->PageMode(), pmUseOutlines);
    // Full screen is no mode to return to after full screen, so nothing is stored, though the
    // preferences dictionary is created and stays empty.
    catalog->SetNonFullScreenPageMode(pmFullScreen);
    ASSERT_NE(catalog->Data()->PdfDictionaryByName("ViewerPreferences"), nullptr);
    EXPECT_EQ(catalog->Data()->PdfDictionaryByName("ViewerPreferences")->ItemCount(), 0u);
    catalog->SetNonFullScreenPageMode(pmUseThumbs);
    EXPECT_EQ(catalog->NonFullScreenPageMode(), pmUseThumbs);
    // Each preference is a bit whose position is its enum value. The page mode set just before
    // lives in the same dictionary and must not show up in the mask.
    catalog->SetViewerPreference((1 << vpHideToolbar) | (1 << vpFitWindow));
    EXPECT_EQ(catalog->ViewerPreference(), (1 << vpHideToolbar) | (1 << vpFitWindow));
    catalog->SetOpenAction(Doc.CreateDestination());
    EXPECT_NE(Doc.SaveToString().find("/OpenAction [5 0 R /XYZ 0 0 1 ]"), std::string::npos);
    // Null removes the entry written by the save above, so the second save must not carry it over.
    catalog->SetOpenAction(nullptr);
    std::string pdf = Doc.SaveToString();
    EXPECT_EQ(pdf.find("/OpenAction"), std::string::npos);
    EXPECT_TRUE(zvpdftest::QpdfAccepts(pdf));
}

} // namespace
