#pragma once
// Text lookup for every user-visible string. English and Turkish come from the call site; the
// other languages come from catalogue files ("<code>.json.lzfse", "<code>.json") found in an ordered
// list of folders and merged, higher folders winning. Custom overrides loaded from one file sit
// above everything, in every language. A store may be used from any thread.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Localization/VornLanguageCatalog.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// Turns the bytes of a compressed catalogue ("<code>.json.lzfse") into JSON text.
class VornCatalogDecoder {
public:
    virtual ~VornCatalogDecoder() = default;
    /// True with the decoded bytes in `output`; false (with a reason in `error`) when undecodable.
    virtual bool decode(std::string_view input, std::string& output, std::string* error) const = 0;

    /// The LZFSE decoder of VornKit/Localization/VornLZFSE.h.
    static std::shared_ptr<const VornCatalogDecoder> lzfse();
};

/// Why loadJSONPack failed.
enum class VornLocalizationErrorCode { readFailed, decompressionFailed, decodingFailed };

class VornLocalizationError : public std::runtime_error {
public:
    VornLocalizationError(VornLocalizationErrorCode code, const std::string& description)
        : std::runtime_error(description), m_code(code) {}
    VornLocalizationErrorCode code() const { return m_code; }

private:
    VornLocalizationErrorCode m_code;
};

class VornLocalizationStore {
public:
    using Catalog = VornLocalizationInternal::LoadedLanguageCatalog;

    /// How a store finds and reads its catalogues beyond the registered folders.
    struct Options {
        /// Decoder for ".lzfse" files; null means LZFSE.
        std::shared_ptr<const VornCatalogDecoder> decoder;
        /// The folders below the registered ones, highest priority first; empty optional means
        /// `standardDirectories()`, computed afresh at each load.
        std::optional<std::vector<std::filesystem::path>> baseDirectories;
    };

    /// A store whose registered folders start as `searchDirectories` (first = highest priority).
    explicit VornLocalizationStore(std::vector<std::filesystem::path> searchDirectories = {});
    VornLocalizationStore(std::vector<std::filesystem::path> searchDirectories, Options options);
    VornLocalizationStore(const VornLocalizationStore&) = delete;
    VornLocalizationStore& operator=(const VornLocalizationStore&) = delete;

    /// The process's store behind vornText: no registered folders, the standard ones below.
    static VornLocalizationStore& shared();

    /// The text for `key` (required) in `language`; same resolution as `resolve`.
    std::string string(std::string_view key, std::string_view en, std::string_view tr,
                       VornLanguage language) const;
    /// Overrides by key then English text; English or Turkish from the arguments; else the
    /// language's catalogue, its fallback parent's, and finally `en`. An empty `key` means none.
    /// Never fails.
    std::string resolve(std::string_view key, std::string_view en, std::string_view tr,
                        VornLanguage language) const;

    /// Loads and caches the language's catalogue now; nothing for English and Turkish.
    void preloadIfNeeded(VornLanguage language) const;
    /// Adds a folder of highest priority (kept in place when already registered); clears the cache.
    void registerSearchDirectory(const std::filesystem::path& folder);
    /// Replaces the custom overrides with the texts of a flat JSON object or a pack's "strings"
    /// (".lzfse" files are decompressed first). Throws VornLocalizationError and then keeps the old ones.
    void loadJSONPack(const std::filesystem::path& file);
    /// Removes every custom override.
    void clearCustomPack();
    /// Forgets every loaded catalogue; files are read again on next use.
    void reloadCatalogs();

    /// Every folder searched, highest priority first: the registered ones, then the base ones.
    std::vector<std::filesystem::path> candidateDirectories() const;
    /// The language's merged catalogue, from the cache or loaded now.
    std::shared_ptr<const Catalog> catalog(VornLanguage language) const;

    /// $XDG_DATA_HOME/Tessarine/Localizations: catalogues shared by the suite's apps.
    static std::filesystem::path sharedSuiteLocalizationsDirectory();
    /// Its "Custom" subfolder, for language packs the user adds; ranks above the bundled catalogues.
    static std::filesystem::path customLanguagePacksDirectory();
    /// The folders every store searches below its registered ones: Custom, the bundled
    /// share/slatehaven/Localizations, the shared folder, and in development builds the source tree's.
    static std::vector<std::filesystem::path> standardDirectories();

private:
    std::shared_ptr<const Catalog> loadCatalogFromDisk(std::string_view code) const;
    std::optional<std::string> lookupIn(VornLanguage language, std::string_view key,
                                        std::string_view en) const;

    Options m_options;
    mutable std::mutex m_mutex; // guards the three members below; never held while reading files
    VornLocalizationInternal::StringMap m_customOverrides;
    mutable std::map<std::string, std::shared_ptr<const Catalog>, std::less<>> m_loadedCatalogs;
    std::vector<std::filesystem::path> m_extraSearchDirectories;
};

/// The text of a call site's English and Turkish pair in `language` (by default the current one).
std::string vornText(std::string_view en, std::string_view tr,
                     VornLanguage language = VornLanguages::current());
/// The same, looked up by `key` before the English text in overrides and catalogues.
std::string vornText(std::string_view en, std::string_view tr, std::string_view key,
                     VornLanguage language = VornLanguages::current());
