// What a clerk types into the fields of the edit windows: each input is refused with a message
// naming the field, or stored exactly as the field shows it.
#include "app/registers/frmAddresses.h"
#include "app/registers/frmDangerous.h"
#include "app/registers/frmItems.h"
#include "app/registers/frmLabels.h"
#include "app/registers/frmReceivers.h"
#include "app/registers/frmSenders.h"
#include "tests/app/RegistersTestEnv.h"

#include "platform/db/Table.h"

#include <QLineEdit>

namespace {

// A Swedish user: decimal comma.
rtl::TFormatSettings Swedish() {
    rtl::TFormatSettings sv = rtl::TFormatSettings::Invariant();
    sv.DecimalSeparator = ',';
    sv.ThousandSeparator = ' ';
    return sv;
}

struct TInputCase {
    const char* Field;     // control and field of the goods window
    const char* Input;     // as typed
    const char* Stored;    // the field's value afterwards as sqlite3 prints it; null: refused
    const char* Caption;   // the field named in the refusal
    bool Whole = false;    // refused as no whole number (else as no number)
    bool Negative = false; // refused as below zero
    // Refused as reading two ways: the message then tells how to type it.
    const char* Ambiguous = nullptr;
};

const std::string kLong(45, 'x'); // PackingMark holds 40

const TInputCase kCases[] = {
    {"Weight", "abc", nullptr, "Vikt"},
    {"Weight", "tolv", nullptr, "Vikt"},
    {"Weight", "0.3", "0.3", nullptr}, // a decimal point is read too, as the documents read it
    {"Weight", "1,5", "1.5", nullptr},
    {"Weight", "", "0.0", nullptr},
    {"Volume", "0.3", "0.3", nullptr},
    {"Volume", " 2,25 ", "2.25", nullptr},
    // Numbers read as the documents read them: blanks and no-break spaces group thousands.
    {"Weight", "1 250", "1250.0", nullptr},
    {"Weight", "1\u00a0250,5", "1250.5", nullptr},
    {"Volume", "12\u202f000", "12000.0", nullptr},
    {"Volume", "-5", nullptr, "Volym", false, true},
    {"Weight", "-0,5", nullptr, "Vikt", false, true},
    {"Items", "-2", nullptr, "Kolliantal", true, true},
    // A point before three digits is a thousands group or a decimal point: not guessed.
    {"Weight", "1.250", nullptr, "Vikt", false, false,
     "\"1.250\" kan läsas på två sätt. Skriv 1250 eller 1,25."},
    {"Volume", "12.500", nullptr, "Volym", false, false,
     "\"12.500\" kan läsas på två sätt. Skriv 12500 eller 12,5."},
    {"Weight", "-1.005", nullptr, "Vikt", false, false,
     "\"-1.005\" kan läsas på två sätt. Skriv -1005 eller -1,005."},
    {"Weight", "12.5", "12.5", nullptr},
    {"Weight", "1.25", "1.25", nullptr},
    {"Weight", "0.250", "0.25", nullptr},
    {"Weight", "1234.567", "1234.567", nullptr},
    {"Items", "abc", nullptr, "Kolliantal", true},
    {"Items", "0.3", nullptr, "Kolliantal", true},
    {"Items", "1,5", nullptr, "Kolliantal", true},
    {"Items", "", "0", nullptr},
    {"Items", "12", "12", nullptr},
    {"PackingMark", "abc", "abc", nullptr},
    {"PackingMark", "0.3", "0.3", nullptr},
    {"PackingMark", "1,5", "1,5", nullptr},
};

} // namespace

TEST_F(RegistersTest, FieldInputsAreRefusedWithTheFieldsNameOrStoredExactly) {
    FDM->FFormat = Swedish();
    for (const TInputCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Field) + " \"" + c.Input + "\"");
        FMessages.clear();
        while (!FDM->tblItems.IsEmpty())
            FDM->tblItems.Delete();
        TfrmPropsItem w(*FDM);
        w.LoadEntry(-1);
        SetText(&w, "ItemType", "Kartong"); // one field filled: the entry is not empty
        SetText(&w, c.Field, c.Input);
        w.btnOkClick();
        if (!c.Stored) {
            EXPECT_NE(w.result(), QDialog::Accepted);
            EXPECT_EQ(FDM->tblItems.RecordCount(), 0);
            ASSERT_EQ(FMessages.size(), 1u);
            const std::string what =
                c.Whole ? "\" är inget heltal. Fältet \"" : "\" är inget tal. Fältet \"";
            if (c.Ambiguous)
                EXPECT_EQ(FMessages[0], c.Ambiguous);
            else if (c.Negative)
                EXPECT_EQ(FMessages[0], "Värdet får inte vara negativt");
            else
                EXPECT_EQ(
                    FMessages[0].rfind("\"" + std::string(c.Input) + what + c.Caption + "\"", 0),
                    0u)
                    << FMessages[0];
            EXPECT_EQ(Text(&w, c.Field), c.Input); // kept as typed
            EXPECT_TRUE(w.findChild<QLineEdit*>(c.Field)->hasFocus() || !w.isVisible());
        } else {
            ASSERT_EQ(w.result(), QDialog::Accepted) << (FMessages.empty() ? "" : FMessages[0]);
            EXPECT_EQ(Sql("Items.dat", std::string("select ") + c.Field + " from Items"),
                      std::string(c.Stored) + "\n");
        }
    }

    // An over-long text cannot be typed in: the field takes what its column holds, and what
    // the field shows is what is stored.
    while (!FDM->tblItems.IsEmpty())
        FDM->tblItems.Delete();
    TfrmPropsItem w(*FDM);
    w.LoadEntry(-1);
    SetText(&w, "PackingMark", kLong);
    EXPECT_EQ(Text(&w, "PackingMark"), std::string(40, 'x'));
    w.btnOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Sql("Items.dat", "select PackingMark from Items"), std::string(40, 'x') + "\n");
}

// Every text field of every edit window takes at most its table column's size.
TEST_F(RegistersTest, TextFieldsTakeAtMostTheirColumnsSize) {
    TfrmPropsSender sender(*FDM);
    TfrmPropsReceiver receiver(*FDM);
    TfrmPropsItem item(*FDM);
    TfrmPropsLabel label(*FDM);
    TfrmPropsAddress address(*FDM);
    TfrmPropsDangerous dangerous(*FDM);
    const std::pair<QWidget*, db::TTable*> windows[] = {
        {&sender, &FDM->tblSenders},    {&receiver, &FDM->tblReceivers},
        {&item, &FDM->tblItems},        {&label, &FDM->tblLabels},
        {&address, &FDM->tblAddresses}, {&dangerous, &FDM->tblWaybillDan}};
    int checked = 0;
    for (auto [window, table] : windows) {
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            const int tag = edit->property("tag").toInt();
            if (tag < 100 || tag > 199 || tag == 101 || tag == 102) continue;
            const db::TField* f = table->FindField(edit->objectName().toStdString());
            ASSERT_NE(f, nullptr) << edit->objectName().toStdString();
            if (f->DataType() != db::TFieldType::ftString) continue;
            EXPECT_EQ(edit->maxLength(), f->Size()) << edit->objectName().toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 25);
}

// A given e-mail address must read name@domain.tld; the goods of a group are each there once.
TEST_F(RegistersTest, MailAddressFormIsChecked) {
    const std::pair<const char*, bool> cases[] = {
        {"bo@example.se", true},     {"bo.ek@post.example.com", true}, {"bo", false},
        {"bo@example", false},       {"@example.se", false},           {"bo@.se", false},
        {"bo ek@example.se", false}, {"bo@@example.se", false},        {"bo@example.", false}};
    for (auto [text, ok] : cases)
        EXPECT_EQ(IsMailAddress(text), ok) << text;
    TfrmPropsAddress w(*FDM);
    w.LoadEntry(-1);
    SetText(&w, "Name", "Bo");
    SetText(&w, "EMail", "bo@example");
    w.btnOkClick();
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(FMessages, std::vector<std::string>{
                             "\"bo@example\" är ingen e-postadress. Skriv den som namn@doman.se."});
    SetText(&w, "EMail", "bo@example.se");
    w.btnOkClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}
