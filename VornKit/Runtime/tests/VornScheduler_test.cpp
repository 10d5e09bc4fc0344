/*
 * Checks the order, timing and cancelling of scheduled callbacks, mostly on a manual clock. Those
 * tests queue callbacks that note what ran or when, move the clock with advance(), then compare
 * the notes with what should have fallen due. The last test runs real Qt timers and has to turn
 * the event loop itself until the callbacks arrive.
 */
#include "VornKit/Runtime/VornScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(VornManualScheduler, RunsDueCallbacksInDueOrderOnOneAdvance) {
    VornManualScheduler scheduler;
    std::vector<std::string> ran;
    std::vector<double> at;
    // Queued as 0.3, 0.1, 0.2, so a scheduler that ran callbacks in queueing order would fail. The
    // noted times show that now() stands at a callback's own due time while it runs, not at the
    // end of the window.
    scheduler.after(0.3, [&] { ran.push_back("0.3"); at.push_back(scheduler.now()); });
    scheduler.after(0.1, [&] { ran.push_back("0.1"); at.push_back(scheduler.now()); });
    scheduler.after(0.2, [&] { ran.push_back("0.2"); at.push_back(scheduler.now()); });
    scheduler.after(1.5, [&] { ran.push_back("late"); });
    scheduler.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.2", "0.3"}));
    EXPECT_EQ(at, (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_DOUBLE_EQ(scheduler.now(), 1);
    EXPECT_EQ(scheduler.pendingCount(), 1U);
}

TEST(VornManualScheduler, CancelledCallbacksNeverRunAndTiesKeepSchedulingOrder) {
    VornManualScheduler scheduler;
    std::vector<int> ran;
    VornScheduledTask cancelled = scheduler.after(0.5, [&] { ran.push_back(0); });
    scheduler.after(0.5, [&] { ran.push_back(1); });
    scheduler.after(0.5, [&] { ran.push_back(2); });
    EXPECT_TRUE(cancelled.isPending());
    cancelled.cancel();
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    // Stops 0.001 short of the shared due time, so nothing may run yet.
    scheduler.advance(0.499);
    EXPECT_TRUE(ran.empty());
    scheduler.advance(0.001);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST(VornManualScheduler, CallbacksScheduledWithinTheWindowRunToo) {
    VornManualScheduler scheduler;
    std::vector<double> at;
    scheduler.after(0.2, [&] {
        at.push_back(scheduler.now());
        scheduler.after(0.3, [&] { at.push_back(scheduler.now()); });  // due at 0.5: inside
        scheduler.after(0.9, [&] { at.push_back(scheduler.now()); });  // due at 1.1: outside
    });
    scheduler.advance(1);
    EXPECT_EQ(at, (std::vector<double>{0.2, 0.5}));
    scheduler.advance(0.1);
    ASSERT_EQ(at.size(), 3U);
    // The due time is a sum of rounded doubles (0.2 + 0.9), hence the tolerance.
    EXPECT_NEAR(at[2], 1.1, 1e-9);
}

TEST(VornManualScheduler, WallClockMovesWithTheMonotonicClock) {
    const auto start = VornScheduler::WallClock(std::chrono::seconds(1000));
    VornManualScheduler scheduler(start);
    scheduler.advance(26);
    EXPECT_EQ(scheduler.wallClock() - start, std::chrono::seconds(26));
    scheduler.advance(-5); // never backwards
    EXPECT_EQ(scheduler.wallClock() - start, std::chrono::seconds(26));
}

TEST(VornTimerScheduler, RunsOnTheEventLoopAndHonoursCancel) {
    int argc = 1;
    char name[] = "vorn_runtime_tests";
    char* argv[] = {name, nullptr};
    // Qt timers need an application object, and it refers to argc and argv, so both must outlive
    // it.
    QCoreApplication app(argc, argv);
    VornTimerScheduler scheduler;
    std::vector<int> ran;
    VornScheduledTask second = scheduler.after(0.001, [&] { ran.push_back(2); });
    scheduler.after(0, [&] { ran.push_back(1); });
    scheduler.after(0.002, [&] { ran.push_back(3); });
    second.cancel();
    QElapsedTimer waited;
    waited.start();
    // Two callbacks are enough, since the cancelled one adds nothing. The 5000 ms limit turns a
    // lost timer into a failed comparison instead of a hang.
    while (ran.size() < 2 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_FALSE(second.isPending());
}

} // namespace
