/*
 * Builds catalogue JSON in two steps: minimalDocumentJSON wraps one provider and the result of
 * minimalModelJSON. The model's providerId and the provider's id are both "ollama", so they have
 * to be changed together. Each call returns a new value, so a test can edit its copy without
 * affecting another.
 */
#pragma once
// A minimal catalogue document for the tests: one provider and one local model, every required
// member present, so a test changes just the member it is about.

#include <nlohmann/json.hpp>

#include <string>

// Only the id member follows the argument. Two models made with different ids still share
// apiModelId and the alias "llama3.2:latest", so a test that needs them distinct must change those
// as well.
inline nlohmann::json minimalModelJSON(const std::string& id = "ollama/llama3.2") {
    // The arrays are spelled out because empty braces would not make an empty JSON array.
    const nlohmann::json texts = {{"tr", nlohmann::json::array()}, {"en", nlohmann::json::array()}};
    nlohmann::json capabilities = nlohmann::json::object();
    // Every flag starts as false, so a test switches on just the capability it is about.
    for (const char* flag : {"toolCalling", "parallelToolCalling", "vision", "reasoning", "structuredOutputs",
                             "jsonMode", "streaming", "systemPrompt", "promptCaching", "webSearch", "computerUse",
                             "codeExecution", "pdfInput", "audioInput", "audioOutput"}) {
        capabilities[flag] = false;
    }
    // Braces round a single value, as in aliases or recommendedFor, make an array of one, while
    // lists of name and value pairs make objects. The token limits are consistent with each other:
    // 1024 by default, 2048 at most, in a window of 8192.
    return {{"id", id},
            {"providerId", "ollama"},
            {"apiModelId", "llama3.2"},
            {"aliases", {"llama3.2:latest"}},
            {"displayName", "Llama 3.2"},
            {"family", "llama"},
            {"vendor", "Meta"},
            {"tier", "small"},
            {"deployment", "local"},
            {"status", "active"},
            {"contextWindow", 8192},
            {"maxOutputTokens", 2048},
            {"defaultMaxOutputTokens", 1024},
            {"defaultTemperature", 0.7},
            {"supportsTemperature", true},
            {"usesMaxCompletionTokens", false},
            {"modalities", {{"input", {"text"}}, {"output", {"text"}}}},
            {"capabilities", capabilities},
            {"reasoningEffortLevels", nlohmann::json::array()},
            {"recommendedFor", {"chat"}},
            {"tags", nlohmann::json::array()},
            {"sortOrder", 1},
            {"summary", {{"tr", "özet"}, {"en", "summary"}}},
            {"strengths", texts},
            {"limitations", texts}};
}

inline nlohmann::json minimalDocumentJSON() {
    nlohmann::json provider = {{"id", "ollama"}, {"name", "Ollama"}, {"shortName", "Ollama"},
                               {"deployment", "local"}, {"apiFormat", "ollama"},
                               {"defaultBaseUrl", "http://127.0.0.1:11434"}, {"chatPath", "/api/chat"},
                               {"modelsPath", "/api/tags"}, {"authType", "none"}, {"authHeader", ""},
                               {"requiresApiKey", false}, {"apiKeyPrefix", ""}, {"website", ""},
                               {"apiKeyUrl", ""}, {"docsUrl", ""}, {"status", "active"}, {"accentColor", ""},
                               {"sortOrder", 1}, {"description", {{"tr", ""}, {"en", ""}}}};
    return {{"schemaVersion", 1},
            {"catalogVersion", "v-test"},
            {"updatedAt", "2026-01-01T00:00:00Z"},
            {"ttlSeconds", 60},
            {"source", "test"},
            {"providers", {provider}},
            {"models", {minimalModelJSON()}}};
}
