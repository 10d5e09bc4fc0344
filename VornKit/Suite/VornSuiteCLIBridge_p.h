#pragma once
// Internal to VornKit/Suite: the pure steps of the command-line bridge, by catalogue row and kind
// position, for the bridge itself, its tests and its fuzz targets. Not for other modules.

#include "VornKit/Suite/VornSuiteCommandResult.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <typename T> class QFuture;
class VornScheduler;

namespace VornSuiteCLIBridgeInternal {

/// The outside values of a command after normalisation: payload and name trimmed (blank counts
/// as absent), the process id only when greater than 1.
struct CommandInputs {
    std::optional<std::int32_t> pid{};
    std::optional<std::string> name{};
    std::optional<std::string> payload{};

    static CommandInputs make(std::optional<std::int32_t> targetPID, const std::optional<std::string>& targetName,
                              const std::optional<std::string>& payload);
};

/// "on", "off" or "toggle" for a toggle word (trimmed already); absent gives "toggle".
std::string normalizeToggleAction(const std::optional<std::string>& payload);

/// The (path, query) a payload names: a JSON object with "path"/"file" and "sql"/"query", a
/// "<path>::<query>" text, or the query alone with the path in the target name.
std::optional<std::pair<std::string, std::string>> parsePathAndSQL(const std::optional<std::string>& payload,
                                                                   const std::optional<std::string>& targetName);

struct RowArguments {
    std::size_t catalogueRow; // the sibling whose tool runs
    std::vector<std::string> arguments;
};

/// The tool arguments of the kind at `kindIndex` (declaration order), or none when the kind has
/// no command-line form, a required value is missing, or an outside value would reach the tool
/// as an option (it begins with "-") or cannot pass (it holds NUL).
std::optional<RowArguments> invocationArguments(std::size_t kindIndex, const CommandInputs& inputs);

/// Seconds the watchdog waits: max(timeout, 1), 1 for a time-out that is not a number, at most
/// a day.
double watchdogSeconds(double timeoutSeconds);

/// Runs the tool on a worker thread with full capture of standard output; the watchdog on
/// `scheduler` cancels it after watchdogSeconds(timeoutSeconds). The result arrives on the main
/// thread. A launch failure or the watchdog's stop gives exit code -1 with the error's text.
QFuture<VornSuiteCommandResult> runExecutable(const std::filesystem::path& executable,
                                              std::vector<std::string> arguments, double timeoutSeconds,
                                              VornScheduler& scheduler);

} // namespace VornSuiteCLIBridgeInternal
