#pragma once
// Strict three-number semantic versions and the release policy: a new version is exactly one step
// of the requested kind above the old one, never lower and never several steps higher.

#include "VornKit/Foundation/VornEnum.h"

#include <nlohmann/json_fwd.hpp>

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

/// The kind of step from one release to the next.
enum class VornVersionBumpKind { build, patch, minor, major };

template <> struct VornEnumTraits<VornVersionBumpKind> {
    static constexpr std::array<std::pair<VornVersionBumpKind, std::string_view>, 4> cases{{
        {VornVersionBumpKind::build, "build"},
        {VornVersionBumpKind::patch, "patch"},
        {VornVersionBumpKind::minor, "minor"},
        {VornVersionBumpKind::major, "major"},
    }};
};

/// A failed parse or a transition the release policy refuses; what() is the user-readable text.
class VornSemVerError : public std::runtime_error {
public:
    enum class Code {
        invalidFormat,
        downgradeNotAllowed,
        multiStepJumpBlocked,
        unexpectedBumpKind,
        componentOverflow, // the number to be raised already holds the largest 64-bit value
    };

    static VornSemVerError invalidFormat(std::string_view input);
    static VornSemVerError downgradeNotAllowed(std::string_view from, std::string_view to);
    static VornSemVerError multiStepJumpBlocked(std::string_view from, std::string_view to);
    static VornSemVerError unexpectedBumpKind(VornVersionBumpKind kind, std::string_view from,
                                              std::string_view to);
    static VornSemVerError componentOverflow(VornVersionBumpKind kind, std::string_view from);

    Code code() const { return m_code; }
    bool operator==(const VornSemVerError& other) const;

private:
    VornSemVerError(Code code, const std::string& description);
    Code m_code;
};

/// MAJOR.MINOR.PATCH, each a signed 64-bit number that is never negative.
struct VornSemVer {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    VornSemVer() = default;
    /// Raises each negative argument to 0.
    VornSemVer(std::int64_t majorValue, std::int64_t minorValue, std::int64_t patchValue);

    /// Reads "1.2.3" (blanks around it and one leading v or V allowed); empty when it is not one.
    static std::optional<VornSemVer> parsing(std::string_view text);
    /// The same reading; throws invalidFormat carrying `text` unchanged.
    static VornSemVer parse(std::string_view text);

    /// The next version of the given kind; throws componentOverflow instead of wrapping around.
    VornSemVer bumped(VornVersionBumpKind kind) const;
    /// The three numbers joined by ".".
    std::string description() const;

    /// Returns when `to` is exactly one `kind` step above `from`; throws VornSemVerError otherwise.
    static void validateTransition(const VornSemVer& from, const VornSemVer& to, VornVersionBumpKind kind);

    auto operator<=>(const VornSemVer&) const = default;
    bool operator==(const VornSemVer&) const = default;
};

template <> struct std::hash<VornSemVer> {
    std::size_t operator()(const VornSemVer& version) const noexcept {
        std::size_t seed = std::hash<std::int64_t>{}(version.major);
        for (std::int64_t part : {version.minor, version.patch}) {
            seed ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        }
        return seed;
    }
};

/// JSON form {"major":…, "minor":…, "patch":…}; reading requires all three integers and throws
/// nlohmann::json::exception otherwise.
void to_json(nlohmann::json& json, const VornSemVer& version);
void from_json(const nlohmann::json& json, VornSemVer& version);
