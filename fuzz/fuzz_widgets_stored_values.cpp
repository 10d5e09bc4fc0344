// The stored values the desktop utilities read back: a hotkey descriptor's JSON and the bookmark table.
#include "VornKit/Widgets/VornHotkeyDescriptor.h"
#include "VornKit/Widgets/VornSecurityBookmarkStore.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The result is dropped on purpose: here the decoder only has to get through arbitrary text.
    VornBookmarkRecord::decode(text);
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_discarded()) {
        try {
            const auto descriptor = VornHotkeyDescriptor::fromJSON(value);
            // A descriptor that could be read must come back equal after being written and read
            // again.
            if (VornHotkeyDescriptor::fromJSON(descriptor.toJSON()) != descriptor) __builtin_trap();
        } catch (const std::invalid_argument&) {
        }
        // The table may hold only entries that decode as records.
        for (const auto& [key, bookmark] : VornSecurityBookmarkStore::decodeTable(value)) {
            if (!VornBookmarkRecord::decode(bookmark)) __builtin_trap();
        }
    }
    return 0;
}
