/*
 * Resolves a text by trying the custom overrides, the call site's English or Turkish, the
 * language's merged catalogue, its fallback parent's catalogue and finally the English text. A
 * catalogue is built on first use from the candidate folders and cached by language code until the
 * cache is cleared. Catalogue files that cannot be used are skipped, whereas loadJSONPack, which
 * fills the overrides, throws. One mutex guards the overrides, the cache and the registered
 * folders; it is released before files are read, and loading a catalogue takes it again for a
 * moment to copy the folder list.
 */
#include "VornKit/Localization/VornLocalizationStore.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Localization/VornLZFSE.h"
#include "VornKit/Localization/VornLocalizationPack.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;
using VornLocalizationInternal::LoadedLanguageCatalog;
using VornLocalizationInternal::StringMap;

namespace {

// Catalogues are small; anything bigger is not one of ours and is not read into memory.
constexpr std::uintmax_t kMaxCatalogFileBytes = 32u * 1024u * 1024u;

// Holds no state, which lets lzfse() hand the same instance to every store.
class LZFSECatalogDecoder final : public VornCatalogDecoder {
public:
    bool decode(std::string_view input, std::string& output, std::string* error) const override {
        return VornLZFSE::decode(input, output, error);
    }
};

bool hasLZFSEExtension(const fs::path& file) {
    return VornASCII::lowercasedExtension(file) == "lzfse";
}

// The same folder written with or without "." segments or a trailing slash counts as one.
fs::path comparable(const fs::path& folder) {
    // Works on the text of the path only and does not follow symbolic links. "/x/./Packs/" first
    // becomes "/x/Packs/", whose file name is empty, and then "/x/Packs"; a root path is left as
    // it is.
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// Both catalogue forms are reduced to this; the flat form leaves `templates` empty.
struct CatalogEntries {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> templates;
};

// The entries of one catalogue file, or empty when it is missing, unreadable, undecodable or not
// JSON of either catalogue form. Failures are silent: the next candidate file is tried.
std::optional<CatalogEntries> readCatalogFile(const fs::path& file, const VornCatalogDecoder& decoder) {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(file, bytes, kMaxCatalogFileBytes)) {
        return std::nullopt;
    }
    if (hasLZFSEExtension(file)) {
        std::string decoded;
        if (!decoder.decode(bytes, decoded, nullptr)) {
            return std::nullopt;
        }
        bytes = std::move(decoded);
    }
    // The last argument turns exceptions off, so malformed text gives a discarded value to test
    // for instead of a throw.
    nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    // The pack form counts only if it yields an entry. Its keys are all optional and unknown ones
    // are ignored, so the flat {"menu.file": "Datei"} also parses as a pack, but with both maps
    // empty, and must go on to the flat reading below.
    if (std::optional<VornLocalizationPack> pack = VornLocalizationPack::fromJSON(json);
        pack && (!pack->strings.empty() || !pack->templates.empty())) {
        return CatalogEntries{std::move(pack->strings), std::move(pack->templates)};
    }
    // An empty object {} is accepted here as a catalogue without entries, so loadCatalogFromDisk
    // does not go on to the plain file of the same folder.
    if (std::optional<std::map<std::string, std::string>> flat = vornFlatStringMap(json)) {
        return CatalogEntries{std::move(*flat), {}};
    }
    return std::nullopt;
}

// Empty values are skipped, so an entry left blank in a higher folder does not hide the
// translation from a lower one. It is a template because texts and templates are merged into
// different map types. The values are moved out of `from`.
template <typename Map> void mergeNonEmpty(Map& into, std::map<std::string, std::string>& from) {
    for (auto& [key, value] : from) {
        if (!value.empty()) {
            into.insert_or_assign(key, std::move(value));
        }
    }
}

} // namespace

// The local static is initialised once, even when several threads call this first at the same
// time.
std::shared_ptr<const VornCatalogDecoder> VornCatalogDecoder::lzfse() {
    static const std::shared_ptr<const VornCatalogDecoder> decoder = std::make_shared<LZFSECatalogDecoder>();
    return decoder;
}

// MARK: Construction and folders

VornLocalizationStore::VornLocalizationStore(std::vector<fs::path> searchDirectories)
    : VornLocalizationStore(std::move(searchDirectories), Options{}) {}

VornLocalizationStore::VornLocalizationStore(std::vector<fs::path> searchDirectories, Options options)
    : m_options(std::move(options)), m_extraSearchDirectories(std::move(searchDirectories)) {
    // Replacing null here lets the reading code dereference the decoder without a check.
    if (!m_options.decoder) {
        m_options.decoder = VornCatalogDecoder::lzfse();
    }
}

VornLocalizationStore& VornLocalizationStore::shared() {
    static VornLocalizationStore store;
    return store;
}

fs::path VornLocalizationStore::sharedSuiteLocalizationsDirectory() {
    return VornPaths::tessarineDataFolder("Localizations");
}

fs::path VornLocalizationStore::customLanguagePacksDirectory() {
    return sharedSuiteLocalizationsDirectory() / "Custom";
}

std::vector<fs::path> VornLocalizationStore::standardDirectories() {
    std::vector<fs::path> folders;
    folders.push_back(customLanguagePacksDirectory());
    // Without the check for an empty result, the relative path "Localizations" would be searched
    // in the working directory.
    if (fs::path resources = VornPaths::resourcesFolder(); !resources.empty()) {
        folders.push_back(resources / "Localizations");
    }
    folders.push_back(sharedSuiteLocalizationsDirectory());
#ifdef SLATEHAVEN_DEV_LOCALIZATIONS_DIR
    // Development builds only: an installed program must not read a folder named after the
    // builder's checkout, which any local user could create and fill.
    folders.push_back(fs::path(SLATEHAVEN_DEV_LOCALIZATIONS_DIR));
#endif
    return folders;
}

// Takes m_mutex itself, and std::mutex is not recursive, so a caller must not already hold it. The
// registered folders are copied under the lock; m_options is read outside it and does not change
// after construction.
std::vector<fs::path> VornLocalizationStore::candidateDirectories() const {
    std::vector<fs::path> folders;
    {
        std::lock_guard lock(m_mutex);
        folders = m_extraSearchDirectories;
    }
    // A list that is set but empty is used as it stands and adds no folders; only an unset one
    // brings in the standard folders.
    std::vector<fs::path> base =
        m_options.baseDirectories ? *m_options.baseDirectories : standardDirectories();
    folders.insert(folders.end(), base.begin(), base.end());
    return folders;
}

void VornLocalizationStore::registerSearchDirectory(const fs::path& folder) {
    std::lock_guard lock(m_mutex);
    const fs::path wanted = comparable(folder);
    bool known = std::any_of(m_extraSearchDirectories.begin(), m_extraSearchDirectories.end(),
                             [&](const fs::path& existing) { return comparable(existing) == wanted; });
    if (!known) {
        // Inserting at the front gives the latest folder the highest priority: registering A and
        // then B yields B, A.
        m_extraSearchDirectories.insert(m_extraSearchDirectories.begin(), folder);
    }
    // Cleared even when the folder was already known, so registering it again also makes changed
    // files visible.
    m_loadedCatalogs.clear();
}

void VornLocalizationStore::reloadCatalogs() {
    std::lock_guard lock(m_mutex);
    // Catalogues already handed out stay valid, because their holders share ownership through the
    // shared_ptr.
    m_loadedCatalogs.clear();
}

// MARK: Catalogues

std::shared_ptr<const VornLocalizationStore::Catalog>
VornLocalizationStore::loadCatalogFromDisk(std::string_view code) const {
    StringMap strings;
    std::map<std::string, std::string> templates;
    std::vector<fs::path> folders = candidateDirectories();
    // Lowest priority first, so that higher folders overwrite their entries.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        // Within one folder only one file counts: the compressed one if it can be read, otherwise
        // the plain one. Files from different folders are merged. With folders A, B and the code
        // "de", B's file goes in first and then A's non-empty entries replace those with the same
        // key.
        for (const char* suffix : {".json.lzfse", ".json"}) {
            std::optional<CatalogEntries> entries =
                readCatalogFile(*folder / (std::string(code) + suffix), *m_options.decoder);
            if (entries) {
                mergeNonEmpty(strings, entries->strings);
                mergeNonEmpty(templates, entries->templates);
                break;
            }
        }
    }
    if (strings.empty() && templates.empty()) {
        // This aliasing constructor makes a pointer that is not null but owns nothing, so the
        // shared empty catalogue is never deleted through it. That object must outlive every
        // holder.
        return std::shared_ptr<const Catalog>(std::shared_ptr<const Catalog>{},
                                              &LoadedLanguageCatalog::empty());
    }
    return std::make_shared<const Catalog>(std::move(strings), templates);
}

std::shared_ptr<const VornLocalizationStore::Catalog>
VornLocalizationStore::catalog(VornLanguage language) const {
    const std::string_view code = rawValue(language);
    {
        // The lock's scope has to end before the load below, since loadCatalogFromDisk reaches
        // candidateDirectories, which locks the same mutex and would deadlock.
        std::lock_guard lock(m_mutex);
        // The map's transparent comparison accepts the string_view, so a cache hit does not build
        // a std::string.
        if (auto found = m_loadedCatalogs.find(code); found != m_loadedCatalogs.end()) {
            return found->second;
        }
    }
    // Loaded without the lock: two threads may both load; the later simply stores an equal catalogue.
    std::shared_ptr<const Catalog> loaded = loadCatalogFromDisk(code);
    std::lock_guard lock(m_mutex);
    // An empty result is cached too, so a language without files does not cause a new disk search
    // at each lookup.
    m_loadedCatalogs.insert_or_assign(std::string(code), loaded);
    return loaded;
}

void VornLocalizationStore::preloadIfNeeded(VornLanguage language) const {
    // For these two, resolve returns the call site's text before it reaches a catalogue.
    if (language == VornLanguage::en || language == VornLanguage::tr) {
        return;
    }
    catalog(language);
}

// MARK: Resolution

std::optional<std::string> VornLocalizationStore::lookupIn(VornLanguage language, std::string_view key,
                                                           std::string_view en) const {
    // Needs no null check, because a language without entries still gets a pointer to the empty
    // catalogue.
    return catalog(language)->lookup(key, en);
}

std::string VornLocalizationStore::resolve(std::string_view key, std::string_view en, std::string_view tr,
                                           VornLanguage language) const {
    {
        std::lock_guard lock(m_mutex);
        if (!m_customOverrides.empty()) {
            if (!key.empty()) {
                // An override with an empty value counts as absent. With "menu.file" set to "" and
                // "File" set to "Ablage", the key "menu.file" with the English text "File" falls
                // through to the second lookup and gives "Ablage".
                if (auto found = m_customOverrides.find(key);
                    found != m_customOverrides.end() && !found->second.empty()) {
                    return found->second;
                }
            }
            if (auto found = m_customOverrides.find(en);
                found != m_customOverrides.end() && !found->second.empty()) {
                return found->second;
            }
        }
    }
    if (language == VornLanguage::en) {
        return std::string(en);
    }
    if (language == VornLanguage::tr) {
        // A call site without Turkish text shows its English text in Turkish.
        return std::string(tr.empty() ? en : tr);
    }
    if (std::optional<std::string> hit = lookupIn(language, key, en)) {
        return std::move(*hit);
    }
    // Only one step is taken: the parent's own parent is not tried.
    if (std::optional<VornLanguage> parent = fallbackParent(language)) {
        if (std::optional<std::string> hit = lookupIn(*parent, key, en)) {
            return std::move(*hit);
        }
    }
    return std::string(en);
}

std::string VornLocalizationStore::string(std::string_view key, std::string_view en, std::string_view tr,
                                          VornLanguage language) const {
    return resolve(key, en, tr, language);
}

// MARK: Custom overrides

void VornLocalizationStore::loadJSONPack(const fs::path& file) {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(file, bytes, kMaxCatalogFileBytes)) {
        throw VornLocalizationError(VornLocalizationErrorCode::readFailed,
                                    "The language pack " + file.string() + " cannot be read.");
    }
    if (hasLZFSEExtension(file)) {
        std::string decoded;
        std::string reason;
        if (!m_options.decoder->decode(bytes, decoded, &reason)) {
            throw VornLocalizationError(VornLocalizationErrorCode::decompressionFailed,
                                        "The language pack " + file.string() + " cannot be decompressed" +
                                            (reason.empty() ? std::string(".") : ": " + reason + "."));
        }
        bytes = std::move(decoded);
    }
    const nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
    // Stays as the message when parsing fails; when the JSON is valid but fits neither form,
    // fromJSON overwrites it with its own reason.
    std::string reason = "it is not valid JSON";
    std::optional<std::map<std::string, std::string>> texts;
    if (!json.is_discarded()) {
        // The flat form is tried first here. A pack with a nested "strings" object cannot pass as
        // flat, since that value is not a string, so it reaches fromJSON. Only its strings become
        // overrides; its templates are dropped.
        texts = vornFlatStringMap(json);
        if (!texts) {
            if (std::optional<VornLocalizationPack> pack = VornLocalizationPack::fromJSON(json, &reason)) {
                texts = std::move(pack->strings);
            }
        }
    }
    if (!texts) {
        throw VornLocalizationError(VornLocalizationErrorCode::decodingFailed,
                                    "The language pack " + file.string() + " cannot be decoded: " + reason +
                                        ".");
    }
    StringMap overrides(std::make_move_iterator(texts->begin()), std::make_move_iterator(texts->end()));
    // Everything that can throw a VornLocalizationError is done by now, so a failed load leaves
    // the old overrides alone, and a concurrent resolve sees either the old set or the new one,
    // never a mixture.
    std::lock_guard lock(m_mutex);
    m_customOverrides = std::move(overrides);
}

void VornLocalizationStore::clearCustomPack() {
    std::lock_guard lock(m_mutex);
    m_customOverrides.clear();
}

// MARK: vornText

std::string vornText(std::string_view en, std::string_view tr, VornLanguage language) {
    return VornLocalizationStore::shared().resolve({}, en, tr, language);
}

std::string vornText(std::string_view en, std::string_view tr, std::string_view key, VornLanguage language) {
    return VornLocalizationStore::shared().resolve(key, en, tr, language);
}
