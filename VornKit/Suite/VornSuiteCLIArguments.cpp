// The command-line forms of the headless kinds. Every outside value (payload, target name, the
// parts of a path-and-query payload) is one argument element of its own: nothing is joined into a
// shell line, a query or a path here, and a value that would read as an option refuses the form.

#include "VornKit/Suite/VornSuiteCLIBridge_p.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace VornSuiteCLIBridgeInternal {

namespace {

// Turns blank text into absent text, so later code need only test presence: "  status " becomes
// "status" and "   " becomes nullopt. The result is copied because the trimmed view points into
// the argument.
std::optional<std::string> normalized(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    const std::string_view trimmed = VornUTF8::trimmed(*text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

// Tests presence, not content. It returns a reference to one of its arguments, so both must
// outlive the use. The order at each call decides whether the name or the payload wins when both
// are given.
const std::optional<std::string>& either(const std::optional<std::string>& first,
                                         const std::optional<std::string>& second) {
    return first ? first : second;
}

// An argument list under construction; one unusable or missing required value refuses it whole.
class Arguments {
public:
    Arguments(std::initializer_list<std::string_view> words) { add(words); }

    // Appends without any check, which is what lets flags such as "--json" through. Text from
    // outside must go through value() or the methods built on it.
    Arguments& add(std::initializer_list<std::string_view> words) {
        for (std::string_view word : words) {
            m_list.emplace_back(word);
        }
        return *this;
    }
    Arguments& value(const std::string& text) {
        // A leading dash could be parsed as an option, and a NUL would cut the argument short when
        // it is passed on as a C string. So "-rf" refuses the whole list; the text is still
        // appended below, but forRow() then returns nothing.
        if (text.empty() || text.front() == '-' || text.find('\0') != std::string::npos) {
            m_refused = true;
        }
        m_list.push_back(text);
        return *this;
    }
    Arguments& required(const std::optional<std::string>& text) {
        if (!text) {
            // Here absence itself is a refusal, while ifPresent() and option() skip an absent
            // value. In all three a value that is present still has to pass value().
            m_refused = true;
            return *this;
        }
        return value(*text);
    }
    Arguments& ifPresent(const std::optional<std::string>& text) { return text ? value(*text) : *this; }
    /// `flag` followed by the value, both only when the value is present.
    Arguments& option(std::string_view flag, const std::optional<std::string>& text) {
        // Flag and value become two elements, and an unusable value refuses the entire command
        // rather than just dropping the option.
        return text ? add({flag}).value(*text) : *this;
    }

    // Ends the chain: the list is moved out, so call it once and last.
    std::optional<RowArguments> forRow(std::size_t row) {
        if (m_refused) {
            return std::nullopt;
        }
        return RowArguments{row, std::move(m_list)};
    }

private:
    std::vector<std::string> m_list;
    // Goes from false to true and is never reset, so one bad value counts wherever it stands in
    // the chain.
    bool m_refused = false;
};

std::optional<std::string> trimmedString(const nlohmann::json& object, const char* key, const char* fallbackKey) {
    for (const char* name : {key, fallbackKey}) {
        const auto found = object.find(name);
        // A value of another type under the first key falls through to the fallback key. A string
        // ends the search even when blank: {"path": " ", "file": "a.db"} gives "", which
        // parsePathAndSQL() then rejects.
        if (found != object.end() && found->is_string()) {
            return std::string(VornUTF8::trimmed(found->get_ref<const std::string&>()));
        }
    }
    return std::nullopt;
}

std::optional<RowArguments> pathAndSQL(std::size_t row, const char* command, const CommandInputs& in) {
    const auto parsed = parsePathAndSQL(in.payload, in.name);
    if (!parsed) {
        return std::nullopt;
    }
    // For "query" and the payload "/tmp/a.db::SELECT 1" the elements are query, /tmp/a.db, SELECT
    // 1 and --json. Both parts pass value(), so SQL that starts with a "--" comment is refused.
    return Arguments{command}.value(parsed->first).value(parsed->second).add({"--json"}).forRow(row);
}

} // namespace

CommandInputs CommandInputs::make(std::optional<std::int32_t> targetPID, const std::optional<std::string>& targetName,
                                  const std::optional<std::string>& payload) {
    CommandInputs out;
    // To kill(2), zero and negative numbers mean process groups, and 1 is the init process, so
    // none of them may become a target. Such a pid counts as absent: kind 3 then yields nothing,
    // and kind 10 falls back to the name or payload.
    if (targetPID && *targetPID > 1) {
        out.pid = targetPID;
    }
    out.name = normalized(targetName);
    out.payload = normalized(payload);
    return out;
}

// Maps any payload to one of three fixed words, so the result can be added without the checks of
// value(). "ENABLED" gives "on", and an unknown word gives "toggle". Nothing is trimmed here;
// CommandInputs::make() has done that.
std::string normalizeToggleAction(const std::optional<std::string>& payload) {
    if (!payload) {
        return "toggle";
    }
    const std::string word = VornASCII::lowered(*payload);
    for (const char* on : {"on", "enable", "enabled", "true", "1"}) {
        if (word == on) {
            return "on";
        }
    }
    for (const char* off : {"off", "disable", "disabled", "false", "0"}) {
        if (word == off) {
            return "off";
        }
    }
    return "toggle";
}

// Tries three forms in turn: a JSON object, "path::sql", and the target name as path with the
// whole payload as SQL. A form that lacks a part passes on to the next, and nullopt means none
// fitted.
std::optional<std::pair<std::string, std::string>> parsePathAndSQL(const std::optional<std::string>& payload,
                                                                   const std::optional<std::string>& targetName) {
    if (!payload) {
        return std::nullopt;
    }
    const std::string& text = *payload;
    if (!text.empty() && text.front() == '{') {
        // With exceptions turned off, malformed JSON gives a discarded value that is not an
        // object, so the text goes on to the forms below.
        const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
        if (object.is_object()) {
            auto path = trimmedString(object, "path", "file");
            auto sql = trimmedString(object, "sql", "query");
            if (path && sql && !path->empty() && !sql->empty()) {
                return std::pair{std::move(*path), std::move(*sql)};
            }
        }
    }
    // Splits at the first "::", so later ones stay in the SQL: "/d/a.db::SELECT x::int" gives
    // "/d/a.db" and "SELECT x::int".
    if (const std::size_t separator = text.find("::"); separator != std::string::npos) {
        std::string path(VornUTF8::trimmed(std::string_view(text).substr(0, separator)));
        std::string sql(VornUTF8::trimmed(std::string_view(text).substr(separator + 2)));
        if (!path.empty() && !sql.empty()) {
            return std::pair{std::move(path), std::move(sql)};
        }
    }
    if (targetName && !targetName->empty() && !text.empty()) {
        return std::pair{*targetName, text};
    }
    return std::nullopt;
}

// Maps a kind to its argument list and the row it is for. It expects inputs from
// CommandInputs::make(), where blank text is already absent. The case numbers and rows are fixed
// indices, so they must stay in step with the tables they refer to.
std::optional<RowArguments> invocationArguments(std::size_t kindIndex, const CommandInputs& in) {
    const std::optional<std::string>& P = in.payload;
    const std::optional<std::string>& N = in.name;
    const std::string T = normalizeToggleAction(P);
    const std::optional<std::string> pid = in.pid ? std::optional(std::to_string(*in.pid)) : std::nullopt;
    switch (kindIndex) {
    // memory offload
    case 0: return Arguments{"offload", "--mode", "gentle", "--json"}.forRow(1);
    case 1: return Arguments{"offload", "--mode", "balanced", "--json"}.forRow(1);
    case 2: return Arguments{"thaw", "--all", "--json"}.forRow(1);
    case 3:
        if (!pid) {
            return std::nullopt;
        }
        // The pid can be added unchecked because it was printed from an integer above 1, so it is
        // digits alone.
        return Arguments{"freeze", *pid, "--json"}.option("--name", N).forRow(1);
    // process killer
    case 7: return Arguments{"kill-frozen", "--json"}.forRow(0);
    // The pid is the most exact target and wins over name and payload; with none of the three the
    // command is refused.
    case 10: return Arguments{"kill-tree"}.required(pid ? pid : either(N, P)).add({"--json"}).forRow(0);
    case 19: return Arguments{"topup", T, "--json"}.forRow(13);
    case 21: return Arguments{"newnym", "--json"}.forRow(20);
    // DNS shield, workflow runner, file search
    case 28: return Arguments{"shield", T, "--json"}.forRow(21);
    case 29: return Arguments{"profile"}.required(either(P, N)).add({"--json"}).forRow(21);
    // The value is optional here: without name and payload the command is just run --json.
    case 30: return Arguments{"run"}.ifPresent(either(N, P)).add({"--json"}).forRow(22);
    case 31: return Arguments{"search"}.required(either(P, N)).add({"--limit", "25", "--json"}).forRow(23);
    // read-later saver
    case 32:
        if (!P) {
            // Without a payload the command points at the clipboard instead, and a target name is
            // not passed on as a title.
            return Arguments{"save", "--clipboard", "--json"}.forRow(24);
        }
        return Arguments{"save"}.value(*P).add({"--json"}).option("--title", N).forRow(24);
    // notes and mind maps, database client, local web server
    case 43: return Arguments{"ask"}.required(P).add({"--json"}).forRow(30);
    case 44: return Arguments{"index"}.required(P).add({"--json"}).forRow(30);
    case 50: return pathAndSQL(32, "query", in);
    case 55: return Arguments{"park"}.required(P).forRow(33);
    // An absent payload becomes "all", while an unusable one such as "-x" is refused and does not
    // widen to "all".
    case 56: return Arguments{"secure"}.value(P.value_or("all")).forRow(33);
    // container manager, version-control client, disk utility, spreadsheet
    case 62: return Arguments{"status", "--json"}.forRow(35);
    case 63: return Arguments{"start-all", "--json"}.forRow(35);
    case 64: return Arguments{"stop-all", "--json"}.forRow(35);
    case 66: return Arguments{"prune", "--json"}.forRow(35);
    case 68: return Arguments{"refresh"}.ifPresent(either(P, N)).add({"--json"}).forRow(36);
    case 70: return Arguments{"ai-commit"}.ifPresent(either(P, N)).add({"--json"}).forRow(36);
    case 71: return Arguments{"list", "--json"}.forRow(37);
    case 72: return Arguments{"eject-all", "--json"}.forRow(37);
    case 77: return pathAndSQL(38, "sql", in);
    // firewall
    case 79: return Arguments{"lockdown", T, "--json"}.forRow(39);
    case 80: return Arguments{"mode"}.required(either(P, N)).add({"--json"}).forRow(39);
    case 81: return Arguments{"profile"}.required(either(P, N)).add({"--json"}).forRow(39);
    case 82: return Arguments{"block"}.required(either(N, P)).add({"--json"}).forRow(39);
    // virtual-machine manager
    case 85: return Arguments{"list", "--json"}.forRow(40);
    case 86: return Arguments{"start"}.required(either(N, P)).add({"--headless"}).forRow(40);
    case 87: return Arguments{"stop"}.required(either(N, P)).forRow(40);
    // The payload is the second value only when a name takes the first place. Name "dev" with
    // payload "before" gives snapshot dev before; payload "dev" alone gives snapshot dev, not the
    // same word twice.
    case 88: return Arguments{"snapshot"}.required(either(N, P)).ifPresent(N ? P : std::nullopt).forRow(40);
    // photo editor, phone manager, data recovery
    case 91: return Arguments{"upscale"}.required(either(P, N)).add({"--scale", "2", "--json"}).forRow(41);
    case 92: return Arguments{"remove-bg"}.required(either(P, N)).add({"--json"}).forRow(41);
    case 94: return Arguments{"scan", "--json"}.forRow(42);
    case 95: return Arguments{"backup"}.ifPresent(either(P, N)).add({"--json"}).forRow(42);
    case 96: return Arguments{"export-messages"}.ifPresent(either(P, N)).add({"--json"}).forRow(42);
    case 98: return Arguments{"snapshots"}.value(P.value_or("/")).add({"--json"}).forRow(43);
    // VPN client, backup tool
    case 105: return Arguments{"mode"}.required(P).add({"--json"}).forRow(45);
    case 107: return Arguments{"killswitch", T, "--json"}.forRow(45);
    case 108: return Arguments{"import"}.required(P).add({"--json"}).forRow(45);
    case 115: return Arguments{"run", "--all"}.forRow(47);
    case 116:
        // Everything is run only when no value was given at all. A value that is present but
        // unusable refuses the command below instead of falling back to --all.
        if (!P && !N) {
            return Arguments{"run", "--all"}.forRow(47);
        }
        return Arguments{"run"}.required(either(P, N)).forRow(47);
    // focus timer, task manager
    case 127: return Arguments{"shield", T, "--json"}.forRow(6);
    case 130: return Arguments{"sync-rules", "--json"}.forRow(6);
    case 135: return Arguments{"done"}.required(P).forRow(7);
    case 136: return Arguments{"status", "--json"}.forRow(7);
    // uninstaller, menu-bar manager, device check
    case 138: return Arguments{"scan"}.required(either(P, N)).add({"--json"}).forRow(50);
    case 139: return Arguments{"orphans", "--json"}.forRow(50);
    case 146: return Arguments{"profile", "use"}.required(either(P, N)).add({"--json"}).forRow(51);
    case 147: return Arguments{"status", "--json"}.forRow(51);
    case 148: return Arguments{"privacy-audit", "--json"}.forRow(51);
    case 150: return Arguments{"scan-mac", "--json"}.forRow(52);
    case 151: return Arguments{"scan-mobile", "--json"}.forRow(52);
    case 152:
        return Arguments{"export-pdf", "--json"}.option("--out", P).forRow(52);
    case 153: return Arguments{"verify-report"}.required(either(P, N)).add({"--json"}).forRow(52);
    case 154: return Arguments{"doctor", "--json"}.forRow(52);
    // An unlisted kind gives the same nullopt as a refused value, so the caller cannot tell the
    // two apart from the result.
    default: return std::nullopt;
    }
}

} // namespace VornSuiteCLIBridgeInternal
