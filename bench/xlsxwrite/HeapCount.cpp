// malloc, free and their kin over glibc's own entry points, each block counted by its usable
// size. One thread or many: the counts are atomic.
#include "bench/xlsxwrite/HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
// Replaces the process's allocation functions so that blocks handed out add to a live count and
// freed ones leave it, the peak following the highest total. The replacements call these entry
// points because calling malloc from inside them would recurse.
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_realloc(void*, std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

std::atomic<std::size_t> GLive{0}, GPeak{0};

void* Counted(void* p) {
    if (!p) return p;
    const std::size_t now =
        GLive.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = GPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a total at
    // least as high.
    while (now > peak && !GPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

void Uncounted(void* p) {
    if (p) GLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

} // namespace

namespace heapcount {

std::size_t Live() {
    return GLive.load();
}
std::size_t Peak() {
    return GPeak.load();
}
void ResetPeak() {
    GPeak.store(GLive.load());
}

} // namespace heapcount

extern "C" {

void* malloc(std::size_t n) noexcept {
    return Counted(__libc_malloc(n));
}
void free(void* p) noexcept {
    // The size must be read while the block still exists, so this comes before the release.
    Uncounted(p);
    __libc_free(p);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    return Counted(__libc_calloc(n, size));
}
void* realloc(void* p, std::size_t n) noexcept {
    const std::size_t before = p ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, n);
    if (!q && n > 0) return q; // failed: p stays as it was
    // The old size leaves before the new one enters, so growing 1000 bytes to 1500 raises the peak
    // by 500 at most, not 1500.
    GLive.fetch_sub(before, std::memory_order_relaxed);
    return Counted(q);
}
void* reallocarray(void* p, std::size_t n, std::size_t size) noexcept {
    // Dividing finds an overflowing product without computing it; a zero size skips the division.
    if (size && n > static_cast<std::size_t>(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, n * size);
}
void* memalign(std::size_t align, std::size_t n) noexcept {
    return Counted(__libc_memalign(align, n));
}
void* aligned_alloc(std::size_t align, std::size_t n) noexcept {
    return Counted(__libc_memalign(align, n));
}
int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
    // A power of two shares no bit with itself less one: 24 & 23 is 16, so 24 is refused.
    if (align < sizeof(void*) || (align & (align - 1))) return EINVAL;
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = Counted(p);
    return 0;
}
}
