// Message table and raise rules of the error manager.
#include "spreadsheet/model/XLSErrorManager.h"

#include <algorithm>
#include <array>

namespace xls {

namespace {

// Turns a message number and a detail text into one composed line and decides who receives it. The
// numbered reports build the line from the constant table, add to their severity's counter, append
// to the current list if saving is on, and then offer the line to the event. Error and Fatal use
// the result of that last step to decide whether to throw, so counters and list are already up to
// date when an exception leaves. Plain texts take the same list and event path without number or
// counter.
struct TMessage {
    int32_t Code;
    const char* Text;
};

// "%s" takes the caller's text. 1003 names the published default password of the legacy
// encrypted-file format.
constexpr std::array<TMessage, 58> kMessages = {{
    {1002, "Unknown type of encryption"},
    {1003, "File is encrypted, password missing. If you think the file is unencrypted, try "
           "\"MarbleCrossroad\""},
    {1004, "File is encrypted, password is wrong."},
    {1005, "Direct write: Cell column and row can not be the same as previous"},
    {2001, "XML read error: \"%s\""},
    {2002, "%s"},
    {3001, "Can not find Defined Name \"%s\""},
    {3002, "Circular formula \"%s\""},
    {3003, "There is already a sheet with name \"%s\""},
    {3004, "Invalid cell reference \"%s\""},
    {3005, "Invalid cell value"},
    {3006, "Unknown image type \"%s\""},
    {3007, "Unsupported image type \"%s\" Use JPEG or PNG images"},
    {3008, "Image error"},
    {3009, "Can not change part of a merged cell"},
    {3101, "Can not edit this shape as Text box"},
    {3102, "Can not edit this shape"},
    {4001, "Unknown error constant \"%s\""},
    {4002, "Invalid exponent value"},
    {4003, "Invalid fractional number"},
    {4004, "Missing end quote character"},
    {4005, "Invalid array constant"},
    {4006, "Error in formula"},
    {4007, "Missing right parenthesis \"%s\""},
    {4008, "Invalid use of \"%s\""},
    {4009, "Missing expression after \"%s\""},
    {4010, "Invalid cell reference"},
    {4011, "Invalid sheet name"},
    {4012, "Invalid workbook name"},
    {4013, "Missing \"%s\""},
    {4014, "Invalid R1C1 reference"},
    {4015, "Missing operand"},
    {4016, "Unknown sheet name \"%s\""},
    {4017, "Unknown external sheet \"%s\""},
    {4018, "Invalid use of operator"},
    {4019, "Unknown name \"%s\""},
    {4020, "Missing argument for function \"%s\""},
    {4021, "Too many arguments for function \"%s\""},
    {4022, "Array constant columns not the same on each row"},
    {4023, "Error in table \"%s\""},
    {4024, "Unknown table \"%s\""},
    {4025, "Unknown table columns \"%s\""},
    {4026, "Unknown table special \"%s\""},
    {4027, "Table \"%s\" is missing end bracket\""},
    {4028, "Invalid use of operator in table"},
    {4029, "Invalid combination of table specials"},
    {4030, "Table specials must be first in expression"},
    {4031, "Name text is empty"},
    {4032, "Name \"%s\" is already defined"},
    {4033, "Invalid reference \"%s\" in hyperlink"},
    {5001, "Unknown built in name \"%s\""},
    {5002, "Can not find built in name \"%s\""},
    {6001, "Filename is missing in %s"},
    {6002, "No Tabulon defined"},
    {6003, "Workbook not empty. Data will be discarded when changing filetype."},
    {6004, "%s can not be performed on multiple selected areas"},
    {6005, "Invalid simple tag \"%s\""},
    {7001, "Formula result in cell \"%s\" do not match."},
}};

// Linear search by code; an unknown code gives nullptr, which GetErrorText takes as a sign to keep
// the caller's text.
const char* FindMessage(int32_t ACode) {
    auto it = std::find_if(kMessages.begin(), kMessages.end(),
                           [&](const TMessage& m) { return m.Code == ACode; });
    return it == kMessages.end() ? nullptr : it->Text;
}

} // namespace

TXLSErrorManager::TXLSErrorManager() {
    Filter.Include(xelDebug);
}

void TXLSErrorManager::Clear() {
    // This goes through the pointer, so a list supplied by the caller is emptied too.
    FErrorList->clear();
    FHintCount = FWarningCount = FErrorCount = FFatalCount = 0;
}

void TXLSErrorManager::SetErrorList(TXLSErrorList* AList) {
    if (AList) {
        // Entries already in the caller's list are kept, and new ones go after them. Only the
        // pointer is stored, so the list must outlive its use here.
        FErrorList = AList;
        SaveToList = true;
    } else {
        FOwnList.clear();
        FErrorList = &FOwnList;
        SaveToList = false;
    }
}

// Code 3003 with the text Data gives: 3003: There is already a sheet with name "Data". A code
// without a table entry is followed by AText itself.
std::string TXLSErrorManager::GetErrorText(const std::string& AText, int32_t AErrorNo) {
    std::string msg = AText;
    if (const char* m = FindMessage(AErrorNo)) {
        msg = m;
        // A message without the placeholder drops AText: code 4006 always reads "4006: Error in
        // formula".
        if (auto p = msg.find("%s"); p != std::string::npos) msg.replace(p, 2, AText);
    }
    return std::to_string(AErrorNo) + ": " + msg;
}

void TXLSErrorManager::Append(const std::string& AText, int32_t ANumber) {
    if (SaveToList) FErrorList->push_back({AText, ANumber});
}

bool TXLSErrorManager::Fire(TXLSErrorLevel ALevel, const std::string& AText, bool AUseFilter) {
    // False covers both no handler and a filtered level; Error treats the two alike, as a message
    // nobody took.
    if (!OnError || (AUseFilter && Filter.Contains(ALevel))) return false;
    OnError(this, ALevel, AText);
    return true;
}

void TXLSErrorManager::Plain(TXLSErrorLevel ALevel, const std::string& AText) {
    // Listing ignores the filter, so with saving on, a debug text is stored even though the
    // default filter keeps it from the event.
    Append(AText, 0);
    Fire(ALevel, AText, true);
}

void TXLSErrorManager::Hint(const std::string& AText, int32_t AErrorNo) {
    std::string s = "H" + GetErrorText(AText, AErrorNo);
    ++FHintCount;
    Append(s, AErrorNo);
    Fire(xelHint, s, true);
}

void TXLSErrorManager::Warning(const std::string& AText, int32_t AErrorNo) {
    // Returns before anything is counted or listed, so a suppressed 2001 leaves no trace; other
    // codes pass.
    if (IgnoreXMLWarnings && AErrorNo == 2001) return;
    std::string s = "W" + GetErrorText(AText, AErrorNo);
    ++FWarningCount;
    Append(s, AErrorNo);
    Fire(xelWarning, s, true);
}

void TXLSErrorManager::Error(const std::string& AText, int32_t AErrorNo) {
    // Leaves before the last error number and the counter change, so an ignored error cannot be
    // detected afterwards.
    if (IgnoreErrors) return;
    std::string s = "E" + GetErrorText(AText, AErrorNo);
    FLastError = AErrorNo;
    ++FErrorCount;
    Append(s, AErrorNo);
    // Fire stands first so that the event is called even when the list is saving. An error level
    // in the filter with saving off still throws, because the filtered event counts as not fired.
    if (!Fire(xelError, s, true) && !SaveToList) throw EXLSError(s, AErrorNo);
}

void TXLSErrorManager::Fatal(const std::string& AText, int32_t AErrorNo) {
    std::string s = "F" + GetErrorText(AText, AErrorNo);
    ++FFatalCount;
    Append(s, AErrorNo);
    // Passing false bypasses the filter, and neither IgnoreErrors nor a saving list holds back the
    // throw. With a handler set, control returns to the caller unless the handler itself throws.
    if (!Fire(xelFatal, s, false)) throw EXLSError(AText, AErrorNo);
}

} // namespace xls
