/*
 * Tests the credits account store, and the browser sign-in behind it, against a fake HTTP gateway,
 * a hand-moved clock and an opener that records addresses. A test prepares the gateway with queued
 * replies or a handler, calls the store, waits on the returned future or on a condition, then
 * reads the store's state and the requests that arrived. Time passes only when a test advances the
 * scheduler, so polling times and ages can be compared exactly. Language and shared opener are
 * process-wide, so the fixture sets both before each test and puts them back afterwards.
 */
#include "VornCreditsTestSupport.h"

#include "VornKit/Credits/VornCreditsAccountStore.h"
#include "VornKit/Credits/VornLoopbackHTTP.h"
#include "VornKit/Credits/VornPKCECrypto.h"
#include "VornKit/Credits/VornURLOpener.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

#include <cmath>
#include <limits>

using nlohmann::json;
using Reply = VornFakeHttpReply;

namespace {

// Stands in for the desktop's URL handler. `open` is reached only for addresses that passed the
// base class's check, so `opened` lists what would really have been shown. It reports success each
// time.
class RecordingOpener final : public VornURLOpener {
public:
    std::vector<QUrl> opened;
    // Runs after the address is recorded, so a test can note when the opening happens relative to
    // other callbacks. Left empty, it is skipped.
    std::function<void()> onOpen;

protected:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        if (onOpen) {
            onOpen();
        }
        return true;
    }
};

class CreditsStore : public CreditsFixture {
protected:
    // The languages set here stay out of the settings file.
    const VornScopedMemoryDefaults settings;
    void SetUp() override {
        CreditsFixture::SetUp();
        VornLanguages::setCurrent(VornLanguage::en);
        manager = makeManager();
        store = std::make_unique<VornCreditsAccountStore>(*manager, scheduler, opener);
        // The manager is not handed this opener as the store is, so a sign-in started directly on
        // the manager reaches it through the shared replacement.
        VornURLOpener::setSharedReplacement(&opener);
    }
    void TearDown() override {
        // The store goes first, while the manager, scheduler and opener it was built on still
        // exist. The shared pointer is then cleared because the opener dies with the fixture.
        store.reset();
        VornURLOpener::setSharedReplacement(nullptr);
        // Some tests switch to Turkish; without this reset the language would leak into whatever
        // runs next in the process.
        VornLanguages::setCurrent(VornLanguage::en);
        CreditsFixture::TearDown();
    }

    void refreshWith(const std::string& profile) {
        // A refresh asks for the profile first and the provider list second, so the queue order
        // matters. The 404 answers the second request and shows that a refresh succeeds without a
        // provider list.
        gateway.enqueue(Reply::json(200, QByteArray::fromStdString(profile)));
        gateway.enqueue(Reply::json(404, ""));
        ASSERT_TRUE(vornAwait(store->refresh()));
    }

    /// Moves the clock second by second, letting every poll's reply arrive before going on.
    void runClockTo(double seconds) {
        while (scheduler.now() < seconds && store->isSigningIn()) {
            scheduler.advance(1);
            vornAwaitCondition([&] { return scheduler.pendingCount() > 0 || !store->isSigningIn(); });
        }
    }

    // The scheduler and opener are declared before the manager and store, so they are destroyed
    // after them.
    VornManualScheduler scheduler;
    RecordingOpener opener;
    std::unique_ptr<VornCreditsAccountManager> manager;
    std::unique_ptr<VornCreditsAccountStore> store;
};

TEST_F(CreditsStore, HealthFollowsTheProfileAndTheCurrentBudget) {
    manager->saveToken("tok");
    using Status = VornCreditsHealthStatus;
    // Each row is a profile and the health it must give. Spending 8 of 10 is a ratio of 0.8 and
    // warns, 7 of 10 is 0.7 and does not; a daily limit of 0 means no ratio, so even 700 spent
    // stays healthy. An exceeded entry in `app_budgets` counts only if it names the current app,
    // in whatever case. A budget warning with severity "CRITICAL" is critical, while "info" still
    // gives a warning.
    const std::pair<const char*, Status> cases[] = {
        {R"({"available_micros":0})", Status::critical},
        {R"({"available_micros":5000000})", Status::healthy},
        {R"({"available_micros":5000000,"current_app_budget":{"app":"S","daily_limit_credits":10,"spent_today_credits":8}})",
         Status::warning},
        {R"({"available_micros":5000000,"current_app_budget":{"app":"S","daily_limit_credits":10,"spent_today_credits":7}})",
         Status::healthy},
        {R"({"available_micros":5000000,"current_app_budget":{"app":"S","daily_limit_credits":0,"spent_today_credits":700}})",
         Status::healthy},
        {R"({"available_micros":5000000,"current_app_budget":{"app":"S","monthly_ratio":0.8}})", Status::warning},
        {R"({"available_micros":5000000,"current_app_budget":{"app":"S","near_limit":true}})", Status::warning},
        {R"({"available_micros":5000000,"current_app_budget":{"app":"S","exceeded":true}})", Status::critical},
        {R"({"available_micros":5000000,"app_budgets":[{"app":"SLATEHAVEN","exceeded":true}]})", Status::critical},
        {R"({"available_micros":5000000,"app_budgets":[{"app":"other","exceeded":true}]})", Status::healthy},
        {R"({"available_micros":5000000,"low_balance":true})", Status::warning},
        {R"({"available_micros":5000000,"budget_warnings":[{"kind":"k","severity":"CRITICAL","message":"m"}]})",
         Status::critical},
        {R"({"available_micros":5000000,"budget_warnings":[{"kind":"k","severity":"info","message":"m"}]})",
         Status::warning},
    };
    // Rows run on one store, so a healthy row after a critical one also proves that the earlier
    // budget was replaced and not merged.
    for (const auto& [profile, status] : cases) {
        refreshWith(profile);
        ASSERT_TRUE(store->isSignedIn()) << profile;
        EXPECT_EQ(store->healthStatus(), status) << profile;
        EXPECT_EQ(store->hasWarningOrAlert(), status == Status::warning || status == Status::critical);
    }
    // With no `current_app_budget`, the budget is looked up by name in the list. The displayed
    // name keeps its own spelling and does not take over the list's.
    refreshWith(R"({"app_budgets":[{"app":"slateHaven","daily_limit_credits":3}]})");
    ASSERT_TRUE(store->currentAppBudget());
    EXPECT_EQ(store->currentAppBudget()->app, "slateHaven") << "found ignoring case";
    EXPECT_EQ(store->currentAppName(), "Slatehaven");
    // An explicit `current_app_budget` does decide the name.
    refreshWith(R"({"current_app_budget":{"app":"Quill"}})");
    EXPECT_EQ(store->currentAppName(), "Quill");
}

TEST_F(CreditsStore, RefreshPublishesTheAccountOrWhyNot) {
    int changes = 0;
    QObject::connect(store.get(), &VornCreditsAccountObservable::changed, [&] { ++changes; });
    // Without a token the refresh still completes and counts as a sync, although nothing is sent.
    // The clock stands still, so the sync time can be compared for equality.
    ASSERT_TRUE(vornAwait(store->refresh()));
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(store->lastSyncedAt(), scheduler.wallClock());
    EXPECT_TRUE(gateway.requests().isEmpty()) << "no token, no request";
    EXPECT_GT(changes, 0);

    manager->saveToken("tok");
    gateway.enqueue(Reply::json(200, R"({"available_micros":7})"));
    gateway.enqueue(Reply::json(200, R"({"credit_unit_micros":1000,"aliases":[],"providers":[{"id":"p","name":"P",
        "description":"d","status":"ok","price_multiplier":1,"hold_usd":0,"models":[]}]})"));
    // Not awaited, so that the next lines see the refresh under way. The busy flag is set before
    // the call returns, which is why the second call finishes at once; the total of two requests
    // below confirms that it sent nothing.
    QFuture<void> first = store->refresh();
    EXPECT_TRUE(store->isRefreshing());
    EXPECT_TRUE(store->refresh().isFinished()) << "a second refresh returns at once";
    ASSERT_TRUE(vornAwait(first));
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->profile()->availableMicros, 7);
    EXPECT_EQ(store->activeAIProviders().size(), 1u);
    EXPECT_EQ(gateway.requests().size(), 2);

    // Moves the clock away from the last good sync, so that a failed refresh that wrongly updated
    // the sync time would show.
    scheduler.advance(10);
    gateway.enqueue(Reply::json(401, ""));
    ASSERT_TRUE(vornAwait(store->refresh()));
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_EQ(store->profile(), std::nullopt);
    EXPECT_EQ(store->lastError(), VornCreditsError::unauthorized().errorDescription());
    EXPECT_EQ(store->activeAIProviders().size(), 1u) << "the provider list stays";
    EXPECT_EQ(store->lastSyncedAt(), scheduler.wallClock() - std::chrono::seconds(10)) << "a failed refresh is no sync";
    EXPECT_FALSE(store->isRefreshing());
}

TEST_F(CreditsStore, RefreshIfStaleRefreshesOnAgeOrAChangedToken) {
    manager->saveToken("tok");
    refreshWith("{}");
    const auto requests = [&] { return gateway.requests().size(); };
    const qsizetype afterSync = requests();
    // The limit is inclusive: at an age of 299 s nothing is sent, and one second later, at exactly
    // 300 s, the account is refreshed.
    scheduler.advance(299);
    ASSERT_TRUE(vornAwait(store->refreshIfStale(300)));
    EXPECT_EQ(requests(), afterSync) << "299 s: still fresh";
    scheduler.advance(1);
    gateway.enqueue(Reply::json(200, "{}"));
    ASSERT_TRUE(vornAwait(store->refreshIfStale(300)));
    EXPECT_GT(requests(), afterSync) << "300 s: stale";

    // Only 5 s have passed since the last sync, so age cannot be the cause here; the token's
    // disappearance alone must trigger the refresh.
    scheduler.advance(5);
    manager->clearLocalToken();
    ASSERT_TRUE(vornAwait(store->refreshIfStale(300)));
    EXPECT_FALSE(store->isSignedIn()) << "the token went: refreshed";

    // A refused token is not sent again each time a view appears.
    manager->saveToken("refused");
    gateway.enqueue(Reply::json(401, ""));
    ASSERT_TRUE(vornAwait(store->refreshIfStale(300)));
    ASSERT_FALSE(store->isSignedIn());
    // The token has not changed since it was refused, and the last sync is recent, so neither
    // trigger applies. Comparing only "has a token" with "is signed in" would send the refused
    // token again.
    const qsizetype afterRefusal = requests();
    scheduler.advance(5);
    ASSERT_TRUE(vornAwait(store->refreshIfStale(300)));
    EXPECT_EQ(requests(), afterRefusal);
}

// Device sign-in answering `replies` in turn; returns the clock times of the polls.
std::vector<double> devicePolls(CreditsStore& test, VornFakeHttpServer& gateway, VornManualScheduler& scheduler,
                                VornCreditsAccountStore& store, int interval, int expiresIn,
                                std::vector<std::string> replies, double until) {
    std::vector<double> polls;
    // Requests for the device code get the chosen interval and lifetime; a request for any other
    // path is taken as a poll.
    gateway.setHandler([&, replies](const VornFakeHttpRequest& request) {
        if (request.path() == "/v1/device/code") {
            return Reply::json(200, QByteArray::fromStdString(
                                        R"({"device_code":"D","user_code":"U","verification_uri":"https://v.example",
                "verification_uri_complete":"https://v.example/?c=U","expires_in":)" +
                                        std::to_string(expiresIn) + R"(,"interval":)" + std::to_string(interval) + "}"));
        }
        // The clock moves only in the loop below, so this is the exact second at which the poll
        // was due.
        polls.push_back(scheduler.now());
        // The poll has already been added, so the first one has size 1 and reads `replies[0]`.
        // Once the replies run out, or if there were none, the answer stays
        // "authorization_pending" and polling goes on.
        const std::string error = polls.size() <= replies.size() ? replies[polls.size() - 1] : "authorization_pending";
        return Reply::json(400, QByteArray::fromStdString(R"({"error":")" + error + "\"}"));
    });
    store.startDeviceSignIn();
    // The clock must not move before the device code has arrived, or the first poll would be
    // counted from a later second than the start.
    EXPECT_TRUE(vornAwaitCondition([&] { return store.pendingDeviceSignIn().has_value(); }));
    (void)test;
    // After each second, wait until a timer is pending again or the sign-in is over. Without that
    // wait the clock could run on while a reply is in flight: a poll at 3 s whose reply is handled
    // only at 4 s would put the next one at 7 s instead of 6 s.
    while (scheduler.now() < until && store.isSigningIn()) {
        scheduler.advance(1);
        vornAwaitCondition([&] { return scheduler.pendingCount() > 0 || !store.isSigningIn(); });
    }
    return polls;
}

TEST_F(CreditsStore, DeviceSignInPollsUntilItsTimeRunsOut) {
    // The expiry message follows the current language, so the run is made once in each.
    for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
        VornLanguages::setCurrent(language);
        // The clock keeps running from one round to the next, so poll times are compared relative
        // to this start.
        const double start = scheduler.now();
        // The server offers an interval of 1 s and a lifetime of 30 s, both below the store's
        // minimums of 3 s and 60 s. The loop may run to 120 s, so it is the expiry that ends the
        // polling and not the loop's limit.
        std::vector<double> polls = devicePolls(*this, gateway, scheduler, *store, 1, 30, {}, start + 120);
        for (double& poll : polls) {
            poll -= start;
        }
        std::vector<double> expected;
        // Polls at 3, 6 and so on up to 60, twenty in all; the one falling on the deadline itself
        // is still sent.
        for (int t = 3; t <= 60; t += 3) {
            expected.push_back(t);
        }
        EXPECT_EQ(polls, expected) << "every 3 s, for at least 60 s";
        EXPECT_FALSE(store->isSigningIn());
        EXPECT_EQ(store->pendingDeviceSignIn(), std::nullopt);
        EXPECT_EQ(store->lastError(), language == VornLanguage::tr ? "Onay kodunun süresi doldu."
                                                                   : "Device approval code expired.");
    }
    EXPECT_EQ(opener.opened.back(), QUrl("https://v.example/?c=U"));
}

TEST_F(CreditsStore, SlowDownWidensTheIntervalUpToTwentySeconds) {
    // Each "slow_down" adds 3 s to the wait. From 5 s the waits are 5, 8, 11 and 14, giving polls
    // at 5, 13, 24 and 38. From 18 s the next wait would be 21 but is held at 20, giving 18 and
    // 38.
    const struct {
        int interval;
        std::vector<std::string> replies;
        std::vector<double> polls;
    } cases[] = {
        {5, {"slow_down", "slow_down", "slow_down", "access_denied"}, {5, 13, 24, 38}},
        {18, {"slow_down", "access_denied"}, {18, 38}},
    };
    for (const auto& c : cases) {
        const double start = scheduler.now();
        // The lifetime of 600 s and the limit of 100 s both lie beyond the last expected poll, so
        // only the denial ends the sign-in.
        std::vector<double> polls = devicePolls(*this, gateway, scheduler, *store, c.interval, 600, c.replies, start + 100);
        for (double& poll : polls) {
            poll -= start;
        }
        EXPECT_EQ(polls, c.polls);
        EXPECT_EQ(store->lastError(), "Device connection was denied.");
        EXPECT_FALSE(store->isSigningIn());
    }
}

TEST_F(CreditsStore, ApprovedDeviceSignsIn) {
    // A handler answers by path, because polling and the refresh that follows send several kinds
    // of request. The provider list gets a 404, which must not spoil the sign-in.
    gateway.setHandler([](const VornFakeHttpRequest& request) {
        if (request.path() == "/v1/device/code") {
            return Reply::json(200, R"({"device_code":"D","user_code":"U","verification_uri":"https://v.example",
                "verification_uri_complete":"not a url","expires_in":60,"interval":3})");
        }
        if (request.path() == "/v1/device/token") {
            return Reply::json(200, R"({"access_token":"approved"})");
        }
        return Reply::json(request.path() == "/v1/me" ? 200 : 404, "{}");
    });
    store->startDeviceSignIn();
    ASSERT_TRUE(vornAwaitCondition([&] { return store->pendingDeviceSignIn().has_value(); }));
    EXPECT_EQ(opener.opened.back(), QUrl("https://v.example")) << "the plain page when the full one does not parse";
    // The first poll is due one interval after the code arrives, so nothing is asked until the
    // clock reaches 3 s.
    scheduler.advance(3);
    ASSERT_TRUE(vornAwaitCondition([&] { return !store->isSigningIn(); }));
    // Read as soon as the signing-in flag drops, so the refresh with the new token must have
    // finished by then.
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(manager->savedToken(), "approved");
    EXPECT_EQ(store->lastError(), std::nullopt);
}

TEST_F(CreditsStore, PastedTokensAreCheckedBeforeTheyReplaceTheSavedOne) {
    manager->saveToken("good");
    // Pasted text is trimmed first; only white space is left with nothing and is refused.
    EXPECT_EQ(vornOutcome(store->saveManualToken("  \n")).value, false);
    EXPECT_EQ(store->lastError(), "Please paste a valid Tessarine token.");

    gateway.enqueue(Reply::json(401, ""));
    EXPECT_EQ(vornOutcome(store->saveManualToken(" typo ")).value, false);
    // The check uses the pasted token, already trimmed, and not the saved one.
    EXPECT_EQ(gateway.requests().back().header("Authorization"), "Bearer typo");
    EXPECT_EQ(store->lastError(), VornCreditsError::unauthorized().errorDescription());
    EXPECT_EQ(manager->savedToken(), "good") << "a refused paste keeps the earlier token";

    // The body is the same for every path; only the status tells the profile from the rest.
    gateway.setHandler([](const VornFakeHttpRequest& request) {
        return Reply::json(request.path() == "/v1/me" ? 200 : 404, R"({"available_micros":3})");
    });
    EXPECT_EQ(vornOutcome(store->saveManualToken(" better ")).value, true);
    EXPECT_EQ(manager->savedToken(), "better");
    EXPECT_TRUE(store->isSignedIn());
}

TEST_F(CreditsStore, LiveBalances) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    store->applyLiveBillingBalance(inf, std::nullopt);
    // 1e300 is finite, but at a million micros per unit it becomes 1e306, far more than a 64-bit
    // integer holds. Such values are dropped before a profile is created, so the store stays
    // signed out.
    store->applyLiveBillingBalance(1e300, std::nullopt);
    EXPECT_EQ(store->profile(), std::nullopt) << "not finite or beyond 64-bit micros: nothing";
    EXPECT_FALSE(store->isSignedIn());

    // A live balance is enough to create a profile, without a token or a request, and it counts as
    // a sync. When both amounts are given the first one decides: 1.5 becomes 1,500,000 micros,
    // while 900 of the second unit would be 900,000.
    store->applyLiveBillingBalance(1.5, 900);
    ASSERT_TRUE(store->profile());
    EXPECT_EQ(store->profile()->availableMicros, 1'500'000);
    EXPECT_TRUE(store->profile()->lowBalance);
    EXPECT_EQ(store->profile()->portalUrl, "https://account.invalid");
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->lastSyncedAt(), scheduler.wallClock());

    // A second store starts with no profile, so the first one's balance cannot influence the
    // result.
    VornCreditsAccountStore fresh(*manager, scheduler, opener);
    // The second amount is worth 1,000 micros a unit: 2500.0004 gives 2,500,000.4, which ends as
    // 2,500,000.
    fresh.applyLiveBillingBalance(std::nullopt, 2500.0004);
    EXPECT_EQ(fresh.profile()->availableMicros, 2'500'000);
    EXPECT_FALSE(fresh.profile()->lowBalance);
    // A negative balance is raised to 0, and 0 is critical, as in the health test.
    fresh.applyLiveBillingBalance(-2, std::nullopt);
    EXPECT_EQ(fresh.profile()->availableMicros, 0);
    EXPECT_EQ(fresh.healthStatus(), VornCreditsHealthStatus::critical);
}

TEST_F(CreditsStore, BudgetChangesRefreshAndShareOneGuard) {
    manager->saveToken("tok");
    gateway.setHandler([](const VornFakeHttpRequest& request) {
        return Reply::json(request.path() == "/v1/ai/models" ? 404 : 200, "{}");
    });
    // Left running on purpose, so that the delete below meets a save in progress. Saving and
    // deleting share the flag, which is set before the call returns.
    QFuture<bool> saving = store->saveAppBudget(std::string("   "), 5.0, std::nullopt, std::nullopt);
    EXPECT_TRUE(store->isSavingBudget());
    EXPECT_EQ(vornOutcome(store->deleteAppBudget(std::string("x"))).value, false) << "one change at a time";
    EXPECT_EQ(vornOutcome(saving).value, true);
    EXPECT_EQ(json::parse(gateway.requests().front().body)["app"], "Slatehaven") << "blank app: the current one";
    // The second request is already the refresh, which also shows that the turned-away delete sent
    // nothing.
    EXPECT_EQ(gateway.requests()[1].path(), "/v1/me") << "refreshed after the save";
    EXPECT_FALSE(store->isSavingBudget());

    gateway.setHandler([](const VornFakeHttpRequest&) { return Reply::json(500, "down"); });
    // With no app given, the current app's name goes into the path. The delete is also the last
    // request seen, so a failed change is not followed by a refresh.
    EXPECT_EQ(vornOutcome(store->deleteAppBudget(std::nullopt)).value, false);
    EXPECT_EQ(gateway.requests().back().target, "/v1/app-budgets/Slatehaven");
    EXPECT_EQ(store->lastError(), "HTTP 500: down");
}

TEST_F(CreditsStore, BrowserSignInRedeemsTheCodeWithItsVerifier) {
    // Taken before any sign-in, so that equality later on shows each loopback listener closed
    // again.
    const std::set<std::string> before = pipesAndListeners();
    std::vector<std::string> order;
    QUrl connect;
    opener.onOpen = [&] { order.push_back("open"); };
    // Plays the gateway's half of PKCE: it hashes the verifier it receives and compares that with
    // the challenge in the address the browser was given. `connect` is captured by reference, so
    // each round is checked against its own address.
    gateway.setHandler([&](const VornFakeHttpRequest& request) {
        const json body = json::parse(request.body, nullptr, false);
        const std::string challenge = QUrlQuery(connect).queryItemValue("code_challenge").toStdString();
        // The path is tested first because `value` throws on anything but a JSON object, and a
        // request without a body parses to a discarded value.
        const bool proven = request.path() == "/v1/connect/token" && body.value("code", "") == "C" &&
                            VornPKCECrypto::sha256Base64URL(body.value("code_verifier", "")) == challenge;
        return proven ? Reply::json(200, R"({"access_token":"T"})") : Reply::json(400, R"({"error":"invalid_grant"})");
    });
    for (const char* code : {"C", "wrong"}) {
        SCOPED_TRACE(code);
        order.clear();
        // The portal address ends in a slash here and in none further down; the connect address
        // must have a single slash before its path either way.
        QFuture<std::string> signIn = manager->startOneClickSignIn("https://portal.example/", 30, true, false,
                                                                   [&](const QUrl& url) {
                                                                       order.push_back("ready");
                                                                       connect = url;
                                                                   });
        // Checked without waiting: the ready callback and then the opener have both run before the
        // call returns, so a caller knows the address before the browser appears.
        EXPECT_EQ(order, (std::vector<std::string>{"ready", "open"}));
        EXPECT_EQ(opener.opened.back(), connect);
        EXPECT_EQ(connect.toString(QUrl::RemoveQuery), "https://portal.example/baglan");
        const QUrlQuery query(connect);
        std::vector<std::string> names;
        for (const auto& item : query.queryItems()) {
            names.push_back(item.first.toStdString());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"redirect_uri", "code_challenge", "code_challenge_method", "state",
                                                   "client"}));
        EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
        EXPECT_EQ(query.queryItemValue("client", QUrl::FullyDecoded), "Slatehaven/1.1.0 Linux");
        // The port is left out of the comparison because it belongs to this sign-in's own
        // listener; the test connects to it below.
        const QUrl redirect(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        EXPECT_EQ(redirect.toString(QUrl::RemovePort), "http://127.0.0.1");
        EXPECT_TRUE(redirect.path().isEmpty());
        const std::string state = query.queryItemValue("state").toStdString();
        EXPECT_EQ(state.size(), 22u);

        // Acts as the browser following the portal's redirect, returning the sign-in's own state
        // together with the code.
        Browser browser(static_cast<std::uint16_t>(redirect.port()), browserGet("/?code=" + std::string(code) +
                                                                                 "&state=" + state));
        const auto outcome = vornOutcome(signIn);
        if (std::string_view(code) == "C") {
            EXPECT_EQ(outcome.value, "T");
            EXPECT_EQ(manager->savedToken(), "T");
            // The page depends on the outcome of the token exchange, so the browser is answered
            // only after the gateway has accepted or refused the code.
            EXPECT_EQ(browser.answer(), VornLoopbackPages::connected(VornLanguage::en));
        } else {
            const auto error = outcome.errorAs<VornCreditsError>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorDescription(), R"(HTTP 400: {"error":"invalid_grant"})");
            EXPECT_EQ(browser.answer(), VornLoopbackPages::codeRefused(VornLanguage::en));
        }
        // The listener may close a little after the future finishes, hence the wait.
        EXPECT_TRUE(vornAwaitCondition([&] { return pipesAndListeners() == before; }));
    }
    // With the shared store to sync, the sign-in ends after its refresh.
    QFuture<std::string> synced =
        manager->startOneClickSignIn("https://portal.example", 30, false, true, [&](const QUrl& url) { connect = url; });
    const QUrlQuery query(connect);
    Browser browser(static_cast<std::uint16_t>(QUrl(query.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port()),
                    browserGet("/?code=C&state=" + query.queryItemValue("state").toStdString()));
    EXPECT_EQ(vornOutcome(synced).value, "T");
    EXPECT_TRUE(VornCreditsAccountStore::shared().lastSyncedAt().has_value());
    EXPECT_EQ(browser.answer(), VornLoopbackPages::connected(VornLanguage::en));

    // Plain http is refused for the portal, and the check after it does not wait, so no listener
    // may be left behind.
    EXPECT_EQ(vornOutcome(manager->startOneClickSignIn("http://portal.example", 30, true, false))
                  .errorAs<VornCreditsError>()
                  ->code(),
              VornCreditsError::Code::invalidGatewayURL);
    EXPECT_EQ(pipesAndListeners(), before);
}

TEST_F(CreditsStore, CancellingABrowserSignInIsNoErrorAndANewerSignInKeepsItsState) {
    const std::set<std::string> before = pipesAndListeners();
    store->startOneClickSignIn();
    EXPECT_TRUE(store->isSigningIn());
    ASSERT_TRUE(vornAwaitCondition([&] { return store->pendingConnectURL().has_value(); }));
    EXPECT_TRUE(store->pendingConnectURL()->toString().startsWith("https://account.invalid/baglan?redirect_uri="));
    // The flag drops at once, while the listener closes later and has to be waited for.
    store->cancelPendingSignIn();
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_TRUE(vornAwaitCondition([&] { return pipesAndListeners() == before; })) << "the listener stays open";
    EXPECT_EQ(store->lastError(), std::nullopt);

    // A sign-in replaced by another: its late ending leaves the new one's state alone.
    store->startOneClickSignIn();
    gateway.setHandler([](const VornFakeHttpRequest&) { return Reply::json(200, R"({"device_code":"D","user_code":"U",
        "verification_uri":"https://v.example","verification_uri_complete":"https://v.example","expires_in":60,"interval":3})"); });
    // Started while the browser sign-in is still under way. The clock is not moved afterwards, so
    // the device sign-in can neither poll nor expire and stays pending for the checks.
    store->startDeviceSignIn();
    ASSERT_TRUE(vornAwaitCondition([&] { return store->pendingDeviceSignIn().has_value(); }));
    // Waiting for the old listener to close lets the replaced sign-in wind down first; checking
    // the flag earlier could pass before its ending had a chance to disturb anything.
    EXPECT_TRUE(vornAwaitCondition([&] { return pipesAndListeners() == before; }));
    EXPECT_TRUE(store->isSigningIn());
    EXPECT_EQ(store->pendingConnectURL(), std::nullopt);
    // Signing out also ends a sign-in that is still waiting for approval.
    ASSERT_TRUE(vornAwait(store->signOut()));
    EXPECT_FALSE(store->isSigningIn());
}

TEST_F(CreditsStore, BudgetsPageOpensOnlyPermittedAddresses) {
    // There is no profile yet, so the page must open from the default portal address; the language
    // selects the path.
    store->openBudgetsPage(VornLanguage::tr);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl("https://account.invalid/kullanim"));
    // Gives the store a profile with a portal address, so the second opening covers that case too.
    store->applyLiveBillingBalance(3, std::nullopt);
    store->openBudgetsPage(VornLanguage::en);
    EXPECT_EQ(opener.opened.back(), QUrl("https://account.invalid/en/usage"));
    // Both are turned away before `open` is reached, so the recorded count below stays at the two
    // pages opened above.
    EXPECT_FALSE(opener.openPermitted(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(opener.openPermitted(QUrl("http://example.com")));
    EXPECT_EQ(opener.opened.size(), 2u);
}

} // namespace
