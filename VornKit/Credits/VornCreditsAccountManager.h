#pragma once
// The credits account's local state and every exchange with the makers' gateway. The token lives
// in a private JSON file (account.json, 0600 in a 0700 folder) keyed by the gateway base, so each
// gateway has its own. A main-thread QObject: requests return futures that fail with
// VornCreditsError, VornCreditsDecodingError or VornTransportError; file operations are
// synchronous and never interleave.

#include "VornKit/Credits/VornCreditsWire.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class VornHttpSession;
struct VornHttpRequest;
struct VornHttpResponse;

class VornCreditsAccountManager final : public QObject {
    Q_OBJECT
public:
    /// "com.tessarine.creditsGatewayURL".
    static constexpr std::string_view gatewayURLDefaultsKey = "com.tessarine.creditsGatewayURL";

    /// With no account folder the files come from the environment or the data folder.
    VornCreditsAccountManager(std::optional<std::filesystem::path> accountDirectory,
                              std::optional<std::filesystem::path> legacyDirectory,
                              std::optional<std::string> gatewayURLOverride, VornHttpSession& session,
                              QObject* parent = nullptr);

    /// The process's manager: no folders, no override, the shared session.
    static VornCreditsAccountManager& shared();

    static std::string defaultGatewayURL();
    static std::string defaultPortalURL();
    /// The host of the built-in portal address, as the sign-in texts name it.
    static std::string defaultPortalHost();
    /// What every connection code the portal hands out begins with.
    static constexpr std::string_view connectionCodePrefix = "tsr_";
    /// The override, TESSARINE_API_URL or the defaults key (first not blank), trimmed and without
    /// "/" at either end; else the built-in base. Read afresh on every call.
    static std::string resolvedGatewayURL(const std::optional<std::string>& override = std::nullopt);
    /// "<app name>/<short version> Linux", the X-Tessaro-App header.
    static std::string currentAppHeader();
    /// The app name the header, budgets and device sign-in use.
    static std::string currentAppName();
    /// The portal's spending page for a language; none unless it is https or loopback http.
    static std::optional<QUrl> budgetsURL(std::string_view portalBase, VornLanguage language);

    const std::filesystem::path& primaryAccountFile() const { return m_primaryAccountFile; }
    const std::optional<std::filesystem::path>& legacyAccountFile() const { return m_legacyAccountFile; }
    const std::optional<std::string>& gatewayURLOverride() const { return m_gatewayURLOverride; }
    VornHttpSession& session() const { return m_session; }

    /// The token of the resolved gateway from the primary, else the legacy file; none when blank.
    std::optional<std::string> savedToken() const;
    /// Stores the trimmed token (a blank one changes nothing) in the primary and legacy files.
    void saveToken(std::string_view token);
    /// Removes the resolved gateway's key where it is; other files and members stay untouched.
    void clearLocalToken();

    QFuture<VornDeviceSignInStart> startDeviceSignIn(const std::string& clientName);
    /// One poll; an approved token is saved before the result arrives.
    QFuture<VornDevicePollResult> pollDeviceSignIn(const std::string& deviceCode);
    /// Redeems a browser sign-in's code; the token is saved before it arrives.
    QFuture<std::string> redeemConnectCode(const std::string& code, const std::string& codeVerifier);
    QFuture<VornCreditAccountProfile> fetchProfile(const std::optional<std::string>& tokenOverride = std::nullopt);
    QFuture<std::optional<VornAppBudgetStatus>> saveAppBudget(
        const std::string& app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
        std::optional<double> lowBalanceThresholdCredits, const std::optional<std::string>& tokenOverride = std::nullopt);
    QFuture<void> deleteAppBudget(const std::string& app,
                                  const std::optional<std::string>& tokenOverride = std::nullopt);
    QFuture<VornGatewayAIModelsResponse> fetchAvailableAIProviders(
        const std::optional<std::string>& tokenOverride = std::nullopt);
    /// Tells the gateway when a token is saved (reply ignored), then always removes the local token.
    QFuture<void> signOut();

    using ConnectURLHandler = std::function<void(const QUrl& connectURL)>;
    /// The browser sign-in: PKCE values and a loopback listener, the portal's connect page (told to
    /// `onConnectURLReady` before any browser opens), the wait for the browser's callback, then
    /// the code's redemption and the final page. The token arrives saved; cancelling the future
    /// ends the wait. Every descriptor it opened is closed on every way out.
    QFuture<std::string> startOneClickSignIn(const std::string& portalBase, double timeoutSeconds, bool openBrowser,
                                             bool syncSharedStore, ConnectURLHandler onConnectURLReady = {});

private:
    using Map = std::map<std::string, std::string>;

    std::string tokenKey() const;
    // An address on the resolved gateway, or none when it is not a permitted service address.
    std::optional<QUrl> gatewayAddress(std::string_view encodedPath) const;
    VornHttpRequest accountRequest(const QUrl& url, const std::string& token, const char* method,
                                   int timeoutSeconds) const;
    std::optional<std::string> tokenFor(const std::optional<std::string>& tokenOverride) const;
    template <typename T>
    QFuture<T> exchange(const VornHttpRequest& request, bool needsAccount,
                        std::function<T(const VornHttpResponse&)> on2xx);

    std::filesystem::path m_primaryAccountFile;
    std::optional<std::filesystem::path> m_legacyAccountFile;
    std::optional<std::string> m_gatewayURLOverride;
    VornHttpSession& m_session;
};

namespace VornCreditsAccountFiles {

/// The account file's map: a JSON object of text values; none when unreadable or of another form.
std::optional<std::map<std::string, std::string>> readMap(const std::filesystem::path& file);
/// The same over the file's bytes.
std::optional<std::map<std::string, std::string>> parseMap(std::string_view bytes);
/// Writes the map pretty-printed with sorted keys, 0600, making a missing folder 0700 (an
/// existing folder keeps its mode). Failures leave the previous file in place.
bool persistPrivateMap(const std::map<std::string, std::string>& map, const std::filesystem::path& file);

} // namespace VornCreditsAccountFiles
