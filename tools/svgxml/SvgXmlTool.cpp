// Developer driver for the XML model, the drawing walk and the CSS reader.
//   zv_svgxml check FILE        parse an XML file; print the error and its position, if any
//   zv_svgxml resave IN OUT     read an XML file and write it again
//   zv_svgxml walk FILE.svg     print the elements of a drawing the reader would see
//   zv_svgxml css FILE.css      print the style sheet and the problems found in it
#include "graphics/css/QvGDICSSParse.h"
#include "graphics/svg/vrkSVG.h"
#include "platform/xml/XmlDoc.h"

#include <cstdio>
#include <string>

namespace {

class TWalkPrinter : public TVRKDocSVG {
protected:
    void HandleBeginObject(TQvXmlNode* ANode, TSVGObject* AObject) override {
        std::printf("%*sbegin %s", int(ObjStack().size() * 2), "", ANode->Name.c_str());
        for (TSVGAttributeType a : AObject->Attributes()) {
            if (a != satUnknown)
                std::printf(" %s=\"%.*s\"", SVGAttributeTypeNames[a],
                            int(AObject->AttributeValue(a).size()),
                            AObject->AttributeValue(a).data());
        }
        std::printf("\n");
    }
    void HandleEndObject(TQvXmlNode* ANode, TSVGObject*) override {
        std::printf("%*send %s\n", int(ObjStack().size() * 2), "", ANode->Name.c_str());
    }
    void HandleCSS(const std::string& AText) override {
        std::printf("%*scss %zu bytes\n", int(ObjStack().size() * 2), "", AText.size());
    }
};

int Run(const std::string& ACmd, int argc, char** argv) {
    if (ACmd == "check" && argc == 3) {
        TXmlDoc doc;
        doc.LoadFromFile(argv[2]);
        std::printf("ok: %d top-level nodes\n", doc.ChildNodes().Count());
    } else if (ACmd == "resave" && argc == 4) {
        TXmlDoc doc;
        doc.LoadFromFile(argv[2]);
        doc.SaveToFile(argv[3]);
    } else if (ACmd == "walk" && argc == 3) {
        TWalkPrinter walk;
        walk.LoadFromFile(argv[2]);
    } else if (ACmd == "css" && argc == 3) {
        TQvCSS css;
        TQvCSSParser parser(css);
        std::vector<std::string> errors, lines;
        parser.ErrorList = &errors;
        parser.LoadFromFile(argv[2]);
        css.DEBUG_Dump(0, lines);
        for (const std::string& l : lines)
            std::printf("%s\n", l.c_str());
        for (const std::string& e : errors)
            std::printf("error: %s\n", e.c_str());
    } else {
        std::fprintf(
            stderr, "usage: zv_svgxml check FILE | resave IN OUT | walk FILE.svg | css FILE.css\n");
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc > 1 ? argv[1] : "", argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
