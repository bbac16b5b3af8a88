// The read-only form: a saved document opens read-only, "btnEditDoc" turns it into a new
// editable document, and a new document is always editable.
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObject.h"
#include "platform/db/Table.h"
#include "tests/app/documents/DocTestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Puts one document through its editable and read-only states and checks that the controls follow.
// Each test starts from the waybill on show, saves it with SaveOne, loads the resulting XML file
// back and compares the form with the expected state in ExpectEdits. The tests work on one shared
// document, so every load, click or new document sets the state that the next check sees.
class ReadOnlyTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        ShowWaybill();
    }
    QPushButton* Button(const char* name) const {
        return qobject_cast<QPushButton*>(FDoc->FindControl(name));
    }
    QCheckBox* Box(const char* name) const {
        return qobject_cast<QCheckBox*>(FDoc->FindControl(name));
    }
    // An id that the drawing lacks counts as not shown, so a missing object fails the editable
    // check instead of being dereferenced.
    bool Shown(const char* id) const {
        const TQvGDIObject* object = FView->Drawing().Find(id);
        return object && object->Visible()->GetAsBoolean();
    }
    // Every fill-in edit is read-only (or editable), focusable accordingly, in its style.
    void ExpectEdits(bool readOnly) const {
        for (const char* name : {"edMotAdr1", "edZorvNr", "edC1R1", "edC6R20"}) {
            QLineEdit* edit = Edit(name);
            EXPECT_EQ(edit->isReadOnly(), readOnly) << name;
            EXPECT_EQ(edit->focusPolicy(), readOnly ? Qt::NoFocus : Qt::StrongFocus) << name;
            EXPECT_EQ(edit->property("styleLookup").toString(),
                      readOnly ? kEditStyleReadOnly : kEditStyle)
                << name;
        }
        // QCheckBox has no read-only property, so the locked state shows as ignoring the mouse and
        // refusing focus.
        EXPECT_EQ(Box("cbAvsBet")->testAttribute(Qt::WA_TransparentForMouseEvents), readOnly);
        EXPECT_EQ(Box("cbAvsBet")->focusPolicy(), readOnly ? Qt::NoFocus : Qt::StrongFocus);
        // This button runs opposite to the three save buttons below. isHidden() looks at the
        // widget's own hidden flag, so the check doesn't need the window to be on screen.
        EXPECT_EQ(Button("btnEditDoc")->isHidden(), !readOnly);
        for (const char* name : {"btnSaveSender", "btnSaveGoods", "btnSaveTemplate"})
            EXPECT_EQ(Button(name)->isHidden(), readOnly) << name;
        EXPECT_EQ(Shown("rectGoods"), !readOnly);
    }
    // Returns the number under which the document was saved; the tests add ".xml" to it to find
    // the file.
    std::string SaveOne() {
        const std::string number = Edit("edZorvNr")->text().toStdString();
        Edit("edMotAdr1")->setText("Åkeri AB");
        Box("cbAvsBet")->setChecked(true);
        FDoc->Save();
        return number;
    }
};

TEST_F(ReadOnlyTest, ASavedDocumentOpensReadOnlyUntilItIsEditedAsANewOne) {
    ExpectEdits(false);
    const std::string number = SaveOne();
    FDoc->LoadFromFile(FDoc->Path() + number + ".xml", true);
    EXPECT_TRUE(FDoc->ReadOnly());
    ExpectEdits(true);
    EXPECT_EQ(Edit("edMotAdr1")->text(), "Åkeri AB");

    Button("btnEditDoc")->click();
    EXPECT_FALSE(FDoc->ReadOnly());
    ExpectEdits(false);
    EXPECT_EQ(Edit("edMotAdr1")->text(), "Åkeri AB"); // the fields stay, the number is new
    const std::string copy = Edit("edZorvNr")->text().toStdString();
    EXPECT_EQ(copy.size(), 10u);
    EXPECT_NE(copy, number);
    FDoc->Save();
    // The copy was saved under its own number, so it adds a second record and leaves the first in
    // place.
    EXPECT_EQ(FDM->tblWaybill.RecordCount(), 2);
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(ReadOnlyTest, NewDocumentsAndTemplatesAreEditable) {
    const std::string number = SaveOne();
    FDoc->LoadFromFile(FDoc->Path() + number + ".xml", true);
    FDoc->NewDoc();
    EXPECT_FALSE(FDoc->ReadOnly());
    ExpectEdits(false);

    FDoc->SaveToFile(FDoc->Path() + "Mall.tpl", false);
    // Loading the saved document first makes the form read-only, so the template load that follows
    // has to lift that state itself.
    FDoc->LoadFromFile(FDoc->Path() + number + ".xml", true);
    FDoc->LoadFromFile(FDoc->Path() + "Mall.tpl", false);
    ExpectEdits(false);
}

} // namespace
