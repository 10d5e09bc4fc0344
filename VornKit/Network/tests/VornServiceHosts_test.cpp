/*
 * Checks the service address rules in three tables: the built-in records, the search through
 * override, environment and defaults, and the test for permitted URLs. The search runs on the
 * feedback service because it has both an environment variable and a defaults key, so all sources
 * can be set. Each of its rows installs its own environment and defaults before resolving, which
 * keeps the rows independent.
 */
#include "VornKit/Network/VornServiceHosts.h"

#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Network/Testing/VornScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using VornServiceHosts::InsecurePolicy;

// The model catalogue is left out of the list since its address ends in a document path, not in
// ".invalid". A build configured with other host names fails here.
TEST(VornServiceHosts, BuiltInAddressesAreReservedNames) {
    for (const VornServiceHost* host :
         {&VornServiceHosts::feedback(), &VornServiceHosts::creditsGateway(), &VornServiceHosts::accountPortal(),
          &VornServiceHosts::openAI()}) {
        SCOPED_TRACE(std::string(host->builtIn));
        EXPECT_TRUE(host->builtIn.starts_with("https://"));
        EXPECT_TRUE(host->builtIn.ends_with(".invalid"));
    }
    EXPECT_EQ(VornServiceHosts::feedback().builtIn, "https://feedback.invalid");
    EXPECT_EQ(VornServiceHosts::feedback().environmentVariable, "TESSARINE_FEEDBACK_BASE_URL");
    EXPECT_EQ(VornServiceHosts::feedback().defaultsKey, "com.tessarine.feedbackBaseURL");
    EXPECT_EQ(VornServiceHosts::creditsGateway().environmentVariable, "TESSARINE_API_URL");
    EXPECT_EQ(VornServiceHosts::creditsGateway().defaultsKey, "com.tessarine.creditsGatewayURL");
}

TEST(VornServiceHosts, FirstUsableSourceWinsTrimmedAndWithoutSlashes) {
    const VornServiceHost& host = VornServiceHosts::feedback();
    struct Case {
        std::optional<std::string> override;
        const char* environment; // nullptr: unset
        std::optional<std::string> stored;
        InsecurePolicy policy;
        std::string expected;
    };
    // Rows read as override, environment, stored, policy, result. In the third, the override " \n"
    // trims to nothing, so the environment's value wins over the stored one and loses its blanks
    // and slash. The fourth has a no-break space in the environment, which must count as blank too
    // and let the stored key through.
    const Case cases[] = {
        {" http://127.0.0.1:9/ ", nullptr, std::nullopt, InsecurePolicy::passOver, "http://127.0.0.1:9"},
        {"//https://a.example//", nullptr, std::nullopt, InsecurePolicy::keep, "https://a.example"},
        {" \n", " https://env.example/\t", "https://key.example", InsecurePolicy::passOver, "https://env.example"},
        {"", "\u00A0", "https://key.example/", InsecurePolicy::passOver, "https://key.example"},
        {"  ", " ", " ", InsecurePolicy::passOver, "https://feedback.invalid"},
        {std::nullopt, nullptr, std::nullopt, InsecurePolicy::passOver, "https://feedback.invalid"},
        // Plain http off loopback and other schemes are passed over like blanks...
        {"http://example.com", "file:///x", "https://key.example", InsecurePolicy::passOver, "https://key.example"},
        {"http://[::1]:8080/", nullptr, std::nullopt, InsecurePolicy::passOver, "http://[::1]:8080"},
        {"http://LOCALHOST:1", nullptr, std::nullopt, InsecurePolicy::passOver, "http://LOCALHOST:1"},
        // ...unless the caller refuses them itself when they are used.
        {"http://example.com", nullptr, std::nullopt, InsecurePolicy::keep, "http://example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both scoped objects live for one row, so a stored key or variable can't leak into the
        // next. They must be in place before the resolve call, which reads them afresh.
        VornScopedMemoryDefaults defaults;
        if (c.stored) {
            defaults.store().setValue(host.defaultsKey, *c.stored);
        }
        VornScopedEnv env(std::string(host.environmentVariable).c_str(), c.environment);
        EXPECT_EQ(VornServiceHosts::resolvedBaseURL(host, c.override, c.policy), c.expected);
    }
}

TEST(VornServiceHosts, PermittedAddressesAreHttpsOrLoopbackHttp) {
    const std::pair<const char*, bool> cases[] = {
        {"https://gateway.example", true},   {"HTTPS://gateway.example/v1", true},
        {"http://127.0.0.1:9", true},        {"http://[::1]:9", true},
        {"http://localhost", true},          {"http://example.com", false},
        {"http://127.0.0.2", false},         {"http://127.0.0.1.example.com", false},
        {"file:///etc/passwd", false},       {"ftp://127.0.0.1", false},
        {"javascript:alert(1)", false},      {"https://", false},
        {"not a url", false},                {"", false},
    };
    for (const auto& [text, permitted] : cases) {
        EXPECT_EQ(VornServiceHosts::isPermittedServiceURL(std::string_view(text)), permitted) << text;
    }
}

} // namespace
