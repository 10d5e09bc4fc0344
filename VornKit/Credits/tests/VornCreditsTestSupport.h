#pragma once
// A temporary home for the credits tests: XDG folders and the account variables point into it,
// the defaults are in memory, and a fake gateway listens on loopback.

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Network/Testing/VornFakeHttpServer.h"
#include "VornKit/Network/VornHttpSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

class VornScopedEnvironment {
public:
    VornScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~VornScopedEnvironment() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    VornScopedEnvironment(const VornScopedEnvironment&) = delete;
    VornScopedEnvironment& operator=(const VornScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class CreditsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vorn-credits-XXXXXX";
        m_root = ::mkdtemp(pattern);
        m_environment.push_back(std::make_unique<VornScopedEnvironment>("XDG_DATA_HOME", (m_root / "data").string()));
        m_environment.push_back(std::make_unique<VornScopedEnvironment>("XDG_CONFIG_HOME", (m_root / "config").string()));
        for (const char* name : {"TESSARINE_API_URL", "TESSARINE_ACCOUNT_DIR", "QUILLMARSH_ACCOUNT_DIR"}) {
            m_environment.push_back(std::make_unique<VornScopedEnvironment>(name, std::nullopt));
        }
        session.setTimeoutScale(0.01);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    /// The gateway setting the fake answers to: " http://127.0.0.1:P/ ".
    std::string gatewaySetting() const { return " " + gateway.baseURL().toStdString() + "/ "; }
    std::string gatewayBase() const { return gateway.baseURL().toStdString(); }

    /// A manager on `folder` (default: root/account) talking to the fake gateway.
    std::unique_ptr<VornCreditsAccountManager> makeManager(std::optional<std::string> override = std::nullopt,
                                                           std::optional<std::filesystem::path> legacy = std::nullopt) {
        return std::make_unique<VornCreditsAccountManager>(m_root / "account", legacy,
                                                           override ? override : gatewaySetting(), session);
    }

    void writeFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string readFile(const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    const std::filesystem::path& root() const { return m_root; }

    VornScopedMemoryDefaults defaults;
    VornFakeHttpServer gateway;
    VornHttpSession session;

private:
    std::filesystem::path m_root;
    std::vector<std::unique_ptr<VornScopedEnvironment>> m_environment;
};

/// The credits error a future failed with; fails the test when it failed otherwise or not at all.
template <typename T> VornCreditsError creditsErrorOf(QFuture<T> future) {
    const VornFutureOutcome<T> outcome = vornOutcome(std::move(future));
    const std::optional<VornCreditsError> error = outcome.template errorAs<VornCreditsError>();
    EXPECT_TRUE(error.has_value()) << "no credits error";
    return error.value_or(VornCreditsError::signInFailed("<none>"));
}
