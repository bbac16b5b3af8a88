#pragma once
// The store a drawing keeps its values in, and the objects its factories make. A drawing holds
// well over a hundred thousand small values, and one heap allocation (and one free) each was a
// large part of loading and freeing a drawing. The arena hands out chunks from large blocks and
// keeps the chunks of freed values on a list per size for the next value of that size; the
// blocks go back to the system only with the arena, which its drawing frees after all of its
// objects. The blocks are mapped from the system rather than taken from the heap: freeing a
// large heap block makes the heap sort all of its small free chunks at once, and a drawing's
// objects free many small ones just before the arena goes.
//
// It is used by one thread at a time, like the drawing that holds it.
#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZV_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ARENA_ASAN 1
#endif
#endif

// Blocks are mapped from the system, except under the address sanitizer: there they stay heap
// blocks, which its leak check scans for the heap memory values hold.
#if !defined(ZV_ARENA_ASAN) && defined(__unix__)
#define ZV_ARENA_MAPS 1
#endif

class TQvGDIValueArena {
public:
    TQvGDIValueArena() = default;
    TQvGDIValueArena(const TQvGDIValueArena&) = delete;
    TQvGDIValueArena& operator=(const TQvGDIValueArena&) = delete;
    ~TQvGDIValueArena();

    // Chunks up to this size come from the arena; larger ones from the heap.
    static constexpr std::size_t MaxChunk = 1024;

    // A chunk of ABytes (a multiple of 8, at most MaxChunk), 8-byte aligned.
    void* Allocate(std::size_t ABytes);
    // Keeps the chunk for the next allocation of the same size; once the arena is going, drops
    // it (all of its blocks go together).
    void Release(void* AChunk, std::size_t ABytes);
    // Says that everything made in the arena is about to be freed and the arena with it: what
    // is released from now on is no longer kept for reuse.
    void BeginTeardown() { FTearingDown = true; }
    // The blocks taken from the system so far.
    std::size_t BlockCount() const { return FBlocks.size(); }
    // Whether freed arenas leave their blocks to the next ones: the blocks are mapped from the
    // system (not under the address sanitizer, whose arenas use the heap).
#ifdef ZV_ARENA_MAPS
    static constexpr bool KeepsFreedBlocks = true;
#else
    static constexpr bool KeepsFreedBlocks = false;
#endif
    // The bytes of blocks that freed arenas left for the next ones (always 0 without
    // KeepsFreedBlocks).
    static std::size_t KeptBytes();

private:
    // The first block; each next one twice the last, up to the largest.
    static constexpr std::size_t FirstBlockBytes = 64 * 1024;
    static constexpr std::size_t LargestBlockBytes = 1024 * 1024;

    struct TFreeChunk {
        TFreeChunk* Next;
    };
    struct TBlock {
        std::byte* Memory;
        std::size_t Bytes;
    };
    static std::byte* MapBlock(std::size_t ABytes);
    static void UnmapBlock(const TBlock& ABlock);

    std::vector<TBlock> FBlocks;
    std::byte* FNext = nullptr;
    std::byte* FEnd = nullptr;
    std::array<TFreeChunk*, MaxChunk / 8 + 1> FFree{};
    bool FTearingDown = false;
};

// The base of what a drawing makes in its arena (values, points): a word before each names
// the arena, or none for the heap, so that deleting it, by any owner, finds its way back.
// `new T(...)` makes one on the heap, `new (arena) T(...)` in the arena (on the heap when the
// arena is nullptr or T is too large for it).
class TQvGDIArenaObject {
public:
    static void* operator new(std::size_t ASize);
    static void* operator new(std::size_t ASize, TQvGDIValueArena* AArena);
    static void operator delete(void* AObject, std::size_t ASize) noexcept;
    // Only when a constructor throws: an arena's chunk then stays unused until the arena goes.
    static void operator delete(void* AObject, TQvGDIValueArena* AArena) noexcept;
};

// A new T (a TQvGDIArenaObject) in AArena, or on the heap when that is nullptr.
template <class T, class... TArgs>
std::unique_ptr<T> QvGDIArenaNew(TQvGDIValueArena* AArena, TArgs&&... AArgs) {
    static_assert(std::is_base_of_v<TQvGDIArenaObject, T> && alignof(T) <= 8);
    return std::unique_ptr<T>(new (AArena) T(std::forward<TArgs>(AArgs)...));
}

// An allocator for the lists a drawing's objects keep (their values, their points): small
// lists in the arena, the others and those of objects outside a drawing on the heap.
template <class T> class TQvGDIArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    TQvGDIArenaAllocator() = default;
    explicit TQvGDIArenaAllocator(TQvGDIValueArena* AArena) : FArena(AArena) {}
    template <class U>
    TQvGDIArenaAllocator(const TQvGDIArenaAllocator<U>& AOther) : FArena(AOther.Arena()) {}

    T* allocate(std::size_t ACount) {
        const std::size_t bytes = Chunk(ACount);
        if (FArena && bytes <= TQvGDIValueArena::MaxChunk)
            return static_cast<T*>(FArena->Allocate(bytes));
        return std::allocator<T>().allocate(ACount);
    }
    void deallocate(T* AList, std::size_t ACount) noexcept {
        const std::size_t bytes = Chunk(ACount);
        if (FArena && bytes <= TQvGDIValueArena::MaxChunk)
            FArena->Release(AList, bytes);
        else
            std::allocator<T>().deallocate(AList, ACount);
    }
    TQvGDIValueArena* Arena() const { return FArena; }
    template <class U> bool operator==(const TQvGDIArenaAllocator<U>& AOther) const {
        return FArena == AOther.Arena();
    }

private:
    static_assert(alignof(T) <= 8);
    static std::size_t Chunk(std::size_t ACount) {
        return (ACount * sizeof(T) + 7) & ~std::size_t(7);
    }
    TQvGDIValueArena* FArena = nullptr;
};
