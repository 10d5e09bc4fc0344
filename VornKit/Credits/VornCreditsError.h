#pragma once
// The failures of the credits account. The description is composed when it is read, in the
// language current at that moment, so an error kept on screen follows a later language change.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

class VornCreditsError : public std::exception {
public:
    enum class Code {
        insufficientCredits,
        serverError,
        signInFailed,
        invalidGatewayURL,
        notSignedIn,
        unauthorized,
        signInTimedOut,
        signInCancelled,
    };

    static VornCreditsError insufficientCredits(std::optional<std::int64_t> availableMicros);
    static VornCreditsError serverError(int status, std::string message);
    static VornCreditsError signInFailed(std::string message);
    static VornCreditsError invalidGatewayURL() { return VornCreditsError(Code::invalidGatewayURL); }
    static VornCreditsError notSignedIn() { return VornCreditsError(Code::notSignedIn); }
    static VornCreditsError unauthorized() { return VornCreditsError(Code::unauthorized); }
    static VornCreditsError signInTimedOut() { return VornCreditsError(Code::signInTimedOut); }
    static VornCreditsError signInCancelled() { return VornCreditsError(Code::signInCancelled); }

    Code code() const { return m_code; }
    std::optional<std::int64_t> availableMicros() const { return m_availableMicros; }
    int status() const { return m_status; }
    /// The server's or the sign-in's own text (serverError, signInFailed).
    const std::string& message() const { return m_message; }

    /// The user-readable text in the current language.
    std::string errorDescription() const;
    /// The same text; valid until the next call on this error.
    const char* what() const noexcept override;

    bool operator==(const VornCreditsError& other) const {
        return m_code == other.m_code && m_availableMicros == other.m_availableMicros &&
               m_status == other.m_status && m_message == other.m_message;
    }

private:
    explicit VornCreditsError(Code code) : m_code(code) {}

    Code m_code;
    std::optional<std::int64_t> m_availableMicros;
    int m_status = 0;
    std::string m_message;
    mutable std::string m_what;
};

/// A reply body that does not read as the record it should be.
class VornCreditsDecodingError : public std::exception {
public:
    explicit VornCreditsDecodingError(std::string detail);
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
