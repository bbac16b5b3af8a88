// Fuzz loop of the document files: mutated waybill documents and templates (the current and the
// older version, in UTF-8 and Windows-1252) are opened into the form. Each opens or is refused
// with a message that leaves the form as it was; what opens and can be saved reopens without
// a message, and saving it again writes the same page.
//   fuzz_zorvdoc [iterations] [seed] [seconds]   (iterations 0: run for the seconds)
#include "app/common/ZorvFile.h"
#include "tests/app/documents/DocTestEnv.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

int gArgc = 0;
char** gArgv = nullptr;

std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The stored controls of a written file: its page element.
std::string Page(const std::string& bytes) {
    const std::size_t start = bytes.find("<page1");
    const std::size_t end = bytes.find("</page1>");
    if (start == std::string::npos) return {};
    return bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "</",
                                             "\"",
                                             "&amp;",
                                             "&#0;",
                                             "&#xD800;",
                                             "<page1>",
                                             "</page1>",
                                             "</metadata>",
                                             "<PAGE1>",
                                             " type=\"numedit\"",
                                             " type=\"memo\"",
                                             " col=\"2\"",
                                             " col=\"6\"",
                                             " col=\"x\"",
                                             "<edC2R3 type=\"numedit\" col=\"2\">",
                                             "<memFarligt type=\"memo\">",
                                             "<cbAvsBet type=\"check\">",
                                             "1,5",
                                             "1e308",
                                             "-0",
                                             "NaN",
                                             "True",
                                             "\r\n",
                                             "\xC3",
                                             "\xE5",
                                             "\xEF\xBB\xBF",
                                             "encoding=\"utf-8\"",
                                             "version=\"5.00\"",
                                             "VERSION=\"3.00\""};

class DocFuzz : public DocTest {};

TEST_F(DocFuzz, MutatedFilesOpenOrAreRefusedAndWhatOpensIsKept) {
    ShowWaybill();
    const std::string folder = FDoc->Path();
    // The seeds: a document and a template as the program writes them, one of them in
    // Windows-1252, and a file of the older version.
    Type("edMotAdr1", "Åkeri & Söner <AB>");
    Type("edMotOrt", "Göteborg");
    Type("edC1R1", "Pall");
    Type("edC2R1", "2");
    Type("edC6R1", "12,5");
    Type("edC7R1", "0,75");
    qobject_cast<QCheckBox*>(FDoc->FindControl("cbAvsBet"))->setChecked(true);
    FDoc->SaveToFile(folder + "seed.xml", true);
    FDoc->SaveToFile(folder + "seedt.xml", false);
    std::string cp1252 = Slurp(folder + "seedt.xml").substr(3);
    for (std::size_t at; (at = cp1252.find("utf-8")) != std::string::npos;)
        cp1252.replace(at, 5, "windows-1252");
    for (std::size_t at; (at = cp1252.find("\xC3\xB6")) != std::string::npos;)
        cp1252.replace(at, 2, "\xF6");
    const std::vector<std::string> seeds = {
        Slurp(folder + "seed.xml"), Slurp(folder + "seedt.xml"), cp1252,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<RECORDS><METADATA><FORMDATA "
        "VERSION=\"3.00\"/></METADATA><PAGE1><edMotOrt>  G\xF6teborg </edMotOrt><cbAvisFax>True"
        "</cbAvisFax><edOkand>x</edOkand><edC6R1>7</edC6R1></PAGE1></RECORDS>"};

    TFuzzRun run(gArgc, gArgv, 200);
    std::mt19937 rng(run.Seed());
    long opened = 0, saved = 0;
    const std::string in = folder + "in.xml", first = folder + "a.xml", second = folder + "b.xml";
    while (run.Next()) {
        const std::string input =
            MutateText(seeds[std::size_t(run.Index()) % seeds.size()], rng,
                       {kFragments, 48, run.Index() % 2 == 1}); // every other input may be cut
        auto fail = [&](const std::string& what) {
            ADD_FAILURE() << what << " at input " << run.Index() << " (seed " << run.Seed() << ")";
            std::fprintf(stderr, "--- input\n");
            std::fwrite(input.data(), 1, input.size(), stderr);
            std::fprintf(stderr, "\n---\n");
        };
        FDoc->SetReadOnly(false);
        Edit("edAvsAdr1")->setText("kept"); // no seed holds this field: opening empties it
        const std::string before = FDoc->FormState();
        FMessages.clear();
        Spit(in, input);
        try {
            FDoc->LoadFromFile(in, true);
        } catch (const std::exception& e) {
            return fail(std::string("opening raised: ") + e.what());
        }
        const bool refused =
            std::find_if(FMessages.begin(), FMessages.end(), [](const std::string& m) {
                return m == "Ogiltig fil" || m == "Invalid file";
            }) != FMessages.end();
        if (refused) {
            if (FDoc->FormState() != before) return fail("a refused file changed the form");
            continue;
        }
        if (Edit("edAvsAdr1")->text() == "kept")
            return fail("an opened file left the form's earlier text");
        ++opened;
        // What opened and is valid is saved, reopened and saved again: the page is the same.
        try {
            FDoc->SaveToFile(first, true);
        } catch (const rtl::Exception&) {
            if (FDoc->InvalidField().empty()) return fail("saving was refused without a field");
            continue; // a field marked invalid is not saved
        }
        ++saved;
        FMessages.clear();
        FDoc->LoadFromFile(first, true);
        if (!FMessages.empty()) return fail("the saved file was refused: " + FMessages[0]);
        FDoc->SaveToFile(second, true);
        if (Page(Slurp(second)) != Page(Slurp(first)))
            return fail("saving the reopened file wrote another page:\n" + Page(Slurp(first)) +
                        "\n" + Page(Slurp(second)));
    }
    std::printf("fuzz_zorvdoc: %ld files, %ld opened, %ld saved and reopened\n", run.Done(), opened,
                saved);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gArgc = argc;
    gArgv = argv;
    return RUN_ALL_TESTS();
}
