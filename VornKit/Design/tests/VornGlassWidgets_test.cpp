/*
 * Renders glass-styled buttons, a card, a toast and an input field on a ground of one known grey
 * and compares single pixels with the levels their fills should give. Other tests send mouse
 * events to check hit areas and clicks that pass through, or drive a press animation by hand. The
 * font tests check family, size and weight, which the text measurements for the toast also depend
 * on. Most widgets are children of a stage, which sets up the application first and owns what is
 * placed on it.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornToastBanner.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Design/VornWidgetSnapshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <functional>
#include <memory>

namespace {

// A flat ground of one grey level with the widget under test at (10, 10).
struct Stage {
    explicit Stage(int level) {
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, QColor(level, level, level));
        ground.setPalette(palette);
        ground.setAutoFillBackground(true);
        ground.resize(320, 120);
    }
    QImage shoot() { return vornSnapshot(ground); }
    // Renders the whole ground anew on each call, so a change of state made just before is seen.
    // Reading red alone is enough while the expected colours are greys.
    int levelAt(QWidget& child, QPoint local) {
        const QImage image = shoot();
        return qRed(image.pixel(child.mapTo(&ground, local)));
    }
    // Members are initialised in the order they are declared, so this must stay above the ground:
    // Qt aborts when a widget is built without an application.
    QApplication& app = vornTestApplication(); // before the first widget
    QWidget ground;
};

template <typename W, typename... Args>
W* place(Stage& stage, Args&&... args) {
    // The parent goes in as the last constructor argument, so the ground owns the widget and
    // deletes it with the stage.
    auto* widget = new W(std::forward<Args>(args)..., &stage.ground);
    widget->move(10, 10);
    widget->resize(widget->sizeHint());
    return widget;
}

} // namespace

TEST(VornGlassButtons, FillLevelsOverBlack) {
    struct Case {
        const char* name;
        // A factory and not a finished widget, because each case needs a button on its own fresh
        // stage.
        std::function<QAbstractButton*(Stage&)> make;
        int level;
    };
    // On black the ground adds nothing, so a level shows the fill alone: 26 is what white at about
    // 0.10 gives, 41 at about 0.16, and 245 at about 0.96. The pressed cases use setDown, which
    // changes the look without a mouse event.
    const Case cases[] = {
        {"glass", [](Stage& s) { return place<VornGlassButton>(s, "Refresh"); }, 26},
        {"glass active", [](Stage& s) { auto* b = place<VornGlassButton>(s, "On"); b->setActive(true); return b; }, 41},
        {"glass pressed", [](Stage& s) { auto* b = place<VornGlassButton>(s, "Go"); b->setDown(true); return b; }, 20},
        {"primary", [](Stage& s) { return place<VornPrimaryButton>(s, "Send"); }, 245},
        {"primary pressed", [](Stage& s) { auto* b = place<VornPrimaryButton>(s, "Send"); b->setDown(true); return b; }, 209},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage(0);
        QAbstractButton* button = c.make(stage);
        // Left of the label, inside the straight part of the edge.
        EXPECT_NEAR(stage.levelAt(*button, {5, button->height() / 2}), c.level, 1);
    }
}

TEST(VornGlassButtons, TheRoundedShapeIsTheHitArea) {
    Stage stage(0);
    auto* glass = place<VornGlassButton>(stage, "Refresh");
    auto* primary = place<VornPrimaryButton>(stage, "Send");
    // Moved below the first button so that the two do not overlap.
    primary->move(10, 60);
    stage.shoot();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(glass), static_cast<QAbstractButton*>(primary)}) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // The event goes straight to the button, so the button's own hit test has to reject the
        // corner.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // outside the corner's curve
        EXPECT_EQ(clicked.count(), 0);
        // The same spy keeps counting, so the total of 1 comes from this click at the centre
        // alone.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(clicked.count(), 1);
    }
}

TEST(VornGlassButtons, PrimaryPressScalesByAnEaseOutAnimation) {
    Stage stage(0);
    auto* button = place<VornPrimaryButton>(stage, "Send");
    stage.shoot();
    QVariantAnimation& animation = button->pressAnimation();
    EXPECT_EQ(animation.duration(), 120);
    EXPECT_EQ(animation.easingCurve().type(), QEasingCurve::OutQuad);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Pressed shows at once; the scale follows the animation's own clock, driven here by hand.
    EXPECT_NEAR(stage.levelAt(*button, {5, button->height() / 2}), 209, 1);
    // Jumps to the end of the 120 ms animation, so the result does not depend on real time
    // passing.
    animation.setCurrentTime(120);
    EXPECT_DOUBLE_EQ(button->pressScale(), 0.98);
    // Releasing aims the same animation back at full size, so its end at 120 now gives 1.0.
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    animation.setCurrentTime(120);
    EXPECT_DOUBLE_EQ(button->pressScale(), 1.0);
}

TEST(VornGlassCard, BorderIsDrawnInsideTheEdge) {
    Stage stage(0);
    auto* card = new VornGlassCard(16, 14, &stage.ground);
    card->setGeometry(10, 10, 200, 80);
    const QImage image = stage.shoot();
    // Halfway down the card, where the edge is straight and the rounded corners have no effect.
    const int y = 10 + 40;
    // Column 0 of the card: fill plus the whole 1-wide border; column 1: the fill alone.
    EXPECT_NEAR(qRed(image.pixel(10, y)), 49, 1);
    EXPECT_NEAR(qRed(image.pixel(11, y)), 15, 1);
    // A line centred on the edge would put half its width in this column. Black here shows that
    // the border lies wholly inside the card.
    EXPECT_EQ(qRed(image.pixel(9, y)), 0);
}

TEST(VornToastBanner, DarkCapsuleOverWhiteAndLiteralText) {
    // A white ground makes the dark fill measurable: black at about 0.84 over white leaves 255 *
    // 0.16, about 41.
    Stage stage(255);
    auto* toast = place<VornToastBanner>(stage, "<b>x</b>", false);
    const QRect capsule = toast->capsuleRect();
    // Inside the capsule, before the icon: the fill alone, no shadow under it.
    EXPECT_NEAR(stage.levelAt(*toast, {capsule.left() + 8, capsule.center().y()}), 41, 1);

    const QImage image = stage.shoot();
    const QFont font = vornFont(VornTextStyle::callout, QFont::Medium);
    // The widths below are measured with this font, so a silent fallback to another family would
    // make them meaningless.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    const QFontMetrics metrics(font);
    // The white ink right of the icon spans the markup as typed, far wider than a bold "x".
    int first = -1;
    int last = -1;
    // Moves the capsule from the toast's coordinates to those of the ground, which the image uses.
    const QRect inner = capsule.translated(toast->pos());
    // A band nine rows high around the middle line. It starts 16 + 15 + 8 = 39 pixels in, past the
    // icon, and stops 12 short of the right end.
    const QRect area(inner.left() + 16 + 15 + 8, inner.center().y() - 4, inner.width() - 16 - 15 - 8 - 12, 9);
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // The fill is at about 41, so 160 picks out strokes of the white text and skips their
            // faint edges. One such pixel is enough to count the column.
            if (qRed(image.pixel(x, y)) > 160) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    ASSERT_GE(first, 0);
    // If the text were read as markup, just one bold "x" would be drawn, far under four times that
    // letter's width.
    EXPECT_GT(last - first, metrics.horizontalAdvance(QStringLiteral("x")) * 4);
    // Ink does not quite fill the advance width, because glyphs have side bearings and soft edges;
    // hence the 3 pixels of play.
    EXPECT_NEAR(last - first, metrics.horizontalAdvance(QStringLiteral("<b>x</b>")), 3);
}

TEST(VornToastBanner, ErrorsShowTheWarningTriangleAndConfirmationsTheCheckMark) {
    vornTestApplication();
    VornToastBanner toast("Saved", false);
    // The pointer is fetched once and used again after setMessage, so the toast has to update this
    // icon view and not replace it.
    const VornSymbolView* icon = toast.findChild<VornSymbolView*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name(), "checkmark.circle.fill");
    EXPECT_EQ(icon->tint(), VornGlassTokens::success());
    toast.setMessage("Export failed", true);
    EXPECT_EQ(icon->name(), "exclamationmark.triangle.fill");
    EXPECT_EQ(icon->tint(), VornGlassTokens::warning());
    EXPECT_EQ(toast.message(), QStringLiteral("Export failed"));
}

TEST(VornToastBanner, ClicksReachTheButtonUnderIt) {
    Stage stage(0);
    auto* button = new QPushButton("Under", &stage.ground);
    button->setGeometry(10, 10, 200, 60);
    // Created after the button with the same parent, so it is stacked above it.
    auto* toast = new VornToastBanner("Board saved", false, &stage.ground);
    toast->move(10, 10);
    toast->resize(toast->sizeHint());
    stage.ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage.ground));
    QSignalSpy clicked(button, &QPushButton::clicked);
    const QPoint onToast = toast->mapTo(&stage.ground, toast->capsuleRect().center());
    // Sent to the window and not to the toast, so that Qt itself looks for the widget under the
    // point. A click sent to the toast directly would skip that search.
    QTest::mouseClick(stage.ground.windowHandle(), Qt::LeftButton, {}, onToast);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(VornTypography, TurkishTextResolvesToInter) {
    vornTestApplication();
    for (const VornTextStyle style : {VornTextStyle::body, VornTextStyle::headline, VornTextStyle::caption2}) {
        const QFont font = vornFont(style);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
        // A raw font answers for its own glyphs alone. An ordinary QFont could hide a missing
        // letter by borrowing it from another family.
        const QRawFont raw = QRawFont::fromFont(font);
        for (const QChar c : QStringLiteral("ğĞıİşŞçÇöÖüÜ")) {
            EXPECT_TRUE(raw.supportsCharacter(c)) << static_cast<int>(c.unicode());
        }
    }
    // The third argument asks for the fixed-width face.
    EXPECT_EQ(QFontInfo(vornFont(11, QFont::Normal, true)).family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST(VornTypography, SizesAreLogicalPixels) {
    vornTestApplication();
    struct Case {
        VornTextStyle style;
        double pixels;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {VornTextStyle::largeTitle, 26, QFont::Normal}, {VornTextStyle::title, 22, QFont::Normal},
        {VornTextStyle::title2, 17, QFont::Normal},     {VornTextStyle::title3, 15, QFont::Normal},
        {VornTextStyle::headline, 13, QFont::Bold},     {VornTextStyle::body, 13, QFont::Normal},
        {VornTextStyle::callout, 12, QFont::Normal},    {VornTextStyle::subheadline, 11, QFont::Normal},
        {VornTextStyle::footnote, 10, QFont::Normal},   {VornTextStyle::caption, 10, QFont::Normal},
        {VornTextStyle::caption2, 10, QFont::Normal},
    };
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        const QFont font = vornFont(c.style);
        // A point is 1/72 inch, so points * dpi / 72 gives pixels. At 96 dpi a 13 pixel body text
        // is 9.75 points.
        EXPECT_NEAR(font.pointSizeF() * dpi / 72, c.pixels, 1e-9);
        EXPECT_EQ(font.weight(), c.weight);
    }
    // A weight passed in replaces the style's own, which is normal for callout in the table above.
    EXPECT_EQ(vornFont(VornTextStyle::callout, vornSemibold).weight(), QFont::DemiBold);
}

TEST(VornGlassInputField, GlassPanelUnderTheText) {
    Stage stage(0);
    auto* field = new QLineEdit(&stage.ground);
    vornGlassInputField(*field, 8, 10, 7);
    field->move(10, 10);
    field->resize(200, field->sizeHint().height());
    EXPECT_EQ(field->font().pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72, 12.5);
    // The last argument, 7, is the padding above and below the text, which adds 14 to the height
    // of the font.
    EXPECT_GE(field->sizeHint().height(), QFontMetrics(field->font()).height() + 14);
    // surface2 over black inside, away from the edge and the (empty) text.
    EXPECT_NEAR(stage.levelAt(*field, {100, field->height() / 2}), 26, 1);
}
