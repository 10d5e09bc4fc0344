#pragma once
// Notifications between the makers' processes of one user: one session-bus signal,
// /com/tessarine/suite com.tessarine.suite.Distributed.Notification(name, object), where an empty
// object means none. Observers match the name on the bus and are called on the main thread from
// its event loop, never inside post(). Without a session bus posting does nothing and observers
// simply never fire; the files the buses write still carry the data.

#include "VornKit/Foundation/VornNotificationCenter.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class VornDistributedNotificationCenter {
public:
    /// Called with the notification's name and its object text (std::string; an empty std::any
    /// when the object is none).
    using Callback = std::function<void(const VornNotification&)>;

    VornDistributedNotificationCenter(const VornDistributedNotificationCenter&) = delete;
    VornDistributedNotificationCenter& operator=(const VornDistributedNotificationCenter&) = delete;

    /// The process's centre; needs a QCoreApplication on the main thread before the first use.
    static VornDistributedNotificationCenter& shared();

    /// Broadcasts `name` with `object` ("" = none) to every process of the session; returns when
    /// the bus daemon has it (one round trip), so the caller may exit right after. Does nothing,
    /// at once, without a session bus.
    void post(std::string_view name, std::string_view object = {});
    /// Calls `callback` on the main thread for every broadcast of `name` made after this returns,
    /// this process's own included. The token is valid even without a session bus.
    VornObserverToken addObserver(std::string_view name, Callback callback);
    /// Stops the registration; a broadcast already queued is not delivered. Unknown tokens are
    /// ignored.
    void removeObserver(VornObserverToken token);
    /// True from addObserver until removeObserver.
    bool isObserving(VornObserverToken token) const;

    /// The object text of a notification this centre delivered ("" for none).
    static std::string objectText(const VornNotification& notification);

private:
    VornDistributedNotificationCenter() = default;

    class Receiver;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, Receiver*> m_receivers; // owned; deleted on removal
};
