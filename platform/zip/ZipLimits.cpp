// The bounds of zip archives, judged alike when they are read and when they are written.
#include "platform/zip/ZipLimits.h"

#include <algorithm>

// Tests run from entry size to total to ratio, and the first one passed names the reason.
std::string TZipLimits::Refusal(std::string_view AName, std::uint64_t ASize,
                                std::uint64_t ACompressed, std::uint64_t ATotal,
                                bool AAtLeast) const {
    const std::string name = "\"" + std::string(AName) + "\"";
    if (ASize > MaxEntrySize)
        return "Zip entry " + name + " is too large (" + (AAtLeast ? "over " : "") +
               std::to_string(AAtLeast ? MaxEntrySize : ASize) + " bytes)";
    // Subtracting avoids overflow: with 15 GiB of 16 used, 2 GiB exceeds the 1 left.
    if (ATotal > MaxTotalSize || ASize > MaxTotalSize - ATotal)
        return "The zip archive inflates to more than " + std::to_string(MaxTotalSize) + " bytes";
    // Whole-number division: 2 MiB in 4000 bytes gives 524, refused; in 4190 it gives 500,
    // allowed.
    if (ACompressed > 0 && ASize > RatioFloor &&
        ASize / std::max<std::uint64_t>(ACompressed, 1) > MaxRatio)
        return "Zip entry " + name + " is compressed beyond any real file";
    return {};
}
