#pragma once
// One stored key combination: a key by its physical position (the suite's shared key numbering) and
// a modifier mask, command 256, shift 512, option 2048, control 4096.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>

struct VornHotkeyDescriptor {
    static constexpr std::uint32_t commandFlag = 256;
    static constexpr std::uint32_t shiftFlag = 512;
    static constexpr std::uint32_t optionFlag = 2048;
    static constexpr std::uint32_t controlFlag = 4096;
    static constexpr std::uint32_t cmdShiftFlag = commandFlag | shiftFlag;
    static constexpr std::uint32_t cmdOptionFlag = commandFlag | optionFlag;

    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    bool operator==(const VornHotkeyDescriptor&) const = default;

    /// {"keyCode": …, "carbonModifiers": …}.
    nlohmann::json toJSON() const;
    /// Reads the two members (both required unsigned 32-bit numbers; others are ignored). Throws
    /// std::invalid_argument naming the member that is missing or out of range.
    static VornHotkeyDescriptor fromJSON(const nlohmann::json& value);
};

template <> struct std::hash<VornHotkeyDescriptor> {
    std::size_t operator()(const VornHotkeyDescriptor& d) const noexcept {
        return std::hash<std::uint64_t>{}(std::uint64_t{d.keyCode} << 32 | d.carbonModifiers);
    }
};
