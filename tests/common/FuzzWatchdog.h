// Watches the input a fuzz loop is working on; one that takes longer than the limit is written
// to a file and the run aborted, so a hang is a finding with its input, not a stuck job.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

class TFuzzWatchdog {
public:
    // AOutFile receives the input that ran over ALimitSeconds.
    TFuzzWatchdog(long ALimitSeconds, std::string AOutFile)
        : FLimit(ALimitSeconds), FOutFile(std::move(AOutFile)), FThread([this] { Watch(); }) {}
    ~TFuzzWatchdog() {
        FStop = true;
        FThread.join();
    }
    void Begin(const std::string& AInput) {
        std::lock_guard<std::mutex> lock(FMutex);
        FInput = AInput;
        FStart = Now();
    }
    // Replaces what is written for the input being worked on, the clock left running (a
    // changed form of the same input).
    void Note(const std::string& AInput) {
        std::lock_guard<std::mutex> lock(FMutex);
        FInput = AInput;
    }

private:
    static long long Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Watch() {
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::lock_guard<std::mutex> lock(FMutex);
            if (FStart == 0 || Now() - FStart < FLimit * 1000) continue;
            std::ofstream(FOutFile, std::ios::binary) << FInput;
            std::fprintf(stderr, "fuzz: one input (%zu bytes) ran over %ld s; written to %s\n",
                         FInput.size(), FLimit, FOutFile.c_str());
            std::abort();
        }
    }
    const long FLimit;
    const std::string FOutFile;
    std::mutex FMutex;
    std::string FInput;
    long long FStart = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread; // last: started once the fields above exist
};
