/*
 * Makes one blocking D-Bus call to the notification service and falls back to a modal message box
 * when that call brings no proper reply.
 */
#include "VornKit/Chrome/VornDesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMessageBox>
#include <QVariantMap>

namespace VornDesktopNotice {

bool notify(const QString& summary, const QString& body, std::chrono::milliseconds timeout) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QString entry = QGuiApplication::desktopFileName();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!entry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), entry);
    }
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    call << QGuiApplication::applicationName() << quint32(0) << entry << summary << body << QStringList() << hints
         << qint32(-1);
    // Blocks the caller for at most the timeout, by default 2000 ms. An error message, which is
    // also what a timeout yields, is not a ReplyMessage, so it returns false and `show` opens the
    // dialog. The reply's content is not read.
    return bus.call(call, QDBus::Block, static_cast<int>(timeout.count())).type() == QDBusMessage::ReplyMessage;
}

void show(const QString& summary, const QString& body) {
    if (!notify(summary, body)) {
        QMessageBox::warning(nullptr, summary, body);
    }
}

} // namespace VornDesktopNotice
