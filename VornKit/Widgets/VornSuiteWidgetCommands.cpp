/*
 * Sends commands from a suite widget to a sibling app and words the outcome for the user. Each
 * probe asks the callback the host put in the struct, or the suite's own lookup when there is
 * none, and both senders use the given bus or else the shared one. A command file is enqueued
 * first and then followed by a notification or a start, so its outcome can be returned; a headless
 * run reports later through a callback.
 */
#include "VornKit/Widgets/VornSuiteWidgetCommands.h"

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Foundation/VornUUID.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCLIBridge.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"

#include <QCoreApplication>

namespace {

std::string name(VornSuiteApp app) { return std::string(rawValue(app)); }

} // namespace

bool VornSuiteWidgetCommands::isInstalled(VornSuiteApp app) const
{
    return installed ? installed(app) : VornSuiteApps::isInstalled(app);
}

bool VornSuiteWidgetCommands::isCLIAvailable(VornSuiteApp app) const
{
    return cliAvailable ? cliAvailable(app) : VornSuiteCLIBridge::isCLIAvailable(app);
}

bool VornSuiteWidgetCommands::isRunning(VornSuiteApp app) const
{
    return running ? running(app) : VornSuiteApps::isRunning(app);
}

bool VornSuiteWidgetCommands::isReachable(VornSuiteApp app) const
{
    // The probes stop at the first success, so a running sibling counts even when neither a tool
    // nor an entry is found.
    return isRunning(app) || isCLIAvailable(app) || isInstalled(app);
}

VornCommandFileOutcome VornSuiteWidgetCommands::sendCommandFile(VornSuiteCommandKind kind, VornSuiteApp from,
                                                                VornSuiteApp to) const
{
    const VornSuiteCommandBus& target = bus ? *bus : VornSuiteCommandBus::shared();
    // Read once, before the write: the same answer decides whether the install check is needed and
    // whether the sibling is woken or started afterwards.
    const bool wasRunning = isRunning(to);
    if (!wasRunning && !isInstalled(to))
        return VornCommandFileOutcome::notInstalled;
    // Each envelope gets a fresh random id and the current time; the three optional fields stay
    // empty on this path.
    const VornSuiteCommandEnvelope envelope{VornUUID::random(), VornDate::now(), from, to, kind,
                                            std::nullopt, std::nullopt, std::nullopt};
    // The file has to be in place before the notification or the start, so that the sibling finds
    // it when it looks.
    if (!target.enqueue(envelope))
        return VornCommandFileOutcome::failed;
    if (!wasRunning) // the file stays for the sibling when the start fails
        return VornSuiteApps::launch(to) ? VornCommandFileOutcome::sent : VornCommandFileOutcome::failed;
    VornDistributedNotificationCenter::shared().post(VornSuiteCommandBus::notificationName(to));
    // The file is already written and announced here, so the result of this launch does not change
    // the outcome.
    if (VornSuiteCommandKinds::executionStyle(kind) == VornSuiteCommandExecutionStyle::openUI)
        VornSuiteApps::launch(to);
    return VornCommandFileOutcome::sent;
}

void VornSuiteWidgetCommands::runHeadless(VornSuiteCommandKind kind, VornSuiteApp from, VornSuiteApp to,
                                          std::string fallback, VornLanguage language,
                                          std::function<void(const std::string&)> feedback) const
{
    QFuture<VornSuiteCommandResult> future =
        execute ? execute(kind, from, to)
                : (bus ? *bus : VornSuiteCommandBus::shared())
                      .execute(kind, from, to, std::nullopt, std::nullopt, std::nullopt, false, false, {}, 45);
    // The continuation owns copies only: the widget may be gone when the command ends.
    future.then(QCoreApplication::instance(),
                [feedback = std::move(feedback), fallback = std::move(fallback),
                 unavailable = VornSuiteWidgetTexts::cliUnavailable(to, language)](const VornSuiteCommandResult& result) {
                    if (!feedback)
                        return;
                    // A summary wins on failure too, so a run that explains its own failure is not
                    // reported as a missing CLI.
                    if (!result.summary.empty())
                        feedback(result.summary);
                    else
                        feedback(result.succeeded ? fallback : unavailable);
                });
}

namespace VornSuiteWidgetTexts {

std::string notInstalled(VornSuiteApp app, VornLanguage language)
{
    return name(app) + vornText(" is not installed", " kurulu değil", language);
}

std::string sendFailed(VornSuiteApp app, VornLanguage language)
{
    // The name ends the English sentence but opens the Turkish one, so each language needs a whole
    // sentence, not a name plus a suffix.
    return vornText("Failed to send command to " + name(app) + ".", name(app) + " uygulamasına komut gönderilemedi.",
                    language);
}

std::string cliUnavailable(VornSuiteApp app, VornLanguage language)
{
    return name(app) + vornText(" CLI is unavailable", " CLI bulunamadı", language);
}

std::string commandFileReport(VornCommandFileOutcome outcome, VornSuiteApp app, VornLanguage language,
                              const std::string& success)
{
    switch (outcome) {
    case VornCommandFileOutcome::sent: return success;
    case VornCommandFileOutcome::notInstalled: return notInstalled(app, language);
    case VornCommandFileOutcome::failed: return sendFailed(app, language);
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when an outcome is added.
    return success;
}

} // namespace VornSuiteWidgetTexts
