#include "VornKit/Suite/VornSingleInstance.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"
#include "VornKit/Suite/tests/session/SessionProbe.h"

#include <QDBusConnection>

namespace {

using Claim = VornSingleInstance::Claim;

// This process runs the instance; a second launch is the probe's forward. While the probe waits
// this process runs no events, as a frozen instance would not.
TEST(VornSingleInstanceSession, AForwardItsSenderGaveUpOnIsNeverCarriedOut) {
    SuiteTestSupport::application();
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    VornSingleInstance running("ForwardTest");
    QStringList opened;
    running.onOpen = [&opened](const QStringList& uris) { opened << uris; };
    ASSERT_EQ(running.claim({}), Claim::primary);

    SessionProbe late({"forward", "--name", "ForwardTest", "--uri", "x:late", "--timeout", "200"});
    EXPECT_EQ(late.finish(), 0);
    EXPECT_EQ(late.nextLine(), R"({"claim":"noBus"})") << "no answer in time";
    runEventsFor(300);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();

    SessionProbe inTime({"forward", "--name", "ForwardTest", "--uri", "x:in-time"});
    EXPECT_TRUE(runEventsUntil([&opened] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"x:in-time"});
    EXPECT_EQ(inTime.nextLine(), R"({"claim":"forwarded"})");

    // A sender that sets no deadline is served as before.
    QProcess plain;
    plain.start("gdbus", {"call", "--session", "--dest", running.serviceName(), "--object-path", running.objectPath(),
                          "--method", "org.freedesktop.Application.Open", "['x:plain']", "{}"});
    EXPECT_TRUE(runEventsUntil([&opened] { return opened.size() == 2; }));
    EXPECT_EQ(opened.value(1), "x:plain");
    plain.waitForFinished(5000);
    EXPECT_EQ(plain.exitCode(), 0) << plain.readAllStandardError().toStdString();
}

} // namespace
