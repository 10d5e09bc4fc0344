// A command's payload and target name come from another process. A path-and-query pair must come
// back trimmed and non-empty, and the query kinds must never hand a tool an option-like value.
// Layout: payload and target name split at the first NUL.
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Suite/VornSuiteCLIBridge_p.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace VornSuiteCLIBridgeInternal;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string payload(input.substr(0, split));
    const std::optional<std::string> name =
        split == std::string_view::npos ? std::nullopt : std::optional(std::string(input.substr(split + 1)));
    const CommandInputs inputs = CommandInputs::make(std::nullopt, name, payload);
    if (const auto pair = parsePathAndSQL(inputs.payload, inputs.name)) {
        for (const std::string& part : {pair->first, pair->second}) {
            if (part.empty() || VornUTF8::trimmed(part) != part) {
                std::abort();
            }
        }
    }
    for (std::size_t kind : {std::size_t{50}, std::size_t{77}}) {
        if (const auto form = invocationArguments(kind, inputs)) {
            if (form->arguments.size() != 4 || form->arguments[1].front() == '-' || form->arguments[2].front() == '-') {
                std::abort();
            }
        }
    }
    return 0;
}
