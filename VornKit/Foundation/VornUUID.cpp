/*
 * Makes, reads, writes and hashes 128-bit ids held as sixteen bytes in text order. A random id is
 * filled by VornRandom::fill and then has its six fixed bits overwritten. Parsing and appending
 * walk the same 36-character layout, one finding hyphens by text index and the other by byte
 * index, so both must change together.
 */
#include "VornKit/Foundation/VornUUID.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornRandom.h"

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

constexpr bool isHyphenPosition(std::size_t index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

} // namespace

VornUUID VornUUID::random() {
    VornUUID uuid;
    VornRandom::fill(uuid.bytes.data(), uuid.bytes.size());
    // Only the high four bits are replaced: 0xB7 becomes 0x47.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

std::optional<VornUUID> VornUUID::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    VornUUID uuid;
    std::size_t byteIndex = 0;
    // The digit groups have even lengths, so the last pair starts at 34 and text[i + 1] stays in
    // range.
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int high = VornASCII::hexDigitValue(text[i]);
        const int low = VornASCII::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0 || isHyphenPosition(i + 1)) {
            return std::nullopt;
        }
        uuid.bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return uuid;
}

std::string VornUUID::toString() const {
    std::string text;
    text.reserve(36);
    appendTo(text);
    return text;
}

void VornUUID::appendTo(std::string& out) const {
    // Written into place: exports turn tens of thousands of ids into text.
    char text[36];
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens go before these bytes: four bytes make eight digits, so the first lands at text
        // index 8.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text[at++] = '-';
        }
        text[at++] = kUpperHex[bytes[i] >> 4];
        text[at++] = kUpperHex[bytes[i] & 0x0F];
    }
    // The buffer has no terminating zero, so its length is passed: 32 digits plus 4 hyphens.
    out.append(text, sizeof text);
}

bool VornUUID::isNil() const {
    for (const auto byte : bytes) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

std::size_t std::hash<VornUUID>::operator()(const VornUUID& uuid) const noexcept {
    // FNV-1a over the bytes: random UUIDs are already well spread, this only folds them.
    std::uint64_t value = 14695981039346656037ULL;
    for (const auto byte : uuid.bytes) {
        value ^= byte;
        // Unsigned overflow wraps, as the hash requires.
        value *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(value);
}
