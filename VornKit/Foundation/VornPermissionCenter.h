#pragma once
// Privacy-permission probes and the protected-folder rules a disk walker follows so it never sets
// off a consent prompt. On Linux the accessibility, screen-recording and code-signing probes have
// nothing to ask and answer false or unknown; the path rules are kept whole, because the kit's
// walkers and the files they exchange with sibling apps rely on them.

#include "VornKit/Foundation/VornEnum.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class VornSystemPermissionKind {
    accessibility,
    screenRecording,
    systemAudio,
    fullDiskAccess,
    filesAndFolders,
    automation,
    camera,
    microphone,
    localNetwork,
};

template <> struct VornEnumTraits<VornSystemPermissionKind> {
    using K = VornSystemPermissionKind;
    static constexpr std::array<std::pair<K, std::string_view>, 9> cases{{
        {K::accessibility, "accessibility"},
        {K::screenRecording, "screenRecording"},
        {K::systemAudio, "systemAudio"},
        {K::fullDiskAccess, "fullDiskAccess"},
        {K::filesAndFolders, "filesAndFolders"},
        {K::automation, "automation"},
        {K::camera, "camera"},
        {K::microphone, "microphone"},
        {K::localNetwork, "localNetwork"},
    }};
};

/// The privacy pane of the original platform's settings for the kind, as a URL text. Kept as data;
/// openSystemSettings does not use it on Linux.
std::optional<std::string> settingsURL(VornSystemPermissionKind kind);

/// What a program's designated code requirement says about it.
struct VornCodeSignatureStatus {
    enum class Kind { stableCertificate, adHocCDHash, unsignedCode, unknown };

    Kind kind = Kind::unknown;
    std::string requirement; // trimmed requirement text, for the first two kinds only

    static VornCodeSignatureStatus stableCertificate(std::string text) {
        return {Kind::stableCertificate, std::move(text)};
    }
    static VornCodeSignatureStatus adHocCDHash(std::string text) {
        return {Kind::adHocCDHash, std::move(text)};
    }
    static VornCodeSignatureStatus unsignedCode() { return {Kind::unsignedCode, {}}; }
    static VornCodeSignatureStatus unknown() { return {Kind::unknown, {}}; }

    /// True only for stableCertificate.
    bool isStableForTCC() const { return kind == Kind::stableCertificate; }
    /// The requirement text, or "unsigned" / "unknown".
    std::string requirementSummary() const;

    bool operator==(const VornCodeSignatureStatus&) const = default;
};

enum class VornProtectedFolderCategory {
    desktop,
    documents,
    downloads,
    removableVolume,
    networkVolume,
    libraryAppData,
    photosLibrary,
    mediaLibrary,
};

template <> struct VornEnumTraits<VornProtectedFolderCategory> {
    using C = VornProtectedFolderCategory;
    static constexpr std::array<std::pair<C, std::string_view>, 8> cases{{
        {C::desktop, "desktop"},
        {C::documents, "documents"},
        {C::downloads, "downloads"},
        {C::removableVolume, "removableVolume"},
        {C::networkVolume, "networkVolume"},
        {C::libraryAppData, "libraryAppData"},
        {C::photosLibrary, "photosLibrary"},
        {C::mediaLibrary, "mediaLibrary"},
    }};
};

namespace VornPermissionCenter {

/// The protected folders inside the user's Library folder, relative to it.
inline constexpr std::array<std::string_view, 20> tccTrapLibrarySubpaths{
    "Accounts",
    "Application Support/AddressBook",
    "Application Support/CallHistoryDB",
    "Application Support/MobileSync",
    "Application Support/com.apple.TCC",
    "Biome",
    "Calendars",
    "CloudStorage",
    "Contacts",
    "Containers",
    "Cookies",
    "Group Containers",
    "HomeKit",
    "Mail",
    "Messages",
    "Mobile Documents",
    "PersonalizationPortrait",
    "Reminders",
    "Safari",
    "Suggestions",
};

/// A leading "~" expanded to the home folder, made absolute against the working folder, "." and
/// ".." resolved, and one trailing "/" dropped (except for "/" itself).
std::string normalizedPath(std::string_view path);

/// Always false on Linux: there is no accessibility trust to ask for, and no prompt is shown.
bool isAccessibilityGranted(bool prompt = false);
/// Always false on Linux.
bool isScreenRecordingGranted();
/// Whether one of the files and folders only full-disk access opens can be opened (read-only,
/// nothing read). `homeDirectory` defaults to the user's home folder.
bool isFullDiskAccessGranted(const std::optional<std::string>& homeDirectory = std::nullopt,
                             bool includeSystemTCCProbe = true);
/// Always unknown on Linux.
VornCodeSignatureStatus codeSignatureStatus(const std::filesystem::path& program);
/// Classifies a requirement text: a certificate anchor is stable, a bare cdhash ad hoc.
VornCodeSignatureStatus classifyCodeRequirement(std::string_view requirement);

/// The protected category `path` falls in, if any (home folder given explicitly).
std::optional<VornProtectedFolderCategory> classifyProtectedFolder(std::string_view path,
                                                                   std::string_view homeDirectory);

/// Whether a walk that started at `explicitRootPath` should step around the folder `path` it
/// meets, so it sets off no consent prompt. A walk still enters what the user pointed it at.
bool shouldSkipSubdirectoryToAvoidTCCPrompts(std::string_view path, std::string_view explicitRootPath,
                                             bool hasFullDiskAccess, std::string_view homeDirectory);

/// Does nothing on Linux: the desktop has no settings pane to jump to for these grants.
void openSystemSettings(VornSystemPermissionKind kind);

} // namespace VornPermissionCenter
