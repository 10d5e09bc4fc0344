/*
 * Checks who gets called when a notification is posted, and in what order. Observers are matched
 * by name and run on the thread that posts. The later tests change the list of observers from
 * inside a callback: a removal counts at once, while an addition waits for the next post.
 */
#include "VornKit/Foundation/VornNotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(VornNotificationCenter, DeliversByNameInRegistrationOrderOnThePostingThread) {
    VornNotificationCenter center;
    std::vector<std::string> calls;
    std::thread::id postingThread;
    center.addObserver("a", [&](const VornNotification& n) {
        calls.push_back("first:" + std::any_cast<std::string>(n.object));
        postingThread = std::this_thread::get_id();
    });
    center.addObserver("b", [&](const VornNotification&) { calls.push_back("other name"); });
    center.addObserver("a", [&](const VornNotification& n) { calls.push_back("second:" + n.name); });
    // The payload is built as a std::string because any_cast needs the exact type; a bare literal
    // would make it throw. The join ends the posting thread before the results are read, so they
    // need no lock.
    std::thread([&] { center.post("a", std::string("x")); }).join();
    EXPECT_EQ(calls, (std::vector<std::string>{"first:x", "second:a"}));
    EXPECT_NE(postingThread, std::this_thread::get_id());
}

TEST(VornNotificationCenter, RemovedObserversAreNotCalled) {
    VornNotificationCenter center;
    int firstCalls = 0;
    int secondCalls = 0;
    // Declared ahead of the first observer, whose callback captures it by reference and reads it
    // only when the post runs, after it has been assigned.
    VornObserverToken second;
    VornObserverToken first = center.addObserver("n", [&](const VornNotification&) {
        ++firstCalls;
        center.removeObserver(second); // removal from inside a callback takes effect at once
    });
    second = center.addObserver("n", [&](const VornNotification&) { ++secondCalls; });
    EXPECT_NE(first, second);
    center.post("n");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    center.removeObserver(first);
    // Removing a token twice, or one that was never handed out, must do no harm.
    center.removeObserver(first);
    center.removeObserver(VornObserverToken{});
    center.post("n");
    EXPECT_EQ(firstCalls, 1);
}

TEST(VornNotificationCenter, ObserverAddedDuringAPostWaitsForTheNextOne) {
    VornNotificationCenter center;
    int lateCalls = 0;
    center.addObserver("n", [&](const VornNotification&) {
        if (lateCalls == 0) {
            center.addObserver("n", [&](const VornNotification&) { ++lateCalls; });
        }
    });
    center.post("n");
    EXPECT_EQ(lateCalls, 0);
    // The first observer runs before the late one and still sees 0, so it adds another. That one
    // must wait too, which is why the count ends at 1 and not 2.
    center.post("n");
    EXPECT_EQ(lateCalls, 1);
}

} // namespace
