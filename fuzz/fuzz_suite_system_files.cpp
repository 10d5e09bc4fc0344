// Kernel files and the offload app's config are read as text; a fixture or a strange kernel can
// hold anything. None of the parsers may throw, and what they return keeps its promises.
#include "VornKit/Suite/VornSuiteTelemetry_p.h"
#include "VornKit/Suite/VornSystemMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto meminfo = VornSystemMemory::parseMeminfo(input);
    for (const auto& value : {meminfo.memTotal, meminfo.memAvailable, meminfo.zswap, meminfo.swapTotal, meminfo.swapFree}) {
        if (value && *value < 0)
            std::abort();
    }
    for (const auto& area : VornSystemMemory::parseSwaps(input)) {
        if (area.type.empty())
            std::abort();
    }
    for (const auto& mount : VornSystemMemory::parseMountinfo(input)) {
        if (mount.majorMinor.empty())
            std::abort();
    }
    if (const auto avg10 = VornSystemMemory::parsePressureAvg10(input); avg10 && !(*avg10 >= 0))
        std::abort();
    if (const auto used = VornSystemMemory::parseZramMemUsed(input); used && *used < 0)
        std::abort();
    if (const auto folder = VornSuiteTelemetry::kelvaneCustomPoolDirectory(input); folder && folder->empty())
        std::abort();
    return 0;
}
