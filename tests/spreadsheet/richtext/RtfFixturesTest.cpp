// RTF from other producers (LibreOffice, pandoc, hand-written code-page and Unicode cases):
// the dump tool's text against LibreOffice's own text export, the runs against tables of
// expected formatting, and what the writer makes of them judged by LibreOffice and unrtf.
#include "spreadsheet/richtext/RTFReader.h"
#include "tests/spreadsheet/richtext/RtfTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// Puts RTF fixtures through the reader and writer and holds the results against stored text,
// tables of expected formatting and the output of other programs. A fixture reaches the reader in
// two ways: DumpText runs the built dump tool in a shell, while LoadFixture reads in-process,
// after which rtftest::Save can write the document again for a second reading, LibreOffice or
// unrtf. Folders come from ZV_SOURCE_DIR and ZV_BINARY_DIR, with the current folder as the
// fallback. Each name in this list needs both an .rtf and a .txt file.
const char* const kFixtures[] = {"lo-odt", "lo-html", "pandoc-html", "pandoc-odt", "cp1251", "uc"};

std::string SourceDir() {
    const char* dir = std::getenv("ZV_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string Fixture(const std::string& AName) {
    return SourceDir() + "/tests/fixtures/richtext/" + AName;
}

// A file that cannot be opened gives an empty string and no error, so a missing fixture shows up
// later, in the comparison. Binary mode keeps the line ends as stored.
std::string ReadFile(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command; its standard output, and its exit code in ACode.
std::string RunCommand(const std::string& ACommand, int& ACode) {
    std::string out;
    FILE* p = popen(ACommand.c_str(), "r");
    if (!p) {
        ACode = -1;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    // pclose returns the wait status, not the bare exit code: on Linux a command that exits with 1
    // gives 256. Callers therefore compare it with 0 and nothing else.
    ACode = pclose(p);
    return out;
}

// "command -v" is built into the shell that popen starts, so the tool itself is not run.
bool HaveTool(const char* AName) {
    int code = 0;
    RunCommand(std::string("command -v ") + AName + " >/dev/null 2>&1", code);
    return code == 0;
}

// The text part of the dump tool's output (up to its runs).
std::string DumpText(const std::string& APath) {
    const char* bin = std::getenv("ZV_BINARY_DIR");
    int code = 0;
    std::string out =
        RunCommand(std::string(bin ? bin : ".") + "/tools/rtfdump/rtfdump '" + APath + "'", code);
    EXPECT_EQ(code, 0) << APath;
    // Without the marker find returns npos, and substr then keeps the whole output.
    return out.substr(0, out.find("--- runs\n"));
}

// A failed read is recorded but does not stop the test: ASSERT_EQ returns void and cannot stand in
// a function with a result. The pointer returned is the caller's own document.
TQVRLogDocEditor* LoadFixture(TQVRLogDocEditor& ADoc, const std::string& AName) {
    EXPECT_EQ(rtftest::Load(ADoc, ReadFile(Fixture(AName + ".rtf"))), 0) << AName;
    return &ADoc;
}

// A temporary folder, removed with the object.
struct TTempDir {
    fs::path Path;
    TTempDir() {
        std::string pattern = (fs::temp_directory_path() / "zv-rtf-XXXXXX").string();
        // mkdtemp writes the folder's final name over the six X characters, so it needs the
        // string's own writable buffer.
        Path = mkdtemp(pattern.data());
    }
    ~TTempDir() { fs::remove_all(Path); }
};

// LibreOffice converts every file to the filter's format in one run (its start-up is slow).
bool Convert(const TTempDir& ADir, const std::string& AFilter,
             const std::vector<std::string>& AFiles) {
    // The cd lets the bare file names and "out" resolve inside the temporary folder. A profile of
    // its own keeps the run apart from the user's LibreOffice and goes away with the folder. The
    // filter is quoted because its name can hold blanks and parentheses.
    std::string command = "cd '" + ADir.Path.string() +
                          "' && soffice --headless "
                          "-env:UserInstallation=file://" +
                          (ADir.Path / "profile").string() + " --convert-to '" + AFilter +
                          "' --outdir out";
    for (const std::string& f : AFiles)
        command += " '" + f + "'";
    command += " >/dev/null 2>&1";
    int code = 0;
    RunCommand(command, code);
    return code == 0;
}

// True tells the caller to skip; GTEST_SKIP has to stand in the test body, since it returns from
// the function it is in. With CI set the failure added here remains, so the test counts as failed
// although it then skips.
bool SkipWithout(const char* ATool) {
    if (HaveTool(ATool)) return false;
    if (std::getenv("CI"))
        ADD_FAILURE() << ATool << " is missing (scripts/packages.txt installs it)";
    return true;
}

} // namespace

TEST(RtfFixtures, DumpTextIsLibreOfficesTextLineForLine) {
    for (const char* name : kFixtures)
        EXPECT_EQ(DumpText(Fixture(std::string(name) + ".rtf")),
                  ReadFile(Fixture(std::string(name) + ".txt")))
            << name;
}

// The typographic symbols, list labels and a footnote mark of symbols.rtf, line by line as
// LibreOffice's text of it, in both readers. LibreOffice indents list labels and writes a tab
// as a blank, so blanks are compared collapsed; "ldblquote" and "rdblquote" stay the straight
// quote where LibreOffice curls them.
TEST(RtfFixtures, SymbolsAsLibreOfficeReadsThem) {
    // Blanks and tabs at the start go, a row of them inside becomes one blank, and lines left
    // empty are dropped: "\t1.\t First " becomes "1. First". A no-break space is the bytes C2 A0,
    // so it passes untouched and the "nbsp" row can still find it.
    auto lines = [](const std::string& AText) {
        std::vector<std::string> out;
        std::istringstream in(AText);
        for (std::string line; std::getline(in, line);) {
            std::string collapsed;
            for (char c : line)
                if (c != ' ' && c != '\t')
                    collapsed += c;
                else if (!collapsed.empty() && collapsed.back() != ' ')
                    collapsed += ' ';
            while (!collapsed.empty() && collapsed.back() == ' ')
                collapsed.pop_back();
            if (!collapsed.empty()) out.push_back(collapsed);
        }
        return out;
    };
    std::vector<std::string> want = lines(ReadFile(Fixture("symbols.txt")));
    // Each curly quote is three bytes in UTF-8 and becomes one straight quote. The search restarts
    // from the beginning and ends because the replacement holds no curly quote.
    for (std::string& line : want)
        for (const char* curly : {"\xE2\x80\x9C", "\xE2\x80\x9D"})
            for (std::size_t at; (at = line.find(curly)) != std::string::npos;)
                line.replace(at, 3, "\"");
    // What each line must hold, so that a fixture made again cannot silently lose a case.
    const std::pair<const char*, const char*> table[] = {
        {"rquote", "Kim\xE2\x80\x99s pall"},
        {"lquote", "\xE2\x80\x98x\xE2\x80\x99"},
        {"endash", "3 \xE2\x80\x93 4 st"},
        {"emdash", "a\xE2\x80\x94"
                   "b"},
        {"bullet", "\xE2\x80\xA2 item"},
        {"nbsp", "10\xC2\xA0kg"},
        {"nbhyphen", "SE\xE2\x80\x91"
                     "123"},
        {"dblquote", "\"Q\""},
        {"1.", "1. First"},
        {"2.", "2. Second"},
        {"\xE2\x80\xA2", "\xE2\x80\xA2 Dotted"},
        {"note", "note1 end"},
    };
    // Row i describes line i, so the counts must agree before the loop below indexes the table by
    // line number.
    ASSERT_EQ(want.size(), std::size(table));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NE(want[i].find(table[i].second), std::string::npos) << table[i].first;

    EXPECT_EQ(lines(DumpText(Fixture("symbols.rtf"))), want);
    smallrtf::TRTFReader small;
    small.LoadFromFile(Fixture("symbols.rtf"));
    EXPECT_EQ(lines(small.Text()), want);
}

TEST(RtfFixtures, RunsCarryTheirFormatting) {
    struct Expect {
        const char* Fixture;
        const char* Text; // the run whose text begins so
        bool Bold, Italic;
        double Size;
        // Red is in the high byte here (0xFF0000), unlike the small reader's ColorTable, where it
        // is in the low byte.
        uint32_t Color;
    };
    const Expect table[] = {
        {"lo-odt", "bold", true, false, 12, 0},
        {"lo-odt", "italic", false, true, 12, 0},
        {"lo-odt", "red", false, false, 12, 0xFF0000},
        {"lo-odt", "small", false, false, 10.5, 0},
        {"lo-odt", "N2", false, false, 12, 0},
        {"lo-html", "bold", true, false, 12, 0},
        {"lo-html", "red", false, false, 12, 0xFF0000},
        {"lo-html", "small", false, false, 10.5, 0},
        // pandoc sets no size: the text has the master's.
        {"pandoc-html", "bold", true, false, 10, 0},
        {"pandoc-html", "italic", false, true, 10, 0},
        {"pandoc-odt", "strike", false, false, 10, 0},
        {"cp1251", "red", false, false, 10, 0xFF0000},
        {"cp1251", "café", false, false, 10, 0x0000FF},
        {"cp1251", " Ж", false, false, 10, 0x008040},
    };
    for (const Expect& e : table) {
        TQVRLogDocEditor doc;
        LoadFixture(doc, e.Fixture);
        const TQVRCharRun* found = nullptr;
        for (const TQVRCharRun* run : rtftest::Runs(doc))
            if (run->FText.rfind(e.Text, 0) == 0) {
                found = run;
                break;
            }
        ASSERT_NE(found, nullptr) << e.Fixture << ": " << e.Text;
        const TQVRCHP& chp = rtftest::Chp(doc, *found);
        EXPECT_EQ(chp.GetBold(), e.Bold) << e.Fixture << ": " << e.Text;
        EXPECT_EQ(chp.GetItalic(), e.Italic) << e.Fixture << ": " << e.Text;
        // Exact comparison works because RTF sizes are whole half points: \fs21 is 10.5, which a
        // double holds exactly.
        EXPECT_EQ(chp.GetSize(), e.Size) << e.Fixture << ": " << e.Text;
        EXPECT_EQ(chp.GetColor(), e.Color) << e.Fixture << ": " << e.Text;
    }
    // Sub- and superscript, underline, strike-through, links and tables of the word processor.
    TQVRLogDocEditor doc;
    LoadFixture(doc, "lo-odt");
    // The fragments below follow the line format of DescribeRuns, including the six decimals
    // std::to_string gives a double, and must change with it.
    const std::string runs = rtftest::DescribeRuns(doc);
    EXPECT_NE(runs.find("ss2 12.000000 0 Liberation Serif [2]"), std::string::npos) << runs;
    EXPECT_NE(runs.find("ss1 12.000000 0 Liberation Serif [2]"), std::string::npos);
    EXPECT_NE(runs.find("u1 s0 ss0 12.000000 0 Liberation Serif [underline]"), std::string::npos);
    EXPECT_NE(runs.find("s1 ss0 12.000000 0 Liberation Serif [strike]"), std::string::npos);
    EXPECT_NE(runs.find("-> https://example.com/a?b=1 [link]"), std::string::npos);
    EXPECT_EQ(doc.FParas->GetPara(0)->FPAPX->GetAlignment(), qvptaLeft);
    // Rows and cells count from zero: the nested table is in the third row's second cell.
    const TQVRTable* nested =
        doc.FParas->GetTable(1)->GetItems(2)->GetCells(1)->FParas->GetTable(0);
    EXPECT_EQ(nested->GetItems(0)->Count(), 2);
}

TEST(RtfFixtures, ReadWriteReadKeepsEveryFixture) {
    for (const char* name : kFixtures) {
        TQVRLogDocEditor first, second;
        LoadFixture(first, name);
        const std::string written = rtftest::Save(first);
        ASSERT_EQ(rtftest::Load(second, written), 0) << name;
        EXPECT_EQ(second.GetPLainText(), first.GetPLainText()) << name;
        EXPECT_EQ(rtftest::DescribeRuns(second), rtftest::DescribeRuns(first)) << name;
        // Counts top-level items, a table being one. Runs are collected straight through tables,
        // so a table split in two would not show in the comparison above.
        EXPECT_EQ(second.FParas->Count(), first.FParas->Count()) << name;
        // Needs its own check, as two texts with the same stray NUL would compare equal.
        EXPECT_EQ(second.GetPLainText().find('\0'), std::string::npos) << name;
    }
}

TEST(RtfFixtures, LibreOfficeReadsTheWrittenRtfAlike) {
    if (SkipWithout("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    TTempDir dir;
    std::vector<std::string> files;
    for (const char* name : kFixtures) {
        TQVRLogDocEditor doc;
        LoadFixture(doc, name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LibreOffice opens it.
        std::ofstream(dir.Path / (std::string(name) + ".rtf"), std::ios::binary)
            << rtftest::Save(doc);
        files.push_back(std::string(name) + ".rtf");
    }
    // The part before the first colon is the output extension, hence out/lo-odt.txt for
    // lo-odt.rtf.
    ASSERT_TRUE(Convert(dir, "txt:Text (encoded):UTF8", files));
    for (const char* name : kFixtures) {
        std::string text = ReadFile((dir.Path / "out" / (std::string(name) + ".txt")).string());
        // Drops the UTF-8 byte order mark if the export wrote one; the stored text is compared as
        // it is.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        EXPECT_EQ(text, ReadFile(Fixture(std::string(name) + ".txt"))) << name;
    }
    ASSERT_TRUE(Convert(dir, "html:XHTML Writer File:UTF8", {"lo-odt.rtf"}));
    const std::string html = ReadFile((dir.Path / "out" / "lo-odt.html").string());
    // (The export writes no strike-through, from its own RTF neither.)
    for (const char* part :
         {"font-weight:bold", "font-style:italic", "#ff0000", "10.5pt", "vertical-align:super",
          "vertical-align:sub", "href=\"https://example.com/a?b=1\"", ">N2<"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    std::size_t rows = 0, tables = 0;
    for (std::size_t at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1))
        ++rows;
    for (std::size_t at = html.find("<table"); at != std::string::npos;
         at = html.find("<table", at + 1))
        ++tables;
    EXPECT_EQ(rows, 4u) << "two rows, the outer row and the nested one";
    EXPECT_EQ(tables, 2u) << "the outer tables (adjacent, so one) and the nested one";
}

TEST(RtfFixtures, UnrtfShowsTheFormattingAndNoStrayText) {
    if (SkipWithout("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    TTempDir dir;
    TQVRLogDocEditor doc;
    LoadFixture(doc, "lo-odt");
    const std::string path = (dir.Path / "lo-odt.rtf").string();
    std::ofstream(path, std::ios::binary) << rtftest::Save(doc);
    int code = 0;
    const std::string raw = RunCommand("unrtf --html '" + path + "' 2>/dev/null", code);
    EXPECT_EQ(code, 0);
    // unrtf wraps every run in font tags; without them the formatting tags hold the text.
    std::string html;
    for (std::size_t at = 0; at < raw.size();) {
        // Drops the tags but keeps what they enclose: "<b><font size=3>bold</font></b>" becomes
        // "<b>bold</b>". Near the end compare looks at fewer characters, which simply do not
        // match.
        if (raw.compare(at, 5, "<font") == 0 || raw.compare(at, 7, "</font>") == 0) {
            at = raw.find('>', at) + 1;
            continue;
        }
        html += raw[at++];
    }
    // A part whose second character is 'f' is the font tag, which has to be sought in raw because
    // html has lost those tags.
    for (const char* part :
         {"<b>bold</b>", "<i>italic</i>", "<u>underline</u>", "<s>strike</s>", "<sup>2</sup>",
          "<sub>2</sub>", "<font color=\"#ff0000\">", "<table", "<td>A1</td>", "N1N2"})
        EXPECT_NE((part[1] == 'f' ? raw : html).find(part), std::string::npos) << part << "\n"
                                                                               << html;
    // Looks for control data that leaked into the text, such as a field instruction, a backslash
    // or a font table entry, recognised by its closing semicolon.
    const std::string body = html.substr(html.find("<body"));
    for (const char* stray : {"Tabulon", "HYPERLINK", "Arial;", "Liberation Serif;", "\\"})
        EXPECT_EQ(body.find(stray), std::string::npos) << stray << "\n" << body;
}
