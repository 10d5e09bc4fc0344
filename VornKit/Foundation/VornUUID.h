#pragma once
// 128-bit identifiers of boards, nodes, edges and log lines. The text form is the canonical
// 8-4-4-4-12 hexadecimal form, always written in upper case and read in either case.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct VornUUID {
    /// The sixteen bytes in text order; all zero is the nil UUID.
    std::array<std::uint8_t, 16> bytes{};

    /// A new random version-4 UUID from the system's secure random source.
    static VornUUID random();
    /// The UUID written in canonical 36-character form (either letter case), else empty.
    static std::optional<VornUUID> parse(std::string_view text);

    /// The canonical text in upper case, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    [[nodiscard]] std::string toString() const;
    /// Appends the same text to `out`, without a string of its own.
    void appendTo(std::string& out) const;
    /// True for the all-zero UUID.
    [[nodiscard]] bool isNil() const;

    /// Byte order, which is also the order of the upper-case texts.
    auto operator<=>(const VornUUID&) const = default;
};

template <> struct std::hash<VornUUID> { std::size_t operator()(const VornUUID& uuid) const noexcept; };
