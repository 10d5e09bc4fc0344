/*
 * Logs the launch, brings the app's main window forward 0.1 s later, and answers activations that
 * arrive through the single-instance service. Launch and reopen share one search over Qt's
 * top-level windows. A reopen that finds no visible plain window posts a notification for the host
 * instead, since nothing here creates a window.
 */
#include "VornKit/Widgets/VornAppActivationDelegate.h"

#include "VornKit/Foundation/VornAppIdentity.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornSingleInstance.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QWindow>

VornAppActivationDelegate::VornAppActivationDelegate(VornScheduler* scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

void VornAppActivationDelegate::install(VornSingleInstance& instance) {
    // The callback holds a bare `this`, so the delegate has to stay alive for as long as
    // `instance` may call it.
    instance.onActivate = [this] { reopen(); };
}

std::string VornAppActivationDelegate::launchMessage(std::string_view appName, const VornAppVersion& version,
                                                     std::string_view os) {
    return std::string(appName) + " " + version.detailedDisplay() + " launched (Linux " + std::string(os) + ")";
}

void VornAppActivationDelegate::applicationDidFinishLaunching() {
    const std::string name = VornAppIdentities::resolvedCurrentAppName(VornAppIdentityBundle::main(), "Slatehaven");
    const VornAppVersion version = VornAppVersion::current("1.0.0", "100");
    try {
        VornAppLogger::shared(name).log(VornLogLevel::info, "lifecycle",
                                        launchMessage(name, version, QSysInfo::prettyProductName().toStdString()));
    } catch (const std::invalid_argument&) {
        // A name no log folder can carry: the launch goes on unlogged.
    }
    VornScheduler& scheduler = m_scheduler ? *m_scheduler : VornScheduler::system();
    // The lambda captures nothing, so it does not depend on the delegate still existing when it
    // runs.
    scheduler.after(0.1, [] { bringStudioWindowToFront(); });
}

QWindow* VornAppActivationDelegate::studioWindow(bool visibleOnly) {
    // topLevelWindows() keeps creation order; floating panels are tool windows.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Window) continue;
        if (visibleOnly && !window->isVisible()) continue;
        return window;
    }
    return nullptr;
}

void VornAppActivationDelegate::bringStudioWindowToFront() {
    // Hidden windows count too; show() below brings them back.
    QWindow* window = studioWindow(false);
    if (!window) return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    if (!window->isVisible()) window->show();
    window->raise();
    window->requestActivate();
}

bool VornAppActivationDelegate::reopen() {
    if (studioWindow(true)) {
        bringStudioWindowToFront();
    } else {
        VornNotificationCenter::defaultCenter().post(vornReopenStudioWindow);
    }
    return true;
}
