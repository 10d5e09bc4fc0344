#pragma once
// The kernel's memory figures and the mounts the virtual-memory summary needs, read from files
// under a system root ("/" on a live system, a fixture folder in tests). The parsers take the
// files' text and never fail: what they cannot read they leave out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VornSystemMemory {

/// The /proc/meminfo lines the summary uses, in bytes; none when the line is missing.
struct MemInfo {
    std::optional<std::int64_t> memTotal;
    std::optional<std::int64_t> memAvailable;
    std::optional<std::int64_t> zswap;
    std::optional<std::int64_t> swapTotal;
    std::optional<std::int64_t> swapFree;
};
MemInfo parseMeminfo(std::string_view text);

/// One area of /proc/swaps: its path (octal escapes undone) and type ("partition", "file").
struct SwapArea {
    std::string path;
    std::string type;
};
std::vector<SwapArea> parseSwaps(std::string_view text);

/// One line of /proc/self/mountinfo: the device's major:minor, where it is mounted (escapes
/// undone) and its source.
struct Mount {
    std::string majorMinor;
    std::string mountPoint;
    std::string source;
};
std::vector<Mount> parseMountinfo(std::string_view text);

/// "some avg10" of /proc/pressure/memory; none when missing.
std::optional<double> parsePressureAvg10(std::string_view text);

/// The third figure of a zram device's mm_stat (memory the device uses), in bytes.
std::optional<std::int64_t> parseZramMemUsed(std::string_view text);

/// What the summary takes from the kernel.
struct KernelFigures {
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    bool swapEncrypted = false;
    std::string pressureLevel = "normal";
};

/// Total from MemTotal (else the page count), used = MemTotal - MemAvailable within the total,
/// compressed = every zram device's memory plus Zswap, swap from SwapTotal and SwapFree,
/// encryption only when every swap area lies on a dm-crypt device, pressure from PSI.
KernelFigures readKernelFigures(const std::filesystem::path& systemRoot);

/// True only when /proc/swaps lists areas and each lies on a device whose dm/uuid (or that of a
/// device beneath it, through slaves/) begins with "CRYPT-"; a swap file by its file system's
/// device.
bool isSwapEncrypted(const std::filesystem::path& systemRoot);

/// `path` (absolute on the live system) under `systemRoot`.
std::filesystem::path underRoot(const std::filesystem::path& systemRoot, const std::filesystem::path& path);

} // namespace VornSystemMemory
