/*
 * Pins down the suite app enumeration and the helpers that describe an app: position, raw string,
 * symbol, lookup by text and desktop entry. The first two tests walk the constant tables. The last
 * one builds entry files under a temporary home and asks the lookup again after each change, so
 * its steps depend on order: the system entry is written before the user entry that takes over
 * from it.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornSuiteApp.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

using VornSuiteAppTest = SuiteTestSupport::TemporaryHome;

TEST(VornSuiteApp, NamedRowsKeepTheirPlaceNameAndSymbol) {
    struct Row {
        std::size_t index;
        VornSuiteApp app;
        const char* raw;
        const char* symbol;
    };
    const Row rows[] = {
        {0, VornSuiteApp::dorrow, "Dorrow", "xmark.octagon.fill"},
        {1, VornSuiteApp::kelvane, "Kelvane", "memorychip.fill"},
        {2, VornSuiteApp::fintry, "Fintry", "waveform.path.ecg"},
        {6, VornSuiteApp::tamsel, "Tamsel", "timer"},
        {7, VornSuiteApp::quenby, "Quenby", "checklist.checked"},
        {26, VornSuiteApp::slatehaven, "Slatehaven", "scribble.variable"},
        {27, VornSuiteApp::sorvik, "Sorvik", "music.note.list"},
        {29, VornSuiteApp::harlun, "Harlun", "slider.horizontal.3"},
        {30, VornSuiteApp::brisol, "Brisol", "brain.head.profile"},
        {48, VornSuiteApp::crestow, "Crestow", "bubble.left.and.bubble.right.fill"},
        {52, VornSuiteApp::pallow, "Pallow", "checkmark.shield.fill"},
    };
    const std::vector<VornSuiteApp> all = allCases<VornSuiteApp>();
    // Fatal on purpose, since the loop indexes up to 52 and a shorter list would be read past its
    // end.
    ASSERT_EQ(all.size(), 53u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[row.index], row.app);
        EXPECT_EQ(rawValue(row.app), row.raw);
        EXPECT_EQ(fromRawValue<VornSuiteApp>(row.raw), row.app);
        EXPECT_EQ(VornSuiteApps::symbolName(row.app), row.symbol);
    }
    EXPECT_EQ(VornSuiteApps::bundleIdentifier(VornSuiteApp::slatehaven), "com.tessarine.slatehaven");
    // Lookup is case-sensitive: the lower-case form used in bundle identifiers is not a raw value.
    EXPECT_EQ(fromRawValue<VornSuiteApp>("slatehaven"), std::nullopt);
    EXPECT_EQ(fromRawValue<VornSuiteApp>(""), std::nullopt);
}

TEST(VornSuiteApp, EveryRowIsOneCapitalisedWordAndOnlyTheShieldIsShared) {
    std::set<std::string> names;
    std::map<std::string, int> symbols;
    for (VornSuiteApp app : allCases<VornSuiteApp>()) {
        const std::string raw(rawValue(app));
        // Stops the test here because front() and substr(1) below need at least one character.
        ASSERT_FALSE(raw.empty());
        EXPECT_TRUE(raw.front() >= 'A' && raw.front() <= 'Z') << raw;
        // Compares from the second character on, so "Slatehaven" and "slatehaven" both give
        // "latehaven", while a second capital inside the name would show up as a difference.
        EXPECT_EQ(raw.substr(1), VornSuiteApps::lowerName(app).substr(1)) << raw;
        EXPECT_TRUE(names.insert(raw).second) << raw;
        ++symbols[std::string(VornSuiteApps::symbolName(app))];
    }
    // Pallow is one of the two holders of the shield. A new app that reuses another symbol raises
    // that symbol's count to 2 and fails here.
    for (const auto& [symbol, count] : symbols) {
        EXPECT_EQ(count, symbol == "checkmark.shield.fill" ? 2 : 1) << symbol;
    }
}

TEST_F(VornSuiteAppTest, InstalledMeansADesktopEntryAndTheUsersEntryWins) {
    const fs::path user = m_root / "data" / "applications" / "com.tessarine.kelvane.desktop";
    const fs::path system = m_root / "system" / "applications" / "com.tessarine.kelvane.desktop";
    EXPECT_FALSE(VornSuiteApps::isInstalled(VornSuiteApp::kelvane));
    EXPECT_FALSE(VornSuiteApps::launch(VornSuiteApp::kelvane)) << "neither running nor installed";

    // With the system entry alone in place the lookup falls back to it. Writing the user entry
    // afterwards shows precedence, not just presence.
    fs::create_directories(system.parent_path());
    ASSERT_TRUE(VornAtomicFile::write(system, "[Desktop Entry]\n", VornAtomicFile::Links::replace));
    EXPECT_EQ(VornSuiteApps::installedEntry(VornSuiteApp::kelvane), system);
    fs::create_directories(user.parent_path());
    ASSERT_TRUE(VornAtomicFile::write(user, "[Desktop Entry]\n", VornAtomicFile::Links::replace));
    EXPECT_EQ(VornSuiteApps::installedEntry(VornSuiteApp::kelvane), user);
    EXPECT_FALSE(VornSuiteApps::isInstalled(VornSuiteApp::dorrow));
    EXPECT_FALSE(VornSuiteApps::launch(VornSuiteApp::kelvane)) << "an entry without Exec starts nothing";
}

} // namespace
