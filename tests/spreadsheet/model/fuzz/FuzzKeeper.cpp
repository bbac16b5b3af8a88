// Fuzz loop of the readers of outside input in the workbook model: the JPEG and PNG size
// readers over mutated headers, and the file-data keeper over packages whose relationship
// parts are mutated (read, keep the unread parts, write them back). Each must answer or raise
// a library error, never crash.
//   fuzz_keeper [iterations] [seed]
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace xls;

namespace {

// Rel puts this prefix before each type it is given, so a short name such as "x" still becomes a
// full relationship type address.
const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Rel(const std::string& AId, const std::string& AType, const std::string& ATarget) {
    return "<Relationship Id=\"" + AId + "\" Type=\"" + kR + AType + "\" Target=\"" + ATarget +
           "\"/>";
}

std::string Rels(const std::string& ABody) {
    return "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           ABody + "</Relationships>";
}

// One list serves both kinds of seed: XML delimiters, path steps and names from the relationship
// parts, and in the last row byte strings that also occur in the image seeds.
const std::vector<std::string> kFragments = {
    "<",        ">",        "/>",         "\"",    "../",       "/",
    "rId1",     "rId2",     "image1.png", "theme", "worksheet", "TargetMode=\"External\"",
    "\xFF\xD8", "\xFF\xC0", "\x89PNG"};

// Runs one package through load, read, save and reopen. The three relationship parts come from the
// caller and the other parts are fixed, so a refusal comes from the links between parts.
// Exceptions pass through to main.
void OnePackage(const std::string& ABookRels, const std::string& ASheetRels,
                const std::string& ADrawingRels) {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.Add("_rels/.rels", Rels(Rel("rId1", "officeDocument", "xl/workbook.xml")));
    w.Add("xl/workbook.xml", "<workbook/>");
    w.Add("xl/_rels/workbook.xml.rels", ABookRels);
    // The colour value "zz" is not hexadecimal, so a reader of this theme meets a bad value even
    // when no relationship part was changed.
    w.Add("xl/theme/theme1.xml", "<a:theme xmlns:a=\"x\"><a:themeElements><a:clrScheme>"
                                 "<a:accent1><a:srgbClr val=\"zz\"/></a:accent1></a:clrScheme>"
                                 "</a:themeElements></a:theme>");
    w.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
    w.Add("xl/worksheets/_rels/sheet1.xml.rels", ASheetRels);
    w.Add("xl/drawings/drawing1.xml", "<wsDr/>");
    w.Add("xl/drawings/_rels/drawing1.xml.rels", ADrawingRels);
    w.Add("xl/media/image1.png", "PNG");
    w.Add("xl/x.bin", "X");
    TXLSErrorManager errors;
    errors.SaveToList = true;
    TXc12ColorTables colors = TXc12ColorTables::Defaults();
    // The keeper is given pointers to errors and colors, so both are declared before it and
    // outlive it.
    TXc12FileData keeper(&errors);
    keeper.SetColorTables(&colors);
    rtl::TMemoryStream in(w.Finish());
    keeper.LoadFromStream(in);
    keeper.OPC().ReadWorkbook();
    // The id is that of the sheet in the unchanged workbook part. After a mutation it may be
    // absent there or lead to another target.
    keeper.AddSaveSheet("rId1");
    keeper.ReadUnusedData();
    rtl::TMemoryStream out;
    keeper.BeginSaveToStream(out);
    keeper.OPC().CreateWorkbook(keeper.GetHasMacros());
    keeper.ClaimWorkbookIds();
    keeper.WriteUnusedDataSheet(0, keeper.OPC().CreateSheet(1));
    keeper.CommitSaveToStream();
    TZipReader check;
    check.Open(out.DataString());
}

} // namespace

int main(int argc, char** argv) {
    long iterations = argc > 1 ? std::atol(argv[1]) : 1000;
    // Without a second argument the seed is 1, so default runs draw the same numbers and a failure
    // can be repeated.
    std::mt19937 rng(argc > 2 ? unsigned(std::atoi(argv[2])) : 1u);
    TFuzzEdits edits{kFragments, 64, true};
    const std::string book =
        Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
             Rel("rId2", "theme", "theme/theme1.xml") + Rel("rId3", "x", "x.bin"));
    const std::string sheet =
        Rels(Rel("rId1", "drawing", "../drawings/drawing1.xml") + Rel("rId2", "x", "../x.bin"));
    // Two ids lead to the same image, so the keeper also meets a part that is referred to twice.
    const std::string drawing = Rels(Rel("rId1", "image", "../media/image1.png") +
                                     Rel("rId2", "image", "../media/image1.png"));
    static const char kJpeg[] = "\xFF\xD8\xFF\xE0\x00\x06JFIF\xFF\xC0\x00\x11\x08\x02\x58\x03"
                                "\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9";
    static const char kPng[] = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x01\x00\x00\x00"
                               "\x00\x80\x08\x02\x00\x00\x00";
    // The seeds contain zero bytes, so the length is passed explicitly; a string built from the
    // pointer alone would end at the first zero. The 1 taken off is the literal's terminator.
    const std::string jpeg(kJpeg, sizeof kJpeg - 1), png(kPng, sizeof kPng - 1);
    long refused = 0;
    for (long i = 0; i < iterations; ++i) {
        for (const std::string* seed : {&jpeg, &png}) {
            std::string bytes = MutateText(*seed, rng, edits);
            int32_t w = 0, h = 0;
            TXc12GraphicImages::GetImageSize(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size(), seed == &jpeg ? x12itJPEG : x12itPNG, w,
                                             h);
        }
        // One relationship part is mutated per round and the other two stay whole, so damage to
        // the workbook part does not hide the sheet and drawing parts. Only the chosen argument
        // draws from rng, so the order in which arguments are evaluated does not matter.
        int which = int(rng() % 3);
        try {
            OnePackage(which == 0 ? MutateText(book, rng, edits) : book,
                       which == 1 ? MutateText(sheet, rng, edits) : sheet,
                       which == 2 ? MutateText(drawing, rng, edits) : drawing);
        } catch (const rtl::Exception&) {
            // A library error is an accepted answer and is merely counted. An exception of an
            // unrelated type is not caught here and ends the program.
            ++refused;
        }
    }
    std::printf("fuzz_keeper: %ld iterations, %ld packages refused\n", iterations, refused);
    return 0;
}
