// CMR note numbers from the clock, made unique under the number lock.
#include "app/documents/CMRNumber.h"

#include "app/settings/IniKeys.h"
#include "app/settings/MyIniFile.h"
#include "platform/rtl/NumText.h"

#include <filesystem>

namespace chr = std::chrono;

namespace {

constexpr std::string_view kPrefix = "CMR";
// Four digits for the year and two each for month, day, hour, minute and second.
constexpr std::size_t kDigits = 14;
// More numbers than this taken files in a row means a folder no user filled by hand.
constexpr int kMaxSkipped = 100000;

} // namespace

// Splits the time at midnight into date and time of day: 5 March 2024, 07:08:09 becomes
// "CMR20240305070809". The prefix is written out in the format, so it must stay equal to kPrefix,
// or ParseCMRNumber refuses what this makes.
std::string CMRNumberText(chr::local_seconds time) {
    const chr::local_days day = chr::floor<chr::days>(time);
    const chr::year_month_day ymd{day};
    const chr::hh_mm_ss hms{time - day};
    return rtl::Format("CMR%.4d%.2d%.2d%.2d%.2d%.2d", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                       int(hms.seconds().count()));
}

std::optional<chr::local_seconds> ParseCMRNumber(std::string_view number) {
    if (number.size() != kPrefix.size() + kDigits || number.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    const std::string_view digits = number.substr(kPrefix.size());
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // The digits were checked above and no field is longer than four, so the sum cannot overflow.
    auto field = [digits](std::size_t pos, std::size_t len) {
        int v = 0;
        for (char c : digits.substr(pos, len))
            v = v * 10 + (c - '0');
        return v;
    };
    const chr::year_month_day ymd{chr::year{field(0, 4)}, chr::month{unsigned(field(4, 2))},
                                  chr::day{unsigned(field(6, 2))}};
    const int h = field(8, 2), m = field(10, 2), s = field(12, 2);
    // ok() knows month lengths and leap years: 20230229 is refused, 20240229 accepted.
    if (!ymd.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
    return chr::local_days{ymd} + chr::hours{h} + chr::minutes{m} + chr::seconds{s};
}

// Milliseconds are dropped, not rounded: 23:59:59.700 stays 23:59:59 of the same day.
chr::local_seconds CMRTime(rtl::TDateTime time) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    rtl::DecodeDate(time, y, mo, d);
    rtl::DecodeTime(time, h, mi, s, ms);
    const chr::year_month_day ymd{chr::year{y}, chr::month{unsigned(mo)}, chr::day{unsigned(d)}};
    return chr::local_days{ymd} + chr::hours{h} + chr::minutes{mi} + chr::seconds{s};
}

std::optional<std::string> TakeCMRNumber(const std::string& dataFolder, rtl::TDateTime now,
                                         int lockWaitMs) {
    // Declared first, so it is held until everything below is done, including the write of the
    // last number. Otherwise two programs could read the same last number and take the same next
    // one.
    TNumberLock lock(dataFolder, lockWaitMs);
    if (!lock.Held()) return std::nullopt;
    TMyIniFile ini(dataFolder + CMRIni::File);
    // If the stored number is as late as the clock or later, as after two notes in one second or a
    // clock set back, the next second is used: a last number ending in 070809 at 07:08:09 gives
    // 070810. A stored text that does not parse is ignored.
    chr::local_seconds time = CMRTime(now);
    if (const auto last = ParseCMRNumber(ini.Read(CMRIni::NumberLast)); last && *last >= time)
        time = *last + chr::seconds{1};
    std::string number = CMRNumberText(time);
    std::error_code ec;
    for (int i = 0;
         i < kMaxSkipped && std::filesystem::exists(dataFolder + "CMR/" + number + ".xml", ec);
         ++i) {
        // Counting on the time, not on the digits, keeps the number a valid time: after second 59
        // comes the next minute.
        time += chr::seconds{1};
        number = CMRNumberText(time);
    }
    // Stored before the caller has saved a note, so a number taken but not used leaves a gap and
    // is not given out again.
    ini.Write(CMRIni::NumberLast, number);
    ini.UpdateFile();
    return number;
}
