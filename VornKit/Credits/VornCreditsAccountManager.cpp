/*
 * Signs the user in to the credits gateway, keeps the token in private JSON files and makes the
 * account, budget and model calls that need it. Requests pass the address check in gatewayAddress,
 * and all but sign-out go through exchange, which turns the reply or a thrown error into the
 * returned future. Device sign-in polls for a token, while browser sign-in waits on a loopback
 * listener and redeems a code; both store the token with saveToken. Later calls read it back from
 * disk unless the caller supplies one. Replies are handled with the manager as context, so its
 * thread needs a running event loop.
 */
#include "VornKit/Credits/VornCreditsAccountManager.h"

#include "VornKit/Credits/VornCreditsAccountStore.h"
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Credits/VornLoopbackHTTP.h"
#include "VornKit/Credits/VornPKCECrypto.h"
#include "VornKit/Credits/VornURLOpener.h"
#include "VornKit/Foundation/VornAppIdentity.h"
#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornHttpSession.h"
#include "VornKit/Network/VornServiceHosts.h"
#include "VornKit/Runtime/VornFutures.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QUrlQuery>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>
#include <type_traits>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Passed as the size limit whenever an account file is read. A read that fails gives no map at
// all, not a partial one.
constexpr std::uintmax_t kAccountFileLimit = 1024 * 1024;

// Used for the text inside server errors. A body that is not valid UTF-8 becomes an empty string,
// so the error still carries the status but no broken text.
std::string bodyText(const QByteArray& body) {
    const std::string_view bytes(body.constData(), static_cast<std::size_t>(body.size()));
    return VornUTF8::isValid(bytes) ? std::string(bytes) : std::string();
}

bool is2xx(int status) {
    return status >= 200 && status <= 299;
}

// Meant to be called inside an exchange handler, where the throw becomes the failure of the
// returned future. deleteAppBudget uses it as its whole handler.
void expect2xx(const VornHttpResponse& response) {
    if (!is2xx(response.status)) {
        throw VornCreditsError::serverError(response.status, bodyText(response.body));
    }
}

// Only borrows the bytes, so the array must stay alive and unchanged while the view is in use. The
// handlers parse it while the response still exists.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray jsonBody(const json& value) {
    return QByteArray::fromStdString(VornJSON::write(value));
}

// A key of dots only would be a "." or ".." segment: Qt decodes %2E and removes dot segments
// before sending, so "/v1/app-budgets/.." would go out as "/v1/". Such a key is never sent.
bool isDotSegment(std::string_view key) {
    // An empty key also finds nothing and counts as dots. "..." is refused too, while ".a" passes.
    return key.find_first_not_of('.') == std::string_view::npos;
}

// One path segment: everything outside the unreserved and sub-delimiter characters, ":" and "@"
// is written as %XX.
std::string encodedPathSegment(std::string_view key) {
    // Neither "/" nor "%" is in this set. A key "a/b" becomes "a%2Fb" and stays one segment, and a
    // key that already contains "%2F" becomes "%252F", so it is not mistaken for a slash.
    static constexpr std::string_view kKept = "!$&'()*+,-.:;=@_~";
    std::string out;
    for (const char c : key) {
        // Plain char may be signed, and a negative value would give a wrong table index below. For
        // the byte C3, the first byte of "ü", the high half is 12 and the low half 3, which gives
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                  (byte >= '0' && byte <= '9');
        if (alphanumeric || kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// Keeps unset apart from set but empty: the first gives no value, the second an empty string. The
// constructor relies on that difference.
std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Makes each missing folder on the way 0700; existing ones keep their mode.
bool makeFolders(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    // Works upwards until it meets an existing folder, then creates the missing ones on the way
    // back down. The recursion stops with failure at a relative name without a parent, or at a
    // root, which is its own parent.
    if (!folder.has_parent_path() || folder.parent_path() == folder || !makeFolders(folder.parent_path())) {
        return false;
    }
    // mkdir also fails when another process has just made the folder, so an existing directory at
    // this point still counts as success.
    return ::mkdir(folder.c_str(), 0700) == 0 || fs::is_directory(folder, error);
}

// Lets a check made before any request fail through the same future as a network error, so callers
// handle errors in one place.
template <typename T> QFuture<T> failed(const std::exception_ptr& error) {
    return vornFailedFuture<T>(error);
}

template <typename T> QFuture<T> failed(const VornCreditsError& error) {
    return failed<T>(std::make_exception_ptr(error));
}

// The result points into the caller's text and must not outlive it. Removing the slashes lets a
// path be appended with exactly one slash, whether or not the base ended in one.
std::string_view withoutOuterSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return text;
}

// What a browser sign-in owns; closed in this order, each once.
struct SignInDescriptors {
    // -1 means not opened yet. close() can run in that state, for example when binding the
    // listener fails or when the wait ends before a browser has connected.
    int clientFD = -1;
    int listenFD = -1;
    // Shared with the pending wait and with the cancel watcher, so both can use it for as long as
    // they hold it.
    std::shared_ptr<VornLoopbackCancelSignal> signal = std::make_shared<VornLoopbackCancelSignal>();

    void close() {
        VornLoopbackHTTP::closeDescriptor(clientFD);
        VornLoopbackHTTP::closeDescriptor(listenFD);
        signal->closePipe();
    }
};

} // namespace

namespace VornCreditsAccountFiles {

// No value means the file could not be read or does not hold a flat map of strings. Callers treat
// that differently from an empty map: savedToken goes on to the next file and clearLocalToken
// leaves the file alone.
std::optional<std::map<std::string, std::string>> readMap(const fs::path& file) {
    std::string bytes;
    if (!VornAtomicFile::readRegularFile(file, bytes, kAccountFileLimit)) {
        return std::nullopt;
    }
    return parseMap(bytes);
}

std::optional<std::map<std::string, std::string>> parseMap(std::string_view bytes) {
    // With exceptions switched off, bad JSON gives a discarded value, which is not an object and
    // so fails the next check.
    const json parsed = json::parse(bytes, nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : parsed.items()) {
        // One value of another type rejects the whole map: {"a":"x","b":1} gives no value, not a
        // map with only "a".
        if (!value.is_string()) {
            return std::nullopt;
        }
        map[key] = value.get<std::string>();
    }
    return map;
}

bool persistPrivateMap(const std::map<std::string, std::string>& map, const fs::path& file) {
    if (!makeFolders(file.parent_path())) {
        return false;
    }
    // Started as an object on purpose. An empty map then writes {}, whereas a default JSON value
    // would write null, which parseMap refuses. This matters when clearLocalToken removes the last
    // entry.
    json object = json::object();
    for (const auto& [key, value] : map) {
        object[key] = value;
    }
    std::string text;
    try {
        // The text is complete before the file is touched, so a failure here leaves the stored
        // file as it was.
        text = VornJSON::write(object, {.pretty = true, .sortKeys = true});
    } catch (const std::invalid_argument&) {
        return false; // text that is not UTF-8 never reaches the file
    }
    return VornAtomicFile::writePrivate(file, text, VornAtomicFile::Links::writeThrough);
}

} // namespace VornCreditsAccountFiles

// Chooses the account files once, in this order: an explicit directory, the environment, then the
// default data folders. A legacy directory passed without an account directory has no effect.
VornCreditsAccountManager::VornCreditsAccountManager(std::optional<fs::path> accountDirectory,
                                                     std::optional<fs::path> legacyDirectory,
                                                     std::optional<std::string> gatewayURLOverride,
                                                     VornHttpSession& session, QObject* parent)
    : QObject(parent), m_gatewayURLOverride(std::move(gatewayURLOverride)), m_session(session) {
    if (accountDirectory) {
        m_primaryAccountFile = *accountDirectory / "account.json";
        if (legacyDirectory) {
            m_legacyAccountFile = *legacyDirectory / "account.json";
        }
        return;
    }
    std::optional<std::string> folder = environmentValue("TESSARINE_ACCOUNT_DIR");
    // The second variable is read only when the first is unset. A first variable that is set but
    // blank therefore skips the second and leads to the default folders.
    if (!folder) {
        folder = environmentValue("QUILLMARSH_ACCOUNT_DIR");
    }
    if (folder && !VornUTF8::trimmed(*folder).empty()) {
        m_primaryAccountFile = fs::path(*folder) / "account.json";
        // The legacy file stays unset here, so with a folder from the environment tokens are read
        // from and written to that folder alone.
        return;
    }
    m_primaryAccountFile = VornPaths::tessarineDataFolder("account.json");
    m_legacyAccountFile =
        VornPaths::dataHome() / std::string(VornServiceHosts::legacyAccountFolderName()) / "account.json";
}

VornCreditsAccountManager& VornCreditsAccountManager::shared() {
    // Created once, on first use, and owned by the application object, which deletes it on
    // destruction. Call this only while the application exists: before that the manager would have
    // no parent, and afterwards the pointer is no longer valid.
    static auto* manager = new VornCreditsAccountManager(std::nullopt, std::nullopt, std::nullopt,
                                                         VornHttpSession::shared(), QCoreApplication::instance());
    return *manager;
}

std::string VornCreditsAccountManager::defaultGatewayURL() {
    return std::string(VornServiceHosts::creditsGateway().builtIn);
}

std::string VornCreditsAccountManager::defaultPortalURL() {
    return std::string(VornServiceHosts::accountPortal().builtIn);
}

std::string VornCreditsAccountManager::defaultPortalHost() {
    return QUrl(QString::fromStdString(defaultPortalURL())).host().toStdString();
}

// Only works out the base address. Requests still have to pass the check in gatewayAddress, which
// looks at the complete URL.
std::string VornCreditsAccountManager::resolvedGatewayURL(const std::optional<std::string>& override) {
    return VornServiceHosts::resolvedBaseURL(VornServiceHosts::creditsGateway(), override,
                                             VornServiceHosts::InsecurePolicy::keep);
}

std::string VornCreditsAccountManager::currentAppName() {
    return VornAppIdentities::resolvedCurrentAppName(VornAppIdentityBundle::main(), "Tessarine");
}

// For the app name Tessarine and version 1.0.0 this gives "Tessarine/1.0.0 Linux". Account
// requests send it as a header, and browser sign-in sends it as the client.
std::string VornCreditsAccountManager::currentAppHeader() {
    return currentAppName() + "/" + VornAppVersion::current("1.0.0", "100").shortVersion + " Linux";
}

// Gives no value when the finished address is not permitted, so callers must check before opening
// it. Turkish has its own path; other languages get the English page.
std::optional<QUrl> VornCreditsAccountManager::budgetsURL(std::string_view portalBase, VornLanguage language) {
    const std::string text = std::string(withoutOuterSlashes(portalBase)) + (language == VornLanguage::tr ? "/kullanim" : "/en/usage");
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!VornServiceHosts::isPermittedServiceURL(url)) {
        return std::nullopt;
    }
    return url;
}

// The gateway address is part of the key, so one file can hold tokens for several gateways. A
// token saved for one gateway is not found, and so not sent, after switching to another.
std::string VornCreditsAccountManager::tokenKey() const {
    return "account-token " + resolvedGatewayURL(m_gatewayURLOverride);
}

std::optional<std::string> VornCreditsAccountManager::savedToken() const {
    const std::string key = tokenKey();
    // The primary file comes first and wins. Wrapping its path in an optional gives both list
    // entries the same type, as the legacy file may be absent.
    for (const std::optional<fs::path>& file : {std::optional(m_primaryAccountFile), m_legacyAccountFile}) {
        if (!file) {
            continue;
        }
        const auto map = VornCreditsAccountFiles::readMap(*file);
        if (!map) {
            continue;
        }
        const auto found = map->find(key);
        if (found != map->end()) {
            const std::string_view token = VornUTF8::trimmed(found->second);
            // A blank token counts as missing, so the search goes on to the legacy file instead of
            // returning an empty string.
            if (!token.empty()) {
                return std::string(token);
            }
        }
    }
    return std::nullopt;
}

void VornCreditsAccountManager::saveToken(std::string_view token) {
    const std::string_view trimmed = VornUTF8::trimmed(token);
    // A blank token is ignored and does not overwrite one that is already stored.
    if (trimmed.empty()) {
        return;
    }
    const std::string key = tokenKey();
    for (const std::optional<fs::path>& file : {std::optional(m_primaryAccountFile), m_legacyAccountFile}) {
        if (file) {
            // The file is read again before writing so that entries for other gateways survive;
            // only this gateway's key changes. A file that does not exist yet starts from an empty
            // map.
            auto map = VornCreditsAccountFiles::readMap(*file).value_or(Map{});
            map[key] = std::string(trimmed);
            VornCreditsAccountFiles::persistPrivateMap(map, *file);
        }
    }
}

// Both files have to be cleared. A copy left in the legacy file would be found by savedToken, and
// the user would still appear signed in.
void VornCreditsAccountManager::clearLocalToken() {
    const std::string key = tokenKey();
    for (const std::optional<fs::path>& file : {std::optional(m_primaryAccountFile), m_legacyAccountFile}) {
        if (!file) {
            continue;
        }
        auto map = VornCreditsAccountFiles::readMap(*file);
        // A file without this key, or one that cannot be read as a map, is not rewritten.
        if (map && map->erase(key) > 0) {
            VornCreditsAccountFiles::persistPrivateMap(*map, *file);
        }
    }
}

// The path must start with a slash and already be percent-encoded, because the text is parsed as
// an encoded URL. That keeps "%2F" inside a segment instead of making it a separator. Most callers
// turn a missing value into invalidGatewayURL; signOut just clears the local token.
std::optional<QUrl> VornCreditsAccountManager::gatewayAddress(std::string_view encodedPath) const {
    const std::string text = resolvedGatewayURL(m_gatewayURLOverride) + std::string(encodedPath);
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(text), QUrl::StrictMode);
    if (!VornServiceHosts::isPermittedServiceURL(url)) {
        return std::nullopt;
    }
    return url;
}

std::optional<std::string> VornCreditsAccountManager::tokenFor(const std::optional<std::string>& tokenOverride) const {
    // An override is used exactly as given, even when empty, and the files are not read. Without
    // one, the token is looked up on disk at every call.
    if (tokenOverride) {
        return tokenOverride;
    }
    return savedToken();
}

// Builds a request without a body. A caller that sends one, such as saveAppBudget, adds the
// content type and the body itself.
VornHttpRequest VornCreditsAccountManager::accountRequest(const QUrl& url, const std::string& token,
                                                          const char* method, int timeoutSeconds) const {
    VornHttpRequest request;
    request.method = method;
    request.url = url;
    request.headers.emplace_back("Authorization", QByteArray::fromStdString("Bearer " + token));
    request.headers.emplace_back("X-Tessaro-App", QByteArray::fromStdString(currentAppHeader()));
    request.idleTimeout = std::chrono::seconds(timeoutSeconds);
    return request;
}

// Sends a request and converts its reply with the handler. Whatever the handler throws becomes the
// future's exception, so handlers can simply throw on a bad status or body. needsAccount decides
// only how a 401 is reported.
template <typename T>
QFuture<T> VornCreditsAccountManager::exchange(const VornHttpRequest& request, bool needsAccount,
                                               std::function<T(const VornHttpResponse&)> handle) {
    // QPromise can be moved but not copied, and both the reply and the cancel continuation need
    // it, hence the shared pointer.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    m_session.send(request)
        .then(this,
              [promise, needsAccount, handle = std::move(handle)](QFuture<VornHttpResponse> reply) {
                  try {
                      // The continuation takes the future, not its value, so it also runs after a
                      // failed send. result() then rethrows the network error into the catch
                      // below.
                      const VornHttpResponse response = reply.result();
                      if (response.status <= 0) {
                          throw VornCreditsError::serverError(0, "No HTTP response");
                      }
                      // For account calls a 401 means the token was refused. Sign-in calls pass
                      // false, so their handler sees the 401 together with its body.
                      if (needsAccount && response.status == 401) {
                          throw VornCreditsError::unauthorized();
                      }
                      if constexpr (std::is_void_v<T>) {
                          handle(response);
                      } else {
                          promise->addResult(handle(response));
                      }
                  } catch (...) {
                      promise->setException(std::current_exception());
                  }
                  // Must come after the result or the exception, because a finished promise
                  // ignores both.
                  promise->finish();
              })
        .onCanceled(this, [promise] {
            // A cancelled send skips the continuation above, so the cancellation is passed on here
            // and the caller's future still ends.
            promise->future().cancel();
            promise->finish();
        });
    return future;
}

// For the sign-in calls, which run before a token exists: neither the authorization nor the app
// header is added.
static VornHttpRequest jsonPost(const QUrl& url, const json& body, int timeoutSeconds) {
    VornHttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = jsonBody(body);
    request.idleTimeout = std::chrono::seconds(timeoutSeconds);
    return request;
}

// First step of device sign-in. The decoded reply starts the flow; pollDeviceSignIn then asks with
// the device code until the user has decided.
QFuture<VornDeviceSignInStart> VornCreditsAccountManager::startDeviceSignIn(const std::string& clientName) {
    const std::optional<QUrl> url = gatewayAddress("/v1/device/code");
    if (!url) {
        return failed<VornDeviceSignInStart>(VornCreditsError::invalidGatewayURL());
    }
    return exchange<VornDeviceSignInStart>(jsonPost(*url, json{{"client", clientName + " Linux"}}, 15), false,
                                           [](const VornHttpResponse& response) {
                                               expect2xx(response);
                                               return VornCreditsWire::decodeDeviceSignInStart(view(response.body));
                                           });
}

// Asks once; repeating and waiting are up to the caller. Pending, slow down, denied and expired
// come back as normal results, so the future fails only for other replies or a failed request.
QFuture<VornDevicePollResult> VornCreditsAccountManager::pollDeviceSignIn(const std::string& deviceCode) {
    const std::optional<QUrl> url = gatewayAddress("/v1/device/token");
    if (!url) {
        return failed<VornDevicePollResult>(VornCreditsError::invalidGatewayURL());
    }
    return exchange<VornDevicePollResult>(
        jsonPost(*url, json{{"device_code", deviceCode}}, 15), false, [this](const VornHttpResponse& response) {
            // A body that is not a JSON object is replaced by an empty one. Both lookups below
            // then find nothing, and the reply ends as a server error with its status.
            json object = json::parse(view(response.body), nullptr, false);
            if (!object.is_object()) {
                object = json::object();
            }
            const auto token = object.find("access_token");
            // A token counts only in a successful reply and only when it is a string that is not
            // empty. It is stored before the approval is reported, so the caller can make account
            // calls at once.
            if (is2xx(response.status) && token != object.end() && token->is_string() &&
                !token->get_ref<const std::string&>().empty()) {
                saveToken(token->get_ref<const std::string&>());
                return VornDevicePollResult::approved(token->get<std::string>());
            }
            using Kind = VornDevicePollResult::Kind;
            const auto error = object.find("error");
            // The error code is read whatever the status is, because a gateway may send "still
            // waiting" with an error status.
            if (error != object.end() && error->is_string()) {
                const std::string& code = error->get_ref<const std::string&>();
                if (code == "authorization_pending") {
                    return VornDevicePollResult{Kind::pending, {}};
                }
                if (code == "slow_down") {
                    return VornDevicePollResult{Kind::slowDown, {}};
                }
                if (code == "access_denied") {
                    return VornDevicePollResult{Kind::denied, {}};
                }
                if (code == "expired_token" || code == "invalid_grant") {
                    return VornDevicePollResult{Kind::expired, {}};
                }
            }
            throw VornCreditsError::serverError(response.status, bodyText(response.body));
        });
}

// Last step of browser sign-in. The verifier must be the one whose hash went into the connect
// address, since the gateway is given it along with the code.
QFuture<std::string> VornCreditsAccountManager::redeemConnectCode(const std::string& code,
                                                                  const std::string& codeVerifier) {
    const std::optional<QUrl> url = gatewayAddress("/v1/connect/token");
    if (!url) {
        return failed<std::string>(VornCreditsError::invalidGatewayURL());
    }
    return exchange<std::string>(
        jsonPost(*url, json{{"code", code}, {"code_verifier", codeVerifier}}, 15), false,
        [this](const VornHttpResponse& response) {
            expect2xx(response);
            const json object = json::parse(view(response.body), nullptr, false);
            if (object.is_object()) {
                const auto token = object.find("access_token");
                if (token != object.end() && token->is_string() && !token->get_ref<const std::string&>().empty()) {
                    saveToken(token->get_ref<const std::string&>());
                    return token->get<std::string>();
                }
            }
            // A successful status without a usable token also ends here, so the error can carry a
            // status such as 200.
            throw VornCreditsError::serverError(response.status, bodyText(response.body));
        });
}

QFuture<VornCreditAccountProfile> VornCreditsAccountManager::fetchProfile(
    const std::optional<std::string>& tokenOverride) {
    // The token is checked before the address, so a user who is not signed in gets notSignedIn
    // even when the gateway address is bad. No request is sent in either case.
    const std::optional<std::string> token = tokenFor(tokenOverride);
    if (!token) {
        return failed<VornCreditAccountProfile>(VornCreditsError::notSignedIn());
    }
    const std::optional<QUrl> url = gatewayAddress("/v1/me");
    if (!url) {
        return failed<VornCreditAccountProfile>(VornCreditsError::invalidGatewayURL());
    }
    return exchange<VornCreditAccountProfile>(accountRequest(*url, *token, "GET", 12), true,
                                              [](const VornHttpResponse& response) {
                                                  expect2xx(response);
                                                  return VornCreditsWire::decodeProfile(view(response.body));
                                              });
}

// Sets the limits for one app and returns the resulting status if the reply contains one. Daily
// and monthly limits are sent every time, and a missing one goes out as null, so a caller changing
// just one must pass the other as well.
QFuture<std::optional<VornAppBudgetStatus>> VornCreditsAccountManager::saveAppBudget(
    const std::string& app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
    std::optional<double> lowBalanceThresholdCredits, const std::optional<std::string>& tokenOverride) {
    using Result = std::optional<VornAppBudgetStatus>;
    const std::optional<std::string> token = tokenFor(tokenOverride);
    if (!token) {
        return failed<Result>(VornCreditsError::notSignedIn());
    }
    // The key travels in the JSON body, not in the path, so it needs no escaping and dots alone
    // are acceptable here, unlike in deleteAppBudget.
    const std::string key(VornUTF8::trimmed(app));
    if (key.empty()) {
        return failed<Result>(VornCreditsError::serverError(400, "Missing app identifier."));
    }
    const std::optional<QUrl> url = gatewayAddress("/v1/app-budgets");
    if (!url) {
        return failed<Result>(VornCreditsError::invalidGatewayURL());
    }
    // A cap of 0 or below (or none) asks the gateway to remove it; so does a figure that is not finite.
    const auto capOrNull = [](std::optional<double> value) {
        // 25 is sent as 25, while 0, -3, NaN and no value all become null. JSON has no way to
        // write NaN or infinity.
        return value && std::isfinite(*value) && *value > 0 ? json(*value) : json(nullptr);
    };
    json body{{"app", key},
              {"daily_limit_credits", capOrNull(dailyLimitCredits)},
              {"monthly_limit_credits", capOrNull(monthlyLimitCredits)}};
    // Unlike the two limits, a missing threshold is left out of the body altogether. Passing 0
    // still sends null.
    if (lowBalanceThresholdCredits) {
        body["low_balance_threshold_credits"] = capOrNull(lowBalanceThresholdCredits);
    }
    VornHttpRequest request = accountRequest(*url, *token, "PUT", 15);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = jsonBody(body);
    return exchange<Result>(request, true, [](const VornHttpResponse& response) -> Result {
        expect2xx(response);
        const json object = json::parse(view(response.body), nullptr, false);
        // The status may be the whole reply or sit one level down, so a decoding error here only
        // means trying the nested form.
        try {
            return VornCreditsWire::appBudgetStatusFrom(object);
        } catch (const VornCreditsDecodingError&) {
        }
        if (object.is_object()) {
            // "budget" is preferred whenever it is present. "app_budget" is looked up only if that
            // key is absent, not if its value turns out to be unreadable.
            const auto nested = object.contains("budget") ? object.find("budget") : object.find("app_budget");
            if (nested != object.end() && nested->is_object()) {
                try {
                    return VornCreditsWire::appBudgetStatusFrom(*nested);
                } catch (const VornCreditsDecodingError&) {
                }
            }
        }
        // The gateway accepted the change but sent no readable status. That is a success without a
        // value, not a failure.
        return std::nullopt;
    });
}

QFuture<void> VornCreditsAccountManager::deleteAppBudget(const std::string& app,
                                                         const std::optional<std::string>& tokenOverride) {
    const std::optional<std::string> token = tokenFor(tokenOverride);
    if (!token) {
        return failed<void>(VornCreditsError::notSignedIn());
    }
    const std::string key(VornUTF8::trimmed(app));
    // Here the key becomes part of the path. An empty key would address the whole collection
    // instead of one app, so it is refused along with keys made of dots.
    if (key.empty() || isDotSegment(key)) {
        return failed<void>(VornCreditsError::serverError(400, "Missing app identifier."));
    }
    const std::optional<QUrl> url = gatewayAddress("/v1/app-budgets/" + encodedPathSegment(key));
    if (!url) {
        return failed<void>(VornCreditsError::invalidGatewayURL());
    }
    // Only the status matters; the body of a successful reply is ignored.
    return exchange<void>(accountRequest(*url, *token, "DELETE", 15), true, expect2xx);
}

QFuture<VornGatewayAIModelsResponse> VornCreditsAccountManager::fetchAvailableAIProviders(
    const std::optional<std::string>& tokenOverride) {
    const std::optional<std::string> token = tokenFor(tokenOverride);
    if (!token) {
        return failed<VornGatewayAIModelsResponse>(VornCreditsError::notSignedIn());
    }
    const std::optional<QUrl> url = gatewayAddress("/v1/ai/models");
    if (!url) {
        return failed<VornGatewayAIModelsResponse>(VornCreditsError::invalidGatewayURL());
    }
    // Passing true makes a 401 arrive as unauthorized, as with the other account calls.
    return exchange<VornGatewayAIModelsResponse>(accountRequest(*url, *token, "GET", 12), true,
                                                 [](const VornHttpResponse& response) {
                                                     expect2xx(response);
                                                     return VornCreditsWire::decodeAIModels(view(response.body));
                                                 });
}

// The returned future finishes normally whether or not the gateway could be told. The token is
// read first because the request needs it and it is about to be erased.
QFuture<void> VornCreditsAccountManager::signOut() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const std::optional<std::string> token = savedToken();
    const std::optional<QUrl> url = gatewayAddress("/v1/logout");
    // Without a token or a permitted address there is nothing to send, so the local entry is
    // cleared and the future is already finished on return.
    if (!token || !url) {
        clearLocalToken();
        promise->finish();
        return future;
    }
    // The reply and any failure are ignored; the local token goes in every case.
    m_session.send(accountRequest(*url, *token, "POST", 8)).then(this, [this, promise](QFuture<VornHttpResponse>) {
        // Runs only after the request has ended, so until then savedToken still finds the token.
        clearLocalToken();
        promise->finish();
    }).onCanceled(this, [this, promise] {
        clearLocalToken();
        promise->finish();
    });
    return future;
}

// Signs in through the browser: listens on a loopback port, opens the portal page with a hash of a
// secret, waits for the redirect and swaps the code for a token. The steps after opening the page
// run later as continuations, and every path ends by closing the descriptors.
QFuture<std::string> VornCreditsAccountManager::startOneClickSignIn(const std::string& portalBase,
                                                                    double timeoutSeconds, bool openBrowser,
                                                                    bool syncSharedStore,
                                                                    ConnectURLHandler onConnectURLReady) {
    // The verifier stays in this process until the code is redeemed; only its hash goes into the
    // browser address. A code seen on its way through the browser is therefore not enough to
    // obtain the token.
    const std::string verifier = VornPKCECrypto::randomBase64URL(32);
    const std::string challenge = VornPKCECrypto::sha256Base64URL(verifier);
    // Sent along with the address and handed to the callback wait, which ties the redirect to this
    // sign-in attempt.
    const std::string state = VornPKCECrypto::randomBase64URL(16);
    auto owned = std::make_shared<SignInDescriptors>();
    VornLoopbackListener listener;
    try {
        // Bound before the address is built, because the redirect needs the port number and the
        // browser must find a listener when it returns.
        listener = VornLoopbackHTTP::bindEphemeralLoopback();
    } catch (...) {
        owned->close();
        return failed<std::string>(std::current_exception());
    }
    owned->listenFD = listener.fd;

    QUrl connect(QString::fromStdString(std::string(withoutOuterSlashes(portalBase)) + "/baglan"), QUrl::StrictMode);
    if (!VornServiceHosts::isPermittedServiceURL(connect)) {
        // The listener is already open here, so it has to be closed by hand; the finish helper
        // does not exist yet.
        owned->close();
        return failed<std::string>(VornCreditsError::invalidGatewayURL());
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:%1").arg(listener.port));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromStdString(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), QString::fromStdString(state));
    query.addQueryItem(QStringLiteral("client"), QString::fromStdString(currentAppHeader()));
    connect.setQuery(query);
    // Called before this function returns and before the browser opens, so a caller with
    // openBrowser off can still show the address.
    if (onConnectURLReady) {
        onConnectURLReady(connect);
    }
    if (openBrowser) {
        VornURLOpener::shared().openPermitted(connect);
    }

    auto promise = std::make_shared<QPromise<std::string>>();
    promise->start();
    QFuture<std::string> result = promise->future();
    // Turns a cancel of the returned future into the signal that the loopback wait listens to. The
    // watcher deletes itself once the future has finished.
    auto* watcher = new QFutureWatcher<std::string>(this);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, this, [owned] { owned->signal->fire(); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    // Attached after the connections, so a cancel or finish cannot slip past before the slots are
    // in place.
    watcher->setFuture(result);

    // The single way out once the wait has started. Descriptors are closed before the future
    // finishes, so a browser page has to be written before this is called.
    const auto finish = [owned, promise](std::exception_ptr error, const std::string& token) {
        owned->close();
        if (error) {
            promise->setException(error);
        } else {
            promise->addResult(token);
        }
        promise->finish();
    };
    VornLoopbackHTTP::awaitCallback(listener.fd, state, timeoutSeconds, owned->signal)
        .then(this, [this, owned, promise, verifier, syncSharedStore, finish](QFuture<VornLoopbackCallbackHit> wait) {
            VornLoopbackCallbackHit hit;
            try {
                // Rethrows a failed wait. No client descriptor has been taken over at this point,
                // so finishing closes just the listener and the signal.
                hit = wait.result();
            } catch (...) {
                finish(std::current_exception(), {});
                return;
            }
            // Recorded before anything else can go wrong, so finish closes the browser connection
            // on every later path.
            owned->clientFD = hit.clientFD;
            // The caller may have cancelled just as the browser connected; the code is then not
            // redeemed. An already cancelled promise ignores the exception, so the caller sees the
            // cancel, but the descriptors are still closed.
            if (promise->future().isCanceled()) {
                finish(std::make_exception_ptr(VornCreditsError::signInCancelled()), {});
                return;
            }
            const VornLanguage language = VornLanguages::current();
            redeemConnectCode(hit.code, verifier)
                .then(this, [this, owned, language, syncSharedStore, finish](QFuture<std::string> redemption) {
                    std::string token;
                    try {
                        token = redemption.result();
                    } catch (...) {
                        // The browser is still waiting on this connection, so it gets its page
                        // before finish closes the descriptor.
                        VornLoopbackHTTP::writeRawResponse(owned->clientFD, VornLoopbackPages::codeRefused(language));
                        finish(std::current_exception(), {});
                        return;
                    }
                    // By now redeemConnectCode has stored the token, so the page can report
                    // success before the shared store is refreshed.
                    VornLoopbackHTTP::writeRawResponse(owned->clientFD, VornLoopbackPages::connected(language));
                    if (!syncSharedStore) {
                        finish(nullptr, token);
                        return;
                    }
                    // The token is handed over only after the refresh, so the caller does not get
                    // it while the shared store is still loading the account.
                    VornCreditsAccountStore::shared().refresh().then(this, [finish, token] { finish(nullptr, token); });
                })
                .onCanceled(this, [finish] {
                    // A cancelled redemption skips the continuation above. Without this handler
                    // the descriptors would stay open and the caller would get no signInCancelled
                    // error.
                    finish(std::make_exception_ptr(VornCreditsError::signInCancelled()), {});
                });
        });
    return result;
}
