/*
 * Checks the AI chat settings record: what VornAIConfig::make() fills in for a provider, and that
 * toJSON() text goes through decode() and comes back equal. A second test feeds decode()
 * incomplete or mistyped texts and expects VornAIConfigDecodingError.
 */
#include "VornAITestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using AIConfig = CreditsFixture;

TEST_F(AIConfig, ProvidersTakeTheirDefaultsNow) {
    VornScopedEnvironment gatewayURL("TESSARINE_API_URL", " https://gw.example/ ");
    const struct {
        VornAIProvider provider;
        const char* raw;
        std::string endpoint;
        const char* model;
    } cases[] = {
        {VornAIProvider::ollamaLocal, "ollamaLocal", "http://127.0.0.1:11434/api/chat", "llama3.2"},
        {VornAIProvider::openAI, "openAI", "https://openai.invalid/v1/chat/completions", "gpt-4o-mini"},
        {VornAIProvider::tessarineCredits, "tessarineCredits", "https://gw.example/v1/ai/chat/completions",
         "tessarine-auto"},
    };
    for (const auto& row : cases) {
        const VornAIConfig config = VornAIConfig::make(row.provider);
        EXPECT_EQ(config.endpointURL, row.endpoint);
        EXPECT_EQ(config.model, row.model);
        EXPECT_EQ(rawValue(row.provider), row.raw);
        EXPECT_EQ(fromRawValue<VornAIProvider>(row.raw), row.provider);
        EXPECT_EQ(VornAIConfig::decode(config.toJSON().dump()), config);
    }
    EXPECT_EQ(allCases<VornAIProvider>().size(), 3u);
    // An empty or blank argument is kept as given and not trimmed; the default applies only when
    // the argument is left out.
    EXPECT_EQ(VornAIConfig::make(VornAIProvider::openAI, "", " ").endpointURL, "");
    EXPECT_EQ(VornAIConfig::make(VornAIProvider::openAI, "", " ").model, " ");
    EXPECT_EQ(VornAIProviders::displayName(VornAIProvider::tessarineCredits), "Tessarine Credits (account.invalid)");
    // Compared as text, so key order counts: provider stands first, whereas sorted keys would
    // begin with endpointURL.
    EXPECT_EQ(VornAIConfig::make(VornAIProvider::ollamaLocal).toJSON().dump(),
              R"({"provider":"ollamaLocal","endpointURL":"http://127.0.0.1:11434/api/chat","model":"llama3.2"})");
}

TEST_F(AIConfig, DecodingNeedsAllThreeTextKeys) {
    EXPECT_EQ(VornAIConfig::decode(R"({"provider":"openAI","endpointURL":"e","model":"m","x":1})"),
              (VornAIConfig{VornAIProvider::openAI, "e", "m"}));
    // In turn: a missing key, a provider in the wrong letter case, a number and a null where text
    // is needed, an array instead of an object, and cut-off JSON.
    for (const char* text : {R"({"provider":"openAI","endpointURL":"e"})",
                             R"({"provider":"OpenAI","endpointURL":"e","model":"m"})",
                             R"({"provider":"openAI","endpointURL":1,"model":"m"})",
                             R"({"provider":"openAI","endpointURL":"e","model":null})", "[]", "{"}) {
        EXPECT_THROW(VornAIConfig::decode(text), VornAIConfigDecodingError) << text;
    }
}

} // namespace
