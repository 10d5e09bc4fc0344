/*
 * Exercises the credits account manager against a fake gateway and real account files in a folder
 * of the test's own. A test queues the gateway's reply first, then calls the manager, waits for
 * the outcome through vornOutcome() or creditsErrorOf(), and finally inspects the request the
 * gateway recorded. The token tests instead look at the files on disk: their content, their mode
 * and which gateway's key they hold. Replies are used up in the order they were queued, so a
 * request that is expected to be sent needs its own reply.
 */
#include "VornCreditsTestSupport.h"

#include "VornKit/Foundation/VornAtomicFile.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;
using Reply = VornFakeHttpReply;

namespace {

// Only the permission bits are kept, so the result compares directly with values such as 0600.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// A file that is replaced by renaming another over it gets a different inode, so an equal number
// before and after shows that no such replacement took place.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

class CreditsManager : public CreditsFixture {
protected:
    fs::path accountFile() const { return root() / "account" / "account.json"; }
    // The gateway's base address is part of the key, which lets one file hold a token for each of
    // several gateways.
    std::string tokenKey() const { return "account-token " + gatewayBase(); }
    // Writes the file directly instead of calling saveToken(), so a test can plant values with
    // spaces around them. It replaces the whole file, including any other members.
    void saveFileToken(const std::string& token) { writeFile(accountFile(), json{{tokenKey(), token}}.dump()); }
};

TEST_F(CreditsManager, ProfileRequestCarriesExactlyTheAccountHeaders) {
    // The spaces must be gone from the Authorization header below, which shows that a stored token
    // is trimmed when it is used.
    saveFileToken(" tok123 ");
    auto manager = makeManager();
    // An empty object is a valid profile: missing fields take the defaults checked below, among
    // them 1000 micros to a credit.
    gateway.enqueue(Reply::json(200, "{}"));
    const auto profile = vornOutcome(manager->fetchProfile());
    ASSERT_TRUE(profile.value);
    EXPECT_EQ(profile.value->availableMicros, 0);
    EXPECT_EQ(profile.value->creditUnitMicros, 1000);
    EXPECT_EQ(profile.value->portalUrl, "https://account.invalid");

    // An assertion that stops the test, since the next line would otherwise index into an empty
    // list.
    ASSERT_EQ(gateway.requests().size(), 1);
    const VornFakeHttpRequest& sent = gateway.requests()[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/v1/me");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok123");
    EXPECT_EQ(sent.header("X-Tessaro-App"), "Slatehaven/1.1.0 Linux");
    EXPECT_FALSE(sent.hasHeader("Content-Type"));
    EXPECT_TRUE(sent.body.isEmpty());

    // Status 401 has an error code of its own, while the 500 below becomes a text made of the
    // status and the raw body, even when that is not JSON.
    gateway.enqueue(Reply::json(401, R"({"error":"expired"})"));
    EXPECT_EQ(creditsErrorOf(manager->fetchProfile()).code(), VornCreditsError::Code::unauthorized);
    gateway.enqueue(Reply::json(500, "<html>oops</html>"));
    const VornCreditsError server = creditsErrorOf(manager->fetchProfile(std::string("other")));
    EXPECT_EQ(server.errorDescription(), "HTTP 500: <html>oops</html>");
    EXPECT_EQ(gateway.requests().back().header("Authorization"), "Bearer other") << "the override wins";
    // A missing number has a default, but a text in its place is an error: the reply parses as
    // JSON and then fails to decode.
    gateway.enqueue(Reply::json(200, R"({"available_micros":"x"})"));
    EXPECT_TRUE(vornOutcome(manager->fetchProfile()).errorAs<VornCreditsDecodingError>());
}

// No token is saved in this test, so the first three calls must stop at notSignedIn.
TEST_F(CreditsManager, AccountRequestsNeedATokenAndAPermittedGateway) {
    auto manager = makeManager();
    EXPECT_EQ(creditsErrorOf(manager->fetchProfile()).code(), VornCreditsError::Code::notSignedIn);
    EXPECT_EQ(creditsErrorOf(manager->deleteAppBudget("A")).code(), VornCreditsError::Code::notSignedIn);
    EXPECT_EQ(creditsErrorOf(manager->fetchAvailableAIProviders()).code(), VornCreditsError::Code::notSignedIn);
    // An http address outside loopback is refused, and so are other schemes even on 127.0.0.1. The
    // token is passed in explicitly, so that the address and not a missing token is the reason for
    // the error.
    for (const char* gatewayText : {"http://example.invalid", "file:///etc", "ftp://127.0.0.1:1"}) {
        auto insecure = makeManager(std::string(gatewayText));
        EXPECT_EQ(creditsErrorOf(insecure->fetchProfile(std::string("tok"))).code(),
                  VornCreditsError::Code::invalidGatewayURL)
            << gatewayText;
        // Starting a device sign-in needs no token, but the address rule holds for it as well.
        EXPECT_EQ(creditsErrorOf(insecure->startDeviceSignIn("App")).code(),
                  VornCreditsError::Code::invalidGatewayURL);
    }
    // The calls without a token were aimed at this gateway, so an empty list proves that they
    // failed before anything was sent.
    EXPECT_TRUE(gateway.requests().isEmpty());
}

// Status 307 asks the client to repeat the same request at the new address. Following it would
// carry the Authorization header to the second server, so the check that counts is that this
// server received nothing.
TEST_F(CreditsManager, RedirectToAnotherOriginReachesNothing) {
    VornFakeHttpServer elsewhere;
    saveFileToken("SECRET-redirect");
    auto manager = makeManager();
    gateway.enqueue(Reply::redirect(307, elsewhere.baseURL() + "/v1/me"));
    const auto outcome = vornOutcome(manager->fetchProfile());
    ASSERT_TRUE(outcome.errorAs<VornTransportError>());
    EXPECT_EQ(outcome.errorAs<VornTransportError>()->kind(), VornTransportError::Kind::refusedRedirect);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(CreditsManager, DeviceSignInRepliesAreClassified) {
    auto manager = makeManager();
    gateway.enqueue(Reply::json(200, R"({"device_code":"D","user_code":"U","verification_uri":"https://v",
        "verification_uri_complete":"https://v?c=U","expires_in":30,"interval":1})"));
    const auto start = vornOutcome(manager->startDeviceSignIn("Slatehaven"));
    ASSERT_TRUE(start.value);
    EXPECT_EQ(start.value->userCode, "U");
    // The platform name is appended to the app name that was passed in.
    EXPECT_EQ(json::parse(gateway.requests().back().body), json({{"client", "Slatehaven Linux"}}));
    EXPECT_EQ(gateway.requests().back().header("Content-Type"), "application/json");
    EXPECT_FALSE(gateway.requests().back().hasHeader("Authorization"));

    // The same reply that means "pending" while polling is a plain server error when starting, and
    // here its 401 is not turned into unauthorized either.
    gateway.enqueue(Reply::json(401, R"({"error":"authorization_pending"})"));
    const VornCreditsError refused = creditsErrorOf(manager->startDeviceSignIn("Slatehaven"));
    EXPECT_EQ(refused.code(), VornCreditsError::Code::serverError);
    EXPECT_EQ(refused.status(), 401);

    using Kind = VornDevicePollResult::Kind;
    struct Case {
        int status;
        const char* body;
        std::optional<Kind> kind; // none: a server error with the status and body
    };
    // The error name in the body decides, not the status: "slow_down" counts even with 200 and
    // "authorization_pending" even with 401. Names must match exactly, so "Slow_Down" is a server
    // error. A token that is empty or not a text does not count as approval.
    const Case cases[] = {
        {400, R"({"error":"authorization_pending"})", Kind::pending},
        {200, R"({"error":"slow_down"})", Kind::slowDown},
        {403, R"({"error":"access_denied"})", Kind::denied},
        {400, R"({"error":"invalid_grant"})", Kind::expired},
        {400, R"({"error":"expired_token"})", Kind::expired},
        {401, R"({"error":"authorization_pending"})", Kind::pending},
        {400, R"({"error":"Slow_Down"})", std::nullopt},
        {200, R"({"access_token":""})", std::nullopt},
        {200, R"({"access_token":5})", std::nullopt},
        {500, "<html>down</html>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        gateway.enqueue(Reply::json(c.status, c.body));
        QFuture<VornDevicePollResult> poll = manager->pollDeviceSignIn("D");
        if (c.kind) {
            const auto result = vornOutcome(poll);
            ASSERT_TRUE(result.value);
            EXPECT_EQ(result.value->kind, *c.kind);
        } else {
            // The text repeats the status and the unchanged body, for example "HTTP 500: "
            // followed by the page.
            EXPECT_EQ(creditsErrorOf(poll).errorDescription(), "HTTP " + std::to_string(c.status) + ": " + c.body);
        }
    }
    EXPECT_EQ(json::parse(gateway.requests().back().body), json({{"device_code", "D"}}));
    // None of the polls so far may have stored anything, not even the one with an empty access
    // token.
    EXPECT_EQ(manager->savedToken(), std::nullopt);

    // The reply holds both a token and an error, and the token wins.
    gateway.enqueue(Reply::json(200, R"({"access_token":"fresh","error":"slow_down"})"));
    const auto approved = vornOutcome(manager->pollDeviceSignIn("D"));
    ASSERT_TRUE(approved.value);
    EXPECT_EQ(*approved.value, VornDevicePollResult::approved("fresh"));
    EXPECT_EQ(manager->savedToken(), "fresh") << "saved before the result arrives";
}

TEST_F(CreditsManager, ConnectCodeRedemption) {
    auto manager = makeManager();
    gateway.enqueue(Reply::json(200, R"({"access_token":"from-code"})"));
    EXPECT_EQ(vornOutcome(manager->redeemConnectCode("c", "v")).value, "from-code");
    EXPECT_EQ(json::parse(gateway.requests().back().body), json({{"code", "c"}, {"code_verifier", "v"}}));
    EXPECT_EQ(gateway.requests().back().target, "/v1/connect/token");
    EXPECT_EQ(manager->savedToken(), "from-code");
    // Each of these arrives with status 200 but holds no usable token. The redemption must fail
    // and quote the body, whether it is valid JSON or not.
    for (const char* body : {"[]", "{}", R"({"access_token":""})", "not json"}) {
        gateway.enqueue(Reply::json(200, body));
        EXPECT_EQ(creditsErrorOf(manager->redeemConnectCode("c", "v")).errorDescription(),
                  std::string("HTTP 200: ") + body);
    }
    gateway.enqueue(Reply::json(400, R"({"error":"bad code"})"));
    EXPECT_EQ(creditsErrorOf(manager->redeemConnectCode("c", "v")).status(), 400);
}

TEST_F(CreditsManager, BudgetSaveBodiesAndReplies) {
    saveFileToken("tok");
    auto manager = makeManager();
    struct Case {
        std::optional<double> daily, monthly, threshold;
        json expected;
    };
    // Zero, a negative number and no value for a limit are all sent as null. The threshold
    // differs: without a value its key is left out, as in the first case, while 0 sends null, as
    // in the second.
    const Case cases[] = {
        {0.0, std::nullopt, std::nullopt, {{"app", "A"}, {"daily_limit_credits", nullptr}, {"monthly_limit_credits", nullptr}}},
        {12.5, -1.0, 0.0,
         {{"app", "A"}, {"daily_limit_credits", 12.5}, {"monthly_limit_credits", nullptr},
          {"low_balance_threshold_credits", nullptr}}},
        {std::nullopt, 300.0, 40.0,
         {{"app", "A"}, {"daily_limit_credits", nullptr}, {"monthly_limit_credits", 300},
          {"low_balance_threshold_credits", 40}}},
    };
    for (const Case& c : cases) {
        gateway.enqueue(Reply::json(200, R"({"ok":true})"));
        // The app name is passed with a space and a line break around it; the expected bodies hold
        // the trimmed "A".
        const auto saved = vornOutcome(manager->saveAppBudget(" A\n", c.daily, c.monthly, c.threshold));
        ASSERT_TRUE(saved.value);
        // The outer value says that the call succeeded, the inner one whether the reply contained
        // a budget. A bare "ok" gives the first without the second.
        EXPECT_EQ(*saved.value, std::nullopt) << "no status, no failure";
        const VornFakeHttpRequest& sent = gateway.requests().back();
        EXPECT_EQ(sent.method, "PUT");
        EXPECT_EQ(sent.target, "/v1/app-budgets");
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
        EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
        // Comparing parsed JSON ignores the order of the keys and treats 300 and 300.0 as equal.
        EXPECT_EQ(json::parse(sent.body), c.expected);
    }
    struct Answer {
        const char* body;
        std::optional<std::string> app;
    };
    // The budget may be the whole reply or sit under "budget" or "app_budget", with "budget"
    // first. Once "budget" is present it decides, so a null there hides a good "app_budget". An
    // object without an app name is no budget, and an empty body still counts as a successful
    // save.
    const Answer answers[] = {
        {R"({"app":"whole","daily_limit_credits":5})", "whole"},
        {R"({"budget":{"app":"nested"},"app_budget":{"app":"other"}})", "nested"},
        {R"({"app_budget":{"app":"second"}})", "second"},
        {R"({"budget":null,"app_budget":{"app":"second"}})", std::nullopt},
        {R"({"budget":5})", std::nullopt},
        {R"({"budget":{"daily_limit_credits":5}})", std::nullopt},
        {"", std::nullopt},
    };
    for (const Answer& answer : answers) {
        gateway.enqueue(Reply::json(200, answer.body));
        const auto saved = vornOutcome(manager->saveAppBudget("A", 1.0, std::nullopt, std::nullopt));
        ASSERT_TRUE(saved.value) << answer.body;
        EXPECT_EQ(saved.value->has_value() ? std::optional((*saved.value)->app) : std::nullopt, answer.app)
            << answer.body;
    }
    // An empty body is fine with status 200, as shown above, but the 401 still has to be reported.
    gateway.enqueue(Reply::json(401, ""));
    EXPECT_EQ(creditsErrorOf(manager->saveAppBudget("A", 1.0, 1.0, 1.0)).code(),
              VornCreditsError::Code::unauthorized);
}

TEST_F(CreditsManager, BudgetKeysAreCheckedAndEncodedAsOneSegment) {
    saveFileToken("tok");
    auto manager = makeManager();
    const std::size_t before = static_cast<std::size_t>(gateway.requests().size());
    // Whitespace alone is trimmed away to nothing. The refusal is made locally, although its text
    // has the form of a gateway error with status 400.
    for (const char* blank : {"", "  ", "\t\n"}) {
        EXPECT_EQ(creditsErrorOf(manager->deleteAppBudget(blank)).errorDescription(),
                  "HTTP 400: Missing app identifier.");
        EXPECT_EQ(creditsErrorOf(manager->saveAppBudget(blank, 1.0, 1.0, 1.0)).errorDescription(),
                  "HTTP 400: Missing app identifier.");
    }
    // A key of dots would leave its segment ("/v1/app-budgets/.." is "/v1/").
    for (const char* dots : {".", "..", " ... "}) {
        EXPECT_EQ(creditsErrorOf(manager->deleteAppBudget(dots)).errorDescription(),
                  "HTTP 400: Missing app identifier.");
    }
    // Both loops above ran without queued replies, and an unchanged count shows that the refused
    // keys never left the program.
    EXPECT_EQ(static_cast<std::size_t>(gateway.requests().size()), before) << "nothing sent";

    // Outer spaces are trimmed and inner ones encoded. "/", "?" and "#" are encoded as they would
    // end the segment or the path, and "%" becomes "%25" so that a key that looks encoded comes
    // back unchanged. Dots are refused only when the key has nothing else, so "a.." passes.
    const std::pair<const char*, const char*> keys[] = {
        {"A/B", "/v1/app-budgets/A%2FB"},
        {" Slate Haven ", "/v1/app-budgets/Slate%20Haven"},
        {"a?b#c%d", "/v1/app-budgets/a%3Fb%23c%25d"},
        {"a..", "/v1/app-budgets/a.."},
        {"v1.2", "/v1/app-budgets/v1.2"},
        {"ü", "/v1/app-budgets/%C3%BC"},
    };
    for (const auto& [key, target] : keys) {
        // Status 204 with no body is success for a deletion.
        gateway.enqueue(Reply::json(204, ""));
        EXPECT_TRUE(vornOutcome(manager->deleteAppBudget(key)).value) << key;
        EXPECT_EQ(gateway.requests().back().method, "DELETE");
        EXPECT_EQ(gateway.requests().back().target, target);
    }
}

TEST_F(CreditsManager, ProviderList) {
    saveFileToken("tok");
    auto manager = makeManager();
    gateway.enqueue(Reply::json(200, R"({"credit_unit_micros":1000,"aliases":[],"providers":[{"id":"p","name":"P",
        "description":"d","status":"ok","price_multiplier":1.5,"hold_usd":0.1,"models":["m"]}]})"));
    const auto models = vornOutcome(manager->fetchAvailableAIProviders());
    ASSERT_TRUE(models.value);
    // at() throws on an empty list, so a missing provider shows up as a failed test instead of an
    // invalid access.
    EXPECT_EQ(models.value->providers.at(0).priceMultiplier, 1.5);
    EXPECT_EQ(gateway.requests().back().target, "/v1/ai/models");
}

TEST_F(CreditsManager, SignOutTellsTheGatewayWhenItCanAndAlwaysForgetsTheToken) {
    auto manager = makeManager();
    saveFileToken("tok");
    gateway.enqueue(Reply::json(200, "{}"));
    // The queued reply is used up here; the next sign-out has none and must not need one.
    EXPECT_TRUE(vornOutcome(manager->signOut()).value);
    ASSERT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(gateway.requests()[0].method, "POST");
    EXPECT_EQ(gateway.requests()[0].target, "/v1/logout");
    EXPECT_EQ(gateway.requests()[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(manager->savedToken(), std::nullopt);

    // A blank value is no token: nothing is sent, and the key still goes.
    writeFile(accountFile(), json{{tokenKey(), "  "}, {"other", "kept"}}.dump());
    EXPECT_TRUE(vornOutcome(manager->signOut()).value);
    // Still the one request from the first sign-out.
    EXPECT_EQ(gateway.requests().size(), 1);
    // Signing out removes one key and leaves the other members of the file in place.
    EXPECT_EQ(*VornCreditsAccountFiles::readMap(accountFile()), (std::map<std::string, std::string>{{"other", "kept"}}));

    // Nothing listens on this port, so the request fails. The sign-out must succeed all the same
    // and the local token must be gone.
    auto down = makeManager("http://127.0.0.1:" + std::to_string(VornFakeHttpServer::closedPort()));
    // Saved through the manager, because the key contains this manager's own address and
    // saveFileToken() would write it for the fake gateway.
    down->saveToken("tok");
    ASSERT_TRUE(down->savedToken());
    EXPECT_TRUE(vornOutcome(down->signOut()).value);
    EXPECT_EQ(down->savedToken(), std::nullopt);
}

TEST_F(CreditsManager, AccountFilesFollowTheEnvironment) {
    const fs::path data = root() / "data";
    struct Case {
        std::optional<std::string> tessarine, quillmarsh;
        fs::path primary;
        std::optional<fs::path> legacy;
    };
    // TESSARINE_ACCOUNT_DIR goes before QUILLMARSH_ACCOUNT_DIR, and with either folder in effect
    // there is no legacy file. In the third case the first variable is blank but set: it leads to
    // the default folders and does not fall through to the second. The last case shows that a
    // leading space in a path is kept.
    const Case cases[] = {
        {(root() / "t").string(), (root() / "q").string(), root() / "t/account.json", std::nullopt},
        {std::nullopt, (root() / "q").string(), root() / "q/account.json", std::nullopt},
        {" \t", (root() / "q").string(), data / "Tessarine/account.json",
         data / "com.tessarine.quillmarsh/account.json"},
        {std::nullopt, std::nullopt, data / "Tessarine/account.json", data / "com.tessarine.quillmarsh/account.json"},
        {" " + (root() / "sp").string(), std::nullopt, " " + (root() / "sp").string() + "/account.json", std::nullopt},
    };
    for (const Case& c : cases) {
        VornScopedEnvironment tessarine("TESSARINE_ACCOUNT_DIR", c.tessarine);
        VornScopedEnvironment quillmarsh("QUILLMARSH_ACCOUNT_DIR", c.quillmarsh);
        const VornCreditsAccountManager manager(std::nullopt, std::nullopt, std::nullopt, session);
        EXPECT_EQ(manager.primaryAccountFile(), c.primary);
        EXPECT_EQ(manager.legacyAccountFile(), c.legacy);
        // Folders given to the constructor win over the environment, whatever the current case has
        // set.
        const VornCreditsAccountManager explicitFolders(root() / "x", root() / "y", std::nullopt, session);
        EXPECT_EQ(explicitFolders.primaryAccountFile(), root() / "x/account.json");
        EXPECT_EQ(explicitFolders.legacyAccountFile(), root() / "y/account.json");
    }
}

TEST_F(CreditsManager, GatewayBaseAndPortalPages) {
    struct Case {
        std::optional<std::string> override;
        std::optional<std::string> environment;
        std::optional<std::string> stored;
        std::string expected;
    };
    // The sources are asked in the order override, environment, stored setting, built-in address,
    // and a blank one is passed over. Spaces and trailing slashes are removed. The last case comes
    // back unchanged although requests to it are refused: resolving an address does not judge it.
    const Case cases[] = {
        {" https://gw.example/ ", "https://env.example", "https://key.example", "https://gw.example"},
        {"  ", " https://env.example// ", "https://key.example", "https://env.example"},
        {std::nullopt, "", "https://key.example/", "https://key.example"},
        {std::nullopt, std::nullopt, std::nullopt, "https://gateway.invalid"},
        {"http://example.invalid", std::nullopt, std::nullopt, "http://example.invalid"},
    };
    for (const Case& c : cases) {
        VornScopedMemoryDefaults stored;
        if (c.stored) {
            stored.store().setValue(VornCreditsAccountManager::gatewayURLDefaultsKey, *c.stored);
        }
        VornScopedEnvironment environment("TESSARINE_API_URL", c.environment);
        EXPECT_EQ(VornCreditsAccountManager::resolvedGatewayURL(c.override), c.expected);
    }
    EXPECT_EQ(VornCreditsAccountManager::currentAppHeader(), "Slatehaven/1.1.0 Linux");
    // Turkish has a page of its own, while other languages, such as German below, get the English
    // one.
    EXPECT_EQ(VornCreditsAccountManager::budgetsURL("https://portal.example/", VornLanguage::tr),
              QUrl("https://portal.example/kullanim"));
    EXPECT_EQ(VornCreditsAccountManager::budgetsURL("https://portal.example", VornLanguage::en),
              QUrl("https://portal.example/en/usage"));
    // Slashes are stripped from both ends before the path is added, so a stray one in front does
    // no harm.
    EXPECT_EQ(VornCreditsAccountManager::budgetsURL("/https://portal.example//", VornLanguage::de),
              QUrl("https://portal.example/en/usage"));
    // A portal address must be https; neither http nor an empty text gives a page.
    EXPECT_EQ(VornCreditsAccountManager::budgetsURL("http://portal.example", VornLanguage::en), std::nullopt);
    EXPECT_EQ(VornCreditsAccountManager::budgetsURL("", VornLanguage::en), std::nullopt);
}

TEST_F(CreditsManager, EachGatewayHasItsOwnTokenAndTheLegacyFileIsTheFallback) {
    const fs::path legacy = root() / "legacy";
    auto first = makeManager(std::string("https://one.example/"), legacy);
    auto second = makeManager(std::string("https://two.example"), legacy);
    first->saveToken("  one\n");
    EXPECT_EQ(first->savedToken(), "one");
    EXPECT_EQ(second->savedToken(), std::nullopt);
    second->saveToken("two");
    EXPECT_EQ(first->savedToken(), "one");
    EXPECT_EQ(second->savedToken(), "two");
    // Read directly from disk, because savedToken() could have answered from the primary file and
    // hidden a missing legacy copy.
    const auto map = VornCreditsAccountFiles::readMap(legacy / "account.json");
    ASSERT_TRUE(map) << "the legacy file is written too";
    EXPECT_EQ(map->at("account-token https://one.example"), "one");

    first->saveToken(" \t ");
    EXPECT_EQ(first->savedToken(), "one") << "a blank token changes nothing";

    // The primary file lacks the key or holds blanks: the legacy file answers.
    writeFile(root() / "account/account.json", json{{"account-token https://one.example", "  "}}.dump());
    EXPECT_EQ(first->savedToken(), "one");
    writeFile(root() / "account/account.json", "{ broken");
    EXPECT_EQ(first->savedToken(), "one");
    // The token "p" is readable here, but the number under "n" spoils the whole map, so the legacy
    // file's "one" is returned.
    writeFile(root() / "account/account.json", R"({"account-token https://one.example":"p","n":5})");
    EXPECT_EQ(first->savedToken(), "one") << "a map with a non-text value is not an account file";
}

TEST_F(CreditsManager, SavedFilesArePrivateAndKeepTheirOtherMembers) {
    auto manager = makeManager();
    writeFile(accountFile(), json{{"other", "kept"}}.dump());
    ::chmod(accountFile().c_str(), 0644);
    ::chmod(accountFile().parent_path().c_str(), 0755);
    // Saving over the file just loosened to 0644 must tighten its mode, keep the folder's and
    // leave the "other" member alone.
    manager->saveToken("tok");
    EXPECT_EQ(modeOf(accountFile()), 0600u) << "0600 even over a 0644 copy";
    EXPECT_EQ(modeOf(accountFile().parent_path()), 0755u) << "an existing folder keeps its mode";
    // Compares the exact bytes: keys in order, two spaces of indent, a space before each colon and
    // slashes written as "\/". A change of the writer that still gives valid JSON would show up
    // here.
    EXPECT_EQ(readFile(accountFile()),
              "{\n  \"account-token http:\\/\\/127.0.0.1:" + std::to_string(gateway.port()) +
                  "\" : \"tok\",\n  \"other\" : \"kept\"\n}");

    // Neither "new" nor "new/deeper" exists yet, so saving has to create both, and each must be
    // open to the owner alone.
    auto fresh = std::make_unique<VornCreditsAccountManager>(root() / "new/deeper", std::nullopt, gatewaySetting(),
                                                             session);
    fresh->saveToken("tok");
    EXPECT_EQ(modeOf(root() / "new/deeper/account.json"), 0600u);
    EXPECT_EQ(modeOf(root() / "new/deeper"), 0700u);
    EXPECT_EQ(modeOf(root() / "new"), 0700u);
    // The files are replaced as a whole, and these folders must hold nothing but the finished file
    // afterwards.
    for (const fs::path& folder : {root() / "account", root() / "new/deeper"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename(), "account.json") << "a temporary file was left";
        }
    }

    // Clearing removes only this gateway's key; a file without it is not even rewritten.
    const ino_t before = inodeOf(accountFile());
    auto otherGateway = makeManager(std::string("https://elsewhere.example"));
    otherGateway->clearLocalToken();
    // The same inode means that clearing a key the file does not have left the file untouched.
    EXPECT_EQ(inodeOf(accountFile()), before);
    manager->clearLocalToken();
    EXPECT_EQ(*VornCreditsAccountFiles::readMap(accountFile()), (std::map<std::string, std::string>{{"other", "kept"}}));
    writeFile(accountFile(), "not json");
    manager->clearLocalToken();
    EXPECT_EQ(readFile(accountFile()), "not json") << "an unreadable file is left alone";
}

// One process saves 400 times while the other keeps reading. The parent must find a complete map
// whenever it can read the file at all.
TEST_F(CreditsManager, AReaderProcessNeverSeesAPartialFile) {
    auto manager = makeManager();
    // Makes sure that there is a file to read before the writer starts.
    manager->saveToken("start");
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child leaves through _exit(), so it runs neither the rest of the test nor the cleanup
    // that belongs to the parent.
    if (writer == 0) {
        for (int i = 0; i < 400; ++i) {
            // The padding grows from 0 to 49 times 40 characters and then starts again, so a short
            // file regularly follows a long one. Overwriting in place would leave a broken mix of
            // both.
            manager->saveToken("token-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50) * 40, 'x'));
        }
        ::_exit(0);
    }
    int reads = 0;
    int partial = 0;
    int status = 0;
    // With WNOHANG the call returns 0 as long as the child runs, so the parent reads without a
    // pause until the writer is done.
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        std::string bytes;
        if (VornAtomicFile::readRegularFile(accountFile(), bytes)) {
            ++reads;
            // A file that could be read but not parsed as a map counts as partial.
            partial += VornCreditsAccountFiles::readMap(accountFile()) ? 0 : 1;
        }
    }
    EXPECT_TRUE(WIFEXITED(status));
    // Guards against passing without having tested anything, in case the writer finished before
    // the first read.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(partial, 0);
    // The parent did not save this token itself, so finding it shows that savedToken() goes back
    // to the file.
    EXPECT_TRUE(manager->savedToken()->starts_with("token-399"));
}

TEST_F(CreditsManager, TokensReachNoMessageOrErrorText) {
    // Static because the message handler is a plain function pointer: its lambda cannot capture a
    // local list. It is cleared first, as a repeated run in the same process would find the old
    // messages.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); });
    const std::string secret = "SECRET-7f3a";
    saveFileToken(secret);
    auto manager = makeManager();
    std::vector<std::string> texts;
    // Takes futures of different result types and keeps the text of the three known error types. A
    // call that succeeds adds nothing, which the count at the end relies on.
    const auto collect = [&](auto future) {
        const auto outcome = vornOutcome(std::move(future));
        if (const auto error = outcome.template errorAs<VornCreditsError>()) {
            texts.push_back(error->errorDescription());
        } else if (const auto transport = outcome.template errorAs<VornTransportError>()) {
            texts.push_back(transport->what());
        } else if (const auto decoding = outcome.template errorAs<VornCreditsDecodingError>()) {
            texts.push_back(decoding->what());
        }
    };
    const Reply replies[] = {Reply::json(401, "{}"), Reply::json(500, "x"), Reply::json(200, "{bad")};
    for (const Reply& reply : replies) {
        // One reply for each of the four calls below; a missing or surplus one would shift the
        // replies of the rounds that follow.
        for (int request = 0; request < 4; ++request) {
            gateway.enqueue(reply);
        }
        collect(manager->fetchProfile());
        collect(manager->saveAppBudget("A", 1.0, std::nullopt, std::nullopt));
        collect(manager->deleteAppBudget("A"));
        collect(manager->fetchAvailableAIProviders());
    }
    Reply silent = Reply::json(200, "");
    silent.ending = Reply::Ending::stall;
    gateway.enqueue(silent);
    collect(manager->fetchProfile());
    gateway.enqueue(Reply::json(500, ""));
    collect(manager->signOut());
    // Restored before the checks, so the list no longer grows while it is searched and the handler
    // does not stay in place for later tests.
    qInstallMessageHandler(previous);
    // Fourteen calls are collected: three replies times four requests, the stalled profile and the
    // sign-out. Exactly eleven must have left an error text; fewer would mean that the search
    // below looks at less than intended.
    EXPECT_EQ(texts.size(), 11u);
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QString::fromStdString(secret))) << message.toStdString();
    }
}

} // namespace
