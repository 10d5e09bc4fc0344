#include "VornKit/Foundation/VornAppIdentity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace {

TEST(VornAppIdentity, CatalogueHasItsFixedShape) {
    const std::vector<VornAppIdentity> rows = allCases<VornAppIdentity>();
    ASSERT_EQ(rows.size(), 91u);
    std::set<std::string_view> seen;
    for (std::size_t ordinal = 0; ordinal < rows.size(); ++ordinal) {
        const std::string_view id = rawValue(rows[ordinal]);
        SCOPED_TRACE(std::string(id));
        EXPECT_EQ(static_cast<std::size_t>(rows[ordinal]), ordinal);
        EXPECT_GE(id.size(), 6u);
        EXPECT_LE(id.size(), 16u);
        for (char c : id) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        }
        EXPECT_TRUE(seen.insert(id).second) << "duplicate";
    }
    const auto studio = static_cast<int>(VornAppIdentity::slatehaven);
    EXPECT_GE(studio, 35);
    EXPECT_LE(studio, 51) << "the studio is a media row";
    EXPECT_EQ(static_cast<int>(VornAppIdentities::passVault), 59);
}

TEST(VornAppIdentity, ResolveFiltersThenMatchesAliasesAndIdentifiers) {
    const auto row = [](int ordinal) {
        return std::optional(allCases<VornAppIdentity>()[static_cast<std::size_t>(ordinal)]);
    };
    struct Case {
        const char* name;
        std::optional<VornAppIdentity> expected;
    };
    const Case cases[] = {
        {"slatehaven", VornAppIdentity::slatehaven},
        {"com.tessarine.SlateHaven", VornAppIdentity::slatehaven},
        {"Slate Haven", VornAppIdentity::slatehaven},
        {"slate-haven", VornAppIdentity::slatehaven},
        {"com.tessarine.slatehaven.", VornAppIdentity::slatehaven},
        {"com..slatehaven", VornAppIdentity::slatehaven},
        {"...", std::nullopt},
        {"", std::nullopt},
        {"!!! ---", std::nullopt},
        {"slatehavenx", std::nullopt},
        {"TODO Tide!", row(2)},
        {"Task_List", row(2)},
        {"com.tessarine.Ledger", row(1)},
        {"Sheets", row(9)},
        {"Pass-Vault", row(59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VornAppIdentities::resolve(c.name), c.expected);
    }
    // Letters of other scripts survive the filter (and then match nothing).
    EXPECT_EQ(VornAppIdentities::resolve("slatehavén"), std::nullopt);
    EXPECT_EQ(fromRawValue<VornAppIdentity>("Slatehaven"), std::nullopt) << "raw values match exactly";
}

TEST(VornAppIdentity, CurrentTriesIdentifierThenNamesThenProcess) {
    VornAppIdentityBundle bundle;
    bundle.processName = "pixelmoor";
    EXPECT_EQ(VornAppIdentities::current(bundle), VornAppIdentity::pixelmoor) << "only the process name";
    bundle.bundleName = "Tone Craft";
    EXPECT_EQ(VornAppIdentities::current(bundle), VornAppIdentity::tonecraft);
    bundle.displayName = "Not A Suite App";
    EXPECT_EQ(VornAppIdentities::current(bundle), VornAppIdentity::tonecraft)
        << "unresolved names fall through";
    bundle.bundleIdentifier = "com.tessarine.slatehaven";
    EXPECT_EQ(VornAppIdentities::current(bundle), VornAppIdentity::slatehaven);
    EXPECT_EQ(
        VornAppIdentities::current(VornAppIdentityBundle{std::nullopt, std::nullopt, std::nullopt, "bash"}),
        std::nullopt);
    EXPECT_EQ(VornAppIdentities::current(), VornAppIdentity::slatehaven);
}

TEST(VornAppIdentity, ResolvedAppNameIsTheFirstNonBlankNameTrimmed) {
    using Bundle = VornAppIdentityBundle;
    struct Case {
        Bundle bundle;
        const char* expected;
    };
    const Case cases[] = {
        {Bundle{std::nullopt, " Slate Haven\n", "Slatehaven", "slatehaven-studio"}, "Slate Haven"},
        {Bundle{std::nullopt, "\u00A0\t", "  Tone\u2028", "x"}, "Tone"},
        {Bundle{std::nullopt, std::nullopt, std::nullopt, " proc "}, "proc"},
        // All blank: the fallback comes back exactly as given, blanks included.
        {Bundle{std::nullopt, " ", "\u3000", "\r\n"}, " Tessarine "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VornAppIdentities::resolvedCurrentAppName(c.bundle, " Tessarine "), c.expected);
    }
    EXPECT_EQ(VornAppIdentities::resolvedCurrentAppName(VornAppIdentityBundle::main(), "Tessarine"), "Slatehaven");
}

TEST(VornAppIdentity, JsonIsTheIdentifierAndUnknownOnesFail) {
    EXPECT_EQ(nlohmann::json(VornAppIdentity::slatehaven), "slatehaven");
    EXPECT_EQ(nlohmann::json("slatehaven").get<VornAppIdentity>(), VornAppIdentity::slatehaven);
    EXPECT_THROW((void)nlohmann::json("SlateHaven").get<VornAppIdentity>(), nlohmann::json::exception);
    EXPECT_THROW((void)nlohmann::json(3).get<VornAppIdentity>(), nlohmann::json::exception);
}

} // namespace
