/*
 * Translates between the rows of a model picker and the stored AI configuration, and words the
 * small labels on those rows. Picking a row yields a provider, endpoint and model id; the reverse
 * lookup compares the stored model id with the ids a row can be saved under, so both directions
 * must agree on those ids. Catalogue addresses are used only after a check on scheme and host,
 * with a built-in endpoint as the fallback. The functions keep no state and work from their
 * arguments.
 */
#include "VornKit/Settings/VornAIModelSelection.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornServiceHosts.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr std::string_view kLocalServerFallback = "http://127.0.0.1:1234/v1/chat/completions";

std::string stripSlashes(std::string_view text) {
    const auto first = text.find_first_not_of('/');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('/');
    return std::string(text.substr(first, last - first + 1));
}

// Strict mode marks malformed text as invalid instead of repairing it, which is what the isValid()
// checks in the callers rely on.
QUrl parsed(const std::string& text) {
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

// A local row must not send prompts off this computer.
bool isLoopbackEndpoint(const std::string& endpoint) {
    const QUrl url = parsed(endpoint);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           VornServiceHosts::isLoopbackHost(url.host());
}

// Stricter than the loopback check, which lets plain http through because the request stays on
// this machine. An empty host is refused too.
bool isHTTPSEndpoint(const std::string& endpoint) {
    const QUrl url = parsed(endpoint);
    return url.isValid() && !url.host().isEmpty() && url.scheme().toLower() == QLatin1String("https");
}

std::string gatewayEndpoint() {
    return VornAIProviders::defaultEndpoint(VornAIProvider::tessarineCredits);
}

std::string normalisedModel(const std::string& model) {
    return VornUnifiedModelText::lowered(VornUTF8::trimmed(model));
}

// Expects a model that has been through normalisedModel(), since it lowers just the row's side.
// The three ids are the ones applyModelSelection() can store: the API id, the row id when going
// through the gateway, and the Ollama tag.
bool selectedBy(const VornUnifiedModelRowItem& row, const std::string& model) {
    return model == VornUnifiedModelText::lowered(row.apiModelId) || model == VornUnifiedModelText::lowered(row.id) ||
           (row.ollamaTag && model == VornUnifiedModelText::lowered(*row.ollamaTag));
}

template <std::size_t N>
std::optional<VornUnifiedModelRowItem> firstCandidate(const std::vector<VornUnifiedModelRowItem>& rows,
                                                      const std::array<std::string_view, N>& candidates) {
    // Candidates form the outer loop, so their order outranks the order of the rows: with Gemini
    // 2.5 Flash listed before GPT-5 mini, the fast pick is still GPT-5 mini. Candidates must be
    // written in lower case, because they are compared as they stand.
    for (std::string_view candidate : candidates) {
        for (const VornUnifiedModelRowItem& row : rows) {
            if (VornUnifiedModelText::lowered(row.id) == candidate ||
                VornUnifiedModelText::lowered(row.apiModelId) == candidate) {
                return row;
            }
        }
    }
    return std::nullopt;
}

} // namespace

namespace VornAIModelSelection {

// The order of the cases matters. Managed rows go to the gateway and local rows to this computer,
// whatever the current provider is; the current provider counts for the remaining cloud rows
// alone.
VornAIConfig applyModelSelection(const VornUnifiedModelRowItem& row, const VornAIConfig& current,
                                 const VornAIModelCatalogDocument& document) {
    if (row.isTessarineManaged) {
        return {VornAIProvider::tessarineCredits, gatewayEndpoint(), row.apiModelId};
    }
    // Handled before the catalogue lookup, so an Ollama address in the catalogue has no effect
    // here.
    if (row.isLocal && VornASCII::equalsIgnoringCase(row.providerId, "ollama")) {
        return {VornAIProvider::ollamaLocal, VornAIProviders::defaultEndpoint(VornAIProvider::ollamaLocal),
                row.ollamaTag ? *row.ollamaTag : row.apiModelId};
    }
    const std::optional<VornAIProviderSpec> spec = document.provider(row.providerId);
    if (row.isLocal) {
        std::string endpoint = std::string(kLocalServerFallback);
        // Only a local provider's own address, and only on this computer.
        if (spec && spec->isLocal()) {
            std::string candidate = stripSlashes(spec->defaultBaseUrl) + spec->chatPath;
            if (isLoopbackEndpoint(candidate))
                endpoint = std::move(candidate);
        }
        return {VornAIProvider::openAI, endpoint, row.apiModelId};
    }
    // Someone already on the gateway stays there. The model is stored by its row id, such as
    // "openai/gpt-5", not by the provider's own API id.
    if (current.provider == VornAIProvider::tessarineCredits) {
        return {VornAIProvider::tessarineCredits, gatewayEndpoint(), row.id};
    }
    std::string endpoint = VornAIProviders::defaultEndpoint(VornAIProvider::openAI);
    // A missing provider, another API format or an address without HTTPS keeps the default
    // endpoint.
    if (spec && spec->apiFormat == "openai-compatible") {
        std::string candidate = stripSlashes(spec->defaultBaseUrl) + spec->chatPath;
        if (isHTTPSEndpoint(candidate))
            endpoint = std::move(candidate);
    }
    return {VornAIProvider::openAI, endpoint, row.apiModelId};
}

bool isRowSelected(const VornUnifiedModelRowItem& row, const VornAIConfig& config) {
    return selectedBy(row, normalisedModel(config.model));
}

std::string activeModelName(const std::vector<VornUnifiedModelRowItem>& rows, const VornAIConfig& config) {
    const std::string model = normalisedModel(config.model);
    for (const VornUnifiedModelRowItem& row : rows) {
        if (selectedBy(row, model))
            return row.displayName;
    }
    // With no matching row the stored id is shown as typed, not in its trimmed, lowered form.
    return config.model.empty() ? std::string("Tessarine Auto") : config.model;
}

QuickPicks quickPicks(const std::vector<VornUnifiedModelRowItem>& rows) {
    // The last entry also heads the fast list, so without a Tessarine row both picks can be the
    // same model.
    static constexpr std::array<std::string_view, 3> kAuto = {"tessarine/tessarine-auto", "tessarine-auto",
                                                              "openai/gpt-5-mini"};
    static constexpr std::array<std::string_view, 2> kFast = {"openai/gpt-5-mini", "google/gemini-2.5-flash"};
    static constexpr std::array<std::string_view, 3> kCapable = {"anthropic/claude-sonnet-4-5", "openai/gpt-5",
                                                                 "google/gemini-2.5-pro"};
    static constexpr std::array<std::string_view, 3> kLocal = {"ollama/qwen3:8b", "ollama/llama3.2",
                                                               "ollama/gemma3:12b"};
    QuickPicks picks{firstCandidate(rows, kAuto), firstCandidate(rows, kFast), firstCandidate(rows, kCapable), {}};
    // A model already installed beats the recommended list, and the first one in row order wins.
    // Without one, the pick below may be a model that still has to be downloaded.
    for (const VornUnifiedModelRowItem& row : rows) {
        if (row.isLocal && row.isInstalledLocally) {
            picks.local = row;
            return picks;
        }
    }
    picks.local = firstCandidate(rows, kLocal);
    return picks;
}

std::string priceTier(const VornUnifiedModelRowItem& row, VornLanguage language) {
    const auto text = [language](std::string_view en, std::string_view tr) { return vornText(en, tr, language); };
    // Local rows are settled before any price is read; otherwise one with a zero price could be
    // labelled as a plain free model.
    if (row.isLocal) {
        return text("Free · Local", "Ücretsiz · Yerel");
    }
    if (row.isManagedAutoRouter) {
        return text("Smart · Economical", "Akıllı · Ekonomik");
    }
    if (!row.pricing) {
        return text("Credits / API", "Kredi / Anahtar");
    }
    if (row.pricing->isFree()) {
        return text("Free", "Ücretsiz");
    }
    // Bands depend on the input price alone and include their upper limit: 0.25 is Very
    // Economical, 1.25 Economical, 3 Standard and 15 Premium.
    const std::optional<double> input = row.pricing->inputPer1M;
    if (!input || *input <= 0.35) {
        return text("Very Economical", "Çok Ekonomik");
    }
    if (*input <= 1.25) {
        return text("Economical", "Ekonomik");
    }
    if (*input <= 4) {
        return text("Standard", "Standart");
    }
    return text("Premium", "Üst Düzey");
}

std::optional<MemoryChip> memoryChip(const VornUnifiedModelRowItem& row) {
    // A zero, negative or non-finite figure counts as unknown and falls through to the size on
    // disk.
    if (row.minRamGb && *row.minRamGb > 0 && std::isfinite(*row.minRamGb)) {
        MemoryChip::Tint tint = MemoryChip::Tint::secondary;
        switch (row.ramFit) {
        case VornAIRamFit::comfortable: tint = MemoryChip::Tint::success; break;
        case VornAIRamFit::tight: tint = MemoryChip::Tint::warning; break;
        case VornAIRamFit::exceeds: tint = MemoryChip::Tint::danger; break;
        case VornAIRamFit::cloud: tint = MemoryChip::Tint::secondary; break;
        }
        // A nonsense figure from the catalogue still prints as a number.
        const double gigabytes = std::min(*row.minRamGb, 1e12);
        // Rounds to whole gigabytes, so 7.5 prints as "8+ GB RAM". The cap above keeps the value
        // within the range llround can return.
        return MemoryChip{std::to_string(std::llround(gigabytes)) + "+ GB RAM", tint};
    }
    if (row.localSizeBytes && *row.localSizeBytes >= 1) {
        return MemoryChip{VornCreditsUIFormatter::formatBytes(*row.localSizeBytes), MemoryChip::Tint::success};
    }
    return std::nullopt;
}

std::optional<CapabilityChip> capabilityChip(const VornUnifiedModelRowItem& row, VornLanguage language) {
    // The combined case must come first, or a row with both abilities would stop at "Vision". The
    // flag is true whenever the row supports reasoning.
    if (row.supportsVision && row.supportsReasoning) {
        return CapabilityChip{vornText("Vision & Deep Thinking", "Görsel & Derin Düşünme", language), true};
    }
    if (row.supportsVision) {
        return CapabilityChip{vornText("Vision", "Görsel", language), false};
    }
    if (row.supportsReasoning) {
        return CapabilityChip{vornText("Deep Thinking", "Derin Düşünme", language), true};
    }
    return std::nullopt;
}

std::string catalogueStatusLine(const std::string& catalogVersion, std::size_t rows, std::size_t localModels,
                                VornLanguage language) {
    // Version "2025.1" with 12 rows and 3 local models reads "2025.1 · 12 models · 3 local
    // installed" in English.
    return catalogVersion + " · " + std::to_string(rows) + " " + vornText("models", "model", language) + " · " +
           std::to_string(localModels) + " " + vornText("local installed", "yerel yüklü", language);
}

} // namespace VornAIModelSelection
