/*
 * Reads release records from a file with one JSON object per line and picks the texts for a
 * language. load splits the file into lines, parses each without exceptions and hands it to
 * fromJSON, which starts from the record's defaults and overwrites them key by key. A bad line or
 * record is dropped alone and the rest of the file is still read. The localized getters work later
 * on the finished record, through pickTranslation.
 */
#include "VornKit/Foundation/VornReleaseLog.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"

#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A field that is present and not null but of another type spoils the whole record.
struct WrongType {};

// Treats a null value like a missing key, so the callers leave the field's default in place. The
// pointer refers into `object` and is good only while that lives unchanged.
const json* present(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

void readText(const json& object, const char* key, std::string& out) {
    if (const json* value = present(object, key)) {
        if (!value->is_string()) {
            throw WrongType{};
        }
        out = value->get<std::string>();
    }
}

void readInteger(const json& object, const char* key, std::int64_t& out) {
    const json* value = present(object, key);
    if (value == nullptr) {
        return;
    }
    if (value->is_number_integer()) {
        // An unsigned value above the signed maximum would turn negative in the conversion below,
        // so it is refused first.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw WrongType{};
        }
        out = value->get<std::int64_t>();
        return;
    }
    // A whole number written with a fraction ("100.0") still names an integer.
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // The bound lies just under 2^63 (about 9.223e18), which keeps the cast defined. 100.0
        // becomes 100; 100.5 fails the trunc test and ends in WrongType.
        if (std::trunc(number) == number && std::fabs(number) < 9.2e18) {
            out = static_cast<std::int64_t>(number);
            return;
        }
    }
    throw WrongType{};
}

std::vector<std::string> textList(const json& value) {
    if (!value.is_array()) {
        throw WrongType{};
    }
    std::vector<std::string> out;
    for (const json& item : value) {
        if (!item.is_string()) {
            throw WrongType{};
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Lower-cases by the root locale, so the result does not depend on the user's language; Turkish
// rules, for one, would map "I" to a dotless i.
std::string lowerCased(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// The translation for `language`, its fallback parent, then English; nothing when none is usable.
template <typename Value>
const Value* pickTranslation(const std::map<std::string, Value>& table, VornLanguage language) {
    // An empty text or empty list counts as no translation, so the search goes on to the next
    // candidate. The returned pointer refers into `table`.
    auto usable = [&](std::string_view code) -> const Value* {
        auto found = table.find(std::string(code));
        return found != table.end() && !found->second.empty() ? &found->second : nullptr;
    };
    if (const Value* own = usable(rawValue(language))) {
        return own;
    }
    if (std::optional<VornLanguage> parent = fallbackParent(language)) {
        if (const Value* inherited = usable(rawValue(*parent))) {
            return inherited;
        }
    }
    return usable("en");
}

} // namespace

std::string VornReleaseLogRecord::id() const {
    return timestamp + "-" + app + "-" + toVersion + "-" + std::to_string(toBuild);
}

std::string VornReleaseLogRecord::shortDate() const {
    // Ten user-perceived characters, so a stray combining mark never splits a character.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(timestamp);
    // Without a usable iterator the cut is made after ten bytes, which is the same thing for a
    // plain ASCII timestamp.
    if (U_FAILURE(status) || !characters) {
        return timestamp.substr(0, 10);
    }
    characters->setText(text);
    // `end` moves forward one character boundary per step. "2024-05-01T09:30:00Z" gives
    // "2024-05-01"; a text of nine characters reaches DONE on the tenth step and is returned
    // whole.
    int32_t end = characters->first();
    for (int i = 0; i < 10; ++i) {
        const int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) {
            return timestamp;
        }
        end = next;
    }
    std::string out;
    text.tempSubString(0, end).toUTF8String(out);
    return out;
}

std::string VornReleaseLogRecord::localizedSummary(VornLanguage language) const {
    // The plain `summary` field is the last resort, used when the table has no usable entry even
    // for English.
    const std::string* picked = pickTranslation(summaryI18n, language);
    return picked != nullptr ? *picked : summary;
}

std::vector<std::string> VornReleaseLogRecord::localizedDetails(VornLanguage language) const {
    const std::vector<std::string>* picked = pickTranslation(detailsI18n, language);
    return picked != nullptr ? *picked : details;
}

// The helpers throw WrongType from whatever depth they find a mismatch, and the catch below turns
// it into an empty result, so a half-filled record is never returned. Keys not named here are
// ignored.
std::optional<VornReleaseLogRecord> VornReleaseLogRecord::fromJSON(const json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    VornReleaseLogRecord record;
    try {
        readText(object, "timestamp", record.timestamp);
        readText(object, "app", record.app);
        readText(object, "fromVersion", record.fromVersion);
        readText(object, "toVersion", record.toVersion);
        readInteger(object, "fromBuild", record.fromBuild);
        readInteger(object, "toBuild", record.toBuild);
        readText(object, "bumpKind", record.bumpKind);
        readText(object, "section", record.section);
        readText(object, "summary", record.summary);
        if (const json* details = present(object, "details")) {
            record.details = textList(*details);
        }
        if (const json* summaries = present(object, "summary_i18n")) {
            if (!summaries->is_object()) {
                throw WrongType{};
            }
            for (const auto& [code, text] : summaries->items()) {
                // Null is forgiven for a top-level key but not inside the table: {"de": null}
                // fails the whole record.
                if (!text.is_string()) {
                    throw WrongType{};
                }
                record.summaryI18n[code] = text.get<std::string>();
            }
        }
        if (const json* detailLists = present(object, "details_i18n")) {
            if (!detailLists->is_object()) {
                throw WrongType{};
            }
            for (const auto& [code, lines] : detailLists->items()) {
                record.detailsI18n[code] = textList(lines);
            }
        }
        readText(object, "gitCommit", record.gitCommit);
    } catch (const WrongType&) {
        return std::nullopt;
    }
    return record;
}

nlohmann::ordered_json VornReleaseLogRecord::toJSON() const {
    // ordered_json keeps insertion order, so the order of these assignments is the order of keys
    // in the output.
    nlohmann::ordered_json object;
    object["timestamp"] = timestamp;
    object["app"] = app;
    object["fromVersion"] = fromVersion;
    object["toVersion"] = toVersion;
    object["fromBuild"] = fromBuild;
    object["toBuild"] = toBuild;
    object["bumpKind"] = bumpKind;
    object["section"] = section;
    object["summary"] = summary;
    object["details"] = details;
    // Created before the loop so that a record without translations still writes an empty object
    // here; the same goes for details_i18n.
    object["summary_i18n"] = nlohmann::ordered_json::object();
    for (const auto& [code, text] : summaryI18n) {
        object["summary_i18n"][code] = text;
    }
    object["details_i18n"] = nlohmann::ordered_json::object();
    for (const auto& [code, lines] : detailsI18n) {
        object["details_i18n"][code] = lines;
    }
    object["gitCommit"] = gitCommit;
    return object;
}

namespace VornReleaseLogReader {

std::vector<VornReleaseLogRecord> load(const fs::path& file, const std::optional<std::string>& appName) {
    std::vector<VornReleaseLogRecord> records;
    std::string text;
    if (!VornAtomicFile::readRegularFile(file, text) || text.empty()) {
        return records;
    }
    // Lower-cased once, ahead of the loop, to be compared with each record's app. Without a name
    // the filter is off.
    const std::optional<std::string> wanted = appName ? std::optional(lowerCased(*appName)) : std::nullopt;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; it then runs to the end of the text.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        // Moves on before any `continue` below; a skipped line would otherwise be read again
        // forever.
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // With exceptions off, malformed text gives a discarded value. That is not an object, so
        // fromJSON returns nothing and the line is skipped.
        const json object = json::parse(line, nullptr, false);
        std::optional<VornReleaseLogRecord> record = VornReleaseLogRecord::fromJSON(object);
        if (!record || (wanted && lowerCased(record->app) != *wanted)) {
            continue;
        }
        records.push_back(std::move(*record));
    }
    // The file is appended in release order, so its last line is the newest release.
    return {std::make_move_iterator(records.rbegin()), std::make_move_iterator(records.rend())};
}

std::vector<VornReleaseLogRecord> loadBundled(const std::optional<std::string>& appName,
                                              const fs::path& resourcesFolder) {
    // An empty folder would make the path below relative, and the file would be looked up in the
    // working directory.
    if (resourcesFolder.empty()) {
        return {};
    }
    return load(resourcesFolder / "release-log.jsonl", appName);
}

std::vector<VornReleaseLogRecord> loadBundled(const std::optional<std::string>& appName) {
    return loadBundled(appName, VornPaths::resourcesFolder());
}

} // namespace VornReleaseLogReader
