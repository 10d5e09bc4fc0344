/*
 * Works byte by byte with plain range checks and no C locale functions. Bytes of a multi-byte
 * UTF-8 character are all 0x80 or above, so the case changes leave them intact.
 */
#include "VornKit/Foundation/VornASCII.h"

namespace VornASCII {

bool isASCII(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, byte 0xC3 is -61 and would pass as ASCII without the cast.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string uppered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Folding never changes the length, so unequal sizes settle it.
    if (a.size() != b.size()) {
        return false;
    }
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        // For example, 'c' gives 2 + 10 = 12.
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string lowercasedExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // substr(1) would throw on an empty view, hence the check. A name ending in a bare dot has the
    // extension "." and also gives an empty result.
    return extension.empty() ? extension : lowered(std::string_view(extension).substr(1));
}

} // namespace VornASCII
