#pragma once
// Secret texts (an AI provider's key, say) kept in the user's keyring through the Secret Service,
// one item per (service, account) pair. Where no Secret Service answers on the session bus, the
// items go to a private file instead: $XDG_DATA_HOME/Tessarine/Keychain/secrets.json, its folder
// 0700 and the file 0600 from creation. usesFallbackFile() tells which of the two holds them.

#include <exception>
#include <optional>
#include <string>

/// A failed save: the GError's code and message.
class VornKeychainError : public std::exception {
public:
    VornKeychainError(int code, std::string message) : m_code(code), m_message(std::move(message)) {}
    int code() const { return m_code; }
    const std::string& message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    int m_code;
    std::string m_message;
};

namespace VornKeychainStore {

/// Stores the secret under the pair, replacing an earlier one in one call (a failed save keeps
/// it). Throws VornKeychainError.
void save(const std::string& secret, const std::string& service, const std::string& account);
/// The secret, or none (also when it cannot be read).
std::optional<std::string> load(const std::string& service, const std::string& account);
/// Whether an item exists; never unlocks the keyring, so it never shows a prompt.
bool exists(const std::string& service, const std::string& account);
/// Removes the item from the keyring and the fallback file; reports nothing.
void remove(const std::string& service, const std::string& account);
/// True when no Secret Service answers, so the fallback file holds the items.
bool usesFallbackFile();

} // namespace VornKeychainStore
