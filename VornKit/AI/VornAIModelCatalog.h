#pragma once
// The model catalogue document: which AI providers and models exist, what they can do and cost,
// how they fit this computer's memory, and how to describe them in English and Turkish. The same
// format serves the remote catalogue, its cache "models.json" and the shipped
// "ai-models-default.json". Records are plain values; each lists its members once in `fields`,
// which the one strict JSON reader and writer walk (VornAIRecordFields.h).

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using VornAIStrings = std::vector<std::string>;

struct VornAILocalizedText {
    using CatalogRecord = void;
    std::string tr;
    std::string en;

    /// Turkish for tr, English otherwise; the other language when that one is empty.
    std::string resolved(VornLanguage language) const;

    template <typename S, typename V> static void fields(S& s, V& v) { v("tr", s.tr), v("en", s.en); }
    bool operator==(const VornAILocalizedText&) const = default;
};

struct VornAILocalizedList {
    using CatalogRecord = void;
    VornAIStrings tr;
    VornAIStrings en;

    /// Turkish for tr, English otherwise; the other list when that one is empty.
    VornAIStrings resolved(VornLanguage language) const;

    template <typename S, typename V> static void fields(S& s, V& v) { v("tr", s.tr), v("en", s.en); }
    bool operator==(const VornAILocalizedList&) const = default;
};

struct VornAIProviderSpec {
    using CatalogRecord = void;
    std::string id;
    std::string name;
    std::string shortName;
    std::string deployment; // "local" in any letter case: runs on this computer
    std::string apiFormat;  // "openai-compatible": OpenAI-style chat at defaultBaseUrl + chatPath
    std::string defaultBaseUrl;
    std::string chatPath;
    std::string modelsPath;
    std::string authType;
    std::string authHeader;
    bool requiresApiKey = false;
    std::string apiKeyPrefix;
    std::string website;
    std::string apiKeyUrl;
    std::string docsUrl;
    std::string status;
    std::string accentColor;
    std::int64_t sortOrder = 0;
    VornAILocalizedText description;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("id", s.id), v("name", s.name), v("shortName", s.shortName), v("deployment", s.deployment);
        v("apiFormat", s.apiFormat), v("defaultBaseUrl", s.defaultBaseUrl), v("chatPath", s.chatPath);
        v("modelsPath", s.modelsPath), v("authType", s.authType), v("authHeader", s.authHeader);
        v("requiresApiKey", s.requiresApiKey), v("apiKeyPrefix", s.apiKeyPrefix), v("website", s.website);
        v("apiKeyUrl", s.apiKeyUrl), v("docsUrl", s.docsUrl), v("status", s.status);
        v("accentColor", s.accentColor), v("sortOrder", s.sortOrder), v("description", s.description);
    }
    /// `deployment` is "local" in any letter case.
    bool isLocal() const;
    bool operator==(const VornAIProviderSpec&) const = default;
};

struct VornAIModelModalities {
    using CatalogRecord = void;
    VornAIStrings input;
    VornAIStrings output;

    template <typename S, typename V> static void fields(S& s, V& v) { v("input", s.input), v("output", s.output); }
    bool operator==(const VornAIModelModalities&) const = default;
};

struct VornAIModelCapabilities {
    using CatalogRecord = void;
    bool toolCalling = false;
    bool parallelToolCalling = false;
    bool vision = false;
    bool reasoning = false;
    bool structuredOutputs = false;
    bool jsonMode = false;
    bool streaming = false;
    bool systemPrompt = false;
    bool promptCaching = false;
    bool webSearch = false;
    bool computerUse = false;
    bool codeExecution = false;
    bool pdfInput = false;
    bool audioInput = false;
    bool audioOutput = false;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("toolCalling", s.toolCalling), v("parallelToolCalling", s.parallelToolCalling), v("vision", s.vision);
        v("reasoning", s.reasoning), v("structuredOutputs", s.structuredOutputs), v("jsonMode", s.jsonMode);
        v("streaming", s.streaming), v("systemPrompt", s.systemPrompt), v("promptCaching", s.promptCaching);
        v("webSearch", s.webSearch), v("computerUse", s.computerUse), v("codeExecution", s.codeExecution);
        v("pdfInput", s.pdfInput), v("audioInput", s.audioInput), v("audioOutput", s.audioOutput);
    }
    bool operator==(const VornAIModelCapabilities&) const = default;
};

/// Prices in `currency` per one million tokens.
struct VornAIModelPricing {
    using CatalogRecord = void;
    std::string currency;
    std::optional<double> inputPer1M;
    std::optional<double> outputPer1M;
    std::optional<double> cachedInputPer1M;
    std::optional<double> cacheWritePer1M;
    std::optional<double> batchInputPer1M;
    std::optional<double> batchOutputPer1M;
    bool freeTierAvailable = false;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("currency", s.currency), v("inputPer1M", s.inputPer1M), v("outputPer1M", s.outputPer1M);
        v("cachedInputPer1M", s.cachedInputPer1M), v("cacheWritePer1M", s.cacheWritePer1M);
        v("batchInputPer1M", s.batchInputPer1M), v("batchOutputPer1M", s.batchOutputPer1M);
        v("freeTierAvailable", s.freeTierAvailable);
    }
    /// Input and output prices are each absent or 0; a record with neither price is free.
    bool isFree() const;
    bool operator==(const VornAIModelPricing&) const = default;
};

struct VornAIModelPerformance {
    using CatalogRecord = void;
    std::string speedTier;
    std::optional<std::int64_t> tokensPerSecEstimate;
    std::optional<std::int64_t> ttftMsEstimate;
    std::optional<std::int64_t> qualityScore;
    std::optional<std::int64_t> codingScore;
    std::optional<std::int64_t> agenticScore;
    std::optional<std::int64_t> visionScore;
    std::optional<std::int64_t> reasoningScore;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("speedTier", s.speedTier), v("tokensPerSecEstimate", s.tokensPerSecEstimate);
        v("ttftMsEstimate", s.ttftMsEstimate), v("qualityScore", s.qualityScore), v("codingScore", s.codingScore);
        v("agenticScore", s.agenticScore), v("visionScore", s.visionScore), v("reasoningScore", s.reasoningScore);
    }
    bool operator==(const VornAIModelPerformance&) const = default;
};

/// Facts for running a model on this computer; every member is optional.
struct VornAILocalModelSpecs {
    using CatalogRecord = void;
    std::optional<double> parameterSizeB;
    std::optional<double> activeParametersB;
    std::optional<std::string> architecture;
    std::optional<std::string> quantizationDefault;
    std::optional<VornAIStrings> quantizations;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<double> diskSizeGb;
    std::optional<std::int64_t> kvCacheMbPer4k;
    std::optional<bool> appleSiliconOptimized;
    std::optional<std::string> ollamaTag;
    std::optional<std::string> lmStudioId;
    std::optional<std::string> mlxRepo;
    std::optional<std::string> huggingFaceRepo;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("parameterSizeB", s.parameterSizeB), v("activeParametersB", s.activeParametersB);
        v("architecture", s.architecture), v("quantizationDefault", s.quantizationDefault);
        v("quantizations", s.quantizations), v("minRamGb", s.minRamGb), v("recommendedRamGb", s.recommendedRamGb);
        v("diskSizeGb", s.diskSizeGb), v("kvCacheMbPer4k", s.kvCacheMbPer4k);
        v("appleSiliconOptimized", s.appleSiliconOptimized), v("ollamaTag", s.ollamaTag);
        v("lmStudioId", s.lmStudioId), v("mlxRepo", s.mlxRepo), v("huggingFaceRepo", s.huggingFaceRepo);
    }
    bool operator==(const VornAILocalModelSpecs&) const = default;
};

/// How well a model fits this computer's memory.
enum class VornAIRamFit { comfortable, tight, exceeds, cloud };

template <> struct VornEnumTraits<VornAIRamFit> {
    static constexpr std::array<std::pair<VornAIRamFit, std::string_view>, 4> cases = {{
        {VornAIRamFit::comfortable, "comfortable"},
        {VornAIRamFit::tight, "tight"},
        {VornAIRamFit::exceeds, "exceeds"},
        {VornAIRamFit::cloud, "cloud"},
    }};
};

struct VornAIModelSpec {
    using CatalogRecord = void;
    std::string id;
    std::string providerId;
    std::string apiModelId;
    VornAIStrings aliases;
    std::string displayName;
    std::string family;
    std::string vendor;
    std::string tier;
    std::string deployment; // "local" in any letter case: runs on this computer
    std::string status;
    std::optional<std::string> releaseDate;
    std::optional<std::string> knowledgeCutoff;
    std::optional<std::string> license;
    std::int64_t contextWindow = 0;
    std::int64_t maxOutputTokens = 0;
    std::int64_t defaultMaxOutputTokens = 0;
    double defaultTemperature = 0;
    bool supportsTemperature = false;
    bool usesMaxCompletionTokens = false;
    VornAIModelModalities modalities;
    VornAIModelCapabilities capabilities;
    VornAIStrings reasoningEffortLevels;
    std::optional<VornAIModelPricing> pricing;
    std::optional<VornAIModelPerformance> performance;
    std::optional<VornAILocalModelSpecs> localSpecs;
    VornAIStrings recommendedFor;
    VornAIStrings tags;
    std::int64_t sortOrder = 0;
    VornAILocalizedText summary;
    VornAILocalizedList strengths;
    VornAILocalizedList limitations;

    /// `deployment` is "local" in any letter case.
    bool isLocal() const;
    /// cloud for remote models and local ones without specs; else by the host's memory in GB.
    VornAIRamFit ramFit(double hostRamGB) const;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("id", s.id), v("providerId", s.providerId), v("apiModelId", s.apiModelId), v("aliases", s.aliases);
        v("displayName", s.displayName), v("family", s.family), v("vendor", s.vendor), v("tier", s.tier);
        v("deployment", s.deployment), v("status", s.status), v("releaseDate", s.releaseDate);
        v("knowledgeCutoff", s.knowledgeCutoff), v("license", s.license), v("contextWindow", s.contextWindow);
        v("maxOutputTokens", s.maxOutputTokens), v("defaultMaxOutputTokens", s.defaultMaxOutputTokens);
        v("defaultTemperature", s.defaultTemperature), v("supportsTemperature", s.supportsTemperature);
        v("usesMaxCompletionTokens", s.usesMaxCompletionTokens), v("modalities", s.modalities);
        v("capabilities", s.capabilities), v("reasoningEffortLevels", s.reasoningEffortLevels);
        v("pricing", s.pricing), v("performance", s.performance), v("localSpecs", s.localSpecs);
        v("recommendedFor", s.recommendedFor), v("tags", s.tags), v("sortOrder", s.sortOrder);
        v("summary", s.summary), v("strengths", s.strengths), v("limitations", s.limitations);
    }
    bool operator==(const VornAIModelSpec&) const = default;
};

/// Filters of VornAIModelCatalogDocument::filteredModels; an absent or empty text does not filter.
struct VornAIModelFilter {
    std::optional<std::string> providerId = std::nullopt; // ignoring letter case
    std::optional<std::string> deployment = std::nullopt; // ignoring letter case
    std::optional<std::string> recommendedFor = std::nullopt; // exact
    bool requiringToolCalling = false;
    bool requiringVision = false;
};

struct VornAIModelCatalogDocument {
    using CatalogRecord = void;
    std::int64_t schemaVersion = 0;
    std::string catalogVersion;
    std::string updatedAt; // carried as text, never parsed
    std::int64_t ttlSeconds = 0;
    std::string source;
    std::vector<VornAIProviderSpec> providers;
    std::vector<VornAIModelSpec> models;

    /// Reads a whole document; throws VornAIRecordError on the first fault anywhere.
    static VornAIModelCatalogDocument decode(std::string_view text);
    nlohmann::ordered_json toJSON() const;

    /// The first provider whose id equals `id` under Unicode case folding (not trimmed).
    std::optional<VornAIProviderSpec> provider(std::string_view id) const;
    /// The first model whose id, API id or an alias equals the trimmed, lower-cased argument.
    std::optional<VornAIModelSpec> model(std::string_view idOrAlias) const;
    /// The models passing every filter, in document order.
    std::vector<VornAIModelSpec> filteredModels(const VornAIModelFilter& filter) const;

    template <typename S, typename V> static void fields(S& s, V& v) {
        v("schemaVersion", s.schemaVersion), v("catalogVersion", s.catalogVersion), v("updatedAt", s.updatedAt);
        v("ttlSeconds", s.ttlSeconds), v("source", s.source), v("providers", s.providers), v("models", s.models);
    }
    bool operator==(const VornAIModelCatalogDocument&) const = default;
};
