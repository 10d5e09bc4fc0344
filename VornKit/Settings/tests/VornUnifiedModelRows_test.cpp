/*
 * Pins down how a model catalogue and a list of discovered local models become one sorted list of
 * rows, and how those rows are filtered. Tests feed small documents through build(), then compare
 * ids() with an expected order or pick one row by id. Three managed rows appear even for an empty
 * catalogue, at priorities 0 to 2. Unmatched discoveries follow from 10 by index, installed
 * catalogue models from 20, cloud models from 100 and local models that are not installed from
 * 200.
 */
#include "VornKit/Settings/VornUnifiedModelRows.h"
#include "VornKit/Settings/Testing/VornFakeModelCatalog.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace VornModelCatalogSamples;
using Category = VornAIModelFilterCategory;

constexpr std::uint64_t kGB = 1073741824ull;

// Defaults describe an English host with 16 GiB and nothing discovered, so a test names just what
// it varies. buildRows() takes language before ram, the reverse of the order here.
std::vector<VornUnifiedModelRowItem> build(const VornAIModelCatalogDocument& document,
                                           const std::vector<VornAIDiscoveredLocalModel>& discovered = {},
                                           std::uint64_t ram = 16 * kGB, VornLanguage language = VornLanguage::en) {
    return VornUnifiedCatalogBuilder::buildRows(document, discovered, language, ram);
}

// Keeps the row order, so comparing the result checks sorting and the exact set of rows at once.
std::vector<std::string> ids(const std::vector<VornUnifiedModelRowItem>& rows) {
    std::vector<std::string> result;
    for (const auto& row : rows)
        result.push_back(row.id);
    return result;
}

// The reference points into `rows` and must not outlive that vector. A missing id throws, which
// ends the test as failed instead of letting it read a wrong row.
const VornUnifiedModelRowItem& rowWithID(const std::vector<VornUnifiedModelRowItem>& rows, std::string_view id) {
    for (const auto& row : rows) {
        if (row.id == id)
            return row;
    }
    throw std::runtime_error("no row " + std::string(id));
}

VornAIModelCatalogDocument documentOf(std::vector<VornAIModelSpec> models) {
    VornAIModelCatalogDocument document;
    document.models = std::move(models);
    return document;
}

const std::vector<std::string> kManagedIDs = {"tessarine/tessarine-auto", "tessarine/tessarine-agent-pro",
                                              "tessarine/tessarine-doc-fast"};

} // namespace

TEST(VornUnifiedCatalogBuilder, EmptyCatalogueGivesTheThreeManagedRows) {
    const auto rows = build({});
    ASSERT_EQ(ids(rows), kManagedIDs);
    const std::int64_t contexts[] = {200000, 200000, 128000};
    const bool reasoning[] = {true, true, false};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(rows[i].contextWindow, contexts[i]);
        EXPECT_FALSE(rows[i].pricing);
        EXPECT_TRUE(rows[i].supportsVision);
        EXPECT_TRUE(rows[i].supportsTools);
        EXPECT_EQ(rows[i].supportsReasoning, reasoning[i]);
        EXPECT_EQ(rows[i].sortPriority, static_cast<std::int64_t>(i));
        EXPECT_EQ(rows[i].ramFit, VornAIRamFit::cloud);
        EXPECT_TRUE(rows[i].isTessarineManaged);
        EXPECT_EQ(rows[i].isManagedAutoRouter, i == 0);
    }
    EXPECT_EQ(rows[0].displayName, "Tessarine Auto (Smart Cost Router)");
    EXPECT_EQ(build({}, {}, 16 * kGB, VornLanguage::tr)[0].displayName, "Tessarine Auto (Akıllı Maliyet Yönlendirici)");
}

// A catalogue entry replaces the built-in values of its managed row without adding a row or moving
// it. Agent Pro has no entry here and still keeps the middle place, which is why docFast is read
// at rows[2].
TEST(VornUnifiedCatalogBuilder, CatalogueEntriesOfManagedModelsFillTheirRows) {
    auto autoRouter = cloudModel("tessarine/tessarine-auto", "tessarine", "tessarine-auto", "Catalogue Auto");
    autoRouter.contextWindow = 400000;
    autoRouter.capabilities.vision = false;
    autoRouter.pricing = VornAIModelPricing{"USD", 1, 2, {}, {}, {}, {}, false};
    auto docFast = cloudModel("tessarine/tessarine-doc-fast", "tessarine", "tessarine-doc-fast", "Doc");
    docFast.pricing = VornAIModelPricing{"USD", 0.1, 0.4, {}, {}, {}, {}, false};
    docFast.capabilities.toolCalling = false;
    const auto rows = build(documentOf({autoRouter, docFast}));
    ASSERT_EQ(ids(rows), kManagedIDs);
    EXPECT_EQ(rows[0].contextWindow, 400000);
    EXPECT_FALSE(rows[0].supportsVision);
    EXPECT_FALSE(rows[0].pricing) << "the router is billed by route, never by one price";
    EXPECT_EQ(rows[2].pricing, docFast.pricing);
    EXPECT_FALSE(rows[2].supportsTools);
}

TEST(VornUnifiedCatalogBuilder, GatewayModelsOfTheCatalogueAreNotRepeated) {
    struct Case {
        std::string providerId;
        std::string apiModelId;
        bool ownRow;
    };
    // Provider and model id are compared without case, and the model id may carry the provider as
    // a prefix. A match is absorbed by its managed row, leaving 3 rows; `tessarine-writer` matches
    // none of the three and becomes a fourth.
    const Case cases[] = {
        {"tessarine", "TESSARINE-AUTO", false},
        {"TESSARINE", "tessarine-agent-pro", false},
        {"Tessarine", "Tessarine/Tessarine-Doc-Fast", false},
        {"tessarine", "tessarine-writer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.providerId + ":" + c.apiModelId);
        const auto rows = build(documentOf({cloudModel("x/" + c.apiModelId, c.providerId, c.apiModelId, "X")}));
        ASSERT_EQ(rows.size(), c.ownRow ? 4u : 3u);
        if (c.ownRow) {
            EXPECT_TRUE(rows[3].isTessarineManaged);
            EXPECT_FALSE(rows[3].isManagedAutoRouter);
            EXPECT_EQ(rows[3].sortPriority, 100);
        }
    }
}

TEST(VornUnifiedCatalogBuilder, DuplicateCatalogueModelsGiveTheFirstOnly) {
    // Identity is provider plus model id without case, not the catalogue id: openai/a and openai/b
    // both come to openai and gpt-x, so the second is dropped. `other` with the same gpt-x is a
    // different model and stays.
    const auto rows = build(documentOf({cloudModel("openai/a", "openai", "gpt-x", "First"),
                                        cloudModel("openai/b", "OpenAI", "GPT-X", "Second"),
                                        cloudModel("other/c", "other", "gpt-x", "Other maker")}));
    EXPECT_EQ(ids(rows), (std::vector<std::string>{kManagedIDs[0], kManagedIDs[1], kManagedIDs[2], "openai/a",
                                                   "other/c"}));
}

TEST(VornUnifiedCatalogBuilder, DiscoveredModelsMarkTheirRowsOrGetRowsOfTheirOwn) {
    // The last number is the catalogue priority, added to a base of 20 when installed, 100 for
    // cloud and 200 for a local model not installed. So qwen gives 20 + 5 = 25, gpt 100 + 4 = 104
    // and absent 200 + 3 = 203.
    const auto qwen = localModel("ollama/qwen3:8b", "ollama", "qwen3:8b", "Qwen3 8B", 8, "qwen3:8b", 5);
    const auto tagged = localModel("cat/tagged", "ollama", "tagged-model", "Tagged", 8, "tag:1", 1);
    const auto named = localModel("lmstudio/phi", "lmstudio", "phi-4", "Phi", 8, std::nullopt, 2);
    const auto absent = localModel("ollama/absent", "ollama", "absent", "Absent", 8, "absent", 3);
    const auto aardvark = localModel("ollama/aardvark", "ollama", "aardvark", "Aardvark", 8, std::nullopt, 0);
    const auto cloud = cloudModel("openai/gpt", "openai", "gpt", "GPT", 4);
    std::vector<VornAIDiscoveredLocalModel> found = {
        discovered("ollama", "qwen3:8b", 5'000'000'000, qwen), // matched: marks its row
        discovered("ollama", "tag:1"),                          // unmatched: own row, and the tag marks cat/tagged
        discovered("lmstudio", "phi-4", std::nullopt, cloudModel("elsewhere/phi", "x", "y", "Y")),
    };
    // Fillers take indices 3 to 9, so their rows get 10 + index = 13 to 19, and the next discovery
    // reaches 20, the base of installed catalogue models.
    for (int i = 0; i < 7; ++i)
        found.push_back(discovered("ollama", "filler" + std::to_string(i)));
    found.push_back(discovered("lmstudio", "Zed Model", 1234)); // index 10: priority 20
    // Installed with catalogue priority 0, so 20 + 0 ties with Zed Model at 20 and the name
    // decides: Aardvark comes first.
    found.push_back(discovered("ollama", "aardvark", std::nullopt, aardvark));
    const auto rows = build(documentOf({qwen, tagged, named, absent, aardvark, cloud}), found);

    EXPECT_EQ(rowWithID(rows, "ollama/qwen3:8b").sortPriority, 25);
    EXPECT_EQ(rowWithID(rows, "ollama/qwen3:8b").localSizeBytes, 5'000'000'000);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.apiModelId == "qwen3:8b"; }), 1)
        << "a matched discovery gets no row of its own";
    EXPECT_TRUE(rowWithID(rows, "cat/tagged").isInstalledLocally) << "found by its Ollama tag";
    EXPECT_EQ(rowWithID(rows, "ollama/tag:1").sortPriority, 11);
    EXPECT_TRUE(rowWithID(rows, "lmstudio/phi").isInstalledLocally) << "found by provider and name";
    EXPECT_FALSE(rowWithID(rows, "ollama/absent").isInstalledLocally);
    EXPECT_EQ(rowWithID(rows, "ollama/absent").sortPriority, 203);
    EXPECT_EQ(rowWithID(rows, "openai/gpt").sortPriority, 104);
    const auto& zed = rowWithID(rows, "lmstudio/Zed Model");
    EXPECT_EQ(zed.sortPriority, 20);
    EXPECT_EQ(zed.vendor, "LM Studio");
    EXPECT_FALSE(zed.ollamaTag);
    EXPECT_EQ(zed.localSizeBytes, 1234);
    EXPECT_EQ(zed.ramFit, VornAIRamFit::comfortable);
    EXPECT_EQ(zed.summaryText, "Installed locally on this computer (lmstudio). 100% offline.");
    EXPECT_EQ(zed.tags, (std::vector<std::string>{"local", "installed", "lmstudio"}));
    const auto& filler = rowWithID(rows, "ollama/filler0");
    EXPECT_EQ(filler.vendor, "Ollama");
    EXPECT_EQ(filler.ollamaTag, "filler0");

    // Priorities of this tail are 19, 20, 20, 21, 22, 25, 104 and 203. The managed rows,
    // ollama/tag:1 and the earlier fillers sort ahead of it.
    const std::vector<std::string> expectedTail = {"ollama/filler6", "ollama/aardvark", "lmstudio/Zed Model",
                                                   "cat/tagged", "lmstudio/phi", "ollama/qwen3:8b", "openai/gpt",
                                                   "ollama/absent"};
    const auto order = ids(rows);
    // Without this check the iterator arithmetic below could step in front of begin().
    ASSERT_GE(order.size(), expectedTail.size());
    EXPECT_EQ(std::vector<std::string>(order.end() - static_cast<long>(expectedTail.size()), order.end()),
              expectedTail);
}

TEST(VornUnifiedCatalogBuilder, TiesSortByNameWithoutCaseAndKeepBuildOrder) {
    // The first four models share a priority, and their names form two pairs that differ only by
    // case. Each pair keeps its catalogue order: a/2 before a/4, then a/1 before a/3.
    auto document = documentOf({cloudModel("a/1", "a", "1", "beta"), cloudModel("a/2", "a", "2", "Alpha"),
                                cloudModel("a/3", "a", "3", "BETA"), cloudModel("a/4", "a", "4", "alpha"),
                                cloudModel("a/huge", "a", "huge", "Aardvark", std::numeric_limits<std::int64_t>::max()),
                                cloudModel("a/low", "a", "low", "Zulu", std::numeric_limits<std::int64_t>::min())});
    // Adding the cloud base of 100 to the largest int64 would overflow, so the sum must stop at
    // the maximum: a/huge ends last although Aardvark is first by name. The smallest value plus
    // 100 is still negative, which puts a/low before the managed rows.
    const auto rows = build(document);
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"a/low", kManagedIDs[0], kManagedIDs[1], kManagedIDs[2], "a/2",
                                                   "a/4", "a/1", "a/3", "a/huge"}));
    EXPECT_EQ(rows.back().sortPriority, std::numeric_limits<std::int64_t>::max());
}

TEST(VornUnifiedCatalogBuilder, RamFitFollowsTheHostMemory) {
    // One model tried on three hosts: 7 GiB exceeds, 11 is tight and 12 is comfortable, so the
    // step to comfortable lies above 11 and no higher than 12.
    const auto model = localModel("ollama/m", "ollama", "m", "M", 8);
    const std::pair<std::uint64_t, VornAIRamFit> cases[] = {
        {12 * kGB, VornAIRamFit::comfortable}, {11 * kGB, VornAIRamFit::tight}, {7 * kGB, VornAIRamFit::exceeds}};
    for (const auto& [ram, fit] : cases) {
        // The built rows are a temporary that lives until this full expression ends, so ramFit has
        // to be read here; a reference kept to the row would dangle.
        EXPECT_EQ(rowWithID(build(documentOf({model}), {}, ram), "ollama/m").ramFit, fit) << ram;
    }
    EXPECT_GT(VornUnifiedCatalogBuilder::physicalMemoryBytes(), 0u);
}

TEST(VornUnifiedModelRowItem, MatchesByCategoryAndTrimmedQuery) {
    auto vision = cloudModel("openai/eye", "openai", "eye-1", "Eye Model", 1);
    vision.capabilities.vision = true;
    vision.summary = {"görüntüler", "Reads İmages"};
    vision.tags = {"Multimodal"};
    vision.family = "seers";
    const auto local = localModel("ollama/gem", "ollama", "gemma", "Gemma Local", 8, "gemma");
    // Gives six rows: three managed, openai/eye, ollama/gem marked installed through its match,
    // and lmstudio/x as a row of its own.
    const auto rows = build(documentOf({vision, local}), {discovered("ollama", "gemma", {}, local), discovered("lmstudio", "x")});
    const auto filtered = [&](Category category, std::string_view query) {
        std::vector<std::string> kept;
        for (const auto& row : rows) {
            if (row.matches(category, query))
                kept.push_back(row.id);
        }
        return kept;
    };
    struct Case {
        Category category;
        std::string query;
        std::vector<std::string> expected;
    };
    // A query of blanks and newlines trims to nothing and then filters by category alone, just
    // like an empty one. With text, a row must pass both tests: EYE under vision keeps openai/eye
    // alone, though the managed rows support vision too.
    const Case cases[] = {
        {Category::all, "  GEM\n", {"ollama/gem"}},
        {Category::all, "gem", {"ollama/gem"}},
        {Category::all, "multimodal", {"openai/eye"}},  // tag
        {Category::all, "SEERS", {"openai/eye"}},       // family joins the tags
        {Category::all, "i̇mages", {"openai/eye"}},     // Unicode lower-casing of "İ"
        {Category::all, "eye-1", {"openai/eye"}},
        {Category::installed, "", {"lmstudio/x", "ollama/gem"}},
        {Category::installed, " \n ", {"lmstudio/x", "ollama/gem"}},
        {Category::local, "studio", {"lmstudio/x"}},
        {Category::tessarine, "router", {kManagedIDs[0]}},
        {Category::vision, "EYE", {"openai/eye"}},
        {Category::vision, "summaries", {kManagedIDs[2]}},
        {Category::reasoning, "", {kManagedIDs[0], kManagedIDs[1]}},
        {Category::cloud, "nothing like this", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filtered(c.category, c.query), c.expected)
            << rawValue(c.category) << " \"" << c.query << "\"";
    }
    EXPECT_EQ(filtered(Category::all, "").size(), rows.size());
    // Three managed rows plus openai/eye; the two local rows do not count as cloud.
    EXPECT_EQ(filtered(Category::cloud, "").size(), 4u);
}

TEST(VornAIModelFilterCategory, RawValuesAndTitles) {
    const std::vector<std::pair<Category, std::pair<std::string, std::string>>> titles = {
        {Category::all, {"All", "Tümü"}},           {Category::tessarine, {"Tessarine", "Tessarine"}},
        {Category::cloud, {"Cloud", "Bulut"}},      {Category::local, {"Local", "Yerel"}},
        {Category::installed, {"Installed", "Yüklü"}}, {Category::reasoning, {"Reasoning", "Akıl Yürütme"}},
        {Category::vision, {"Vision", "Görsel"}},
    };
    // Guards the indexing of allCases() below, and fails when a category is added without a title
    // in this table.
    ASSERT_EQ(allCases<Category>().size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Category category = titles[i].first;
        EXPECT_EQ(allCases<Category>()[i], category);
        EXPECT_EQ(fromRawValue<Category>(rawValue(category)), category);
        EXPECT_EQ(VornAIModelFilterCategories::title(category, VornLanguage::en), titles[i].second.first);
        EXPECT_EQ(VornAIModelFilterCategories::title(category, VornLanguage::tr), titles[i].second.second);
    }
    // Raw values are matched exactly: another case, a leading space or an empty string gives no
    // category.
    for (const char* raw : {"All", "TESSARINE", " all", ""}) {
        EXPECT_FALSE(fromRawValue<Category>(raw)) << raw;
    }
}
