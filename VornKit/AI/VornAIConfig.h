#pragma once
// The user's AI choice: which provider, the full chat endpoint and the model. Defaults are read at
// each call, so a changed gateway setting moves the gateway's default endpoint from then on.

#include "VornKit/Foundation/VornEnum.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class VornAIProvider {
    ollamaLocal,      // a local Ollama server, no key
    openAI,           // an OpenAI-compatible chat-completions service with the user's own key
    tessarineCredits, // the makers' credits gateway
};

/// Raw values (also the ids) "ollamaLocal", "openAI", "tessarineCredits"; letter case counts.
template <> struct VornEnumTraits<VornAIProvider> {
    static constexpr std::array<std::pair<VornAIProvider, std::string_view>, 3> cases = {{
        {VornAIProvider::ollamaLocal, "ollamaLocal"},
        {VornAIProvider::openAI, "openAI"},
        {VornAIProvider::tessarineCredits, "tessarineCredits"},
    }};
};

namespace VornAIProviders {

/// The title in the current language.
std::string displayName(VornAIProvider provider);
/// The chat endpoint the provider starts with, resolved now.
std::string defaultEndpoint(VornAIProvider provider);
/// "llama3.2", "gpt-4o-mini", "tessarine-auto".
std::string defaultModel(VornAIProvider provider);

} // namespace VornAIProviders

struct VornAIConfig {
    VornAIProvider provider = VornAIProvider::ollamaLocal;
    std::string endpointURL; // the full chat endpoint, not a base
    std::string model;

    /// A missing endpoint or model takes the provider's default now; a given one is kept as it is.
    static VornAIConfig make(VornAIProvider provider, std::optional<std::string> endpointURL = std::nullopt,
                             std::optional<std::string> model = std::nullopt);

    /// {"provider","endpointURL","model"} in that order.
    nlohmann::ordered_json toJSON() const;
    /// Needs all three keys as strings and a known provider; throws VornAIConfigDecodingError.
    static VornAIConfig fromJSON(const nlohmann::json& json);
    static VornAIConfig decode(std::string_view text);

    bool operator==(const VornAIConfig&) const = default;
};

class VornAIConfigDecodingError : public std::exception {
public:
    explicit VornAIConfigDecodingError(std::string detail) : m_text(std::move(detail)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
