// Rich text into and out of a worksheet's cells: RTF and simple tags into one cell, a cell as an
// RTF document, and an RTF document spread over cells.
#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSDocToWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/QVRLogDocEditor.h"
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/QVRWriteRTF.h"
#include "spreadsheet/richtext/XLSDocConverter.h"
#include "spreadsheet/richtext/XLSFontRunBuilder.h"

#include <cstring>

namespace xls {

namespace {

// The longest text an RTF load puts into one cell, in UTF-16 units.
constexpr std::size_t MaxRichTextLength = 32766;

} // namespace

std::string TXLSWorksheet::GetRichString(const TXLSCellItem& ACell,
                                         TXc12DynFontRunArray& AFontRuns) const {
    // Emptied before the type test, so a caller's old runs never survive next to an empty result.
    // Only constant strings pass that test; for numbers and formula results the callers fetch the
    // text through GetAsString.
    AFontRuns.clear();
    if (FCells->CellType(ACell) != xctString) return {};
    return FCells->GetString(ACell, AFontRuns);
}

// The text and its runs go into the shared string table and the cell receives only the index.
// There is no write check here, so every caller runs CheckWrite first.
void TXLSWorksheet::StoreRichString(int32_t ACol, int32_t ARow, std::string_view AText,
                                    const TXc12DynFontRunArray& AFontRuns) {
    const int32_t index = FManager->SST().AddFormattedString(AText, AFontRuns);
    FCells->StoreString(ACol, ARow, DefaultStyle(ACol, ARow), index);
}

void TXLSWorksheet::RichTextCell(int32_t ACol, int32_t ARow, std::string_view AText,
                                 const TXc12DynFontRunArray& AFontRuns) {
    CheckWrite(ACol, ARow);
    // All runs are tested before any font is counted. In a single loop, a third run without a font
    // would throw after the first two fonts had gained references that nobody releases.
    for (const TXc12FontRun& run : AFontRuns)
        if (!run.Font) throw EXLSError("A font run without a font");
    // One reference is taken per run, not per font, so a font used by two runs is counted twice.
    for (const TXc12FontRun& run : AFontRuns)
        run.Font->IncRef();
    StoreRichString(ACol, ARow, AText, AFontRuns);
}

void TXLSWorksheet::SetAsSimpleTags(int32_t ACol, int32_t ARow, std::string_view AText) {
    CheckWrite(ACol, ARow);
    TXLSFontRunBuilder builder(FManager);
    builder.FromSimpleTags(AText);
    StoreRichString(ACol, ARow, builder.FText, builder.FRuns);
}

std::string TXLSWorksheet::AsSimpleTags(int32_t ACol, int32_t ARow) const {
    TXLSCellItem c;
    if (!FindItem(ACol, ARow, c)) return {};
    TXc12DynFontRunArray runs;
    std::string text = GetRichString(c, runs);
    // GetRichString gives nothing for a cell that is not a constant string, so its text is taken
    // here and goes out with no runs. The type is tested rather than the text, because a string
    // cell may itself be empty.
    if (FCells->CellType(c) != xctString) text = GetAsString(ACol, ARow);
    return FontRunsToSimpleTags(text, runs, *FManager->StyleSheet().Fonts().DefaultFont());
}

std::string TXLSWorksheet::AsRichTextRef(std::string_view ARef) const {
    int32_t c, r;
    // Both variables start without a value and are used straight away, so ParseRef has to fill
    // them or throw. The setters use ParseWriteRef instead and write nothing when it returns
    // false.
    ParseRef(ARef, c, r);
    return AsRichText(c, r);
}

void TXLSWorksheet::SetAsRichTextRef(std::string_view ARef, std::string_view ARTF) {
    int32_t c, r;
    if (ParseWriteRef(ARef, c, r)) SetAsRichText(c, r, ARTF);
}

std::string TXLSWorksheet::AsSimpleTagsRef(std::string_view ARef) const {
    int32_t c, r;
    ParseRef(ARef, c, r);
    return AsSimpleTags(c, r);
}

void TXLSWorksheet::SetAsSimpleTagsRef(std::string_view ARef, std::string_view AText) {
    int32_t c, r;
    if (ParseWriteRef(ARef, c, r)) SetAsSimpleTags(c, r, AText);
}

std::string TXLSWorksheet::AsHTMLRef(std::string_view ARef) const {
    int32_t c, r;
    ParseRef(ARef, c, r);
    return AsHTML(c, r);
}

void TXLSWorksheet::RichTextLoadFromStream(int32_t ACol, int32_t ARow, rtl::TStream& AStream,
                                           bool) {
    CheckWrite(ACol, ARow);
    TQVRLogDocEditor doc;
    TQVRReadRTF(&doc).LoadFromStream(AStream);
    const std::string text = QVRDocToCellText(doc);
    // Tested before the runs are built and before the cell is touched, so an overlong document
    // leaves the old content in place. A text of 32766 units is accepted and one of 32767 throws.
    if (rtl::Utf16Length(text) > MaxRichTextLength) throw EXLSError("Rich text string to long.");
    TXc12DynFontRunArray runs;
    // Runs are taken from the same document as the text, since their positions refer to that text;
    // altering the text in between would shift the formatting.
    QVRDocToDynFontRuns(FManager, &doc, runs);
    StoreRichString(ACol, ARow, text, runs);
}

void TXLSWorksheet::RichTextLoadFromFile(int32_t ACol, int32_t ARow, const std::string& AFilename,
                                         bool AAllText) {
    rtl::TFileStream file(AFilename, rtl::TFileStream::fmOpenRead);
    RichTextLoadFromStream(ACol, ARow, file, AAllText);
}

void TXLSWorksheet::SetAsRichText(int32_t ACol, int32_t ARow, std::string_view ARTF) {
    rtl::TMemoryStream stream{std::string(ARTF)};
    RichTextLoadFromStream(ACol, ARow, stream);
}

void TXLSWorksheet::RichTextSaveToStream(int32_t ACol, int32_t ARow, rtl::TStream& AStream) const {
    TXLSCellItem c;
    // A missing cell writes nothing at all to the stream, not even an empty RTF document, so
    // RichTextSaveToFile then produces a file of zero bytes.
    if (!FindItem(ACol, ARow, c)) return;
    TXc12DynFontRunArray runs;
    std::string text = GetRichString(c, runs);
    if (FCells->CellType(c) != xctString) text = GetAsString(ACol, ARow);
    TQVRLogDocEditor doc;
    FontRunsToQVRDoc(FManager, text, runs.data(), static_cast<int32_t>(runs.size()), &doc);
    TQVRWriteRTF(&doc).SaveToStream(AStream);
}

void TXLSWorksheet::RichTextSaveToFile(int32_t ACol, int32_t ARow,
                                       const std::string& AFilename) const {
    // The RTF is completed in memory before the file is replaced, so an exception while building
    // it leaves an existing file as it was.
    rtl::TMemoryStream stream;
    RichTextSaveToStream(ACol, ARow, stream);
    rtl::WriteFileAtomic(AFilename, stream.DataString());
}

// Unlike RichTextLoadFromStream, which puts the whole text into one cell and limits its length,
// this hands the document to QVRDocToWorksheet to lay out from the given cell onwards. Only that
// starting cell is checked and cleared here.
void TXLSWorksheet::ImportRichText(int32_t ACol, int32_t ARow, rtl::TStream& AStream) {
    CheckWrite(ACol, ARow);
    // The document is read before any cell changes, so malformed RTF changes nothing.
    TQVRLogDocEditor doc;
    TQVRReadRTF(&doc).LoadFromStream(AStream);
    ClearCell(ACol, ARow);
    int32_t row = ARow;
    QVRDocToWorksheet(FManager, &doc, this, ACol, row, FormatSettings());
}

void TXLSWorksheet::ImportRichText(int32_t ACol, int32_t ARow, const std::string& AFilename) {
    rtl::TFileStream file(AFilename, rtl::TFileStream::fmOpenRead);
    ImportRichText(ACol, ARow, file);
}

} // namespace xls
