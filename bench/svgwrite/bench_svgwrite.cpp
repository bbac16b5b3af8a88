// The drawing writer against two libxml2 writers: a drawing of about 1 MB (groups, shapes with
// gradients, texts, controls) is written to memory by our writer, from the drawing's objects.
// The peers take that output beforehand: xmlTextWriter writes a tree of its own (numbers kept
// as doubles, formatted with std::to_chars, the shortest text that reads back), and
// xmlDocDumpFormatMemory dumps libxml2's own tree of the document (texts only). Only writing is
// timed. Cold: each side writes once in a fresh process, five runs, alternating. Warm: nine
// runs each in this process, alternating. The three outputs must be the same line by line
// (indentation and line ends aside: ours indents a shape one level deeper than a group beside it
// and ends lines with CR). Then the two readers of the output are timed. Last, ten real
// path-heavy drawings: each read into the model, then written warm by ours, by xmlTextWriter
// (every number of the path data and other number lists formatted from a double with
// std::to_chars) and by lxml's tostring (a floor: it copies the text of the tree, in a Python
// process serving samples), the three sides taking turns, CPU medians of nine samples each, the
// outputs compared as canonical XML, the geometric means of the ratios.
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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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

// The output of a writer line by line with the indentation and the line ends taken off: ours
// indents a shape one level deeper than a group beside it and ends lines with CR, libxml2
// indents by depth and ends lines with LF. xmlTextWriter spells the encoding "UTF-8" in the
// declaration (names of encodings are read without regard to case), so the declaration is
// compared in lower case. A text element, whose content the text writer does not indent, may
// end on the line of the element after it: tags that meet on a line are split onto two.
// Everything else must be the same bytes.
std::string Lines(std::string_view AText) {
    std::string out;
    out.reserve(AText.size());
    std::size_t at = 0;
    while (at < AText.size()) {
        std::size_t end = AText.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = AText.size();
        std::size_t first = AText.find_first_not_of(' ', at);
        if (first < end) {
            const std::size_t from = out.size();
            out.append(AText.substr(first, end - first));
            if (out.compare(from, 5, "<?xml") == 0)
                for (std::size_t i = from; i < out.size(); ++i)
                    out[i] = char(std::tolower(static_cast<unsigned char>(out[i])));
            out += '\n';
        }
        at = end + 1;
    }
    std::string split;
    split.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        split += out[i];
        if (out[i] != '>') continue;
        std::size_t next = i + 1;
        while (next < out.size() && out[next] == ' ')
            ++next;
        if (next < out.size() && out[next] == '<') {
            split += '\n';
            i = next - 1;
        }
    }
    return split;
}

long Hash(std::string_view AText) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : AText)
        h = (h ^ c) * 1099511628211ULL;
    return long(h >> 1);
}

// The first line where two outputs differ, for the message when they do.
std::string FirstDifference(const std::string& A, const std::string& B) {
    std::size_t at = 0;
    while (at < A.size() && at < B.size() && A[at] == B[at])
        ++at;
    const std::size_t from = A.rfind('\n', at) == std::string::npos ? 0 : A.rfind('\n', at) + 1;
    auto line = [&](const std::string& S) { return S.substr(from, S.find('\n', from) - from); };
    return "\n  ours: " + line(A) + "\n  peer: " + line(B);
}

// ---- Peer 1: xmlTextWriter writing a tree of its own ---------------------------------------

// The peer's own tree of the drawing: element names, attributes in their order (numbers kept
// as doubles where the shortest text that reads back gives the text again) and text.
// A number of a list (path data, points, transforms, a view box) with the text before it.
struct TPeerListItem {
    std::string Before;
    double Number = 0;
    bool HasNumber = false;
};
struct TPeerAttribute {
    std::string Name, Text;
    double Number = 0;
    bool IsNumber = false;
    std::vector<TPeerListItem> List; // a number list, when not empty
};
// An element, or a piece of text among the elements of its parent (Name empty): text and
// elements keep their order, as in a text with spans.
struct TPeerNode {
    std::string Name, Text;
    std::vector<TPeerAttribute> Attributes;
    std::vector<TPeerNode> Children;
};

// The shortest text that reads back as the value (what a program writing doubles would use).
std::size_t ShortestText(double AValue, char* ABuffer, std::size_t ASize) {
    return std::size_t(std::to_chars(ABuffer, ABuffer + ASize, AValue).ptr - ABuffer);
}

bool AsNumber(const char* AText, double& AValue) {
    const char* end = AText + std::strlen(AText);
    if (std::from_chars(AText, end, AValue).ptr != end || AText == end) return false;
    char back[40];
    return std::string_view(back, ShortestText(AValue, back, sizeof back)) == AText;
}

bool IsNumberList(const std::string& AName) {
    return AName == "d" || AName == "points" || AName == "transform" || AName == "viewBox" ||
           AName == "stroke-dasharray";
}

// A number list as numbers kept as doubles (where the shortest text gives the token back) with
// the letters and separators between them.
std::vector<TPeerListItem> PeerList(std::string_view AText) {
    std::vector<TPeerListItem> list;
    std::string before;
    auto inNumber = [&](std::size_t j) {
        const char c = AText[j];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'E' || c == 'e' ||
               ((c == '-' || c == '+') && (AText[j - 1] == 'E' || AText[j - 1] == 'e'));
    };
    for (std::size_t i = 0; i < AText.size();) {
        const char c = AText[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '.') {
            before += c, ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < AText.size() && inNumber(j))
            ++j;
        const std::string token(AText.substr(i, j - i));
        double value = 0;
        if (AsNumber(token.c_str(), value)) {
            list.push_back({std::move(before), value, true});
            before.clear();
        } else {
            before += token;
        }
        i = j;
    }
    if (!before.empty()) list.push_back({std::move(before), 0, false});
    return list;
}

TPeerNode PeerTree(xmlNodePtr ANode) {
    TPeerNode n;
    n.Name = reinterpret_cast<const char*>(ANode->name);
    if (ANode->ns && ANode->ns->prefix)
        n.Name = reinterpret_cast<const char*>(ANode->ns->prefix) + (":" + n.Name);
    // Namespace declarations first, as the document has them.
    for (xmlNsPtr ns = ANode->nsDef; ns; ns = ns->next)
        n.Attributes.push_back(
            {ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix))
                        : std::string("xmlns"),
             reinterpret_cast<const char*>(ns->href),
             0,
             false,
             {}});
    for (xmlAttrPtr a = ANode->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(ANode->doc, a->children, 1);
        TPeerAttribute attr;
        attr.Name = reinterpret_cast<const char*>(a->name);
        if (a->ns && a->ns->prefix)
            attr.Name = reinterpret_cast<const char*>(a->ns->prefix) + (":" + attr.Name);
        const char* text = value ? reinterpret_cast<const char*>(value) : "";
        attr.IsNumber = AsNumber(text, attr.Number);
        if (!attr.IsNumber && IsNumberList(attr.Name)) attr.List = PeerList(text);
        if (!attr.IsNumber && attr.List.empty()) attr.Text = text;
        n.Attributes.push_back(std::move(attr));
        xmlFree(value);
    }
    for (xmlNodePtr c = ANode->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            n.Children.push_back(PeerTree(c));
        else if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            n.Children.push_back({{}, reinterpret_cast<const char*>(c->content), {}, {}});
    return n;
}

void PeerWrite(xmlTextWriterPtr AWriter, const TPeerNode& ANode) {
    auto x = [](const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); };
    if (ANode.Name.empty()) {
        xmlTextWriterWriteString(AWriter, x(ANode.Text));
        return;
    }
    xmlTextWriterStartElement(AWriter, x(ANode.Name));
    thread_local std::string list;
    for (const TPeerAttribute& a : ANode.Attributes) {
        if (!a.List.empty()) {
            list.clear();
            for (const TPeerListItem& item : a.List) {
                list += item.Before;
                if (!item.HasNumber) continue;
                char number[40];
                list.append(number, ShortestText(item.Number, number, sizeof number));
            }
            xmlTextWriterWriteAttribute(AWriter, x(a.Name), x(list));
            continue;
        }
        if (!a.IsNumber) {
            xmlTextWriterWriteAttribute(AWriter, x(a.Name), x(a.Text));
            continue;
        }
        char number[40];
        number[ShortestText(a.Number, number, sizeof number - 1)] = '\0';
        xmlTextWriterWriteAttribute(AWriter, x(a.Name), reinterpret_cast<xmlChar*>(number));
    }
    // Inside mixed content (a text with spans) and where blanks are kept, indentation would
    // add to the text: off there.
    const bool mixed =
        std::any_of(ANode.Children.begin(), ANode.Children.end(),
                    [](const TPeerNode& c) { return c.Name.empty(); }) ||
        std::any_of(ANode.Attributes.begin(), ANode.Attributes.end(), [](const TPeerAttribute& a) {
            return a.Name == "xml:space" && a.Text == "preserve";
        });
    thread_local int mixedDepth = 0;
    if (mixed && mixedDepth++ == 0) xmlTextWriterSetIndent(AWriter, 0);
    for (const TPeerNode& c : ANode.Children)
        PeerWrite(AWriter, c);
    xmlTextWriterEndElement(AWriter);
    if (mixed && --mixedDepth == 0) xmlTextWriterSetIndent(AWriter, 1);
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

// ---- Peer 2: libxml2's tree dump -----------------------------------------------------------

// The document as libxml2's own tree (blank text between elements dropped, so the dump
// indents it).
xmlDocPtr PeerDocument(const std::string& ASvg) {
    xmlInitParser();
    return xmlReadMemory(ASvg.data(), int(ASvg.size()), "drawing.svg", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOBLANKS);
}

std::string PeerDump(xmlDocPtr ADoc) {
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(ADoc, &memory, &size, 1);
    std::string bytes(reinterpret_cast<const char*>(memory), std::size_t(size));
    xmlFree(memory);
    return bytes;
}

bool LoadPeerTree(const std::string& ASvg, TPeerNode& ARoot) {
    xmlDocPtr doc = PeerDocument(ASvg);
    if (!doc) return false;
    ARoot = PeerTree(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return true;
}

// One cold side: the write timed; its elements and the hash of its lines reported.
template <class F> int TimedWrite(F AWrite) {
    coldrun::TSide r;
    r.PeakBeforeKb = coldrun::PeakKb();
    auto t0 = Clock::now();
    const std::string bytes = AWrite();
    r.Seconds = coldrun::Seconds(t0, Clock::now());
    r.Counts = {StartTags(bytes), Hash(Lines(bytes))};
    return coldrun::Report(r);
}

int Ours() {
    TQvGDIManager manager;
    MakeDrawing(manager, kObjects);
    return TimedWrite([&] { return Write(manager); });
}

int Peer(const std::string& AFile) {
    TPeerNode root;
    if (!LoadPeerTree(rtl::ReadFileBytes(AFile), root)) return 1;
    return TimedWrite([&] { return PeerWriteAll(root); });
}

int Dump(const std::string& AFile) {
    xmlDocPtr doc = PeerDocument(rtl::ReadFileBytes(AFile));
    if (!doc) return 1;
    const int status = TimedWrite([&] { return PeerDump(doc); });
    xmlFreeDoc(doc);
    return status;
}

// One side's medians over its runs; every run must have computed the same result.
measure::TStats Medians(const std::vector<measure::TStats>& ARuns, bool& AOk) {
    measure::TStats s = ARuns.front();
    std::vector<double> wall, cpu, faults;
    for (const measure::TStats& r : ARuns) {
        wall.push_back(r.WallMs), cpu.push_back(r.CpuMs), faults.push_back(r.Faults);
        if (r.Result != s.Result) {
            std::fprintf(stderr, "%s: runs computed %s and %s\n", s.Side.c_str(), s.Result.c_str(),
                         r.Result.c_str());
            AOk = false;
        }
    }
    s.WallMs = measure::Median(wall), s.CpuMs = measure::Median(cpu);
    s.Faults = measure::Median(faults);
    return s;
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

// ---- Real drawings -------------------------------------------------------------------------

// Drawings of Debian packages, each read into the model and written. Icons: path-heavy art
// drawn in editors (gimp-data, libreoffice-common, which the set-up installs). Drawings with text
// (openclipart-svg, fritzing-parts: apt-get install them for this part): posters, a keyboard
// layout, forms, font samples and a graph (texts by the hundred, some with spans), circuit
// schematics (pin names), maps (long path data, names of places), a camera with text on a path
// and a circuit board (thousands of paths). A drawing the machine lacks is left out and said.
struct TRealSet {
    const char* Name;
    std::vector<const char*> Files;
};
const TRealSet kRealSets[] = {
    {"icons",
     {"/usr/lib/libreoffice/program/shell/about.svg",
      "/usr/share/icons/hicolor/scalable/apps/libreoffice-base.svg",
      "/usr/share/icons/hicolor/scalable/apps/libreoffice-math.svg",
      "/usr/lib/libreoffice/program/shell/logo.svg",
      "/usr/share/gimp/2.0/icons/Color/scalable/apps/gimp-color-water.svg",
      "/usr/share/gimp/2.0/icons/Color/scalable/apps/gimp-convert-rgb.svg",
      "/usr/share/gimp/2.0/icons/Color/scalable/apps/gimp-web.svg",
      "/usr/share/gimp/2.0/icons/Color/scalable/apps/document-save-as.svg",
      "/usr/share/gimp/2.0/icons/Color/scalable/apps/gimp-prefs-tool-options.svg",
      "/usr/share/gimp/2.0/icons/Color/scalable/apps/gimp-prefs-icon-theme.svg"}},
    {"with text",
     {"/usr/share/openclipart/svg/computer/hardware/Computer-Keyboardlayout-de.svg",
      "/usr/share/openclipart/svg/computer/icons/collection_of_passport__01.svg",
      "/usr/share/openclipart/svg/special/poster-example_01.svg",
      "/usr/share/openclipart/svg/unsorted/mygraph_john_rariden_01.svg",
      "/usr/share/openclipart/svg/signs_and_symbols/font_samples_revdoug_01.svg",
      "/usr/share/fritzing/parts/svg/core/schematic/IC256.svg",
      "/usr/share/openclipart/svg/geography/europe_francesco_rolland_.svg",
      "/usr/share/openclipart/svg/geography/world_map_02.svg",
      "/usr/share/openclipart/svg/computer/icons/nikon_coolpix_auban_.svg",
      "/usr/share/fritzing/parts/svg/core/breadboard/roborio_1_breadboard.svg"}},
};

// The bytes of path data ("d" values) in a written drawing.
std::size_t PathBytes(std::string_view AText) {
    std::size_t n = 0;
    for (std::size_t at = AText.find(" d=\""); at != std::string_view::npos;
         at = AText.find(" d=\"", at + 1))
        n += AText.find('"', at + 4) - at - 4;
    return n;
}

// Text elements in a written drawing.
long TextElements(std::string_view AText) {
    long n = 0;
    for (std::size_t at = AText.find("<text"); at != std::string_view::npos;
         at = AText.find("<text", at + 1))
        n += AText.size() > at + 5 && (AText[at + 5] == ' ' || AText[at + 5] == '>');
    return n;
}

// The judge: lxml's canonical XML of each file, text stripped of the blanks around it (the
// writers indent differently; a text with spans is mixed content), must be the same. False,
// with the first difference on stderr, when one differs or the judge does not run.
bool CanonicalEqual(const std::vector<std::string>& AFiles) {
    std::string cmd = "/usr/bin/python3 " + std::string(ZV_SVG_C14N);
    for (const std::string& f : AFiles)
        cmd += " " + f;
    return std::system(cmd.c_str()) == 0;
}

// CPU microseconds of one sample of ARepeats runs of AStep, per run, after one untimed run that
// brings the side's data back into the caches the other sides used meanwhile.
template <class F> double CpuSample(int ARepeats, F AStep) {
    AStep();
    const double t0 = measure::CpuSeconds();
    for (int r = 0; r < ARepeats; ++r)
        AStep();
    return (measure::CpuSeconds() - t0) * 1e6 / ARepeats;
}

// lxml_dump.py --serve as a coprocess: one line asked, one line answered. Its samples are taken
// in turn with ours, so that both sides see the same load on a busy machine.
class TLxmlServer {
public:
    TLxmlServer() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        FPid = fork();
        if (FPid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            execl("/usr/bin/python3", "python3", ZV_LXML_DUMP, "--serve", (char*)nullptr);
            _exit(127);
        }
        close(in[0]), close(out[1]);
        FTo = fdopen(in[1], "w"), FFrom = fdopen(out[0], "r");
    }
    ~TLxmlServer() {
        if (FTo) std::fclose(FTo);
        if (FFrom) std::fclose(FFrom);
        if (FPid > 0) waitpid(FPid, nullptr, 0);
    }
    // The answer to ALine; empty when the server is gone.
    std::string Ask(const std::string& ALine) {
        if (!FTo || !FFrom) return {};
        std::fprintf(FTo, "%s\n", ALine.c_str());
        std::fflush(FTo);
        char answer[256];
        if (!std::fgets(answer, sizeof answer, FFrom)) return {};
        std::string text = answer;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

private:
    pid_t FPid = -1;
    FILE* FTo = nullptr;
    FILE* FFrom = nullptr;
};

struct TRealRow {
    std::string Name;
    std::size_t Bytes = 0, PathBytes = 0;
    long Texts = 0;
    double Ours = 0, TextWriter = 0, Dump = 0; // CPU microseconds of one write
};

// One drawing: read into the model before any clock, written by ours; the peers take what ours
// wrote. The three sides take turns, one sample of about 10 ms each, ten rounds, the first
// warming up; each side's median over the other nine. False when a peer fails or an output
// differs.
bool RealDrawing(const std::string& AFile, const std::string& ADir, TLxmlServer& ALxml,
                 TRealRow& ARow) {
    TQvGDIManager manager;
    TQvGDIReadSVG(&manager).LoadFromBytes(rtl::ReadFileBytes(AFile));
    const std::string ours = Write(manager);
    ARow.Name = fs::path(AFile).filename().string();
    ARow.Bytes = ours.size(), ARow.PathBytes = PathBytes(ours), ARow.Texts = TextElements(ours);
    TPeerNode tree;
    if (!LoadPeerTree(ours, tree)) return false;
    const std::string theirs = PeerWriteAll(tree);
    const std::string in = ADir + "/in.svg", written = ADir + "/textwriter.svg",
                      dumped = ADir + "/dump.svg";
    std::ofstream(in, std::ios::binary) << ours;
    std::ofstream(written, std::ios::binary) << theirs;
    if (ALxml.Ask("load " + in) != "ok") {
        std::fprintf(stderr, "%s: lxml_dump.py --serve failed to load it\n", AFile.c_str());
        return false;
    }
    const auto t0 = Clock::now();
    Write(manager);
    const double once = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    const int repeats = std::max(1, int(10000 / std::max(once, 1.0)));
    std::string out;
    std::vector<double> oursCpu, textCpu, dumpCpu;
    for (int round = 0; round < 10; ++round) {
        const double a = CpuSample(repeats, [&] { out = Write(manager); });
        if (out != ours)
            return std::fprintf(stderr, "%s: two writes differ\n", AFile.c_str()), false;
        const double b = CpuSample(repeats, [&] { out = PeerWriteAll(tree); });
        double c = 0, wall = 0;
        if (std::sscanf(ALxml.Ask("run " + std::to_string(repeats)).c_str(), "%lf %lf", &c,
                        &wall) != 2) {
            std::fprintf(stderr, "%s: lxml_dump.py --serve failed to dump it\n", AFile.c_str());
            return false;
        }
        if (round > 0) oursCpu.push_back(a), textCpu.push_back(b), dumpCpu.push_back(c);
    }
    ARow.Ours = measure::Median(oursCpu);
    ARow.TextWriter = measure::Median(textCpu);
    ARow.Dump = measure::Median(dumpCpu);
    if (ALxml.Ask("save " + dumped) != "ok" || !CanonicalEqual({in, written, dumped})) {
        std::fprintf(stderr, "%s: outputs differ\n", AFile.c_str());
        return false;
    }
    return true;
}

// The writer against lxml's tree dump (a floor: it copies text, ours formats every number from
// a double) and against libxml2's xmlTextWriter formatting the same numbers with std::to_chars.
int RealDrawings() {
    std::string dir = (fs::temp_directory_path() / "zv_bench_svgrealXXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    bool ok = true;
    double allDump = 0, allText = 0, worst = 0;
    std::string worstName;
    int all = 0;
    TLxmlServer lxml;
    for (const TRealSet& set : kRealSets) {
        std::vector<TRealRow> rows;
        for (const char* file : set.Files) {
            if (!fs::exists(file)) {
                std::printf("left out (not on this machine): %s\n", file);
                continue;
            }
            TRealRow row;
            ok = RealDrawing(file, dir, lxml, row) && ok;
            rows.push_back(row);
        }
        if (rows.empty()) continue;
        std::printf("\nreal drawings, %s: warm CPU of one write, medians of 9 samples taken in turn (us)\n",
                    set.Name);
        std::printf("%-42s %8s %6s %5s %9s %9s %9s %7s %7s\n", "drawing", "bytes", "path%", "texts",
                    "writer", "lxml", "textwrtr", "w/lxml", "w/textw");
        double logDump = 0, logText = 0;
        for (const TRealRow& r : rows) {
            std::printf("%-42s %8zu %5.0f%% %5ld %9.1f %9.1f %9.1f %7.2f %7.2f\n", r.Name.c_str(),
                        r.Bytes, 100.0 * double(r.PathBytes) / double(r.Bytes), r.Texts, r.Ours,
                        r.Dump, r.TextWriter, r.Ours / r.Dump, r.Ours / r.TextWriter);
            logDump += std::log(r.Ours / r.Dump), logText += std::log(r.Ours / r.TextWriter);
            if (r.Ours / r.Dump > worst) worst = r.Ours / r.Dump, worstName = r.Name;
        }
        allDump += logDump, allText += logText, all += int(rows.size());
        const double n = double(rows.size());
        std::printf("geometric mean over %zu drawings %s: writer/lxml tostring (floor) %.2f, "
                    "writer/xmlTextWriter with to_chars %.2f\n",
                    rows.size(), set.Name, std::exp(logDump / n), std::exp(logText / n));
        benchsummary::Print(std::string("real drawings ") + set.Name +
                                " (lxml tostring, geometric mean)",
                            "cpu", std::exp(logDump / n), 1.0, ok);
    }
    fs::remove_all(dir);
    if (all == 0) return 1;
    std::printf("\nall %d real drawings: writer/lxml tostring %.2f, writer/xmlTextWriter %.2f "
                "(geometric means); the worst drawing %s at %.2f\n",
                all, std::exp(allDump / all), std::exp(allText / all), worstName.c_str(), worst);
    benchsummary::Print("real drawings all (lxml tostring, geometric mean)", "cpu",
                        std::exp(allDump / all), 1.0, ok);
    benchsummary::Print("real drawings all (xmlTextWriter, geometric mean)", "cpu",
                        std::exp(allText / all), 1.0, ok);
    benchsummary::Print("real drawings worst (lxml tostring: " + worstName + ")", "cpu", worst, 1.0,
                        ok);
    if (!ok) return 1;
    std::printf("checked: equal (every drawing's three outputs as canonical XML by lxml, the "
                "blanks around texts aside)\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // "--real": only the real drawings.
    if (argc == 2 && std::strcmp(argv[1], "--real") == 0) return RealDrawings();
    // "--write-file IN OUT": a drawing read and written by ours, to look at or to judge.
    if (argc == 4 && std::strcmp(argv[1], "--write-file") == 0) {
        TQvGDIManager manager;
        TQvGDIReadSVG(&manager).LoadFromBytes(rtl::ReadFileBytes(argv[2]));
        std::ofstream(argv[3], std::ios::binary) << Write(manager);
        return 0;
    }
    // "--repeat-file FILE N": our warm write of a drawing N times, for a sampling profiler.
    if (argc == 4 && std::strcmp(argv[1], "--repeat-file") == 0) {
        TQvGDIManager manager;
        TQvGDIReadSVG(&manager).LoadFromBytes(rtl::ReadFileBytes(argv[2]));
        std::size_t total = 0;
        for (int i = std::atoi(argv[3]); i > 0; --i)
            total += Write(manager).size();
        std::printf("%zu bytes written\n", total);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0)
        return std::strcmp(argv[2], "writer") == 0       ? Ours()
               : std::strcmp(argv[2], "textwriter") == 0 ? Peer(argv[3])
                                                         : Dump(argv[3]);
    TQvGDIManager source;
    MakeDrawing(source, kObjects);
    const std::string bytes = Write(source);
    // "--write FILE": the drawing the sides take, for running one side under callgrind.
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        std::ofstream(argv[2], std::ios::binary) << bytes;
        return 0;
    }
    // "--repeat SIDE N": one side's warm write N times, for a sampling profiler.
    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0) {
        const int times = std::atoi(argv[3]);
        const std::string side = argv[2];
        TPeerNode tree;
        xmlDocPtr doc = side == "dump" ? PeerDocument(bytes) : nullptr;
        if (side == "textwriter" && !LoadPeerTree(bytes, tree)) return 1;
        std::size_t total = 0;
        for (int i = 0; i < times; ++i)
            total += (side == "writer"       ? Write(source)
                      : side == "textwriter" ? PeerWriteAll(tree)
                                             : PeerDump(doc))
                         .size();
        if (doc) xmlFreeDoc(doc);
        std::printf("%zu bytes written\n", total);
        return 0;
    }
    std::string dir = (fs::temp_directory_path() / "zv_bench_svgwriteXXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string file = dir + "/drawing.svg";
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<coldrun::TSummary> sides;
    const bool ok = coldrun::RunSides({"writer", "textwriter", "dump"}, file, 5, sides);
    fs::remove_all(dir);
    if (!ok) return 1;
    std::printf("drawing: %zu bytes, %ld elements; medians of 5 cold runs (write only)\n",
                bytes.size(), sides[0].Counts[0]);
    coldrun::PrintTable(sides, 0);
    std::printf("ratio writer/xmlTextWriter cold: time %.2f\n",
                sides[0].Seconds / sides[1].Seconds);
    std::printf("ratio writer/xmlDocDumpFormatMemory cold: time %.2f\n",
                sides[0].Seconds / sides[2].Seconds);

    // Warm: the same work again and again in this process; every output's lines compared.
    TPeerNode peerTree;
    if (!LoadPeerTree(bytes, peerTree)) return 1;
    xmlDocPtr doc = PeerDocument(bytes);
    if (!doc) return 1;
    bool same = true;
    std::string ours, theirs, dumped;
    // The sides take turns, one run each, so that all three see the same load on a busy
    // machine; each side's medians are taken over its nine runs.
    std::vector<std::vector<measure::TStats>> warm(3);
    for (int round = 0; round < 9; ++round) {
        warm[0].push_back(measure::Run(
            "writer", 1, [] {}, [&] { ours = Write(source); },
            [&] { return std::to_string(Hash(Lines(ours))); }, same));
        warm[1].push_back(measure::Run(
            "textwriter", 1, [] {}, [&] { theirs = PeerWriteAll(peerTree); },
            [&] { return std::to_string(Hash(Lines(theirs))); }, same));
        warm[2].push_back(measure::Run(
            "dump", 1, [] {}, [&] { dumped = PeerDump(doc); },
            [&] { return std::to_string(Hash(Lines(dumped))); }, same));
    }
    const measure::TStats warmOurs = Medians(warm[0], same), warmPeer = Medians(warm[1], same),
                          warmDump = Medians(warm[2], same);
    measure::Print("warm write", {warmOurs, warmPeer, warmDump}, same);
    const std::string lines = Lines(ours);
    for (const std::string* peer : {&theirs, &dumped})
        if (Lines(*peer) != lines) {
            std::fprintf(stderr, "outputs differ:%s\n",
                         FirstDifference(lines, Lines(*peer)).c_str());
            same = false;
        }
    if (!same) return 1;
    std::printf("checked: equal (every line of the three outputs, indentation and line ends "
                "aside)\n");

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
    return RealDrawings();
}
