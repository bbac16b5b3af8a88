/*
 * Checks a tree of named, typed parameters: lookup by dotted path, reordering, conversion between
 * types, change events, and saving to and loading from XML. Most tests build their own set with
 * Fill, but ParamBool without a set reads the shared G_Params, so a test that changes that one has
 * to put it back. The file tests work in a temporary folder and read the result through shell
 * commands, so they need xmllint and cat.
 */
#include "graphics/editor/QvGDISettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Editing{ObjectSize, Grid{Size}}, SVG{RemoveTransformations}, Name.
void Fill(TQVISetParameters& p) {
    TQVISetParameters& editing = p.AddCaption("Editing", "Editing")->Childs();
    editing.Add(false, "ObjectSize", "Object size");
    editing.AddCaption("Grid", "Grid")->Childs().Add(5, "Size", "Size");
    p.AddCaption("SVG", "SVG")->Childs().Add(false, "RemoveTransformations", "Remove");
    p.Add(std::string_view("abc"), "Name", "Name");
}

// Removes the folder with all its files when the test leaves scope, also after a failed assertion.
// The process id keeps parallel runs apart, but two of these alive in one process would share a
// folder.
struct TempDir {
    fs::path Path = fs::temp_directory_path() / ("zv_editor_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(Path); }
    ~TempDir() { fs::remove_all(Path); }
};

// Returns what the command prints, without trailing newlines. The exit status is not looked at,
// and a command that cannot be started gives an empty string.
std::string Shell(const std::string& ACommand) {
    std::string out;
    FILE* f = ::popen(ACommand.c_str(), "r");
    if (f == nullptr) return out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, f))
        out.append(buf, n);
    ::pclose(f);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<std::string> Ids(const TQVISetParameters& p) {
    std::vector<std::string> ids;
    for (int i = 0; i < p.Count(); ++i)
        ids.push_back(p[i]->IdName());
    return ids;
}

} // namespace

// Each part of the path has to match at its own level, ignoring case. Editing.Size finds nothing
// because Size sits one level lower, inside Grid.
TEST(Settings, FindFollowsDottedPathsAndMissingPartsFindNothing) {
    TQVISetParameters p;
    Fill(p);
    struct Case {
        const char* Path;
        const char* Expected; // id of the found parameter, or null
    } cases[] = {
        {"Editing.ObjectSize", "ObjectSize"},
        {"editing.objectsize", "ObjectSize"},
        {"Editing", "Editing"},
        {"Editing.Grid.Size", "Size"},
        {"SVG.RemoveTransformations", "RemoveTransformations"},
        {"Name", "Name"},
        {"Foo.ObjectSize", nullptr}, // a missing part is not skipped
        {"ObjectSize", nullptr},     // children are not top level
        {"Editing.Size", nullptr},
        {"Editing.ObjectSize.X", nullptr},
        {"Editing.", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        TQVISetParameter* found = p.Find(c.Path);
        if (c.Expected == nullptr)
            EXPECT_EQ(found, nullptr) << c.Path;
        else
            EXPECT_TRUE(found != nullptr && found->IdName() == c.Expected) << c.Path;
    }
}

TEST(Settings, GlobalParamsReadFalseUntilSetAndMissingPathsReadFalse) {
    EXPECT_FALSE(ParamBool("Editing.ObjectSize"));
    EXPECT_FALSE(ParamBool("SVG.RemoveTransformations"));
    TQVISetParameters empty;
    // Passing a set makes the lookup use that one and not the shared one; a path it lacks reads as
    // false.
    EXPECT_FALSE(ParamBool("Editing.ObjectSize", empty));
    EXPECT_FALSE(ParamBool("SVG.RemoveTransformations", empty));
    G_Params().Find("SVG.RemoveTransformations")->SetAsBoolean(true);
    EXPECT_TRUE(ParamBool("SVG.RemoveTransformations"));
    // The shared set outlives this test, so the value goes back to false for others in the same
    // process.
    G_Params().Find("SVG.RemoveTransformations")->SetAsBoolean(false);
}

TEST(Settings, MoveToAfterLandsRightAfterTheAnchor) {
    struct Case {
        const char* Move;
        const char* Anchor;
        std::vector<std::string> Expected;
    } cases[] = {
        {"A", "C", {"B", "C", "A", "D"}}, // from before the anchor
        {"D", "A", {"A", "D", "B", "C"}}, // from after it
        {"A", "D", {"B", "C", "D", "A"}}, // after the last one
        {"B", "A", {"A", "B", "C", "D"}}, // already there
        {"A", "A", {"A", "B", "C", "D"}}, {"A", "X", {"A", "B", "C", "D"}}, // unknown anchor
    };
    for (const Case& c : cases) {
        TQVISetParameters p;
        for (const char* id : {"A", "B", "C", "D"})
            p.Add(1, id, id);
        // Taking the parameter out first shifts an anchor that stood behind it: moving A after C
        // drops C from index 2 to 1, and A lands at 2. Moving a parameter after itself, or after
        // an unknown one, changes nothing.
        p.MoveToAfter(p.Find(c.Move), c.Anchor);
        EXPECT_EQ(Ids(p), c.Expected) << c.Move << " after " << c.Anchor;
    }
}

TEST(Settings, ConversionsAndChangeEvents) {
    TQVISetParameters p;
    auto* b = p.Add(false, "B", "B");
    int changes = 0;
    // Only a real change of value counts. TRUE, yes and 1 each flip the boolean, while the
    // repeated true does not, which makes 3.
    b->OnChanged = [&](TQVISetParameter*) { ++changes; };
    b->SetAsString("TRUE");
    EXPECT_TRUE(b->GetAsBoolean());
    b->SetAsString("true"); // unchanged: no event
    EXPECT_EQ(changes, 1);
    // Not a recognised word for true, so it reads as false without raising an error.
    b->SetAsString("yes");
    EXPECT_FALSE(b->GetAsBoolean());
    b->SetAsString("1");
    EXPECT_TRUE(b->GetAsBoolean());
    EXPECT_EQ(changes, 3);

    auto* i = p.Add(0, "I", "I");
    // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    i->SetAsFloat(2.5);
    EXPECT_EQ(i->GetAsInteger(), 2);
    i->SetAsFloat(3.5);
    EXPECT_EQ(i->GetAsInteger(), 4);
    // Text that is not a number gives 0 and raises nothing.
    i->SetAsString("x");
    EXPECT_EQ(i->GetAsInteger(), 0);

    auto* f = p.Add(1.5, "F", "F");
    EXPECT_EQ(f->GetAsString(), "1.5");
    auto* s = p.Add(std::string_view("12"), "S", "S");
    EXPECT_EQ(s->GetAsInteger(), 12);
    s->SetAsFloat(0.25);
    EXPECT_EQ(s->GetAsString(), "0.25");

    // The default is given as text and converted to the declared type, so "7" becomes the integer
    // 7. A caption description makes no parameter and returns null.
    TQVIParameter desc{0, "X", "X", qisptInteger, "7"};
    EXPECT_EQ(p.Add("X", desc)->GetAsInteger(), 7);
    desc.Type_ = qisptCaption;
    EXPECT_EQ(p.Add("Y", desc), nullptr);
}

TEST(Settings, SaveAndReloadRoundTripReadableByXmllint) {
    TempDir dir;
    std::string file = (dir.Path / "settings.xml").string();
    TQVISetParameters out;
    Fill(out);
    // The values differ from those Fill sets, so finding them after the load proves they came from
    // the file.
    out.Find("Editing.ObjectSize")->SetAsBoolean(true);
    out.Find("Editing.Grid.Size")->SetAsInteger(9);
    // Markup characters have to be escaped on saving and come back unchanged.
    out.Find("Name")->SetAsString("a <b> & c");
    auto* when = out.AddDateTime(45000.5, "When", "When");
    out.Add(3, "Transient", "Transient")->Save = false;
    out.SaveToFile(file);

    // The path also asks for the type attribute; were it missing or different, xmllint would print
    // an empty string.
    EXPECT_EQ(
        Shell("xmllint --xpath 'string(/Settings/Options/Editing/ObjectSize[@Type=\"Boolean\"])' " +
              file),
        "true");
    EXPECT_EQ(
        Shell("xmllint --xpath 'string(/Settings/Options/Editing/Grid/Size[@Type=\"Integer\"])' " +
              file),
        "9");
    EXPECT_EQ(Shell("xmllint --xpath 'count(//Transient)' " + file), "0");

    TQVISetParameters in;
    Fill(in);
    in.AddDateTime(0, "When", "When");
    // Starts at 4 where the saved set had 3, so a value wrongly written to the file would show.
    in.Add(4, "Transient", "Transient");
    in.LoadFromFile(file);
    EXPECT_TRUE(ParamBool("Editing.ObjectSize", in));
    EXPECT_EQ(in.Find("Editing.Grid.Size")->GetAsInteger(), 9);
    EXPECT_EQ(in.Find("Name")->GetAsString(), "a <b> & c");
    EXPECT_EQ(in.Find("When")->GetAsString(), when->GetAsString());
    EXPECT_EQ(in.Find("Transient")->GetAsInteger(), 4); // not saved: keeps its value

    // A set with other parameters ignores the unknown ones and keeps its own.
    TQVISetParameters other;
    other.Add(std::string_view("keep"), "Other", "Other");
    other.LoadFromFile(file);
    EXPECT_EQ(other.Find("Other")->GetAsString(), "keep");
}

TEST(Settings, MissingFileLoadsNothingAndFailedSaveKeepsTheOldFile) {
    TempDir dir;
    TQVISetParameters p;
    Fill(p);
    // A missing file is no error and leaves the values as they were, whereas the broken one at the
    // end of this test throws.
    EXPECT_NO_THROW(p.LoadFromFile((dir.Path / "absent.xml").string()));
    EXPECT_FALSE(ParamBool("Editing.ObjectSize", p));

    std::string file = (dir.Path / "s.xml").string();
    p.SaveToFile(file);
    std::string before = Shell("cat " + file);
    // Saving into a folder that does not exist fails and leaves no partial file behind.
    EXPECT_ANY_THROW(p.SaveToFile((dir.Path / "no" / "s.xml").string()));
    EXPECT_EQ(Shell("cat " + file), before);
    // The folder holds s.xml and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator{}), 1);

    // The temporary stream closes at the end of the statement, so the cut-off text is on disk
    // before the load reads it.
    std::ofstream(file) << "<Settings><Options>";
    EXPECT_ANY_THROW(p.LoadFromFile(file));
}
