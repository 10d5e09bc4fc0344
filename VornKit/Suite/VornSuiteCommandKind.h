/*
 * Keeps the whole command vocabulary in one macro list and expands it with different row macros:
 * into the enumerators and their name table here, and into the style table in
 * VornSuiteCommandKind.cpp. A kind's position in the list is therefore its number and its index in
 * both tables, which keeps the three in step. Adding a kind takes one row here, plus a higher
 * count in both arrays, which spell it out as 157. Command files carry the name and not the
 * number.
 */
#pragma once
// Every command one app of the suite can send another, grouped by the sibling that carries it out,
// and how each is carried out. The raw values are the case names; siblings read them from command
// files, so they never change.

#include "VornKit/Foundation/VornEnum.h"

#include <array>
#include <string_view>
#include <utility>

/// How a command is carried out: without any window, in a small overlay or mini window, or by
/// opening the target's main interface.
enum class VornSuiteCommandExecutionStyle { headlessFeature, overlayOrMiniUI, openUI };

// These texts are typed by hand, unlike the kinds' names further down, so renaming an enumerator
// leaves its text as it was.
template <> struct VornEnumTraits<VornSuiteCommandExecutionStyle> {
    using S = VornSuiteCommandExecutionStyle;
    // A new style needs its own row and a larger count here; the compiler does not report an
    // enumerator that has no row.
    static constexpr std::array<std::pair<S, std::string_view>, 3> cases{{
        {S::headlessFeature, "headlessFeature"},
        {S::overlayOrMiniUI, "overlayOrMiniUI"},
        {S::openUI, "openUI"},
    }};
};

// One row per kind, in declaration order: case name and style (H headless, O overlay, U open UI).
#define VORN_SUITE_COMMAND_KINDS(X) \
    X(memorySmartOffload, H) \
    X(memoryBalancedOffload, H) \
    X(memoryThawAll, H) \
    X(memoryFreezeApp, H) \
    X(memoryOpenVirtualDiskLab, U) \
    X(memoryOpenDashboard, U) \
    X(memoryToggleMiniMonitor, O) \
    X(processEndAllFrozen, H) \
    X(processPickFrozenWindow, O) \
    X(processToggleQuickKillPanel, O) \
    X(processKillTree, H) \
    X(processOpenDashboard, U) \
    X(processOpenUsageAnalytics, U) \
    X(processOpenPortList, U) \
    X(processOpenFocusProfiles, U) \
    X(monitorToggleSensorPanel, O) \
    X(monitorOpenDashboard, U) \
    X(monitorOpenThermals, U) \
    X(monitorOpenDiskHealth, U) \
    X(batteryTopUp, H) \
    X(dictationStartOverlay, O) \
    X(torNewIdentity, H) \
    X(torToggleConnection, H) \
    X(proxyToggleCapture, H) \
    X(shelfShowPanel, O) \
    X(apiOpenNewRequest, U) \
    X(playerOpenFile, U) \
    X(transferOpenConnection, U) \
    X(dnsToggleShield, H) \
    X(dnsApplyProfile, H) \
    X(workflowRun, H) \
    X(searchFind, H) \
    X(readLaterSave, H) \
    X(audioOpenEditor, U) \
    X(canvasNewBoard, U) \
    X(musicPlayPause, H) \
    X(musicNextTrack, H) \
    X(musicPreviousTrack, H) \
    X(musicToggleShuffle, H) \
    X(linkOpenDevices, U) \
    X(mixerToggleMuteAll, H) \
    X(mixerVolumeUp, H) \
    X(mixerVolumeDown, H) \
    X(notesAsk, H) \
    X(notesIndex, H) \
    X(notesQuickCapture, O) \
    X(mailCompose, U) \
    X(mailCheckNow, H) \
    X(mailOpenInbox, U) \
    X(databaseOpenConnection, U) \
    X(databaseRunQuery, H) \
    X(databaseOpenQueryEditor, U) \
    X(serverStartAll, H) \
    X(serverStopAll, H) \
    X(serverOpenSites, U) \
    X(serverParkFolder, H) \
    X(serverSecureSite, H) \
    X(vaultLock, H) \
    X(vaultOpenSearch, U) \
    X(vaultOpenGenerator, U) \
    X(vaultSyncNow, H) \
    X(vaultClearClipboard, H) \
    X(containerStatus, H) \
    X(containerStartAll, H) \
    X(containerStopAll, H) \
    X(containerOpenDashboard, U) \
    X(containerPrune, H) \
    X(repoOpenRepository, U) \
    X(repoRefresh, H) \
    X(repoOpenChanges, U) \
    X(repoAICommit, H) \
    X(diskList, H) \
    X(diskEjectAll, H) \
    X(diskOpenUsageMap, U) \
    X(diskOpenBenchmark, U) \
    X(diskOpenHealth, U) \
    X(sheetOpenNew, U) \
    X(sheetRunSQL, H) \
    X(sheetOpenRecent, U) \
    X(firewallLockdown, H) \
    X(firewallSetMode, H) \
    X(firewallApplyProfile, H) \
    X(firewallBlockApp, H) \
    X(firewallOpenConnections, U) \
    X(firewallOpenRules, U) \
    X(vmList, H) \
    X(vmStart, H) \
    X(vmStop, H) \
    X(vmSnapshot, H) \
    X(vmOpenLibrary, U) \
    X(photoOpenEditor, U) \
    X(photoUpscale, H) \
    X(photoRemoveBackground, H) \
    X(photoOpenBatch, U) \
    X(phoneScan, H) \
    X(phoneBackup, H) \
    X(phoneExportMessages, H) \
    X(phoneOpenDevice, U) \
    X(recoveryListSnapshots, H) \
    X(recoveryOpenScan, U) \
    X(recoveryOpenDeepScan, U) \
    X(recoveryOpenRecovered, U) \
    X(vpnConnect, H) \
    X(vpnDisconnect, H) \
    X(vpnReconnect, H) \
    X(vpnSetMode, H) \
    X(vpnNextServer, H) \
    X(vpnKillSwitch, H) \
    X(vpnImportProfile, H) \
    X(filesOpenWindow, U) \
    X(filesOpenNewTab, U) \
    X(filesOpenRecent, U) \
    X(filesOpenDownloads, U) \
    X(filesOpenSearch, U) \
    X(filesQuickLook, O) \
    X(backupRunAll, H) \
    X(backupRunJob, H) \
    X(backupOpenJobs, U) \
    X(backupOpenRestore, U) \
    X(backupOpenHistory, U) \
    X(focusToggleMiniTimer, O) \
    X(focusShowFloatingTimer, O) \
    X(focusStart, H) \
    X(focusPause, H) \
    X(focusResume, H) \
    X(focusStop, H) \
    X(focusQuickIntention, O) \
    X(focusShield, H) \
    X(focusSkipBreak, H) \
    X(focusToggleAmbient, H) \
    X(focusSyncRules, H) \
    X(tasksOpenToday, U) \
    X(tasksQuickAdd, O) \
    X(tasksToggleMiniPanel, O) \
    X(tasksOpenPlanner, U) \
    X(tasksComplete, H) \
    X(tasksStatus, H) \
    X(tasksOpenProjects, U) \
    X(uninstallScanApp, H) \
    X(uninstallFindOrphans, H) \
    X(uninstallOpenApps, U) \
    X(uninstallOpenLeftovers, U) \
    X(uninstallOpenHistory, U) \
    X(menubarToggleHidden, O) \
    X(menubarShowSearch, O) \
    X(menubarShowDrawer, O) \
    X(menubarUseProfile, H) \
    X(menubarStatus, H) \
    X(menubarPrivacyAudit, H) \
    X(menubarOpenSettings, U) \
    X(checkScanComputer, H) \
    X(checkScanMobile, H) \
    X(checkExportPDF, H) \
    X(checkVerifyReport, H) \
    X(checkDoctor, H) \
    X(checkOpenDashboard, U) \
    X(checkOpenReports, U)

// Numbers start at 0 and follow the list: memorySmartOffload is 0 and checkOpenReports, the last
// row, is 156. A row inserted in the middle shifts all those after it, which is harmless to
// command files because they hold names, but not to anything that stores the number.
enum class VornSuiteCommandKind {
#define VORN_KIND_CASE(name, style) name,
    // The style column is dropped in this expansion, so H, O and U need no definition in this
    // header. VornSuiteCommandKind.cpp does use the column and defines them before it expands the
    // list.
    VORN_SUITE_COMMAND_KINDS(VORN_KIND_CASE)
#undef VORN_KIND_CASE
};

// The text is made from the case name itself: X(vpnConnect, H) becomes the pair of K::vpnConnect
// and "vpnConnect". Renaming a case thus changes what is written to files, and a command still
// carrying the old name fails in Reader::enumeration.
template <> struct VornEnumTraits<VornSuiteCommandKind> {
    using K = VornSuiteCommandKind;
    // The count must equal the number of rows. With more rows than 157 this does not compile, but
    // with fewer it does, and the spare entries at the end would pair the first kind with an empty
    // name.
    static constexpr std::array<std::pair<K, std::string_view>, 157> cases{{
#define VORN_KIND_ROW(name, style) {K::name, #name},
        VORN_SUITE_COMMAND_KINDS(VORN_KIND_ROW)
#undef VORN_KIND_ROW
    }};
};

namespace VornSuiteCommandKinds {

/// How `kind` is carried out.
VornSuiteCommandExecutionStyle executionStyle(VornSuiteCommandKind kind);
/// executionStyle(kind) is headlessFeature.
bool isHeadlessFeature(VornSuiteCommandKind kind);

} // namespace VornSuiteCommandKinds
