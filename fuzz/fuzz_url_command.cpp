// Automation URLs arrive from any program on the desktop. The parser must never throw, and what it
// returns must keep its promises: a mermaid command carries non-empty trimmed text.
#include "canvas-core/Model/CanvasURLCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto command = CanvasURLCommand::parse(input);
    if (command) {
        if (const auto* mermaid = std::get_if<CanvasURLCommand::Mermaid>(&command->command)) {
            if (mermaid->code.empty() || mermaid->code.front() == ' ' || mermaid->code.back() == '\n')
                std::abort();
        }
        if (const auto* newBoard = std::get_if<CanvasURLCommand::NewBoard>(&command->command)) {
            if (newBoard->title && newBoard->title->empty())
                std::abort();
        }
    }
    return 0;
}
