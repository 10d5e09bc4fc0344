/*
 * Supplies the per-provider defaults for the AI choice and converts that choice to and from JSON.
 * make fills gaps from the defaults, while reading does not: decode parses the text and hands it
 * to fromJSON, which throws when a field is missing.
 */
#include "VornKit/AI/VornAIConfig.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornServiceHosts.h"

#include <nlohmann/json.hpp>

#include <QUrl>

namespace VornAIProviders {

std::string displayName(VornAIProvider provider) {
    switch (provider) {
    case VornAIProvider::ollamaLocal:
        return vornText("Local Ollama (100% Offline)", "Yerel Ollama (%100 Çevrimdışı)");
    case VornAIProvider::openAI:
        return vornText("OpenAI-Compatible (BYO Key)", "OpenAI Uyumlu (Kendi Anahtarın)");
    case VornAIProvider::tessarineCredits: {
        const std::string host =
            QUrl(QString::fromStdString(VornCreditsAccountManager::defaultPortalURL())).host().toStdString();
        return vornText("Tessarine Credits (" + host + ")", "Tessarine Kredisi (" + host + ")");
    }
    }
    // Reached only for a value outside the enumerators, since each case returns.
    return {};
}

std::string defaultEndpoint(VornAIProvider provider) {
    switch (provider) {
    case VornAIProvider::ollamaLocal:
        return "http://127.0.0.1:11434/api/chat";
    case VornAIProvider::openAI:
        return std::string(VornServiceHosts::openAI().builtIn) + "/v1/chat/completions";
    case VornAIProvider::tessarineCredits:
        // Takes the gateway in force at this call. The result is a plain string, so a
        // configuration built earlier keeps the address it got then.
        return VornCreditsAccountManager::resolvedGatewayURL() + "/v1/ai/chat/completions";
    }
    return {};
}

std::string defaultModel(VornAIProvider provider) {
    switch (provider) {
    case VornAIProvider::ollamaLocal:
        return "llama3.2";
    case VornAIProvider::openAI:
        return "gpt-4o-mini";
    case VornAIProvider::tessarineCredits:
        return "tessarine-auto";
    }
    return {};
}

} // namespace VornAIProviders

VornAIConfig VornAIConfig::make(VornAIProvider provider, std::optional<std::string> endpointURL,
                                std::optional<std::string> model) {
    VornAIConfig config;
    config.provider = provider;
    // Only an absent value takes the default; an empty string from the caller is stored as empty.
    // With the provider openAI alone, the model becomes "gpt-4o-mini".
    config.endpointURL = endpointURL ? std::move(*endpointURL) : VornAIProviders::defaultEndpoint(provider);
    config.model = model ? std::move(*model) : VornAIProviders::defaultModel(provider);
    return config;
}

nlohmann::ordered_json VornAIConfig::toJSON() const {
    // ordered_json keeps insertion order, whereas the plain json type sorts its keys and would put
    // endpointURL first.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["provider"] = std::string(rawValue(provider));
    json["endpointURL"] = endpointURL;
    json["model"] = model;
    return json;
}

VornAIConfig VornAIConfig::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) {
        throw VornAIConfigDecodingError("The AI configuration is not an object.");
    }
    // An absent key and a value of another type, null included, end in the same exception, which
    // names the key.
    const auto text = [&](const char* key) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string()) {
            throw VornAIConfigDecodingError(std::string("The AI configuration needs a text \"") + key + "\".");
        }
        return found->get<std::string>();
    };
    const std::optional<VornAIProvider> provider = fromRawValue<VornAIProvider>(text("provider"));
    if (!provider) {
        throw VornAIConfigDecodingError("The AI configuration names no known provider.");
    }
    // Braced initialisers run left to right, so when both texts are missing the error names
    // endpointURL. Empty strings pass, and extra keys are ignored.
    return VornAIConfig{*provider, text("endpointURL"), text("model")};
}

VornAIConfig VornAIConfig::decode(std::string_view text) {
    // The false argument turns off nlohmann's parse exceptions; bad text comes back as a discarded
    // value and is reported as VornAIConfigDecodingError instead.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        throw VornAIConfigDecodingError("The AI configuration is not JSON.");
    }
    return fromJSON(json);
}
