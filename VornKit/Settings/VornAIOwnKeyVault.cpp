/*
 * Turns an address into an origin and uses that origin as the item name under which one key is
 * held in the keychain store. Saving, looking up and loading first pass through permittedOrigin,
 * so an address that VornServiceHosts rejects gets no key. Clearing asks just for a web origin, so
 * it still works for an address the other calls refuse. The object holds no state of its own; what
 * lasts lives in the store.
 */
#include "VornKit/Settings/VornAIOwnKeyVault.h"

#include "VornKit/Credits/VornKeychainStore.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornServiceHosts.h"

#include <QUrl>

namespace {

// Strict mode makes a malformed address an invalid URL instead of a silently corrected one.
QUrl parsed(std::string_view text) {
    return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed(), QUrl::StrictMode);
}

bool isHTTP(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The origin of a key that may be used there: https anywhere, http only on this computer.
std::optional<std::string> permittedOrigin(std::string_view address) {
    const QUrl url = parsed(address);
    if (!VornServiceHosts::isPermittedServiceURL(url)) {
        return std::nullopt;
    }
    return VornAIOwnKeyVault::origin(address);
}

} // namespace

std::optional<std::string> VornAIOwnKeyVault::origin(std::string_view address) {
    const QUrl url = parsed(address);
    if (!url.isValid() || url.host().isEmpty() || !isHTTP(url)) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    QUrl result;
    result.setScheme(scheme);
    result.setHost(url.host().toLower());
    if (url.port(defaultPort) != defaultPort) {
        result.setPort(url.port());
    }
    return result.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> VornAIOwnKeyVault::save(const std::string& key, std::string_view endpoint,
                                                   VornLanguage language) const {
    // Checked apart from the permission below, so that a non-web address and an unencrypted one
    // get different reasons.
    const std::optional<std::string> where = origin(endpoint);
    if (!where) {
        return vornText("the endpoint is not a web address", "uç nokta bir web adresi değil", language);
    }
    if (!permittedOrigin(endpoint)) {
        return vornText(*where + " would receive the key unencrypted; use an https endpoint",
                        *where + " anahtarı şifresiz alırdı; https uç noktası kullanın", language);
    }
    if (key.empty()) {
        return vornText("the key is empty", "anahtar boş", language);
    }
    try {
        VornKeychainStore::save(key, std::string(service), *where);
    } catch (const VornKeychainError& error) {
        // The caller needs a non-empty reason, since none means success.
        return error.message().empty() ? vornText("the keyring refused it", "anahtarlık reddetti", language)
                                        : error.message();
    }
    return std::nullopt;
}

std::optional<std::string> VornAIOwnKeyVault::clear(std::string_view endpoint, VornLanguage language) const {
    const std::optional<std::string> where = origin(endpoint);
    if (!where) {
        return vornText("the endpoint is not a web address", "uç nokta bir web adresi değil", language);
    }
    VornKeychainStore::remove(std::string(service), *where);
    // Success is judged by what the store still holds afterwards, not by the removal call.
    if (VornKeychainStore::exists(std::string(service), *where)) {
        return vornText("the keyring still holds it", "anahtarlık onu hâlâ tutuyor", language);
    }
    return std::nullopt;
}

bool VornAIOwnKeyVault::hasKey(std::string_view endpoint) const {
    const std::optional<std::string> where = permittedOrigin(endpoint);
    return where && VornKeychainStore::exists(std::string(service), *where);
}

// The origin is worked out again from the request's URL, so a request to another host, scheme or
// port looks up a different item.
std::optional<std::string> VornAIOwnKeyVault::keyFor(std::string_view requestURL) const {
    const std::optional<std::string> where = permittedOrigin(requestURL);
    if (!where) {
        return std::nullopt;
    }
    return VornKeychainStore::load(std::string(service), *where);
}

bool VornAIOwnKeyVault::usesFallbackFile() const {
    return VornKeychainStore::usesFallbackFile();
}
