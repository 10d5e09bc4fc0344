// A sibling tool's output is outside input: the summary must never throw and never be empty.
// Layout: one byte of exit code, then stdout and stderr split at the first NUL.
#include "VornKit/Suite/VornSuiteCLIBridge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::int32_t exitCode = static_cast<std::int8_t>(data[0]);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.find('\0');
    const std::string_view out = rest.substr(0, split);
    const std::string_view err = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    if (VornSuiteCLIBridge::extractSummary(out, err, "tool", exitCode).empty()) {
        std::abort();
    }
    return 0;
}
