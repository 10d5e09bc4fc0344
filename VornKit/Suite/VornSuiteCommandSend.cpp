// Sending suite commands: a headless kind goes to its sibling's tool when it has a command-line
// form and the tool is there; everything else becomes the target's command file, with a wake-up
// for a running target or a start of a stopped one when that is allowed.

#include "VornKit/Suite/VornSuiteCommandBus.h"

#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCLIBridge.h"
#include "VornKit/Suite/VornSuiteCLIBridge_p.h"

#include <QCoreApplication>
#include <QThread>

namespace {

using Result = VornSuiteCommandResult;
using Transport = VornSuiteCommandTransport;

// The outcomes of the file road and of a refused process id.
enum class Row { invalidPID, sentSilently, enqueueFailed, noToolNotRunning, dispatched, notInstalled };

// Builds the complete result for one outcome, with the user's line in English and Turkish. Only
// the dispatched row uses dispatchedBy, because it serves both a target that was running and one
// that was just started; the other rows fix their own transport.
Result rowResult(Row row, VornSuiteCommandKind kind, VornSuiteApp to, Transport dispatchedBy = Transport::unavailable()) {
    const std::string app(rawValue(to));
    switch (row) {
    case Row::invalidPID:
        return {false, 2, {}, "Invalid target PID.", Transport::unavailable(),
                vornText("Invalid target process ID.", "Geçersiz hedef süreç kimliği.")};
    case Row::sentSilently:
        return {true, 0, {}, {}, Transport::liveDaemonSilentIPC(),
                vornText("Sent " + std::string(rawValue(kind)) + " silently to running " + app + ".",
                         app + " arka plan işlemine sessizce iletildi.")};
    // The transport names the road that was tried: both callers get here after finding the target
    // running.
    case Row::enqueueFailed:
        return {false, 1, {}, "Failed to enqueue silent IPC command.", Transport::liveDaemonSilentIPC(),
                vornText("Failed to send command to " + app + ".", app + " uygulamasına komut gönderilemedi.")};
    case Row::noToolNotRunning:
        return {false, 127, {}, app + " CLI is unavailable and " + app + " is not running.", Transport::unavailable(),
                vornText(app + " CLI not found and app is not running in background.",
                         app + " CLI bulunamadı ve arka planda çalışmıyor.")};
    case Row::dispatched:
        return {true, 0, {}, {}, std::move(dispatchedBy),
                vornText("Dispatched " + std::string(rawValue(kind)) + " to " + app + ".",
                         app + " uygulamasına iletildi.")};
    // Leaves the switch so that the return below serves this row and every path ends in a result.
    case Row::notInstalled:
        break;
    }
    return {false, 1, {}, app + " is not installed or unavailable.", Transport::unavailable(),
            vornText(app + " is not installed.", app + " kurulu değil.")};
}

// Each call makes a new id and timestamp, so sending the same command twice gives two distinct
// envelopes. The receiving side measures the command's age from this timestamp.
VornSuiteCommandEnvelope makeEnvelope(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                                      std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                                      std::optional<std::string> payload) {
    // The real clock even under a test scheduler: the timestamp is read by other processes.
    return {VornUUID::random(), VornDate::now(), from, to, kind, targetPID, std::move(targetName), std::move(payload)};
}

// Only an open-UI command may raise its target.
bool raisesTarget(VornSuiteCommandKind kind, bool bringToFront) {
    // notesQuickCapture, an overlay kind, gives false even when bringToFront is true.
    return bringToFront && VornSuiteCommandKinds::executionStyle(kind) == VornSuiteCommandExecutionStyle::openUI;
}

// The notification names the target app but carries nothing of the command, so the command file
// must be written before this is called; a target woken earlier could find nothing to read.
void wake(VornSuiteApp app) {
    VornDistributedNotificationCenter::shared().post(VornSuiteCommandBus::notificationName(app));
}

} // namespace

// True means handed over, not carried out: a tool was told to run, or the file was written and,
// for a stopped target, the start reported success.
bool VornSuiteCommandBus::send(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                               std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                               std::optional<std::string> payload, bool launchIfNeeded, bool bringToFront) const {
    // Refuses 1, 0 and negative ids, while 2 and above pass. On Unix, 1 is the system's first
    // process, and kill() takes 0 and negative numbers as groups of processes. A command without a
    // process id skips the test.
    if (targetPID && *targetPID < 2) {
        return false;
    }
    const VornSuiteCommandEnvelope envelope =
        makeEnvelope(kind, from, to, targetPID, std::move(targetName), std::move(payload));
    // Every path in this branch returns, so a headless kind never starts or raises its target,
    // whatever launchIfNeeded and bringToFront say.
    if (VornSuiteCommandKinds::isHeadlessFeature(kind)) {
        // The tool that would run is the one of the form's own sibling, so that is the one checked.
        if (auto form = VornSuiteCLIBridge::invocation(envelope)) {
            if (const auto tool = VornSuiteCLIBridge::cliExecutableURL(form->targetApp, {})) {
                // The outcome of the run is not looked at here; callers that need the tool's
                // status use execute.
                VornSuiteCLIBridgeInternal::runExecutable(*tool, std::move(form->arguments), kSendToolTimeoutSeconds,
                                                          scheduler());
                return true;
            }
        }
        // The running check comes first so that no file is written for a stopped target.
        if (!VornSuiteApps::isRunning(to) || !enqueue(envelope)) {
            return false;
        }
        wake(to);
        return true;
    }
    if (VornSuiteApps::isRunning(to)) {
        if (!enqueue(envelope)) {
            return false;
        }
        wake(to);
        // The result of raising is ignored because the command has already been delivered by then.
        if (raisesTarget(kind, bringToFront)) {
            VornSuiteApps::launch(to);
        }
        return true;
    }
    // Evaluated left to right: nothing is written unless starting is allowed and the target is
    // installed, and the file is in place before the launch so that the starting app can find it.
    if (!launchIfNeeded || !VornSuiteApps::isInstalled(to) || !enqueue(envelope)) {
        return false;
    }
    // The file stays written when the start fails: the target reads or discards it later.
    return VornSuiteApps::launch(to);
}

// Decides as send does, but answers with a future of the full result: the tool's own future when
// one runs, otherwise one that is already finished. It may be called off the main thread, in which
// case it calls itself again there.
QFuture<VornSuiteCommandResult> VornSuiteCommandBus::execute(VornSuiteCommandKind kind, VornSuiteApp from,
                                                             VornSuiteApp to, std::optional<std::int32_t> targetPID,
                                                             std::optional<std::string> targetName,
                                                             std::optional<std::string> payload, bool launchIfNeeded,
                                                             bool bringToFront,
                                                             std::vector<std::string> extraCLISearchDirectories,
                                                             double timeoutSeconds) const {
    QCoreApplication* const app = QCoreApplication::instance();
    if (QThread::currentThread() != app->thread()) {
        // Running checks, opening apps and the scheduler belong to the main thread.
        return QtFuture::makeReadyFuture()
            .then(app,
                  [this, kind, from, to, targetPID, targetName = std::move(targetName), payload = std::move(payload),
                   launchIfNeeded, bringToFront, extras = std::move(extraCLISearchDirectories),
                   timeoutSeconds]() mutable {
                      // This second call finds itself on the right thread and does not hop again.
                      // The bus is captured as a bare pointer, so it must outlive the hop. The
                      // call returns a future of its own, which unwrap flattens.
                      return execute(kind, from, to, targetPID, std::move(targetName), std::move(payload),
                                     launchIfNeeded, bringToFront, std::move(extras), timeoutSeconds);
                  })
            .unwrap();
    }
    const auto ready = [](Result result) { return QtFuture::makeReadyFuture(std::move(result)); };
    if (targetPID && *targetPID < 2) {
        return ready(rowResult(Row::invalidPID, kind, to));
    }
    const VornSuiteCommandEnvelope envelope =
        makeEnvelope(kind, from, to, targetPID, std::move(targetName), std::move(payload));
    if (VornSuiteCommandKinds::isHeadlessFeature(kind)) {
        // An empty answer means no tool was run, and the command falls through to the file road.
        // Unlike send, this passes on the caller's extra search directories and timeout.
        if (auto run = VornSuiteCLIBridge::runCLI(envelope, extraCLISearchDirectories, timeoutSeconds, scheduler())) {
            return *run;
        }
        // launchIfNeeded is not consulted for headless kinds, so a stopped target ends here.
        if (!VornSuiteApps::isRunning(to)) {
            return ready(rowResult(Row::noToolNotRunning, kind, to));
        }
        if (!enqueue(envelope)) {
            return ready(rowResult(Row::enqueueFailed, kind, to));
        }
        wake(to);
        return ready(rowResult(Row::sentSilently, kind, to));
    }
    if (VornSuiteApps::isRunning(to)) {
        // A file that cannot be written says so; the target is there.
        if (!enqueue(envelope)) {
            return ready(rowResult(Row::enqueueFailed, kind, to));
        }
        wake(to);
        if (raisesTarget(kind, bringToFront)) {
            VornSuiteApps::launch(to);
        }
        // The transport is what tells this case from the launch at the end, since both use the
        // dispatched row.
        return ready(rowResult(Row::dispatched, kind, to, Transport::liveDaemonSilentIPC()));
    }
    // All four conditions share one row. The launch comes last, so when it fails the command file
    // stays written.
    if (!launchIfNeeded || !VornSuiteApps::isInstalled(to) || !enqueue(envelope) || !VornSuiteApps::launch(to)) {
        return ready(rowResult(Row::notInstalled, kind, to));
    }
    return ready(rowResult(Row::dispatched, kind, to, Transport::guiLaunch()));
}
