#pragma once
// The bridge between the suite's apps and their command-line tools: where a sibling's tool lives,
// the argument list of each headless command, running the tool under a watchdog and condensing
// its output into a result; and the data-changed notification a tool posts after changing data
// that its app shows.

#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Suite/VornSuiteApp.h"
#include "VornKit/Suite/VornSuiteCLIInvocation.h"
#include "VornKit/Suite/VornSuiteCommandEnvelope.h"
#include "VornKit/Suite/VornSuiteCommandResult.h"

#include <QFuture>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VornSuiteCLIBridge {

/// "com.tessarine.suite.datachanged." + the app's lower-cased name.
std::string dataChangedNotificationName(VornSuiteApp app);
/// Tells every process of the session that `app`'s data changed (no object).
void postDataChanged(VornSuiteApp app);

/// The downloader's short tool name, tried before its other two.
inline constexpr std::string_view downloaderToolAlias = "grov";

/// Tool names in search order: "<l>-cli" then "<l>"; the virtual-machine manager's bare name
/// first; the downloader's alias, then the two.
std::vector<std::string> cliBinaryNames(VornSuiteApp app);
/// The first executable tool of `app`: in each absolute extra folder, in the bin, libexec/<l> and
/// share/<l>/bin folders of the prefix its desktop entry runs from (<prefix>/bin/<program>), in
/// ~/.local/bin, then wherever VornBinaryLocator finds a name.
std::optional<std::filesystem::path> cliExecutableURL(VornSuiteApp app,
                                                      const std::vector<std::string>& extraSearchDirectories);
/// cliExecutableURL(app, {}) finds a tool.
bool isCLIAvailable(VornSuiteApp app);

/// The command-line form of the envelope's kind, or none (no form, a required value missing, or
/// an outside value beginning with "-" or holding NUL).
std::optional<VornSuiteCLIInvocation> invocation(const VornSuiteCommandEnvelope& envelope);

/// Runs the tool of the envelope's form under a watchdog of max(timeoutSeconds, 1) s on
/// `scheduler`; none when there is no form or no tool. Call on the main thread; the tool runs on
/// a worker and the result arrives on the main thread.
std::optional<QFuture<VornSuiteCommandResult>> runCLI(const VornSuiteCommandEnvelope& envelope,
                                                      const std::vector<std::string>& extraSearchDirectories,
                                                      double timeoutSeconds,
                                                      VornScheduler& scheduler = VornScheduler::system());
/// Runs `app`'s tool with `arguments` as runCLI does; exit code 127 and "<App> CLI is not
/// installed." when there is no tool.
QFuture<VornSuiteCommandResult> runRawCLI(VornSuiteApp app, std::vector<std::string> arguments,
                                          const std::vector<std::string>& extraSearchDirectories,
                                          double timeoutSeconds, VornScheduler& scheduler = VornScheduler::system());

/// The user's one line about a finished run: the "summary", "message" or "error" string of a
/// JSON object on stdout, "<bin>: <n> item(s)" for a JSON array, else the first non-blank line
/// of stderr (on failure) or stdout, else "<bin> completed." / "<bin> exited with code <n>.".
std::string extractSummary(std::string_view stdoutText, std::string_view stderrText, std::string_view binaryName,
                           std::int32_t exitCode);

} // namespace VornSuiteCLIBridge
