#pragma once
// The live-status records seven sibling apps publish through the telemetry bus. The files are
// written by those apps, so every key, type and optional binds: the JSON key of a field is its
// name, optionals are left out when empty and may be missing or null when read, a present key of
// the wrong type (or an integer outside its field's range) makes the record unreadable. Clamps
// are applied only by the `make` initialisers and by the two tolerant readers (Tamsel, Quenby).

#include "VornKit/Foundation/VornISO8601.h"

#include <QRectF>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using VornWallClock = std::chrono::system_clock::time_point;

/// An offload run of the memory-offload app (nested in its status; no freshness of its own).
struct KelvaneOffloadLiveProgress {
    VornDate timestamp;
    bool isRunning = false;
    bool isCompletedSummary = false;
    std::int64_t stepIndex = 0;
    std::int64_t totalSteps = 1;
    double fractionCompleted = 0;
    std::string phaseTitleEN;
    std::string phaseTitleTR;
    std::string detailEN;
    std::string detailTR;
    std::int64_t allocatedBytes = 0;
    std::int64_t targetBytes = 0;
    std::vector<std::string> frozenAppNames;
    std::string livePressure;

    bool operator==(const KelvaneOffloadLiveProgress&) const = default;
    /// totalSteps at least 1, fractionCompleted clamped into [0, 1] (NaN 0).
    [[nodiscard]] KelvaneOffloadLiveProgress clamped() const;
};

/// The memory-offload app (Kelvane): memory, swap, its disk pools, sparse disks, RAM disks and
/// frozen apps.
struct KelvaneLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    std::int64_t physicalTotalBytes = 0;
    std::int64_t physicalUsedBytes = 0;
    std::int64_t compressedBytes = 0;
    double usedPercent = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    std::int64_t swapFileCount = 0;
    bool swapEncrypted = false;
    std::string pressureLevel; // "normal", "warning", "critical"
    std::int64_t healthScore = 0;
    std::int64_t activeDiskPoolCount = 0;
    std::int64_t diskPoolVirtualBytes = 0;
    std::int64_t diskPoolActualDiskBytes = 0;
    std::vector<std::string> diskPoolNames;
    std::int64_t mountedSparseDiskCount = 0;
    std::int64_t sparseDiskVirtualBytes = 0;
    std::int64_t sparseDiskActualBytes = 0;
    std::vector<std::string> sparseDiskNames;
    std::int64_t mountedRAMDiskCount = 0;
    std::int64_t ramDiskTotalBytes = 0;
    std::vector<std::string> ramDiskNames;
    std::int64_t frozenAppCount = 0;
    std::vector<std::int32_t> frozenPIDs;
    std::int64_t reclaimedFromFrozenBytes = 0;
    std::optional<KelvaneOffloadLiveProgress> offloadProgress;

    bool operator==(const KelvaneLiveStatus&) const = default;
    bool hasVirtualDiskExpansion() const;
    std::int64_t totalVirtualPoolCapacityBytes() const;
    std::int64_t totalVirtualDiskActualBytes() const;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    static std::optional<KelvaneLiveStatus> fromJSON(std::string_view text);
};

/// The system monitor (Fintry).
struct FintryLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    double cpuTotalPercent = 0;
    double gpuTotalPercent = 0;
    double memoryUsedPercent = 0;
    std::int64_t swapUsedBytes = 0;
    std::optional<double> cpuTempCelsius;
    std::optional<double> gpuTempCelsius;
    std::optional<double> socTempCelsius;
    std::optional<std::int64_t> fanMaxRPM;
    std::optional<double> systemWatts;
    std::int64_t healthScore = 0;
    std::string thermalState;
    std::optional<std::int64_t> nvmeHealthPercent;

    bool operator==(const FintryLiveStatus&) const = default;
    /// The processor's temperature, else the system-on-chip's, else the graphics processor's.
    std::optional<double> headlineTempCelsius() const;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    static std::optional<FintryLiveStatus> fromJSON(std::string_view text);
};

/// The process manager (Dorrow).
struct DorrowLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    std::int64_t totalProcessCount = 0;
    std::int64_t unresponsiveCount = 0;
    std::int64_t problematicCount = 0;
    std::vector<std::string> unresponsiveAppNames;
    std::int64_t memoryLeakCount = 0;
    std::vector<std::int32_t> autoFrozenPIDs;
    std::optional<std::string> activeFocusProfileName;
    std::int64_t reclaimedFocusBytes = 0;
    std::int64_t listeningPortCount = 0;

    bool operator==(const DorrowLiveStatus&) const = default;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    static std::optional<DorrowLiveStatus> fromJSON(std::string_view text);
};

/// One app's channel in the audio mixer.
struct HarlunAudioAppItem {
    std::string id;
    std::string bundleID;
    std::string appName;
    bool isPlayingAudio = false;
    bool isMuted = false;
    double volume = 1; // 0 ... 2
    float rmsLevel = 0;

    bool operator==(const HarlunAudioAppItem&) const = default;
    /// volume clamped into [0, 2], a negative rmsLevel 0.
    [[nodiscard]] HarlunAudioAppItem clamped() const;
};

/// The audio mixer (Harlun).
struct HarlunLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    double masterVolume = 1; // 0 ... 1
    std::string outputDeviceName;
    std::vector<HarlunAudioAppItem> channels;

    bool operator==(const HarlunLiveStatus&) const = default;
    /// masterVolume clamped into [0, 1] (the channels keep their own values).
    [[nodiscard]] HarlunLiveStatus clamped() const;
    /// Channels playing and not muted.
    std::int64_t activePlayingCount() const;
    /// Muted channels, playing or not.
    std::int64_t mutedCount() const;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    static std::optional<HarlunLiveStatus> fromJSON(std::string_view text);
};

/// The music player (Sorvik).
struct SorvikLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    std::string title;
    std::string artist;
    std::string album;
    std::string qualityBadge;
    bool isPlaying = false;
    double elapsedSeconds = 0;
    double durationSeconds = 0;
    double volume = 1;

    bool operator==(const SorvikLiveStatus&) const = default;
    /// Negative times 0, volume clamped into [0, 1].
    [[nodiscard]] SorvikLiveStatus clamped() const;
    /// elapsed / duration clamped into [0, 1]; 0 without a positive duration.
    double progress() const;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    static std::optional<SorvikLiveStatus> fromJSON(std::string_view text);
};

/// The focus timer (Tamsel). Read tolerantly: only timestamp and senderPID are required.
struct TamselLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    bool isRunning = false;
    bool isBreak = false;
    std::string sessionModeRaw = "pomodoro25";
    std::int64_t remainingSeconds = 1500;
    std::int64_t totalSeconds = 1500;
    std::string currentIntention;
    std::optional<std::string> activeTaskID;
    std::optional<std::string> activeTaskTitle;
    std::optional<std::string> activeProjectName;
    bool isShieldActive = false;
    std::int64_t lockedAppsCount = 0;
    std::int64_t blockedDomainsCount = 0;
    bool isStrictMode = false;
    bool isAmbientPlaying = false;
    std::int64_t focusScorePercent = 0;
    std::int64_t completedSessionsToday = 0;
    std::int64_t currentStreakDays = 0;
    double todayProductiveSeconds = 0;
    bool isDockedInsideQuenby = false;

    bool operator==(const TamselLiveStatus&) const = default;
    /// Negative counts and times 0, totalSeconds at least 1, focus score clamped into [0, 100].
    [[nodiscard]] TamselLiveStatus clamped() const;
    /// 1 - remaining / max(total, 1), clamped into [0, 1].
    double progress() const;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    /// Missing or null keys take the defaults above; the clamps apply.
    static std::optional<TamselLiveStatus> fromJSON(std::string_view text);
};

/// A rectangle in screen points.
struct VornScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const VornScreenRect&) const = default;
    /// Negative width or height become 0.
    static VornScreenRect make(double x, double y, double width, double height);
    static VornScreenRect make(const QRectF& rect);
    QRectF toQRectF() const { return QRectF(x, y, width, height); }
};

/// The task manager (Quenby). Read tolerantly: only timestamp and senderPID are required.
struct QuenbyLiveStatus {
    VornDate timestamp;
    std::int32_t senderPID = 0;
    std::int64_t openTodayCount = 0;
    std::int64_t completedTodayCount = 0;
    std::int64_t overdueCount = 0;
    std::int64_t inProgressCount = 0;
    std::int64_t plannedMinutesToday = 0;
    std::int64_t dailyCapacityMinutes = 360;
    std::optional<std::string> nextBestTaskID;
    std::optional<std::string> nextBestTaskTitle;
    std::int64_t nextBestTaskMinutes = 25;
    std::optional<VornScreenRect> miniPanelFrame;
    std::optional<VornScreenRect> studioWindowFrame;
    bool isFocusDockedInside = false;

    bool operator==(const QuenbyLiveStatus&) const = default;
    /// Negative counts 0, capacity at least 30 minutes, next-task estimate at least 5.
    [[nodiscard]] QuenbyLiveStatus clamped() const;
    bool isFresh(VornWallClock now, double maxAgeSeconds) const;
    std::optional<std::string> toJSON() const;
    /// Missing or null keys take the defaults above; the clamps apply.
    static std::optional<QuenbyLiveStatus> fromJSON(std::string_view text);
};
