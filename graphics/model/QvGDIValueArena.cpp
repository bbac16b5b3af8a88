// The drawing's value store: bump allocation from blocks, freed chunks kept by size; and the
// allocation of what lives in it, in an arena or on the heap.
#include "graphics/model/QvGDIValueArena.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <new>
#include <utility>
#include <vector>
#if defined(__unix__)
#include <sys/mman.h>
#endif

#ifdef ZV_ARENA_ASAN
#include <sanitizer/asan_interface.h>
// Chunks not handed out are poisoned, so that the address sanitizer still reports a value
// used after it was freed, although its memory stays in the arena.
#define ZV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZV_POISON(p, n) ((void)(p), (void)(n))
#define ZV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#ifdef ZV_ARENA_MAPS
namespace {
// The blocks of freed drawings, kept for the next drawings of the process as the heap keeps
// freed memory: giving pages back to the system and faulting fresh ones in again costs more
// than the drawing's own work. Up to KeptBytesMost are kept; the rest goes back at once.
constexpr std::size_t KeptBytesMost = 32 * 1024 * 1024;
struct TKeptBlocks {
    std::mutex Lock;
    std::vector<std::pair<std::byte*, std::size_t>> Blocks;
    std::size_t Bytes = 0;
};
TKeptBlocks& KeptBlocks() {
    static auto* kept = new TKeptBlocks; // never freed: arenas may go at the process's exit
    return *kept;
}

std::byte* TakeKeptBlock(std::size_t ABytes) {
    TKeptBlocks& kept = KeptBlocks();
    std::lock_guard lock(kept.Lock);
    for (auto it = kept.Blocks.begin(); it != kept.Blocks.end(); ++it) {
        if (it->second != ABytes) continue;
        std::byte* block = it->first;
        kept.Blocks.erase(it);
        kept.Bytes -= ABytes;
        return block;
    }
    return nullptr;
}

bool KeepBlock(std::byte* ABlock, std::size_t ABytes) {
    TKeptBlocks& kept = KeptBlocks();
    std::lock_guard lock(kept.Lock);
    if (kept.Bytes + ABytes > KeptBytesMost) return false;
    kept.Blocks.emplace_back(ABlock, ABytes);
    kept.Bytes += ABytes;
    return true;
}
} // namespace
#endif

std::byte* TQvGDIValueArena::MapBlock(std::size_t ABytes) {
#ifndef ZV_ARENA_MAPS
    return static_cast<std::byte*>(::operator new(ABytes));
#else
    if (std::byte* kept = TakeKeptBlock(ABytes)) return kept;
    // A block is filled from its start to its end, so its pages are all put in by the one
    // system call rather than by a page fault each as the values reach them.
    void* p = mmap(nullptr, ABytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::byte*>(p);
#endif
}

void TQvGDIValueArena::UnmapBlock(const TBlock& ABlock) {
#ifndef ZV_ARENA_MAPS
    ZV_UNPOISON(ABlock.Memory, ABlock.Bytes);
    ::operator delete(ABlock.Memory);
#else
    if (!KeepBlock(ABlock.Memory, ABlock.Bytes)) munmap(ABlock.Memory, ABlock.Bytes);
#endif
}

std::size_t TQvGDIValueArena::KeptBytes() {
#ifndef ZV_ARENA_MAPS
    return 0;
#else
    TKeptBlocks& kept = KeptBlocks();
    std::lock_guard lock(kept.Lock);
    return kept.Bytes;
#endif
}

TQvGDIValueArena::~TQvGDIValueArena() {
    for (const TBlock& block : FBlocks)
        UnmapBlock(block);
}

void* TQvGDIValueArena::Allocate(std::size_t ABytes) {
    assert(ABytes % 8 == 0 && ABytes > 0 && ABytes <= MaxChunk);
    TFreeChunk*& head = FFree[ABytes / 8];
    if (head) {
        TFreeChunk* chunk = head;
        ZV_UNPOISON(chunk, ABytes);
        head = chunk->Next;
        return chunk;
    }
    if (static_cast<std::size_t>(FEnd - FNext) < ABytes) {
        // The rest of the current block stays unused; it is smaller than the largest chunk.
        const std::size_t bytes = FBlocks.empty()
                                      ? FirstBlockBytes
                                      : std::min(2 * FBlocks.back().Bytes, LargestBlockBytes);
        FBlocks.reserve(FBlocks.size() + 1);
        FBlocks.push_back({MapBlock(bytes), bytes});
        FNext = FBlocks.back().Memory;
        FEnd = FNext + bytes;
        ZV_POISON(FNext, bytes);
    }
    void* chunk = FNext;
    FNext += ABytes;
    ZV_UNPOISON(chunk, ABytes);
    return chunk;
}

void TQvGDIValueArena::Release(void* AChunk, std::size_t ABytes) {
    assert(ABytes % 8 == 0 && ABytes > 0 && ABytes <= MaxChunk);
    if (FTearingDown) {
        ZV_POISON(AChunk, ABytes);
        return;
    }
    auto* chunk = static_cast<TFreeChunk*>(AChunk);
    TFreeChunk*& head = FFree[ABytes / 8];
    chunk->Next = head;
    head = chunk;
    ZV_POISON(chunk, ABytes);
}

// ---- What lives in an arena --------------------------------------------------------------------
// Kept in this file, apart from the values' code, so that the compiler pairs each value's
// delete with these functions and not with the heap allocation they make inside.

namespace {
// The word before every object: the arena it came from, or nullptr for the heap.
constexpr std::size_t ValueHeader = sizeof(TQvGDIValueArena*);
static_assert(alignof(std::max_align_t) >= ValueHeader);

std::size_t ArenaChunk(std::size_t ASize) {
    return (ASize + ValueHeader + 7) & ~std::size_t(7);
}
} // namespace

void* TQvGDIArenaObject::operator new(std::size_t ASize, TQvGDIValueArena* AArena) {
    const std::size_t chunk = ArenaChunk(ASize);
    if (chunk > TQvGDIValueArena::MaxChunk) AArena = nullptr;
    void* p = AArena ? AArena->Allocate(chunk) : ::operator new(ASize + ValueHeader);
    *static_cast<TQvGDIValueArena**>(p) = AArena;
    return static_cast<char*>(p) + ValueHeader;
}

void* TQvGDIArenaObject::operator new(std::size_t ASize) {
    return operator new(ASize, nullptr);
}

void TQvGDIArenaObject::operator delete(void* AObject, std::size_t ASize) noexcept {
    if (!AObject) return;
    void* p = static_cast<char*>(AObject) - ValueHeader;
    if (TQvGDIValueArena* arena = *static_cast<TQvGDIValueArena**>(p))
        arena->Release(p, ArenaChunk(ASize));
    else
        ::operator delete(p);
}

void TQvGDIArenaObject::operator delete(void* AObject, TQvGDIValueArena*) noexcept {
    void* p = static_cast<char*>(AObject) - ValueHeader;
    if (!*static_cast<TQvGDIValueArena**>(p)) ::operator delete(p);
}
