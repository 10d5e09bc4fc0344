#pragma once
// The makers' desktop apps, this studio included, as the suite buses name them. On Linux an app is
// installed when its desktop entry com.tessarine.<name>.desktop is on the XDG data path, and
// running when its process owns the session-bus name com.tessarine.<name>.

#include "VornKit/Foundation/VornEnum.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

enum class VornSuiteApp {
    dorrow,
    kelvane,
    fintry,
    pellith,
    brastow,
    lummock,
    tamsel,
    quenby,
    querrin,
    faldrey,
    tarkell,
    grosvain,
    hollick,
    ambrel,
    vessick,
    crindle,
    vocrane,
    plaiven,
    snarrow,
    halvery,
    umbrell,
    gardell,
    runnell,
    findrel,
    brennow,
    auvrel,
    slatehaven,
    sorvik,
    lindow,
    harlun,
    brisol,
    postrel,
    dabrin,
    hostrel,
    lockham,
    dockarn,
    branvik,
    volmere,
    sheverin,
    fendrel,
    vimmerly,
    hueburn,
    handry,
    recolm,
    panevik,
    veilgar,
    shelvin,
    kepworth,
    crestow,
    wordane,
    shedley,
    menvale,
    pallow,
};

template <> struct VornEnumTraits<VornSuiteApp> {
    using A = VornSuiteApp;
    static constexpr std::array<std::pair<A, std::string_view>, 53> cases{{
        {A::dorrow, "Dorrow"},         {A::kelvane, "Kelvane"},       {A::fintry, "Fintry"},
        {A::pellith, "Pellith"},       {A::brastow, "Brastow"},       {A::lummock, "Lummock"},
        {A::tamsel, "Tamsel"},         {A::quenby, "Quenby"},         {A::querrin, "Querrin"},
        {A::faldrey, "Faldrey"},       {A::tarkell, "Tarkell"},       {A::grosvain, "Grosvain"},
        {A::hollick, "Hollick"},       {A::ambrel, "Ambrel"},         {A::vessick, "Vessick"},
        {A::crindle, "Crindle"},       {A::vocrane, "Vocrane"},       {A::plaiven, "Plaiven"},
        {A::snarrow, "Snarrow"},       {A::halvery, "Halvery"},       {A::umbrell, "Umbrell"},
        {A::gardell, "Gardell"},       {A::runnell, "Runnell"},       {A::findrel, "Findrel"},
        {A::brennow, "Brennow"},       {A::auvrel, "Auvrel"},         {A::slatehaven, "Slatehaven"},
        {A::sorvik, "Sorvik"},         {A::lindow, "Lindow"},         {A::harlun, "Harlun"},
        {A::brisol, "Brisol"},         {A::postrel, "Postrel"},       {A::dabrin, "Dabrin"},
        {A::hostrel, "Hostrel"},       {A::lockham, "Lockham"},       {A::dockarn, "Dockarn"},
        {A::branvik, "Branvik"},       {A::volmere, "Volmere"},       {A::sheverin, "Sheverin"},
        {A::fendrel, "Fendrel"},       {A::vimmerly, "Vimmerly"},     {A::hueburn, "Hueburn"},
        {A::handry, "Handry"},         {A::recolm, "Recolm"},         {A::panevik, "Panevik"},
        {A::veilgar, "Veilgar"},       {A::shelvin, "Shelvin"},       {A::kepworth, "Kepworth"},
        {A::crestow, "Crestow"},       {A::wordane, "Wordane"},       {A::shedley, "Shedley"},
        {A::menvale, "Menvale"},       {A::pallow, "Pallow"},
    }};
};

namespace VornSuiteApps {

/// The display name lower-cased ("slatehaven"): file names, bus names and notification names.
std::string lowerName(VornSuiteApp app);
/// "com.tessarine." + lowerName: the desktop-entry id and the session-bus name of a running app.
std::string bundleIdentifier(VornSuiteApp app);
/// The row's symbol name ("scribble.variable" for the studio).
std::string_view symbolName(VornSuiteApp app);

/// The first existing desktop entry of the app: $XDG_DATA_HOME/applications, then each
/// $XDG_DATA_DIRS folder's applications/. Only existence is tested.
std::optional<std::filesystem::path> installedEntry(VornSuiteApp app);
/// installedEntry() finds something.
bool isInstalled(VornSuiteApp app);

/// The app's bus name has an owner on the session bus; false without a session bus.
bool isRunning(VornSuiteApp app);
/// Activates the running app (org.freedesktop.Application.Activate, not awaited), else starts its
/// desktop entry's Exec line in a new session; false when neither is possible. Main thread only.
bool launch(VornSuiteApp app);

} // namespace VornSuiteApps
