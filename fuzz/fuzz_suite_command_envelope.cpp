// Command files are written by any program of the user. The decoder must never throw, and what it
// accepts must write back to text that decodes to the same envelope.
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto envelope = VornSuiteCommandEnvelope::fromJSON(input);
    if (envelope) {
        std::string written;
        try {
            written = envelope->toJSON();
        } catch (const std::invalid_argument&) {
            return 0; // text that is not UTF-8 is refused by the writer, as enqueue reports
        }
        if (VornSuiteCommandEnvelope::fromJSON(written) != envelope)
            std::abort();
    }
    return 0;
}
