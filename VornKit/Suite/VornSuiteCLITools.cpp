// Finding and running the siblings' command-line tools. The tool runs on a worker thread of its
// own; the watchdog is a scheduler task on the main thread that only cancels the shared token, so
// neither thread ever waits on the other.

#include "VornKit/Suite/VornSuiteCLIBridge.h"

#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Suite/VornBinaryLocator.h"
#include "VornKit/Suite/VornDesktopEntry.h"
#include "VornKit/Suite/VornProcessRunner.h"
#include "VornKit/Suite/VornSuiteCLIBridge_p.h"
#include "VornKit/Suite/VornSuiteFiles_p.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>

#include <cmath>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string appName(VornSuiteApp app) { return std::string(rawValue(app)); }

// The folders that stand for a bundle's MacOS, Helpers and Resources/bin: those of the prefix
// whose bin/ holds the program the app's desktop entry runs. That program is the app itself,
// never its tool, even when it bears the tool's bare name.
struct BundleFolders {
    // In search order; empty when any step of bundleFolders fails.
    std::vector<fs::path> folders;
    // Kept so that cliExecutableURL can refuse it as a tool. An empty path switches that check
    // off.
    fs::path appProgram;
};

// Each step feeds the next, and a failure anywhere gives an empty result, so the search simply
// goes on without these folders. A program /opt/x/bin/foo gives the prefix /opt/x and the folders
// /opt/x/bin, /opt/x/libexec/<lower> and /opt/x/share/<lower>/bin.
BundleFolders bundleFolders(VornSuiteApp app) {
    const auto entry = VornSuiteApps::installedEntry(app);
    if (!entry) {
        return {};
    }
    const auto text = VornSuiteFiles::readSmallFile(*entry, 256 * 1024);
    const auto exec = text ? VornDesktopEntry::value(*text, "Exec") : std::nullopt;
    const auto arguments = exec ? VornDesktopEntry::execArguments(*exec) : std::nullopt;
    const auto program = arguments ? VornDesktopEntry::resolveProgram(arguments->front()) : std::nullopt;
    // Without a parent folder called "bin" there is no prefix to derive the sibling folders from.
    if (!program || program->parent_path().filename() != "bin") {
        return {};
    }
    const fs::path prefix = program->parent_path().parent_path();
    const std::string lower = VornSuiteApps::lowerName(app);
    return {{prefix / "bin", prefix / "libexec" / lower, prefix / "share" / lower / "bin"}, *program};
}

// Runs on the worker thread and blocks it until the tool ends. Standard exceptions become a failed
// result here, because one that escaped a std::thread would terminate the whole process.
VornSuiteCommandResult runTool(const fs::path& executable, const std::vector<std::string>& arguments,
                               VornProcessCancellation& token) {
    const std::string binaryName = executable.filename().string();
    try {
        const VornProcessResult run =
            VornProcessRunner::run(executable, arguments, {.captureFullStdout = true, .cancellation = &token});
        std::string out(VornUTF8::trimmed(run.stdoutString()));
        std::string err(VornUTF8::trimmed(run.stderrString()));
        // Must come before the return below, which moves out and err away. Both are trimmed
        // already, so output of white space alone counts as empty when the summary picks its
        // stream.
        std::string summary = VornSuiteCLIBridge::extractSummary(out, err, binaryName, run.exitCode);
        return {run.exitCode == 0, run.exitCode, std::move(out), std::move(err),
                VornSuiteCommandTransport::cli(binaryName), std::move(summary)};
    } catch (const std::exception& error) {
        // -1 marks a run without an exit status of its own; the error's text serves as both the
        // stderr text and the summary.
        return {false, -1, {}, error.what(), VornSuiteCommandTransport::cli(binaryName), error.what()};
    }
}

// Needs a living QCoreApplication, since the instance is dereferenced.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

} // namespace

namespace VornSuiteCLIBridgeInternal {

// The NaN test has to come first: comparisons with NaN are false, so clamp would hand it back
// unchanged. A time-out of 0.2 becomes 1, 45 stays 45, and infinity becomes 86400.
double watchdogSeconds(double timeoutSeconds) {
    if (std::isnan(timeoutSeconds)) {
        return 1;
    }
    return std::clamp(timeoutSeconds, 1.0, 24.0 * 60 * 60);
}

QFuture<VornSuiteCommandResult> runExecutable(const fs::path& executable, std::vector<std::string> arguments,
                                              double timeoutSeconds, VornScheduler& scheduler) {
    // A call from another thread repeats itself on the main thread, where this test no longer
    // holds, and unwrap flattens the nested future. The scheduler is captured by reference, so it
    // must still exist when that repeated call runs.
    if (!onMainThread()) {
        // The scheduler belongs to the main thread: start from there.
        return QtFuture::makeReadyFuture()
            .then(QCoreApplication::instance(),
                  [executable, arguments = std::move(arguments), timeoutSeconds, &scheduler]() mutable {
                      return runExecutable(executable, std::move(arguments), timeoutSeconds, scheduler);
                  })
            .unwrap();
    }
    // Shared by the watchdog and the worker, because the detached thread outlives this call and
    // either side may be the last to use the token.
    auto token = std::make_shared<VornProcessCancellation>();
    // Armed before the thread starts, so the time limit also covers launching the tool.
    VornScheduledTask watchdog = scheduler.after(watchdogSeconds(timeoutSeconds), [token] { token->cancel(); });
    QPromise<VornSuiteCommandResult> promise;
    QFuture<VornSuiteCommandResult> future = promise.future();
    // The thread owns its copies of the path and the arguments; references to this call's
    // parameters would dangle once it returns.
    std::thread([promise = std::move(promise), executable, arguments = std::move(arguments), token]() mutable {
        promise.start();
        // The result has to be added before finish(), since a finished promise takes no more
        // results.
        promise.addResult(runTool(executable, arguments, *token));
        promise.finish();
    }).detach();
    // The application object as context brings this step to the main thread, where the scheduler
    // belongs. Cancelling there drops the timer of a tool that ended in time.
    return future.then(QCoreApplication::instance(), [watchdog](VornSuiteCommandResult result) mutable {
        watchdog.cancel();
        return result;
    });
}

} // namespace VornSuiteCLIBridgeInternal

namespace VornSuiteCLIBridge {

// The order is a preference: cliExecutableURL takes the first name that fits within a folder.
std::vector<std::string> cliBinaryNames(VornSuiteApp app) {
    const std::string lower = VornSuiteApps::lowerName(app);
    if (app == VornSuiteApp::vimmerly) {
        return {lower, lower + "-cli"};
    }
    if (app == VornSuiteApp::grosvain) {
        return {std::string(downloaderToolAlias), lower + "-cli", lower};
    }
    return {lower + "-cli", lower};
}

// Folders outrank names: every name is tried in one folder before the next folder is looked at. A
// second-choice name in an extra folder therefore beats the first choice in ~/.local/bin.
std::optional<fs::path> cliExecutableURL(VornSuiteApp app, const std::vector<std::string>& extraSearchDirectories) {
    const std::vector<std::string> names = cliBinaryNames(app);
    BundleFolders bundle = bundleFolders(app);
    std::vector<fs::path> folders(extraSearchDirectories.begin(), extraSearchDirectories.end());
    folders.insert(folders.end(), bundle.folders.begin(), bundle.folders.end());
    folders.push_back(VornPaths::homeFolder() / ".local" / "bin");
    // Compares file identity rather than path text, so a symbolic link to the app's program is
    // refused as well; starting it would open the app instead of running a command. With the error
    // code passed in, a failed comparison does not throw but counts as "not the same file".
    const auto isTool = [&bundle](const fs::path& candidate) {
        std::error_code ignored;
        return VornBinaryLocator::isExecutableFile(candidate) &&
               (bundle.appProgram.empty() || !fs::equivalent(candidate, bundle.appProgram, ignored));
    };
    for (const fs::path& folder : folders) {
        for (const std::string& name : names) {
            // Relative folders never count (isExecutableFile refuses relative paths).
            if (fs::path candidate = folder / name; isTool(candidate)) {
                return candidate;
            }
        }
    }
    for (const std::string& name : names) {
        // The located file passes the same test as the folder candidates; if it is the app's own
        // program, the next name gets its turn.
        if (auto found = VornBinaryLocator::locate(name); found && isTool(*found)) {
            return found;
        }
    }
    return std::nullopt;
}

// Repeats the whole search on each call and keeps nothing, so a later run can still find the tool
// gone.
bool isCLIAvailable(VornSuiteApp app) { return cliExecutableURL(app, {}).has_value(); }

std::optional<VornSuiteCLIInvocation> invocation(const VornSuiteCommandEnvelope& envelope) {
    const auto inputs =
        VornSuiteCLIBridgeInternal::CommandInputs::make(envelope.targetPID, envelope.targetName, envelope.payload);
    // The kind's numeric value is the index, and the row that comes back is cast to VornSuiteApp
    // below. Reordering the enumerators of either type without the matching tables would run the
    // wrong command or the wrong sibling's tool.
    auto form = VornSuiteCLIBridgeInternal::invocationArguments(static_cast<std::size_t>(envelope.kind), inputs);
    if (!form) {
        return std::nullopt;
    }
    return VornSuiteCLIInvocation{static_cast<VornSuiteApp>(form->catalogueRow), std::move(form->arguments)};
}

// None means that no process was started, so the caller can still choose another route. A tool
// that starts and then fails is reported through the future instead.
std::optional<QFuture<VornSuiteCommandResult>> runCLI(const VornSuiteCommandEnvelope& envelope,
                                                      const std::vector<std::string>& extraSearchDirectories,
                                                      double timeoutSeconds, VornScheduler& scheduler) {
    auto form = invocation(envelope);
    if (!form) {
        return std::nullopt;
    }
    // Looks for the tool of the form's sibling, which may differ from the envelope's targetApp.
    const auto tool = cliExecutableURL(form->targetApp, extraSearchDirectories);
    if (!tool) {
        return std::nullopt;
    }
    return VornSuiteCLIBridgeInternal::runExecutable(*tool, std::move(form->arguments), timeoutSeconds, scheduler);
}

QFuture<VornSuiteCommandResult> runRawCLI(VornSuiteApp app, std::vector<std::string> arguments,
                                          const std::vector<std::string>& extraSearchDirectories,
                                          double timeoutSeconds, VornScheduler& scheduler) {
    const auto tool = cliExecutableURL(app, extraSearchDirectories);
    if (!tool) {
        const std::string name = appName(app);
        // A missing tool gives a future that is already finished, so the caller handles it like
        // any other result. 127 is the shell's status for a command not found. The stderr text
        // stays English, while the summary is passed to vornText in two languages.
        return QtFuture::makeReadyFuture(VornSuiteCommandResult{
            false, 127, {}, name + " CLI binary not found.", VornSuiteCommandTransport::unavailable(),
            vornText(name + " CLI is not installed.", name + " CLI aracı kurulu değil.")});
    }
    return VornSuiteCLIBridgeInternal::runExecutable(*tool, std::move(arguments), timeoutSeconds, scheduler);
}

} // namespace VornSuiteCLIBridge
