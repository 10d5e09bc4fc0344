#pragma once
// The process-local notification centre: observers register a callback for a notification name and
// are called synchronously, on the posting thread, for every post of that name.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

/// One posted notification: its name and an optional object (for example the new language).
struct VornNotification {
    std::string name;
    std::any object;
};

/// Identifies one registration; 0 is never handed out.
struct VornObserverToken {
    std::uint64_t id = 0;
    bool operator==(const VornObserverToken&) const = default;
};

class VornNotificationCenter {
public:
    using Callback = std::function<void(const VornNotification&)>;

    VornNotificationCenter() = default;
    VornNotificationCenter(const VornNotificationCenter&) = delete;
    VornNotificationCenter& operator=(const VornNotificationCenter&) = delete;

    /// The process's centre.
    static VornNotificationCenter& defaultCenter();

    /// Calls `callback` for every later post of `name`; keep the token to stop observing.
    VornObserverToken addObserver(std::string_view name, Callback callback);
    /// Stops the registration; it is not called by posts that start afterwards. Unknown tokens are ignored.
    void removeObserver(VornObserverToken token);
    /// Calls every observer of `name`, in registration order, on this thread, before returning.
    /// Observers may add or remove registrations while being called; no lock is held meanwhile.
    void post(std::string_view name, std::any object = {});

private:
    struct Registration {
        std::uint64_t id;
        std::string name;
        Callback callback;
        bool removed = false; // guarded by m_mutex
    };

    std::mutex m_mutex;
    std::uint64_t m_nextId = 1;
    std::vector<std::shared_ptr<Registration>> m_registrations;
};
