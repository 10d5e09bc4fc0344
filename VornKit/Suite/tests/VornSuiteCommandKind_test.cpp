/*
 * Pins the raw names and execution styles of the command kinds. The first test compares the enum's
 * names, in order, with a list kept in the test data folder and converts them back to their kinds.
 * The second counts the kinds per style and samples fixed positions, so it reacts to an inserted
 * or moved kind as well as to a changed style.
 */
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Suite/VornSuiteCommandKind.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(VornSuiteCommandKind, RawNamesMatchTheFrozenList) {
    // Siblings outside this program read these names from command files: never rename one.
    std::string golden;
    ASSERT_TRUE(VornAtomicFile::readRegularFile(SLATEHAVEN_TEST_DATA_DIR "/command-kinds.txt", golden));
    std::istringstream lines(golden);
    std::vector<std::string> expected;
    // The newline is dropped but a blank line is kept, so one inside the list would become an
    // empty expected name.
    for (std::string line; std::getline(lines, line);) {
        expected.push_back(line);
    }
    std::vector<std::string> actual;
    for (VornSuiteCommandKind kind : allCases<VornSuiteCommandKind>()) {
        actual.emplace_back(rawValue(kind));
        EXPECT_EQ(fromRawValue<VornSuiteCommandKind>(actual.back()), kind);
    }
    // Vector equality covers order and length too, so a reordered or appended kind fails like a
    // renamed one.
    EXPECT_EQ(actual, expected);
}

TEST(VornSuiteCommandKind, StylesCountAndTheCanvasKind) {
    // Indexed by the style's numeric value, so reordering the style enum also breaks the counts.
    int counts[3] = {0, 0, 0};
    for (VornSuiteCommandKind kind : allCases<VornSuiteCommandKind>()) {
        const VornSuiteCommandExecutionStyle style = VornSuiteCommandKinds::executionStyle(kind);
        ++counts[static_cast<int>(style)];
        EXPECT_EQ(VornSuiteCommandKinds::isHeadlessFeature(kind),
                  style == VornSuiteCommandExecutionStyle::headlessFeature);
    }
    // The three counts add up to 157 kinds, which makes index 156 below the last one.
    EXPECT_EQ(counts[0], 85);
    EXPECT_EQ(counts[1], 16);
    EXPECT_EQ(counts[2], 56);

    const auto canvas = fromRawValue<VornSuiteCommandKind>("canvasNewBoard");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(static_cast<int>(*canvas), 34);
    EXPECT_EQ(VornSuiteCommandKinds::executionStyle(*canvas), VornSuiteCommandExecutionStyle::openUI);
    // The lookup is case-sensitive.
    EXPECT_EQ(fromRawValue<VornSuiteCommandKind>("CanvasNewBoard"), std::nullopt);

    // A few fixed positions of the widgets' kinds.
    const auto all = allCases<VornSuiteCommandKind>();
    using S = VornSuiteCommandExecutionStyle;
    const std::pair<int, S> fixed[] = {{0, S::headlessFeature}, {4, S::openUI},         {8, S::overlayOrMiniUI},
                                       {12, S::openUI},         {15, S::overlayOrMiniUI}, {156, S::openUI}};
    for (const auto& [index, style] : fixed) {
        EXPECT_EQ(VornSuiteCommandKinds::executionStyle(all[static_cast<std::size_t>(index)]), style) << index;
    }
    EXPECT_EQ(fromRawValue<VornSuiteCommandExecutionStyle>("openUI"), S::openUI);
    EXPECT_EQ(fromRawValue<VornSuiteCommandExecutionStyle>("OpenUI"), std::nullopt);
}

} // namespace
