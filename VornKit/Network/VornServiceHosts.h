#pragma once
// The makers' service addresses. Each built-in address is a setting of the build (a CMake cache
// variable); until the owners give theirs it is a reserved ".invalid" name, so nothing of a user's
// ever reaches a guessed host. A running program may point a service elsewhere through its
// environment variable or defaults key.

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

/// One service: its built-in base address and where a user may override it.
struct VornServiceHost {
    std::string_view builtIn;             // https address without a trailing "/"
    std::string_view environmentVariable; // empty when the service has none
    std::string_view defaultsKey;         // empty when the service has none
};

namespace VornServiceHosts {

/// The feedback web site (VORN_FEEDBACK_BASE_URL; TESSARINE_FEEDBACK_BASE_URL;
/// "com.tessarine.feedbackBaseURL").
const VornServiceHost& feedback();
/// The credits gateway (VORN_CREDITS_GATEWAY_URL; TESSARINE_API_URL;
/// "com.tessarine.creditsGatewayURL").
const VornServiceHost& creditsGateway();
/// The account portal (VORN_ACCOUNT_PORTAL_URL); fixed by the build.
const VornServiceHost& accountPortal();
/// The model catalogue document: "/api/v1/ai/models.json" on VORN_AI_MODELS_BASE_URL; a whole
/// address from TESSARINE_AI_MODELS_URL or "com.tessarine.aiModelsURL".
const VornServiceHost& modelCatalogue();
/// The OpenAI-compatible public API (VORN_OPENAI_BASE_URL); fixed by the build.
const VornServiceHost& openAI();
/// Name of the sibling app's support folder that keeps the older account file
/// (VORN_LEGACY_ACCOUNT_FOLDER).
std::string_view legacyAccountFolderName();

/// `text` trimmed and without "/" at either end; empty when nothing is left.
std::string normalised(std::string_view text);

/// What to do with an override that is neither https nor http on loopback.
enum class InsecurePolicy {
    keep,     // return it; the caller refuses it when it is used
    passOver, // treat it like a blank value and go on to the next source
};

/// The base address in force: the first of `override`, the environment variable and the defaults
/// key that is not blank, trimmed and stripped of every "/" at both ends; else the built-in one.
/// Both sources are read on every call, so a changed setting holds from the next request on.
std::string resolvedBaseURL(const VornServiceHost& host, const std::optional<std::string>& override,
                            InsecurePolicy policy);
/// The same for a whole address, such as a document's: only white space is trimmed, so a
/// trailing "/" stays part of it.
std::string resolvedAddress(const VornServiceHost& host, const std::optional<std::string>& override,
                            InsecurePolicy policy);

/// True for an https address, and for an http one whose host is 127.0.0.1, ::1 or localhost.
/// Anything else would carry mail, screenshots or tokens in the clear, or reach another handler.
bool isPermittedServiceURL(const QUrl& url);
bool isPermittedServiceURL(std::string_view text);

/// Same scheme, host and port (the scheme's default port when none is given).
bool isSameOrigin(const QUrl& a, const QUrl& b);

/// 127.0.0.1, ::1 or localhost (any case).
bool isLoopbackHost(const QString& host);

} // namespace VornServiceHosts
