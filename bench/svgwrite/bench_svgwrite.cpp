// The drawing writer against libxml2's xmlTextWriter writing the same tree: a drawing of about
// 1 MB (groups, shapes with gradients, texts, controls) is written to memory by our writer; the
// peer reads that output beforehand into a tree of its own (numbers kept as doubles) and times
// only writing it with xmlTextWriter, formatting its numbers itself. Cold: each side writes
// once in a fresh process, five runs, alternating. Warm: seven runs each in this process. Both
// outputs must hold the same number of elements. Then the two readers of the output are timed.
#include "bench/ColdRun.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"

#include "bench/Measure.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using coldrun::Clock;

namespace {

void MakeDrawing(TQvGDIManager& AManager, size_t AObjects) {
    for (size_t i = 0; i < AObjects; ++i) {
        TQvGDIGroupObject* g = AManager.RootSVG()->AddGroup();
        g->AddTransforms()->Translate(double(i % 40), double(i % 70));
        TQvGDIRectObject* r = g->AddRect(10, 20, 30.5, 12, 0x336699, 0x000080, 2);
        if (i % 3 == 0) r->Fill()->AddLinearGradient()->AddStops(0xFF0000);
        g->AddCircle(5, 6, 3, 0x0A141E, 0xAABBCC, 1);
        g->AddEllipse(20, 30, 8, 4);
        g->AddText(1, 40, "Rad " + std::to_string(i) + " \xC3\x85sa & Co");
        g->AddControl(1, 2, 100, 18);
    }
}

std::string Write(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

// The start tags of a written document (comments, declarations and instructions not counted).
long StartTags(std::string_view AText) {
    long n = 0;
    for (std::size_t at = AText.find('<'); at != std::string_view::npos;
         at = AText.find('<', at + 1))
        n += at + 1 < AText.size() && AText[at + 1] != '/' && AText[at + 1] != '!' &&
             AText[at + 1] != '?';
    return n;
}

constexpr std::size_t kObjects = 1500;

int Ours() {
    TQvGDIManager manager;
    MakeDrawing(manager, kObjects);
    coldrun::TSide r;
    r.PeakBeforeKb = coldrun::PeakKb();
    auto t0 = Clock::now();
    std::string bytes = Write(manager);
    r.Seconds = coldrun::Seconds(t0, Clock::now());
    r.Counts = {StartTags(bytes)};
    return coldrun::Report(r);
}

// The peer's own tree of the drawing: element names, attributes whose numbers it keeps as
// doubles (where "%.15g" gives the text back) and text.
struct TPeerNode {
    std::string Name, Text;
    std::vector<std::pair<std::string, std::string>> Texts;
    std::vector<std::pair<std::string, double>> Numbers;
    std::vector<TPeerNode> Children;
};

bool AsNumber(const char* AText, double& AValue) {
    char* end = nullptr;
    AValue = std::strtod(AText, &end);
    if (!*AText || *end) return false;
    char back[40];
    std::snprintf(back, sizeof back, "%.15g", AValue);
    return std::strcmp(back, AText) == 0;
}

TPeerNode PeerTree(xmlNodePtr ANode) {
    TPeerNode n;
    n.Name = reinterpret_cast<const char*>(ANode->name);
    if (ANode->ns && ANode->ns->prefix)
        n.Name = reinterpret_cast<const char*>(ANode->ns->prefix) + (":" + n.Name);
    for (xmlAttrPtr a = ANode->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(ANode->doc, a->children, 1);
        std::string name = reinterpret_cast<const char*>(a->name);
        if (a->ns && a->ns->prefix)
            name = reinterpret_cast<const char*>(a->ns->prefix) + (":" + name);
        double number;
        const char* text = value ? reinterpret_cast<const char*>(value) : "";
        if (AsNumber(text, number))
            n.Numbers.push_back({name, number});
        else
            n.Texts.push_back({name, text});
        xmlFree(value);
    }
    for (xmlNodePtr c = ANode->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            n.Children.push_back(PeerTree(c));
        else if (c->type == XML_TEXT_NODE && c->content)
            n.Text += reinterpret_cast<const char*>(c->content);
    return n;
}

void PeerWrite(xmlTextWriterPtr AWriter, const TPeerNode& ANode) {
    auto x = [](const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); };
    xmlTextWriterStartElement(AWriter, x(ANode.Name));
    for (const auto& [name, text] : ANode.Texts)
        xmlTextWriterWriteAttribute(AWriter, x(name), x(text));
    for (const auto& [name, number] : ANode.Numbers)
        xmlTextWriterWriteFormatAttribute(AWriter, x(name), "%.15g", number);
    if (!ANode.Text.empty()) xmlTextWriterWriteString(AWriter, x(ANode.Text));
    for (const TPeerNode& c : ANode.Children)
        PeerWrite(AWriter, c);
    xmlTextWriterEndElement(AWriter);
}

// The peer writes its tree with xmlTextWriter into memory (indented, as ours is).
std::string PeerWriteAll(const TPeerNode& ARoot) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterSetIndent(writer, 1);
    xmlTextWriterStartDocument(writer, nullptr, "utf-8", nullptr);
    PeerWrite(writer, ARoot);
    xmlTextWriterEndDocument(writer);
    xmlFreeTextWriter(writer);
    std::string bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                      std::size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return bytes;
}

bool LoadPeerTree(const std::string& ASvg, TPeerNode& ARoot) {
    xmlInitParser();
    xmlDocPtr doc =
        xmlReadMemory(ASvg.data(), int(ASvg.size()), "drawing.svg", nullptr, XML_PARSE_NONET);
    if (!doc) return false;
    ARoot = PeerTree(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return true;
}

int Peer(const std::string& AFile) {
    TPeerNode root;
    if (!LoadPeerTree(rtl::ReadFileBytes(AFile), root)) return 1;
    coldrun::TSide r;
    r.PeakBeforeKb = coldrun::PeakKb();
    auto t0 = Clock::now();
    std::string bytes = PeerWriteAll(root);
    r.Seconds = coldrun::Seconds(t0, Clock::now());
    r.Counts = {StartTags(bytes)};
    return coldrun::Report(r);
}

template <class F> double Millis(int ARuns, F AStep) {
    double total = 0;
    for (int i = 0; i <= ARuns; ++i) {
        auto t0 = Clock::now();
        AStep();
        if (i > 0) total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    return total / ARuns;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0)
        return std::strcmp(argv[2], "writer") == 0 ? Ours() : Peer(argv[3]);
    TQvGDIManager source;
    MakeDrawing(source, kObjects);
    const std::string bytes = Write(source);
    std::string dir = (fs::temp_directory_path() / "zv_bench_svgwriteXXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string file = dir + "/drawing.svg";
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<coldrun::TSummary> sides;
    const bool ok = coldrun::RunSides({"writer", "libxml2"}, file, 5, sides);
    fs::remove_all(dir);
    if (!ok) return 1;
    std::printf("drawing: %zu bytes, %ld elements; medians of 5 cold runs (write only)\n",
                bytes.size(), sides[0].Counts[0]);
    coldrun::PrintTable(sides, 1);
    std::printf("ratio writer/libxml2 cold: time %.2f\n", sides[0].Seconds / sides[1].Seconds);

    bool same = true;
    TPeerNode peerTree;
    if (!LoadPeerTree(bytes, peerTree)) return 1;
    std::string ours, theirs;
    const auto warmOurs = measure::Run(
        "writer", 7, [] {}, [&] { ours = Write(source); },
        [&] { return std::to_string(StartTags(ours)); }, same);
    const auto warmPeer = measure::Run(
        "libxml2", 7, [] {}, [&] { theirs = PeerWriteAll(peerTree); },
        [&] { return std::to_string(StartTags(theirs)); }, same);
    measure::Print("warm write", {warmOurs, warmPeer}, same);
    if (!same) return 1;

    const int runs = 10;
    double full = Millis(runs, [&] {
        TQvGDIManager m;
        TQvGDIReadSVG(&m).LoadFromBytes(bytes);
    });
    double mini = Millis(runs, [&] {
        TQvGDIManager m;
        rtl::TMemoryStream in(bytes);
        TQvGDIReadSVGMini(&m).LoadFromStream(in);
    });
    std::printf("reading it back (warm, mean of %d): full reader %.2f ms, fast reader %.2f ms "
                "(%.1f times faster)\n",
                runs, full, mini, full / mini);
    return 0;
}
