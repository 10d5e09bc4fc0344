/*
 * Turns a piece of feedback into a web link or a multipart request, and the server's reply into a
 * receipt or a typed error. Sending checks the submission, completes its fields, assembles the
 * body and leaves a continuation on the session's thread to read the reply and finish the returned
 * future. The browser route shares the address lookup and address test with sending, but needs no
 * sender or message. Nothing is kept between calls: a running request lives in a promise shared by
 * its continuations. Send failures arrive through the future, while the browser route does nothing
 * without a usable address.
 */
#include "VornKit/Chrome/VornFeedbackService.h"

#include "VornKit/Foundation/VornByteFormatter.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornHttpSession.h"
#include "VornKit/Network/VornServiceHosts.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPromise>
#include <QSysInfo>
#include <QTextBoundaryFinder>
#include <QUrlQuery>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The length is passed explicitly because a string_view need not end in a zero byte.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string str(const QString& text) { return text.toStdString(); }

std::string trimmed(std::string_view text) { return str(qs(text).trimmed()); }

// User-perceived characters.
qsizetype graphemeCount(const QString& text) {
    // The finder starts at position 0 and toNextBoundary() gives -1 past the end, so "ab" visits 1
    // and 2 and counts 2, and an empty text counts 0. The length limits in check() and
    // formFields() rely on this, so an emoji built from several code points counts once.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

std::string thankYou(VornLanguage language) {
    return vornText("Thank you! Your feedback has been received.", "Teşekkürler! Geri bildiriminiz bize ulaştı.",
                    language);
}

} // namespace

namespace VornFeedbackKinds {

std::string_view symbolName(VornFeedbackKind kind) {
    switch (kind) {
    case VornFeedbackKind::bug:
        return "ladybug.fill";
    case VornFeedbackKind::feature:
        return "sparkles";
    case VornFeedbackKind::newApp:
        return "lightbulb.fill";
    // Leaves the switch for the return below it, which therefore also serves a value outside the
    // enumeration. With no default label, a compiler that warns about switches can point out a
    // newly added kind.
    case VornFeedbackKind::general:
        break;
    }
    return "bubble.left.and.bubble.right.fill";
}

std::string title(VornFeedbackKind kind, VornLanguage language) {
    switch (kind) {
    case VornFeedbackKind::bug:
        return vornText("Bug Report", "Hata Bildirimi", language);
    case VornFeedbackKind::feature:
        return vornText("Feature & Improvement", "Özellik & İyileştirme", language);
    case VornFeedbackKind::newApp:
        return vornText("New App Idea", "Yeni Program Fikri", language);
    case VornFeedbackKind::general:
        break;
    }
    return vornText("General Feedback", "Genel Görüş", language);
}

} // namespace VornFeedbackKinds

std::string VornFeedbackScreenshot::formattedSize() const { return VornByteFormatter::format(data.size()); }

std::string VornFeedbackError::errorDescription() const { return errorDescription(VornLanguages::current()); }

// The limit is only put into the two screenshot texts. A server rejection returns the stored
// detail as it is, so that one text does not follow the language argument.
std::string VornFeedbackError::errorDescription(VornLanguage language) const {
    const std::string n = std::to_string(m_limit);
    switch (m_kind) {
    case Kind::tooManyScreenshots:
        return vornText("You can attach up to " + n + " screenshots.",
                        "En fazla " + n + " ekran görüntüsü ekleyebilirsiniz.", language);
    case Kind::screenshotTooLarge:
        return vornText("Each screenshot must be smaller than " + n + " MB.",
                        "Her ekran görüntüsü en fazla " + n + " MB olabilir.", language);
    case Kind::serverRejected:
        return m_detail;
    case Kind::networkFailure:
        return vornText("Could not reach " + m_host + " (" + m_detail +
                            "). You can open the feedback page in your browser instead.",
                        m_host + " adresine ulaşılamadı (" + m_detail +
                            "). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.",
                        language);
    case Kind::invalidEndpoint:
        return vornText("Feedback server address could not be resolved.", "Geri bildirim sunucu adresi çözümlenemedi.",
                        language);
    case Kind::invalidEmail:
        return vornText("Please enter a valid email address.", "Lütfen geçerli bir e-posta adresi girin.", language);
    case Kind::messageTooShort:
        break;
    }
    return vornText("Please write a bit more detail (at least 10 characters).",
                    "Lütfen en az 10 karakterlik kısa bir açıklama yazın.", language);
}

// Returns string literals, so nothing is allocated in this noexcept method and the pointer stays
// valid after the exception object is gone.
const char* VornFeedbackError::what() const noexcept {
    switch (m_kind) {
    case Kind::tooManyScreenshots:
        return "feedback: too many screenshots";
    case Kind::screenshotTooLarge:
        return "feedback: screenshot too large";
    case Kind::serverRejected:
        return "feedback: rejected by the server";
    case Kind::networkFailure:
        return "feedback: network failure";
    case Kind::invalidEndpoint:
        return "feedback: invalid endpoint";
    case Kind::invalidEmail:
        return "feedback: invalid email";
    case Kind::messageTooShort:
        break;
    }
    return "feedback: message too short";
}

namespace VornFeedbackService {

std::string_view defaultBaseURL() { return VornServiceHosts::feedback().builtIn; }

std::string resolvedBaseURL(const std::optional<std::string>& override) {
    return VornServiceHosts::resolvedBaseURL(VornServiceHosts::feedback(), override,
                                             VornServiceHosts::InsecurePolicy::passOver);
}

// Works on whole code points: a letter outside the basic plane is a surrogate pair in UTF-16, and
// its halves would fail the letter test one by one. Marks are kept so that a combining accent
// stays with its letter. "My App 2!" becomes "myapp2"; a name of punctuation alone gives an empty
// slug, which webFeedbackURL() leaves out of the link.
std::string normalizedAppSlug(std::string_view name) {
    const QString lower = qs(name).toLower();
    QString out;
    for (const char32_t scalar : lower.toUcs4()) {
        if (QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar)) {
            out.append(QString::fromUcs4(&scalar, 1));
        }
    }
    return str(out);
}

std::string currentOSDescription() {
    return str(QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::currentCpuArchitecture() +
               QStringLiteral(")"));
}

std::optional<QUrl> webFeedbackURL(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                                   VornLanguage language, const std::optional<std::string>& baseURL) {
    // Turkish has a translated path of its own; the other languages put their raw value in front
    // of "/feedback". The path is appended to the base as plain text, so it has to bring its own
    // leading slash.
    const std::string path =
        language == VornLanguage::tr ? "/tr/geri-bildirim" : "/" + std::string(rawValue(language)) + "/feedback";
    QUrl url(qs(resolvedBaseURL(baseURL) + path), QUrl::StrictMode);
    // The host is tested separately because a URL without one can still be valid. The same three
    // tests guard endpoint(), so a base address is accepted or refused alike by both routes.
    if (!url.isValid() || url.host().isEmpty() || !VornServiceHosts::isPermittedServiceURL(url)) {
        return std::nullopt;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), qs(rawValue(kind)));
    query.addQueryItem(QStringLiteral("source"), QStringLiteral("desktop_app"));
    query.addQueryItem(QStringLiteral("os"), qs(currentOSDescription()));
    if (const std::string slug = normalizedAppSlug(appName); !slug.empty()) {
        query.addQueryItem(QStringLiteral("app"), qs(slug));
    }
    if (!version.shortVersion.empty()) {
        query.addQueryItem(QStringLiteral("version"), qs(version.shortVersion));
    }
    url.setQuery(query);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

void openInBrowser(std::string_view appName, const VornAppVersion& version, VornFeedbackKind kind,
                   VornLanguage language, const std::optional<std::string>& baseURL, const UrlOpener& opener) {
    const std::optional<QUrl> url = webFeedbackURL(appName, version, kind, language, baseURL);
    if (!url) {
        return;
    }
    // An empty std::function tests false, so a caller that passes no opener gets the desktop's
    // default browser.
    if (opener) {
        opener(*url);
    } else {
        QDesktopServices::openUrl(*url);
    }
}

// Prefers PNG bytes already on the clipboard, which are taken over unchanged, and encodes the
// image only when there are none. Neither the number nor the size of screenshots is looked at
// here; check() does that before sending.
std::optional<VornFeedbackScreenshot> readScreenshotFromPasteboard(QClipboard* clipboard) {
    if (clipboard == nullptr) {
        clipboard = QGuiApplication::clipboard();
    }
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr) {
        return std::nullopt;
    }
    QByteArray png = mime->data(QStringLiteral("image/png"));
    if (png.isEmpty() && mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG")) {
                // A failed save may already have written some bytes, and clearing them lets the
                // empty test below report that there is no image.
                png.clear();
            }
        }
    }
    if (png.isEmpty()) {
        return std::nullopt;
    }
    // The name has a resolution of one second, so two pastes within the same second share a file
    // name. The random id is what tells them apart.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    return VornFeedbackScreenshot{VornUUID::random(), "clipboard-" + std::to_string(seconds) + ".png", "image/png",
                                  std::move(png)};
}

// Each part is a boundary line, its headers, a blank line, the content and a line break. Field
// values and image bytes are written without escaping, so the boundary must not occur in them;
// submit() uses a random UUID for that reason.
QByteArray buildMultipartBody(std::string_view boundary, const std::vector<std::pair<std::string, std::string>>& fields,
                              const std::vector<VornFeedbackScreenshot>& screenshots) {
    QByteArray body;
    qsizetype reserve = 64;
    for (const auto& shot : screenshots) {
        // Room for the image, its name and about 160 bytes of part headers, so that large images
        // do not make the body reallocate as it grows. One image of 1000 bytes with a 10-character
        // name reserves 64 + 1000 + 160 + 10 = 1234 bytes. Field texts are not counted; the array
        // simply grows if they need more.
        reserve += shot.data.size() + 160 + static_cast<qsizetype>(shot.filename.size());
    }
    body.reserve(reserve);
    const QByteArray dashBoundary = "--" + QByteArray(boundary.data(), static_cast<qsizetype>(boundary.size()));
    for (const auto& [name, value] : fields) {
        if (value.empty()) {
            continue;
        }
        body += dashBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + QByteArray::fromStdString(name) + "\"\r\n\r\n";
        body += QByteArray::fromStdString(value) + "\r\n";
    }
    for (const VornFeedbackScreenshot& shot : screenshots) {
        std::string filename;
        for (const char c : shot.filename) {
            // A quote would end the quoted file name early and a line break would end the header
            // line, so these characters are dropped: a"b.png is sent as ab.png.
            if (c != '"' && c != '\r' && c != '\n') {
                filename += c;
            }
        }
        body += dashBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"" +
                QByteArray::fromStdString(filename) + "\"\r\n";
        body += "Content-Type: " + QByteArray::fromStdString(shot.mimeType) + "\r\n\r\n";
        body += shot.data;
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the form, and they are written even when
    // there are no parts.
    body += dashBoundary + "--\r\n";
    return body;
}

std::vector<std::pair<std::string, std::string>> formFields(const VornFeedbackSubmission& s) {
    std::string subject = trimmed(s.subject);
    // A subject under three characters after trimming is replaced instead of refused, which is why
    // check() has no subject test. "Hi" for a bug in an app named Notes becomes "Notes — Bug
    // Report" in English.
    if (graphemeCount(qs(subject)) < 3) {
        subject = s.appName + " — " + VornFeedbackKinds::title(s.kind, s.language);
    }
    return {
        {"type", std::string(rawValue(s.kind))},
        {"program_slug", s.kind == VornFeedbackKind::newApp ? std::string("new_app") : normalizedAppSlug(s.appName)},
        {"program_name", s.appName},
        {"email", trimmed(s.email)},
        {"sender_name", trimmed(s.senderName)},
        {"subject", subject},
        {"message", trimmed(s.message)},
        {"app_version", s.version.shortVersion},
        {"os_info", currentOSDescription()},
        {"locale", std::string(rawValue(s.language))},
        {"source", "desktop_app"},
    };
}

namespace {

// Called by check() to test the address and by submit() to use it, so both apply the same rules.
std::optional<QUrl> endpoint(const std::optional<std::string>& baseURL) {
    QUrl url(qs(resolvedBaseURL(baseURL) + "/api/v1/feedback"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !VornServiceHosts::isPermittedServiceURL(url)) {
        return std::nullopt;
    }
    return url;
}

} // namespace

// Tests run in a fixed order and the first failure is returned, so a submission with a bad email
// and a short message reports only the email. Email and message are trimmed before counting, as
// formFields() trims them before sending.
std::optional<VornFeedbackError> check(const VornFeedbackSubmission& s) {
    const QString email = qs(s.email).trimmed();
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')) || graphemeCount(email) < 5) {
        return VornFeedbackError::invalidEmail();
    }
    if (graphemeCount(qs(s.message).trimmed()) < 10) {
        return VornFeedbackError::messageTooShort();
    }
    if (s.screenshots.size() > static_cast<std::size_t>(maxScreenshots)) {
        return VornFeedbackError::tooManyScreenshots(maxScreenshots);
    }
    for (const VornFeedbackScreenshot& shot : s.screenshots) {
        // An image of exactly 5 * 1024 * 1024 = 5242880 bytes passes and one byte more fails. The
        // 5 in the error is a separate literal that has to change together with
        // maxScreenshotBytes.
        if (shot.data.size() > maxScreenshotBytes) {
            return VornFeedbackError::screenshotTooLarge(5);
        }
    }
    if (!endpoint(s.baseURL)) {
        return VornFeedbackError::invalidEndpoint();
    }
    return std::nullopt;
}

VornFeedbackReceipt readReply(int status, QByteArrayView body, std::int64_t screenshotsSent, VornLanguage language) {
    // With exceptions switched off, malformed or empty text yields a discarded value instead of a
    // throw, so an HTML error page can still be reported by its status below.
    const nlohmann::json parsed = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    const bool isObject = !parsed.is_discarded() && parsed.is_object();
    if (status < 200 || status > 299) {
        if (isObject) {
            const auto message = parsed.find("message");
            if (message != parsed.end() && message->is_string() && !message->get_ref<const std::string&>().empty()) {
                throw VornFeedbackError::serverRejected(message->get<std::string>());
            }
        }
        // Reached when the body has no usable "message", so a bare 503 reads "HTTP 503".
        throw VornFeedbackError::serverRejected("HTTP " + std::to_string(status));
    }
    // Starts from defaults that each well-typed member of the reply may replace; a missing or
    // wrongly typed member leaves its default, such as the number of screenshots sent.
    VornFeedbackReceipt receipt{"VORN-FB-OK", screenshotsSent, thankYou(language)};
    if (!isObject) {
        return receipt;
    }
    if (const auto code = parsed.find("reference_code"); code != parsed.end() && code->is_string()) {
        receipt.referenceCode = code->get<std::string>();
    }
    if (const auto count = parsed.find("attachments_count"); count != parsed.end()) {
        if (count->is_number_integer()) {
            if (count->is_number_unsigned()) {
                const auto value = count->get<std::uint64_t>();
                // The parser stores non-negative integers as unsigned, so a value above the signed
                // maximum can turn up. It is ignored because the conversion would not keep its
                // value.
                if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    receipt.attachmentsCount = static_cast<std::int64_t>(value);
                }
            } else {
                receipt.attachmentsCount = count->get<std::int64_t>();
            }
        } else if (count->is_number_float()) {
            // A whole number written as 3.0 is still an integer.
            const double value = count->get<double>();
            // 2.5 and out-of-range values keep the default. The bound lies just under 2^63, about
            // 9.223e18, because casting a double beyond the target's range is undefined.
            if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < 9.2e18) {
                receipt.attachmentsCount = static_cast<std::int64_t>(value);
            }
        }
    }
    if (const auto message = parsed.find("message"); message != parsed.end() && message->is_string()) {
        receipt.message = message->get<std::string>();
    }
    return receipt;
}

QFuture<VornFeedbackReceipt> submit(const VornFeedbackSubmission& submission, VornHttpSession& session) {
    // QPromise can only be moved, yet both the reply handler and the cancel handler must be able
    // to finish it, so they share ownership.
    auto promise = std::make_shared<QPromise<VornFeedbackReceipt>>();
    promise->start();
    QFuture<VornFeedbackReceipt> future = promise->future();
    // A failed check finishes the future before it is returned and never touches the session, so
    // callers must cope with a future that is already finished.
    if (const std::optional<VornFeedbackError> failure = check(submission)) {
        promise->setException(std::make_exception_ptr(*failure));
        promise->finish();
        return future;
    }
    // Read without a test because check() has just returned invalidEndpoint if there was no
    // address.
    const QUrl url = *endpoint(submission.baseURL);
    const std::string boundary = "VornFeedback-" + VornUUID::random().toString();
    // The app name goes into a header: no line breaks or other controls may ride along.
    QByteArray agentName;
    for (const char c : submission.appName) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter would otherwise
        // be negative, fall below 0x20 and be dropped.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            agentName += c;
        }
    }
    VornHttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {
        {"Content-Type", "multipart/form-data; boundary=" + QByteArray::fromStdString(boundary)},
        {"Accept", "application/json"},
        {"User-Agent", "Tessarine/" + agentName + " VornKit"},
    };
    request.body = buildMultipartBody(boundary, formFields(submission), submission.screenshots);
    request.idleTimeout = std::chrono::milliseconds(submitTimeoutMs);
    // Count, language and host are copied for the handlers, because the submission is only a
    // reference and may be gone when the reply comes.
    const auto sent = static_cast<std::int64_t>(submission.screenshots.size());
    const VornLanguage language = submission.language;
    const std::string host = str(url.host());
    session.send(request)
        .then(&session, [promise, sent, language, host](QFuture<VornHttpResponse> reply) {
        try {
            try {
                // Rethrows whatever the request failed with. The inner catch turns a transport
                // error into a network failure, preferring the host the error names; the outer
                // catches store that one, or a rejection from readReply(), in the promise, and
                // wrap anything else as "Request failed".
                const VornHttpResponse response = reply.result();
                if (response.status <= 0) {
                    throw VornFeedbackError::networkFailure(host, "Invalid HTTP response");
                }
                promise->addResult(readReply(response.status, response.body, sent, language));
            } catch (const VornTransportError& transport) {
                throw VornFeedbackError::networkFailure(transport.host().isEmpty() ? host : str(transport.host()),
                                                        str(transport.text()));
            }
        } catch (const VornFeedbackError&) {
            promise->setException(std::current_exception());
        } catch (...) {
            promise->setException(std::make_exception_ptr(VornFeedbackError::networkFailure(host, "Request failed")));
        }
        promise->finish();
        })
        .onCanceled(&session, [promise, host] {
            promise->setException(std::make_exception_ptr(VornFeedbackError::networkFailure(host, "Cancelled")));
            promise->finish();
        });
    return future;
}

} // namespace VornFeedbackService
