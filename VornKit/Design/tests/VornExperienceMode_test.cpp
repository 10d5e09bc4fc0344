/*
 * Covers the choice between the easy, pro and ultra modes, from the plain functions up to the
 * widgets that show it. The functions that pick a next or nearest mode are checked with tables.
 * The switcher is then driven by a manual clock, so its cross-fade can be stopped at a chosen
 * moment, and by simulated clicks. Both the switcher and the disclosure header only report a click
 * through their callback; the host has to set the new state.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornExperienceModeSwitcher.h"
#include "VornKit/Design/VornWidgetSnapshot.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

using M = VornExperienceMode;
using Modes = std::vector<M>;
namespace X = VornExperienceModes;

// An empty list acts as easy and pro, so pro goes back to easy. The last mode offered wraps to the
// first, a single mode is its own successor, and a mode that is not offered still leads to one
// that is: easy in {pro, ultra} gives pro.
TEST(VornExperienceMode, NextCycles) {
    const struct {
        M mode;
        Modes modes;
        M next;
    } cases[] = {
        {M::easy, {}, M::pro},       {M::pro, {}, M::easy},        {M::ultra, {}, M::easy},
        {M::easy, {M::easy, M::pro, M::ultra}, M::pro}, {M::pro, {M::easy, M::pro, M::ultra}, M::ultra},
        {M::ultra, {M::easy, M::pro, M::ultra}, M::easy}, {M::pro, {M::pro}, M::pro},
        {M::easy, {M::pro, M::ultra}, M::pro},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X::next(c.mode, c.modes), c.next) << rawValue(c.mode) << " in " << c.modes.size();
    }
}

// A mode that is offered stays as it is; otherwise the closest one is taken, so ultra in {easy,
// pro} gives pro. An empty list gives easy for each mode, even for pro, unlike the cycling above,
// where it stands for easy and pro.
TEST(VornExperienceMode, ClampedFindsTheNearestOffered) {
    const struct {
        M mode;
        Modes modes;
        M clamped;
    } cases[] = {
        {M::ultra, {M::easy, M::pro}, M::pro}, {M::ultra, {M::easy}, M::easy}, {M::pro, {M::ultra}, M::ultra},
        {M::pro, {M::easy, M::pro}, M::pro},   {M::easy, {}, M::easy},          {M::pro, {}, M::easy},
        {M::ultra, {}, M::easy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X::clamped(c.mode, c.modes), c.clamped) << rawValue(c.mode) << " in " << c.modes.size();
    }
}

TEST(VornExperienceMode, RawValuesTitlesAndSymbols) {
    EXPECT_EQ(fromRawValue<M>("ultra"), M::ultra);
    // Raw values are matched by exact case, so "Pro" gives no mode at all instead of falling back
    // to a default.
    EXPECT_FALSE(fromRawValue<M>("Pro"));
    EXPECT_FALSE(fromRawValue<M>(""));
    EXPECT_EQ(X::title(M::easy, VornLanguage::tr), "Kolay");
    EXPECT_EQ(X::title(M::pro, VornLanguage::tr), "Pro");
    EXPECT_EQ(X::title(M::ultra, VornLanguage::en), "Ultra");
    EXPECT_EQ(X::symbolName(M::ultra), "flame.fill");
    EXPECT_TRUE(X::isAtLeastPro(M::ultra) && !X::isAtLeastPro(M::easy) && X::isUltra(M::ultra));
}

TEST(VornExperienceModeSwitcher, AnEmptyListOffersEasyAndPro) {
    vornTestApplication();
    // Declared before the switchers that hold its address, so it is destroyed after them.
    VornManualScheduler clock;
    VornExperienceModeSwitcher two(M::easy, {}, VornGlassTokens::accentCyan(), VornLanguage::en, {}, nullptr, &clock);
    EXPECT_EQ(two.modes(), (Modes{M::easy, M::pro}));
    EXPECT_FALSE(two.isCompact());
    EXPECT_EQ(two.toolTip(), "Switch between Easy (clean) and Pro (full studio) modes · Ctrl+Shift+E");
    VornExperienceModeSwitcher three(M::easy, {M::easy, M::pro, M::ultra}, Qt::red, VornLanguage::tr, {}, nullptr,
                                     &clock);
    // Three modes switch to the compact look, which also uses a smaller title font, as the last
    // check shows.
    EXPECT_TRUE(three.isCompact());
    EXPECT_EQ(three.toolTip(), "Kolay, Pro ve Ultra Stüdyo modları arasında geç · Ctrl+Shift+E");
    EXPECT_GT(two.titleFont(0).pointSizeF(), three.titleFont(0).pointSizeF());
}

TEST(VornExperienceModeSwitcher, ChosenUltraIsOrangeWhateverTheAccent) {
    vornTestApplication();
    VornManualScheduler clock;
    VornExperienceModeSwitcher switcher(M::pro, {M::easy, M::pro, M::ultra}, VornGlassTokens::accentCyan(),
                                        VornLanguage::en, {}, nullptr, &clock);
    switcher.resize(300, 30);
    // Only the colour is compared, because rgb() drops the alpha.
    EXPECT_EQ(switcher.fillColor(1).rgb(), VornGlassTokens::accentCyan().rgb());
    switcher.setSelection(M::ultra);
    clock.advance(0.09); // halfway through the cross-fade both looks show
    EXPECT_GT(switcher.fillColor(1).alphaF(), 0.05);
    EXPECT_GT(switcher.fillColor(2).alphaF(), 0.05);
    // The clock is now 0.29 s past the change, beyond the 0.18 s the fade takes, so only the new
    // segment has a fill.
    clock.advance(0.2);
    EXPECT_EQ(switcher.fillColor(1).alpha(), 0);
    const QColor ultra = switcher.fillColor(2);
    EXPECT_EQ(ultra.rgb(), QColor(0xFF, 0x7A, 0x45).rgb());
    EXPECT_NEAR(ultra.alphaF(), 0.38, 0.005);
    EXPECT_EQ(clock.pendingCount(), 0u); // the fade's ticks stop with it

    // The painted segment: #FF7A45 at 0.38 over the control's white 0.07 on the snapshot ground.
    const QImage image = vornSnapshot(switcher);
    // Reads one pixel three in from the segment's left edge at mid-height, where the fill shows
    // and not the title.
    const auto probe = [&](std::size_t index) {
        const QRectF segment = switcher.segmentRect(index);
        return image.pixelColor(QPoint(static_cast<int>(segment.left() + 3), static_cast<int>(segment.center().y())));
    };
    // Segment 1 has faded out completely, so its pixel gives the ground that the orange of segment
    // 2 is blended onto.
    const QColor plain = probe(1);
    const QColor chosen = probe(2);
    // Ordinary source-over blending: 62 % of the ground stays and 38 % of the fill is added. The
    // fill adds about 96.9 to red, 46.4 to green and 26.2 to blue. The tolerance of 2 allows for
    // rounding in each blend.
    EXPECT_NEAR(chosen.red(), plain.red() * 0.62 + 255 * 0.38, 2);
    EXPECT_NEAR(chosen.green(), plain.green() * 0.62 + 0x7A * 0.38, 2);
    EXPECT_NEAR(chosen.blue(), plain.blue() * 0.62 + 0x45 * 0.38, 2);
}

TEST(VornExperienceModeSwitcher, SelectionOutsideTheModesShowsNoChosenSegmentAndClicksReport) {
    vornTestApplication();
    VornManualScheduler clock;
    // The callback captures this list by reference, so it has to outlive the switcher.
    std::vector<M> picked;
    VornExperienceModeSwitcher switcher(M::ultra, {M::easy, M::pro}, Qt::green, VornLanguage::en,
                                        [&](M mode) { picked.push_back(mode); }, nullptr, &clock);
    switcher.resize(200, 30);
    EXPECT_EQ(switcher.fillColor(0).alpha(), 0);
    EXPECT_EQ(switcher.fillColor(1).alpha(), 0);
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, switcher.segmentRect(1).center().toPoint());
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, switcher.segmentRect(0).center().toPoint());
    EXPECT_EQ(picked, (Modes{M::pro, M::easy}));
    EXPECT_EQ(switcher.selection(), M::ultra); // the host decides

    // A right-to-left layout mirrors the segments, so the first mode moves to the right-hand side.
    switcher.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(switcher.segmentRect(0).left(), switcher.segmentRect(1).left());
}

TEST(VornExperienceModeSwitcher, LongTitlesShrinkTo85PercentBeforeEliding) {
    vornTestApplication();
    VornManualScheduler clock;
    VornExperienceModeSwitcher switcher(M::easy, {M::easy, M::pro}, Qt::green, VornLanguage::en, {}, nullptr, &clock);
    // Read at the starting width, before the titles are squeezed, as the base for the ratio below.
    const double natural = switcher.titleFont(0).pointSizeF();
    // Two titles in 40 pixels would need a far smaller font than the limit allows, so the size
    // stops at 0.85 of the natural one.
    switcher.resize(40, 30);
    EXPECT_NEAR(switcher.titleFont(0).pointSizeF(), natural * 0.85, 1e-6);
}

TEST(VornSidebarToolsDisclosureHeader, BadgeOnlyWhenCollapsedAndNonEmpty) {
    vornTestApplication();
    // A badge needs both a collapsed header and a text with something in it. A present but empty
    // string counts as no badge, just like a missing one.
    const struct {
        bool expanded;
        std::optional<QString> badge;
        bool shown;
    } cases[] = {{false, QStringLiteral("3"), true}, {true, QStringLiteral("3"), false},
                 {false, QString(), false},          {false, std::nullopt, false}};
    for (const auto& c : cases) {
        int toggles = 0;
        VornSidebarToolsDisclosureHeader header(QStringLiteral("TOOLS"), c.expanded, c.badge, Qt::white,
                                                [&] { ++toggles; });
        header.resize(220, header.sizeHint().height());
        EXPECT_EQ(header.showsBadge(), c.shown);
        EXPECT_EQ(header.badgeRect().isEmpty(), !c.shown);
        // Without a position the click lands in the middle of the widget, which is why the header
        // is given a size first.
        QTest::mouseClick(&header, Qt::LeftButton);
        EXPECT_EQ(toggles, 1);
        // The click has been reported once, yet the header keeps its state until its host changes
        // it.
        EXPECT_EQ(header.isExpanded(), c.expanded);
    }
}

} // namespace
