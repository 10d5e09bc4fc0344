/*
 * Builds the errors of the credits account and turns each into text for the user. A static builder
 * picks the code and fills only the members that code needs; errorDescription() then switches on
 * the code and composes the text anew at each read. what() takes the same path but keeps its
 * result inside the error, because it hands out a bare pointer. The decoding error differs in that
 * its text is fixed when it is built.
 */
#include "VornKit/Credits/VornCreditsError.h"

#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornServiceHosts.h"

#include <QUrl>

namespace {

std::string portalHostName() {
    const std::string_view portal = VornServiceHosts::accountPortal().builtIn;
    // A string_view need not end in a null, so the length is passed along with the pointer. Only
    // the host is kept, without scheme or path, because the name is placed inside sentences.
    return QUrl(QString::fromUtf8(portal.data(), static_cast<qsizetype>(portal.size()))).host().toStdString();
}

} // namespace

VornCreditsError VornCreditsError::insufficientCredits(std::optional<std::int64_t> availableMicros) {
    VornCreditsError error(Code::insufficientCredits);
    // An empty amount means the balance is not known. The figure is for callers of
    // availableMicros(); the description does not mention it.
    error.m_availableMicros = availableMicros;
    return error;
}

VornCreditsError VornCreditsError::serverError(int status, std::string message) {
    VornCreditsError error(Code::serverError);
    error.m_status = status;
    error.m_message = std::move(message);
    return error;
}

VornCreditsError VornCreditsError::signInFailed(std::string message) {
    VornCreditsError error(Code::signInFailed);
    error.m_message = std::move(message);
    return error;
}

std::string VornCreditsError::errorDescription() const {
    switch (m_code) {
    case Code::insufficientCredits:
        return vornText("Insufficient Tessarine Credits. Top up your balance, or switch to your own API key / "
                        "local Ollama.",
                        "Tessarine Krediniz yetersiz. Bakiyenizi yükleyebilir ya da kendi API anahtarınıza / "
                        "yerel Ollama'ya geçebilirsiniz.");
    case Code::serverError:
        // Status 503 with the message "busy" reads "HTTP 503: busy"; the message itself is not
        // translated.
        return "HTTP " + std::to_string(m_status) + ": " + m_message;
    case Code::signInFailed:
        return m_message;
    case Code::invalidGatewayURL:
        return vornText("Invalid Tessarine API gateway URL.", "Geçersiz Tessarine API geçit adresi.");
    case Code::notSignedIn:
        return vornText("Connect your " + portalHostName() + " account first to use Tessarine Credits.",
                        "Tessarine Kredisi kullanmak için önce " + portalHostName() + " hesabınızı bağlayın.");
    case Code::unauthorized:
        return vornText("Your Tessarine session expired. Please reconnect your " + portalHostName() + " account.",
                        "Tessarine oturumunuzun süresi doldu. Lütfen " + portalHostName() +
                            " hesabınızı yeniden bağlayın.");
    case Code::signInTimedOut:
        return vornText("Browser sign-in timed out. Please try connecting again.",
                        "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin.");
    case Code::signInCancelled:
        return vornText("Sign-in was cancelled.", "Hesap bağlantısı iptal edildi.");
    }
    return {};
}

const char* VornCreditsError::what() const noexcept {
    // Composing the text allocates and may throw, and an exception leaving a noexcept function
    // ends the program, so a short fixed text stands in.
    try {
        m_what = errorDescription();
    } catch (...) {
        m_what = "credits error";
    }
    return m_what.c_str();
}

VornCreditsDecodingError::VornCreditsDecodingError(std::string detail)
    : m_text("The data couldn't be read because it isn't in the correct format (" + std::move(detail) + ").") {}
