/*
 * Checks the suite's widgets at two levels. Plain records go through static make() functions into
 * models whose texts, colours, fractions and step states are compared directly, and the same
 * records drive real widgets that are clicked, resized, fed new data and grabbed as images. The
 * outside world is replaced by lambdas for reachability and command execution, a manual clock and
 * fake desktop settings, so results do not depend on installed programs. A test that builds a
 * widget calls vornTestApplication() first, and what a widget points to or reports into is
 * declared ahead of it so that it outlives the widget.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Widgets/VornOffloadProgressBanner.h"
#include "VornKit/Widgets/VornSuiteWidgetValues.h"
#include "VornKit/Widgets/VornVirtualMemoryHeaderPill.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using S = VornOffloadStepState;
// Serves both as the expected saturation value and as an input that makes a plain 64-bit sum
// overflow.
constexpr auto maxInt64 = std::numeric_limits<std::int64_t>::max();

// Pins the two arithmetic helpers the models lean on. Halves round away from zero, so 37.5 gives
// 38 and -0.5 gives -1.
TEST(SuiteWidgetValues, PercentsNeverOverflowAndGridsKeepAColumn)
{
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(37.5), 38);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(-0.5), -1);
    // A value that is not finite gives 0, while a finite one outside the 64-bit range is clamped
    // to the nearer limit. Infinity is therefore not treated as a very large number: it gives 0
    // where 1e300 gives the maximum.
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(std::nan("")), 0);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(INFINITY), 0);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(1e300), maxInt64);
    EXPECT_EQ(VornSuiteWidgetValues::roundedPercent(-1e300), std::numeric_limits<std::int64_t>::min());
    // Columns of 135 with gaps of 6 need n * 135 + (n - 1) * 6. Two need 276, so 300 holds two and
    // 275 holds one.
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(300, 135, 6), 2);
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(275, 135, 6), 1);
    // A width below a single column still yields one, so a caller that divides by the result or
    // lays out a grid has a column to work with.
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(10, 135, 6), 1);
    // The exact fit: 4 * 135 + 3 * 6 = 558. One unit less would drop to three columns, so this
    // catches a strict comparison.
    EXPECT_EQ(VornSuiteWidgetValues::adaptiveColumns(558, 135, 6), 4);
}

// One row of the pill table: a record and a language in, the visible title, icon name and tint
// out.
struct PillCase {
    const char* name;
    VornVirtualMemorySummary summary;
    VornLanguage language;
    const char* title;
    const char* symbol;
    QColor tint;
};

// Fixes which fact wins when several hold at once. For the tint the order is critical pressure,
// then a pool or RAM disk, then warning pressure, then plain cyan.
TEST(VirtualMemoryPill, TitleSymbolAndTint)
{
    VornVirtualMemorySummary swap;
    // Sizes use decimal units, so 1'200'000'000 bytes read as 1.20 GB. The title shows the used
    // amount and leaves the total out.
    swap.swapUsedBytes = 1'200'000'000;
    swap.swapTotalBytes = 2'000'000'000;
    VornVirtualMemorySummary poolWarning;
    poolWarning.activeDiskPoolCount = 1;
    poolWarning.diskPoolVirtualBytes = 8'000'000'000;
    // Warning pressure on top of an active pool: the pool's violet is expected, so warning does
    // not outrank it.
    poolWarning.pressureLevel = "warning";
    VornVirtualMemorySummary ramCritical;
    ramCritical.mountedRAMDiskCount = 1;
    ramCritical.ramDiskTotalBytes = 2'000'000'000;
    // Critical pressure does outrank the mounted disk's tint, but the title and icon still
    // describe the disk.
    ramCritical.pressureLevel = "critical";
    VornVirtualMemorySummary capitalCritical;
    // The level is compared with its case, so this spelling counts as no pressure and the pill
    // stays cyan.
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
        // Puts the row's name into a failure message; without it a failing table row could not be
        // told from its neighbours.
        SCOPED_TRACE(c.name);
        const auto model = VornVirtualMemoryPillModel::make(c.summary, c.language);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.symbol, c.symbol);
        EXPECT_EQ(model.tint, c.tint);
    }
}

// Clicks a pill that was never shown, which works because the event is delivered straight to the
// widget.
TEST(VirtualMemoryPill, ClickGoesToTheHostOnce)
{
    vornTestApplication();
    int taps = 0;
    VornVirtualMemoryHeaderPill pill({}, VornLanguage::en, [&] { ++taps; });
    // No layout sizes this pill, so it takes its own hint; the click below is aimed at the centre
    // of that rectangle.
    pill.resize(pill.sizeHint());
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pill.toolTip(), QString("Virtual Memory active — click to open Kelvane"));
}

// Builds the running record which the banner tests then bend. The bytes are fixed at 1.5 of 4 GB
// and do not follow the fraction, so a fill or percentage derived from bytes would fail in rows
// with another fraction. The default pressure is what gives most of those rows the warning accent.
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

// The ordinary case: 0.375 is 37.5 percent and rounds to 38. The step index counts from one, so
// index 2 leaves step one done, step two active and the others pending.
TEST(OffloadBanner, RunningRecord)
{
    const auto model = VornOffloadBannerModel::make(running(2, 0.375), VornLanguage::en, false, true, true);
    EXPECT_EQ(model.badge, "STEP 2/4");
    EXPECT_EQ(model.bytes, "1.50 GB / 4.00 GB");
    EXPECT_EQ(model.percent, "38%");
    EXPECT_EQ(model.accent, VornGlassTokens::warning());
    EXPECT_TRUE(model.running);
    // Both trailing flags passed to make() are true, yet a running record offers cancelling alone;
    // dismissal waits until the run is over.
    EXPECT_TRUE(model.showCancel);
    EXPECT_FALSE(model.showDismiss);
    EXPECT_EQ(model.steps, (std::array{S::done, S::active, S::pending, S::pending}));
    EXPECT_EQ(VornOffloadBannerModel::make(running(2, 0.375), VornLanguage::tr, false, true, true).badge, "ADIM 2/4");
}

// One row of the banner table. fillOn300 is the fill's width on a track 300 wide, and hasBytes
// says whether the byte text is present, not what it reads.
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
    // A finished summary that stopped at step 3 of 4 under critical pressure. The summary flag
    // overrides both: all four steps count as done and the accent is the success colour.
    KelvaneOffloadLiveProgress completed = running(3, 1.0, "critical");
    completed.isRunning = false;
    completed.isCompletedSummary = true;
    // Copied after the summary flag is set, so this record carries both flags. Step 3 then becomes
    // doneActive instead of done, and the byte text comes back because the run is still on.
    KelvaneOffloadLiveProgress stillRunning = completed;
    stillRunning.isRunning = true;
    // Ended without the summary flag. The two steps before index 3 remain done, but step 3 itself
    // falls back to pending since nothing is active any more.
    KelvaneOffloadLiveProgress stopped = running(3, 0.5, "normal");
    stopped.isRunning = false;
    KelvaneOffloadLiveProgress noTarget = running(1, 0.1);
    // A zero target has no meaningful "x of y", so the byte text is left out even though the
    // record is running.
    noTarget.targetBytes = 0;
    const QColor violet = VornSuiteWidgetValues::violet();
    // The rows walk the limits. A fraction of 0.001 would fill 0.3 and is raised to 6, while
    // exactly 0 stays 0. Index 0 leaves all steps pending and index 5 of 4 leaves all done. A
    // fraction that is not a number zeroes percentage and fill but keeps step one active, because
    // steps come from the index. At 1e300 the percentage saturates while the fill is expected to
    // scale on to 3e302.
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
        // This comparison tolerates a few units in the last place, which scales with the number
        // and so suits 30 as well as 3e302.
        EXPECT_DOUBLE_EQ(model.fillWidth(300), c.fillOn300);
        EXPECT_EQ(model.accent, c.accent);
        EXPECT_EQ(model.steps, c.steps);
        EXPECT_EQ(!model.bytes.empty(), c.hasBytes);
        // The two buttons depend on isRunning alone and exclude each other; the record that is
        // both completed and running still gets the cancel button.
        EXPECT_EQ(model.showDismiss, !c.progress.isRunning);
        EXPECT_EQ(model.showCancel, c.progress.isRunning);
    }
    EXPECT_EQ(VornOffloadBannerModel::make(completed, VornLanguage::tr, false, true, true).badge, "TAMAMLANDI");
}

// One button area serves both phases: while the record runs a click cancels, and afterwards the
// same area dismisses.
TEST(OffloadBanner, ButtonsFollowTheRunAndTheCallbacks)
{
    vornTestApplication();
    int cancels = 0, dismissals = 0;
    VornOffloadProgressBanner banner(running(2, 0.4), VornLanguage::en, false, [&] { ++cancels; },
                                     [&] { ++dismissals; });
    // The banner's height depends on its width, so it is asked for the height at 560 before it is
    // sized. The button rectangle is then read from the resulting layout.
    banner.resize(560, banner.heightForWidth(560));
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.buttonRect().center().toPoint());
    EXPECT_EQ(cancels, 1);
    // Only isRunning is cleared, with no summary flag: the end of the run is enough to switch the
    // button's meaning.
    KelvaneOffloadLiveProgress done = running(4, 1);
    done.isRunning = false;
    banner.setProgress(done);
    // The rectangle is fetched again because new progress may move or resize the button.
    QTest::mouseClick(&banner, Qt::LeftButton, {}, banner.buttonRect().center().toPoint());
    EXPECT_EQ(dismissals, 1);
    // Checked again so that a second click which fired both callbacks would be noticed.
    EXPECT_EQ(cancels, 1);

    // Without the callback of the current phase there is no button to press.
    VornOffloadProgressBanner bare(running(2, 0.4), VornLanguage::en, true, {}, [&] { ++dismissals; });
    // A dismissal callback is present, but it does not count while the record is running, and the
    // cancel callback is the empty one.
    EXPECT_TRUE(bare.buttonRect().isEmpty());
}

// The indicator needs three things together in order to turn: a visible banner, animations enabled
// and a running record. The test takes each away in turn and sees the scheduled work stop with it.
TEST(OffloadBanner, IndicatorTurnsOnTheClockAndStandsStillUnderReducedMotion)
{
    vornTestApplication();
    // The banner receives pointers to the clock and the settings. Both are declared first so that
    // they are destroyed after it.
    VornManualScheduler clock;
    VornFakeDesktopSettings settings;
    VornOffloadProgressBanner banner(running(2, 0.4), VornLanguage::en, false, {}, {}, nullptr, &clock, &settings);
    EXPECT_FALSE(banner.isSpinning()) << "not shown yet";
    banner.show();
    EXPECT_TRUE(banner.isSpinning());
    // A quarter of a second at one turn a second is 90 degrees.
    clock.advance(0.25);
    EXPECT_NEAR(banner.indicatorAngle(), 90, 1e-6);
    // The total is now 1.25 seconds, or 450 degrees, which wraps to 90. Without the wrap the angle
    // would read 450 here.
    clock.advance(1);
    EXPECT_NEAR(banner.indicatorAngle(), 90, 1e-6) << "one turn a second";

    settings.setAnimationsEnabled(false);
    EXPECT_FALSE(banner.isSpinning());
    // An empty queue shows that the tick was withdrawn and not merely ignored, so a still banner
    // causes no wake-ups.
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(0.4);
    // The angle returns to 0 and does not freeze at the 90 degrees it had reached.
    EXPECT_EQ(banner.indicatorAngle(), 0) << "a still arc";
    settings.setAnimationsEnabled(true);
    EXPECT_TRUE(banner.isSpinning());

    banner.hide();
    EXPECT_FALSE(banner.isSpinning());
    // Shown again before the run ends, so that the finished record is the only thing left that can
    // stop the turning.
    banner.show();
    KelvaneOffloadLiveProgress done = running(4, 1);
    done.isRunning = false;
    banner.setProgress(done);
    EXPECT_FALSE(banner.isSpinning()) << "the seal does not turn";
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// Compares two banners that differ only in layout direction, first by the button's geometry and
// then by the painted pixels.
TEST(OffloadBanner, RightToLeftMirrorsTheRowAndTheButtonStillAnswers)
{
    vornTestApplication();
    int cancels = 0;
    VornOffloadProgressBanner ltr(running(2, 0.5), VornLanguage::en, false, [&] { ++cancels; }, {});
    VornOffloadProgressBanner rtl(running(2, 0.5), VornLanguage::en, false, [&] { ++cancels; }, {});
    rtl.setLayoutDirection(Qt::RightToLeft);
    for (VornOffloadProgressBanner* banner : {&ltr, &rtl})
        banner->resize(560, banner->heightForWidth(560));
    // The button rectangle has floating-point coordinates, where right() is the true edge. The
    // mirror is thus exactly 560 minus the other edge, without the one-pixel correction integer
    // rectangles need.
    EXPECT_NEAR(rtl.buttonRect().left(), 560 - ltr.buttonRect().right(), 1e-9);
    // Rules out a centred button, which would satisfy the mirror check without having moved.
    EXPECT_LT(rtl.buttonRect().right(), 280);
    QTest::mouseClick(&rtl, Qt::LeftButton, {}, rtl.buttonRect().center().toPoint());
    // Both banners count into the same variable, but only the mirrored one was clicked.
    EXPECT_EQ(cancels, 1);
    // The fill (the orange warning accent, half the track) grows from the leading edge.
    const auto orangeIn = [](VornOffloadProgressBanner& banner, int x) {
        // Paints the banner into an image without showing it. The whole column at x is scanned, so
        // the test need not know the height at which the track lies.
        const QImage image = banner.grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Orange has far more red than blue, whereas greys and white have nearly equal
            // channels and fall below the threshold.
            if (c.red() - c.blue() > 100)
                return true;
        }
        return false;
    };
    // The columns 30 and 530 mirror each other across a width of 560. At a fraction of 0.5 just
    // one of them lies in the filled half.
    EXPECT_TRUE(orangeIn(ltr, 30));
    EXPECT_FALSE(orangeIn(ltr, 530));
    EXPECT_TRUE(orangeIn(rtl, 530));
    EXPECT_FALSE(orangeIn(rtl, 30));
}

// Compares heights between banners that differ in one respect each, so that each difference can be
// put down to the detail text, the step pills or the width.
TEST(OffloadBanner, CompactShowsATwoLineDetailWithoutPills)
{
    vornTestApplication();
    KelvaneOffloadLiveProgress p = running(2, 0.4);
    // Built while the record has no detail text yet; the text set on the next line is for the two
    // banners after it.
    VornOffloadProgressBanner plain(p, VornLanguage::en, true, {}, {});
    p.detailEN = "Freezing Safari, Mail, Music, Photos, Preview and eleven more idle applications now";
    VornOffloadProgressBanner detailed(p, VornLanguage::en, true, {}, {});
    VornOffloadProgressBanner full(p, VornLanguage::en, false, {}, {});
    const int oneLine = QFontMetricsF(vornFont(9.5, QFont::Normal, true)).lineSpacing();
    // The long text has to add at least two lines of its own font. A detail cut to a single line
    // would fall short.
    EXPECT_GE(detailed.heightForWidth(300) - plain.heightForWidth(300), 2 * oneLine);
    EXPECT_GT(full.heightForWidth(300), detailed.heightForWidth(300)); // the pill grid
    EXPECT_GT(full.heightForWidth(300), full.heightForWidth(700));     // two pill rows, then one
}

} // namespace

#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Suite/VornSuiteCommandBus.h"
#include "VornKit/Widgets/VornVirtualMemoryGaugeCard.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTemporaryDir>

#include <fstream>

namespace {

// An empty record has zero totals throughout, so this is also the division-by-zero case: the card
// has to show texts and an empty fill, not a broken percentage.
TEST(GaugeCard, AllZeroIsStandby)
{
    // The last two arguments say whether the sibling's command-line tool and its desktop entry
    // exist. With neither, no action is offered.
    const auto m = VornGaugeCardModel::make({}, VornLanguage::en, Qt::blue, false, false);
    EXPECT_EQ(m.statusBadge, "STANDBY");
    EXPECT_EQ(m.statusColor, VornGlassTokens::success());
    EXPECT_TRUE(m.effectiveBadge.empty());
    EXPECT_EQ(m.gauges[1].value, "0 B (Standby)");
    // A zero fraction draws nothing; the minimum width applies only above zero.
    EXPECT_EQ(VornGaugeCardModel::fillWidth(m.gauges[1].fraction, 300), 0);
    EXPECT_EQ(m.stats[0].label, "Linux Swap");
    EXPECT_EQ(m.stats[0].value, "0 B / 0 B");
    EXPECT_EQ(m.stats[0].detail, "");
    EXPECT_EQ(m.stats[1].value, "Off");
    EXPECT_EQ(m.stats[2].value, "Off");
    EXPECT_EQ(m.stats[3].value, "0 frozen");
    EXPECT_TRUE(m.actions.empty());
    const auto tr = VornGaugeCardModel::make({}, VornLanguage::tr, Qt::blue, false, false);
    EXPECT_EQ(tr.stats[2].label, "Sanal Seyrek Disk");
    EXPECT_EQ(tr.stats[3].value, "0 donuk");
}

// Builds one record up step by step, so each new fact shows which status colour it displaces: cyan
// for swap, violet once a pool is active, danger once the pressure is critical.
TEST(GaugeCard, SwapPoolsFrozenAndButtons)
{
    VornVirtualMemorySummary s;
    s.physicalTotalBytes = 16'000'000'000;
    s.swapUsedBytes = 512'000'000;
    s.swapTotalBytes = 2'000'000'000;
    s.swapFileCount = 2;
    s.swapEncrypted = true;
    s.frozenAppCount = 3;
    auto m = VornGaugeCardModel::make(s, VornLanguage::en, Qt::blue, true, false);
    EXPECT_EQ(m.statusBadge, "ACTIVE");
    EXPECT_EQ(m.statusColor, VornSuiteWidgetValues::cyan());
    EXPECT_EQ(m.stats[0].label, "Linux Swap (2)");
    EXPECT_EQ(m.stats[0].value, "512.0 MB / 2.00 GB");
    // 512 MB of 2 GB is 25.6 percent, shown as 26. The encryption note is appended to the share.
    EXPECT_EQ(m.stats[0].detail, "26% • AES-XTS");
    // Physical memory plus total swap: 16 + 2 = 18 GB. The used amounts play no part.
    EXPECT_EQ(m.effectiveBadge, "Effective: 18.00 GB");
    EXPECT_EQ(m.stats[3].value, "3 frozen");
    EXPECT_EQ(m.stats[3].tint, VornGlassTokens::warning());
    // An assertion that ends the test, because the next line indexes the second action.
    ASSERT_EQ(m.actions.size(), 2u); // a tool but no desktop entry: no Disk Lab
    EXPECT_EQ(m.actions[1].label, "Thaw (3)");

    s.activeDiskPoolCount = 1;
    s.diskPoolActualDiskBytes = 1'500'000'000;
    s.diskPoolVirtualBytes = 8'000'000'000;
    s.diskPoolNames = {"pool-a"};
    m = VornGaugeCardModel::make(s, VornLanguage::tr, Qt::blue, true, true);
    EXPECT_EQ(m.statusColor, VornSuiteWidgetValues::violet());
    EXPECT_EQ(m.stats[1].value, "1.50 GB / 8.00 GB");
    EXPECT_EQ(m.stats[1].detail, "pool-a");
    // With the desktop entry present a third action joins, and the thaw action keeps its place at
    // index 1.
    EXPECT_EQ(m.actions.size(), 3u);
    EXPECT_EQ(m.actions[1].label, "Uyandır (3)");
    s.pressureLevel = "critical";
    EXPECT_EQ(VornGaugeCardModel::make(s, VornLanguage::en, Qt::blue, true, true).statusColor,
              VornGlassTokens::danger());
    // 0.001 of 300 is 0.3, raised to a minimum of 4 so that a tiny share stays visible. The
    // banner's own minimum is 6.
    EXPECT_EQ(VornGaugeCardModel::fillWidth(0.001, 300), 4);
}

// With these inputs adding physical memory to swap would exceed 64 bits. The sum has to saturate,
// which is why the effective size reads the same as physical memory alone.
TEST(GaugeCard, CountsAtTheLimitDoNotOverflow)
{
    VornVirtualMemorySummary s;
    s.physicalTotalBytes = s.physicalUsedBytes = s.swapTotalBytes = s.swapUsedBytes = maxInt64;
    s.diskPoolVirtualBytes = s.diskPoolActualDiskBytes = s.ramDiskTotalBytes = maxInt64;
    s.activeDiskPoolCount = s.mountedRAMDiskCount = s.frozenAppCount = s.swapFileCount = maxInt64;
    const auto m = VornGaugeCardModel::make(s, VornLanguage::en, Qt::blue, true, true);
    EXPECT_EQ(m.gauges[0].value, "9223372.04 TB / 9223372.04 TB (100%)");
    EXPECT_EQ(m.stats[0].label, "Linux Swap (9223372036854775807)");
    EXPECT_EQ(m.effectiveBadge, "Effective: 9223372.04 TB");
    // An upper bound is enough here: whatever the saturated sums come to, the gauge must not run
    // past its track.
    EXPECT_LE(m.gauges[1].fraction, 1.0);
}

// Returns a future that is already finished, so a command appears to complete at once. The promise
// must be finished before it goes out of scope, since destroying an unfinished QPromise cancels
// its future.
QFuture<VornSuiteCommandResult> ready(VornSuiteCommandResult result)
{
    QPromise<VornSuiteCommandResult> promise;
    promise.start();
    promise.addResult(result);
    promise.finish();
    return promise.future();
}

// Clicks and returns the report which that click caused. The count is taken before the click
// because a report may arrive during click() itself, in which case the loop is skipped. Otherwise
// up to 100 passes of the event loop deliver it, and a placeholder text makes a missing report
// readable in the failure.
std::string clickAndWait(QAbstractButton* button, std::vector<std::string>& reports)
{
    const std::size_t before = reports.size();
    button->click();
    for (int i = 0; i < 100 && reports.size() == before; ++i)
        QCoreApplication::processEvents();
    return reports.size() > before ? reports.back() : "(no report)";
}

// Covers how a command result becomes a message. A summary text is passed on as it is, for success
// and failure alike. Without one, the message depends on the button, or on code 127, which is
// reported as an unavailable tool.
TEST(GaugeCard, HeadlessButtonsReportSummaryOrFallback)
{
    vornTestApplication();
    struct Case {
        VornSuiteCommandResult result;
        std::size_t button;
        const char* report;
    };
    const Case cases[] = {
        {{true, 0, "", "", {}, "Offloaded 2.1 GB"}, 0, "Offloaded 2.1 GB"},
        {{true, 0, "", "", {}, ""}, 0, "Completed Kelvane Smart RAM Offload"},
        {{true, 0, "", "", {}, ""}, 1, "Thawed all frozen apps via Kelvane CLI"},
        {{false, 127, "", "", {}, ""}, 0, "Kelvane CLI is unavailable"},
        {{false, 1, "", "", {}, "Failed to send command to Kelvane."}, 1, "Failed to send command to Kelvane."},
    };
    VornVirtualMemorySummary s;
    // Frozen apps make the thaw button exist. With installed() answering false below there is no
    // third button, so indices 0 and 1 are offload and thaw.
    s.frozenAppCount = 2;
    for (const Case& c : cases) {
        std::vector<VornSuiteCommandKind> sent;
        VornSuiteWidgetCommands commands;
        commands.cliAvailable = [](VornSuiteApp) { return true; };
        commands.installed = [](VornSuiteApp) { return false; };
        // The result is captured by value, while the log of sent commands is shared by reference
        // and checked after the click.
        commands.execute = [&sent, result = c.result](VornSuiteCommandKind kind, VornSuiteApp, VornSuiteApp to) {
            // The card is hosted by another app, so the command has to go to the memory sibling
            // and not back to the host.
            EXPECT_EQ(to, VornSuiteApp::kelvane);
            sent.push_back(kind);
            return ready(result);
        };
        std::vector<std::string> reports;
        auto card = std::make_unique<VornVirtualMemoryGaugeCard>(
            s, VornLanguage::en, Qt::blue, VornSuiteApp::slatehaven,
            [&reports](const std::string& text) { reports.push_back(text); }, commands);
        ASSERT_EQ(card->actionButtons().size(), 2u);
        EXPECT_EQ(clickAndWait(card->actionButtons()[c.button], reports), c.report);
        // Comparing the whole vector also proves that one click sends one command.
        EXPECT_EQ(sent, std::vector{c.button == 0 ? VornSuiteCommandKind::memorySmartOffload
                                                  : VornSuiteCommandKind::memoryThawAll});
    }
}

// Deletes the card while its command is still under way. The report must reach the host anyway, so
// the continuation may not depend on the card being alive.
TEST(GaugeCard, ReportsAfterTheCardIsGone)
{
    vornTestApplication();
    // Started but left open, unlike the futures from ready(), so that the card can be deleted
    // between the click and the result.
    QPromise<VornSuiteCommandResult> promise;
    promise.start();
    VornSuiteWidgetCommands commands;
    commands.cliAvailable = [](VornSuiteApp) { return true; };
    commands.installed = [](VornSuiteApp) { return false; };
    commands.execute = [&](VornSuiteCommandKind, VornSuiteApp, VornSuiteApp) { return promise.future(); };
    std::vector<std::string> reports;
    auto card = std::make_unique<VornVirtualMemoryGaugeCard>(
        VornVirtualMemorySummary{}, VornLanguage::tr, Qt::blue, VornSuiteApp::slatehaven,
        [&reports](const std::string& text) { reports.push_back(text); }, commands);
    card->actionButtons()[0]->click();
    // The order matters: the click has taken the future, the card goes, and only then does the
    // result arrive.
    card.reset();
    promise.addResult(VornSuiteCommandResult{true, 0, "", "", {}, ""});
    promise.finish();
    for (int i = 0; i < 100 && reports.empty(); ++i)
        QCoreApplication::processEvents();
    // Exactly one report, using the Turkish fallback text because the summary is empty.
    EXPECT_EQ(reports, std::vector<std::string>{"Kelvane Akıllı RAM Açma tamamlandı"});
}

// Two ways a command file can fail, each with its own text: the folder cannot be created, or the
// target is not there to receive it.
TEST(GaugeCard, DiskLabReportsEachFailedStep)
{
    vornTestApplication();
    QTemporaryDir base;
    // A file where the commands folder must go.
    std::ofstream(std::filesystem::path(base.path().toStdString()) / "Commands") << "x";
    const VornSuiteCommandBus blocked(std::filesystem::path(base.path().toStdString()));
    VornSuiteWidgetCommands commands;
    commands.bus = &blocked;
    commands.cliAvailable = [](VornSuiteApp) { return false; };
    // Installed but without a tool and with no frozen apps, so the card has the offload and Disk
    // Lab buttons and the latter sits at index 1.
    commands.installed = [](VornSuiteApp) { return true; };
    std::vector<std::string> reports;
    VornVirtualMemoryGaugeCard card({}, VornLanguage::en, Qt::blue, VornSuiteApp::slatehaven,
                                    [&reports](const std::string& text) { reports.push_back(text); }, commands);
    ASSERT_EQ(card.actionButtons().size(), 2u);
    EXPECT_EQ(clickAndWait(card.actionButtons()[1], reports), "Failed to send command to Kelvane.");

    // Asks the command object directly. The folder is still blocked, yet the outcome is
    // notInstalled, so reachability decides before a failed write could.
    commands.installed = [](VornSuiteApp) { return false; };
    EXPECT_EQ(commands.sendCommandFile(VornSuiteCommandKind::memoryOpenVirtualDiskLab, VornSuiteApp::slatehaven,
                                       VornSuiteApp::kelvane),
              VornCommandFileOutcome::notInstalled);
    // The "ok" text is the success message and must not appear for this outcome.
    EXPECT_EQ(VornSuiteWidgetTexts::commandFileReport(VornCommandFileOutcome::notInstalled, VornSuiteApp::kelvane,
                                                      VornLanguage::tr, "ok"),
              "Kelvane kurulu değil");
}

// The header is one row when wide and stacked when narrow, and the card's height has to follow
// that choice.
TEST(GaugeCard, HeaderStacksWhenNarrow)
{
    vornTestApplication();
    VornSuiteWidgetCommands commands;
    commands.cliAvailable = [](VornSuiteApp) { return true; };
    commands.installed = [](VornSuiteApp) { return true; };
    VornVirtualMemorySummary s;
    s.frozenAppCount = 1;
    VornVirtualMemoryGaugeCard card(s, VornLanguage::en, Qt::blue, VornSuiteApp::slatehaven, {}, commands);
    card.show(); // hidden widgets hear of their size only when shown
    card.resize(1000, card.heightForWidth(1000));
    EXPECT_TRUE(card.headerIsRow());
    card.resize(340, card.heightForWidth(340));
    EXPECT_FALSE(card.headerIsRow());
    // At 340 the buttons must stay inside a right-hand margin of 14; a header that failed to stack
    // would push them beyond it.
    for (VornGlassButton* button : card.actionButtons())
        EXPECT_LE(button->geometry().right(), 340 - 14) << button->text().toStdString();
    // Stacking costs height, so a heightForWidth() that ignored the width would be caught here.
    EXPECT_GT(card.heightForWidth(340), card.heightForWidth(1000));
}

// Lays out the same card in both directions and compares the buttons pairwise.
TEST(GaugeCard, RightToLeftMirrorsButtonsAndFills)
{
    vornTestApplication();
    VornSuiteWidgetCommands commands;
    commands.cliAvailable = commands.installed = [](VornSuiteApp) { return true; };
    VornVirtualMemorySummary s;
    s.frozenAppCount = 1;
    s.physicalTotalBytes = 10;
    s.physicalUsedBytes = 9;
    VornVirtualMemoryGaugeCard ltr(s, VornLanguage::en, Qt::blue, VornSuiteApp::slatehaven, {}, commands);
    VornVirtualMemoryGaugeCard rtl(s, VornLanguage::en, Qt::blue, VornSuiteApp::slatehaven, {}, commands);
    rtl.setLayoutDirection(Qt::RightToLeft); // after the buttons exist, as a host's direction arrives
    for (VornVirtualMemoryGaugeCard* card : {&ltr, &rtl}) {
        card->show();
        card->resize(500, card->heightForWidth(500));
    }
    // Ends the test before the loop below can index a button that does not exist.
    ASSERT_EQ(rtl.actionButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QRect mirrored = ltr.actionButtons()[i]->geometry();
        // These are integer rectangles, whose right() is one less than left plus width, so the
        // mirror is computed from left and width. The tolerance of 1 absorbs rounding in the
        // layout.
        EXPECT_NEAR(rtl.actionButtons()[i]->geometry().left(), 500 - mirrored.left() - mirrored.width(), 1) << i;
    }
    // Confirms that the order really is reversed, with the first button to the right of the
    // second.
    EXPECT_GT(rtl.actionButtons()[0]->geometry().left(), rtl.actionButtons()[1]->geometry().left());
}

} // namespace

#include "VornKit/Widgets/VornSuiteQuickActionsStrip.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Reduces a model to its chip titles in display order, so one comparison covers which chips exist,
// their order and their counts.
std::vector<std::string> titles(const VornQuickActionsModel& model)
{
    std::vector<std::string> out;
    for (const auto& chip : model.chips)
        out.push_back(chip.title);
    return out;
}

// Checks how the host, the compact flag and two live counts choose the chips. The number on the
// thaw chip comes from the memory summary and the one on the kill chip from the process status.
TEST(QuickActionsStrip, ChipsFollowHostLayoutAndStatus)
{
    const auto all = [](VornSuiteApp) { return true; };
    VornVirtualMemorySummary frozen;
    frozen.frozenAppCount = 3;
    DorrowLiveStatus problems;
    problems.problematicCount = 2;
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        VornSuiteApp host;
        bool compact;
        V expected;
    };
    // A host gets no chips for itself, so the second row lacks the three memory chips. The compact
    // row drops the Disk Lab, usage and thermal chips and keeps the order of the others.
    const Case cases[] = {
        {"studio bar", VornSuiteApp::slatehaven, false,
         V{"Smart RAM Offload", "Thaw Apps (3)", "Virtual Disk Lab", "Kill Frozen (2)", "Target Window", "Quick Kill HUD",
           "24h Usage", "Fintry HUD", "Thermals & Fan"}},
        {"host kelvane", VornSuiteApp::kelvane, false,
         V{"Kill Frozen (2)", "Target Window", "Quick Kill HUD", "24h Usage", "Fintry HUD", "Thermals & Fan"}},
        {"compact", VornSuiteApp::slatehaven, true,
         V{"Smart RAM Offload", "Thaw Apps (3)", "Kill Frozen (2)", "Target Window", "Quick Kill HUD", "Fintry HUD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = VornQuickActionsModel::make(c.host, frozen, problems, VornLanguage::en, c.compact, all);
        EXPECT_EQ(titles(model), c.expected);
        // Only the kill chip stands out, and here it does so because the status reports two
        // problems; the zero count further down leaves it plain.
        for (const auto& chip : model.chips)
            EXPECT_EQ(chip.emphasized, chip.kind == VornSuiteCommandKind::processEndAllFrozen);
    }
    // Without a summary there is no thaw chip, and a zero count leaves no number behind the kill
    // title.
    const auto plain = VornQuickActionsModel::make(VornSuiteApp::slatehaven, std::nullopt, DorrowLiveStatus{},
                                                   VornLanguage::tr, true, all);
    EXPECT_EQ(titles(plain), (V{"Akıllı RAM Aç", "Donmuşları Öldür", "Pencere Hedefle", "Hızlı Öldür HUD", "Fintry HUD"}));
    EXPECT_FALSE(plain.chips[1].emphasized);
    // The thaw chip is back in front of it, so the kill chip has moved from index 1 to index 2.
    EXPECT_EQ(VornQuickActionsModel::make(VornSuiteApp::slatehaven, frozen, problems, VornLanguage::tr, true, all)
                  .chips[2].title,
              "Donmuşları Öldür (2)");
    EXPECT_TRUE(VornQuickActionsModel::make(VornSuiteApp::slatehaven, frozen, problems, VornLanguage::en, false,
                                            [](VornSuiteApp) { return false; })
                    .chips.empty());
}

// An empty strip must claim no room in its host's layout, which takes a zero hint as well as a
// zero maximum height.
TEST(QuickActionsStrip, NothingReachableTakesNoSpace)
{
    vornTestApplication();
    VornSuiteWidgetCommands none;
    // All three answers have to be false, because a tool, a desktop entry or a running instance is
    // each enough to make a sibling reachable.
    none.installed = none.cliAvailable = none.running = [](VornSuiteApp) { return false; };
    VornSuiteQuickActionsStrip strip(VornSuiteApp::slatehaven, std::nullopt, std::nullopt, VornLanguage::en, false, {},
                                     none);
    EXPECT_EQ(strip.sizeHint(), QSize(0, 0));
    EXPECT_EQ(strip.maximumHeight(), 0);
    EXPECT_TRUE(strip.chipButtons().empty());
}

// Two chips of the same sibling take different routes: the kill chip runs the tool and the window
// chip writes a command file. Each failure is reported in the words of its own route.
TEST(QuickActionsStrip, ChipsReportThroughTheirRoad)
{
    vornTestApplication();
    VornSuiteWidgetCommands commands;
    commands.cliAvailable = [](VornSuiteApp) { return true; }; // tools only: no desktop entries
    commands.installed = [](VornSuiteApp) { return false; };
    commands.execute = [](VornSuiteCommandKind, VornSuiteApp, VornSuiteApp) {
        return ready(VornSuiteCommandResult{false, 127, "", "", {}, ""});
    };
    std::vector<std::string> reports;
    VornSuiteQuickActionsStrip strip(VornSuiteApp::slatehaven, std::nullopt, std::nullopt, VornLanguage::tr, true,
                                     [&reports](const std::string& text) { reports.push_back(text); }, commands);
    const auto chips = strip.chipButtons();
    // Compact and without counts gives five chips, so index 1 is the kill chip and index 2 the
    // window chip.
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_EQ(clickAndWait(static_cast<QAbstractButton*>(chips[1]), reports), "Dorrow CLI bulunamadı");
    // Not running (no session bus owner) and not installed: the file chip says so at once.
    EXPECT_EQ(clickAndWait(static_cast<QAbstractButton*>(chips[2]), reports), "Dorrow kurulu değil");
}

// Reachability is asked again at each status feed, so a sibling that starts or quits is noticed
// without rebuilding the strip.
TEST(QuickActionsStrip, ARunningSiblingIsReachableAndFeedsKeepTheChips)
{
    vornTestApplication();
    bool dorrowRunning = true;
    VornSuiteWidgetCommands commands;
    commands.installed = commands.cliAvailable = [](VornSuiteApp) { return false; };
    // Reads the flag through a reference, which lets the test make the sibling quit later on.
    commands.running = [&dorrowRunning](VornSuiteApp app) { return dorrowRunning && app == VornSuiteApp::dorrow; };
    VornSuiteQuickActionsStrip strip(VornSuiteApp::slatehaven, std::nullopt, std::nullopt, VornLanguage::en, false, {},
                                     commands);
    strip.resize(900, strip.sizeHint().height());
    strip.show();
    EXPECT_EQ(titles(strip.model()), (std::vector<std::string>{"Kill Frozen", "Target Window", "Quick Kill HUD", "24h Usage"}));
    // Recorded while the first chips are up, to be compared after the feed that changes a title.
    const int height = strip.height();
    const std::vector<QWidget*> before = strip.chipButtons();
    strip.setStatus(std::nullopt, std::nullopt);
    // Compares pointers: a feed that changes nothing must keep the same button objects.
    EXPECT_EQ(strip.chipButtons(), before) << "the same chips keep their buttons";
    DorrowLiveStatus problems;
    problems.problematicCount = 1;
    strip.setStatus(std::nullopt, problems);
    EXPECT_EQ(strip.model().chips.front().title, "Kill Frozen (1)");
    // Chips rebuilt while on screen are shown and keep the strip's height.
    EXPECT_EQ(strip.maximumHeight(), height);
    for (QWidget* button : strip.chipButtons())
        EXPECT_TRUE(button->isVisible());
    dorrowRunning = false; // the sibling quits: the next feed hides the strip
    strip.setStatus(std::nullopt, problems);
    EXPECT_TRUE(strip.chipButtons().empty());
    EXPECT_EQ(strip.maximumHeight(), 0);
}

// A fade marks the side on which chips are cut off, so it depends on the width, the scroll
// position and the layout direction.
TEST(QuickActionsStrip, AClippedEdgeFades)
{
    vornTestApplication();
    VornSuiteWidgetCommands all;
    all.installed = all.cliAvailable = all.running = [](VornSuiteApp) { return true; };
    const Qt::Edges none, left = Qt::LeftEdge, right = Qt::RightEdge, both = Qt::LeftEdge | Qt::RightEdge;
    struct Case {
        const char* name;
        Qt::LayoutDirection direction;
        int width;
        double scrolled; // share of the scroll range
        Qt::Edges faded;
    };
    // From right to left the row starts at the right, so at the start the hidden chips are on the
    // left. The two mirrored rows therefore expect the opposite edge from their left-to-right
    // counterparts.
    const Case cases[] = {
        {"wide enough", Qt::LeftToRight, 2400, 0, none},
        {"at the start", Qt::LeftToRight, 400, 0, right},
        {"in the middle", Qt::LeftToRight, 400, 0.5, both},
        {"at the end", Qt::LeftToRight, 400, 1, left},
        {"right to left, at the start", Qt::RightToLeft, 400, 0, left},
        {"right to left, at the end", Qt::RightToLeft, 400, 1, right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VornSuiteQuickActionsStrip strip(VornSuiteApp::slatehaven, std::nullopt, std::nullopt, VornLanguage::en, false,
                                         {}, all);
        strip.setLayoutDirection(c.direction);
        strip.resize(c.width, strip.sizeHint().height());
        strip.show();
        // Lets the pending layout work run first, so that the scroll range read next belongs to
        // the new width.
        QApplication::processEvents();
        auto* bar = strip.findChild<QScrollArea*>()->horizontalScrollBar();
        // Turns the share into a scroll value: with a range of 0 to 300, a share of 0.5 gives 150.
        // If everything fits the range is empty and the value stays at the minimum.
        bar->setValue(bar->minimum() + int(std::lround(c.scrolled * (bar->maximum() - bar->minimum()))));
        EXPECT_EQ(strip.fadedEdges(), c.faded);
    }
}

} // namespace
