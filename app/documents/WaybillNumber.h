// Drawing waybill numbers: the cache of numbers to use again ("Zorvand.che") and the number
// series of "Zorvand.ini", both read and written while the data folder's lock file is held.
#pragma once

#include "app/settings/Nummerserie.h"

#include <cstdint>
#include <optional>
#include <string>

// One number drawn: the running number without its check digit and the organisation number
// ("Organisationsnummer"/"Nummer" of Zorvand.ini) read with it.
struct TWaybillNumber {
    std::int32_t Number = 0;
    std::string OrgNumber;
};

// Draws the next waybill number from the data folder `dataFolder` (ending in '/'): the cache
// is used first, from its last line up (each line consumed; lines that are no nine-digit number
// are dropped), then the series, whose "Nuvarande" is advanced at once. Nothing is drawn, and
// the series is left as it is, when the user gives up waiting for the lock, when the series is
// exhausted (current + 1 beyond first + count) or when the next number has not nine digits;
// the last two are told to the user. The "Första zorvandnummer" warning is shown for a series
// that starts at 100000000. Dialogs are shown after the lock is released, so an unanswered
// dialog never blocks another program instance. A file that cannot be read or written throws
// rtl::Exception (the lock is released; Zorvand.ini and the cache are whole).
std::optional<TWaybillNumber> DrawWaybillNumber(const std::string& dataFolder,
                                                int lockWaitMs = kNumberLockWaitMs);

// The full ten-digit number: the running number and its Luhn check digit; "" when the running
// number has not nine digits.
std::string WaybillNumberText(std::int32_t number);
