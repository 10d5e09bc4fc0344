// Points every user folder of this test program at a throw-away folder before any test runs, so no
// test can read or write the real home, whatever its own setup does.

#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"

#include <gtest/gtest.h>

namespace {

class PrivateHomeEnvironment : public ::testing::Environment {
public:
    PrivateHomeEnvironment() {
        ::setenv("HOME", m_home.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_home.path() / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home.path() / "config").c_str(), 1);
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            ::unsetenv(name);
        }
    }

private:
    VornTest::TemporaryFolder m_home;
};

// Constructed during static initialisation, before main and before any test touches a path.
[[maybe_unused]] ::testing::Environment* const kPrivateHome =
    ::testing::AddGlobalTestEnvironment(new PrivateHomeEnvironment);

} // namespace
