/*
 * Represents one failed chat request as a throwable value. The constructor is private, so other
 * code starts from a static factory, which pairs a code with the fields that belong to it; the
 * remaining fields keep their empty or zero defaults. Readers check the code before the accessors,
 * or ask for a composed text.
 */
#pragma once
// The failures of a chat request. Descriptions are composed in the language asked for when read.

#include "VornKit/Localization/VornLanguage.h"

#include <exception>
#include <optional>
#include <string>

class VornAIClientError : public std::exception {
public:
    enum class Code {
        appBudgetExceeded,
        insufficientCredits,
        httpError,
        invalidEndpoint,
        missingAPIKey,
        emptyResponse,
    };

    static VornAIClientError appBudgetExceeded(std::optional<std::string> app, std::optional<std::string> detail);
    static VornAIClientError insufficientCredits(std::optional<std::string> detail);
    static VornAIClientError httpError(int statusCode, std::string message);
    static VornAIClientError invalidEndpoint() { return VornAIClientError(Code::invalidEndpoint); }
    static VornAIClientError missingAPIKey() { return VornAIClientError(Code::missingAPIKey); }
    static VornAIClientError emptyResponse() { return VornAIClientError(Code::emptyResponse); }

    Code code() const { return m_code; }
    const std::optional<std::string>& app() const { return m_app; }
    const std::optional<std::string>& detail() const { return m_detail; }
    // Stays 0 unless the error was built by httpError, so check code() before relying on it.
    int statusCode() const { return m_statusCode; }
    /// The message of httpError.
    const std::string& message() const { return m_message; }

    std::string localizedDescription(VornLanguage language) const;
    /// The text in the current language.
    std::string errorDescription() const;
    /// The same text; valid until the next call on this error.
    const char* what() const noexcept override;

    bool operator==(const VornAIClientError& other) const {
        // m_what is left out: it only holds the text of the last what() call, and reading a
        // description must not change equality.
        return m_code == other.m_code && m_app == other.m_app && m_detail == other.m_detail &&
               m_statusCode == other.m_statusCode && m_message == other.m_message;
    }

private:
    explicit VornAIClientError(Code code) : m_code(code) {}

    Code m_code;
    std::optional<std::string> m_app;
    std::optional<std::string> m_detail;
    int m_statusCode = 0;
    std::string m_message;
    // Mutable because what() is const yet has to store the string whose characters it returns.
    mutable std::string m_what;
};
