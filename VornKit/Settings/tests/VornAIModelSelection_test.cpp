/*
 * Checks how a chosen model row turns into a provider, an endpoint and a model name, and how rows
 * are labelled with price, memory and capability chips. Most row lists come from the real
 * catalogue builder, fed with a sample document and made-up discovered models, while the chip
 * tests fill in bare rows by hand. The fixture sets the gateway address through an environment
 * variable before each test and removes it afterwards. Several tests are tables of inputs and
 * expected results, so a new rule usually means a new line in a table.
 */
#include "VornKit/Settings/VornAIModelSelection.h"
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"

#include "VornKit/Network/VornServiceHosts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace VornModelCatalogSamples;
using Selection = VornAIModelSelection::QuickPicks;
// One binary gigabyte, the unit in which the builder measures the host's memory.
constexpr std::uint64_t kGB = 1073741824ull;

class VornAIModelSelectionTest : public ::testing::Test {
protected:
    // The blanks and the trailing slash are there on purpose: the expected gateway address below
    // has neither, so the value must be tidied before the path is added.
    void SetUp() override { setenv("TESSARINE_API_URL", " https://gateway.example/ ", 1); }
    // The environment belongs to the whole process, so a value left behind would reach tests that
    // run later.
    void TearDown() override { unsetenv("TESSARINE_API_URL"); }

    // Language and memory are fixed at English and 16 GB, which keeps the texts and memory fits
    // the same on whichever machine runs the tests.
    static std::vector<VornUnifiedModelRowItem> rows(const VornAIModelCatalogDocument& document,
                                                     const std::vector<VornAIDiscoveredLocalModel>& found = {}) {
        return VornUnifiedCatalogBuilder::buildRows(document, found, VornLanguage::en, 16 * kGB);
    }
    // Throws for an unknown id, so a mistyped or vanished row fails the test with its name instead
    // of comparing an empty row.
    static VornUnifiedModelRowItem row(const std::vector<VornUnifiedModelRowItem>& all, std::string_view id) {
        for (const auto& candidate : all) {
            if (candidate.id == id)
                return candidate;
        }
        throw std::runtime_error("no row " + std::string(id));
    }
    // The old address and model differ from each expected result, so a field that was wrongly
    // carried over shows up in the comparison.
    static VornAIConfig current(VornAIProvider provider) { return {provider, "http://old.example/x", "old"}; }

    const std::string gateway = "https://gateway.example/v1/ai/chat/completions";
    const std::string openAIDefault = std::string(VornServiceHosts::openAI().builtIn) + "/v1/chat/completions";
};

} // namespace

TEST_F(VornAIModelSelectionTest, EachKindOfRowBecomesItsConfiguration) {
    auto document = showcaseDocument();
    // Local by its kind but owned by the managed provider. The table expects the gateway for it,
    // so being managed must be decided before being local.
    auto managedLocal = localModel("tessarine/local-ish", "tessarine", "local-ish", "Managed but local", 4);
    document.models.push_back(managedLocal);
    // Plain http to a host elsewhere. A user's key must not travel there, so the cloud row is
    // expected to use the default OpenAI address.
    document.providers.push_back(provider("evil", "openai-compatible", "http://evil.example/v1"));
    // Has https but speaks another format, so its address is of no use to an OpenAI-style request
    // and the default is expected again.
    document.providers.push_back(provider("plainfmt", "anthropic", "https://plain.example/v1"));
    document.providers.push_back(provider("remotelm", "openai-compatible", "https://lm.example/v1"));
    // An address in the local network is still another computer. The row is expected to fall back
    // to the loopback address instead.
    document.providers.push_back(provider("lanlm", "openai-compatible", "http://192.168.1.5:1234/v1"));
    // Tests how address and path are joined: "/v1//" and "/chat" must come out as "/v1/chat", with
    // a single slash between them.
    document.providers.push_back(provider("looplm", "openai-compatible", "http://localhost:8080/v1//", "/chat"));
    // back() means the provider added just above, so this line has to stay directly behind that
    // push.
    document.providers.back().deployment = "Local";
    // The counterpart of looplm: the address is on this computer, but the deployment is not set to
    // local here, and that alone must lead to the fallback.
    document.providers.push_back(provider("loopcloud", "openai-compatible", "http://127.0.0.1:9000/v1"));
    document.models.push_back(cloudModel("evil/m", "evil", "m-evil", "Evil"));
    document.models.push_back(cloudModel("plainfmt/m", "plainfmt", "m-plain", "Plain"));
    // No provider named nospec is added here, which covers a model whose provider cannot be looked
    // up.
    document.models.push_back(cloudModel("nospec/m", "nospec", "m-nospec", "No spec"));
    // None of these carries a catalogue match, so the builder gives each its own installed row.
    const auto all = rows(document, {discovered("lmstudio", "phi-4"), discovered("ollama", "mistral"),
                                     discovered("unknownlm", "u1"), discovered("remotelm", "r1"),
                                     discovered("lanlm", "l1"), discovered("looplm", "p1"),
                                     discovered("loopcloud", "c1")});
    const std::string lmFallback = "http://127.0.0.1:1234/v1/chat/completions";
    using P = VornAIProvider;
    // One row to choose, the provider in use before the choice, and the whole configuration
    // expected after it.
    struct Case {
        std::string rowID;
        P currentProvider;
        VornAIConfig expected;
    };
    // The current provider matters for cloud rows: gpt-5-mini chosen on the gateway keeps its
    // prefixed name "openai/gpt-5-mini", while the direct endpoint gets the bare "gpt-5-mini".
    const Case cases[] = {
        {"tessarine/tessarine-auto", P::ollamaLocal, {P::tessarineCredits, gateway, "tessarine-auto"}},
        {"tessarine/local-ish", P::openAI, {P::tessarineCredits, gateway, "local-ish"}},
        {"ollama/qwen3:8b", P::tessarineCredits, {P::ollamaLocal, "http://127.0.0.1:11434/api/chat", "qwen3:8b"}},
        {"ollama/mistral", P::openAI, {P::ollamaLocal, "http://127.0.0.1:11434/api/chat", "mistral"}},
        // Local servers: the catalogue's address only for a local provider that stays on this computer.
        {"lmstudio/phi-4", P::openAI, {P::openAI, lmFallback, "phi-4"}}, // spec "http://127.0.0.1:1234/v1"
        {"unknownlm/u1", P::openAI, {P::openAI, lmFallback, "u1"}},
        {"remotelm/r1", P::openAI, {P::openAI, lmFallback, "r1"}},
        {"lanlm/l1", P::openAI, {P::openAI, lmFallback, "l1"}},
        {"looplm/p1", P::openAI, {P::openAI, "http://localhost:8080/v1/chat", "p1"}},
        {"loopcloud/c1", P::openAI, {P::openAI, lmFallback, "c1"}},
        // Cloud rows: stay on the gateway while it is in use, else an https compatible endpoint.
        {"openai/gpt-5-mini", P::tessarineCredits, {P::tessarineCredits, gateway, "openai/gpt-5-mini"}},
        {"openai/gpt-5-mini", P::ollamaLocal, {P::openAI, "https://openai.invalid/v1/chat/completions", "gpt-5-mini"}},
        {"google/gemini-2.5-pro", P::openAI,
         {P::openAI, "https://google.invalid/v1beta/openai/chat/completions", "gemini-2.5-pro"}},
        {"anthropic/claude-sonnet-4-5", P::openAI, {P::openAI, openAIDefault, "claude-sonnet-4-5"}},
        {"evil/m", P::openAI, {P::openAI, openAIDefault, "m-evil"}},
        {"plainfmt/m", P::openAI, {P::openAI, openAIDefault, "m-plain"}},
        {"nospec/m", P::openAI, {P::openAI, openAIDefault, "m-nospec"}},
    };
    for (const Case& c : cases) {
        // Names the row and the starting provider in a failure message, as one loop runs the whole
        // table.
        SCOPED_TRACE(c.rowID + " from " + std::string(rawValue(c.currentProvider)));
        const VornAIConfig chosen =
            VornAIModelSelection::applyModelSelection(row(all, c.rowID), current(c.currentProvider), document);
        EXPECT_EQ(rawValue(chosen.provider), rawValue(c.expected.provider));
        EXPECT_EQ(chosen.endpointURL, c.expected.endpointURL);
        EXPECT_EQ(chosen.model, c.expected.model);
    }
    // Gateway rows use the same address as the provider's own default.
    EXPECT_EQ(gateway, VornAIProviders::defaultEndpoint(P::tessarineCredits));
}

TEST_F(VornAIModelSelectionTest, SelectedRowAndActiveName) {
    // The match makes the builder mark the catalogue row as installed instead of adding a second
    // one. It is picked by position, so this line depends on the order of the sample document.
    const auto all = rows(showcaseDocument(), {discovered("ollama", "qwen3:8b", 1, showcaseDocument().models[8])});
    // Collects all marked rows rather than the first, so a model name that selects two rows fails
    // as well.
    const auto selectedIDs = [&](const std::string& model) {
        std::vector<std::string> marked;
        for (const auto& candidate : all) {
            if (VornAIModelSelection::isRowSelected(candidate, {VornAIProvider::openAI, "", model}))
                marked.push_back(candidate.id);
        }
        return marked;
    };
    // Blanks around the name and its letter case must not matter. The next check uses the full row
    // id instead of the bare model id.
    EXPECT_EQ(selectedIDs("  TESSARINE-AUTO \n"), std::vector<std::string>{"tessarine/tessarine-auto"});
    EXPECT_EQ(selectedIDs("Google/Gemini-2.5-Pro"), std::vector<std::string>{"google/gemini-2.5-pro"});
    EXPECT_EQ(selectedIDs("qwen3:8b"), std::vector<std::string>{"ollama/qwen3:8b"});
    // An empty model name must not count as a match for some row.
    EXPECT_TRUE(selectedIDs("").empty());

    const auto name = [&](const std::vector<VornUnifiedModelRowItem>& list, const std::string& model) {
        return VornAIModelSelection::activeModelName(list, {VornAIProvider::openAI, "", model});
    };
    EXPECT_EQ(name(all, " GPT-5-MINI "), "GPT-5 mini");
    // A name that no row knows comes back unchanged, blanks included, while an empty one is shown
    // as the automatic model.
    EXPECT_EQ(name({}, " custom "), " custom ");
    EXPECT_EQ(name({}, ""), "Tessarine Auto");
}

TEST_F(VornAIModelSelectionTest, QuickPicks) {
    const auto document = showcaseDocument();
    // Flattens the four optional picks into ids, with "-" for a missing one, so one comparison
    // covers both which picks exist and what they are.
    const auto pickIDs = [](const Selection& picks) {
        const auto id = [](const std::optional<VornUnifiedModelRowItem>& row) { return row ? row->id : "-"; };
        return std::vector<std::string>{id(picks.automatic), id(picks.fast), id(picks.capable), id(picks.local)};
    };
    // Nothing is installed in this list, so the local pick is a catalogue model the user would
    // still have to download.
    EXPECT_EQ(pickIDs(VornAIModelSelection::quickPicks(rows(document))),
              (std::vector<std::string>{"tessarine/tessarine-auto", "openai/gpt-5-mini", "anthropic/claude-sonnet-4-5",
                                        "ollama/qwen3:8b"}));
    // An installed local row wins over the candidate list, wherever it sorts.
    const auto installed = rows(document, {discovered("lmstudio", "tiny")});
    EXPECT_EQ(VornAIModelSelection::quickPicks(installed).local->id, "lmstudio/tiny");
    EXPECT_EQ(pickIDs(VornAIModelSelection::quickPicks({})), (std::vector<std::string>{"-", "-", "-", "-"}));
    // Only the managed rows: Auto, and nothing local.
    EXPECT_EQ(pickIDs(VornAIModelSelection::quickPicks(rows({}))),
              (std::vector<std::string>{"tessarine/tessarine-auto", "-", "-", "-"}));
}

TEST_F(VornAIModelSelectionTest, PriceTiersMemoryAndCapabilityChips) {
    // The two arguments are the input and output price; either may be absent, which is not the
    // same as a row without any pricing.
    const auto priced = [](std::optional<double> input, std::optional<double> output) {
        VornUnifiedModelRowItem row;
        row.pricing = VornAIModelPricing{"USD", input, output, {}, {}, {}, {}, false};
        return row;
    };
    VornUnifiedModelRowItem unpriced;
    // An input price of 5 would be Premium by the table below. The local row and the router carry
    // it to show that their labels are decided before prices are compared.
    VornUnifiedModelRowItem local = priced(5, 5);
    local.isLocal = true;
    VornUnifiedModelRowItem router = priced(5, 5);
    router.isManagedAutoRouter = true;
    // The values sit on the limits: an input price of 4 is still Standard and 4.01 is Premium. A
    // missing price counts as 0, and a row is free only if both are 0, so 0 in and 2 out is Very
    // Economical. A row with no pricing at all gets the neutral label.
    const std::vector<std::tuple<VornUnifiedModelRowItem, std::string, std::string>> tiers = {
        {priced(0.35, 1), "Very Economical", "Çok Ekonomik"},
        {priced(1.25, 1), "Economical", "Ekonomik"},
        {priced(4, 1), "Standard", "Standart"},
        {priced(4.01, 1), "Premium", "Üst Düzey"},
        {priced(0, 0), "Free", "Ücretsiz"},
        {priced(std::nullopt, std::nullopt), "Free", "Ücretsiz"},
        {priced(0, 2), "Very Economical", "Çok Ekonomik"},
        {priced(std::nullopt, 2), "Very Economical", "Çok Ekonomik"},
        {unpriced, "Credits / API", "Kredi / Anahtar"},
        {local, "Free · Local", "Ücretsiz · Yerel"},
        {router, "Smart · Economical", "Akıllı · Ekonomik"},
    };
    for (const auto& [row, en, tr] : tiers) {
        EXPECT_EQ(VornAIModelSelection::priceTier(row, VornLanguage::en), en);
        EXPECT_EQ(VornAIModelSelection::priceTier(row, VornLanguage::tr), tr);
    }

    using Tint = VornAIModelSelection::MemoryChip::Tint;
    // Turns the optional chip into a text and a tint, with "-" for no chip, so that a missing chip
    // can be compared like the others.
    const auto memory = [](std::optional<double> minRam, VornAIRamFit fit, std::optional<std::int64_t> size) {
        VornUnifiedModelRowItem row;
        row.minRamGb = minRam;
        row.ramFit = fit;
        row.localSizeBytes = size;
        const auto chip = VornAIModelSelection::memoryChip(row);
        return chip ? std::pair{chip->text, chip->tint} : std::pair{std::string("-"), Tint::secondary};
    };
    EXPECT_EQ(memory(7.5, VornAIRamFit::comfortable, {}), std::pair(std::string("8+ GB RAM"), Tint::success));
    // With a memory requirement present, the file size of 99 bytes must not appear in the chip.
    EXPECT_EQ(memory(16, VornAIRamFit::tight, 99), std::pair(std::string("16+ GB RAM"), Tint::warning));
    EXPECT_EQ(memory(64, VornAIRamFit::exceeds, {}), std::pair(std::string("64+ GB RAM"), Tint::danger));
    // A requirement of 0 counts as none, so the size is shown instead: 3221225472 / 1073741824 =
    // 3.0.
    EXPECT_EQ(memory(0, VornAIRamFit::cloud, 3221225472), std::pair(std::string("3.0 GB"), Tint::success));
    // A size of 0 gives no chip, just like an unknown size.
    EXPECT_EQ(memory({}, VornAIRamFit::cloud, 0).first, "-");
    EXPECT_EQ(memory({}, VornAIRamFit::cloud, {}).first, "-");

    VornUnifiedModelRowItem seeing;
    seeing.supportsVision = true;
    EXPECT_EQ(VornAIModelSelection::capabilityChip(seeing, VornLanguage::en)->text, "Vision");
    EXPECT_FALSE(VornAIModelSelection::capabilityChip(seeing, VornLanguage::en)->accent);
    // The same row gains a second ability, which must change both the text and the accent.
    seeing.supportsReasoning = true;
    EXPECT_EQ(VornAIModelSelection::capabilityChip(seeing, VornLanguage::tr)->text, "Görsel & Derin Düşünme");
    EXPECT_TRUE(VornAIModelSelection::capabilityChip(seeing, VornLanguage::tr)->accent);
    EXPECT_FALSE(VornAIModelSelection::capabilityChip(unpriced, VornLanguage::en));
}

TEST_F(VornAIModelSelectionTest, CatalogueStatusLine) {
    EXPECT_EQ(VornAIModelSelection::catalogueStatusLine("2025.1", 12, 0, VornLanguage::en),
              "2025.1 · 12 models · 0 local installed");
    EXPECT_EQ(VornAIModelSelection::catalogueStatusLine("2025.1", 12, 0, VornLanguage::tr),
              "2025.1 · 12 model · 0 yerel yüklü");
    // Pins the plain formatting: the separator stays when the version is empty, and 12345 is
    // written without a thousands separator.
    EXPECT_EQ(VornAIModelSelection::catalogueStatusLine("", 1, 12345, VornLanguage::en),
              " · 1 models · 12345 local installed");
}
