#pragma once
// The link to the makers' feedback site: a piece of feedback (kind, sender, subject, message and up
// to five screenshots) sent as one multipart POST that answers with a receipt, the same feedback as
// a pre-filled page of the site in the browser, and the clipboard's image as an attachment.
// Nothing of a submission is logged. Main thread only, except the pure helpers.

#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornUUID.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QClipboard;
class VornHttpSession;

enum class VornFeedbackKind {
    bug,
    feature,
    newApp,
    general,
};

template <> struct VornEnumTraits<VornFeedbackKind> {
    static constexpr std::array<std::pair<VornFeedbackKind, std::string_view>, 4> cases{{
        {VornFeedbackKind::bug, "bug"},
        {VornFeedbackKind::feature, "feature"},
        {VornFeedbackKind::newApp, "new_app"},
        {VornFeedbackKind::general, "general"},
    }};
};

namespace VornFeedbackKinds {
std::string_view symbolName(VornFeedbackKind kind);
std::string title(VornFeedbackKind kind, VornLanguage language);
} // namespace VornFeedbackKinds

struct VornFeedbackScreenshot {
    VornUUID id;
    std::string filename;
    std::string mimeType;
    QByteArray data;

    /// The size as a file browser writes it ("1.2 MB").
    std::string formattedSize() const;
};

struct VornFeedbackReceipt {
    std::string referenceCode;
    std::int64_t attachmentsCount = 0;
    std::string message;

    bool operator==(const VornFeedbackReceipt&) const = default;
};

/// Every way a submission can fail; the text is composed when read, in the kit's current language.
class VornFeedbackError : public std::exception {
public:
    enum class Kind {
        tooManyScreenshots, // limit
        screenshotTooLarge, // limit in megabytes
        serverRejected,     // detail: the server's text or "HTTP <status>"
        networkFailure,     // host contacted, detail
        invalidEndpoint,
        invalidEmail,
        messageTooShort,
    };

    static VornFeedbackError tooManyScreenshots(int limit) { return {Kind::tooManyScreenshots, limit, {}, {}}; }
    static VornFeedbackError screenshotTooLarge(int megabytes) { return {Kind::screenshotTooLarge, megabytes, {}, {}}; }
    static VornFeedbackError serverRejected(std::string text) { return {Kind::serverRejected, 0, std::move(text), {}}; }
    static VornFeedbackError networkFailure(std::string host, std::string detail) {
        return {Kind::networkFailure, 0, std::move(detail), std::move(host)};
    }
    static VornFeedbackError invalidEndpoint() { return {Kind::invalidEndpoint, 0, {}, {}}; }
    static VornFeedbackError invalidEmail() { return {Kind::invalidEmail, 0, {}, {}}; }
    static VornFeedbackError messageTooShort() { return {Kind::messageTooShort, 0, {}, {}}; }

    Kind kind() const { return m_kind; }
    int limit() const { return m_limit; }
    const std::string& detail() const { return m_detail; }
    const std::string& host() const { return m_host; }

    /// The text for the user in VornLanguages::current().
    std::string errorDescription() const;
    std::string errorDescription(VornLanguage language) const;
    /// The kind's name only: texts may carry what a server said.
    const char* what() const noexcept override;

    bool operator==(const VornFeedbackError& other) const {
        return m_kind == other.m_kind && m_limit == other.m_limit && m_detail == other.m_detail && m_host == other.m_host;
    }

private:
    VornFeedbackError(Kind kind, int limit, std::string detail, std::string host)
        : m_kind(kind), m_limit(limit), m_detail(std::move(detail)), m_host(std::move(host)) {}

    Kind m_kind;
    int m_limit;
    std::string m_detail;
    std::string m_host;
};

/// What one submission sends, as the user typed it (the service trims and checks).
struct VornFeedbackSubmission {
    std::string appName;
    VornAppVersion version;
    VornFeedbackKind kind = VornFeedbackKind::feature;
    std::string email;
    std::string senderName;
    std::string subject;
    std::string message;
    std::vector<VornFeedbackScreenshot> screenshots;
    VornLanguage language = VornLanguage::en;
    std::optional<std::string> baseURL;
};

namespace VornFeedbackService {

inline constexpr std::string_view baseURLDefaultsKey = "com.tessarine.feedbackBaseURL";
inline constexpr std::string_view environmentVariable = "TESSARINE_FEEDBACK_BASE_URL";
inline constexpr int maxScreenshots = 5;
inline constexpr std::int64_t maxScreenshotBytes = 5 * 1024 * 1024;
/// Idle time-out of a submission.
inline constexpr int submitTimeoutMs = 25000;

/// The built-in site address (a setting of the build).
std::string_view defaultBaseURL();
/// The address in force: `override`, the environment variable, the defaults key, the built-in
/// one; a blank value, or one neither https nor http on loopback, is passed over.
std::string resolvedBaseURL(const std::optional<std::string>& override = std::nullopt);
/// Lower-cased, keeping only letters, marks and digits of every script.
std::string normalizedAppSlug(std::string_view name);
/// "<pretty product name> (<CPU architecture>)", e.g. "Debian GNU/Linux 12 (bookworm) (x86_64)".
std::string currentOSDescription();

/// The pre-filled feedback page, or nothing when no valid address can be formed.
std::optional<QUrl> webFeedbackURL(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                                   VornLanguage language, const std::optional<std::string>& baseURL);
/// Hands a URL to the desktop (QDesktopServices::openUrl by default).
using UrlOpener = std::function<void(const QUrl&)>;
/// Opens the page in the default browser; does nothing without an address.
void openInBrowser(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                   VornLanguage language, const std::optional<std::string>& baseURL, const UrlOpener& opener = {});

/// The clipboard's image as a PNG attachment: its raw image/png data, else its image encoded as PNG.
std::optional<VornFeedbackScreenshot> readScreenshotFromPasteboard(QClipboard* clipboard = nullptr);

/// The multipart/form-data body: each non-empty field, then each screenshot, then the closing line.
QByteArray buildMultipartBody(std::string_view boundary, const std::vector<std::pair<std::string, std::string>>& fields,
                              const std::vector<VornFeedbackScreenshot>& screenshots);

/// The eleven form fields of a submission (empty ones are left out of the body).
std::vector<std::pair<std::string, std::string>> formFields(const VornFeedbackSubmission& submission);
/// The first check the submission fails, or nothing.
std::optional<VornFeedbackError> check(const VornFeedbackSubmission& submission);

/// The receipt a reply means, or throws VornFeedbackError::serverRejected. Pure: a 2xx reply that
/// is not a JSON object still succeeds with the defaults.
VornFeedbackReceipt readReply(int status, QByteArrayView body, std::int64_t screenshotsSent, VornLanguage language);

/// Checks and sends; the future ends on the session's thread with the receipt or a VornFeedbackError.
QFuture<VornFeedbackReceipt> submit(const VornFeedbackSubmission& submission, VornHttpSession& session);

} // namespace VornFeedbackService
