/*
 * Carries commands between processes through one JSON file per target app. Sending writes that
 * file; receiving renames it to a private claim name, reads and deletes it, and only then checks
 * target and age. Peeking applies the same check without claiming. A listener runs the receiving
 * path on each wake-up notification and once more after a short delay. Writing does not notify, so
 * a sender must post the wake-up after enqueue has succeeded.
 */
#include "VornKit/Suite/VornSuiteCommandBus.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCLIBridge.h"
#include "VornKit/Suite/VornSuiteCommandBus_p.h"
#include "VornKit/Suite/VornSuiteFiles_p.h"
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using WallClock = std::chrono::system_clock::time_point;

// The absolute value bounds both directions: with a limit of 25, a command stamped 20 s ago
// passes, and one stamped 30 s ahead is refused.
bool isWithinAge(const VornSuiteCommandEnvelope& envelope, VornSuiteApp app, WallClock now, double maxAgeSeconds) {
    return envelope.targetApp == app &&
           std::abs(VornSuiteTelemetry::ageSeconds(envelope.timestamp, now)) <= maxAgeSeconds;
}

// Unread bytes, malformed JSON, another target and a wrong age all end in the same none, so
// callers cannot tell them apart.
std::optional<VornSuiteCommandEnvelope> accepted(const std::optional<std::string>& bytes, VornSuiteApp app,
                                                 WallClock now, double maxAgeSeconds) {
    if (!bytes) {
        return std::nullopt;
    }
    std::optional<VornSuiteCommandEnvelope> envelope = VornSuiteCommandEnvelope::fromJSON(*bytes);
    if (!envelope || !isWithinAge(*envelope, app, now, maxAgeSeconds)) {
        return std::nullopt;
    }
    return envelope;
}

std::optional<VornSuiteCommandEnvelope> consumeFile(const fs::path& commandFile, VornSuiteApp app, WallClock now,
                                                    double maxAgeSeconds) {
    const std::optional<fs::path> claimFile = VornSuiteCommandClaim::claim(commandFile);
    if (!claimFile) {
        return std::nullopt;
    }
    return VornSuiteCommandClaim::take(*claimFile, commandFile, app, now, maxAgeSeconds);
}

} // namespace

namespace VornSuiteCommandClaim {

// The rename stays within one folder and is atomic, so when several processes race for a command
// just one wins; the others fail as if there were no file. The process id keeps their claim names
// apart, as in "<name>-cmd.json.4242.claim".
std::optional<fs::path> claim(const fs::path& commandFile) {
    fs::path claimFile = commandFile;
    claimFile += "." + std::to_string(::getpid()) + ".claim";
    if (std::rename(commandFile.c_str(), claimFile.c_str()) != 0) {
        return std::nullopt;
    }
    return claimFile;
}

// Expects the path that claim() returned. Working on the renamed file means that a command written
// meanwhile under the original name is neither read nor deleted here.
std::optional<VornSuiteCommandEnvelope> take(const fs::path& claimFile, const fs::path& commandFile, VornSuiteApp app,
                                             WallClock now, double maxAgeSeconds) {
    const std::optional<std::string> bytes =
        VornSuiteFiles::readSmallFile(claimFile, VornSuiteCommandBus::kMaxCommandFileBytes);
    if (!bytes) {
        // Not ours to delete: put it back, unless a newer command already took its place.
        if (::renameat2(AT_FDCWD, claimFile.c_str(), AT_FDCWD, commandFile.c_str(), RENAME_NOREPLACE) != 0) {
            ::unlink(claimFile.c_str());
        }
        return std::nullopt;
    }
    ::unlink(claimFile.c_str());
    // Checked after the deletion, so a stale, malformed or misaddressed command is dropped instead
    // of being met again at each wake-up.
    return accepted(bytes, app, now, maxAgeSeconds);
}

} // namespace VornSuiteCommandClaim

VornSuiteCommandBus::VornSuiteCommandBus(std::optional<fs::path> baseDirectory, VornScheduler* scheduler)
    : m_core(std::make_shared<Core>(Core{baseDirectory.value_or(defaultBaseDirectory()) / "Commands"})),
      m_scheduler(scheduler) {}

VornSuiteCommandBus& VornSuiteCommandBus::shared() {
    static VornSuiteCommandBus bus;
    return bus;
}

fs::path VornSuiteCommandBus::defaultBaseDirectory() { return VornPaths::tessarineDataFolder("SuiteTelemetry"); }

fs::path VornSuiteCommandBus::commandFile(VornSuiteApp app) const {
    return m_core->commandsDirectory / (VornSuiteApps::lowerName(app) + "-cmd.json");
}

std::string VornSuiteCommandBus::notificationName(VornSuiteApp app) {
    return "com.tessarine.suite.command." + VornSuiteApps::lowerName(app);
}

// Null is resolved on use, so a bus without its own scheduler does not touch the system one when
// it is built.
VornScheduler& VornSuiteCommandBus::scheduler() const {
    return m_scheduler != nullptr ? *m_scheduler : VornScheduler::system();
}

// The envelope's own target picks the file, which is what lets the receiver's target check
// succeed.
bool VornSuiteCommandBus::enqueue(const VornSuiteCommandEnvelope& envelope) const {
    if (!VornSuiteFiles::makeFolders(m_core->commandsDirectory)) {
        return false;
    }
    std::string bytes;
    // An envelope that cannot be put into JSON is reported as false like a failed write; other
    // exceptions pass through.
    try {
        bytes = envelope.toJSON();
    } catch (const std::invalid_argument&) {
        return false;
    }
    return VornAtomicFile::write(commandFile(envelope.targetApp), bytes, VornAtomicFile::Links::replace,
                                 nullptr, 0600);
}

// The answer is a snapshot: another process may claim or replace the file before the caller acts
// on it.
std::optional<VornSuiteCommandEnvelope> VornSuiteCommandBus::peekPendingCommand(VornSuiteApp app, WallClock now,
                                                                                double maxAgeSeconds) const {
    return accepted(VornSuiteFiles::readSmallFile(commandFile(app), kMaxCommandFileBytes), app, now, maxAgeSeconds);
}

std::optional<VornSuiteCommandEnvelope> VornSuiteCommandBus::consumePendingCommand(VornSuiteApp app, WallClock now,
                                                                                   double maxAgeSeconds) const {
    return consumeFile(commandFile(app), app, now, maxAgeSeconds);
}

// The observer and the delayed look share one delivery function. Both may fire for the same
// command, but the first claim removes the file, so the handler does not get it twice.
VornObserverToken VornSuiteCommandBus::startListening(VornSuiteApp app, Handler handler) {
    // Kept as a raw pointer in the delivery function, so a scheduler passed to the constructor
    // must outlive the listeners.
    VornScheduler* clock = &scheduler();
    // A strong pointer would keep the core alive through the observer, and the expiry test below
    // would never stop delivery after the bus is gone.
    const std::weak_ptr<Core> weakCore = m_core;
    const fs::path file = commandFile(app);
    auto deliver = std::make_shared<std::function<void()>>([weakCore, file, app, clock, handler] {
        if (weakCore.expired()) {
            return;
        }
        // Age is measured at delivery, not at registration. The expiry test above comes first, so
        // a listener without a bus leaves the file in place for another reader.
        if (auto envelope = consumeFile(file, app, clock->wallClock(), kListenerMaxAgeSeconds)) {
            handler(*envelope);
        }
    });
    VornDistributedNotificationCenter& center = VornDistributedNotificationCenter::shared();
    const VornObserverToken token =
        center.addObserver(notificationName(app), [deliver](const VornNotification&) { (*deliver)(); });
    // Catches the command written before we listened, such as the one that launched us.
    clock->after(kCatchUpDelaySeconds, [deliver, token] {
        // The observer may have been removed during the delay; without this test the delayed look
        // would still consume a command and call the handler.
        if (VornDistributedNotificationCenter::shared().isObserving(token)) {
            (*deliver)();
        }
    });
    return token;
}

// Uses no state of a bus, so the observation does not end with one; it lasts until the token is
// removed.
VornObserverToken VornSuiteCommandBus::observeDataChanged(VornSuiteApp app, std::function<void()> handler) {
    return VornDistributedNotificationCenter::shared().addObserver(
        VornSuiteCLIBridge::dataChangedNotificationName(app), [handler](const VornNotification&) { handler(); });
}
