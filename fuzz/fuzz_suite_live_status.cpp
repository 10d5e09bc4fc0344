// The siblings' live-status files come from programs outside this one. Every decoder must never
// throw, and a record it accepts writes back to text that decodes to the same record.
#include "VornKit/Suite/VornSuiteLiveStatus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <typename Record> void roundTrip(std::string_view input) {
    const auto record = Record::fromJSON(input);
    if (record) {
        const auto written = record->toJSON();
        if (!written || Record::fromJSON(*written) != record)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    roundTrip<KelvaneLiveStatus>(input);
    roundTrip<FintryLiveStatus>(input);
    roundTrip<DorrowLiveStatus>(input);
    roundTrip<HarlunLiveStatus>(input);
    roundTrip<SorvikLiveStatus>(input);
    roundTrip<TamselLiveStatus>(input);
    roundTrip<QuenbyLiveStatus>(input);
    return 0;
}
