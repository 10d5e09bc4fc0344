#pragma once
// How the suite widgets hand commands to a sibling app: headless kinds through the bus's execute
// (45 s), whose result continues on the main thread into a callback that owns copies only, never
// the widget; other kinds as a command file written in the click, with each step's failure known.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Suite/VornSuiteApp.h"
#include "VornKit/Suite/VornSuiteCommandKind.h"
#include "VornKit/Suite/VornSuiteCommandResult.h"

#include <QFuture>

#include <functional>
#include <string>

class VornSuiteCommandBus;

enum class VornCommandFileOutcome {
    sent,         // written, and the sibling woken (and raised) or started
    notInstalled, // neither running nor installed: nothing written
    failed,       // found, but the folder, the file or the start failed
};

struct VornSuiteWidgetCommands {
    using Execute = std::function<QFuture<VornSuiteCommandResult>(VornSuiteCommandKind, VornSuiteApp from,
                                                                  VornSuiteApp to)>;
    /// Empty: the bus's execute with no launch, no raise and 45 seconds.
    Execute execute;
    /// Null: the process's shared bus.
    const VornSuiteCommandBus* bus = nullptr;
    /// Empty: a desktop entry of the app is found, a tool of it, its bus name has an owner, as the
    /// suite looks for them.
    std::function<bool(VornSuiteApp)> installed;
    std::function<bool(VornSuiteApp)> cliAvailable;
    std::function<bool(VornSuiteApp)> running;

    bool isInstalled(VornSuiteApp app) const;
    bool isCLIAvailable(VornSuiteApp app) const;
    bool isRunning(VornSuiteApp app) const;
    /// A command can reach the app: it runs (and takes command files), or has a tool or an entry.
    bool isReachable(VornSuiteApp app) const;

    /// Writes the command file and wakes (and, for open-UI kinds, raises) a running sibling, or
    /// starts an installed one after writing. Main thread.
    VornCommandFileOutcome sendCommandFile(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to) const;
    /// Runs a headless kind and reports on the main thread: the result's summary, else `fallback`
    /// on success and "<App> CLI is unavailable" on failure. An empty `feedback` still runs it.
    void runHeadless(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to, std::string fallback,
                     VornLanguage language, std::function<void(const std::string&)> feedback) const;
};

namespace VornSuiteWidgetTexts {

/// "<App> is not installed" | "<App> kurulu değil".
std::string notInstalled(VornSuiteApp app, VornLanguage language);
/// "Failed to send command to <App>." | "<App> uygulamasına komut gönderilemedi."
std::string sendFailed(VornSuiteApp app, VornLanguage language);
/// "<App> CLI is unavailable" | "<App> CLI bulunamadı".
std::string cliUnavailable(VornSuiteApp app, VornLanguage language);
/// The failure text of a command-file send, or `success` when it went out.
std::string commandFileReport(VornCommandFileOutcome outcome, VornSuiteApp app, VornLanguage language,
                              const std::string& success);

} // namespace VornSuiteWidgetTexts
