/*
 * Turns the raw figures of one memory snapshot into totals, percentages and short display texts.
 * The totals build on one another: the expansion's capacity feeds the allocated total, which feeds
 * the effective capacity, while a second chain adds up what is used. The percentages and the
 * virtual-space texts then read those totals. Sums go through saturatingSum and ratios through
 * percent.
 */
#include "VornKit/Suite/VornVirtualMemorySummary.h"

#include "VornKit/Foundation/VornByteFormatter.h"
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include <algorithm>
#include <charconv>

namespace {

using VornSuiteTelemetry::saturatingSum;

// Dividing as doubles keeps the fraction: 1 of 8 gives 12.5. A zero or negative whole gives 0
// instead of a division by zero, and a part larger than its whole is held at 100.
double percent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) {
        return 0;
    }
    return std::clamp(static_cast<double>(part) / static_cast<double>(whole) * 100.0, 0.0, 100.0);
}

// printf's "%.<decimals>f" without the locale.
std::string fixed(double value, int decimals) {
    // The largest value passed in is a 64-bit byte count divided by 1e9, about 9.2e9, so ten
    // digits and one decimal fit. to_chars writes no terminating null, hence the string built up
    // to result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

} // namespace

bool VornVirtualMemorySummary::isKelvaneVirtualExpansionActive() const {
    return activeDiskPoolCount > 0 || mountedSparseDiskCount > 0 || mountedRAMDiskCount > 0;
}

std::int64_t VornVirtualMemorySummary::totalKelvaneVirtualCapacityBytes() const {
    return saturatingSum({diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes});
}

std::int64_t VornVirtualMemorySummary::totalVirtualAllocatedBytes() const {
    // With a swap total of 0 but 2 GB in use, 2 GB counts as allocated, so the used swap never
    // exceeds its share here.
    return saturatingSum({std::max(swapTotalBytes, swapUsedBytes), totalKelvaneVirtualCapacityBytes()});
}

std::int64_t VornVirtualMemorySummary::totalVirtualUsedBytes() const {
    // The same RAM disk figure stands in the allocated sum, so a RAM disk adds equally to both
    // sides of the percentage.
    return saturatingSum({swapUsedBytes, diskPoolActualDiskBytes, sparseDiskActualBytes, ramDiskTotalBytes});
}

std::int64_t VornVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const {
    return saturatingSum({physicalTotalBytes, totalVirtualAllocatedBytes()});
}

std::int64_t VornVirtualMemorySummary::totalEffectiveUsedBytes() const {
    return saturatingSum({physicalUsedBytes, totalVirtualUsedBytes()});
}

double VornVirtualMemorySummary::physicalUsedPercent() const { return percent(physicalUsedBytes, physicalTotalBytes); }

double VornVirtualMemorySummary::swapUsedPercent() const { return percent(swapUsedBytes, swapTotalBytes); }

double VornVirtualMemorySummary::virtualUsedPercent() const {
    return percent(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

std::string VornVirtualMemorySummary::virtualSpaceUsageText() const {
    const std::int64_t allocated = totalVirtualAllocatedBytes();
    if (allocated < 1) {
        return "0 B";
    }
    return VornByteFormatter::format(totalVirtualUsedBytes()) + " / " + VornByteFormatter::format(allocated);
}

std::string VornVirtualMemorySummary::compactVirtualUsedToken() const {
    const std::int64_t used = totalVirtualUsedBytes();
    if (used > 0) {
        // Decimal units: 150e9 bytes give "150G", 3.5e9 give "3.5G", and 250e6 stay below 1 and
        // end as "250M".
        const double gigabytes = static_cast<double>(used) / 1e9;
        if (gigabytes >= 100) {
            return fixed(gigabytes, 0) + "G";
        }
        if (gigabytes >= 1) {
            return fixed(gigabytes, 1) + "G";
        }
        return fixed(static_cast<double>(used) / 1e6, 0) + "M";
    }
    const std::int64_t allocated = totalVirtualAllocatedBytes();
    if (allocated < 1) {
        return "0G";
    }
    const double gigabytes = static_cast<double>(allocated) / 1e9;
    return fixed(gigabytes, gigabytes >= 10 ? 0 : 1) + "G";
}

std::string VornVirtualMemorySummary::compactBadgeText() const {
    std::vector<std::string> parts;
    if (activeDiskPoolCount >= 1) {
        parts.push_back("Pool " + VornByteFormatter::format(diskPoolVirtualBytes));
    }
    if (mountedSparseDiskCount > 0) {
        parts.push_back("vDisk " + VornByteFormatter::format(sparseDiskVirtualBytes));
    }
    if (mountedRAMDiskCount > 0) {
        parts.push_back("RAMDisk " + VornByteFormatter::format(ramDiskTotalBytes));
    }
    // Swap in use is listed beside the expansion parts, but idle swap only when no other part was
    // added.
    if (swapUsedBytes >= 1) {
        parts.push_back("Swap " + VornByteFormatter::format(swapUsedBytes));
    } else if (parts.empty() && swapTotalBytes >= 1) {
        parts.push_back("Swap 0 B / " + VornByteFormatter::format(swapTotalBytes));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : " + ") + part;
    }
    return text;
}
