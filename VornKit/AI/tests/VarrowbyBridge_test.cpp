// The agent-browser bridge against a scripted service on a free port, with a temporary home for
// its token files; and a listener of another user, which must receive nothing.
#include "VornKit/AI/VarrowbyBridge.h"
#include "VornKit/Network/Testing/VornFakeHttpServer.h"
#include "VornKit/Network/Testing/VornScopedEnv.h"
#include "VornKit/Network/VornHttpSession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sixteen characters, the shortest length the bridge accepts; dropping the first with substr(1)
// leaves fifteen, which must be refused.
const std::string token16 = "0123456789abcdef";

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class VarrowbyBridgeTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Must stay after home: members are initialised in declaration order and this one reads home's
    // path. With HOME redirected, a bridge without a base folder looks for its tokens in the
    // temporary folder.
    VornScopedEnv homeEnv{"HOME", home.path().toUtf8().constData()};
    VornHttpSession session;
    VornFakeHttpServer server;
    fs::path homePath() const { return fs::path(home.path().toStdString()); }

    VarrowbyBridge bridge(std::optional<fs::path> base = std::nullopt) {
        return VarrowbyBridge(server.port(), std::move(base), &session);
    }
    void writeToken(const std::string& folder, const std::string& content) {
        writeFile(homePath() / folder / "token", content);
    }
    // The result is empty for a success and also for an error of another type, such as
    // VornTransportError, so callers assert that it holds a value before they read it.
    std::optional<VarrowbyError> callError(VarrowbyBridge& b, const QString& path) {
        return vornOutcome(b.call(path, "POST", nlohmann::json::object(), 5)).errorAs<VarrowbyError>();
    }
    // The false turns parse exceptions off: a body that is not JSON becomes a discarded value,
    // which fails the comparison instead of throwing out of the test. Requests are counted from 0
    // in order of arrival.
    nlohmann::json bodyOf(int request) const {
        return nlohmann::json::parse(server.requests()[request].body.toStdString(), nullptr, false);
    }
};

} // namespace

TEST_F(VarrowbyBridgeTest, TokenNeedsSixteenCharactersAndTheBaseFolderWins) {
    VarrowbyBridge b = bridge();
    EXPECT_EQ(b.baseDirectory(), homePath() / ".varrowby");
    EXPECT_EQ(b.legacyFallbackDirectory(), homePath() / ".vornbrowser");

    // Fifteen characters and a newline make sixteen bytes, so this is refused only if the length
    // is counted after trimming.
    writeToken(".varrowby", token16.substr(1) + "\n");
    EXPECT_EQ(b.readToken(), std::nullopt);
    const auto error = callError(b, "/api/x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 401);
    EXPECT_EQ(error->message(), "Varrowby API token not found (~/.varrowby/token).");
    EXPECT_TRUE(server.requests().isEmpty());

    // The fifteen-character token still lies in .varrowby, so an unusable file there counts as
    // absent and the legacy folder is asked next.
    writeToken(".vornbrowser", "  legacy-token-0123456789\n");
    EXPECT_EQ(b.readToken(), "legacy-token-0123456789");
    writeToken(".varrowby", token16 + "\r\n");
    EXPECT_EQ(b.readToken(), QString::fromStdString(token16));

    // A given base folder has no legacy fallback.
    const VarrowbyBridge own = bridge(homePath() / "elsewhere");
    EXPECT_EQ(own.legacyFallbackDirectory(), std::nullopt);
    // The legacy token written above is still in the home folder, so an empty result means it was
    // not consulted.
    EXPECT_EQ(own.readToken(), std::nullopt);
}

TEST_F(VarrowbyBridgeTest, CallSendsTheTokenAndReadsAnswers) {
    writeToken(".varrowby", token16);
    VarrowbyBridge b = bridge();
    server.enqueue(VornFakeHttpReply::json(200, R"({"a":1})"));
    // The path lacks its leading slash and must arrive as /api/x, and the object passed along with
    // the GET must be dropped, as the empty body below confirms.
    const auto answer = vornOutcome(b.call("api/x", "GET", nlohmann::json{{"k", 1}}, 5));
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(*answer.value, nlohmann::json({{"a", 1}}));
    ASSERT_EQ(server.requests().size(), 1);
    const VornFakeHttpRequest& get = server.requests()[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/api/x");
    EXPECT_EQ(get.header("Authorization"), "Bearer " + QByteArray::fromStdString(token16));
    EXPECT_EQ(get.header("Content-Type"), "application/json");
    EXPECT_TRUE(get.body.isEmpty());

    struct Case {
        VornFakeHttpReply reply;
        int code; // 0: success with an empty object
        QString message;
    };
    // An error status takes its message from the error member only if that is a string, so the
    // number 7 and the empty body both fall back to the status text. A 2xx answer that is not a
    // JSON object, whether unparsable or an array like [1], still counts as success and yields an
    // empty object.
    const Case cases[] = {
        {VornFakeHttpReply::json(404, R"({"error":"nope"})"), 404, "nope"},
        {VornFakeHttpReply::text(500, ""), 500, "HTTP 500"},
        {VornFakeHttpReply::json(409, R"({"error":7})"), 409, "HTTP 409"},
        {VornFakeHttpReply::text(200, "not json"), 0, ""},
        {VornFakeHttpReply::json(201, "[1]"), 0, ""},
    };
    for (const Case& c : cases) {
        server.enqueue(c.reply);
        const auto outcome = vornOutcome(b.call("/api/y", "POST", nlohmann::json{{"k", "v/w"}}, 5));
        if (c.code == 0) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(*outcome.value, nlohmann::json::object());
        } else {
            const auto error = outcome.errorAs<VarrowbyError>();
            ASSERT_TRUE(error) << c.code;
            EXPECT_EQ(error->code(), c.code);
            EXPECT_EQ(error->message(), c.message);
        }
    }
    EXPECT_EQ(bodyOf(1), nlohmann::json({{"k", "v/w"}}));

    const qsizetype sent = server.requests().size();
    // The first path holds %zz, which is no percent escape, and a bare space; the second holds a
    // control character. Both must end in a 400 before anything is sent.
    for (const QString& path : {QString("/api/%zz x"), QString("/api/\x01")}) {
        const auto error = callError(b, path);
        ASSERT_TRUE(error) << path.toStdString();
        EXPECT_EQ(error->code(), 400);
        EXPECT_EQ(error->message(), "Invalid Varrowby endpoint path.");
    }
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(VarrowbyBridgeTest, HealthAndStoppedService) {
    VarrowbyBridge b = bridge();
    server.enqueue(VornFakeHttpReply::json(200, R"({"ok":true,"version":"2.1"})"));
    // Only the boolean true counts: the string "yes" with status 200 reads as not running.
    server.enqueue(VornFakeHttpReply::json(200, R"({"ok":"yes"})"));
    const auto up = vornOutcome(b.checkHealth());
    ASSERT_TRUE(up.value);
    EXPECT_TRUE(up.value->running);
    EXPECT_EQ(up.value->version, "2.1");
    // No token file exists yet, so the health check has to work without one.
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));
    EXPECT_FALSE(vornOutcome(b.checkHealth()).value->running);

    writeToken(".varrowby", token16);
    // The token is in place by now, so call gets past the token check and fails on the connection
    // itself. checkHealth and openExternalLink turn the same failure into an ordinary answer of
    // false.
    VarrowbyBridge stopped(VornFakeHttpServer::closedPort(), std::nullopt, &session);
    const auto down = vornOutcome(stopped.checkHealth());
    ASSERT_TRUE(down.value);
    EXPECT_FALSE(down.value->running);
    EXPECT_EQ(down.value->version, std::nullopt);
    EXPECT_EQ(vornOutcome(stopped.openExternalLink("https://a.test/", "agent", true)).value, false);
    EXPECT_TRUE(vornOutcome(stopped.call("/api/x", "GET", std::nullopt, 5)).errorAs<VornTransportError>());
}

TEST_F(VarrowbyBridgeTest, EphemeralLookupFallsBackToTheNoticeAndReleasesOnce) {
    writeToken(".varrowby", token16);
    VarrowbyBridge b = bridge();
    // Answers by path, as one lookup makes several requests. The open answer has no compactText
    // and the snapshot answer has an empty one, so neither gives page text and the lookup is left
    // with its fixed notice.
    server.setHandler([](const VornFakeHttpRequest& request) {
        if (request.path() == "/api/agent/open") {
            return VornFakeHttpReply::json(200, R"({"snapshot":{"title":"x"}})");
        }
        return VornFakeHttpReply::json(200, R"({"compactText":""})");
    });
    const auto text = vornOutcome(b.ephemeralWebLookup("https://a.test/page", "agent-7"));
    ASSERT_TRUE(text.value);
    EXPECT_EQ(*text.value, "Loaded https://a.test/page via Varrowby.");
    // The text can be returned before the release request has arrived, so the list is read only
    // once a third request is in.
    ASSERT_TRUE(vornAwaitCondition([&] { return server.requests().size() >= 3; }, 5000));
    EXPECT_EQ(bodyOf(0), nlohmann::json::parse(R"({"agentId":"agent-7","url":"https://a.test/page","ephemeral":true,
        "snapshot":true,"tokenMode":"max","focus":false,"aiClient":"crestow"})"));
    QStringList paths;
    for (const VornFakeHttpRequest& request : server.requests()) {
        paths.append(QString::fromUtf8(request.path()));
    }
    EXPECT_EQ(paths, QStringList({"/api/agent/open", "/api/agent/snapshot", "/api/agent/release"}));
    EXPECT_EQ(bodyOf(1), nlohmann::json({{"agentId", "agent-7"}, {"format", "compact"}}));
    EXPECT_EQ(bodyOf(2), nlohmann::json({{"agentId", "agent-7"}, {"deleteProfile", true}}));

    // The open answer's own compact text is returned straight away; a failed open releases nothing.
    server.setHandler([](const VornFakeHttpRequest& request) {
        return request.path() == "/api/agent/open" ? VornFakeHttpReply::json(200, R"({"snapshot":{"compactText":"PAGE: A"}})")
                                                   : VornFakeHttpReply::json(200, "{}");
    });
    EXPECT_EQ(vornOutcome(b.ephemeralWebLookup("https://a.test/", "a")).value, "PAGE: A");
    server.setHandler([](const VornFakeHttpRequest&) { return VornFakeHttpReply::json(503, R"({"error":"busy"})"); });
    EXPECT_EQ(vornOutcome(b.ephemeralWebLookup("https://a.test/", "a")).errorAs<VarrowbyError>()->message(), "busy");
    // The first lookup made three requests; the second adds its open at index 3 and its release at
    // 4, and the failed open is 5. Six in total leaves no room for a snapshot in the second
    // lookup.
    ASSERT_TRUE(vornAwaitCondition([&] { return server.requests().size() >= 6; }, 5000));
    EXPECT_EQ(server.requests()[4].path(), "/api/agent/release");
    EXPECT_EQ(server.requests()[5].path(), "/api/agent/open");
    EXPECT_EQ(server.requests().size(), 6);
}

TEST_F(VarrowbyBridgeTest, OnlyWebLinksAreHandedOver) {
    writeToken(".varrowby", token16);
    VarrowbyBridge b = bridge();
    server.setHandler([](const VornFakeHttpRequest& request) {
        return VornFakeHttpReply::json(200, request.path() == "/api/health" ? R"({"ok":true})" : "{}");
    });
    EXPECT_EQ(vornOutcome(b.openExternalLink("https://a.test/x", "agent", true)).value, true);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(bodyOf(1), nlohmann::json::parse(R"({"agentId":"agent","url":"https://a.test/x","focus":true,"aiClient":"crestow"})"));
    EXPECT_EQ(bodyOf(2), nlohmann::json({{"agentId", "agent"}}));

    // The two methods refuse differently: openExternalLink answers false, while ephemeralWebLookup
    // fails with a 400. An empty link is treated like one with a foreign scheme.
    for (const QString& link : {QString("file:///etc/passwd"), QString("javascript:alert(1)"), QString("")}) {
        EXPECT_EQ(vornOutcome(b.openExternalLink(link, "agent", false)).value, false);
        const auto error = vornOutcome(b.ephemeralWebLookup(link, "agent")).errorAs<VarrowbyError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 400);
        EXPECT_EQ(error->message(), "Only http and https links can be opened.");
    }
    // Still the three from the good link, so a refusal comes before even the health check.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(VarrowbyListenerOwners, ReadsListeningSocketsThatReachLoopback) {
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:BAD3 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
        "   1: 00000000:BAD3 00000000:0000 0A 00000000:00000000 00:00000000 00000000    33        0 2 1\n"
        "   2: 0100007F:BAD3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000    44        0 3 1\n"
        "   3: 0200A8C0:BAD3 00000000:0000 0A 00000000:00000000 00:00000000 00000000    55        0 4 1\n"
        "   4: 0100007F:BAD4 00000000:0000 0A 00000000:00000000 00:00000000 00000000    66        0 5 1\n"
        "   5: 0000000000000000FFFF00000100007F:BAD3 00000000000000000000000000000000:0000 0A 0:0 0:0 0 77 0 6\n";
    EXPECT_EQ(VarrowbyBridge::listenerOwners(table, 47827), (std::vector<uid_t>{1000, 33, 77}));
    EXPECT_TRUE(VarrowbyBridge::listenerOwners("garbage\n\n", 47827).empty());
}

// A listener of another user gets no token: as root, a child that drops to nobody listens on the
// port and reports through a pipe whether anyone connected by the time the call ended.
TEST_F(VarrowbyBridgeTest, ListenerOfAnotherUserReceivesNothing) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to start a listener as another user";
    }
    // With a usable token in place the call can't stop at the 401 for a missing one, so the 403
    // below must come from the owner check.
    writeToken(".varrowby", token16);
    const quint16 port = VornFakeHttpServer::closedPort();
    int ready[2];
    int done[2];
    int report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(report), 0);
    // The child leaves only through _exit, so it never runs the fixture's destructors, which would
    // delete the temporary home the parent still uses.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0) {
            ::_exit(3);
        }
        (void)!::write(ready[1], "r", 1);
        // Until the parent is done; a connection waiting in the backlog counts as one.
        pollfd waiting[2] = {{listener, POLLIN, 0}, {done[0], POLLIN, 0}};
        (void)::poll(waiting, 2, 10000);
        // The kernel completes a connection without accept, so a readable listener means someone
        // connected. Its flag is looked at even when the done pipe woke the poll, so a connection
        // that came in before the end is still reported.
        const char got = (waiting[0].revents & POLLIN) != 0 ? 'c' : 'n';
        (void)!::write(report[1], &got, 1);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child is listening; a call made earlier could find no listener and fail for
    // another reason.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    VarrowbyBridge b(port, std::nullopt, &session);
    const auto error = vornOutcome(b.call("/api/agent/open", "POST", nlohmann::json::object(), 2)).errorAs<VarrowbyError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 403);
    EXPECT_EQ(error->message(), "Varrowby service belongs to another user.");
    ASSERT_EQ(::write(done[1], "d", 1), 1);
    ASSERT_EQ(::read(report[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'n');
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 2 means the child could not change its user, 3 that it could not bind or listen.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
