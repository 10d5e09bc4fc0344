/*
 * Exercises the loopback side of a browser sign-in: the PKCE values, the parsing of the request
 * line and callback query, the pages sent back, and the wait for the callback itself. The parsers
 * and pages are checked on plain strings. The wait runs against a real listening socket, with
 * Browser processes as clients; it answers stray requests and goes on until a code, a refusal, a
 * cancel signal or the deadline ends it. The fixture compares the open descriptors before and
 * after, so whoever ends up with a connection has to close it.
 */
#include "VornKit/Credits/VornCreditsError.h"
#include "VornKit/Credits/VornLoopbackHTTP.h"
#include "VornKit/Credits/VornPKCECrypto.h"

#include "VornCreditsTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string get(const std::string& target) {
    return browserGet(target);
}

// Gives each test a listener on a free port and a cancel signal, both owned by the fixture and
// only lent to the waits, so several waits can use them in turn.
class LoopbackWait : public ::testing::Test {
protected:
    void SetUp() override {
        VornLanguages::setCurrent(VornLanguage::en);
        // The set also holds the descriptor used to read the directory. New descriptors take the
        // lowest free number, so two snapshots agree when the same others are open.
        m_before = openDescriptors();
        m_listener = VornLoopbackHTTP::bindEphemeralLoopback();
        m_signal = std::make_shared<VornLoopbackCancelSignal>();
        m_waiting = openDescriptors();
    }
    void TearDown() override {
        // The listener and the signal's pipe have to be closed before the comparison, as neither
        // was open when m_before was taken.
        VornLoopbackHTTP::closeDescriptor(m_listener.fd);
        m_signal->closePipe();
        m_signal.reset();
        EXPECT_EQ(openDescriptors(), m_before) << "a descriptor outlived the wait";
        VornLanguages::setCurrent(VornLanguage::en);
    }

    QFuture<VornLoopbackCallbackHit> wait(double seconds = 30) {
        // The wait expects the state "S", which is why the matching targets in the tests carry
        // state=S.
        return VornLoopbackHTTP::awaitCallback(m_listener.fd, "S", seconds, m_signal);
    }
    /// The error a finished wait failed with.
    std::string failure(QFuture<VornLoopbackCallbackHit> future) {
        // Waits for the future to finish and takes its error text in the language current at this
        // point. The fallback text equals no expected message, so another ending shows up as a
        // failed comparison.
        const auto outcome = vornOutcome(std::move(future));
        const auto error = outcome.errorAs<VornCreditsError>();
        return error ? error->errorDescription() : "<no credits error>";
    }

    VornScopedMemoryDefaults m_defaults;
    VornLoopbackListener m_listener;
    // Shared with the running wait, which is handed its own reference.
    std::shared_ptr<VornLoopbackCancelSignal> m_signal;
    std::set<std::string> m_waiting; // with the listener and the signal's pipe open

private:
    std::set<std::string> m_before;
};

TEST(VornPKCECrypto, VerifierChallengeAndState) {
    // Verifier and challenge are the example pair of RFC 7636. The 32 bytes of the SHA-256 digest
    // give 43 characters without padding.
    EXPECT_EQ(VornPKCECrypto::sha256Base64URL("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Each character carries 6 bits and no padding is added: 32 bytes are 256 bits and need 43
    // characters, 16 bytes need 22, a single byte needs 2.
    const std::pair<std::size_t, std::size_t> lengths[] = {{32, 43}, {16, 22}, {0, 0}, {1, 2}};
    for (const auto& [bytes, characters] : lengths) {
        const std::string value = VornPKCECrypto::randomBase64URL(bytes);
        EXPECT_EQ(value.size(), characters);
        EXPECT_EQ(value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << value;
    }
    EXPECT_NE(VornPKCECrypto::randomBase64URL(32), VornPKCECrypto::randomBase64URL(32));
}

TEST(VornLoopbackHTTP, RequestTargetsAndCallbackQueries) {
    // The target is the second word of the first line, and runs of spaces count as one. The method
    // and version are not checked. Bytes that are not valid UTF-8 give nothing, and neither does
    // an empty first line, even when a request follows it.
    const std::pair<std::string_view, std::optional<std::string>> lines[] = {
        {"GET /cb?code=1 HTTP/1.1\r\nHost: x\r\n\r\n", "/cb?code=1"},
        {"  GET   /x  ", "/x"},
        {"GET", std::nullopt},
        {"", std::nullopt},
        {"GET /\xff HTTP/1.1\r\n", std::nullopt},
        {"\r\nGET /late HTTP/1.1\r\n", std::nullopt},
    };
    for (const auto& [bytes, target] : lines) {
        EXPECT_EQ(VornLoopbackHTTP::requestTargetFromBytes(bytes), target) << bytes;
    }

    // The first code, " abc ", is replaced by the later "ü+x". code2 has no equals sign and is
    // dropped, while e has one and stays with an empty value.
    const auto parsed = VornLoopbackHTTP::parseCallbackTarget("/cb?code=%20abc%20&state=S&code2&e=&code=%C3%BC+x");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->path, "/cb");
    EXPECT_EQ(parsed->parameters, (std::map<std::string, std::string>{{"code", "ü+x"}, {"state", "S"}, {"e", ""}}))
        << "valueless items are dropped, the last repeat wins, + stays +";
    // A target has to start with a slash and be a valid URL path: a raw space or a broken percent
    // escape refuses it.
    for (const char* invalid : {"@evil.example/x", "evil.example/x", "http://evil.example/", "", "/a b", "/%zz"}) {
        EXPECT_FALSE(VornLoopbackHTTP::parseCallbackTarget(invalid)) << invalid;
    }
    // Two leading slashes are still a path here and do not introduce a host.
    EXPECT_EQ(VornLoopbackHTTP::parseCallbackTarget("//evil.example/x")->path, "//evil.example/x");
}

TEST(VornLoopbackHTTP, PagesAreEscapedAndCountTheirUTF8Bytes) {
    const std::string page = VornLoopbackHTTP::callbackPage(400, "Bad Request", "Bağlantı \"<x>\"", "a&b", "#ff647c");
    // The blank line that ends the header is four characters long; the body starts right after it.
    const std::size_t bodyStart = page.find("\r\n\r\n") + 4;
    // The length has to be in bytes, as std::string counts them: "ğ" and "ı" take two each. A
    // count of characters would make a browser cut off the end of the page.
    EXPECT_TRUE(page.starts_with("HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\n"
                                 "Content-Length: " +
                                 std::to_string(page.size() - bodyStart) + "\r\nConnection: close\r\n\r\n"));
    const std::string body = page.substr(bodyStart);
    EXPECT_TRUE(body.starts_with("<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>"
                                 "Bağlantı &quot;&lt;x&gt;&quot;</title>"));
    EXPECT_NE(body.find("<h2 style=\"color:#ff647c;margin:0 0 12px 0\">Bağlantı &quot;&lt;x&gt;&quot;</h2>"),
              std::string::npos);
    EXPECT_NE(body.find("<p style=\"color:rgba(255,255,255,0.78);margin:0\">a&amp;b</p>\n</div>\n</body>\n</html>"),
              std::string::npos);
    EXPECT_TRUE(body.ends_with("</html>"));
    EXPECT_EQ(VornLoopbackHTTP::noContentResponse.size(), 46u);

    // The six pages a user may see, in both languages, for a look in a real browser.
    const fs::path folder = fs::path(SLATEHAVEN_BINARY_DIR) / "loopback-pages";
    // Does nothing if the folder is there from an earlier run, whose files are then overwritten.
    fs::create_directories(folder);
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        // The language code goes into the file name, so the two languages give twelve files and do
        // not overwrite each other.
        const std::string code(rawValue(language));
        const std::pair<const char*, std::string> pages[] = {
            {"invalid-request", VornLoopbackPages::invalidRequest(language)},
            {"declined", VornLoopbackPages::declined("access_denied: a<b&c", language)},
            {"missing-code", VornLoopbackPages::missingCode(language)},
            {"state-mismatch", VornLoopbackPages::stateMismatch(language)},
            {"connected", VornLoopbackPages::connected(language)},
            {"code-refused", VornLoopbackPages::codeRefused(language)},
        };
        for (const auto& [name, answer] : pages) {
            // Only the part after the header is saved, since a browser opening the file would show
            // the header as text.
            std::ofstream(folder / (code + "-" + name + ".html")) << answer.substr(answer.find("\r\n\r\n") + 4);
        }
    }
}

TEST_F(LoopbackWait, NoiseIsAnsweredAndTheWaitGoesOnUntilTheCode) {
    // One wait serves all the connections below, one after another; only the last one finishes it.
    QFuture<VornLoopbackCallbackHit> future = wait();
    EXPECT_EQ(Browser(m_listener.port, get("/favicon.ico")).answer(), VornLoopbackHTTP::noContentResponse);
    EXPECT_EQ(Browser(m_listener.port, "POST /robots.txt HTTP/1.1\r\n\r\n").answer(),
              VornLoopbackHTTP::noContentResponse);
    // A target that cannot be parsed gets an error page but does not end the wait, so a stray
    // request cannot spoil a sign-in in progress.
    EXPECT_EQ(Browser(m_listener.port, get("@evil.example/x")).answer(),
              VornLoopbackPages::invalidRequest(VornLanguage::en));
    // The state matches but there is neither a code nor an error. That too only gets a page,
    // unlike a wrong state, which ends the wait.
    const std::string missing = Browser(m_listener.port, get("/?state=S")).answer();
    EXPECT_EQ(missing, VornLoopbackPages::missingCode(VornLanguage::en));
    EXPECT_NE(missing.find("Missing authorization code"), std::string::npos);
    EXPECT_NE(missing.find("#ffb84d"), std::string::npos);
    EXPECT_FALSE(future.isFinished());

    // Kept in a variable because its answer is not written until the code has been received;
    // calling answer() here would wait for a response that comes only further down.
    Browser browser(m_listener.port, get("/cb?code=%20abc%20&state=S"));
    const auto hit = vornOutcome(future);
    ASSERT_TRUE(hit.value);
    EXPECT_EQ(hit.value->code, "abc");
    // The wait hands over the connection still open, and the receiver has to write the final
    // response and close it.
    VornLoopbackHTTP::writeRawResponse(hit.value->clientFD, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    int client = hit.value->clientFD;
    // Has to come before answer(): the browser reads until the connection closes and would
    // otherwise sit there until its one-minute limit.
    VornLoopbackHTTP::closeDescriptor(client);
    EXPECT_EQ(browser.answer(), "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") << "the connection came with the code";
}

TEST_F(LoopbackWait, RefusalsCountOnlyWithTheMatchingState) {
    // One callback that ends the wait: the full response the browser must receive and the error
    // text the future must fail with.
    struct Case {
        const char* target;
        std::string page;
        const char* error;
    };
    // The state is compared first and exactly, so "s" does not match "S", and a missing state
    // counts as a wrong one. With the right state the description is preferred to the error code:
    // a%3Cb%26c decodes to a<b&c. A description that is present but empty is used as it is and
    // does not fall back to access_denied.
    const Case cases[] = {
        {"/?code=abc&state=s", VornLoopbackPages::stateMismatch(VornLanguage::en),
         "OAuth state mismatch during loopback sign-in."},
        {"/?code=abc", VornLoopbackPages::stateMismatch(VornLanguage::en),
         "OAuth state mismatch during loopback sign-in."},
        {"/?error=access_denied&error_description=a%3Cb%26c&state=S",
         VornLoopbackPages::declined("a<b&c", VornLanguage::en), "a<b&c"},
        {"/?error=access_denied&state=S", VornLoopbackPages::declined("access_denied", VornLanguage::en),
         "access_denied"},
        {"/?error=access_denied&error_description=&state=S", VornLoopbackPages::declined("", VornLanguage::en), ""},
        // Any page could fire at the port: without our state its "error" is a mismatch.
        {"/?error=x&error_description=Pay%20now", VornLoopbackPages::stateMismatch(VornLanguage::en),
         "OAuth state mismatch during loopback sign-in."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Each case starts a new wait on the same listener and signal, so the ending of one must
        // leave both usable for the next.
        QFuture<VornLoopbackCallbackHit> future = wait();
        const std::string answer = Browser(m_listener.port, get(c.target)).answer();
        EXPECT_EQ(answer, c.page);
        EXPECT_EQ(failure(future), c.error);
        EXPECT_FALSE(m_signal->isCancelled()) << "a failed wait fired the signal for the next one";
        // The Browser above is a temporary and has already closed its pipe, so only the listener
        // and the signal's pipe may remain.
        EXPECT_EQ(openDescriptors(), m_waiting) << "the ending left a descriptor open";
    }
    // The error keeps the plain text, while the page carries it escaped.
    const std::string declined = VornLoopbackPages::declined("a<b&c", VornLanguage::en);
    EXPECT_NE(declined.find("a&lt;b&amp;c"), std::string::npos);

    // Page and error both follow the language; TearDown sets English again.
    VornLanguages::setCurrent(VornLanguage::tr);
    QFuture<VornLoopbackCallbackHit> turkish = wait();
    const std::string page = Browser(m_listener.port, get("/?code=abc&state=x")).answer();
    EXPECT_NE(page.find("Bağlantı doğrulanamadı"), std::string::npos);
    EXPECT_EQ(failure(turkish), "Geri çağrı güvenlik doğrulaması başarısız oldu.");
}

TEST_F(LoopbackWait, FiringEndsALongPollAtOnceAndTheDeadlineHolds) {
    // The limit of 180 seconds is far above the 5 allowed below, so a quick ending can only come
    // from the signal.
    QFuture<VornLoopbackCallbackHit> future = wait(180);
    const auto started = std::chrono::steady_clock::now();
    m_signal->fire();
    EXPECT_EQ(failure(future), "Sign-in was cancelled.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // Cancelling the future fires the signal too.
    auto second = std::make_shared<VornLoopbackCancelSignal>();
    // Needs a signal of its own, because m_signal has already been fired.
    QFuture<VornLoopbackCallbackHit> cancelled = VornLoopbackHTTP::awaitCallback(m_listener.fd, "S", 180, second);
    cancelled.cancel();
    // A cancelled future delivers no result to check, so the signal is watched instead, for up to
    // ten seconds.
    EXPECT_TRUE(vornAwaitCondition([&] { return second->isCancelled(); }, 10000));
    // TearDown closes only the pipe of m_signal, so this one has to be closed here or it would
    // count as left open.
    second->closePipe();

    // A time-out of 0 still waits one second.
    m_signal = std::make_shared<VornLoopbackCancelSignal>();
    const auto beforeTimeout = std::chrono::steady_clock::now();
    EXPECT_EQ(failure(wait(0)), "Browser sign-in timed out. Please try connecting again.");
    // The bound is 50 milliseconds short of the full second to leave room for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - beforeTimeout, std::chrono::milliseconds(950));
}

} // namespace
