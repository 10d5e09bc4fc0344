#pragma once
// Where a host keeps the user's own AI API key: in the keyring (or the keychain store's private
// fallback file), one item per origin the key was saved for. A key is only ever handed to a
// request for that same origin, and never saved for a plain-http origin off this computer, where
// it would travel in the clear. Failures come back as a reason in the language asked for.

#include "VornKit/Localization/VornLanguage.h"

#include <optional>
#include <string>
#include <string_view>

class VornAIOwnKeyVault {
public:
    static constexpr std::string_view service = "com.tessarine.ai.own-api-key";

    /// "scheme://host[:port]" of an http(s) address, lower-cased, without the scheme's default
    /// port; none for anything else.
    static std::optional<std::string> origin(std::string_view address);

    /// Stores `key` for the endpoint's origin, replacing an earlier one; none, or the reason.
    std::optional<std::string> save(const std::string& key, std::string_view endpoint, VornLanguage language) const;
    /// Removes the key of the endpoint's origin; none, or the reason it is still there.
    std::optional<std::string> clear(std::string_view endpoint, VornLanguage language) const;
    /// Whether a key is stored for the endpoint's origin (never unlocks the keyring).
    bool hasKey(std::string_view endpoint) const;
    /// The key saved for the request's own origin, for the AI client; none for any other.
    std::optional<std::string> keyFor(std::string_view requestURL) const;
    /// True when the keychain store keeps its items in its protected file, not the keyring.
    bool usesFallbackFile() const;
};
