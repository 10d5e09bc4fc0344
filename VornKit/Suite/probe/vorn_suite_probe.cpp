// vorn-suite-probe: a developer program that plays a sibling app on the session bus, for the
// two-process tests and for looking at the suite's traffic by hand. Every line it prints is JSON.
//
//   send --from APP --to APP --kind KIND [--pid N] [--name TEXT] [--payload TEXT] [--no-post]
//   listen --app APP [--count N]          prints each delivered envelope (after {"ready":"listen"},
//                                         and {"ready":"caught-up"} once its first look is done)
//   post --name NAME [--object TEXT]
//   observe --name NAME [--count N]       prints {"name":…,"object":…} per notification
//   own --app APP                         owns com.tessarine.<app> until it ends; prints
//                                         {"activated":APP} for each Activate call
//   tile --app APP [--notify]             publishes the app's live tile, then stays alive
//   forward --name NAME [--uri URI] [--timeout MS]
//                                         a second launch of the app NAME (VornSingleInstance,
//                                         no lock): prints {"claim":"forwarded"} or another claim
// Common: [--base DIR] (the suite folder), [--seconds S] (how long to wait, default 10).

#include "VornKit/Foundation/VornJSONWriter.h"
#include "VornKit/Foundation/VornUUID.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSingleInstance.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Answers org.freedesktop.Application.Activate on the owned name, so tests can see a raise.
class ActivationRecorder final : public QDBusVirtualObject {
public:
    // The app name is kept only to be printed with each activation.
    explicit ActivationRecorder(std::string app) : m_app(std::move(app)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    std::string m_app;
};

// The parsed command line. `values` holds the options that take a value, under their names without
// the dashes; the two flags that take none have fields of their own. Names are not checked against
// the command, so an unknown option with a value is stored and never read.
struct Options {
    std::string command;
    std::map<std::string, std::string> values;
    bool noPost = false;
    bool notify = false;

    std::optional<std::string> get(const std::string& key) const {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

// None means that the usage text is due: no command, a stray word, or a last option without its
// value. A repeated option keeps its last value.
std::optional<Options> parseOptions(int argc, char** argv) {
    if (argc < 2) {
        return std::nullopt;
    }
    Options options;
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-post") {
            options.noPost = true;
        } else if (arg == "--notify") {
            options.notify = true;
        } else if (arg.rfind("--", 0) == 0 && i + 1 < argc) {
            // The increment consumes the value together with its key, so `--name --notify` stores
            // "--notify" as the name and leaves the flag unset.
            options.values[arg.substr(2)] = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Flushed after each line because stdout into a pipe is normally buffered in full: a test waiting
// for a line would otherwise see it only once the buffer filled or the program ended.
void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// `what` goes into the JSON without escaping, so pass plain words only.
void printReady(const char* what) { printLine(std::string(R"({"ready":")") + what + R"("})"); }

// Goes by the member name alone, whatever the interface. False tells QtDBus that the message was
// not handled. The line is printed and flushed before the empty reply goes out, so a caller that
// has the reply can already read it.
bool ActivationRecorder::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.member() != QStringLiteral("Activate")) {
        return false;
    }
    printLine(R"({"activated":")" + m_app + R"("})");
    connection.send(message.createReply());
    return true;
}

// Errors go to stderr, which keeps stdout pure JSON. Exit code 2 sets wrong use or failed set-up
// apart from 1, which main uses when the time runs out.
int fail(const std::string& message) {
    std::fprintf(stderr, "vorn-suite-probe: %s\n", message.c_str());
    return 2;
}

// The whole text must be one int: "12x", "+5", an empty text and a figure out of range give none,
// just as a missing option does. Callers that must tell missing from malformed check for the
// option first, as send does for --pid.
std::optional<int> number(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    int value = 0;
    const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
    if (result.ec != std::errc{} || result.ptr != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

// Checks the names and the pid before anything is written. The command is enqueued first and
// announced second, so a listener woken by the notification finds it in place.
int send(const Options& options, VornSuiteCommandBus& bus) {
    const auto from = fromRawValue<VornSuiteApp>(options.get("from").value_or(""));
    const auto to = fromRawValue<VornSuiteApp>(options.get("to").value_or(""));
    const auto kind = fromRawValue<VornSuiteCommandKind>(options.get("kind").value_or(""));
    if (!from || !to || !kind) {
        return fail("send needs --from, --to and --kind with known names");
    }
    std::optional<std::int32_t> pid;
    if (options.get("pid")) {
        const auto value = number(options.get("pid"));
        if (!value) {
            return fail("--pid takes a number");
        }
        pid = *value;
    }
    // A fresh id and the current time go into each envelope, so two sends with equal options still
    // differ.
    const VornSuiteCommandEnvelope envelope{VornUUID::random(), VornDate::now(), *from, *to, *kind, pid,
                                            options.get("name"), options.get("payload")};
    if (!bus.enqueue(envelope)) {
        return fail("cannot write the command file");
    }
    // With --no-post the command is only enqueued, which lets a test see what a listener picks up
    // without being notified.
    if (!options.noPost) {
        VornDistributedNotificationCenter::shared().post(VornSuiteCommandBus::notificationName(*to));
    }
    // The same JSON form that listen prints, so a test can match the two lines.
    printLine(envelope.toJSON());
    return 0;
}

// With no default label, a compiler that warns about switches can point out a claim added later.
// The last return covers values outside the enumerators.
const char* claimName(VornSingleInstance::Claim claim) {
    switch (claim) {
    case VornSingleInstance::Claim::primary:
        return "primary";
    case VornSingleInstance::Claim::forwarded:
        return "forwarded";
    case VornSingleInstance::Claim::noBus:
        return "noBus";
    case VornSingleInstance::Claim::unanswered:
        return "unanswered";
    case VornSingleInstance::Claim::noLock:
        return "noLock";
    }
    return "";
}

// Prints whatever claim comes back and exits with 0, so a caller must read the line, not the exit
// code, to tell "forwarded" from "unanswered".
int forward(const Options& options) {
    const std::optional<std::string> name = options.get("name");
    if (!name) {
        return fail("forward needs --name");
    }
    VornSingleInstance instance(*name);
    // A malformed --timeout counts as a missing one and gives 10000 ms. It must be set before
    // claim() below, the call it is meant for.
    instance.setForwardTimeout(std::chrono::milliseconds(number(options.get("timeout")).value_or(10000)));
    const std::optional<std::string> uri = options.get("uri");
    // Without --uri the list is empty, not a list holding one empty string.
    const QStringList uris = uri ? QStringList{QString::fromStdString(*uri)} : QStringList{};
    printLine(std::string(R"({"claim":")") + claimName(instance.claim(uris)) + R"("})");
    return 0;
}

// Ends the event loop after `count` events (0 = never) or when the time is up.
struct Counter {
    int left;
    void hit() {
        // A start of 0, or a negative one, fails the first test and never counts down. With 2, the
        // first hit leaves 1 and the second reaches 0 and ends the loop with exit code 0.
        if (left > 0 && --left == 0) {
            QCoreApplication::exit(0);
        }
    }
};

} // namespace

// Sets up what the commands share, then picks one. forward, send and post do their work and return
// at once; listen, observe, own and tile register or publish something and go on to the event loop
// at the end.
int main(int argc, char** argv) {
    // Comes before the buses and timers, which need the application object for their events.
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        return fail("usage: vorn-suite-probe send|listen|post|observe|own|tile|forward [--option value]...");
    }
    std::optional<std::filesystem::path> base;
    if (const auto folder = options->get("base")) {
        base = std::filesystem::path(*folder);
    }
    VornSuiteCommandBus bus(base);
    const double seconds = number(options->get("seconds")).value_or(10);
    // The callbacks below hold this by reference. It lives in main's frame, which outlasts the
    // event loop that calls them.
    Counter counter{number(options->get("count")).value_or(0)};
    VornDistributedNotificationCenter& center = VornDistributedNotificationCenter::shared();

    if (options->command == "forward") {
        return forward(*options);
    }
    if (options->command == "send") {
        return send(*options, bus);
    }
    if (options->command == "post") {
        const auto name = options->get("name");
        if (!name) {
            return fail("post needs --name");
        }
        center.post(*name, options->get("object").value_or(""));
        return 0;
    }
    if (options->command == "listen") {
        const auto target = fromRawValue<VornSuiteApp>(options->get("app").value_or(""));
        if (!target) {
            return fail("listen needs --app with a known name");
        }
        bus.startListening(*target, [&counter](const VornSuiteCommandEnvelope& envelope) {
            printLine(envelope.toJSON());
            counter.hit();
        });
        // Printed only once startListening has returned, so a test that waits for this line does
        // not send too early.
        printReady("listen");
        // From here on only notifications deliver: the listener's own first look is done.
        QTimer::singleShot(static_cast<int>(VornSuiteCommandBus::kCatchUpDelaySeconds * 1000) + 50, &app,
                           [] { printReady("caught-up"); });
    } else if (options->command == "observe") {
        const auto name = options->get("name");
        if (!name) {
            return fail("observe needs --name");
        }
        center.addObserver(*name, [&counter](const VornNotification& notification) {
            nlohmann::ordered_json line;
            line["name"] = notification.name;
            line["object"] = VornDistributedNotificationCenter::objectText(notification);
            printLine(VornJSON::write(line));
            counter.hit();
        });
        printReady("observe");
    } else if (options->command == "own") {
        const auto target = fromRawValue<VornSuiteApp>(options->get("app").value_or(""));
        // The name is requested only for a known app. registerService also fails when another
        // process already owns the name, so two owners of one app cannot run side by side.
        if (!target || !QDBusConnection::sessionBus().registerService(
                           QString::fromStdString(VornSuiteApps::bundleIdentifier(*target)))) {
            return fail("own needs --app with a known name and a session bus");
        }
        // Static because the connection keeps only a pointer to the recorder, which must outlive
        // this block while the event loop runs.
        static ActivationRecorder recorder(std::string(rawValue(*target)));
        QDBusConnection::sessionBus().registerVirtualObject(
            QString::fromStdString("/com/tessarine/" + VornSuiteApps::lowerName(*target)), &recorder);
        printReady("own");
    } else if (options->command == "tile") {
        const auto target = fromRawValue<VornSuiteApp>(options->get("app").value_or(""));
        if (!target) {
            return fail("tile needs --app with a known name");
        }
        // Sample content: only the app, the time and the process id vary. The program stays in the
        // event loop afterwards, so the id names a live process until the time is up.
        const VornLiveActivityTile tile = VornLiveActivityTile::make(
            *target, VornDate::now(), static_cast<std::int32_t>(::getpid()), "Probe", "Sonda", "1", std::nullopt,
            0.5, std::nullopt, VornLiveActivityTile::Tone::active, 1);
        VornSuiteTelemetryBus(base).publishLiveTile(tile, options->notify);
        printLine(tile.toJSON().value_or("{}"));
        printReady("tile");
    } else {
        return fail("unknown command " + options->command);
    }
    // The time starts after the set-up. Reaching --count ends the loop with 0 before this fires;
    // own and tile count nothing, so for them 1 is the usual code when the time is up.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec();
}
