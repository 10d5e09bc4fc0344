#pragma once
// Remembers which one-time prompts the app has shown, so the user is asked about each only once.
// The record is one object in the user defaults: prompt identifier -> seconds since 1970.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

class VornDefaultsStore;

class VornPermissionPromptLedger {
public:
    using Clock = std::chrono::system_clock;

    /// A ledger kept under `storageKey` in `defaults`; without a store, in VornDefaultsStore::standard()
    /// as it is at each call. The store must outlive the ledger.
    explicit VornPermissionPromptLedger(std::string storageKey, VornDefaultsStore* defaults = nullptr);

    VornPermissionPromptLedger(const VornPermissionPromptLedger&) = delete;
    VornPermissionPromptLedger& operator=(const VornPermissionPromptLedger&) = delete;

    /// Whether the prompt was recorded.
    bool hasPrompted(std::string_view identifier) const;
    /// Records the prompt as shown at `moment`.
    void markPrompted(std::string_view identifier, Clock::time_point moment = Clock::now());
    /// True (and records the prompt) only when it was not recorded yet; show the prompt only on true.
    bool claimOneTimePrompt(std::string_view identifier, Clock::time_point moment = Clock::now());
    /// Forgets one prompt.
    void reset(std::string_view identifier);
    /// Forgets every prompt of this ledger.
    void resetAll();

    const std::string& storageKey() const { return m_storageKey; }

private:
    using Record = std::map<std::string, double, std::less<>>;
    VornDefaultsStore& defaults() const;
    // Both with m_mutex held.
    Record readLocked() const;
    void writeLocked(const Record& record);

    std::string m_storageKey;
    VornDefaultsStore* m_defaults;
    mutable std::mutex m_mutex; // one read-modify-write at a time
};
