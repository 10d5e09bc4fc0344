/*
 * Runs the model registry against a fake HTTP gateway, a temporary cache folder and a clock moved
 * by hand. The registry answers from its cache or, failing that, from the shipped catalogue; a
 * sync may then replace the catalogue and its record, which the tests check both in the returned
 * result and on disk. Further tests cover the choice of catalogue address, discovery of models on
 * local servers, and the store that publishes refreshes through signals. Replies must be queued or
 * a handler set before the call that triggers the request.
 */
#include "VornAICatalogFixture.h"

#include "VornKit/AI/VornAIModelCatalogStore.h"
#include "VornKit/AI/VornAIModelRegistry.h"
#include "VornKit/Credits/tests/VornCreditsTestSupport.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using nlohmann::json;
using Reply = VornFakeHttpReply;
using Origin = VornAICatalogOrigin;

namespace {

class AIModelRegistry : public CreditsFixture {
protected:
    void SetUp() override {
        CreditsFixture::SetUp();
        // Cleared so that a value set on the machine running the tests cannot redirect the
        // registry.
        m_catalogURL = std::make_unique<VornScopedEnvironment>("TESSARINE_AI_MODELS_URL", std::nullopt);
    }

    fs::path cache() const { return root() / "cache" / "AI"; }
    std::string catalogAddress() const { return gatewayBase() + "/models.json"; }
    // Registries made in one test share the cache folder, so a second one sees what was left on
    // disk, as after a restart. Without an override they point at the fake gateway.
    std::unique_ptr<VornAIModelRegistry> makeRegistry(std::optional<std::string> override = std::nullopt) {
        return std::make_unique<VornAIModelRegistry>(cache(), override ? override : catalogAddress(), session, clock);
    }
    static VornAIModelRegistry::SyncResult sync(VornAIModelRegistry& registry, bool force = false) {
        // Waits for the future and takes its value, throwing if there is none. The failure tests
        // rely on this: a failed sync must still deliver a result, with updated set to false.
        return vornOutcome(registry.syncIfNeeded(force)).value.value();
    }
    // The version tells catalogues apart in assertions, and the ids run model-0, model-1 and so
    // on. A count of 0 gives a well-formed document with an empty list, which the registry must
    // not adopt.
    static QByteArray catalogue(const std::string& version, int models = 1) {
        json document = minimalDocumentJSON();
        document["catalogVersion"] = version;
        document["models"] = json::array();
        for (int index = 0; index < models; ++index) {
            document["models"].push_back(minimalModelJSON("model-" + std::to_string(index)));
        }
        return QByteArray::fromStdString(document.dump());
    }
    static Reply catalogueReply(const std::string& version, QByteArray etag = {}) {
        Reply reply = Reply::json(200, catalogue(version));
        if (!etag.isEmpty()) {
            reply.headers.emplace_back("ETag", etag);
        }
        return reply;
    }
    const VornFakeHttpRequest& lastRequest() const { return gateway.requests().back(); }

    // Stands at 2026-01-01T00:00:00Z when a test begins, as the first recorded check time shows,
    // and moves only through advance().
    VornManualScheduler clock;

private:
    // Held by pointer so that it can be created in SetUp(), after the base class has done its
    // part, and last as long as the fixture.
    std::unique_ptr<VornScopedEnvironment> m_catalogURL;
};

TEST_F(AIModelRegistry, LoadsCacheElseTheShippedCatalogue) {
    const VornAIModelCatalogDocument shipped = VornAIModelRegistry::loadBundledFallback();
    ASSERT_EQ(shipped.models.size(), 3u);
    for (const char* id : {"llama3.2", "gpt-4o-mini", "tessarine-auto"}) {
        EXPECT_TRUE(shipped.model(id)) << id;
    }
    const std::pair<const char*, bool> providerKinds[] = {
        {"ollama", true}, {"lmstudio", true}, {"openai", false}, {"tessarine", false}};
    ASSERT_EQ(shipped.providers.size(), std::size(providerKinds));
    for (const auto& [id, local] : providerKinds) {
        EXPECT_EQ(shipped.provider(id).value().isLocal(), local) << id;
    }

    const VornAIModelRegistry::Current first = makeRegistry()->loadCurrent();
    EXPECT_EQ(first.document, shipped);
    // The record for the shipped catalogue has no entity tag and no times, since nothing was
    // fetched, but it already names the configured address.
    EXPECT_EQ(first.meta, (VornAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt, catalogAddress(),
                                               shipped.catalogVersion, Origin::bundled}));
    EXPECT_FALSE(fs::exists(root() / "cache")) << "nothing is written";

    const json validMeta = {{"sourceUrl", "s"}, {"origin", "remote"}, {"etag", "\"e\""}};
    // A readable catalogue with models is used even if its record is missing or broken; the origin
    // then becomes localCache and there is no tag. If the catalogue itself is unusable, a valid
    // record does not help: its tag is dropped along with it. Keeping that tag could bring a 304
    // for a catalogue the registry no longer has.
    const struct {
        const char* name;
        std::optional<QByteArray> models;
        std::optional<std::string> meta;
        Origin origin;
        std::optional<std::string> etag;
    } cases[] = {
        {"cache without record", catalogue("c1"), std::nullopt, Origin::localCache, std::nullopt},
        {"cache with record", catalogue("c1"), validMeta.dump(), Origin::remote, "\"e\""},
        {"cache with broken record", catalogue("c1"), "{", Origin::localCache, std::nullopt},
        {"empty model list", catalogue("c1", 0), validMeta.dump(), Origin::bundled, std::nullopt},
        {"unreadable cache", QByteArray("{}"), validMeta.dump(), Origin::bundled, std::nullopt},
    };
    for (const auto& row : cases) {
        // Clears the previous row's files; otherwise a row without a record would find the last
        // one.
        fs::remove_all(cache());
        if (row.models) {
            writeFile(cache() / "models.json", row.models->toStdString());
        }
        if (row.meta) {
            writeFile(cache() / "sync-meta.json", *row.meta);
        }
        const VornAIModelRegistry::Current current = makeRegistry()->loadCurrent();
        EXPECT_EQ(current.meta.origin, row.origin) << row.name;
        EXPECT_EQ(current.meta.etag, row.etag) << row.name;
        EXPECT_EQ(current.document.catalogVersion, row.origin == Origin::bundled ? shipped.catalogVersion : "c1")
            << row.name;
    }
}

TEST_F(AIModelRegistry, SyncAsksOncePerFreshnessPeriodWithTheEntityTag) {
    auto registry = makeRegistry();
    // First of a sequence on one clock: fetched at 0 s, forced at 299 s, confirmed at 599 s, then
    // failures at 899 s.
    gateway.enqueue(catalogueReply("r1", "\"v1\""));
    const VornAIModelRegistry::SyncResult first = sync(*registry);
    EXPECT_TRUE(first.updated);
    EXPECT_EQ(first.meta, (VornAIModelSyncMeta{"\"v1\"", "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z",
                                               catalogAddress(), "r1", Origin::remote}));
    EXPECT_EQ(readFile(cache() / "models.json"), catalogue("r1").toStdString()) << "bytes as received";
    EXPECT_EQ(VornAIModelSyncMeta::decode(readFile(cache() / "sync-meta.json")), first.meta);
    EXPECT_EQ(lastRequest().header("Accept"), "application/json");
    EXPECT_EQ(lastRequest().header("User-Agent"), "VornKit-AICatalog/1.0");
    EXPECT_FALSE(lastRequest().hasHeader("If-None-Match"));

    clock.advance(299); // the document's ttlSeconds is 60, the floor is 300
    // At 299 s the catalogue is still fresh, so the sync answers without a request.
    EXPECT_FALSE(sync(*registry).updated);
    EXPECT_EQ(gateway.requests().size(), 1);

    gateway.enqueue(catalogueReply("r2"));
    EXPECT_TRUE(sync(*registry, true).updated);
    EXPECT_FALSE(lastRequest().hasHeader("If-None-Match")) << "a forced sync asks unconditionally";
    EXPECT_EQ(registry->loadCurrent().meta.etag, "\"v1\"") << "a reply without ETag keeps the tag";

    // The period counts from the forced sync at 299 s, so the clock now reads 599 s. An age of
    // exactly 300 s is already stale; one second less was not.
    clock.advance(300);
    // A 304 has no catalogue in it: the cached r2 stays and only the check time moves. Hence
    // lastCheckedAt is 00:09:59 while lastSyncedAt stays at 00:04:59.
    gateway.enqueue(Reply::json(304, ""));
    const VornAIModelRegistry::SyncResult unchanged = sync(*registry);
    EXPECT_EQ(lastRequest().header("If-None-Match"), "\"v1\"");
    EXPECT_FALSE(unchanged.updated);
    EXPECT_EQ(unchanged.document.catalogVersion, "r2");
    VornAIModelSyncMeta expected = registry->loadCurrent().meta;
    EXPECT_EQ(expected.lastCheckedAt, "2026-01-01T00:09:59Z");
    EXPECT_EQ(expected.lastSyncedAt, "2026-01-01T00:04:59Z");
    EXPECT_EQ(VornAIModelSyncMeta::decode(readFile(cache() / "sync-meta.json")), expected);

    // Failures change nothing, and the next sync asks again.
    clock.advance(300);
    Reply dropped = Reply::json(200, catalogue("r3"));
    // The body breaks off, so a status of 200 alone must not be taken as success.
    dropped.ending = Reply::Ending::closeEarly;
    // In turn: a server error, the broken-off body, a valid document without models, and invalid
    // JSON. The last two arrive complete and fail only when their content is examined.
    for (Reply failure : {Reply::json(500, "x"), dropped, Reply::json(200, catalogue("r3", 0)), Reply::json(200, "{")}) {
        gateway.enqueue(failure);
        const qsizetype before = gateway.requests().size();
        const VornAIModelRegistry::SyncResult result = sync(*registry);
        EXPECT_EQ(gateway.requests().size(), before + 1);
        EXPECT_FALSE(result.updated);
        EXPECT_EQ(result.meta, expected);
        EXPECT_EQ(result.document.catalogVersion, "r2");
    }
    EXPECT_EQ(VornAIModelSyncMeta::decode(readFile(cache() / "sync-meta.json")), expected);
}

TEST_F(AIModelRegistry, AFutureCheckTimeIsStale) {
    writeFile(cache() / "models.json", catalogue("c1").toStdString());
    // The recorded check lies five months ahead of the clock, so its age is negative. Tested only
    // against the 300 s limit, it would look fresh and block syncing until June.
    writeFile(cache() / "sync-meta.json",
              json{{"sourceUrl", "s"}, {"origin", "remote"}, {"lastCheckedAt", "2026-06-01T00:00:00Z"}}.dump());
    auto registry = makeRegistry();
    gateway.enqueue(Reply::json(304, ""));
    sync(*registry);
    EXPECT_EQ(gateway.requests().size(), 1);
    // The check time is set back to the present, after which the normal freshness period applies
    // again.
    EXPECT_EQ(registry->loadCurrent().meta.lastCheckedAt, "2026-01-01T00:00:00Z");
}

TEST_F(AIModelRegistry, CatalogueAddressesThatAreRefusedOrIgnored) {
    for (const char* address : {"http://example.invalid/models.json", "file:///etc/passwd", "not a url"}) {
        // A refused address yields an ordinary result without an update, not an exception.
        EXPECT_FALSE(sync(*makeRegistry(std::string(address)), true).updated) << address;
    }
    EXPECT_TRUE(gateway.requests().isEmpty());

    // A blank variable counts as unset, so the stored setting is used, itself trimmed. The checks
    // below go up the order of precedence: setting, then variable, then explicit argument.
    VornScopedEnvironment blank("TESSARINE_AI_MODELS_URL", " \n");
    VornDefaultsStore::standard().setValue(VornAIModelRegistry::catalogURLDefaultsKey, " https://d.example/m.json ");
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(std::nullopt), "https://d.example/m.json");
    VornScopedEnvironment set("TESSARINE_AI_MODELS_URL", "https://e.example/m.json");
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(std::nullopt), "https://e.example/m.json");
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(" https://o.example/m.json"), "https://o.example/m.json");
}

TEST_F(AIModelRegistry, BuiltInCatalogueAddressAndWhatTrimmingKeeps) {
    const std::string builtIn = VornAIModelRegistry::defaultCatalogURL();
    // Strict mode makes QUrl reject malformed text instead of repairing it, so a slip in the
    // built-in address shows up here.
    const QUrl url(QString::fromStdString(builtIn), QUrl::StrictMode);
    EXPECT_EQ(url.scheme().toStdString(), "https");
    EXPECT_FALSE(url.host().isEmpty());
    EXPECT_EQ(url.path().toStdString(), "/api/v1/ai/models.json");
    EXPECT_FALSE(url.hasQuery());

    // Only blanks at the ends are removed. Slashes stay, single or double, because the text is a
    // full address with nothing appended to it. This step does not judge validity either:
    // "/m.json/" comes back unchanged.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, builtIn},
        {"", builtIn},
        {" \t\n", builtIn},
        {" https://o.example/m.json\n", "https://o.example/m.json"},
        {"https://o.example/catalogue/", "https://o.example/catalogue/"},
        {"\thttps://o.example/m.json/ ", "https://o.example/m.json/"},
        {"/m.json/", "/m.json/"},
        {"//o.example//m.json", "//o.example//m.json"},
    };
    for (const auto& [override, expected] : cases) {
        EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(override), expected) << override.value_or("(none)");
    }
    VornScopedEnvironment set("TESSARINE_AI_MODELS_URL", " https://e.example/models/ \n");
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(std::nullopt), "https://e.example/models/");
}

TEST_F(AIModelRegistry, AcceptedCatalogueAnswersEvenWhenTheCacheCannotBeWritten) {
    // A plain file occupies the name of the parent folder, so cache/AI cannot be created.
    writeFile(root() / "cache", "a file where the folder must go");
    auto registry = makeRegistry();
    gateway.enqueue(catalogueReply("r1", "\"v1\""));
    const VornAIModelRegistry::SyncResult result = sync(*registry);
    EXPECT_TRUE(result.updated);
    EXPECT_EQ(result.document.catalogVersion, "r1");
    // With nothing on disk, this answer can only come from what the registry holds in memory.
    EXPECT_EQ(registry->loadCurrent().document.catalogVersion, "r1");
    EXPECT_EQ(readFile(root() / "cache"), "a file where the folder must go");
}

TEST_F(AIModelRegistry, DiscoveryListsOllamaThenLMStudioModels) {
    json cached = json::parse(catalogue("c1").toStdString());
    // The alias lets a server's own name for the model lead to the catalogue entry, whose display
    // name should then win.
    cached["models"][0]["aliases"] = {"qwen-local"};
    cached["models"][0]["displayName"] = "Qwen Local";
    writeFile(cache() / "models.json", cached.dump());
    auto registry = makeRegistry();
    // Entries are judged one by one here: the empty name is skipped, while "size":"big" costs
    // model-0 only its size. Two entries from each server remain, four in total.
    gateway.setHandler([](const VornFakeHttpRequest& request) {
        if (request.path() == "/ollama/api/tags") {
            return Reply::json(200, R"({"models":[{"name":"mistral","size":4100000000},{"name":""},)"
                                    R"({"name":"model-0","size":"big"}]})");
        }
        if (request.path() == "/lm/v1/models") {
            return Reply::json(200, R"({"data":[{"id":"qwen-local"},{"id":"phi"}]})");
        }
        return Reply::json(404, "");
    });
    const std::string base = gatewayBase();
    // The surplus slashes at the end of both bases must go before the path is added, or the
    // targets checked below would contain double slashes.
    const auto found = vornOutcome(registry->discoverLocalModels(base + "/ollama/", base + "/lm/v1//")).value.value();
    ASSERT_EQ(found.size(), 4u);
    // Not in the catalogue, so the name is built from the bare name and the server, and
    // catalogMatch is empty. The size of 4100000000 is beyond a signed 32-bit integer.
    EXPECT_EQ(found[0], (VornAIDiscoveredLocalModel{"ollama/mistral", "ollama", "mistral", "mistral (Ollama)",
                                                    4100000000, std::nullopt}));
    EXPECT_EQ(found[1].displayName, "Qwen Local") << "matched by its bare name";
    EXPECT_FALSE(found[1].sizeBytes);
    EXPECT_EQ(found[2].displayName, "Qwen Local");
    EXPECT_EQ(found[2].id, "lmstudio/qwen-local");
    EXPECT_EQ(found[2].catalogMatch->id, "model-0");
    EXPECT_EQ(found[3].displayName, "phi (LM Studio)");
    ASSERT_EQ(gateway.requests().size(), 2);
    EXPECT_EQ(gateway.requests()[0].target, "/ollama/api/tags");
    EXPECT_EQ(gateway.requests()[1].target, "/lm/v1/models");

    gateway.setHandler([](const VornFakeHttpRequest& request) {
        // An element that is not an object spoils the whole Ollama list, so even the valid "a" is
        // not reported. On the other side, data is an object where an array is needed.
        return request.path() == "/ollama/api/tags" ? Reply::json(200, R"({"models":[{"name":"a"},1]})")
                                                    : Reply::json(200, R"({"data":{}})");
    });
    EXPECT_TRUE(vornOutcome(registry->discoverLocalModels(base + "/ollama", base + "/lm")).value->empty());
    // A closed port and an address that cannot be used both give an empty list, not a failed
    // future.
    const std::string closed = "http://127.0.0.1:" + std::to_string(VornFakeHttpServer::closedPort());
    EXPECT_TRUE(vornOutcome(registry->discoverLocalModels(closed, "::")).value->empty());
}

TEST_F(AIModelRegistry, StorePublishesOneRefreshAtATime) {
    auto registry = makeRegistry();
    // The store works on this registry by reference, so the registry is declared first and
    // destroyed last.
    VornAIModelCatalogStore store(*registry);
    EXPECT_EQ(store.meta().origin, Origin::bundled);
    // Before a refresh the store names the built-in address, although its registry is set to the
    // fake gateway.
    EXPECT_EQ(store.meta().sourceUrl, VornAIModelRegistry::defaultCatalogURL());
    std::vector<std::string> changes;
    // The state is read while the signal is being handled, so the flag must change before the
    // signal is sent.
    QObject::connect(&store, &VornAIModelCatalogStore::isSyncingChanged, &store,
                     [&] { changes.push_back(store.isSyncing() ? "syncing" : "idle"); });
    QObject::connect(&store, &VornAIModelCatalogStore::documentChanged, &store, [&] { changes.push_back("document"); });
    Reply slow = catalogueReply("r1");
    // The body is held back for 30 ms, which keeps the first refresh under way while the second is
    // called.
    slow.body.clear();
    slow.laterPieces = {{30, catalogue("r1")}}; // within the scaled 80 ms time-out
    gateway.enqueue(slow);
    QFuture<void> first = store.refresh(false, false);
    // Even a forced refresh does not queue up or start a request of its own; the single request
    // counted at the end confirms it.
    QFuture<void> second = store.refresh(true, false);
    EXPECT_TRUE(second.isFinished()) << "a refresh meanwhile returns at once";
    EXPECT_TRUE(store.isSyncing());
    ASSERT_TRUE(vornAwait(first));
    EXPECT_FALSE(store.isSyncing());
    EXPECT_EQ(store.document().catalogVersion, "r1");
    EXPECT_EQ(store.meta().origin, Origin::remote);
    // The document is published before the store reports idle, so a listener that waits for idle
    // already finds the new catalogue.
    EXPECT_EQ(changes, (std::vector<std::string>{"syncing", "document", "idle"}));
    EXPECT_EQ(gateway.requests().size(), 1);
}

} // namespace
