/*
 * Tests the catalogue's data types without network or files. It compares the tree reader with
 * nlohmann-json, then edits a minimal valid document and decodes it to see which changes are
 * refused and what the accepted ones turn into. The remaining tests cover writing and reading
 * back, memory fit, lookups and filters, pricing, deployment and the sync record. read() turns a
 * refusal into an empty optional, and modelWith() builds on it to get one altered model.
 */
#include "VornAICatalogFixture.h"
#include "VornAIJSONTreeCheck.h"

#include "VornKit/AI/VornAIModelCatalog.h"
#include "VornKit/AI/VornAIModelSyncMeta.h"
#include "VornKit/AI/VornAIRecordFields.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

std::optional<VornAIModelCatalogDocument> read(const json& document) {
    try {
        // The document goes through its text form, so the test exercises the whole path from bytes
        // to record. Only VornAIRecordError counts as a refusal; another exception type escapes
        // and fails the test.
        return VornAIModelCatalogDocument::decode(document.dump());
    } catch (const VornAIRecordError&) {
        return std::nullopt;
    }
}

VornAIModelSpec modelWith(const std::function<void(json&)>& change) {
    json document = minimalDocumentJSON();
    change(document["models"][0]);
    // value() throws if the document was refused, so use this only for changes that leave it
    // readable. The model is returned as a copy, since the decoded document ends with this
    // statement.
    return read(document).value().models.at(0);
}

TEST(AIModelCatalog, TreeReaderAcceptsAndReadsWhatNlohmannDoes) {
    // Nesting 5000 levels deep must be read like other input. The comparison helpers recurse once
    // per level, so a much larger depth would also strain the test's own stack.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // No expected results are listed, because nlohmann's answer is the expectation. Texts with a
    // NUL byte are given an explicit length, as the plain constructor would stop at the NUL. The
    // long numbers sit on type limits: 18446744073709551615 is the largest unsigned 64-bit value
    // and one more must become a float, as must one less than -9223372036854775808.
    const std::string texts[] = {
        // Structure, blanks, the byte-order mark, trailing text.
        "", " ", "{}", " [ ] ", "\t\r\n{\"a\" : [1 , {\"b\":null}]}\n", "\f{}", "{} x", "{}{}", "[1,]",
        "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "{\"a\":}", "[true false]", "tru", "nul", "truex", "\xEF\xBB\xBF{}",
        "\xEF\xBB{}", " \xEF\xBB\xBF{}", std::string("[\0]", 3), std::string("{} \0x", 5), std::string("\0{}", 3), std::string("[1\0]", 4), deep,
        // A repeated key keeps the last value.
        "{\"a\":1,\"b\":2,\"a\":\"x\"}",
        // Numbers and how they are classified.
        "0", "-0", "01", "-", "1.", ".5", "+1", "1e", "1E+2", "2.50", "-0.0", "1e-2", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1e400", "-1e400", "4.9e-324",
        "1e-400", "123456789012345678901234567890",
        // Strings: escapes, surrogates, UTF-8, control bytes.
        R"("\/\b\f\n\r\t\"\\")", R"("\u0000")", R"("\u00e9\u20AC")", R"("\uD83D\uDE00")", R"("\uD83D")",
        R"("\uD83Dx")", R"("\uDE00")", R"("\uD83D\u0041")", R"("\x")", R"("\u12")", "\"\t\"", "\"\x7f\"",
        "\"é€😀\"", "\"\xC0\x80\"", "\"\xC3\"", "\"\xED\xA0\x80\"", "\"\xEF\xBF\xBF\"", "\"\xF4\x8F\xBF\xBF\"",
        "\"\xF4\x90\x80\x80\"", "\"\xF0\x8F\xBF\xBF\"", "\"\xE0\x9F\x80\"", "\"\xF8\"", "\"open",
        R"({"\u0069d":"escaped key"})", R"(["\uFFFFx"])",
        // Escapes after text that is not ASCII keep all that came before.
        "{\"Türkçe \\\"özet\\\"\":1}", "[\"é\\u0069é\\n\"]"};
    for (const std::string& text : texts) {
        // Only the first 60 bytes are printed, so a failure on the 10000-byte nested text stays
        // legible.
        EXPECT_EQ(treeDisagreement(text), "") << testing::PrintToString(text.substr(0, 60));
    }
}

TEST(AIModelCatalog, ReadingIsStrictPerMember) {
    // Null is accepted for the optional pricing but not for the required aliases. Numbers go by
    // value where that loses nothing: 8192.0 serves as an integer and 1 as a temperature, but
    // 8192.5 is refused. Keys match by exact case, so DisplayName leaves displayName missing,
    // while License is merely an unknown key and is ignored.
    const struct {
        const char* name;
        std::function<void(json&)> change; // on the first model
        bool reads;
    } cases[] = {
        {"aliases null", [](json& m) { m["aliases"] = nullptr; }, false},
        {"aliases missing", [](json& m) { m.erase("aliases"); }, false},
        {"aliases empty", [](json& m) { m["aliases"] = json::array(); }, true},
        {"pricing null", [](json& m) { m["pricing"] = nullptr; }, true},
        {"pricing without currency", [](json& m) { m["pricing"] = {{"freeTierAvailable", false}}; }, false},
        {"pricing without prices", [](json& m) { m["pricing"] = {{"currency", "USD"}, {"freeTierAvailable", true}}; }, true},
        {"localSpecs empty", [](json& m) { m["localSpecs"] = json::object(); }, true},
        {"localSpecs of wrong type", [](json& m) { m["localSpecs"] = json::array(); }, false},
        {"supportsTemperature 1", [](json& m) { m["supportsTemperature"] = 1; }, false},
        {"defaultTemperature 1", [](json& m) { m["defaultTemperature"] = 1; }, true},
        {"contextWindow 8192.5", [](json& m) { m["contextWindow"] = 8192.5; }, false},
        {"contextWindow 8192.0", [](json& m) { m["contextWindow"] = 8192.0; }, true},
        {"contextWindow as text", [](json& m) { m["contextWindow"] = "8192"; }, false},
        {"required key in other case", [](json& m) { m["DisplayName"] = m["displayName"]; m.erase("displayName"); }, false},
        {"optional key in other case", [](json& m) { m["License"] = "MIT"; }, true},
        {"unknown key", [](json& m) { m["extra"] = {1, 2}; }, true},
        {"alias not a string", [](json& m) { m["aliases"] = {"a", 1}; }, false},
        {"capability missing", [](json& m) { m["capabilities"].erase("audioOutput"); }, false},
    };
    for (const auto& row : cases) {
        // A fresh document for each row keeps one row's change from leaking into the next.
        json document = minimalDocumentJSON();
        row.change(document["models"][0]);
        EXPECT_EQ(read(document).has_value(), row.reads) << row.name;
    }
    // Looks at what the tolerated oddities become, as the table above only shows that they are
    // read.
    const VornAIModelSpec model = modelWith([](json& m) {
        m["defaultTemperature"] = 1;
        m["pricing"] = nullptr;
        m["localSpecs"] = json::object();
        m["License"] = "MIT";
    });
    EXPECT_EQ(model.defaultTemperature, 1.0);
    EXPECT_FALSE(model.pricing);
    // An empty object still yields a specs record, with default members. That differs from an
    // absent localSpecs, and ramFit() depends on the difference.
    EXPECT_EQ(model.localSpecs, VornAILocalModelSpecs{});
    EXPECT_FALSE(model.license);
    EXPECT_FALSE(read(json::parse("[]")));
}

TEST(AIModelCatalog, WritingReadsBackEqualAndOrderCounts) {
    json source = minimalDocumentJSON();
    // One price is given and the other left out, so the written text can be checked for both
    // treatments. The second model is there for the swap below.
    source["models"][0]["pricing"] = {{"currency", "USD"}, {"inputPer1M", 0.5}, {"freeTierAvailable", false}};
    source["models"].push_back(minimalModelJSON("other"));
    const VornAIModelCatalogDocument document = read(source).value();
    const json written = json::parse(document.toJSON().dump());
    // The optional equals the document only if the written text was accepted and nothing was lost
    // on the way.
    EXPECT_EQ(read(written), document);
    EXPECT_FALSE(written["models"][0]["pricing"].contains("outputPer1M")) << "absent members are left out";
    EXPECT_FALSE(written["models"][0].contains("localSpecs"));

    VornAIModelCatalogDocument swapped = document;
    // Equality depends on the order of models, and so do lookups, where the first match wins.
    std::swap(swapped.models[0], swapped.models[1]);
    EXPECT_NE(swapped, document);
}

TEST(AIModelCatalog, RamFitByHostMemory) {
    // With a specs record but no numbers, the limits are 8 and 12 GB: 7.9 exceeds, 8 and 11.9 are
    // tight, 12 is comfortable.
    const VornAIModelSpec noSpecsNumbers = modelWith([](json& m) { m["localSpecs"] = json::object(); });
    // With only a minimum, the comfort limit rises along with it: for 16 GB, a host with 20 is
    // tight and one with 24 is comfortable.
    const VornAIModelSpec minimum16 = modelWith([](json& m) { m["localSpecs"] = {{"minRamGb", 16}}; });
    const VornAIModelSpec remote = modelWith([](json& m) {
        m["deployment"] = "cloud";
        // These small numbers would fit a 64 GB host easily, so the cloud result shows that
        // deployment is looked at before memory.
        m["localSpecs"] = {{"minRamGb", 1}, {"recommendedRamGb", 2}};
    });
    // Without a specs record the answer is cloud, even though the same model with an empty record
    // is rated by memory.
    const VornAIModelSpec withoutSpecs = modelWith([](json&) {});
    const VornAIModelSpec capitals = modelWith([](json& m) {
        m["deployment"] = "LOCAL";
        m["localSpecs"] = json::object();
    });
    const VornAIModelSpec leadingBlank = modelWith([](json& m) {
        m["deployment"] = " local";
        m["localSpecs"] = json::object();
    });
    const struct {
        // The rows hold references, so the models must be named locals that outlive the table.
        const VornAIModelSpec& model;
        double host;
        VornAIRamFit fit;
    } cases[] = {
        {noSpecsNumbers, 16, VornAIRamFit::comfortable}, {noSpecsNumbers, 12, VornAIRamFit::comfortable},
        {noSpecsNumbers, 11.9, VornAIRamFit::tight},     {noSpecsNumbers, 8, VornAIRamFit::tight},
        {noSpecsNumbers, 7.9, VornAIRamFit::exceeds},    {noSpecsNumbers, std::nan(""), VornAIRamFit::exceeds},
        {minimum16, 24, VornAIRamFit::comfortable},      {minimum16, 20, VornAIRamFit::tight},
        {remote, 64, VornAIRamFit::cloud},               {withoutSpecs, 64, VornAIRamFit::cloud},
        {capitals, 12, VornAIRamFit::comfortable},       {leadingBlank, 12, VornAIRamFit::cloud},
    };
    // The NaN row guards the direction of the comparison: ordered comparisons with NaN are false,
    // so a check written as host < minimum would not catch it and the model would seem to fit.
    for (const auto& row : cases) {
        EXPECT_EQ(row.model.ramFit(row.host), row.fit) << row.host << " " << row.model.deployment;
    }
    EXPECT_EQ(fromRawValue<VornAIRamFit>("tight"), VornAIRamFit::tight);
    // Raw values match by exact letter case, unlike the deployment text.
    EXPECT_FALSE(fromRawValue<VornAIRamFit>("Tight"));
}

TEST(AIModelCatalog, LookupsAndDerivedMembers) {
    json source = minimalDocumentJSON();
    // The same text is thus an alias of the first model and the id of the second, which makes the
    // lookup ambiguous on purpose.
    source["models"].push_back(minimalModelJSON("llama3.2:latest")); // an earlier model's alias
    source["models"][1]["apiModelId"] = "GPT-4o";
    source["models"][1]["providerId"] = "openai";
    source["models"][1]["recommendedFor"] = {"Chat"};
    const VornAIModelCatalogDocument document = read(source).value();

    // A model query is trimmed and compared without regard to case.
    EXPECT_EQ(document.model("  OLLAMA/LLAMA3.2\n")->id, "ollama/llama3.2");
    EXPECT_EQ(document.model("llama3.2:latest")->id, "ollama/llama3.2") << "document order decides";
    // Found through apiModelId, which holds "GPT-4o"; the result still carries the catalogue id.
    EXPECT_EQ(document.model("gpt-4o")->id, "llama3.2:latest");
    // A query that is blank after trimming finds nothing.
    EXPECT_FALSE(document.model(" \n"));
    EXPECT_FALSE(document.model(""));
    EXPECT_EQ(document.provider("OLLAMA")->id, "ollama");
    // Provider lookup ignores case too but does not trim, so the leading blank makes it fail.
    EXPECT_FALSE(document.provider(" ollama"));

    EXPECT_EQ(document.filteredModels({}).size(), 2u);
    EXPECT_EQ(document.filteredModels({.providerId = "OpenAI"}).size(), 1u);
    // An empty filter text means no restriction, not a search for models with an empty deployment.
    EXPECT_EQ(document.filteredModels({.deployment = ""}).size(), 2u);
    EXPECT_EQ(document.filteredModels({.recommendedFor = "chat"}).size(), 1u) << "letter case counts";
    EXPECT_TRUE(document.filteredModels({.requiringToolCalling = true}).empty());

    const VornAILocalizedText text{"", "English"};
    // The members are Turkish, then English. An empty text falls back to the other language, and
    // German, which has no member of its own, gets English first.
    EXPECT_EQ(text.resolved(VornLanguage::tr), "English");
    EXPECT_EQ(text.resolved(VornLanguage::de), "English");
    EXPECT_EQ((VornAILocalizedText{"Türkçe", ""}).resolved(VornLanguage::en), "Türkçe");
    EXPECT_EQ((VornAILocalizedText{"", ""}).resolved(VornLanguage::tr), "");
    EXPECT_EQ((VornAILocalizedList{{"a"}, {}}).resolved(VornLanguage::de), VornAIStrings{"a"});

    // Stated prices decide before the free tier does. An input price of 0 alone is free without a
    // tier, and prices of 1 and 2 are not free despite one; the tier settles it in the last row,
    // where no price is given.
    const struct {
        json pricing;
        bool free;
    } prices[] = {
        {{{"currency", "USD"}, {"inputPer1M", 0}, {"freeTierAvailable", false}}, true},
        {{{"currency", "USD"}, {"outputPer1M", 0.5}, {"freeTierAvailable", false}}, false},
        {{{"currency", "USD"}, {"inputPer1M", 1}, {"outputPer1M", 2}, {"freeTierAvailable", true}}, false},
        {{{"currency", "USD"}, {"freeTierAvailable", true}}, true},
    };
    for (const auto& row : prices) {
        const VornAIModelSpec model = modelWith([&](json& m) { m["pricing"] = row.pricing; });
        EXPECT_EQ(model.pricing.value().isFree(), row.free) << row.pricing.dump();
    }
}

TEST(AIModelCatalog, ProvidersAndModelsAreLocalByTheirDeployment) {
    // The whole text must equal "local" apart from letter case. It is not trimmed and not matched
    // as a prefix, so "local " and "localhost" are not local.
    const struct {
        const char* deployment;
        bool local;
    } cases[] = {{"local", true}, {"LOCAL", true},  {"Local", true}, {" local", false}, {"local ", false},
                 {"cloud", false}, {"remote", false}, {"", false},     {"localhost", false}};
    for (const auto& c : cases) {
        json source = minimalDocumentJSON();
        // Both records get the same text, so the provider's rule and the model's rule cannot drift
        // apart unnoticed.
        source["providers"][0]["deployment"] = c.deployment;
        source["models"][0]["deployment"] = c.deployment;
        const VornAIModelCatalogDocument document = read(source).value();
        EXPECT_EQ(document.providers.at(0).isLocal(), c.local) << '"' << c.deployment << '"';
        EXPECT_EQ(document.models.at(0).isLocal(), c.local) << '"' << c.deployment << '"';
    }
}

TEST(AIModelSyncMeta, ReadsStrictlyAndWritesSortedKeys) {
    // Only sourceUrl and origin are required. The unknown x is accepted here and is gone when the
    // record is written again.
    const VornAIModelSyncMeta minimal = VornAIModelSyncMeta::decode(R"({"sourceUrl":"u","origin":"bundled","x":1})");
    EXPECT_EQ(json::parse(minimal.encoded()), json::parse(R"({"origin":"bundled","sourceUrl":"u"})"));
    // In turn: an origin in the wrong case, a missing sourceUrl, a null one, an optional member of
    // the wrong type, and text that is not JSON.
    for (const char* text : {R"({"sourceUrl":"u","origin":"Remote"})", R"({"origin":"remote"})",
                             R"({"sourceUrl":null,"origin":"remote"})", R"({"sourceUrl":"u","origin":"remote","etag":1})",
                             "not json"}) {
        EXPECT_THROW(VornAIModelSyncMeta::decode(text), VornAIRecordError) << text;
    }
    const VornAIModelSyncMeta full{"\"v1\"", "2026-01-01T00:00:00Z", "2026-01-02T00:00:00Z", "https://x/m.json",
                                   "v-1", VornAICatalogOrigin::remote};
    const std::string text = full.encoded();
    std::vector<std::size_t> positions;
    // The keys are listed alphabetically, so rising positions in the text show that they were
    // written in that order. The quotes in the search keep it from matching part of a longer word.
    for (const char* key : {"catalogVersion", "etag", "lastCheckedAt", "lastSyncedAt", "origin", "sourceUrl"}) {
        positions.push_back(text.find(std::string("\"") + key + "\""));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
    EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed";
    EXPECT_EQ(VornAIModelSyncMeta::decode(text), full);
    VornAIModelSyncMeta later = full;
    // The check time alone makes two records unequal, so comparing records in other tests covers
    // the times too.
    later.lastCheckedAt = "2026-01-03T00:00:00Z";
    EXPECT_NE(later, full);

    VornAIDiscoveredLocalModel a{"ollama/x", "ollama", "x", "x (Ollama)", 10, std::nullopt};
    VornAIDiscoveredLocalModel b = a;
    b.sizeBytes = 11;
    EXPECT_NE(a, b);
}

} // namespace
