#pragma once
// Replaces the global operator new of a test binary so that a test can count the allocations made
// while it looks: include this header in exactly one source file of the binary.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace zvtest {

inline std::atomic<bool> gCountingNew{false};
inline std::atomic<std::size_t> gCountingFrom{0};
inline std::atomic<long> gCounted{0};

// Counts the allocations of at least AFrom bytes made while it lives.
class TAllocationCount {
public:
    explicit TAllocationCount(std::size_t AFrom = 0) {
        gCountingFrom = AFrom;
        gCounted = 0;
        gCountingNew = true;
    }
    ~TAllocationCount() { gCountingNew = false; }
    TAllocationCount(const TAllocationCount&) = delete;
    TAllocationCount& operator=(const TAllocationCount&) = delete;
    long Count() const { return gCounted.load(); }
};

} // namespace zvtest

// GCC takes the free of a replaced operator delete for a mismatch with the new of the callers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t ASize) {
    if (zvtest::gCountingNew.load(std::memory_order_relaxed) &&
        ASize >= zvtest::gCountingFrom.load(std::memory_order_relaxed))
        ++zvtest::gCounted;
    if (void* p = std::malloc(ASize ? ASize : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* APtr) noexcept {
    std::free(APtr);
}
void operator delete(void* APtr, std::size_t) noexcept {
    std::free(APtr);
}
