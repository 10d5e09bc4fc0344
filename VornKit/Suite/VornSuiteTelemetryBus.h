#pragma once
// The suite's one-way status channel: seven sibling apps publish a live-status record each, every
// app may publish one live tile, all as JSON files under the telemetry folder; a record counts
// while it is young and its publisher runs. A distributed notification says that something
// changed. Files only: atomic (unsynced) writes, process probes, session-bus signals.

#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Suite/VornLiveActivityTile.h"
#include "VornKit/Suite/VornSuiteApp.h"
#include "VornKit/Suite/VornSuiteLiveStatus.h"
#include "VornKit/Suite/VornVirtualMemorySummary.h"

#include <QRectF>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Which sibling publishes a record type, and whether its publish may notify peers.
template <typename Record> struct VornTelemetryRecordTraits;
template <> struct VornTelemetryRecordTraits<DorrowLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::dorrow;
    static constexpr bool notifies = false;
};
template <> struct VornTelemetryRecordTraits<KelvaneLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::kelvane;
    static constexpr bool notifies = true;
};
template <> struct VornTelemetryRecordTraits<FintryLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::fintry;
    static constexpr bool notifies = false;
};
template <> struct VornTelemetryRecordTraits<HarlunLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::harlun;
    static constexpr bool notifies = true;
};
template <> struct VornTelemetryRecordTraits<SorvikLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::sorvik;
    static constexpr bool notifies = true;
};
template <> struct VornTelemetryRecordTraits<TamselLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::tamsel;
    static constexpr bool notifies = true;
};
template <> struct VornTelemetryRecordTraits<QuenbyLiveStatus> {
    static constexpr VornSuiteApp app = VornSuiteApp::quenby;
    static constexpr bool notifies = true;
};

class VornSuiteTelemetryBus {
public:
    static constexpr const char* telemetryUpdatedNotification = "com.tessarine.suite.telemetryUpdated";
    static constexpr const char* focusDockHoverNotification = "com.tessarine.suite.focusDockHover";
    /// Largest status or tile file read.
    static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;
    /// How young a Kelvane record must be for the virtual-memory summary to trust it.
    static constexpr double kKelvaneTrustSeconds = 18;

    /// A bus over `baseDirectory` (default: the command bus's folder). Creates nothing.
    explicit VornSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt);
    /// The process's bus over the default folder.
    static VornSuiteTelemetryBus& shared();

    const std::filesystem::path& baseDirectory() const { return m_baseDirectory; }
    /// <base>/<lower-cased name>-live.json.
    std::filesystem::path statusFile(VornSuiteApp app) const;
    /// <base>/LiveTiles/<lower-cased name>.json.
    std::filesystem::path tileFile(VornSuiteApp app) const;

    /// Writes the record as its sibling's file (folders 0700, file 0600); failures are ignored.
    /// With `notifyPeers` (only for the siblings that notify) posts telemetryUpdated, even when
    /// the record could not be encoded or written.
    template <typename Record> void publish(const Record& record, bool notifyPeers = false) const;
    /// The sibling's record when it decodes, is dated within `maxAgeSeconds` of `now` and its
    /// publisher is alive; a stale file stays on disk.
    template <typename Record> std::optional<Record> read(VornWallClock now, double maxAgeSeconds) const;

    void publishKillStatus(const DorrowLiveStatus& status) const { publish(status); }
    void publishRAMStatus(const KelvaneLiveStatus& status, bool notifyPeers) const { publish(status, notifyPeers); }
    void publishZezedStatus(const FintryLiveStatus& status) const { publish(status); }
    void publishMixerStatus(const HarlunLiveStatus& status, bool notifyPeers) const { publish(status, notifyPeers); }
    void publishMusicStatus(const SorvikLiveStatus& status, bool notifyPeers) const { publish(status, notifyPeers); }
    void publishFocusStatus(const TamselLiveStatus& status, bool notifyPeers) const { publish(status, notifyPeers); }
    void publishTaskStatus(const QuenbyLiveStatus& status, bool notifyPeers) const { publish(status, notifyPeers); }
    std::optional<DorrowLiveStatus> readKillStatus(VornWallClock now, double maxAge) const {
        return read<DorrowLiveStatus>(now, maxAge);
    }
    std::optional<KelvaneLiveStatus> readRAMStatus(VornWallClock now, double maxAge) const {
        return read<KelvaneLiveStatus>(now, maxAge);
    }
    std::optional<FintryLiveStatus> readZezedStatus(VornWallClock now, double maxAge) const {
        return read<FintryLiveStatus>(now, maxAge);
    }
    std::optional<HarlunLiveStatus> readMixerStatus(VornWallClock now, double maxAge) const {
        return read<HarlunLiveStatus>(now, maxAge);
    }
    std::optional<SorvikLiveStatus> readMusicStatus(VornWallClock now, double maxAge) const {
        return read<SorvikLiveStatus>(now, maxAge);
    }
    std::optional<TamselLiveStatus> readFocusStatus(VornWallClock now, double maxAge) const {
        return read<TamselLiveStatus>(now, maxAge);
    }
    std::optional<QuenbyLiveStatus> readTaskStatus(VornWallClock now, double maxAge) const {
        return read<QuenbyLiveStatus>(now, maxAge);
    }

    /// Deletes the status file of one of the seven publishing siblings; other apps: nothing.
    void clearStatus(VornSuiteApp app) const;

    /// Writes the tile's file; with `notifyPeers` posts telemetryUpdated (also when the write
    /// failed, not when the tile cannot be encoded).
    void publishLiveTile(const VornLiveActivityTile& tile, bool notifyPeers) const;
    /// Deletes the app's tile file; posts nothing.
    void clearLiveTile(VornSuiteApp app) const;
    /// Every fresh tile of a live publisher (any *.json in LiveTiles, hidden files skipped), the
    /// higher priority first, equal priorities newest first.
    std::vector<VornLiveActivityTile> readLiveTiles(VornWallClock now, double maxAgeSeconds) const;

    /// The machine's memory as the suite shows it, from the kernel's figures under `systemRoot`
    /// and a fresh Kelvane record; never fails.
    VornVirtualMemorySummary readVirtualMemorySummary(VornWallClock now,
                                                      const std::filesystem::path& systemRoot = "/") const;

    /// The process exists: signal 0 can be sent, or is refused only for lack of permission.
    static bool isPIDAlive(std::int32_t pid);
    /// Calls `handler` on the main thread once per telemetryUpdated notification.
    static VornObserverToken observeTelemetryUpdates(std::function<void()> handler);
    /// Broadcasts the focus-dock hover target ("none" when there is none).
    static void postFocusDockHoverTarget(const std::optional<std::string>& target);
    /// Calls `handler` on the main thread with "mini", "studio" or none (any other text).
    static VornObserverToken observeFocusDockHover(std::function<void(std::optional<std::string>)> handler);
    /// "mini" or "studio" when the dragged frame's centre lies in that target (min edges in, max
    /// edges out) or at least 22 % of it overlaps; the mini panel first. Frames of 1 point or
    /// less in either direction never match.
    static std::optional<std::string> detectDockDropTarget(const QRectF& draggedFrame,
                                                           const std::optional<QRectF>& miniTarget,
                                                           const std::optional<QRectF>& studioTarget);

private:
    /// Writes `bytes` (when given) to `file` under `folder`, then notifies when asked.
    void writeAndNotify(const std::filesystem::path& folder, const std::filesystem::path& file,
                        const std::optional<std::string>& bytes, bool notifyPeers) const;
    std::optional<std::string> readFile(const std::filesystem::path& file) const;

    std::filesystem::path m_baseDirectory;
};

template <typename Record> void VornSuiteTelemetryBus::publish(const Record& record, bool notifyPeers) const {
    // Unlike a tile, a status that cannot be encoded still notifies when asked.
    writeAndNotify(m_baseDirectory, statusFile(VornTelemetryRecordTraits<Record>::app), record.toJSON(),
                   notifyPeers && VornTelemetryRecordTraits<Record>::notifies);
}

template <typename Record>
std::optional<Record> VornSuiteTelemetryBus::read(VornWallClock now, double maxAgeSeconds) const {
    const std::optional<std::string> bytes = readFile(statusFile(VornTelemetryRecordTraits<Record>::app));
    std::optional<Record> record = bytes ? Record::fromJSON(*bytes) : std::nullopt;
    if (!record || !record->isFresh(now, maxAgeSeconds)) {
        return std::nullopt;
    }
    return record;
}
