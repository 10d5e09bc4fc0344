/*
 * Turns a key combination into a JSON object with two members and back. Reading goes through
 * member(), which checks one member at a time and throws at the first that fails, so with both
 * missing the error names keyCode.
 */
#include "VornKit/Widgets/VornHotkeyDescriptor.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace {

std::uint32_t member(const nlohmann::json& value, const char* name) {
    if (!value.is_object()) throw std::invalid_argument("a hotkey is a JSON object");
    const auto found = value.find(name);
    if (found == value.end()) throw std::invalid_argument(std::string("hotkey lacks \"") + name + "\"");
    // A number built in code from a signed int is not stored as unsigned, so non-negative signed
    // values are let in too; 5.0 is a float and is refused.
    const bool whole = found->is_number_unsigned() || (found->is_number_integer() && found->get<std::int64_t>() >= 0);
    if (!whole || found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument(std::string("hotkey's \"") + name + "\" is no unsigned 32-bit number");
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
}

} // namespace

nlohmann::json VornHotkeyDescriptor::toJSON() const {
    return {{"keyCode", keyCode}, {"carbonModifiers", carbonModifiers}};
}

VornHotkeyDescriptor VornHotkeyDescriptor::fromJSON(const nlohmann::json& value) {
    const std::uint32_t key = member(value, "keyCode");
    return {key, member(value, "carbonModifiers")};
}
