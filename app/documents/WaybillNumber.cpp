// Waybill numbers from the cache and the number series, under the lock file.
#include "app/documents/WaybillNumber.h"

#include "app/common/FreightLang.h"
#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/NumText.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Why the series gave no number; told to the user once the lock is released.
enum class TDrawNote { None, Exhausted, Invalid };

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void WriteLines(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    rtl::WriteFileAtomic(fileName, text);
}

bool HasNineDigits(std::int64_t number) {
    return number >= 100000000 && number <= 999999999;
}

std::string ReadOrgNumber(const std::string& dataFolder) {
    const TMyIniFile ini(dataFolder + ZorvandIni::File);
    return ini.Read(ZorvandIni::OrgNumber);
}

// The last valid line of the cache, consumed with the invalid lines after it; the rest is
// written back. Nothing when no valid line is left (the cache is then written back empty).
std::optional<std::int32_t> TakeFromCache(const std::string& dataFolder) {
    const std::string cache = dataFolder + kNumberCacheFile;
    std::error_code ec;
    if (!fs::exists(cache, ec)) return std::nullopt;
    std::vector<std::string> lines = SplitLines(rtl::ReadFileBytes(cache));
    std::optional<std::int32_t> taken;
    while (!lines.empty() && !taken) {
        const std::int64_t value = rtl::StrToInt64Def(lines.back(), 0);
        lines.pop_back();
        if (HasNineDigits(value)) taken = static_cast<std::int32_t>(value);
    }
    WriteLines(cache, lines);
    return taken;
}

// The next number of the series, written back as "Nuvarande" when it is a valid number.
// `firstDefault` is set for a series that starts at 100000000.
std::optional<std::int32_t> TakeFromSeries(const std::string& dataFolder, bool& firstDefault,
                                           TDrawNote& note) {
    TMyIniFile ini(dataFolder + ZorvandIni::File);
    const std::int64_t first = ini.Read(ZorvandIni::SeriesFirst);
    const std::int64_t count = ini.Read(ZorvandIni::SeriesCount);
    const std::int64_t current =
        ini.ReadInteger(ZorvandIni::SeriesSection, ZorvandIni::SeriesCurrent.Key, int(first));
    const std::int64_t next = current + 1;
    firstDefault = first == ZorvandIni::SeriesFirst.Default;
    if (first + count < next) {
        note = TDrawNote::Exhausted;
        return std::nullopt;
    }
    if (!HasNineDigits(next)) {
        note = TDrawNote::Invalid;
        return std::nullopt;
    }
    ini.Write(ZorvandIni::SeriesCurrent, static_cast<int>(next));
    ini.UpdateFile();
    return static_cast<std::int32_t>(next);
}

void TellFirstDefault() {
    gui::ErrorDialog(LangText("Första zorvandnummer är 100000000.\n"
                              "Kontrollera så att nummerserien är riktig",
                              "First serial number is 100000000.\n"
                              "Please check that the serial numbers are valid."));
}

void Tell(TDrawNote note) {
    switch (note) {
    case TDrawNote::Exhausted:
        gui::ErrorDialog(LangText("Numren i nummerserien är slut. Var god ange en ny nummerserie\n"
                                  "Nuvarande nummer är ej giltigt",
                                  "Out of serial numbers. Please enter new serial numbers\n"
                                  "Current number is invalid"));
        break;
    case TDrawNote::Invalid:
        gui::ErrorDialog(LangText("Zorvandsnumret är ogiltigt", "Serial number is invalid"));
        break;
    case TDrawNote::None:
        break;
    }
}

} // namespace

std::optional<TWaybillNumber> DrawWaybillNumber(const std::string& dataFolder, int lockWaitMs) {
    std::optional<TWaybillNumber> drawn;
    TDrawNote note = TDrawNote::None;
    bool firstDefault = false;
    {
        TNumberLock lock(dataFolder, lockWaitMs);
        if (!lock.Held()) return std::nullopt;
        std::optional<std::int32_t> number = TakeFromCache(dataFolder);
        if (!number) number = TakeFromSeries(dataFolder, firstDefault, note);
        if (number) drawn = TWaybillNumber{*number, ReadOrgNumber(dataFolder)};
    }
    // The series' own warning comes first, then why no number was drawn.
    if (firstDefault) TellFirstDefault();
    Tell(note);
    return drawn;
}

std::string WaybillNumberText(std::int32_t number) {
    const std::string digit = number > 0 ? CalcCheckDigit(std::uint64_t(number)) : std::string();
    return digit.empty() ? std::string() : std::to_string(number) + digit;
}
