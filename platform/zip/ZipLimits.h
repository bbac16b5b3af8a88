// The bounds of what a zip archive may inflate to, one set for the reader and the writer: an
// archive is written only when its reader would take it, so every file written can be read
// again.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>

// A damaged or hostile archive, an entry over a limit, a name that may not be written.
class EZipError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// An entry or an archive past a bound of TZipLimits (when read, or when it would be written).
class EZipLimit : public EZipError {
public:
    using EZipError::EZipError;
};

// The guard against zip bombs is the inflate ratio (of entries above RatioFloor bytes) and the
// total inflated size, not an entry's size: an entry may be as large as the writer writes one
// (under 4 GiB, sizes without zip64 fields), so every workbook the model can hold is written
// and read back. The total counts each entry every time it is read, as a part read twice costs
// twice.
struct TZipLimits {
    std::uint64_t MaxEntrySize = 0xFFFFFFFEull;
    std::uint64_t MaxTotalSize = 16ull << 30;
    std::uint64_t MaxRatio = 500; // real parts stay far below; deflate tops out near 1032
    std::uint64_t RatioFloor = 1ull << 20;
    std::uint64_t MaxEntries = 100000;

    // Why an entry of ASize inflated bytes (at least that many, while it is written), stored in
    // ACompressed bytes (0: not known yet), may not follow ATotal inflated bytes of the
    // archive: "" when it may.
    std::string Refusal(std::string_view AName, std::uint64_t ASize, std::uint64_t ACompressed,
                        std::uint64_t ATotal, bool AAtLeast = false) const;
};
