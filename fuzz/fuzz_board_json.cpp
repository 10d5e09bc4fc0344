// Board files, imports and SVG scenes all reach the board reader. It must only ever return a board
// or throw DecodeError, and a board it accepts must write and read back to the same board.
#include "canvas-core/Model/CanvasJSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CanvasBoard board;
    try {
        board = CanvasJSON::parseBoard(input);
    } catch (const CanvasJSON::DecodeError&) {
        return 0;
    }
    // Everything read is finite, so writing cannot fail.
    const auto encoded = CanvasJSON::encode(board);
    if (!(CanvasJSON::parseBoard(encoded.dump()) == board))
        std::abort();
    return 0;
}
