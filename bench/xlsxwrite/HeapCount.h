// The heap this process holds, counted by taking over malloc and its kin (glibc's allocator does
// the work underneath): the bytes of the blocks live now and the most live since the last reset,
// as heaptrack and massif count them. Code pages, stacks and the allocator's free lists are not
// counted, so the figure is what the program's data needs.
#pragma once

#include <cstddef>

namespace heapcount {

std::size_t Live();
std::size_t Peak();
// The peak becomes the bytes live now.
void ResetPeak();

} // namespace heapcount
