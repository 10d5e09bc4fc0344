/*
 * Exercises the HTTP session end to end against a fake server in the same process. A typical test
 * queues a reply, sends a request built by requestTo, and lets run turn the future into an Outcome
 * that holds a response or a transport error. It then compares that outcome, and often the request
 * the server recorded, with what was expected. Replies must be queued before the send that is to
 * consume them, and a request that fails before reaching the server needs none.
 */
#include "VornKit/Network/VornHttpSession.h"

#include "VornKit/Network/Testing/VornFakeHttpServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Kind = VornTransportError::Kind;
using Reply = VornFakeHttpReply;

// The target is appended to the base address as it is, so it must start with "/" and carry its own
// query.
VornHttpRequest requestTo(const VornFakeHttpServer& server, const char* target, QByteArray method = "GET") {
    VornHttpRequest request;
    request.method = std::move(method);
    request.url = QUrl(QString::fromLatin1(server.baseURL() + target));
    return request;
}

// The response, or the transport error the future failed with.
struct Outcome {
    std::optional<VornHttpResponse> response;
    std::optional<VornTransportError> error;
};

// Waits first, then lets result() rethrow what the future carries. A transport error is copied
// into the outcome, while an exception of another type passes through to the test framework.
Outcome run(QFuture<VornHttpResponse> future) {
    EXPECT_TRUE(vornAwait(future)) << "no answer in time";
    Outcome outcome;
    try {
        outcome.response = future.result();
    } catch (const VornTransportError& error) {
        outcome.error = error;
    }
    return outcome;
}

TEST(VornHttpSession, SendsTheRequestAndReturnsEveryStatusAsAResponse) {
    VornFakeHttpServer server;
    VornHttpSession session;
    struct Case {
        int status;
        QByteArray body;
    };
    // Success, client errors and a gateway error all have to come back through `response`, with
    // the body untouched, including the empty one and the one that isn't JSON despite its content
    // type.
    const Case cases[] = {{200, R"({"ok":true})"}, {401, "no"}, {404, ""}, {422, R"({"message":"Bad email"})"},
                          {502, "<html>bad gateway</html>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.enqueue(Reply::json(c.status, c.body));
        VornHttpRequest request = requestTo(server, "/v1/me?x=1");
        request.headers.emplace_back("Authorization", "Bearer tok");
        const Outcome outcome = run(session.send(request));
        // A fatal assertion leaves the test here, before the lines below dereference an empty
        // optional.
        ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->what() : "");
        EXPECT_EQ(outcome.response->status, c.status);
        EXPECT_EQ(outcome.response->body, c.body);
        // The lower-case name also checks that the header lookup ignores case.
        EXPECT_EQ(outcome.response->header("content-type"), "application/json");
    }
    // The loop sent the same request five times, so looking at the last one is enough.
    const VornFakeHttpRequest& sent = server.requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/v1/me?x=1");
    EXPECT_EQ(sent.path(), "/v1/me");
    EXPECT_EQ(sent.header("authorization"), "Bearer tok");
    // Headers that nobody asked for must not appear: the request has no body to describe, and no
    // cookie was set.
    EXPECT_FALSE(sent.hasHeader("Content-Type"));
    EXPECT_FALSE(sent.hasHeader("Cookie"));
    EXPECT_TRUE(sent.body.isEmpty());
}

TEST(VornHttpSession, SendsMethodsWithAndWithoutBodies) {
    VornFakeHttpServer server;
    VornHttpSession session;
    // DELETE is included because its body must be sent too, although that method often goes
    // without one.
    for (const QByteArray method : {"POST", "PUT", "DELETE"}) {
        server.enqueue(Reply::json(200, "{}"));
        VornHttpRequest request = requestTo(server, "/v1/x", method);
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = R"({"a":1})";
        ASSERT_TRUE(run(session.send(request)).response);
        EXPECT_EQ(server.requests().back().method, method);
        EXPECT_EQ(server.requests().back().body, request.body);
        EXPECT_EQ(server.requests().back().header("Content-Type"), "application/json");
    }
    // A bodiless POST (a logout) carries no content type of Qt's choosing.
    server.enqueue(Reply::json(204, {}));
    ASSERT_TRUE(run(session.send(requestTo(server, "/v1/logout", "POST"))).response);
    EXPECT_EQ(server.requests().back().method, "POST");
    EXPECT_FALSE(server.requests().back().hasHeader("Content-Type"));
    EXPECT_TRUE(server.requests().back().body.isEmpty());
}

TEST(VornHttpSession, DelayedPiecesMakeOneBodyOrReachAStreamReader) {
    VornFakeHttpServer server;
    VornHttpSession session;
    Reply reply = Reply::text(200, "data: 1\n");
    // The reply now comes in three parts. Joined, they must give one body of 8 + 8 + 13 = 29
    // bytes, in the order sent.
    reply.laterPieces = {{30, "data: 2\n"}, {30, "data: [DONE]\n"}};
    server.enqueue(reply);
    const Outcome whole = run(session.send(requestTo(server, "/stream")));
    ASSERT_TRUE(whole.response);
    EXPECT_EQ(whole.response->body, "data: 1\ndata: 2\ndata: [DONE]\n");

    // The same reply is queued again, since the first request used up its copy.
    server.enqueue(reply);
    QByteArray streamed;
    int pieces = 0;
    // The handler writes to locals by reference, which works because run waits for the transfer
    // before they go out of scope.
    const Outcome stream = run(session.send(requestTo(server, "/stream"),
                                            [&](const VornHttpResponse& head, QByteArrayView piece) {
                                                EXPECT_EQ(head.status, 200);
                                                streamed += piece;
                                                ++pieces;
                                            }));
    ASSERT_TRUE(stream.response);
    // With a handler the body is handed over and not kept, so the final response carries just the
    // head.
    EXPECT_TRUE(stream.response->body.isEmpty());
    EXPECT_EQ(streamed, whole.response->body);
    // The count is a lower bound because the network may merge neighbouring parts. A single piece
    // would mean that the body had been gathered before delivery.
    EXPECT_GE(pieces, 2) << "the pieces arrive as they come";
}

// Covers both kinds of failure a caller must tell apart: a broken connection and a transfer that
// went quiet. The two stalling cases differ in whether the reply's head had arrived; both must
// count as time-outs.
TEST(VornHttpSession, TransportFailuresAreOneErrorNamingTheHostContacted) {
    VornFakeHttpServer server;
    VornHttpSession session;
    session.setTimeoutScale(0.001); // 25 s become 25 ms

    struct Case {
        const char* name;
        std::optional<Reply::Ending> ending; // none: a closed port
        Kind kind;
        QNetworkReply::NetworkError code;
    };
    const Case cases[] = {
        {"closed port", std::nullopt, Kind::failed, QNetworkReply::ConnectionRefusedError},
        {"early close", Reply::Ending::closeEarly, Kind::failed, QNetworkReply::RemoteHostClosedError},
        {"stall after the head", Reply::Ending::stall, Kind::timedOut, QNetworkReply::TimeoutError},
        {"silent server", Reply::Ending::silent, Kind::timedOut, QNetworkReply::TimeoutError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornHttpRequest request = requestTo(server, "/api/v1/feedback", "POST");
        if (c.ending) {
            Reply reply = Reply::text(200, "partial");
            reply.ending = *c.ending;
            server.enqueue(reply);
        } else {
            request.url.setPort(VornFakeHttpServer::closedPort());
        }
        // The scale multiplies this value, 25 s × 0.001, so the stalling cases end quickly while
        // the request keeps a realistic setting.
        request.idleTimeout = std::chrono::seconds(25);
        request.body = "x";
        const Outcome outcome = run(session.send(request));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), c.kind);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_FALSE(outcome.error->text().isEmpty());
        EXPECT_EQ(outcome.error->host(), "127.0.0.1");
    }
}

TEST(VornHttpSession, CancellingTheFutureIsNotATimeOut) {
    VornFakeHttpServer server;
    VornHttpSession session;
    Reply stall = Reply::text(200, "");
    // The server never answers, so the cancel is the one thing that can end this transfer before
    // the default idle time-out of 60 s.
    stall.ending = Reply::Ending::silent;
    server.enqueue(stall);
    QFuture<VornHttpResponse> future = session.send(requestTo(server, "/slow"));
    // Waiting until the server has seen the request makes sure that the cancel hits a running
    // transfer, not one that hasn't started.
    ASSERT_TRUE(vornAwaitCondition([&] { return server.requests().size() == 1; }));
    bool failed = false;
    // The continuation is attached before the cancel. onFailed runs for an exception but not for a
    // plain cancel, so the flag stays false unless the session reports an abort as an error.
    QFuture<void> after = future.then([](const VornHttpResponse&) {}).onFailed([&] { failed = true; });
    future.cancel();
    vornAwaitCondition([&] { return after.isFinished(); }, 2000);
    EXPECT_TRUE(future.isCanceled());
    EXPECT_FALSE(failed) << "a cancel reports no transport error";
}

TEST(VornHttpSession, OnlyHttpAndHttpsLeaveTheProcess) {
    VornHttpSession session;
    // The list mixes schemes Qt itself can open, such as file:, data: and qrc:, with a relative
    // address that has no scheme at all. No server is needed because the refusal comes before
    // sending.
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "data:text/plain,hi", "qrc:/x", "relative"}) {
        VornHttpRequest request;
        request.url = QUrl(QString::fromLatin1(address));
        const Outcome outcome = run(session.send(request));
        ASSERT_TRUE(outcome.error) << address;
        EXPECT_EQ(outcome.error->kind(), Kind::unsupportedScheme) << address;
        EXPECT_EQ(outcome.error->code(), QNetworkReply::ProtocolUnknownError);
    }
}

TEST(VornHttpSession, BodiesStopAtSixteenMebibytes) {
    VornFakeHttpServer server;
    VornHttpSession session;
    // The limit is inclusive: exactly 16 × 1024 × 1024 = 16,777,216 bytes still make a response.
    server.enqueue(Reply::text(200, QByteArray(VornHttpSession::maxBodyBytes, 'a')));
    const Outcome limit = run(session.send(requestTo(server, "/big")));
    ASSERT_TRUE(limit.response);
    EXPECT_EQ(limit.response->body.size(), VornHttpSession::maxBodyBytes);

    // One byte more must fail. The status 500 shows that the size decides here, even for a reply
    // that is an HTTP error anyway.
    server.enqueue(Reply::text(500, QByteArray(VornHttpSession::maxBodyBytes + 1, 'a')));
    const Outcome beyond = run(session.send(requestTo(server, "/bigger")));
    ASSERT_TRUE(beyond.error);
    EXPECT_EQ(beyond.error->kind(), Kind::bodyTooLarge);
}

// Two servers on the same host differ in their port, which is enough to make them separate
// origins.
TEST(VornHttpSession, RedirectsStayOnTheirOrigin) {
    VornFakeHttpServer server;
    VornFakeHttpServer elsewhere;
    VornHttpSession session;

    // A relative target resolves against the first server, so this redirect is followed and the
    // second queued reply answers it.
    server.enqueue(Reply::redirect(307, "/moved"));
    server.enqueue(Reply::json(200, "{}"));
    const Outcome followed = run(session.send(requestTo(server, "/v1/me")));
    ASSERT_TRUE(followed.response);
    EXPECT_EQ(followed.response->status, 200);
    EXPECT_EQ(server.requests().back().target, "/moved");

    server.enqueue(Reply::redirect(307, elsewhere.baseURL() + "/steal"));
    VornHttpRequest withToken = requestTo(server, "/v1/me");
    // The token makes the stakes plain: following the redirect would hand this header to another
    // origin.
    withToken.headers.emplace_back("Authorization", "Bearer SECRET");
    const Outcome refused = run(session.send(withToken));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind(), Kind::refusedRedirect);
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the other port was reached";

    server.enqueue(Reply::redirect(307, elsewhere.baseURL() + "/steal"));
    VornHttpRequest manual = requestTo(server, "/v1/me");
    // With redirects off, the same reply is an ordinary response with status 307, and the caller
    // decides what to do with its target.
    manual.redirects = VornHttpRequest::Redirects::none;
    const Outcome returned = run(session.send(manual));
    ASSERT_TRUE(returned.response);
    EXPECT_EQ(returned.response->status, 307);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

} // namespace
