// Desktop entries of sibling apps are files anyone in the data path can write. Reading the Exec
// line must never throw, and an accepted line always names a program.
#include "VornKit/Suite/VornDesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto exec = VornDesktopEntry::value(input, "Exec");
    const auto arguments = VornDesktopEntry::execArguments(exec ? std::string_view(*exec) : input);
    if (arguments && (arguments->empty() || arguments->front().empty()))
        std::abort();
    return 0;
}
