// The drawing reader against libxml2: a drawing of about 1 MB (shapes, texts, gradients,
// transforms, an inline image) is loaded into a document manager and freed again, and the same
// bytes are parsed by libxml2 (xmlReadMemory) and freed (xmlFreeDoc). Each load is the first in
// a fresh process (cold), five runs per side, alternating; both sides must find the same groups
// and group children. Prints the medians of time and peak memory with the ratios.
#include "bench/ColdRun.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/AtomicFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Builds the same text for the same ABytes, with nothing random in it. Every group holds five
// direct child elements (rect, circle, path, text, qv:control); the tspan lies inside the text and
// is no child of the group.
std::string MakeDrawing(size_t ABytes) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/"
                    "2000/svg\" xmlns:qv=\"q\" width=\"210mm\" height=\"297mm\">\n<style>.a{fill:"
                    "#336699;stroke:navy;stroke-width:2}</style>\n<defs>\n";
    // The ids g0 to g49 are what the rects below refer to with i % 50, so the two 50s must change
    // together: group 73 fills from g23.
    for (int g = 0; g < 50; ++g)
        s += "<linearGradient id=\"g" + std::to_string(g) +
             "\" x1=\"0\" x2=\"1\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" "
             "stop-color=\"#00f\" stop-opacity=\"0.5\"/></linearGradient>\n";
    s += "</defs>\n<image x=\"0\" y=\"0\" href=\"data:image/png;base64,";
    s += "iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GGPAAAAEklEQVR4nGP4z8CAibAIUUUUAKEvIt57lX2f"
         "AAAAAElFTkSuQmCC";
    s += "\"/>\n";
    // The size is tested only before a group is begun, so groups stay whole and the result ends
    // somewhat above ABytes, by at most one group and the closing tag.
    for (int i = 0; s.size() < ABytes; ++i) {
        std::string n = std::to_string(i);
        s += "<g id=\"grp" + n + "\" transform=\"translate(" + std::to_string(i % 40) + "," +
             std::to_string(i % 70) + ")\">\n";
        s += " <rect id=\"r" + n +
             "\" class=\"a\" x=\"10\" y=\"20\" width=\"30.5\" height=\"12\" "
             "rx=\"2\" fill=\"url(#g" +
             std::to_string(i % 50) + ")\"/>\n";
        s += " <circle cx=\"5\" cy=\"6\" r=\"3\" style=\"fill:rgb(10,20,30);stroke:#abc\"/>\n";
        s += " <path d=\"M 0 0 L 10 10 C 20 20 30 0 40 10 Z\" fill=\"none\" stroke=\"black\" "
             "stroke-dasharray=\"4 2\"/>\n";
        s += " <text x=\"1\" y=\"40\" font-family=\"Arial\" font-size=\"12pt\" fill=\"green\">"
             "Rad " +
             n + " <tspan font-weight=\"bold\">fet</tspan></text>\n";
        s += " <qv:control id=\"c" + n +
             "\" value=\"TEdit\" x=\"1\" y=\"2\" width=\"100\" "
             "height=\"18\" values=\"MaxLength=30\"/>\n</g>\n";
    }
    s += "</svg>\n";
    return s;
}

// Our side: load, count the groups and their children, free.
int Ours(const std::string& AFile) {
    // Read before the timed steps are handed over, so the load step parses bytes already in
    // memory.
    const std::string bytes = rtl::ReadFileBytes(AFile);
    // Declared outside the lambdas because the load step creates both objects, the count step
    // reads the manager and the free step destroys them.
    std::unique_ptr<TQvGDIManager> manager;
    std::unique_ptr<TQvGDIReadSVG> reader;
    return coldrun::TimeLoadCountFree(
        [&] {
            manager = std::make_unique<TQvGDIManager>();
            reader = std::make_unique<TQvGDIReadSVG>(manager.get());
            return reader->LoadFromBytes(bytes);
        },
        [&] {
            long groups = 0, children = 0;
            TQvGDIGroupObject* root = manager->RootSVG();
            // Only direct children of the root are looked at; the image is passed over by its
            // type, and a group nested in a group would count as a child, not as a group.
            for (int i = 0; i < root->Count(); ++i) {
                if (root->Items(i)->Type() != qgotGroup) continue;
                ++groups;
                children += static_cast<TQvGDIGroupObject*>(root->Items(i))->Count();
            }
            return std::vector<long>{groups, children};
        },
        [&] {
            // The reader was built on the manager's raw pointer, so it goes first, while the
            // manager still exists.
            reader.reset();
            manager.reset();
        });
}

// Counts direct children that are elements; text nodes and comments are left out, and so are
// deeper elements such as the tspan.
long ElementChildren(xmlNode* ANode) {
    long n = 0;
    for (xmlNode* c = ANode->children; c; c = c->next)
        n += c->type == XML_ELEMENT_NODE;
    return n;
}

// libxml2: parse the same bytes into its tree (blank text dropped, as our reader does), count,
// free.
int Peer(const std::string& AFile) {
    const std::string bytes = rtl::ReadFileBytes(AFile);
    // Done ahead of the timed steps, so the library's one-time set-up is not counted as parsing.
    xmlInitParser();
    xmlDocPtr doc = nullptr;
    return coldrun::TimeLoadCountFree(
        [&] {
            doc = xmlReadMemory(bytes.data(), int(bytes.size()), "drawing.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
            return doc != nullptr;
        },
        [&] {
            long groups = 0, children = 0;
            for (xmlNode* c = xmlDocGetRootElement(doc)->children; c; c = c->next) {
                // The name is compared without its namespace prefix; style, defs and image are
                // skipped here, as anything but a group is on our side.
                if (c->type != XML_ELEMENT_NODE ||
                    std::strcmp(reinterpret_cast<const char*>(c->name), "g"))
                    continue;
                ++groups;
                children += ElementChildren(c);
            }
            // Groups first, then children, the same order as Ours returns, since the counts are
            // compared by position.
            return std::vector<long>{groups, children};
        },
        [&] { xmlFreeDoc(doc); });
}

} // namespace

int main(int argc, char** argv) {
    // One measured load in a process of its own. Any side name but "reader" runs libxml2, so the
    // names given to RunSides below must keep to this.
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0)
        return std::strcmp(argv[2], "reader") == 0 ? Ours(argv[3]) : Peer(argv[3]);
    std::string dir = (fs::temp_directory_path() / "zv_bench_svgloadXXXXXX").string();
    // mkdtemp replaces the X's in place, so dir holds the real path afterwards.
    if (!mkdtemp(dir.data())) return 1;
    const std::string file = dir + "/drawing.svg";
    const std::string text = MakeDrawing(1 << 20);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a side reads it.
    std::ofstream(file, std::ios::binary) << text;
    std::vector<coldrun::TSummary> sides;
    const bool ok = coldrun::RunSides({"reader", "libxml2"}, file, 5, sides);
    // Removed before ok is tested, so a failed run leaves no folder behind either.
    fs::remove_all(dir);
    if (!ok) return 1;
    std::printf("drawing: %zu bytes, %ld groups with %ld children; medians of 5 cold runs "
                "(load + free)\n",
                text.size(), sides[0].Counts[0], sides[0].Counts[1]);
    coldrun::PrintTable(sides, 1);
    // Index 0 is the reader and 1 is libxml2, after the order of names given to RunSides: 1.2 s
    // against 0.8 s prints 1.50. A missed target shows only in the printed ratio; the exit code
    // stays 0.
    std::printf("ratio reader/libxml2: time %.2f (target <= 1.5), peak memory %.2f (target <= 2)\n",
                sides[0].Seconds / sides[1].Seconds, sides[0].PeakMb / sides[1].PeakMb);
    return 0;
}
