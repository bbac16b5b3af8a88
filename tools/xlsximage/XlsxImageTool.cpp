// xlsximage OUT.xlsx PICTURE COL ROW [PICTURE COL ROW ...]
// Makes a workbook of one sheet, inserts each picture file with its top left corner in the
// zero-based cell (COL, ROW), prints each anchor as "col colOff row rowOff col colOff row
// rowOff id" and saves the workbook. A picture or file it cannot take: the message on stderr,
// exit 1.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/api/drawing/XLSDrawingImage5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: xlsximage OUT.xlsx PICTURE COL ROW [PICTURE COL ROW ...]\n");
        return 2;
    }
    try {
        xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
        xls::TXLSDrawing& drawing = book.Items(0)->Drawing();
        for (int i = 2; i + 2 < argc; i += 3) {
            xls::TXLSDrawingImage& p =
                drawing.InsertImage(argv[i], std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            const xdr::TCT_TwoCellAnchor& a = *p.Anchor();
            std::printf(
                "%lld %lld %lld %lld %lld %lld %lld %lld %u\n",
                static_cast<long long>(a.FFrom.FCol), static_cast<long long>(a.FFrom.FColOff),
                static_cast<long long>(a.FFrom.FRow), static_cast<long long>(a.FFrom.FRowOff),
                static_cast<long long>(a.FTo.FCol), static_cast<long long>(a.FTo.FColOff),
                static_cast<long long>(a.FTo.FRow), static_cast<long long>(a.FTo.FRowOff),
                *a.FEG_ObjectChoices.Get_Pic()->FNvPicPr->FCNvPr->FId);
        }
        book.SaveToFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsximage: %s\n", e.what());
        return 1;
    }
    return 0;
}
