// The component's writing of packages through the package writer.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12Manager5.h"

namespace xls {

namespace {

// Refuses what cannot be written before anything is touched.
void CheckWritable(const TTabulon5& ABook, TExcelVersion AVersion) {
    if (AVersion == xvExcel97) throw EXLSError("Can not write files of this version");
    if (!ABook.Password().empty()) throw EXLSError("Can not write encrypted files");
}

} // namespace

void TTabulon5::SaveToStream(rtl::TStream& AStream, TExcelVersion AVersion) {
    CheckWritable(*this, AVersion);
    BeforeWrite();
    // Cells written since the last calculation are calculated first, so that every formula is
    // written with its value; when that fails the file asks its reader to calculate on load.
    if (CalcPending()) {
        try {
            Calculate();
        } catch (const std::exception&) {
            FManager->Workbook().CalcPr.FullCalcOnLoad = true;
        }
    }
    TXLSWriteXLSX writer(*FManager, FFormulas);
    writer.SaveToStream(AStream);
}

// The package goes straight into a temporary file beside the target, renamed over it when
// whole; a failed write removes it and leaves the old file as it was.
void TTabulon5::SaveToFile(const std::string& AFilename, TExcelVersion AVersion) {
    CheckWritable(*this, AVersion);
    rtl::TAtomicFileStream file(AFilename);
    SaveToStream(file, AVersion);
    file.Commit();
}

} // namespace xls
