#pragma once
// A temporary home for the credits tests: XDG folders and the account variables point into it,
// the defaults are in memory, and a fake gateway listens on loopback.

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Network/Testing/VornFakeHttpServer.h"
#include "VornKit/Network/VornHttpSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

/// The process's open descriptors, by number.
inline std::set<std::string> openDescriptors() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

/// The open pipes and listening sockets: what a sign-in opens besides its HTTP connections, whose
/// reuse is up to Qt.
inline std::set<std::string> pipesAndListeners() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        int listening = 0;
        socklen_t length = sizeof listening;
        if (target.starts_with("pipe:") ||
            (target.starts_with("socket:") &&
             ::getsockopt(std::stoi(name), SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening)) {
            names.insert(name + " " + target);
        }
    }
    return names;
}

/// A browser in a process of its own: it sends `request` to the port and hands back the answer.
class Browser {
public:
    Browser(std::uint16_t port, const std::string& request) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ends[0]);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                [[maybe_unused]] ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
                char buffer[4096];
                ssize_t got = 0;
                while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
                    [[maybe_unused]] ssize_t written = ::write(ends[1], buffer, static_cast<std::size_t>(got));
                }
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        m_pipe = ends[0];
    }
    ~Browser() { answer(); }

    /// Everything the server wrote before it closed the connection. The event loop keeps running
    /// meanwhile, since the answer may wait on work of the main thread; gives up after a minute.
    const std::string& answer() {
        if (m_pipe >= 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            char buffer[4096];
            while (std::chrono::steady_clock::now() < deadline) {
                pollfd readable{m_pipe, POLLIN, 0};
                if (::poll(&readable, 1, 20) == 0) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    continue;
                }
                const ssize_t got = ::read(m_pipe, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                m_answer.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(m_pipe);
            m_pipe = -1;
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        return m_answer;
    }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
    std::string m_answer;
};


/// A GET request for `target`, as a browser sends it.
inline std::string browserGet(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}
