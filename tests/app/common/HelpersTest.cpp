// Path, text, number and date helpers.
#include "app/common/AppHelpers.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "tests/app/AppTestEnv.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace app;
using rtl::CPos;
using rtl::XmlDateTimeToStr;
using rtl::XmlFloatToStr;

// Checks small text, number, date and input field helpers against fixed inputs and results. The
// tests that change the process locale or answer message dialogs put that shared state back
// themselves. Positions from CPos count from 1, and -1 means not found.
TEST(Helpers, ITPDAndCPos) {
    EXPECT_EQ(ITPD("/a/b"), "/a/b/");
    EXPECT_EQ(ITPD("/a/b/"), "/a/b/");
    EXPECT_EQ(ITPD(""), "/");
    EXPECT_EQ(CPos('a', "abc"), 1);
    EXPECT_EQ(CPos('c', "abc"), 3);
    EXPECT_EQ(CPos('x', "abc"), -1);
    EXPECT_EQ(CPos('x', ""), -1);
}

TEST(Helpers, GetFirstWordCutsAtTheFirstCharacter) {
    const struct {
        const char* in;
        const char* word;
        const char* rest;
    } cases[] = {{"a;b;c", "a", "b;c"}, {"abc", "abc", ""}, {";x", "", "x"}, {"", "", ""}};
    // The text is passed by reference and shortened: "a;b;c" returns "a" and leaves "b;c". Without
    // a separator the whole text is the word and nothing is left.
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(GetFirstWord(';', text), c.word) << c.in;
        EXPECT_EQ(text, c.rest) << c.in;
    }
}

TEST(Helpers, XmlNumbersIgnoreTheUserLocale) {
    // The process locale of a Swedish user must not reach the program's files.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "sv_SE.UTF-8");
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.5, "12.5"},
                 {0.1, "0.1"},
                 {0, "0"},
                 {1e20, "1E20"},
                 {1e-5, "1E-5"},
                 {-3.25, "-3.25"},
                 {123456789012345.0, "123456789012345"}};
    for (const auto& c : cases)
        EXPECT_EQ(XmlFloatToStr(c.v), c.text);
    EXPECT_DOUBLE_EQ(rtl::StrToFloatDef("1.5", 0), 1.5);
    // A decimal comma is not read as far as "1"; the whole text counts as invalid and gives the
    // default.
    EXPECT_DOUBLE_EQ(rtl::StrToFloatDef("1,5", 0), 0);
    EXPECT_DOUBLE_EQ(rtl::StrToFloatDef("", 7), 7);
    EXPECT_DOUBLE_EQ(rtl::StrToFloatDef("1E-5", 0), 1e-5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Helpers, XmlDateTimeDropsTheFraction) {
    // Date and time add up because a time is a fraction of a day. The 800 ms are cut, not rounded,
    // so the second stays 09.
    const rtl::TDateTime t = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 7, 9, 800);
    EXPECT_EQ(XmlDateTimeToStr(t), "2024-03-05T14:07:09Z");
    EXPECT_EQ(XmlDateTimeToStr(rtl::EncodeDate(1999, 12, 31)), "1999-12-31T00:00:00Z");
}

TEST(Helpers, CheckEditReportsAnEmptyField) {
    apptest::TMessageLog log;
    const std::vector<std::string>& shown = log.Messages;
    QLineEdit edit;
    edit.setText("   ");
    // True means that the field is empty, and spaces alone count as empty. Only this call shows a
    // message, hence the one entry below.
    EXPECT_TRUE(CheckEdit(&edit));
    edit.setText(" Kalle ");
    EXPECT_FALSE(CheckEdit(&edit));
    log.Restore();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Uppgift saknas");
}

TEST(Helpers, EditToFloatUsesTheUserNumberFormat) {
    QLineEdit edit;
    const char sep = rtl::TFormatSettings::User().DecimalSeparator;
    edit.setText(QString::fromStdString(std::string("2") + sep + "5"));
    EXPECT_DOUBLE_EQ(EditToFloat(&edit), 2.5);
    edit.setText("12a");
    EXPECT_THROW(EditToFloat(&edit), rtl::EConvertError);
}

TEST(Helpers, CmToPix) {
    EXPECT_DOUBLE_EQ(CmToPix(2.54, 96), 1.0);
    // 2.54 cm is one inch, so the result is 600 / 96 = 6.25: a factor relative to 96 dots per
    // inch.
    EXPECT_DOUBLE_EQ(CmToPix(2.54, 600), 6.25);
    EXPECT_DOUBLE_EQ(CmToPix(0, 300), 0);
}

} // namespace
