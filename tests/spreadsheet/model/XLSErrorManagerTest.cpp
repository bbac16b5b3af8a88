// The error manager: composed texts, counters, list, event, filter and the raise rules.
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

using namespace xls;

TEST(XLSErrorManager, ComposesNumberedTexts) {
    // A number without a text of its own keeps the caller's text after the number. A known number
    // brings its own text, and the caller's text shows only where that text has a place for it, so
    // "abc" is gone from 3005.
    EXPECT_EQ(TXLSErrorManager::GetErrorText("abc", 9999), "9999: abc");
    EXPECT_EQ(TXLSErrorManager::GetErrorText("abc", 3005), "3005: Invalid cell value");
    EXPECT_EQ(TXLSErrorManager::GetErrorText("x", 4027),
              "4027: Table \"x\" is missing end bracket\"");
    EXPECT_EQ(TXLSErrorManager::GetErrorText("f.xlsx", 6001),
              "6001: Filename is missing in f.xlsx");
    EXPECT_EQ(TXLSErrorManager::GetErrorText("Sort", 6004),
              "6004: Sort can not be performed on multiple selected areas");
    // Compares the first 30 characters only: 6 for the number and its separator, 24 of the
    // message.
    EXPECT_EQ(TXLSErrorManager::GetErrorText("", 1003).substr(0, 30),
              "1003: File is encrypted, passw");
}

TEST(XLSErrorManager, FreshManagerCountsHintsAndWarningsAndRaisesErrors) {
    TXLSErrorManager m;
    m.Hint("A1", 7001);
    m.Warning("ZZ", 3004);
    // The counters are cumulative: a warning counts as a hint too, so one hint and one warning
    // give 2 hints.
    EXPECT_EQ(m.HintCount(), 2);
    EXPECT_EQ(m.WarningCount(), 1);
    try {
        // With neither a list nor an event to take it, an error is raised as an exception.
        m.Error("Data", 4016);
        FAIL() << "no exception";
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "E4016: Unknown sheet name \"Data\"");
        EXPECT_EQ(e.Number(), 4016);
    }
    // The number and the count are updated before the throw, so they can still be read after the
    // catch.
    EXPECT_EQ(m.LastError(), 4016);
    EXPECT_EQ(m.ErrorCount(), 1);
}

TEST(XLSErrorManager, ListCollectsErrorsButFatalStillRaisesWithPlainText) {
    TXLSErrorManager m;
    m.SaveToList = true;
    EXPECT_NO_THROW(m.Error("Data", 4016));
    ASSERT_EQ(m.ErrorList().size(), 1u);
    EXPECT_EQ(m.ErrorList()[0].Text, "E4016: Unknown sheet name \"Data\"");
    EXPECT_EQ(m.ErrorList()[0].Number, 4016);
    try {
        m.Fatal("boom", 3008);
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "boom");
        EXPECT_EQ(e.Number(), 3008); // the text stays the caller's, the number still travels
    }
    EXPECT_EQ(m.ErrorList().size(), 2u); // listed before raising
}

TEST(XLSErrorManager, EventAndFilter) {
    TXLSErrorManager m;
    std::vector<std::pair<TXLSErrorLevel, std::string>> seen;
    m.OnError = [&](TXLSErrorManager*, TXLSErrorLevel l, const std::string& t) {
        seen.emplace_back(l, t);
    };
    // A handler is enough to keep errors from raising, and for a fatal too, unlike the list in the
    // test above.
    m.Error("x", 4010);
    m.Debug("dbg"); // filtered by default
    m.Message("msg");
    m.Fatal("f", 3008);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, "E4010: Invalid cell reference");
    EXPECT_EQ(seen[1].first, xelMessage);
    EXPECT_EQ(seen[2].second, "F3008: Image error");
    // A level in the filter is kept from the handler, so with no list either the error raises
    // again.
    m.Filter.Include(xelError);
    EXPECT_THROW(m.Error("x", 4010), EXLSError);
    m.SaveToList = true;
    // The list now takes the filtered error. The handler sees neither of these two, so the only
    // step from 3 to 4 calls is the fatal below.
    EXPECT_NO_THROW(m.Error("x", 4010));
    m.Filter.Include(xelFatal); // fatals ignore the filter
    m.Fatal("f", 1);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(XLSErrorManager, IgnoreRulesCountsAndUserList) {
    TXLSErrorManager m;
    m.SaveToList = true;
    // Number 2001 is dropped altogether: it is neither counted nor listed, though the list is on.
    m.Warning("bad", 2001);
    EXPECT_EQ(m.HintCount(), 0);
    EXPECT_TRUE(m.ErrorList().empty());
    m.IgnoreErrors = true;
    m.Error("x", 4010);
    // Ignored errors leave no trace, not even in the last error number.
    EXPECT_EQ(m.LastError(), 0);
    EXPECT_EQ(m.ErrorCount(), 0);
    m.IgnoreErrors = false;
    m.Warning("w", 3004);
    m.Error("a", 4010);
    m.Error("b", 4011);
    // One warning and two errors: all three count as hints and as warnings, but only the two
    // errors as errors.
    EXPECT_EQ(m.HintCount(), 3);
    EXPECT_EQ(m.WarningCount(), 3);
    EXPECT_EQ(m.ErrorCount(), 2);
    EXPECT_EQ(m.FatalCount(), 0);
    // The default filter that hides debug texts from the handler does not keep them out of the
    // list.
    m.Debug("dbg");
    EXPECT_EQ(m.ErrorList().back().Text, "dbg");
    m.Clear();
    EXPECT_EQ(m.HintCount(), 0);
    // Clearing resets the counters but keeps the last error number, here from the second error.
    EXPECT_EQ(m.LastError(), 4011);

    TXLSErrorList mine;
    m.SaveToList = false;
    // Giving a list switches saving on by itself, and giving null below switches it off again.
    m.SetErrorList(&mine);
    EXPECT_TRUE(m.SaveToList);
    m.Error("c", 4012);
    EXPECT_EQ(mine.size(), 1u);
    m.SetErrorList(nullptr);
    EXPECT_FALSE(m.SaveToList);
    EXPECT_EQ(mine.size(), 1u); // the user's list stays the user's
}
