#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Widgets/VornOffloadProgressBanner.h"
#include "VornKit/Widgets/VornSuiteWidgetValues.h"
#include "VornKit/Widgets/VornVirtualMemoryHeaderPill.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using S = VornOffloadStepState;
constexpr auto maxInt64 = std::numeric_limits<std::int64_t>::max();

TEST(SuiteWidgetValues, PercentsAndSumsNeverOverflow)
{
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(37.5), 38);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(-0.5), -1);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(std::nan("")), 0);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(INFINITY), 0);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(1e300), maxInt64);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(VornSuiteWidgetValues::saturatingAdd(maxInt64, 1), maxInt64);
    EXPECT_EQ(VornSuiteWidgetValues::saturatingAdd(2, 3), 5);
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(300, 135, 6), 2);
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(275, 135, 6), 1);
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(10, 135, 6), 1);
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(558, 135, 6), 4);
}

struct PillCase {
    const char* name;
    VornVirtualMemorySummary summary;
    VornLanguage language;
    const char* title;
    const char* symbol;
    QColor tint;
};

TEST(VirtualMemoryPill, TitleSymbolAndTint)
{
    VornVirtualMemorySummary swap;
    swap.swapUsedBytes = 1'200'000'000;
    swap.swapTotalBytes = 2'000'000'000;
    VornVirtualMemorySummary poolWarning;
    poolWarning.activeDiskPoolCount = 1;
    poolWarning.diskPoolVirtualBytes = 8'000'000'000;
    poolWarning.pressureLevel = "warning";
    VornVirtualMemorySummary ramCritical;
    ramCritical.mountedRAMDiskCount = 1;
    ramCritical.ramDiskTotalBytes = 2'000'000'000;
    ramCritical.pressureLevel = "critical";
    VornVirtualMemorySummary capitalCritical;
    capitalCritical.pressureLevel = "Critical";
    VornVirtualMemorySummary warning;
    warning.pressureLevel = "warning";
    const QColor cyan = VornSuiteWidgetValues::cyan();
    const PillCase cases[] = {
        {"empty", {}, VornLanguage::en, "VM ON", "memorychip", cyan},
        {"empty tr", {}, VornLanguage::tr, "Sanal Bellek ON", "memorychip", cyan},
        {"swap", swap, VornLanguage::en, "VM: Swap 1.20 GB", "memorychip", cyan},
        {"pool over warning", poolWarning, VornLanguage::en, "VM: Pool 8.00 GB", "externaldrive.badge.timemachine",
         VornSuiteWidgetValues::violet()},
        {"critical over pool", ramCritical, VornLanguage::en, "VM: RAMDisk 2.00 GB",
         "externaldrive.badge.timemachine", VornGlassTokens::danger()},
        {"case matters", capitalCritical, VornLanguage::en, "VM ON", "memorychip", cyan},
        {"warning", warning, VornLanguage::en, "VM ON", "memorychip", VornGlassTokens::warning()},
    };
    for (const PillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = VornVirtualMemoryPillModel::make(c.summary, c.language);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.symbol, c.symbol);
        EXPECT_EQ(model.tint, c.tint);
    }
}

TEST(VirtualMemoryPill, ClickGoesToTheHostOnce)
{
    vornTestApplication();
    int taps = 0;
    VornVirtualMemoryHeaderPill pill({}, VornLanguage::en, [&] { ++taps; });
    pill.resize(pill.sizeHint());
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pill.toolTip(), QString("Virtual Memory active — click to open Kelvane"));
}

KelvaneOffloadLiveProgress running(std::int64_t step, double fraction, std::string pressure = "warning")
{
    KelvaneOffloadLiveProgress p;
    p.isRunning = true;
    p.stepIndex = step;
    p.totalSteps = 4;
    p.fractionCompleted = fraction;
    p.livePressure = std::move(pressure);
    p.allocatedBytes = 1'500'000'000;
    p.targetBytes = 4'000'000'000;
    p.phaseTitleEN = "Freezing idle apps";
    p.phaseTitleTR = "Pasif uygulamalar donduruluyor";
    return p;
}

TEST(OffloadBanner, RunningRecord)
{
    const auto model = VornOffloadBannerModel::make(running(2, 0.375), VornLanguage::en, false, true, true);
    EXPECT_EQ(model.badge, "STEP 2/4");
    EXPECT_EQ(model.bytes, "1.50 GB / 4.00 GB");
    EXPECT_EQ(model.percent, "38%");
    EXPECT_EQ(model.accent, VornGlassTokens::warning());
    EXPECT_TRUE(model.running);
    EXPECT_TRUE(model.showCancel);
    EXPECT_FALSE(model.showDismiss);
    EXPECT_EQ(model.steps, (std::array{S::done, S::active, S::pending, S::pending}));
    EXPECT_EQ(VornOffloadBannerModel::make(running(2, 0.375), VornLanguage::tr, false, true, true).badge, "ADIM 2/4");
}

struct BannerCase {
    const char* name;
    KelvaneOffloadLiveProgress progress;
    const char* percent;
    double fillOn300;
    QColor accent;
    std::array<S, 4> steps;
    bool hasBytes;
};

TEST(OffloadBanner, EdgeRecords)
{
    KelvaneOffloadLiveProgress completed = running(3, 1.0, "critical");
    completed.isRunning = false;
    completed.isCompletedSummary = true;
    KelvaneOffloadLiveProgress stillRunning = completed;
    stillRunning.isRunning = true;
    KelvaneOffloadLiveProgress stopped = running(3, 0.5, "normal");
    stopped.isRunning = false;
    KelvaneOffloadLiveProgress noTarget = running(1, 0.1);
    noTarget.targetBytes = 0;
    const QColor violet = VornSuiteWidgetValues::violet();
    const BannerCase cases[] = {
        {"tiny fraction", running(1, 0.001), "0%", 6, VornGlassTokens::warning(),
         {S::active, S::pending, S::pending, S::pending}, true},
        {"zero fraction", running(0, 0), "0%", 0, VornGlassTokens::warning(),
         {S::pending, S::pending, S::pending, S::pending}, true},
        {"step past the end", running(5, 0.9), "90%", 270, VornGlassTokens::warning(),
         {S::done, S::done, S::done, S::done}, true},
        {"capital Critical stays violet", running(1, 0.5, "Critical"), "50%", 150, violet,
         {S::active, S::pending, S::pending, S::pending}, true},
        {"not a number", running(1, std::nan("")), "0%", 0, VornGlassTokens::warning(),
         {S::active, S::pending, S::pending, S::pending}, true},
        {"huge fraction", running(1, 1e300), "9223372036854775807%", 3e302, VornGlassTokens::warning(),
         {S::active, S::pending, S::pending, S::pending}, true},
        {"completed", completed, "100%", 300, VornGlassTokens::success(), {S::done, S::done, S::done, S::done}, false},
        {"completed, still running", stillRunning, "100%", 300, VornGlassTokens::success(),
         {S::done, S::done, S::doneActive, S::done}, true},
        {"stopped early", stopped, "50%", 150, violet, {S::done, S::done, S::pending, S::pending}, false},
        {"no target", noTarget, "10%", 30, VornGlassTokens::warning(),
         {S::active, S::pending, S::pending, S::pending}, false},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = VornOffloadBannerModel::make(c.progress, VornLanguage::en, false, true, true);
        EXPECT_EQ(model.percent, c.percent);
        EXPECT_DOUBLE_EQ(model.fillWidth(300), c.fillOn300);
        EXPECT_EQ(model.accent, c.accent);
        EXPECT_EQ(model.steps, c.steps);
        EXPECT_EQ(!model.bytes.empty(), c.hasBytes);
        EXPECT_EQ(model.showDismiss, !c.progress.isRunning);
        EXPECT_EQ(model.showCancel, c.progress.isRunning);
    }
    EXPECT_EQ(VornOffloadBannerModel::make(completed, VornLanguage::tr, false, true, true).badge, "TAMAMLANDI");
}

TEST(OffloadBanner, ButtonsFollowTheRunAndTheCallbacks)
{
    vornTestApplication();
    int cancels = 0, dismissals = 0;
    VornOffloadProgressBanner banner(running(2, 0.4), VornLanguage::en, false, [&] { ++cancels; },
                                     [&] { ++dismissals; });
    banner.resize(560, banner.heightForWidth(560));
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.buttonRect().center().toPoint());
    EXPECT_EQ(cancels, 1);
    KelvaneOffloadLiveProgress done = running(4, 1);
    done.isRunning = false;
    banner.setProgress(done);
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.buttonRect().center().toPoint());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(cancels, 1);

    // Without the callback of the current phase there is no button to press.
    VornOffloadProgressBanner bare(running(2, 0.4), VornLanguage::en, true, {}, [&] { ++dismissals; });
    EXPECT_TRUE(bare.buttonRect().isEmpty());
}

TEST(OffloadBanner, CompactShowsATwoLineDetailWithoutPills)
{
    vornTestApplication();
    KelvaneOffloadLiveProgress p = running(2, 0.4);
    VornOffloadProgressBanner plain(p, VornLanguage::en, true, {}, {});
    p.detailEN = "Freezing Safari, Mail, Music, Photos, Preview and eleven more idle applications now";
    VornOffloadProgressBanner detailed(p, VornLanguage::en, true, {}, {});
    VornOffloadProgressBanner full(p, VornLanguage::en, false, {}, {});
    const int oneLine = QFontMetricsF(vornFont(9.5, QFont::Normal, true)).lineSpacing();
    EXPECT_GE(detailed.heightForWidth(300) - plain.heightForWidth(300), 2 * oneLine);
    EXPECT_GT(full.heightForWidth(300), detailed.heightForWidth(300)); // the pill grid
    EXPECT_GT(full.heightForWidth(300), full.heightForWidth(700));     // two pill rows, then one
}

} // namespace
