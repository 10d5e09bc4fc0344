#pragma once
// Letter-case changes of the ASCII letters only: file extensions, command words and keywords are
// compared this way whatever the user's locale (a Turkish locale would map "I" to "ı").

#include <filesystem>
#include <string>
#include <string_view>

namespace VornASCII {

/// True when every byte of `text` is below 0x80.
bool isASCII(std::string_view text);

/// `text` with A–Z made a–z; every other byte unchanged.
std::string lowered(std::string_view text);

/// `text` with a–z made A–Z; every other byte unchanged.
std::string uppered(std::string_view text);

/// Whether `a` and `b` are the same once A–Z are made a–z.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// The value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

/// The path's extension without its dot, lower-cased ("MMD" → "mmd"); empty when there is none.
std::string lowercasedExtension(const std::filesystem::path& path);

} // namespace VornASCII
