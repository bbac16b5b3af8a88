#pragma once
// The store a drawing keeps its values in. A drawing holds well over a hundred thousand small
// values, and one heap allocation (and one free) each was a large part of loading and freeing a
// drawing. The arena hands out chunks from large blocks and keeps the chunks of freed values on
// a list per size for the next value of that size; the blocks go back to the heap only with the
// arena, which its drawing frees after all of its objects.
//
// It is used by one thread at a time, like the drawing that holds it.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class TQvGDIValueArena {
public:
    TQvGDIValueArena() = default;
    TQvGDIValueArena(const TQvGDIValueArena&) = delete;
    TQvGDIValueArena& operator=(const TQvGDIValueArena&) = delete;
    ~TQvGDIValueArena();

    // Chunks up to this size come from the arena; larger ones from the heap.
    static constexpr std::size_t MaxChunk = 256;

    // A chunk of ABytes (a multiple of 8, at most MaxChunk), 8-byte aligned.
    void* Allocate(std::size_t ABytes);
    // Keeps the chunk for the next allocation of the same size.
    void Release(void* AChunk, std::size_t ABytes);
    // The blocks taken from the heap so far.
    std::size_t BlockCount() const { return FBlocks.size(); }

private:
    static constexpr std::size_t BlockBytes = 32 * 1024;

    struct TFreeChunk {
        TFreeChunk* Next;
    };

    std::vector<std::unique_ptr<std::byte[]>> FBlocks;
    std::byte* FNext = nullptr;
    std::byte* FEnd = nullptr;
    std::array<TFreeChunk*, MaxChunk / 8 + 1> FFree{};
};
