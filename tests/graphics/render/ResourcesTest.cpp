// Palette swatches: the GIMP palette format, hostile files, and every palette Debian's
// gimp-data ships against a small Python reader of the format.
#include "graphics/render/QvGDIResources.h"

#include "RenderTestUtil.h"
#include "platform/rtl/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using zvtest::FreshDir;

namespace {

// Parses AText into a fresh vector, so no colour carries over from one case to the next. Callers
// that check the messages or the Loaded flag pass AResult; it is filled before the colours are
// returned.
std::vector<uint32_t> Parse(const std::string& AText, TQvSwatchesResult* AResult = nullptr) {
    std::vector<uint32_t> colours;
    TQvSwatchesResult r = ParseSwatches(AText, colours);
    if (AResult) *AResult = r;
    return colours;
}

} // namespace

// Each text must load without any message and give its colours in file order, packed as 0xRRGGBB:
// "68 44 44" becomes 0x442C2C. A palette with a header and no colours still counts as loaded, with
// an empty list.
TEST(Swatches, FormatAsWritten) {
    struct Case {
        const char* text;
        std::vector<uint32_t> colours;
    } cases[] = {
        {"GIMP Palette\nName: x\n#\n255 128 0 Orange\n", {0xFF8000}},
        // three-line header: the first colour is kept
        {"GIMP Palette\nName: Bears\n  8   8   8\tgrey3\n 68 44 44\n", {0x080808, 0x442C2C}},
        {"GIMP Palette\nName: x\nColumns: 4\n#\n   0   0   255   Blue\n", {0x0000FF}},
        // a tab before the name, tabs between fields, CR LF line ends
        {"GIMP Palette\r\n255 255 255\tWhite\r\n1\t2\t3\r\n", {0xFFFFFF, 0x010203}},
        // comments and blank lines anywhere, no name at all
        {"GIMP Palette\n\n# a\n10 20 30\n\n  # b\n40 50 60\n", {0x0A141E, 0x28323C}},
        {"GIMP Palette\nName: only a header\nColumns: 0\n#\n", {}},
        {"\xEF\xBB\xBFGIMP Palette\n1 1 1\n", {0x010101}}, // byte order mark
    };
    for (const Case& c : cases) {
        TQvSwatchesResult r;
        EXPECT_EQ(Parse(c.text, &r), c.colours) << c.text;
        EXPECT_TRUE(r.Loaded) << c.text;
        EXPECT_TRUE(r.Errors.empty()) << c.text << (r.Errors.empty() ? "" : r.Errors[0]);
    }
}

// Each hostile file gives a message and no colour from its bad lines; nothing crashes.
TEST(Swatches, HostilePalettesAreReported) {
    // 10 << 20 is 10,485,760 digits without a break. The cases use it as a whole line, as one
    // channel far beyond any integer type, and as a colour name, where its length must do no harm.
    std::string longLine(10u << 20, '7');
    std::string binary;
    // 131 is odd, so the low byte runs through all 256 values before it repeats. The 4096 bytes
    // hold each value 16 times, NUL and line feed among them.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 131 + 7) & 0xFF);
    struct Case {
        std::string name, text;
        bool loaded;
        std::vector<uint32_t> colours;
        std::string message; // a part of the first message
    } cases[] = {
        {"no header", "255 0 0 Red\n", false, {}, "not a GIMP palette"},
        {"empty file", "", false, {}, "not a GIMP palette"},
        {"300 in a channel", "GIMP Palette\n300 0 0 x\n1 2 3\n", true, {0x010203}, "line 2: red"},
        {"negative", "GIMP Palette\n0 -1 0\n", true, {}, "green channel \"-1\""},
        {"not a number", "GIMP Palette\n0 0 x0\n", true, {}, "blue channel \"x0\""},
        {"decimal point", "GIMP Palette\n0.5 0 0\n", true, {}, "red channel"},
        {"two channels", "GIMP Palette\n10 20\n", true, {}, "three channels"},
        {"10 MB line",
         "GIMP Palette\n" + longLine + "\n4 5 6\n",
         true,
         {0x040506},
         "three channels"},
        {"10 MB channel", "GIMP Palette\n1 " + longLine + " 3\n", true, {}, "...\""},
        {"10 MB name", "GIMP Palette\n1 2 3 " + longLine + "\n", true, {0x010203}, ""},
        {"binary bytes", "GIMP Palette\n" + binary, true, {}, "line "},
        {"binary header", binary, false, {}, "not a GIMP palette"},
    };
    for (const Case& c : cases) {
        TQvSwatchesResult r;
        std::vector<uint32_t> got = Parse(c.text, &r);
        EXPECT_EQ(r.Loaded, c.loaded) << c.name;
        EXPECT_EQ(got, c.colours) << c.name;
        // An empty message means that no error is expected. The continue also keeps the code below
        // from indexing an empty list.
        if (c.message.empty()) {
            EXPECT_TRUE(r.Errors.empty()) << c.name;
            continue;
        }
        // ASSERT rather than EXPECT, since the next check reads Errors[0].
        ASSERT_FALSE(r.Errors.empty()) << c.name;
        EXPECT_NE(r.Errors[0].find(c.message), std::string::npos) << c.name << ": " << r.Errors[0];
        // However bad the file, the report stays bounded: at most 33 messages, each under 200
        // characters.
        EXPECT_LE(r.Errors.size(), 33u) << c.name;
        for (const std::string& m : r.Errors)
            EXPECT_LT(m.size(), 200u) << c.name; // a bad field is quoted only in part
    }
}

// Fills the table from a good file, then tries a missing file, a file with a foreign header and a
// folder. Each must be refused while the two colours loaded first stay in G_QvSwatches.
TEST(Swatches, LoadFromFileKeepsTableOnFailure) {
    fs::path dir = FreshDir("swatches");
    std::string good = (dir / "good.gpl").string(), bad = (dir / "bad.gpl").string();
    rtl::WriteFileAtomic(good, "GIMP Palette\nName: t\n1 2 3 a\n4 5 6 b\n");
    rtl::WriteFileAtomic(bad, "JASC-PAL\n0100\n");
    // The table is global and shared with the other tests here, so it is emptied to make sure the
    // colours checked below come from this load.
    G_QvSwatches.clear();
    TQvSwatchesResult r = LoadSwatches(good);
    EXPECT_TRUE(r.Loaded);
    EXPECT_EQ(G_QvSwatches, (std::vector<uint32_t>{0x010203, 0x040506}));

    r = LoadSwatches((dir / "missing.gpl").string());
    EXPECT_FALSE(r.Loaded);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_NE(r.Errors[0].find("not found"), std::string::npos);
    r = LoadSwatches(bad);
    EXPECT_FALSE(r.Loaded);
    r = LoadSwatches(dir.string()); // a folder
    EXPECT_FALSE(r.Loaded);
    EXPECT_EQ(G_QvSwatches.size(), 2u);
    // FreshDir puts the process id in the name, so later runs would not reuse this folder. A
    // failing ASSERT above returns early and leaves it behind.
    fs::remove_all(dir);
}

// SourceDir falls back to the current folder, so without ZV_SOURCE_DIR this has to run from the
// source root.
TEST(Swatches, ProgramPaletteLoads) {
    G_QvSwatches.clear();
    TQvSwatchesResult r = LoadSwatches(zvtest::SourceDir() + "/resources/inkscape.gpl");
    ASSERT_TRUE(r.Loaded);
    EXPECT_TRUE(r.Errors.empty());
    EXPECT_GT(G_QvSwatches.size(), 100u);
}

// Every palette of Debian's gimp-data: the same colours as the Python reader of the format.
TEST(Swatches, GimpDataPalettesMatchPythonReader) {
    const fs::path dir = "/usr/share/gimp/2.0/palettes";
    // A missing folder skips the test, but a folder with fewer than 40 palettes fails it.
    if (!fs::is_directory(dir)) GTEST_SKIP() << "gimp-data not installed";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".gpl") files.push_back(e.path().string());
    ASSERT_GE(files.size(), 40u);
    std::string cmd =
        "/usr/bin/python3 " + zvtest::SourceDir() + "/tests/graphics/render/gpl_colours.py";
    // All files go to one Python run. The single quotes keep a path with spaces together as one
    // argument.
    for (const std::string& f : files)
        cmd += " '" + f + "'";
    bool ok = false;
    std::istringstream out(zvtest::RunCommand(cmd, &ok));
    ASSERT_TRUE(ok);
    std::string line;
    size_t checked = 0;
    // Each output line holds a path, the number of colours and then that many hex values. The path
    // is read up to the first whitespace.
    while (std::getline(out, line)) {
        std::istringstream fields(line);
        std::string path;
        size_t count = 0;
        fields >> path >> count;
        std::vector<uint32_t> want;
        std::string hex;
        while (fields >> hex)
            want.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
        // The count guards against a line cut short, which would otherwise pass for a shorter
        // palette.
        ASSERT_EQ(want.size(), count) << path;
        // The table is not cleared between files, so the comparison below also proves that a
        // successful load replaces the old colours instead of adding to them.
        TQvSwatchesResult r = LoadSwatches(path);
        EXPECT_TRUE(r.Loaded) << path;
        EXPECT_TRUE(r.Errors.empty()) << path << ": " << (r.Errors.empty() ? "" : r.Errors[0]);
        EXPECT_EQ(G_QvSwatches, want) << path;
        // A fixed value that does not depend on the Python reader: the first colour after this
        // palette's short header must not be lost.
        if (path.ends_with("/Bears.gpl")) {
            ASSERT_FALSE(G_QvSwatches.empty());
            EXPECT_EQ(G_QvSwatches[0], 0x080808u);
        }
        ++checked;
    }
    // Catches palettes the Python reader left out, which the loop alone would not notice.
    EXPECT_EQ(checked, files.size());
}
