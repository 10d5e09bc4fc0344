/*
 * Checks that a language-change post reaches VornLanguageAwareUIState as a bump queued on the Qt
 * event loop. The first two tests post and then run processEvents() to deliver what was queued; a
 * state destroyed in between must drop its bump. The last test posts nothing and reads language,
 * text and direction directly.
 */
#include "VornKit/Settings/VornLanguageAwareUIState.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class VornLanguageAwareUIStateTest : public testing::Test {
protected:
    void SetUp() override { vornTestApplication(); }
    static void post() { VornNotificationCenter::defaultCenter().post(vornLanguageDidChange, VornLanguage::tr); }
};

TEST_F(VornLanguageAwareUIStateTest, CountsChangesOnTheMainThreadOnly) {
    VornLanguageAwareUIState state(VornLanguage::tr);
    QSignalSpy spy(&state, &VornLanguageAwareUIState::languageRevisionChanged);
    post();
    // join() ends the second post before the check below, so the 0 covers a post from each thread;
    // running the event loop then brings the count to 2.
    std::thread([] { post(); }).join();
    EXPECT_EQ(state.languageRevision(), 0) << "the bump is queued, not run inside the post";
    QCoreApplication::processEvents();
    EXPECT_EQ(state.languageRevision(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(VornLanguageAwareUIStateTest, StateDestroyedBeforeItsQueuedBumpIsSkipped) {
    auto state = std::make_unique<VornLanguageAwareUIState>();
    post();
    state.reset();
    QCoreApplication::processEvents(); // must not touch the freed object (checked under ASAN)
    auto later = std::make_unique<VornLanguageAwareUIState>();
    post();
    later.reset();
    post(); // no observer left behind
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(VornLanguageAwareUIStateTest, OverrideDecidesTextsAndDirection) {
    // Both states are given a language here; `following` below gets none and falls back to
    // VornLanguages::current().
    const VornLanguageAwareUIState turkish(VornLanguage::tr), arabic(VornLanguage::ar);
    EXPECT_EQ(turkish.t("Credits", "Krediler"), "Krediler");
    EXPECT_EQ(turkish.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(arabic.layoutDirection(), Qt::RightToLeft);
    const VornLanguageAwareUIState following;
    EXPECT_EQ(following.language(), VornLanguages::current());
}

} // namespace
