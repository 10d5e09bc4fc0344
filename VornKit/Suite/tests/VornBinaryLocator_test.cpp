/*
 * Checks in which order the locator searches its folders, and which files and names it turns down.
 * The tests put small scripts into a temporary folder, set PATH for their own scope where it
 * matters, and compare what locate returns with a path or with none.
 */
#include "VornKit/Suite/VornBinaryLocator.h"

#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* name = "vorn-locator-probe";

void makeTool(const fs::path& file, bool executable = true) {
    VornTest::writeFile(file, "#!/bin/sh\n");
    ::chmod(file.c_str(), executable ? 0755 : 0644);
}

// Peels the candidates off one by one: each removal must reveal the next folder in order.
TEST(VornBinaryLocator, SearchesResourcesThenExtraFoldersThenThePath) {
    VornTest::TemporaryFolder root;
    const fs::path resources = root.path() / "share";
    const fs::path extraA = root.path() / "extraA";
    const fs::path extraB = root.path() / "extraB";
    const fs::path onPath = root.path() / "onPath";
    const std::vector<fs::path> order = {resources / "bin" / name, resources / name, extraA / name, extraB / name,
                                         onPath / name};
    for (const fs::path& tool : order) {
        makeTool(tool);
    }
    // A folder that does not exist stands first and an empty entry last; neither may end the
    // search or add a result.
    const VornTest::ScopedEnvironment path("PATH", "/nonexistent:" + onPath.string() + ":");
    for (const fs::path& expected : order) {
        SCOPED_TRACE(expected.string());
        EXPECT_EQ(VornBinaryLocator::locate(name, resources, {extraA.string(), extraB.string()}), expected);
        fs::remove(expected);
    }
    EXPECT_EQ(VornBinaryLocator::locate(name, resources, {extraA.string(), extraB.string()}), std::nullopt);
}

TEST(VornBinaryLocator, SkipsFilesWeCannotRunAndRelativeFolders) {
    VornTest::TemporaryFolder root;
    makeTool(root.path() / "plain" / name, false);
    // A directory usually carries execute bits too, so a check of those bits alone would take it
    // for the tool.
    fs::create_directories(root.path() / "folder" / name);
    makeTool(root.path() / "relative" / name);
    makeTool(root.path() / "last" / name);
    const fs::path previous = fs::current_path();
    // From here the relative folders really hold the tool, so skipping them must come from their
    // form. The current folder belongs to the whole process and is put back before the check.
    fs::current_path(root.path());
    const VornTest::ScopedEnvironment path("PATH", "relative:" + (root.path() / "last").string());
    const auto found = VornBinaryLocator::locate(
        name, {}, {(root.path() / "plain").string(), (root.path() / "folder").string(), "relative", "./relative"});
    fs::current_path(previous);
    EXPECT_EQ(found, root.path() / "last" / name);
}

TEST(VornBinaryLocator, NamesThatAreNotPlainFileNamesFindNothing) {
    VornTest::TemporaryFolder root;
    makeTool(root.path() / "sub" / name);
    for (const std::string bad : {"", ".", "..", "sub/vorn-locator-probe", "../sub/vorn-locator-probe"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(VornBinaryLocator::locate(bad, {}, {root.path().string()}), std::nullopt);
    }
    // The explicit length keeps the null byte in the name. Cut off there, it would read "sh" and
    // be found, as the next line shows.
    EXPECT_EQ(VornBinaryLocator::locate(std::string("sh\0x", 4), {}, {}), std::nullopt);
    EXPECT_EQ(VornBinaryLocator::locate("sh", {}, {}), fs::path("/usr/bin/sh")) << "system folders come before PATH";
}

} // namespace
