// Parses a generated 20 MB document into the XML document model, into pugixml's DOM and into
// libxml2's tree (pugixml parsing the file's bytes in place), each the first parse in a fresh
// process, teardown included, five runs per side, alternating. All three must find the same
// elements and attributes. Prints the medians of time and peak memory and the ratios to pugixml
// (targets: time <= 1.3, memory <= 1.2) and to libxml2.
#include "bench/ColdRun.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/xml/XmlDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A document shaped like the program's data: records of fields with attributes and text,
// some entities and non-ASCII letters, about 20 MB.
std::string Document() {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RECORDS>\n";
    for (int i = 0; s.size() < 20u * 1024 * 1024; ++i) {
        std::string n = std::to_string(i);
        s += "  <RECORD Id=\"" + n + "\" Kind=\"waybill\" Date=\"2026-12-14T08:00:00Z\">\n";
        s += "    <edMotAdr1 w=\"120\" h=\"18\">Mottagare " + n + " AB</edMotAdr1>\n";
        s += "    <edMotOrt w=\"120\" h=\"18\">G\xC3\xB6teborg &amp; \xC3\x85mål</edMotOrt>\n";
        s += "    <goods count=\"3\"><row a=\"1\" b=\"2.5\"/><row a=\"2\" b=\"7\"/>"
             "<row a=\"3\" b=\"1e3\"/></goods>\n";
        s += "    <!-- note -->\n  </RECORD>\n";
    }
    return s + "</RECORDS>\n";
}

void CountModel(const TXmlNode& ANode, long& AElements, long& AAttributes) {
    for (const auto& child : ANode.ChildNodes) {
        if (child->NodeType != ntElement) continue;
        ++AElements;
        AAttributes += child->AttributeList.Count();
        CountModel(*child, AElements, AAttributes);
    }
}

int Model(const std::string& AFile) {
    const std::string bytes = rtl::ReadFileBytes(AFile);
    std::unique_ptr<TXmlDoc> doc;
    return coldrun::TimeLoadCountFree(
        [&] {
            doc = std::make_unique<TXmlDoc>();
            doc->LoadFromBytes(bytes);
            return true;
        },
        [&] {
            long elements = 0, attributes = 0;
            CountModel(*doc->Root(), elements, attributes);
            return std::vector<long>{elements, attributes};
        },
        [&] { doc.reset(); });
}

void CountPugi(const pugi::xml_node& ANode, long& AElements, long& AAttributes) {
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        ++AElements;
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
            ++AAttributes;
        CountPugi(child, AElements, AAttributes);
    }
}

// Parsed in place: pugixml's fastest load, the buffer kept by the document.
int Pugi(const std::string& AFile) {
    std::string bytes = rtl::ReadFileBytes(AFile);
    std::unique_ptr<pugi::xml_document> doc;
    return coldrun::TimeLoadCountFree(
        [&] {
            doc = std::make_unique<pugi::xml_document>();
            return bool(doc->load_buffer_inplace(bytes.data(), bytes.size()));
        },
        [&] {
            long elements = 0, attributes = 0;
            CountPugi(*doc, elements, attributes);
            return std::vector<long>{elements, attributes};
        },
        [&] { doc.reset(); });
}

void CountLibxml(xmlNode* ANode, long& AElements, long& AAttributes) {
    for (xmlNode* c = ANode->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        ++AElements;
        for (xmlAttr* a = c->properties; a; a = a->next)
            ++AAttributes;
        CountLibxml(c, AElements, AAttributes);
    }
}

// Blank text is dropped as the document model drops it.
int Libxml(const std::string& AFile) {
    const std::string bytes = rtl::ReadFileBytes(AFile);
    xmlInitParser();
    xmlDocPtr doc = nullptr;
    return coldrun::TimeLoadCountFree(
        [&] {
            doc = xmlReadMemory(bytes.data(), int(bytes.size()), "records.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
            return doc != nullptr;
        },
        [&] {
            long elements = 0, attributes = 0;
            CountLibxml(reinterpret_cast<xmlNode*>(doc), elements, attributes);
            return std::vector<long>{elements, attributes};
        },
        [&] { xmlFreeDoc(doc); });
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) {
        if (std::strcmp(argv[2], "xmldoc") == 0) return Model(argv[3]);
        if (std::strcmp(argv[2], "pugixml") == 0) return Pugi(argv[3]);
        return Libxml(argv[3]);
    }
    std::string dir = (fs::temp_directory_path() / "zv_bench_xmlXXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string file = dir + "/records.xml";
    const std::string text = Document();
    std::ofstream(file, std::ios::binary) << text;
    std::vector<coldrun::TSummary> sides;
    const bool ok = coldrun::RunSides({"xmldoc", "pugixml", "libxml2"}, file, 5, sides);
    fs::remove_all(dir);
    if (!ok) return 1;
    std::printf("xml: %.1f MB, %ld elements, %ld attributes; medians of 5 cold runs "
                "(parse + free)\n",
                double(text.size()) / (1024 * 1024), sides[0].Counts[0], sides[0].Counts[1]);
    coldrun::PrintTable(sides, 1);
    std::printf("ratio TXmlDoc/pugixml: time %.2f (target <= 1.3), peak memory %.2f (target <= "
                "1.2); TXmlDoc/libxml2: time %.2f, peak memory %.2f\n",
                sides[0].Seconds / sides[1].Seconds, sides[0].PeakMb / sides[1].PeakMb,
                sides[0].Seconds / sides[2].Seconds, sides[0].PeakMb / sides[2].PeakMb);
    return 0;
}
