// Tile files are written by any app of the user. The decoder must never throw, and a tile it
// accepts writes back to text that decodes to the same tile.
#include "VornKit/Suite/VornLiveActivityTile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto tile = VornLiveActivityTile::fromJSON(input);
    if (tile) {
        const auto written = tile->toJSON();
        if (!written || VornLiveActivityTile::fromJSON(*written) != tile)
            std::abort();
    }
    return 0;
}
