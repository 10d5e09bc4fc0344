/*
 * Passes small JSON records between processes through files in one folder, with a distributed
 * notification as the hint to read again. Writes go through writeAndNotify and reads through
 * readFile; freshness is judged by the reader, so a file left by a dead publisher is passed over,
 * not removed. The memory summary joins the kernel's figures with Kelvane's record, or with a scan
 * for its mounted disk images when no fresh record exists. A bus holds nothing but its base
 * directory.
 */
#include "VornKit/Suite/VornSuiteTelemetryBus.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Suite/VornDistributedNotificationCenter.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Suite/VornSuiteFiles_p.h"
#include "VornKit/Suite/VornSuiteJSON_p.h"
#include "VornKit/Suite/VornSystemMemory.h"
#include "VornKit/Suite/VornSuiteTelemetry_p.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <set>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The apps whose status file clearStatus may delete. The list matches the
// VornTelemetryRecordTraits specializations in the header, so a new record type needs an entry in
// both places.
constexpr VornSuiteApp kPublishingSiblings[] = {VornSuiteApp::dorrow, VornSuiteApp::kelvane, VornSuiteApp::fintry,
                                                VornSuiteApp::harlun, VornSuiteApp::sorvik,  VornSuiteApp::tamsel,
                                                VornSuiteApp::quenby};

// Searching backwards from position 0 can match only at the start of the name, which makes this a
// prefix test.
bool isHidden(const fs::path& entry) { return entry.filename().string().rfind('.', 0) == 0; }

// NSPointInRect: the minimum edges belong to the rectangle, the maximum edges do not.
bool containsPoint(const QRectF& rect, const QPointF& point) {
    // For a target from x = 0 to 100, a centre at 0 is inside and one at 100 is not, so two
    // targets side by side cannot both claim a point on their shared edge.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

// Also keeps the dragged area above 1 in detectDockDropTarget, which divides by it.
bool isLargerThanAPoint(const QRectF& rect) { return rect.width() > 1 && rect.height() > 1; }

// Totals over the mounted images found. count equals names.size(), since both grow in the same
// branch.
struct SparseDisks {
    std::int64_t count = 0;
    std::int64_t capacity = 0;
    std::int64_t used = 0;
    std::vector<std::string> names;
};

std::string currentUserName() {
    // The entry lives in storage that a later passwd call may overwrite, so the name is returned
    // as a copy.
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

// The pool folders of the offload app: its cache folder, then the custom folder of its config.
std::vector<fs::path> kelvanePoolFolders() {
    std::vector<fs::path> folders{VornPaths::cacheHome() / "Kelvane" / "Pools"};
    std::string text;
    if (!VornAtomicFile::readRegularFile(VornPaths::dataHome() / "Kelvane" / "config.json", text,
                                         VornSuiteTelemetryBus::kMaxFileBytes)) {
        return folders;
    }
    if (const auto custom = VornSuiteTelemetry::kelvaneCustomPoolDirectory(text)) {
        folders.emplace_back(*custom);
    }
    return folders;
}

// A bundle's volume is mounted where udisks2 mounts images for the user.
std::optional<fs::path> mountedVolume(const std::vector<VornSystemMemory::Mount>& mounts, const std::string& user,
                                      const std::string& name) {
    // For user "u1" and image "Pool" only the exact mount points /media/u1/Pool and
    // /run/media/u1/Pool match; a folder below them does not.
    const std::string candidates[] = {"/media/" + user + "/" + name, "/run/media/" + user + "/" + name};
    for (const auto& mount : mounts) {
        for (const std::string& candidate : candidates) {
            if (mount.mountPoint == candidate) {
                return fs::path(candidate);
            }
        }
    }
    return std::nullopt;
}

// Lists the pool folders, keeps the sparsebundle entries and counts those whose volume is mounted
// and can be measured. An image that is present but not mounted adds nothing.
SparseDisks detectMountedKelvaneSparseDisks(const fs::path& systemRoot) {
    SparseDisks disks;
    // Filled at most once, and only when a sparsebundle turns up. An engaged but empty list counts
    // as read, so the table is not parsed again for the next image.
    std::optional<std::vector<VornSystemMemory::Mount>> mounts;
    const std::string user = currentUserName();
    std::set<std::string> seen;
    for (const fs::path& folder : kelvanePoolFolders()) {
        std::error_code error;
        // With the error_code overloads a missing or unreadable folder ends this loop instead of
        // throwing, and the next folder still gets its turn.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& entry = it->path();
            if (isHidden(entry) || VornASCII::lowercasedExtension(entry) != "sparsebundle") {
                continue;
            }
            const std::string name = entry.stem().string();
            // Images of the same name in both folders lead to the same mount point, so the second
            // would count one volume twice.
            if (!seen.insert(name).second) {
                continue;
            }
            if (!mounts) {
                std::string text;
                VornAtomicFile::readRegularFile(VornSystemMemory::underRoot(systemRoot, "/proc/self/mountinfo"), text,
                                                1024 * 1024);
                mounts = VornSystemMemory::parseMountinfo(text);
            }
            const std::optional<fs::path> volume = mountedVolume(*mounts, user, name);
            struct statvfs info {};
            // The mount table gives paths as the system sees them, so the volume is placed below
            // systemRoot before it is measured.
            if (!volume || ::statvfs(VornSystemMemory::underRoot(systemRoot, *volume).c_str(), &info) != 0) {
                continue;
            }
            // Both block counts are in units of f_frsize. With 1,000 blocks of 4,096 bytes and 900
            // available, the capacity is 4,096,000 bytes and the used part 409,600. Blocks
            // reserved for the superuser are not in f_bavail and so count as used.
            const auto total = static_cast<std::int64_t>(info.f_blocks * info.f_frsize);
            const auto available = static_cast<std::int64_t>(info.f_bavail * info.f_frsize);
            // A file system that reports no blocks is left out of the count and the names as well
            // as the sums.
            if (total >= 1) {
                ++disks.count;
                disks.capacity += total;
                disks.used += std::max<std::int64_t>(total - available, 0);
                disks.names.push_back(name);
            }
        }
    }
    return disks;
}

} // namespace

std::optional<std::string> VornSuiteTelemetry::kelvaneCustomPoolDirectory(std::string_view configText) {
    const auto config = VornSuiteJSON::parseObject(configText);
    if (!config) {
        return std::nullopt;
    }
    const auto custom = config->find("customPoolDirectory");
    if (custom == config->end() || !custom->is_string()) {
        return std::nullopt;
    }
    std::string trimmed(VornUTF8::trimmed(custom->get<std::string>()));
    // Blank text becomes none here so that kelvanePoolFolders does not add an empty path to its
    // list.
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(std::move(trimmed));
}

VornSuiteTelemetryBus::VornSuiteTelemetryBus(std::optional<fs::path> baseDirectory)
    : m_baseDirectory(baseDirectory.value_or(VornSuiteCommandBus::defaultBaseDirectory())) {}

VornSuiteTelemetryBus& VornSuiteTelemetryBus::shared() {
    // Built on the first call; C++ guarantees that concurrent first calls construct it once.
    static VornSuiteTelemetryBus bus;
    return bus;
}

fs::path VornSuiteTelemetryBus::statusFile(VornSuiteApp app) const {
    return m_baseDirectory / (VornSuiteApps::lowerName(app) + "-live.json");
}

fs::path VornSuiteTelemetryBus::tileFile(VornSuiteApp app) const {
    return m_baseDirectory / "LiveTiles" / (VornSuiteApps::lowerName(app) + ".json");
}

void VornSuiteTelemetryBus::writeAndNotify(const fs::path& folder, const fs::path& file,
                                           const std::optional<std::string>& bytes, bool notifyPeers) const {
    // Unsynced: the studio rewrites its tile on every edit, many times a second while dragging.
    if (bytes && VornSuiteFiles::makeFolders(folder)) {
        VornAtomicFile::write(file, *bytes, VornAtomicFile::Links::replace, nullptr, 0600,
                              VornAtomicFile::Durability::noFlush);
    }
    // Posted after the write has returned, so that a peer which reads on receipt does not find the
    // earlier file.
    if (notifyPeers) {
        VornDistributedNotificationCenter::shared().post(telemetryUpdatedNotification);
    }
}

std::optional<std::string> VornSuiteTelemetryBus::readFile(const fs::path& file) const {
    return VornSuiteFiles::readSmallFile(file, kMaxFileBytes);
}

void VornSuiteTelemetryBus::clearStatus(VornSuiteApp app) const {
    // Other apps have no record type, so statusFile would name a file that publish never writes
    // for them.
    if (std::find(std::begin(kPublishingSiblings), std::end(kPublishingSiblings), app) !=
        std::end(kPublishingSiblings)) {
        std::error_code error;
        // A file that does not exist is no error to fs::remove, so a second call does nothing;
        // other failures are dropped.
        fs::remove(statusFile(app), error);
    }
}

void VornSuiteTelemetryBus::publishLiveTile(const VornLiveActivityTile& tile, bool notifyPeers) const {
    const std::optional<std::string> bytes = tile.toJSON();
    if (!bytes) {
        return; // an encoding failure writes and posts nothing
    }
    writeAndNotify(m_baseDirectory / "LiveTiles", tileFile(tile.app), bytes, notifyPeers);
}

void VornSuiteTelemetryBus::clearLiveTile(VornSuiteApp app) const {
    std::error_code error;
    fs::remove(tileFile(app), error);
}

std::vector<VornLiveActivityTile> VornSuiteTelemetryBus::readLiveTiles(VornWallClock now, double maxAgeSeconds) const {
    std::vector<VornLiveActivityTile> tiles;
    std::error_code error;
    for (fs::directory_iterator it(m_baseDirectory / "LiveTiles", error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& entry = it->path();
        if (isHidden(entry) || VornASCII::lowercasedExtension(entry) != "json") {
            continue;
        }
        const std::optional<std::string> bytes = readFile(entry);
        // A file that cannot be read or decoded counts as no tile, and the listing goes on with
        // the next entry.
        std::optional<VornLiveActivityTile> tile = bytes ? VornLiveActivityTile::fromJSON(*bytes) : std::nullopt;
        if (tile && tile->isFresh(now, maxAgeSeconds)) {
            tiles.push_back(*std::move(tile));
        }
    }
    // A tile of priority 5 comes before a newer one of priority 3; the timestamp decides only
    // between equal priorities. std::sort is not stable, so tiles equal in both have no fixed
    // order.
    std::sort(tiles.begin(), tiles.end(), [](const VornLiveActivityTile& a, const VornLiveActivityTile& b) {
        if (a.priority != b.priority) {
            return a.priority > b.priority;
        }
        return a.timestamp > b.timestamp;
    });
    return tiles;
}

VornVirtualMemorySummary VornSuiteTelemetryBus::readVirtualMemorySummary(VornWallClock now,
                                                                         const fs::path& systemRoot) const {
    const VornSystemMemory::KernelFigures kernel = VornSystemMemory::readKernelFigures(systemRoot);
    VornVirtualMemorySummary summary;
    // The kernel's figures are filled in first: they stand as they are without Kelvane and serve
    // as the fallback with it.
    summary.physicalTotalBytes = kernel.physicalTotalBytes;
    summary.physicalUsedBytes = kernel.physicalUsedBytes;
    summary.compressedBytes = kernel.compressedBytes;
    summary.swapTotalBytes = kernel.swapTotalBytes;
    summary.swapUsedBytes = kernel.swapUsedBytes;
    summary.swapEncrypted = kernel.swapEncrypted;
    summary.pressureLevel = kernel.pressureLevel;

    const std::optional<KelvaneLiveStatus> kelvane = read<KelvaneLiveStatus>(now, kKelvaneTrustSeconds);
    // A stale record or a dead publisher is handled like a machine without Kelvane: the pool, RAM
    // disk and frozen app fields keep their defaults. The folder scan runs only here, because a
    // fresh record brings its own sparse disk figures.
    if (!kelvane) {
        const SparseDisks disks = detectMountedKelvaneSparseDisks(systemRoot);
        summary.mountedSparseDiskCount = disks.count;
        summary.sparseDiskVirtualBytes = disks.capacity;
        summary.sparseDiskActualBytes = disks.used;
        summary.sparseDiskNames = disks.names;
        return summary;
    }
    // Zero or less in the record is taken as no figure. If the record says 0 used bytes and the
    // kernel 6 GiB, the summary shows 6 GiB.
    const auto positiveOr = [](std::int64_t value, std::int64_t fallback) { return value > 0 ? value : fallback; };
    summary.physicalTotalBytes = positiveOr(kelvane->physicalTotalBytes, kernel.physicalTotalBytes);
    summary.physicalUsedBytes = positiveOr(kelvane->physicalUsedBytes, kernel.physicalUsedBytes);
    summary.compressedBytes = positiveOr(kelvane->compressedBytes, kernel.compressedBytes);
    // The larger figure wins for each field on its own. A record with 4 GiB total and 1 GiB used
    // against a kernel reading of 2 GiB and 2 GiB gives 4 and 2. Used stays within total as long
    // as it does so in both sources.
    summary.swapTotalBytes = std::max(kelvane->swapTotalBytes, kernel.swapTotalBytes);
    summary.swapUsedBytes = std::max(kelvane->swapUsedBytes, kernel.swapUsedBytes);
    summary.swapFileCount = kelvane->swapFileCount;
    // From here on the record replaces the kernel's answer without a comparison, so the encryption
    // flag and the pressure word are Kelvane's own.
    summary.swapEncrypted = kelvane->swapEncrypted;
    summary.pressureLevel = kelvane->pressureLevel;
    summary.isKelvaneRunning = true;
    summary.activeDiskPoolCount = kelvane->activeDiskPoolCount;
    summary.diskPoolVirtualBytes = kelvane->diskPoolVirtualBytes;
    summary.diskPoolActualDiskBytes = kelvane->diskPoolActualDiskBytes;
    summary.diskPoolNames = kelvane->diskPoolNames;
    summary.mountedSparseDiskCount = kelvane->mountedSparseDiskCount;
    summary.sparseDiskVirtualBytes = kelvane->sparseDiskVirtualBytes;
    summary.sparseDiskActualBytes = kelvane->sparseDiskActualBytes;
    summary.sparseDiskNames = kelvane->sparseDiskNames;
    summary.mountedRAMDiskCount = kelvane->mountedRAMDiskCount;
    summary.ramDiskTotalBytes = kelvane->ramDiskTotalBytes;
    summary.ramDiskNames = kelvane->ramDiskNames;
    summary.frozenAppCount = kelvane->frozenAppCount;
    summary.frozenPIDs = kelvane->frozenPIDs;
    summary.reclaimedFromFrozenBytes = kelvane->reclaimedFromFrozenBytes;
    return summary;
}

bool VornSuiteTelemetryBus::isPIDAlive(std::int32_t pid) {
    // To kill, 0 and negative numbers stand for process groups or for many processes at once, so
    // they could pass as alive without naming one process.
    if (pid <= 0) {
        return false;
    }
    // Signal 0 makes the kernel run its checks without delivering anything. errno is read only
    // after a failed call; EPERM means the process exists but may not be signalled, while ESRCH
    // gives false.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

VornObserverToken VornSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler) {
    // The notification's content is dropped. It says only that something changed, so a handler has
    // to read the files to learn what.
    return VornDistributedNotificationCenter::shared().addObserver(
        telemetryUpdatedNotification, [handler = std::move(handler)](const VornNotification&) { handler(); });
}

void VornSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<std::string>& target) {
    // observeFocusDockHover passes on only "mini" and "studio", so "none" and any other text
    // posted here reach its handler as no target.
    VornDistributedNotificationCenter::shared().post(focusDockHoverNotification, target.value_or("none"));
}

VornObserverToken VornSuiteTelemetryBus::observeFocusDockHover(
    std::function<void(std::optional<std::string>)> handler) {
    return VornDistributedNotificationCenter::shared().addObserver(
        focusDockHoverNotification, [handler = std::move(handler)](const VornNotification& notification) {
            const std::string object = VornDistributedNotificationCenter::objectText(notification);
            handler(object == "mini" || object == "studio" ? std::optional<std::string>(object) : std::nullopt);
        });
}

std::optional<std::string> VornSuiteTelemetryBus::detectDockDropTarget(const QRectF& draggedFrame,
                                                                       const std::optional<QRectF>& miniTarget,
                                                                       const std::optional<QRectF>& studioTarget) {
    // The order decides when both targets qualify: mini is returned even if the studio overlap is
    // larger.
    const std::pair<const std::optional<QRectF>*, const char*> candidates[] = {{&miniTarget, "mini"},
                                                                                {&studioTarget, "studio"}};
    const double draggedArea = draggedFrame.width() * draggedFrame.height();
    for (const auto& [target, answer] : candidates) {
        // The test for an absent target must come first, since the last one dereferences it. A
        // failed test rules out this candidate only, and the loop goes on.
        if (!*target || !isLargerThanAPoint(draggedFrame) || !isLargerThanAPoint(**target)) {
            continue;
        }
        if (containsPoint(**target, draggedFrame.center())) {
            return answer;
        }
        const QRectF overlap = draggedFrame.intersected(**target);
        // The share is measured against the dragged frame, not the target. A frame of 200 by 100
        // has an area of 20,000: an overlap of 50 by 100 is 0.25 and matches, one of 40 by 100 is
        // 0.20 and does not. A target smaller than 22 % of the frame can match only through the
        // centre test.
        if (!overlap.isEmpty() && overlap.width() * overlap.height() / draggedArea >= 0.22) {
            return answer;
        }
    }
    return std::nullopt;
}
