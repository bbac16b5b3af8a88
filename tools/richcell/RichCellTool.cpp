// richcell: the rich text of cells from the command line.
//   richcell --tags TEXT [OUT.xlsx]   the text and runs of simple tags; with OUT.xlsx also the
//                                     cell A1 of a new workbook
//   richcell --html CELL              a cell as HTML spans
//   richcell --rtf CELL [--doc]       a cell as RTF (--doc: through the document writer)
// A CELL is simple tags (plain text without tags has no runs), or FILE.rtf loaded into one
// cell.
//   richcell --load FILE.rtf          an RTF document as one cell's text and runs
//   richcell --import FILE.rtf OUT.xlsx   the document into a new workbook from B5
//   richcell --small FILE.rtf         the small reader's text and runs
//   richcell --paint OUT.png W H [TEXT]   a cell (simple tags) painted into a W x H image
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSDocToWorksheet5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/QVRWriteRTF.h"
#include "spreadsheet/richtext/RTFReader.h"
#include "spreadsheet/richtext/XLSFontRunBuilder.h"
#include "spreadsheet/richtext/XLSFormattedText.h"
#include "spreadsheet/richtext/XLSRTFWriter.h"
#include "spreadsheet/richtext/qt/XLSRichPainterQt.h"
#include "tools/rtfdump/QuotedText.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

using namespace xls;

namespace {

int Usage() {
    std::fputs(
        "usage: richcell --tags TEXT [OUT.xlsx] | --html TEXT | --rtf TEXT [--doc] | --load "
        "FILE.rtf |\n"
        "       --import FILE.rtf OUT.xlsx | --small FILE.rtf | --paint OUT.png W H [TEXT]\n",
        stderr);
    return 2;
}

void PrintRuns(const std::string& AText, const TXc12DynFontRunArray& ARuns) {
    std::printf("text %s\n", Quoted(AText).c_str());
    for (const TXc12FontRun& r : ARuns) {
        const TXc12Font& f = *r.Font;
        std::printf("run %d: %s %s", r.Index, f.Name.c_str(), rtl::FloatToStr(f.Size).c_str());
        if (f.Has(xfsBold)) std::printf(" bold");
        if (f.Has(xfsItalic)) std::printf(" italic");
        if (f.Underline != xulNone) std::printf(" underline");
        if (f.Color.ColorType == exctRgb) std::printf(" #%06X", Xc12ColorToRGB(f.Color, 0));
        std::printf("\n");
    }
}

struct TCell {
    TTabulon5 Book{rtl::TFormatSettings::Invariant()};
    std::string Text;
    TXc12DynFontRunArray Runs;

    // Bad tags are reported on standard error and have no effect.
    explicit TCell(const std::string& ACell) {
        Book.Clear(1);
        if (ACell.size() > 4 && ACell.compare(ACell.size() - 4, 4, ".rtf") == 0) {
            TQVRLogDocEditor doc;
            TQVRReadRTF(&doc).LoadFromFile(ACell);
            QVRDocToDynFontRuns(Book.Manager(), &doc, Runs);
            Text = QVRDocToCellText(doc);
            return;
        }
        TXLSErrorList errors;
        Book.Errors().SetErrorList(&errors);
        TXLSFontRunBuilder builder(Book.Manager());
        builder.FromSimpleTags(ACell);
        Book.Errors().SetErrorList(nullptr);
        for (const TXLSErrorEntry& e : errors)
            std::fprintf(stderr, "richcell: %s\n", e.Text.c_str());
        Text = builder.FText;
        Runs = builder.FRuns;
        // Text without tags is a cell without runs.
        if (ACell.find('<') == std::string::npos) Runs.clear();
    }
    TXc12Font* CellFont() const { return Book.Manager()->StyleSheet().Fonts().DefaultFont(); }
};

int Tags(const std::string& ATags, const char* AOut) {
    TCell c(ATags);
    PrintRuns(c.Text, c.Runs);
    if (!AOut) return 0;
    TXc12DataSST& sst = c.Book.Manager()->SST();
    c.Book[0]->MMUCells().StoreString(0, 0, 0, sst.AddFormattedString(c.Text, c.Runs));
    c.Book.SaveToFile(AOut);
    return 0;
}

int Html(const std::string& ATags) {
    TCell c(ATags);
    TXLSFormattedText t;
    t.Add(c.Text, c.CellFont(), c.Runs);
    std::printf("%s\n", t.AsHTML(false).c_str());
    return 0;
}

int Rtf(const std::string& ATags, bool ADoc) {
    TCell c(ATags);
    if (ADoc) {
        TQVRLogDocEditor doc;
        FontRunsToQVRDoc(c.Book.Manager(), c.Text, c.Runs.data(),
                         static_cast<int32_t>(c.Runs.size()), &doc);
        rtl::TMemoryStream out;
        TQVRWriteRTF(&doc).SaveToStream(out);
        std::fwrite(out.DataString().data(), 1, out.DataString().size(), stdout);
        return 0;
    }
    TXLSFormattedText t;
    t.Add(c.Text, c.CellFont(), c.Runs);
    std::fputs(TXLSRTFWriter(&t).GetRTF().c_str(), stdout);
    return 0;
}

int Load(const std::string& AFile) {
    TCell c(AFile);
    PrintRuns(c.Text, c.Runs);
    return 0;
}

int Import(const std::string& AFile, const std::string& AOut) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TQVRLogDocEditor doc;
    TQVRReadRTF(&doc).LoadFromFile(AFile);
    int32_t row = 4;
    QVRDocToWorksheet(book.Manager(), &doc, book[0], 1, row);
    book.SaveToFile(AOut);
    std::printf("rows %d..%d\n", 5, row);
    return 0;
}

int Small(const std::string& AFile) {
    smallrtf::TRTFReader reader;
    reader.LoadFromFile(AFile);
    std::printf("text %s\n", Quoted(reader.Text()).c_str());
    for (int32_t i = 0; i < reader.FontRuns().Count(); ++i) {
        const smallrtf::TIndexFont& f = *reader.FontRuns().GetItems(i);
        std::printf("run %d: %s %s%s%s%s\n", f.Index, f.Family.c_str(),
                    rtl::FloatToStr(f.Size).c_str(), f.Bold ? " bold" : "",
                    f.Italic ? " italic" : "", f.Underline ? " underline" : "");
    }
    return 0;
}

int Paint(const std::string& AOut, int AWidth, int AHeight, const std::string& ATags) {
    TCell c(ATags);
    return PaintCellPng(AOut, AWidth, AHeight, c.Text, c.CellFont(), c.Runs) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string opt = argv[1];
    try {
        if (opt == "--tags") return Tags(argv[2], argc > 3 ? argv[3] : nullptr);
        if (opt == "--html") return Html(argv[2]);
        if (opt == "--rtf") return Rtf(argv[2], argc > 3 && std::strcmp(argv[3], "--doc") == 0);
        if (opt == "--load") return Load(argv[2]);
        if (opt == "--import" && argc == 4) return Import(argv[2], argv[3]);
        if (opt == "--small") return Small(argv[2]);
        if (opt == "--paint" && argc >= 5)
            return Paint(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                         argc > 5 ? argv[5]
                                  : "<f:Serif><s:14>Rich <b>bold</b> <c:C00000>red<c:auto>\n"
                                    "<f:Monospace><s:10><i>second line wraps around here</i>");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "richcell: %s\n", e.what());
        return 1;
    }
    return Usage();
}
