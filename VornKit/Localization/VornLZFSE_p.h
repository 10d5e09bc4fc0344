#pragma once
// Internal to the LZFSE decoder (VornLZFSE*.cpp); not part of the kit's API.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace VornLZFSE::detail {

// Bytes the output and literal buffers carry beyond their logical end, so that copies may run in
// fixed-size chunks past the last byte they mean to write.
inline constexpr std::size_t kSlack = 64;

inline std::uint16_t load16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t load32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t load64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// Where decoded bytes go. `begin` is the start of the whole stream's output (matches may reach back
// to it across blocks); `pos` is the next byte to write; `blockEnd` is where the current block must
// stop. At least kSlack writable bytes follow the end of the stream's output.
struct Output {
    unsigned char* begin = nullptr;
    unsigned char* pos = nullptr;
    unsigned char* blockEnd = nullptr;
};

// Copies `length` bytes from `distance` bytes back, byte-for-byte semantics (an overlapping copy
// repeats the last `distance` bytes). The caller has checked 1 <= distance <= pos - begin and
// pos + length <= blockEnd. May write up to 15 bytes beyond pos + length (into slack).
inline void copyMatch(unsigned char* dst, std::size_t distance, std::size_t length)
{
    const unsigned char* src = dst - distance;
    unsigned char* const end = dst + length;
    if (distance >= 16) {
        do {
            std::memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        } while (dst < end);
    } else if (distance >= 8) {
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < end);
    } else if (distance == 1) {
        std::memset(dst, *src, length);
    } else {
        while (dst < end)
            *dst++ = *src++;
    }
}

// Copies `length` bytes that do not overlap; may write up to 15 bytes beyond dst + length and read
// up to 15 bytes beyond src + length (both buffers carry slack).
inline void copyLiterals(unsigned char* dst, const unsigned char* src, std::size_t length)
{
    unsigned char* const end = dst + length;
    while (dst < end) {
        std::memcpy(dst, src, 16);
        dst += 16;
        src += 16;
    }
}

// Each decodes one block's body into `out` (which must end exactly at out.blockEnd) and returns
// nullptr, or returns a short description of the damage. `block` is the whole block from its tag.
const char* decodeLZVNBlock(std::string_view payload, Output& out);
const char* decodeFSEBlock(std::string_view block, bool packedHeader, Output& out,
                           unsigned char* literalBuffer);

// Header sizes of the two LZFSE block forms: "bvx1" in full, and the fixed part of "bvx2" before
// its packed frequency table.
inline constexpr std::size_t kV1HeaderSize = 772;
inline constexpr std::size_t kV2FixedHeaderSize = 32;

// Size of the literal buffer decodeFSEBlock needs (without slack).
inline constexpr std::size_t kMaxLiterals = 40000;
inline constexpr std::size_t kMaxMatches = 10000;

} // namespace VornLZFSE::detail
