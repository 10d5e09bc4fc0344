/*
 * Answers questions about an argument list whose first entry is the command word, and turns paths
 * typed there into absolute ones. Each query scans the list afresh and keeps no state. Nothing is
 * rejected here: unknown flags are left out of the operands, and judging a missing value is up to
 * the caller.
 */
#include "SlatehavenCLI/CLIArguments.h"

#include "VornKit/Foundation/VornPaths.h"

#include <array>
#include <pwd.h>
#include <unistd.h>

namespace {

// A new flag that takes a value must be listed here, or positionalArgs will count its value as an
// operand.
constexpr std::array<std::string_view, 3> kValueFlags{"--out", "--scale", "--kind"};

bool isValueFlag(std::string_view arg) {
    for (auto flag : kValueFlags) {
        if (arg == flag) {
            return true;
        }
    }
    return false;
}

std::filesystem::path physicalWorkingFolder() {
    // getcwd gives the physical folder, whatever $PWD says after a cd through a link.
    std::string buffer(4096, '\0');
    // The buffer doubles while the path does not fit, 4096 to 8192 and so on; any other failure
    // gives "/".
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::filesystem::path("/");
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer.c_str());
}

// "~user/a.svg" splits into "user" and "/a.svg"; an empty user name means the current user's home.
std::string expandTilde(const std::string& path) {
    if (path.empty() || path[0] != '~') {
        return path;
    }
    std::size_t slash = path.find('/');
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    std::filesystem::path home;
    if (user.empty()) {
        home = VornPaths::homeFolder();
    } else if (const passwd* entry = ::getpwnam(user.c_str()); entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
    } else {
        return path; // an unknown user: the path stays as written
    }
    std::string out = home.string();
    // With a home of "/" this gives "/a.svg" instead of "//a.svg".
    if (!rest.empty() && !out.empty() && out.back() == '/') {
        out.pop_back();
    }
    return out + rest;
}

} // namespace

bool CLIArguments::jsonMode() const {
    for (const auto& arg : args) {
        if (arg == "--json") {
            return true;
        }
    }
    return false;
}

std::vector<std::string> CLIArguments::positionalArgs() const {
    std::vector<std::string> operands;
    if (args.size() < 2) {
        return operands;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isValueFlag(arg)) {
            // For render a.mmd --scale 2 --json only a.mmd remains.
            ++i; // its value goes with it
        } else if (!arg.empty() && arg[0] == '-') {
            continue;
        } else {
            operands.push_back(arg);
        }
    }
    return operands;
}

std::optional<std::string> CLIArguments::optionValue(const std::string& flag) const {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 < args.size()) {
                return args[i + 1];
            }
            // The first occurrence decides, so a flag at the very end has no value.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool CLIArguments::hasSwitch(const std::string& name) const {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == name) {
            return true;
        }
    }
    return false;
}

std::filesystem::path resolveCommandLinePath(const std::string& path) {
    std::filesystem::path expanded(expandTilde(path));
    if (expanded.is_relative()) {
        expanded = physicalWorkingFolder() / expanded;
    }
    // Works on the text alone: "/a/b/../c" becomes "/a/c" without a look at the disk.
    return expanded.lexically_normal();
}
