#pragma once
// A ready-made launch and reopen handler for the suite's desktop apps: logs the launch, brings the
// main window forward shortly after, and on a second launch (the single-instance service's Activate)
// brings it forward again or asks the host to open its studio window.

#include "VornKit/Foundation/VornAppVersion.h"

#include <QObject>

#include <string>
#include <string_view>

class QWindow;
class VornScheduler;
class VornSingleInstance;

/// Posted on the default notification centre, no object, when a reopen finds no window to show.
inline constexpr std::string_view vornReopenStudioWindow = "com.tessarine.reopenStudioWindow";

class VornAppActivationDelegate : public QObject {
    Q_OBJECT
public:
    /// `scheduler` (the system one by default) runs the delayed bring-to-front; it must outlive this.
    explicit VornAppActivationDelegate(VornScheduler* scheduler = nullptr, QObject* parent = nullptr);

    /// Makes `instance`'s Activate (a second launch without files) a reopen.
    void install(VornSingleInstance& instance);

    /// Writes the launch line and, 0.1 s later, brings the main window to the front.
    virtual void applicationDidFinishLaunching();

    /// "<name> v<version> (<build>) launched (Linux <os>)".
    static std::string launchMessage(std::string_view appName, const VornAppVersion& version, std::string_view os);

    /// The first top-level window in creation order that is a plain window (no tool window, popup or
    /// floating panel): restored, shown, raised and activated. Nothing happens when there is none.
    static void bringStudioWindowToFront();

public slots:
    /// Brings the main window forward, or posts vornReopenStudioWindow when no plain window is
    /// visible. Always true.
    virtual bool reopen();

private:
    static QWindow* studioWindow(bool visibleOnly);
    VornScheduler* m_scheduler;
};
