/*
 * Delivers notifications from a snapshot: post collects the matching registrations under the
 * mutex, releases it and then calls them one by one. Shared ownership keeps a callback alive while
 * a running post still holds it, even after its removal from the list.
 */
#include "VornKit/Foundation/VornNotificationCenter.h"

#include <algorithm>

VornNotificationCenter& VornNotificationCenter::defaultCenter() {
    static VornNotificationCenter center;
    return center;
}

VornObserverToken VornNotificationCenter::addObserver(std::string_view name, Callback callback) {
    std::lock_guard lock(m_mutex);
    auto registration = std::make_shared<Registration>();
    registration->id = m_nextId++;
    registration->name = std::string(name);
    registration->callback = std::move(callback);
    m_registrations.push_back(registration);
    return VornObserverToken{registration->id};
}

void VornNotificationCenter::removeObserver(VornObserverToken token) {
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_registrations.begin(), m_registrations.end(),
                              [&](const auto& registration) { return registration->id == token.id; });
    // Erasing alone would not reach a post that already holds this registration; the flag tells it
    // to skip the callback.
    if (found != m_registrations.end()) {
        (*found)->removed = true;
        m_registrations.erase(found);
    }
}

void VornNotificationCenter::post(std::string_view name, std::any object) {
    // Observers added while the callbacks run are not in this list and hear later posts only.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& registration : m_registrations) {
            if (registration->name == name) {
                matching.push_back(registration);
            }
        }
    }
    const VornNotification notification{std::string(name), std::move(object)};
    for (const auto& registration : matching) {
        {
            // An observer removed by an earlier callback of this same post is skipped.
            std::lock_guard lock(m_mutex);
            if (registration->removed) {
                continue;
            }
        }
        // Called without the lock, since the mutex is not recursive and a callback that adds or
        // removes an observer would otherwise deadlock.
        registration->callback(notification);
    }
}
