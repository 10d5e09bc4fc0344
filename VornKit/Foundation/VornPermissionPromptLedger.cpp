/*
 * Stores a map from prompt identifier to time as one JSON object under a single defaults key.
 * Nothing is cached: a query reads the object afresh, and markPrompted, claimOneTimePrompt and
 * reset read the whole map, change it and write it back. The mutex is held over that full cycle,
 * so two threads sharing a ledger cannot both win the same claim.
 */
#include "VornKit/Foundation/VornPermissionPromptLedger.h"

#include "VornKit/Foundation/VornDefaults.h"

#include <nlohmann/json.hpp>

VornPermissionPromptLedger::VornPermissionPromptLedger(std::string storageKey, VornDefaultsStore* defaults)
    : m_storageKey(std::move(storageKey)), m_defaults(defaults) {}

VornDefaultsStore& VornPermissionPromptLedger::defaults() const {
    return m_defaults != nullptr ? *m_defaults : VornDefaultsStore::standard();
}

VornPermissionPromptLedger::Record VornPermissionPromptLedger::readLocked() const {
    Record record;
    const std::optional<nlohmann::json> stored = defaults().value(m_storageKey);
    if (!stored || !stored->is_object()) {
        return record;
    }
    for (const auto& [identifier, moment] : stored->items()) {
        // One value of another type spoils the whole record: it reads as empty.
        if (!moment.is_number()) {
            return {};
        }
        record.emplace(identifier, moment.get<double>());
    }
    return record;
}

void VornPermissionPromptLedger::writeLocked(const Record& record) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [identifier, moment] : record) {
        object[identifier] = moment;
    }
    defaults().setValue(m_storageKey, std::move(object));
}

bool VornPermissionPromptLedger::hasPrompted(std::string_view identifier) const {
    std::lock_guard lock(m_mutex);
    return readLocked().contains(identifier);
}

void VornPermissionPromptLedger::markPrompted(std::string_view identifier, Clock::time_point moment) {
    std::lock_guard lock(m_mutex);
    // A stored record that reads as empty because one value has another type is replaced here by a
    // map holding just this entry.
    Record record = readLocked();
    // A second call for the same identifier overwrites the earlier time, while claimOneTimePrompt
    // leaves an existing time alone.
    record[std::string(identifier)] = std::chrono::duration<double>(moment.time_since_epoch()).count();
    writeLocked(record);
}

bool VornPermissionPromptLedger::claimOneTimePrompt(std::string_view identifier, Clock::time_point moment) {
    std::lock_guard lock(m_mutex);
    Record record = readLocked();
    // The check and the write share one lock; calling hasPrompted and then markPrompted would let
    // another thread in between.
    if (record.contains(identifier)) {
        return false;
    }
    record[std::string(identifier)] = std::chrono::duration<double>(moment.time_since_epoch()).count();
    writeLocked(record);
    return true;
}

void VornPermissionPromptLedger::reset(std::string_view identifier) {
    std::lock_guard lock(m_mutex);
    Record record = readLocked();
    if (auto found = record.find(identifier); found != record.end()) {
        record.erase(found);
    }
    writeLocked(record);
}

void VornPermissionPromptLedger::resetAll() {
    std::lock_guard lock(m_mutex);
    // Removes the key itself, whereas reset on the last entry leaves an empty object; both read as
    // an empty record.
    defaults().removeValue(m_storageKey);
}
