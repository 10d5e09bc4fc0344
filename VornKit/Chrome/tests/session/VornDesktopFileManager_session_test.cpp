// Runs on a private session bus: the desktop's file manager is asked over DBus, and without one
// the folder goes to the desktop's URL opener.
#include "VornKit/Chrome/VornVersionAndLogsView.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A file manager on the bus that records what it was asked to show.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList calls;
public slots:
    void ShowItems(const QStringList& uris, const QString&) { calls << QStringLiteral("items ") + uris.join(u' '); }
    void ShowFolders(const QStringList& uris, const QString&) { calls << QStringLiteral("folders ") + uris.join(u' '); }
};

// Stands in for the desktop's opener of file URLs.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }
};

TEST(VornDesktopFileManager, AsksTheFileManagerOnTheBusElseOpensTheFolder) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a session bus";
    vornTestApplication();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // A space and a Turkish letter, both of which a URI must carry encoded.
    const std::filesystem::path log = "/tmp/Günlük kayıt/slatehaven.log";
    const QString folderUrl = QStringLiteral("file:///tmp/G%C3%BCnl%C3%BCk%20kay%C4%B1t");
    const QString fileUrl = folderUrl + QStringLiteral("/slatehaven.log");

    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "with a file manager" : "without one");
        FakeFileManager fake;
        if (present) {
            ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                           QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        }
        recorder.opened.clear();
        VornDesktopFileManager manager;
        EXPECT_TRUE(manager.showItem(log));
        EXPECT_TRUE(manager.showFolder(log.parent_path()));
        if (present) {
            EXPECT_EQ(fake.calls, (QStringList{"items " + fileUrl, "folders " + folderUrl})) << fake.calls.join(" / ").toStdString();
            EXPECT_TRUE(recorder.opened.isEmpty());
            bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        } else {
            EXPECT_EQ(recorder.opened, (QStringList{folderUrl, folderUrl}));
        }
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace

#include "VornDesktopFileManager_session_test.moc"
