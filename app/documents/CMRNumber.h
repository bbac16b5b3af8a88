// CMR note numbers: "CMR" followed by the local date and time to the second
// ("CMR20240315143005"), handed out under the data folder's number lock so that no two notes of
// one data folder share a number, even when they are started within the same second.
#pragma once

#include "app/settings/Nummerserie.h"
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// "CMR" + yyyymmddhhnnss of a local time.
std::string CMRNumberText(std::chrono::local_seconds time);
// The time of a number made by CMRNumberText; nothing for any other text.
std::optional<std::chrono::local_seconds> ParseCMRNumber(std::string_view number);
// A local date-time to the whole second (milliseconds dropped).
std::chrono::local_seconds CMRTime(rtl::TDateTime time);

// Hands out the number for `now` in the data folder `dataFolder` (ending in '/'): the first
// second from `now` on that is later than the last number handed out ("CMR.ini" [Number] Last)
// and whose file "CMR/<number>.xml" does not exist yet; it is stored as the last number. Nothing
// when the user gave up waiting for the lock. A CMR.ini that cannot be written throws
// rtl::Exception (the lock is released, the file whole).
std::optional<std::string> TakeCMRNumber(const std::string& dataFolder, rtl::TDateTime now,
                                         int lockWaitMs = kNumberLockWaitMs);
