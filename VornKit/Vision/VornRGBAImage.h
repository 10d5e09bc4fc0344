#pragma once
// A small owned image buffer: 8-bit RGBA, rows top to bottom, no padding between rows.

#include <cstdint>
#include <vector>

struct VornRGBAImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    /// An opaque image of the given size filled with one colour.
    static VornRGBAImage filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

    /// True when the size is positive and the buffer holds exactly width * height pixels.
    bool isValid() const;

    bool operator==(const VornRGBAImage&) const = default;
};
