#pragma once
// Repeatable node and edge ids for benchmark boards: a version-4 UUID whose last four bytes are
// the number, so runs compare like for like.

#include "VornKit/Foundation/VornUUID.h"

#include <cstddef>
#include <cstdint>

inline VornUUID numberedID(std::uint32_t number) {
    VornUUID id;
    id.bytes[6] = 0x40;
    id.bytes[8] = 0x80;
    for (int i = 0; i < 4; ++i) {
        id.bytes[static_cast<std::size_t>(15 - i)] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    return id;
}
