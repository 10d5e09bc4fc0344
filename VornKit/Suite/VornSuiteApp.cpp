/*
 * Finds, checks and starts the suite's apps from one enum value. The lower-cased display name is
 * the root of the desktop file name, the bus name and the object path, so these agree with what
 * VornSingleInstance registers for the same name. launch() ties the rest together: it asks the bus
 * whether the app runs and activates it there, and otherwise looks up the desktop entry and spawns
 * its Exec line. Nothing is cached, so each query looks at the bus or the disk again.
 */
#include "VornKit/Suite/VornSuiteApp.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Suite/VornDesktopEntry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include <system_error>

namespace fs = std::filesystem;

namespace {

// In catalogue order; the firewall shares the device check's shield.
constexpr std::array<std::string_view, 53> kSymbols{
    "xmark.octagon.fill",          // dorrow
    "memorychip.fill",             // kelvane
    "waveform.path.ecg",           // fintry
    "network",                     // pellith
    "sparkles",                    // brastow
    "camera.fill",                 // lummock
    "timer",                       // tamsel
    "checklist.checked",           // quenby
    "paperplane.fill",             // querrin
    "arrow.up.arrow.down.circle",  // faldrey
    "terminal.fill",               // tarkell
    "arrow.down.circle.fill",      // grosvain
    "square.and.arrow.down.fill",  // hollick
    "battery.100.bolt",            // ambrel
    "tray.full.fill",              // vessick
    "camera.viewfinder",           // crindle
    "mic.fill",                    // vocrane
    "play.rectangle.fill",         // plaiven
    "antenna.radiowaves.left.and.right", // snarrow
    "doc.on.clipboard.fill",       // halvery
    "globe.europe.africa.fill",    // umbrell
    "shield.lefthalf.filled",      // gardell
    "flowchart.fill",              // runnell
    "magnifyingglass",             // findrel
    "bookmark.fill",               // brennow
    "waveform",                    // auvrel
    "scribble.variable",           // slatehaven
    "music.note.list",             // sorvik
    "iphone.and.arrow.forward",    // lindow
    "slider.horizontal.3",         // harlun
    "brain.head.profile",          // brisol
    "envelope.fill",               // postrel
    "cylinder.split.1x2.fill",     // dabrin
    "server.rack",                 // hostrel
    "key.fill",                    // lockham
    "shippingbox.fill",            // dockarn
    "arrow.triangle.branch",       // branvik
    "internaldrive.fill",          // volmere
    "tablecells.fill",             // sheverin
    "checkmark.shield.fill",       // fendrel
    "desktopcomputer",             // vimmerly
    "photo.fill",                  // hueburn
    "candybarphone",               // handry
    "arrow.counterclockwise.circle.fill", // recolm
    "rectangle.split.3x1.fill",    // panevik
    "lock.shield.fill",            // veilgar
    "folder.fill",                 // shelvin
    "externaldrive.fill.badge.timemachine", // kepworth
    "bubble.left.and.bubble.right.fill",    // crestow
    "character.book.closed.fill",  // wordane
    "trash.fill",                  // shedley
    "menubar.rectangle",           // menvale
    "checkmark.shield.fill",       // pallow
};

// The enumerators have no explicit values, so the number is the position in the enum: fintry is 2
// and selects "waveform.path.ecg". A new app must go in at the same position in the enum and in
// kSymbols, or later apps show the wrong symbol.
std::size_t indexOf(VornSuiteApp app) { return static_cast<std::size_t>(app); }

QString qText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

namespace VornSuiteApps {

std::string lowerName(VornSuiteApp app) { return VornASCII::lowered(rawValue(app)); }

std::string bundleIdentifier(VornSuiteApp app) { return "com.tessarine." + lowerName(app); }

std::string_view symbolName(VornSuiteApp app) { return kSymbols.at(indexOf(app)); }

std::optional<fs::path> installedEntry(VornSuiteApp app) {
    const std::string file = bundleIdentifier(app) + ".desktop";
    // The user's own folder comes first, so an entry there wins over a system-wide one of the same
    // name.
    std::vector<fs::path> folders{VornPaths::dataHome() / "applications"};
    for (const fs::path& folder : VornPaths::dataDirs()) {
        folders.push_back(folder / "applications");
    }
    for (const fs::path& folder : folders) {
        std::error_code error;
        // The error_code overload makes a folder that cannot be examined count as a miss instead
        // of throwing, and the search goes on.
        if (fs::exists(folder / file, error)) {
            return folder / file;
        }
    }
    return std::nullopt;
}

bool isInstalled(VornSuiteApp app) { return installedEntry(app).has_value(); }

bool isRunning(VornSuiteApp app) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    // If the query itself fails, the reply's value is a default false, so the app counts as not
    // running.
    return bus.interface()->isServiceRegistered(qText(bundleIdentifier(app))).value();
}

bool launch(VornSuiteApp app) {
    // Checked first so that a running app is brought up without needing its desktop entry or
    // starting a second process.
    if (isRunning(app)) {
        QDBusMessage activate = QDBusMessage::createMethodCall(
            qText(bundleIdentifier(app)), qText("/com/tessarine/" + lowerName(app)),
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        // Activate takes one map argument, so an empty one must still be sent. It carries no
        // deadline, so the receiver does not drop the call as late.
        activate << QVariantMap();
        // The pending reply is discarded, so the true below means the call was sent, not that the
        // app acted on it.
        QDBusConnection::sessionBus().asyncCall(activate);
        return true;
    }
    const std::optional<fs::path> entry = installedEntry(app);
    std::string text;
    // The 256 KiB limit bounds what an entry can make us read; a failed read ends the launch with
    // false.
    if (!entry || !VornAtomicFile::readRegularFile(*entry, text, 256u * 1024u)) {
        return false;
    }
    const std::optional<std::string> exec = VornDesktopEntry::value(text, "Exec");
    // A missing Exec key and a line that yields no arguments both end as nullopt, so nothing is
    // spawned.
    const auto arguments = exec ? VornDesktopEntry::execArguments(*exec) : std::nullopt;
    return arguments && VornDesktopEntry::spawnDetached(*arguments);
}

} // namespace VornSuiteApps
