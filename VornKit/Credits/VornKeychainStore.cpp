/*
 * Stores, finds and removes secrets by (service, account) pair, in the keyring or in a fallback
 * file. Each operation first probes for a Secret Service, so the choice may change between calls.
 * save() writes to just one place, while load() and exists() turn to the file when the keyring
 * gives nothing, and remove() clears both. File access is serialized by one mutex.
 */
#include "VornKit/Credits/VornKeychainStore.h"

// Before any Qt header: GLib names struct members "signals", which Qt defines as a keyword.
#include <libsecret/secret.h>

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Foundation/VornPaths.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

namespace {

// Store, lookup, search and clear share this schema. Its name is matched along with the
// attributes, so changing either would hide items saved earlier. The null entry ends the attribute
// list.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "com.tessarine.VornKeychain",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorDeleter>;

// Held from reading the map to writing it back; otherwise two saves could start from the same map
// and the later write would drop the other's item.
std::mutex g_fileLock; // the fallback file is read and written whole

std::filesystem::path fallbackFile() {
    return VornPaths::tessarineDataFolder("Keychain/secrets.json");
}

// One member per pair; the key is the pair as a JSON array, so no separator can clash.
std::string fileKey(const std::string& service, const std::string& account) {
    return nlohmann::json::array({service, account}).dump();
}

std::map<std::string, std::string> fileItems() {
    // When no map can be read, as before the first save, the store counts as empty.
    return VornCreditsAccountFiles::readMap(fallbackFile()).value_or(std::map<std::string, std::string>{});
}

} // namespace

namespace VornKeychainStore {

bool usesFallbackFile() {
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    // Owns the error only to free it; the null service alone decides the answer.
    ErrorPointer error(raw);
    if (service == nullptr) {
        return true;
    }
    g_object_unref(service);
    return false;
}

void save(const std::string& secret, const std::string& service, const std::string& account) {
    if (usesFallbackFile()) {
        std::lock_guard lock(g_fileLock);
        auto items = fileItems();
        items[fileKey(service, account)] = secret;
        // The whole map is written again, so the other pairs must be in it, which is why it was
        // read just above.
        if (!VornCreditsAccountFiles::persistPrivateMap(items, fallbackFile())) {
            throw VornKeychainError(G_IO_ERROR_FAILED, "Could not write " + fallbackFile().string());
        }
        return;
    }
    // The label is for display in keyring tools; lookups go by the two attributes.
    const std::string label = service + " (" + account + ")";
    GError* raw = nullptr;
    // One call that replaces the item: a failed save leaves the old secret in place.
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &raw,
                               "service", service.c_str(), "account", account.c_str(), nullptr);
    ErrorPointer error(raw);
    if (error) {
        throw VornKeychainError(error->code, error->message != nullptr ? error->message : "");
    }
}

std::optional<std::string> load(const std::string& service, const std::string& account) {
    if (!usesFallbackFile()) {
        GError* raw = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &raw, "service", service.c_str(), "account",
                                                   account.c_str(), nullptr);
        ErrorPointer error(raw);
        if (found != nullptr) {
            // The copy must come before the free, because libsecret owns the buffer's memory.
            std::string secret(found);
            secret_password_free(found);
            return secret;
        }
    }
    // Reached without a service and also after a failed or empty keyring lookup, so an item saved
    // while no service answered is still found later.
    std::lock_guard lock(g_fileLock);
    const auto items = fileItems();
    const auto found = items.find(fileKey(service, account));
    return found != items.end() ? std::optional(found->second) : std::nullopt;
}

bool exists(const std::string& service, const std::string& account) {
    if (!usesFallbackFile()) {
        GError* raw = nullptr;
        // No SECRET_SEARCH_UNLOCK: locked items are found as they are, without a prompt.
        GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_NONE, nullptr, &raw, "service",
                                                   service.c_str(), "account", account.c_str(), nullptr);
        ErrorPointer error(raw);
        // Noted before the list is freed. A null list is simply an empty one, so freeing it needs
        // no check.
        const bool found = items != nullptr;
        g_list_free_full(items, g_object_unref);
        if (found) {
            return true;
        }
    }
    std::lock_guard lock(g_fileLock);
    return fileItems().contains(fileKey(service, account));
}

void remove(const std::string& service, const std::string& account) {
    if (!usesFallbackFile()) {
        GError* raw = nullptr;
        secret_password_clear_sync(schema(), nullptr, &raw, "service", service.c_str(), "account", account.c_str(),
                                   nullptr);
        ErrorPointer error(raw);
    }
    // The file is cleared even when the keyring answered; a copy left there would be returned by
    // the next load().
    std::lock_guard lock(g_fileLock);
    auto items = fileItems();
    // The file is rewritten only if the pair was in it, so removing an unknown pair leaves it
    // untouched.
    if (items.erase(fileKey(service, account)) > 0) {
        VornCreditsAccountFiles::persistPrivateMap(items, fallbackFile());
    }
}

} // namespace VornKeychainStore
