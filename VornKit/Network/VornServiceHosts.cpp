/*
 * Picks the address used for each of the makers' services and judges whether an address may be
 * used at all. The accessors hand out fixed records built from build-time strings. The two resolve
 * functions send a record through the same search over caller's override, environment and stored
 * defaults, and differ just in how they clean a candidate. The URL predicates serve that search
 * and can also be called alone. Nothing read is cached here, so the answer follows the settings at
 * the moment of the call.
 */
#include "VornKit/Network/VornServiceHosts.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <cstdlib>

namespace {

std::optional<std::string> environmentValue(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    // The name is copied because getenv needs a terminated string, which a string_view doesn't
    // promise. A variable that is set but empty comes back as an empty string, not as nullopt.
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

namespace VornServiceHosts {

std::string normalised(std::string_view text) {
    text = VornUTF8::trimmed(text);
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

const VornServiceHost& feedback() {
    static const VornServiceHost host{VORN_FEEDBACK_BASE_URL, "TESSARINE_FEEDBACK_BASE_URL",
                                      "com.tessarine.feedbackBaseURL"};
    return host;
}

const VornServiceHost& creditsGateway() {
    static const VornServiceHost host{VORN_CREDITS_GATEWAY_URL, "TESSARINE_API_URL",
                                      "com.tessarine.creditsGatewayURL"};
    return host;
}

const VornServiceHost& accountPortal() {
    static const VornServiceHost host{VORN_ACCOUNT_PORTAL_URL, {}, {}};
    return host;
}

const VornServiceHost& modelCatalogue() {
    // Adjacent literals are joined at compile time, so the setting must be a string literal
    // without a trailing "/".
    static const VornServiceHost host{VORN_AI_MODELS_BASE_URL "/api/v1/ai/models.json", "TESSARINE_AI_MODELS_URL",
                                      "com.tessarine.aiModelsURL"};
    return host;
}

const VornServiceHost& openAI() {
    static const VornServiceHost host{VORN_OPENAI_BASE_URL, {}, {}};
    return host;
}

std::string_view legacyAccountFolderName() {
    return VORN_LEGACY_ACCOUNT_FOLDER;
}

namespace {

template <typename Clean>
std::string firstGiven(const VornServiceHost& host, const std::optional<std::string>& override, InsecurePolicy policy,
                       Clean clean) {
    std::optional<std::string> stored;
    if (!host.defaultsKey.empty()) {
        stored = VornDefaultsStore::standard().stringValue(host.defaultsKey);
    }
    // The list order is the precedence. The values are all fetched before the loop starts, even
    // when the override wins.
    for (const std::optional<std::string>& candidate :
         {override, environmentValue(host.environmentVariable), stored}) {
        if (!candidate) {
            continue;
        }
        std::string value = clean(*candidate);
        // Both tests see the cleaned value, so blanks around an https address don't disqualify it.
        if (value.empty() || (policy == InsecurePolicy::passOver && !isPermittedServiceURL(value))) {
            continue;
        }
        return value;
    }
    // The built-in address is returned as it stands, without cleaning or the policy test.
    return std::string(host.builtIn);
}

} // namespace

std::string resolvedBaseURL(const VornServiceHost& host, const std::optional<std::string>& override,
                            InsecurePolicy policy) {
    return firstGiven(host, override, policy, [](std::string_view text) { return normalised(text); });
}

std::string resolvedAddress(const VornServiceHost& host, const std::optional<std::string>& override,
                            InsecurePolicy policy) {
    return firstGiven(host, override, policy, [](std::string_view text) { return std::string(VornUTF8::trimmed(text)); });
}

bool isLoopbackHost(const QString& host) {
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool isPermittedServiceURL(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

bool isPermittedServiceURL(std::string_view text) {
    // Strict parsing turns malformed text into an invalid QUrl, which the other overload refuses,
    // where tolerant parsing might repair it.
    return isPermittedServiceURL(
        QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode));
}

} // namespace VornServiceHosts
