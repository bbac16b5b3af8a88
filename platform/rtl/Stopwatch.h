// A millisecond stopwatch on the monotonic clock, and the one started with the program.
#pragma once

#include <chrono>
#include <cstdint>

namespace rtl {

class TStopwatch {
public:
    static TStopwatch StartNew() {
        TStopwatch w;
        w.Start();
        return w;
    }
    void Start() {
        if (!running_) start_ = Clock::now(), running_ = true;
    }
    void Stop() {
        if (running_) elapsed_ += Clock::now() - start_, running_ = false;
    }
    void Reset() { elapsed_ = {}, running_ = false; }
    bool IsRunning() const { return running_; }
    std::int64_t ElapsedMilliseconds() const {
        auto total = elapsed_ + (running_ ? Clock::now() - start_ : Clock::duration{});
        return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_{};
    Clock::duration elapsed_{};
    bool running_ = false;
};

// Started when the program's static objects are set up, before main.
const TStopwatch& ProgramStopwatch();

} // namespace rtl
