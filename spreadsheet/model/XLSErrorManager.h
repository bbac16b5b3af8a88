// The spreadsheet library's one reporter of numbered messages: a code and a detail text go in,
// a composed line comes out, is counted, optionally listed and passed to an event, and raises
// when nobody takes it.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

enum TXLSErrorLevel : std::uint8_t {
    xelMessage,
    xelHint,
    xelWarning,
    xelError,
    xelFatal,
    xelDebug
};

// A set of levels; bit n stands for level n.
struct TXLSErrorLevels {
    std::uint8_t Bits = 0;
    bool Contains(TXLSErrorLevel l) const { return (Bits >> l) & 1; }
    TXLSErrorLevels& Include(TXLSErrorLevel l) {
        Bits |= static_cast<std::uint8_t>(1u << l);
        return *this;
    }
};

// The exception of the spreadsheet library: the composed (or the caller's) text and the message
// number it was raised with, so callers and tests compare numbers instead of parsing text. Plain
// texts raised without a number carry 0.
class EXLSError : public rtl::Exception {
public:
    explicit EXLSError(const std::string& AText, int32_t ANumber = 0)
        : rtl::Exception(AText), FNumber(ANumber) {}

    int32_t Number() const noexcept { return FNumber; }

private:
    int32_t FNumber;
};

// The warning of what a read left out or kept without reading it (past a bound, beyond what
// the model holds): a caller shows it even when it hides the other read warnings.
constexpr int32_t XLS_LEFT_OUT_WARNING = 2002;

class TXLSErrorManager;
using TXLSErrorEvent =
    std::function<void(TXLSErrorManager* ASender, TXLSErrorLevel ALevel, const std::string& AText)>;

// One entry of the text list: the text and the attached code (0 for plain texts).
struct TXLSErrorEntry {
    std::string Text;
    int32_t Number = 0;
};
using TXLSErrorList = std::vector<TXLSErrorEntry>;

class TXLSErrorManager {
public:
    TXLSErrorManager();

    TXLSErrorEvent OnError;
    TXLSErrorLevels Filter; // levels not passed to the event; default {xelDebug}
    bool SaveToList = false;
    bool IgnoreErrors = false;
    bool IgnoreXMLWarnings = true;

    // Empties the current list and zeroes the counters; LastError stays.
    void Clear();
    // The current list: the manager's own or the one given by SetErrorList.
    TXLSErrorList& ErrorList() { return *FErrorList; }
    // A list given here stays the caller's and switches SaveToList on; nullptr returns to a
    // fresh list of the manager's own and switches SaveToList off.
    void SetErrorList(TXLSErrorList* AList);

    // Plain texts: not counted, never raise.
    void Message(const std::string& AText) { Plain(xelMessage, AText); }
    void Debug(const std::string& AText) { Plain(xelDebug, AText); }

    void Hint(const std::string& AText, int32_t AErrorNo);
    void Warning(const std::string& AText, int32_t AErrorNo);
    // Raises EXLSError with the composed text when no event takes it and SaveToList is off.
    void Error(const std::string& AText, int32_t AErrorNo);
    // Raises EXLSError with AText unchanged when no event is set.
    void Fatal(const std::string& AText, int32_t AErrorNo);

    // "<code>: <message>", the message taking AText in its placeholder.
    static std::string GetErrorText(const std::string& AText, int32_t AErrorNo);

    int32_t LastError() const { return FLastError; }
    // Cumulative by severity: hints count everything from hints up.
    int32_t HintCount() const { return FHintCount + WarningCount(); }
    int32_t WarningCount() const { return FWarningCount + ErrorCount(); }
    int32_t ErrorCount() const { return FErrorCount + FFatalCount; }
    int32_t FatalCount() const { return FFatalCount; }

private:
    void Plain(TXLSErrorLevel ALevel, const std::string& AText);
    void Append(const std::string& AText, int32_t ANumber);
    // Fires the event unless filtered (or unset); true when it was fired.
    bool Fire(TXLSErrorLevel ALevel, const std::string& AText, bool AUseFilter);

    TXLSErrorList FOwnList;
    TXLSErrorList* FErrorList = &FOwnList;
    int32_t FLastError = 0;
    int32_t FHintCount = 0;
    int32_t FWarningCount = 0;
    int32_t FErrorCount = 0;
    int32_t FFatalCount = 0;
};

} // namespace xls
