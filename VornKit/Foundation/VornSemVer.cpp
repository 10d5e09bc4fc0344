/*
 * Parses, raises, compares and serialises three-number versions. parsing does the reading and
 * reports failure as an empty result; parse wraps it and throws instead. validateTransition relies
 * on bumped: it computes the one allowed successor and, when the target differs, works down from
 * major to patch to choose which error to throw. The factory functions of the error type build the
 * messages, so the code and the text of an error stay together.
 */
#include "VornKit/Foundation/VornSemVer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <vector>

namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A base-10 signed 64-bit number with an optional sign and nothing else.
std::optional<std::int64_t> readComponent(std::string_view piece) {
    if (piece.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts "-" but not "+".
    if (piece.front() == '+' || piece.front() == '-') {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
        // A second sign is refused here; from_chars would otherwise read "+-1" as -1.
        if (piece.empty() || piece.front() == '+' || piece.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Checking `end` refuses trailing text such as "3-beta", which from_chars reads as 3 before
    // stopping. A number too large for 64 bits comes back as an error.
    if (error != std::errc{} || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    // "-0" reads as 0; every other negative number is refused.
    if (negative && value != 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

VornSemVerError::VornSemVerError(Code code, const std::string& description)
    : std::runtime_error(description), m_code(code) {}

VornSemVerError VornSemVerError::invalidFormat(std::string_view input) {
    return {Code::invalidFormat,
            "Invalid SemVer 2.0.0 string: '" + std::string(input) + "' (expected MAJOR.MINOR.PATCH)."};
}

VornSemVerError VornSemVerError::downgradeNotAllowed(std::string_view from, std::string_view to) {
    return {Code::downgradeNotAllowed,
            "Version downgrade blocked: " + std::string(from) + " -> " + std::string(to) + "."};
}

VornSemVerError VornSemVerError::multiStepJumpBlocked(std::string_view from, std::string_view to) {
    return {Code::multiStepJumpBlocked,
            "Multi-step version jump blocked by Tessarine policy: " + std::string(from) + " -> " +
                std::string(to) + ". Only +1 increments are permitted."};
}

VornSemVerError VornSemVerError::unexpectedBumpKind(VornVersionBumpKind kind, std::string_view from,
                                                    std::string_view to) {
    return {Code::unexpectedBumpKind, "Transition " + std::string(from) + " -> " + std::string(to) +
                                          " does not match requested '" + std::string(rawValue(kind)) +
                                          "' bump."};
}

VornSemVerError VornSemVerError::componentOverflow(VornVersionBumpKind kind, std::string_view from) {
    return {Code::componentOverflow, "Cannot apply the '" + std::string(rawValue(kind)) + "' bump to " +
                                         std::string(from) + ": the version number is at its largest value."};
}

// The text counts as well as the code, so two blocked downgrades between different versions are
// not equal.
bool VornSemVerError::operator==(const VornSemVerError& other) const {
    return m_code == other.m_code && std::string_view(what()) == std::string_view(other.what());
}

VornSemVer::VornSemVer(std::int64_t majorValue, std::int64_t minorValue, std::int64_t patchValue)
    : major(majorValue < 0 ? 0 : majorValue), minor(minorValue < 0 ? 0 : minorValue),
      patch(patchValue < 0 ? 0 : patchValue) {}

std::optional<VornSemVer> VornSemVer::parsing(std::string_view text) {
    text = trimmed(text);
    // Blanks are trimmed before the prefix is removed, so " v1.2.3 " is read, while "v 1.2.3"
    // fails on its first number.
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
        text.remove_prefix(1);
    }
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Empty pieces are kept so that they can be refused: "1..3" has three pieces but an empty
    // middle one, and "1.2.3." has four.
    while (true) {
        std::size_t dot = text.find('.', start);
        pieces.push_back(
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    std::int64_t numbers[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        std::optional<std::int64_t> value = readComponent(pieces[i]);
        if (!value) {
            return std::nullopt;
        }
        numbers[i] = *value;
    }
    return VornSemVer(numbers[0], numbers[1], numbers[2]);
}

VornSemVer VornSemVer::parse(std::string_view text) {
    // parsing trims its own copy of the view, so the error below still carries the text as given.
    if (std::optional<VornSemVer> version = parsing(text)) {
        return *version;
    }
    throw VornSemVerError::invalidFormat(text);
}

VornSemVer VornSemVer::bumped(VornVersionBumpKind kind) const {
    // Checked before adding, because signed overflow is undefined behaviour. From 1.4.7 a patch
    // bump gives 1.4.8, minor 1.5.0 and major 2.0.0: the numbers to the right of the raised one go
    // back to 0.
    auto raise = [&](std::int64_t value) {
        if (value == kLargest) {
            throw VornSemVerError::componentOverflow(kind, description());
        }
        return value + 1;
    };
    switch (kind) {
    case VornVersionBumpKind::build:
        // A build bump leaves all three numbers alone, so validateTransition accepts it only
        // between equal versions.
        return *this;
    case VornVersionBumpKind::patch:
        return {major, minor, raise(patch)};
    case VornVersionBumpKind::minor:
        return {major, raise(minor), 0};
    case VornVersionBumpKind::major:
        return {raise(major), 0, 0};
    }
    // Reached only by a value outside the four enumerators.
    return *this;
}

std::string VornSemVer::description() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

void VornSemVer::validateTransition(const VornSemVer& from, const VornSemVer& to, VornVersionBumpKind kind) {
    const std::string fromText = from.description();
    const std::string toText = to.description();
    // The comparison runs over major, minor and patch in that order, as the fields are declared.
    // Refusing a lower target first is what makes the differences below meaningful.
    if (to < from) {
        throw VornSemVerError::downgradeNotAllowed(fromText, toText);
    }
    // A version at the top of its range has no next step of that kind; such a transition can only
    // be one of the refused jumps below.
    std::optional<VornSemVer> expected;
    try {
        expected = from.bumped(kind);
    } catch (const VornSemVerError&) {
    }
    if (expected && to == *expected) {
        return;
    }
    // Both versions are never negative and to >= from, so these differences cannot overflow.
    if (to.major - from.major >= 2) {
        throw VornSemVerError::multiStepJumpBlocked(fromText, toText);
    }
    // Major is exactly one higher here. 1.4.7 -> 2.1.0 ends here even for a major bump, because
    // only 2.0.0 matches.
    if (to.major != from.major) {
        throw VornSemVerError::unexpectedBumpKind(kind, fromText, toText);
    }
    // The majors are equal from here on, so minor cannot have gone down. 1.4.7 -> 1.6.0 is a
    // multi-step jump; 1.4.7 -> 1.5.2 falls to the next check.
    if (to.minor - from.minor >= 2) {
        throw VornSemVerError::multiStepJumpBlocked(fromText, toText);
    }
    if (to.minor != from.minor) {
        throw VornSemVerError::unexpectedBumpKind(kind, fromText, toText);
    }
    if (to.patch - from.patch >= 2) {
        throw VornSemVerError::multiStepJumpBlocked(fromText, toText);
    }
    // What is left is a patch step of 0 or 1 under another kind, such as 1.4.7 -> 1.4.8 requested
    // as minor, or an unchanged version requested as patch.
    throw VornSemVerError::unexpectedBumpKind(kind, fromText, toText);
}

void to_json(nlohmann::json& json, const VornSemVer& version) {
    json = nlohmann::json{{"major", version.major}, {"minor", version.minor}, {"patch", version.patch}};
}

void from_json(const nlohmann::json& json, VornSemVer& version) {
    // at() throws for a missing key, and the check below refuses fractions, even 1.0, as well as
    // unsigned values that would turn negative in 64 signed bits.
    auto component = [&](const char* key) -> std::int64_t {
        const nlohmann::json& value = json.at(key);
        if (!value.is_number_integer() ||
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() > static_cast<std::uint64_t>(kLargest))) {
            throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be an integer",
                                                     &value);
        }
        return value.get<std::int64_t>();
    };
    // Decoded numbers are taken unchanged, without the initialiser's clamping.
    version.major = component("major");
    version.minor = component("minor");
    version.patch = component("patch");
}
