// The component's writing of packages through the package writer.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"

namespace xls {

void TTabulon5::SaveToStream(rtl::TStream& AStream, TExcelVersion AVersion) {
    if (AVersion == xvExcel97) throw EXLSError("Can not write files of this version");
    if (!Password().empty()) throw EXLSError("Can not write encrypted files");
    BeforeWrite();
    TXLSWriteXLSX writer(*FManager, FFormulas);
    writer.SaveToStream(AStream);
}

void TTabulon5::SaveToFile(const std::string& AFilename, TExcelVersion AVersion) {
    rtl::TMemoryStream bytes;
    SaveToStream(bytes, AVersion);
    rtl::WriteFileAtomic(AFilename, bytes.DataString());
}

} // namespace xls
