/*
 * Answers permission questions either with a fixed result or by trying to open protected files,
 * and decides from path text alone which folders are protected and which a walk should step
 * around. Both folder functions first pass their paths through normalizedPath, because the
 * comparisons that follow are plain string tests. Nothing is remembered between calls, so a walker
 * passes in the access result, its starting folder and the home folder each time.
 */
#include "VornKit/Foundation/VornPermissionCenter.h"

#include "VornKit/Foundation/VornPaths.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The root locale keeps matching independent of the user's language; Turkish rules would turn "I"
// into a dotless letter and miss names written in capitals. The result serves comparisons only.
std::string lowerCased(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// P equals F or lies inside it; both normalised.
bool isAtOrInside(std::string_view path, std::string_view folder) {
    // The slash test keeps siblings apart: /home/ann/Desktop2 starts with /home/ann/Desktop but is
    // not inside it.
    return path == folder ||
           (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// The strict form: a folder is not inside itself.
bool isInside(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Tests access by really opening the path, then closes it without reading. Passing O_DIRECTORY
// makes the probe fail on anything but a folder.
bool opens(const std::string& path, int flags) {
    // Non-blocking, so a FIFO planted at a probe path cannot stall the probe.
    const int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

// There is no default case, so a compiler that checks enum switches can point out a newly added
// kind. The anchor ends the URL: camera gives "?Privacy_Camera".
std::optional<std::string> settingsURL(VornSystemPermissionKind kind) {
    std::string_view anchor;
    switch (kind) {
    case VornSystemPermissionKind::accessibility:
        anchor = "Privacy_Accessibility";
        break;
    case VornSystemPermissionKind::screenRecording:
        anchor = "Privacy_ScreenCapture";
        break;
    case VornSystemPermissionKind::systemAudio:
        anchor = "Privacy_AudioCapture";
        break;
    case VornSystemPermissionKind::fullDiskAccess:
        anchor = "Privacy_AllFiles";
        break;
    case VornSystemPermissionKind::filesAndFolders:
        anchor = "Privacy_FilesAndFolders";
        break;
    case VornSystemPermissionKind::automation:
        anchor = "Privacy_Automation";
        break;
    case VornSystemPermissionKind::camera:
        anchor = "Privacy_Camera";
        break;
    case VornSystemPermissionKind::microphone:
        anchor = "Privacy_Microphone";
        break;
    case VornSystemPermissionKind::localNetwork:
        anchor = "Privacy_LocalNetwork";
        break;
    }
    return "x-apple.systempreferences:com.apple.preference.security?" + std::string(anchor);
}

std::string VornCodeSignatureStatus::requirementSummary() const {
    switch (kind) {
    case Kind::stableCertificate:
    case Kind::adHocCDHash:
        return requirement;
    case Kind::unsignedCode:
        return "unsigned";
    case Kind::unknown:
        return "unknown";
    }
    return "unknown";
}

namespace VornPermissionCenter {

// With home /home/ann, "~/Docs/../Music/" expands to /home/ann/Docs/../Music/, normalises to
// /home/ann/Music/ and loses its slash at the end.
std::string normalizedPath(std::string_view path) {
    std::string expanded(path);
    // Only the user's own "~" is expanded; "~bob/x" is treated as a relative name.
    if (expanded == "~" || expanded.starts_with("~/")) {
        expanded = VornPaths::homeFolder().string() + expanded.substr(1);
    }
    fs::path absolute(expanded);
    if (!absolute.is_absolute()) {
        std::error_code error;
        absolute = fs::current_path(error) / absolute;
    }
    // Works on the text alone: symbolic links are not followed and the path need not exist.
    std::string normal = absolute.lexically_normal().string();
    // A slash left at the end would break isAtOrInside, which expects the folder without one. The
    // length test keeps "/" itself from becoming empty.
    if (normal.size() >= 2 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

bool isAccessibilityGranted(bool /*prompt*/) {
    return false;
}

bool isScreenRecordingGranted() {
    return false;
}

// One successful probe is enough for true. A false result can also mean that none of the probed
// paths exist.
bool isFullDiskAccessGranted(const std::optional<std::string>& homeDirectory, bool includeSystemTCCProbe) {
    const std::string home =
        normalizedPath(homeDirectory ? *homeDirectory : VornPaths::homeFolder().string());
    // This file lies outside the home folder, so a caller who wants the answer to depend on
    // homeDirectory alone must switch the probe off.
    if (includeSystemTCCProbe && opens("/Library/Application Support/com.apple.TCC/TCC.db", 0)) {
        return true;
    }
    if (opens(home + "/Library/Safari/Bookmarks.plist", 0) || opens(home + "/Library/Messages/chat.db", 0)) {
        return true;
    }
    return opens(home + "/Library/Mail", O_DIRECTORY) || opens(home + "/.Trash", O_DIRECTORY);
}

VornCodeSignatureStatus codeSignatureStatus(const fs::path& /*program*/) {
    return VornCodeSignatureStatus::unknown();
}

VornCodeSignatureStatus classifyCodeRequirement(std::string_view requirement) {
    while (!requirement.empty() && isBlank(requirement.front())) {
        requirement.remove_prefix(1);
    }
    while (!requirement.empty() && isBlank(requirement.back())) {
        requirement.remove_suffix(1);
    }
    // Text made up of blanks alone ends up here as well.
    if (requirement.empty()) {
        return VornCodeSignatureStatus::unknown();
    }
    // The search runs on a lower-case copy, while the returned status keeps the trimmed text in
    // its own spelling.
    const std::string lower = lowerCased(requirement);
    // Tested before cdhash, so a requirement that names both a certificate and a hash counts as
    // stable.
    if (lower.find("certificate root") != std::string::npos ||
        lower.find("certificate leaf") != std::string::npos ||
        lower.find("anchor apple") != std::string::npos) {
        return VornCodeSignatureStatus::stableCertificate(std::string(requirement));
    }
    if (lower.find("cdhash") != std::string::npos) {
        return VornCodeSignatureStatus::adHocCDHash(std::string(requirement));
    }
    return VornCodeSignatureStatus::unknown();
}

// The order of the checks decides overlaps: bundles come first, so ~/Desktop/Trip.photoslibrary is
// a photos library and not part of the desktop. The two volume categories are never returned here.
std::optional<VornProtectedFolderCategory> classifyProtectedFolder(std::string_view path,
                                                                   std::string_view homeDirectory) {
    const std::string p = normalizedPath(path);
    const std::string lower = lowerCased(p);
    const std::string home = normalizedPath(homeDirectory);
    // Matches the bundle itself and anything below it: a.photoslibrary and a.photoslibrary/db, but
    // not a.photoslibrary2.
    auto endsOrContains = [&](std::string_view bundle) {
        return lower.ends_with(bundle) || lower.find(std::string(bundle) + "/") != std::string::npos;
    };
    if (endsOrContains(".photoslibrary")) {
        return VornProtectedFolderCategory::photosLibrary;
    }
    if (endsOrContains(".musiclibrary") || endsOrContains(".tvlibrary")) {
        return VornProtectedFolderCategory::mediaLibrary;
    }
    const std::pair<std::string_view, VornProtectedFolderCategory> userFolders[] = {
        {"/Desktop", VornProtectedFolderCategory::desktop},
        {"/Documents", VornProtectedFolderCategory::documents},
        {"/Downloads", VornProtectedFolderCategory::downloads},
    };
    for (const auto& [suffix, category] : userFolders) {
        // Compares the path in its own spelling, so unlike the bundle endings these folder names
        // are case-sensitive.
        if (isAtOrInside(p, home + std::string(suffix))) {
            return category;
        }
    }
    const std::string library = home + "/Library";
    if (isAtOrInside(p, library)) {
        // Only the listed subfolders count; ~/Library itself and, say, ~/Library/Caches get no
        // category.
        for (std::string_view sub : tccTrapLibrarySubpaths) {
            if (isAtOrInside(p, library + "/" + std::string(sub))) {
                return VornProtectedFolderCategory::libraryAppData;
            }
        }
    }
    return std::nullopt;
}

// Meant to be asked for each folder before entering it. Most tests name the protected folder
// itself, because a walk that steps around it never meets what lies below.
bool shouldSkipSubdirectoryToAvoidTCCPrompts(std::string_view path, std::string_view explicitRootPath,
                                             bool hasFullDiskAccess, std::string_view homeDirectory) {
    if (hasFullDiskAccess) {
        return false;
    }
    const std::string p = normalizedPath(path);
    const std::string root = normalizedPath(explicitRootPath);
    const std::string home = normalizedPath(homeDirectory);
    // The starting folder and the folders above it are never skipped. For a walk from
    // ~/Library/Mail, both ~/Library/Mail and ~/Library pass here, ahead of the rules that would
    // refuse them.
    if (p == root || isInside(root, p)) {
        return false;
    }
    const std::string lower = lowerCased(p);
    if (lower.ends_with(".photoslibrary") || lower.ends_with(".musiclibrary") ||
        lower.ends_with(".tvlibrary")) {
        return true;
    }
    const std::string library = home + "/Library";
    // A walk from elsewhere, such as the home folder, steps around Library as a whole and so never
    // reaches the list of subfolders below.
    if (!isAtOrInside(root, library) && p == library) {
        return true;
    }
    // Applies when the walk began at the home folder or above it, as from /home with home
    // /home/ann. A walk from ~/Documents/Work is left alone.
    if (root == home || isInside(home, root)) {
        for (std::string_view name : {"/Desktop", "/Documents", "/Downloads", "/.Trash"}) {
            if (p == home + std::string(name)) {
                return true;
            }
        }
    }
    if (!isAtOrInside(p, library)) {
        return false;
    }
    // Matters for walks that began within Library: from ~/Library, the folder ~/Library/Mail is
    // skipped and ~/Library/Caches entered. From ~/Library/Mail, its subfolders equal no listed
    // path and are entered too.
    for (std::string_view sub : tccTrapLibrarySubpaths) {
        const std::string protectedFolder = library + "/" + std::string(sub);
        if (p == protectedFolder && !isAtOrInside(root, protectedFolder)) {
            return true;
        }
    }
    return false;
}

void openSystemSettings(VornSystemPermissionKind /*kind*/) {}

} // namespace VornPermissionCenter
