/*
 * Stands in for a model catalogue whose data and syncing flag are set by hand, and builds sample
 * records to fill it. A refresh logs its arguments, raises the syncing flag and hands out a future
 * that stays open until completeRefresh() ends it; m_running is non-null for just that time.
 * Neither step touches the document or the discovered models, so a test supplies those through the
 * setters. The sample builders layer on one another: showcaseDocument() combines provider(),
 * cloudModel() and localModel() into a full document.
 */
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"

void VornFakeModelCatalog::setDocument(VornAIModelCatalogDocument document) {
    m_document = std::move(document);
    emit documentChanged();
}

void VornFakeModelCatalog::setDiscoveredLocalModels(std::vector<VornAIDiscoveredLocalModel> models) {
    m_discovered = std::move(models);
    emit discoveredLocalModelsChanged();
}

// Changes the flag alone: it neither starts nor ends a refresh, and it signals even when the value
// stays the same.
void VornFakeModelCatalog::setSyncing(bool syncing) {
    m_isSyncing = syncing;
    emit isSyncingChanged();
}

// The two arguments affect nothing but the log. A call made while a refresh is running is logged
// too, then shares that refresh's future, so one completeRefresh() answers all the callers that
// joined.
QFuture<void> VornFakeModelCatalog::refresh(bool force, bool discoverLocal) {
    m_calls.push_back(std::string("refresh(") + (force ? "true" : "false") + ", " + (discoverLocal ? "true" : "false") +
                      ")");
    if (m_running) {
        return m_running->future();
    }
    m_running = std::make_shared<QPromise<void>>();
    m_running->start();
    setSyncing(true);
    return m_running->future();
}

bool VornFakeModelCatalog::completeRefresh() {
    if (!m_running) {
        return false;
    }
    // Moving the pointer out leaves m_running null before anyone is told. A listener that calls
    // refresh() from the signal below, or from a continuation of the future, therefore starts a
    // new refresh instead of joining the one that is ending. The flag drops before finish(), so
    // code waiting on the future is not resumed while this refresh still counts as syncing.
    auto running = std::move(m_running);
    setSyncing(false);
    running->finish();
    return true;
}

namespace VornModelCatalogSamples {

VornAIModelSpec cloudModel(std::string id, std::string providerId, std::string apiModelId, std::string displayName,
                           std::int64_t sortOrder) {
    VornAIModelSpec model;
    model.id = std::move(id);
    model.providerId = std::move(providerId);
    model.apiModelId = std::move(apiModelId);
    model.displayName = std::move(displayName);
    model.deployment = "cloud";
    model.sortOrder = sortOrder;
    return model;
}

VornAIModelSpec localModel(std::string id, std::string providerId, std::string apiModelId, std::string displayName,
                           double minRamGb, std::optional<std::string> ollamaTag, std::int64_t sortOrder) {
    // Shares the cloud builder for the common keys, then replaces the deployment it set.
    VornAIModelSpec model = cloudModel(std::move(id), std::move(providerId), std::move(apiModelId),
                                       std::move(displayName), sortOrder);
    model.deployment = "local";
    // The specs must exist before the two writes through the arrow below.
    model.localSpecs = VornAILocalModelSpecs{};
    model.localSpecs->minRamGb = minRamGb;
    model.localSpecs->ollamaTag = std::move(ollamaTag);
    return model;
}

VornAIDiscoveredLocalModel discovered(std::string providerId, std::string apiModelId,
                                      std::optional<std::int64_t> sizeBytes, std::optional<VornAIModelSpec> catalogMatch) {
    VornAIDiscoveredLocalModel model;
    // The id and display name are built first because the moves below empty both strings. "ollama"
    // and "llama3.2" give the id "ollama/llama3.2" and the name "llama3.2 (Ollama)"; a provider id
    // other than exactly "ollama" gets the LM Studio suffix.
    model.id = providerId + "/" + apiModelId;
    model.displayName = apiModelId + (providerId == "ollama" ? " (Ollama)" : " (LM Studio)");
    model.providerId = std::move(providerId);
    model.apiModelId = std::move(apiModelId);
    model.sizeBytes = sizeBytes;
    model.catalogMatch = std::move(catalogMatch);
    return model;
}

VornAIProviderSpec provider(std::string id, std::string apiFormat, std::string baseURL, std::string chatPath) {
    VornAIProviderSpec spec;
    // Local providers are built here as well, so their callers have to overwrite this, as
    // showcaseDocument() does.
    spec.deployment = "cloud";
    spec.id = std::move(id);
    spec.apiFormat = std::move(apiFormat);
    spec.defaultBaseUrl = std::move(baseURL);
    spec.chatPath = std::move(chatPath);
    return spec;
}

VornAIModelCatalogDocument showcaseDocument() {
    const auto priced = [](VornAIModelSpec model, double input, double output, bool vision, bool reasoning,
                           std::string vendor, std::string en, std::string tr) {
        // Filled by position: the currency, then the input and output prices. The optional figures
        // after them stay empty.
        model.pricing = VornAIModelPricing{"USD", input, output, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, false};
        model.capabilities.vision = vision;
        model.capabilities.reasoning = reasoning;
        model.capabilities.toolCalling = true;
        model.vendor = std::move(vendor);
        // The summary takes the Turkish text first, although the parameters run English then
        // Turkish. Swapping either order alone would show the wrong language.
        model.summary = {std::move(tr), std::move(en)};
        return model;
    };
    VornAIModelCatalogDocument document;
    document.schemaVersion = 1;
    document.catalogVersion = "2025.1";
    document.providers = {provider("openai", "openai-compatible", "https://openai.invalid/v1"),
                          provider("google", "openai-compatible", "https://google.invalid/v1beta/openai"),
                          provider("anthropic", "anthropic", "https://anthropic.invalid/v1", "/messages"),
                          provider("ollama", "ollama", "http://127.0.0.1:11434", "/api/chat"),
                          provider("lmstudio", "openai-compatible", "http://127.0.0.1:1234/v1")};
    // Picks Ollama and LM Studio by position, so a provider inserted ahead of them shifts these
    // indexes. Without this step applyModelSelection() would ignore their addresses, as it accepts
    // a local row's address from a local provider alone.
    document.providers[3].deployment = document.providers[4].deployment = "local";
    // Sort orders run 1 to 8 for the cloud models and start again at 1 for the local ones. The
    // input prices fall on different sides of the limits in priceTier(): 0.25 is under 0.35, 1.25
    // sits exactly on a limit, 3 is under 4 and 15 is above it. The free cloud model and the local
    // ones cost 0.
    document.models = {
        priced(cloudModel("openai/gpt-5-mini", "openai", "gpt-5-mini", "GPT-5 mini", 1), 0.25, 2, true, true, "OpenAI",
               "Fast, low-cost model for everyday tasks.", "Günlük işler için hızlı ve ucuz model."),
        priced(cloudModel("openai/gpt-5", "openai", "gpt-5", "GPT-5", 2), 1.25, 10, true, true, "OpenAI",
               "Flagship model for coding and agent work.", "Kodlama ve ajan işleri için amiral model."),
        priced(cloudModel("google/gemini-2.5-flash", "google", "gemini-2.5-flash", "Gemini 2.5 Flash", 3), 0.3, 2.5,
               true, true, "Google", "Quick multimodal answers.", "Hızlı çok kipli yanıtlar."),
        priced(cloudModel("google/gemini-2.5-pro", "google", "gemini-2.5-pro", "Gemini 2.5 Pro", 4), 1.25, 10, true,
               true, "Google", "Long documents and deep analysis.", "Uzun belgeler ve derin analiz."),
        priced(cloudModel("anthropic/claude-sonnet-4-5", "anthropic", "claude-sonnet-4-5", "Claude Sonnet 4.5", 5), 3,
               15, true, true, "Anthropic", "Careful writing and complex multi-step work.",
               "Özenli yazım ve karmaşık çok adımlı işler."),
        priced(cloudModel("anthropic/claude-opus-4-1", "anthropic", "claude-opus-4-1", "Claude Opus 4.1", 6), 15, 75,
               true, true, "Anthropic", "The most thorough reasoning.", "En kapsamlı akıl yürütme."),
        priced(cloudModel("openai/gpt-4o-mini", "openai", "gpt-4o-mini", "GPT-4o mini", 7), 0.15, 0.6, true, false,
               "OpenAI", "Small, inexpensive multimodal model.", "Küçük, ekonomik çok kipli model."),
        priced(cloudModel("google/gemma-free", "google", "gemma-free", "Gemma (free tier)", 8), 0, 0, false, false,
               "Google", "A free hosted open model.", "Ücretsiz barındırılan açık model."),
        priced(localModel("ollama/qwen3:8b", "ollama", "qwen3:8b", "Qwen3 8B", 7.5, "qwen3:8b", 1), 0, 0, false, true,
               "Alibaba", "Capable local model that thinks before it answers.",
               "Yanıtlamadan önce düşünen yetenekli yerel model."),
        priced(localModel("ollama/llama3.2", "ollama", "llama3.2", "Llama 3.2", 4, "llama3.2", 2), 0, 0, false, false,
               "Meta", "Small local model for quick drafts.", "Hızlı taslaklar için küçük yerel model."),
        priced(localModel("ollama/gemma3:12b", "ollama", "gemma3:12b", "Gemma 3 12B", 16, "gemma3:12b", 3), 0, 0, true,
               false, "Google", "Local model that reads images.", "Görselleri okuyan yerel model."),
        priced(localModel("ollama/llama3.3:70b", "ollama", "llama3.3:70b", "Llama 3.3 70B", 64, "llama3.3:70b", 4), 0,
               0, false, true, "Meta", "Large local model for strong machines.",
               "Güçlü makineler için büyük yerel model."),
    };
    // Runs after the list is built because the vendor it copies is set by the pricing helper.
    for (VornAIModelSpec& model : document.models) {
        model.family = model.vendor;
    }
    return document;
}

} // namespace VornModelCatalogSamples
