// The program-wide stopwatch, started during static initialisation.
#include "platform/rtl/Stopwatch.h"

namespace rtl {

const TStopwatch& ProgramStopwatch() {
    static const TStopwatch watch = TStopwatch::StartNew();
    return watch;
}

namespace {
// Starts the watch with the program even when nobody asks before main.
[[maybe_unused]] const TStopwatch& g_started = ProgramStopwatch();
} // namespace

} // namespace rtl
