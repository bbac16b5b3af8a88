// Settings folders, ReadSysvar and the check-list value of TMyIniFile.
#include "app/common/FreightLang.h"
#include "app/settings/MyIniFile.h"
#include "app/settings/SysVar.h"
#include "tests/app/AppTestEnv.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using apptest::TTempHome;
using apptest::WriteText;

// Checks how settings files become global variables, how the marks of a check list are packed into
// one ini string, and how typed keys and failed writes behave. The ReadSysvar tests put files in a
// temporary home, call ReadSysvar and compare the globals. Those globals outlive the call, so a
// test that reads several files in turn depends on the order of its steps. The check-list tests
// first try the text format alone and then send it through a list box and a file.
TEST(ReadSysvar, WithoutFilesTheDataFolderIsTheSettingsFolder) {
    TTempHome home;
    EXPECT_EQ(ProgSysVarPath, home.DataFolder());
    ReadSysvar();
    EXPECT_EQ(ProgDataPath, home.DataFolder());
    EXPECT_EQ(ProgDocPath, ProgDataPath);
    EXPECT_EQ(SYSVAR_Mail_SendPort, 25);
    EXPECT_EQ(SYSVAR_Mail_SendSecurity, 0);
    EXPECT_EQ(SYSVAR_Mail_ReceivePort, 110);
    EXPECT_FALSE(SYSVAR_Mail_SendAuth);
    EXPECT_EQ(G_CurrLang, qflSVE);
}

TEST(ReadSysvar, DatabasePathGetsOneTrailingDelimiter) {
    TTempHome home;
    const std::string other = home.Path() + "annan";
    // The same folder is stored without and with its slash, and both must give a path that ends in
    // exactly one.
    for (const std::string& stored : {other, other + "/"}) {
        WriteText(ProgSysVarPath + "ZorvLocal.ini", "[Database]\nPath=" + stored + "\n");
        ReadSysvar();
        EXPECT_EQ(ProgDataPath, other + "/") << stored;
        EXPECT_EQ(ProgDocPath, ProgDataPath);
    }
    // An empty value is no folder: the settings folder stays the data folder.
    WriteText(ProgSysVarPath + "ZorvLocal.ini", "[database]\npath=\n");
    ReadSysvar();
    EXPECT_EQ(ProgDataPath, home.DataFolder());
}

TEST(ReadSysvar, MailValuesAndLanguage) {
    TTempHome home;
    WriteText(ProgSysVarPath + "SysVar.ini", "[Mail]\nSenderName=Åkeri AB\nSMTP_Port=abc\n"
                                             "SendSecurity=2\nSendAuth=1\nPOP3_Port=995\n"
                                             "SendPassword=hemligt\n"
                                             "[International]\nLanguage=0\n");
    ReadSysvar();
    EXPECT_EQ(SYSVAR_Mail_SenderName, "Åkeri AB");
    // "abc" is no number, so the port falls back to 25, the same value as with no file at all.
    EXPECT_EQ(SYSVAR_Mail_SendPort, 25);
    EXPECT_EQ(SYSVAR_Mail_SendSecurity, 2);
    EXPECT_TRUE(SYSVAR_Mail_SendAuth);
    EXPECT_EQ(SYSVAR_Mail_ReceivePort, 995);
    EXPECT_EQ(SYSVAR_Mail_SendPassword, ""); // passwords are not taken from settings files
    EXPECT_EQ(G_CurrLang, qflENG);

    // 1 and -1 choose Swedish and 0 English. The unknown number 7 is tried from both languages to
    // show that it leaves the current one alone, while the text "x" turns English into Swedish.
    const struct {
        const char* value;
        TQvFreightLang start;
        TQvFreightLang expected;
    } cases[] = {
        {"1", qflENG, qflSVE}, {"-1", qflENG, qflSVE}, {"0", qflSVE, qflENG},
        {"7", qflSVE, qflSVE}, {"7", qflENG, qflENG},  {"x", qflENG, qflSVE},
    };
    for (const auto& c : cases) {
        WriteText(ProgSysVarPath + "SysVar.ini",
                  std::string("[International]\nLanguage=") + c.value + "\n");
        // Set anew for every row, since the rows with 7 keep whatever language was there before
        // the read.
        G_CurrLang = c.start;
        ReadSysvar();
        EXPECT_EQ(G_CurrLang, c.expected) << c.value;
    }
}

TEST(CheckListText, WritesIndexAndMarkOfEveryItem) {
    EXPECT_EQ(CheckListText({true, false, true}), "0:1;1:0;2:1;");
    EXPECT_EQ(CheckListText({}), "");
}

TEST(CheckListText, ApplySkipsBadPieces) {
    std::vector<bool> marks(5, true);
    // From five set marks only index 1 changes. Index 7 is out of range, "x" is no index, "yes" is
    // no mark, the empty piece is passed over, and 4:1 sets a mark that is already set.
    ApplyCheckListText("1:0;7:1;x:1;3:yes;;4:1", marks);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, true, true}));
    std::vector<bool> none(3, false);
    // A negative index, a piece without a mark and a piece with two colons are all skipped, which
    // leaves 1:1 as the one that counts.
    ApplyCheckListText("-1:1;2;0:1:1;1:1", none);
    EXPECT_EQ(none, (std::vector<bool>{false, true, false}));
}

TEST(TMyIniFile, CheckListBoxRoundTripThroughTheFile) {
    TTempHome home;
    const std::string file = home.Path() + "t.ini";
    QListWidget list;
    for (const char* t : {"a", "b", "c"}) {
        // Giving the list as parent both appends the item and hands its ownership to the list.
        auto* item = new QListWidgetItem(t, &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    list.item(1)->setCheckState(Qt::Unchecked);
    {
        TMyIniFile ini(file);
        ini.WriteCheckListBox(&list, "EMail", "IncludePages");
        ini.UpdateFile();
    }
    EXPECT_NE(apptest::ReadText(file).find("IncludePages=0:1;1:0;2:1;"), std::string::npos);
    // Clears every mark first, so the checks below can only come from the file.
    for (int i = 0; i < 3; ++i)
        list.item(i)->setCheckState(Qt::Unchecked);
    // Section and key are written here in lower case to show that the lookup ignores case.
    TMyIniFile(file).ReadCheckListBox(&list, "email", "includepages", true);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(2)->checkState(), Qt::Checked);

    QListWidget empty;
    TMyIniFile ini(file);
    ini.WriteCheckListBox(&empty, "EMail", "IncludePages");
    // The default "x" tells an empty value from a missing key: an empty list stores "" over the
    // earlier marks.
    EXPECT_EQ(ini.ReadString("EMail", "IncludePages", "x"), "");
}

TEST(TMyIniFile, TypedKeysUseTheirDefaults) {
    TTempHome home;
    // This file is never made, so every value below is the default that its key carries.
    TMyIniFile ini(home.Path() + "none.ini");
    EXPECT_EQ(ini.Read(SysVarIni::DocLast), 1);
    EXPECT_TRUE(ini.Read(SysVarIni::DocSeekGoods));
    EXPECT_EQ(ini.Read(UserDocIni::DocFilename), "QvDeliveryNote.svg");
    EXPECT_EQ(ini.Read(UserDocIni::NumberCurrent), 1000);
    EXPECT_EQ(ini.Read(CMRIni::LanguageCol4), 5);
    EXPECT_DOUBLE_EQ(ini.Read(IniLogotype::Width), 2.0);
    EXPECT_EQ(ini.Read(PrintSettingsIni::DocumentCopies), 1);
}

TEST(TMyIniFile, FailedWriteIsReported) {
    TTempHome home;
    // A folder that is a file cannot take the new ini file, not even for root.
    WriteText(home.Path() + "fil", "x");
    TMyIniFile ini(home.Path() + "fil/SysVar.ini");
    ini.Write(SysVarIni::DocLast, 3);
    // The error belongs to UpdateFile; the Write before it must pass without throwing.
    EXPECT_THROW(ini.UpdateFile(), std::exception);
    EXPECT_EQ(apptest::ReadText(home.Path() + "fil"), "x");
}

} // namespace
