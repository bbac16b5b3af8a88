// drawingadd IN.xlsx SHEET KIND RANGE CELLS OUT.xlsx
// Adds a chart of KIND (bar, line, pie, ... as chartbuild takes them) over RANGE ("B1:D10" on
// SHEET, or "Other!B1:D10") to the drawing of the sheet named SHEET, on a new two-cell anchor
// covering CELLS ("B12:I27"). The drawing part is read and written back through the drawing
// document; the new chart becomes a new chart part related from it. Every other entry of the
// package is copied as it is. The sheet must already have a drawing. OUT is written atomically.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/xml/XmlDoc.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPCContainer.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/chart/ChartBuild.h"
#include "spreadsheet/schema/dml/drawing/DrawingChartParts.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kChartContentType =
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Throws instead of returning, so SheetPart can end on a call to it. Main catches the exception,
// prints the text and exits with 1.
[[noreturn]] void Fail(const std::string& AWhy) {
    throw std::runtime_error(AWhy);
}

// The package's entries by name, in their order.
struct TPackage {
    // Holds each key of Data once, in the order first set. The output loop moves the bytes out by
    // these names, so a repeated name would write an empty entry.
    std::vector<std::string> Names;
    std::map<std::string, std::string> Data;

    bool Has(const std::string& AName) const { return Data.count(AName) > 0; }
    // The reference points into the map. It stays valid while other parts are added, but a Set on
    // the same name changes the text behind it.
    const std::string& Get(const std::string& AName) const {
        auto it = Data.find(AName);
        if (it == Data.end()) Fail("the package has no part " + AName);
        return it->second;
    }
    // A known name keeps its place in the order and only its bytes change; a new name goes to the
    // end.
    void Set(const std::string& AName, std::string ABytes) {
        if (!Has(AName)) Names.push_back(AName);
        Data[AName] = std::move(ABytes);
    }
};

std::string_view LocalName(std::string_view AName) {
    std::size_t colon = AName.find(':');
    return colon == std::string_view::npos ? AName : AName.substr(colon + 1);
}

// The folder keeps its trailing slash, "xl/drawings/drawing1.xml" giving "xl/drawings/", so
// callers can append a name directly. A part at the root gives an empty string.
std::string Folder(const std::string& APart) {
    std::size_t slash = APart.rfind('/');
    return slash == std::string::npos ? std::string() : APart.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name without a folder gives
// "_rels/NAME.rels".
std::string RelsOf(const std::string& APart) {
    std::size_t slash = APart.rfind('/');
    std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return APart.substr(0, at) + "_rels/" + APart.substr(at) + ".rels";
}

// The part a relationship target names, relative to its owner's folder or absolute.
std::string Resolve(const std::string& AOwner, const std::string& ATarget) {
    // Entry names in the package carry no leading slash, so an absolute target loses its own
    // before the lookup.
    if (!ATarget.empty() && ATarget[0] == '/') return XMLExpandPath(ATarget.substr(1));
    return XMLExpandPath(Folder(AOwner) + ATarget);
}

// The target that names APart from a part in AOwner's folder.
std::string RelativeTarget(const std::string& AOwner, const std::string& APart) {
    std::string from = Folder(AOwner), to = APart;
    // The common length moves only at a slash, so two folders that merely begin alike are not
    // split mid-name. From "xl/drawings/drawing1.xml" to "xl/charts/chart3.xml" it is 3 ("xl/");
    // the one folder left over adds one "../", and the result is "../charts/chart3.xml".
    std::size_t common = 0;
    for (std::size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i)
        if (from[i] == '/') common = i + 1;
    std::string up;
    for (std::size_t i = common; i < from.size(); ++i)
        if (from[i] == '/') up += "../";
    return up + to.substr(common);
}

struct TRel {
    std::string Id, Type, Target;
    bool External = false;
};

// A part without a relationship list has no relationships, so a missing list gives an empty result
// and not a failure. Targets are returned as written; callers pass them through Resolve.
std::vector<TRel> ReadRels(const TPackage& APkg, const std::string& ARels) {
    std::vector<TRel> out;
    if (!APkg.Has(ARels)) return out;
    TXmlDoc doc;
    doc.LoadFromBytes(APkg.Get(ARels));
    if (!doc.DocumentElement()) return out;
    for (int i = 0; i < doc.DocumentElement()->ChildNodes.Count(); ++i) {
        TXmlNode* n = doc.DocumentElement()->ChildNodes[i];
        if (n->NodeType != ntElement || LocalName(n->Name) != "Relationship") continue;
        out.push_back({n->GetAttr("Id"), n->GetAttr("Type"), n->GetAttr("Target"),
                       n->GetAttr("TargetMode") == "External"});
    }
    return out;
}

// Compares only the last path segment of the type URI, so the namespace before it does not matter.
// The size must be strictly greater, or there would be no character in front to test for the
// slash.
bool TypeIs(const std::string& AType, std::string_view AKind) {
    return AType.size() > AKind.size() &&
           AType.compare(AType.size() - AKind.size(), AKind.size(), AKind) == 0 &&
           AType[AType.size() - AKind.size() - 1] == '/';
}

// Returns the first internal match as a pointer into ARels, so the list must outlive it and must
// not grow meanwhile.
const TRel* FindRel(const std::vector<TRel>& ARels, std::string_view AKind) {
    for (const TRel& r : ARels)
        if (!r.External && TypeIs(r.Type, AKind)) return &r;
    return nullptr;
}
// A temporary list would leave the pointer dangling.
const TRel* FindRel(std::vector<TRel>&&, std::string_view) = delete;

// The attribute of ANode whose local name is ALocal and that has a prefix (r:id).
std::string PrefixedAttr(const TXmlNode& ANode, std::string_view ALocal) {
    // Goes by the local name because a document may bind any prefix to the relationships
    // namespace. A plain "id" is passed over.
    for (const TXmlAttribute* a : ANode.AttributeList) {
        std::string_view name = a->Name;
        if (name.find(':') != std::string_view::npos && LocalName(name) == ALocal)
            return a->Value().Str();
    }
    return {};
}

// The worksheet part of the sheet named AName.
std::string SheetPart(const TPackage& APkg, const std::string& AWorkbook,
                      const std::string& AName) {
    TXmlDoc doc;
    doc.LoadFromBytes(APkg.Get(AWorkbook));
    TXmlNode* root = doc.DocumentElement();
    std::string id;
    for (int i = 0; root && i < root->ChildNodes.Count() && id.empty(); ++i) {
        TXmlNode* sheets = root->ChildNodes[i];
        if (sheets->NodeType != ntElement || LocalName(sheets->Name) != "sheets") continue;
        for (int k = 0; k < sheets->ChildNodes.Count(); ++k) {
            TXmlNode* s = sheets->ChildNodes[k];
            // The name must match exactly, case included. The id found here is only a relationship
            // id; the workbook's relationship list turns it into a part name below.
            if (s->NodeType == ntElement && LocalName(s->Name) == "sheet" &&
                s->GetAttr("name") == AName)
                id = PrefixedAttr(*s, "id");
        }
    }
    if (id.empty()) Fail("the workbook has no sheet \"" + AName + "\"");
    for (const TRel& r : ReadRels(APkg, RelsOf(AWorkbook)))
        if (r.Id == id && !r.External) return Resolve(AWorkbook, r.Target);
    Fail("the sheet \"" + AName + "\" names no part");
}

// The largest drawing-object id of a drawing part's XML (cNvPr id="N").
std::uint32_t LargestObjectId(const std::string& AXml) {
    // Scanning the text finds objects at any depth, grouped ones too, under any prefix. The space
    // required before "id" keeps out attributes whose names merely end in it, and [^>] keeps the
    // match from running into a later tag.
    static const std::regex id(R"(cNvPr\b[^>]*?\sid\s*=\s*["'](\d+)["'])");
    std::uint32_t largest = 0;
    for (auto it = std::sregex_iterator(AXml.begin(), AXml.end(), id); it != std::sregex_iterator();
         ++it)
        largest = std::max(largest, static_cast<std::uint32_t>(std::stoul((*it)[1].str())));
    return largest;
}

// Inserts AText before the last end tag of AXml (the top element's).
std::string InsertBeforeEnd(const std::string& AXml, const std::string& AText) {
    // A list written as a single empty element, such as <Relationships/>, has no end tag and is
    // refused here.
    std::size_t at = AXml.rfind("</");
    if (at == std::string::npos) Fail("a package list without an end tag");
    return AXml.substr(0, at) + AText + AXml.substr(at);
}

// Parses "B12:I27" (or one cell) into zero-based corners.
bool ParseCells(const std::string& AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                int32_t& ARow2) {
    // A single cell serves as both corners, so "B12" gives column 1 and row 11 twice.
    if (AText.find(':') == std::string::npos) {
        if (!xls::RefStrToColRow(AText, ACol1, ARow1)) return false;
        ACol2 = ACol1;
        ARow2 = ARow1;
        return true;
    }
    return xls::AreaStrToColRow(AText, ACol1, ARow1, ACol2, ARow2);
}

int Usage() {
    std::fprintf(stderr, "usage: drawingadd IN.xlsx SHEET KIND RANGE CELLS OUT.xlsx\n");
    return 2;
}

} // namespace

// Arguments are checked before any file is opened, and a bad one exits with 2. After that the tool
// follows relationships from package to workbook to sheet to drawing, picks free names, edits the
// drawing document, and updates the lists in memory. OUT is written last, so a failure on the way
// exits with 1 before OUT is touched.
int main(int argc, char** argv) {
    if (argc != 7) return Usage();
    const std::string sheetName = argv[2], cells = argv[5];
    chart::TChartBuildKind kind{};
    if (!chart::ChartBuildKindFromName(argv[3], kind)) {
        std::fprintf(stderr, "drawingadd: no chart kind \"%s\"\n", argv[3]);
        return Usage();
    }
    std::string rangeText = argv[4];
    if (rangeText.find('!') == std::string::npos) {
        std::string quoted;
        // An apostrophe inside a quoted sheet name is doubled: Bob's with B1:D10 becomes
        // 'Bob''s'!B1:D10.
        for (char c : sheetName)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        rangeText = "'" + quoted + "'!" + rangeText;
    }
    std::unique_ptr<xls::TXLSRelCells> range = chart::ParseSheetRange(rangeText);
    if (!range) {
        std::fprintf(stderr, "drawingadd: \"%s\" is no range\n", argv[4]);
        return 2;
    }
    int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
    if (!ParseCells(cells, col1, row1, col2, row2)) {
        std::fprintf(stderr, "drawingadd: \"%s\" is no cell area\n", cells.c_str());
        return 2;
    }
    try {
        rtl::TFileStream file(argv[1], rtl::TFileStream::fmOpenRead);
        std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
        file.ReadBuffer(bytes.data(), bytes.size());
        TZipReader zip;
        zip.Open(std::move(bytes));
        TPackage pkg;
        for (int i = 0; i < zip.Count(); ++i)
            pkg.Set(zip.Name(i), zip.Read(i));

        // These lists are kept in named variables because FindRel returns pointers into them;
        // drawingRel is still read when the chart's relationship type is built.
        const std::vector<TRel> packageRels = ReadRels(pkg, "_rels/.rels");
        const TRel* book = FindRel(packageRels, "officeDocument");
        if (!book) Fail("the package has no workbook");
        const std::string workbook = Resolve("", book->Target);
        const std::string sheet = SheetPart(pkg, workbook, sheetName);
        const std::vector<TRel> sheetRels = ReadRels(pkg, RelsOf(sheet));
        const TRel* drawingRel = FindRel(sheetRels, "drawing");
        if (!drawingRel) Fail("the sheet \"" + sheetName + "\" has no drawing");
        const std::string drawing = Resolve(sheet, drawingRel->Target);
        const std::string& drawingXml = pkg.Get(drawing);

        // A relationship id and a chart part name that are free.
        const std::string drawingRels = RelsOf(drawing);
        const std::vector<TRel> rels = ReadRels(pkg, drawingRels);
        std::string id;
        // Starts past the count and steps on while the id is taken. With rId1 and rId3 present,
        // the first try is rId3, which clashes, and rId4 is used.
        for (int n = static_cast<int>(rels.size()) + 1; id.empty(); ++n) {
            id = "rId" + std::to_string(n);
            for (const TRel& r : rels)
                if (r.Id == id) id.clear();
        }
        const std::string& types = pkg.Get("[Content_Types].xml");
        std::string chartPart;
        for (int n = 1; chartPart.empty(); ++n) {
            chartPart = Folder(workbook) + "charts/chart" + std::to_string(n) + ".xml";
            // The content type list is searched as well, since it may name a part the package does
            // not hold, and reusing that name would declare it twice.
            if (pkg.Has(chartPart) || types.find("\"/" + chartPart + "\"") != std::string::npos)
                chartPart.clear();
        }

        xdr::TVRKDocXLSXDrawing doc;
        doc.LoadFromString(drawingXml);
        for (const std::string& w : doc.Warnings())
            std::printf("%s: %s\n", drawing.c_str(), w.c_str());
        // The end corner is passed as one past the last cell: B12:I27 parses to columns 1 to 8 and
        // rows 11 to 26, and the anchor runs from 1, 11 to 9, 27.
        xdr::TCT_TwoCellAnchor* anchor = doc.GetWsDr().AddTwoCell(col1, row1, col2 + 1, row2 + 1);
        chart::TVRKDocXLSXChart* newChart = anchor->MakeChart();
        // One above the largest id in the drawing as read, so it clashes with none of those found;
        // a drawing with no ids starts at 1.
        const std::uint32_t objectId = LargestObjectId(drawingXml) + 1;
        anchor->FEG_ObjectChoices.Get_GraphicFrame()->CreateDefault(
            objectId, "Chart " + std::to_string(objectId));
        chart::TCT_Chart* c = newChart->Root().CreateDefault()->CreateDefault();
        chart::AddChart(*c, kind, *range, false);
        // The graphic and its data are dereferenced without a null check, so this has to stay
        // after the frame is created.
        xdr::TCT_GraphicalObjectData& data =
            *anchor->FEG_ObjectChoices.Get_GraphicFrame()->FA_Graphic->FA_GraphicData;
        data.FChartParts = std::make_unique<xdr::TChartParts>();
        // Ties the frame to the chart part: the same id goes into the relationship below. It must
        // be set before the drawing is saved.
        data.FChartParts->ChartId = id;

        std::string chartType = drawingRel->Type;
        // FindRel matched the type on its last segment, so the final 7 characters are "drawing".
        // Only they are replaced, and the new relationship keeps the URI prefix this package uses.
        chartType.replace(chartType.size() - 7, 7, "chart"); // the drawing's namespace
        const std::string rel = "<Relationship Id=\"" + id + "\" Type=\"" + chartType +
                                "\" Target=\"" + RelativeTarget(drawing, chartPart) + "\"/>";
        // A drawing that had no relationships yet gets a new list holding just this one.
        pkg.Set(drawingRels,
                pkg.Has(drawingRels)
                    ? InsertBeforeEnd(pkg.Get(drawingRels), rel)
                    : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\">" +
                          rel + "</Relationships>");
        // The new text is built in full before Set stores it, which matters because types refers
        // to the very entry being replaced. Part names in this list begin with a slash, unlike the
        // entry names.
        pkg.Set("[Content_Types].xml",
                InsertBeforeEnd(types, "<Override PartName=\"/" + chartPart + "\" ContentType=\"" +
                                           kChartContentType + "\"/>"));
        // Replaces the text drawingXml refers to, so the largest id has to be read before this
        // point.
        pkg.Set(drawing, doc.SaveToString());
        pkg.Set(chartPart, newChart->SaveToString());

        TZipWriter out;
        // Entries keep their original order, with the added parts last. The bytes are moved out,
        // so pkg holds no usable data afterwards.
        for (const std::string& name : pkg.Names)
            out.Add(name, std::move(pkg.Data[name]));
        rtl::WriteFileAtomic(argv[6], out.Finish());
        std::printf("%s: chart %u over %s added at %s as %s\n", drawing.c_str(), objectId,
                    rangeText.c_str(), cells.c_str(), chartPart.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drawingadd: %s\n", e.what());
        return 1;
    }
    return 0;
}
