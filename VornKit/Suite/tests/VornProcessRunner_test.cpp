/*
 * Runs a small helper program through VornProcessRunner::run and checks what comes back. The
 * helper's first argument picks its behaviour, such as writing a given amount of output or
 * recording its surroundings. A child that ends by itself gives a VornProcessResult, even after a
 * failure or a signal; cancellation and too much output surface as VornProcessError, and a failed
 * launch as std::system_error. The last tests build results and errors directly, with no process.
 */
#include "VornKit/Suite/VornProcessRunner.h"

#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"
#include "VornKit/Suite/VornProcessError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Has to be an absolute path, since run() refuses a relative one with invalid_argument.
const fs::path helper = VORN_PROCESS_HELPER;

// Letters follow the absolute position, so a wrongly cut tail shows: the one from 67232 starts
// with 'w', as 67232 % 26 is 22.
std::string pattern(std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        out.push_back(static_cast<char>('a' + i % 26));
    }
    return out;
}

std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(VornProcessRunner, KeepsTheTailOfEachStreamUnlessFullStdoutIsAsked) {
    struct Case {
        const char* name;
        const char* mode;
        bool full;
        std::string expectedOut;
        std::string expectedErr;
    };
    // A tail is the last 32768 bytes, so 100000 bytes leave those from 67232 on. The total also
    // exceeds the 65536 bytes a Linux pipe holds by default, so a runner that read only after the
    // child's exit would hang.
    const Case cases[] = {
        {"stdout tail", "write-stdout", false, pattern(100000 - 32768, 100000), ""},
        {"stdout whole", "write-stdout", true, pattern(0, 100000), ""},
        {"stderr always its tail", "write-stderr", true, "", pattern(100000 - 32768, 100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VornProcessResult result =
            VornProcessRunner::run(helper, {c.mode, "100000"}, {.captureFullStdout = c.full});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.stdoutBytes, c.expectedOut);
        EXPECT_EQ(result.stderrBytes, c.expectedErr);
    }
}

TEST(VornProcessRunner, ReturnsExitStatusesAndSignalsAsCodes) {
    struct Case {
        std::vector<std::string> arguments;
        std::int32_t code;
    };
    // Death by a signal is folded into the exit code as shells do: SIGTERM is 15, which gives 143.
    const Case cases[] = {{{"exit", "0"}, 0}, {{"exit", "3"}, 3}, {{"signal", "15"}, 128 + SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        EXPECT_EQ(VornProcessRunner::run(helper, c.arguments).exitCode, c.code);
    }
}

TEST(VornProcessRunner, PassesArgumentsAsGivenAndSetsOnlyTheGivenVariables) {
    VornTest::TemporaryFolder folder;
    const VornTest::ScopedEnvironment inherited("VORN_TEST_INHERITED", "kept");
    const VornTest::ScopedEnvironment overridden("VORN_TEST_OVERRIDDEN", "old");
    const fs::path record = folder.path() / "record.txt";
    // The space, the empty string and the shell characters must arrive unchanged, each in its own
    // argument, so no shell may stand in between.
    const VornProcessResult result = VornProcessRunner::run(
        helper, {"record", record.string(), "two words", "", "$HOME;*"},
        {.workingDirectory = folder.path(), .environment = {{"VORN_TEST_OVERRIDDEN", "new"}}});
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> seen = lines(record);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"cwd:" + fs::canonical(folder.path()).string(), "arg:two words", "arg:",
                                        "arg:$HOME;*"}));
    EXPECT_TRUE(contains(seen, "env:VORN_TEST_INHERITED=kept"));
    EXPECT_TRUE(contains(seen, "env:VORN_TEST_OVERRIDDEN=new"));
    // A new entry added beside the old one would pass the check above, so the old value must also
    // be gone.
    EXPECT_FALSE(contains(seen, "env:VORN_TEST_OVERRIDDEN=old"));
    EXPECT_TRUE(contains(seen, std::string("env:PATH=") + std::getenv("PATH")));
}

TEST(VornProcessRunner, ATokenCancelledBeforeTheRunStartsNothing) {
    VornTest::TemporaryFolder folder;
    VornProcessCancellation token;
    token.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    try {
        // The record mode would create the file, so its absence afterwards shows that no child
        // ran.
        VornProcessRunner::run(helper, {"record", (folder.path() / "ran").string()}, {.cancellation = &token});
        FAIL() << "no throw";
    } catch (const VornProcessError& error) {
        EXPECT_EQ(error.code(), VornProcessError::Code::cancelled);
        EXPECT_STREQ(error.what(), "Operation cancelled.");
    }
    EXPECT_FALSE(fs::exists(folder.path() / "ran"));
}

// The child says "ready" first, so the cancel always lands while it runs.
TEST(VornProcessRunner, CancellingDuringTheRunEndsTheChildEvenWhenItIgnoresSIGTERM) {
    for (const char* mode : {"sleep", "ignore-term"}) {
        SCOPED_TRACE(mode);
        VornProcessCancellation token;
        std::string seen;
        // The token is cancelled from inside the output callback, while run() is still at work, so
        // cancel() must not wait for the run to end.
        const auto cancelOnReady = [&](std::string_view chunk) {
            seen.append(chunk);
            token.cancel();
        };
        try {
            VornProcessRunner::run(helper, {mode, "60"}, {.cancellation = &token, .onOutput = cancelOnReady});
            FAIL() << "no throw";
        } catch (const VornProcessError& error) {
            EXPECT_EQ(error.code(), VornProcessError::Code::cancelled);
        }
        EXPECT_EQ(seen, "ready\n");
    }
}

TEST(VornProcessRunner, AGrandchildHoldingThePipesDoesNotHoldTheRun) {
    // The grandchild keeps the write ends of the pipes open, so they reach no end of file when the
    // child exits; run() has to finish on the child's exit instead.
    const VornProcessResult result = VornProcessRunner::run(helper, {"grandchild"});
    EXPECT_EQ(result.exitCode, 0);
    int grandchild = 0;
    // The assertion also guards the kill below: with grandchild still 0, kill(0, SIGKILL) would
    // hit the test's own process group.
    ASSERT_EQ(std::sscanf(result.stdoutBytes.c_str(), "grandchild %d", &grandchild), 1) << result.stdoutBytes;
    kill(grandchild, SIGKILL);
}

TEST(VornProcessRunner, FullCaptureStopsAToolPast64MiB) {
    try {
        VornProcessRunner::run(helper, {"write-stdout", std::to_string((std::size_t{64} << 20) + 1)},
                               {.captureFullStdout = true});
        FAIL() << "no throw";
    } catch (const VornProcessError& error) {
        EXPECT_EQ(error.code(), VornProcessError::Code::outputTooLarge);
        EXPECT_STREQ(error.what(), "Output of 'vorn-process-helper' exceeded 64 MiB.");
    }
}

TEST(VornProcessRunner, LaunchFailuresAreThePlatformsErrors) {
    VornTest::TemporaryFolder folder;
    const fs::path plain = folder.path() / "plain";
    VornTest::writeFile(plain, "#!/bin/sh\n");
    struct Case {
        const char* name;
        fs::path executable;
        std::vector<std::string> arguments;
        std::errc error;
    };
    // A relative name is refused, not looked up in PATH. The NUL argument needs its explicit
    // length of 3, or the string would stop after the first letter.
    const Case cases[] = {
        {"missing", folder.path() / "missing", {}, std::errc::no_such_file_or_directory},
        {"not executable", plain, {}, std::errc::permission_denied},
        {"relative", "vorn-process-helper", {}, std::errc::invalid_argument},
        {"NUL in an argument", helper, {std::string("a\0b", 3)}, std::errc::invalid_argument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            VornProcessRunner::run(c.executable, c.arguments);
            FAIL() << "no throw";
        } catch (const std::system_error& error) {
            // Equality of error codes includes the category, so the error must be in the generic
            // category, not just carry the same number.
            EXPECT_EQ(error.code(), std::make_error_code(c.error)) << error.what();
        }
    }
}

TEST(VornProcessResult, TextsRepairInvalidUTF8) {
    // Each stray byte gives its own U+FFFD, while a three-byte character cut after two bytes gives
    // a single one.
    const VornProcessResult result{.exitCode = 0, .stdoutBytes = "ok \xff\xfe!", .stderrBytes = "\xe2\x82"};
    EXPECT_EQ(result.stdoutString(), "ok \uFFFD\uFFFD!");
    EXPECT_EQ(result.stderrString(), "\uFFFD");
}

TEST(VornProcessError, DescriptionsOfTheCallersCases) {
    EXPECT_STREQ(VornProcessError::binaryNotFound("kelvane-cli").what(),
                 "Required executable 'kelvane-cli' was not found.");
    // The error text is trimmed and used as the message; when nothing is left, the exit code takes
    // its place.
    EXPECT_STREQ(VornProcessError::nonZeroExit(4, " \n boom \n").what(), "boom");
    EXPECT_STREQ(VornProcessError::nonZeroExit(4, " \n").what(), "Process exited with code 4.");
}

} // namespace
