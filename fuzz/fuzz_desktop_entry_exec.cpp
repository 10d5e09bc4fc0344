// Desktop entries of sibling apps, and the user's mimeapps.list, are files anyone in the data and
// config paths can write. Reading them must never throw, an accepted Exec line always names a
// program, and making an entry the default gives a list that already says so.
#include "VornKit/Suite/VornDesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto exec = VornDesktopEntry::value(input, "Exec");
    const auto arguments = VornDesktopEntry::execArguments(exec ? std::string_view(*exec) : input);
    if (arguments && (arguments->empty() || arguments->front().empty()))
        std::abort();
    (void)VornDesktopEntry::handles(input, "x-scheme-handler/slatehaven");
    const std::string once =
        VornDesktopEntry::withDefaultApplication(input, "x-scheme-handler/slatehaven", "com.tessarine.slatehaven.desktop");
    if (VornDesktopEntry::withDefaultApplication(once, "x-scheme-handler/slatehaven",
                                                 "com.tessarine.slatehaven.desktop") != once)
        std::abort();
    return 0;
}
