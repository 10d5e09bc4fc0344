#pragma once
// The file-drop command channel between the suite's apps: a sender writes one command file per
// target app (a newer one replaces it) into <base>/Commands and broadcasts the target's wake-up
// notification; the target claims the file, deletes it and acts on it. No replies.

#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"
#include "VornKit/Suite/VornSuiteCommandResult.h"

#include <QFuture>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VornScheduler;

class VornSuiteCommandBus {
public:
    using Handler = std::function<void(const VornSuiteCommandEnvelope&)>;
    using WallClock = std::chrono::system_clock::time_point;

    /// Accepted distance between a command's timestamp and now, either way, for listeners.
    static constexpr double kListenerMaxAgeSeconds = 25;
    /// Delay of a listener's one look for a command written before it started.
    static constexpr double kCatchUpDelaySeconds = 0.35;
    /// Largest command file read.
    static constexpr std::uintmax_t kMaxCommandFileBytes = 1024 * 1024;

    /// A bus over `baseDirectory` (default: defaultBaseDirectory()); listeners take their clock
    /// and catch-up delay from `scheduler` (default: the Qt timer scheduler). Creates nothing.
    explicit VornSuiteCommandBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                 VornScheduler* scheduler = nullptr);

    /// The process's bus over the default folder.
    static VornSuiteCommandBus& shared();
    /// The folder shared with the telemetry bus: <XDG data>/Tessarine/SuiteTelemetry.
    static std::filesystem::path defaultBaseDirectory();

    /// <base>/Commands.
    const std::filesystem::path& commandsDirectory() const { return m_core->commandsDirectory; }
    /// <commands>/<lower-cased name>-cmd.json: named after the target.
    std::filesystem::path commandFile(VornSuiteApp app) const;
    /// "com.tessarine.suite.command." + the app's lower-cased name.
    static std::string notificationName(VornSuiteApp app);

    /// Writes `envelope` atomically as its target's command file (0600, folders 0700); false on
    /// any failure. Does not notify.
    bool enqueue(const VornSuiteCommandEnvelope& envelope) const;
    /// The pending command of `app` when it is addressed to `app` and dated within `maxAgeSeconds`
    /// of `now`; never changes the file.
    std::optional<VornSuiteCommandEnvelope> peekPendingCommand(VornSuiteApp app, WallClock now,
                                                               double maxAgeSeconds) const;
    /// The same, taking the file: a file that could be read is gone afterwards, accepted or not.
    /// A command written while this runs stays for the next call.
    std::optional<VornSuiteCommandEnvelope> consumePendingCommand(VornSuiteApp app, WallClock now,
                                                                  double maxAgeSeconds) const;

    /// Consumes `app`'s command on every wake-up notification and once kCatchUpDelaySeconds after
    /// registering, calling `handler` on the main thread with each accepted envelope. Stop with
    /// VornDistributedNotificationCenter::shared().removeObserver(token); nothing is delivered
    /// afterwards, nor once the bus is gone.
    VornObserverToken startListening(VornSuiteApp app, Handler handler);
    /// Calls `handler` on the main thread for every data-changed notification of `app`.
    static VornObserverToken observeDataChanged(VornSuiteApp app, std::function<void()> handler);

    /// Seconds the tool started by send() may run.
    static constexpr double kSendToolTimeoutSeconds = 45;

    /// Hands `kind` over to `to` and returns at once: true when the sibling's tool was started,
    /// or the command file was written and the target woken (or, with `launchIfNeeded`, started).
    /// A targetPID below 2 sends nothing. Main thread.
    bool send(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to, std::optional<std::int32_t> targetPID,
              std::optional<std::string> targetName, std::optional<std::string> payload, bool launchIfNeeded,
              bool bringToFront) const;
    /// Carries `kind` out and reports how: a headless kind through its sibling's tool when it has a
    /// form and a tool (the tool's own result, whatever its status), else as the command file of a
    /// running target; an overlay or open-UI kind as the command file of a running target, or of a
    /// stopped installed one that `launchIfNeeded` lets start. Only an open-UI kind with
    /// `bringToFront` raises its target. The result arrives on the main thread, which never waits
    /// on the tool.
    QFuture<VornSuiteCommandResult> execute(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                                            std::optional<std::int32_t> targetPID,
                                            std::optional<std::string> targetName, std::optional<std::string> payload,
                                            bool launchIfNeeded, bool bringToFront,
                                            std::vector<std::string> extraCLISearchDirectories,
                                            double timeoutSeconds) const;

private:
    struct Core {
        std::filesystem::path commandsDirectory;
    };
    VornScheduler& scheduler() const;

    std::shared_ptr<Core> m_core; // listeners hold it weakly
    VornScheduler* m_scheduler;
};
