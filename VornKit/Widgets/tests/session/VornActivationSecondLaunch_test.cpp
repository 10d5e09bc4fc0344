// Runs on a private session bus and a virtual display: a second launch reopens the first.
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Starts the probe program twice and follows the hand-over through standard output: the second
// starts only after the first has printed ready, must print forwarded and finish, and the first
// then has to report the reopening and exit with 0.
TEST(VornActivationSecondLaunch, SecondLaunchReopensTheFirst) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus and an X server";
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess first, second;
    first.setProcessEnvironment(environment);
    second.setProcessEnvironment(environment);
    first.start(VORN_ACTIVATION_PROBE, {});
    ASSERT_TRUE(first.waitForReadyRead(20000));
    // Reading the line here takes it out of the buffer, so the later readAllStandardOutput returns
    // only what the first prints afterwards.
    ASSERT_EQ(first.readLine().trimmed(), "ready");
    second.start(VORN_ACTIVATION_PROBE, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), "forwarded");
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.readAllStandardOutput().trimmed(), "reopened notices=0 visible=1");
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace
