#pragma once
// Cryptographically secure random bytes from the kernel (getrandom(2)). Used for ids; it needs no
// set-up, which keeps the command line's start-up short.

#include <cstddef>

namespace VornRandom {

/// Fills `size` bytes at `data`. Blocks only until the kernel's generator is first seeded.
void fill(void* data, std::size_t size);

} // namespace VornRandom
