#pragma once
// File identities: a full SHA-256, and a quick fingerprint of size, head and tail for large files.
// Both give 64 lower-case hexadecimal digits.

#include <cstdint>
#include <filesystem>
#include <string>

namespace VornChecksum {

/// SHA-256 of the whole file, read `chunkSize` bytes at a time. Throws std::system_error for a file
/// that cannot be opened or read or is not a regular file, std::invalid_argument for a chunk size
/// below 1.
std::string sha256(const std::filesystem::path& file, std::int64_t chunkSize = 1 << 20);

/// SHA-256 of the size (8 bytes, little-endian), the first `sampleBytes` bytes and, when the file
/// is larger, the last `sampleBytes`. Throws as sha256, std::invalid_argument for a sample size
/// below 1.
std::string partialFingerprint(const std::filesystem::path& file, std::int64_t sampleBytes = 64 * 1024);

} // namespace VornChecksum
