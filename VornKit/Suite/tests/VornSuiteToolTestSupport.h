#pragma once
// Helpers for the tests that run sibling tools: waiting on a future through the event loop (the
// continuations are posted to the main thread), and small tool scripts.

#include "VornKit/Localization/tests/VornLocalizationTestSupport.h"
#include "VornKit/Suite/tests/SuiteTestSupport.h"

#include <QCoreApplication>
#include <QFuture>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace VornSuiteToolTest {

/// Runs the event loop until `future` has its result; the continuations it waits for are posted
/// to this thread.
template <typename T> T awaitResult(QFuture<T> future) {
    SuiteTestSupport::application();
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return future.result();
}

/// An executable /bin/sh script at `file` with `body` (a fixture standing in for a sibling tool).
inline void writeTool(const std::filesystem::path& file, const std::string& body) {
    VornTest::writeFile(file, "#!/bin/sh\n" + body + "\n");
    ::chmod(file.c_str(), 0755);
}

} // namespace VornSuiteToolTest
