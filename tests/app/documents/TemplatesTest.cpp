// The templates window in save and select mode, and saving a template from the waybill.
#include "app/shell/frmTemplates.h"
#include "tests/app/documents/DocTestEnv.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>

// Runs TfrmTemplates on a folder of small files made afresh in SetUp, with DocTest supplying the
// data folder, the message capture and the waybill. The first two tests drive the window without
// showing it: Prepare sets folder and mode, then the tests work its controls and read result(),
// Result() and FMessages. The last test goes the whole way round, from the waybill's save click
// through a modal window to a file that is loaded again.
class TemplatesTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        FFolder = FDir + "tpl/";
        // Creates FFolder as well, which the file writes below need. The folder has the template
        // extension, so a listing that went by name alone would show "sub".
        std::filesystem::create_directories(FFolder + "sub.tpl");
        for (const char* name : {"Kund A", "Kund B"})
            std::ofstream(FFolder + name + ".tpl") << "x";
        std::ofstream(FFolder + "other.xml") << "x";
    }
    QListWidget* List(TfrmTemplates& w) { return w.findChild<QListWidget*>("lbTemplates"); }
    QPushButton* Button(TfrmTemplates& w, const char* name) {
        return w.findChild<QPushButton*>(name);
    }
    // Closes the window with OK after typing `name`; true when it closed.
    bool SaveAs(TfrmTemplates& w, const std::string& name) {
        // Use it on a window not yet accepted: a refused name leaves result() as it was, so an
        // earlier Accepted would read as success.
        w.findChild<QLineEdit*>("edName")->setText(QString::fromStdString(name));
        w.accept();
        return w.result() == QDialog::Accepted;
    }
    // Ends with a slash; file names are appended to it directly.
    std::string FFolder;
};

TEST_F(TemplatesTest, SaveModeRefusesMissingBadAndExistingNames) {
    TfrmTemplates w;
    w.Prepare(FFolder, false);
    QStringList names;
    for (int i = 0; i < List(w)->count(); ++i)
        names << List(w)->item(i)->text();
    // Sorted so that the comparison does not depend on the order of the list.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Kund A", "Kund B"})); // no folders, no other extensions
    EXPECT_EQ(w.windowTitle(), "Spara mall");
    EXPECT_TRUE(Button(w, "btnOk")->isEnabled());
    EXPECT_FALSE(Button(w, "btnDelete")->isEnabled());

    const struct {
        std::string name;
        std::string message;
    } refused[] = {{"   ", "Namn saknas"},
                   {"Kund A", "Namnet \"Kund A\" finns redan."},
                   {"../ut", "Ogiltigt namn: \"../ut\""},
                   {"a/b", "Ogiltigt namn: \"a/b\""},
                   {"..", "Ogiltigt namn: \"..\""},
                   {".", "Ogiltigt namn: \".\""}};
    for (const auto& r : refused) {
        // Emptied each round, so the count of one below belongs to this name alone.
        FMessages.clear();
        EXPECT_FALSE(SaveAs(w, r.name)) << r.name;
        ASSERT_EQ(FMessages.size(), 1u) << r.name;
        EXPECT_EQ(FMessages[0], r.message);
    }
    FMessages.clear();
    EXPECT_TRUE(SaveAs(w, " Kund A ")); // blanks make it another name, kept in the file name
    EXPECT_TRUE(FMessages.empty());
    EXPECT_EQ(w.Result(), std::filesystem::absolute(FFolder).string() + " Kund A .tpl");
}

TEST_F(TemplatesTest, SelectModeAndDeleting) {
    TfrmTemplates w;
    w.Prepare(FFolder, true);
    EXPECT_EQ(w.windowTitle(), "Välj mall");
    EXPECT_FALSE(Button(w, "btnOk")->isEnabled());
    // value(0) gives a null pointer when nothing matches, which the next line catches.
    QListWidgetItem* item = List(w)->findItems("Kund B", Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    List(w)->setCurrentItem(item);
    EXPECT_TRUE(Button(w, "btnOk")->isEnabled());
    EXPECT_TRUE(Button(w, "btnDelete")->isEnabled());

    FConfirm = true;
    w.btnDeleteClick();
    // The question itself lands in FMessages, so a deletion that succeeds leaves exactly one
    // entry.
    ASSERT_EQ(FMessages.size(), 1u);
    EXPECT_EQ(FMessages[0], "Radera Kund B?");
    EXPECT_FALSE(std::filesystem::exists(FFolder + "Kund B.tpl"));
    EXPECT_EQ(List(w)->count(), 1);
    EXPECT_FALSE(Button(w, "btnDelete")->isEnabled());

    // A template that cannot be deleted (here a folder with content) is reported and stays.
    std::filesystem::create_directories(FFolder + "Fast.tpl/inne");
    w.FillGrid(); // "Fast" is a folder: not listed; add it by hand to try the failure
    List(w)->addItem("Fast");
    List(w)->setCurrentRow(List(w)->count() - 1);
    FMessages.clear();
    w.btnDeleteClick();
    // The question comes first and the failure second, hence index 1 below.
    ASSERT_EQ(FMessages.size(), 2u);
    EXPECT_NE(FMessages[1].find("kunde inte raderas"), std::string::npos);
    EXPECT_EQ(List(w)->findItems("Fast", Qt::MatchExactly).size(), 1);

    List(w)->setCurrentItem(List(w)->findItems("Kund A", Qt::MatchExactly).value(0));
    w.lbTemplatesDblClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.Result(), std::filesystem::absolute(FFolder).string() + "Kund A.tpl");
}

TEST_F(TemplatesTest, TheWaybillSavesATemplateThroughTheWindow) {
    ShowWaybill();
    int refreshed = 0;
    FDoc->OnTemplateListChanged = [&](TZorvDoc*) { ++refreshed; };
    FDoc->OnChooseTemplateFile = [](QWidget* parent, const std::string& folder) {
        return TfrmTemplates(parent).Execute(folder, false); // as the main window gives it
    };
    Edit("edMotAdr1")->setText("Mallkund");
    // Set up before the click, because Execute holds the test until the window is closed.
    AnswerModal([](QDialog* d) {
        d->findChild<QLineEdit*>("edName")->setText("Ny mall");
        d->accept();
    });
    FDoc->HandleSaveTemplateClick();
    EXPECT_TRUE(std::filesystem::exists(FDoc->Path() + "Ny mall.tpl"));
    EXPECT_EQ(refreshed, 1);
    // A new document comes between saving and loading, so that "Mallkund" has to come from the
    // file and not from the text typed above.
    FDoc->NewDoc();
    FDoc->LoadFromFile(FDoc->Path() + "Ny mall.tpl", false);
    EXPECT_EQ(Edit("edMotAdr1")->text(), "Mallkund");
}
