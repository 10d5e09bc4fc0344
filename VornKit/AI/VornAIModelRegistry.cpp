/*
 * Serves the model catalogue from memory, then the disk cache, then the shipped file, and replaces
 * it when the catalogue address sends a usable newer one. loadCurrent fills the in-memory document
 * and record, which syncIfNeeded and discoverLocalModels start from. The record's check time
 * decides whether a request is due, and its entity tag makes that request conditional. A reply
 * that cannot be used changes neither memory nor disk, so callers go on with the catalogue they
 * had. Local discovery only reads the catalogue, to match installed models with known ones.
 */
#include "VornKit/AI/VornAIModelRegistry.h"

#include "VornKit/AI/VornAIRecordFields.h"
#include "VornKit/AI/VornAIReplies.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornISO8601.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Network/VornHttpSession.h"
#include "VornKit/Network/VornServiceHosts.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <nlohmann/json.hpp>

#include <QPromise>

#include <chrono>
#include <memory>
#include <system_error>

using nlohmann::json;

namespace {

// Catalogue files are a few MB at most; anything larger is not ours.
constexpr std::uintmax_t maxCatalogFileBytes = 64 * 1024 * 1024;

// A file that cannot be read within the size limit gives no value, so callers treat it like a
// missing one.
std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::string bytes;
    if (!VornAtomicFile::readFile(path, bytes, maxCatalogFileBytes)) {
        return std::nullopt;
    }
    return bytes;
}

// Folds missing bytes and a failed decode into one empty result, which lets callers move on to
// their next source. Only VornAIRecordError is caught; another exception type would pass through.
template <typename T> std::optional<T> decodeOrNone(const std::optional<std::string>& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return VornAIRecordFields::decode<T>(*bytes);
    } catch (const VornAIRecordError&) {
        return std::nullopt;
    }
}

// Cutting to whole seconds rounds the stamp down, so it does not lie ahead of the clock. A check
// made at 100.9 s is stored as 100 and gives an elapsed time of 0.9 at once; rounding up to 101
// would give -0.1, which isFresh rejects.
std::string isoNow(const VornScheduler& scheduler) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(scheduler.wallClock().time_since_epoch()).count();
    return VornISO8601::format(VornDate{seconds});
}

} // namespace

// The override is stored as given and resolved again at each use, so a changed setting takes
// effect without a new registry.
VornAIModelRegistry::VornAIModelRegistry(std::optional<std::filesystem::path> cacheDirectory,
                                         std::optional<std::string> remoteURLOverride, VornHttpSession& session,
                                         VornScheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_cacheDirectory(cacheDirectory ? std::move(*cacheDirectory) : VornPaths::tessarineDataFolder("AI")),
      m_remoteURLOverride(std::move(remoteURLOverride)), m_session(session), m_scheduler(scheduler) {}

VornAIModelRegistry& VornAIModelRegistry::shared() {
    static VornAIModelRegistry* registry = new VornAIModelRegistry(
        std::nullopt, std::nullopt, VornHttpSession::shared(), VornScheduler::system(), &VornHttpSession::shared());
    return *registry;
}

std::string VornAIModelRegistry::defaultCatalogURL() {
    return std::string(VornServiceHosts::modelCatalogue().builtIn);
}

// The address is not tested here; syncIfNeeded does that before it sends anything.
std::string VornAIModelRegistry::resolvedCatalogURL(const std::optional<std::string>& override) {
    return VornServiceHosts::resolvedAddress(VornServiceHosts::modelCatalogue(), override,
                                             VornServiceHosts::InsecurePolicy::keep);
}

// Static and independent of the cache, so the store can call it in its constructor before any
// refresh.
VornAIModelCatalogDocument VornAIModelRegistry::loadBundledFallback() {
    if (auto shipped = decodeOrNone<VornAIModelCatalogDocument>(
            readSmallFile(VornPaths::resourcesFolder() / "ai-models-default.json"))) {
        return std::move(*shipped);
    }
    // The last resort has no models but is still a valid document, so callers need no special
    // case. Its ttlSeconds of 21600 is six hours.
    VornAIModelCatalogDocument empty;
    empty.schemaVersion = 1;
    empty.catalogVersion = "fallback";
    empty.updatedAt = VornISO8601::format(VornDate::now());
    empty.ttlSeconds = 21600;
    empty.source = defaultCatalogURL();
    return empty;
}

// Sets neither check time nor entity tag. The next syncIfNeeded therefore finds the catalogue
// stale and asks for it without a condition.
VornAIModelSyncMeta VornAIModelRegistry::freshMeta(const VornAIModelCatalogDocument& document,
                                                   VornAICatalogOrigin origin) const {
    VornAIModelSyncMeta meta;
    meta.sourceUrl = resolvedCatalogURL(m_remoteURLOverride);
    meta.catalogVersion = document.catalogVersion;
    meta.origin = origin;
    return meta;
}

// Reads the disk only until both members are filled; later changes to the cache files by other
// processes go unseen. The result is a copy, so a caller may hold it while a sync replaces the
// members.
VornAIModelRegistry::Current VornAIModelRegistry::loadCurrent() {
    if (m_inMemoryDocument && m_inMemoryMeta) {
        return {*m_inMemoryDocument, *m_inMemoryMeta};
    }
    std::optional<VornAIModelSyncMeta> meta = decodeOrNone<VornAIModelSyncMeta>(readSmallFile(metaFile()));
    std::optional<VornAIModelCatalogDocument> document =
        decodeOrNone<VornAIModelCatalogDocument>(readSmallFile(modelsFile()));
    // An empty model list counts as no catalogue; its record and entity tag go with it.
    if (document && !document->models.empty()) {
        // A readable models.json with a lost or broken sync-meta.json is still used; only the
        // knowledge of when it was checked is gone.
        if (!meta) {
            meta = freshMeta(*document, VornAICatalogOrigin::localCache);
        }
    } else {
        document = loadBundledFallback();
        meta = freshMeta(*document, VornAICatalogOrigin::bundled);
    }
    m_inMemoryDocument = std::move(document);
    m_inMemoryMeta = std::move(meta);
    return {*m_inMemoryDocument, *m_inMemoryMeta};
}

// A record without a readable check time is stale. Otherwise the age is compared with the longer
// of ttlSeconds and the minimum: with a ttl of 60 and a check 200 s ago, 200 < max(60, 300) is
// fresh; at exactly 300 s it is stale.
bool VornAIModelRegistry::isFresh(const VornAIModelCatalogDocument& document, const VornAIModelSyncMeta& meta) const {
    if (!meta.lastCheckedAt) {
        return false;
    }
    const std::optional<VornDate> checked = VornISO8601::parse(*meta.lastCheckedAt);
    if (!checked) {
        return false;
    }
    const double now = std::chrono::duration<double>(m_scheduler.wallClock().time_since_epoch()).count();
    const double elapsed = now - static_cast<double>(checked->secondsSinceEpoch);
    // A check "in the future" means the clock was set back: ask again rather than wait for it.
    return elapsed >= 0 && elapsed < std::max(static_cast<double>(document.ttlSeconds), minimumFreshnessSeconds);
}

// `unchanged` is prepared first because every path that accepts nothing returns it, including a
// fresh catalogue and an address that is not permitted.
QFuture<VornAIModelRegistry::SyncResult> VornAIModelRegistry::syncIfNeeded(bool force) {
    const Current current = loadCurrent();
    SyncResult unchanged{current.document, current.meta, false};
    const std::string address = resolvedCatalogURL(m_remoteURLOverride);
    if (!force && isFresh(current.document, current.meta)) {
        return QtFuture::makeReadyFuture(unchanged);
    }
    // The catalogue steers where keys are sent, so it comes only over https (or loopback http).
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!VornServiceHosts::isPermittedServiceURL(url)) {
        return QtFuture::makeReadyFuture(unchanged);
    }
    VornHttpRequest request;
    request.url = url;
    request.idleTimeout = std::chrono::seconds(8);
    request.headers = {{"Accept", "application/json"}, {"User-Agent", "VornKit-AICatalog/1.0"}};
    // A forced sync leaves the tag out, so the server sends the whole catalogue instead of
    // answering 304.
    if (!force && current.meta.etag && !current.meta.etag->empty()) {
        request.headers.emplace_back("If-None-Match", QByteArray::fromStdString(*current.meta.etag));
    }
    // The time is taken before sending, so the freshness period counts from the request and not
    // from a slow reply.
    const std::string now = isoNow(m_scheduler);
    // The continuation takes the future itself, not its value, so that a failed request reaches
    // the catch below. With a plain response parameter the failure would skip this code and pass
    // to the caller.
    return m_session.send(request).then(this, [this, unchanged, address, now](QFuture<VornHttpResponse> reply) {
        VornHttpResponse response;
        try {
            response = reply.result();
        } catch (...) {
            // The check time stays as it was, so the next call tries again instead of waiting out
            // a freshness period.
            return unchanged;
        }
        // The server confirmed the catalogue in use. Only the check time and address move on,
        // which restarts the freshness period; the last sync time, tag, version and origin stay.
        if (response.status == 304) {
            VornAIModelSyncMeta meta = unchanged.meta;
            meta.lastCheckedAt = now;
            meta.sourceUrl = address;
            persistMeta(meta);
            m_inMemoryMeta = meta;
            return SyncResult{unchanged.document, meta, false};
        }
        if (response.status < 200 || response.status > 299) {
            return unchanged;
        }
        const std::string body = response.body.toStdString();
        std::optional<VornAIModelCatalogDocument> document = decodeOrNone<VornAIModelCatalogDocument>(body);
        // A well-formed document without models is refused too, as in loadCurrent; accepting it
        // would replace a working catalogue with nothing.
        if (!document || document->models.empty()) {
            return unchanged;
        }
        VornAIModelSyncMeta meta;
        const QByteArray etag = response.header("ETag");
        meta.etag = etag.isEmpty() ? unchanged.meta.etag : std::optional<std::string>(etag.toStdString());
        meta.lastSyncedAt = now;
        meta.lastCheckedAt = now;
        meta.sourceUrl = address;
        meta.catalogVersion = document->catalogVersion;
        meta.origin = VornAICatalogOrigin::remote;
        // The reply's own bytes are stored, not a re-encoded document, so a later start decodes
        // exactly what was accepted here.
        persistAtomic(body, modelsFile());
        persistMeta(meta);
        m_inMemoryDocument = *document;
        m_inMemoryMeta = meta;
        return SyncResult{std::move(*document), std::move(meta), true};
    });
}

// Asks one local server for its model list and turns each named entry into a discovered model. A
// failed request, a bad status or an unexpected body gives an empty list, not an error, since a
// server that is not running is normal.
QFuture<std::vector<VornAIDiscoveredLocalModel>> VornAIModelRegistry::probe(
    const std::string& baseURL, const char* path, const char* providerId, const VornAIModelCatalogDocument& document) {
    using Models = std::vector<VornAIDiscoveredLocalModel>;
    const QUrl url(QString::fromStdString(VornServiceHosts::normalised(baseURL) + path), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return QtFuture::makeReadyFuture(Models{});
    }
    VornHttpRequest request;
    request.url = url;
    // Kept short because discovery runs the probes in turn, and a silent first server delays the
    // second.
    request.idleTimeout = std::chrono::milliseconds(1400);
    const bool ollama = std::string_view(providerId) == "ollama";
    return m_session.send(request).then(this, [document, ollama](QFuture<VornHttpResponse> reply) {
        Models found;
        VornHttpResponse response;
        try {
            response = reply.result();
        } catch (...) {
            return found;
        }
        const json body = VornAIReplies::parseJSON(response.body);
        const char* listKey = ollama ? "models" : "data";
        // The order matters: `body` is const, and operator[] on a const object requires the key to
        // exist, so contains comes first.
        if (response.status < 200 || response.status > 299 || !body.is_object() || !body.contains(listKey) ||
            !body[listKey].is_array()) {
            return found;
        }
        const char* prefix = ollama ? "ollama/" : "lmstudio/";
        for (const json& element : body[listKey]) {
            // One entry that is not an object discards the whole list, while an object without a
            // usable name is merely skipped below.
            if (!element.is_object()) {
                return Models{};
            }
            const auto name = element.find(ollama ? "name" : "id");
            if (name == element.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
                continue;
            }
            const std::string& apiModelId = name->get_ref<const std::string&>();
            VornAIDiscoveredLocalModel model;
            // The prefix keeps equal names from the two servers apart: "abc" becomes "ollama/abc"
            // or "lmstudio/abc".
            model.id = prefix + apiModelId;
            model.providerId = ollama ? "ollama" : "lmstudio";
            model.apiModelId = apiModelId;
            if (ollama) {
                const auto size = element.find("size");
                if (size != element.end() && size->is_number()) {
                    model.sizeBytes = VornAIRecordFields::integralValue(*size);
                }
            }
            // The prefixed id is tried first because it names the provider; the bare name is the
            // wider second try. With no match, "abc" is shown as "abc (Ollama)".
            model.catalogMatch = document.model(model.id);
            if (!model.catalogMatch) {
                model.catalogMatch = document.model(apiModelId);
            }
            model.displayName = model.catalogMatch ? model.catalogMatch->displayName
                                                   : apiModelId + (ollama ? " (Ollama)" : " (LM Studio)");
            found.push_back(std::move(model));
        }
        return found;
    });
}

// Both probes match against the same catalogue copy, even if a sync finishes between them. The
// shared promise lives in the nested continuations and finishes after the second probe.
QFuture<std::vector<VornAIDiscoveredLocalModel>> VornAIModelRegistry::discoverLocalModels(
    const std::string& ollamaBaseURL, const std::string& lmStudioBaseURL) {
    using Models = std::vector<VornAIDiscoveredLocalModel>;
    const VornAIModelCatalogDocument document = loadCurrent().document;
    auto promise = std::make_shared<QPromise<Models>>();
    promise->start();
    // One probe after the other, Ollama first.
    probe(ollamaBaseURL, "/api/tags", "ollama", document)
        .then(this, [this, promise, lmStudioBaseURL, document](Models ollamaModels) {
            // Started whatever the first probe found, since an empty list is also its answer for
            // an absent server.
            probe(lmStudioBaseURL, "/models", "lmstudio", document)
                .then(this, [promise, ollamaModels = std::move(ollamaModels)](Models lmStudioModels) mutable {
                    ollamaModels.insert(ollamaModels.end(), lmStudioModels.begin(), lmStudioModels.end());
                    promise->addResult(std::move(ollamaModels));
                    promise->finish();
                });
        });
    return promise->future();
}

// Callers set the in-memory record themselves, so a failed write does not affect the running
// process.
void VornAIModelRegistry::persistMeta(const VornAIModelSyncMeta& meta) {
    std::string text;
    try {
        text = meta.encoded();
    } catch (const std::exception&) {
        return; // text that is not UTF-8 cannot be written
    }
    persistAtomic(text, metaFile());
}

bool VornAIModelRegistry::persistAtomic(std::string_view bytes, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::create_directories(m_cacheDirectory, error);
    // Also catches a path that exists but is not a folder, before a write is tried in it.
    if (error || !std::filesystem::is_directory(m_cacheDirectory, error)) {
        return false;
    }
    return VornAtomicFile::write(target, bytes, VornAtomicFile::Links::replace, nullptr, 0644,
                                 VornAtomicFile::Durability::noFlush);
}
