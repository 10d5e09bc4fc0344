/*
 * Condenses a finished tool run into one line for the user. Standard output is first tried as
 * JSON; if that gives no message, one of the two streams is scanned for its first non-blank line,
 * and a sentence built from the tool's name and exit code is the last resort. Because JSON comes
 * first, a message on stdout wins even when the run failed and also wrote to stderr.
 */
#include "VornKit/Suite/VornSuiteCLIBridge.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <nlohmann/json.hpp>

namespace VornSuiteCLIBridge {

namespace {

// Length of the line break at `i` (LF, VT, FF, CR, CR LF, NEL, LS, PS), 0 when there is none.
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
    // Reads text[i] unchecked, so the caller must keep i below text.size().
    switch (text[i]) {
    case '\n':
    case '\v':
    case '\f': return 1;
    case '\r': return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    default: break;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\xC2\x85")) {
        return 2;
    }
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

// Parsing without exceptions turns other text into a discarded value, neither array nor object,
// which ends in none. In an object, an empty or non-string value is passed over for the next key.
std::optional<std::string> firstJSONMessage(std::string_view stdoutText, std::string_view binaryName) {
    const nlohmann::json parsed = nlohmann::json::parse(stdoutText, nullptr, false);
    if (parsed.is_array()) {
        return std::string(binaryName) + ": " + std::to_string(parsed.size()) + " item(s)";
    }
    if (parsed.is_object()) {
        for (const char* key : {"summary", "message", "error"}) {
            const auto found = parsed.find(key);
            if (found != parsed.end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
                return found->get<std::string>();
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::string extractSummary(std::string_view stdoutText, std::string_view stderrText, std::string_view binaryName,
                           std::int32_t exitCode) {
    if (auto message = firstJSONMessage(stdoutText, binaryName)) {
        return std::move(*message);
    }
    const std::string_view source = exitCode != 0 && !stderrText.empty() ? stderrText : stdoutText;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= source.size();) {
        // The end of the text counts as a break of length 1, so a last line without a newline is
        // still examined. For "\nok" the blank line moves start to 1, and at i = 3 "ok" is
        // returned.
        const std::size_t breakLength = i < source.size() ? lineBreakAt(source, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        // A line of other white space (no-break, ideographic) is as blank as one of spaces and tabs.
        if (const std::string_view line = VornUTF8::trimmed(source.substr(start, i - start)); !line.empty()) {
            return std::string(line);
        }
        i += breakLength;
        start = i;
    }
    const std::string name(binaryName);
    return exitCode != 0 ? name + " exited with code " + std::to_string(exitCode) + "." : name + " completed.";
}

} // namespace VornSuiteCLIBridge
