/*
 * Turns procfs and sysfs text into memory, swap and pressure figures. readKernelFigures reads the
 * files through one size-limited reader and hands their text to parsers that do not touch the
 * disk; a missing file or line costs only the figures that depend on it. Kernel paths pass through
 * underRoot, so a folder laid out like the real root can take its place, apart from the sysconf
 * fallback. isSwapEncrypted follows each swap area to its block device and searches the devices
 * beneath it for dm-crypt.
 */
#include "VornKit/Suite/VornSystemMemory.h"

#include "VornKit/Suite/VornSuiteFiles_p.h"
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxKernelFileBytes = 1024 * 1024;

std::optional<std::string> readKernelFile(const fs::path& file) {
    return VornSuiteFiles::readSmallFile(file, kMaxKernelFileBytes);
}

// Visits each line without its newline. Blank lines between others are visited as empty text, but
// a newline at the very end adds no extra line.
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// The views point into `line`, whose text must outlive them. A run of blanks and tabs counts as
// one separator.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // Trailing blanks leave start at the end of the line; without this test they would add an
        // empty field.
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12kB" is refused, as are empty text, a leading plus
    // sign and values beyond int64.
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The kernel writes blanks and a few other bytes in paths as \ooo.
std::string unescapedOctal(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            // A first digit of at most 3 keeps the value within one byte, \377 being 255. Anything
            // else is copied as it stands, backslash included.
            if (digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7' &&
                digits[2] >= '0' && digits[2] <= '7') {
                // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The three digits are skipped here
                // and the backslash by the loop's own step.
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::int64_t> kibibytes(std::string_view value) {
    const std::vector<std::string_view> parts = fields(value);
    if (parts.empty()) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> count = integer(parts[0]);
    // The upper bound keeps the multiplication below from overflowing. Only the first field is
    // read and the unit is not looked at: "16384 kB" gives 16,777,216 bytes.
    if (!count || *count < 0 || *count > INT64_MAX / 1024) {
        return std::nullopt;
    }
    return *count * 1024;
}

std::string pressureWord(double avg10) {
    // The kernel's level 1 to 4, then the suite's words.
    const int level = avg10 >= 40 ? 4 : avg10 >= 10 ? 2 : 1;
    return level > 3 ? "critical" : level > 1 ? "warning" : "normal";
}

// A block device folder in sysfs (…/class/block/<name> or …/dev/block/<major:minor>) is on
// dm-crypt when it, or a device beneath it, carries a CRYPT- dm uuid.
bool isOnCryptDevice(const fs::path& systemRoot, const fs::path& deviceFolder, int depth = 0) {
    // Bounds the recursion, so that links leading back to an earlier device would still come to an
    // end.
    if (depth > 16) {
        return false;
    }
    if (const auto uuid = readKernelFile(deviceFolder / "dm" / "uuid"); uuid && uuid->rfind("CRYPT-", 0) == 0) {
        return true;
    }
    std::error_code error;
    // For a logical volume on a dm-crypt mapping, the volume's own uuid does not match, and the
    // call for its slave finds the CRYPT- prefix.
    for (fs::directory_iterator it(deviceFolder / "slaves", error), end; !error && it != end; it.increment(error)) {
        // Only the slave's name is used, and its folder is looked up again under systemRoot
        // instead of following the entry itself.
        const fs::path slave = VornSystemMemory::underRoot(systemRoot, "/sys/class/block") / it->path().filename();
        if (isOnCryptDevice(systemRoot, slave, depth + 1)) {
            return true;
        }
    }
    return false;
}

// The mount holding `file`: the longest mount point that is a prefix of its path.
std::optional<VornSystemMemory::Mount> mountOf(const std::vector<VornSystemMemory::Mount>& mounts,
                                               const std::string& file) {
    std::optional<VornSystemMemory::Mount> best;
    for (const auto& mount : mounts) {
        const std::string& point = mount.mountPoint;
        // The slash test keeps /home from claiming /home2/swap. The root needs its own case,
        // because the character after it in a path is not a slash.
        const bool contains = point == "/" || file == point ||
                              (file.rfind(point, 0) == 0 && file.size() > point.size() && file[point.size()] == '/');
        // /home/swapfile lies under both / and /home; the longer point, 5 characters against 1, is
        // the mount that holds it.
        if (contains && (!best || point.size() > best->mountPoint.size())) {
            best = mount;
        }
    }
    return best;
}

} // namespace

namespace VornSystemMemory {

fs::path underRoot(const fs::path& systemRoot, const fs::path& path) {
    // Without relative_path the leading slash would make operator/ discard systemRoot, since an
    // absolute right side replaces the left.
    return systemRoot / path.relative_path();
}

MemInfo parseMeminfo(std::string_view text) {
    MemInfo info;
    forEachLine(text, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const std::string_view key = line.substr(0, colon);
        const std::optional<std::int64_t> bytes = kibibytes(line.substr(colon + 1));
        // Whole keys are compared, so a Zswapped line does not pass for Zswap. A malformed number
        // leaves the field unset, which lets readKernelFigures tell a missing figure from zero.
        if (key == "MemTotal") {
            info.memTotal = bytes;
        } else if (key == "MemAvailable") {
            info.memAvailable = bytes;
        } else if (key == "Zswap") {
            info.zswap = bytes;
        } else if (key == "SwapTotal") {
            info.swapTotal = bytes;
        } else if (key == "SwapFree") {
            info.swapFree = bytes;
        }
    });
    return info;
}

std::vector<SwapArea> parseSwaps(std::string_view text) {
    std::vector<SwapArea> areas;
    bool header = true;
    forEachLine(text, [&](std::string_view line) {
        if (header) { // "Filename Type Size Used Priority"
            header = false;
            return;
        }
        const std::vector<std::string_view> parts = fields(line);
        if (parts.size() >= 2) {
            // Unescaping comes after the split; a path holding \040 would otherwise break into two
            // fields.
            areas.push_back({unescapedOctal(parts[0]), std::string(parts[1])});
        }
    });
    return areas;
}

std::vector<Mount> parseMountinfo(std::string_view text) {
    std::vector<Mount> mounts;
    forEachLine(text, [&](std::string_view line) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const std::vector<std::string_view> parts = fields(line);
        // The fields up to index 5 are fixed and a varying number of optional ones follows. In "40
        // 30 8:2 / /data rw shared:1 - ext4 /dev/sda2 rw" the dash is at index 7 and the source at
        // 9.
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-") {
            ++separator;
        }
        // The second test also rejects a line without a dash, as the search then stops at or past
        // the end.
        if (parts.size() < 5 || separator + 2 >= parts.size()) {
            return;
        }
        mounts.push_back({std::string(parts[2]), unescapedOctal(parts[4]), unescapedOctal(parts[separator + 2])});
    });
    return mounts;
}

std::optional<double> parsePressureAvg10(std::string_view text) {
    std::optional<double> found;
    forEachLine(text, [&](std::string_view line) {
        const std::vector<std::string_view> parts = fields(line);
        // Takes the first valid "some" line, the share of time in which at least one task waited
        // for memory; the "full" line is passed over.
        if (found || parts.size() < 2 || parts[0] != "some" || parts[1].rfind("avg10=", 0) != 0) {
            return;
        }
        const std::string_view number = parts[1].substr(6);
        double value = 0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec == std::errc{} && result.ptr == number.data() + number.size() && value >= 0) {
            found = value;
        }
    });
    return found;
}

std::optional<std::int64_t> parseZramMemUsed(std::string_view text) {
    const std::vector<std::string_view> parts = fields(text.substr(0, text.find('\n')));
    if (parts.size() < 3) {
        return std::nullopt;
    }
    // The third column is the memory zram occupies, already in bytes, so it is not multiplied like
    // the meminfo values.
    const std::optional<std::int64_t> value = integer(parts[2]);
    return value && *value >= 0 ? value : std::nullopt;
}

bool isSwapEncrypted(const fs::path& systemRoot) {
    const auto swaps = readKernelFile(underRoot(systemRoot, "/proc/swaps"));
    const std::vector<SwapArea> areas = swaps ? parseSwaps(*swaps) : std::vector<SwapArea>{};
    // Without this test an empty list would skip the loop and report encrypted swap. An unreadable
    // /proc/swaps ends here too.
    if (areas.empty()) {
        return false;
    }
    std::optional<std::vector<Mount>> mounts;
    for (const SwapArea& area : areas) {
        fs::path device;
        if (area.type == "partition") {
            std::error_code error;
            const fs::path node = underRoot(systemRoot, area.path);
            // A name such as /dev/mapper/swap is often a link to a node like /dev/dm-1, and
            // /sys/class/block lists the kernel's own names. If the link cannot be resolved, the
            // name is used as given.
            const fs::path resolved = fs::canonical(node, error);
            device = underRoot(systemRoot, "/sys/class/block") / (error ? node : resolved).filename();
        } else {
            if (!mounts) {
                const auto text = readKernelFile(underRoot(systemRoot, "/proc/self/mountinfo"));
                mounts = text ? parseMountinfo(*text) : std::vector<Mount>{};
            }
            const std::optional<Mount> mount = mountOf(*mounts, area.path);
            // A swap file whose mount is unknown counts as not encrypted, and one such area
            // settles the answer for all.
            if (!mount) {
                return false;
            }
            device = underRoot(systemRoot, "/sys/dev/block") / mount->majorMinor;
        }
        if (!isOnCryptDevice(systemRoot, device)) {
            return false;
        }
    }
    return true;
}

KernelFigures readKernelFigures(const fs::path& systemRoot) {
    KernelFigures figures;
    const auto meminfoText = readKernelFile(underRoot(systemRoot, "/proc/meminfo"));
    const MemInfo meminfo = meminfoText ? parseMeminfo(*meminfoText) : MemInfo{};
    if (meminfo.memTotal) {
        figures.physicalTotalBytes = *meminfo.memTotal;
    } else {
        // sysconf asks the running system, whatever systemRoot is.
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        figures.physicalTotalBytes = pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
    }
    // Without both values the used and compressed figures keep their defaults, even if sysconf
    // supplied a total.
    if (meminfo.memTotal && meminfo.memAvailable) {
        figures.physicalUsedBytes =
            std::clamp<std::int64_t>(*meminfo.memTotal - *meminfo.memAvailable, 0, figures.physicalTotalBytes);
        std::int64_t compressed = meminfo.zswap.value_or(0);
        std::error_code error;
        for (fs::directory_iterator it(underRoot(systemRoot, "/sys/block"), error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename().string().rfind("zram", 0) != 0) {
                continue;
            }
            const auto stat = readKernelFile(it->path() / "mm_stat");
            // Adds each zram device to the zswap pool; a device without readable statistics adds
            // 0.
            compressed = VornSuiteTelemetry::saturatingSum({compressed, stat ? parseZramMemUsed(*stat).value_or(0) : 0});
        }
        figures.compressedBytes = compressed;
    }
    if (meminfo.swapTotal && meminfo.swapFree) {
        figures.swapTotalBytes = *meminfo.swapTotal;
        figures.swapUsedBytes = std::max<std::int64_t>(*meminfo.swapTotal - *meminfo.swapFree, 0);
    }
    figures.swapEncrypted = isSwapEncrypted(systemRoot);
    const auto pressure = readKernelFile(underRoot(systemRoot, "/proc/pressure/memory"));
    // A kernel without pressure information yields 0 and so the word "normal".
    figures.pressureLevel = pressureWord(pressure ? parsePressureAvg10(*pressure).value_or(0) : 0);
    return figures;
}

} // namespace VornSystemMemory
