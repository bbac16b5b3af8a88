// In-memory ini files: round trips, encodings, typed reads, atomic and lazy writes.
#include "platform/rtl/IniFile.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "tests/platform/rtl/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rtl;
using rtl_test::TempDir;

namespace {

// Drives an in-memory ini store through real files in a temporary folder: the file is parsed on
// construction, reads and writes work on the copy in memory, and the disk changes at UpdateFile.
// The modified flag ties these steps together: a write that changes something sets it, a
// successful update clears it, and an update without it leaves the disk alone. File contents are
// written and compared as raw bytes, so the tests pin the exact text on disk as well as what the
// store reads back.
TEST(IniFile, RoundTripOfSettings) {
    TempDir dir;
    std::string path = dir.File("Zorvand.ini");
    {
        TMemIniFile ini(path);
        EXPECT_FALSE(ini.Modified());
        ini.WriteInteger("General", "Zoom", 125);
        ini.WriteInteger("Nummerserie", "Första", 100000);
        ini.WriteInteger("Nummerserie", "Antal", 500);
        ini.WriteInteger("Nummerserie", "Nuvarande", 100017);
        // The value holds a '=' and ends in a blank. A line is split at its first '=', so the
        // former survives the round trip, while the blank at the end is gone from the file.
        ini.WriteString("Database", "Path", "/home/åsa/Mina dokument/a=b ");
        ini.WriteBool("Items", "FontBold", true);
        ini.WriteBool("Utskrift", "EnEtikettPerRad", false);
        EXPECT_TRUE(ini.Modified());
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    // Sections and keys come out in the order they were first written, with one empty line between
    // sections and none after the last. Booleans are stored as 1 and 0.
    EXPECT_EQ(ReadFileBytes(path), "[General]\nZoom=125\n\n"
                                   "[Nummerserie]\nFörsta=100000\nAntal=500\nNuvarande=100017\n\n"
                                   "[Database]\nPath=/home/åsa/Mina dokument/a=b\n\n"
                                   "[Items]\nFontBold=1\n\n[Utskrift]\nEnEtikettPerRad=0\n");
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("general", "ZOOM", 100), 125);
    // Names match without regard to case beyond ASCII too: "FÖRSTA" has to find "Första".
    EXPECT_EQ(ini.ReadInteger("NUMMERSERIE", "FÖRSTA", 0), 100000);
    EXPECT_EQ(ini.ReadInteger("Nummerserie", "antal", 0), 500);
    EXPECT_EQ(ini.ReadInteger("Nummerserie", "Nuvarande", 0), 100017);
    EXPECT_EQ(ini.ReadString("Database", "Path", ""), "/home/åsa/Mina dokument/a=b");
    // Both boolean reads pass the opposite of the stored value as default, so a look-up that
    // missed would fail the check.
    EXPECT_TRUE(ini.ReadBool("Items", "FontBold", false));
    EXPECT_FALSE(ini.ReadBool("Utskrift", "EnEtikettPerRad", true));
    // Rewriting a key in another case keeps the spelling written first.
    ini.WriteInteger("GENERAL", "zoom", 90);
    EXPECT_NE(ini.ToText().find("[General]\nZoom=90\n"), std::string::npos);
}

TEST(IniFile, TypedReadsFallBackToDefaults) {
    TempDir dir;
    WriteFileAtomic(dir.File("SysVar.ini"), "[Mail]\nSMTP_Port=abc\nSendSecurity=Normal\n"
                                            "SendAuth=2\nEmpty=\nPOP3_Port= 995 \n"
                                            "[Logotype]\nHoriz=1,5\nVert=2.5\n");
    TMemIniFile ini(dir.File("SysVar.ini"));
    EXPECT_EQ(ini.ReadInteger("Mail", "SMTP_Port", 25), 25);
    EXPECT_EQ(ini.ReadInteger("Mail", "SendSecurity", 0), 0);
    // The blanks around 995 are dropped before the number is parsed; otherwise the default 110
    // would come back.
    EXPECT_EQ(ini.ReadInteger("Mail", "POP3_Port", 110), 995);
    EXPECT_TRUE(ini.ReadBool("Mail", "SendAuth", false)); // any non-zero integer
    EXPECT_TRUE(ini.ReadBool("Mail", "Missing", true));
    EXPECT_EQ(ini.ReadString("Mail", "Empty", "def"), ""); // present but empty
    EXPECT_EQ(ini.ReadString("Nope", "Empty", "def"), "def");
    ini.FormatSettings = TFormatSettings::FromLocale("sv_SE.UTF-8");
    EXPECT_EQ(ini.ReadFloat("Logotype", "Horiz", 1.0), 1.5);
    EXPECT_EQ(ini.ReadFloat("Logotype", "Vert", 1.0), 1.0); // '.' is no decimal in Swedish
    ini.WriteFloat("Logotype", "Width", 2.25);
    EXPECT_EQ(ini.ReadString("Logotype", "Width", ""), "2,25");
    // The settings apply at the moment of each call, not to text already stored. "2,25" would not
    // parse with a dot as separator, so the value is written again before it is read.
    ini.FormatSettings = TFormatSettings::Invariant();
    ini.WriteFloat("Logotype", "Width", 2.25);
    EXPECT_EQ(ini.ReadFloat("Logotype", "Width", 0), 2.25);
    TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 250);
    ini.WriteDateTime("App", "Last", dt);
    // Date and time are stored in a fixed form with milliseconds, whatever FormatSettings says
    // about the decimal separator.
    EXPECT_EQ(ini.ReadString("App", "Last", ""), "2024-03-05 14:07:09.250");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("App", "Last", 0), dt);
    ini.WriteString("App", "Day", "2024-03-05");
    // A date without a time reads as midnight of that day.
    EXPECT_EQ(ini.ReadDateTime("App", "Day", 0), EncodeDate(2024, 3, 5));
    // "abc" is no date, so the default comes back, even one that is negative.
    EXPECT_EQ(ini.ReadDateTime("Mail", "SMTP_Port", -1), -1);
}

TEST(IniFile, Windows1252FileAndByteOrderMark) {
    TempDir dir;
    // The bytes F6, E4 and 80 are ö, ä and € in Windows-1252 and do not form valid UTF-8 here,
    // which is what lets the loader tell the two encodings apart.
    WriteFileAtomic(dir.File("old.ini"),
                    "[Nummerserie]\r\nF\xF6rsta=7\r\n[Sender]\r\nCity=G\xE4vle \x80\r\n");
    TMemIniFile ini(dir.File("old.ini"));
    EXPECT_EQ(ini.ReadInteger("Nummerserie", "Första", 0), 7);
    EXPECT_EQ(ini.ReadString("Sender", "City", ""), "Gävle €");
    ini.WriteString("Sender", "Zip", "80320");
    ini.UpdateFile(); // written back as UTF-8
    EXPECT_EQ(ReadFileBytes(dir.File("old.ini")),
              "[Nummerserie]\nFörsta=7\n\n[Sender]\nCity=Gävle €\nZip=80320\n");

    // The three bytes of the UTF-8 mark must be skipped. Left in front of the '[', they would hide
    // the section header and the read would give 0.
    WriteFileAtomic(dir.File("bom.ini"), "\xEF\xBB\xBF[General]\nZoom=80\n");
    EXPECT_EQ(TMemIniFile(dir.File("bom.ini")).ReadInteger("General", "Zoom", 0), 80);
}

TEST(IniFile, SectionsKeysAndKeptLines) {
    TempDir dir;
    WriteFileAtomic(dir.File("a.ini"), "; top comment\n[PrintPages]\n Sida 1 = 1 \n"
                                       "not a key\n;Sida 2=0\n[printpages]\nSida 3=0\n[Other]\n");
    TMemIniFile ini(dir.File("a.ini"));
    TStringList list;
    ini.ReadSections(list);
    // The second header, [printpages], differs only in case, so its keys join the first section
    // and the first spelling is the one listed.
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"PrintPages", "Other"}));
    ini.ReadSection("PRINTPAGES", list);
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Sida 1", "Sida 3"}));
    ini.ReadSectionValues("PrintPages", list);
    // Blanks around the key and around the value are stripped, while the one inside "Sida 1"
    // stays.
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Sida 1=1", "Sida 3=0"}));
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_FALSE(ini.SectionExists(""));
    EXPECT_TRUE(ini.ValueExists("PrintPages", "sida 3"));
    EXPECT_FALSE(ini.ValueExists("PrintPages", "Sida 2"));
    EXPECT_FALSE(ini.Modified());

    ini.DeleteKey("PrintPages", "Sida 3");
    ini.EraseSection("Other");
    EXPECT_TRUE(ini.Modified());
    // Lines that are neither header nor key are kept in their place: the comment above the first
    // section, the stray text and the commented-out key. Only the deleted key and the erased
    // section are gone.
    EXPECT_EQ(ini.ToText(), "; top comment\n\n[PrintPages]\nSida 1=1\nnot a key\n;Sida 2=0\n");

    // These names could not be read back as written: a ']' ends the header early, a '=' moves the
    // split between key and value, an empty key has no name, and "[B]" would look like a header.
    EXPECT_THROW(ini.WriteString("A]", "k", "v"), Exception);
    EXPECT_THROW(ini.WriteString("A", "k=1", "v"), Exception);
    EXPECT_THROW(ini.WriteString("A", "", "v"), Exception);
    EXPECT_THROW(ini.WriteString("A", "[B]", "v"), Exception);
    // A line break in a value cannot start a new key.
    ini.WriteString("Sender", "Address", "Storgatan 1\n[Mail]\r\nSendPassword=x");
    TMemIniFile back(dir.File("a.ini"));
    ini.UpdateFile();
    TMemIniFile reread(dir.File("a.ini"));
    // Each line break character turns into one blank, so "\n" leaves one and "\r\n" leaves two.
    EXPECT_EQ(reread.ReadString("Sender", "Address", ""), "Storgatan 1 [Mail]  SendPassword=x");
    EXPECT_FALSE(reread.ValueExists("Mail", "SendPassword"));
}

TEST(IniFile, WritesOnlyWhenChanged) {
    TempDir dir;
    std::string path = dir.File("b.ini");
    WriteFileAtomic(path, "[General]\r\nZoom=100\r\n");
    TMemIniFile ini(path);
    // Writing the value already there is no change, so the flag stays clear.
    ini.WriteInteger("General", "Zoom", 100);
    EXPECT_FALSE(ini.Modified());
    ini.UpdateFile();
    // The CRLF line ends prove that no write took place, since a rewrite would have produced plain
    // LF.
    EXPECT_EQ(ReadFileBytes(path), "[General]\r\nZoom=100\r\n"); // untouched
    TMemIniFile missing(dir.File("none.ini"));
    missing.UpdateFile();
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
}

TEST(IniFile, FailedWriteThrowsAndKeepsOldFile) {
    TempDir dir;
    std::string path = dir.File("SysVar.ini");
    WriteFileAtomic(path, "[General]\nZoom=100\n");
    TMemIniFile ini(path);
    ini.WriteInteger("General", "Zoom", 50);
    // The file's place is taken by a folder: the write must fail (root or not).
    std::filesystem::rename(path, dir.File("keep.ini"));
    std::filesystem::create_directory(path);
    WriteFileAtomic(path + "/inside", "x");
    EXPECT_THROW(ini.UpdateFile(), Exception);
    // A failed update must leave the flag set, or the later retry would find nothing to write and
    // lose the change.
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ReadFileBytes(path + "/inside"), "x");
    // A read-only folder, where permissions apply.
    std::filesystem::remove_all(path);
    std::filesystem::rename(dir.File("keep.ini"), path);
    // Permission bits do not stop root, so this part runs only for other users.
    if (geteuid() != 0) {
        // The folder loses its write permission but the file keeps its own. The throw therefore
        // shows that an update needs to create an entry in the folder rather than write straight
        // into the old file.
        chmod(dir.Path().c_str(), 0555);
        EXPECT_THROW(ini.UpdateFile(), Exception);
        chmod(dir.Path().c_str(), 0755);
    }
    EXPECT_EQ(ReadFileBytes(path), "[General]\nZoom=100\n");
    // The same object retries once the folder is writable again, and the pending value 50 reaches
    // the disk.
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(path).ReadInteger("General", "Zoom", 0), 50);
}

// Look-ups go through an index: a file of 100,000 sections (and a section of 100,000 keys)
// loads, answers and writes back in a blink instead of in minutes; duplicates keep the first.
TEST(IniFile, ManySectionsAndKeysAreIndexed) {
    TempDir dir;
    const int n = 100000;
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "[S" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
    text += "[Big]\n";
    for (int i = 0; i < n; ++i)
        text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // This section repeats [S5] in another case. Its "key" loses to the Key=5 already there, but
    // "Other" is new and joins the first section.
    text += "[s5]\nkey=dup\nOther=1\n";
    WriteFileAtomic(dir.File("many.ini"), text);
    TMemIniFile ini(dir.File("many.ini"));
    EXPECT_EQ(ini.ReadInteger("S99999", "Key", -1), 99999);
    EXPECT_EQ(ini.ReadInteger("big", "k99999", -1), 99999);
    EXPECT_EQ(ini.ReadString("S5", "KEY", ""), "5"); // the first one wins
    EXPECT_EQ(ini.ReadString("S5", "Other", ""), "1");
    for (int i = 0; i < n; ++i)
        ini.WriteInteger("New" + std::to_string(i), "Key", i);
    // Removing the first section and the first key of the large one may shift what follows, so the
    // neighbours S1 and K1 are looked up afterwards to show that the index still points at the
    // right entries.
    ini.EraseSection("S0");
    ini.DeleteKey("Big", "K0");
    EXPECT_FALSE(ini.SectionExists("S0"));
    EXPECT_EQ(ini.ReadInteger("S1", "Key", -1), 1);
    EXPECT_EQ(ini.ReadInteger("Big", "K1", -1), 1);
    EXPECT_FALSE(ini.ValueExists("Big", "K0"));
    ini.UpdateFile();
    TMemIniFile back(dir.File("many.ini"));
    EXPECT_EQ(back.ReadInteger("New99999", "Key", -1), 99999);
    EXPECT_EQ(back.ReadInteger("S99999", "Key", -1), 99999);
}

} // namespace
