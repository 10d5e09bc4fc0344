/*
 * Checks the record of which one-time prompts were already shown, kept as one JSON object under a
 * single key of a defaults store. A claim tests and marks in one step: the first caller for an id
 * gets true and later ones false until a reset. Most tests hand in a memory store, declared before
 * the ledger so that it outlives it, and then look at the stored value directly. The last test
 * covers the ledger that is given no store.
 */
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Foundation/VornPermissionPromptLedger.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Clock = VornPermissionPromptLedger::Clock;

// Claiming fullDisk must leave camera unclaimed, and resetting fullDisk must leave camera claimed,
// so ids never affect one another.
TEST(VornPermissionPromptLedger, ClaimsOnceThenNotUntilReset) {
    VornMemoryDefaultsStore store;
    VornPermissionPromptLedger ledger("com.tessarine.prompts", &store);
    EXPECT_FALSE(ledger.hasPrompted("fullDisk"));
    EXPECT_TRUE(ledger.claimOneTimePrompt("fullDisk"));
    EXPECT_FALSE(ledger.claimOneTimePrompt("fullDisk"));
    EXPECT_TRUE(ledger.hasPrompted("fullDisk"));
    EXPECT_TRUE(ledger.claimOneTimePrompt("camera")) << "each prompt is separate";

    ledger.reset("fullDisk");
    EXPECT_TRUE(ledger.claimOneTimePrompt("fullDisk"));
    ledger.reset("never-shown"); // absent: no harm
    EXPECT_TRUE(ledger.hasPrompted("camera"));

    ledger.resetAll();
    // A full reset removes the key itself rather than leaving an empty object behind.
    EXPECT_FALSE(store.value("com.tessarine.prompts").has_value());
    EXPECT_TRUE(ledger.claimOneTimePrompt("camera"));
}

TEST(VornPermissionPromptLedger, StoresSecondsSince1970AndReadsDamageAsEmpty) {
    VornMemoryDefaultsStore store;
    VornPermissionPromptLedger ledger("ledger", &store);
    // The ledger stores seconds as a fraction: 1,700,000,000,500 milliseconds divided by 1000
    // gives 1700000000.5, so the half second survives.
    ledger.markPrompted("a", Clock::time_point(std::chrono::milliseconds(1'700'000'000'500)));
    EXPECT_EQ(store.value("ledger"), nlohmann::json::parse(R"({"a":1700000000.5})"));

    // In the third value "a" holds a proper number, yet the bad entry "b" makes the whole object
    // count as empty. The following claim therefore succeeds and writes a fresh object.
    for (const char* damaged : {R"("text")", R"([1,2])", R"({"a":1,"b":"x"})"}) {
        SCOPED_TRACE(damaged);
        store.setValue("ledger", nlohmann::json::parse(damaged));
        EXPECT_FALSE(ledger.hasPrompted("a"));
        EXPECT_TRUE(ledger.claimOneTimePrompt("a"));
        EXPECT_TRUE(store.value("ledger")->is_object()) << "replaced on the next write";
    }
}

// If reading and marking were separate steps, both threads could see the id as absent and both
// would win. A new id for each round gives 200 independent races.
TEST(VornPermissionPromptLedger, TwoThreadsClaimingAtOnceGetOneTrue) {
    VornMemoryDefaultsStore store;
    VornPermissionPromptLedger ledger("ledger", &store);
    for (int round = 0; round < 200; ++round) {
        const std::string id = "prompt-" + std::to_string(round);
        std::atomic<int> wins{0};
        std::atomic<bool> go{false};
        auto claim = [&] {
            // Both threads spin here until the flag is set, so they reach the claim at nearly the
            // same moment instead of one finishing before the other starts.
            while (!go.load()) {
            }
            if (ledger.claimOneTimePrompt(id)) {
                ++wins;
            }
        };
        std::thread a(claim);
        std::thread b(claim);
        go = true;
        a.join();
        b.join();
        // The count is read only after both joins, when no thread can still change it.
        ASSERT_EQ(wins.load(), 1) << id;
    }
    // Every round adds one key, so a write that overwrote another one's entry would leave fewer
    // than 200.
    EXPECT_EQ(store.value("ledger")->size(), 200u) << "no claim was lost";
}

TEST(VornPermissionPromptLedger, WithoutAStoreUsesTheStandardDefaults) {
    // Stands in for the standard defaults while it is in scope, so it must exist before the ledger
    // is used.
    VornScopedMemoryDefaults scoped;
    VornPermissionPromptLedger ledger("standard-ledger");
    EXPECT_TRUE(ledger.claimOneTimePrompt("x"));
    EXPECT_TRUE(scoped.store().value("standard-ledger").has_value());
}

} // namespace
