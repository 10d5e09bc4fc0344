#include "VornKit/Foundation/VornRandom.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace VornRandom {

void fill(void* data, std::size_t size) {
    auto* cursor = static_cast<std::uint8_t*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t got = ::getrandom(cursor, left, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // no getrandom (very old kernel or a filter): fall back below
        }
        cursor += got;
        left -= static_cast<std::size_t>(got);
    }
    if (left == 0) {
        return;
    }
    std::random_device device; // reads /dev/urandom on Linux
    for (; left > 0; --left) {
        *cursor++ = static_cast<std::uint8_t>(device());
    }
}

} // namespace VornRandom
