/*
 * Tests switching launch at login on and off by looking at the desktop entry it writes to the
 * autostart folder. The home and config variables point into a temporary folder before each test,
 * so the real autostart folder stays out of it. Path quoting is checked alone first, then the
 * whole cycle of enabling, being hidden by the desktop and disabling, and last a folder that
 * cannot be created.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornLaunchAtLogin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class VornLaunchAtLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path m_root;
};

TEST_F(VornLaunchAtLoginTest, ExecQuotingKeepsOddPathsOneArgument) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // Two layers of escaping stack up. Quoting the argument turns a quote into \" and the entry
    // file's own string rules then double that backslash, giving \\" in the file; a single
    // backslash ends up as four. A percent sign is doubled because it would start a field code. A
    // newline needs only the file layer, and characters such as ; and | are plain inside quotes.
    const Case cases[] = {
        {"/usr/bin/slatehaven-app", R"("/usr/bin/slatehaven-app")"},
        {"/opt/My Apps/Slatehaven 100%/bin/Slatehaven", R"("/opt/My Apps/Slatehaven 100%%/bin/Slatehaven")"},
        {"/opt/%f %u/app", R"("/opt/%%f %%u/app")"},
        {"/opt/a\"b`c$d/app", R"("/opt/a\\"b\\`c\\$d/app")"},
        {"/opt/back\\slash/app", R"("/opt/back\\\\slash/app")"},
        {"/opt/a;b|c&d>e/app", R"("/opt/a;b|c&d>e/app")"},
        {"/opt/line\nbreak/app", R"("/opt/line\nbreak/app")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VornLaunchAtLogin::quotedExecArgument(c.path), c.exec);
    }
}

TEST_F(VornLaunchAtLoginTest, EnablingWritesTheAutostartEntryAndDisablingRemovesIt) {
    const fs::path file = m_root / "config" / "autostart" / "com.tessarine.slatehaven.desktop";
    EXPECT_EQ(VornLaunchAtLogin::autostartFilePath(), file);
    EXPECT_FALSE(VornLaunchAtLogin::isEnabled());

    ASSERT_TRUE(VornLaunchAtLogin::setEnabled(true, "/home/ann/My Apps/Slate 50%/Slatehaven"));
    EXPECT_TRUE(VornLaunchAtLogin::isEnabled());
    std::string text;
    ASSERT_TRUE(VornAtomicFile::readRegularFile(file, text));
    EXPECT_EQ(text, "[Desktop Entry]\n"
                    "Type=Application\n"
                    "Name=Slatehaven\n"
                    "Exec=\"/home/ann/My Apps/Slate 50%%/Slatehaven\"\n"
                    "Icon=com.tessarine.slatehaven\n"
                    "Terminal=false\n"
                    "X-GNOME-Autostart-enabled=true\n");

    // The file still exists, so its presence alone does not mean enabled: the Hidden key must be
    // read, here with blanks around the equals sign.
    ASSERT_TRUE(VornAtomicFile::write(file, text + "Hidden = true\n", VornAtomicFile::Links::replace));
    EXPECT_FALSE(VornLaunchAtLogin::isEnabled()) << "an entry switched off by the desktop";

    // Disabling also removes an entry that already counts as off.
    EXPECT_TRUE(VornLaunchAtLogin::setEnabled(false));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(VornLaunchAtLogin::setEnabled(false)) << "already off";
    // A relative path is refused, and the next check makes sure no entry is left behind.
    EXPECT_FALSE(VornLaunchAtLogin::setEnabled(true, "relative/Slatehaven"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(VornLaunchAtLoginTest, EnablingReportsAFolderThatCannotBeMade) {
    // A plain file takes the place of the config folder, so nothing can be created below it,
    // whatever permissions the test runs with.
    ASSERT_TRUE(
        VornAtomicFile::write(m_root / "config", "a file, not a folder", VornAtomicFile::Links::replace));
    EXPECT_FALSE(VornLaunchAtLogin::setEnabled(true, "/usr/bin/Slatehaven"));
    EXPECT_FALSE(VornLaunchAtLogin::isEnabled());
}

} // namespace
