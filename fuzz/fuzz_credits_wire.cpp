// Gateway replies and account files: every reader either returns a record or throws its
// decoding error, and a record it returns reads back the same from its own encoding.
#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Credits/VornCreditsWire.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Decodes the text, encodes the record, decodes that encoding with the same decoder and aborts
// unless both records are equal. A decoding error ends the check quietly, while any other
// exception escapes and fails the run.
template <typename Decode> void roundTrip(std::string_view text, Decode decode) {
    try {
        const auto record = decode(text);
        if (!(decode(VornCreditsWire::encode(record).dump()) == record)) {
            std::abort();
        }
    } catch (const VornCreditsDecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip(text, [](std::string_view body) { return VornCreditsWire::decodeProfile(body); });
    roundTrip(text, [](std::string_view body) { return VornCreditsWire::decodeAppBudgetStatus(body); });
    roundTrip(text, [](std::string_view body) { return VornCreditsWire::decodeDeviceSignInStart(body); });
    roundTrip(text, [](std::string_view body) { return VornCreditsWire::decodeAIModels(body); });
    // The map is rebuilt as a JSON object by hand and parsed again. Comparing the whole results
    // means a second parse that yields nothing also counts as a mismatch.
    if (const auto map = VornCreditsAccountFiles::parseMap(text)) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, value] : *map) {
            object[key] = value;
        }
        if (VornCreditsAccountFiles::parseMap(object.dump()) != map) {
            std::abort();
        }
    }
    // The lambda turns a decoding error into an empty optional, so the body runs only with a
    // decoded profile. Each call then passes one extreme number and leaves the other argument
    // empty; the results are dropped, since only a crash or exception matters.
    if (const auto profile = [&]() -> std::optional<VornCreditAccountProfile> {
            try {
                return VornCreditsWire::decodeProfile(text);
            } catch (const VornCreditsDecodingError&) {
                return std::nullopt;
            }
        }()) {
        (void)profile->updatingBalance(1e300, std::nullopt);
        (void)profile->updatingBalance(std::nullopt, -1e18);
    }
    return 0;
}
