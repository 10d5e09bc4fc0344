#pragma once
// The command line as the tool reads it: the command word, operands, value flags and switches.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CLIArguments {
    std::vector<std::string> args; // the process arguments less the program path

    /// True when any argument is exactly "--json", the command word included.
    bool jsonMode() const;

    /// The operands after the command word: value flags are skipped with their values, other
    /// arguments that begin with "-" alone.
    std::vector<std::string> positionalArgs() const;

    /// The argument after the first occurrence of `flag` anywhere in the list, whatever it is.
    std::optional<std::string> optionValue(const std::string& flag) const;

    /// True when `name` appears anywhere after the command word.
    bool hasSwitch(const std::string& name) const;
};

/// The absolute location of a path taken from the command line: a leading "~" or "~user" becomes
/// that home folder, and a relative path is resolved against the physical working folder.
std::filesystem::path resolveCommandLinePath(const std::string& path);
