/*
 * Builds the failures that carry data and turns a stored failure into text for the user. The
 * factories only store what they are given; wording, trimming and the choice of language wait
 * until localizedDescription runs. errorDescription calls it with the current language, and what
 * keeps that result in the object so that it can hand out a C string.
 */
#include "VornKit/AI/VornAIClientError.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QUrl>

namespace {

std::string portalHost() {
    // Cuts the host out of the default portal URL, without scheme or path, because the budget
    // message appends its own page path to it.
    return QUrl(QString::fromStdString(VornCreditsAccountManager::defaultPortalURL())).host().toStdString();
}

// " (detail)" for a detail that is not blank, trimmed.
std::string detailSuffix(const std::optional<std::string>& detail) {
    if (!detail) {
        return {};
    }
    const std::string_view trimmed = VornUTF8::trimmed(*detail);
    return trimmed.empty() ? std::string() : " (" + std::string(trimmed) + ")";
}

} // namespace

// The name and detail are kept untrimmed, so operator== tells " x" from "x" although both read the
// same in the message.
VornAIClientError VornAIClientError::appBudgetExceeded(std::optional<std::string> app,
                                                       std::optional<std::string> detail) {
    VornAIClientError error(Code::appBudgetExceeded);
    error.m_app = std::move(app);
    error.m_detail = std::move(detail);
    return error;
}

VornAIClientError VornAIClientError::insufficientCredits(std::optional<std::string> detail) {
    VornAIClientError error(Code::insufficientCredits);
    error.m_detail = std::move(detail);
    return error;
}

VornAIClientError VornAIClientError::httpError(int statusCode, std::string message) {
    VornAIClientError error(Code::httpError);
    error.m_statusCode = statusCode;
    error.m_message = std::move(message);
    return error;
}

std::string VornAIClientError::localizedDescription(VornLanguage language) const {
    switch (m_code) {
    case Code::invalidEndpoint:
        return vornText("Invalid AI endpoint URL.", "Geçersiz AI uç noktası adresi.", language);
    case Code::missingAPIKey:
        return vornText("API key or Tessarine credit token is required for this provider.",
                        "Bu sağlayıcı için API anahtarı veya Tessarine kredi jetonu gereklidir.", language);
    case Code::emptyResponse:
        return vornText("Provider returned an empty response.", "Sağlayıcı boş yanıt döndürdü.", language);
    case Code::httpError:
        // This text has no translation and ignores the language: status 503 with the message
        // "busy" gives "HTTP 503: busy".
        return "HTTP " + std::to_string(m_statusCode) + ": " + m_message;
    case Code::insufficientCredits:
        return vornText("Insufficient Tessarine Credits. Switch to your own API key / local Ollama.",
                        "Tessarine Krediniz yetersiz. Kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.",
                        language) +
               detailSuffix(m_detail);
    case Code::appBudgetExceeded: {
        const std::string host = portalHost();
        // A missing name and a blank one both end up empty here, so either falls back to the
        // generic subject, "This app" or "Bu uygulama".
        const std::string app = m_app ? std::string(VornUTF8::trimmed(*m_app)) : std::string();
        const std::string en =
            (app.empty() ? std::string("This app") : app) +
            " reached its Tessarine credit spending limit. Increase or remove the limit from the Credits menu or " +
            host + "/en/usage, or switch to your own API key / local Ollama.";
        const std::string tr =
            (app.empty() ? std::string("Bu uygulama") : app) +
            " için belirlediğiniz Tessarine kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya " +
            host + "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya "
                   "geçebilirsiniz.";
        // The detail is added after the language is chosen, so it appears as supplied apart from
        // the trimming.
        return vornText(en, tr, language) + detailSuffix(m_detail);
    }
    }
    return {};
}

std::string VornAIClientError::errorDescription() const {
    return localizedDescription(VornLanguages::current());
}

const char* VornAIClientError::what() const noexcept {
    try {
        // Composed again on each call, so the text follows a change of language. It is stored in a
        // member because the returned pointer needs an owner that outlives the call.
        m_what = errorDescription();
    } catch (...) {
        m_what = "AI request failed";
    }
    return m_what.c_str();
}
