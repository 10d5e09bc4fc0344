#pragma once
// Telling the user something on screen when no terminal shows standard error (a start from the
// desktop or a clicked link): a desktop notification over org.freedesktop.Notifications on the
// session bus, or a small dialog when no notification service answers. Main thread, with a
// QApplication; the application's name and desktop file name go with the notification.

#include <QString>

#include <chrono>

namespace VornDesktopNotice {

/// Sends a notification; false when no service took it within `timeout`.
bool notify(const QString& summary, const QString& body,
            std::chrono::milliseconds timeout = std::chrono::seconds(2));

/// The notification, else a warning dialog that waits until it is closed.
void show(const QString& summary, const QString& body);

} // namespace VornDesktopNotice
