#pragma once
// The project's one JSON text writer. Board files, settings, the command line's JSON output and the
// log lines all go through it, so every file the programs write has the same form.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace VornJSON {

struct WriteOptions {
    bool pretty = false;        // two-space indentation and " : " between key and value
    bool sortKeys = false;      // keys in byte order; otherwise in the value's own order
    bool escapeSlashes = true;  // "/" written as "\/"
};

/// The JSON text of `value`. Integral doubles print without a fraction ("176"), other doubles as the
/// shortest text that reads back to the same number; non-ASCII text stays UTF-8. Throws
/// std::invalid_argument for a number that is not finite or text that is not valid UTF-8.
std::string write(const nlohmann::ordered_json& value, const WriteOptions& options = {});

/// The same for an nlohmann::json (whose objects are already sorted by key).
std::string write(const nlohmann::json& value, const WriteOptions& options = {});

/// Appends `text` as a quoted JSON string.
void appendString(std::string& out, std::string_view text, bool escapeSlashes = true);

/// Appends a finite double as above; throws std::invalid_argument when it is not finite.
void appendNumber(std::string& out, double value);

/// Appends an integer in decimal.
void appendInteger(std::string& out, std::int64_t value);
void appendInteger(std::string& out, std::uint64_t value);

} // namespace VornJSON
