#pragma once
// Shared by the suite's tests: a temporary home with its own XDG folders, and the Qt application
// the distributed centre and the timer scheduler need.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace SuiteTestSupport {

/// The process's QCoreApplication, made on first use.
inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "vorn_suite_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

/// HOME, XDG_DATA_HOME, XDG_DATA_DIRS and XDG_CACHE_HOME inside a fresh folder, removed
/// afterwards. The session bus address names no socket, so nothing here reaches a real bus.
class TemporaryHome : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorn-suite-no-bus", 1);
        application();
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-suite-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (m_root / "system").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path m_root;
};

} // namespace SuiteTestSupport
