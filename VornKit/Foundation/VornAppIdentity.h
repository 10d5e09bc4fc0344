#pragma once
// The catalogue of the makers' desktop apps, one row per app, identified by a short lower-case
// product identifier; and which row the running program is.

#include "VornKit/Foundation/VornEnum.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

// The artwork of the design system groups the rows by ordinal, so the order is fixed.
enum class VornAppIdentity {
    // productivity, ordinals 0-34
    quillmark,
    ledgerlane,
    tasktide,
    notewharf,
    inkfathom,
    planloom,
    mailcove,
    datewright,
    docuvale,
    sheetforge,
    mindquarry,
    focusfern,
    habitkiln,
    clipcellar,
    snipharbor,
    pagesmith,
    outlinefen,
    formwarden,
    scribemoor,
    tallycrest,
    agendafold,
    memoglade,
    readerbay,
    wordmantle,
    deckhollow,
    chartvale,
    timeledger,
    contactnest,
    budgetbrook,
    pdfmeadow,
    scanthicket,
    lingoharbor,
    studyloft,
    journalmere,
    recipecove,
    // media, ordinals 35-51
    pixelmoor,
    slatehaven,
    tonecraft,
    reelharbor,
    framewell,
    podglen,
    lumenforge,
    vectorvale,
    beatquarry,
    photofen,
    canvasreach,
    streamhollow,
    glyphsmith,
    colorwharf,
    soundmere,
    motionkiln,
    typesetcove,
    // system and network, ordinals 52-90
    diskwarden,
    cachesweep,
    netlantern,
    portwatcher,
    memorytide,
    batterymoss,
    fanwhisper,
    vaultkeeper,
    wifiscout,
    dnsharbor,
    firewallfen,
    backupbrook,
    syncmeadow,
    logsentinel,
    processlens,
    startupwarden,
    updatebeacon,
    fontcellar,
    deviceharbor,
    bluetoothfern,
    printerglen,
    sshlantern,
    vpnquarry,
    speedgauge,
    pingwharf,
    hashforge,
    archivecove,
    cleanerloft,
    duplicatefen,
    permissionmoor,
    clockwright,
    windowtiler,
    hotkeyforge,
    menubarnest,
    screenwarden,
    sensorglen,
    powerledger,
    terminalbay,
    offloadtide,
};

template <> struct VornEnumTraits<VornAppIdentity> {
    using A = VornAppIdentity;
    static constexpr std::array<std::pair<A, std::string_view>, 91> cases{{
        {A::quillmark, "quillmark"},       {A::ledgerlane, "ledgerlane"},
        {A::tasktide, "tasktide"},         {A::notewharf, "notewharf"},
        {A::inkfathom, "inkfathom"},       {A::planloom, "planloom"},
        {A::mailcove, "mailcove"},         {A::datewright, "datewright"},
        {A::docuvale, "docuvale"},         {A::sheetforge, "sheetforge"},
        {A::mindquarry, "mindquarry"},     {A::focusfern, "focusfern"},
        {A::habitkiln, "habitkiln"},       {A::clipcellar, "clipcellar"},
        {A::snipharbor, "snipharbor"},     {A::pagesmith, "pagesmith"},
        {A::outlinefen, "outlinefen"},     {A::formwarden, "formwarden"},
        {A::scribemoor, "scribemoor"},     {A::tallycrest, "tallycrest"},
        {A::agendafold, "agendafold"},     {A::memoglade, "memoglade"},
        {A::readerbay, "readerbay"},       {A::wordmantle, "wordmantle"},
        {A::deckhollow, "deckhollow"},     {A::chartvale, "chartvale"},
        {A::timeledger, "timeledger"},     {A::contactnest, "contactnest"},
        {A::budgetbrook, "budgetbrook"},   {A::pdfmeadow, "pdfmeadow"},
        {A::scanthicket, "scanthicket"},   {A::lingoharbor, "lingoharbor"},
        {A::studyloft, "studyloft"},       {A::journalmere, "journalmere"},
        {A::recipecove, "recipecove"},     {A::pixelmoor, "pixelmoor"},
        {A::slatehaven, "slatehaven"},     {A::tonecraft, "tonecraft"},
        {A::reelharbor, "reelharbor"},     {A::framewell, "framewell"},
        {A::podglen, "podglen"},           {A::lumenforge, "lumenforge"},
        {A::vectorvale, "vectorvale"},     {A::beatquarry, "beatquarry"},
        {A::photofen, "photofen"},         {A::canvasreach, "canvasreach"},
        {A::streamhollow, "streamhollow"}, {A::glyphsmith, "glyphsmith"},
        {A::colorwharf, "colorwharf"},     {A::soundmere, "soundmere"},
        {A::motionkiln, "motionkiln"},     {A::typesetcove, "typesetcove"},
        {A::diskwarden, "diskwarden"},     {A::cachesweep, "cachesweep"},
        {A::netlantern, "netlantern"},     {A::portwatcher, "portwatcher"},
        {A::memorytide, "memorytide"},     {A::batterymoss, "batterymoss"},
        {A::fanwhisper, "fanwhisper"},     {A::vaultkeeper, "vaultkeeper"},
        {A::wifiscout, "wifiscout"},       {A::dnsharbor, "dnsharbor"},
        {A::firewallfen, "firewallfen"},   {A::backupbrook, "backupbrook"},
        {A::syncmeadow, "syncmeadow"},     {A::logsentinel, "logsentinel"},
        {A::processlens, "processlens"},   {A::startupwarden, "startupwarden"},
        {A::updatebeacon, "updatebeacon"}, {A::fontcellar, "fontcellar"},
        {A::deviceharbor, "deviceharbor"}, {A::bluetoothfern, "bluetoothfern"},
        {A::printerglen, "printerglen"},   {A::sshlantern, "sshlantern"},
        {A::vpnquarry, "vpnquarry"},       {A::speedgauge, "speedgauge"},
        {A::pingwharf, "pingwharf"},       {A::hashforge, "hashforge"},
        {A::archivecove, "archivecove"},   {A::cleanerloft, "cleanerloft"},
        {A::duplicatefen, "duplicatefen"}, {A::permissionmoor, "permissionmoor"},
        {A::clockwright, "clockwright"},   {A::windowtiler, "windowtiler"},
        {A::hotkeyforge, "hotkeyforge"},   {A::menubarnest, "menubarnest"},
        {A::screenwarden, "screenwarden"}, {A::sensorglen, "sensorglen"},
        {A::powerledger, "powerledger"},   {A::terminalbay, "terminalbay"},
        {A::offloadtide, "offloadtide"},
    }};
};

/// What identifies a running program: on Linux the desktop-entry id stands for the bundle
/// identifier, and the app's name for the display and bundle names.
struct VornAppIdentityBundle {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> displayName;
    std::optional<std::string> bundleName;
    std::string processName;

    /// The running program: "com.tessarine.slatehaven", "Slatehaven", and the process name.
    static VornAppIdentityBundle main();
};

namespace VornAppIdentities {

/// The row of the makers' password vault under its second name.
inline constexpr VornAppIdentity passVault = VornAppIdentity::vaultkeeper;

/// The row an app name, bundle identifier or display name stands for: the last non-empty
/// dot-separated piece, lower-cased, with everything but letters, marks and digits dropped, then
/// matched against the aliases and the identifiers. Empty when none matches.
std::optional<VornAppIdentity> resolve(std::string_view name);

/// The running app's row: its bundle identifier, display name, bundle name and process name are
/// resolved in that order, the first that resolves wins. Empty for a program outside the suite.
std::optional<VornAppIdentity> current();
/// The same rule over a given bundle.
std::optional<VornAppIdentity> current(const VornAppIdentityBundle& bundle);

/// The app's name as people see it: the first of the display name, the bundle name and the
/// process name that is not blank, trimmed; `fallback` unchanged when all are blank.
std::string resolvedCurrentAppName(const VornAppIdentityBundle& bundle, std::string_view fallback);

} // namespace VornAppIdentities

/// JSON form: the identifier string; reading anything else throws nlohmann::json::exception.
void to_json(nlohmann::json& json, VornAppIdentity identity);
void from_json(const nlohmann::json& json, VornAppIdentity& identity);
