// Feeds arbitrary bytes to the LZFSE decoder. Besides memory safety, checks that a failure leaves
// no partial result and that a success stays within the size cap.

#include "VornKit/Localization/VornLZFSE.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string output = "stale";
    std::string error;
    if (VornLZFSE::decode(input, output, &error)) {
        if (output.size() > VornLZFSE::kMaxDecodedSize || !error.empty())
            std::abort();
    } else if (!output.empty() || error.empty()) {
        std::abort();
    }
    return 0;
}
